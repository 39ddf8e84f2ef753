#pragma once

#include "GameFramework/Info.h"
#include "Templates/SubclassOf.h"

class AGameModeBase;
class APlayerState;

// The game's replicated state, on every machine: the players' states and whether play has begun.
class AGameStateBase : public AInfo
{
    DECLARE_CLASS(AGameStateBase, AInfo)

public:
    AGameStateBase();

    // Every player state, in the order they joined.
    TArray<TObjectPtr<APlayerState>> PlayerArray;
    virtual void AddPlayerState(APlayerState* PlayerState);
    virtual void RemovePlayerState(APlayerState* PlayerState);

    TSubclassOf<AGameModeBase> GameModeClass;
    // The game mode, on the authority only.
    TObjectPtr<AGameModeBase> AuthorityGameMode;
    const AGameModeBase* GetDefaultGameMode() const;

    // Starts play of the world (the game mode's StartPlay calls it).
    virtual void HandleBeginPlay();
    bool HasBegunPlay() const;
    bool HasMatchStarted() const { return HasBegunPlay(); }
    // The server's world time, as this machine knows it.
    virtual double GetServerWorldTimeSeconds() const;
    virtual void ReceivedGameModeClass() {}

    bool bReplicatedHasBegunPlay = false;
    double ReplicatedWorldTimeSeconds = 0.0;
    double ServerWorldTimeSecondsDelta = 0.0;

    void OnRep_ReplicatedHasBegunPlay() {}
    void OnRep_GameModeClass() { ReceivedGameModeClass(); }
};
