/*
 * Holds one spatial grid per gameplay tag for a world, along with the managers that feed them, and
 * answers box queries over one, several or all grids. Instances arrive through a manager, which
 * passes its tag and ID. Queries append items to the caller's array and narrow them by centre or
 * box distance; the variants returning actors or components then resolve each item's manager ID to
 * an owner. Each tag also has a capacity hint that grows with past queries and sizes later result
 * arrays. The static filters can be applied on their own to an array of items.
 */
#include "RZ_GridQuerySubsystem.h"

#include "Components/StaticMeshComponent.h"
#include "DrawDebugHelpers.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZGridQueryLog.h"
#include "RZ_GridQueryConsoleVariables.h"
#include "RZ_GridQueryFunctionLibrary.h"
#include "UObject/ReflectionBuilder.h"

#include <bit>
#include <limits>
#include <cmath>
#include <string>

IMPLEMENT_STRUCT(FRZ_GridQueryItem)
    .Property("ClassType", &ThisStruct::ClassType)
    .Property("BoundingBox", &ThisStruct::BoundingBox)
    .Property("ManagerID", &ThisStruct::ManagerID)
    .Property("InstanceIndex", &ThisStruct::InstanceIndex);

IMPLEMENT_CLASS(URZ_GridQuerySubsystem)
    .Property("Managers", &ThisClass::Managers)
    .Function("AddNewManager", &ThisClass::AddNewManager, FUNC_BlueprintCallable, {"Owner", "ManagerClass", "GridTag"})
    .Function("GetManager", &ThisClass::GetManager, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"ManagerID"})
    .Function("RemoveManager", &ThisClass::RemoveManager, FUNC_BlueprintCallable, {"Manager"})
    .Function("QueryByTag", &ThisClass::QueryByTag, FUNC_BlueprintCallable,
              {"QueryBox", "OutResults", "GridTag", "OptionalFilterDistance", "UseAABBFiltering"})
    .Function("QueryByTags", &ThisClass::QueryByTags, FUNC_BlueprintCallable,
              {"QueryBox", "OutResults", "GridTags", "OptionalFilterDistance", "UseAABBFiltering"})
    .Function("QueryAll", &ThisClass::QueryAll, FUNC_BlueprintCallable,
              {"QueryBox", "OutResults", "OptionalFilterDistance", "IgnoredGrids", "UseAABBFiltering"})
    .Function("QueryAllGetActors", &ThisClass::QueryAllGetActors, FUNC_BlueprintCallable,
              {"QueryBox", "OutResults", "OptionalFilterDistance", "IgnoredGrids"})
    .Function("QueryByTagGetActors", &ThisClass::QueryByTagGetActors, FUNC_BlueprintCallable,
              {"QueryBox", "OutResults", "GridTag", "OptionalFilterDistance", "UseAABBFiltering"})
    .Function("QueryByTagGetStaticMeshComponent", &ThisClass::QueryByTagGetStaticMeshComponent, FUNC_BlueprintCallable,
              {"QueryBox", "OutResults", "GridTag", "OptionalFilterDistance", "UseAABBFiltering"})
    .Function("QueryByClassGetActors", &ThisClass::QueryByClassGetActors, FUNC_BlueprintCallable,
              {"QueryBox", "OutActors", "ClassesFilter", "GridTag", "OptionalFilterDistance", "UseAABBFiltering"})
    .Function("FilterByDistance", &ThisClass::FilterByDistance, FUNC_BlueprintCallable | FUNC_Static,
              {"World", "OutResults", "FromLocation", "FilterDistance"})
    .Function("FilterByAABBDistance", &ThisClass::FilterByAABBDistance, FUNC_BlueprintCallable | FUNC_Static,
              {"OutResults", "QueryBox", "FilterDistance"})
    .Function("FilterByClassType", &ThisClass::FilterByClassType, FUNC_BlueprintCallable | FUNC_Static, {"OutResults", "InParentType"})
    .Function("FilterByAnisotropicAngle", &ThisClass::FilterByAnisotropicAngle, FUNC_BlueprintCallable | FUNC_Static,
              {"OutResults", "CameraLocation", "CameraRotation", "PitchHalfDeg", "YawHalfDeg"});

namespace
{
// One counter for the whole run, shared by every world's subsystem.
int32 GLastManagerID = 0;

// Keeps the entries for which Keep answers true, in order, without allocating.
template <typename PredicateT>
void KeepInPlace(TArray<FRZ_GridQueryItem>& Items, PredicateT Keep)
{
    // Written never passes Read, so an unread entry is not overwritten. Keeping the first and
    // third of three moves the third to index 1 and cuts the array to two.
    int32 Written = 0;
    for (int32 Read = 0; Read < Items.Num(); ++Read)
    {
        if (!Keep(Items[Read])) continue;
        if (Written != Read) Items[Written] = Items[Read];
        ++Written;
    }
    Items.SetNum(Written);
}

bool IsLiveClass(const UClass* Class)
{
    return IsValid(Class);
}

// The view cone of the anisotropic filter, as the game world's debug lines: ellipse slices spaced
// quadratically out to the range, and twelve lines along the surface from the first to the last.
void DrawAnisotropicCone(const UWorld* World, const FVector& CameraLocation, const FVector& Forward, const FVector& Right, const FVector& Up,
                         float TanYaw, float TanPitch)
{
    // The offset shifts only the drawing; the filter itself measures from CameraLocation.
    const FVector Apex = CameraLocation + Forward * RZ_GridQueryCVars::AnisoVisualStartOffset.GetValueOnGameThread();
    const float Range = FMath::Max(RZ_GridQueryCVars::AnisoRange.GetValueOnGameThread(), 350.0f);
    const int32 Slices = FMath::Clamp(RZ_GridQueryCVars::AnisoSlices.GetValueOnGameThread(), 2, 64);
    const int32 Segments = FMath::Clamp(RZ_GridQueryCVars::AnisoSegments.GetValueOnGameThread(), 16, 256);
    const auto SliceDistance = [&](int32 Slice) {
        const float Fraction = static_cast<float>(Slice) / static_cast<float>(Slices);
        // With a range of 5000 and 7 slices, the first slice lies at 5000 / 49, about 102, the
        // fourth at about 1633 and the last at 5000.
        return Range * Fraction * Fraction;
    };
    const auto OnEllipse = [&](float Distance, double Angle) {
        // Half width and half height grow with distance by the same two tangents the filter
        // divides by, so the outline has the shape of the test.
        return Apex + Forward * Distance + Right * (Distance * TanYaw * std::cos(Angle)) + Up * (Distance * TanPitch * std::sin(Angle));
    };
    const FColor ConeColor = FColor::Cyan;
    // Starts at 1 because slice 0 has distance 0 and would shrink to a point.
    for (int32 Slice = 1; Slice <= Slices; ++Slice)
    {
        const float Distance = SliceDistance(Slice);
        for (int32 Segment = 0; Segment < Segments; ++Segment)
        {
            const double From = 2.0 * UE_PI * Segment / Segments;
            // The last segment ends at a full turn, which closes the ellipse.
            const double To = 2.0 * UE_PI * (Segment + 1) / Segments;
            DrawDebugLine(World, OnEllipse(Distance, From), OnEllipse(Distance, To), ConeColor);
        }
    }
    constexpr int32 SurfaceLines = 12;
    for (int32 Line = 0; Line < SurfaceLines; ++Line)
    {
        const double Angle = 2.0 * UE_PI * Line / SurfaceLines;
        DrawDebugLine(World, OnEllipse(SliceDistance(1), Angle), OnEllipse(SliceDistance(Slices), Angle), ConeColor);
    }
}

// The smallest power of two at least Value (Value > 0).
int32 RoundUpToPowerOfTwo(int32 Value)
{
    // 64 stays 64 and 100 becomes 128. Value must not exceed 1 << 30, as the next power of two
    // does not fit in int32.
    return static_cast<int32>(std::bit_ceil(static_cast<uint32>(Value)));
}
}

URZ_GridQuerySubsystem* URZ_GridQuerySubsystem::Get(const UObject* WorldContextObject)
{
    // An invalid context or one without a world gives null, so callers have to check the result.
    if (!IsValid(WorldContextObject)) return nullptr;
    UWorld* World = WorldContextObject->GetWorld();
    return World ? World->GetSubsystem<URZ_GridQuerySubsystem>() : nullptr;
}

URZ_GridQueryManager* URZ_GridQuerySubsystem::AddNewManager(UObject* Owner, TSubclassOf<URZ_GridQueryManager> ManagerClass, FGameplayTag GridTag)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::AddNewManager");
    // An invalid tag yields no manager at all, and callers must handle null.
    if (!GridTag.IsValid()) return nullptr;
    // An unset class falls back to the base manager class.
    UClass* Class = ManagerClass.Get() ? ManagerClass.Get() : URZ_GridQueryManager::StaticClass();
    // The subsystem has to be the outer, because the manager finds its way back through GetOuter.
    URZ_GridQueryManager* Manager = NewObject<URZ_GridQueryManager>(this, Class);
    Manager->Owner = Owner;
    // Incremented before use, so IDs start at 1. The counter is shared, which keeps IDs from
    // different worlds apart.
    Manager->ManagerID = ++GLastManagerID;
    Manager->GridTag = GridTag;
    Managers.Add(Manager->ManagerID, Manager);
    return Manager;
}

URZ_GridQueryManager* URZ_GridQuerySubsystem::GetManager(int32 ManagerID) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::GetManager");
    const TObjectPtr<URZ_GridQueryManager>* Found = Managers.Find(ManagerID);
    // Null for an unknown or removed ID. Items can outlive their manager in a grid, so this is an
    // ordinary case.
    return Found ? Found->Get() : nullptr;
}

void URZ_GridQuerySubsystem::RemoveManager(URZ_GridQueryManager* Manager)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::RemoveManager");
    if (!Manager) return;
    const TObjectPtr<URZ_GridQueryManager>* Found = Managers.Find(Manager->ManagerID);
    // Removes the entry only if it really is this manager. Its instances stay in the grid and
    // still turn up in item queries, but their ID no longer resolves; remove them first if they
    // should disappear.
    if (Found && Found->Get() == Manager) Managers.Remove(Manager->ManagerID);
}

FRZ_GridQueryGrid& URZ_GridQuerySubsystem::FindOrAddGrid(const FGameplayTag& GridTag)
{
    if (const int32* Found = GridIndexByTag.Find(GridTag)) return Grids[*Found];
    // Grids and GridTags run in parallel and the map stores their common index, so the three must
    // be extended together. QueryAll relies on this to pair a grid with its tag.
    const int32 Index = Grids.Emplace();
    GridTags.Add(GridTag);
    GridIndexByTag.Add(GridTag, Index);
    return Grids[Index];
}

const FRZ_GridQueryGrid* URZ_GridQuerySubsystem::FindGrid(const FGameplayTag& GridTag) const
{
    // Looks up the exact tag and creates nothing, so querying an unknown tag leaves no empty grid
    // behind.
    const int32* Found = GridIndexByTag.Find(GridTag);
    return Found ? &Grids[*Found] : nullptr;
}

int32 URZ_GridQuerySubsystem::GetQueryCapacityHint(const FGameplayTag& GridTag) const
{
    const int32* Found = QueryCapacityHints.Find(GridTag);
    // Zero means that no query has recorded a hint for this tag yet.
    return Found ? *Found : 0;
}

bool URZ_GridQuerySubsystem::AddInstance(const FGameplayTag& GridTag, const FRZ_GridQueryItem& Item)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::AddInstance");
    FRZ_GridQueryGrid& Grid = FindOrAddGrid(GridTag);
    const FRZ_GridCellLocation Location = FRZ_GridQueryGrid::GetCellLocation(Item.BoundingBox);
    // Bounds too wide for the coarsest level are refused here, whereas Move files such an item in
    // the grid's overflow list.
    if (Location.IsOverflow())
    {
        const FVector Half = Item.BoundingBox.GetExtent();
        UE_LOG(LogRZGridQuery, Error, TEXT("Bounds %s exceed grid extents (MaxCellSize=%d)"),
               *FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Half.X, Half.Y, Half.Z), FRZ_GridQueryGrid::LevelRatio);
        return false;
    }
    Grid.Add(Item, Location);
    return true;
}

void URZ_GridQuerySubsystem::RemoveInstance(const FGameplayTag& GridTag, const FRZ_GridQueryItem& Item, const FBox& Bounds)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::RemoveInstance");
    // Bounds must lead to the same cell as when the item was added or last moved; otherwise it is
    // not found and stays in the grid.
    FindOrAddGrid(GridTag).Remove(Item, FRZ_GridQueryGrid::GetCellLocation(Bounds));
}

void URZ_GridQuerySubsystem::Move(const FGameplayTag& GridTag, const FRZ_GridQueryItem& OldItem, const FRZ_GridQueryItem& NewItem,
                                  const FBox& OldBounds, const FBox& NewBounds)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::Move");
    FRZ_GridQueryGrid& Grid = FindOrAddGrid(GridTag);
    // The outcome is not checked: NewItem is added even if OldItem was not there, so a move can
    // also act as a first add.
    Grid.Remove(OldItem, FRZ_GridQueryGrid::GetCellLocation(OldBounds));
    // NewBounds chooses the cell, but filters test the box stored in NewItem. The two should
    // agree, or the item is searched for in one place and measured in another.
    Grid.Add(NewItem, FRZ_GridQueryGrid::GetCellLocation(NewBounds));
}

// Runs one grid query with the array reserved up front from the tag's hint, then raises the hint
// if more entries came up. The hint never shrinks, so after a few queries of similar size the
// array rarely has to grow midway.
void URZ_GridQuerySubsystem::QuerySmallSmart(TArray<FRZ_GridQueryItem>& OutResults, const FRZ_GridQueryGrid& Grid, const FBox& QueryBox,
                                             const FGameplayTag& GridTag, const FRZ_GridQueryFilter& Filter, int32 EntriesBefore)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::QuerySmallSmart");
    int32& Hint = QueryCapacityHints.FindOrAdd(GridTag);
    Hint = FMath::Max(Hint, MinimumCapacityHint);
    // The hint stands for the whole array, including entries present before the call, so it is
    // compared with the total capacity.
    if (OutResults.Max() < Hint) OutResults.Reserve(Hint);
    const int32 Candidates = Grid.Query(QueryBox, OutResults, Filter);
    // The hint follows what the query returned before any filtering.
    const int64 Entries = static_cast<int64>(EntriesBefore) + Candidates;
    // With a hint of 256, 300 entries raise it to 512. The cap at 1 << 30 keeps the rounded value
    // within int32.
    if (Entries > Hint) Hint = FMath::Max(Hint, RoundUpToPowerOfTwo(static_cast<int32>(FMath::Min<int64>(Entries, 1 << 30))));
}

// The two modes treat distance 0 differently: by centre it keeps everything, by box it keeps only
// items touching or overlapping a valid QueryBox.
FRZ_GridQueryFilter URZ_GridQuerySubsystem::MakeFilter(const FBox& QueryBox, float OptionalFilterDistance, bool UseAABBFiltering)
{
    return UseAABBFiltering ? FRZ_GridQueryFilter::ByBoxDistance(QueryBox, OptionalFilterDistance)
                            : FRZ_GridQueryFilter::ByCentreDistance(QueryBox.GetCenter(), OptionalFilterDistance);
}

void URZ_GridQuerySubsystem::KeepAccepted(TArray<FRZ_GridQueryItem>& OutResults, const FRZ_GridQueryFilter& Filter)
{
    // The mode is chosen once outside the loop. For a filter that accepts everything, the array is
    // left as it is.
    switch (Filter.Mode)
    {
    case FRZ_GridQueryFilter::EMode::CentreDistance:
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::FilterByDistance");
        KeepInPlace(OutResults, [&Filter](const FRZ_GridQueryItem& Item) { return Filter.AcceptsByCentre(Item.BoundingBox); });
        break;
    }
    case FRZ_GridQueryFilter::EMode::BoxDistance:
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::FilterByAabbDistance");
        KeepInPlace(OutResults, [&Filter](const FRZ_GridQueryItem& Item) { return Filter.AcceptsByBox(Item.BoundingBox); });
        break;
    }
    default: break;
    }
}

// Appends to OutResults without clearing it, and entries already there must pass the filter too.
// With an invalid or unknown tag it returns before filtering, so the array stays unchanged.
void URZ_GridQuerySubsystem::QueryByTag(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, FGameplayTag GridTag,
                                        float OptionalFilterDistance, bool UseAABBFiltering)
{
    // The scope's name carries the tag; it is only formatted while the trace records scopes.
    std::string ScopeName;
    if (UE::Trace::CpuChannel.IsEnabled())
    {
        ScopeName = TCHAR_TO_UTF8(*FString::Printf(TEXT("URZ_GridQuerySubsystem::QueryByTag %s"), *GridTag.GetTagName().ToString()));
    }
    FCpuProfilerTrace::FEventScope Scope(ScopeName.c_str());
    if (!GridTag.IsValid()) return;
    const FRZ_GridQueryGrid* Grid = FindGrid(GridTag);
    if (!Grid) return;
    // The filter covers the whole array. Filtering the entries already there and then appending
    // only the candidates that pass gives the same array, in the same order, as appending every
    // candidate and filtering afterwards, without copying the rejected ones.
    const FRZ_GridQueryFilter Filter = MakeFilter(QueryBox, OptionalFilterDistance, UseAABBFiltering);
    // Counted before KeepAccepted shrinks the array, so that the hint reflects the unfiltered
    // size.
    const int32 EntriesBefore = OutResults.Num();
    KeepAccepted(OutResults, Filter);
    QuerySmallSmart(OutResults, *Grid, QueryBox, GridTag, Filter, EntriesBefore);
}

void URZ_GridQuerySubsystem::QueryByTags(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, const FGameplayTagContainer& GridTagsToQuery,
                                         float OptionalFilterDistance, bool UseAABBFiltering)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::QueryByTags");
    for (int32 Index = 0; Index < GridTagsToQuery.Num(); ++Index)
    {
        // Later passes test earlier results again with the same filter, which removes nothing
        // more. Tags are matched exactly here: asking for "A" does not include the grid of "A.B".
        QueryByTag(QueryBox, OutResults, GridTagsToQuery.GetByIndex(Index), OptionalFilterDistance, UseAABBFiltering);
    }
}

void URZ_GridQuerySubsystem::QueryAll(const FBox& QueryBox, TArray<FRZ_GridQueryItem>& OutResults, float OptionalFilterDistance,
                                      const FGameplayTagContainer& IgnoredGrids, bool UseAABBFiltering)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::QueryAll");
    // Summed as int64, since many hints together could exceed int32; the sum is clamped before
    // reserving.
    int64 Capacity = OutResults.Num();
    for (const TPair<FGameplayTag, int32>& Hint : QueryCapacityHints) Capacity += Hint.Value;
    OutResults.Reserve(static_cast<int32>(FMath::Min<int64>(Capacity, std::numeric_limits<int32>::max())));
    // A separate array per grid lets each hint measure that grid alone. Reset keeps the allocation
    // for the next grid.
    TArray<FRZ_GridQueryItem> GridResults;
    for (int32 Index = 0; Index < Grids.Num(); ++Index)
    {
        // A grid is skipped when its tag is an ignored tag or lies below one ("A.B" ignores "A.B"
        // and "A.B.C", not "A").
        const FGameplayTag& Tag = GridTags[Index];
        if (Tag.IsValid() && Tag.MatchesAny(IgnoredGrids)) continue;
        GridResults.Reset();
        // Nothing is filtered at this stage; one pass at the end covers the new items and the
        // entries the caller passed in.
        QuerySmallSmart(GridResults, Grids[Index], QueryBox, Tag, FRZ_GridQueryFilter::AcceptAll(), 0);
        OutResults.Append(GridResults);
    }
    KeepAccepted(OutResults, MakeFilter(QueryBox, OptionalFilterDistance, UseAABBFiltering));
}

void URZ_GridQuerySubsystem::QueryAllGetActors(const FBox& QueryBox, TArray<AActor*>& OutResults, float OptionalFilterDistance,
                                               const FGameplayTagContainer& IgnoredGrids)
{
    TArray<FRZ_GridQueryItem> Items;
    // The last argument selects centre distance, so a distance of 0 returns the items of all grids
    // not ignored that lie in the visited cells.
    QueryAll(QueryBox, Items, OptionalFilterDistance, IgnoredGrids, false);
    if (!Items.IsEmpty()) GetActorsFromItems(OutResults, Items);
}

void URZ_GridQuerySubsystem::QueryByTagGetActors(const FBox& QueryBox, TArray<AActor*>& OutResults, FGameplayTag GridTag,
                                                 float OptionalFilterDistance, bool UseAABBFiltering)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::QueryByTagGetActors");
    TArray<FRZ_GridQueryItem> Items;
    QueryByTag(QueryBox, Items, GridTag, OptionalFilterDistance, UseAABBFiltering);
    if (!Items.IsEmpty()) GetActorsFromItems(OutResults, Items);
}

void URZ_GridQuerySubsystem::QueryByTagGetStaticMeshComponent(const FBox& QueryBox, TArray<UStaticMeshComponent*>& OutResults,
                                                              FGameplayTag GridTag, float OptionalFilterDistance, bool UseAABBFiltering)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::QueryByTagGetStaticMesh");
    TArray<FRZ_GridQueryItem> Items;
    QueryByTag(QueryBox, Items, GridTag, OptionalFilterDistance, UseAABBFiltering);
    // Walks backwards, so meshes come out in the reverse of the item order. A mesh with several
    // matching instances is added once for each.
    for (int32 Index = Items.Num() - 1; Index >= 0; --Index)
    {
        const URZ_GridQueryManager* Manager = GetManager(Items[Index].ManagerID);
        // Only managers owned directly by a static mesh component count; one owned by the
        // surrounding actor is skipped.
        UStaticMeshComponent* Mesh = Manager ? Cast<UStaticMeshComponent>(Manager->GetOwner()) : nullptr;
        if (IsValid(Mesh) && !Mesh->IsBeingDestroyed()) OutResults.Add(Mesh);
    }
}

void URZ_GridQuerySubsystem::QueryByClassGetActors(const FBox& QueryBox, TArray<AActor*>& OutActors, const TArray<TSubclassOf<AActor>>& ClassesFilter,
                                                   FGameplayTag GridTag, float OptionalFilterDistance, bool UseAABBFiltering)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::QueryByClass");
    TArray<FRZ_GridQueryItem> Items;
    // Without a valid tag the search covers all grids, with none ignored.
    if (GridTag.IsValid())
    {
        QueryByTag(QueryBox, Items, GridTag, OptionalFilterDistance, UseAABBFiltering);
    }
    else
    {
        QueryAll(QueryBox, Items, OptionalFilterDistance, FGameplayTagContainer(), UseAABBFiltering);
    }
    if (!Items.IsEmpty()) FilterByClass(OutActors, Items, ClassesFilter);
}

void URZ_GridQuerySubsystem::FilterByClass(TArray<AActor*>& OutActors, const TArray<FRZ_GridQueryItem>& Items,
                                           const TArray<TSubclassOf<AActor>>& ClassesFilter) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::FilterByClass");
    if (OutActors.Max() < Items.Num()) OutActors.Reserve(Items.Num());
    for (int32 Index = Items.Num() - 1; Index >= 0; --Index)
    {
        const URZ_GridQueryManager* Manager = GetManager(Items[Index].ManagerID);
        AActor* Owner = Manager ? Cast<AActor>(Manager->GetOwner()) : nullptr;
        // Owners may have gone or begun destruction since their instances were added, so this is
        // checked at the time of the query.
        if (!IsValid(Owner) || Owner->IsActorBeingDestroyed()) continue;
        for (const TSubclassOf<AActor>& Class : ClassesFilter)
        {
            UClass* Wanted = Class.Get();
            // Compares the owner's actual class, not the one stored in the item. An empty
            // ClassesFilter therefore matches nothing.
            if (!IsLiveClass(Wanted) || !Owner->GetClass()->IsChildOf(Wanted)) continue;
            OutActors.Add(Owner);
            // Stops at the first match, so an owner fitting several wanted classes is still added
            // once per item.
            break;
        }
    }
}

void URZ_GridQuerySubsystem::GetActorsFromItems(TArray<AActor*>& OutActors, const TArray<FRZ_GridQueryItem>& Items) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::GetActorsFromItems");
    if (OutActors.Max() < Items.Num()) OutActors.Reserve(Items.Num());
    for (int32 Index = Items.Num() - 1; Index >= 0; --Index)
    {
        const FRZ_GridQueryItem& Item = Items[Index];
        const UClass* ClassType = Item.ClassType.Get();
        // Rejects an item early only if its class is known and is not an actor class. An unset
        // class passes, and the owner decides.
        if (IsLiveClass(ClassType) && !ClassType->IsChildOf(AActor::StaticClass())) continue;
        const URZ_GridQueryManager* Manager = GetManager(Item.ManagerID);
        if (!Manager) continue;
        OutActors.Add(Cast<AActor>(Manager->GetOwner()));
    }
}

void URZ_GridQuerySubsystem::FilterByDistance(UWorld* /*World*/, TArray<FRZ_GridQueryItem>& OutResults, const FVector& FromLocation,
                                              float FilterDistance)
{
    // A distance of zero or less leaves the array unchanged.
    KeepAccepted(OutResults, FRZ_GridQueryFilter::ByCentreDistance(FromLocation, FilterDistance));
}

void URZ_GridQuerySubsystem::FilterByAABBDistance(TArray<FRZ_GridQueryItem>& OutResults, const FBox& QueryBox, float FilterDistance)
{
    // Here 0 is a real limit: only boxes touching or overlapping a valid QueryBox remain.
    KeepAccepted(OutResults, FRZ_GridQueryFilter::ByBoxDistance(QueryBox, FilterDistance));
}

void URZ_GridQuerySubsystem::FilterByClassType(TArray<FRZ_GridQueryItem>& OutResults, UClass* InParentType)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::FilterByClassType");
    // An invalid parent class matches nothing, so the array is emptied rather than left
    // unfiltered.
    if (!IsLiveClass(InParentType))
    {
        OutResults.Reset();
        return;
    }
    // Items without a class (the one a component adds when it moves unregistered) never match.
    KeepInPlace(OutResults, [InParentType](const FRZ_GridQueryItem& Item) {
        const UClass* ClassType = Item.ClassType.Get();
        return ClassType && ClassType->IsChildOf(InParentType);
    });
}

// Keeps the items whose box reaches into an elliptical view cone with separate half angles for
// pitch and yaw. Each box is projected onto the camera axes; its sideways and vertical gaps are
// then compared with the cone's half width and half height at the box's farthest depth.
void URZ_GridQuerySubsystem::FilterByAnisotropicAngle(TArray<FRZ_GridQueryItem>& OutResults, const FVector& CameraLocation,
                                                      const FRotator& CameraRotation, float PitchHalfDeg, float YawHalfDeg)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_GridQuerySubsystem::FilterByAnisotropicAngle");
    // The negated form also catches NaN angles; no usable cone means an empty result.
    if (!(PitchHalfDeg > 0.0f && YawHalfDeg > 0.0f))
    {
        OutResults.Reset();
        return;
    }
    const float TanYaw = std::tan(YawHalfDeg * (static_cast<float>(UE_PI) / 180.0f));
    const float TanPitch = std::tan(PitchHalfDeg * (static_cast<float>(UE_PI) / 180.0f));
    // Half angles between 90 and 180 degrees have a negative tangent (120 gives about -1.73) and
    // describe no forward cone, so they are treated like an angle of 0.
    if (!(TanYaw > 0.0f && TanPitch > 0.0f))
    {
        OutResults.Reset();
        return;
    }
    const FQuat Rotation = CameraRotation.Quaternion();
    const FVector Forward = Rotation.GetAxisX();
    const FVector Right = Rotation.GetAxisY();
    const FVector Up = Rotation.GetAxisZ();
    // The reach of a box's half size along an axis.
    const auto Reach = [](const FVector& Axis, const FVector& Half) {
        // For axis (0.6, 0.8, 0) and half size (100, 50, 20) the reach is 60 + 40 + 0 = 100. The
        // absolute values pick the corner lying farthest along the axis.
        return static_cast<float>(std::abs(Axis.X) * Half.X + std::abs(Axis.Y) * Half.Y + std::abs(Axis.Z) * Half.Z);
    };
    // The debug shapes go to the game world; they never change the result.
    const bool bDrawAll = RZ_GridQueryCVars::AnisoPerItemAll.GetValueOnGameThread() == 1;
    const bool bDrawAccepted = RZ_GridQueryCVars::AnisoPerItemAccepted.GetValueOnGameThread() == 1;
    const bool bDrawRejected = RZ_GridQueryCVars::AnisoPerItemRejected.GetValueOnGameThread() == 1;
    const bool bDrawCone = RZ_GridQueryCVars::AnisoShow.GetValueOnGameThread() != 0;
    // The world is looked up only if a switch is on; a null DebugWorld turns off all drawing
    // below.
    const UWorld* DebugWorld = (bDrawCone || bDrawAll || bDrawAccepted || bDrawRejected) && GEngine ? GEngine->GetCurrentPlayWorld() : nullptr;
    if (DebugWorld && bDrawCone) DrawAnisotropicCone(DebugWorld, CameraLocation, Forward, Right, Up, TanYaw, TanPitch);
    const bool bDrawItems = DebugWorld && (bDrawAll || bDrawAccepted || bDrawRejected);
    // KeepInPlace calls this once per item, so each box is tested and drawn at most once.
    KeepInPlace(OutResults, [&](const FRZ_GridQueryItem& Item) {
        const FVector Half = Item.BoundingBox.GetExtent();
        const FVector Offset = Item.BoundingBox.GetCenter() - CameraLocation;
        const float Along = static_cast<float>(FVector::DotProduct(Offset, Forward));
        const float Side = static_cast<float>(FVector::DotProduct(Offset, Right));
        const float Height = static_cast<float>(FVector::DotProduct(Offset, Up));
        // The depth of the box's farthest point along the view; the box is behind the camera at 0.
        const float Depth = Reach(Forward, Half) + Along;
        // The nearest sideways and vertical reach of the box, scaled to the cone at that depth.
        const float SideGap = FMath::Max(0.0f, std::abs(Side) - Reach(Right, Half));
        // The gap is 0 when the box extends across the camera's horizontal plane, just as SideGap
        // is when it extends across the vertical one.
        const float HeightGap = FMath::Max(0.0f, std::abs(Height) - Reach(Up, Half));
        bool bKeep = false;
        // Guards the divisions below, and drops boxes lying entirely behind the camera.
        if (Depth > 0.0f)
        {
            const float Horizontal = SideGap / (Depth * TanYaw);
            const float Vertical = HeightGap / (Depth * TanPitch);
            // Ellipse test: at depth 1000 with both tangents 1, gaps of 800 and 500 give 0.64 +
            // 0.25 = 0.89 and pass, while 800 and 700 give 1.13 and fail. Farthest depth and
            // nearest gaps need not belong to the same point of the box, so the test leans towards
            // keeping.
            bKeep = Horizontal * Horizontal + Vertical * Vertical <= 1.0f;
        }
        // The switch for all items overrides the other two, which select by outcome.
        if (bDrawItems && (bDrawAll || (bKeep ? bDrawAccepted : bDrawRejected)))
        {
            // The box and the point the test measured: its nearest sideways reach at its farthest depth.
            const FColor Color = bKeep ? FColor::Green : FColor::Red;
            // The gaps are absolute sizes, so the sign of Side and Height is put back to place the
            // point on the box's side of the axis.
            const FVector TestPoint = CameraLocation + Forward * Depth + Right * (Side < 0.0f ? -SideGap : SideGap) +
                                      Up * (Height < 0.0f ? -HeightGap : HeightGap);
            DrawDebugBox(DebugWorld, Item.BoundingBox.GetCenter(), Half, Color);
            DrawDebugPoint(DebugWorld, TestPoint, 8.0f, Color);
        }
        return bKeep;
    });
}
