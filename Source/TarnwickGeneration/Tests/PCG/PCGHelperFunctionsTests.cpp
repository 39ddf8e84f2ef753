/*
 * Checks the seeded shuffles of point metadata entries and point transforms against results worked
 * out by hand. Both go through the array once and swap each point's value with that of a partner
 * drawn from the whole array, so one value can move several times. The entry shuffle takes its
 * seed from the caller or the context, the transform shuffle from each point's position. The other
 * fields of a point must stay in their slot.
 */
#include "PCG/RZ_PCGHelperFunctions.h"
#include "PCGContext.h"
#include "PCGNodeTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The entry is also used as the X coordinate, so the points can be told apart by location when a
// test checks that the locations did not move.
TArray<FPCGPoint> PointsWithEntries(std::initializer_list<int64> Entries)
{
    TArray<FPCGPoint> Points;
    for (const int64 Entry : Entries)
    {
        FPCGPoint& Point = Points.Add_GetRef(PCGTestPointAt(static_cast<double>(Entry), 0.0, 0.0));
        Point.MetadataEntry = Entry;
    }
    return Points;
}

std::vector<int64> EntriesOf(const TArray<FPCGPoint>& Points)
{
    std::vector<int64> Entries;
    for (const FPCGPoint& Point : Points) Entries.push_back(Point.MetadataEntry);
    return Entries;
}

TEST(PCGHelperFunctions, MetadataEntriesSwapWithPartnersOfTheWholeArray)
{
    struct FCase
    {
        int32 Seed;
        TArray<FPCGPoint> Points;
        std::vector<int64> Expected;
    };
    // Seed 42: partners 0, 0, 1. Seed 0: partners 0, 1 (two points) and 0, 2, 3, 3 (four).
    const FCase Cases[] = {
        {42, PointsWithEntries({10, 11, 12}), {11, 12, 10}},
        {0, PointsWithEntries({10, 11}), {10, 11}},
        {0, PointsWithEntries({10, 11, 12, 13}), {10, 12, 13, 11}},
        {7, PointsWithEntries({5}), {5}},
        {7, PointsWithEntries({}), {}},
    };
    // Seed 42 traced: point 0 swaps with itself, point 1 with 0 gives 11, 10, 12, and point 2 with
    // 1 gives 11, 12, 10. One point or none leaves nothing to exchange.
    for (const FCase& Case : Cases)
    {
        // The shuffle works in place, so a copy is taken and the case keeps the original locations
        // for comparison.
        TArray<FPCGPoint> Points = Case.Points;
        URZ_PCGHelperFunctions::ShufflePointMetadataEntriesWithSeed(Points, Case.Seed);
        EXPECT_EQ(EntriesOf(Points), Case.Expected) << Case.Seed;
        // Only the entries move.
        for (int32 Index = 0; Index < Points.Num(); ++Index) EXPECT_EQ(Points[Index].GetLocation(), Case.Points[Index].GetLocation());
    }
    // Without a node or a component the context's seed is 42; the result is also returned.
    FPCGContext Context;
    TArray<FPCGPoint> Points = PointsWithEntries({10, 11, 12});
    EXPECT_EQ(EntriesOf(URZ_PCGHelperFunctions::ShufflePointMetadataEntries(Points, Context)), (std::vector<int64>{11, 12, 10}));
    EXPECT_EQ(EntriesOf(Points), (std::vector<int64>{11, 12, 10}));
}

TEST(PCGHelperFunctions, TransformsSwapWithPartnersDrawnFromTheirPosition)
{
    struct FCase
    {
        std::vector<FVector> In;
        std::vector<FVector> Out;
    };
    const FCase Cases[] = {
        // Seeds 0, 150 and 209: partners 0, 0 and 2.
        {{FVector(0, 0, 1), FVector(100, 50, 2), FVector(250, -40.5, 3)}, {FVector(100, 50, 2), FVector(0, 0, 1), FVector(250, -40.5, 3)}},
        // X + Y = -4.5 draws with seed -4 (partner 0), not -5 (partner 3); then partners 1, 1, 1.
        {{FVector(-4.5, 0, 0), FVector(1, 1, 1), FVector(2, 2, 2), FVector(3, 3, 3)},
         {FVector(-4.5, 0, 0), FVector(3, 3, 3), FVector(1, 1, 1), FVector(2, 2, 2)}},
        {{FVector(17, 3, 0)}, {FVector(17, 3, 0)}},
    };
    // The second case traced from index 1: point 1 stays, point 2 swaps with 1, then point 3 with
    // 1, which leaves the last three as 3, 1, 2.
    for (const FCase& Case : Cases)
    {
        TArray<FPCGPoint> Points;
        for (int32 Index = 0; Index < static_cast<int32>(Case.In.size()); ++Index)
        {
            FPCGPoint& Point = Points.Add_GetRef(PCGTestPointAt(Case.In[Index].X, Case.In[Index].Y, Case.In[Index].Z));
            // The density records the original slot. It must still equal the index afterwards, as
            // the transform moves without the rest of the point.
            Point.Density = static_cast<float>(Index);
        }
        URZ_PCGHelperFunctions::ShufflePointTransforms(Points);
        ASSERT_EQ(Points.Num(), static_cast<int32>(Case.Out.size()));
        for (int32 Index = 0; Index < Points.Num(); ++Index)
        {
            EXPECT_EQ(Points[Index].GetLocation(), Case.Out[Index]) << Index;
            EXPECT_EQ(Points[Index].Density, static_cast<float>(Index));
        }
    }
    FPCGPoint Point;
    URZ_PCGHelperFunctions::SetPCGPointMetadataEntry(Point, 77);
    EXPECT_EQ(Point.MetadataEntry, 77);
}
}
