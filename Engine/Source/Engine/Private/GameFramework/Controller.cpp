/*
 * Links a controller to the pawn it drives and to its player state, from possession to
 * destruction. Possession changes start on the authority and go through SetPawn, which announces
 * them; clients learn of them through replication and announce them from OnRep_Pawn. The player
 * state is created on demand outside clients and is removed when the controller is destroyed.
 */
#include "GameFramework/Controller.h"

#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(AController)
    .Property("Pawn", &ThisClass::Pawn, CPF_Transient)
        .Replicated(COND_None, &ThisClass::OnRep_Pawn)
    .Property("PlayerState", &ThisClass::PlayerState, CPF_Transient)
        .Replicated(COND_None, &ThisClass::OnRep_PlayerState)
    .Property("StartSpot", &ThisClass::StartSpot, CPF_Transient)
    .Property("OnPossessedPawnChanged", &ThisClass::OnPossessedPawnChanged, CPF_BlueprintAssignable);

AController::AController()
{
    PrimaryActorTick.bCanEverTick = true;
    bHidden = true;
}

void AController::Possess(APawn* InPawn)
{
    if (!HasAuthority())
    {
        return;
    }
    OnPossess(InPawn);
}

void AController::OnPossess(APawn* InPawn)
{
    // A null pawn is ignored rather than taken as a request to let go; UnPossess does that.
    if (!InPawn || InPawn == Pawn) return;
    // Both old links are cut before the new one is made, so no pawn keeps two controllers. Going
    // from pawn A to B therefore broadcasts twice: A to none, then none to B.
    if (Pawn) UnPossess();
    if (AController* Previous = InPawn->GetController())
    {
        if (Previous != this) Previous->UnPossess();
    }
    // The pawn is told first, so listeners to the broadcast in SetPawn run after PossessedBy.
    InPawn->PossessedBy(this);
    SetPawn(InPawn);
}

void AController::UnPossess()
{
    OnUnPossess();
}

void AController::OnUnPossess()
{
    if (APawn* Old = Pawn)
    {
        Old->UnPossessed();
    }
    SetPawn(nullptr);
}

void AController::SetPawn(APawn* InPawn)
{
    APawn* OldPawn = Pawn;
    Pawn = InPawn;
    if (OldPawn != InPawn) OnPossessedPawnChanged.Broadcast(OldPawn, InPawn);
}

void AController::OnRep_Pawn(APawn* OldPawn)
{
    // The replicated value is already in place; a pawn not yet known here arrives as none and comes
    // again once it is resolved.
    if (OldPawn != Pawn) OnPossessedPawnChanged.Broadcast(OldPawn, Pawn);
}

void AController::InitPlayerState()
{
    if (!bWantsPlayerState || GetNetMode() == NM_Client) return;
    UWorld* World = GetWorld();
    if (!World || PlayerState) return;
    const AGameModeBase* GameMode = World->GetAuthGameMode();
    // Without a game mode, or with none of its classes set, the plain APlayerState is used.
    UClass* StateClass = GameMode && GameMode->PlayerStateClass ? GameMode->PlayerStateClass.Get() : APlayerState::StaticClass();
    FActorSpawnParameters Params;
    Params.Owner = this;
    Params.Instigator = GetInstigator();
    Params.ObjectFlags = Params.ObjectFlags | RF_Transient;
    Params.NameMode = ESpawnActorNameMode::Requested;
    PlayerState = World->SpawnActor<APlayerState>(StateClass, Params);
}

void AController::CleanupPlayerState()
{
    if (APlayerState* State = PlayerState)
    {
        State->Destroy();
    }
    PlayerState = nullptr;
}

bool AController::IsLocalController() const
{
    const ENetMode NetMode = GetNetMode();
    if (NetMode == NM_Standalone) return true;
    if (NetMode == NM_Client && GetLocalRole() == ROLE_AutonomousProxy) return true;
    // On a server, a remote role of autonomous proxy means that a client drives this controller,
    // so it is not local; one without such a client, such as an AI controller, is.
    return GetRemoteRole() != ROLE_AutonomousProxy && GetLocalRole() == ROLE_Authority;
}

bool AController::ProcessConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
    return CallFunctionByNameWithArguments(Cmd, Ar, Executor);
}

void AController::Destroyed()
{
    if (GetLocalRole() == ROLE_Authority && PlayerState)
    {
        // A player leaving: the game mode logs it out, then its player state goes.
        if (UWorld* World = GetWorld())
        {
            // Logout comes before the cleanup so that the game mode can still read the player
            // state.
            if (AGameModeBase* GameMode = World->GetAuthGameMode()) GameMode->Logout(this);
        }
        CleanupPlayerState();
    }
    UnPossess();
    if (UWorld* World = GetWorld()) World->RemoveController(this);
    Super::Destroyed();
}
