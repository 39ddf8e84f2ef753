#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameState.h"
#include "Subsystems/SubsystemCollection.h"

class URZ_GameStateSubsystem;

// The game's replicated world-wide state. It owns the game-state subsystems, which the authority
// registers as replicated sub-objects so that every machine's copy is one network object, and it
// shares the server's frame rate.
class ATarnwickGameState : public AGameState
{
    DECLARE_CLASS(ATarnwickGameState, AGameState)

public:
    ATarnwickGameState();

    void PreInitializeComponents() override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void Tick(float DeltaSeconds) override;

    float GetServerFPS() const { return ServerFPS; }

    template <typename T>
    T* GetGameStateSubsystem() const
    {
        return Subsystems.GetSubsystem<T>();
    }
    TArray<URZ_GameStateSubsystem*> GetGameStateSubsystems() const;

    // The server's average frame rate; replicated to everybody.
    float ServerFPS = 0.0f;

private:
    FSubsystemCollection<URZ_GameStateSubsystem> Subsystems;
    // The smoothed frame time in milliseconds (0 before the first frame).
    float AverageFrameTimeMs = 0.0f;
};
