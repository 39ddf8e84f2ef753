/*
 * Gives world-generation tests a running engine to work in. SetUp fixes two voxel console
 * variables, starts the loop and borrows the game world and its tasks subsystem from it; tests
 * then spawn voxel worlds, keep objects alive through Keep and advance time by frames. TearDown
 * goes backwards: the workers are drained, kept objects unrooted, the loop ended, and then the
 * saved console variables are restored.
 */
#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/IConsoleManager.h"
#include "Misc/QueuedThreadPool.h"
#include "RZ_TasksSubsystem.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// A running game (engine loop, game instance, a player) in which world-generation code runs.
// Console variables set through SetCVar get their earlier value back at the end of the test.
class FWorldGenerationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCVar(TEXT("voxel.HoldNewStates"), TEXT("0"));
        SetCVar(TEXT("voxel.FreezeCamera"), TEXT("0"));
        AVoxelWorld::GraphSeedSource = nullptr;
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Tasks = World->GetSubsystem<URZ_TasksSubsystem>();
        ASSERT_NE(Tasks, nullptr);
    }

    void TearDown() override
    {
        // Workers go idle first and their game-thread results run next, while the world they refer
        // to still exists; after Loop.Exit they could touch destroyed objects.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        for (UObject* Object : Rooted)
        {
            if (IsValid(Object)) Object->RemoveFromRoot();
        }
        Loop.Exit();
        for (const auto& [Name, Value] : SavedCVars)
        {
            if (IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name.c_str()))
            {
                Variable->Set(*Value, ECVF_SetByConsole);
            }
        }
        AVoxelWorld::GraphSeedSource = nullptr;
    }

    void SetCVar(const TCHAR* Name, const FString& Value)
    {
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
        ASSERT_NE(Variable, nullptr) << Name;
        // try_emplace keeps the value from before the first change: 5 set to 0 and then to 1 is
        // restored to 5.
        SavedCVars.try_emplace(Name, Variable->GetString());
        Variable->Set(*Value, ECVF_SetByConsole);
    }

    // One engine frame.
    void Frame() { Loop.Tick(1.0f / 30.0f); }
    void Frames(int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index) Frame();
    }
    // Lets the workers finish, then runs frames so that their results reach the game thread.
    void SettleQueries()
    {
        // Two rounds, because the first frame may hand the workers new work whose results need a
        // second frame.
        GThreadPool->WaitForIdle();
        Frame();
        GThreadPool->WaitForIdle();
        Frame();
    }

    AVoxelWorld* SpawnVoxelWorld(int32 Seed, bool bCreateRuntime = true)
    {
        // Deferred spawning puts the seed and the runtime flag in place before FinishSpawning lets
        // the actor begin play.
        AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        VoxelWorld->Seed = Seed;
        VoxelWorld->bCreateRuntimeOnBeginPlay = bCreateRuntime;
        VoxelWorld->FinishSpawning(FTransform());
        return VoxelWorld;
    }

    // Frames until no voxel world builds a state (at most Limit).
    void FramesUntilIdle(int32 Limit = 60)
    {
        for (int32 Index = 0; Index < Limit; ++Index)
        {
            // The state is tested before a frame is run, so an idle world costs no frame; on
            // reaching Limit the loop ends without failing the test.
            bool bBusy = false;
            for (TActorIterator<AVoxelWorld> It(World); It; ++It) bBusy |= (*It)->IsProcessingNewState();
            if (!bBusy) return;
            Frame();
        }
    }

    template <typename T>
    T* Keep(T* Object)
    {
        Object->AddToRoot();
        Rooted.Add(Object);
        return Object;
    }

    template <typename T>
    T* MakeTemplate(UObject* Outer = nullptr)
    {
        return Keep(NewObject<T>(Outer ? Outer : GetTransientPackage()));
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_TasksSubsystem* Tasks = nullptr;
    TArray<UObject*> Rooted;
    std::map<std::string, FString> SavedCVars;
};
