/*
 * Turns a loot table into a list of item entries and hands them to inventories. The table runs its
 * populators in array order over one shared list, and the give methods then add the resulting
 * entries one by one. Each give generates the list anew, so a list obtained earlier is not the one
 * handed out. The two membership queries ask the populators directly and generate nothing.
 */
#include "Inventory/RZ_LootTable.h"

#include "Inventory/RZ_InventoryComponent.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_ItemInformation)
    .Property("ItemDefinition", &ThisStruct::ItemDefinition, CPF_Edit | CPF_BlueprintVisible)
    .Property("ItemInstance", &ThisStruct::ItemInstance, CPF_Edit | CPF_BlueprintVisible)
    .Property("Count", &ThisStruct::Count, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_ItemListPopulator)
    .Abstract()
    .Event("OnPopulateItemList", &ThisClass::OnPopulateItemList_Implementation, FUNC_None, {"ItemList"});

IMPLEMENT_CLASS(URZ_LootTablePrimaryDataAsset)
    .Property("ItemListPopulators", &ThisClass::ItemListPopulators, CPF_Edit | CPF_BlueprintReadOnly | CPF_InstancedReference);

void URZ_ItemListPopulator::PopulateItemList(TArray<FRZ_ItemInformation>& ItemList)
{
    // Goes through the reflected event, not straight to the _Implementation, so an override found
    // by name can run.
    ProcessEventWithArgs(this, TEXT("OnPopulateItemList"), ItemList);
}

TArray<FRZ_ItemInformation> URZ_LootTablePrimaryDataAsset::GenerateItemList() const
{
    TArray<FRZ_ItemInformation> Items;
    for (const TObjectPtr<URZ_ItemListPopulator>& Populator : ItemListPopulators)
    {
        // Populators receive the list as their predecessors left it, so their order in the array
        // can matter. Invalid entries are skipped.
        if (IsValid(Populator.Get())) Populator->PopulateItemList(Items);
    }
    return Items;
}

void URZ_LootTablePrimaryDataAsset::GiveTableToInventory(URZ_InventoryComponent* InventoryComponent) const
{
    for (const FRZ_ItemInformation& Item : GenerateItemList())
    {
        // The result of the add is not examined, so an entry the inventory refuses is dropped
        // without notice to the caller.
        if (IsValid(InventoryComponent)) InventoryComponent->AddItemDefinition(Item.ItemDefinition, Item.Count);
    }
}

// Offers each entry to the inventories in order and returns the entries that were accepted. An
// entry nobody accepts is missing from the result.
TArray<FRZ_ItemInformation> URZ_LootTablePrimaryDataAsset::GiveTableToInventories(const TArray<URZ_InventoryComponent*>& InventoryComponents) const
{
    TArray<FRZ_ItemInformation> Taken;
    for (const FRZ_ItemInformation& Item : GenerateItemList())
    {
        for (URZ_InventoryComponent* Inventory : InventoryComponents)
        {
            if (IsValid(Inventory) && Inventory->AddItemDefinition(Item.ItemDefinition, Item.Count))
            {
                Taken.Add(Item);
                // Stops at the first taker so that an entry is given once: if the first inventory
                // refuses 5 pieces and the second accepts, a third is never asked.
                break;
            }
        }
    }
    return Taken;
}

bool URZ_LootTablePrimaryDataAsset::IsItemInAnyPopulator(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition) const
{
    for (const TObjectPtr<URZ_ItemListPopulator>& Populator : ItemListPopulators)
    {
        if (IsValid(Populator.Get()) && Populator->IsItemInList(ItemDefinition)) return true;
    }
    // Also the answer for a table without valid populators.
    return false;
}

bool URZ_LootTablePrimaryDataAsset::IsLootTableInAnyPopulator(const URZ_LootTablePrimaryDataAsset* LootTable) const
{
    for (const TObjectPtr<URZ_ItemListPopulator>& Populator : ItemListPopulators)
    {
        if (IsValid(Populator.Get()) && Populator->IsLootTableInList(LootTable)) return true;
    }
    return false;
}
