#pragma once

// The render side of mesh blending. The engine subsystem UMeshBlendSubSystem owns the noise texture
// and a scene view extension, FMeshBlendViewExtension, which adds one full-screen pixel-shader pass
// to the post-processing chain of every deferred, non-mobile view, after its first slot (ahead of
// depth of field). The pass reads the scene colour, the scene textures, the tiling noise, the
// engine's blue noise and the view's uniforms, and its output replaces the scene colour for the
// rest of the chain. The "r.MeshBlend." variables tune it every frame.
//
// The engine here is a stand-in: it records the pass with its shader permutation, parameters and
// targets, and draws no pixel.

#include "CoreMinimal.h"
#include "Math/Vector4.h"
#include "Rendering/RenderGraph.h"
#include "Rendering/SceneViewExtension.h"
#include "Rendering/ScreenPass.h"
#include "Rendering/ShaderCore.h"
#include "Subsystems/EngineSubsystem.h"

class FTextureResource;
class UTexture2D;

// The per-frame values of the blend, as the shader reads them.
struct FMeshBlendGlobalData
{
    // Blend sizes of Small, Medium, Large and Extra_Large.
    FVector4 Size = FVector4(0.0, 0.0, 0.0, 0.0);
    FVector4 MinSize = FVector4(0.0, 0.0, 0.0, 0.0);
    float SlopeFactor = 0.0f;
    float NoiseFade = 0.0f;
    float NoiseOffset = 0.0f;
    float NoiseFactor = 0.0f;
    float NoiseTileSize = 0.0f;
};

struct FMeshBlendShaderParameters
{
    FRDGTextureRef NoiseTexture = nullptr;
    FRHISamplerState* NoiseTextureSampler = nullptr;
    FMeshBlendGlobalData MeshBlend;
    TUniformBufferRef<FBlueNoise> BlueNoise;
    TUniformBufferRef<FViewUniformShaderParameters> View;
    TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTexturesStruct;
    TRDGUniformBufferRef<FSubstrateGlobalUniformParameters> SubstratePublic;
    FScreenPassTextureViewportParameters PostProcessOutput;
    FScreenPassTextureInput PostProcessInput;
    FRenderTargetBindingSlots RenderTargets;
};

// "/Plugin/MeshBlend/MeshBlendPS.usf", entry "MeshBlendMainPS": 48 permutations of quality (4),
// visualization (3), frame dithering (2) and one always-set bit of 24.
class FMeshBlendShaderPS : public FGlobalShader
{
    DECLARE_GLOBAL_SHADER(FMeshBlendShaderPS)

public:
    using FParameters = FMeshBlendShaderParameters;
    static constexpr int32 PermutationCount = 48;
};

// The console values of one frame, clamped as the pass passes them on.
struct FMeshBlendRenderSettings
{
    FMeshBlendGlobalData GlobalData;
    int32 Quality = 1;
    int32 Visualize = 0;
    int32 FrameDither = 0;

    // Reads the variables' rendering-thread values.
    static FMeshBlendRenderSettings FromConsoleVariables();
    // (Quality - 1) + 4 x Visualize + 12 x FrameDither + 24.
    int32 GetPermutationId() const { return (Quality - 1) + 4 * Visualize + 12 * FrameDither + 24; }
};

class FMeshBlendViewExtension : public FSceneViewExtensionBase
{
public:
    explicit FMeshBlendViewExtension(const FAutoRegister& AutoRegister) : FSceneViewExtensionBase(AutoRegister) {}

    // Rendering thread: one callback after the first slot, while "r.MeshBlend.Enable" is on and the
    // view's platform shades deferred and is not a mobile one.
    void SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& View, FAfterPassCallbackDelegateArray& InOutPassCallbacks,
                                       bool bIsPassEnabled) override;
    // Rendering thread: the callback. Draws into the slot's override output when it gives a valid
    // one, else into a new "MeshBlendRenderTarget"; answers the texture that holds the scene colour.
    FScreenPassTexture RenderMeshBlend_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View, const FPostProcessMaterialInputs& Inputs);
    // Rendering thread: fills the parameters and adds the "MeshBlend" pass.
    void AddMeshBlendPass(FRDGBuilder& GraphBuilder, const FSceneView& View, const FScreenPassTexture& SceneColor, const FScreenPassRenderTarget& Output,
                          const TRDGUniformBufferRef<FSceneTextureUniformParameters>& SceneTextures);

    // Game thread: the texture the pass samples from the next frame on. The rendering thread reads
    // the texture's rendering-side resource, which the game thread hands over through a render
    // command, never the texture object itself.
    void SetNoiseTexture(UTexture2D* InNoiseTexture);
    UTexture2D* GetNoiseTexture() const { return NoiseTexture; }

private:
    // Game thread.
    UTexture2D* NoiseTexture = nullptr;
    // Rendering thread.
    TSharedPtr<FTextureResource> NoiseTextureResource_RenderThread;
};

class UMeshBlendSubSystem : public UEngineSubsystem
{
    DECLARE_CLASS(UMeshBlendSubSystem, UEngineSubsystem)

public:
    UMeshBlendSubSystem() = default;

    // Registers the view extension, then loads the noise texture.
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Loads the texture "r.MeshBlend.NoiseTexture" names (the plugin's own when empty) and hands it
    // to the pass; a path that does not load leaves the texture in use. True when it loaded.
    bool RefreshNoiseTexture();
    // The loader behind "r.MeshBlend.RefreshNoiseTexture": loads the texture at the path.
    bool LoadNoiseTexture(const FString& TexturePath);

    TObjectPtr<UTexture2D> NoiseTexture;
    TSharedPtr<FMeshBlendViewExtension> ViewExtension;
};
