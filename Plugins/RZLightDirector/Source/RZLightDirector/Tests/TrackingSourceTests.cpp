/*
 * Ticks a tracking source and its followers by hand in a small world and checks where they end up.
 * The source resolves a target to a location, binds to a tagged voxel terrain and asks it for the
 * ground height, which arrives later from a worker thread. Followers read the location and the
 * height from the source, so the source has to tick before them. Binding, querying and publishing
 * the height each take a tick of their own, and the tests step through them in that order.
 */
#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "Components/LD_TargetFollowerComponent.h"
#include "Components/LD_TrackingSourceComponent.h"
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
        // The world is brought up in full before anything is spawned, so actors spawned by the
        // tests begin play in a running world.
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform());
        Source = NewObject<ULD_TrackingSourceComponent>(Owner);
        // Registered but not ticked by an engine loop; time passes for it only through the Tick
        // helper.
        Source->RegisterComponent();
    }
    void TearDown() override
    {
        // The world is still null if SetUp did not get as far as creating it.
        if (World && IsValid(World)) World->DestroyWorld(false);
        // Collects the objects of the destroyed world, so they do not remain for the next test.
        CollectGarbage();
    }

    AActor* SpawnAt(const FVector& Location)
    {
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform(Location));
        USceneComponent* Root = NewObject<USceneComponent>(Actor);
        Actor->SetRootComponent(Root);
        Root->RegisterComponent();
        // The actor had no root when it was spawned, so the transform given there had nothing to
        // hold it. The location is set again on the new root.
        Root->SetWorldLocation(Location);
        return Actor;
    }

    // A flat terrain at the height, tagged as the ground-height source.
    AVoxelWorld* SpawnGround(float Height)
    {
        // Spawning is deferred so that the layer stack and the tag are in place before the terrain
        // begins play.
        AVoxelWorld* Ground = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform());
        Ground->LayerStack = NewObject<UVoxelLayerStack>(Ground);
        UVoxelLayer* Layer = NewObject<UVoxelLayer>(Ground->LayerStack);
        Layer->BaseHeight = Height;
        // No amplitude means the same height everywhere, so the expected ground height does not
        // depend on the target's X and Y.
        Layer->Amplitude = 0.0f;
        Ground->LayerStack->Layers.Add(Layer);
        Ground->Tags.Add(FName(TEXT("GroundHeightSource")));
        Ground->FinishSpawning(FTransform());
        // Makes the runtime only if spawning has not already done so; a query needs it.
        if (!Ground->IsRuntimeCreated()) Ground->CreateRuntime();
        return Ground;
    }

    void Tick(float Seconds)
    {
        Source->TickComponent(Seconds, LEVELTICK_All, nullptr);
        // Results from workers are delivered as game-thread tasks, and no engine loop runs here to
        // process them.
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }

    // The kit answers on a worker; its result is handed over on the game thread.
    void WaitForGroundQuery()
    {
        // The wait is bounded: 500 tries of 2 ms, about a second. Running out of tries is not
        // reported here, so callers check HasGroundHeight afterwards.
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
    // The capture starts before the first tick, or the single warning could be missed.
    FLogCapture Log;
    for (int32 Frame = 0; Frame < 10; ++Frame) Tick(0.1f); // four attempts at 0.25 s each
    EXPECT_EQ(Log.Count(TEXT("TrackingSource: no valid voxel height layer found, retrying")), 1);
    EXPECT_TRUE(Log.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Warning, TEXT("no valid voxel height layer found")));
    EXPECT_FALSE(Source->IsHeightLayerBound());

    const AVoxelWorld* Ground = SpawnGround(500.0f);
    Tick(0.1f); // the timer restarted at the last attempt (0.2 s of 0.25 gone): not yet
    Tick(0.01f);
    EXPECT_FALSE(Source->IsHeightLayerBound());
    // The time since the last attempt is now about 0.31 s, past the interval of 0.25, so the
    // terrain spawned meanwhile is found.
    Tick(0.1f);
    EXPECT_TRUE(Source->IsHeightLayerBound());
    EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("TrackingSource bound to VoxelWorld='%s'"), *Ground->GetName())));
    EXPECT_EQ(Log.Count(TEXT("no valid voxel height layer found")), 1);
}

TEST_F(FTrackingSourceTest, TheGroundHeightBelowTheTargetReachesTheCollection)
{
    SpawnGround(500.0f);
    AActor* Target = SpawnAt(FVector(100.0, 200.0, 900.0));
    Source->SetTrackingTarget(Target);
    Source->GroundHeightMPC = NewObject<UMaterialParameterCollection>();
    // The name has to match the source's parameter name. The start value of -1 differs from the
    // real height, so an unpublished value would be noticed.
    Source->GroundHeightMPC->ScalarParameters.Add({FName(TEXT("GroundHeight")), -1.0f});
    // One full interval passes in a single step. Binding alone gives no height, as the check after
    // it shows.
    Tick(0.25f); // binds
    ASSERT_TRUE(Source->IsHeightLayerBound());
    EXPECT_FALSE(Source->HasGroundHeight());
    Tick(0.25f); // queries
    // The query runs on another thread, so checking the height right after the tick would depend
    // on timing.
    WaitForGroundQuery();
    EXPECT_FALSE(Source->IsGroundQueryInFlight());
    ASSERT_TRUE(Source->HasGroundHeight());
    EXPECT_NEAR(Source->GetGroundHeight(), 500.0, 1.e-3);
    EXPECT_EQ(Source->GetLastGroundQueryLocation(), FVector(100.0, 200.0, 900.0));
    Tick(0.01f); // the next tick publishes the height
    float Published = 0.0f;
    ASSERT_TRUE(Source->GroundHeightMPC->GetWorldScalarValue(World, FName(TEXT("GroundHeight")), Published));
    EXPECT_NEAR(Published, 500.0f, 1.e-3f);
    // The delta is the target's height less the ground's: 900 - 500 = 400.
    EXPECT_TRUE(Source->BuildDebugText().Contains(TEXT("GroundHeight=500.0 (delta to tracked Z: 400.0)")));
}

TEST_F(FTrackingSourceTest, TheModesResolveTheirOwnLocations)
{
    AActor* Target = SpawnAt(FVector(1.0, 2.0, 3.0));
    Source->SetTrackingTarget(Target);
    FVector Location;
    // Resolves straight from the target and needs no tick, unlike the tracked location further
    // down.
    ASSERT_TRUE(Source->TryGetLocationForMode(ELD_TrackingMode::TargetActor, Location));
    EXPECT_EQ(Location, FVector(1.0, 2.0, 3.0));
    // No player in this world: the pawn mode ignores the explicit target; no camera either.
    EXPECT_FALSE(Source->TryGetLocationForMode(ELD_TrackingMode::PlayerPawn, Location));
    EXPECT_FALSE(Source->TryGetLocationForMode(ELD_TrackingMode::ActiveCamera, Location));
    // The volumes' camera mode fails, so they fall back to the tracked location once there is one.
    EXPECT_FALSE(Source->TryGetVolumeQueryLocation(Location));
    // The tick stores the tracked location, which the volume query can then fall back on.
    Tick(0.01f);
    ASSERT_TRUE(Source->TryGetVolumeQueryLocation(Location));
    EXPECT_EQ(Location, FVector(1.0, 2.0, 3.0));
    Source->TrackingMode = ELD_TrackingMode::PlayerPawn;
    Tick(0.01f);
    // A tick that cannot resolve its mode drops the earlier location, so callers must check the
    // result and not count on the last known place.
    EXPECT_FALSE(Source->TryGetTrackedLocation(Location));
    EXPECT_TRUE(Source->BuildDebugText().Contains(TEXT("TrackedLocation=UNRESOLVED")));
}

TEST_F(FTrackingSourceTest, OnlyARealChangeOfTargetIsAnnounced)
{
    int32 Changes = 0;
    // Counts the announcements; the handler takes no arguments, so listeners have to ask the
    // source for the new target.
    Source->OnTrackingTargetChanged.AddLambda([&Changes]() { ++Changes; });
    AActor* Target = SpawnAt(FVector(0.0, 0.0, 0.0));
    Source->ClearTrackingTarget(); // nothing to clear
    EXPECT_EQ(Changes, 0);
    Source->SetTrackingTarget(Target);
    // Setting the same target again is silent, so the count stays at 1, while clearing a set
    // target below counts as a change.
    Source->SetTrackingTarget(Target);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(Source->HasExplicitTarget());
    EXPECT_EQ(Source->GetTrackedActor(), Target);
    Source->ClearTrackingTarget();
    EXPECT_EQ(Changes, 2);
    EXPECT_FALSE(Source->HasExplicitTarget());
    EXPECT_EQ(Source->GetTrackedActor(), nullptr);
}

namespace
{
class FTargetFollowerTest : public FTrackingSourceTest
{
protected:
    ULD_TargetFollowerComponent* MakeFollower(ELD_FollowerHeightMode Mode, bool bFollowXY)
    {
        ULD_TargetFollowerComponent* Follower = NewObject<ULD_TargetFollowerComponent>(Owner);
        // As the root, the follower has no parent whose movement could change its world location.
        Owner->SetRootComponent(Follower);
        Follower->RegisterComponent();
        Follower->SetTrackingSource(Source);
        Follower->HeightMode = Mode;
        Follower->FollowXY = bFollowXY;
        // A speed of 0 means no easing: the follower is at its goal after one tick.
        Follower->InterpSpeed = 0.0f;
        // Starts at a height of 70, which no target uses, so a kept height can be told from a
        // followed one.
        Follower->SetWorldLocation(FVector(0.0, 0.0, 70.0));
        return Follower;
    }
};
}

TEST_F(FTargetFollowerTest, TheHeightModesPlaceTheFollower)
{
    Source->SetTrackingTarget(SpawnAt(FVector(100.0, 200.0, 300.0)));
    // Without this tick the source would have no tracked location for the follower to read.
    Tick(0.01f);
    ULD_TargetFollowerComponent* Follower = MakeFollower(ELD_FollowerHeightMode::FollowTarget, true);
    Follower->SetHeightOffset(10.0f);
    Follower->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // The height is the target's 300 plus the offset of 10.
    EXPECT_EQ(Follower->GetComponentLocation(), FVector(100.0, 200.0, 310.0));

    Follower->SetWorldLocation(FVector(0.0, 0.0, 70.0));
    Follower->HeightMode = ELD_FollowerHeightMode::SnapToGround; // no ground height yet: the height stays
    Follower->FollowXY = false;
    Follower->TickComponent(0.1f, LEVELTICK_All, nullptr);
    EXPECT_EQ(Follower->GetComponentLocation(), FVector(0.0, 0.0, 70.0));
    Follower->FollowXY = true;
    Follower->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // X and Y follow although the ground is unknown. The height is kept at 70 without the offset
    // of 10, so it cannot creep upwards tick by tick.
    EXPECT_EQ(Follower->GetComponentLocation(), FVector(100.0, 200.0, 70.0));

    Follower->HeightMode = ELD_FollowerHeightMode::KeepOwnHeight;
    Follower->InterpSpeed = 5.0f; // a fifth of a second at 5: halfway
    Follower->SetWorldLocation(FVector(0.0, 0.0, 70.0));
    // The step covers 0.1 * 5 = 0.5 of the way, from 0 to 50 of the target's 100 in X.
    Follower->TickComponent(0.1f, LEVELTICK_All, nullptr);
    EXPECT_NEAR(Follower->GetComponentLocation().X, 50.0, 1.e-6);
    EXPECT_DOUBLE_EQ(Follower->GetComponentLocation().Z, 70.0);
}

TEST_F(FTargetFollowerTest, SnappingToTheGroundKeepsAboveTheClamp)
{
    SpawnGround(50.0f);
    Source->SetTrackingTarget(SpawnAt(FVector(0.0, 0.0, 1000.0)));
    // The first tick binds the terrain, the second sends the query.
    Tick(0.25f);
    Tick(0.25f);
    WaitForGroundQuery();
    ASSERT_TRUE(Source->HasGroundHeight());
    ULD_TargetFollowerComponent* Follower = MakeFollower(ELD_FollowerHeightMode::SnapToGround, false);
    Follower->SetHeightOffset(100.0f);
    Follower->SetHeightClampZ(500.0f);
    Follower->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // The ground at 50 plus the offset of 100 gives 150, which is below the clamp, so the clamp's
    // 500 is used.
    EXPECT_DOUBLE_EQ(Follower->GetComponentLocation().Z, 500.0);
    Follower->SetHeightClampZ(-50000.0f);
    EXPECT_FLOAT_EQ(Follower->HeightClampZ, -50000.0f);
    Follower->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // With the clamp far below, the same sum of 150 comes through.
    EXPECT_DOUBLE_EQ(Follower->GetComponentLocation().Z, 150.0);
    Follower->SetHeightOffset(20000.0f);
    // The offset is limited to 10000, while the clamp above took its -50000 unchanged.
    EXPECT_FLOAT_EQ(Follower->HeightOffset, 10000.0f);
}

TEST_F(FTargetFollowerTest, ACappedChildNeverRisesAboveItsHeight)
{
    AActor* Target = SpawnAt(FVector(0.0, 0.0, 1500.0));
    Source->SetTrackingTarget(Target);
    Tick(0.01f);
    ULD_TargetFollowerComponent* Follower = MakeFollower(ELD_FollowerHeightMode::FollowTarget, true);
    USceneComponent* Child = NewObject<USceneComponent>(Owner);
    Child->SetupAttachment(Follower);
    Child->RegisterComponent();
    // X, Y and the yaw are set to values other than zero to show that the cap changes the relative
    // height alone.
    Child->SetRelativeLocationAndRotation(FVector(5.0, 6.0, 0.0), FRotator(0.0, 30.0, 0.0));
    Follower->ChildHeightCaps.Add(FLD_FollowerChildHeightCap{Child, 1000.0f});
    USceneComponent* Gone = NewObject<USceneComponent>(Owner);
    Follower->ChildHeightCaps.Add(FLD_FollowerChildHeightCap{Gone, 1000.0f});
    // Its cap entry now points to a dead component. The next tick has to skip the entry and remove
    // it, which leaves one.
    Gone->MarkAsGarbage();
    Follower->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // The follower is at 1500 and the cap at 1000, so the child hangs 500 below its parent.
    EXPECT_EQ(Child->GetRelativeLocation(), FVector(5.0, 6.0, -500.0));
    EXPECT_NEAR(Child->GetRelativeRotation().Yaw, 30.0, 1.e-6);
    EXPECT_EQ(Follower->ChildHeightCaps.Num(), 1);

    Target->GetRootComponent()->SetWorldLocation(FVector(0.0, 0.0, 800.0));
    Tick(0.01f);
    Follower->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // At 800 the follower is under the cap and the relative height returns to 0. It does not
    // become 200, since the cap lowers a child but does not lift it.
    EXPECT_EQ(Child->GetRelativeLocation(), FVector(5.0, 6.0, 0.0));
}
