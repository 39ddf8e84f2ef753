/*
 * Answers which micro-biome lies at a point of the generated map and looks up micro-biome
 * collections. GetMicroBiomeFromUV checks that the point is revealed, reads the painted pixel and
 * finds the collection with exactly that colour. The map painter uses the same collection list in
 * the other direction, from metadata to colour. The painted colour is thus the only link back to a
 * collection, so it has to be unique and stored unchanged.
 */
#include "Map/RZ_WorldMapBlueprintFunctionLibrary.h"

#include "Biomes/PCGMicroBiomeAssets.h"
#include "Engine/AssetManager.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_FogOfWarSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>
#include <cstring>

void URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections(TArray<UPCGMicroBiomeDataCollection*>& OutCollections)
{
    OutCollections.Reset();
    const UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager) return;
    TArray<FPrimaryAssetId> Ids;
    Manager->GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("MicroBiome")), Ids);
    OutCollections.Reserve(Ids.Num());
    for (const FPrimaryAssetId& Id : Ids)
    {
        // An asset that is known but not loaded gives null here and is left out, so the list can
        // be shorter than Ids.
        UPCGMicroBiomeDataCollection* Collection = Manager->GetPrimaryAssetObject<UPCGMicroBiomeDataCollection>(Id);
        if (IsValid(Collection)) OutCollections.Add(Collection);
    }
}

UPCGMicroBiomeDataCollection* URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollectionFromMetaData(
    const TArray<UPCGMicroBiomeDataCollection*>& MicroBiomeCollection, const UVoxelFloatMetadata* Metadata)
{
    // Metadata is compared by pointer and the first match wins. A null Metadata would match a
    // collection that has none set; ReadStamp rules that out before it calls.
    for (UPCGMicroBiomeDataCollection* Collection : MicroBiomeCollection)
    {
        if (Collection && Collection->MicroBiomeMetaData == Metadata) return Collection;
    }
    return nullptr;
}

UPCGMicroBiomeDataCollection* URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeDataCollectionFromColor(
    const TArray<UPCGMicroBiomeDataCollection*>& MicroBiomeCollection, const FColor& Color)
{
    for (UPCGMicroBiomeDataCollection* Collection : MicroBiomeCollection)
    {
        // The comparison covers alpha as well. If two collections share a colour, the earlier one
        // in the list is returned for both.
        if (Collection && Collection->BiomeColor == Color) return Collection;
    }
    return nullptr;
}

namespace
{
URZ_GeneratedWorldMapManager* FindGeneratedMap(const UObject* WorldContextObject)
{
    const UWorld* World = IsValid(WorldContextObject) ? WorldContextObject->GetWorld() : nullptr;
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    URZ_GeneratedWorldMapManager* Manager = GameState ? GameState->FindComponentByClass<URZ_GeneratedWorldMapManager>() : nullptr;
    return IsValid(Manager) ? Manager : nullptr;
}

// Reads the stored bytes of the top mip, so texture filtering cannot blend two biome colours into
// one that matches nothing. OutColor is written only on success.
bool ReadTexel(const UTexture2D& Texture, const FVector2D& UVPosition, FColor& OutColor)
{
    const FTexturePlatformData* Data = Texture.GetPlatformData();
    if (!Data || Data->Mips.IsEmpty() || Data->PixelFormat != PF_B8G8R8A8) return false;
    const FTexture2DMipMap& Mip = Data->Mips[0];
    const int32 Width = Mip.SizeX;
    if (Width <= 0 || Mip.SizeY != Width) return false;
    if (!std::isfinite(UVPosition.X) || !std::isfinite(UVPosition.Y)) return false;
    // The nearest texel, halves going up, within the texture.
    const auto Nearest = [Width](double Coordinate) { return static_cast<int32>(FMath::Clamp(FMath::FloorToDouble(Coordinate * Width + 0.5), 0.0, Width - 1.0)); };
    // With a width of 512, a coordinate of 0.25 gives 128.5, floored to 128, the pixel PaintStamp
    // computed for that place. A coordinate of 1 gives 512 and is clamped to 511.
    const int32 Column = Nearest(UVPosition.X);
    const int32 Row = Nearest(UVPosition.Y);
    // Rows lie one after another at four bytes a pixel: row 2, column 3 at width 512 starts at
    // byte (1024 + 3) * 4 = 4108. The 64-bit arithmetic keeps large textures from overflowing.
    const int64 Offset = (static_cast<int64>(Row) * Width + Column) * static_cast<int64>(sizeof(FColor));
    if (Offset + static_cast<int64>(sizeof(FColor)) > Mip.BulkData.GetBulkDataSize()) return false;
    const uint8* Bytes = static_cast<const uint8*>(Mip.BulkData.LockReadOnly());
    std::memcpy(&OutColor, Bytes + Offset, sizeof(FColor));
    return true;
}
}

UPCGMicroBiomeDataCollection* URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV(UObject* WorldContextObject, const FVector2D& UVPosition)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV");
    const URZ_GeneratedWorldMapManager* Manager = FindGeneratedMap(WorldContextObject);
    if (!Manager) return nullptr;
    // Without a fog of war nothing counts as revealed.
    const URZ_FogOfWarSubsystem* Fog = URZ_FogOfWarSubsystem::GetSubsystem(WorldContextObject);
    if (!Fog || !Fog->IsUVPositionRevealed(UVPosition)) return nullptr;
    const UTexture2D* Texture = nullptr;
    for (const URZ_GeneratedWorldMapLayer* Layer : Manager->LayerInstances)
    {
        // The layer stores this texture as MicroBiomeTexture; the lookup still succeeds because
        // FName comparison ignores case.
        const TObjectPtr<UTexture>* Found = Layer ? Layer->GeneratedTextures.Find(FName(TEXT("MicrobiomeTexture"))) : nullptr;
        if (!Found) continue;
        Texture = Cast<UTexture2D>(Found->Get());
        break;
    }
    FColor Color;
    if (!IsValid(Texture) || !ReadTexel(*Texture, UVPosition, Color)) return nullptr;
    TArray<UPCGMicroBiomeDataCollection*> Collections;
    GetMicroBiomeCollections(Collections);
    // An unpainted pixel is opaque black, so it gives null unless a collection uses that very
    // colour. Near a border the dither decides, and neighbouring points can give different
    // answers.
    return GetMicroBiomeDataCollectionFromColor(Collections, Color);
}

IMPLEMENT_CLASS(URZ_WorldMapBlueprintFunctionLibrary)
    .Function("GetMicroBiomeCollections", &URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections, FUNC_BlueprintCallable | FUNC_Static,
              {"OutCollections"})
    .Function("GetMicroBiomeCollectionFromMetaData", &URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollectionFromMetaData,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Static, {"MicroBiomeCollection", "Metadata"})
    .Function("GetMicroBiomeDataCollectionFromColor", &URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeDataCollectionFromColor,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Static, {"MicroBiomeCollection", "Color"})
    .Function("GetMicroBiomeFromUV", &URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeFromUV, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Static,
              {"WorldContextObject", "UVPosition"});
