/*
 * Stores tagged boxes densely in Slots and finds them again by area, by tags or by distance. Each
 * box has one entry, either in a block of grid cells chosen from its centre or in the spill list
 * when it is too wide for a cell. Adding and removing both compute that place from the bounds, so
 * bounds and cell size must not change while a point is filed. The queries share one walk over the
 * entries and differ only in the test applied to each visited slot. The actor at the end adds its
 * own box when play begins.
 */
#include "RZ_SpatialPointsWorldSubsystem.h"

#include "Components/BoxComponent.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

namespace
{
// Ids run on across every world of the program run.
int32 GNextSpatialPointId = 0;

// The cell coordinate of a value, held to the int32 range (NaN as 0).
int32 SpatialCellIndex(double Value)
{
    const double Floored = std::floor(Value);
    if (std::isnan(Floored)) return 0;
    // Converting a double outside the int32 range is undefined in C++, so the value is clamped
    // first; NaN has to be gone by then, since it has no place in the range.
    return static_cast<int32>(FMath::Clamp(Floored, -2147483648.0, 2147483647.0));
}

}

URZ_SpatialPointsWorldSubsystem* URZ_SpatialPointsWorldSubsystem::Get(const UObject* WorldContextObject)
{
    if (!IsValid(WorldContextObject)) return nullptr;
    return UWorld::GetSubsystem<URZ_SpatialPointsWorldSubsystem>(WorldContextObject->GetWorld());
}

void URZ_SpatialPointsWorldSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    GridBlocks.Reset();
    SpillList.Reset();
    // PlaceInGrid and the queries use this inverse, not GridCellSize, so a change to GridCellSize
    // after this point has no effect on where points are filed.
    InverseCellSize = 1.0 / static_cast<double>(GridCellSize);
}

bool URZ_SpatialPointsWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return Super::ShouldCreateSubsystem(Outer) && IsValid(World) && !World->IsTearingDown();
}

// Depends on nothing but the bounds and the cell size, which lets removal find an entry without
// storing its cell. With 500 unit cells a side of 400 gives ceil(0.8) = 1 and is filed by centre,
// while 600 gives ceil(1.2) = 2 and spills.
URZ_SpatialPointsWorldSubsystem::FGridCell URZ_SpatialPointsWorldSubsystem::PlaceInGrid(const FBox& Bounds) const
{
    const double Side = FMath::Max(Bounds.Max.X - Bounds.Min.X, Bounds.Max.Y - Bounds.Min.Y);
    // At most one cell wide: filed in the cell of its centre; wider (or unmeasurable) boxes spill.
    const double Cells = std::ceil(Side * InverseCellSize);
    // Written as a negated comparison so that a NaN count also goes to the spill list.
    if (!(Cells < 2.0)) return FGridCell{0, 0, true};
    const FVector Centre = (Bounds.Min + Bounds.Max) * 0.5;
    return FGridCell{SpatialCellIndex(Centre.X * InverseCellSize), SpatialCellIndex(Centre.Y * InverseCellSize), false};
}

TArray<URZ_SpatialPointsWorldSubsystem::FCellEntry>* URZ_SpatialPointsWorldSubsystem::EntriesFor(const FBox& Bounds)
{
    const FGridCell Cell = PlaceInGrid(Bounds);
    // The shift groups eight cells per axis and rounds down, so cells 0 to 7 share block 0 and
    // cells -8 to -1 share block -1.
    return Cell.bSpill ? &SpillList : GridBlocks.Find(FCellKey{Cell.X >> BlockShift, Cell.Y >> BlockShift});
}

// Each point has one entry in one list, so no slot is visited twice. Visit must not add or remove
// points, because the lists are being iterated.
template <typename FVisitor>
void URZ_SpatialPointsWorldSubsystem::ForEachOverlappingEntry(const FBox& Bounds, FVisitor&& Visit) const
{
    auto VisitEntries = [&Bounds, &Visit](const TArray<FCellEntry>& Entries) {
        for (const FCellEntry& Entry : Entries)
        {
            // Touching edges count as overlap.
            if (Entry.MinX <= Bounds.Max.X && Entry.MaxX >= Bounds.Min.X && Entry.MinY <= Bounds.Max.Y && Entry.MaxY >= Bounds.Min.Y) Visit(Entry.Slot);
        }
    };
    // A level-0 point reaches at most half a cell beyond its centre's cell.
    const int64 MinX = SpatialCellIndex(Bounds.Min.X * InverseCellSize - 0.5) >> BlockShift;
    // For a query from X 200 to 300 the lower edge gives floor(-0.1) = -1 and the upper floor(1.1)
    // = 1, so blocks -1 and 0 are searched.
    const int64 MaxX = SpatialCellIndex(Bounds.Max.X * InverseCellSize + 0.5) >> BlockShift;
    const int64 MinY = SpatialCellIndex(Bounds.Min.Y * InverseCellSize - 0.5) >> BlockShift;
    const int64 MaxY = SpatialCellIndex(Bounds.Max.Y * InverseCellSize + 0.5) >> BlockShift;
    // The number of blocks in the range. A query from -1e7 to 1e7 covers blocks -2501 to 2500 on
    // each axis, about 25 million lookups, so a handful of filled blocks is walked instead. The
    // two ways can visit the same blocks in a different order.
    const double Span = (static_cast<double>(MaxX - MinX) + 1.0) * (static_cast<double>(MaxY - MinY) + 1.0);
    if (Span > static_cast<double>(GridBlocks.Num()))
    {
        // A wide query over a sparse grid: walk the filled blocks instead of the range.
        for (const auto& Block : GridBlocks)
        {
            if (Block.Key.X >= MinX && Block.Key.X <= MaxX && Block.Key.Y >= MinY && Block.Key.Y <= MaxY) VisitEntries(Block.Value);
        }
    }
    else
    {
        for (int64 X = MinX; X <= MaxX; ++X)
        {
            for (int64 Y = MinY; Y <= MaxY; ++Y)
            {
                if (const TArray<FCellEntry>* Block = GridBlocks.Find(FCellKey{static_cast<int32>(X), static_cast<int32>(Y)})) VisitEntries(*Block);
            }
        }
    }
    VisitEntries(SpillList);
}

// The same box may be added more than once; each call makes a point of its own.
FRZ_SpatialPointHandle URZ_SpatialPointsWorldSubsystem::AddSpatialPoint(const FBox& Bounds, const FGameplayTagContainer& Tags)
{
    const int32 Id = GNextSpatialPointId++;
    const int32 Slot = Slots.Add(FPointSlot{Id, FRZ_SpatialPoint{Bounds, Tags}});
    SlotById.Add(Id, Slot);
    const FCellEntry Entry{Bounds.Min.X, Bounds.Min.Y, Bounds.Max.X, Bounds.Max.Y, Slot};
    const FGridCell Cell = PlaceInGrid(Bounds);
    if (Cell.bSpill)
        SpillList.Add(Entry);
    else
        GridBlocks.FindOrAdd(FCellKey{Cell.X >> BlockShift, Cell.Y >> BlockShift}).Add(Entry);
    FRZ_SpatialPointHandle Handle;
    Handle.Id = Id;
    return Handle;
}

void URZ_SpatialPointsWorldSubsystem::RemoveSpatialPoint(const FRZ_SpatialPointHandle& NodeHandle)
{
    int32 Slot = INDEX_NONE;
    if (!SlotById.RemoveAndCopyValue(NodeHandle.Id, Slot)) return;
    const FBox Bounds = Slots[Slot].Point.Bounds;
    if (TArray<FCellEntry>* Entries = EntriesFor(Bounds))
    {
        // Keeps the order of the others.
        const int32 At = Entries->IndexOfByPredicate([Slot](const FCellEntry& Entry) { return Entry.Slot == Slot; });
        if (At != INDEX_NONE) Entries->RemoveAt(At);
        const FGridCell Cell = PlaceInGrid(Bounds);
        // Empty blocks are dropped, so the number of blocks keeps measuring how sparse the grid is
        // when a query picks its way of walking.
        if (!Cell.bSpill && Entries->IsEmpty()) GridBlocks.Remove(FCellKey{Cell.X >> BlockShift, Cell.Y >> BlockShift});
    }
    // The last point fills the hole; its entry follows it.
    const int32 Last = Slots.Num() - 1;
    // Slots stays dense: with four points, removing slot 1 moves slot 3 into it, points that id at
    // 1 and rewrites the 3 in its entry to 1. The removed point's entry must already be gone, or
    // two entries would carry slot 1.
    if (Slot != Last)
    {
        Slots[Slot] = MoveTemp(Slots[Last]);
        SlotById[Slots[Slot].Id] = Slot;
        if (TArray<FCellEntry>* Entries = EntriesFor(Slots[Slot].Point.Bounds))
        {
            for (FCellEntry& Entry : *Entries)
            {
                if (Entry.Slot == Last) Entry.Slot = Slot;
            }
        }
    }
    Slots.RemoveAt(Last);
}

bool URZ_SpatialPointsWorldSubsystem::IsInSpillList(const FRZ_SpatialPointHandle& Handle) const
{
    const int32* Slot = SlotById.Find(Handle.Id);
    return Slot && SpillList.ContainsByPredicate([Slot](const FCellEntry& Entry) { return Entry.Slot == *Slot; });
}

void URZ_SpatialPointsWorldSubsystem::QuerySpatialPoints(const FBox& QueryBounds, TArray<FRZ_SpatialPoint>& OutHandles) const
{
    OutHandles.Reset();
    ForEachOverlappingEntry(QueryBounds, [&](int32 Slot) { OutHandles.Add(Slots[Slot].Point); });
}

void URZ_SpatialPointsWorldSubsystem::QuerySpatialPointWithTags(const FBox& QueryBounds, const FGameplayTagContainer& RequiredTags,
                                                                TArray<FRZ_SpatialPoint>& OutPoints) const
{
    // The box query with the points lacking a required tag left out as they are met: the same points
    // in the same order, without copying the ones that would be dropped.
    OutPoints.Reset();
    const bool bAnyTags = RequiredTags.IsEmpty();
    ForEachOverlappingEntry(QueryBounds, [&](int32 Slot) {
        const FRZ_SpatialPoint& Point = Slots[Slot].Point;
        if (bAnyTags || Point.Tags.HasAll(RequiredTags)) OutPoints.Add(Point);
    });
}

// The cube gathers candidates by their X and Y extent, and the exact distance to the box, which is
// zero for a location inside it, decides. A box exactly Radius away is kept.
void URZ_SpatialPointsWorldSubsystem::QuerySpatialPointsInRadius(const FVector& Location, float Radius, TArray<FRZ_SpatialPoint>& OutPoints) const
{
    // A box within the radius in 3D overlaps the cube around the location in the plane.
    const FVector Reach(Radius, Radius, Radius);
    const FBox Cube(Location - Reach, Location + Reach);
    const float RadiusSquared = Radius * Radius;
    OutPoints.Reset();
    ForEachOverlappingEntry(Cube, [&](int32 Slot) {
        const FRZ_SpatialPoint& Point = Slots[Slot].Point;
        if (Point.Bounds.ComputeSquaredDistanceToPoint(Location) <= RadiusSquared) OutPoints.Add(Point);
    });
}

ARZ_SpatialPointActor::ARZ_SpatialPointActor()
{
    BoxComponent = CreateDefaultSubobject<UBoxComponent>(TEXT("BoxComponent"));
    RootComponent = BoxComponent.Get();
}

void ARZ_SpatialPointActor::BeginPlay()
{
    Super::BeginPlay();
    URZ_SpatialPointsWorldSubsystem* Subsystem = URZ_SpatialPointsWorldSubsystem::Get(this);
    // A world without the subsystem leaves the actor unregistered; nothing here retries later.
    if (!Subsystem || !BoxComponent) return;
    Subsystem->AddSpatialPoint(BoxComponent->CalcBounds(BoxComponent->GetComponentTransform()), PointTags);
}

IMPLEMENT_STRUCT(FRZ_SpatialPoint);
IMPLEMENT_STRUCT(FRZ_SpatialPointHandle);

IMPLEMENT_CLASS(URZ_SpatialPointsWorldSubsystem)
    .Function("AddSpatialPoint", &ThisClass::AddSpatialPoint, FUNC_BlueprintCallable, {"Bounds", "Tags"})
    .Function("RemoveSpatialPoint", &ThisClass::RemoveSpatialPoint, FUNC_BlueprintCallable, {"NodeHandle"})
    .Function("QuerySpatialPoints", &ThisClass::QuerySpatialPoints, FUNC_BlueprintCallable | FUNC_Const, {"QueryBounds", "OutHandles"})
    .Function("QuerySpatialPointWithTags", &ThisClass::QuerySpatialPointWithTags, FUNC_BlueprintCallable | FUNC_Const,
              {"QueryBounds", "RequiredTags", "OutPoints"});

IMPLEMENT_CLASS(ARZ_SpatialPointActor)
    .Property("PointTags", &ThisClass::PointTags, CPF_Edit)
    .Property("BoxComponent", &ThisClass::BoxComponent, CPF_None);
