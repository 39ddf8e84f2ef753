#pragma once

#include "CoreMinimal.h"
#include "RZ_GridQueryTypes.h"
#include "UObject/Object.h"

class AActor;

// Grid-query results for scripts.
class URZ_GridQueryFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_GridQueryFunctionLibrary, UObject)

public:
    URZ_GridQueryFunctionLibrary() = default;

    // The actors that own the items' sources, each once, in the order of their first item. Items
    // whose manager or source is gone are skipped; empty without a grid-query subsystem.
    static TArray<AActor*> ConvertToActorArray(const UObject* WorldObjectContext, const TArray<FRZ_GridQueryItem>& Items);
};
