#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Components/SceneComponent.h"
#include "Materials/MaterialInterface.h"
#include "Rendering/PostProcessSettings.h"

class UPrimitiveComponent;

// The texel formats a render target can be made with.
enum ETextureRenderTargetFormat : uint8
{
    RTF_R8 = 0,
    RTF_RGBA8 = 1,
    RTF_RGBA16f = 2,
    RTF_RGBA32f = 3,
};

// A render target: a texture that the renderer (or a capture, or a kit's render job) draws into, of
// a size in pixels. Nothing is drawn by a GPU here: the texels are kept on the machine, row by
// row, as linear colours, so that what was rendered into a target can be read back and checked.
class UTextureRenderTarget2D : public UTexture
{
    DECLARE_CLASS(UTextureRenderTarget2D, UTexture)

public:
    UTextureRenderTarget2D() = default;

    void ResizeTarget(int32 InSizeX, int32 InSizeY)
    {
        SizeX = InSizeX;
        SizeY = InSizeY;
        Texels.Reset();
    }
    // Sets the size and the format and clears every texel to ClearColor.
    void InitCustomFormat(int32 InSizeX, int32 InSizeY, ETextureRenderTargetFormat InFormat)
    {
        RenderTargetFormat = InFormat;
        ResizeTarget(InSizeX, InSizeY);
        ClearTexels();
    }
    void ClearTexels();

    // Row-major texels, SizeX * SizeY of them once the target was initialised or cleared (empty
    // after a resize).
    const TArray<FLinearColor>& GetTexels() const { return Texels; }
    TArray<FLinearColor>& GetMutableTexels() { return Texels; }
    FLinearColor GetTexel(int32 X, int32 Y) const;

    int32 SizeX = 0;
    int32 SizeY = 0;
    ETextureRenderTargetFormat RenderTargetFormat = RTF_RGBA16f;
    FLinearColor ClearColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
    bool bAutoGenerateMips = false;
    bool bCanCreateUAV = false;

private:
    TArray<FLinearColor> Texels;
};

// What a scene capture writes into its target.
enum class ESceneCaptureSource : uint8
{
    SCS_SceneColorHDR,
    SCS_FinalColorLDR,
    SCS_SceneColorSceneDepth,
    SCS_SceneDepth,
};

enum class ESceneCapturePrimitiveRenderMode : uint8
{
    PRM_RenderScenePrimitives,
    PRM_UseShowOnlyList,
};

// Captures the scene from its own view into a render target. There is no renderer: a capture
// records what it would have drawn (the target, the primitives, the view and the post-process
// values in force) so that callers can be checked.
class USceneCaptureComponent2D : public USceneComponent
{
    DECLARE_CLASS(USceneCaptureComponent2D, USceneComponent)

public:
    USceneCaptureComponent2D() = default;

    void CaptureScene();

    TObjectPtr<UTextureRenderTarget2D> TextureTarget;
    ESceneCapturePrimitiveRenderMode PrimitiveRenderMode = ESceneCapturePrimitiveRenderMode::PRM_RenderScenePrimitives;
    TArray<TWeakObjectPtr<UPrimitiveComponent>> ShowOnlyComponents;
    ESceneCaptureSource CaptureSource = ESceneCaptureSource::SCS_SceneColorHDR;
    bool bCaptureEveryFrame = true;
    bool bCaptureOnMovement = true;
    bool bAlwaysPersistRenderingState = false;
    FString ProfilingEventName;
    FPostProcessSettings PostProcessSettings;
    float FOVAngle = 90.0f;
    float WidthToHeight = 1.777778f;

    // The record of the captures made.
    struct FCaptureRecord
    {
        TObjectPtr<UTextureRenderTarget2D> Target;
        TArray<TWeakObjectPtr<UPrimitiveComponent>> Primitives;
        ESceneCaptureSource Source = ESceneCaptureSource::SCS_SceneColorHDR;
        FPostProcessSettings PostProcess;
        FTransform View;
    };
    TArray<FCaptureRecord> Captures;
};
