#pragma once

// Scene view extensions: code that joins every frame the renderer draws. An extension is made with
// FSceneViewExtensions::NewExtension, which registers it for as long as something holds it; when a
// frame's rendering begins (game thread) the active extensions are gathered into the view family,
// and on the rendering thread the renderer asks each, for every view and every post-processing
// slot in order, which callbacks to run after that slot. A callback takes the slot's inputs and
// answers the texture that holds the scene colour from then on.

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Rendering/ScreenPass.h"
#include "Rendering/SceneView.h"
#include "UObject/ObjectMacros.h"

#include <mutex>

// The slots of the post-processing chain, in the order they run. The callbacks after BeforeDOF
// run on the scene colour before depth of field (and before the post-process materials placed
// before it).
enum class EPostProcessingPass : uint32
{
    BeforeDOF,
    AfterDOF,
    TranslucencyAfterDOF,
    SSRInput,
    ReplacingTonemapper,
    MotionBlur,
    Tonemap,
    FXAA,
    VisualizeDepthOfField,
    MAX,
};

enum class EPostProcessMaterialInput : uint32
{
    SceneColor = 0,
    SeparateTranslucency = 1,
    CombinedBloom = 2,
    PostTonemapHDRColor = 3,
    Velocity = 4,
};
constexpr int32 kPostProcessMaterialInputCountMax = 5;

// The scene textures of one view's frame, which the renderer puts on the graph's blackboard.
struct FSceneTextures
{
    FRDGTextureRef SceneColor = nullptr;
    FRDGTextureRef SceneDepth = nullptr;
    FRDGTextureRef GBufferA = nullptr;
    FRDGTextureRef GBufferB = nullptr;
    FRDGTextureRef GBufferC = nullptr;
    FRDGTextureRef GBufferD = nullptr;
    FRDGTextureRef CustomDepth = nullptr;
};

enum class ESceneTextureSetupMode : uint32
{
    None = 0,
    SceneColor = 1u << 0,
    SceneDepth = 1u << 1,
    GBuffers = 1u << 2,
    CustomDepth = 1u << 3,
    All = SceneColor | SceneDepth | GBuffers | CustomDepth,
};
TW_UOBJECT_ENUM_FLAGS(ESceneTextureSetupMode)

// The scene textures bound for shaders: those the setup mode names (others null).
struct FSceneTextureUniformParameters
{
    ESceneTextureSetupMode SetupMode = ESceneTextureSetupMode::None;
    FSceneTextures Textures;
};
// The view's scene textures of this graph's frame, as a uniform buffer binding those SetupMode names.
TRDGUniformBufferRef<FSceneTextureUniformParameters> CreateSceneTextureUniformBuffer(FRDGBuilder& GraphBuilder, const FSceneView& View,
                                                                                     ESceneTextureSetupMode SetupMode);

// What a post-processing slot hands its callbacks.
struct FPostProcessMaterialInputs
{
    FScreenPassTextureSlice GetInput(EPostProcessMaterialInput Input) const { return Textures[static_cast<uint32>(Input)]; }
    void SetInput(FRDGBuilder& GraphBuilder, EPostProcessMaterialInput Input, const FScreenPassTexture& Texture)
    {
        Textures[static_cast<uint32>(Input)] = FScreenPassTextureSlice::CreateFromScreenPassTexture(GraphBuilder, Texture);
    }

    FScreenPassTextureSlice Textures[kPostProcessMaterialInputCountMax];
    // Where the callback must draw, when the slot gives a target (a valid one); otherwise the
    // callback makes its own.
    FScreenPassRenderTarget OverrideOutput;
    TRDGUniformBufferRef<FSceneTextureUniformParameters> SceneTextures;
};

DECLARE_DELEGATE_RetVal_ThreeParams(FScreenPassTexture, FAfterPassCallbackDelegate, FRDGBuilder&, const FSceneView&, const FPostProcessMaterialInputs&);
using FAfterPassCallbackDelegateArray = TArray<FAfterPassCallbackDelegate>;

// What an extension is asked whether it takes part in a frame.
struct FSceneViewExtensionContext
{
    UWorld* World = nullptr;
};

class ISceneViewExtension
{
public:
    virtual ~ISceneViewExtension() = default;

    // Game thread, when a frame's rendering begins: whether the extension joins it.
    virtual bool IsActiveThisFrame(const FSceneViewExtensionContext& Context) const { return true; }
    // Rendering thread, for each view and each post-processing slot: the callbacks to run after the slot.
    virtual void SubscribeToPostProcessingPass(EPostProcessingPass Pass, const FSceneView& View, FAfterPassCallbackDelegateArray& InOutPassCallbacks,
                                               bool bIsPassEnabled)
    {
    }
    // Extensions of a higher priority are asked first.
    virtual int32 GetPriority() const { return 0; }
};

// Only FSceneViewExtensions makes extensions, so every one is registered.
class FAutoRegister
{
    friend class FSceneViewExtensions;
    FAutoRegister() = default;
};

class FSceneViewExtensionBase : public ISceneViewExtension
{
public:
    explicit FSceneViewExtensionBase(const FAutoRegister&) {}
};

class FSceneViewExtensions
{
public:
    // Makes and registers an extension; it stays registered while a reference to it lives.
    template <typename TExtension, typename... ArgsT>
    static TSharedRef<TExtension> NewExtension(ArgsT&&... Args)
    {
        TSharedRef<TExtension> Extension = MakeShared<TExtension>(FAutoRegister(), std::forward<ArgsT>(Args)...);
        RegisterExtension(TSharedPtr<ISceneViewExtension>(Extension.ToSharedPtr()));
        return Extension;
    }

    // The live registered extensions active for the context, highest priority first (those of one
    // priority in registration order). Game thread.
    static TArray<TSharedRef<ISceneViewExtension>> GatherActiveExtensions(const FSceneViewExtensionContext& Context);
    static int32 NumRegistered();

private:
    static void RegisterExtension(const TSharedPtr<ISceneViewExtension>& Extension);
};
