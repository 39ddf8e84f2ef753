#pragma once

#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class URZ_InventoryItemDefinition;
class URZ_InventoryItemInstance;
struct FRZ_InventoryEntry;

// Names an item either by instance or by definition.
struct FInventoryItemParam
{
    DECLARE_STRUCT(FInventoryItemParam)

    FInventoryItemParam() = default;
    // The instance and its definition (none for a null or dying instance).
    explicit FInventoryItemParam(URZ_InventoryItemInstance* InInstance);
    explicit FInventoryItemParam(const TSubclassOf<URZ_InventoryItemDefinition>& InDefinition) : Definition(InDefinition) {}

    TSubclassOf<URZ_InventoryItemDefinition> GetDefinition() const { return Definition; }
    URZ_InventoryItemInstance* GetInstance() const { return Instance.Get(); }

    TSubclassOf<URZ_InventoryItemDefinition> Definition;
    TObjectPtr<URZ_InventoryItemInstance> Instance;
};

// Weights and stack sizes of item definitions, for scripts.
class URZ_InventoryFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_InventoryFunctionLibrary, UObject)

public:
    static int32 GetItemDefinitionMaxStackSize(TSubclassOf<URZ_InventoryItemDefinition> ItemDefinition);
    static int32 GetItemDefinitionWeight(TSubclassOf<URZ_InventoryItemDefinition> ItemDef);
    static int32 CalculateItemCountTotalWeight(TSubclassOf<URZ_InventoryItemDefinition> ItemDef, int32 Count);
    static int32 CalculateEntryTotalWeight(const FRZ_InventoryEntry& InventoryEntry);
};
