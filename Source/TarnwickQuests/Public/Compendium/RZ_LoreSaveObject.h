#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "GameplayTagContainer.h"
#include "RZ_SaveLoadHandler.h"

// The lore of the session as the world save writes it. Its outer is the lore component, which
// creates it on the server.
class URZ_LoreComponentSaveObject : public UObject
{
    DECLARE_CLASS(URZ_LoreComponentSaveObject, UObject)

public:
    URZ_LoreComponentSaveObject() = default;

    TArray<FPrimaryAssetId> UnlockedLoreAssets;
    FGameplayTagContainer UnlockedAdditionalSlots;
};

// Copies the lore component's unlocked lists into its save object before a save, and back into
// the component after a load (without first-time marks and without unlock events).
class URZ_LoreComponentSaveHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_LoreComponentSaveHandler, URZ_SaveLoadHandler)

public:
    URZ_LoreComponentSaveHandler() = default;

    void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record) override;
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
