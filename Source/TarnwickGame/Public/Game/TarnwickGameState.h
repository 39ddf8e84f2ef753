#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameState.h"
#include "Subsystems/SubsystemCollection.h"

class URZ_GameStateSubsystem;
class URZ_GeneratedWorldMapManager;
class URZ_LoreComponent;
class URZ_PCGSaveComponent;
class URZ_SaveSessionComponent;
class URZ_SpawnPointRegistryComponent;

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

    // The map manager of the context's world's game state; null (with an error) without a valid
    // context or a live game state of this class.
    static URZ_GeneratedWorldMapManager* GetGlobalMapManager(const UObject* WorldContextObject);

    // Before the world travels on (to the transition map when bToTransitionMap): no lore callback
    // registration survives the transition.
    void SeamlessTravelTransitionCheckpoint(bool bToTransitionMap);

    template <typename T>
    T* GetGameStateSubsystem() const
    {
        return Subsystems.GetSubsystem<T>();
    }
    TArray<URZ_GameStateSubsystem*> GetGameStateSubsystems() const;

    TObjectPtr<URZ_GeneratedWorldMapManager> MapManager;
    TObjectPtr<URZ_SaveSessionComponent> SaveSessionComponent;
    TObjectPtr<URZ_LoreComponent> LoreComponent;
    TObjectPtr<URZ_PCGSaveComponent> PCGSaveComponent;
    TObjectPtr<URZ_SpawnPointRegistryComponent> SpawnPointRegistryComponent;

    // The server's average frame rate; replicated to everybody.
    float ServerFPS = 0.0f;

private:
    FSubsystemCollection<URZ_GameStateSubsystem> Subsystems;
    // The smoothed frame time in milliseconds (0 before the first frame).
    float AverageFrameTimeMs = 0.0f;
};
