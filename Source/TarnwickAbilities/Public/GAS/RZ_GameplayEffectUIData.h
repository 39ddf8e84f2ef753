#pragma once

#include "CoreMinimal.h"
#include "GameplayEffect.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "UObject/SoftObjectPtr.h"

// What the interface shows of an effect: its name, description and icon, the category and tags it
// is listed under, and how its intensity and level are drawn.
class URZ_GameplayEffectUIData : public UGameplayEffectUIData
{
    DECLARE_CLASS(URZ_GameplayEffectUIData, UGameplayEffectUIData)

public:
    URZ_GameplayEffectUIData() = default;

    FText DisplayName;
    FText Description;
    TSoftObjectPtr<UObject> Icon;
    FGameplayTag UICategory;
    FGameplayTagContainer UITags;
    FGameplayTag UIIntensityStyle;
    FGameplayTag UILevelStyle;
    int32 UILevelMaximum = 0;
};
