#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Templates/Function.h"
#include "UObject/SoftObjectPtr.h"

// An image drawn with a brush; the brush may be a material, of which the image makes a dynamic
// instance on demand.
class UImage : public UWidget
{
    DECLARE_CLASS(UImage, UWidget)

public:
    UImage() = default;

    void SetBrushFromMaterial(UMaterialInterface* Material);
    UObject* GetBrushResource() const { return BrushResource.Get(); }
    // The brush's material as a dynamic instance, made (and put on the brush) the first time; null
    // when the brush is no material.
    UMaterialInstanceDynamic* GetDynamicMaterial();

    // Puts the resource on the brush once it is loaded (at once when it is in memory).
    void SetBrushFromSoftObject(TSoftObjectPtr<UObject> SoftObject);

protected:
    // A resource in memory runs the callback at once; any other is announced as streaming, loaded
    // on the next frame of the core ticker, announced as complete and then handed to the callback.
    virtual void RequestAsyncLoad(TSoftObjectPtr<UObject> SoftObject, TFunction<void()> Callback);
    virtual void OnImageStreamingStarted(TSoftObjectPtr<UObject> SoftObject) {}
    virtual void OnImageStreamingComplete(TSoftObjectPtr<UObject> SoftObject) {}

private:
    TObjectPtr<UObject> BrushResource;
};
