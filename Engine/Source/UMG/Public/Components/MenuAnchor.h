#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"

#include <functional>

// A widget (its content: usually a button) that opens a pop-up menu next to itself. The menu is made
// when it opens, by the content handler (a widget of MenuClass by default), and dropped when it closes.
class UMenuAnchor : public UPanelWidget
{
    DECLARE_CLASS(UMenuAnchor, UPanelWidget)

public:
    UMenuAnchor() = default;

    void SetContent(UWidget* Content);
    UWidget* GetContent() const { return GetChildAt(0); }

    // Opens the menu (bFocusMenu: the menu takes keyboard focus); nothing when it is open or nothing
    // makes a menu.
    void Open(bool bFocusMenu);
    void Close();
    void ToggleOpen(bool bFocusOnOpen);
    bool IsOpen() const { return MenuWidget != nullptr; }
    // A click on the anchor's content opens the menu when it is closed.
    bool ShouldOpenDueToClick() const { return !IsOpen(); }
    bool HasOpenSubMenus() const { return false; }
    UWidget* GetMenuWidget() const { return MenuWidget; }
    bool IsMenuFocused() const { return IsOpen() && bMenuFocused; }

    // Makes the menu's widget; unset: a widget of MenuClass is made (none without a class).
    std::function<UWidget*()> OnGetUserMenuContent;
    TSubclassOf<UWidget> MenuClass;

private:
    TObjectPtr<UWidget> MenuWidget;
    bool bMenuFocused = false;
};
