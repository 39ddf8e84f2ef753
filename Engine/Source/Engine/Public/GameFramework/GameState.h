#pragma once

#include "GameFramework/GameStateBase.h"

// The game state of a match-based game mode: it carries the match state to every machine.
class AGameState : public AGameStateBase
{
    DECLARE_CLASS(AGameState, AGameStateBase)

public:
    AGameState() = default;

    FName GetMatchState() const { return MatchState; }
    bool IsMatchInProgress() const;
    bool HasMatchStarted() const;
    // The authority's game mode sets it; clients receive it.
    virtual void SetMatchState(FName NewState);
    void OnRep_MatchState() {}

    // Seconds since the match started.
    int32 ElapsedTime = 0;

private:
    FName MatchState;
};
