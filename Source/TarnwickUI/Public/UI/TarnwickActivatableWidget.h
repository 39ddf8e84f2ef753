#pragma once

#include "CommonActivatableWidget.h"
#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "GameplayTagContainer.h"

// The base of the game's screens. While active it makes AdditionalUIWidgets visible for its owning
// player; with a WidgetGameplayTag it follows the player's visible UI tags (unlocked or locked
// visibility).
class UTarnwickActivatableWidget : public UCommonActivatableWidget
{
    DECLARE_CLASS(UTarnwickActivatableWidget, UCommonActivatableWidget)

public:
    UTarnwickActivatableWidget() = default;

    void NativeConstruct() override;
    void NativeDestruct() override;

    void OnVisibleUIGameplayTagsChanged(FGameplayTagContainer VisibleUIGameplayTagsContainer);

    FGameplayTagContainer AdditionalUIWidgets;
    FGameplayTag WidgetGameplayTag;
    ESlateVisibility WidgetUnlockedVisibility = ESlateVisibility::SelfHitTestInvisible;
    ESlateVisibility WidgetLockedVisibility = ESlateVisibility::Hidden;

protected:
    void NativeOnActivated() override;
    void NativeOnDeactivated() override;
};
