#pragma once

#include "CoreMinimal.h"
#include "RZ_GridQueryTypes.h"
#include "UObject/Object.h"

class AActor;

// An array of integers as one value, for scripts that keep lists of instance indexes.
struct FIntArray
{
    DECLARE_STRUCT(FIntArray)

    TArray<int32> Array;
};

// Grid-query results for scripts.
class URZ_GridQueryFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_GridQueryFunctionLibrary, UObject)

public:
    URZ_GridQueryFunctionLibrary() = default;

    // The live actors that registered the items, one entry per item whose class is an actor class
    // and whose manager still exists, in item order. The context is a grid-query subsystem or an
    // object of the world whose subsystem to use; empty without one.
    static TArray<AActor*> ConvertToActorArray(const UObject* WorldObjectContext, const TArray<FRZ_GridQueryItem>& InQueryItems);
};

// The script library of grid-query debug helpers (none yet).
class URZ_GridQueryDebugFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_GridQueryDebugFunctionLibrary, UObject)

public:
    URZ_GridQueryDebugFunctionLibrary() = default;
};
