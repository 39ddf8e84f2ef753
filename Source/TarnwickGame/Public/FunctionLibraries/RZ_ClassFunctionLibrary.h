#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

// Class loading for scripts.
class URZ_ClassFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_ClassFunctionLibrary, UObject)

public:
    URZ_ClassFunctionLibrary() = default;

    // The class the reference names, loaded now (blocking the game thread) when it is not in memory;
    // null for an empty reference, a failed load or an object that is not a class.
    static UClass* LoadClass_Synchronous_DoNotOveruseThis(const TSoftClassPtr<UObject>& SoftClass);
};
