#pragma once

#include "Containers/Map.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Math/Box.h"
#include "Math/Rotator.h"
#include "RZ_GridQueryGrid.h"
#include "RZ_GridQueryManager.h"
#include "RZ_GridQueryTypes.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/SubclassOf.h"

class AActor;
class UStaticMeshComponent;

// The world's grids of registered boxes, one per grid tag, and the managers that register them.
// Queries collect the candidates of the cells near a box and narrow them with distance filters;
// they append to the array they are given and allocate nothing per item. Game thread only, except
// that GetManager may run on workers while the game thread waits for them (nothing changes meanwhile).
class URZ_GridQuerySubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_GridQuerySubsystem, UWorldSubsystem)

public:
    // The smallest capacity reserved for the results of one tag's grid.
    static constexpr int32 MinimumCapacityHint = 128;

    URZ_GridQuerySubsystem() = default;

    // The subsystem of the context object's world, or null.
    static URZ_GridQuerySubsystem* Get(const UObject* WorldContextObject);

    // Managers. Ids come from one counter for the whole run, starting at 1, never reused.
    // A new manager for Owner in the grid of GridTag; null for an empty tag.
    URZ_GridQueryManager* AddNewManager(UObject* Owner, TSubclassOf<URZ_GridQueryManager> ManagerClass, FGameplayTag GridTag);
    // The manager registered under ManagerID, or null.
    URZ_GridQueryManager* GetManager(int32 ManagerID) const;
    // Drops the manager; its items stay in the grid (the conversions to owners skip them).
    void RemoveManager(URZ_GridQueryManager* Manager);

    // Grid storage, used by the managers. Each creates the tag's grid when it has none.
    // Adds the item at the cell of its box; false (nothing stored) when the box fits no level.
    bool AddInstance(const FGameplayTag& GridTag, const FRZ_GridQueryItem& Item);
    void RemoveInstance(const FGameplayTag& GridTag, const FRZ_GridQueryItem& Item, const FBox& Bounds);
    void Move(const FGameplayTag& GridTag, const FRZ_GridQueryItem& OldItem, const FRZ_GridQueryItem& NewItem, const FBox& OldBounds,
              const FBox& NewBounds);

    // Queries. With UseAABBFiltering the results are narrowed by box distance from QueryBox,
    // otherwise by the distance of their centres from the centre of QueryBox (0: no filtering);
    // the filter runs over the whole array, entries from before the call included.
    void QueryByTag(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, FGameplayTag GridTag, float OptionalFilterDistance,
                    bool UseAABBFiltering);
    void QueryByTags(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, const FGameplayTagContainer& GridTags,
                     float OptionalFilterDistance, bool UseAABBFiltering);
    // Every grid in the order of creation, except those whose tag is an ignored tag or lies below
    // one; filtered once at the end.
    void QueryAll(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, float OptionalFilterDistance,
                  const FGameplayTagContainer& IgnoredGrids, bool UseAABBFiltering);
    void QueryAllGetActors(const FBox& QueryBox, TArray<AActor*>& OutResults, float OptionalFilterDistance,
                           const FGameplayTagContainer& IgnoredGrids);
    void QueryByTagGetActors(const FBox& QueryBox, TArray<AActor*>& OutResults, FGameplayTag GridTag, float OptionalFilterDistance,
                             bool UseAABBFiltering);
    void QueryByTagGetStaticMeshComponent(const FBox& QueryBox, TArray<UStaticMeshComponent*>& OutResults, FGameplayTag GridTag,
                                          float OptionalFilterDistance, bool UseAABBFiltering);
    void QueryByClassGetActors(const FBox& QueryBox, TArray<AActor*>& OutActors, const TArray<TSubclassOf<AActor>>& ClassesFilter,
                               FGameplayTag GridTag, float OptionalFilterDistance, bool UseAABBFiltering);

    // Filters: each removes entries in place and keeps the order of the rest.
    // Removes items whose box centre lies farther than FilterDistance from FromLocation (0 or less:
    // no change). World only serves the debug display.
    static void FilterByDistance(UWorld* World, TArray<FRZ_GridQueryItem>& OutResults, const FVector& FromLocation, float FilterDistance);
    // Removes items whose box lies farther than FilterDistance from QueryBox (an invalid box: no change).
    static void FilterByAABBDistance(TArray<FRZ_GridQueryItem>& OutResults, const FBox& QueryBox, float FilterDistance);
    // Keeps the items whose class is InParentType or derives from it; empties for no class.
    static void FilterByClassType(TArray<FRZ_GridQueryItem>& OutResults, UClass* InParentType);
    // Keeps the items whose boxes reach into the elliptical view cone of the camera; empties when
    // either half-angle gives no positive tangent.
    static void FilterByAnisotropicAngle(TArray<FRZ_GridQueryItem>& OutResults, const FVector& CameraLocation, const FRotator& CameraRotation,
                                         float PitchHalfDeg, float YawHalfDeg);

    // The grid of a tag, or null while none was used.
    const FRZ_GridQueryGrid* FindGrid(const FGameplayTag& GridTag) const;
    // The capacity hint of a tag's results; 0 while the tag was never queried.
    int32 GetQueryCapacityHint(const FGameplayTag& GridTag) const;

private:
    FRZ_GridQueryGrid& FindOrAddGrid(const FGameplayTag& GridTag);
    // Queries one grid into OutResults with the tag's capacity hint. EntriesBefore is the number of
    // entries the array held before the query (before any filtering), for the hint.
    void QuerySmallSmart(TArray<FRZ_GridQueryItem>& OutResults, const FRZ_GridQueryGrid& Grid, const FBox& QueryBox, const FGameplayTag& GridTag,
                         const FRZ_GridQueryFilter& Filter, int32 EntriesBefore);
    static FRZ_GridQueryFilter MakeFilter(const FBox& QueryBox, float OptionalFilterDistance, bool UseAABBFiltering);
    static void KeepAccepted(TArray<FRZ_GridQueryItem>& OutResults, const FRZ_GridQueryFilter& Filter);
    void FilterByClass(TArray<AActor*>& OutActors, const TArray<FRZ_GridQueryItem>& Items, const TArray<TSubclassOf<AActor>>& ClassesFilter) const;
    void GetActorsFromItems(TArray<AActor*>& OutActors, const TArray<FRZ_GridQueryItem>& Items) const;

    TMap<int32, TObjectPtr<URZ_GridQueryManager>> Managers;
    // The grids in the order of creation, with their tags and an index by tag.
    TArray<FRZ_GridQueryGrid> Grids;
    TArray<FGameplayTag> GridTags;
    TMap<FGameplayTag, int32> GridIndexByTag;
    TMap<FGameplayTag, int32> QueryCapacityHints;
};
