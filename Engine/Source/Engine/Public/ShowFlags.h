#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

// The renderer's show flags by name: the built-in ones in their fixed order, then the custom ones
// in the order they were registered. The stand-in renders nothing; only the names are kept.
struct FEngineShowFlags
{
    struct FFlag
    {
        FString Name;
        // The name shown to the user.
        FString DisplayName;
    };

    // Built-in flags, then custom ones; the visitor returns false to stop.
    static void IterateAllFlags(TFunctionRef<bool(const FFlag&)> Visitor);
    // A project's own flag; a name already known (ignoring case) is not added again. False then.
    static bool RegisterCustomShowFlag(const FString& Name, const FString& DisplayName);
    static void UnregisterCustomShowFlag(const FString& Name);
};
