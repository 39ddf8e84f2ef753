/*
 * Offers Blueprint-callable navigation queries: a random reachable point, projection onto the
 * navmesh and a synchronous path test. The two point queries take their navigation data from the
 * controller, while the path test starts from the world's default data and may replace it to suit
 * the context actor. Each reports failure through its return value.
 */
#include "AISystem/RZ_NavigationFunctionLibrary.h"

#include "AI/NavigationData.h"
#include "AI/NavigationSystem.h"
#include "AIController.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
// An invalid controller, a world without a navigation system and an agent without navigation data
// all give null, so callers need just one check.
const ANavigationData* NavDataOfController(const AAIController* Controller)
{
    const UNavigationSystemV1* NavSys = IsValid(Controller) ? UNavigationSystemV1::GetCurrent(Controller->GetWorld()) : nullptr;
    return NavSys ? NavSys->GetNavDataForActor(*Controller) : nullptr;
}

UWorld* WorldOf(const UObject* Object)
{
    return IsValid(Object) ? Object->GetWorld() : nullptr;
}
}

bool URZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius(AAIController* InController, const FVector& Origin, FVector& RandomLocation,
                                                                    float Radius, UClass* FilterClass)
{
    // The output starts as the origin and changes only on full success, so a caller that ignores
    // the result still gets a defined point.
    RandomLocation = Origin;
    const ANavigationData* NavData = NavDataOfController(InController);
    if (!NavData) return false;
    // The search box grows with the agent: a radius of 35 and a height of 180 give extents of 70,
    // 70 and 720. The larger vertical reach helps an origin well above the floor find the navmesh.
    const FVector Extent(2.0 * NavData->AgentRadius, 2.0 * NavData->AgentRadius, 4.0 * NavData->AgentHeight);
    FVector Projected;
    if (!NavData->ProjectPoint(Origin, Projected, Extent, FilterClass, InController)) return false;
    FVector Found;
    // The search starts from the projected point, because reachability is measured from a place on
    // the navmesh and the raw origin may lie off it.
    if (!NavData->GetRandomReachablePointInRadius(Projected, Radius, Found, FilterClass, InController)) return false;
    RandomLocation = Found;
    return true;
}

bool URZ_NavigationFunctionLibrary::ProjectPointToNavigation(AAIController* InController, const FVector& Point, FVector& ProjectedLocation,
                                                             UClass* FilterClass, const FVector& QueryExtent)
{
    ProjectedLocation = Point;
    const ANavigationData* NavData = NavDataOfController(InController);
    // A local receives the projection so that a failed query cannot disturb ProjectedLocation,
    // which keeps the input point.
    FVector Projected;
    if (!NavData || !NavData->ProjectPoint(Point, Projected, QueryExtent, FilterClass, InController)) return false;
    ProjectedLocation = Projected;
    return true;
}

bool URZ_NavigationFunctionLibrary::TestPathToLocationSynchronously(UObject* WorldContextObject, const FVector& PathStart, const FVector& PathEnd,
                                                                    AActor* PathfindingContext, UClass* FilterClass)
{
    UWorld* World = WorldOf(WorldContextObject);
    if (!World) World = WorldOf(PathfindingContext);
    const UNavigationSystemV1* NavSys = UNavigationSystemV1::GetCurrent(World);
    // Default navigation data must exist even when the context actor supplies its own below.
    if (!NavSys || !NavSys->GetDefaultNavDataInstance()) return false;
    const ANavigationData* NavData = NavSys->GetDefaultNavDataInstance();
    // A pawn without matching navigation data makes the test fail at the next check; it does not
    // fall back to the default data.
    if (const auto* Agent = Cast<APawn>(PathfindingContext)) NavData = NavSys->GetNavDataForActor(*Agent);
    else if (const auto* Data = Cast<ANavigationData>(PathfindingContext)) NavData = Data;
    if (!NavData) return false;
    const FNavPathSharedPtr Path = NavData->FindPath(PathStart, PathEnd, FilterClass, PathfindingContext);
    // A partial path stops short of PathEnd, so it counts as unreachable.
    return Path && Path->IsValid() && !Path->IsPartial();
}

IMPLEMENT_CLASS(URZ_NavigationFunctionLibrary)
    .Function("GetRandomReachablePointInRadius", &URZ_NavigationFunctionLibrary::GetRandomReachablePointInRadius, FUNC_BlueprintCallable,
              {"InController", "Origin", "RandomLocation", "Radius", "FilterClass"})
    .Function("ProjectPointToNavigation", &URZ_NavigationFunctionLibrary::ProjectPointToNavigation, FUNC_BlueprintCallable,
              {"InController", "Point", "ProjectedLocation", "FilterClass", "QueryExtent"})
    .Function("TestPathToLocationSynchronously", &URZ_NavigationFunctionLibrary::TestPathToLocationSynchronously, FUNC_BlueprintCallable,
              {"WorldContextObject", "PathStart", "PathEnd", "PathfindingContext", "FilterClass"});
