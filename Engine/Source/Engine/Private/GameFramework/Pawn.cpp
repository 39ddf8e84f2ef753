/*
 * Ties a pawn to the controller that drives it and to the player state that goes with it.
 * PossessedBy and UnPossessed set and clear owner, controller and player state together, then
 * announce a change of controller. When its components are initialized, a pawn outside a network
 * client may be taken by a player, or have an AI controller spawned for it, as its auto-possess
 * settings say. Destroyed releases the controller again.
 */
#include "GameFramework/Pawn.h"

#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Kismet/GameplayStatics.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EAutoReceiveInput::Type)
    .Value("Disabled", EAutoReceiveInput::Disabled)
    .Value("Player0", EAutoReceiveInput::Player0)
    .Value("Player1", EAutoReceiveInput::Player1)
    .Value("Player2", EAutoReceiveInput::Player2)
    .Value("Player3", EAutoReceiveInput::Player3)
    .Value("Player4", EAutoReceiveInput::Player4)
    .Value("Player5", EAutoReceiveInput::Player5)
    .Value("Player6", EAutoReceiveInput::Player6)
    .Value("Player7", EAutoReceiveInput::Player7);

IMPLEMENT_ENUM(EAutoPossessAI)
    .Value("Disabled", EAutoPossessAI::Disabled)
    .Value("PlacedInWorld", EAutoPossessAI::PlacedInWorld)
    .Value("Spawned", EAutoPossessAI::Spawned)
    .Value("PlacedInWorldOrSpawned", EAutoPossessAI::PlacedInWorldOrSpawned);

IMPLEMENT_CLASS(APawn)
    .Property("Controller", &ThisClass::Controller, CPF_Transient)
        .Replicated(COND_None, &ThisClass::OnRep_Controller)
    .Property("PlayerState", &ThisClass::PlayerState, CPF_Transient)
        .Replicated(COND_None, &ThisClass::OnRep_PlayerState)
    .Property("AutoPossessPlayer", &ThisClass::AutoPossessPlayer, CPF_Edit)
    .Property("AutoPossessAI", &ThisClass::AutoPossessAI, CPF_Edit)
    .Property("AIControllerClass", &ThisClass::AIControllerClass, CPF_Edit)
    .CastFlags(CASTCLASS_APawn);

APawn::APawn()
{
    PrimaryActorTick.bCanEverTick = true;
    bReplicates = true;
    NetPriority = 3.0f;
    NetUpdateFrequency = 100.f;
}

void APawn::PossessedBy(AController* NewController)
{
    // Kept for the comparison at the end: possession by the same controller again updates the
    // links but announces nothing.
    AController* const OldController = Controller;
    SetOwner(NewController);
    Controller = NewController;
    ForceNetUpdate();
    // A controller without a player state leaves the pawn's current one in place.
    if (NewController && NewController->PlayerState) SetPlayerState(NewController->PlayerState);
    // In a networked game the pawn of a player is marked as an autonomous proxy, so that the
    // owning client can drive it itself.
    if (NewController && NewController->IsPlayerController() && GetNetMode() != NM_Standalone)
    {
        SetReplicates(true);
        SetAutonomousProxy(true);
    }
    if (OldController != NewController)
    {
        NotifyControllerChanged();
        ReceiveControllerChangedDelegate.Broadcast(this, OldController, NewController);
    }
}

void APawn::UnPossessed()
{
    AController* const OldController = Controller;
    ForceNetUpdate();
    // Goes through the setter so that the player state's link back to this pawn is cleared too.
    SetPlayerState(nullptr);
    SetOwner(nullptr);
    Controller = nullptr;
    // Listeners are told last, when the pawn already reads as uncontrolled.
    if (OldController)
    {
        NotifyControllerChanged();
        ReceiveControllerChangedDelegate.Broadcast(this, OldController, nullptr);
    }
}

bool APawn::IsControlled() const
{
    return Controller != nullptr;
}

bool APawn::IsLocallyControlled() const
{
    return Controller && Controller->IsLocalController();
}

bool APawn::IsPlayerControlled() const
{
    // Judged by the player state and not the controller, because a player's controller is relevant
    // only to its owner and other clients do not have it.
    return PlayerState && !PlayerState->IsABot();
}

bool APawn::ShouldTickIfViewportsOnly() const
{
    return Cast<APlayerController>(Controller.Get()) != nullptr || IsPlayerControlled();
}

void APawn::SetPlayerState(APlayerState* NewPlayerState)
{
    // The link runs both ways. The old state is cleared only if it still points here, since it may
    // already belong to another pawn.
    if (PlayerState && PlayerState->GetPawn() == this) PlayerState->SetPawnPrivate(nullptr);
    PlayerState = NewPlayerState;
    if (PlayerState) PlayerState->SetPawnPrivate(this);
}

void APawn::SpawnDefaultController()
{
    // Does nothing if the pawn is already controlled, and runs only with authority, so that
    // clients do not make controllers of their own.
    if (Controller || GetNetMode() == NM_Client || !HasAuthority()) return;
    UWorld* World = GetWorld();
    if (!World || !AIControllerClass) return;
    FActorSpawnParameters Params;
    Params.Instigator = this;
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    Params.NameMode = ESpawnActorNameMode::Requested;
    AController* NewController = World->SpawnActor<AController>(AIControllerClass.Get(), GetActorLocation(), GetActorRotation(), Params);
    if (NewController) NewController->Possess(this);
}

bool APawn::ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
    return CallFunctionByNameWithArguments(Cmd, Ar, Executor);
}

void APawn::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    if (!IsValid(this) || GetNetMode() == NM_Client) return;
    if (AutoPossessPlayer != EAutoReceiveInput::Disabled)
    {
        // Disabled comes first in the enum, so Player0 has value 1 and maps to player index 0.
        const int32 PlayerIndex = static_cast<int32>(AutoPossessPlayer.GetValue()) - 1;
        if (APlayerController* PC = UGameplayStatics::GetPlayerController(this, PlayerIndex)) PC->Possess(this);
        // A pawn meant for a player does not fall back to AI, even if that player has no
        // controller yet.
        return;
    }
    // Tells pawns that came with the level from those spawned during play.
    const bool bPlacedInWorld = IsNetStartupActor();
    if (AutoPossessAI == EAutoPossessAI::PlacedInWorldOrSpawned || (AutoPossessAI == EAutoPossessAI::PlacedInWorld && bPlacedInWorld) ||
        (AutoPossessAI == EAutoPossessAI::Spawned && !bPlacedInWorld))
    {
        SpawnDefaultController();
    }
}

void APawn::Destroyed()
{
    if (AController* C = Controller)
    {
        // The controller may have moved on to another pawn, which must not be taken from it.
        if (C->GetPawn() == this) C->UnPossess();
    }
    Super::Destroyed();
}
