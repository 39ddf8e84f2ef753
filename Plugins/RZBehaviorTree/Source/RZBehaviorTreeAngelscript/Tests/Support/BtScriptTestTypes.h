#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

// What the builder tests' scripts hand back: every object a script keeps, in order, held from
// collection until Clear.
class UBtBuilderScriptTestLibrary : public UObject
{
    DECLARE_CLASS(UBtBuilderScriptTestLibrary, UObject)

public:
    UBtBuilderScriptTestLibrary() = default;
    static void Keep(UObject* Object);
    static UObject* GetHolder();
    static TArray<UObject*>& Kept();
    static void Clear();
};
