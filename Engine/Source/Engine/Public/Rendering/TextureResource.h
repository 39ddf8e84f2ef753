#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "Templates/SharedPointer.h"

#include <mutex>

// Pixel layouts a texture can have (the few the game and the renderer's targets use).
enum EPixelFormat : uint8
{
    PF_Unknown = 0,
    PF_B8G8R8A8 = 2,
    // One byte per pixel.
    PF_G8 = 3,
    // Four half floats per pixel (the renderer's scene colour).
    PF_FloatRGBA = 10,
    // One 32-bit float per texel.
    PF_R32_FLOAT = 13,
};

// A texture on the rendering side: its name, size and format. Nothing holds pixels here: there is
// no graphics device. Immutable once made, so any thread may read it.
class FRHITexture
{
public:
    FRHITexture(const FString& InName, FIntPoint InExtent, EPixelFormat InFormat, int32 InArraySize = 1)
        : Name(InName), Extent(InExtent), Format(InFormat), ArraySize(InArraySize)
    {
    }

    const FString& GetName() const { return Name; }
    FIntPoint GetSizeXY() const { return Extent; }
    EPixelFormat GetFormat() const { return Format; }
    // Slices of a texture array; 1 for a plain 2D texture.
    int32 GetArraySize() const { return ArraySize; }

private:
    FString Name;
    FIntPoint Extent;
    EPixelFormat Format;
    int32 ArraySize;
};
using FTextureRHIRef = TSharedPtr<const FRHITexture>;

// The rendering side of a texture asset. The asset keeps one for its life and the rendering thread
// may hold it longer (a shared handle), so code there never reads a freed asset: it reads the
// rendering-side texture, which the asset replaces when its pixels change (UTexture2D::UpdateResource).
// Any thread may read or replace it.
class FTextureResource
{
public:
    FTextureResource() = default;
    FTextureResource(const FTextureResource&) = delete;
    FTextureResource& operator=(const FTextureResource&) = delete;

    // Null until the asset has given its pixels to the renderer.
    FTextureRHIRef GetTextureRHI() const
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        return TextureRHI;
    }
    void SetTextureRHI(FTextureRHIRef InTexture)
    {
        const std::lock_guard<std::mutex> Lock(Mutex);
        TextureRHI = MoveTemp(InTexture);
    }

private:
    mutable std::mutex Mutex;
    FTextureRHIRef TextureRHI;
};

// The renderer's opaque black 1 x 1 texture, sampled in place of a texture that has none.
extern FTextureResource* const GBlackTexture;
