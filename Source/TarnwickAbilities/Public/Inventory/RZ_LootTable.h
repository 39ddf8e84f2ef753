#pragma once

#include "CoreMinimal.h"
#include "Data/TarnwickPrimaryDataAsset.h"
#include "Templates/SubclassOf.h"

class URZ_InventoryComponent;
class URZ_InventoryItemDefinition;
class URZ_InventoryItemInstance;

// One generated loot item.
struct FRZ_ItemInformation
{
    DECLARE_STRUCT(FRZ_ItemInformation)

    TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition;
    TObjectPtr<URZ_InventoryItemInstance> ItemInstance;
    int32 Count = 0;
};

class URZ_LootTablePrimaryDataAsset;

// Appends generated items to a list; made inline in a loot table.
class URZ_ItemListPopulator : public UObject
{
    DECLARE_CLASS(URZ_ItemListPopulator, UObject)

public:
    URZ_ItemListPopulator() = default;

    virtual bool IsItemInList(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const { return false; }
    virtual bool IsLootTableInList(const URZ_LootTablePrimaryDataAsset* LootTable) const { return false; }
    virtual bool ReceiveIsDataValid(FString& OutErrorMessage) const { return true; }
    // Runs the script event OnPopulateItemList (nothing when no script implements it).
    virtual void PopulateItemList(TArray<FRZ_ItemInformation>& ItemList);
    void OnPopulateItemList_Implementation(TArray<FRZ_ItemInformation>& ItemList) {}
};

// A data asset whose populators generate items for inventories.
class URZ_LootTablePrimaryDataAsset : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(URZ_LootTablePrimaryDataAsset, UTarnwickPrimaryDataAsset)

public:
    URZ_LootTablePrimaryDataAsset() = default;

    TArray<FRZ_ItemInformation> GenerateItemList() const;
    // Each generated item is offered to the inventory whole; what it refuses is not given.
    void GiveTableToInventory(URZ_InventoryComponent* InventoryComponent) const;
    // Each generated item goes whole to the first inventory that takes it; answers what was taken.
    TArray<FRZ_ItemInformation> GiveTableToInventories(const TArray<URZ_InventoryComponent*>& InventoryComponents) const;
    bool IsItemInAnyPopulator(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const;
    bool IsLootTableInAnyPopulator(const URZ_LootTablePrimaryDataAsset* LootTable) const;

    TArray<TObjectPtr<URZ_ItemListPopulator>> ItemListPopulators;
};
