/*
 * Turns a view family into a recorded frame: the calling thread gathers extensions and copies the
 * family, and a render command then builds one graph per view. No scene geometry is drawn; each
 * graph gets scene textures, and the extensions' post-processing callbacks can add passes to it.
 * The finished frame replaces the previous one under a mutex shared with the two getters at the
 * end. Because rendering is a queued command, a new frame shows up there once that command has
 * run, not when BeginRenderingViewFamily returns.
 */
#include "Engine/World.h"
#include "Rendering/RendererInterface.h"
#include "Rendering/RenderingThread.h"

#include <mutex>

namespace
{
struct FRenderedFrames
{
    std::mutex Mutex;
    FRenderedFrame Last;
    int32 NumFrames = 0;
};

FRenderedFrames& RenderedFrames()
{
    static FRenderedFrames Instance;
    return Instance;
}

FRenderedView RenderView_RenderThread(FRHICommandListImmediate& RHICmdList, const FSceneViewFamily& Family, int32 ViewIndex)
{
    const FSceneView& FamilyView = *Family.GetViews()[ViewIndex];
    FRenderedView Rendered;
    Rendered.ViewLocation = FamilyView.ViewLocation;
    Rendered.ViewRect = FamilyView.UnscaledViewRect;
    // The record shares ownership of the graph, because FinalSceneColor is a raw pointer that
    // would dangle if the graph died with this function.
    Rendered.Graph = MakeShared<FRDGBuilder>(RHICmdList, RDG_EVENT_NAME("View%d", ViewIndex));
    FRDGBuilder& GraphBuilder = *Rendered.Graph;

    // The frame's copy of the view, with the uniform blocks the renderer gives it.
    FSceneView View = FamilyView;
    View.ViewUniformBuffer = CreateUniformBufferImmediate(
        FViewUniformShaderParameters{FamilyView.ViewLocation, FamilyView.UnscaledViewRect, Family.FrameNumber}, UniformBuffer_SingleFrame);
    if (Substrate::IsSubstrateEnabled())
    {
        View.SubstratePublicUniformBuffer = CreateUniformBufferImmediate(FSubstrateGlobalUniformParameters{}, UniformBuffer_SingleFrame);
    }

    const FIntRect ViewRect = FamilyView.UnscaledViewRect;
    // The textures must reach the rectangle's far corner, so a right-hand view from (960, 0) to
    // (1920, 1080) gets 1920x1080, not 960x1080. The floor of 1 keeps an empty rectangle from
    // asking for a zero-sized texture.
    const FIntPoint Extent(FMath::Max(ViewRect.Max.X, 1), FMath::Max(ViewRect.Max.Y, 1));
    FSceneTextures& SceneTextures = GraphBuilder.CreateBlackboardEntry<FSceneTextures>();
    FScreenPassTextureSlice SceneColor;
    if (Family.bSceneColorIsTextureArray)
    {
        // The array has one slice for each view in the family, and this view uses the slice at its
        // own index: with two views, the second gets slice 1.
        SceneTextures.SceneColor = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2DArray(Extent, PF_FloatRGBA, Family.GetViews().Num()), TEXT("SceneColor"));
        SceneColor = FScreenPassTextureSlice(GraphBuilder.CreateSRV(FRDGTextureSRVDesc::CreateForSlice(SceneTextures.SceneColor, ViewIndex)), ViewRect);
    }
    else
    {
        SceneTextures.SceneColor = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_FloatRGBA), TEXT("SceneColor"));
        SceneColor = FScreenPassTextureSlice::CreateFromScreenPassTexture(GraphBuilder, FScreenPassTexture(SceneTextures.SceneColor, ViewRect));
    }
    SceneTextures.SceneDepth = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_R32_FLOAT), TEXT("SceneDepthZ"));
    SceneTextures.GBufferA = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_B8G8R8A8), TEXT("GBufferA"));
    SceneTextures.GBufferB = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_B8G8R8A8), TEXT("GBufferB"));
    SceneTextures.GBufferC = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_B8G8R8A8), TEXT("GBufferC"));
    SceneTextures.GBufferD = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_B8G8R8A8), TEXT("GBufferD"));
    SceneTextures.CustomDepth = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_R32_FLOAT), TEXT("CustomDepth"));

    // The post-processing chain: each slot's callbacks in turn, each on the scene colour the one before answered.
    for (uint32 Slot = 0; Slot < static_cast<uint32>(EPostProcessingPass::MAX); ++Slot)
    {
        // A fresh list for each slot, so a callback runs just in the slots it was subscribed to.
        FAfterPassCallbackDelegateArray Callbacks;
        for (const TSharedRef<ISceneViewExtension>& Extension : Family.ViewExtensions)
        {
            Extension->SubscribeToPostProcessingPass(static_cast<EPostProcessingPass>(Slot), View, Callbacks, true);
        }
        for (FAfterPassCallbackDelegate& Callback : Callbacks)
        {
            if (!Callback.IsBound()) continue;
            FPostProcessMaterialInputs Inputs;
            Inputs.Textures[static_cast<uint32>(EPostProcessMaterialInput::SceneColor)] = SceneColor;
            Inputs.SceneTextures = CreateSceneTextureUniformBuffer(GraphBuilder, View, ESceneTextureSetupMode::All);
            const FScreenPassTexture Result = Callback.Execute(GraphBuilder, View, Inputs);
            // An invalid result leaves SceneColor as it was, so a callback that merely observes
            // doesn't break the chain.
            if (Result.IsValid()) SceneColor = FScreenPassTextureSlice::CreateFromScreenPassTexture(GraphBuilder, Result);
        }
    }
    GraphBuilder.Execute();
    Rendered.FinalSceneColor = SceneColor.TextureSRV ? SceneColor.TextureSRV->GetParent() : nullptr;
    return Rendered;
}
}

void BeginRenderingViewFamily(FSceneViewFamily& ViewFamily)
{
    FSceneViewExtensionContext Context;
    Context.World = ViewFamily.World;
    // Must come before the family is copied below, since the render command reads the extensions
    // from the copy.
    ViewFamily.ViewExtensions = FSceneViewExtensions::GatherActiveExtensions(Context);
    if (UWorld* World = ViewFamily.World)
    {
        World->ViewLocationsRenderedLastFrame.Reset();
        for (const TUniquePtr<FSceneView>& View : ViewFamily.GetViews()) World->ViewLocationsRenderedLastFrame.Add(View->ViewLocation);
    }
    // The rendering thread draws its own copy; the world stays behind on the game thread.
    TSharedPtr<FSceneViewFamily> Family = MakeShared<FSceneViewFamily>(ViewFamily);
    Family->World = nullptr;
    // Capturing the shared pointer by value keeps the copied family alive until the command has
    // run.
    ENQUEUE_RENDER_COMMAND(RenderViewFamily)([Family](FRHICommandListImmediate& RHICmdList) {
        FRenderedFrame Frame;
        Frame.FrameNumber = Family->FrameNumber;
        for (int32 Index = 0; Index < Family->GetViews().Num(); ++Index) Frame.Views.Add(RenderView_RenderThread(RHICmdList, *Family, Index));
        FRenderedFrames& Frames = RenderedFrames();
        // Taken after all the views are rendered, so readers wait just for the swap, and Last and
        // NumFrames change together.
        const std::lock_guard<std::mutex> Lock(Frames.Mutex);
        Frames.Last = MoveTemp(Frame);
        ++Frames.NumFrames;
    });
}

FRenderedFrame GetLastRenderedFrame()
{
    FRenderedFrames& Frames = RenderedFrames();
    const std::lock_guard<std::mutex> Lock(Frames.Mutex);
    return Frames.Last;
}

int32 GetNumRenderedFrames()
{
    FRenderedFrames& Frames = RenderedFrames();
    const std::lock_guard<std::mutex> Lock(Frames.Mutex);
    return Frames.NumFrames;
}
