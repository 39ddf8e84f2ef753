#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

class URZ_InventoryItemInstance;
class URZ_InventoryItemFragment;

// An item type: a subclass whose default object holds the names, tags and fragments. Inventories
// refer to item types by class.
class URZ_InventoryItemDefinition : public UObject
{
    DECLARE_CLASS(URZ_InventoryItemDefinition, UObject)

public:
    URZ_InventoryItemDefinition() = default;

    // The first valid fragment that is a FragmentClass (or a subclass); null when none or when
    // FragmentClass is no fragment class.
    const URZ_InventoryItemFragment* FindFragmentByClass(TSubclassOf<URZ_InventoryItemFragment> FragmentClass) const;
    URZ_InventoryItemFragment* FindFragmentByClassMutable(TSubclassOf<URZ_InventoryItemFragment> FragmentClass) const;
    template <typename T>
    const T* FindFragmentByClass() const
    {
        return static_cast<const T*>(FindFragmentByClass(T::StaticClass()));
    }

    // What a script's K2_GetPrimaryAssetId gives when valid, otherwise ("InventoryItemDefinition", name).
    virtual FPrimaryAssetId GetPrimaryAssetId() const;
    FPrimaryAssetId K2_GetPrimaryAssetId_Implementation() { return FPrimaryAssetId(); }

    // A definition class that may be used: not null, an item definition and not garbage.
    static bool IsValidDefinition(const UClass* Definition);
    // The default object of a valid definition class, else null.
    static const URZ_InventoryItemDefinition* GetDefaults(const UClass* Definition);

    bool bIsEnabled = true;
    FText DisplayName;
    FText Description;
    FText GameplayDescription;
    FText HowToAcquireDescription;
    FGameplayTagContainer ItemTags;
    TArray<TObjectPtr<URZ_InventoryItemFragment>> Fragments;
};

// One aspect of an item type, made inline in its definition.
class URZ_InventoryItemFragment : public UObject
{
    DECLARE_CLASS(URZ_InventoryItemFragment, UObject)

public:
    URZ_InventoryItemFragment() = default;

    // An inventory made an instance of the definition that holds this fragment.
    virtual void OnInstanceCreated(URZ_InventoryItemInstance* Instance) const;
    void ReceiveInstanceCreated_Implementation(URZ_InventoryItemInstance* Instance) {}
};

// Stacking, footprint and weight in inventories.
class URZ_ItemFragment_InventoryData : public URZ_InventoryItemFragment
{
    DECLARE_CLASS(URZ_ItemFragment_InventoryData, URZ_InventoryItemFragment)

public:
    URZ_ItemFragment_InventoryData() = default;

    int32 MaxStackSize = 1;
    FIntPoint ItemSize = FIntPoint(1, 1);
    int32 ItemWeight = 0;
};

// Initial stat tag stacks of new instances; an item with stats never stacks.
class URZ_InventoryFragment_Stats : public URZ_InventoryItemFragment
{
    DECLARE_CLASS(URZ_InventoryFragment_Stats, URZ_InventoryItemFragment)

public:
    URZ_InventoryFragment_Stats() = default;

    void OnInstanceCreated(URZ_InventoryItemInstance* Instance) const override;

    float GetItemStatByTag(FGameplayTag Tag) const;
    bool HasItemStatWithTag(FGameplayTag Tag) const { return ItemStats.Contains(Tag); }
    bool HasItemStatCountWithTag(FGameplayTag Tag, float Count) const;

    TMap<FGameplayTag, float> ItemStats;
};

// How the item looks in widgets.
class URZ_InventoryFragment_WidgetAppearance : public URZ_InventoryItemFragment
{
    DECLARE_CLASS(URZ_InventoryFragment_WidgetAppearance, URZ_InventoryItemFragment)

public:
    URZ_InventoryFragment_WidgetAppearance() = default;

    TSoftObjectPtr<UObject> Icon;
    bool AllowRotateToFitDiagonally = false;
};

// How the item is shown in the world, and the abilities granted when it is picked up.
class URZ_InventoryFragment_WorldSettings : public URZ_InventoryItemFragment
{
    DECLARE_CLASS(URZ_InventoryFragment_WorldSettings, URZ_InventoryItemFragment)

public:
    URZ_InventoryFragment_WorldSettings() = default;

    TSoftObjectPtr<UObject> Mesh;
    TSoftObjectPtr<UObject> OverrideMaterial;
    TSoftClassPtr<UObject> AnimLayerClass;
    // Gameplay ability classes (the game's ability base).
    TArray<TSubclassOf<UObject>> AdditionalPickupAbilities;
};
