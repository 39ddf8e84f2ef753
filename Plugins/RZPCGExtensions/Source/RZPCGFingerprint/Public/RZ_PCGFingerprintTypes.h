#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Math/IntVector.h"
#include "UObject/ObjectMacros.h"

// Fingerprints of generated data: what passed a point of a generation graph, kept as counts, a box
// and CRCs so that two seeded runs can be compared without keeping the data. Every CRC is the CRC-32
// of values written one after the other into an FArchiveCrc32, stored zero-extended.

// One hashed point property ("$Transform", "$Density", "$BoundsMin", "$BoundsMax", "$Color",
// "$Steepness", "$Seed") or metadata attribute.
struct FRZ_PCGAttributeFingerprint
{
    DECLARE_STRUCT(FRZ_PCGAttributeFingerprint)

    FName Name;
    int64 Crc = 0;
};

// One data item.
struct FRZ_PCGDataFingerprint
{
    DECLARE_STRUCT(FRZ_PCGDataFingerprint)

    // The class of the data item as it arrived (not of its point conversion).
    FString DataClass;
    FName Pin;
    // Sorted ascending, ignoring letter case.
    TArray<FString> Tags;
    int32 NumPoints = 0;
    // Around the point positions; the invalid zero box without points.
    FBox Bounds;
    // The positions in the order the data stores them.
    int64 OrderCrc = 0;
    // The seven properties in their fixed order, then the hashed metadata attributes.
    TArray<FRZ_PCGAttributeFingerprint> Attributes;
};

// What one execution of a capture node saw.
struct FRZ_PCGPartitionFingerprint
{
    DECLARE_STRUCT(FRZ_PCGPartitionFingerprint)

    static constexpr int32 NoGridCoord = -2147483647 - 1;

    // The generating partition cell; three times NoGridCoord (and a size of 0) for a component that
    // is not a cell.
    FIntVector GridCoord = FIntVector(NoGridCoord, NoGridCoord, NoGridCoord);
    int64 GridSize = 0;
    TArray<FRZ_PCGDataFingerprint> Data;
};

// Everything captured under one label in one world.
struct FRZ_PCGFingerprintSnapshot
{
    DECLARE_STRUCT(FRZ_PCGFingerprintSnapshot)

    FString Label;
    // The graph of the latest capture under this label that knew its graph.
    FString GraphName;
    int32 FormatVersion = 1;
    TArray<FRZ_PCGPartitionFingerprint> Partitions;
};

// What one generation placed: instances, actors, components and spline points, with quantised
// transforms, sorted, under one CRC.
struct FRZ_PCGResourceFingerprint
{
    DECLARE_STRUCT(FRZ_PCGResourceFingerprint)

    int32 NumInstances = 0;
    int32 NumActors = 0;
    int32 NumResources = 0;
    int32 NumSplinePoints = 0;
    int64 Crc = 0;
};
