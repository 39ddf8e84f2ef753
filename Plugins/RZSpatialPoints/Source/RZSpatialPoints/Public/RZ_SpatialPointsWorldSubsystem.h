#pragma once

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "GameplayTagContainer.h"
#include "Math/Box.h"
#include "GameFramework/Actor.h"
#include "Subsystems/WorldSubsystem.h"

// A tagged box in the world: a place where something may be put.
struct FRZ_SpatialPoint
{
    DECLARE_STRUCT(FRZ_SpatialPoint)

    FBox Bounds = FBox(ForceInit);
    FGameplayTagContainer Tags;
};

// Names one added spatial point; ids are never reused during a program run.
struct FRZ_SpatialPointHandle
{
    DECLARE_STRUCT(FRZ_SpatialPointHandle)

    int32 Id = -1;
};

// The world's tagged spatial points, by id, indexed in a one-level grid of the horizontal plane so
// that area queries visit only the cells around the area; each cell keeps its points' plane extents
// in a plain array, so a query reads the stored points it returns and no others. Points are local to the machine's world
// (nothing replicates). Game thread only.
class URZ_SpatialPointsWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_SpatialPointsWorldSubsystem, UWorldSubsystem)

public:
    URZ_SpatialPointsWorldSubsystem() = default;

    // The subsystem of the object's world; null for a null object or one without a world.
    static URZ_SpatialPointsWorldSubsystem* Get(const UObject* WorldContextObject);

    void Initialize(FSubsystemCollectionBase& Collection) override;
    // In valid game worlds that are not being torn down.
    bool ShouldCreateSubsystem(UObject* Outer) const override;

    // Stores the point under the next id of the process-wide counter and returns its handle.
    FRZ_SpatialPointHandle AddSpatialPoint(const FBox& Bounds, const FGameplayTagContainer& Tags);
    // Unknown handles are ignored.
    void RemoveSpatialPoint(const FRZ_SpatialPointHandle& NodeHandle);

    // Copies of the points whose boxes overlap QueryBounds in X and Y (touching counts; Z is not
    // compared), in the grid's order. The array is emptied first.
    void QuerySpatialPoints(const FBox& QueryBounds, TArray<FRZ_SpatialPoint>& OutHandles) const;
    // As QuerySpatialPoints, keeping the points whose tags hold every required tag (a point tag
    // below a required one matches it).
    void QuerySpatialPointWithTags(const FBox& QueryBounds, const FGameplayTagContainer& RequiredTags, TArray<FRZ_SpatialPoint>& OutPoints) const;
    // Copies of the points whose boxes lie within Radius of Location, measured in 3D.
    void QuerySpatialPointsInRadius(const FVector& Location, float Radius, TArray<FRZ_SpatialPoint>& OutPoints) const;

    int32 Num() const { return Slots.Num(); }
    // Whether the point is filed in the spill list (wider than one cell) rather than in a cell.
    bool IsInSpillList(const FRZ_SpatialPointHandle& Handle) const;

    float GridCellSize = 500.0f;

private:
    // A stored point; the points are kept densely, in no particular order.
    struct FPointSlot
    {
        int32 Id = -1;
        FRZ_SpatialPoint Point;
    };
    // A point's entry in its cell or in the spill list: its extent in the plane beside its slot, so that
    // a query tests the entries of a cell without touching the points it does not keep.
    struct FCellEntry
    {
        double MinX = 0.0;
        double MinY = 0.0;
        double MaxX = 0.0;
        double MaxY = 0.0;
        int32 Slot = INDEX_NONE;
    };
    struct FGridCell
    {
        int32 X = 0;
        int32 Y = 0;
        bool bSpill = false;
    };
    struct FCellKey
    {
        int32 X = 0;
        int32 Y = 0;
        friend bool operator==(const FCellKey& A, const FCellKey& B) { return A.X == B.X && A.Y == B.Y; }
        friend uint32 GetTypeHash(const FCellKey& Key) { return HashCombine(GetTypeHash(Key.X), GetTypeHash(Key.Y)); }
    };

    FGridCell PlaceInGrid(const FBox& Bounds) const;
    // The entry list a point with these bounds is filed in (its cell's block or the spill list); null
    // when its block has none.
    TArray<FCellEntry>* EntriesFor(const FBox& Bounds);
    // Visits, in the grid's order, the entries filed in every cell a point overlapping Bounds in X and Y
    // can be filed in (by the blocks holding those cells), then the entries of the spill list, for
    // those whose extent overlaps Bounds in X and Y.
    template <typename FVisitor>
    void ForEachOverlappingEntry(const FBox& Bounds, FVisitor&& Visit) const;

    TArray<FPointSlot> Slots;
    TMap<int32, int32> SlotById;
    // The grid: the entries of the one level's cells, kept together by blocks of BlockCells x BlockCells
    // cells (a query looks up a block rather than each of its cells), and the points wider than a cell,
    // which every query scans.
    static constexpr int32 BlockShift = 3;
    TMap<FCellKey, TArray<FCellEntry>> GridBlocks;
    TArray<FCellEntry> SpillList;
    double InverseCellSize = 1.0 / 500.0;
};

// A spatial point placed in a level: registers its box's world bounds with PointTags when play
// begins. The handle is not kept: the point stays until the world ends, with the bounds it was
// registered with, even when the actor moves or is destroyed.
class ARZ_SpatialPointActor : public AActor
{
    DECLARE_CLASS(ARZ_SpatialPointActor, AActor)

public:
    ARZ_SpatialPointActor();

    void BeginPlay() override;

    FGameplayTagContainer PointTags;
    TObjectPtr<class UBoxComponent> BoxComponent;
};
