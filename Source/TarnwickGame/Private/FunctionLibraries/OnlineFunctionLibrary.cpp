#include "FunctionLibraries/OnlineFunctionLibrary.h"

#include "UObject/ReflectionBuilder.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnline, Log, All);

bool UOnlineFunctionLibrary::ShowInviteUI(UObject* /*WorldContextObject*/, int32 /*LocalUserNum*/)
{
    // No online subsystem is built into this program: there is never a default one to ask.
    UE_LOG(LogOnline, Error, TEXT("%s%s"), TEXT("OSS: "), TEXT("ShowInviteUI failed because online subsystem was null."));
    return false;
}

IMPLEMENT_CLASS(UOnlineFunctionLibrary)
    .Function("ShowInviteUI", &UOnlineFunctionLibrary::ShowInviteUI, FUNC_BlueprintCallable, {"WorldContextObject", "LocalUserNum"});
