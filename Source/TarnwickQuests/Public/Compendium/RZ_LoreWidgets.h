#pragma once

#include "Blueprint/UserWidget.h"
#include "CoreMinimal.h"

class URZ_LoreDataAsset;
class URZ_LoreAdditionalSlotData;

// The widget that shows one lore entry. The lore component creates it and hands it the entry.
class URZ_LoreDataAssetWidget : public UUserWidget
{
    DECLARE_CLASS(URZ_LoreDataAssetWidget, UUserWidget)

public:
    URZ_LoreDataAssetWidget() = default;

    // Calls the script event (its native default does nothing).
    void ApplyDataAsset(URZ_LoreDataAsset* DataAsset);
    virtual void ApplyDataAsset_Implementation(URZ_LoreDataAsset* DataAsset) {}
};

// The widget that shows one additional slot of a lore entry, locked or unlocked.
class URZ_LoreAdditionalInfoSlotWidget : public UUserWidget
{
    DECLARE_CLASS(URZ_LoreAdditionalInfoSlotWidget, UUserWidget)

public:
    URZ_LoreAdditionalInfoSlotWidget() = default;

    void ApplyInfo(URZ_LoreAdditionalSlotData* AdditionalSlot, bool bUnlocked);
    void ApplyInfo_Implementation(URZ_LoreAdditionalSlotData* AdditionalSlot, bool bUnlocked) {}
};
