#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"
#include "Styling/SlateTypes.h"
#include "UObject/DynamicDelegates.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonClickedEvent);

// A clickable widget holding at most one child (its caption or icon). Whoever routes the pointer to
// it (the window) calls HandleClicked on a click; a disabled button ignores it.
class UButton : public UPanelWidget
{
    DECLARE_CLASS(UButton, UPanelWidget)

public:
    UButton() : WidgetStyle(FButtonStyle::GetDefault()) {}

    void SetStyle(const FButtonStyle& InStyle) { WidgetStyle = InStyle; }
    const FButtonStyle& GetStyle() const { return WidgetStyle; }
    void SetContent(UWidget* Content);
    UWidget* GetContent() const { return GetChildAt(0); }

    // A click reached the button: OnClicked is told unless the button is disabled.
    void HandleClicked();

    FButtonStyle WidgetStyle;
    FOnButtonClickedEvent OnClicked;
};
