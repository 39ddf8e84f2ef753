#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// Turns interaction query results into what gameplay works with.
class URZ_InteractionFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_InteractionFunctionLibrary, UObject)

public:
    URZ_InteractionFunctionLibrary() = default;

    // Leaves the distinct non-negative values in ascending order.
    static void NormalizeArray(TArray<int32>& OutArray);
};
