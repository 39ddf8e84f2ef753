#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UMaterialParameterCollection;
class URZ_ConsoleStateContext;

// For state readers: the live value of a material parameter collection's scalar.
class URZ_ConsoleMaterialState : public UObject
{
    DECLARE_CLASS(URZ_ConsoleMaterialState, UObject)

public:
    URZ_ConsoleMaterialState() = default;

    // Reports the scalar's value in the context's world as a Number, with the collection's default
    // as the reported default (none when that is not finite); Unavailable with the reason when there
    // is no collection or world, no such scalar, or the value cannot be read.
    static void ReadScalar(URZ_ConsoleStateContext* Context, UMaterialParameterCollection* Collection, FName Parameter);
};
