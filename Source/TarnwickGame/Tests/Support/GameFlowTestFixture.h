#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_Task.h"
#include "TempSavedFolder.h"
#include "Templates/Function.h"

#include <gtest/gtest.h>

class ATarnwickPlayerController;

// The game's mode with the game's state.
class ATwGameFlowTasksGameMode : public ATarnwickGameMode
{
    DECLARE_CLASS(ATwGameFlowTasksGameMode, ATarnwickGameMode)

public:
    ATwGameFlowTasksGameMode();
};

// A standalone game of the game's mode and state whose saves go to a fresh folder; Start runs a
// game-flow task in its world and counts the tasks that finished.
struct FGameFlowTestFixture : ::testing::Test
{
    FTempSavedFolder Saved{"tarnwick-gameflow"};
    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_SaveLoadObject* PreviousOutermost = nullptr;
    int32 Finished = 0;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATwGameFlowTasksGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        PreviousOutermost = URZ_SaveSubsystem::Get()->GetOutermostSaveObject();
    }
    void TearDown() override
    {
        if (URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get()) Saves->SetOutermostSaveObject(PreviousOutermost);
        Loop.Exit();
    }
    template <typename T>
    T* Start(TFunctionRef<void(T&)> Configure = [](T&) {})
    {
        T* Task = NewObject<T>(World);
        Configure(*Task);
        Task->OnTaskFinishedDelegate.BindLambda([this](URZ_Task*) { ++Finished; });
        Task->OnStartTask();
        return Task;
    }
    static void SettleSaves()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }
    // The first local player's controller of the game's kind, holding no pawn.
    ATarnwickPlayerController* AddLocalPlayerWithoutPawn();
};
