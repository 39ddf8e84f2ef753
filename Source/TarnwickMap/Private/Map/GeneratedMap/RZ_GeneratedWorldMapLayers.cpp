/*
 * Two map layers fill GeneratedTextures and then report to the URZ_GeneratedWorldMapManager that
 * is their outer object. The biome layer hands four voxel queries to a render job and reports when
 * its count of pending jobs is back at zero. The micro-biome layer does its work in one call: it
 * gathers the stamps of the volume tagged StepTerrain, turns the readable ones into coloured,
 * rotated rectangles, dithers these onto a pixel array and copies that into a transient texture.
 * Stamp order and one shared random stream both shape the result.
 */
#include "Map/GeneratedMap/RZ_GeneratedWorldMapLayers.h"

#include "Async/TaskGraphInterfaces.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Map/RZ_WorldMapBlueprintFunctionLibrary.h"
#include "Math/RandomStream.h"
#include "PCGVolume.h"
#include "RZ_WorldSeedSubsystem.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"

#include <cmath>
#include <cstring>

IMPLEMENT_CLASS(URZ_VoxelHeight_WorldMapLayer).Property("StackLayer", &ThisClass::StackLayer, CPF_Edit);
IMPLEMENT_CLASS(URZ_Biomes_WorldMapLayer)
    .Property("StreamsMetadata", &ThisClass::StreamsMetadata, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("TrollPathMetadata", &ThisClass::TrollPathMetadata, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("WaterMetadata", &ThisClass::WaterMetadata, CPF_Edit | CPF_DisableEditOnInstance);
IMPLEMENT_CLASS(URZ_Microbiomes_WorldMapLayer)
    .Property("NoiseAmount", &ThisClass::NoiseAmount, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("LeakDistance", &ThisClass::LeakDistance, CPF_Edit | CPF_DisableEditOnInstance);

// The target is stored and PendingTasks raised before the job starts, so a job that finishes at
// once finds both in place. The four queries fill red, green, blue and alpha in that order.
void URZ_VoxelHeight_WorldMapLayer::GenerateTextureFromQuery(FName TextureName, const FVoxelFloatQuery& R, const FVoxelFloatQuery& G,
                                                             const FVoxelFloatQuery& B, const FVoxelFloatQuery& A, ETextureRenderTargetFormat Format)
{
    const int32 Size = Resolution / 2;
    UTextureRenderTarget2D* Target = NewObject<UTextureRenderTarget2D>(this);
    Target->ClearColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
    Target->bAutoGenerateMips = false;
    Target->bCanCreateUAV = false;
    Target->InitCustomFormat(Size, Size, Format);
    GeneratedTextures.Add(TextureName, Target);
    ++PendingTasks;

    const URZ_GeneratedWorldMapManager* Manager = Cast<URZ_GeneratedWorldMapManager>(GetOuter());
    const FBox2D Zone = Manager ? Manager->GetMapBounds() : FBox2D();
    TFuture<bool> Job = VoxelColorQuery::RenderToRenderTarget(this, StackLayer, FVoxelColorQuery{R, G, B, A}, Zone, Target);
    // A job that is already done is settled here. The return keeps the continuation below from
    // being attached too, which would lower PendingTasks twice for one job.
    if (Job.IsReady() && IsInGameThread())
    {
        OnTextureJobDone(Job.Get());
        return;
    }
    // The job may outlive the layer. A late callback then finds the weak pointer empty and does
    // nothing, where a captured raw pointer would dangle.
    TWeakObjectPtr<URZ_VoxelHeight_WorldMapLayer> WeakThis(this);
    Job.Next(
        [WeakThis](bool bSucceeded)
        {
            if (URZ_VoxelHeight_WorldMapLayer* Layer = WeakThis.Get()) Layer->OnTextureJobDone(bSucceeded);
        });
}

// A failed job is logged but still counted down, so a layer that could not draw does not hold up
// the map. GenerateLayer starts one job, so the count goes 0, 1, 0 and the manager hears once.
void URZ_VoxelHeight_WorldMapLayer::OnTextureJobDone(bool bSucceeded)
{
    --PendingTasks;
    if (!bSucceeded) UE_LOG(LogTarnwick, Error, TEXT("Failed to generate biomes texture"));
    if (PendingTasks != 0) return;
    if (URZ_GeneratedWorldMapManager* Manager = Cast<URZ_GeneratedWorldMapManager>(GetOuter())) Manager->OnLayerCompleted(this);
}

// One texture carries four quantities: streams in red, troll paths in green, height in blue and
// water in alpha. The half-float format can hold heights outside 0 to 1, which an 8-bit one would
// clip.
void URZ_Biomes_WorldMapLayer::GenerateLayer()
{
    FVoxelFloatQuery Streams{EVoxelFloatQueryType::Metadata, 0.0f, StreamsMetadata, EVoxelColorComponent::R};
    FVoxelFloatQuery TrollPaths{EVoxelFloatQueryType::Metadata, 0.0f, TrollPathMetadata, EVoxelColorComponent::G};
    FVoxelFloatQuery Height{EVoxelFloatQueryType::Height, 0.0f, nullptr, EVoxelColorComponent::B};
    FVoxelFloatQuery Water{EVoxelFloatQueryType::Metadata, 0.0f, WaterMetadata, EVoxelColorComponent::A};
    GenerateTextureFromQuery(FName(TEXT("BiomeTexture")), Streams, TrollPaths, Height, Water, RTF_RGBA16f);
}

namespace
{
// One micro-biome stamp as the painter needs it: its centre, its axes, its half sizes, its colour.
struct FMicroBiomeStamp
{
    float X = 0.0f;
    float Y = 0.0f;
    float AxisXx = 1.0f, AxisXy = 0.0f;
    float AxisYx = 0.0f, AxisYy = 1.0f;
    float HalfX = 0.0f;
    float HalfY = 0.0f;
    FColor Color;
};

// The stamps of the stepped terrain's instanced stamp component, in index order, with their world
// transforms.
TArray<TPair<TSharedPtr<const FVoxelHeightGraphStamp>, FTransform>> CollectStepTerrainStamps(UWorld* World)
{
    TArray<TPair<TSharedPtr<const FVoxelHeightGraphStamp>, FTransform>> Stamps;
    if (!World) return Stamps;
    const APCGVolume* Volume = nullptr;
    // The first tagged volume ends the search, even if it has no stamp component and the list
    // stays empty.
    for (TActorIterator<APCGVolume> It(World); It; ++It)
    {
        if (!It->ActorHasTag(FName(TEXT("StepTerrain")))) continue;
        Volume = *It;
        break;
    }
    const UVoxelInstancedStampComponent* Component = IsValid(Volume) ? Volume->FindComponentByClass<UVoxelInstancedStampComponent>() : nullptr;
    if (!IsValid(Component)) return Stamps;
    for (int32 Index = 0; Index < Component->GetNumStamps(); ++Index)
    {
        const TSharedPtr<FVoxelStamp> Stamp = Component->GetStamp(Index);
        // Only graph-driven stamps carry the parameters a micro-biome is read from.
        if (!Stamp || FCString::Strcmp(Stamp->GetTypeName(), TEXT("FVoxelHeightGraphStamp")) != 0) continue;
        // The cast checks nothing itself and relies on the type-name test above. The product
        // applies the stamp's transform first, then the component's: a stamp at X 100 in an
        // unrotated, unscaled component at X 1000 lands at 1100.
        Stamps.Emplace(StaticCastSharedPtr<const FVoxelHeightGraphStamp>(TSharedPtr<const FVoxelStamp>(Stamp)),
                       Stamp->Transform * Component->GetComponentTransform());
    }
    return Stamps;
}

// A parameter that is not overridden, or that holds an object, reads as zero, which ReadStamp then
// refuses as a size.
float FloatParameter(const FVoxelHeightGraphStamp& Stamp, const TCHAR* Name)
{
    const FVoxelPinValue* Value = Stamp.ParameterOverrides.Find(FName(Name));
    return Value && !Value->IsObject() ? Value->Float : 0.0f;
}

// Out is written only on success, since the checks all come before the first assignment. A stamp
// whose metadata belongs to none of the given collections has no colour and is dropped.
bool ReadStamp(const FVoxelHeightGraphStamp& Stamp, const FTransform& Placement, const TArray<UPCGMicroBiomeDataCollection*>& Collections,
               FMicroBiomeStamp& Out)
{
    const FVoxelPinValue* MetadataValue = Stamp.ParameterOverrides.Find(FName(TEXT("MicrobiomeMetadata")));
    const UVoxelFloatMetadata* Metadata = MetadataValue && MetadataValue->IsObject() ? Cast<UVoxelFloatMetadata>(MetadataValue->Object.Get()) : nullptr;
    const float SizeX = FloatParameter(Stamp, TEXT("SizeX"));
    const float SizeY = FloatParameter(Stamp, TEXT("SizeY"));
    // The negated comparison refuses NaN along with zero and negative sizes, because NaN fails
    // every comparison; isfinite then refuses infinity.
    if (!IsValid(Metadata) || !(SizeX > 0.0f) || !(SizeY > 0.0f) || !std::isfinite(SizeX) || !std::isfinite(SizeY)) return false;
    const UPCGMicroBiomeDataCollection* Collection = URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollectionFromMetaData(Collections, Metadata);
    if (!IsValid(Collection)) return false;
    const FVector Location = Placement.GetLocation();
    if (!std::isfinite(Location.X) || !std::isfinite(Location.Y)) return false;
    const FQuat Rotation = Placement.GetRotation();
    const FVector AxisX = Rotation.GetAxisX();
    const FVector AxisY = Rotation.GetAxisY();
    Out.X = static_cast<float>(Location.X);
    Out.Y = static_cast<float>(Location.Y);
    Out.AxisXx = static_cast<float>(AxisX.X);
    Out.AxisXy = static_cast<float>(AxisX.Y);
    Out.AxisYx = static_cast<float>(AxisY.X);
    Out.AxisYy = static_cast<float>(AxisY.Y);
    Out.HalfX = SizeX * 0.5f;
    Out.HalfY = SizeY * 0.5f;
    Out.Color = Collection->BiomeColor;
    return true;
}

// Everything the painting reads of the map: its pixels, their world size and the map's corner.
struct FMicroBiomeCanvas
{
    int32 N = 0;
    float PixelSize = 0.0f;
    float MinX = 0.0f;
    float MinY = 0.0f;
    TArray<FColor> Pixels;
};

// Pixels in a square round the stamp are painted with a chance that falls off outside its
// rectangle, and later stamps cover earlier ones. One number is drawn for each pixel visited, even
// where the chance is 0 or 1. Skipping such draws would shift the dither of the pixels and stamps
// that follow.
void PaintStamp(FMicroBiomeCanvas& Canvas, const FMicroBiomeStamp& Stamp, float NoiseAmount, float LeakDistance, const FRandomStream& Stream)
{
    const float Reach = FMath::Max(Stamp.HalfX, Stamp.HalfY) + LeakDistance;
    const auto Clamp = [&Canvas](double Value) { return static_cast<int32>(FMath::Clamp(Value, 0.0, Canvas.N - 1.0)); };
    // With 512 pixels of 200 units, MinX -51200, a stamp at X 0 and a Reach of 3000, the columns
    // run from 48200 / 200 = 241 to 54200 / 200 = 271. The clamp keeps indices inside Pixels.
    const int32 FirstColumn = Clamp(FMath::FloorToDouble((Stamp.X - Reach - Canvas.MinX) / Canvas.PixelSize));
    const int32 LastColumn = Clamp(FMath::CeilToDouble((Stamp.X + Reach - Canvas.MinX) / Canvas.PixelSize));
    const int32 FirstRow = Clamp(FMath::FloorToDouble((Stamp.Y - Reach - Canvas.MinY) / Canvas.PixelSize));
    const int32 LastRow = Clamp(FMath::CeilToDouble((Stamp.Y + Reach - Canvas.MinY) / Canvas.PixelSize));
    for (int32 Row = FirstRow; Row <= LastRow; ++Row)
    {
        const float Dy = Canvas.MinY + static_cast<float>(Row) * Canvas.PixelSize - Stamp.Y;
        for (int32 Column = FirstColumn; Column <= LastColumn; ++Column)
        {
            const float Dx = Canvas.MinX + static_cast<float>(Column) * Canvas.PixelSize - Stamp.X;
            const float LocalX = Dx * Stamp.AxisXx + Dy * Stamp.AxisXy;
            const float LocalY = Dx * Stamp.AxisYx + Dy * Stamp.AxisYy;
            // Negative inside the rectangle and positive outside; NoiseAmount pushes the solid
            // edge outward. With HalfX 2000, NoiseAmount 100 and a pixel at LocalX 2600, LocalY 0,
            // the distance is 500.
            const float Distance = FMath::Max(FMath::Abs(LocalX) - Stamp.HalfX, FMath::Abs(LocalY) - Stamp.HalfY) - NoiseAmount;
            float Probability = 1.0f;
            if (Distance > 0.0f)
            {
                // A distance of 500 with a LeakDistance of 1000 gives T 0.5 and a chance of 0.25.
                // A LeakDistance of zero gives a hard edge and no division by zero.
                const float T = LeakDistance > 0.0f ? FMath::Clamp(Distance / LeakDistance, 0.0f, 1.0f) : 1.0f;
                Probability = (1.0f - T) * (1.0f - T);
            }
            // Fifteen bits of the stream, as the painting was first tuned to; the high bits of
            // the generator are its best.
            const float Draw = static_cast<float>((Stream.GetUnsignedInt() >> 17) & 0x7FFFu) * (1.0f / 32767.0f);
            // A draw can be exactly 1: a pixel of probability 1 is painted whatever it drew.
            if (Probability >= 1.0f || Draw < Probability) Canvas.Pixels[Row * Canvas.N + Column] = Stamp.Color;
        }
    }
}

// The dither stream of a world: the same on every machine that shares the world seed.
FRandomStream MicroBiomeStream()
{
    return FRandomStream(static_cast<int32>(static_cast<uint32>(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed()) ^ 0x4D424D50u));
}
}

UTexture2D* URZ_Microbiomes_WorldMapLayer::PaintTexture() const
{
    const URZ_GeneratedWorldMapManager* Manager = Cast<URZ_GeneratedWorldMapManager>(GetOuter());
    if (!Manager) return nullptr;
    TArray<UPCGMicroBiomeDataCollection*> Collections;
    URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections(Collections);

    FMicroBiomeCanvas Canvas;
    Canvas.N = static_cast<int32>(Manager->GetResolution() * 0.5f);
    if (Canvas.N <= 0) return nullptr;
    const float MapSize = Manager->GetMapSize();
    Canvas.PixelSize = MapSize / static_cast<float>(Canvas.N);
    // The map's square is centred on the world's origin, as every map position is.
    Canvas.MinX = -MapSize * 0.5f;
    Canvas.MinY = -MapSize * 0.5f;
    Canvas.Pixels.Init(FColor(0, 0, 0, 255), Canvas.N * Canvas.N);

    // The stream is const, yet each draw advances it, because FRandomStream keeps its seed
    // mutable. A new stream for each stamp would repeat the same numbers.
    const FRandomStream Stream = MicroBiomeStream();
    for (const auto& [Stamp, Placement] : CollectStepTerrainStamps(GetWorld()))
    {
        FMicroBiomeStamp Read;
        if (ReadStamp(*Stamp, Placement, Collections, Read)) PaintStamp(Canvas, Read, NoiseAmount, LeakDistance, Stream);
    }

    UTexture2D* Texture = UTexture2D::CreateTransient(Canvas.N, Canvas.N, PF_B8G8R8A8);
    if (!Texture) return nullptr;
    Texture->SRGB = false;
    Texture->Filter = TF_Bilinear;
    FTexture2DMipMap& Mip = Texture->GetPlatformData()->Mips[0];
    void* Bytes = Mip.BulkData.Lock(LOCK_READ_WRITE);
    if (Bytes && Mip.BulkData.GetBulkDataSize() == static_cast<int64>(Canvas.Pixels.Num()) * 4)
    {
        std::memcpy(Bytes, Canvas.Pixels.GetData(), Canvas.Pixels.Num() * sizeof(FColor));
    }
    Mip.BulkData.Unlock();
    Texture->UpdateResource();
    return Texture;
}

// The work is finished on return, and the layer reports even without a texture; otherwise the
// manager would go on waiting for it.
void URZ_Microbiomes_WorldMapLayer::GenerateLayer()
{
    if (UTexture2D* Texture = PaintTexture()) GeneratedTextures.Add(FName(TEXT("MicroBiomeTexture")), Texture);
    if (URZ_GeneratedWorldMapManager* Manager = Cast<URZ_GeneratedWorldMapManager>(GetOuter())) Manager->OnLayerCompleted(this);
}
