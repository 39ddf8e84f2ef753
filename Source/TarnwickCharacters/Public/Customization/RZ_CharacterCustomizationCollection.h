#pragma once

#include "CoreMinimal.h"
#include "Customization/RZ_CustomizationTypes.h"
#include "Data/TarnwickPrimaryDataAsset.h"
#include "UObject/SoftObjectPtr.h"

class URZ_BaseCustomizationAsset;
class URZ_DeformCustomizationAsset;
class URZ_ParameterCustomizationAsset;

struct FRZ_CharacterCustomizationCollectionEntry
{
    DECLARE_STRUCT(FRZ_CharacterCustomizationCollectionEntry)

    // The asset's object name, also the key it is filed under.
    FName EntryId;
    FGameplayTag EntryGenderTag;
    TSoftObjectPtr<URZ_BaseCustomizationAsset> EntryAsset;
};

struct FRZ_CharacterCustomizationCollectionSlotMap
{
    DECLARE_STRUCT(FRZ_CharacterCustomizationCollectionSlotMap)

    TMap<FName, FRZ_CharacterCustomizationCollectionEntry> Map;
};

// Every customization asset of one character type, by slot and name, as soft pointers: loading a
// collection loads none of its assets, and no lookup loads anything. Listed by the asset manager
// under the type "CustomizationCollection".
class URZ_CharacterCustomizationCollection : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(URZ_CharacterCustomizationCollection, UTarnwickPrimaryDataAsset)

public:
    URZ_CharacterCustomizationCollection();

    // Rebuilds the three maps from the asset manager's customization assets of this type (each
    // loaded synchronously). Assets whose object name is no acceptable content name are skipped
    // with a warning.
    void GatherAllCustomizationAssets();

    FGameplayTag GetCollectionCharacterType() const { return CollectionCharacterType; }
    TArray<FName> GetAllNamesForDeforms() const;
    // Names of the slot usable by the gender ("Any" gives every name; other genders their own and
    // the "Any" entries), in map order.
    TArray<FName> GetAllNamesForMeshSlot(const FGameplayTag& InSlotTag, const FGameplayTag& InGenderTag) const;
    TArray<FName> GetAllNamesForParameterSlot(const FGameplayTag& InSlotTag, const FGameplayTag& InGenderTag) const;

    TSoftObjectPtr<URZ_BaseCustomizationAsset> GetCustomizationMeshAsset(FName InAssetName, const FGameplayTag& InSlotTag) const;
    TSoftObjectPtr<URZ_ParameterCustomizationAsset> GetCustomizationParameterAsset(FName InAssetName, const FGameplayTag& InSlotTag) const;
    TSoftObjectPtr<URZ_DeformCustomizationAsset> GetCustomizationDeformAsset(FName InAssetName) const;

    // The entry filed under the name in the slot's mesh or parameter map, or null.
    const FRZ_CharacterCustomizationCollectionEntry* FindMeshEntry(FName InAssetName, const FGameplayTag& InSlotTag) const;
    const FRZ_CharacterCustomizationCollectionEntry* FindParameterEntry(FName InAssetName, const FGameplayTag& InSlotTag) const;

    // The loaded collections of the character type (all loaded collections when it is empty),
    // loading them synchronously through the asset manager.
    static TArray<URZ_CharacterCustomizationCollection*> LoadMatchingCollections(const FGameplayTag& CharacterType);

    FGameplayTag CollectionCharacterType;
    TMap<FGameplayTag, FRZ_CharacterCustomizationCollectionSlotMap> CustomizationMeshAssets;
    TMap<FGameplayTag, FRZ_CharacterCustomizationCollectionSlotMap> CustomizationParameterAssets;
    TMap<FName, FRZ_CharacterCustomizationCollectionEntry> CustomizationDeformAssets;
};
