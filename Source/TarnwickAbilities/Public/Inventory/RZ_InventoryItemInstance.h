#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Inventory/RZ_GameplayTagValueContainer.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class URZ_InventoryItemDefinition;
class URZ_InventoryItemFragment;

DECLARE_MULTICAST_DELEGATE(FRZ_OnItemStatsChanged);

// A concrete item in an inventory: its definition class and its stat tag stacks. Its outer is the
// actor that owns the inventory holding it; it replicates as a sub-object of that inventory.
class URZ_InventoryItemInstance : public UObject
{
    DECLARE_CLASS(URZ_InventoryItemInstance, UObject)

public:
    URZ_InventoryItemInstance() = default;

    bool IsSupportedForNetworking() const override { return true; }
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

    // A new instance of Definition inside Outer, initialised by each fragment of the definition.
    static URZ_InventoryItemInstance* CreateForDefinition(UObject* Outer, TSubclassOf<URZ_InventoryItemDefinition> Definition);
    // A new instance inside Outer with this one's definition and a copy of its stat tag stacks;
    // the fragments are not told.
    URZ_InventoryItemInstance* CopyFor(UObject* Outer) const;

    // Change the stacks only where the owning actor has authority (a warning elsewhere).
    void AddStatTagStack(FGameplayTag Tag, float StackCount);
    void RemoveStatTagStack(FGameplayTag Tag, float StackCount);
    // The value truncated toward zero; 0 without a stack.
    float GetStatTagStackCount(FGameplayTag Tag) const;
    bool HasStatTag(FGameplayTag Tag) const { return ItemStats.Contains(Tag); }
    TMap<FGameplayTag, float> GetStatsMap() const { return ItemStats.TagToCountMap; }
    // Sets every tag of the map (no authority check).
    void SetStats(const TMap<FGameplayTag, float>& InStats);
    // Called with each stack change that arrives by replication.
    FDelegateHandle AddOnTagStackChanged(FRZ_OnTagStackChanged::FDelegate Delegate) { return ItemStats.OnTagStackChanged.Add(std::move(Delegate)); }

    TSubclassOf<URZ_InventoryItemDefinition> GetItemDefinition() const { return ItemDefinition; }
    const URZ_InventoryItemDefinition* GetClassDefaults() const;
    const URZ_InventoryItemFragment* FindFragmentByClass(TSubclassOf<URZ_InventoryItemFragment> FragmentClass) const;
    template <typename T>
    const T* FindFragmentByClass() const
    {
        return static_cast<const T*>(FindFragmentByClass(T::StaticClass()));
    }
    bool HasAnyItemTag(const FGameplayTagContainer& InTagContainer) const;

    void OnRep_ItemStats() { OnStatsChanged.Broadcast(); }

    // Set once when an inventory makes the instance. The definition replicates push-based: a
    // direct write of the member is marked (MARK_PROPERTY_DIRTY_FROM_NAME) or it is not sent.
    void SetItemDefinition(TSubclassOf<URZ_InventoryItemDefinition> InDefinition);
    // How often an instance that had a definition was given another one (what the inventories'
    // indexes of their cells go by).
    static uint64 GetDefinitionChanges();
    const FRZ_GameplayTagValueContainer& GetItemStats() const { return ItemStats; }

    FRZ_OnItemStatsChanged OnStatsChanged;
    TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition;
    FRZ_GameplayTagValueContainer ItemStats;

private:
    bool HasStatAuthority() const;
};
