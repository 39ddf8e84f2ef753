/*
 * Implements components that keep world-wide records: the generated map and its layers, the save
 * versions of PCG partitions, and the unlocked lore. The map manager creates its layers, starts
 * them, and waits until as many have reported back as it created before it fills the map material.
 * The save component keeps one version per grid cell, and the lore component answers queries by
 * matching loaded assets with unlocked ids.
 */
#include "Game/TarnwickFrameworkComponents.h"

#include "Materials/MaterialInstanceDynamic.h"
#include "TarnwickGameLog.h"
#include "Dialogue/RZ_LoreDataAsset.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_GeneratedWorldMapManager)
    .Property("LayerClasses", &ThisClass::LayerClasses, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("LayerInstances", &ThisClass::LayerInstances, CPF_Transient)
    .Property("CompletedLayers", &ThisClass::CompletedLayers, CPF_Transient)
    .Function("GetLayerTexture", &ThisClass::GetLayerTexture, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"TextureName"});
IMPLEMENT_CLASS(URZ_GeneratedWorldMapLayer)
    .Property("MapTexture", &ThisClass::MapTexture)
    .Property("GeneratedTextures", &ThisClass::GeneratedTextures);
IMPLEMENT_STRUCT(FRZ_PCGPartitionSaveVersion)
    .Property("GridX", &FRZ_PCGPartitionSaveVersion::GridX, CPF_SaveGame)
    .Property("GridY", &FRZ_PCGPartitionSaveVersion::GridY, CPF_SaveGame)
    .Property("GridZ", &FRZ_PCGPartitionSaveVersion::GridZ, CPF_SaveGame)
    .Property("SaveVersion", &FRZ_PCGPartitionSaveVersion::SaveVersion, CPF_SaveGame);
IMPLEMENT_CLASS(URZ_LoreDataAsset).Property("SubCategory", &ThisClass::SubCategory, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_LoreComponent)
    .Property("LoadedLorePrimaryAssets", &ThisClass::LoadedLorePrimaryAssets)
    .Property("UnlockedLoreAssets", &ThisClass::UnlockedLoreAssets)
    .Function("GetUnlockedLoreEntries", &ThisClass::GetUnlockedLoreEntries, FUNC_BlueprintCallable | FUNC_Const, {"Type"})
    .Function("HasSubCategoryAnyUnlockedLoreAssets", &ThisClass::HasSubCategoryAnyUnlockedLoreAssets,
              FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"CategoryType", "SubCategoryTag"});
IMPLEMENT_CLASS(URZ_PCGSaveComponent)
    .Property("PartitionSaveVersions", &ThisClass::PartitionSaveVersions, CPF_SaveGame)
        .Replicated();
IMPLEMENT_CLASS(URZ_SpawnPointRegistryComponent);

// Runs in two passes: every layer is created and listed first, and only then is generation
// started. OnLayerCompleted compares the completed count with LayerInstances, so starting a layer
// inside the first loop could finish the map early: with three layers, one that reports at once
// would count as 1 of 1.
bool URZ_GeneratedWorldMapManager::GenerateMapInternal()
{
    // Layers are created once per manager; a second call changes nothing and returns false.
    if (!LayerInstances.IsEmpty())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("GeneratedWorldMapManager has already generated layers!"));
        return false;
    }
    if (LayerClasses.IsEmpty())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("GeneratedWorldMapManager has no LayerClasses assigned!"));
        return false;
    }
    for (const TSubclassOf<URZ_GeneratedWorldMapLayer>& LayerClass : LayerClasses)
    {
        if (!LayerClass)
        {
            UE_LOG(LogTarnwick, Warning, TEXT("GeneratedWorldMapManager: an entry of LayerClasses is no layer class; skipped."));
            continue;
        }
        URZ_GeneratedWorldMapLayer* Layer = NewObject<URZ_GeneratedWorldMapLayer>(this, LayerClass.Get());
        // Resolution and the material must be set before GenerateLayer runs, as the layer gets no
        // other arguments.
        Layer->Resolution = static_cast<int32>(Resolution);
        Layer->MapTexture = MapMaterialInstance;
        LayerInstances.Add(Layer);
    }
    // Copied: a layer that reports at once must not see the list change under it.
    const TArray<TObjectPtr<URZ_GeneratedWorldMapLayer>> Layers = LayerInstances;
    for (URZ_GeneratedWorldMapLayer* Layer : Layers) Layer->GenerateLayer();
    return true;
}

void URZ_GeneratedWorldMapManager::OnLayerCompleted(URZ_GeneratedWorldMapLayer* Layer)
{
    CompletedLayers.Add(Layer);
    // Every report but the last one ends here. Textures are applied together, so the material is
    // not filled with part of the layers.
    if (CompletedLayers.Num() != LayerInstances.Num() || !IsValid(MapMaterialInstance)) return;
    for (const URZ_GeneratedWorldMapLayer* Done : CompletedLayers)
    {
        if (!Done) continue;
        for (const auto& [Name, Texture] : Done->GeneratedTextures) MapMaterialInstance->SetTextureParameterValue(Name, Texture);
    }
    // Comes after the textures are set, so whatever reacts to the finished map finds the material
    // filled.
    SetMapGenerated();
}

// Searches LayerInstances rather than the completed layers, so a texture can be found before the
// whole map is done. If two layers use the same name, the earlier one in the list wins.
UTexture* URZ_GeneratedWorldMapManager::GetLayerTexture(FName TextureName) const
{
    for (const URZ_GeneratedWorldMapLayer* Layer : LayerInstances)
    {
        if (const TObjectPtr<UTexture>* Found = Layer ? Layer->GeneratedTextures.Find(TextureName) : nullptr) return *Found;
    }
    return nullptr;
}

URZ_PCGSaveComponent::URZ_PCGSaveComponent()
{
    SetIsReplicatedByDefault(true);
}

// The pointer leads into the PartitionSaveVersions array and is good only until that array
// changes, for example by AddPartitionSaveVersion. Do not store it.
const FRZ_PCGPartitionSaveVersion* URZ_PCGSaveComponent::FindPartitionSaveVersion(const FIntVector& Coordinates) const
{
    for (const FRZ_PCGPartitionSaveVersion& Record : PartitionSaveVersions)
    {
        if (Record.IsOfCell(Coordinates)) return &Record;
    }
    return nullptr;
}

// The first version recorded for a cell stays. A second call for cell (1, 2, 0) returns false and
// leaves the old version untouched, which keeps the cells unique and makes the linear search
// unambiguous.
bool URZ_PCGSaveComponent::AddPartitionSaveVersion(const FIntVector& Coordinates, const FRZ_SaveVersionInfo& SaveVersion)
{
    if (FindPartitionSaveVersion(Coordinates)) return false;
    FRZ_PCGPartitionSaveVersion& Record = PartitionSaveVersions.AddDefaulted_GetRef();
    Record.GridX = Coordinates.X;
    Record.GridY = Coordinates.Y;
    Record.GridZ = Coordinates.Z;
    Record.SaveVersion = SaveVersion;
    return true;
}

// An entry must be both loaded and unlocked; an unlocked id whose asset is not among the loaded
// ones is left out.
TArray<URZ_LoreDataAsset*> URZ_LoreComponent::GetUnlockedLoreEntries(FPrimaryAssetType Type) const
{
    TArray<URZ_LoreDataAsset*> Unlocked;
    for (URZ_LoreDataAsset* Lore : LoadedLorePrimaryAssets)
    {
        if (!IsValid(Lore)) continue;
        const FPrimaryAssetId Id = Lore->GetPrimaryAssetId();
        if (Id.PrimaryAssetType == Type && UnlockedLoreAssets.Contains(Id)) Unlocked.Add(Lore);
    }
    return Unlocked;
}

bool URZ_LoreComponent::HasSubCategoryAnyUnlockedLoreAssets(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const
{
    // Without this test an empty tag would equal the SubCategory of entries that have none set,
    // and the answer could be true.
    if (!SubCategoryTag.IsValid()) return false;
    for (const URZ_LoreDataAsset* Lore : GetUnlockedLoreEntries(CategoryType))
    {
        // Compares for equality, so an entry filed under a child tag does not count for its
        // parent.
        if (Lore->SubCategory == SubCategoryTag) return true;
    }
    return false;
}
