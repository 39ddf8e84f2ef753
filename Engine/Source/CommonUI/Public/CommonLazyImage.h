#pragma once

#include "Components/Image.h"
#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "Misc/Optional.h"
#include "UObject/SoftObjectPtr.h"

// An image whose texture is named softly and put on the brush once it is loaded. The brush's image
// size and a desired-size override are kept for layout (nothing is drawn here).
class UCommonLazyImage : public UImage
{
    DECLARE_CLASS(UCommonLazyImage, UImage)

public:
    UCommonLazyImage() = default;

    // A null reference clears the brush's texture. With bMatchTextureSize the brush takes the
    // texture's size once it is loaded.
    void SetBrushFromLazyTexture(const TSoftObjectPtr<UTexture2D>& LazyTexture, bool bMatchTextureSize = false);
    const TSoftObjectPtr<UTexture2D>& GetLazyTexture() const { return Texture; }

    void SetBrushImageSize(const FVector2D& InImageSize) { BrushImageSize = InImageSize; }
    FVector2D GetBrushImageSize() const { return BrushImageSize; }
    void SetDesiredSizeOverride(const FVector2D& InDesiredSize) { DesiredSizeOverride = InDesiredSize; }
    TOptional<FVector2D> GetDesiredSizeOverride() const { return DesiredSizeOverride; }

private:
    TSoftObjectPtr<UTexture2D> Texture;
    FVector2D BrushImageSize = FVector2D(32.0, 32.0);
    TOptional<FVector2D> DesiredSizeOverride;
};
