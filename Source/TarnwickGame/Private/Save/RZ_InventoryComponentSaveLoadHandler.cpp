/*
 * Once an inventory component's record has loaded, lets the component do its own follow-up work;
 * objects of another class and garbage ones are skipped.
 */
#include "Save/RZ_InventoryComponentSaveLoadHandler.h"

#include "Inventory/RZ_InventoryComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_InventoryComponentSaveLoadHandler);

void URZ_InventoryComponentSaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    URZ_InventoryComponent* Inventory = Cast<URZ_InventoryComponent>(Object);
    if (!Inventory || Inventory->IsGarbage()) return;
    Inventory->URZ_InventoryComponent_OnLoadedFromSave();
}
