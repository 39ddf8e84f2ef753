#pragma once

#include "Components/Image.h"
#include "CoreMinimal.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/SoftObjectPtr.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnImageStreamingEvent, TSoftObjectPtr<UObject>, SoftObject);

// An image that announces the streaming of its resource: started when a load begins, complete when
// the resource is there (at once for a resource already in memory).
class URZ_Image : public UImage
{
    DECLARE_CLASS(URZ_Image, UImage)

public:
    URZ_Image() = default;

    FRZ_OnImageStreamingEvent OnStreamingStartedEvent;
    FRZ_OnImageStreamingEvent OnStreamingCompleteEvent;

protected:
    void RequestAsyncLoad(TSoftObjectPtr<UObject> SoftObject, TFunction<void()> Callback) override;
    void OnImageStreamingStarted(TSoftObjectPtr<UObject> SoftObject) override;
    void OnImageStreamingComplete(TSoftObjectPtr<UObject> SoftObject) override;
};
