/*
 * Drives a match through named states, from entering the map through waiting and play to its end.
 * Each change goes through SetMatchState, which runs the handler for the new state and copies the
 * name to the game state, from where it replicates to clients. Tick polls the ready checks to
 * start and end the match, and players get pawns only while it is in progress.
 */
#include "GameFramework/GameMode.h"

#include "Engine/World.h"
#include "GameFramework/GameState.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

namespace MatchState
{
const FName EnteringMap(TEXT("EnteringMap"));
const FName WaitingToStart(TEXT("WaitingToStart"));
const FName InProgress(TEXT("InProgress"));
const FName WaitingPostMatch(TEXT("WaitingPostMatch"));
const FName LeavingMap(TEXT("LeavingMap"));
const FName Aborted(TEXT("Aborted"));
}

IMPLEMENT_CLASS(AGameMode)
    .Property("bDelayedStart", &ThisClass::bDelayedStart, CPF_Edit)
    .Property("MatchStateName", &ThisClass::MatchStateName, CPF_Transient);

IMPLEMENT_CLASS(AGameState)
    .Property("MatchState", &ThisClass::MatchState, CPF_None)
        .Replicated(COND_None, &ThisClass::OnRep_MatchState)
    .Property("ElapsedTime", &ThisClass::ElapsedTime, CPF_None)
        .Replicated(COND_InitialOnly);

AGameMode::AGameMode()
{
    PrimaryActorTick.bCanEverTick = true;
    GameStateClass = AGameState::StaticClass();
    MatchStateName = MatchState::EnteringMap;
}

bool AGameMode::IsMatchInProgress() const
{
    return MatchStateName == MatchState::InProgress;
}

bool AGameMode::ReadyToStartMatch()
{
    if (bDelayedStart) return false;
    // Bots count like players, so a single bot is enough to start; with nobody present the match
    // keeps waiting.
    return MatchStateName == MatchState::WaitingToStart && GetNumPlayers() + NumBots > 0;
}

void AGameMode::InitGameState()
{
    Super::InitGameState();
    // The state is copied here because the game state did not receive changes made before it
    // existed. The cast skips game states that are not an AGameState.
    if (AGameState* FullState = Cast<AGameState>(GameState.Get())) FullState->SetMatchState(MatchStateName);
}

void AGameMode::StartPlay()
{
    // Play begins with the match waiting to start; the match itself starts later.
    if (MatchStateName == MatchState::EnteringMap) SetMatchState(MatchState::WaitingToStart);
    // The waiting handler can be overridden to start the match at once; HandleMatchHasStarted has
    // then already begun play.
    if (IsMatchInProgress()) return;
    if (GameState && !GameState->HasBegunPlay()) GameState->HandleBeginPlay();
    else if (UWorld* World = GetWorld(); World && !World->HasBegunPlay()) World->DispatchWorldBeginPlay();
}

void AGameMode::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (MatchStateName == MatchState::WaitingToStart && ReadyToStartMatch()) StartMatch();
    // The state is read again after StartMatch, so a match can start and end within one tick.
    if (MatchStateName == MatchState::InProgress && ReadyToEndMatch()) EndMatch();
}

void AGameMode::StartMatch()
{
    if (IsMatchInProgress()) return;
    SetMatchState(MatchState::InProgress);
}

void AGameMode::EndMatch()
{
    if (!IsMatchInProgress()) return;
    SetMatchState(MatchState::WaitingPostMatch);
}

void AGameMode::AbortMatch()
{
    // Unlike EndMatch this works from any state, and OnMatchStateSet has no branch for Aborted, so
    // no handler runs.
    SetMatchState(MatchState::Aborted);
}

void AGameMode::SetMatchState(FName NewState)
{
    // Setting the current state again is ignored, so handlers run once per change.
    if (MatchStateName == NewState) return;
    MatchStateName = NewState;
    OnMatchStateSet();
    if (AGameState* FullState = Cast<AGameState>(GameState.Get())) FullState->SetMatchState(NewState);
}

void AGameMode::OnMatchStateSet()
{
    if (MatchStateName == MatchState::WaitingToStart) HandleMatchIsWaitingToStart();
    else if (MatchStateName == MatchState::InProgress) HandleMatchHasStarted();
    else if (MatchStateName == MatchState::WaitingPostMatch) HandleMatchHasEnded();
}

void AGameMode::HandleMatchIsWaitingToStart()
{
}

void AGameMode::HandleMatchHasStarted()
{
    // Begin play first when the world has not yet (a match started straight away).
    if (GameState && !GameState->HasBegunPlay()) GameState->HandleBeginPlay();
    if (UWorld* World = GetWorld())
    {
        // Players who joined while waiting get their pawns now.
        for (const auto& Entry : World->PlayerControllerList)
        {
            APlayerController* PC = Cast<APlayerController>(Entry.Get());
            if (PC && !PC->GetPawn() && PlayerCanRestart(PC)) RestartPlayer(PC);
        }
    }
}

bool AGameMode::PlayerCanRestart(APlayerController* Player)
{
    return IsMatchInProgress() && Super::PlayerCanRestart(Player);
}

void AGameMode::HandleStartingNewPlayer(APlayerController* NewPlayer)
{
    // A player who joins before the start is passed over here and gets a pawn from the loop in
    // HandleMatchHasStarted.
    if (IsMatchInProgress()) Super::HandleStartingNewPlayer(NewPlayer);
}

bool AGameState::IsMatchInProgress() const
{
    return MatchState == MatchState::InProgress;
}

bool AGameState::HasMatchStarted() const
{
    // An aborted match counts as started, even if it never got past waiting. None, the value
    // before any state is set, does not.
    return MatchState != MatchState::EnteringMap && MatchState != MatchState::WaitingToStart && !MatchState.IsNone();
}

void AGameState::SetMatchState(FName NewState)
{
    MatchState = NewState;
}
