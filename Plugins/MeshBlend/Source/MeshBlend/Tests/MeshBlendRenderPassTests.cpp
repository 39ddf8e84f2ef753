// The blend pass over the stand-in renderer, which records the pass it is given: the settings'
// clamps and the permutation, where it draws, the noise texture and its fallback.

#include "Engine/Texture2D.h"
#include "MeshBlendRenderPass.h"
#include "MeshBlendTestSupport.h"
#include "Rendering/RendererInterface.h"
#include "Rendering/RenderingThread.h"

#include <gtest/gtest.h>

namespace
{
// The result points into the graph's own list, so the graph must outlive it. Null means that no
// such pass was added, which is what the test with blending switched off looks for.
const FRDGPassRecord* FindBlendPass(const FRDGBuilder& Graph)
{
    for (const FRDGPassRecord& Pass : Graph.GetPasses())
    {
        if (Pass.Name == TEXT("MeshBlend")) return &Pass;
    }
    return nullptr;
}

// Draws one frame of one view with the extension registered; the recorded view.
FRenderedView RenderOneView(bool bTextureArray = false)
{
    FSceneViewFamily Family;
    Family.bSceneColorIsTextureArray = bTextureArray;
    FSceneView View;
    // The same rectangle is expected later as the viewport of the pass.
    View.UnscaledViewRect = FIntRect(0, 0, 64, 32);
    Family.AddView(View);
    BeginRenderingViewFamily(Family);
    // Waits until the rendering thread has worked through what was queued; before that the
    // recorded frame may be missing or unfinished.
    FlushRenderingCommands();
    FRenderedFrame Frame = GetLastRenderedFrame();
    return Frame.Views.IsEmpty() ? FRenderedView() : Frame.Views[0];
}
}

TEST(MeshBlendRenderSettings, ConsoleValuesAreClampedAsThePassUsesThem)
{
    {
        const FMeshBlendRenderSettings Defaults = FMeshBlendRenderSettings::FromConsoleVariables();
        // (2 - 1) + 4 x 0 + 12 x 1 + 24.
        EXPECT_EQ(Defaults.GetPermutationId(), 37);
        // The components run Small, Medium, Large, Extra Large.
        EXPECT_EQ(Defaults.GlobalData.Size, FVector4(6.0, 10.0, 20.0, 30.0));
        EXPECT_EQ(Defaults.GlobalData.MinSize, FVector4(1.5, 3.0, 3.0, 5.0));
        EXPECT_EQ(Defaults.GlobalData.SlopeFactor, 2.0f);
        EXPECT_EQ(Defaults.GlobalData.NoiseFade, 0.5f);
        EXPECT_EQ(Defaults.GlobalData.NoiseOffset, 0.0f);
        // 0.3 has no exact binary form, so this is compared with a tolerance, unlike 0.5 or 10.
        EXPECT_FLOAT_EQ(Defaults.GlobalData.NoiseFactor, 0.3f);
        EXPECT_EQ(Defaults.GlobalData.NoiseTileSize, 10.0f);
    }
    // A row checks one of two things. With Permutation at 0 or above the id is compared and Member
    // stays null; with -1 the field that Member points to is compared.
    struct FClampCase
    {
        const TCHAR* Variable;
        const TCHAR* Value;
        int32 Permutation;  // -1: not looked at
        float FMeshBlendGlobalData::*Member;
        float Expected;
    };
    // Quality is held to 1 to 4 and counts from 0: 0 and -3 add nothing, 7 adds 3. Visualize 5
    // becomes 2 and adds 2 x 4 = 8. FrameDither is on or off, so 3 still adds 12 and 0 leaves 1 +
    // 24 = 25. NoiseFade passes through with no clamp, even when negative.
    const FClampCase Cases[] = {
        {TEXT("r.MeshBlend.Quality"), TEXT("0"), 12 + 24, nullptr, 0.0f},
        {TEXT("r.MeshBlend.Quality"), TEXT("-3"), 12 + 24, nullptr, 0.0f},
        {TEXT("r.MeshBlend.Quality"), TEXT("7"), 3 + 12 + 24, nullptr, 0.0f},
        {TEXT("r.MeshBlend.Visualize"), TEXT("5"), 1 + 8 + 12 + 24, nullptr, 0.0f},
        {TEXT("r.MeshBlend.FrameDither"), TEXT("3"), 37, nullptr, 0.0f},
        {TEXT("r.MeshBlend.FrameDither"), TEXT("0"), 25, nullptr, 0.0f},
        {TEXT("r.MeshBlend.SlopeFactor"), TEXT("0.5"), -1, &FMeshBlendGlobalData::SlopeFactor, 1.0f},
        {TEXT("r.MeshBlend.SlopeFactor"), TEXT("500"), -1, &FMeshBlendGlobalData::SlopeFactor, 100.0f},
        {TEXT("r.MeshBlend.NoiseFactor"), TEXT("-1"), -1, &FMeshBlendGlobalData::NoiseFactor, 0.0f},
        {TEXT("r.MeshBlend.NoiseFactor"), TEXT("9"), -1, &FMeshBlendGlobalData::NoiseFactor, 5.0f},
        {TEXT("r.MeshBlend.NoiseOffset"), TEXT("2"), -1, &FMeshBlendGlobalData::NoiseOffset, 1.0f},
        {TEXT("r.MeshBlend.NoiseOffset"), TEXT("-2"), -1, &FMeshBlendGlobalData::NoiseOffset, -1.0f},
        {TEXT("r.MeshBlend.NoiseTileSize"), TEXT("0"), -1, &FMeshBlendGlobalData::NoiseTileSize, 0.1f},
        {TEXT("r.MeshBlend.NoiseFade"), TEXT("-3"), -1, &FMeshBlendGlobalData::NoiseFade, -3.0f},
    };
    for (const FClampCase& Case : Cases)
    {
        // Lasts for one pass of the loop. The Visualize and FrameDither rows count on Quality
        // being back at 2, the 1 in their sums.
        FScopedConsoleValue Value(Case.Variable, Case.Value);
        const FMeshBlendRenderSettings Settings = FMeshBlendRenderSettings::FromConsoleVariables();
        if (Case.Permutation >= 0)
        {
            EXPECT_EQ(Settings.GetPermutationId(), Case.Permutation) << Case.Variable << " " << Case.Value;
        }
        else
        {
            EXPECT_FLOAT_EQ(Settings.GlobalData.*Case.Member, Case.Expected) << Case.Variable << " " << Case.Value;
        }
    }
    FScopedConsoleValue Quality(TEXT("r.MeshBlend.Quality"), TEXT("4"));
    FScopedConsoleValue Visualize(TEXT("r.MeshBlend.Visualize"), TEXT("2"));
    // 3 + 8 + 12 + 24 = 47, which is the last valid index of the 48 permutations.
    EXPECT_EQ(FMeshBlendRenderSettings::FromConsoleVariables().GetPermutationId(), 47) << "the highest permutation used";
    EXPECT_EQ(FMeshBlendShaderPS::GetStaticType().GetPermutationCount(), 48);
}

TEST(MeshBlendRenderPass, EachViewGetsOnePassIntoItsOwnTargetThatBecomesTheSceneColour)
{
    // The engine keeps only weak references to view extensions, so this one has to be held until
    // the frame is drawn.
    TSharedRef<FMeshBlendViewExtension> Extension = FSceneViewExtensions::NewExtension<FMeshBlendViewExtension>();
    const FRenderedView View = RenderOneView();
    ASSERT_TRUE(View.Graph);
    const FRDGPassRecord* Pass = FindBlendPass(*View.Graph);
    ASSERT_NE(Pass, nullptr);
    EXPECT_EQ(Pass->Flags, ERDGPassFlags::Raster);
    // A single triangle large enough to cover the whole viewport.
    EXPECT_EQ(Pass->NumTriangles, 1);
    // The id that the default console values give.
    EXPECT_EQ(Pass->PermutationId, 37);
    EXPECT_STREQ(Pass->Shader->GetShaderFilename(), TEXT("/Plugin/MeshBlend/MeshBlendPS.usf"));
    EXPECT_STREQ(Pass->Shader->GetFunctionName(), TEXT("MeshBlendMainPS"));
    ASSERT_FALSE(Pass->Scopes.IsEmpty());
    EXPECT_EQ(Pass->Scopes.Last().Name, TEXT("MeshBlend"));
    EXPECT_EQ(Pass->Scopes.Last().StatName, TEXT("MeshBlend_RenderPass"));
    const FMeshBlendShaderParameters* Parameters = Pass->GetParameters<FMeshBlendShaderParameters>();
    ASSERT_NE(Parameters, nullptr);
    ASSERT_NE(Parameters->RenderTargets[0].Texture, nullptr);
    EXPECT_EQ(Parameters->RenderTargets[0].Texture->GetName(), TEXT("MeshBlendRenderTarget"));
    // The pass reads the scene colour and so cannot draw into it. Its own target has to be handed
    // on, or the blended picture would be lost to whatever follows.
    EXPECT_EQ(View.FinalSceneColor, Parameters->RenderTargets[0].Texture);
    EXPECT_EQ(Parameters->PostProcessInput.Texture->GetName(), TEXT("SceneColor"));
    EXPECT_EQ(Pass->Viewport, FIntRect(0, 0, 64, 32));
    EXPECT_EQ(Parameters->NoiseTexture->GetName(), TEXT("MeshBlend_NoiseTexture"));
    // Compared with the texture behind the graph's entry, because the entry has the same name
    // whichever texture it wraps.
    EXPECT_EQ(Parameters->NoiseTexture->GetExternal(), GBlackTexture->GetTextureRHI()) << "without a noise texture: the black one";
    EXPECT_EQ(Parameters->NoiseTextureSampler->Filter, SF_Bilinear);
    EXPECT_EQ(Parameters->PostProcessInput.Sampler->AddressU, AM_Clamp);
    EXPECT_TRUE(Parameters->BlueNoise.IsValid());
    EXPECT_EQ(Parameters->SceneTexturesStruct->SetupMode, ESceneTextureSetupMode::All);
}

TEST(MeshBlendRenderPass, ASliceOfATextureArrayIsCopiedFirstAndAnOverrideOutputIsDrawnInto)
{
    TSharedRef<FMeshBlendViewExtension> Extension = FSceneViewExtensions::NewExtension<FMeshBlendViewExtension>();
    // Here the scene colour is one slice of an array, while the shader input is an ordinary 2D
    // texture.
    const FRenderedView Sliced = RenderOneView(true);
    ASSERT_TRUE(Sliced.Graph);
    const FRDGPassRecord* Pass = FindBlendPass(*Sliced.Graph);
    ASSERT_NE(Pass, nullptr);
    const FMeshBlendShaderParameters* Parameters = Pass->GetParameters<FMeshBlendShaderParameters>();
    EXPECT_FALSE(Parameters->PostProcessInput.Texture->Desc.bIsArray) << "the pass reads a plain 2D copy";
    EXPECT_FALSE(Parameters->RenderTargets[0].Texture->Desc.bIsArray);

    // The pass is called directly from here on, as this part needs an output of its own choosing
    // in the inputs.
    FRHICommandListImmediate CommandList;
    FRDGBuilder Graph(CommandList);
    FRDGTextureRef SceneColor = Graph.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(16, 16), PF_FloatRGBA), TEXT("SceneColor"));
    FRDGTextureRef Given = Graph.CreateTexture(FRDGTextureDesc::Create2D(FIntPoint(16, 16), PF_FloatRGBA), TEXT("Given"));
    FPostProcessMaterialInputs Inputs;
    Inputs.SetInput(Graph, EPostProcessMaterialInput::SceneColor, FScreenPassTexture(SceneColor, FIntRect(0, 0, 16, 16)));
    // The output rectangle is smaller than the 16 x 16 input on purpose: the viewport and the
    // returned rectangle must follow the output.
    Inputs.OverrideOutput = FScreenPassRenderTarget(Given, FIntRect(0, 0, 8, 8), ERenderTargetLoadAction::ELoad);
    FSceneView View;
    const FScreenPassTexture Result = Extension->RenderMeshBlend_RenderThread(Graph, View, Inputs);
    EXPECT_EQ(Result.Texture, Given);
    EXPECT_EQ(Result.ViewRect, FIntRect(0, 0, 8, 8));
    const FRDGPassRecord* Drawn = FindBlendPass(Graph);
    ASSERT_NE(Drawn, nullptr);
    EXPECT_EQ(Drawn->Viewport, FIntRect(0, 0, 8, 8));
    // The load action is passed on unchanged, so what Given holds outside the 8 x 8 rectangle is
    // kept.
    EXPECT_EQ(Drawn->GetParameters<FMeshBlendShaderParameters>()->RenderTargets[0].LoadAction, ERenderTargetLoadAction::ELoad);
}

TEST(MeshBlendRenderPass, SwitchedOffNoViewGetsThePass)
{
    TSharedRef<FMeshBlendViewExtension> Extension = FSceneViewExtensions::NewExtension<FMeshBlendViewExtension>();
    // The extension stays registered, so it is the variable that keeps the pass away.
    FScopedConsoleValue Off(TEXT("r.MeshBlend.Enable"), TEXT("0"));
    const FRenderedView View = RenderOneView();
    ASSERT_TRUE(View.Graph);
    EXPECT_EQ(FindBlendPass(*View.Graph), nullptr);
    EXPECT_EQ(View.FinalSceneColor->GetName(), TEXT("SceneColor")) << "the scene colour stays";
}

TEST(MeshBlendRenderPass, TheNoiseTextureReachesTheRenderingThreadThroughItsResource)
{
    TSharedRef<FMeshBlendViewExtension> Extension = FSceneViewExtensions::NewExtension<FMeshBlendViewExtension>();
    UTexture2D* Noise = NewObject<UTexture2D>(GetTransientPackage());
    FTextureRHIRef NoiseRHI = MakeShared<const FRHITexture>(TEXT("Noise"), FIntPoint(8, 8), PF_G8);
    // Put in by hand to stand for a texture whose rendering side is ready; the pass must use
    // exactly this object.
    Noise->GetResource()->SetTextureRHI(NoiseRHI);
    Extension->SetNoiseTexture(Noise);
    EXPECT_EQ(Extension->GetNoiseTexture(), Noise);
    FRenderedView View = RenderOneView();
    const FRDGPassRecord* Pass = FindBlendPass(*View.Graph);
    ASSERT_NE(Pass, nullptr);
    EXPECT_EQ(Pass->GetParameters<FMeshBlendShaderParameters>()->NoiseTexture->GetExternal(), NoiseRHI);

    // A texture without a rendering-side texture yet: black for that frame.
    Noise->GetResource()->SetTextureRHI(nullptr);
    View = RenderOneView();
    EXPECT_EQ(FindBlendPass(*View.Graph)->GetParameters<FMeshBlendShaderParameters>()->NoiseTexture->GetExternal(), GBlackTexture->GetTextureRHI());
}

TEST(MeshBlendRenderPass, ANoisePathThatDoesNotLoadKeepsTheTextureInUse)
{
    UMeshBlendSubSystem* Subsystem = NewObject<UMeshBlendSubSystem>(GetTransientPackage());
    UTexture2D* Kept = NewObject<UTexture2D>(GetTransientPackage());
    // Set directly, so there is a texture to lose when the load below fails.
    Subsystem->NoiseTexture = Kept;
    FScopedConsoleValue Path(TEXT("r.MeshBlend.NoiseTexture"), TEXT("/Game/Nowhere/Missing.Missing"));
    // The load has to succeed before the member is replaced; assigning the result first would
    // leave null here.
    EXPECT_FALSE(Subsystem->RefreshNoiseTexture());
    EXPECT_EQ(Subsystem->NoiseTexture.Get(), Kept);
}
