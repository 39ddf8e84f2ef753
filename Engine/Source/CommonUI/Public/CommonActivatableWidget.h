#pragma once

#include "CommonUserWidget.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Input/UIActionRouterTypes.h"
#include "Misc/Optional.h"

DECLARE_MULTICAST_DELEGATE(FCommonActivatableWidgetEvent);

// A screen that is active while it is on top of its stack or layer. As in the rest of the widget
// layer nothing is drawn; the owner runs the hooks.
//
// Its native notifications, in this order:
//   1. OnActivated: after the widget activated (after its hook ran);
//   2. OnDeactivated: after the widget deactivated;
//   3. OnRequestRefreshFocus: RequestRefreshFocus asks whoever placed the widget to give focus to
//      its desired focus target again;
//   4. OnFocusedByMouse: a derived screen raises it when a user's focus reaches it through the mouse.
class UCommonActivatableWidget : public UCommonUserWidget
{
    DECLARE_CLASS(UCommonActivatableWidget, UCommonUserWidget)

public:
    UCommonActivatableWidget() = default;

    // Each runs its hook only when the state changes.
    void ActivateWidget();
    void DeactivateWidget();
    bool IsActivated() const { return bIsActive; }

    FCommonActivatableWidgetEvent& OnActivated() { return OnActivatedEvent; }
    FCommonActivatableWidgetEvent& OnDeactivated() { return OnDeactivatedEvent; }
    FCommonActivatableWidgetEvent& OnRequestRefreshFocus() { return OnRequestRefreshFocusEvent; }
    FCommonActivatableWidgetEvent& OnFocusedByMouse() { return OnFocusedByMouseEvent; }

    void RequestRefreshFocus() { OnRequestRefreshFocusEvent.Broadcast(); }

    // The widget that should get focus when the screen does: NativeGetDesiredFocusTarget's answer.
    UWidget* GetDesiredFocusTarget() const { return NativeGetDesiredFocusTarget(); }
    // The content's answer; null unless a script class implements it.
    UWidget* BP_GetDesiredFocusTarget() const;
    virtual UWidget* BP_GetDesiredFocusTarget_Implementation() const { return nullptr; }

    // The input configuration the widget wants while it is the root of the active tree; none
    // leaves the configuration in force.
    virtual TOptional<FUIInputConfig> GetDesiredInputConfig() const { return {}; }

protected:
    virtual void NativeOnActivated() {}
    virtual void NativeOnDeactivated() {}
    // By default BP_GetDesiredFocusTarget's answer.
    virtual UWidget* NativeGetDesiredFocusTarget() const { return BP_GetDesiredFocusTarget(); }

private:
    FCommonActivatableWidgetEvent OnActivatedEvent;
    FCommonActivatableWidgetEvent OnDeactivatedEvent;
    FCommonActivatableWidgetEvent OnRequestRefreshFocusEvent;
    FCommonActivatableWidgetEvent OnFocusedByMouseEvent;
    bool bIsActive = false;
};
