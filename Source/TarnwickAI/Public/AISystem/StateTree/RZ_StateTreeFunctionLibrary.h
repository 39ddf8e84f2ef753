#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

struct FStateTreeTransitionResult;

// State-tree queries for scripts and tasks. Stateless.
class URZ_StateTreeFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_StateTreeFunctionLibrary, UObject)

public:
    URZ_StateTreeFunctionLibrary() = default;

    // The name of the transition's target state in the transition's source tree; None without a
    // source tree or when the handle names no state of it.
    static FName GetStateName(const FStateTreeTransitionResult& TransitionResult);
};
