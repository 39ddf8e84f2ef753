#pragma once

#include "Components/Button.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleRecords.h"
#include "RZ_ConsoleWidgets.h"

class URZ_ConsoleSubsystem;

// The console's retained widgets that a script layout places with the kit: each keeps what the
// console's widget computations (RZ_ConsoleWidgets.h) give it, so the layout sets them once a frame
// and the values change only when their inputs do. Game thread only.

// The input line: once bound, it is the console's input widget and the input layer's focus target,
// and shows the console's input with its caret.
class URZ_ConsoleInput : public UWidget
{
    DECLARE_CLASS(URZ_ConsoleInput, UWidget)

public:
    URZ_ConsoleInput() = default;

    void BindConsole(URZ_ConsoleSubsystem* InConsole);
    // The console sets the line (the caret clamped to the text) and gives it keyboard focus.
    void SetInputText(const FString& Text, int32 Caret);
    // The next typed character is dropped (a shortcut took its key press).
    void SwallowNextCharacter() { bSwallowNext = true; }
    // A key press reached the line: the swallow flag is cleared.
    void HandleKeyDown() { bSwallowNext = false; }
    // A typed character: false when it is dropped (swallowed, backspace or delete).
    bool HandleCharacter(TCHAR Character);

    TObjectPtr<URZ_ConsoleSubsystem> Console;
    FString ShownText;
    int32 ShownCaret = 0;
    bool bHasKeyboardFocus = false;

private:
    bool bSwallowNext = false;
};

// One output message as rich text: its "[Category]" prefix in the Category style, the rest in its
// level's colour.
class URZ_ConsoleOutputLabel : public UWidget
{
    DECLARE_CLASS(URZ_ConsoleOutputLabel, UWidget)

public:
    URZ_ConsoleOutputLabel() = default;

    void SetContent(const FRZ_ConsoleOutputMessage& Message, bool bWrap);

    FString Markup;
    FRZ_ConsoleTextStyle DefaultStyle = RZ_Console::GetOutputLabelStyle(ERZ_ConsoleOutputLevel::Log);
    bool bAutoWrap = false;
    // Ellipsis when not wrapping, clip when wrapping.
    bool bEllipsis = true;
    int32 Rebuilds = 0;

private:
    TOptional<FRZ_ConsoleOutputMessage> Last;
};

// A command's usage: its description on a line of its own, then its name and arguments, fitted to
// its box.
class URZ_ConsoleCommandLabel : public UWidget
{
    DECLARE_CLASS(URZ_ConsoleCommandLabel, UWidget)

public:
    URZ_ConsoleCommandLabel() = default;

    void SetContent(const FString& Label, const FString& Arguments, const FLinearColor& NameColor, bool bWrap, const FString& Description);

    FString Markup;
    FRZ_ConsoleTextStyle DefaultStyle;
    float MinHeight = 20.0f;
    bool bWrap = true;
    int32 Rebuilds = 0;

private:
    bool bSet = false;
    FString LastLabel;
    FString LastArguments;
    FString LastDescription;
    TOptional<FLinearColor> LastColor;
};

// A favourite's or group's drag handle.
class URZ_ConsoleReorderGrip : public UWidget
{
    DECLARE_CLASS(URZ_ConsoleReorderGrip, UWidget)

public:
    URZ_ConsoleReorderGrip() = default;

    void SetRow(FName InList, int32 InIndex, const FString& InLabel) { Grip.SetRow(InList, InIndex, InLabel); }
    // The dropped row's index when it still names Rows' same row (exactly), else -1; the drop is
    // forgotten either way.
    int32 TakeDrop(const TArray<FString>& Rows) { return Grip.TakeDrop(Rows); }
    FRZ_ConsoleReorderGrip& GetGrip() { return Grip; }

private:
    FRZ_ConsoleReorderGrip Grip;
};

// The view's top edge, dragged to change the panel height.
class URZ_ConsoleResizeGrip : public UWidget
{
    DECLARE_CLASS(URZ_ConsoleResizeGrip, UWidget)

public:
    URZ_ConsoleResizeGrip() = default;

    void BindConsole(URZ_ConsoleSubsystem* InConsole);
    // The pointer's screen Y at a left press, its moves and the release (a lost capture counts as one).
    bool Press(float PointerY);
    void Move(float PointerY, float GeometryScale);
    void Release();

    TObjectPtr<URZ_ConsoleSubsystem> Console;

private:
    TOptional<FRZ_ConsoleResizeGrip> Grip;
};

// The glyph of a command's route: 1 server, 2 local, 0 anything else.
class URZ_ConsoleRouteIcon : public UWidget
{
    DECLARE_CLASS(URZ_ConsoleRouteIcon, UWidget)

public:
    URZ_ConsoleRouteIcon() = default;

    void SetRoute(const FString& Destination, const FLinearColor& Color);

    int32 Kind = 0;
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Times the glyph had to be painted again (its kind or colour changed).
    int32 Repaints = 0;
};

// The scroll bar of the suggestions or the history, over the console's offsets.
class URZ_ConsoleSuggestionScroll : public UWidget
{
    DECLARE_CLASS(URZ_ConsoleSuggestionScroll, UWidget)

public:
    URZ_ConsoleSuggestionScroll() = default;

    void BindConsole(URZ_ConsoleSubsystem* InConsole, bool bInForHistory);
    // The bar follows the console's offset, page and total.
    void Refresh();
    // The user dragged the bar to Fraction: the console's offset follows.
    void UserScrolled(float Fraction);

    TObjectPtr<URZ_ConsoleSubsystem> Console;
    bool bForHistory = false;
    RZ_Console::FRZ_ConsoleScrollState State;
};

// The button that runs the input line; a Ctrl+click keeps the view open (the layout reads
// bKeepOpenOnClick in its click handler).
class URZ_ConsoleExecuteButton : public UButton
{
    DECLARE_CLASS(URZ_ConsoleExecuteButton, UButton)

public:
    URZ_ConsoleExecuteButton() = default;

    // A click with the Ctrl keys as held: the flag is set before the click is told.
    void HandleClickedWithModifiers(bool bLeftControl, bool bRightControl);

    bool bKeepOpenOnClick = false;
};
