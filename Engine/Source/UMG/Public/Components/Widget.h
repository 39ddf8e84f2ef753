#pragma once

// The base of the widget layer. There is no window and no drawing: widgets keep their state
// (visibility, texts, styles, brushes) and run the hooks of their lifecycle when the owner calls
// them, so that the game's widget code runs as it would.

#include "Components/SlateWrapperTypes.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Templates/SharedPointer.h"
#include "UObject/ObjectPtr.h"
#include "Widgets/SWidget.h"

class UPanelSlot;
class UPanelWidget;

class UWidget : public UObject
{
    DECLARE_CLASS(UWidget, UObject)

public:
    UWidget() = default;

    void SetVisibility(ESlateVisibility InVisibility) { Visibility = InVisibility; }
    ESlateVisibility GetVisibility() const { return Visibility; }
    // A disabled widget is shown but takes no input.
    void SetIsEnabled(bool bInIsEnabled) { bIsEnabled = bInIsEnabled; }
    bool GetIsEnabled() const { return bIsEnabled; }

    // The panel that holds the widget, or null.
    UPanelWidget* GetParent() const;
    // Takes the widget out of its panel; nothing happens without one.
    virtual void RemoveFromParent();

    // How the widget clips what it shows.
    void SetClipping(EWidgetClipping InClipping) { Clipping = InClipping; }
    EWidgetClipping GetClipping() const { return Clipping; }
    EWidgetClipping Clipping = EWidgetClipping::Inherit;

    // The Slate widget that stands for this widget: made by RebuildWidget on first use and kept
    // until ReleaseSlateResources. GetCachedWidget is null until then.
    TSharedRef<SWidget> TakeWidget();
    TSharedPtr<SWidget> GetCachedWidget() const { return MyWidget; }
    // Builds the Slate widget; the base makes a plain one that shows nothing.
    virtual TSharedRef<SWidget> RebuildWidget();
    // Lets the Slate widget go; the next TakeWidget builds a new one.
    virtual void ReleaseSlateResources(bool bReleaseChildren);

    ESlateVisibility Visibility = ESlateVisibility::Visible;
    bool bIsEnabled = true;
    // The widget's slot in its parent panel; null without a parent.
    TObjectPtr<UPanelSlot> Slot;

private:
    TSharedPtr<SWidget> MyWidget;
};
