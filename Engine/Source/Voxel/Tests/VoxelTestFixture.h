/*
 * Gives each test a playing game world and its voxel subsystem, with helpers to spawn voxel worlds
 * and stamps and to step time by hand. WaitForWorkers() finishes pool jobs but leaves their
 * game-thread follow-ups queued until Frame() runs them, which lets a test look at the state in
 * between. TearDown drains both before it destroys the world.
 */
#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelStampComponent.h"
#include "VoxelSubsystem.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

// A playing game world; Frame() is one engine frame (game-thread tasks, then the world's tick).
class FVoxelWorldFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These settings are global to the process, so they are reset on both sides of a test to
        // keep one test from affecting the next.
        SetConsoleVariable(TEXT("voxel.HoldNewStates"), 0);
        SetConsoleVariable(TEXT("voxel.FreezeCamera"), 0);
        AVoxelWorld::GraphSeedSource = nullptr;
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("VoxelMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("VoxelMap")));
        World->BeginPlay();
        Voxel = UVoxelSubsystem::Get(World);
        ASSERT_NE(Voxel, nullptr);
    }

    void TearDown() override
    {
        // Workers finish first because their jobs may queue game-thread tasks, and those tasks
        // must run while the world still exists.
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        // Collection comes after the world is destroyed, so its objects can be freed before the
        // next test creates its own.
        CollectGarbage();
        SetConsoleVariable(TEXT("voxel.HoldNewStates"), 0);
        SetConsoleVariable(TEXT("voxel.FreezeCamera"), 0);
        AVoxelWorld::GraphSeedSource = nullptr;
    }

    static void SetConsoleVariable(const TCHAR* Name, int32 Value)
    {
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
        // Stops before the null pointer is used, but returns from this function only; SetUp itself
        // goes on.
        ASSERT_NE(Variable, nullptr) << Name;
        Variable->Set(*FString::Printf("%d", Value), ECVF_SetByConsole);
    }

    void Frame(float Delta = 1.0f / 30.0f)
    {
        // Tasks run before the tick, so whatever finished workers have queued is already applied
        // when actors tick in the same frame.
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
        World->Tick(LEVELTICK_All, Delta);
    }
    void Frames(int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index) Frame();
    }
    // Lets every running worker job finish, without running the game thread's queue.
    static void WaitForWorkers() { GThreadPool->WaitForIdle(); }

    AVoxelWorld* SpawnVoxelWorld(int32 Seed, bool bCreateRuntime = true)
    {
        AVoxelWorld* VoxelWorld = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        VoxelWorld->Seed = Seed;
        // The flag is read at begin play, so it has to be set before FinishSpawning; passing false
        // gives an actor that does not create its runtime then.
        VoxelWorld->bCreateRuntimeOnBeginPlay = bCreateRuntime;
        VoxelWorld->FinishSpawning(FTransform());
        return VoxelWorld;
    }

    AVoxelStampActor* SpawnStamp(const FVector& Location, TSharedPtr<FVoxelStamp> Stamp)
    {
        AVoxelStampActor* Actor = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), Location, FRotator::ZeroRotator);
        Actor->GetStampComponent()->SetStamp(MoveTemp(Stamp));
        return Actor;
    }

    // Returned as non-const so that a test can still add a layer or metadata before SpawnStamp
    // takes it. Priority comes last here but before the radius in PlacedStamp, and a mix-up would
    // still compile because int and float convert.
    static TSharedPtr<FVoxelHeightGraphStamp> MakeHeightStamp(EVoxelBlendMode Blend, float Height, float Radius = 1000.0f,
                                                              float Falloff = 500.0f, int32 Priority = 0)
    {
        TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
        Stamp->BlendMode = Blend;
        Stamp->Height = Height;
        Stamp->Radius = Radius;
        Stamp->Falloff = Falloff;
        Stamp->Priority = Priority;
        return Stamp;
    }

    UWorld* World = nullptr;
    UVoxelSubsystem* Voxel = nullptr;
};
