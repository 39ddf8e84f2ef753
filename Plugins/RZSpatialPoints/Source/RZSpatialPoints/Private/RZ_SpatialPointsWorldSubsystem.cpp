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
    return static_cast<int32>(FMath::Clamp(Floored, -2147483648.0, 2147483647.0));
}

bool OverlapsXY(const FBox& Point, const FBox& Query)
{
    return Point.Min.X <= Query.Max.X && Point.Max.X >= Query.Min.X && Point.Min.Y <= Query.Max.Y && Point.Max.Y >= Query.Min.Y;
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
    GridCells.Reset();
    SpillList.Reset();
    InverseCellSize = 1.0 / static_cast<double>(GridCellSize);
}

bool URZ_SpatialPointsWorldSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return Super::ShouldCreateSubsystem(Outer) && IsValid(World) && !World->IsTearingDown();
}

URZ_SpatialPointsWorldSubsystem::FGridCell URZ_SpatialPointsWorldSubsystem::PlaceInGrid(const FBox& Bounds) const
{
    const double Side = FMath::Max(Bounds.Max.X - Bounds.Min.X, Bounds.Max.Y - Bounds.Min.Y);
    // At most one cell wide: filed in the cell of its centre; wider (or unmeasurable) boxes spill.
    const double Cells = std::ceil(Side * InverseCellSize);
    if (!(Cells < 2.0)) return FGridCell{0, 0, true};
    const FVector Centre = (Bounds.Min + Bounds.Max) * 0.5;
    return FGridCell{SpatialCellIndex(Centre.X * InverseCellSize), SpatialCellIndex(Centre.Y * InverseCellSize), false};
}

void URZ_SpatialPointsWorldSubsystem::GatherCandidates(const FBox& Bounds, TArray<int32>& OutIds) const
{
    // A level-0 point reaches at most half a cell beyond its centre's cell.
    const int64 MinX = SpatialCellIndex(Bounds.Min.X * InverseCellSize - 0.5);
    const int64 MaxX = SpatialCellIndex(Bounds.Max.X * InverseCellSize + 0.5);
    const int64 MinY = SpatialCellIndex(Bounds.Min.Y * InverseCellSize - 0.5);
    const int64 MaxY = SpatialCellIndex(Bounds.Max.Y * InverseCellSize + 0.5);
    const double Span = (static_cast<double>(MaxX - MinX) + 1.0) * (static_cast<double>(MaxY - MinY) + 1.0);
    if (Span > static_cast<double>(GridCells.Num()))
    {
        // A wide query over a sparse grid: walk the filled cells instead of the range.
        for (const auto& Cell : GridCells)
        {
            if (Cell.Key.X >= MinX && Cell.Key.X <= MaxX && Cell.Key.Y >= MinY && Cell.Key.Y <= MaxY) OutIds.Append(Cell.Value);
        }
    }
    else
    {
        for (int64 X = MinX; X <= MaxX; ++X)
        {
            for (int64 Y = MinY; Y <= MaxY; ++Y)
            {
                if (const TArray<int32>* Cell = GridCells.Find(FCellKey{static_cast<int32>(X), static_cast<int32>(Y)})) OutIds.Append(*Cell);
            }
        }
    }
    OutIds.Append(SpillList);
}

FRZ_SpatialPointHandle URZ_SpatialPointsWorldSubsystem::AddSpatialPoint(const FBox& Bounds, const FGameplayTagContainer& Tags)
{
    const int32 Id = GNextSpatialPointId++;
    SpatialPoints.Add(Id, FRZ_SpatialPoint{Bounds, Tags});
    const FGridCell Cell = PlaceInGrid(Bounds);
    if (Cell.bSpill)
        SpillList.Add(Id);
    else
        GridCells.FindOrAdd(FCellKey{Cell.X, Cell.Y}).Add(Id);
    FRZ_SpatialPointHandle Handle;
    Handle.Id = Id;
    return Handle;
}

void URZ_SpatialPointsWorldSubsystem::RemoveSpatialPoint(const FRZ_SpatialPointHandle& NodeHandle)
{
    const FRZ_SpatialPoint* Point = SpatialPoints.Find(NodeHandle.Id);
    if (!Point) return;
    const FGridCell Cell = PlaceInGrid(Point->Bounds);
    SpatialPoints.Remove(NodeHandle.Id);
    if (Cell.bSpill)
    {
        SpillList.RemoveSingle(NodeHandle.Id);
        return;
    }
    const FCellKey Key{Cell.X, Cell.Y};
    if (TArray<int32>* Ids = GridCells.Find(Key))
    {
        Ids->RemoveSingle(NodeHandle.Id);
        if (Ids->IsEmpty()) GridCells.Remove(Key);
    }
}

void URZ_SpatialPointsWorldSubsystem::QuerySpatialPoints(const FBox& QueryBounds, TArray<FRZ_SpatialPoint>& OutHandles) const
{
    TArray<int32> Candidates;
    GatherCandidates(QueryBounds, Candidates);
    OutHandles.Reset();
    for (const int32 Id : Candidates)
    {
        const FRZ_SpatialPoint* Point = SpatialPoints.Find(Id);
        if (Point && OverlapsXY(Point->Bounds, QueryBounds)) OutHandles.Add(*Point);
    }
}

void URZ_SpatialPointsWorldSubsystem::QuerySpatialPointWithTags(const FBox& QueryBounds, const FGameplayTagContainer& RequiredTags,
                                                                TArray<FRZ_SpatialPoint>& OutPoints) const
{
    QuerySpatialPoints(QueryBounds, OutPoints);
    if (RequiredTags.IsEmpty()) return;
    OutPoints.RemoveAll([&RequiredTags](const FRZ_SpatialPoint& Point) { return !Point.Tags.HasAll(RequiredTags); });
}

void URZ_SpatialPointsWorldSubsystem::QuerySpatialPointsInRadius(const FVector& Location, float Radius, TArray<FRZ_SpatialPoint>& OutPoints) const
{
    const FVector Reach(Radius, Radius, Radius);
    const FBox Cube(Location - Reach, Location + Reach);
    TArray<int32> Candidates;
    GatherCandidates(Cube, Candidates);
    const float RadiusSquared = Radius * Radius;
    OutPoints.Reset();
    for (const int32 Id : Candidates)
    {
        const FRZ_SpatialPoint* Point = SpatialPoints.Find(Id);
        if (Point && Point->Bounds.ComputeSquaredDistanceToPoint(Location) <= RadiusSquared) OutPoints.Add(*Point);
    }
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
    if (!Subsystem || !BoxComponent) return;
    RegisteredPoint = Subsystem->AddSpatialPoint(BoxComponent->CalcBounds(BoxComponent->GetComponentTransform()), PointTags);
}

void ARZ_SpatialPointActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (RegisteredPoint.Id >= 0)
    {
        // Without a subsystem the world is going and takes its points with it.
        if (URZ_SpatialPointsWorldSubsystem* Subsystem = URZ_SpatialPointsWorldSubsystem::Get(this)) Subsystem->RemoveSpatialPoint(RegisteredPoint);
        RegisteredPoint = FRZ_SpatialPointHandle();
    }
    Super::EndPlay(EndPlayReason);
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
