#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The base of an asynchronous action that a script starts: made by a factory function, then
// activated; it tells its listeners later and lets itself go when done.
class UBlueprintAsyncActionBase : public UObject
{
    DECLARE_CLASS(UBlueprintAsyncActionBase, UObject)

public:
    UBlueprintAsyncActionBase() = default;

    // Starts the action's work.
    virtual void Activate() {}
    // The action is done; nothing holds it for its owner any more.
    virtual void SetReadyToDestroy() { MarkAsGarbage(); }
};
