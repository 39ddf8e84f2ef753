#pragma once

#include "Delegates/DelegateCombinations.h"
#include "GameplayTagContainer.h"
#include "HierarchicalHashGrid2D.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class UVoxelFloatMetadata;
class URZ_Location;
class URZ_LocationGenSource;
class URZ_LocationPrimaryDataAsset;
class URZ_LocationSettings;
struct FPCGPoint;
struct FPrimaryAssetId;

// The locations of one type, in registration order.
struct FRZ_LocationTypeData
{
    DECLARE_STRUCT(FRZ_LocationTypeData)

    TArray<TObjectPtr<URZ_Location>> Locations;
};

DECLARE_MULTICAST_DELEGATE(FRZ_OnAllLocationsLoaded);
DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnLocationRegistered, URZ_Location*);

// The world's registry of placed locations: files each under its type, indexes it in the plane,
// announces it and answers queries about them. Once a frame it streams location content in and out
// around the gen sources. Locations are not replicated: every machine holds the ones its own placer
// registered and streams their level instances by itself.
class URZ_LocationsWorldSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(URZ_LocationsWorldSubsystem, UTickableWorldSubsystem)

public:
    // Five levels of cells from 500 to 128000 units.
    using FLocationIndex = THierarchicalHashGrid2D<5, 4, TWeakObjectPtr<URZ_Location>>;
    static constexpr double IndexBaseCellSize = 500.0;

    URZ_LocationsWorldSubsystem();

    // The subsystem of the object's world; null for a null, dying or worldless object.
    static URZ_LocationsWorldSubsystem* Get(const UObject* WorldContextObject);

    void Initialize(FSubsystemCollectionBase& Collection) override;
    TStatId GetStatId() const override;
    // The streaming pass (while "Locations.EnableStreaming" is on), then the bounds debug pass.
    void Tick(float DeltaTime) override;

    // Activates every location within its type's streaming distance (horizontally) of a gen source
    // and deactivates the active ones no source is near, unless pinned. Always-loaded locations are
    // left alone.
    void ProcessGenSources();
    // While "Locations.DebugLocationBounds" is on, the world bounds of every registered location.
    void DebugDrawLocationBounds();
    // Generation levels still loading; failed and gone ones are logged or dropped and not counted.
    int32 GetPendingGenerationLoadCount();
    // Pins and activates every location whose type streams a single level (and is not always
    // loaded); returns how many.
    int32 PinLegacyLocations();
    // The next streaming pass lets go of the unpinned locations no gen source is near.
    void UnpinAllLocations();

    // Creates, files, indexes and announces a location of the type at the point; null when the type
    // is missing.
    URZ_Location* RegisterLocation(URZ_LocationPrimaryDataAsset* LocationAsset, const FPCGPoint& Point);
    // Takes a location out of its type's list and the index, and releases it. False when it is not
    // registered here.
    bool UnregisterLocation(URZ_Location* Location);
    // Unbound handlers are dropped.
    void AddLocationsCallback(const FRZ_OnLocationRegistered::FDelegate& Handler);

    void GetAllLocations(TArray<URZ_Location*>& OutLocations) const;
    void GetActiveLocations(TArray<URZ_Location*>& OutLocations) const;
    void GetLocationsFromAsset(const URZ_LocationPrimaryDataAsset* LocationPrimaryDataAsset, TArray<URZ_Location*>& OutLocations) const;
    URZ_Location* GetFirstLocationFromAsset(const URZ_LocationPrimaryDataAsset* LocationPrimaryDataAsset) const;
    // The nearest location among the types with that primary asset id.
    URZ_Location* GetFirstLocationOfTypeFromPosition(const FPrimaryAssetId& AssetId, const FVector& Position) const;
    // Types whose Name equals LocationName, ignoring case.
    void GetLocationsByName(const FString& LocationName, TArray<URZ_Location*>& OutLocations) const;
    void GetLocationsInBiome(const UVoxelFloatMetadata* BiomeAsset, TArray<URZ_Location*>& OutLocations) const;
    // Every location for an empty container; otherwise types tagged with a queried tag or a parent of one.
    void GetLocationsWithTags(const FGameplayTagContainer& Tags, TArray<URZ_Location*>& OutLocations) const;
    // Locations whose bounds overlap, in X and Y, the square reaching Radius from Location.
    void GetLocationsWithinRadius(const FVector& Location, float Radius, TArray<URZ_Location*>& OutLocations) const;
    // Whether a location of the type lies closer than Radius to Position.
    bool IsCloseToLocationType(const URZ_LocationPrimaryDataAsset* AssetId, const FVector& Position, float Radius) const;
    // Whether any location's bounds overlap the box (touching counts). Locations whose type has no
    // bounds, and an invalid box, overlap nothing.
    bool IsIntersectingWithAnyLocation(const FBox& Box) const;

    // A checksum of which locations exist and where, independent of registration order.
    uint32 ComputePlacementCrc(int32& OutRecordCount) const;

    // Removes the location from the content-loading list; announces when that list is empty.
    void RemoveLoadingLocation(URZ_Location* Location);

    // The bounds a location is indexed and found by: its world bounds, or the point where it stands
    // when its type has no bounds.
    static FBox GetIndexBounds(const URZ_Location* Location);

    const FLocationIndex& GetLocationIndex() const { return LocationIndex; }
    float GetMaxStreamingDistance() const { return MaxStreamingDistance; }
    // The boxes the last bounds debug pass drew (empty while the pass is off).
    const TArray<FBox>& GetDebugLocationBoxes() const { return DebugLocationBoxes; }

    // Gen-source components playing in this world.
    TArray<TObjectPtr<URZ_LocationGenSource>> GenSources;
    TMap<TObjectPtr<URZ_LocationPrimaryDataAsset>, FRZ_LocationTypeData> RegisteredLocations;
    TObjectPtr<const URZ_LocationSettings> Settings;
    // Locations whose content was requested and is not shown yet.
    TArray<TObjectPtr<URZ_Location>> LoadingLocations;
    // Locations whose generation content was requested and is not shown yet.
    TArray<TObjectPtr<URZ_Location>> LoadingGenerationLocations;
    // Locations activated by streaming or pinning, in activation order.
    TArray<TWeakObjectPtr<URZ_Location>> ActiveLocations;
    FRZ_OnAllLocationsLoaded OnAllLocationsLoaded;
    FRZ_OnLocationRegistered OnLocationRegistered;

private:
    // A name no other object of this subsystem has: "Type_X_Y_Z", then "Type_X_Y_Z_2" and on.
    FName MakeLocationName(const URZ_LocationPrimaryDataAsset* LocationAsset, const FVector& Position);

    FLocationIndex LocationIndex;
    // The cell each registered location is filed in, so that it leaves the index from there even
    // when its type's bounds were edited since.
    TMap<const URZ_Location*, FLocationIndex::FCellLocation> IndexedCells;
    // The largest streaming distance of any type registered so far; it never shrinks.
    float MaxStreamingDistance = 0.0f;
    TArray<FBox> DebugLocationBoxes;
};
