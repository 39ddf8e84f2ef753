/*
 * Steps a tracking-source component by hand and checks how it picks a location, binds to a tagged
 * voxel terrain and publishes the ground height. The world itself is never ticked after it begins
 * play: the fixture's Tick calls the component directly and then runs queued game-thread tasks, so
 * each test decides how much time passes. Binding, querying and publishing take separate ticks in
 * that order, with a wait for the worker between the last two. The tests of modes and targets need
 * no terrain.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "LightDirector/LD_TrackingSourceComponent.h"
#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"
#include "VoxelWorld.h"

#include <gtest/gtest.h>

namespace
{
class FTrackingSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("TrackingSourceMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        // A plain actor that only carries the component; the tests track other actors, made by
        // SpawnAt.
        Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform());
        Source = NewObject<ULD_TrackingSourceComponent>(Owner);
        Source->RegisterComponent();
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }

    // A plain AActor has no root component, so the spawn transform has nowhere to be kept and the
    // actor would report the origin. The root is added afterwards and the location set again on
    // it.
    AActor* SpawnAt(const FVector& Location)
    {
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(Location));
        USceneComponent* Root = NewObject<USceneComponent>(Actor);
        Actor->SetRootComponent(Root);
        Root->RegisterComponent();
        Root->SetWorldLocation(Location);
        return Actor;
    }

    // A flat terrain at the height, tagged as the ground-height source.
    AVoxelWorld* SpawnGround(float Height)
    {
        // Deferred so that the layer stack and the tag are in place before the terrain begins
        // play. With an amplitude of 0 the surface lies at BaseHeight everywhere, which gives the
        // tests an exact height to expect.
        AVoxelWorld* Ground = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        Ground->LayerStack = NewObject<UVoxelLayerStack>(Ground);
        UVoxelLayer* Layer = NewObject<UVoxelLayer>(Ground->LayerStack);
        Layer->BaseHeight = Height;
        Layer->Amplitude = 0.0f;
        Ground->LayerStack->Layers.Add(Layer);
        Ground->Tags.Add(FName(TEXT("GroundHeightSource")));
        Ground->FinishSpawning(FTransform());
        // Creates the runtime only if finishing the spawn has not done so already.
        if (!Ground->IsRuntimeCreated()) Ground->CreateRuntime();
        return Ground;
    }

    void Tick(float Seconds)
    {
        Source->TickComponent(Seconds, LEVELTICK_All, nullptr);
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }

    // The kit answers on a worker; its result is handed over on the game thread.
    void WaitForGroundQuery()
    {
        // Waits for at most 500 x 2 ms, about a second, and returns at once if no query is
        // running. Running out of time is not reported here, so the caller checks
        // IsGroundQueryInFlight afterwards.
        for (int32 Try = 0; Try < 500 && Source->IsGroundQueryInFlight(); ++Try)
        {
            FPlatformProcess::Sleep(0.002f);
            FTaskGraphInterface::Get().ProcessGameThreadTasks();
        }
    }

    UWorld* World = nullptr;
    AActor* Owner = nullptr;
    ULD_TrackingSourceComponent* Source = nullptr;
};
}

TEST_F(FTrackingSourceTest, WithoutAGroundSourceItWarnsOnceAndRetriesEachInterval)
{
    FLogCapture Log;
    for (int32 Frame = 0; Frame < 10; ++Frame) Tick(0.1f); // four attempts at 0.25 s each
    EXPECT_EQ(Log.Count(TEXT("TrackingSource: no valid voxel height layer found, retrying")), 1);
    EXPECT_TRUE(Log.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Warning, TEXT("no valid voxel height layer found")));
    EXPECT_FALSE(Source->IsHeightLayerBound());

    // The ground appears between two attempts, so it is not noticed until the interval has run out
    // again.
    const AVoxelWorld* Ground = SpawnGround(500.0f);
    Tick(0.1f); // the timer restarted at the last attempt (0.2 s of 0.25 gone): not yet
    Tick(0.01f);
    EXPECT_FALSE(Source->IsHeightLayerBound());
    // The timer stood at 0.21 s after the last two ticks; this one takes it to 0.31 s, past 0.25
    // s, and the attempt finds the ground.
    Tick(0.1f);
    EXPECT_TRUE(Source->IsHeightLayerBound());
    EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("TrackingSource bound to VoxelWorld='%s'"), *Ground->GetName())));
    // Still 1: neither the repeated failures nor the later success logs the warning again.
    EXPECT_EQ(Log.Count(TEXT("no valid voxel height layer found")), 1);
}

TEST_F(FTrackingSourceTest, TheGroundHeightBelowTheTargetReachesTheCollection)
{
    SpawnGround(500.0f);
    AActor* Target = SpawnAt(FVector(100.0, 200.0, 900.0));
    Source->SetTrackingTarget(Target);
    Source->GroundHeightMPC = NewObject<UMaterialParameterCollection>();
    // One tick of exactly the interval is enough for an attempt. It only binds, so there is no
    // height yet.
    Tick(0.25f); // binds
    ASSERT_TRUE(Source->IsHeightLayerBound());
    EXPECT_FALSE(Source->HasGroundHeight());
    Tick(0.25f); // queries
    WaitForGroundQuery();
    // Tells a finished query from a wait that ran out of time.
    EXPECT_FALSE(Source->IsGroundQueryInFlight());
    ASSERT_TRUE(Source->HasGroundHeight());
    EXPECT_NEAR(Source->GetGroundHeight(), 500.0, 1.e-3);
    EXPECT_EQ(Source->GetLastGroundQueryLocation(), FVector(100.0, 200.0, 900.0));
    // Publishing does not wait for the interval, so a very short tick will do.
    Tick(0.01f); // the next tick publishes the height
    float Published = 0.0f;
    ASSERT_TRUE(GetParameterCollectionInstance(World, Source->GroundHeightMPC)->GetScalarParameterValue(FName(TEXT("GroundHeight")), Published));
    EXPECT_NEAR(Published, 500.0f, 1.e-3f);
    // The difference is the target's Z less the ground: 900 - 500 = 400.
    EXPECT_TRUE(Source->BuildDebugText().Contains(TEXT("GroundHeight=500.0 (delta to tracked Z: 400.0)")));
}

TEST_F(FTrackingSourceTest, TheModesResolveTheirOwnLocations)
{
    AActor* Target = SpawnAt(FVector(1.0, 2.0, 3.0));
    Source->SetTrackingTarget(Target);
    FVector Location;
    // Works before any tick, because the mode is resolved on request and not read from the tracked
    // location.
    ASSERT_TRUE(Source->TryGetLocationForMode(ELD_TrackingMode::TargetActor, Location));
    EXPECT_EQ(Location, FVector(1.0, 2.0, 3.0));
    // No player in this world: the pawn mode ignores the explicit target; no camera either.
    EXPECT_FALSE(Source->TryGetLocationForMode(ELD_TrackingMode::PlayerPawn, Location));
    EXPECT_FALSE(Source->TryGetLocationForMode(ELD_TrackingMode::ActiveCamera, Location));
    // The volumes' camera mode fails, so they fall back to the tracked location once there is one.
    EXPECT_FALSE(Source->TryGetVolumeQueryLocation(Location));
    // The first tick stores the target's location, which gives the volume query something to fall
    // back on.
    Tick(0.01f);
    ASSERT_TRUE(Source->TryGetVolumeQueryLocation(Location));
    EXPECT_EQ(Location, FVector(1.0, 2.0, 3.0));
    Source->TrackingMode = ELD_TrackingMode::PlayerPawn;
    Tick(0.01f);
    // With no pawn to follow, the location stored by the earlier tick is dropped and not kept as a
    // last known place.
    EXPECT_FALSE(Source->TryGetTrackedLocation(Location));
    EXPECT_TRUE(Source->BuildDebugText().Contains(TEXT("TrackedLocation=UNRESOLVED")));
}

TEST_F(FTrackingSourceTest, OnlyARealChangeOfTargetIsAnnounced)
{
    int32 Changes = 0;
    Source->OnTrackingTargetChanged.AddLambda([&Changes]() { ++Changes; });
    AActor* Target = SpawnAt(FVector(0.0, 0.0, 0.0));
    Source->ClearTrackingTarget(); // nothing to clear
    EXPECT_EQ(Changes, 0);
    Source->SetTrackingTarget(Target);
    // The same target again changes nothing, so the two calls announce a single change.
    Source->SetTrackingTarget(Target);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(Source->HasExplicitTarget());
    EXPECT_EQ(Source->GetTrackedActor(), Target);
    Source->ClearTrackingTarget();
    // Clearing a target that was set does count as a change, unlike the clear at the start.
    EXPECT_EQ(Changes, 2);
    EXPECT_FALSE(Source->HasExplicitTarget());
    EXPECT_EQ(Source->GetTrackedActor(), nullptr);
}
