/*
 * Describes a volume render target on the game side and builds its texture on the render thread.
 * Init only records size and format; UpdateResourceImmediate must follow for the texture to
 * reflect them.
 */
#include "Engine/TextureRenderTargetVolume.h"

#include "Rendering/RenderingThread.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTextureRenderTargetVolume)
    .Property("SizeX", &ThisClass::SizeX, CPF_Edit)
    .Property("SizeY", &ThisClass::SizeY, CPF_Edit)
    .Property("SizeZ", &ThisClass::SizeZ, CPF_Edit)
    .Property("bCanCreateUAV", &ThisClass::bCanCreateUAV, CPF_Edit)
    .Property("bForceLinearGamma", &ThisClass::bForceLinearGamma, CPF_Edit)
    .Property("ClearColor", &ThisClass::ClearColor, CPF_Edit);

FRHITextureVolume::FRHITextureVolume(int32 InSizeX, int32 InSizeY, int32 InSizeZ, EPixelFormat InFormat, float ClearValue)
    : SizeX(InSizeX), SizeY(InSizeY), SizeZ(InSizeZ), Format(InFormat)
{
    // One float is stored per texel, so a 4 x 4 x 2 volume holds 32 values.
    Texels.Init(ClearValue, InSizeX * InSizeY * InSizeZ);
}

UTextureRenderTargetVolume::UTextureRenderTargetVolume() : Resource(std::make_shared<FTextureRenderTargetResource>()) {}

void UTextureRenderTargetVolume::Init(int32 InSizeX, int32 InSizeY, int32 InSizeZ, EPixelFormat InFormat)
{
    // Negative sizes become 0, which later yields no texture.
    SizeX = FMath::Max(InSizeX, 0);
    SizeY = FMath::Max(InSizeY, 0);
    SizeZ = FMath::Max(InSizeZ, 0);
    OverrideFormat = InFormat;
}

void UTextureRenderTargetVolume::UpdateResourceImmediate(bool bClearRenderTarget)
{
    ++NumResourceUpdates;
    const float ClearValue = bClearRenderTarget ? ClearColor.R : 0.0f;
    const int32 X = SizeX, Y = SizeY, Z = SizeZ;
    const EPixelFormat Format = OverrideFormat;
    // The command captures copies of the settings and a shared pointer to the resource, so it does
    // not touch this object when it runs, and later edits cannot alter it.
    ENQUEUE_RENDER_COMMAND(UpdateTextureRenderTargetVolume)(
        [Target = Resource, X, Y, Z, Format, ClearValue](FRHICommandListImmediate&)
        {
            Target->Texture = (X > 0 && Y > 0 && Z > 0) ? std::make_shared<FRHITextureVolume>(X, Y, Z, Format, ClearValue) : nullptr;
        });
}
