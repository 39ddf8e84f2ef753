/*
 * Answers navigation queries by forwarding them to the tile grid that belongs to the querying
 * agent. Each query first turns the querier into a generation asset, and without one it fails
 * before any grid work. Random point search builds on the other two queries: a sampled candidate
 * is projected onto walkable ground, then kept only if a path from the origin reaches it.
 */
#include "Navigation/TarnwickGridNavigationData.h"

#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "Navigation/PathPlanTypes.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Navigation/TarnwickTile.h"
#include "Math/UnrealMathUtility.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(ATarnwickGridNavigationData);

UNavGenerationDataAsset* ATarnwickGridNavigationData::FindAgentData(const AActor* Querier)
{
    // A controller stands in for its pawn; one without a pawn leaves Querier null, so the result
    // is null.
    if (const auto* Controller = Cast<AController>(Querier)) Querier = Controller->GetPawn();
    return Querier ? UTarnwickNavigationFunctionLibrary::GetNavGridAgent(Querier) : nullptr;
}

FNavPathSharedPtr ATarnwickGridNavigationData::FindPath(const FVector& Start, const FVector& End, UClass* /*FilterClass*/, const AActor* Querier) const
{
    const UNavGenerationDataAsset* Asset = FindAgentData(Querier);
    if (!Asset) return nullptr;
    EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;
    const FPathPlan Plan = UTarnwickNavigationFunctionLibrary::TryFindPath(this, Start, End, Asset, nullptr, &GridResult);
    // Already being at the goal counts as success, so callers get a two-point path instead of
    // null.
    if (GridResult == EPathPlanRequestResult::Success_AlreadyAtGoal) return MakeShared<FNavigationPath>(TArray<FVector>{Start, End});
    if (GridResult != EPathPlanRequestResult::Success_PathFound || Plan.TilePath.Points.IsEmpty()) return nullptr;
    TArray<FVector> Points;
    Points.Reserve(Plan.TilePath.Points.Num() + 1);
    Points.Add(Start);
    for (const FTilePathPoint& Point : Plan.TilePath.Points) Points.Add(Point.Location);
    return MakeShared<FNavigationPath>(Points);
}

bool ATarnwickGridNavigationData::ProjectPoint(const FVector& Point, FVector& OutLocation, const FVector& Extent, UClass* /*FilterClass*/,
                                               const AActor* Querier) const
{
    const UNavGenerationDataAsset* Asset = FindAgentData(Querier);
    const URZ_WorldGridController* Grid = Asset ? UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, this) : nullptr;
    if (!Grid) return false;
    const FTarnwickTile Own = UTileFunctionLibrary::GetTileByWorld(Point, Grid->GetNavGenerationData().TileSize);
    TOptional<FVector> Walkable = Grid->FindWalkableLocationOnTile(Own, Point);
    // The tile under the point is tried first; the wider search runs only when that tile yields
    // nothing.
    if (!Walkable) Walkable = Grid->FindClosestWalkableLocation(Point);
    if (!Walkable) return false;
    const FVector Offset = *Walkable - Point;
    // Extent acts as a half-size per axis: with Extent.X of 80, an X offset of 80 passes and 81
    // fails. OutLocation stays untouched on failure.
    if (std::abs(Offset.X) > Extent.X || std::abs(Offset.Y) > Extent.Y || std::abs(Offset.Z) > Extent.Z) return false;
    OutLocation = *Walkable;
    return true;
}

bool ATarnwickGridNavigationData::GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FVector& OutLocation, UClass* FilterClass,
                                                                  const AActor* Querier) const
{
    if (Radius < 0.0f) return false;
    const FVector Extent(2.0 * AgentRadius, 2.0 * AgentRadius, 4.0 * AgentHeight);
    for (int32 Try = 0; Try < MaxRandomTries; ++Try)
    {
        const double Angle = FMath::FRandRange(0.0, 2.0 * UE_PI);
        // The square root spreads samples evenly over the disc: a random value of 0.25 gives half
        // the radius, so a quarter of samples fall in the inner quarter of the area.
        const double Distance = Radius * std::sqrt(FMath::FRand());
        const FVector Candidate = Origin + FVector(std::cos(Angle) * Distance, std::sin(Angle) * Distance, 0.0);
        FVector Projected;
        if (!ProjectPoint(Candidate, Projected, Extent, FilterClass, Querier)) continue;
        // Projection can push a candidate beyond the circle, so the radius is checked again,
        // ignoring height.
        if (FVector::DistSquared2D(Projected, Origin) > static_cast<double>(Radius) * Radius) continue;
        if (!FindPath(Origin, Projected, FilterClass, Querier)) continue;
        OutLocation = Projected;
        return true;
    }
    return false;
}
