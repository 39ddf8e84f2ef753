#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadHandler.h"

// The save-load handler of inventory components: after an inventory's saved cells were restored it
// runs the inventory's after-load hook (loaded items registered, cells whose count ran out emptied,
// every cell announced as changed). Other objects, and inventories marked as garbage, are left alone.
class URZ_InventoryComponentSaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_InventoryComponentSaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_InventoryComponentSaveLoadHandler() = default;

    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
