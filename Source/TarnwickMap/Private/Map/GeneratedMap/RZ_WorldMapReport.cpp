/*
 * Builds one line of text about the generated world map for the summary. The map manager is looked
 * up on the game state, its two textures are reduced to size and checksum, and the stamps of the
 * stepped terrain are counted. Comparing the checksums of two runs shows whether they produced the
 * same pixels.
 */
#include "Map/GeneratedMap/RZ_WorldMapReport.h"

#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/GameStateBase.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapManager.h"
#include "Misc/Crc.h"
#include "PCGVolume.h"
#include "Rendering/SceneCaptureComponent2D.h"
#include "System/TarnwickSummaryLines.h"
#include "VoxelStampComponent.h"

namespace
{
// A null texture fails both casts and so reads as missing, as does one of another class.
FString TexturePart(const UTexture* Texture)
{
    if (const UTextureRenderTarget2D* Target = Cast<UTextureRenderTarget2D>(Texture))
    {
        const TArray<FLinearColor>& Texels = Target->GetTexels();
        return FString::Printf(TEXT("%dx%d (CRC %08X)"), Target->SizeX, Target->SizeY,
                               FCrc::MemCrc32(Texels.GetData(), Texels.Num() * static_cast<int32>(sizeof(FLinearColor))));
    }
    if (const UTexture2D* Painted = Cast<UTexture2D>(Texture))
    {
        // 8-bit BGRA: a pixel that is not opaque black carries a micro-biome's colour.
        const TArray<uint8>& Bytes = Painted->GetResourceBytes();
        int32 Coloured = 0;
        // The bound on Offset + 3 ignores an incomplete last pixel. Bytes 0, 0, 0, 255 are
        // background and add nothing, while 0, 0, 0, 0 counts as painted because its alpha
        // differs.
        for (int32 Offset = 0; Offset + 3 < Bytes.Num(); Offset += 4)
        {
            Coloured += (Bytes[Offset] | Bytes[Offset + 1] | Bytes[Offset + 2]) != 0 || Bytes[Offset + 3] != 255 ? 1 : 0;
        }
        return FString::Printf(TEXT("%dx%d (CRC %08X, %d pixels painted)"), Painted->GetSizeX(), Painted->GetSizeY(),
                               FCrc::MemCrc32(Bytes.GetData(), Bytes.Num()), Coloured);
    }
    return FString(TEXT("missing"));
}

// Counts the stamps of the first tagged volume whatever their type, so the number can exceed the
// stamps that were painted.
int32 StepTerrainStampCount(UWorld* World)
{
    for (TActorIterator<APCGVolume> It(World); It; ++It)
    {
        if (!It->ActorHasTag(FName(TEXT("StepTerrain")))) continue;
        const UVoxelInstancedStampComponent* Stamps = It->FindComponentByClass<UVoxelInstancedStampComponent>();
        return Stamps ? Stamps->GetNumStamps() : 0;
    }
    return 0;
}

// Constructing this object is what passes DescribeWorldMap to the summary, under the name
// Map.WorldMap.
const FTarnwickSummaryLine GWorldMapLine(TEXT("Map.WorldMap"), {{ETarnwickReport::NewWorld, 500}}, &RZWorldMapReport::DescribeWorldMap);
}

FString RZWorldMapReport::DescribeWorldMap(UWorld* World)
{
    // A null world leads to a null state and a null map, so it is reported as not generated.
    const AGameStateBase* State = World ? World->GetGameState() : nullptr;
    const URZ_GeneratedWorldMapManager* Map = State ? State->FindComponentByClass<URZ_GeneratedWorldMapManager>() : nullptr;
    if (!IsValid(Map) || !Map->IsGenerated()) return FString(TEXT("World map: not generated"));
    return FString::Printf(TEXT("World map: biome layer %s, micro-biome layer %s, %d stamps"), *TexturePart(Map->GetLayerTexture(FName(TEXT("BiomeTexture")))),
                           *TexturePart(Map->GetLayerTexture(FName(TEXT("MicroBiomeTexture")))), StepTerrainStampCount(World));
}
