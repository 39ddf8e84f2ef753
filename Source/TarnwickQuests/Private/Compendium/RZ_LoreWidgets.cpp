/*
 * Passes lore data to the compendium widgets through reflected events, so a Blueprint or script
 * subclass can decide how it is shown.
 */
#include "Compendium/RZ_LoreWidgets.h"

#include "Compendium/RZ_LoreDataAsset.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_LoreDataAssetWidget)
    .Event("ApplyDataAsset", &ThisClass::ApplyDataAsset_Implementation, FUNC_BlueprintEvent, {"DataAsset"});

IMPLEMENT_CLASS(URZ_LoreAdditionalInfoSlotWidget)
    .Event("ApplyInfo", &ThisClass::ApplyInfo_Implementation, FUNC_BlueprintEvent, {"AdditionalSlot", "bUnlocked"});

// Calls the event by name, which is registered with ApplyDataAsset_Implementation as its native
// body; calling that body directly would bypass a script override.
void URZ_LoreDataAssetWidget::ApplyDataAsset(URZ_LoreDataAsset* DataAsset)
{
    ProcessEventWithArgs(this, TEXT("ApplyDataAsset"), DataAsset);
}

void URZ_LoreAdditionalInfoSlotWidget::ApplyInfo(URZ_LoreAdditionalSlotData* AdditionalSlot, bool bUnlocked)
{
    ProcessEventWithArgs(this, TEXT("ApplyInfo"), AdditionalSlot, bUnlocked);
}
