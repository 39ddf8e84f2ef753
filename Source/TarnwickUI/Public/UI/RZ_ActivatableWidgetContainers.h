#pragma once

#include "CoreMinimal.h"
#include "UObject/DynamicDelegates.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnDisplayedWidgetChanged, UCommonActivatableWidget*, Widget);

// A container that shows one activatable widget at a time: a new widget releases (and deactivates)
// the one displayed before it. Scripts hear each change of the displayed widget.
class UCommonActivatableWidgetContainerSingle : public UCommonActivatableWidgetContainerBase
{
    DECLARE_CLASS(UCommonActivatableWidgetContainerSingle, UCommonActivatableWidgetContainerBase)

public:
    UCommonActivatableWidgetContainerSingle() = default;

    // Broadcasts OnDisplayedWidgetChangedDelegate when it has listeners.
    void RecieveOnDisplayedWidgetChanged(UCommonActivatableWidget* Widget);

    FRZ_OnDisplayedWidgetChanged OnDisplayedWidgetChangedDelegate;

protected:
    void OnWidgetAddedToList(UCommonActivatableWidget& AddedWidget) override;

private:
    FDelegateHandle DisplayedChangedHandle;
};

// The game's widget stack: once it holds no widget it lets its pool of made widgets go.
class URZ_CommonActivatableWidgetStack : public UCommonActivatableWidgetStack
{
    DECLARE_CLASS(URZ_CommonActivatableWidgetStack, UCommonActivatableWidgetStack)

public:
    URZ_CommonActivatableWidgetStack() = default;

    void ReleaseSlateResources(bool bReleaseChildren) override;

protected:
    void OnWidgetAddedToList(UCommonActivatableWidget& AddedWidget) override;

private:
    void HandleDisplayedWidgetChanged(UCommonActivatableWidget* Widget);

    FDelegateHandle DisplayedChangedHandle;
};
