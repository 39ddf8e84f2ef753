#pragma once

// Views of the stand-in renderer: what a frame is drawn for (a family of views of one world, each
// from one point), the platform it is drawn on, and the uniform blocks the views give shaders.

#include "CoreMinimal.h"
#include "Math/IntRect.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Rendering/RenderGraph.h"
#include "Templates/SharedPointer.h"

class ISceneViewExtension;
class UWorld;

namespace ERHIFeatureLevel
{
enum Type : uint8
{
    // Mobile.
    ES3_1,
    // Desktop.
    SM5,
    SM6,
    Num,
};
}

enum EShaderPlatform : uint8
{
    SP_PCD3D_SM5,
    SP_PCD3D_SM6,
    SP_VULKAN_SM5,
    SP_VULKAN_SM6,
    SP_OPENGL_ES3_1_ANDROID,
    SP_VULKAN_ES3_1_ANDROID,
    SP_METAL_ES3_1_IOS,
    SP_NumPlatforms,
};

// The highest feature level a shader platform reaches.
ERHIFeatureLevel::Type GetMaxSupportedFeatureLevel(EShaderPlatform Platform);
// Whether the platform renders with forward shading: "r.ForwardShading" (default 0) on desktop
// platforms, always on mobile ones (which have no deferred path here).
bool IsForwardShadingEnabled(EShaderPlatform Platform);
// The level and platform of the running renderer (desktop Vulkan).
extern ERHIFeatureLevel::Type GMaxRHIFeatureLevel;
extern EShaderPlatform GMaxRHIShaderPlatform;

namespace Substrate
{
// "r.Substrate" (default 0): whether materials render through Substrate.
bool IsSubstrateEnabled();
}

// The uniform blocks a view gives shaders (the few values the stand-in keeps).
struct FViewUniformShaderParameters
{
    FVector WorldViewOrigin = FVector(0.0, 0.0, 0.0);
    FIntRect ViewRect;
    uint32 FrameNumber = 0;
};
struct FSubstrateGlobalUniformParameters
{
    uint32 MaxBytesPerPixel = 0;
};
// The engine's blue noise, as shaders sample it.
struct FBlueNoise
{
    FIntPoint Dimensions = FIntPoint(0, 0);
    FTextureRHIRef ScalarTexture;
};
// The engine's global blue-noise parameters (a 128 x 128 scalar texture named "BlueNoise").
const FBlueNoise& GetBlueNoiseGlobalParameters();

class FSceneViewFamily;

// One view of a frame: where it looks from and the rectangle of the frame it fills.
class FSceneView
{
public:
    const FSceneViewFamily* Family = nullptr;
    FVector ViewLocation = FVector(0.0, 0.0, 0.0);
    FRotator ViewRotation = FRotator(0.0, 0.0, 0.0);
    FIntRect UnscaledViewRect;
    // The head-mounted display's hidden-area mask is drawn for this view.
    bool bHMDHiddenAreaMaskActive = false;

    TUniformBufferRef<FViewUniformShaderParameters> ViewUniformBuffer;
    // Set by the renderer for the frame when Substrate is enabled; unbound otherwise.
    TRDGUniformBufferRef<FSubstrateGlobalUniformParameters> SubstratePublicUniformBuffer;

    ERHIFeatureLevel::Type GetFeatureLevel() const;
    EShaderPlatform GetShaderPlatform() const;
    // How a pass that covers the whole view treats what its target held: cleared when the hidden
    // area mask leaves parts of the target undrawn, not loaded otherwise.
    ERenderTargetLoadAction GetOverwriteLoadAction() const
    {
        return bHMDHiddenAreaMaskActive ? ERenderTargetLoadAction::EClear : ERenderTargetLoadAction::ENoAction;
    }
};

// The views of one frame of one world, drawn together.
class FSceneViewFamily
{
public:
    FSceneViewFamily() = default;
    FSceneViewFamily(const FSceneViewFamily& Other);
    FSceneViewFamily& operator=(const FSceneViewFamily& Other);

    // Adds a view (a copy; its family becomes this one).
    FSceneView& AddView(const FSceneView& View);
    const TArray<TUniquePtr<FSceneView>>& GetViews() const { return Views; }

    ERHIFeatureLevel::Type GetFeatureLevel() const { return FeatureLevel; }
    EShaderPlatform GetShaderPlatform() const { return ShaderPlatform; }

    ERHIFeatureLevel::Type FeatureLevel = GMaxRHIFeatureLevel;
    EShaderPlatform ShaderPlatform = GMaxRHIShaderPlatform;
    // The world drawn (game thread only; the rendering thread never reads it).
    UWorld* World = nullptr;
    uint32 FrameNumber = 0;
    // The scene colour of each view is drawn as one slice of a texture array (as stereo rendering
    // does) rather than as a plain 2D texture.
    bool bSceneColorIsTextureArray = false;
    // The active view extensions of the frame, gathered when its rendering began (they are kept
    // alive with it).
    TArray<TSharedRef<ISceneViewExtension>> ViewExtensions;

private:
    TArray<TUniquePtr<FSceneView>> Views;
};
