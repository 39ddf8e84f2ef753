/*
 * Builds and queries an index of customization assets for one character type. The gather step
 * walks the asset manager's list, loads the candidates, and files an entry with name, gender and
 * soft pointer into one of three maps: meshes and parameters by slot tag and then by name, deforms
 * by name alone. The getters read these maps and load nothing, so their answers are as current as
 * the maps. LoadMatchingCollections works a level higher: it finds the collections themselves and
 * loads them synchronously.
 */
#include "Customization/RZ_CharacterCustomizationCollection.h"

#include "Customization/RZ_CustomizationAssets.h"
#include "Engine/AssetManager.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_CharacterCustomizationCollectionEntry)
    .Property("EntryId", &ThisStruct::EntryId, CPF_Edit | CPF_EditConst)
    .Property("EntryGenderTag", &ThisStruct::EntryGenderTag, CPF_Edit | CPF_EditConst)
    .Property("EntryAsset", &ThisStruct::EntryAsset, CPF_Edit | CPF_EditConst);

IMPLEMENT_STRUCT(FRZ_CharacterCustomizationCollectionSlotMap).Property("Map", &ThisStruct::Map, CPF_Edit | CPF_EditConst);

IMPLEMENT_CLASS(URZ_CharacterCustomizationCollection)
    .Property("CollectionCharacterType", &ThisClass::CollectionCharacterType, CPF_Edit)
    .Property("CustomizationMeshAssets", &ThisClass::CustomizationMeshAssets, CPF_Edit | CPF_EditConst)
    .Property("CustomizationParameterAssets", &ThisClass::CustomizationParameterAssets, CPF_Edit | CPF_EditConst)
    .Property("CustomizationDeformAssets", &ThisClass::CustomizationDeformAssets, CPF_Edit | CPF_EditConst);

namespace
{
// The type name is read from the class default object, so an asset class has to set AssetName in
// its constructor before its assets can be listed. A class that is not a UTarnwickPrimaryDataAsset
// yields the None type.
FPrimaryAssetType TypeOf(const UClass* Class)
{
    const UTarnwickPrimaryDataAsset* Defaults = Cast<UTarnwickPrimaryDataAsset>(Class->GetDefaultObject());
    return FPrimaryAssetType(Defaults ? Defaults->AssetName : NAME_None);
}

// Returns a pointer into the map itself, so it must not be kept across a change to that map, such
// as another gather. A None name, an invalid tag, a slot without entries and an unknown name all
// give null.
const FRZ_CharacterCustomizationCollectionEntry* FindIn(const TMap<FGameplayTag, FRZ_CharacterCustomizationCollectionSlotMap>& Slots,
                                                       FName Name, const FGameplayTag& SlotTag)
{
    if (Name.IsNone() || !SlotTag.IsValid()) return nullptr;
    const FRZ_CharacterCustomizationCollectionSlotMap* Slot = Slots.Find(SlotTag);
    return Slot ? Slot->Map.Find(Name) : nullptr;
}

TArray<FName> NamesFor(const TMap<FGameplayTag, FRZ_CharacterCustomizationCollectionSlotMap>& Slots, const FGameplayTag& SlotTag,
                       const FGameplayTag& GenderTag)
{
    TArray<FName> Names;
    if (!SlotTag.IsValid()) return Names;
    const FRZ_CharacterCustomizationCollectionSlotMap* Slot = Slots.Find(SlotTag);
    if (!Slot) return Names;
    const FGameplayTag Any = TarnwickGameplayTags::Customization_Gender_Any;
    for (const auto& Pair : Slot->Map)
    {
        // Any on either side matches: asking for Any returns the whole slot, while asking for one
        // gender returns its own entries plus those tagged Any. An invalid GenderTag is no
        // wildcard here; it passes entries tagged Any and entries that have no tag.
        if (GenderTag == Any || Pair.Value.EntryGenderTag == Any || Pair.Value.EntryGenderTag == GenderTag) Names.Add(Pair.Key);
    }
    return Names;
}

void FileUnder(TMap<FGameplayTag, FRZ_CharacterCustomizationCollectionSlotMap>& Slots, const FGameplayTagContainer& AllowedSlots,
               const FRZ_CharacterCustomizationCollectionEntry& Entry)
{
    // The entry is copied under each allowed slot, so an asset allowed in two slots is found
    // through either tag, and one with no allowed slot is not filed. Adding replaces an entry of
    // the same name, so if two assets share a name within a slot, the later one stays.
    for (const FGameplayTag& Slot : AllowedSlots) Slots.FindOrAdd(Slot).Map.Add(Entry.EntryId, Entry);
}
}

URZ_CharacterCustomizationCollection::URZ_CharacterCustomizationCollection()
{
    // TypeOf reads this name from the default object, and the customization component passes the
    // same text to the asset manager in ResolveCustomizationCollection, so the two must change
    // together.
    AssetName = FName(TEXT("CustomizationCollection"));
}

void URZ_CharacterCustomizationCollection::GatherAllCustomizationAssets()
{
    // The maps are cleared before the checks below, so a run without an asset manager or a valid
    // character type leaves an empty index instead of the previous one.
    CustomizationMeshAssets.Empty();
    CustomizationParameterAssets.Empty();
    CustomizationDeformAssets.Empty();
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager || !CollectionCharacterType.IsValid()) return;
    TArray<FPrimaryAssetId> Ids;
    Manager->GetPrimaryAssetIdList(TypeOf(URZ_BaseCustomizationAsset::StaticClass()), Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        const FSoftObjectPath Path = Manager->GetPrimaryAssetPath(Id);
        if (Path.IsNull()) continue;
        // Blocks until the asset is in memory, because its class, slots and gender are needed to
        // file it.
        URZ_BaseCustomizationAsset* Asset = Cast<URZ_BaseCustomizationAsset>(UAssetManager::GetStreamableManager().LoadSynchronous(Path));
        if (!IsValid(Asset)) continue;
        // The match is exact: an asset that lists only a parent or child of the collection's tag
        // is left out.
        if (!Asset->AllowedCharacterTypes.HasTagExact(CollectionCharacterType)) continue;
        FString Reason;
        if (!RZ_CustomizationNames::IsAcceptableContentName(Asset->GetFName(), &Reason))
        {
            UE_LOG(LogTarnwick, Warning, TEXT("Customization asset %s is not filed: %s"), *Path.ToString(), *Reason);
            continue;
        }
        FRZ_CharacterCustomizationCollectionEntry Entry;
        Entry.EntryId = Asset->GetFName();
        Entry.EntryGenderTag = Asset->AllowedGender;
        Entry.EntryAsset = TSoftObjectPtr<URZ_BaseCustomizationAsset>(Asset);
        // The asset's class picks the map, and an asset of none of the three classes is skipped
        // without a log line. Deforms are filed by name alone, so their AllowedSlots play no part.
        if (Asset->IsA<URZ_ParameterCustomizationAsset>())
        {
            FileUnder(CustomizationParameterAssets, Asset->AllowedSlots, Entry);
        }
        else if (Asset->IsA<URZ_SkeletalMeshCustomizationAsset>())
        {
            FileUnder(CustomizationMeshAssets, Asset->AllowedSlots, Entry);
        }
        else if (Asset->IsA<URZ_DeformCustomizationAsset>())
        {
            CustomizationDeformAssets.Add(Entry.EntryId, Entry);
        }
    }
}

TArray<FName> URZ_CharacterCustomizationCollection::GetAllNamesForDeforms() const
{
    TArray<FName> Names;
    for (const auto& Pair : CustomizationDeformAssets) Names.Add(Pair.Key);
    return Names;
}

TArray<FName> URZ_CharacterCustomizationCollection::GetAllNamesForMeshSlot(const FGameplayTag& InSlotTag, const FGameplayTag& InGenderTag) const
{
    return NamesFor(CustomizationMeshAssets, InSlotTag, InGenderTag);
}

TArray<FName> URZ_CharacterCustomizationCollection::GetAllNamesForParameterSlot(const FGameplayTag& InSlotTag,
                                                                                 const FGameplayTag& InGenderTag) const
{
    return NamesFor(CustomizationParameterAssets, InSlotTag, InGenderTag);
}

const FRZ_CharacterCustomizationCollectionEntry* URZ_CharacterCustomizationCollection::FindMeshEntry(FName InAssetName,
                                                                                                    const FGameplayTag& InSlotTag) const
{
    return FindIn(CustomizationMeshAssets, InAssetName, InSlotTag);
}

const FRZ_CharacterCustomizationCollectionEntry* URZ_CharacterCustomizationCollection::FindParameterEntry(FName InAssetName,
                                                                                                         const FGameplayTag& InSlotTag) const
{
    return FindIn(CustomizationParameterAssets, InAssetName, InSlotTag);
}

TSoftObjectPtr<URZ_BaseCustomizationAsset> URZ_CharacterCustomizationCollection::GetCustomizationMeshAsset(FName InAssetName,
                                                                                                          const FGameplayTag& InSlotTag) const
{
    // An unknown name gives a null soft pointer. A known one can still point to an asset that is
    // not in memory, so Get on the result may return null.
    const FRZ_CharacterCustomizationCollectionEntry* Entry = FindMeshEntry(InAssetName, InSlotTag);
    return Entry ? Entry->EntryAsset : TSoftObjectPtr<URZ_BaseCustomizationAsset>();
}

TSoftObjectPtr<URZ_ParameterCustomizationAsset>
URZ_CharacterCustomizationCollection::GetCustomizationParameterAsset(FName InAssetName, const FGameplayTag& InSlotTag) const
{
    const FRZ_CharacterCustomizationCollectionEntry* Entry = FindParameterEntry(InAssetName, InSlotTag);
    // The entry holds the base type, so the pointer is rebuilt from its path as the derived type;
    // this does not load the asset.
    return Entry ? TSoftObjectPtr<URZ_ParameterCustomizationAsset>(Entry->EntryAsset.ToSoftObjectPath())
                 : TSoftObjectPtr<URZ_ParameterCustomizationAsset>();
}

TSoftObjectPtr<URZ_DeformCustomizationAsset> URZ_CharacterCustomizationCollection::GetCustomizationDeformAsset(FName InAssetName) const
{
    if (InAssetName.IsNone()) return TSoftObjectPtr<URZ_DeformCustomizationAsset>();
    const FRZ_CharacterCustomizationCollectionEntry* Entry = CustomizationDeformAssets.Find(InAssetName);
    return Entry ? TSoftObjectPtr<URZ_DeformCustomizationAsset>(Entry->EntryAsset.ToSoftObjectPath())
                 : TSoftObjectPtr<URZ_DeformCustomizationAsset>();
}

TArray<URZ_CharacterCustomizationCollection*> URZ_CharacterCustomizationCollection::LoadMatchingCollections(const FGameplayTag& CharacterType)
{
    TArray<URZ_CharacterCustomizationCollection*> Collections;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    if (!Manager) return Collections;
    TArray<FPrimaryAssetId> Ids;
    Manager->GetPrimaryAssetIdList(TypeOf(StaticClass()), Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        const FSoftObjectPath Path = Manager->GetPrimaryAssetPath(Id);
        if (Path.IsNull()) continue;
        URZ_CharacterCustomizationCollection* Collection =
            Cast<URZ_CharacterCustomizationCollection>(UAssetManager::GetStreamableManager().LoadSynchronous(Path));
        if (!IsValid(Collection)) continue;
        // An invalid CharacterType switches the filter off and returns every collection that
        // loads. A caller that wants one type has to check its tag as well, as both request checks
        // in the customization component do.
        if (CharacterType.IsValid() && Collection->CollectionCharacterType != CharacterType) continue;
        Collections.Add(Collection);
    }
    return Collections;
}
