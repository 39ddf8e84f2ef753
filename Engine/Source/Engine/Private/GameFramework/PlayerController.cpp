/*
 * Connects a player, local or behind a net connection, with a pawn, a camera manager, a HUD and
 * cheats in the world. SetPlayer makes the link to the player, while PostInitializeComponents sets
 * up the helpers. View targets go through the camera manager, so it has to exist before possession
 * can move the view. Console commands are offered to the cheat manager, controller, pawn and HUD
 * in turn. Destroyed takes the helpers down and breaks the link with the player.
 */
#include "GameFramework/PlayerController.h"

#include "Camera/CameraActor.h"
#include "Camera/PlayerCameraManager.h"
#include "EngineUtils.h"
#include "GameFramework/DefaultPawn.h"
#include "Components/SceneComponent.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDevice.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogPlayerController, Log, All);

IMPLEMENT_CLASS(APlayerController)
    .Property("Player", &ThisClass::Player, CPF_Transient)
    .Property("MyHUD", &ThisClass::MyHUD, CPF_Transient)
    .Property("CheatManager", &ThisClass::CheatManager, CPF_Transient)
    .Property("CheatClass", &ThisClass::CheatClass, CPF_None)
    .Property("PlayerCameraManager", &ThisClass::PlayerCameraManager, CPF_Transient)
    .Property("PlayerCameraManagerClass", &ThisClass::PlayerCameraManagerClass, CPF_None)
    .Property("SpectatorClass", &ThisClass::SpectatorClass, CPF_None)
    .Property("SpectatorPawn", &ThisClass::SpectatorPawn, CPF_Transient)
    .Function("EnableCheats", &ThisClass::EnableCheats, FUNC_Exec)
    .Event("ClientMessage", &ThisClass::ClientMessage_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"S", "Type", "MsgLifeTime"})
    .CastFlags(CASTCLASS_APlayerController)
    .Config("Game");

APlayerController::APlayerController()
{
    bIsPlayerController = true;
    bWantsPlayerState = true;
    bAlwaysRelevant = false;
    // Only the owning client receives this controller; other clients know the player through other
    // actors such as the pawn.
    bOnlyRelevantToOwner = true;
    bReplicates = true;
    NetPriority = 3.0f;
    CheatClass = UCheatManager::StaticClass();
    PlayerCameraManagerClass = APlayerCameraManager::StaticClass();
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("TransformComponent0"));
}

void APlayerController::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Super::AddReferencedObjects(InThis, Collector);
}

void APlayerController::SetPlayer(UPlayer* InPlayer)
{
    if (!InPlayer) return;
    // A player has one controller at a time. The previous one loses its Player here, which
    // Destroyed later reads as the player having gone.
    if (APlayerController* Previous = InPlayer->PlayerController)
    {
        if (Previous != this && Previous->Player == InPlayer) Previous->Player = nullptr;
    }
    Player = InPlayer;
    InPlayer->PlayerController = this;
    if (ULocalPlayer* LocalPlayer = Cast<ULocalPlayer>(InPlayer))
    {
        // Marked local before subsystems and the local player are told, so that IsLocalController
        // already answers true in their callbacks.
        SetAsLocalPlayerController();
        for (ULocalPlayerSubsystem* Subsystem : LocalPlayer->GetSubsystemArray<ULocalPlayerSubsystem>())
        {
            Subsystem->PlayerControllerChanged(this);
        }
        LocalPlayer->ReceivedPlayerController(this);
    }
}

ULocalPlayer* APlayerController::GetLocalPlayer() const
{
    return Cast<ULocalPlayer>(Player.Get());
}

UNetConnection* APlayerController::GetNetConnection() const
{
    // A remote player is itself the connection. A local player on a client reaches the server
    // through the driver's ServerConnection; on a server or in a standalone game there is none,
    // and the result is null.
    if (UNetConnection* Connection = Cast<UNetConnection>(Player.Get())) return Connection;
    if (Cast<ULocalPlayer>(Player.Get()))
    {
        const UNetDriver* Driver = GetNetDriver();
        return Driver && !Driver->IsServer() ? Driver->ServerConnection.Get() : nullptr;
    }
    return nullptr;
}

bool APlayerController::IsLocalController() const
{
    // The flag caches a positive answer. On a listen server the net mode cannot tell local from
    // remote players, so there only the flag set by SetPlayer decides.
    if (bIsLocalPlayerController) return true;
    const ENetMode NetMode = GetNetMode();
    if (NetMode == NM_DedicatedServer) return false;
    if (NetMode == NM_Client || NetMode == NM_Standalone)
    {
        // Clients and standalone games only ever have their own controllers.
        bIsLocalPlayerController = true;
        return true;
    }
    return false;
}

bool APlayerController::ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
    // The first object that handles the command ends the search, so a cheat hides a function of
    // the same name on the controller, pawn or HUD.
    if (CheatManager && CheatManager->ProcessConsoleExec(Cmd, Ar, Executor)) return true;
    if (Super::ProcessConsoleExec(Cmd, Ar, Executor)) return true;
    if (APawn* P = GetPawn())
    {
        if (P->ProcessConsoleExec(Cmd, Ar, Executor)) return true;
    }
    if (AHUD* HUD = MyHUD)
    {
        if (HUD->CallFunctionByNameWithArguments(Cmd, Ar, Executor)) return true;
    }
    return false;
}

FString APlayerController::ConsoleCommand(const FString& Cmd, bool bWriteToLog)
{
    FStringOutputDevice Output;
    FString Command = Cmd.TrimStartAndEnd();
    if (Command.IsEmpty()) return FString();
    bool bHandled = ProcessConsoleExec(*Command, Output, this);
    // Console variables and commands come after the functions of game objects, so the latter win
    // when names clash.
    if (!bHandled) bHandled = IConsoleManager::Get().ProcessUserConsoleInput(*Command, Output, GetWorld());
    if (!bHandled) Output.Logf(TEXT("Command not recognized: %s"), *Command);
    // Whatever the handlers wrote is returned to the caller; logging it is optional, and empty
    // output is not logged.
    const FString Result = Output;
    if (bWriteToLog && !Result.IsEmpty()) UE_LOG(LogPlayerController, Log, TEXT("%s"), *Result);
    return Result;
}

void APlayerController::ClientMessage(const FString& S, FName Type, float MsgLifeTime)
{
    // Called by name through reflection, so that the net flags registered for the event apply and
    // a call on the server reaches the owning client.
    ProcessEventWithArgs(this, TEXT("ClientMessage"), S, Type, MsgLifeTime);
}

void APlayerController::ClientMessage_Implementation(const FString& S, FName Type, float MsgLifeTime)
{
    UE_LOG(LogPlayerController, Log, TEXT("%s"), *S);
}

void APlayerController::EnableCheats()
{
    AddCheats(false);
}

void APlayerController::AddCheats(bool bForce)
{
    UWorld* World = GetWorld();
    AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
    // There is at most one cheat manager. Unless forced, a game mode has to allow it, and since
    // network clients have no game mode, they get none by default.
    if (CheatManager || !(bForce || (GameMode && GameMode->AllowCheats(this)))) return;
    // Extension classes register for new cheat managers when their default objects are made; make
    // them before this cheat manager exists so that each reaches it once, through the notification.
    UCheatManager::CreateExtensionDefaultObjects();
    UClass* Class = CheatClass ? CheatClass.Get() : UCheatManager::StaticClass();
    CheatManager = NewObject<UCheatManager>(this, Class);
    if (CheatManager)
    {
        CheatManager->InitCheatManager();
        CheatManager->bInitialized = true;
        UCheatManager::NotifyCheatManagerCreated(CheatManager);
    }
}

void APlayerController::SpawnDefaultHUD()
{
    ClientSetHUD(AHUD::StaticClass());
}

void APlayerController::ClientSetHUD(TSubclassOf<AHUD> NewHUDClass)
{
    // A HUD belongs to the machine the player sits at, so nothing is made for remote players.
    if (!IsLocalController() || !GetWorld()) return;
    // The old HUD goes before the new one is spawned, so there are never two for one controller. A
    // null class gives the plain AHUD.
    if (AHUD* Old = MyHUD) Old->Destroy();
    MyHUD = nullptr;
    FActorSpawnParameters Params;
    Params.Owner = this;
    Params.Instigator = GetInstigator();
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    Params.NameMode = ESpawnActorNameMode::Requested;
    MyHUD = GetWorld()->SpawnActor<AHUD>(NewHUDClass ? NewHUDClass.Get() : AHUD::StaticClass(), Params);
}

void APlayerController::SpawnPlayerCameraManager()
{
    UWorld* World = GetWorld();
    // Calling this again keeps the existing camera manager.
    if (!World || PlayerCameraManager) return;
    FActorSpawnParameters Params;
    Params.Owner = this;
    Params.Instigator = GetInstigator();
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    UClass* Class = PlayerCameraManagerClass ? PlayerCameraManagerClass.Get() : APlayerCameraManager::StaticClass();
    PlayerCameraManager = World->SpawnActor<APlayerCameraManager>(Class, Params);
    if (PlayerCameraManager) PlayerCameraManager->InitializeFor(this);
}

void APlayerController::SetViewTarget(AActor* NewViewTarget)
{
    // Without a camera manager the request is dropped, not remembered.
    if (PlayerCameraManager) PlayerCameraManager->SetViewTarget(NewViewTarget);
}

AActor* APlayerController::GetViewTarget() const
{
    AActor* Target = PlayerCameraManager ? PlayerCameraManager->GetViewTarget() : nullptr;
    // Falls back to the controller itself, so callers do not get null.
    return Target ? Target : const_cast<APlayerController*>(this);
}

void APlayerController::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Player states are made by the server or a standalone game; clients receive them by
    // replication.
    if (IsValid(this) && GetNetMode() != NM_Client) InitPlayerState();
    // Comes early so that later changes of view target have a camera manager to act on.
    SpawnPlayerCameraManager();
    if (UWorld* World = GetWorld()) World->AddController(this);
    if (GetNetMode() == NM_Client) SpawnDefaultHUD();
    AddCheats();
}

void APlayerController::OnPossess(APawn* InPawn)
{
    Super::OnPossess(InPawn);
    // Checks that possession really took effect before moving the view to the pawn.
    if (InPawn && GetPawn() == InPawn && bAutoManageActiveCameraTarget) AutoManageActiveCameraTarget(InPawn);
}

void APlayerController::AutoManageActiveCameraTarget(AActor* SuggestedTarget)
{
    if (!bAutoManageActiveCameraTarget) return;
    // A camera set to activate for this player wins over the suggested target, usually the pawn.
    if (ACameraActor* Camera = GetAutoActivateCameraForPlayer())
    {
        SetViewTarget(Camera);
        return;
    }
    SetViewTarget(SuggestedTarget);
}

ACameraActor* APlayerController::GetAutoActivateCameraForPlayer() const
{
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    int32 PlayerIndex = INDEX_NONE;
    int32 Index = 0;
    // The player's index is the controller's place in the world's iteration order: the second one
    // found has index 1 and matches cameras set to 1.
    for (TActorIterator<APlayerController> It(World); It; ++It, ++Index)
    {
        if (*It == this)
        {
            PlayerIndex = Index;
            break;
        }
    }
    if (PlayerIndex == INDEX_NONE) return nullptr;
    for (TActorIterator<ACameraActor> It(World); It; ++It)
    {
        if (IsValid(*It) && It->GetAutoActivatePlayerIndex() == PlayerIndex) return *It;
    }
    return nullptr;
}

void APlayerController::BeginSpectatingState()
{
    // Only one spectator pawn is made. It is viewed but not possessed, so GetPawn does not change.
    if (SpectatorPawn) return;
    SpectatorPawn = SpawnSpectatorPawn();
    if (SpectatorPawn) SetViewTarget(SpectatorPawn);
}

ASpectatorPawn* APlayerController::SpawnSpectatorPawn()
{
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    FActorSpawnParameters Params;
    Params.Owner = this;
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    UClass* Class = SpectatorClass ? SpectatorClass.Get() : ASpectatorPawn::StaticClass();
    return World->SpawnActor<ASpectatorPawn>(Class, GetActorLocation(), GetActorRotation(), Params);
}

void APlayerController::OnUnPossess()
{
    // Read before the base class lets go of the pawn. The view returns to the controller only if
    // it was on that pawn; a view on a level camera stays.
    APawn* Old = GetPawn();
    Super::OnUnPossess();
    if (Old && PlayerCameraManager && PlayerCameraManager->GetViewTarget() == Old) SetViewTarget(this);
}

void APlayerController::SetPawn(APawn* InPawn)
{
    Super::SetPawn(InPawn);
}

void APlayerController::PawnLeavingGame()
{
    // The local pointer is needed because the pawn must still be destroyed after UnPossess has let
    // go of it.
    if (APawn* P = GetPawn())
    {
        UnPossess();
        P->Destroy();
    }
    SetPawn(nullptr);
}

void APlayerController::Destroyed()
{
    // The pawn is dealt with while the camera manager still exists, because OnUnPossess may move
    // the view through it.
    if (GetPawn())
    {
        // A player who has gone takes the pawn along; otherwise the pawn only loses its controller.
        if (!Player && GetLocalRole() == ROLE_Authority) PawnLeavingGame();
        else UnPossess();
    }
    if (AHUD* HUD = MyHUD) HUD->Destroy();
    MyHUD = nullptr;
    if (APlayerCameraManager* Camera = PlayerCameraManager) Camera->Destroy();
    PlayerCameraManager = nullptr;
    CheatManager = nullptr;
    if (UPlayer* P = Player)
    {
        // The player may already have a newer controller, and that link must stay.
        if (P->PlayerController == this) P->PlayerController = nullptr;
    }
    Super::Destroyed();
}
