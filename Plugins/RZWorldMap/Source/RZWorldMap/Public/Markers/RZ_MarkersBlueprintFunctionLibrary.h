#pragma once

#include "CoreMinimal.h"
#include "Markers/RZ_MapMarker.h"
#include "UObject/Object.h"

// Marker helpers for scripts.
class URZ_MarkersBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_MarkersBlueprintFunctionLibrary, UObject)

public:
    URZ_MarkersBlueprintFunctionLibrary() = default;

    // Whether both handles name the same marker (equal ids).
    static bool IsEqualHandle(FRZ_MarkerHandle A, FRZ_MarkerHandle B) { return A == B; }
};
