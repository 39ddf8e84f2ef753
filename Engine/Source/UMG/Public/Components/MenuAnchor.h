#pragma once

#include "Components/PanelWidget.h"
#include "CoreMinimal.h"
#include "Templates/SubclassOf.h"
#include "Widgets/Input/SMenuAnchor.h"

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
    // makes a menu. Once a subclass's Slate anchor is built (MyMenuAnchor), these act on it.
    void Open(bool bFocusMenu);
    void Close();
    void ToggleOpen(bool bFocusOnOpen);
    bool IsOpen() const { return MyMenuAnchor ? MyMenuAnchor->IsOpen() : MenuWidget != nullptr; }
    // A click on the anchor's content opens the menu when it is closed.
    bool ShouldOpenDueToClick() const { return !IsOpen(); }
    bool HasOpenSubMenus() const { return false; }
    UWidget* GetMenuWidget() const { return IsOpen() ? MenuWidget.Get() : nullptr; }
    bool IsMenuFocused() const { return MyMenuAnchor ? MyMenuAnchor->IsMenuFocused() : IsOpen() && bMenuFocused; }

    // The Slate anchor's handlers: the menu's widget made (a widget of MenuClass by default) and its
    // Slate widget returned (the null widget when nothing makes a menu); the menu's widget let go
    // when the anchor closes.
    TSharedRef<SWidget> HandleGetMenuContent();
    void HandleMenuOpenChanged(bool bIsOpen);
    // Lets the Slate anchor go; an open menu stays open on the widget.
    void ReleaseSlateResources(bool bReleaseChildren) override;

    // Makes the menu's widget; unset: a widget of MenuClass is made (none without a class).
    std::function<UWidget*()> OnGetUserMenuContent;
    TSubclassOf<UWidget> MenuClass;

protected:
    // The Slate menu anchor a subclass builds in RebuildWidget (a combo button is one); null before.
    TSharedPtr<SMenuAnchor> MyMenuAnchor;

private:
    // Makes the menu's widget: the content handler's, else one of MenuClass.
    UWidget* MakeMenuWidget();
    // Lets the menu's widget go; a user widget menu leaves the screen (its destruction runs).
    void ReleaseMenuWidget();

    TObjectPtr<UWidget> MenuWidget;
    bool bMenuFocused = false;
};
