/*
 * Points an image at a softly referenced texture, or clears it for a null reference.
 */
#include "CommonLazyImage.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonLazyImage);

void UCommonLazyImage::SetBrushFromLazyTexture(const TSoftObjectPtr<UTexture2D>& LazyTexture, bool bMatchTextureSize)
{
    Texture = LazyTexture;
    if (LazyTexture.IsNull())
    {
        SetBrushFromMaterial(nullptr);
        return;
    }
    SetBrushFromSoftObject(TSoftObjectPtr<UObject>(LazyTexture.ToSoftObjectPath()));
    if (!bMatchTextureSize) return;
    // Get does not load: unless the texture is in memory by now, BrushImageSize keeps its former
    // value.
    if (const UTexture2D* Loaded = LazyTexture.Get()) BrushImageSize = FVector2D(Loaded->GetSizeX(), Loaded->GetSizeY());
}
