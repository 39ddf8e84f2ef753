/*
 * Supplies view-level rendering state: feature level and shading path queries, shared fallback
 * textures, view families, view extensions and the scene texture uniform buffer. A view asks its
 * family for feature level and platform, and falls back to the global maximums when it has no
 * family. A family owns its views and points each one back at itself, so copying a family rebuilds
 * those links. Extensions are held weakly in one mutex-guarded registry, and a frame gathers the
 * live, active ones in priority order. The uniform buffer is filled from textures that must
 * already be on the render graph's blackboard.
 */
#include "HAL/IConsoleManager.h"
#include "Rendering/SceneView.h"
#include "Rendering/SceneViewExtension.h"
#include "Rendering/TextureResource.h"

#include <mutex>

namespace
{
TAutoConsoleVariable<int32> CVarForwardShading(TEXT("r.ForwardShading"), 0, TEXT("Whether to use forward shading on desktop platforms."),
                                               ECVF_RenderThreadSafe);
TAutoConsoleVariable<int32> CVarSubstrate(TEXT("r.Substrate"), 0, TEXT("Whether materials render through Substrate."), ECVF_RenderThreadSafe);

FTextureResource& BlackTextureResource()
{
    // The lambda runs once, on first use, so the texture is already set when a caller receives the
    // resource.
    static FTextureResource* const Resource = [] {
        static FTextureResource Black;
        Black.SetTextureRHI(MakeShared<const FRHITexture>(TEXT("BlackDummy"), FIntPoint(1, 1), PF_B8G8R8A8));
        return &Black;
    }();
    return *Resource;
}

struct FViewExtensionRegistry
{
    std::mutex Mutex;
    // Weak entries leave ownership with whoever registered the extension. An expired entry stays
    // here until the next registration prunes it.
    TArray<TWeakPtr<ISceneViewExtension>> Extensions;
};

FViewExtensionRegistry& ViewExtensionRegistry()
{
    static FViewExtensionRegistry Instance;
    return Instance;
}
}

FTextureResource* const GBlackTexture = &BlackTextureResource();
ERHIFeatureLevel::Type GMaxRHIFeatureLevel = ERHIFeatureLevel::SM5;
EShaderPlatform GMaxRHIShaderPlatform = SP_VULKAN_SM5;

ERHIFeatureLevel::Type GetMaxSupportedFeatureLevel(EShaderPlatform Platform)
{
    switch (Platform)
    {
    case SP_PCD3D_SM6:
    case SP_VULKAN_SM6:
        return ERHIFeatureLevel::SM6;
    case SP_OPENGL_ES3_1_ANDROID:
    case SP_VULKAN_ES3_1_ANDROID:
    case SP_METAL_ES3_1_IOS:
        return ERHIFeatureLevel::ES3_1;
    // Platforms not listed above, including SP_VULKAN_SM5, are treated as SM5. A new SM6 or ES3_1
    // platform therefore needs its own case.
    default:
        return ERHIFeatureLevel::SM5;
    }
}

bool IsForwardShadingEnabled(EShaderPlatform Platform)
{
    // ES3_1 platforms use forward shading whatever r.ForwardShading says; the console variable
    // decides for the rest.
    if (GetMaxSupportedFeatureLevel(Platform) == ERHIFeatureLevel::ES3_1) return true;
    return CVarForwardShading.GetValueOnAnyThread() != 0;
}

bool Substrate::IsSubstrateEnabled()
{
    return CVarSubstrate.GetValueOnAnyThread() != 0;
}

const FBlueNoise& GetBlueNoiseGlobalParameters()
{
    static const FBlueNoise BlueNoise{FIntPoint(128, 128), MakeShared<const FRHITexture>(TEXT("BlueNoise"), FIntPoint(128, 128), PF_G8)};
    return BlueNoise;
}

ERHIFeatureLevel::Type FSceneView::GetFeatureLevel() const
{
    return Family ? Family->GetFeatureLevel() : GMaxRHIFeatureLevel;
}

EShaderPlatform FSceneView::GetShaderPlatform() const
{
    return Family ? Family->GetShaderPlatform() : GMaxRHIShaderPlatform;
}

FSceneViewFamily::FSceneViewFamily(const FSceneViewFamily& Other)
{
    *this = Other;
}

FSceneViewFamily& FSceneViewFamily::operator=(const FSceneViewFamily& Other)
{
    // Self-assignment must stop here, because resetting Views below would destroy the very views
    // about to be copied.
    if (this == &Other) return *this;
    FeatureLevel = Other.FeatureLevel;
    ShaderPlatform = Other.ShaderPlatform;
    World = Other.World;
    FrameNumber = Other.FrameNumber;
    bSceneColorIsTextureArray = Other.bSceneColorIsTextureArray;
    ViewExtensions = Other.ViewExtensions;
    Views.Reset();
    // AddView copies each view and redirects its Family pointer. Copying the pointers alone would
    // leave the new views referring to the other family.
    for (const TUniquePtr<FSceneView>& View : Other.Views) AddView(*View);
    return *this;
}

FSceneView& FSceneViewFamily::AddView(const FSceneView& View)
{
    // The family stores its own heap copy, so the returned reference stays put when Views grows,
    // and the caller's view is left unchanged.
    Views.Add(MakeUnique<FSceneView>(View));
    Views.Last()->Family = this;
    return *Views.Last();
}

void FSceneViewExtensions::RegisterExtension(const TSharedPtr<ISceneViewExtension>& Extension)
{
    FViewExtensionRegistry& Registry = ViewExtensionRegistry();
    const std::lock_guard<std::mutex> Lock(Registry.Mutex);
    Registry.Extensions.RemoveAll([](const TWeakPtr<ISceneViewExtension>& Weak) { return Weak.expired(); });
    Registry.Extensions.Add(Extension);
}

TArray<TSharedRef<ISceneViewExtension>> FSceneViewExtensions::GatherActiveExtensions(const FSceneViewExtensionContext& Context)
{
    // Strong references are collected under the lock and queried after it is released. An
    // extension's IsActiveThisFrame can then use the registry without deadlocking on the
    // non-recursive mutex, and cannot be destroyed midway.
    TArray<TSharedRef<ISceneViewExtension>> Live;
    {
        FViewExtensionRegistry& Registry = ViewExtensionRegistry();
        const std::lock_guard<std::mutex> Lock(Registry.Mutex);
        for (const TWeakPtr<ISceneViewExtension>& Weak : Registry.Extensions)
        {
            if (TSharedPtr<ISceneViewExtension> Extension = Weak.lock()) Live.Add(TSharedRef<ISceneViewExtension>(Extension));
        }
    }
    TArray<TSharedRef<ISceneViewExtension>> Active;
    for (const TSharedRef<ISceneViewExtension>& Extension : Live)
    {
        if (Extension->IsActiveThisFrame(Context)) Active.Add(Extension);
    }
    // Higher priority comes first and ties keep registration order: priorities 0, 10, 0 become 10,
    // then the first 0, then the second.
    Active.StableSort([](const TSharedRef<ISceneViewExtension>& A, const TSharedRef<ISceneViewExtension>& B) { return A->GetPriority() > B->GetPriority(); });
    return Active;
}

int32 FSceneViewExtensions::NumRegistered()
{
    FViewExtensionRegistry& Registry = ViewExtensionRegistry();
    const std::lock_guard<std::mutex> Lock(Registry.Mutex);
    int32 Count = 0;
    // Expired entries may still be in the array, so its size alone could overstate the count.
    for (const TWeakPtr<ISceneViewExtension>& Weak : Registry.Extensions) Count += Weak.expired() ? 0 : 1;
    return Count;
}

TRDGUniformBufferRef<FSceneTextureUniformParameters> CreateSceneTextureUniformBuffer(FRDGBuilder& GraphBuilder, const FSceneView& View,
                                                                                     ESceneTextureSetupMode SetupMode)
{
    FSceneTextureUniformParameters Parameters;
    Parameters.SetupMode = SetupMode;
    // With no FSceneTextures entry the texture fields keep their defaults, but a buffer carrying
    // the requested SetupMode is still returned. SetupMode is a bit mask, so a combination such as
    // SceneColor | SceneDepth fills just those two.
    if (const FSceneTextures* Frame = GraphBuilder.GetBlackboardEntry<FSceneTextures>())
    {
        if (!!(SetupMode & ESceneTextureSetupMode::SceneColor)) Parameters.Textures.SceneColor = Frame->SceneColor;
        if (!!(SetupMode & ESceneTextureSetupMode::SceneDepth)) Parameters.Textures.SceneDepth = Frame->SceneDepth;
        if (!!(SetupMode & ESceneTextureSetupMode::GBuffers))
        {
            Parameters.Textures.GBufferA = Frame->GBufferA;
            Parameters.Textures.GBufferB = Frame->GBufferB;
            Parameters.Textures.GBufferC = Frame->GBufferC;
            Parameters.Textures.GBufferD = Frame->GBufferD;
        }
        if (!!(SetupMode & ESceneTextureSetupMode::CustomDepth)) Parameters.Textures.CustomDepth = Frame->CustomDepth;
    }
    return TRDGUniformBufferRef<FSceneTextureUniformParameters>(MakeShared<const FSceneTextureUniformParameters>(Parameters), UniformBuffer_SingleFrame);
}
