#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UBlueprintAsyncActionBase;

// Small helpers of the user interface for scripts.
class UTarnwickCommonUILibrary : public UObject
{
    DECLARE_CLASS(UTarnwickCommonUILibrary, UObject)

public:
    UTarnwickCommonUILibrary() = default;

    // Starts the action; a missing or dying action is logged as an error.
    static void ActivateAsyncAction(UBlueprintAsyncActionBase* InAsyncAction);

    // Whether the player has seen the pre-release notice in this run of the program (false at
    // start; nothing saves it and nothing clears it).
    static bool GetHasSeenNDAPrompt();
    static void SetHasSeenNDAPrompt();
};
