#pragma once

#include "GameFramework/GameModeBase.h"

// The states of a match, as names (the game state replicates the current one).
namespace MatchState
{
// Actors are not yet ticking.
extern const FName EnteringMap;
// Actors are ticking, players are not spawned yet.
extern const FName WaitingToStart;
extern const FName InProgress;
extern const FName WaitingPostMatch;
extern const FName LeavingMap;
extern const FName Aborted;
}

// A game mode with a match: play begins on entering the map (WaitingToStart), players get pawns
// once the match is in progress. The match starts on the first tick at which ReadyToStartMatch
// answers true (by default: not delayed and at least one player), or when StartMatch is called.
class AGameMode : public AGameModeBase
{
    DECLARE_CLASS(AGameMode, AGameModeBase)

public:
    AGameMode();

    FName GetMatchState() const { return MatchStateName; }
    bool IsMatchInProgress() const;
    virtual bool ReadyToStartMatch();
    virtual bool ReadyToEndMatch() { return false; }
    virtual void StartMatch();
    virtual void EndMatch();
    virtual void AbortMatch();

    void StartPlay() override;
    void Tick(float DeltaSeconds) override;
    void InitGameState() override;
    bool PlayerCanRestart(APlayerController* Player) override;
    void HandleStartingNewPlayer(APlayerController* NewPlayer) override;

    // Start the match only when StartMatch is called.
    bool bDelayedStart = false;
    int32 NumBots = 0;

protected:
    virtual void SetMatchState(FName NewState);
    virtual void OnMatchStateSet();
    virtual void HandleMatchIsWaitingToStart();
    virtual void HandleMatchHasStarted();
    virtual void HandleMatchHasEnded() {}

private:
    FName MatchStateName;
};
