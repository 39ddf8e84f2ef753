#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UEngine;
class UGameInstance;
class UWorld;

// Runs the engine: creates GEngine, a game instance and its world, ticks frames and shuts down.
// Each frame: the game-thread task queue is drained once, then the engine ticks its worlds, then the
// garbage collector runs when its interval has passed.
//
//   FEngineLoop Loop;
//   Loop.Init({.Map = TEXT("Arena?newgame=true")});
//   for (int32 I = 0; I < 60; ++I) Loop.Tick(1.0f / 30.0f);   // fixed delta (tests)
//   Loop.Exit();                                              // collects garbage at the end
class FEngineLoop
{
public:
    struct FInitParams
    {
        // Map URL to open; empty opens an empty world named "Untitled".
        FString Map;
        UClass* GameInstanceClass = nullptr;
        UClass* EngineClass = nullptr;
        UClass* GameModeClass = nullptr;
    };

    // Takes the game-thread task queue first, so that a loop kept in a static is shut down (by its
    // destructor) while that queue still exists.
    FEngineLoop();
    ~FEngineLoop();
    FEngineLoop(const FEngineLoop&) = delete;
    FEngineLoop& operator=(const FEngineLoop&) = delete;

    // False when the engine is already running in this process or the map cannot be opened.
    bool Init(const FInitParams& Params);
    // One frame with the given delta (seconds).
    void Tick(float DeltaSeconds);
    // One frame with the time measured since the previous one (at most MaxDeltaSeconds).
    void TickMeasured(float MaxDeltaSeconds = 0.25f);
    // Shuts down the game instance and engine, then collects garbage.
    void Exit();

    bool IsRunning() const { return bRunning; }
    UGameInstance* GetGameInstance() const { return GameInstance; }
    UWorld* GetWorld() const;
    uint64 GetFrameCount() const { return FrameCount; }

private:
    UGameInstance* GameInstance = nullptr;
    double LastTime = -1.0;
    uint64 FrameCount = 0;
    bool bRunning = false;
};
