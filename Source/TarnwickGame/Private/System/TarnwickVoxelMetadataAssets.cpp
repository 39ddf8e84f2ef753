#include "System/TarnwickVoxelMetadataAssets.h"

#include "Engine/AssetManager.h"
#include "Engine/ContentAssetLoader.h"
#include "PCG/RZ_LocationsPlacer.h"
#include "TarnwickGameLog.h"
#include "VoxelAssets.h"

int32 TarnwickRegisterVoxelMetadataAssets(UAssetManager& AssetManager)
{
    int32 Recorded = 0;
    for (const FContentAssetLoader::FAssetHeader& Header : FContentAssetLoader::ScanContent())
    {
        if (Header.bIsClassAsset || !Header.Class || !Header.Class->IsChildOf(UVoxelFloatMetadata::StaticClass())) continue;
        const FPrimaryAssetId Id(URZ_LocationsPlacer::BiomeAssetType, Header.AssetName);
        const FSoftObjectPath Known = AssetManager.GetPrimaryAssetPath(Id);
        if (!Known.IsNull() && Known != FSoftObjectPath(Header.ObjectPath))
        {
            UE_LOG(LogTarnwickAssetManager, Warning, TEXT("Primary asset %s is found twice; %s is ignored"), *Id.ToString(), *Header.ObjectPath);
            continue;
        }
        if (AssetManager.AddPrimaryAsset(Id, FSoftObjectPath(Header.ObjectPath))) ++Recorded;
    }
    return Recorded;
}
