#pragma once

#include "CoreMinimal.h"

class UObject;

// The world context script code runs in. A native caller that runs script code on behalf of a world
// opens a scope with the object that stands for that world; scopes nest, the innermost one holds,
// and closing one brings back the context before it. Game thread only.
class FScriptWorldContextScope
{
public:
    explicit FScriptWorldContextScope(const UObject* WorldContext);
    ~FScriptWorldContextScope();
    FScriptWorldContextScope(const FScriptWorldContextScope&) = delete;
    FScriptWorldContextScope& operator=(const FScriptWorldContextScope&) = delete;

    // The object of the innermost open scope; null outside every scope (or in one opened with null).
    static const UObject* Current();

private:
    const UObject* Previous = nullptr;
};
