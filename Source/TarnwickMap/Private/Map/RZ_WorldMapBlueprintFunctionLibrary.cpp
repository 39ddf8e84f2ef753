#include "Map/RZ_WorldMapBlueprintFunctionLibrary.h"

#include "Engine/AssetManager.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "UObject/ReflectionBuilder.h"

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
        UPCGMicroBiomeDataCollection* Collection = Manager->GetPrimaryAssetObject<UPCGMicroBiomeDataCollection>(Id);
        if (IsValid(Collection)) OutCollections.Add(Collection);
    }
}

IMPLEMENT_CLASS(URZ_WorldMapBlueprintFunctionLibrary)
    .Function("GetMicroBiomeCollections", &URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections, FUNC_BlueprintCallable | FUNC_Static,
              {"OutCollections"});
