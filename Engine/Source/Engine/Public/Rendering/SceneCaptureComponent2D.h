#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Materials/MaterialInterface.h"
#include "Rendering/PostProcessSettings.h"

class UPrimitiveComponent;

// A render target: a texture a capture draws into, of a size in pixels.
class UTextureRenderTarget2D : public UTexture
{
    DECLARE_CLASS(UTextureRenderTarget2D, UTexture)

public:
    UTextureRenderTarget2D() = default;

    void ResizeTarget(int32 InSizeX, int32 InSizeY)
    {
        SizeX = InSizeX;
        SizeY = InSizeY;
    }

    int32 SizeX = 0;
    int32 SizeY = 0;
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
