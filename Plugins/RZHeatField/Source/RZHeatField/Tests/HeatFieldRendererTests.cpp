/*
 * Drives the heat field renderer by hand in a small test world and checks what comes out at both
 * ends. The usual path is to spawn a renderer with chosen properties, place the camera, tick,
 * flush the rendering commands, then read the collection's vectors, the volume's cells or the
 * render state. The flush matters because builds run on the rendering thread, so their results and
 * counts are only settled after it. Updates are counted by the name of their render command, as
 * the difference from a count taken earlier in the same test. The ranking of sources is also
 * tested alone, without a world.
 */
#include "Components/SphereComponent.h"
#include "HeatFieldTestWorld.h"
#include "RZ_HeatFieldKernel.h"
#include "Logging/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
class FHeatFieldRendererTest : public FHeatFieldTestWorld
{
protected:
    void TearDown() override
    {
        // The console variable outlives the test's world, so a test that freezes updates and stops
        // early would otherwise leave the following tests frozen.
        CVarHeatFieldUpdateEnabled->Set(TEXT("1"));
        FHeatFieldTestWorld::TearDown();
    }

    // Flushes before counting, so that builds queued by earlier ticks are included. The number is
    // a running total; compare it with an earlier reading rather than with a fixed value.
    int32 BuildsRun() const
    {
        FlushRenderingCommands();
        return GetNumRenderCommandsRun(TEXT("RZBuildHeatField"));
    }
};
}

// The limits applied at begin play, written back; values that are no number take the defaults.
TEST_F(FHeatFieldRendererTest, BeginPlayAppliesTheLimits)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    struct FCase
    {
        int32 Resolution;
        float WorldSize;
        float UpdateInterval;
        float BuildupTime;
        float CooldownTime;
        float EdgeFade;
        int32 MaxSources;
        int32 ExpectedResolution;
        float ExpectedWorldSize;
        float ExpectedInterval;
        float ExpectedBuildup;
        float ExpectedCooldown;
        float ExpectedEdgeFade;
        int32 ExpectedMaxSources;
    };
    // The first row is in range and passes unchanged. The second gives the upper limit of the
    // resolution (100 becomes 64) and the edge fade (0.9 becomes 0.5), and the lower limits of the
    // size, interval and source count (50 becomes 100, 0.001 becomes 0.016, 0 becomes 1), with
    // negative times raised to 0. The third gives the opposite ends: 4 becomes 8, 5 seconds
    // becomes 1, an edge fade of 0 becomes 0.01 and 1000 sources become 256.
    const FCase Cases[] = {
        {32, 3200.0f, 0.05f, 2.0f, 8.0f, 0.1f, 128, 32, 3200.0f, 0.05f, 2.0f, 8.0f, 0.1f, 128},
        {100, 50.0f, 0.001f, -1.0f, -3.0f, 0.9f, 0, 64, 100.0f, 0.016f, 0.0f, 0.0f, 0.5f, 1},
        {4, NaN, 5.0f, NaN, NaN, 0.0f, 1000, 8, 3200.0f, 1.0f, 2.0f, 8.0f, 0.01f, 256},
        {16, 800.0f, NaN, 1.0f, 1.0f, NaN, 5, 16, 800.0f, 0.05f, 1.0f, 1.0f, 0.1f, 5},
    };
    for (const FCase& Case : Cases)
    {
        ARZ_HeatFieldRenderer* Renderer = SpawnRenderer(
            [&](ARZ_HeatFieldRenderer& R)
            {
                R.Resolution = Case.Resolution;
                R.WorldSize = Case.WorldSize;
                R.UpdateInterval = Case.UpdateInterval;
                R.BuildupTime = Case.BuildupTime;
                R.CooldownTime = Case.CooldownTime;
                R.EdgeFadeFraction = Case.EdgeFade;
                R.MaxSources = Case.MaxSources;
            });
        ASSERT_TRUE(Renderer->IsInitialized());
        EXPECT_EQ(Renderer->Resolution, Case.ExpectedResolution);
        EXPECT_FLOAT_EQ(Renderer->WorldSize, Case.ExpectedWorldSize);
        EXPECT_FLOAT_EQ(Renderer->UpdateInterval, Case.ExpectedInterval);
        EXPECT_FLOAT_EQ(Renderer->BuildupTime, Case.ExpectedBuildup);
        EXPECT_FLOAT_EQ(Renderer->CooldownTime, Case.ExpectedCooldown);
        EXPECT_FLOAT_EQ(Renderer->EdgeFadeFraction, Case.ExpectedEdgeFade);
        EXPECT_EQ(Renderer->MaxSources, Case.ExpectedMaxSources);
        EXPECT_EQ(Volume->SizeX, Case.ExpectedResolution);
        // Before the first update the live flag in the third component is still 0. The second row,
        // for example, publishes 1/64, 0.5, 0, 0, which shows that the limited values are
        // published and not the ones that were set.
        EXPECT_EQ(Read(TEXT("HeatFieldParams")), FLinearColor(1.0f / Case.ExpectedResolution, Case.ExpectedEdgeFade, 0.0f, 0.0f));
        // Ending play gives up the world's single renderer slot; without this the next row's
        // renderer would be refused and the initialization check would fail.
        Renderer->Destroy();
    }
    EXPECT_TRUE(Volume->bCanCreateUAV);
    EXPECT_TRUE(Volume->bForceLinearGamma);
    EXPECT_EQ(Volume->OverrideFormat, PF_R32_FLOAT);
    // The last row leaves the volume at 16 cells a side, hence 4096 zeros.
    EXPECT_EQ(ReadField(), std::vector<float>(16 * 16 * 16, 0.0f));
}

// A renderer without its volume, without the collection's two vectors, or second in a world logs and
// never becomes active.
TEST_F(FHeatFieldRendererTest, RequirementsAndOwnership)
{
    FLogCapture Log;
    // Takes away HeatFieldParams, the vector added back below, and leaves the volume in place, so
    // the refusal can only come from the collection.
    Collection->VectorParameters.RemoveAt(1);
    ARZ_HeatFieldRenderer* WithoutVector = SpawnRenderer();
    EXPECT_FALSE(WithoutVector->IsInitialized());
    EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("%s needs a volume render target, HeatFieldMin/HeatFieldParams collection vectors and SM5."),
                                             *WithoutVector->GetPathName())));
    Collection->VectorParameters.Add(FCollectionVectorParameter{FName(TEXT("HeatFieldParams"))});
    ARZ_HeatFieldRenderer* WithoutVolume = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.HeatVolume = nullptr; });
    EXPECT_FALSE(WithoutVolume->IsInitialized());

    ARZ_HeatFieldRenderer* First = SpawnRenderer();
    ASSERT_TRUE(First->IsInitialized());
    EXPECT_EQ(World->GetSubsystem<URZ_HeatFieldSubsystem>()->ActiveRenderer.Get(), First);
    ARZ_HeatFieldRenderer* Second = SpawnRenderer();
    EXPECT_FALSE(Second->IsInitialized());
    EXPECT_TRUE(Log.Contains(TEXT("Heat field already owned. Use one renderer per world and separate processes for multiplayer PIE.")));
    // A second renderer with a volume of its own is refused too: one renderer per world.
    UTextureRenderTargetVolume* OtherVolume = NewObject<UTextureRenderTargetVolume>();
    ARZ_HeatFieldRenderer* Third = SpawnRenderer([&](ARZ_HeatFieldRenderer& R) { R.HeatVolume = OtherVolume; });
    EXPECT_FALSE(Third->IsInitialized());
    // With a viewer in place, a tick that builds nothing does so because the renderer was refused,
    // not because it had no camera to follow.
    PlaceCamera(FVector(0.0));
    const int32 Builds = BuildsRun();
    Second->Tick(0.1f);
    Third->Tick(0.1f);
    EXPECT_EQ(BuildsRun(), Builds);
    // One error for each refused renderer: without the vector, without the volume, the second and
    // the third.
    EXPECT_EQ(Log.Count(ELogVerbosity::Error), 4);

    // After the first ends play, the volume can be owned again.
    First->Destroy();
    EXPECT_EQ(World->GetSubsystem<URZ_HeatFieldSubsystem>()->ActiveRenderer.Get(), nullptr);
    EXPECT_TRUE(SpawnRenderer()->IsInitialized());
}

// Updates wait for the interval while the camera stays in its cell, and come at once when it crosses
// into another; the cube follows in whole cells.
TEST_F(FHeatFieldRendererTest, UpdatesFollowTheIntervalAndCellCrossings)
{
    // Cells are 3200 / 32 = 100 units wide. The interval and the frame time used below are powers
    // of two, so four frames of 0.03125 add up to exactly 0.125 with no rounding to blur the
    // boundary.
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 32; R.WorldSize = 3200.0f; R.UpdateInterval = 0.125f; });
    // The centre snaps to the nearest multiple of the cell size on each axis: 120 goes to 100,
    // while -30 and 49 go to 0.
    PlaceCamera(FVector(120.0, -30.0, 49.0));
    const int32 Start = BuildsRun();
    Renderer->Tick(0.03125f);
    // The first tick updates although only a quarter of the interval has passed, since there is no
    // earlier update to wait on.
    EXPECT_EQ(BuildsRun(), Start + 1);
    EXPECT_EQ(Renderer->VolumeMin, FVector(100.0 - 1600.0, 0.0 - 1600.0, 0.0 - 1600.0));
    EXPECT_EQ(Read(TEXT("HeatFieldMin")), FLinearColor(-1500.0f, -1600.0f, -1600.0f, 1.0f / 3200.0f));
    EXPECT_EQ(Read(TEXT("HeatFieldParams")), FLinearColor(1.0f / 32.0f, 0.1f, 1.0f, 0.0f));

    PlaceCamera(FVector(140.0, -10.0, 20.0));  // the same cell
    // Time counts afresh from the last update: three frames make 0.09375, still short of the
    // interval, and the fourth reaches 0.125 and updates.
    for (int32 Frame = 0; Frame < 3; ++Frame) Renderer->Tick(0.03125f);
    EXPECT_EQ(BuildsRun(), Start + 1);
    Renderer->Tick(0.03125f);
    EXPECT_EQ(BuildsRun(), Start + 2);

    PlaceCamera(FVector(151.0, -10.0, 20.0));  // the next cell in x
    // 151 snaps to 200 instead of 100. The tiny frame time is far below the interval, so only the
    // crossing can cause this update.
    Renderer->Tick(0.001f);
    EXPECT_EQ(BuildsRun(), Start + 3);
    EXPECT_EQ(Renderer->VolumeMin.X, 200.0 - 1600.0);
}

// With BuildupTime 0 every update heats fully; a source near the camera warms the centre of the field.
TEST_F(FHeatFieldRendererTest, ZeroBuildupTimeHeatsAtOnce)
{
    ARZ_HeatFieldRenderer* Renderer =
        SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 16; R.WorldSize = 1600.0f; R.BuildupTime = 0.0f; });
    // The cube starts at -800 with cells of 100, so cell 8 has its centre at -800 + 8.5 * 100 = 50
    // and the source sits exactly on it. The flat falloff makes the expected heat there the plain
    // strength.
    AddSource(FVector(50.0, 50.0, 50.0), 300.0f, 0.7f)->bLinearIntensity = false;
    PlaceCamera(FVector(0.0));
    // No time passes in this tick, so reaching 0.7 shows that a BuildupTime of 0 does not depend
    // on the frame time.
    Renderer->Tick(0.0f);
    const std::vector<float> Field = ReadField();
    ASSERT_EQ(Field.size(), 16u * 16u * 16u);
    EXPECT_FLOAT_EQ(Field[Cell(8, 8, 8, 16)], 0.7f);
    EXPECT_EQ(Field[Cell(0, 0, 0, 16)], 0.0f);
}

// 300 sources in the cube, 128 sent: the nearest to the snapped centre, nearest first.
TEST_F(FHeatFieldRendererTest, TheNearestSourcesAreSent)
{
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 16; R.WorldSize = 3200.0f; });
    std::vector<double> Distances;
    for (int32 Index = 0; Index < 300; ++Index)
    {
        // A spiral of distinct distances, in no distance order.
        const double Distance = 5.0 + ((Index * 37) % 300) * 4.0;
        const double Angle = Index * 0.7;
        AddSource(FVector(Distance * std::cos(Angle), Distance * std::sin(Angle), 0.0), 50.0f);
        Distances.push_back(Distance);
    }
    PlaceCamera(FVector(30.0, -20.0, 10.0));  // snaps to the origin
    Renderer->Tick(0.1f);
    EXPECT_EQ(Renderer->ActiveSourceCount, 128);
    EXPECT_EQ(Renderer->DroppedSourceCount, 172);
    FlushRenderingCommands();
    const TArray<float>& Sent = Renderer->GetRenderState()->CachedSourceData;
    ASSERT_EQ(Sent.Num(), 128 * RZHeatFieldCS::FloatsPerSource);
    std::sort(Distances.begin(), Distances.end());
    for (int32 Index = 0; Index < 128; ++Index)
    {
        const float* Record = &Sent[Index * RZHeatFieldCS::FloatsPerSource];
        // Positions are sent relative to the cube's minimum corner. Taking off the half size of
        // 1600 gives the offset from the snapped centre, here the origin.
        const double Distance = FVector(Record[0] - 1600.0, Record[1] - 1600.0, Record[2] - 1600.0).Size();
        EXPECT_NEAR(Distance, Distances[Index], 0.01) << Index;
    }
}

TEST(HeatSourceRanking, EqualDistancesKeepTheirOrder)
{
    TArray<FRZ_HeatSourceCandidate> Candidates;
    const double Distances[] = {4.0, 1.0, 4.0, 0.5, 4.0, 9.0};
    for (int32 Index = 0; Index < 6; ++Index)
    {
        FRZ_HeatSourceCandidate Candidate;
        // The radius serves as a tag for the original index, so the order can be read back after
        // ranking.
        Candidate.Radius = static_cast<float>(Index);
        Candidate.DistanceSquared = Distances[Index];
        Candidates.Add(Candidate);
    }
    // Sorted, the distances are 0.5, 1, then three equal 4s and 9. Four places take indices 3, 1,
    // 0 and 2; index 4 loses to its equals because it came later, and index 5 is farthest, so two
    // are left out.
    EXPECT_EQ(RankHeatSourceCandidates(Candidates, 4), 2);
    TArray<float> Order;
    for (const FRZ_HeatSourceCandidate& Candidate : Candidates) Order.Add(Candidate.Radius);
    EXPECT_EQ(Order, (TArray<float>{3.0f, 1.0f, 0.0f, 2.0f}));
    // A limit above the number of candidates leaves out none.
    EXPECT_EQ(RankHeatSourceCandidates(Candidates, 10), 0);
}

// Which sources an update takes: reach to the cube, strength, enabled, the followed sphere; the first
// row is the control.
TEST_F(FHeatFieldRendererTest, WhichSourcesAreSent)
{
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 16; R.WorldSize = 1600.0f; });
    PlaceCamera(FVector(0.0));
    struct FCase
    {
        const char* Name;
        FVector Location;
        float Radius;
        float Strength;
        bool bEnabled;
        int32 ExpectedCount;
        float ExpectedScale;
    };
    // The cube spans -800 to 800. At x = 900 the gap is 100, so a radius of 100 just touches and
    // counts, while 99 misses. In the corner row the gap is 100 on two axes, about 141.4 in a
    // straight line, so 140 misses although it would cover either axis alone.
    const FCase Cases[] = {
        {"inside", FVector(0.0), 100.0f, 0.5f, true, 1, 0.5f},
        {"touches from outside", FVector(900.0, 0.0, 0.0), 100.0f, 1.0f, true, 1, 1.0f},
        {"misses", FVector(900.0, 0.0, 0.0), 99.0f, 1.0f, true, 0, 0.0f},
        {"corner miss", FVector(900.0, 900.0, 0.0), 140.0f, 1.0f, true, 0, 0.0f},
        {"strength 5 sent as 1", FVector(0.0), 100.0f, 5.0f, true, 1, 1.0f},
        {"strength 0", FVector(0.0), 100.0f, 0.0f, true, 0, 0.0f},
        {"disabled", FVector(0.0), 100.0f, 1.0f, false, 0, 0.0f},
        {"radius 0", FVector(0.0), 0.0f, 1.0f, true, 0, 0.0f},
        {"radius no number", FVector(0.0), std::numeric_limits<float>::infinity(), 1.0f, true, 0, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        URZ_HeatSourceComponent* Source = AddSource(Case.Location, Case.Radius, Case.Strength);
        Source->bHeatEnabled = Case.bEnabled;
        // A flat table carries the sent strength in its samples, so reading the first one is
        // enough to see the scale.
        Source->bLinearIntensity = false;
        // A whole second exceeds the default interval, so every row gets its update although the
        // camera never moves.
        Renderer->Tick(1.0f);
        EXPECT_EQ(Renderer->ActiveSourceCount, Case.ExpectedCount) << Case.Name;
        FlushRenderingCommands();
        const TArray<float>& Falloff = Renderer->GetRenderState()->CachedFalloffSamples;
        if (Case.ExpectedCount == 1)
        {
            ASSERT_EQ(Falloff.Num(), RZHeatFalloffSampleCount) << Case.Name;
            EXPECT_FLOAT_EQ(Falloff[0], Case.ExpectedScale) << Case.Name;
        }
        // Takes the source out of the subsystem, so the next row's count is of its own source
        // alone.
        Source->UnregisterComponent();
    }
}

// A followed sphere gives its location and its radius times its smallest absolute scale; the inner
// fraction is sent clamped.
TEST_F(FHeatFieldRendererTest, AFollowedSphereSetsPositionAndRadius)
{
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 16; R.WorldSize = 1600.0f; });
    PlaceCamera(FVector(0.0));
    URZ_HeatSourceComponent* Source = AddSource(FVector(700.0, 0.0, 0.0), 10.0f);
    Source->InnerRadiusFraction = 3.0f;
    USphereComponent* Sphere = NewObject<USphereComponent>(Source->GetOwner());
    Sphere->SphereRadius = 50.0f;
    Sphere->SetWorldLocation(FVector(-100.0, 200.0, 300.0));
    // The smallest absolute scale is 2, giving a radius of 50 * 2 = 100. Choosing the smallest
    // signed value would pick -3 and give a negative radius.
    Sphere->SetWorldScale3D(FVector(-3.0, 2.0, 4.0));
    Sphere->RegisterComponent();
    Source->SourceSphere = Sphere;
    Renderer->Tick(1.0f);
    FlushRenderingCommands();
    const TArray<float>& Sent = Renderer->GetRenderState()->CachedSourceData;
    ASSERT_EQ(Sent.Num(), RZHeatFieldCS::FloatsPerSource);
    // The sphere's position less the cube's minimum of -800 gives 700, 1000 and 1100. The leading
    // 700 is -100 + 800; the source's own x of 700 would have been sent as 1500.
    EXPECT_EQ((TArray<float>{Sent[0], Sent[1], Sent[2], Sent[3], Sent[4]}), (TArray<float>{700.0f, 1000.0f, 1100.0f, 100.0f, 1.0f}));
}

// Frozen updates keep the collection and the field as the last update left them; a tick without a
// viewer marks the field not live and drops the history.
TEST_F(FHeatFieldRendererTest, FrozenUpdatesAndNoViewer)
{
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 16; R.WorldSize = 1600.0f; R.BuildupTime = 0.0f; });
    AddSource(FVector(0.0), 200.0f)->bLinearIntensity = false;
    PlaceCamera(FVector(0.0));
    Renderer->Tick(0.1f);
    const std::vector<float> Before = ReadField();
    const FLinearColor Min = Read(TEXT("HeatFieldMin"));
    CVarHeatFieldUpdateEnabled->Set(TEXT("0"));
    const int32 Builds = BuildsRun();
    PlaceCamera(FVector(5000.0, 0.0, 0.0));
    // Both reasons to update are present, a distant camera and a long frame, so only the console
    // variable holds the field still.
    Renderer->Tick(1.0f);
    EXPECT_EQ(BuildsRun(), Builds);
    EXPECT_EQ(Read(TEXT("HeatFieldParams")).B, 1.0f);
    EXPECT_EQ(Read(TEXT("HeatFieldMin")), Min);
    EXPECT_EQ(ReadField(), Before);
    CVarHeatFieldUpdateEnabled->Set(TEXT("1"));
    // No time passes here; the camera being in another cell than at the last update is enough to
    // update at once after unfreezing.
    Renderer->Tick(0.0f);
    EXPECT_EQ(BuildsRun(), Builds + 1);
    EXPECT_EQ(Renderer->VolumeMin.X, 5000.0 - 800.0);

    Viewer->Destroy();
    Renderer->Tick(0.1f);
    // Only the live flag falls to 0; the cell size and edge fade stay published.
    EXPECT_EQ(Read(TEXT("HeatFieldParams")), FLinearColor(1.0f / 16.0f, 0.1f, 0.0f, 0.0f));
    EXPECT_FALSE(Renderer->HasHistory());
}

// End play marks the field not live, releases the render state on the rendering thread and clears the
// volume.
TEST_F(FHeatFieldRendererTest, EndPlayReleasesTheStateAndClearsTheVolume)
{
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 8; R.WorldSize = 800.0f; R.BuildupTime = 0.0f; });
    AddSource(FVector(0.0), 200.0f);
    PlaceCamera(FVector(0.0));
    Renderer->Tick(0.1f);
    FlushRenderingCommands();
    // Held weakly, because a shared pointer here would itself keep the state alive and the expiry
    // check below could never pass.
    const TWeakPtr<FRZ_HeatFieldRenderState> State = Renderer->GetRenderState();
    const int32 Releases = GetNumRenderCommandsRun(TEXT("RZReleaseHeatField"));
    Renderer->Destroy();
    EXPECT_EQ(Read(TEXT("HeatFieldParams")).B, 0.0f);
    // The state is let go by a command on the rendering thread, so its expiry can be checked only
    // once that command has run.
    FlushRenderingCommands();
    EXPECT_EQ(GetNumRenderCommandsRun(TEXT("RZReleaseHeatField")), Releases + 1);
    EXPECT_TRUE(State.expired());
    // The update above had warmed cells near the centre at once, with BuildupTime 0, so zeros here
    // come from the clearing at end play.
    EXPECT_EQ(ReadField(), std::vector<float>(8 * 8 * 8, 0.0f));
}

// A volume destroyed while the renderer plays stops the updates instead of writing through a dead object.
TEST_F(FHeatFieldRendererTest, ADestroyedVolumeStopsTheUpdates)
{
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 8; R.WorldSize = 800.0f; });
    PlaceCamera(FVector(0.0));
    const int32 Builds = BuildsRun();
    Renderer->Tick(1.0f);
    EXPECT_EQ(BuildsRun(), Builds + 1);
    // The object is marked dead but the renderer's pointer to it is not null, so a plain null
    // check would not stop the next update.
    Volume->MarkAsGarbage();
    Renderer->Tick(1.0f);
    EXPECT_EQ(BuildsRun(), Builds + 1);
}

// The history offset follows the camera in cells: staying blends in place, a step of a few cells shifts
// the field, a move by the whole cube or more starts without history.
TEST_F(FHeatFieldRendererTest, CameraMovesChooseTheHistoryMode)
{
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 8; R.WorldSize = 800.0f; });
    AddSource(FVector(0.0), 300.0f);
    struct FCase
    {
        FVector Camera;
        int32 Mode;
    };
    // Each row's offset is measured from the row before, so their order matters. With cells of
    // 100, x = 240 snaps to cell 2 and 1040 to cell 10: a move of 8 cells, the whole cube, so no
    // history remains. Going back to 340, cell 3, is a move of 7 and still overlaps by one layer
    // of cells. The first row has no earlier update to blend with.
    const FCase Cases[] = {
        {FVector(0.0), 0}, {FVector(0.0), 1}, {FVector(240.0, 0.0, -100.0), 2}, {FVector(240.0 + 800.0, 0.0, -100.0), 0},
        {FVector(240.0 + 800.0 - 700.0, 0.0, -100.0), 2}, {FVector(-5000.0, 0.0, 0.0), 0},
    };
    for (const FCase& Case : Cases)
    {
        PlaceCamera(Case.Camera);
        Renderer->Tick(1.0f);
        FlushRenderingCommands();
        EXPECT_EQ(Renderer->GetRenderState()->LastGraph.HistoryMode, Case.Mode) << Case.Camera.X;
    }
}
