/*
 * Fills a render target with colours sampled from a voxel layer over a rectangular zone. Target,
 * zone and layer are checked first; then one point per texel goes to the subsystem as a single
 * batch, and a continuation on the game thread turns each result into a colour. A failed check
 * gives a future that already holds false, and trouble found later makes the continuation return
 * false, leaving the texels untouched.
 */
#include "VoxelColorQuery.h"

#include "Rendering/SceneCaptureComponent2D.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "VoxelSubsystem.h"

namespace
{
TFuture<bool> MakeDone(bool bValue)
{
    TPromise<bool> Promise;
    TFuture<bool> Future = Promise.GetFuture();
    Promise.SetValue(bValue);
    return Future;
}

float ChannelValue(const FVoxelFloatQuery& Channel, const FVoxelQueryResults& Results, int32 Index)
{
    switch (Channel.Type)
    {
    case EVoxelFloatQueryType::Height:
        return Results[Index].Value;
    case EVoxelFloatQueryType::Metadata:
    {
        // A channel without a metadata asset, or whose asset has no value at this point, reads as
        // 0.
        if (!Channel.Metadata) return 0.0f;
        const FVoxelMetadataValue* Value = Results.MetadataToValue(Index).Find(Channel.Metadata.Get());
        return Value ? Value->GetFloat() : 0.0f;
    }
    case EVoxelFloatQueryType::Constant:
    default:
        return Channel.Constant;
    }
}

TArray<const UVoxelMetadata*> QueriedMetadata(const FVoxelColorQuery& Query)
{
    TArray<const UVoxelMetadata*> Metadata;
    for (const FVoxelFloatQuery* Channel : {&Query.R, &Query.G, &Query.B, &Query.A})
    {
        // AddUnique gives each asset one slot per point, however many channels read it.
        if (Channel->Type == EVoxelFloatQueryType::Metadata && Channel->Metadata) Metadata.AddUnique(Channel->Metadata.Get());
    }
    return Metadata;
}
}

TFuture<bool> VoxelColorQuery::RenderToRenderTarget(const UObject* WorldContextObject, const FVoxelStackHeightLayer& Layer, const FVoxelColorQuery& Query,
                                                   const FBox2D& Zone, UTextureRenderTarget2D* Target)
{
    const UVoxelSubsystem* Voxels = UVoxelSubsystem::Get(WorldContextObject);
    if (!Voxels || !IsValid(Target) || Target->SizeX <= 0 || Target->SizeY <= 0 || Target->GetTexels().Num() != Target->SizeX * Target->SizeY)
    {
        return MakeDone(false);
    }
    const FVector2D Size = Zone.Max - Zone.Min;
    if (!Zone.bIsValid || Size.X <= 0.0 || Size.Y <= 0.0) return MakeDone(false);
    const AVoxelWorld* VoxelWorld = Voxels->FindVoxelWorld(Layer.Stack.Get());
    const TSharedPtr<const FVoxelTerrain> Terrain = VoxelWorld ? VoxelWorld->GetTerrain() : nullptr;
    if (!Terrain || !Terrain->HasLayer(Layer.Layer.Get())) return MakeDone(false);

    const int32 Width = Target->SizeX;
    const int32 Height = Target->SizeY;
    TArray<FVector> Points;
    Points.Reserve(Width * Height);
    for (int32 Row = 0; Row < Height; ++Row)
    {
        // Points sit at texel centres: a zone from 0 to 100 with 4 columns gives X 12.5, 37.5,
        // 62.5 and 87.5. They are added row by row, so a point's index is also its texel's index.
        const double Y = Zone.Min.Y + (Row + 0.5) * Size.Y / Height;
        for (int32 Column = 0; Column < Width; ++Column) Points.Add(FVector(Zone.Min.X + (Column + 0.5) * Size.X / Width, Y, 0.0));
    }
    TWeakObjectPtr<UTextureRenderTarget2D> WeakTarget(Target);
    return Voxels->MultiQuery(Layer, MoveTemp(Points), QueriedMetadata(Query), 0.0, EVoxelFutureThread::GameThread)
        .Next(
            [WeakTarget, Query, Width, Height](FVoxelQueryResults Results)
            {
                UTextureRenderTarget2D* Written = WeakTarget.Get();
                // The query finishes later, and by then the target may be gone or resized. An
                // empty result, as a query without terrain gives, fails the count test too.
                if (!Written || Results.Num() != Width * Height || Written->SizeX != Width || Written->SizeY != Height) return false;
                TArray<FLinearColor>& Texels = Written->GetMutableTexels();
                if (Texels.Num() != Width * Height) return false;
                for (int32 Index = 0; Index < Texels.Num(); ++Index)
                {
                    Texels[Index] = FLinearColor(ChannelValue(Query.R, Results, Index), ChannelValue(Query.G, Results, Index),
                                                 ChannelValue(Query.B, Results, Index), ChannelValue(Query.A, Results, Index));
                }
                return true;
            });
}
