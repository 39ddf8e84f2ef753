#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture2D.h"
#include "Math/Color.h"
#include "Templates/SharedPointer.h"

#include <atomic>

// A volume texture as the rendering thread holds it: SizeX x SizeY x SizeZ texels of one float channel,
// x fastest. Only the rendering thread reads or writes the texels.
class FRHITextureVolume
{
public:
    FRHITextureVolume(int32 InSizeX, int32 InSizeY, int32 InSizeZ, EPixelFormat InFormat, float ClearValue);

    int32 GetSizeX() const { return SizeX; }
    int32 GetSizeY() const { return SizeY; }
    int32 GetSizeZ() const { return SizeZ; }
    EPixelFormat GetFormat() const { return Format; }
    int32 GetNumTexels() const { return SizeX * SizeY * SizeZ; }
    float* GetTexels() { return Texels.GetData(); }
    const float* GetTexels() const { return Texels.GetData(); }

private:
    int32 SizeX;
    int32 SizeY;
    int32 SizeZ;
    EPixelFormat Format;
    TArray<float> Texels;
};

// The rendering thread's side of a volume render target. The texture is replaced (a new texture, not
// the old one cleared) at each resource update; the rendering thread reads it through GetTextureRHI.
class FTextureRenderTargetResource
{
public:
    TSharedPtr<FRHITextureVolume> GetTextureRHI() const { return Texture; }

private:
    friend class UTextureRenderTargetVolume;
    TSharedPtr<FRHITextureVolume> Texture;
};

// A volume render target. Nothing is drawn: its texture lives on the rendering thread, and resource
// updates travel there as render commands.
class UTextureRenderTargetVolume : public UTexture
{
    DECLARE_CLASS(UTextureRenderTargetVolume, UTexture)

public:
    UTextureRenderTargetVolume();

    // Sets the size and format the next resource update makes.
    void Init(int32 InSizeX, int32 InSizeY, int32 InSizeZ, EPixelFormat InFormat);
    // Makes a new texture of the current size on the rendering thread, cleared to ClearColor's red
    // (or zero when bClearRenderTarget is false); none while the size is empty.
    void UpdateResourceImmediate(bool bClearRenderTarget = true);
    // The resource the rendering thread reads; shared so that queued commands keep it alive.
    TSharedPtr<FTextureRenderTargetResource> GameThread_GetRenderTargetResource() const { return Resource; }
    int32 GetNumResourceUpdates() const { return NumResourceUpdates; }

    int32 SizeX = 0;
    int32 SizeY = 0;
    int32 SizeZ = 0;
    EPixelFormat OverrideFormat = PF_Unknown;
    bool bCanCreateUAV = false;
    bool bForceLinearGamma = false;
    FLinearColor ClearColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
    TextureFilter Filter = TF_Default;

private:
    TSharedPtr<FTextureRenderTargetResource> Resource;
    int32 NumResourceUpdates = 0;
};
