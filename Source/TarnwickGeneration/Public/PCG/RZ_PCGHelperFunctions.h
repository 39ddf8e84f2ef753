#pragma once

#include "CoreMinimal.h"
#include "PCGPoint.h"
#include "UObject/Object.h"

struct FPCGContext;

// Shuffles that generation nodes (the game's and scripts' own) use on the points they make.
class URZ_PCGHelperFunctions : public UObject
{
    DECLARE_CLASS(URZ_PCGHelperFunctions, UObject)

public:
    // Swaps each point's metadata entry, in order, with the one of a point drawn from the whole array by
    // one stream seeded with the context's seed; returns the array as it stands afterwards.
    static TArray<FPCGPoint> ShufflePointMetadataEntries(TArray<FPCGPoint>& InPoints, const FPCGContext& Context);
    // The same with a given seed.
    static void ShufflePointMetadataEntriesWithSeed(TArray<FPCGPoint>& InPoints, int32 Seed);
    // Swaps each point's transform, in order, with the one of a point drawn by a stream seeded with
    // the point's X + Y (truncated toward zero) as it stands at that moment.
    static void ShufflePointTransforms(TArray<FPCGPoint>& InPoints, const FPCGContext& Context);
    static void ShufflePointTransforms(TArray<FPCGPoint>& InPoints);
    static void SetPCGPointMetadataEntry(FPCGPoint& InPoint, int64 InMetadataEntry) { InPoint.MetadataEntry = InMetadataEntry; }
};
