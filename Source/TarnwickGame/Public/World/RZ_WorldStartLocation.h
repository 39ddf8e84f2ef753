#pragma once

#include "CoreMinimal.h"

class UObject;
class UWorld;

// Where world generation considers the world to start.
namespace RZ_WorldStartLocation
{
// The world location of the root component of the last actor tagged "StartPOI"; the zero vector
// when there is none or it has no root component.
FVector GetStartPOILocation(const UObject* WorldContextObject);

// The average of the registered player starts, else the "StartPOI" actor (one at the origin counts
// as not found). Source says which ("average of %d player start(s)", "actor tagged StartPOI").
bool FindStartLocation(const UWorld* World, FVector& OutLocation, FString& OutSource);
}
