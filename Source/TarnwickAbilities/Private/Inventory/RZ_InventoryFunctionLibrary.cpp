/*
 * Answers stack-size and weight questions about items by reading fragments on the definition
 * class's default object, so no live instance is needed for a definition. The weight calls build
 * on each other, from an inventory entry to a count of one definition to a single unit. Unusable
 * input gives 0 instead of an error, so results can be summed unchecked. FInventoryItemParam pairs
 * an instance with its definition.
 */
#include "Inventory/RZ_InventoryFunctionLibrary.h"

#include "Inventory/RZ_InventoryItemDefinition.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "Inventory/RZ_InventoryTypes.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FInventoryItemParam)
    .Property("Definition", &ThisStruct::Definition, CPF_BlueprintVisible)
    .Property("Instance", &ThisStruct::Instance, CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_InventoryFunctionLibrary)
    .Function("GetItemDefinitionMaxStackSize", &URZ_InventoryFunctionLibrary::GetItemDefinitionMaxStackSize, FUNC_BlueprintCallable | FUNC_Static,
              {"ItemDefinition"})
    .Function("GetItemDefinitionWeight", &URZ_InventoryFunctionLibrary::GetItemDefinitionWeight, FUNC_BlueprintCallable | FUNC_Static, {"ItemDef"})
    .Function("CalculateItemCountTotalWeight", &URZ_InventoryFunctionLibrary::CalculateItemCountTotalWeight, FUNC_BlueprintCallable | FUNC_Static,
              {"ItemDef", "Count"})
    .Function("CalculateEntryTotalWeight", &URZ_InventoryFunctionLibrary::CalculateEntryTotalWeight, FUNC_BlueprintCallable | FUNC_Static,
              {"InventoryEntry"});

FInventoryItemParam::FInventoryItemParam(URZ_InventoryItemInstance* InInstance) : Instance(InInstance)
{
    // A null or dying instance leaves Definition unset, while Instance still holds the pointer as
    // it was given.
    if (IsValid(InInstance)) Definition = InInstance->ItemDefinition;
}

int32 URZ_InventoryFunctionLibrary::GetItemDefinitionMaxStackSize(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition)
{
    const URZ_InventoryItemDefinition* Definition = URZ_InventoryItemDefinition::GetDefaults(ItemDefinition.Get());
    if (!Definition) return 0;
    // A stats fragment overrides MaxStackSize: with MaxStackSize 20 and a stats fragment the
    // result is still 1. Stats live on the instance, and a stack shares one instance.
    if (Definition->FindFragmentByClass<URZ_InventoryFragment_Stats>()) return 1;
    const URZ_ItemFragment_InventoryData* Data = Definition->FindFragmentByClass<URZ_ItemFragment_InventoryData>();
    // A definition without inventory data still holds one per stack; the 0 above is for a class
    // that is no usable definition.
    return Data ? Data->MaxStackSize : 1;
}

int32 URZ_InventoryFunctionLibrary::GetItemDefinitionWeight(TSubclassOf<URZ_InventoryItemDefinition> ItemDef)
{
    const URZ_InventoryItemDefinition* Definition = URZ_InventoryItemDefinition::GetDefaults(ItemDef.Get());
    const URZ_ItemFragment_InventoryData* Data = Definition ? Definition->FindFragmentByClass<URZ_ItemFragment_InventoryData>() : nullptr;
    return Data ? Data->ItemWeight : 0;
}

int32 URZ_InventoryFunctionLibrary::CalculateItemCountTotalWeight(TSubclassOf<URZ_InventoryItemDefinition> ItemDef, int32 Count)
{
    return Count * GetItemDefinitionWeight(ItemDef);
}

int32 URZ_InventoryFunctionLibrary::CalculateEntryTotalWeight(const FRZ_InventoryEntry& InventoryEntry)
{
    // Also keeps a null instance from being dereferenced below. Three units of weight 4 come to
    // 12.
    if (InventoryEntry.StackCount <= 0 || !IsValid(InventoryEntry.Instance.Get())) return 0;
    return CalculateItemCountTotalWeight(InventoryEntry.Instance->ItemDefinition, InventoryEntry.StackCount);
}
