#pragma once

#include "Templates/Function.h"
#include "Widgets/SWidget.h"

// A widget (its child: what the user clicks) that opens a pop-up menu next to itself. The menu's
// content is made by the content handler each time the menu opens and let go when it closes; the
// open-changed handler hears both.
class SMenuAnchor : public SCompoundWidget
{
public:
    using FOnGetMenuContent = TFunction<TSharedRef<SWidget>()>;
    using FOnMenuOpenChanged = TFunction<void(bool bIsOpen)>;

    void SetOnGetMenuContent(FOnGetMenuContent InHandler) { OnGetMenuContent = MoveTemp(InHandler); }
    void SetOnMenuOpenChanged(FOnMenuOpenChanged InHandler) { OnMenuOpenChanged = MoveTemp(InHandler); }

    // Opens the menu (bFocusMenu: the menu takes the keyboard focus) or closes it; nothing when it is
    // already so. Opening without a content handler opens nothing.
    void SetIsOpen(bool bInIsOpen, bool bFocusMenu = true);
    bool IsOpen() const { return MenuContent != nullptr; }
    // A click on the anchor opens the menu while it is closed.
    bool ShouldOpenDueToClick() const { return !IsOpen(); }
    bool IsMenuFocused() const { return IsOpen() && bMenuFocused; }
    // The open menu's content, null while closed.
    const TSharedPtr<SWidget>& GetMenuContent() const { return MenuContent; }

private:
    FOnGetMenuContent OnGetMenuContent;
    FOnMenuOpenChanged OnMenuOpenChanged;
    TSharedPtr<SWidget> MenuContent;
    bool bMenuFocused = false;
};
