#pragma once

// Screen passes of the stand-in renderer: textures with the rectangle a view covers in them, the
// targets passes draw into, and the viewport parameters shaders read.

#include "Math/Vector2D.h"
#include "Rendering/RenderGraph.h"

// A graph texture and the rectangle of it that holds the view.
struct FScreenPassTexture
{
    FScreenPassTexture() = default;
    explicit FScreenPassTexture(FRDGTextureRef InTexture) : Texture(InTexture), ViewRect(InTexture ? FIntRect(FIntPoint(0, 0), InTexture->Desc.Extent) : FIntRect()) {}
    FScreenPassTexture(FRDGTextureRef InTexture, FIntRect InViewRect) : Texture(InTexture), ViewRect(InViewRect) {}

    // A texture and a rectangle that is not empty.
    bool IsValid() const { return Texture != nullptr && !ViewRect.IsEmpty(); }

    // The texture a slice reads as a plain 2D texture: the slice's own texture when it is one, else
    // a new 2D texture of the slice's extent and format named "CopyFromSlice" (or OutputTexture,
    // when a valid one is given) into which a copy pass copies the slice. Invalid for an invalid slice.
    static FScreenPassTexture CopyFromSlice(FRDGBuilder& GraphBuilder, const struct FScreenPassTextureSlice& ScreenTextureSlice);
    static FScreenPassTexture CopyFromSlice(FRDGBuilder& GraphBuilder, const struct FScreenPassTextureSlice& ScreenTextureSlice,
                                            FScreenPassTexture OutputTexture);

    FRDGTextureRef Texture = nullptr;
    FIntRect ViewRect;
};

// What a shader reads as a screen texture: a whole 2D texture or one slice of a texture array.
struct FScreenPassTextureSlice
{
    FScreenPassTextureSlice() = default;
    FScreenPassTextureSlice(FRDGTextureSRVRef InTextureSRV, FIntRect InViewRect) : TextureSRV(InTextureSRV), ViewRect(InViewRect) {}

    static FScreenPassTextureSlice CreateFromScreenPassTexture(FRDGBuilder& GraphBuilder, const FScreenPassTexture& ScreenTexture);

    bool IsValid() const { return TextureSRV != nullptr && !ViewRect.IsEmpty(); }

    FRDGTextureSRVRef TextureSRV = nullptr;
    FIntRect ViewRect;
};

// A texture a pass draws into, with how the pass treats what it holds.
struct FScreenPassRenderTarget : FScreenPassTexture
{
    FScreenPassRenderTarget() = default;
    FScreenPassRenderTarget(FRDGTextureRef InTexture, FIntRect InViewRect, ERenderTargetLoadAction InLoadAction)
        : FScreenPassTexture(InTexture, InViewRect), LoadAction(InLoadAction)
    {
    }

    // A new target of the input's extent and format (a plain 2D texture) with the input's view
    // rectangle, named OutputName.
    static FScreenPassRenderTarget CreateFromInput(FRDGBuilder& GraphBuilder, const FScreenPassTexture& Input,
                                                   ERenderTargetLoadAction OutputLoadAction, const TCHAR* OutputName);

    FRenderTargetBinding GetRenderTargetBinding() const { return FRenderTargetBinding(Texture, LoadAction); }

    ERenderTargetLoadAction LoadAction = ERenderTargetLoadAction::ENoAction;
};

// The extent of a texture and the rectangle of it a pass covers.
struct FScreenPassTextureViewport
{
    FScreenPassTextureViewport() = default;
    explicit FScreenPassTextureViewport(const FScreenPassTexture& Texture)
        : Extent(Texture.Texture ? Texture.Texture->Desc.Extent : FIntPoint(0, 0)), Rect(Texture.ViewRect)
    {
    }
    FScreenPassTextureViewport(FIntPoint InExtent, FIntRect InRect) : Extent(InExtent), Rect(InRect) {}

    FIntPoint Extent = FIntPoint(0, 0);
    FIntRect Rect;
};

// A viewport as shaders read it.
struct FScreenPassTextureViewportParameters
{
    FVector2D Extent = FVector2D(0.0, 0.0);
    FVector2D ExtentInverse = FVector2D(0.0, 0.0);
    FVector2D ViewportMin = FVector2D(0.0, 0.0);
    FVector2D ViewportMax = FVector2D(0.0, 0.0);
    FVector2D ViewportSize = FVector2D(0.0, 0.0);
    FVector2D ViewportSizeInverse = FVector2D(0.0, 0.0);
    FVector2D UVViewportMin = FVector2D(0.0, 0.0);
    FVector2D UVViewportMax = FVector2D(0.0, 0.0);
    FVector2D UVViewportSize = FVector2D(0.0, 0.0);
    FVector2D UVViewportSizeInverse = FVector2D(0.0, 0.0);
};
FScreenPassTextureViewportParameters GetScreenPassTextureViewportParameters(const FScreenPassTextureViewport& InViewport);

// A screen texture as a shader samples it: its viewport, the texture and the sampler.
struct FScreenPassTextureInput
{
    FScreenPassTextureViewportParameters Viewport;
    FRDGTextureRef Texture = nullptr;
    FRHISamplerState* Sampler = nullptr;
};
