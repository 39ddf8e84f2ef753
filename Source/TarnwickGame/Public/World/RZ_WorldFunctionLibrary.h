#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// World queries for scripts.
class URZ_WorldFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_WorldFunctionLibrary, UObject)

public:
    // Whether the context's world is the main level: its name contains "MainLevel", in any case.
    // False without a world.
    static bool IsInMainLevel(const UObject* WorldContextObject);
};
