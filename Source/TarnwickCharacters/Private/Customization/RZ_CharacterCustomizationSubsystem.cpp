/*
 * Finds the customization collection for a character type and lists the assets a descriptor needs.
 * Collections are loaded through the asset manager on the first request and kept in
 * CustomizationCollections; later requests use that list, and it is filled again once no live
 * entry is left. Path gathering looks up the collection first, then resolves the descriptor's
 * names in it to soft paths, without loading those assets itself.
 */
#include "Customization/RZ_CharacterCustomizationSubsystem.h"

#include "Customization/RZ_CharacterCustomizationCollection.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "Engine/AssetManager.h"
#include "Engine/Engine.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CharacterCustomizationSubsystem).Property("CustomizationCollections", &ThisClass::CustomizationCollections);

namespace
{
// Also turns away objects whose destruction has begun, which a plain null check would let through.
bool IsLiveCustomizationCollection(const URZ_CharacterCustomizationCollection* Collection)
{
    return IsValid(Collection) && !Collection->HasAnyFlags(RF_BeginDestroyed | RF_FinishDestroyed);
}
}

URZ_CharacterCustomizationSubsystem* URZ_CharacterCustomizationSubsystem::Get()
{
    return GEngine ? GEngine->GetEngineSubsystem<URZ_CharacterCustomizationSubsystem>() : nullptr;
}

// Rebuilds the list from scratch. Without an asset manager it ends up empty, so the next lookup
// tries again.
void URZ_CharacterCustomizationSubsystem::LoadCustomizationCollections()
{
    CustomizationCollections.Empty();
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager) return;
    // Counts the loads that got past the manager check, not the collections found.
    ++CollectionLoads;
    TArray<FPrimaryAssetId> Ids;
    Manager->GetPrimaryAssetIdList(FPrimaryAssetType(TEXT("CustomizationCollection")), Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        const FSoftObjectPath Path = Manager->GetPrimaryAssetPath(Id);
        if (Path.IsNull()) continue;
        // Takes the object already in memory if there is one; TryLoad loads it on the spot and may
        // block.
        UObject* Object = Path.ResolveObject();
        if (!Object) Object = Path.TryLoad();
        URZ_CharacterCustomizationCollection* Collection = Cast<URZ_CharacterCustomizationCollection>(Object);
        // A failed load or an object of another class comes out of the cast as null and is dropped
        // here. The Contains test keeps a collection single if two ids lead to it.
        if (IsLiveCustomizationCollection(Collection) && !CustomizationCollections.Contains(Collection)) CustomizationCollections.Add(Collection);
    }
}

// Compares tags exactly, so a parent or child tag doesn't match. If two collections have the same
// type, the one loaded first wins.
URZ_CharacterCustomizationCollection* URZ_CharacterCustomizationSubsystem::FindCollection(const FGameplayTag& InCharacterType) const
{
    for (const TObjectPtr<URZ_CharacterCustomizationCollection>& Collection : CustomizationCollections)
    {
        if (IsLiveCustomizationCollection(Collection.Get()) && Collection->GetCollectionCharacterType() == InCharacterType) return Collection.Get();
    }
    return nullptr;
}

URZ_CharacterCustomizationCollection* URZ_CharacterCustomizationSubsystem::GetCustomizationCollection(const FGameplayTag& InCharacterType)
{
    if (!InCharacterType.IsValid()) return nullptr;
    // Collections that went away (content unloaded with its package) count as never loaded.
    CustomizationCollections.RemoveAll([](const TObjectPtr<URZ_CharacterCustomizationCollection>& Collection) {
        return !IsLiveCustomizationCollection(Collection.Get());
    });
    // Has to follow the removal: a list holding only dead entries would otherwise not count as
    // empty and nothing would be reloaded.
    if (CustomizationCollections.IsEmpty()) LoadCustomizationCollections();
    return FindCollection(InCharacterType);
}

bool URZ_CharacterCustomizationSubsystem::GatherCustomizationAssetPaths(const FRZ_CharacterCustomizationDescriptor& Descriptor,
                                                                        TArray<FSoftObjectPath>& InOutPaths)
{
    // Checked before the lookup, so a descriptor without customization doesn't set off a load of
    // the collections.
    if (!Descriptor.HasAnyCustomization()) return false;
    const URZ_CharacterCustomizationCollection* Collection = GetCustomizationCollection(Descriptor.CharacterType);
    return Collection && AddDescriptorAssetPaths(*Collection, Descriptor, InOutPaths);
}

// Appends to InOutPaths, so one list can be used for several descriptors; the order of first
// appearance is kept.
bool URZ_CharacterCustomizationSubsystem::AddDescriptorAssetPaths(const URZ_CharacterCustomizationCollection& Collection,
                                                                  const FRZ_CharacterCustomizationDescriptor& Descriptor, TArray<FSoftObjectPath>& InOutPaths)
{
    if (!Descriptor.HasAnyCustomization()) return false;
    const auto AddPath = [&InOutPaths](const FSoftObjectPath& Path) {
        // Unresolved names give a null path and are passed over. A path already listed is not
        // added again, as when two slots share a parameter asset.
        if (!Path.IsNull() && !InOutPaths.Contains(Path)) InOutPaths.Add(Path);
    };
    for (const FRZ_CustomizationSlotDescriptor& Slot : Descriptor.CustomizationSlots)
    {
        if (!Slot.SlotTag.IsValid() || Slot.SlotMesh.IsNone()) continue;
        const FSoftObjectPath Mesh = Collection.GetCustomizationMeshAsset(Slot.SlotMesh, Slot.SlotTag).ToSoftObjectPath();
        // Parameters count only together with a mesh. If the collection doesn't know the mesh
        // name, the slot's parameter asset is left out as well.
        if (Mesh.IsNull()) continue;
        AddPath(Mesh);
        AddPath(Collection.GetCustomizationParameterAsset(Slot.SlotParameters, Slot.SlotTag).ToSoftObjectPath());
    }
    // The deform and skin override belong to the whole character, so they are added once, outside
    // the slot loop and even if no slot gave a mesh.
    AddPath(Collection.GetCustomizationDeformAsset(Descriptor.DeformName).ToSoftObjectPath());
    AddPath(Collection.GetCustomizationParameterAsset(Descriptor.SkinOverrideParameters, TarnwickGameplayTags::Customization_Slot_Skin).ToSoftObjectPath());
    return InOutPaths.Num() > 0;
}
