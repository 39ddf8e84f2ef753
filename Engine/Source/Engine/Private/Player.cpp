/*
 * Links players to their controllers and creates, joins and tears down local players.
 * CreateLocalPlayer makes the player under the game instance, adds it there, starts its subsystems
 * and, outside a client, asks the game mode for a controller through SpawnPlayActor. A failed join
 * undoes the add and shuts the subsystems down. PlayerAdded and PlayerRemoved test the subsystem
 * collection first, so a repeated call does not start or stop it twice.
 */
#include "Engine/Player.h"

#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogMacros.h"
#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogPlayerManagement, Log, All);

IMPLEMENT_CLASS(UPlayer)
    .Property("PlayerController", &ThisClass::PlayerController, CPF_Transient)
    .Property("ConfiguredInternetSpeed", &ThisClass::ConfiguredInternetSpeed, CPF_Config)
    .Property("ConfiguredLanSpeed", &ThisClass::ConfiguredLanSpeed, CPF_Config)
    .Transient()
    .Config("Engine");

IMPLEMENT_CLASS(ULocalPlayer)
    .Property("ControllerId", &ThisClass::ControllerId, CPF_None)
    .Property("ViewportClient", &ThisClass::ViewportClient, CPF_Transient);

void UPlayer::SwitchController(APlayerController* PC)
{
    if (APlayerController* Old = PlayerController)
    {
        // A controller that already belongs to another player keeps that link.
        if (Old->Player == this) Old->Player = nullptr;
    }
    // Cleared before SetPlayer, so passing null simply leaves the player without a controller.
    PlayerController = nullptr;
    if (PC) PC->SetPlayer(this);
}

APlayerController* UPlayer::GetPlayerController(const UWorld* InWorld) const
{
    APlayerController* PC = PlayerController;
    // Without a world to match, the controller is returned whichever world it is in.
    if (!PC || !InWorld) return PC;
    return PC->GetWorld() == InWorld ? PC : nullptr;
}

// ---------------------------------------------------------------------------------------------

ULocalPlayer* ULocalPlayer::CreateLocalPlayer(UGameInstance* GameInstance, int32 ControllerId, FString& OutError,
                                              bool bSpawnPlayerController, UClass* LocalPlayerClass)
{
    OutError.Empty();
    if (!GameInstance)
    {
        OutError = TEXT("No game instance to add a local player to");
        return nullptr;
    }
    for (ULocalPlayer* Existing : GameInstance->GetLocalPlayers())
    {
        // Negative IDs skip the duplicate test: two players may both use -1, but a second player
        // for ID 0 is refused.
        if (Existing && Existing->GetControllerId() == ControllerId && ControllerId >= 0)
        {
            OutError = FString::Printf(TEXT("A local player already exists for controller ID %d,"), ControllerId);
            return nullptr;
        }
    }
    // A null class, or one not derived from ULocalPlayer, falls back to ULocalPlayer.
    UClass* Class = LocalPlayerClass && LocalPlayerClass->IsChildOf(ULocalPlayer::StaticClass()) ? LocalPlayerClass : ULocalPlayer::StaticClass();
    ULocalPlayer* NewPlayer = NewObject<ULocalPlayer>(GameInstance, Class);
    if (!NewPlayer)
    {
        OutError = TEXT("Could not make the local player");
        return nullptr;
    }
    // Set before the add, so AddLocalPlayer already sees the ID.
    NewPlayer->SetControllerId(ControllerId);
    GameInstance->AddLocalPlayer(NewPlayer);
    // The game instance may or may not tell the player itself.
    if (!NewPlayer->SubsystemCollection.IsInitialized()) NewPlayer->PlayerAdded(GameInstance, ControllerId);

    UWorld* World = GameInstance->GetWorld();
    if (bSpawnPlayerController && World && World->GetNetMode() != NM_Client)
    {
        if (!NewPlayer->SpawnPlayActor(World->URL.ToString(), OutError, World))
        {
            GameInstance->RemoveLocalPlayer(NewPlayer);
            NewPlayer->PlayerRemoved();
            return nullptr;
        }
    }
    return NewPlayer;
}

void ULocalPlayer::PlayerAdded(UGameInstance* InGameInstance, int32 InControllerId)
{
    ControllerId = InControllerId;
    if (!SubsystemCollection.IsInitialized()) SubsystemCollection.Initialize(this);
}

void ULocalPlayer::PlayerRemoved()
{
    if (SubsystemCollection.IsInitialized()) SubsystemCollection.Deinitialize();
}

bool ULocalPlayer::SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld)
{
    OutError.Empty();
    if (!InWorld)
    {
        OutError = TEXT("No world to join");
        return false;
    }
    // Refused without a message: OutError stays empty, so callers must go by the return value.
    if (InWorld->GetNetMode() == NM_Client) return false;
    AGameModeBase* GameMode = InWorld->GetAuthGameMode();
    if (!GameMode)
    {
        OutError = TEXT("The world has no game mode");
        return false;
    }
    FString Options;
    const int32 Question = URL.Find(TEXT("?"));
    // The question mark is kept: for "/Game/Map?Listen" Find gives 9 and Options becomes
    // "?Listen".
    if (Question != INDEX_NONE) Options = URL.Mid(Question);
    const FString Name = GetNickname();
    // A name already in the URL wins over the nickname.
    if (!Name.IsEmpty() && !Options.Contains(TEXT("?Name="))) Options += TEXT("?Name=") + Name;
    APlayerController* PC = GameMode->JoinPlayer(this, ROLE_SimulatedProxy, Options, GetPreferredUniqueNetId(), OutError);
    return PC != nullptr;
}

FString ULocalPlayer::GetNickname() const
{
    return FString();
}

namespace
{
FString& DefaultUniqueNetId()
{
    // One value shared by all local players, made on first use.
    static FString Id;
    return Id;
}
}

FString ULocalPlayer::GetPreferredUniqueNetId() const
{
    // The default is read at call time, so changing it later still reaches players without an ID
    // of their own.
    return PreferredUniqueNetId.IsEmpty() ? DefaultUniqueNetId() : PreferredUniqueNetId;
}

void ULocalPlayer::SetDefaultUniqueNetId(const FString& InId)
{
    DefaultUniqueNetId() = InId;
}

UGameInstance* ULocalPlayer::GetGameInstance() const
{
    return GetTypedOuter<UGameInstance>();
}

UWorld* ULocalPlayer::GetWorld() const
{
    // The game instance's world comes first; the controller's is used only when there is no
    // instance or it has no world.
    if (UGameInstance* GameInstance = GetGameInstance())
    {
        if (UWorld* World = GameInstance->GetWorld()) return World;
    }
    APlayerController* PC = PlayerController;
    return PC ? PC->GetWorld() : nullptr;
}

void ULocalPlayer::SwitchController(APlayerController* PC)
{
    Super::SwitchController(PC);
}

void ULocalPlayer::BeginDestroy()
{
    // Covers a player destroyed without being removed; after an earlier PlayerRemoved it does
    // nothing.
    PlayerRemoved();
    Super::BeginDestroy();
}
