#pragma once

#include "CommonUserWidget.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Input/UIActionRouterTypes.h"
#include "Misc/Optional.h"

DECLARE_MULTICAST_DELEGATE(FCommonActivatableWidgetEvent);

// A screen that is active while it is on top of its stack or layer. As in the rest of the widget
// layer nothing is drawn; the owner runs the hooks.
class UCommonActivatableWidget : public UCommonUserWidget
{
    DECLARE_CLASS(UCommonActivatableWidget, UCommonUserWidget)

public:
    UCommonActivatableWidget() = default;

    // Each runs its hook only when the state changes.
    void ActivateWidget();
    void DeactivateWidget();
    bool IsActivated() const { return bIsActive; }

    // Raised after the widget activated or deactivated (after its hook ran).
    FCommonActivatableWidgetEvent& OnActivated() { return OnActivatedEvent; }
    FCommonActivatableWidgetEvent& OnDeactivated() { return OnDeactivatedEvent; }

    // The input configuration the widget wants while it is the root of the active tree; none
    // leaves the configuration in force.
    virtual TOptional<FUIInputConfig> GetDesiredInputConfig() const { return {}; }

protected:
    virtual void NativeOnActivated() {}
    virtual void NativeOnDeactivated() {}

private:
    FCommonActivatableWidgetEvent OnActivatedEvent;
    FCommonActivatableWidgetEvent OnDeactivatedEvent;
    bool bIsActive = false;
};
