/*
 * Records a frame's textures, views and passes as data that can be inspected afterwards; Execute
 * runs no pass and just closes the graph. The builder owns its textures and views through unique
 * pointers and hands out raw ones, which are valid no longer than the builder. Each pass takes a
 * copy of the scopes open when it is added. The screen-pass helpers after the builder pair
 * textures with a view rectangle, and add a copy pass where one slice of an array must become a
 * plain texture.
 */
#include "Rendering/RenderGraph.h"

#include "Rendering/ScreenPass.h"

namespace
{
class FPooledRenderTargetStandIn final : public IPooledRenderTarget
{
public:
    explicit FPooledRenderTargetStandIn(FTextureRHIRef InTexture) : Texture(MoveTemp(InTexture)) {}
    const FTextureRHIRef& GetRHI() const override { return Texture; }

private:
    FTextureRHIRef Texture;
};

FScreenPassTextureViewportParameters MakeViewportParameters(const FScreenPassTextureViewport& InViewport)
{
    FScreenPassTextureViewportParameters Parameters;
    const FVector2D Extent(static_cast<double>(InViewport.Extent.X), static_cast<double>(InViewport.Extent.Y));
    const FVector2D Min(static_cast<double>(InViewport.Rect.Min.X), static_cast<double>(InViewport.Rect.Min.Y));
    const FVector2D Max(static_cast<double>(InViewport.Rect.Max.X), static_cast<double>(InViewport.Rect.Max.Y));
    const FVector2D Size = Max - Min;
    // A zero component inverts to 0 rather than infinity, so an empty extent or rectangle gives
    // zeros and not NaNs in the products below.
    const auto Inverse = [](const FVector2D& V) { return FVector2D(V.X != 0.0 ? 1.0 / V.X : 0.0, V.Y != 0.0 ? 1.0 / V.Y : 0.0); };
    Parameters.Extent = Extent;
    Parameters.ExtentInverse = Inverse(Extent);
    Parameters.ViewportMin = Min;
    Parameters.ViewportMax = Max;
    Parameters.ViewportSize = Size;
    Parameters.ViewportSizeInverse = Inverse(Size);
    // UVs are measured against the whole texture, not the rectangle. For an extent of 200x100 and
    // a rectangle from (50, 0) to (150, 100), the UV minimum is (0.25, 0), the maximum (0.75, 1),
    // the size (0.5, 1) and its inverse (2, 1).
    Parameters.UVViewportMin = Min * Parameters.ExtentInverse;
    Parameters.UVViewportMax = Max * Parameters.ExtentInverse;
    Parameters.UVViewportSize = Parameters.UVViewportMax - Parameters.UVViewportMin;
    Parameters.UVViewportSizeInverse = Inverse(Parameters.UVViewportSize);
    return Parameters;
}
}

TSharedPtr<IPooledRenderTarget> CreateRenderTarget(const FTextureRHIRef& Texture, const TCHAR* Name)
{
    if (!Texture) return nullptr;
    return MakeShared<FPooledRenderTargetStandIn>(Texture);
}

FRDGEventScopeGuard::FRDGEventScopeGuard(FRDGBuilder& InGraphBuilder, FRDGScopeRecord Scope) : GraphBuilder(InGraphBuilder)
{
    // Scopes form a stack and the destructor pops the last one, so guards on one builder must be
    // destroyed in reverse order of creation, as nested blocks do.
    GraphBuilder.OpenScopes.Add(MoveTemp(Scope));
}

FRDGEventScopeGuard::~FRDGEventScopeGuard()
{
    if (!GraphBuilder.OpenScopes.IsEmpty()) GraphBuilder.OpenScopes.Pop();
}

FRDGTextureRef FRDGBuilder::CreateTexture(const FRDGTextureDesc& Desc, const TCHAR* TextureName)
{
    check(!bExecuted);
    Textures.Add(MakeUnique<FRDGTexture>(FString(TextureName), Desc, nullptr));
    // Growing the array moves the unique pointers and not the textures, so pointers returned
    // earlier stay valid.
    return Textures.Last().get();
}

FRDGTextureSRVRef FRDGBuilder::CreateSRV(const FRDGTextureSRVDesc& Desc)
{
    SRVs.Add(MakeUnique<FRDGTextureSRV>(Desc));
    return SRVs.Last().get();
}

FRDGTextureRef FRDGBuilder::RegisterExternalTexture(const TSharedPtr<IPooledRenderTarget>& PooledTarget, const TCHAR* TextureName)
{
    if (!PooledTarget || !PooledTarget->GetRHI()) return nullptr;
    const FTextureRHIRef& External = PooledTarget->GetRHI();
    for (const TUniquePtr<FRDGTexture>& Texture : Textures)
    {
        // One RHI texture maps to one graph texture: registering it again returns the first entry,
        // and the new TextureName is dropped.
        if (Texture->GetExternal() == External) return Texture.get();
    }
    FRDGTextureDesc Desc = FRDGTextureDesc::Create2D(External->GetSizeXY(), External->GetFormat());
    if (External->GetArraySize() > 1) Desc = FRDGTextureDesc::Create2DArray(External->GetSizeXY(), External->GetFormat(), External->GetArraySize());
    Textures.Add(MakeUnique<FRDGTexture>(FString(TextureName), Desc, External));
    return Textures.Last().get();
}

void FRDGBuilder::AddShaderPass(FRDGEventName&& PassName, ERDGPassFlags Flags, const FShaderType* Shader, int32 PermutationId, const void* Parameters,
                                const FIntRect& Viewport, const FRHIBlendState* BlendState, const FRHIRasterizerState* RasterizerState,
                                const FRHIDepthStencilState* DepthStencilState, uint32 StencilRef, int32 NumTriangles)
{
    check(!bExecuted);
    FRDGPassRecord& Pass = Passes.AddDefaulted_GetRef();
    Pass.Name = MoveTemp(PassName.Name);
    Pass.Flags = Flags;
    Pass.Scopes = OpenScopes;
    Pass.Shader = Shader;
    Pass.PermutationId = PermutationId;
    Pass.Viewport = Viewport;
    Pass.BlendState = BlendState;
    Pass.RasterizerState = RasterizerState;
    Pass.DepthStencilState = DepthStencilState;
    Pass.StencilRef = StencilRef;
    Pass.NumTriangles = NumTriangles;
    for (const FAllocation& Allocation : Allocations)
    {
        // Matched by address. The pass takes the allocation's Owner and Type, so the parameter
        // block stays reachable from the record; a null Parameters is allowed and leaves the pass
        // without any.
        if (Allocation.Raw != Parameters) continue;
        Pass.Parameters = Allocation.Owner;
        Pass.ParametersType = Allocation.Type;
        break;
    }
    // Parameters must come from AllocParameters of this graph.
    check(Parameters == nullptr || Pass.Parameters != nullptr);
}

void FRDGBuilder::AddCopyPass(FRDGEventName&& PassName, FRDGTextureRef Source, int32 SourceSlice, FRDGTextureRef Destination)
{
    check(!bExecuted);
    FRDGPassRecord& Pass = Passes.AddDefaulted_GetRef();
    Pass.Name = MoveTemp(PassName.Name);
    Pass.Flags = ERDGPassFlags::Copy;
    Pass.Scopes = OpenScopes;
    Pass.CopySource = Source;
    Pass.CopySourceSlice = SourceSlice;
    Pass.CopyDestination = Destination;
}

void FRDGBuilder::Execute()
{
    // From here on CreateTexture, AddShaderPass and AddCopyPass fail their checks.
    bExecuted = true;
}

TArray<FRDGTextureRef> FRDGBuilder::GetTextures() const
{
    TArray<FRDGTextureRef> Result;
    for (const TUniquePtr<FRDGTexture>& Texture : Textures) Result.Add(Texture.get());
    return Result;
}

FRDGTextureRef FRDGBuilder::FindTexture(const FString& TextureName) const
{
    for (const TUniquePtr<FRDGTexture>& Texture : Textures)
    {
        // Names needn't be unique, and the earliest texture wins. Slice copies made without an
        // output, for instance, share the name CopyFromSlice.
        if (Texture->GetName() == TextureName) return Texture.get();
    }
    return nullptr;
}

// ---- Screen passes.

FScreenPassTexture FScreenPassTexture::CopyFromSlice(FRDGBuilder& GraphBuilder, const FScreenPassTextureSlice& ScreenTextureSlice)
{
    return CopyFromSlice(GraphBuilder, ScreenTextureSlice, FScreenPassTexture());
}

FScreenPassTexture FScreenPassTexture::CopyFromSlice(FRDGBuilder& GraphBuilder, const FScreenPassTextureSlice& ScreenTextureSlice, FScreenPassTexture OutputTexture)
{
    if (!ScreenTextureSlice.IsValid()) return FScreenPassTexture();
    const FRDGTextureSRV& SRV = *ScreenTextureSlice.TextureSRV;
    FRDGTextureRef Source = SRV.GetParent();
    // A view that isn't an array slice needs no copy: the source itself comes back, and
    // OutputTexture is neither written nor returned. Callers must therefore go on with the
    // returned texture, not the one they passed in.
    if (!SRV.IsArraySlice()) return FScreenPassTexture(Source, ScreenTextureSlice.ViewRect);
    if (!OutputTexture.IsValid())
    {
        // The new texture has the source's full extent, so the view rectangle still fits without
        // shifting.
        OutputTexture = FScreenPassTexture(GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Source->Desc.Extent, Source->Desc.Format), TEXT("CopyFromSlice")),
                                           ScreenTextureSlice.ViewRect);
    }
    // A view that names no slice falls back to slice 0.
    const int32 Slice = SRV.Desc.ArraySlice == INDEX_NONE ? 0 : SRV.Desc.ArraySlice;
    GraphBuilder.AddCopyPass(RDG_EVENT_NAME("CopyFromSlice"), Source, Slice, OutputTexture.Texture);
    return OutputTexture;
}

FScreenPassTextureSlice FScreenPassTextureSlice::CreateFromScreenPassTexture(FRDGBuilder& GraphBuilder, const FScreenPassTexture& ScreenTexture)
{
    if (!ScreenTexture.Texture) return FScreenPassTextureSlice();
    return FScreenPassTextureSlice(GraphBuilder.CreateSRV(FRDGTextureSRVDesc::Create(ScreenTexture.Texture)), ScreenTexture.ViewRect);
}

FScreenPassRenderTarget FScreenPassRenderTarget::CreateFromInput(FRDGBuilder& GraphBuilder, const FScreenPassTexture& Input,
                                                                 ERenderTargetLoadAction OutputLoadAction, const TCHAR* OutputName)
{
    if (!Input.Texture) return FScreenPassRenderTarget();
    // Just extent and format are carried over, so an array input still yields a plain 2D target.
    const FRDGTextureDesc Desc = FRDGTextureDesc::Create2D(Input.Texture->Desc.Extent, Input.Texture->Desc.Format);
    return FScreenPassRenderTarget(GraphBuilder.CreateTexture(Desc, OutputName), Input.ViewRect, OutputLoadAction);
}

FScreenPassTextureViewportParameters GetScreenPassTextureViewportParameters(const FScreenPassTextureViewport& InViewport)
{
    return MakeViewportParameters(InViewport);
}
