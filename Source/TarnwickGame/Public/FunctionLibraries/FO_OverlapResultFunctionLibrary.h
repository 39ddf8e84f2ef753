#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "UObject/Object.h"

// Tests on overlap results.
class UFO_OverlapResultFunctionLibrary : public UObject
{
    DECLARE_CLASS(UFO_OverlapResultFunctionLibrary, UObject)

public:
    UFO_OverlapResultFunctionLibrary() = default;

    // Whether any of the overlaps blocks; false for none.
    static bool HasBlocks(const TArray<FOverlapResult>& Overlaps);
};
