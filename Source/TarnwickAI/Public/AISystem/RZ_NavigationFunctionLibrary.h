#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class AActor;
class AAIController;

// Navigation queries of the engine's navigation (the world's navigation data: the grid navigation in
// game worlds) made for an AI controller or a path-finding context. Stateless; every query needs the
// world's navigation system and its navigation data, and answers false without them.
class URZ_NavigationFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_NavigationFunctionLibrary, UObject)

public:
    URZ_NavigationFunctionLibrary() = default;

    // RandomLocation is first set to Origin. Origin is projected onto the controller's navigation data
    // (extent twice the agent radius across, four agent heights up and down); then a point reachable from
    // the projection within Radius is asked for and written to RandomLocation. Whether one was found.
    static bool GetRandomReachablePointInRadius(AAIController* InController, const FVector& Origin, FVector& RandomLocation, float Radius,
                                                UClass* FilterClass);
    // ProjectedLocation is first set to Point; on success it is Point projected with QueryExtent onto the
    // controller's navigation data (the controller asking). Whether the projection succeeded.
    static bool ProjectPointToNavigation(AAIController* InController, const FVector& Point, FVector& ProjectedLocation, UClass* FilterClass,
                                         const FVector& QueryExtent);
    // Whether a whole path (one that reaches PathEnd, not a partial one) leads from PathStart to PathEnd
    // on the navigation data of the context: the data serving it when it is a pawn, the context itself
    // when it is navigation data, else the world's main data. The world is the context object's, else
    // the path-finding context's.
    static bool TestPathToLocationSynchronously(UObject* WorldContextObject, const FVector& PathStart, const FVector& PathEnd,
                                                AActor* PathfindingContext, UClass* FilterClass);
};
