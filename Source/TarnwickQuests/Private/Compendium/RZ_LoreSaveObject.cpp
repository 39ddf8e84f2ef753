/*
 * Copies the unlocked lore between a lore component and its save object, outwards in PrepareSave
 * and back in OnLoaded. Both find the component as the typed outer of the save object.
 */
#include "Compendium/RZ_LoreSaveObject.h"

#include "Compendium/RZ_LoreComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_LoreComponentSaveObject)
    .Property("UnlockedLoreAssets", &ThisClass::UnlockedLoreAssets, CPF_SaveGame)
    .Property("UnlockedAdditionalSlots", &ThisClass::UnlockedAdditionalSlots, CPF_SaveGame);

IMPLEMENT_CLASS(URZ_LoreComponentSaveHandler);

void URZ_LoreComponentSaveHandler::PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::PrepareSave(Object, Record);
    URZ_LoreComponentSaveObject* Saved = Cast<URZ_LoreComponentSaveObject>(Object);
    const URZ_LoreComponent* Lore = Object ? Object->GetTypedOuter<URZ_LoreComponent>() : nullptr;
    // Without a live component the saved lists keep what they held.
    if (!Saved || !IsValid(Lore)) return;
    Saved->UnlockedLoreAssets = Lore->UnlockedLoreAssets;
    Saved->UnlockedAdditionalSlots = Lore->UnlockedAdditionalSlots;
}

void URZ_LoreComponentSaveHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    URZ_LoreComponentSaveObject* Restored = Cast<URZ_LoreComponentSaveObject>(Object);
    URZ_LoreComponent* Lore = Object ? Object->GetTypedOuter<URZ_LoreComponent>() : nullptr;
    if (!IsValid(Restored) || !IsValid(Lore)) return;
    Lore->UnlockedLoreAssets = Restored->UnlockedLoreAssets;
    Lore->UnlockedAdditionalSlots = Restored->UnlockedAdditionalSlots;
    // The lists are already restored here, and the current list is passed as the previous one, so
    // no id looks new and loaded entries are not marked as first-time unlocks. Listeners are still
    // told of the change.
    Lore->OnRep_UnlockedLoreAssets(Lore->UnlockedLoreAssets);
    Lore->OnUnlockedAdditionalSlotsChanged.Broadcast();
    Lore->SaveObject = Restored;
}

