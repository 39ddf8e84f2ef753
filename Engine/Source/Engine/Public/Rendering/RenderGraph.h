#pragma once

// The render graph of the stand-in renderer. Nothing is drawn: there is no graphics device. A graph
// builder is made on the rendering thread for one view's frame; code adds textures, parameters and
// passes to it, and the builder records each pass it is given (its name, the scopes around it, its
// shader and parameters, viewport and states) so that the code that adds passes can be checked.
//
//   FRDGBuilder GraphBuilder(RHICmdList);
//   FRDGTextureRef Target = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Extent, PF_FloatRGBA), TEXT("Target"));
//   FMyParameters* Parameters = GraphBuilder.AllocParameters<FMyParameters>();
//   FPixelShaderUtils::AddFullscreenPass(GraphBuilder, ShaderMap, RDG_EVENT_NAME("MyPass"), Shader, Parameters, Viewport);
//   GraphBuilder.Execute();

#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "Math/IntRect.h"
#include "Rendering/RenderingThread.h"
#include "Rendering/TextureResource.h"
#include "Templates/SharedPointer.h"

#include <memory>
#include <typeindex>
#include <typeinfo>

// ---- Sampler states.

enum ESamplerFilter : uint8
{
    SF_Point,
    SF_Bilinear,
    SF_Trilinear,
    SF_AnisotropicPoint,
    SF_AnisotropicLinear,
};

enum ESamplerAddressMode : uint8
{
    AM_Wrap,
    AM_Clamp,
    AM_Mirror,
    AM_Border,
};

// How a shader samples a texture.
struct FRHISamplerState
{
    ESamplerFilter Filter = SF_Point;
    ESamplerAddressMode AddressU = AM_Wrap;
    ESamplerAddressMode AddressV = AM_Wrap;
    ESamplerAddressMode AddressW = AM_Wrap;
};

// One shared sampler state per combination: TStaticSamplerState<SF_Bilinear, AM_Wrap, AM_Wrap, AM_Wrap>::GetRHI().
template <ESamplerFilter Filter = SF_Point, ESamplerAddressMode AddressU = AM_Clamp, ESamplerAddressMode AddressV = AM_Clamp,
          ESamplerAddressMode AddressW = AM_Clamp>
class TStaticSamplerState
{
public:
    static FRHISamplerState* GetRHI()
    {
        static FRHISamplerState State{Filter, AddressU, AddressV, AddressW};
        return &State;
    }
};

// ---- Pipeline states a pass may name; the defaults are null (no blending, depth test off).

struct FRHIBlendState
{
    FString Name;
};
struct FRHIRasterizerState
{
    FString Name;
};
struct FRHIDepthStencilState
{
    FString Name;
};

// ---- Uniform buffers: shared, immutable parameter blocks; a default reference is unbound.

enum EUniformBufferUsage : uint8
{
    UniformBuffer_SingleDraw,
    UniformBuffer_SingleFrame,
    UniformBuffer_MultiFrame,
};

template <typename TContents>
class TUniformBufferRef
{
public:
    TUniformBufferRef() = default;
    explicit TUniformBufferRef(TSharedPtr<const TContents> InContents, EUniformBufferUsage InUsage = UniformBuffer_MultiFrame)
        : Contents(MoveTemp(InContents)), Usage(InUsage)
    {
    }

    bool IsValid() const { return Contents != nullptr; }
    explicit operator bool() const { return IsValid(); }
    const TContents* GetContents() const { return Contents.get(); }
    const TContents* operator->() const { return Contents.get(); }
    EUniformBufferUsage GetUsage() const { return Usage; }
    friend bool operator==(const TUniformBufferRef& A, const TUniformBufferRef& B) { return A.Contents == B.Contents; }

private:
    TSharedPtr<const TContents> Contents;
    EUniformBufferUsage Usage = UniformBuffer_MultiFrame;
};

// A uniform buffer made now from a copy of the contents.
template <typename TContents>
TUniformBufferRef<TContents> CreateUniformBufferImmediate(const TContents& Contents, EUniformBufferUsage Usage)
{
    return TUniformBufferRef<TContents>(MakeShared<const TContents>(Contents), Usage);
}

// A uniform buffer of one graph (the graph's own blocks are references of the same kind).
template <typename TContents>
using TRDGUniformBufferRef = TUniformBufferRef<TContents>;

// ---- Pooled render targets: a rendering-side texture held for more than one frame.

class IPooledRenderTarget
{
public:
    virtual ~IPooledRenderTarget() = default;
    virtual const FTextureRHIRef& GetRHI() const = 0;
};

// Wraps a rendering-side texture as a pooled render target, so a graph can register it.
TSharedPtr<IPooledRenderTarget> CreateRenderTarget(const FTextureRHIRef& Texture, const TCHAR* Name);

// ---- Graph resources.

struct FRDGTextureDesc
{
    FIntPoint Extent = FIntPoint(1, 1);
    EPixelFormat Format = PF_Unknown;
    // Slices of a texture array; 1 with bIsArray false for a plain 2D texture.
    int32 ArraySize = 1;
    bool bIsArray = false;

    static FRDGTextureDesc Create2D(FIntPoint InExtent, EPixelFormat InFormat) { return FRDGTextureDesc{InExtent, InFormat, 1, false}; }
    static FRDGTextureDesc Create2DArray(FIntPoint InExtent, EPixelFormat InFormat, int32 InArraySize)
    {
        return FRDGTextureDesc{InExtent, InFormat, InArraySize, true};
    }
};

// A texture of one graph: made by the graph, or a rendering-side texture registered in it.
class FRDGTexture
{
public:
    FRDGTexture(const FString& InName, const FRDGTextureDesc& InDesc, FTextureRHIRef InExternal)
        : Desc(InDesc), Name(InName), External(MoveTemp(InExternal))
    {
    }

    const FString& GetName() const { return Name; }
    const FRDGTextureDesc Desc;
    // The registered texture; null for one the graph made.
    const FTextureRHIRef& GetExternal() const { return External; }
    bool IsExternal() const { return External != nullptr; }

private:
    FString Name;
    FTextureRHIRef External;
};
using FRDGTextureRef = FRDGTexture*;

// What a shader reads of a graph texture: the texture, or one slice of a texture array.
struct FRDGTextureSRVDesc
{
    FRDGTextureRef Texture = nullptr;
    // The slice read of a texture array; INDEX_NONE for the whole texture.
    int32 ArraySlice = INDEX_NONE;

    static FRDGTextureSRVDesc Create(FRDGTextureRef InTexture) { return FRDGTextureSRVDesc{InTexture, INDEX_NONE}; }
    static FRDGTextureSRVDesc CreateForSlice(FRDGTextureRef InTexture, int32 InSlice) { return FRDGTextureSRVDesc{InTexture, InSlice}; }
};
class FRDGTextureSRV
{
public:
    explicit FRDGTextureSRV(const FRDGTextureSRVDesc& InDesc) : Desc(InDesc) {}
    const FRDGTextureSRVDesc Desc;
    FRDGTextureRef GetParent() const { return Desc.Texture; }
    // A slice of a texture array rather than a whole 2D texture.
    bool IsArraySlice() const { return Desc.Texture && Desc.Texture->Desc.bIsArray; }
};
using FRDGTextureSRVRef = FRDGTextureSRV*;

// ---- Render targets of a raster pass.

enum class ERenderTargetLoadAction : uint8
{
    ENoAction,
    ELoad,
    EClear,
};

struct FRenderTargetBinding
{
    FRenderTargetBinding() = default;
    FRenderTargetBinding(FRDGTextureRef InTexture, ERenderTargetLoadAction InLoadAction) : Texture(InTexture), LoadAction(InLoadAction) {}

    FRDGTextureRef GetTexture() const { return Texture; }
    ERenderTargetLoadAction GetLoadAction() const { return LoadAction; }

    FRDGTextureRef Texture = nullptr;
    ERenderTargetLoadAction LoadAction = ERenderTargetLoadAction::ENoAction;
};

struct FDepthStencilBinding
{
    FRDGTextureRef Texture = nullptr;
};

// The colour targets (slot 0 first) and the depth target of a pass.
struct FRenderTargetBindingSlots
{
    static constexpr int32 MaxSimultaneousRenderTargets = 8;
    FRenderTargetBinding Output[MaxSimultaneousRenderTargets];
    FDepthStencilBinding DepthStencil;

    FRenderTargetBinding& operator[](int32 Index) { return Output[Index]; }
    const FRenderTargetBinding& operator[](int32 Index) const { return Output[Index]; }
};

// ---- Names of passes and scopes.

struct FRDGEventName
{
    FRDGEventName() = default;
    explicit FRDGEventName(const FString& InName) : Name(InName) {}
    const FString& GetName() const { return Name; }

    FString Name;
};
#define RDG_EVENT_NAME(Format, ...) FRDGEventName(FString::Printf(TEXT(Format) __VA_OPT__(,) __VA_ARGS__))

// A statistic of GPU time, to which scopes attribute their passes.
struct FRDGGPUStat
{
    const TCHAR* StatName;
    const TCHAR* DisplayName;
};
// DECLARE_GPU_STAT_NAMED(MyStat, TEXT("My stat")) in a .cpp; scopes then name it by MyStat.
#define DECLARE_GPU_STAT_NAMED(StatName, NameString) static const FRDGGPUStat GPUStat_##StatName{TEXT(#StatName), NameString}

// A scope around the passes added while it is open, as a pass record keeps it.
struct FRDGScopeRecord
{
    FString Name;
    // The statistic of a statistics scope; empty for a plain event scope.
    FString StatName;
    FString StatDisplayName;
};

class FRDGBuilder;

// Opens a scope on the builder for its lifetime.
class FRDGEventScopeGuard
{
public:
    FRDGEventScopeGuard(FRDGBuilder& InGraphBuilder, FRDGScopeRecord Scope);
    ~FRDGEventScopeGuard();
    FRDGEventScopeGuard(const FRDGEventScopeGuard&) = delete;
    FRDGEventScopeGuard& operator=(const FRDGEventScopeGuard&) = delete;

private:
    FRDGBuilder& GraphBuilder;
};
#define RDG_SCOPE_JOIN_INNER(A, B) A##B
#define RDG_SCOPE_JOIN(A, B) RDG_SCOPE_JOIN_INNER(A, B)
// An event scope named Format, attributed to the GPU statistic Stat (declared with DECLARE_GPU_STAT_NAMED).
#define RDG_EVENT_SCOPE_STAT(GraphBuilder, Stat, Format, ...)                                                                     \
    FRDGEventScopeGuard RDG_SCOPE_JOIN(RDGEventScope_, __LINE__)(                                                                 \
        GraphBuilder, FRDGScopeRecord{FString::Printf(TEXT(Format) __VA_OPT__(,) __VA_ARGS__), GPUStat_##Stat.StatName, GPUStat_##Stat.DisplayName})
#define RDG_EVENT_SCOPE(GraphBuilder, Format, ...) \
    FRDGEventScopeGuard RDG_SCOPE_JOIN(RDGEventScope_, __LINE__)(GraphBuilder, FRDGScopeRecord{FString::Printf(TEXT(Format) __VA_OPT__(,) __VA_ARGS__), FString(), FString()})

// ---- Passes.

enum class ERDGPassFlags : uint8
{
    None,
    Raster,
    Compute,
    Copy,
};

class FShaderType;

// What the builder keeps of one pass.
struct FRDGPassRecord
{
    FString Name;
    ERDGPassFlags Flags = ERDGPassFlags::None;
    // The scopes open when the pass was added, outermost first.
    TArray<FRDGScopeRecord> Scopes;

    // A shader pass: its shader and permutation, and its parameters.
    const FShaderType* Shader = nullptr;
    int32 PermutationId = 0;
    // A raster pass: where it draws, with which states, and how many triangles.
    FIntRect Viewport;
    const FRHIBlendState* BlendState = nullptr;
    const FRHIRasterizerState* RasterizerState = nullptr;
    const FRHIDepthStencilState* DepthStencilState = nullptr;
    uint32 StencilRef = 0;
    int32 NumTriangles = 0;
    // A copy pass: what it reads and writes.
    FRDGTextureRef CopySource = nullptr;
    int32 CopySourceSlice = INDEX_NONE;
    FRDGTextureRef CopyDestination = nullptr;

    // The parameters the pass was given, when they are of type T; null otherwise.
    template <typename T>
    const T* GetParameters() const
    {
        return ParametersType == std::type_index(typeid(T)) ? static_cast<const T*>(Parameters.get()) : nullptr;
    }

    std::shared_ptr<const void> Parameters;
    std::type_index ParametersType = std::type_index(typeid(void));
};

// Builds one graph on the rendering thread. The textures, parameters and passes it makes live as
// long as the builder; Execute ends the graph (no pass may be added after it).
class FRDGBuilder
{
public:
    explicit FRDGBuilder(FRHICommandListImmediate& InRHICmdList, FRDGEventName InName = FRDGEventName()) : RHICmdList(InRHICmdList), Name(MoveTemp(InName))
    {
    }
    FRDGBuilder(const FRDGBuilder&) = delete;
    FRDGBuilder& operator=(const FRDGBuilder&) = delete;

    FRDGTextureRef CreateTexture(const FRDGTextureDesc& Desc, const TCHAR* TextureName);
    FRDGTextureSRVRef CreateSRV(const FRDGTextureSRVDesc& Desc);
    // The texture of a pooled render target in this graph (registered once: asking again answers
    // the same graph texture); null for a null target or one without a texture.
    FRDGTextureRef RegisterExternalTexture(const TSharedPtr<IPooledRenderTarget>& PooledTarget, const TCHAR* TextureName);

    // A parameter block that lives as long as the graph, value-initialised.
    template <typename T>
    T* AllocParameters()
    {
        std::shared_ptr<T> Block = std::make_shared<T>();
        T* Raw = Block.get();
        Allocations.Add(FAllocation{Raw, std::shared_ptr<const void>(Block), std::type_index(typeid(T))});
        return Raw;
    }
    // Any object that lives as long as the graph.
    template <typename T, typename... ArgsT>
    T* AllocObject(ArgsT&&... Args)
    {
        std::shared_ptr<T> Object = std::make_shared<T>(std::forward<ArgsT>(Args)...);
        T* Raw = Object.get();
        Allocations.Add(FAllocation{Raw, std::shared_ptr<const void>(Object), std::type_index(typeid(T))});
        return Raw;
    }

    // Values that code of one frame hands to later code of the same frame, one of each type.
    template <typename T>
    T& CreateBlackboardEntry()
    {
        const std::type_index Type(typeid(T));
        Blackboard.RemoveAll([&Type](const FBlackboardEntry& Entry) { return Entry.Type == Type; });
        std::shared_ptr<T> Value = std::make_shared<T>();
        Blackboard.Add(FBlackboardEntry{Type, Value});
        return *Value;
    }
    template <typename T>
    const T* GetBlackboardEntry() const
    {
        const std::type_index Type(typeid(T));
        for (const FBlackboardEntry& Entry : Blackboard)
        {
            if (Entry.Type == Type) return static_cast<const T*>(Entry.Value.get());
        }
        return nullptr;
    }

    // A shader pass (see FPixelShaderUtils); Parameters come from AllocParameters.
    void AddShaderPass(FRDGEventName&& PassName, ERDGPassFlags Flags, const FShaderType* Shader, int32 PermutationId, const void* Parameters,
                       const FIntRect& Viewport, const FRHIBlendState* BlendState, const FRHIRasterizerState* RasterizerState,
                       const FRHIDepthStencilState* DepthStencilState, uint32 StencilRef, int32 NumTriangles);
    // A copy of a texture (or one slice of a texture array) into another.
    void AddCopyPass(FRDGEventName&& PassName, FRDGTextureRef Source, int32 SourceSlice, FRDGTextureRef Destination);

    // Ends the graph. Passes run in the order they were added; here that is their recording.
    void Execute();
    bool IsExecuted() const { return bExecuted; }

    const FRDGEventName& GetName() const { return Name; }
    const TArray<FRDGPassRecord>& GetPasses() const { return Passes; }
    // The graph's textures in the order they were made or registered.
    TArray<FRDGTextureRef> GetTextures() const;
    FRDGTextureRef FindTexture(const FString& TextureName) const;
    FRHICommandListImmediate& RHICmdList;

private:
    friend class FRDGEventScopeGuard;

    struct FBlackboardEntry
    {
        std::type_index Type;
        std::shared_ptr<void> Value;
    };
    struct FAllocation
    {
        const void* Raw = nullptr;
        std::shared_ptr<const void> Owner;
        std::type_index Type;
    };

    FRDGEventName Name;
    TArray<TUniquePtr<FRDGTexture>> Textures;
    TArray<TUniquePtr<FRDGTextureSRV>> SRVs;
    TArray<FAllocation> Allocations;
    TArray<FBlackboardEntry> Blackboard;
    TArray<FRDGScopeRecord> OpenScopes;
    TArray<FRDGPassRecord> Passes;
    bool bExecuted = false;
};
