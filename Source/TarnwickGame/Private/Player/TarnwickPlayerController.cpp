#include "Player/TarnwickPlayerController.h"

#include "Camera/CameraActor.h"
#include "Engine/NetConnection.h"
#include "Net/NetLog.h"
#include "Net/NetPacketConnection.h"
#include "Engine/World.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerStart.h"
#include "Misc/OutputDevice.h"
#include "Components/RZ_CustomizationScreenComponent.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Player/RZ_PlayerCheatComponent.h"
#include "Crafting/RZ_RecipeCatalogConfirmationComponent.h"
#include "Player/RZ_PlayerDialogueComponent.h"
#include "Player/TarnwickCheatManager.h"
#include "Player/TarnwickPlayerState.h"
#include "RZ_FogOfWarGenSource.h"
#include "RZ_LocationGenSource.h"
#include "RZ_PlayerStartSubsystem.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "TarnwickGameLog.h"
#include "HUD/TarnwickHUD.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickPlayerController)
    .Property("LocationGenSource", &ThisClass::LocationGenSource, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DialogueComponent", &ThisClass::DialogueComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None)
    .Property("CheatComponent", &ThisClass::CheatComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("RecipeCatalogConfirmation", &ThisClass::RecipeCatalogConfirmation, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("CustomizationScreenComponent", &ThisClass::CustomizationScreenComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Event("ClientGenericPlayerInitialization", &ThisClass::ClientGenericPlayerInitialization_Implementation,
           FUNC_Net | FUNC_NetClient | FUNC_NetReliable)
    .Event("K2_GenericPlayerInitialization", &ThisClass::K2_GenericPlayerInitialization_Implementation, FUNC_BlueprintEvent)
    .Event("ClientReceiveWelcomeMessage", &ThisClass::ClientReceiveWelcomeMessage_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"PlayerName"})
    .Event("ReceiveHandleWelcomeMessage", &ThisClass::ReceiveHandleWelcomeMessage_Implementation, FUNC_BlueprintEvent, {"PlayerName"})
    .Event("ServerCheat", &ThisClass::ServerCheat_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Msg"})
    .Event("ClientCheatAnswer", &ThisClass::ClientCheatAnswer_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Text", "bRefused"})
    .Function("Cheat", &ThisClass::Cheat, FUNC_Exec, {"Msg"})
    .Function("GetTarnwickAbilitySystemComponent", &ThisClass::GetTarnwickAbilitySystemComponent, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("ToggleShowMouseCursor", &ThisClass::ToggleShowMouseCursor, FUNC_BlueprintCallable, {"NewShow"});

namespace
{
// The developer console's transport component class, when the console is part of the program.
const TCHAR* const DeveloperConsoleTransportClassPath = TEXT("/Script/RZDeveloperConsole.RZ_ConsoleTransport");
}

ATarnwickPlayerController::ATarnwickPlayerController()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PrePhysics;
    CheatClass = UTarnwickCheatManager::StaticClass();
    LocationGenSource = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("LocationGenSource"));
    DialogueComponent = CreateDefaultSubobject<URZ_PlayerDialogueComponent>(TEXT("DialogueComponent"));
    CheatComponent = CreateDefaultSubobject<URZ_PlayerCheatComponent>(TEXT("CheatComponent"));
    RecipeCatalogConfirmation = CreateDefaultSubobject<URZ_RecipeCatalogConfirmationComponent>(TEXT("RecipeCatalogConfirmation"));
    CustomizationScreenComponent = CreateDefaultSubobject<URZ_CustomizationScreenComponent>(TEXT("CustomizationScreenComponent"));
    // The developer console's channel to the server; found by its class, not held. The console is a
    // developer tool the game does not build against: its transport is made when the console is linked.
    if (UClass* ConsoleTransport = FindObject<UClass>(nullptr, DeveloperConsoleTransportClassPath))
    {
        CreateDefaultSubobject(TEXT("DeveloperConsole"), UActorComponent::StaticClass(), ConsoleTransport, true, false);
    }
    FogOfWarGenSource = CreateDefaultSubobject<URZ_FogOfWarGenSource>(TEXT("FogOfWarGenSource"));
}

void ATarnwickPlayerController::BeginPlay()
{
    Super::BeginPlay();
    if (DialogueComponent) DialogueComponent->SetOwningController(this);
}

void ATarnwickPlayerController::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (bClientInitializationPending) ClientGenericPlayerInitialization();
    NotePawnChange();
    PostProcessInput(DeltaSeconds, false);
}

void ATarnwickPlayerController::SetPlayer(UPlayer* InPlayer)
{
    Super::SetPlayer(InPlayer);
    // Who the player is (the host's own player or a connection) is known only now.
    AddCheats();
}

void ATarnwickPlayerController::SetPawn(APawn* InPawn)
{
    Super::SetPawn(InPawn);
    NotePawnChange();
}

void ATarnwickPlayerController::OnPossess(APawn* InPawn)
{
    Super::OnPossess(InPawn);
    RefreshCachedAbilitySystem();
}

void ATarnwickPlayerController::AutoManageActiveCameraTarget(AActor* SuggestedTarget)
{
    if (!bAutoManageActiveCameraTarget || GetNetMode() == NM_Client) return;
    if (ACameraActor* Camera = GetAutoActivateCameraForPlayer()) SetViewTarget(Camera);
}

ASpectatorPawn* ATarnwickPlayerController::SpawnSpectatorPawn()
{
    ASpectatorPawn* Spectator = Super::SpawnSpectatorPawn();
    if (!IsValid(Spectator)) return Spectator;
    const UWorld* World = GetWorld();
    const URZ_PlayerStartSubsystem* Starts = World ? World->GetSubsystem<URZ_PlayerStartSubsystem>() : nullptr;
    if (const APlayerStart* Start = Starts ? Starts->GetRandomPlayerStart() : nullptr)
    {
        Spectator->SetActorLocationAndRotation(Start->GetActorLocation(), Start->GetActorRotation(), false);
    }
    return Spectator;
}

void ATarnwickPlayerController::EnableCheats()
{
    // A client's cheat manager is only a front; the server decides what its cheats may do.
    AddCheats(!HasAuthority());
}

void ATarnwickPlayerController::NotePawnChange()
{
    APawn* Current = GetPawn();
    APawn* Previous = LastSeenPawn.Get();
    if (Current == Previous) return;
    LastSeenPawn = Current;
    RefreshCachedAbilitySystem();
    FollowPawnWithFogOfWar(Current);
    OnPossessedPawnChanged.Broadcast(Previous, Current);
}

void ATarnwickPlayerController::FollowPawnWithFogOfWar(APawn* Pawn)
{
    // The fog reveals around the player's pawn; the gen source works on the server only.
    if (!FogOfWarGenSource || !HasAuthority()) return;
    FogOfWarGenSource->Invalidate();
    if (IsValid(Pawn)) FogOfWarGenSource->InitializeFrom(Pawn);
}

void ATarnwickPlayerController::RefreshCachedAbilitySystem()
{
    CachedAbilitySystem = GetTarnwickAbilitySystemComponent();
}

UTarnwickAbilitySystemComponent* ATarnwickPlayerController::GetTarnwickAbilitySystemComponent() const
{
    const APawn* ControlledPawn = GetPawn();
    if (!IsValid(ControlledPawn)) return nullptr;
    return Cast<UTarnwickAbilitySystemComponent>(ControlledPawn->FindComponentByClass(UAbilitySystemComponent::StaticClass()));
}

void ATarnwickPlayerController::PostProcessInput(float DeltaTime, bool bGamePaused)
{
    if (UTarnwickAbilitySystemComponent* AbilitySystem = CachedAbilitySystem.Get())
    {
        AbilitySystem->ProcessAbilityInput(DeltaTime, bGamePaused);
    }
}

void ATarnwickPlayerController::PawnLeavingGame()
{
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    URZ_SaveLoadObject* WorldSave = Saves ? Saves->GetOutermostSaveObject() : nullptr;
    // A world whose save did not load is not saved over (its saves stay as they were).
    const bool bWorldSaveFailedToLoad = IsValid(WorldSave) && WorldSave->HasLoadCompleted() && !WorldSave->DidLoadSucceed();
    if (IsValid(WorldSave) && !bWorldSaveFailedToLoad)
    {
        UWorld* World = GetWorld();
        // While the world ends, its own last save has been made: the identities and the world save are
        // not written again from objects that are going.
        const bool bWorldEnding = !World || World->IsTearingDown();
        URZ_TovelkIdentitySubsystem* Identities = bWorldEnding ? nullptr : World->GetSubsystem<URZ_TovelkIdentitySubsystem>();
        if (Identities) Identities->CapturePlayerWorldLocations();
        if (ATarnwickPlayerState* State = GetPlayerState<ATarnwickPlayerState>())
        {
            if (State->PlayerSaveComponent) State->PlayerSaveComponent->SaveServerPlayerData(WorldSave);
        }
        // The world save is written once the creature identities can record where the players stand;
        // players leaving together share one write (a save of one object is not started again while
        // its write runs; what they recorded goes into the next save).
        if (Identities && Identities->IsReady() && !WorldSave->IsSavePending()) WorldSave->Save();
    }
    Super::PawnLeavingGame();
}

void ATarnwickPlayerController::ClientGenericPlayerInitialization()
{
    // A joining player's connection carries calls only once the join is complete: until then the
    // call waits (sent from Tick).
    const UNetConnection* Connection = HasAuthority() && !IsLocalController() ? GetNetConnection() : nullptr;
    if (Connection && Connection->GetLoginState() != ENetLoginState::Joined)
    {
        bClientInitializationPending = true;
        return;
    }
    bClientInitializationPending = false;
    ProcessEventWithArgs(this, TEXT("ClientGenericPlayerInitialization"));
}

void ATarnwickPlayerController::ClientGenericPlayerInitialization_Implementation()
{
    if (!IsLocalController()) return;
    if (ATarnwickHUD* GameHUD = Cast<ATarnwickHUD>(GetHUD())) GameHUD->ReinitializeForPlayer();
    ProcessEventWithArgs(this, TEXT("K2_GenericPlayerInitialization"));
}

void ATarnwickPlayerController::ClientReceiveWelcomeMessage(const FString& PlayerName)
{
    ProcessEventWithArgs(this, TEXT("ClientReceiveWelcomeMessage"), PlayerName);
}

void ATarnwickPlayerController::ClientReceiveWelcomeMessage_Implementation(const FString& PlayerName)
{
    ProcessEventWithArgs(this, TEXT("ReceiveHandleWelcomeMessage"), PlayerName);
}

void ATarnwickPlayerController::ToggleShowMouseCursor(bool NewShow)
{
    bShowMouseCursor = NewShow;
    InputMode = NewShow ? ETarnwickInputMode::GameAndUI : ETarnwickInputMode::GameOnly;
}

void ATarnwickPlayerController::Cheat(const FString& Msg)
{
    ServerCheat(Msg);
}

void ATarnwickPlayerController::ServerCheat(const FString& Msg)
{
    ProcessEventWithArgs(this, TEXT("ServerCheat"), Msg);
}

void ATarnwickPlayerController::ServerCheat_Implementation(const FString& Msg)
{
    if (!HasAuthority()) return;
    const FString Command = Msg.TrimStartAndEnd();
    if (!CheatManager)
    {
        // The text is the client's: it is logged in the safe form, and a client that keeps asking
        // is told about a few times, then counted.
        if (int32 HeldBack = 0; ShouldLogNetRefusal(this, TEXT("Cheat"), HeldBack))
        {
            UE_LOG(LogTarnwickCheatManager, Warning, TEXT("Cheat refused for %s: cheats are not allowed for this player (%s).%s"), *GetName(),
                   *NetLogSafe(Command), *DescribeHeldBackRefusals(HeldBack));
        }
        TellCheatAnswer(TEXT("Cheats are not allowed for this player."), true);
        return;
    }
    FStringOutputDevice Output;
    if (!CheatManager->ProcessConsoleExec(*Command, Output, this))
    {
        TellCheatAnswer(FString::Printf(TEXT("Unknown cheat: %s"), *(IsLocalController() ? Command : NetLogSafe(Command))), true);
        return;
    }
    const FString Result = Output;
    if (!Result.IsEmpty()) TellCheatAnswer(Result, false);
}

void ATarnwickPlayerController::TellCheatAnswer(const FString& Text, bool bRefused)
{
    // The host's own player hears it where it asked; a remote player once, on its own machine (its
    // client messages reach it too, so the answer goes by one of them only).
    if (IsLocalController()) ClientMessage(Text);
    else ClientCheatAnswer(Text, bRefused);
}

void ATarnwickPlayerController::ClientCheatAnswer(const FString& Text, bool bRefused)
{
    // The host's own player hears its answer where it asked (ClientMessage).
    if (IsLocalController()) return;
    ProcessEventWithArgs(this, TEXT("ClientCheatAnswer"), Text, bRefused);
}

void ATarnwickPlayerController::ClientCheatAnswer_Implementation(const FString& Text, bool bRefused)
{
    if (bRefused)
    {
        UE_LOG(LogTarnwickCheatManager, Error, TEXT("The host refused the cheat: %s"), *Text);
    }
    else
    {
        UE_LOG(LogTarnwickCheatManager, Log, TEXT("%s"), *Text);
    }
}
