#include "UI/TarnwickUIActionRouter.h"

#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickUIActionRouter)
    .Function("IsRestorePending", &ThisClass::IsRestorePending, FUNC_BlueprintCallable | FUNC_BlueprintPure);

void UTarnwickUIActionRouter::Deinitialize()
{
    CancelPendingInputConfigRestore();
    Super::Deinitialize();
}

void UTarnwickUIActionRouter::CancelPendingInputConfigRestore()
{
    if (RestoreTickHandle.IsValid())
    {
        if (UWorld* World = RestoreWorld.Get()) World->GetTimerManager().ClearTimer(RestoreTickHandle);
        RestoreTickHandle.Invalidate();
    }
    FocusChangingHandle.Reset();
    ActivationChangedHandle.Reset();
    RestoreWorld.Reset();
    bRestorePending = false;
}
