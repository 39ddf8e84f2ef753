#pragma once

#include "CoreMinimal.h"
#include "RZ_GridQueryTypes.h"
#include "UObject/Object.h"

class AActor;
class UInstancedStaticMeshComponent;

// Turns interaction query results into what gameplay works with.
class URZ_InteractionFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_InteractionFunctionLibrary, UObject)

public:
    URZ_InteractionFunctionLibrary() = default;

    // Above this many items the conversion to components runs on the worker pool.
    static constexpr int32 ParallelItemThreshold = 256;

    // OutActors becomes the actors owning the items' sources (the grid-query library's conversion).
    static void ConvertToActorArray(const UObject* WorldObjectContext, TArray<AActor*>& OutActors, const TArray<FRZ_GridQueryItem>& InQueryItems);
    // OutMap becomes, for every instanced static mesh component that the items name through their
    // managers, the distinct instance indices found, ascending. Items of other classes, and those
    // whose manager or component is gone, are skipped; empty without a grid-query subsystem.
    static void ConvertToInstancedComponentMapAndNormalize(const UObject* WorldObjectContext, TMap<UInstancedStaticMeshComponent*, TArray<int32>>& OutMap,
                                                           const TArray<FRZ_GridQueryItem>& InGridQueryItems);
    // Leaves the distinct non-negative values in ascending order.
    static void NormalizeArray(TArray<int32>& OutArray);
};
