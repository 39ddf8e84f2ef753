/*
 * Builds terrains straight from descriptors, without a world or actors, and checks noise, seeding,
 * stamps, layers, metadata, normals, traces and batches. Expected values come from arithmetic on
 * the stamp settings, from a second terrain that differs in one input, or from single point
 * queries that a batch must match exactly. The batch tests share a fixture with a painted terrain
 * and a point grid, and fill results through a running pool, a stopped pool or plain threads. One
 * recorded checksum pins the generated heights.
 */
#include "Misc/Crc.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelTerrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Only the seed and stamps are set, so two terrains made here with one seed can differ only
// through their stamps.
TSharedPtr<const FVoxelTerrain> MakeTerrain(int32 Seed, TArray<TSharedPtr<const FVoxelStamp>> Stamps = {})
{
    FVoxelTerrainDesc Desc;
    Desc.Seed = Seed;
    Desc.Stamps = MoveTemp(Stamps);
    return std::make_shared<const FVoxelTerrain>(Desc);
}

// CRC over the heights x 10, rounded half up, on a 41 x 41 grid 250 m wide.
uint32 HeightCrc(const FVoxelTerrain& Terrain)
{
    uint32 Crc = 0;
    for (int32 I = -20; I <= 20; ++I)
    {
        for (int32 J = -20; J <= 20; ++J)
        {
            const double Height = Terrain.GetHeight(nullptr, I * 625.0, J * 625.0);
            // Floor keeps the rounding even across zero: a height of -0.28 becomes floor(-2.8 +
            // 0.5) = -3, where a bare cast would truncate -2.3 to -2.
            const int32 Fixed = static_cast<int32>(std::floor(Height * 10.0 + 0.5));
            // Each step continues from the previous checksum, so the result depends on the sample
            // order. Swapping the loops, or changing the step or the rounding, would invalidate
            // the recorded value below.
            Crc = FCrc::MemCrc32(&Fixed, sizeof(Fixed), Crc);
        }
    }
    return Crc;
}

// By default the stamp acts fully out to 1000 and fades over the next 500. No layer is assigned,
// and the tests look these stamps up through the null layer.
TSharedPtr<const FVoxelStamp> PlacedStamp(EVoxelBlendMode Blend, float Height, const FVector& Location, int32 Priority = 0,
                                          float Radius = 1000.0f, float Falloff = 500.0f)
{
    TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
    Stamp->BlendMode = Blend;
    Stamp->Height = Height;
    Stamp->Priority = Priority;
    Stamp->Radius = Radius;
    Stamp->Falloff = Falloff;
    Stamp->Transform.SetLocation(Location);
    return Stamp;
}
}

TEST(VoxelNoise, ValueStaysWithinRangeAndIsContinuousAcrossLatticeLines)
{
    for (int32 Index = 0; Index < 2000; ++Index)
    {
        // The fractional steps put the samples at varied places inside the lattice cells. X runs
        // from -700 to about 761 and Y from 123 down to about -631, so both signs are covered.
        const double X = Index * 0.731 - 700.0;
        const double Y = Index * -0.377 + 123.0;
        const double Value = VoxelNoise::Value(X, Y, 99u);
        ASSERT_GE(Value, -1.0);
        ASSERT_LE(Value, 1.0);
    }
    // Just either side of a lattice line the values meet.
    EXPECT_NEAR(VoxelNoise::Value(3.0 - 1e-9, 0.5, 7u), VoxelNoise::Value(3.0 + 1e-9, 0.5, 7u), 1e-6);
    // This pair crosses a line in Y at a negative coordinate, where truncation and floor part
    // ways: just below -4, floor gives cell -5 but truncation gives -4.
    EXPECT_NEAR(VoxelNoise::Value(-2.5, -4.0 - 1e-9, 7u), VoxelNoise::Value(-2.5, -4.0 + 1e-9, 7u), 1e-6);
}

TEST(VoxelTerrainDeterminism, TheSameSeedGivesBitIdenticalTerrainAndAnotherSeedDiffers)
{
    const TSharedPtr<const FVoxelTerrain> A = MakeTerrain(1234);
    const TSharedPtr<const FVoxelTerrain> B = MakeTerrain(1234);
    const TSharedPtr<const FVoxelTerrain> C = MakeTerrain(1235);
    int32 Different = 0;
    for (int32 I = 0; I < 60; ++I)
    {
        for (int32 J = 0; J < 60; ++J)
        {
            const double X = I * 997.0 - 30000.0;
            const double Y = J * 1009.0 - 30000.0;
            const double HeightA = A->GetHeight(nullptr, X, Y);
            const double HeightB = B->GetHeight(nullptr, X, Y);
            // Comparing the bytes is stricter than ==, which would let 0.0 pass for -0.0.
            ASSERT_EQ(std::memcmp(&HeightA, &HeightB, sizeof(double)), 0) << X << " " << Y;
            if (std::fabs(HeightA - C->GetHeight(nullptr, X, Y)) > 1.0) ++Different;
        }
    }
    // Out of 3600 samples, more than 3000 must move by over 1 unit although the seeds differ by
    // only 1, so neighbouring seeds may not give similar land.
    EXPECT_GT(Different, 3000);
    EXPECT_EQ(HeightCrc(*A), HeightCrc(*B));
    EXPECT_NE(HeightCrc(*A), HeightCrc(*C));
}

// The value also rests on the grid and rounding in HeightCrc and on the descriptor defaults that
// MakeTerrain leaves alone, so a change to any of these fails here as well.
TEST(VoxelTerrainDeterminism, HeightFingerprintOfSeed1234IsTheRecordedOne)
{
    // Recorded once; any change of the noise, its seeding or the arithmetic changes every world.
    EXPECT_EQ(HeightCrc(*MakeTerrain(1234)), 2659653115u);
}

TEST(VoxelTerrainStamps, KeysOrderByLayerPriorityBlendLocationAndHashThenRegistration)
{
    // LayerB is created first, so an order that followed creation instead of the name would put it
    // below LayerA and fail the first case.
    UVoxelLayer* LayerB = NewObject<UVoxelLayer>(nullptr, FName(TEXT("LayerB")));
    UVoxelLayer* LayerA = NewObject<UVoxelLayer>(nullptr, FName(TEXT("LayerA")));
    auto Key = [](const UVoxelLayer* Layer, int32 Priority, EVoxelBlendMode Blend, FVector Location, uint64 Hash)
    {
        FVoxelStampSortKey Result;
        Result.Layer = Layer;
        Result.Priority = Priority;
        Result.BlendMode = Blend;
        Result.Location = Location;
        Result.PropertyHash = Hash;
        return Result;
    };
    struct FCase
    {
        const char* What;
        FVoxelStampSortKey Lower;
        FVoxelStampSortKey Higher;
    };
    const FVector O = FVector::ZeroVector;
    // Fields that come after the deciding one are set to pull the other way. In "layer by name"
    // the lower key has priority 9 and hash 9 against 0 and 0, and in "Z before X" it has X = 9
    // against 0. A comparison that reached a later field too early would therefore return the
    // wrong answer.
    const FCase Cases[] = {
        {"layer by name", Key(LayerA, 9, EVoxelBlendMode::Min, O, 9), Key(LayerB, 0, EVoxelBlendMode::Additive, O, 0)},
        {"null layer first", Key(nullptr, 9, EVoxelBlendMode::Min, O, 9), Key(LayerA, 0, EVoxelBlendMode::Additive, O, 0)},
        {"priority", Key(LayerA, 1, EVoxelBlendMode::Min, O, 9), Key(LayerA, 2, EVoxelBlendMode::Additive, O, 0)},
        {"blend mode", Key(LayerA, 1, EVoxelBlendMode::Additive, FVector(0, 0, 9), 9), Key(LayerA, 1, EVoxelBlendMode::Override, O, 0)},
        {"Z before X", Key(LayerA, 1, EVoxelBlendMode::Additive, FVector(9, 0, 1), 9), Key(LayerA, 1, EVoxelBlendMode::Additive, FVector(0, 0, 2), 0)},
        {"X before Y", Key(LayerA, 1, EVoxelBlendMode::Additive, FVector(1, 9, 0), 9), Key(LayerA, 1, EVoxelBlendMode::Additive, FVector(2, 0, 0), 0)},
        {"Y", Key(LayerA, 1, EVoxelBlendMode::Additive, FVector(1, 1, 0), 9), Key(LayerA, 1, EVoxelBlendMode::Additive, FVector(1, 2, 0), 0)},
        {"hash last", Key(LayerA, 1, EVoxelBlendMode::Additive, O, 3), Key(LayerA, 1, EVoxelBlendMode::Additive, O, 4)},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_TRUE(Case.Lower < Case.Higher) << Case.What;
        // Testing the reverse as well catches a comparison that is true both ways, which would
        // break sorting.
        EXPECT_FALSE(Case.Higher < Case.Lower) << Case.What;
        EXPECT_FALSE(Case.Lower == Case.Higher) << Case.What;
    }
    EXPECT_TRUE(Key(LayerA, 1, EVoxelBlendMode::Max, O, 5) == Key(LayerA, 1, EVoxelBlendMode::Max, O, 5));
}

TEST(VoxelTerrainStamps, StampsApplyInKeyOrderWhateverTheRegistrationOrder)
{
    const FVector Where(2000.0, 3000.0, 500.0);
    // Override to Z + 0 first (priority 0), then add 300 (priority 1): 800 at the centre.
    const TSharedPtr<const FVoxelStamp> Flatten = PlacedStamp(EVoxelBlendMode::Override, 0.0f, Where, 0);
    // The order shows in the result because Override replaces what came before it. If Raise were
    // applied first, its 300 would be wiped out and the height would be 500 instead of 800.
    const TSharedPtr<const FVoxelStamp> Raise = PlacedStamp(EVoxelBlendMode::Additive, 300.0f, Where, 1);
    const TSharedPtr<const FVoxelTerrain> Forward = MakeTerrain(7, {Flatten, Raise});
    const TSharedPtr<const FVoxelTerrain> Backward = MakeTerrain(7, {Raise, Flatten});
    EXPECT_DOUBLE_EQ(Forward->GetHeight(nullptr, Where.X, Where.Y), 800.0);
    EXPECT_DOUBLE_EQ(Backward->GetHeight(nullptr, Where.X, Where.Y), 800.0);
    ASSERT_EQ(Backward->GetSortedStamps(nullptr).Num(), 2);
    // Flatten was registered second in Backward, so finding it at index 0 shows that priority
    // decided and not registration.
    EXPECT_EQ(Backward->GetSortedStamps(nullptr)[0], Flatten);

    // Equal keys keep the order they were registered in.
    const TSharedPtr<const FVoxelStamp> TieA = PlacedStamp(EVoxelBlendMode::Override, 100.0f, Where, 5);
    const TSharedPtr<const FVoxelStamp> TieB = PlacedStamp(EVoxelBlendMode::Override, 100.0f, Where, 5);
    // TieB is registered before TieA, against their order of creation, so the two orders cannot be
    // confused.
    const TSharedPtr<const FVoxelTerrain> Ties = MakeTerrain(7, {TieB, TieA});
    ASSERT_EQ(Ties->GetSortedStamps(nullptr).Num(), 2);
    EXPECT_EQ(Ties->GetSortedStamps(nullptr)[0], TieB);
    EXPECT_EQ(Ties->GetSortedStamps(nullptr)[1], TieA);
}

TEST(VoxelTerrainStamps, BlendModesAtTheCentreOfAStamp)
{
    const FVector Where(0.0, 0.0, 200.0);
    // The unstamped height with the same seed is the reference for the modes that work relative to
    // the ground.
    const double Base = MakeTerrain(3)->GetHeight(nullptr, 0.0, 0.0);
    struct FCase
    {
        EVoxelBlendMode Blend;
        float Height;
        double Expected;
    };
    // Additive and Subtractive treat Height as an offset from the ground. Override, Max and Min
    // treat it as an offset from the stamp's own Z of 200: 200 + 50 = 250, 200 + 100000 = 100200
    // and 200 - 100000 = -99800. Max and Min each appear twice, once where the ground wins and
    // once where the stamp does.
    const FCase Cases[] = {
        {EVoxelBlendMode::Additive, 250.0f, Base + 250.0},
        {EVoxelBlendMode::Subtractive, 250.0f, Base - 250.0},
        {EVoxelBlendMode::Override, 50.0f, 250.0},
        {EVoxelBlendMode::Max, -1.0e6f, Base},
        {EVoxelBlendMode::Max, 1.0e5f, 100200.0},
        {EVoxelBlendMode::Min, 1.0e5f, Base},
        {EVoxelBlendMode::Min, -1.0e5f, -99800.0},
    };
    for (const FCase& Case : Cases)
    {
        const TSharedPtr<const FVoxelTerrain> Terrain = MakeTerrain(3, {PlacedStamp(Case.Blend, Case.Height, Where)});
        EXPECT_NEAR(Terrain->GetHeight(nullptr, 0.0, 0.0), Case.Expected, 1e-6) << static_cast<int32>(Case.Blend) << " " << Case.Height;
    }
}

TEST(VoxelTerrainStamps, BoundsCoverRadiusAndFalloffScaledAndNothingOutsideChanges)
{
    TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
    Stamp->Height = -400.0f;
    Stamp->Radius = 1000.0f;
    Stamp->Falloff = 500.0f;
    Stamp->Transform.SetLocation(FVector(5000.0, 0.0, 100.0));
    Stamp->Transform.SetScale3D(FVector(2.0, 2.0, 0.5));
    // Sideways the stamp reaches (1000 + 500) * 2 = 3000 from its centre, so X runs from 2000 to
    // 8000. In Z the box spans the stamp's own height of 100 and its full effect, 100 - 400 * 0.5
    // = -100.
    const FBox Bounds = Stamp->GetWorldBounds();
    EXPECT_TRUE(Bounds.Min.Equals(FVector(2000.0, -3000.0, -100.0), 1e-9)) << *Bounds.Min.ToString();
    EXPECT_TRUE(Bounds.Max.Equals(FVector(8000.0, 3000.0, 100.0), 1e-9)) << *Bounds.Max.ToString();

    const TSharedPtr<const FVoxelTerrain> Plain = MakeTerrain(11);
    // Scaled by 2, the full effect ends 2000 from the centre and the falloff ends at 3000. The
    // offsets sampled below are 1900 (inside), 3001 and 3100 (outside) and 2500 (in the falloff).
    // The full drop is 400 * 0.5 = 200, since the Z scale applies to Height.
    const TSharedPtr<const FVoxelTerrain> Stamped = MakeTerrain(11, {Stamp});
    // Inside the scaled radius: the full (scaled) effect; past radius + falloff: untouched.
    EXPECT_NEAR(Stamped->GetHeight(nullptr, 5000.0, 1900.0), Plain->GetHeight(nullptr, 5000.0, 1900.0) - 200.0, 1e-6);
    // Outside the bounds the check allows no real tolerance: a stamp may not shift distant ground
    // even slightly.
    EXPECT_DOUBLE_EQ(Stamped->GetHeight(nullptr, 5000.0, 3001.0), Plain->GetHeight(nullptr, 5000.0, 3001.0));
    EXPECT_DOUBLE_EQ(Stamped->GetHeight(nullptr, 8100.0, 0.0), Plain->GetHeight(nullptr, 8100.0, 0.0));
    // In the falloff: part of the effect.
    const double Partial = Plain->GetHeight(nullptr, 7500.0, 0.0) - Stamped->GetHeight(nullptr, 7500.0, 0.0);
    // Both limits are strict, so a hard edge at either radius would fail.
    EXPECT_GT(Partial, 0.0);
    EXPECT_LT(Partial, 200.0);
}

TEST(VoxelTerrainStamps, PropertyHashFollowsPropertiesNotTransformOrOverrideOrder)
{
    FVoxelHeightGraphStamp A;
    A.ParameterOverrides.Add(FName(TEXT("SizeX")), FVoxelPinValue::MakeFloat(10.0f));
    A.ParameterOverrides.Add(FName(TEXT("SizeY")), FVoxelPinValue::MakeFloat(20.0f));
    FVoxelHeightGraphStamp B;
    B.ParameterOverrides.Add(FName(TEXT("SizeY")), FVoxelPinValue::MakeFloat(20.0f));
    B.ParameterOverrides.Add(FName(TEXT("SizeX")), FVoxelPinValue::MakeFloat(10.0f));
    // Location has its own field in the sort key, so two stamps that differ only in place may
    // share a property hash.
    B.Transform.SetLocation(FVector(1.0, 2.0, 3.0));
    EXPECT_EQ(A.GetPropertyHash(), B.GetPropertyHash());
    // Up to here the stamps differ only in location and in the order their overrides were added.
    // One changed property must be enough to separate the hashes.
    B.Height += 1.0f;
    EXPECT_NE(A.GetPropertyHash(), B.GetPropertyHash());
}

TEST(VoxelTerrainLayers, LayersOfTheStackDifferAndAForeignLayerAnswersNothing)
{
    UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>(nullptr, FName(TEXT("Stack")));
    UVoxelLayer* Surface = NewObject<UVoxelLayer>(Stack, FName(TEXT("Surface")));
    UVoxelLayer* Paths = NewObject<UVoxelLayer>(Stack, FName(TEXT("Paths")));
    Paths->BaseHeight = 5000.0f;
    Stack->Layers = {Surface, Paths};
    UVoxelLayer* Foreign = NewObject<UVoxelLayer>(nullptr, FName(TEXT("Foreign")));

    TSharedPtr<FVoxelHeightGraphStamp> OnPaths = MakeShared<FVoxelHeightGraphStamp>();
    // Only Paths receives the stamp, so any trace of it on Surface would mean that layers leak
    // into each other.
    OnPaths->Layer = Paths;
    OnPaths->Height = 1000.0f;
    FVoxelTerrainDesc Desc;
    Desc.Seed = 5;
    Desc.Stack = Stack;
    Desc.Stamps = {OnPaths};
    const TSharedPtr<const FVoxelTerrain> Terrain = std::make_shared<const FVoxelTerrain>(Desc);

    EXPECT_TRUE(Terrain->HasLayer(nullptr));
    EXPECT_TRUE(Terrain->HasLayer(Paths));
    EXPECT_FALSE(Terrain->HasLayer(Foreign));
    // The null layer is the first of the stack; the stamp only edits its own layer.
    EXPECT_DOUBLE_EQ(Terrain->GetHeight(nullptr, 0.0, 0.0), Terrain->GetHeight(Surface, 0.0, 0.0));
    EXPECT_EQ(Terrain->GetSortedStamps(Surface).Num(), 0);
    EXPECT_EQ(Terrain->GetSortedStamps(Paths).Num(), 1);
    // Paths has a base of 5000 plus a stamp of 1000. The loose bound of 3000 avoids assuming that
    // both layers share the same relief.
    EXPECT_GT(Terrain->GetHeight(Paths, 0.0, 0.0) - Terrain->GetHeight(Surface, 0.0, 0.0), 3000.0);
    // Zero is also a possible ground height, so the height alone cannot reveal an unknown layer;
    // HasLayer can.
    EXPECT_EQ(Terrain->GetHeight(Foreign, 0.0, 0.0), 0.0);
}

TEST(VoxelTerrainMetadata, BiomeWeightsSumToOneWaterIsDepthAndStampsPaint)
{
    UVoxelFloatMetadata* Forest = NewObject<UVoxelFloatMetadata>(nullptr, FName(TEXT("Biome_Forest")));
    UVoxelFloatMetadata* Meadow = NewObject<UVoxelFloatMetadata>(nullptr, FName(TEXT("Biome_Meadow")));
    UVoxelFloatMetadata* Marsh = NewObject<UVoxelFloatMetadata>(nullptr, FName(TEXT("Biome_Marsh")));
    UVoxelFloatMetadata* Water = NewObject<UVoxelFloatMetadata>(nullptr, FName(TEXT("Water")));
    UVoxelFloatMetadata* Mask = NewObject<UVoxelFloatMetadata>(nullptr, FName(TEXT("Microbiome")));
    TSharedPtr<FVoxelHeightGraphStamp> Painter = MakeShared<FVoxelHeightGraphStamp>();
    Painter->Height = 0.0f;
    Painter->Radius = 500.0f;
    // Without falloff the paint has a hard edge. The point queried at the end, X = 10100, is 100
    // from the centre and inside the radius of 500, so it gets the full 0.75.
    Painter->Falloff = 0.0f;
    Painter->Metadata.Add(FVoxelStampMetadata{Mask, 0.75f});
    Painter->Transform.SetLocation(FVector(10000.0, 0.0, 0.0));

    FVoxelTerrainDesc Desc;
    Desc.Seed = 77;
    Desc.Biomes = {Forest, Meadow, Marsh};
    Desc.WaterMetadata = Water;
    Desc.WaterLevel = 100.0f;
    Desc.Stamps = {Painter};
    const TSharedPtr<const FVoxelTerrain> Terrain = std::make_shared<const FVoxelTerrain>(Desc);
    const TArray<const UVoxelMetadata*> Wanted = {Forest, Meadow, Marsh, Water, Mask};

    int32 Underwater = 0;
    for (int32 Index = 0; Index < 200; ++Index)
    {
        // The samples run along a slanted line that misses the painting stamp: index 104 lands at
        // (9224, 6232), over 6000 away from it in Y. That is why the mask must be absent at every
        // sample.
        const FVector Point(Index * 1531.0 - 150000.0, Index * 733.0 - 70000.0, 0.0);
        const FVoxelQueryResults Results = Terrain->Query(nullptr, Point, Wanted, 0.0);
        ASSERT_EQ(Results.Num(), 1);
        const FVoxelQueryResult& Result = Results[0];
        const FVoxelMetadataValues Values = Results.MetadataToValue(0);
        ASSERT_TRUE(Values.Contains(Forest));
        const float Sum = Values[Forest].Float + Values[Meadow].Float + Values[Marsh].Float;
        // The tolerance covers float rounding when the three weights are added.
        EXPECT_NEAR(Sum, 1.0f, 1e-5f);
        const float Depth = Values[Water].Float;
        // Depth is the water level minus the ground height, and never negative: ground at 40 gives
        // 60, ground at 130 gives 0. The comparison is strict, so ground at exactly 100 counts as
        // dry, in step with the surface type checked next.
        EXPECT_FLOAT_EQ(Depth, Result.Value < 100.0f ? 100.0f - Result.Value : 0.0f);
        EXPECT_EQ(Result.SurfaceType.Name == VoxelSurfaceTypes::Water(), Result.Value < 100.0f);
        if (Result.Value < 100.0f) ++Underwater;
        // Far from the painting stamp the mask has no value.
        EXPECT_FALSE(Values.Contains(Mask));
    }
    // Without at least one submerged sample, the depth and surface checks above would have covered
    // dry land only.
    EXPECT_GT(Underwater, 0);
    const FVoxelQueryResults Painted = Terrain->Query(nullptr, FVector(10100.0, 0.0, 0.0), Wanted, 0.0);
    ASSERT_TRUE(Painted.MetadataToValue(0).Contains(Mask));
    EXPECT_FLOAT_EQ(Painted.MetadataToValue(0)[Mask].Float, 0.75f);
    EXPECT_EQ(Painted.MetadataToValue(0)[Mask].ToString(), TEXT("0.7500"));
}

TEST(VoxelTerrainQuery, GradientStepGivesTheSurfaceNormal)
{
    // A steep override cone: Override toward Z = 0 + 2000 inside, falling off over 1000 cm.
    const TSharedPtr<const FVoxelTerrain> Terrain = MakeTerrain(1, {PlacedStamp(EVoxelBlendMode::Override, 2000.0f, FVector::ZeroVector, 0, 0.0f, 1000.0f)});
    const TArray<const UVoxelMetadata*> None;
    // With a gradient step of 0 the normal is expected to be straight up, so callers that need the
    // slope must pass a positive step.
    const FVoxelQueryResult Flat = Terrain->Query(nullptr, FVector(0.0, 0.0, 0.0), None, 0.0)[0];
    EXPECT_EQ(Flat.Normal, FVector(0.0, 0.0, 1.0));
    // The radius is 0 and the falloff 1000, so X = 500 lies halfway down the cone, where the
    // height drops as X grows. A unit normal with X above 0.5 leans more than 30 degrees from
    // vertical.
    const FVoxelQueryResult Slope = Terrain->Query(nullptr, FVector(500.0, 0.0, 0.0), None, 10.0)[0];
    EXPECT_NEAR(Slope.Normal.Size(), 1.0, 1e-9);
    EXPECT_GT(Slope.Normal.X, 0.5);  // the cone falls away towards +X
    EXPECT_EQ(Slope.UnresolvedSurfaceType.Name, VoxelSurfaceTypes::Rock());
}

TEST(VoxelTerrainTrace, TracesMeetTheSurfaceWhereTheHeightIs)
{
    const TSharedPtr<const FVoxelTerrain> Terrain = MakeTerrain(21);
    struct FCase
    {
        FVector Start;
        FVector End;
        bool bHit;
    };
    const FCase Cases[] = {
        {FVector(1200.0, -800.0, 50000.0), FVector(1200.0, -800.0, -50000.0), true},    // straight down
        {FVector(-9000.0, 4000.0, 30000.0), FVector(9000.0, -4000.0, -30000.0), true},  // slanted
        {FVector(0.0, 0.0, 40000.0), FVector(20000.0, 0.0, 40000.0), false},            // far above
    };
    for (const FCase& Case : Cases)
    {
        // A fresh result for each case keeps the hit flag of an earlier trace from showing up in a
        // later miss.
        FVoxelHitResult Hit;
        EXPECT_EQ(Terrain->LineTrace(nullptr, Case.Start, Case.End, Hit), Case.bHit);
        EXPECT_EQ(Hit.bBlockingHit, Case.bHit);
        if (!Case.bHit) continue;
        // Time is a fraction of the whole segment, so a vertical trace of 100000 that hits at 0.5
        // has a Distance of 50000.
        const FVector Along = Case.Start + (Case.End - Case.Start) * Hit.Time;
        EXPECT_NEAR(Along.Z, Terrain->GetHeight(nullptr, Along.X, Along.Y), 0.01);
        // The point rebuilt from Time may be off by 0.01, but ImpactPoint is held to 1e-9: its Z
        // has to be the height at its own X and Y, not a value interpolated along the trace.
        EXPECT_NEAR(Hit.ImpactPoint.Z, Terrain->GetHeight(nullptr, Hit.ImpactPoint.X, Hit.ImpactPoint.Y), 1e-9);
        EXPECT_NEAR(Hit.Distance, (Case.End - Case.Start).Size() * Hit.Time, 1e-6);
    }
    // A trace that starts under the surface hits where it starts.
    const double Ground = Terrain->GetHeight(nullptr, 0.0, 0.0);
    FVoxelHitResult Inside;
    // The segment leaves the ground 10 units up, which would be a time of 10 / 1010. The expected
    // answer is 0, because the start is already below the surface.
    ASSERT_TRUE(Terrain->LineTrace(nullptr, FVector(0.0, 0.0, Ground - 10.0), FVector(0.0, 0.0, Ground + 1000.0), Inside));
    EXPECT_EQ(Inside.Time, 0.0);
}

namespace
{
// Inputs shared by the batch tests. Terrain and Points are shared pointers to const data, so
// several threads can read them at once and a pending query can hold its own reference to the
// points.
struct FBatchFixture
{
    UVoxelFloatMetadata* Forest = NewObject<UVoxelFloatMetadata>();
    UVoxelFloatMetadata* Meadow = NewObject<UVoxelFloatMetadata>();
    UVoxelFloatMetadata* Mask = NewObject<UVoxelFloatMetadata>();
    TSharedPtr<const FVoxelTerrain> Terrain;
    TSharedPtr<const TArray<FVector>> Points;

    FBatchFixture()
    {
        TSharedPtr<FVoxelHeightGraphStamp> Painter = MakeShared<FVoxelHeightGraphStamp>();
        Painter->Radius = 3000.0f;
        Painter->Metadata.Add(FVoxelStampMetadata{Mask, 0.5f});
        FVoxelTerrainDesc Desc;
        Desc.Seed = 5;
        Desc.Biomes = {Forest, Meadow};
        Desc.Stamps = {Painter};
        Terrain = std::make_shared<const FVoxelTerrain>(Desc);
        TArray<FVector> Made;
        // 5000 points make 71 full rows of 70 and a last row of 30, with X from -3400 to 3293 and
        // Y from -3100 to 3219. The stamp of radius 3000 sits at the origin, so it covers the
        // middle of the grid, while the corner at (-3400, -3100) is about 4600 away.
        for (int32 Index = 0; Index < 5000; ++Index) Made.Add(FVector((Index % 70) * 97.0 - 3400.0, (Index / 70) * 89.0 - 3100.0, 0.0));
        Points = MakeShared<const TArray<FVector>>(MoveTemp(Made));
    }

    // The order fixes the slots: Forest is slot 0 and Mask is slot 1, which the SetMetadataValue
    // calls further down rely on. Meadow is a biome of the terrain but is left out of the request.
    TArray<const UVoxelMetadata*> Metadata() const { return {Forest, Mask}; }

    // Every field and every metadata slot of the batch agrees with a query of the point alone.
    void ExpectSameAsOnePointQueries(const FVoxelQueryResults& Results, double GradientStep) const
    {
        // A failed ASSERT returns from this helper only, so the calling test carries on with its
        // next line.
        ASSERT_EQ(Results.Num(), Points->Num());
        int32 Painted = 0;
        for (int32 Index = 0; Index < Points->Num(); ++Index)
        {
            const FVoxelQueryResults One = Terrain->Query(nullptr, (*Points)[Index], Metadata(), GradientStep);
            ASSERT_EQ(std::memcmp(&Results[Index].Position, &One[0].Position, sizeof(FVector)), 0) << Index;
            ASSERT_EQ(Results[Index].Value, One[0].Value) << Index;
            ASSERT_EQ(Results[Index].Normal, One[0].Normal) << Index;
            ASSERT_EQ(Results[Index].SurfaceType, One[0].SurfaceType) << Index;
            ASSERT_EQ(Results[Index].UnresolvedSurfaceType, One[0].UnresolvedSurfaceType) << Index;
            for (const UVoxelMetadata* Entry : Metadata())
            {
                const FVoxelMetadataValue* Batched = Results.MetadataToValue(Index).Find(Entry);
                const FVoxelMetadataValue* Alone = One.MetadataToValue(0).Find(Entry);
                // Presence is compared before the value, so a slot that is missing on one side is
                // reported as such. After this check -1 can only meet -1.
                ASSERT_EQ(Batched != nullptr, Alone != nullptr) << Index;
                ASSERT_EQ(Batched ? Batched->Float : -1.0f, Alone ? Alone->Float : -1.0f) << Index;
            }
            Painted += Results.MetadataToValue(Index).Contains(Mask) ? 1 : 0;
        }
        // Some points lie under the painting stamp and some do not.
        EXPECT_GT(Painted, 0);
        // Both limits matter: without painted and unpainted points, one side of the presence check
        // would go untested.
        EXPECT_LT(Painted, Points->Num());
    }
};
}

TEST(VoxelTerrainBatch, WorkersFillEveryChunkAsOnePointQueriesWould)
{
    const FBatchFixture Fixture;
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    ASSERT_TRUE(Pool->Create(3, 128 * 1024, TPri_Normal, TEXT("BatchPool")));
    // Chunks of the smallest size: 5000 points make many more chunks than workers.
    ASSERT_EQ(FVoxelTerrain::GetQueryChunkSize(Fixture.Points->Num(), 3), FVoxelTerrain::MinQueryChunkSize);
    TFuture<FVoxelQueryResults> Future =
        Fixture.Terrain->QueryAsync(nullptr, Fixture.Points, Fixture.Metadata(), 50.0, EVoxelFutureThread::AnyThread, Pool.get());
    // Nothing here runs the game thread's queue, so the batch has to be able to complete off it;
    // otherwise this wait would never end.
    const FVoxelQueryResults Results = Future.Consume();
    Fixture.ExpectSameAsOnePointQueries(Results, 50.0);
    // Only the fixture may still hold the points. The count is read right after the result
    // arrives, so the query must drop its reference before it completes the future, not some time
    // later.
    EXPECT_EQ(Fixture.Points.use_count(), 1) << "the finished query lets go of the shared points";
}

TEST(VoxelTerrainBatch, APoolThatIsNotRunningStillCompletesTheBatch)
{
    const FBatchFixture Fixture;
    TUniquePtr<FQueuedThreadPool> Stopped = FQueuedThreadPool::Allocate();
    ASSERT_TRUE(Stopped->Create(2));
    // The pool object stays alive but has no threads left to take work.
    Stopped->Destroy();
    TFuture<FVoxelQueryResults> Future =
        Fixture.Terrain->QueryAsync(nullptr, Fixture.Points, Fixture.Metadata(), 0.0, EVoxelFutureThread::AnyThread, Stopped.get());
    // Readiness is checked without waiting. With no worker available, the whole batch must have
    // been computed before QueryAsync returned.
    ASSERT_TRUE(Future.IsReady());
    Fixture.ExpectSameAsOnePointQueries(Future.Consume(), 0.0);
}

TEST(VoxelTerrainBatch, ThreadsFillingSeparateRangesOfOneBufferMatchTheWholeBatch)
{
    const FBatchFixture Fixture;
    // The buffer gets its full size before any thread starts, so the threads write to separate
    // elements of storage that does not grow, and need no lock.
    FVoxelQueryResults Buffer(Fixture.Points->Num(), Fixture.Metadata());
    std::vector<std::thread> Threads;
    for (int32 Part = 0; Part < 4; ++Part)
    {
        // Ranges are half open and meet without gaps: 5000 * Part / 4 gives 0, 1250, 2500 and
        // 3750, and each End equals the next Begin. Multiplying before dividing makes the last End
        // equal the count even when it is not a multiple of 4.
        const int32 Begin = Fixture.Points->Num() * Part / 4;
        const int32 End = Fixture.Points->Num() * (Part + 1) / 4;
        // Begin and End are captured by value because they go out of scope with each loop pass,
        // possibly before the thread reads them. The fixture and the buffer outlive the threads
        // and can be captured by reference.
        Threads.emplace_back([&, Begin, End] { Fixture.Terrain->QueryRange(nullptr, *Fixture.Points, 0.0, Begin, End, Buffer); });
    }
    // All threads must be joined before the buffer is read, and a std::thread destroyed while
    // still joinable would terminate the program.
    for (std::thread& Thread : Threads) Thread.join();
    Fixture.ExpectSameAsOnePointQueries(Buffer, 0.0);
}

TEST(VoxelTerrainBatch, ResultsCopyMoveAndSetTheirMetadataSlots)
{
    const FBatchFixture Fixture;
    FVoxelQueryResults Results(2, Fixture.Metadata());
    EXPECT_EQ(Results[1].Normal, FVector(0.0, 0.0, 1.0)) << "made results start as defaults";
    EXPECT_FALSE(Results.MetadataToValue(0).Contains(Fixture.Forest));
    const FVoxelMetadataValue Value{0.25f};
    // Point 1, slot 1, which is Mask in the order given by Metadata().
    Results.SetMetadataValue(1, 1, &Value);
    Results[1].Value = 7.0f;
    EXPECT_FALSE(Results.MetadataToValue(1).Contains(Fixture.Meadow)) << "a metadata not queried has no slot";
    EXPECT_EQ(Results.MetadataToValue(1)[Fixture.Mask].Float, 0.25f);

    const FVoxelQueryResults Copy = Results;
    // Null clears the slot, so the value counts as absent and not as 0.
    Results.SetMetadataValue(1, 1, nullptr);
    EXPECT_FALSE(Results.MetadataToValue(1).Contains(Fixture.Mask));
    ASSERT_EQ(Copy.Num(), 2);
    EXPECT_EQ(Copy[1].Value, 7.0f);
    EXPECT_EQ(Copy.MetadataToValue(1)[Fixture.Mask].Float, 0.25f) << "the copy keeps its own table";

    FVoxelQueryResults Moved = MoveTemp(Results);
    EXPECT_EQ(Moved.Num(), 2);
    // The source of a move has to end up empty, with both its count and its metadata list reset,
    // not merely in some valid state.
    EXPECT_EQ(Results.Num(), 0);
    EXPECT_TRUE(Results.GetMetadata().IsEmpty());
    // A layer the terrain does not have gives no results.
    UVoxelLayer* Foreign = NewObject<UVoxelLayer>();
    // An unknown layer yields an empty set here, while GetHeight yields 0, so callers have to
    // check before they index the first result.
    EXPECT_TRUE(Fixture.Terrain->Query(Foreign, FVector::ZeroVector, Fixture.Metadata(), 0.0).IsEmpty());
}
