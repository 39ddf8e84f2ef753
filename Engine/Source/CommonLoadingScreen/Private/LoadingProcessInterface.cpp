/*
 * Turns an arbitrary object into a loading screen answer, writing the caller's reason only when
 * that answer is yes.
 */
#include "LoadingProcessInterface.h"

#include "Templates/Casts.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ULoadingProcessInterface);

bool ILoadingProcessInterface::ShouldShowLoadingScreen(UObject* TestObject, FString& OutReason)
{
    if (!IsValid(TestObject))
    {
        return false;
    }
    const ILoadingProcessInterface* Processor = Cast<ILoadingProcessInterface>(TestObject);
    if (!Processor)
    {
        return false;
    }
    FString Reason;
    if (!Processor->ShouldShowLoadingScreen(Reason))
    {
        return false;
    }
    // An empty reason becomes the object's name, so the debug text always points to a processor.
    OutReason = Reason.IsEmpty() ? TestObject->GetName() : Reason;
    return true;
}
