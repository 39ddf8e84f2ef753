/*
 * Adds script-visible events to an image that loads its content asynchronously. Each streaming
 * hook runs the parent's handling first and then broadcasts the same soft reference.
 */
#include "UI/RZ_Image.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_Image)
    .Property("OnStreamingStartedEvent", &ThisClass::OnStreamingStartedEvent, CPF_BlueprintAssignable)
    .Property("OnStreamingCompleteEvent", &ThisClass::OnStreamingCompleteEvent, CPF_BlueprintAssignable);

void URZ_Image::RequestAsyncLoad(TSoftObjectPtr<UObject> SoftObject, TFunction<void()> Callback)
{
    // Read before the parent call: a load finishing inside that call would otherwise look like an
    // asset that was in memory from the start.
    const bool bAlreadyLoaded = SoftObject.Get() != nullptr;
    Super::RequestAsyncLoad(SoftObject, MoveTemp(Callback));
    if (bAlreadyLoaded) OnImageStreamingComplete(SoftObject);
}

void URZ_Image::OnImageStreamingStarted(TSoftObjectPtr<UObject> SoftObject)
{
    Super::OnImageStreamingStarted(SoftObject);
    OnStreamingStartedEvent.Broadcast(SoftObject);
}

void URZ_Image::OnImageStreamingComplete(TSoftObjectPtr<UObject> SoftObject)
{
    Super::OnImageStreamingComplete(SoftObject);
    OnStreamingCompleteEvent.Broadcast(SoftObject);
}
