#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"

class AActor;
class AAIController;
class UAITask;

// Small queries for AI scripts about an agent's surroundings. Stateless; missing inputs give empty
// results, 0 or false.
class UTarnwickAIFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickAIFunctionLibrary, UObject)

public:
    UTarnwickAIFunctionLibrary() = default;

    // A new AI task of TaskType (the base AI task when none is named) in the transient package, named
    // NewInstanceName and initialised as a high-priority task of InController, which owns it. Null
    // without a valid controller, or when TaskType is not an AI task class that can be made.
    static UAITask* CreateAITask(UClass* TaskType, AAIController* InController, FName NewInstanceName);
    // Whether the controller follows a path: OutEndPoint is then its last point (the invalid location
    // for a path without points). False, OutEndPoint untouched, without a controller, a path-following
    // component or a current path.
    static bool GetAIPathEndPoint(const AAIController* InController, FVector& OutEndPoint);

    // The actors overlapping a sphere of InRadius at InOriginLocation (any object type, complex collision,
    // InSearchee ignored) that carry any of the tags of InTagContainer (parents match), each once, in the
    // overlap's order. Empty without a searchee in a world.
    static TArray<AActor*> FindActorsWithinRangeByTag(const AActor* InSearchee, const FVector& InOriginLocation, float InRadius,
                                                      const FGameplayTagContainer& InTagContainer);
    // The value of Target, else of the key nearest to it (the first in the map's order among equals); 0
    // for an empty map.
    static float GetClosestValueFromMap(const TMap<int32, float>& Map, int32 Target);
    // A uniformly random point of the box InRadius around InSearchPoint on every axis.
    static FVector GetRandomPointInRange(const FVector& InSearchPoint, float InRadius);
    // More than four open directions.
    static bool IsConsideredOpenArea(int32 NumberOfDirections);
};
