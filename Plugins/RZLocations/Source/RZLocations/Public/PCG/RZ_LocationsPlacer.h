#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "PCGContext.h"
#include "PCGSettings.h"
#include "PCG/RZ_LocationsDebugDelegates.h"
#include "UObject/SoftObjectPath.h"

class UPCGManagedComponentList;
class UPCGPointData;
class URZ_LocationPrimaryDataAsset;
class URZ_ManagedLocationComponent;
class UVoxelFloatMetadata;
struct FPCGPoint;
struct FStreamableHandle;
template <typename T>
class FPCGMetadataAttribute;

// The candidate points of one biome for one placer execution: input points whose biome sample is
// high enough, and the location types that list the biome.
struct FRZ_BiomeCandidateEntry
{
    FName BiomeName;
    // Pointers into the input point data, which outlives the execution.
    TArray<const FPCGPoint*> Candidates;
    TArray<URZ_LocationPrimaryDataAsset*> LocationTypes;
};

// A generation node that puts location types into the world. Its input points carry one float
// attribute per biome, named after the biome asset; for every enabled type it picks points that
// meet the type's rules, registers a location at each and outputs the chosen points.
class URZ_LocationsPlacer : public UPCGSettings
{
    DECLARE_CLASS(URZ_LocationsPlacer, UPCGSettings)

public:
    static const FName PointsPinLabel;    // "Points"
    static const FName LocationsPinLabel; // "Locations"
    static const FName LocationAssetAttributeName; // "LocationAsset"
    static const FPrimaryAssetType BiomeAssetType; // "VoxelFloatMetadata"
    // The smallest biome sample that makes a point a candidate.
    static constexpr float MinBiomeSample = 0.1f;

    // Place only LocationsToPlace, enabled or not.
    bool ManuallyAddLocations = false;
    // Accept every biome sample and skip every placement rule.
    bool ForcePlaceLocations = false;
    TArray<FPrimaryAssetId> LocationsToPlace;

    TArray<FPCGPinProperties> InputPinProperties() const override;
    TArray<FPCGPinProperties> OutputPinProperties() const override;
    FPCGElementPtr CreateElement() const override;
};

// One placer execution: the load request that brings the biomes and location types in.
struct FRZ_LocationsPlacerContext : public FPCGContext
{
    TSharedPtr<FStreamableHandle> LoadHandle;
    bool bLoadRequested = false;
};

class FRZ_LocationsPlacerElement : public IPCGElement
{
public:
    TUniquePtr<FPCGContext> CreateContext() const override { return MakeUnique<FRZ_LocationsPlacerContext>(); }

    // Appends the path of every primary asset of the type the asset manager knows.
    static void GatherResourcePaths(FPrimaryAssetType PrimaryAssetType, TArray<FSoftObjectPath>& OutPaths);

    // Places one location type over its candidate entries, in order, until MaxAmount are placed (with
    // MaxAmount 0, every candidate that passes the rules).
    void PlaceLocations(TMap<const URZ_LocationPrimaryDataAsset*, TArray<const FPCGPoint*>>& PlacedPoints,
                        URZ_LocationPrimaryDataAsset* LocationType, TArray<const FPCGPoint*>& TypePlacedPoints,
                        const TArray<FRZ_BiomeCandidateEntry*>& CandidateEntries, UPCGPointData& OutputData,
                        FPCGMetadataAttribute<FSoftObjectPath>& LocationAssetAttribute, const UObject* WorldContext,
                        URZ_ManagedLocationComponent& ManagedComponent, const URZ_LocationsPlacer& Settings) const;

protected:
    bool PrepareDataInternal(FPCGContext* Context) const override;
    bool ExecuteInternal(FPCGContext* Context) const override;
};
