/*
 * Holds what an image shows, set from a material, a texture, a whole brush or a soft object.
 * BrushResource is the current resource whichever setter was used, and GetBrush combines it with
 * the stored Brush. A soft object not yet in memory is loaded from the core ticker, between the
 * streaming started and complete hooks.
 */
#include "Components/Image.h"

#include "Containers/Ticker.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UImage)
    .Property("BrushResource", &ThisClass::BrushResource, CPF_Transient);

void UImage::SetBrushFromMaterial(UMaterialInterface* Material)
{
    BrushResource = Material;
}

void UImage::SetBrushFromTexture(UTexture2D* Texture, bool bMatchSize)
{
    BrushResource = Texture;
    // Without a texture or bMatchSize, the earlier size stays.
    if (Texture && bMatchSize) ImageSize = FVector2D(Texture->GetSizeX(), Texture->GetSizeY());
}

UMaterialInstanceDynamic* UImage::GetDynamicMaterial()
{
    // An existing dynamic instance is returned as it is, so parameters set on it survive repeated
    // calls.
    if (UMaterialInstanceDynamic* Dynamic = Cast<UMaterialInstanceDynamic>(BrushResource.Get())) return Dynamic;
    UMaterialInterface* Material = Cast<UMaterialInterface>(BrushResource.Get());
    if (!Material) return nullptr;
    UMaterialInstanceDynamic* Dynamic = UMaterialInstanceDynamic::Create(Material, this);
    BrushResource = Dynamic;
    return Dynamic;
}

void UImage::SetBrushFromSoftObject(TSoftObjectPtr<UObject> SoftObject)
{
    // The load may finish after the image is gone, so the callback holds it weakly.
    TWeakObjectPtr<UImage> WeakThis(this);
    RequestAsyncLoad(SoftObject, [WeakThis, SoftObject] {
        if (UImage* Self = WeakThis.Get()) Self->BrushResource = SoftObject.Get();
    });
}

void UImage::RequestAsyncLoad(TSoftObjectPtr<UObject> SoftObject, TFunction<void()> Callback)
{
    // An object already in memory calls back before this method returns, and the streaming hooks
    // are not run.
    if (SoftObject.Get())
    {
        Callback();
        return;
    }
    OnImageStreamingStarted(SoftObject);
    TWeakObjectPtr<UImage> WeakThis(this);
    FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis, SoftObject, Callback](float) {
        UImage* Self = WeakThis.Get();
        // Returning false takes the ticker off after one run. If the image has gone, the object is
        // not loaded and the callback is not called.
        if (!Self) return false;
        SoftObject.LoadSynchronous();
        Self->OnImageStreamingComplete(SoftObject);
        Callback();
        return false;
    }));
}

void UImage::SetBrush(const FSlateBrush& InBrush)
{
    Brush = InBrush;
    BrushResource = InBrush.ResourceObject;
    ImageSize = InBrush.ImageSize;
}

FSlateBrush UImage::GetBrush() const
{
    FSlateBrush Result = Brush;
    // The other setters change BrushResource and not Brush, whose own resource may be out of date.
    Result.ResourceObject = BrushResource;
    return Result;
}
