#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/ObjectPtr.h"
#include "Engine/DataAsset.h"

class URZ_LoreDataAsset;

// The lore of the session (game state). Its callback registrations never survive a travel to the
// transition map.
class URZ_LoreComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_LoreComponent, UActorComponent)

public:
    URZ_LoreComponent() = default;

    // The unlocked entries of a category: those of LoadedLorePrimaryAssets whose primary asset type is
    // Type and whose id is in UnlockedLoreAssets, in the loaded order.
    TArray<URZ_LoreDataAsset*> GetUnlockedLoreEntries(FPrimaryAssetType Type) const;
    // Whether an unlocked entry of the category has exactly SubCategoryTag (a parent or child tag does
    // not count); false for the empty tag.
    bool HasSubCategoryAnyUnlockedLoreAssets(FPrimaryAssetType CategoryType, FGameplayTag SubCategoryTag) const;

    TArray<TObjectPtr<URZ_LoreDataAsset>> LoadedLorePrimaryAssets;
    TArray<FPrimaryAssetId> UnlockedLoreAssets;

    // Callbacks registered by lore asset, and by registration.
    TMap<FName, TArray<int32>> CallbacksByLoreAsset;
    TMap<int32, FName> CallbacksByRegistration;

    void EmptyRegisteredCallbacks()
    {
        CallbacksByLoreAsset.Reset();
        CallbacksByRegistration.Reset();
    }
};
