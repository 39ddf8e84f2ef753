/*
 * Drives voxel worlds through the shared fixture and checks what terrain, queries, traces and
 * spline components report. A test usually spawns a world with a seed, makes a change such as a
 * stamp, a console variable or a camera move, then steps time by hand with Frame() or Frames().
 * Two clocks matter: terrain heights follow an edit at once, while mesh, collision and navigation
 * are rebuilt as a state that advances frame by frame. Queries add a third step, since
 * WaitForWorkers() finishes the work but a game-thread result is only delivered by the next frame.
 * The order of those calls is therefore part of what is tested.
 */
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "VoxelCharacter.h"
#include "VoxelLog.h"
#include "VoxelSplineComponent.h"
#include "VoxelTestFixture.h"

#include <atomic>
#include <limits>
#include <vector>

TEST_F(FVoxelWorldFixture, TheKitsConsoleVariablesExistAndStartAtZero)
{
    for (const TCHAR* Name : {TEXT("voxel.HoldNewStates"), TEXT("voxel.FreezeCamera")})
    {
        IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
        // Stops the test here on a missing variable, because the next line dereferences the
        // pointer.
        ASSERT_NE(Variable, nullptr) << Name;
        // Compares the default, not the current value, so a value set elsewhere does not affect
        // the result.
        EXPECT_EQ(Variable->GetDefaultValue(), TEXT("0")) << Name;
    }
}

// The seed is taken when the runtime is created: a new seed source shows up only after
// DestroyRuntime() and CreateRuntime(), and the terrain height at a fixed point then differs.
TEST_F(FVoxelWorldFixture, RuntimeIsCreatedAtBeginPlayAndRecreatedWithTheSeedNowCurrent)
{
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(1234);
    ASSERT_TRUE(VoxelWorld->IsRuntimeCreated());
    EXPECT_EQ(VoxelWorld->GetRuntimeSeed(), 1234);
    const double Before = VoxelWorld->GetTerrain()->GetHeight(nullptr, 3000.0, 4000.0);

    int32 GameSeed = 1235;
    // The lambda captures GameSeed by reference, so it returns 1235 when CreateRuntime() asks for
    // a seed below.
    AVoxelWorld::GraphSeedSource = [&GameSeed](const AVoxelWorld&) { return GameSeed; };
    VoxelWorld->DestroyRuntime();
    EXPECT_FALSE(VoxelWorld->IsRuntimeCreated());
    EXPECT_EQ(VoxelWorld->GetRuntime(), nullptr);
    // A destroyed runtime also drops its state in progress; no frame has run since the spawn, so
    // that state could not have finished by itself.
    EXPECT_FALSE(VoxelWorld->IsProcessingNewState());
    VoxelWorld->CreateRuntime();
    EXPECT_EQ(VoxelWorld->GetRuntimeSeed(), 1235);
    EXPECT_NE(VoxelWorld->GetTerrain()->GetHeight(nullptr, 3000.0, 4000.0), Before);

    // Passing false spawns the world without creating its runtime, the counterpart of the default
    // used above.
    AVoxelWorld* Deferred = SpawnVoxelWorld(5, false);
    EXPECT_FALSE(Deferred->IsRuntimeCreated());
}

// Heights depend on the seed alone, so A and B must agree bit for bit, while C, one seed away,
// must differ almost everywhere.
TEST_F(FVoxelWorldFixture, TwoWorldsWithTheSameSeedAnswerTheSameHeights)
{
    AVoxelWorld* A = SpawnVoxelWorld(1234);
    AVoxelWorld* B = SpawnVoxelWorld(1234);
    AVoxelWorld* C = SpawnVoxelWorld(1235);
    int32 Same = 0;
    for (int32 Index = 0; Index < 100; ++Index)
    {
        const double X = Index * 1733.0;
        const double Y = Index * -911.0;
        EXPECT_EQ(A->GetTerrain()->GetHeight(nullptr, X, Y), B->GetTerrain()->GetHeight(nullptr, X, Y));
        // Two seeds may still meet at a point by chance, so matches are counted here and fewer
        // than 5 in 100 are accepted below.
        if (A->GetTerrain()->GetHeight(nullptr, X, Y) == C->GetTerrain()->GetHeight(nullptr, X, Y)) ++Same;
    }
    EXPECT_LT(Same, 5);
}

TEST_F(FVoxelWorldFixture, NewStateBuildsMeshCollisionAndNavigationOverFrames)
{
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(1);
    // Set before the first frame runs. Two frames for each of the three phases make a state of 6
    // frames, which the loop below steps through one at a time.
    VoxelWorld->FramesPerStatePhase = 2;
    int32 Done = 0;
    VoxelWorld->OnNewStateDone.AddLambda([&Done](AVoxelWorld*) { ++Done; });
    EXPECT_TRUE(VoxelWorld->IsProcessingNewState());

    std::vector<EVoxelStatePhase> Phases;
    for (int32 Index = 0; Index < 6; ++Index)
    {
        Frame();
        Phases.push_back(VoxelWorld->GetRuntime()->GetPhase());
    }
    // Each phase is read after its frame has run, so a frame that finishes a phase already shows
    // the next one. Frame 1 leaves Mesh, frame 2 completes it and shows Collision, frame 4 shows
    // Navigation, and frame 6 ends in Idle. That is why Mesh appears once and the later phases
    // twice.
    const std::vector<EVoxelStatePhase> Expected = {EVoxelStatePhase::Mesh,       EVoxelStatePhase::Collision, EVoxelStatePhase::Collision,
                                                    EVoxelStatePhase::Navigation, EVoxelStatePhase::Navigation, EVoxelStatePhase::Idle};
    EXPECT_EQ(Phases, Expected);
    EXPECT_FALSE(VoxelWorld->IsProcessingNewState());
    EXPECT_EQ(Done, 1);
    // Idle frames must not announce the finished state again.
    Frames(5);
    EXPECT_EQ(Done, 1);

    // A stamp edit starts the next state.
    SpawnStamp(FVector(0.0, 0.0, 0.0), MakeHeightStamp(EVoxelBlendMode::Additive, 500.0f));
    EXPECT_TRUE(VoxelWorld->IsProcessingNewState());
    Frames(6);
    EXPECT_FALSE(VoxelWorld->IsProcessingNewState());
    EXPECT_EQ(Done, 2);
}

// Holding affects only the frame-by-frame state. The terrain still changes with each edit, and the
// edits made meanwhile are remembered and built together on release.
TEST_F(FVoxelWorldFixture, HoldNewStatesPausesStatesWhileTheLayersFollowEditsAtOnce)
{
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(2);
    Frames(6);
    ASSERT_FALSE(VoxelWorld->IsProcessingNewState());
    const double Before = VoxelWorld->GetTerrain()->GetHeight(nullptr, 0.0, 0.0);

    SetConsoleVariable(TEXT("voxel.HoldNewStates"), 1);
    AVoxelStampActor* Stamp = SpawnStamp(FVector::ZeroVector, MakeHeightStamp(EVoxelBlendMode::Additive, 700.0f));
    // No frame has run since the stamp was spawned, so the extra 700 shows that the height does
    // not wait for a state.
    EXPECT_NEAR(VoxelWorld->GetTerrain()->GetHeight(nullptr, 0.0, 0.0), Before + 700.0, 1e-6);
    EXPECT_FALSE(VoxelWorld->IsProcessingNewState());
    // Six frames were enough for the first state, so 20 without a second one show a real hold and
    // not a slow build. The count of 1 is that first state.
    Frames(20);
    EXPECT_EQ(VoxelWorld->GetRuntime()->GetNumCompletedStates(), 1);
    EXPECT_EQ(VoxelWorld->GetRuntime()->GetPhase(), EVoxelStatePhase::Idle);

    // Two edits while held make one state once released.
    Stamp->GetStampComponent()->GetStamp()->Priority = 3;
    // Priority is written straight into the stamp, so UpdateStamp() is called to make the change
    // count as an edit. It is the second edit under the hold, after the spawn.
    Stamp->GetStampComponent()->UpdateStamp();
    SetConsoleVariable(TEXT("voxel.HoldNewStates"), 0);
    // Clearing the variable starts the waiting state at once, before any frame.
    EXPECT_TRUE(VoxelWorld->IsProcessingNewState());
    Frames(6);
    EXPECT_FALSE(VoxelWorld->IsProcessingNewState());
    // One state from the start plus one for both held edits; building each edit separately would
    // give 3.
    EXPECT_EQ(VoxelWorld->GetRuntime()->GetNumCompletedStates(), 2);

    // Destroying the stamp takes its edit away.
    Stamp->Destroy();
    EXPECT_NEAR(VoxelWorld->GetTerrain()->GetHeight(nullptr, 0.0, 0.0), Before, 1e-6);
}

TEST_F(FVoxelWorldFixture, FreezeCameraKeepsTheBuildCentreWhileTheViewMoves)
{
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(3);
    // The threshold for the moves below: 50000 units is far beyond it, 500 is within it.
    VoxelWorld->RebuildDistance = 1000.0f;
    APlayerController* Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_EQ(World->GetFirstPlayerController(), Controller);
    // The view is the controller's own place while it has no pawn.
    USceneComponent* ViewRoot = NewObject<USceneComponent>(Controller, FName(TEXT("ViewRoot")));
    // An actor's location is that of its root component, so without this root SetActorLocation()
    // would have nothing to move.
    ASSERT_TRUE(Controller->SetRootComponent(ViewRoot));
    Frames(6);
    ASSERT_FALSE(VoxelWorld->IsProcessingNewState());
    const int32 StatesBefore = VoxelWorld->GetRuntime()->GetNumCompletedStates();

    SetConsoleVariable(TEXT("voxel.FreezeCamera"), 1);
    Controller->SetActorLocation(FVector(50000.0, 0.0, 0.0));
    Frames(10);
    // The view is now 50000 units away, which would normally start a state, yet the centre stays
    // at the origin and the state count does not change.
    EXPECT_EQ(VoxelWorld->GetBuildCenter(), FVector::ZeroVector);
    EXPECT_EQ(VoxelWorld->GetRuntime()->GetNumCompletedStates(), StatesBefore);

    SetConsoleVariable(TEXT("voxel.FreezeCamera"), 0);
    // One frame after the release is enough for the centre to catch up with the view; the state
    // that this starts needs the frames that follow.
    Frame();
    EXPECT_EQ(VoxelWorld->GetBuildCenter(), FVector(50000.0, 0.0, 0.0));
    Frames(6);
    EXPECT_EQ(VoxelWorld->GetRuntime()->GetNumCompletedStates(), StatesBefore + 1);
    // A move within the rebuild distance builds nothing.
    Controller->SetActorLocation(FVector(50500.0, 0.0, 0.0));
    Frames(6);
    EXPECT_EQ(VoxelWorld->GetRuntime()->GetNumCompletedStates(), StatesBefore + 1);
}

// Work done on the workers is not yet a delivered result: the future becomes ready, and its
// continuation runs, only when the game thread runs a frame.
TEST_F(FVoxelWorldFixture, OnePointQueryCompletesOnALaterFrameOnTheGameThread)
{
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(1234);
    // Taken before the query so that the frame in which the continuation ran can be compared with
    // it.
    const uint64 StartFrame = World->GetFrameCounter();
    std::vector<FVoxelQueryResult> Seen;
    uint64 SeenFrame = 0;
    TFuture<void> Done = Voxel->MultiQuery(FVoxelStackHeightLayer(), {FVector(250.0, -750.0, 0.0)}, {}, 0.0)
                             .Next([&](FVoxelQueryResults Results)
                                   {
                                       Seen.assign(Results.begin(), Results.end());
                                       SeenFrame = World->GetFrameCounter();
                                   });
    WaitForWorkers();
    // The workers have finished, but no frame has run, so neither the future nor Seen may have
    // changed.
    EXPECT_FALSE(Done.IsReady());
    EXPECT_TRUE(Seen.empty());
    Frame();
    ASSERT_TRUE(Done.IsReady());
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(SeenFrame, StartFrame);  // ran in the drain that opens the next frame, before its tick
    // Results hold floats while the terrain answers in doubles, so the height is narrowed first;
    // without the cast an exact comparison could fail on rounding.
    EXPECT_EQ(Seen[0].Value, static_cast<float>(VoxelWorld->GetTerrain()->GetHeight(nullptr, 250.0, -750.0)));
    EXPECT_EQ(Seen[0].Position.X, 250.0);

    // The one-point form: a result, or nothing for a layer no voxel world has.
    TFuture<FVoxelQueryResults> One = Voxel->Query(FVoxelStackHeightLayer(), FVector(250.0, -750.0, 0.0), {}, 0.0);
    // A fresh layer that was not given to any voxel world, so its query has no terrain to answer
    // it.
    UVoxelLayer* Foreign = NewObject<UVoxelLayer>(World, FName(TEXT("ForeignLayer")));
    TFuture<FVoxelQueryResults> None = Voxel->Query(FVoxelStackHeightLayer{nullptr, Foreign}, FVector::ZeroVector, {}, 0.0);
    WaitForWorkers();
    EXPECT_FALSE(One.IsReady());
    Frame();
    ASSERT_TRUE(One.IsReady() && None.IsReady());
    ASSERT_EQ(One.Get().Num(), 1);
    EXPECT_EQ(One.Get()[0].Value, Seen[0].Value);
    EXPECT_TRUE(None.Get().IsEmpty());
}

TEST_F(FVoxelWorldFixture, ManyPointQueriesMatchOnePointQueriesInPointOrder)
{
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(99);
    UVoxelFloatMetadata* Biome = NewObject<UVoxelFloatMetadata>(World, FName(TEXT("Biome_A")));
    VoxelWorld->Biomes = {Biome, NewObject<UVoxelFloatMetadata>(World, FName(TEXT("Biome_B")))};
    // Biomes is assigned after the spawn has already created a runtime, so the runtime is built
    // again with the biomes in place.
    VoxelWorld->DestroyRuntime();
    VoxelWorld->CreateRuntime();
    TArray<FVector> Points;
    // A grid of 100 by 100 points. Index 205, for example, is column 5 and row 2, at X 1555 and Y
    // 586, so a result stored under the wrong index would belong to another place.
    for (int32 Index = 0; Index < 10000; ++Index) Points.Add(FVector((Index % 100) * 311.0, (Index / 100) * 293.0, 0.0));

    // On the workers: ready once they are done, without a frame.
    TFuture<FVoxelQueryResults> Future =
        Voxel->MultiQuery(FVoxelStackHeightLayer(), Points, {Biome}, 100.0, EVoxelFutureThread::AnyThread);
    WaitForWorkers();
    ASSERT_TRUE(Future.IsReady());
    const FVoxelQueryResults Results = Future.Consume();
    ASSERT_EQ(Results.Num(), Points.Num());
    const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld->GetTerrain();
    const TArray<const UVoxelMetadata*> Wanted = {Biome};
    // Checks 104 of the 10000 points. A step of 97 does not divide the row length of 100, so the
    // samples move through the columns as well as the rows.
    for (int32 Index = 0; Index < Points.Num(); Index += 97)
    {
        const FVoxelQueryResults One = Terrain->Query(nullptr, Points[Index], Wanted, 100.0);
        ASSERT_EQ(Results[Index].Value, One[0].Value) << Index;
        ASSERT_EQ(Results[Index].Normal, One[0].Normal) << Index;
        ASSERT_EQ(Results.MetadataToValue(Index)[Biome].Float, One.MetadataToValue(0)[Biome].Float) << Index;
    }
}

// A query that no terrain can answer still completes, on the next frame like any other, with an
// empty result instead of a future that stays pending.
TEST_F(FVoxelWorldFixture, QueriesWithoutATerrainForTheLayerDeliverNoResults)
{
    UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>(World, FName(TEXT("OtherStack")));
    UVoxelLayer* Foreign = NewObject<UVoxelLayer>(World, FName(TEXT("Foreign")));
    struct FCase
    {
        const char* What;
        bool bSpawnWorld;
        FVoxelStackHeightLayer Layer;
    };
    const FCase Cases[] = {
        {"no voxel world", false, FVoxelStackHeightLayer()},
        {"stack of no voxel world", true, FVoxelStackHeightLayer{Stack, nullptr}},
        {"layer not in the stack", true, FVoxelStackHeightLayer{nullptr, Foreign}},
    };
    // The order of the cases matters: the first needs a level with no voxel world, and the world
    // spawned for the second stays for the third.
    for (const FCase& Case : Cases)
    {
        if (Case.bSpawnWorld && !Voxel->FindVoxelWorld(nullptr)) SpawnVoxelWorld(4);
        TFuture<FVoxelQueryResults> Future = Voxel->MultiQuery(Case.Layer, TArray<FVector>{FVector::ZeroVector}, {}, 0.0);
        WaitForWorkers();
        EXPECT_FALSE(Future.IsReady()) << Case.What;
        Frame();
        ASSERT_TRUE(Future.IsReady()) << Case.What;
        EXPECT_EQ(Future.Get().Num(), 0) << Case.What;
        FVoxelHitResult Hit;
        // A trace on the same layer must miss too, although the segment runs from 100000 above the
        // origin to 100000 below it.
        EXPECT_FALSE(Voxel->LineTrace(Case.Layer, FVector(0, 0, 1e5), FVector(0, 0, -1e5), Hit)) << Case.What;
    }
}

TEST_F(FVoxelWorldFixture, StampComponentsPlaceTheirStampsAndQueriesAndTracesSeeThem)
{
    AVoxelWorld* VoxelWorld = SpawnVoxelWorld(8);
    const double Plain = VoxelWorld->GetTerrain()->GetHeight(nullptr, 20000.0, 0.0);
    // The stamp's own height is 0 and its actor stands at Z 3000, so the overridden height is
    // 3000: stamp heights are relative to where the stamp is placed.
    AVoxelStampActor* Plateau = SpawnStamp(FVector(20000.0, 0.0, 3000.0), MakeHeightStamp(EVoxelBlendMode::Override, 0.0f));
    EXPECT_DOUBLE_EQ(VoxelWorld->GetTerrain()->GetHeight(nullptr, 20000.0, 0.0), 3000.0);

    // An instanced component: each stamp relative to the component.
    AActor* Holder = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), FVector(-30000.0, 0.0, 0.0), FRotator::ZeroRotator);
    UVoxelInstancedStampComponent* Instanced = NewObject<UVoxelInstancedStampComponent>(Holder, FName(TEXT("Instances")));
    Instanced->AttachToComponent(Holder->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
    Instanced->RegisterComponent();
    TSharedPtr<FVoxelHeightGraphStamp> Pit = MakeHeightStamp(EVoxelBlendMode::Override, -500.0f);
    // Relative to the component, which sits on the holder at X -30000, so the pit is centred at X
    // -29000, where the height is read below.
    Pit->Transform.SetLocation(FVector(1000.0, 0.0, 0.0));
    EXPECT_EQ(Instanced->AddStamp(Pit), 0);
    EXPECT_EQ(Instanced->GetNumStamps(), 1);
    EXPECT_EQ(Instanced->GetStamp(0), Pit);
    // An index past the end gives null.
    EXPECT_EQ(Instanced->GetStamp(1), nullptr);
    EXPECT_DOUBLE_EQ(VoxelWorld->GetTerrain()->GetHeight(nullptr, -29000.0, 0.0), -500.0);

    FVoxelHitResult Hit;
    ASSERT_TRUE(Voxel->LineTrace(FVoxelStackHeightLayer(), FVector(20000.0, 0.0, 10000.0), FVector(20000.0, 0.0, -10000.0), Hit));
    EXPECT_NEAR(Hit.ImpactPoint.Z, 3000.0, 1e-6);
    // From Z 10000 down to the plateau at 3000.
    EXPECT_NEAR(Hit.Distance, 7000.0, 0.01);
    EXPECT_NEAR(Hit.ImpactNormal.Z, 1.0, 1e-9);

    Plateau->Destroy();
    EXPECT_DOUBLE_EQ(VoxelWorld->GetTerrain()->GetHeight(nullptr, 20000.0, 0.0), Plain);
    EXPECT_TRUE(Instanced->RemoveStamp(0));
    // The only stamp has just been removed, so index 0 is no longer valid and the call reports
    // false.
    EXPECT_FALSE(Instanced->RemoveStamp(0));
}

TEST_F(FVoxelWorldFixture, SplinePointsAreReadInWorldSpace)
{
    AVoxelStampActor* Holder = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), FVector(1000.0, 0.0, 0.0), FRotator::ZeroRotator);
    UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(Holder, FName(TEXT("Path")));
    Spline->AttachToComponent(Holder->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
    // With no points there is nothing to enclose, so the box is marked invalid instead of
    // collapsing onto the component.
    EXPECT_FALSE(Spline->GetWorldBounds().IsValid);
    Spline->SplinePoints = {FVector(0.0, 0.0, 0.0), FVector(100.0, -50.0, 20.0)};
    EXPECT_EQ(Spline->GetNumberOfSplinePoints(), 2);
    // The local point (100, -50, 20) plus the holder's X of 1000.
    EXPECT_EQ(Spline->GetWorldLocationAtSplinePoint(1), FVector(1100.0, -50.0, 20.0));
    // An index past the last point gives the zero vector, not the last point or the component's
    // location.
    EXPECT_EQ(Spline->GetWorldLocationAtSplinePoint(2), FVector::ZeroVector);
    const FBox Bounds = Spline->GetWorldBounds();
    // Minimum and maximum are taken per axis: Y runs from the second point's -50 to the first
    // point's 0.
    EXPECT_EQ(Bounds.Min, FVector(1000.0, -50.0, 0.0));
    EXPECT_EQ(Bounds.Max, FVector(1100.0, 0.0, 20.0));
    EXPECT_TRUE(AVoxelCharacter::StaticClass()->IsChildOf(ACharacter::StaticClass()));
}

TEST_F(FVoxelWorldFixture, SplineLengthAndDistanceFollowTheWorldPolylineAndItsClosingSegment)
{
    AVoxelStampActor* Holder = World->SpawnActor<AVoxelStampActor>(AVoxelStampActor::StaticClass(), FVector(1000.0, 0.0, 0.0), FRotator::ZeroRotator);
    // The scale of 2 separates world lengths from local ones in every expectation below.
    Holder->GetRootComponent()->SetWorldScale3D(FVector(2.0, 2.0, 2.0));
    UVoxelSplineComponent* Spline = NewObject<UVoxelSplineComponent>(Holder, FName(TEXT("Loop")));
    Spline->AttachToComponent(Holder->GetRootComponent(), FAttachmentTransformRules::KeepRelativeTransform);
    EXPECT_EQ(Spline->GetSplineLength(), 0.0);
    // Without points the answer is the world origin, not the holder's location.
    EXPECT_EQ(Spline->GetWorldLocationAtDistanceAlongSpline(10.0), FVector::ZeroVector);
    // An L of 30 and 40 units locally, 60 and 80 in the world.
    Spline->SplinePoints = {FVector(0.0, 0.0, 0.0), FVector(30.0, 0.0, 0.0), FVector(30.0, 40.0, 0.0)};
    EXPECT_NEAR(Spline->GetSplineLength(), 140.0, 1e-9);
    // Distances outside the path are clamped: -5 gives the first point, and 1000 the last point of
    // the open path.
    EXPECT_EQ(Spline->GetWorldLocationAtDistanceAlongSpline(-5.0), FVector(1000.0, 0.0, 0.0));
    // 60 units use up the first segment and the other 40 run into the second, ending at Y 40.
    EXPECT_TRUE(Spline->GetWorldLocationAtDistanceAlongSpline(100.0).Equals(FVector(1060.0, 40.0, 0.0), 1e-9));
    EXPECT_TRUE(Spline->GetWorldLocationAtDistanceAlongSpline(1000.0).Equals(FVector(1060.0, 80.0, 0.0), 1e-9));
    Spline->SetClosedLoop(true);
    EXPECT_TRUE(Spline->IsClosedLoop());
    EXPECT_NEAR(Spline->GetSplineLength(), 240.0, 1e-9) << "the closing hypotenuse of 100";
    // 190 is 50 past the open length of 140, halfway along the closing segment from (1060, 80)
    // back to (1000, 0).
    EXPECT_TRUE(Spline->GetWorldLocationAtDistanceAlongSpline(190.0).Equals(FVector(1030.0, 40.0, 0.0), 1e-9));
    // The full loop length ends back on the first point.
    EXPECT_TRUE(Spline->GetWorldLocationAtDistanceAlongSpline(240.0).Equals(FVector(1000.0, 0.0, 0.0), 1e-9));
    // A NaN coordinate must show in the length, not be skipped, so that a caller can detect it.
    Spline->SplinePoints[1].X = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(FMath::IsFinite(Spline->GetSplineLength()));
}
