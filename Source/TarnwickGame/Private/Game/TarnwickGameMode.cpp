/*
 * Sets up the session, controller and state classes of the game, decides who may cheat and when a
 * match may start, and spawns player characters through a spawn component. On each restart the
 * base class finishes first, then the controller's spawn component is found or created and asked
 * for the character.
 */
#include "Game/TarnwickGameMode.h"

#include "Navigation/TarnwickPurroNavigation.h"
#include "Character/RZ_PlayerSpawnComponent.h"
#include "EngineUtils.h"
#include "Engine/World.h"
#include "Save/RZ_AutoSaveComponent.h"
#include "System/TarnwickGameInstance.h"
#include "World/TarnwickWorldSettings.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerStart.h"
#include "Player/TarnwickPlayerController.h"
#include "Player/TarnwickPlayerState.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_GameSession);

ARZ_GameSession::ARZ_GameSession()
{
    MaxPlayers = UTarnwickGameInstance::HostedMaxPlayerCount;
}

IMPLEMENT_CLASS(ATarnwickGameMode)
    .Property("AutoSaveComponent", &ThisClass::AutoSaveComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PurroNavigation", &ThisClass::PurroNavigation, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpawnPlayersWithSpawnComponent", &ThisClass::SpawnPlayersWithSpawnComponent, CPF_Edit)
    .Property("bAllowCheatsForClients", &ThisClass::bAllowCheatsForClients, CPF_Config | CPF_Edit)
    .Config("Game");
ATarnwickGameMode::ATarnwickGameMode()
{
    // Classes and default subobjects are chosen in the constructor so that they are in place
    // before the first player joins.
    GameSessionClass = ARZ_GameSession::StaticClass();
    PlayerControllerClass = ATarnwickPlayerController::StaticClass();
    PlayerStateClass = ATarnwickPlayerState::StaticClass();
    AutoSaveComponent = CreateDefaultSubobject<URZ_AutoSaveComponent>(TEXT("AutoSaveComponent"));
    PurroNavigation = CreateDefaultSubobject<UTarnwickPurroNavigation>(TEXT("PurroNavigation"));
}

// Standalone play allows cheats even for a null controller. In a network game the local host is
// allowed, and remote players depend on bAllowCheatsForClients; null is refused.
bool ATarnwickGameMode::AllowCheats(APlayerController* P)
{
    if (GetNetMode() == NM_Standalone) return true;
    if (P && P->IsLocalController()) return true;
    return P && bAllowCheatsForClients;
}

// A world without a valid player start keeps the match from starting.
bool ATarnwickGameMode::ReadyToStartMatch()
{
    UWorld* World = GetWorld();
    if (!World) return false;
    for (TActorIterator<APlayerStart> It(World); It; ++It)
    {
        if (IsValid(*It)) return true;
    }
    return false;
}

void ATarnwickGameMode::FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation)
{
    Super::FinishRestartPlayer(NewPlayer, StartRotation);
    APlayerController* Controller = Cast<APlayerController>(NewPlayer);
    // Controllers that are not player controllers, such as AI, get only the base behaviour.
    if (!SpawnPlayersWithSpawnComponent || !IsValid(Controller)) return;
    URZ_PlayerSpawnComponent* PlayerSpawn = Controller->FindComponentByClass<URZ_PlayerSpawnComponent>();
    // The component stays on the controller, so a later restart finds it again instead of adding a
    // second one. One created at runtime has to be registered before it takes part in the world.
    if (!PlayerSpawn)
    {
        PlayerSpawn = NewObject<URZ_PlayerSpawnComponent>(Controller, FName(TEXT("PlayerSpawnComponent")));
        Controller->AddOwnedComponent(PlayerSpawn);
        PlayerSpawn->RegisterComponent();
    }
    PlayerSpawn->SpawnPlayerCharacter();
}

void ATarnwickGameMode::GenericPlayerInitialization(AController* C)
{
    Super::GenericPlayerInitialization(C);
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(C); IsValid(Controller))
    {
        Controller->ClientGenericPlayerInitialization();
    }
}
