#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "Styling/SlateBrush.h"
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
    // Puts the texture on the brush; with bMatchSize the image takes the texture's size.
    void SetBrushFromTexture(UTexture2D* Texture, bool bMatchSize = false);
    // The size the image asks for (the last matched texture's; zero before).
    FVector2D GetDesiredImageSize() const { return ImageSize; }
    void SetColorAndOpacity(const FLinearColor& InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
    const FLinearColor& GetColorAndOpacity() const { return ColorAndOpacity; }
    UObject* GetBrushResource() const { return BrushResource.Get(); }
    // Takes the brush as it is: its resource and its size.
    void SetBrush(const FSlateBrush& InBrush);
    // The brush last given to SetBrush, with the resource in use.
    FSlateBrush GetBrush() const;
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
    FVector2D ImageSize = FVector2D::ZeroVector;
    FSlateBrush Brush;
    FLinearColor ColorAndOpacity = FLinearColor::White;
};
