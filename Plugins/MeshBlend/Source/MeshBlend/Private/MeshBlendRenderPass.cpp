/*
 * Draws the mesh blend as a fullscreen pixel shader pass within post-processing and supplies it
 * with settings and a noise texture. The subsystem creates the view extension, loads the texture
 * and hands it over, and the extension passes its resource to the rendering thread by command.
 * Before depth of field the extension subscribes a callback, which picks the output target and
 * adds the pass to the render graph, reading the console settings afresh each time. The extension
 * is used from the rendering thread, so Deinitialize must drain that thread before letting go of
 * it.
 */
#include "MeshBlendRenderPass.h"

#include "Engine/Texture2D.h"
#include "MeshBlendConsoleVariables.h"
#include "MeshBlendNoiseTexture.h"
#include "Rendering/PixelShaderUtils.h"
#include "Rendering/RenderingThread.h"
#include "Rendering/TextureResource.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_GLOBAL_SHADER(FMeshBlendShaderPS, "/Plugin/MeshBlend/MeshBlendPS.usf", "MeshBlendMainPS", SF_Pixel);

IMPLEMENT_CLASS(UMeshBlendSubSystem).Property("NoiseTexture", &ThisClass::NoiseTexture);

DECLARE_GPU_STAT_NAMED(MeshBlend_RenderPass, TEXT("MeshBlend"));

// Reads the render-thread values, so it has to be called on the rendering thread. Clamped settings
// move to the nearest limit: a quality of 9 counts as 4, and a slope factor of 0 as 1.
FMeshBlendRenderSettings FMeshBlendRenderSettings::FromConsoleVariables()
{
    using namespace MeshBlendCVars;
    FMeshBlendRenderSettings Settings;
    FMeshBlendGlobalData& Data = Settings.GlobalData;
    // The components run from small in X to extra large in W, and MinSize follows the same order.
    Data.Size = FVector4(SmallSize.GetValueOnRenderThread(), MediumSize.GetValueOnRenderThread(), LargeSize.GetValueOnRenderThread(),
                          ExtraLargeSize.GetValueOnRenderThread());
    Data.MinSize = FVector4(SmallMinSize.GetValueOnRenderThread(), MediumMinSize.GetValueOnRenderThread(), LargeMinSize.GetValueOnRenderThread(),
                             ExtraLargeMinSize.GetValueOnRenderThread());
    Data.SlopeFactor = FMath::Clamp(SlopeFactor.GetValueOnRenderThread(), 1.0f, 100.0f);
    Data.NoiseFade = NoiseFade.GetValueOnRenderThread();
    Data.NoiseOffset = FMath::Clamp(NoiseOffset.GetValueOnRenderThread(), -1.0f, 1.0f);
    Data.NoiseFactor = FMath::Clamp(NoiseFactor.GetValueOnRenderThread(), 0.0f, 5.0f);
    Data.NoiseTileSize = FMath::Max(NoiseTileSize.GetValueOnRenderThread(), 0.1f);
    // Needs the namespace in front: inside this struct the plain names Quality, Visualize and
    // FrameDither mean its own members.
    Settings.Quality = FMath::Clamp(MeshBlendCVars::Quality.GetValueOnRenderThread(), 1, 4);
    Settings.Visualize = FMath::Clamp(MeshBlendCVars::Visualize.GetValueOnRenderThread(), 0, 2);
    Settings.FrameDither = FMath::Clamp(MeshBlendCVars::FrameDither.GetValueOnRenderThread(), 0, 1);
    return Settings;
}

// ---- View extension.

void FMeshBlendViewExtension::SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& View,
                                                           FAfterPassCallbackDelegateArray& InOutPassCallbacks, bool bIsPassEnabled)
{
    if (Pass != EPostProcessingPass::BeforeDOF) return;
    // Looked up once and then kept. If the variable was not found, the effect counts as enabled.
    static IConsoleVariable* const EnableVariable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.MeshBlend.Enable"));
    if (EnableVariable && !EnableVariable->GetBool()) return;
    const EShaderPlatform Platform = View.GetShaderPlatform();
    if (IsForwardShadingEnabled(Platform) || GetMaxSupportedFeatureLevel(Platform) == ERHIFeatureLevel::ES3_1) return;
    // CreateRaw does not keep the extension alive, so the extension must outlive the callbacks it
    // adds.
    InOutPassCallbacks.Add(FAfterPassCallbackDelegate::CreateRaw(this, &FMeshBlendViewExtension::RenderMeshBlend_RenderThread));
}

FScreenPassTexture FMeshBlendViewExtension::RenderMeshBlend_RenderThread(FRDGBuilder& GraphBuilder, const FSceneView& View,
                                                                         const FPostProcessMaterialInputs& Inputs)
{
    const FScreenPassTexture SceneColor = FScreenPassTexture::CopyFromSlice(GraphBuilder, Inputs.GetInput(EPostProcessMaterialInput::SceneColor));
    FScreenPassRenderTarget Output = Inputs.OverrideOutput;
    // A valid override is the texture in which the engine expects the result, so a new target is
    // made only without one.
    if (!Output.IsValid())
    {
        Output = FScreenPassRenderTarget::CreateFromInput(GraphBuilder, SceneColor, View.GetOverwriteLoadAction(), TEXT("MeshBlendRenderTarget"));
    }
    const TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures =
        CreateSceneTextureUniformBuffer(GraphBuilder, View, ESceneTextureSetupMode::All);
    AddMeshBlendPass(GraphBuilder, View, SceneColor, Output, SceneTextures);
    return FScreenPassTexture(Output.Texture, Output.ViewRect);
}

void FMeshBlendViewExtension::AddMeshBlendPass(FRDGBuilder& GraphBuilder, const FSceneView& View, const FScreenPassTexture& SceneColor,
                                               const FScreenPassRenderTarget& Output,
                                               const TRDGUniformBufferRef<FSceneTextureUniformParameters>& SceneTextures)
{
    const FMeshBlendRenderSettings Settings = FMeshBlendRenderSettings::FromConsoleVariables();
    const FGlobalShaderMap* ShaderMap = GetGlobalShaderMap(GMaxRHIFeatureLevel);
    const TShaderMapRef<FMeshBlendShaderPS> PixelShader(ShaderMap, Settings.GetPermutationId());

    FMeshBlendShaderParameters* Parameters = GraphBuilder.AllocParameters<FMeshBlendShaderParameters>();
    FTextureRHIRef NoiseRHI = NoiseTextureResource_RenderThread ? NoiseTextureResource_RenderThread->GetTextureRHI() : FTextureRHIRef();
    // Without a resource, or while it has no RHI texture, black stands in, so the shader parameter
    // is still bound.
    if (!NoiseRHI) NoiseRHI = GBlackTexture->GetTextureRHI();
    Parameters->NoiseTexture = GraphBuilder.RegisterExternalTexture(CreateRenderTarget(NoiseRHI, TEXT("MeshBlend_NoiseTexture")), TEXT("MeshBlend_NoiseTexture"));
    // Wrapping lets the noise repeat past its edges, while the scene colour below is clamped and
    // point-sampled.
    Parameters->NoiseTextureSampler = TStaticSamplerState<SF_Bilinear, AM_Wrap, AM_Wrap, AM_Wrap>::GetRHI();
    Parameters->MeshBlend = Settings.GlobalData;
    Parameters->BlueNoise = CreateUniformBufferImmediate(GetBlueNoiseGlobalParameters(), UniformBuffer_SingleDraw);
    Parameters->View = View.ViewUniformBuffer;
    Parameters->SceneTexturesStruct = SceneTextures;
    if (Substrate::IsSubstrateEnabled() && View.SubstratePublicUniformBuffer) Parameters->SubstratePublic = View.SubstratePublicUniformBuffer;
    const FScreenPassTextureViewportParameters Viewport = GetScreenPassTextureViewportParameters(FScreenPassTextureViewport(SceneColor));
    Parameters->PostProcessOutput = Viewport;
    Parameters->PostProcessInput.Viewport = Viewport;
    Parameters->PostProcessInput.Texture = SceneColor.Texture;
    Parameters->PostProcessInput.Sampler = TStaticSamplerState<SF_Point, AM_Clamp, AM_Clamp, AM_Clamp>::GetRHI();
    Parameters->RenderTargets[0] = Output.GetRenderTargetBinding();

    RDG_EVENT_SCOPE_STAT(GraphBuilder, MeshBlend_RenderPass, "MeshBlend");
    FPixelShaderUtils::AddFullscreenPass(GraphBuilder, ShaderMap, RDG_EVENT_NAME("MeshBlend"), PixelShader, Parameters, Output.ViewRect);
}

// The resource handle is taken here and moved over by a render command, so passes queued earlier
// still draw with the previous texture. The shared pointer keeps the resource alive until the next
// one replaces it. Null brings back the black fallback.
void FMeshBlendViewExtension::SetNoiseTexture(UTexture2D* InNoiseTexture)
{
    NoiseTexture = InNoiseTexture;
    TSharedPtr<FTextureResource> Resource = InNoiseTexture ? InNoiseTexture->GetResourceHandle() : TSharedPtr<FTextureResource>();
    ENQUEUE_RENDER_COMMAND(MeshBlendSetNoiseTexture)
    ([this, Resource = MoveTemp(Resource)](FRHICommandListImmediate&) mutable { NoiseTextureResource_RenderThread = MoveTemp(Resource); });
}

// ---- Subsystem.

void UMeshBlendSubSystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Has to exist before the refresh below, because LoadNoiseTexture passes the texture on only
    // if there is an extension.
    ViewExtension = FSceneViewExtensions::NewExtension<FMeshBlendViewExtension>().ToSharedPtr();
    // The delegate is shared and holds a single binding, so the subsystem that bound itself last
    // serves the console command.
    FMeshBlendNoiseTexture::OnLoadNoiseTexture().BindUObject(this, &UMeshBlendSubSystem::LoadNoiseTexture);
    RefreshNoiseTexture();
}

void UMeshBlendSubSystem::Deinitialize()
{
    FMeshBlendNoiseTextureLoader& Loader = FMeshBlendNoiseTexture::OnLoadNoiseTexture();
    // Another subsystem may have bound itself since, and its binding must stay.
    if (Loader.IsBoundToObject(this)) Loader.Unbind();
    if (ViewExtension)
    {
        // The rendering thread may still be drawing with the extension: let it finish first.
        FlushRenderingCommands();
        ViewExtension.reset();
    }
    Super::Deinitialize();
}

bool UMeshBlendSubSystem::RefreshNoiseTexture()
{
    return LoadNoiseTexture(FMeshBlendNoiseTexture::GetConfiguredTexturePath());
}

// On failure the texture in use stays, both here and in the extension, and the caller gets false.
bool UMeshBlendSubSystem::LoadNoiseTexture(const FString& TexturePath)
{
    UTexture2D* Loaded = Cast<UTexture2D>(StaticLoadObject(UTexture2D::StaticClass(), nullptr, *TexturePath));
    if (!Loaded) return false;
    // Held in a registered property, so garbage collection does not take the texture while the
    // extension draws with it.
    NoiseTexture = Loaded;
    if (ViewExtension) ViewExtension->SetNoiseTexture(Loaded);
    return true;
}
