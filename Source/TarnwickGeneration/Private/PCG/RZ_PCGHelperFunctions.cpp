/*
 * Shuffles metadata entries or transforms between PCG points in place, repeatably for equal input:
 * one shuffle draws from a seed, the other from point positions.
 */
#include "PCG/RZ_PCGHelperFunctions.h"

#include "Math/RandomStream.h"
#include "PCGContext.h"
#include "UObject/ReflectionBuilder.h"

// Changes InPoints itself and also returns a copy of the result.
TArray<FPCGPoint> URZ_PCGHelperFunctions::ShufflePointMetadataEntries(TArray<FPCGPoint>& InPoints, const FPCGContext& Context)
{
    ShufflePointMetadataEntriesWithSeed(InPoints, Context.GetSeed());
    return InPoints;
}

void URZ_PCGHelperFunctions::ShufflePointMetadataEntriesWithSeed(TArray<FPCGPoint>& InPoints, int32 Seed)
{
    const FRandomStream Stream(Seed);
    const int32 Num = InPoints.Num();
    // RandHelper(Num) yields 0 to Num - 1, so the partner index is valid and may be the point
    // itself.
    for (int32 Index = 0; Index < Num; ++Index) Swap(InPoints[Index].MetadataEntry, InPoints[Stream.RandHelper(Num)].MetadataEntry);
}

void URZ_PCGHelperFunctions::ShufflePointTransforms(TArray<FPCGPoint>& InPoints, const FPCGContext& Context)
{
    ShufflePointTransforms(InPoints);
}

void URZ_PCGHelperFunctions::ShufflePointTransforms(TArray<FPCGPoint>& InPoints)
{
    const int32 Num = InPoints.Num();
    for (int32 Index = 0; Index < Num; ++Index)
    {
        const FVector& Location = InPoints[Index].Transform.GetTranslation();
        // Z plays no part: X 100.6 and Y 20.7 add up to 121.3 and give seed 121.
        const FRandomStream Stream(static_cast<int32>(Location.X + Location.Y));
        const int32 Other = Stream.RandHelper(Num);
        if (Other != Index) Swap(InPoints[Index].Transform, InPoints[Other].Transform);
    }
}

IMPLEMENT_CLASS(URZ_PCGHelperFunctions);
