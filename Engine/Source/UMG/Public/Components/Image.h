#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Materials/MaterialInstanceDynamic.h"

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

private:
    TObjectPtr<UObject> BrushResource;
};
