#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// World queries for scripts.
class AActor;

class URZ_WorldFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_WorldFunctionLibrary, UObject)

public:
    // Whether the context's world is the main level: its name contains "MainLevel", in any case.
    // False without a world.
    static bool IsInMainLevel(const UObject* WorldContextObject);
    // The world's search for a free spot for TestActor near PlaceLocation, which it adjusts; false
    // without a world.
    static bool FindTeleportSpot(const AActor* TestActor, FVector& PlaceLocation, const FRotator& PlaceRotation, const UObject* WorldContextObject);
    // The gravity along Z that the world's movement falls by; 0 without a world.
    static float GetGravityZ(const UObject* WorldContextObject);
};
