#pragma once

#include "CommonActivatableWidget.h"
#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "GameplayTagContainer.h"

// The base of the game's screens. While active it makes AdditionalUIWidgets visible for its owning
// player; with a WidgetGameplayTag it follows the player's visible UI tags (unlocked or locked
// visibility). Focus that arrives through the mouse is announced with OnFocusedByMouse before the
// usual handling; the desired focus target is the content's BP_GetDesiredFocusTarget when the
// widget's script class implements it, else the widget's own desired focus widget.
class UTarnwickActivatableWidget : public UCommonActivatableWidget
{
    DECLARE_CLASS(UTarnwickActivatableWidget, UCommonActivatableWidget)

public:
    UTarnwickActivatableWidget() = default;

    void NativeConstruct() override;
    void NativeDestruct() override;

    void OnVisibleUIGameplayTagsChanged(FGameplayTagContainer VisibleUIGameplayTagsContainer);

    FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) override;

    FGameplayTagContainer AdditionalUIWidgets;
    FGameplayTag WidgetGameplayTag;
    ESlateVisibility WidgetUnlockedVisibility = ESlateVisibility::SelfHitTestInvisible;
    ESlateVisibility WidgetLockedVisibility = ESlateVisibility::Hidden;

protected:
    void NativeOnActivated() override;
    void NativeOnDeactivated() override;
    UWidget* NativeGetDesiredFocusTarget() const override;
};
