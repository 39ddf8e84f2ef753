#pragma once

#include "CommonUserWidget.h"
#include "CoreMinimal.h"
#include "GameplayTag.h"
#include "GameplayTagContainer.h"

class UUserWidget;
class URZ_UIVisibilityComponent;

namespace RZ_UIVisibility
{
// The UI visibility component of the player state of the widget's owning player; null without one
// (or when it is being destroyed).
URZ_UIVisibilityComponent* FindOwningPlayersComponent(const UUserWidget& Widget);
}

// The base of HUD widgets that a player unlocks: while the player's visible UI tags hold
// WidgetGameplayTag the widget takes WidgetUnlockedVisibility, otherwise WidgetLockedVisibility, and
// a locked widget stays hidden whatever else sets its visibility. Without a tag the widget keeps
// its own visibility.
class URZ_CommonUserWidget : public UCommonUserWidget
{
    DECLARE_CLASS(URZ_CommonUserWidget, UCommonUserWidget)

public:
    URZ_CommonUserWidget() = default;

    void NativeConstruct() override;
    void NativeDestruct() override;
    void NativeTick(float InDeltaTime) override;

    // Follows the owning player's visible UI tags and takes the visibility they ask for now.
    void AddUIVisibilityBindings();
    void OnVisibleUIGameplayTagsChanged(FGameplayTagContainer VisibleUIGameplayTagsContainer);
    ESlateVisibility GetPreferedVisibility() const { return PreferredVisibility; }

    // Sets the visibility the tags ask for (content may replace this); the native version does
    // nothing when the widget already has it, else sets it and tells the content.
    void ApplyVisibilityFromUITag(ESlateVisibility NewVisibility);
    virtual void ApplyVisibilityFromUITag_Implementation(ESlateVisibility NewVisibility);
    // The content hears that the tags changed the widget's visibility (script event).
    void OnVisiblityChangedFromUITagChange(ESlateVisibility NewVisibility);
    virtual void OnVisiblityChangedFromUITagChange_Implementation(ESlateVisibility NewVisibility) {}

    FGameplayTag WidgetGameplayTag;
    ESlateVisibility WidgetUnlockedVisibility = ESlateVisibility::SelfHitTestInvisible;
    ESlateVisibility WidgetLockedVisibility = ESlateVisibility::Hidden;
    bool bForceHidden = false;

private:
    void RemoveUIVisibilityBindings();

    ESlateVisibility PreferredVisibility = ESlateVisibility::Visible;
};
