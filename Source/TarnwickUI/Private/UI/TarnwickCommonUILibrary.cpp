/*
 * Gives scripts two small static helpers: one starts an async action after checking it, the other
 * remembers for the running process that the NDA prompt has been seen.
 */
#include "UI/TarnwickCommonUILibrary.h"

#include "Kismet/BlueprintAsyncActionBase.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickCommonUILibrary)
    .Function("ActivateAsyncAction", &UTarnwickCommonUILibrary::ActivateAsyncAction, FUNC_BlueprintCallable, {"InAsyncAction"})
    .Function("GetHasSeenNDAPrompt", &UTarnwickCommonUILibrary::GetHasSeenNDAPrompt, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetHasSeenNDAPrompt", &UTarnwickCommonUILibrary::SetHasSeenNDAPrompt, FUNC_BlueprintCallable);

namespace
{
// Shared by all worlds and players in the process. It starts as false on each run, and
// SetHasSeenNDAPrompt can only turn it on.
bool GHasSeenNDAPrompt = false;
}

void UTarnwickCommonUILibrary::ActivateAsyncAction(UBlueprintAsyncActionBase* InAsyncAction)
{
    if (!IsValid(InAsyncAction))
    {
        UE_LOG(LogTarnwick, Error, TEXT("Trying to activate a null async action"));
        return;
    }
    InAsyncAction->Activate();
}

bool UTarnwickCommonUILibrary::GetHasSeenNDAPrompt()
{
    return GHasSeenNDAPrompt;
}

void UTarnwickCommonUILibrary::SetHasSeenNDAPrompt()
{
    GHasSeenNDAPrompt = true;
}
