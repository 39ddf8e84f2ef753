#pragma once

#include "Rendering/RenderGraph.h"
#include "Rendering/ShaderCore.h"

struct FPixelShaderUtils
{
    // A raster pass that draws one triangle over the viewport with the pixel shader; the pipeline
    // states default to none (no blending, default rasterizer, depth test off). Parameters come from
    // the graph's AllocParameters.
    template <typename TShaderClass>
    static void AddFullscreenPass(FRDGBuilder& GraphBuilder, const FGlobalShaderMap* GlobalShaderMap, FRDGEventName&& PassName,
                                  const TShaderMapRef<TShaderClass>& PixelShader, typename TShaderClass::FParameters* Parameters,
                                  const FIntRect& Viewport, const FRHIBlendState* BlendState = nullptr,
                                  const FRHIRasterizerState* RasterizerState = nullptr, const FRHIDepthStencilState* DepthStencilState = nullptr,
                                  uint32 StencilRef = 0)
    {
        check(PixelShader.IsValid() && PixelShader.GetShaderMap() == GlobalShaderMap);
        check(PixelShader.GetType().GetFrequency() == SF_Pixel);
        GraphBuilder.AddShaderPass(MoveTemp(PassName), ERDGPassFlags::Raster, &PixelShader.GetType(), PixelShader.GetPermutationId(), Parameters,
                                   Viewport, BlendState, RasterizerState, DepthStencilState, StencilRef, 1);
    }
};
