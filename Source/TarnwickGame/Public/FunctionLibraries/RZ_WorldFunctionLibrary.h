#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class AActor;

// World queries for scripts; a context without a valid world gives false or 0.
class URZ_WorldFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_WorldFunctionLibrary, UObject)

public:
    URZ_WorldFunctionLibrary() = default;

    // The world's search for a free spot for TestActor near PlaceLocation (which it adjusts).
    static bool FindTeleportSpot(const AActor* TestActor, FVector& PlaceLocation, const FRotator& PlaceRotation, const UObject* WorldContextObject);
    static float GetGravityZ(const UObject* WorldContextObject);
    // The world's name contains "MainLevel", in any letter case.
    static bool IsInMainLevel(const UObject* WorldContextObject);
};
