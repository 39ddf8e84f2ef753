#pragma once

#include "CommonActivatableWidget.h"
#include "Containers/Ticker.h"
#include "Framework/Commands/InputChord.h"
#include "CoreMinimal.h"
#include "MMWidget.h"
#include "Math/Color.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleRecords.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UButton;
class UMenuAnchor;
class USpacer;
class UWrapBox;
class URZ_ConsoleSubsystem;

// The console's on-screen view when a script layout draws it: an immediate-mode widget whose script
// subclass lays out the toolbar, panels, input line and suggestions each frame, over the operations
// here and the console's own state. It lives from the view's opening to its closing (the console makes
// it anew each time). Game thread only.
class URZ_ConsoleView : public UMMWidget
{
    DECLARE_CLASS(URZ_ConsoleView, UMMWidget)

public:
    URZ_ConsoleView() = default;

    // The console that opened the view; cleared on closing.
    TObjectPtr<URZ_ConsoleSubsystem> Console;
    // The layout's suggestion and history lists: the mouse wheel over them scrolls their rows.
    TObjectPtr<UWidget> SuggestionRegion;
    TObjectPtr<UWidget> HistoryRegion;
    // The anchor of the preferences pop-up.
    TObjectPtr<UMenuAnchor> Preferences;

    // Keeps Anchor as the preferences anchor, whose pop-up CreatePreferencesContent makes, and has
    // Button's click open or close it. A null argument binds nothing for its side.
    void BindPreferences(UMenuAnchor* Anchor, UButton* Button);
    // The preferences pop-up: of the anchor's menu class (the base class when the anchor names none of
    // its kind), owned by the view's player, knowing this view; null without an anchor, a console or an
    // open view.
    UWidget* CreatePreferencesContent();
    // Opens the pop-up (focused) when a click would open it, else closes it; nothing without an anchor
    // or an open view.
    void HandlePreferencesClicked();
    bool IsPreferencesOpen() const;

    TArray<FRZ_ConsoleCommonCommand> GetCommonCommands() const;
    // Shortcut texts and toggle labels; empty when the console's UI commands are not registered, the
    // slot or toggle is unknown, or no usable key is bound.
    FString GetCommonShortcut(FName Id) const;
    FString GetFavouriteShortcut(int32 SlotIndex) const;
    FString GetUIToggleShortcut(ERZ_ConsoleUIToggle Toggle) const;
    FString GetUIToggleLabel(ERZ_ConsoleUIToggle Toggle) const;
    FLinearColor GetOutputColor(ERZ_ConsoleOutputLevel Level) const;
    FRZ_ConsoleOutputMessage GetRecordOutput(const FRZ_ConsoleRecord& Record, int32 Offset, int32 Length) const;
    // Lays the toolbar out at Width: the wrap box wraps at max(Width, 1) with children 6 apart and lines
    // 4 apart, and the alignment gap takes the room that pushes the children after it to the right edge
    // while everything fits on one line. Answers the height wrapping adds to the tallest child.
    float LayoutToolbar(UWrapBox* Toolbar, USpacer* AlignmentGap, float Width);

    // A toggle's shortcut was pressed in the view: the layout's event (the toggle's number). The base
    // turns the toggle's setting over.
    void ToggleUI(uint8 Toggle);
    virtual void ToggleUI_Implementation(uint8 Toggle);

    // The pop-up is closed, a pending focus check cancelled and the regions forgotten with the kept
    // widgets.
    void ReleaseSlateResources(bool bReleaseChildren) override;

    // What the view does with its input (the window's host calls them; not script-callable).
    // A key press inside the view before the focused widget sees it: nothing while the pop-up is
    // open; the toggle-console key closes the view; with the keyboard elsewhere in the view than the
    // input line, Escape gives the line the keyboard and other keys are left alone; otherwise the
    // console's switches, shortcuts and keys. True when handled.
    bool HandlePreviewKeyDown(const FInputChord& Chord, bool bRepeat);
    // A press of the pointer that no widget of the view took: the input line gets the keyboard.
    bool HandleMouseButtonDown();
    // Whether the keyboard is inside the view (its widgets or its pop-up), told each frame: leaving
    // it while the view is open schedules a check on the next tick, which closes the view (the
    // keyboard left where it went) when the focus is still outside, the setting asks for it and the
    // pop-up is not open.
    void NoteFocusWithin(bool bFocused);
    bool IsFocusCheckPending() const { return FocusCheck.IsValid(); }
    bool HasFocusWithin() const { return bFocusWithin; }
    // The input line holds the keyboard.
    bool IsInputFocused() const;

private:
    void RunFocusCheck();
    FTSTicker::FDelegateHandle FocusCheck;
    bool bFocusWithin = false;
};

// The input layer the console's view sits in while it is open: modal, so that it owns the keyboard;
// its desired focus target is FocusTarget (the view at first, then the input line once it binds).
// Deactivating it while the view is open closes the view.
class URZ_ConsoleInputLayer : public UCommonActivatableWidget
{
    DECLARE_CLASS(URZ_ConsoleInputLayer, UCommonActivatableWidget)

public:
    URZ_ConsoleInputLayer() = default;

    TObjectPtr<UWidget> FocusTarget;
    bool bIsModal = true;

protected:
    UWidget* NativeGetDesiredFocusTarget() const override { return FocusTarget; }
    void NativeOnDeactivated() override;
};

// The preferences pop-up, drawn by its script subclass; it knows the view that made it (weakly).
class URZ_ConsolePreferences : public UMMWidget
{
    DECLARE_CLASS(URZ_ConsolePreferences, UMMWidget)

public:
    URZ_ConsolePreferences() = default;

    URZ_ConsoleView* GetView() const { return View.Get(); }
    URZ_ConsoleSubsystem* GetConsole() const;
    TWeakObjectPtr<URZ_ConsoleView> View;

    // A key its content left alone: Escape closes the pop-up and gives the input line the keyboard
    // while the view is open. True when handled.
    bool HandleKeyDown(const FInputChord& Chord);
};
