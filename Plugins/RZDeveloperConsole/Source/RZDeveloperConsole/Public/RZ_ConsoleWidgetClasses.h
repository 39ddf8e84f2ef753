#pragma once

#include "Components/Button.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "MMImmediateWidget.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleRecords.h"
#include "RZ_ConsoleWidgets.h"

#include <string>

class URZ_ConsoleSubsystem;

// A piece of a label's rich text as it was last drawn: its text, its style's name (empty: the
// label's default style), its colour and font size, its place (X and the line, in the label's
// unscaled units) and the scale it was drawn at.
struct FRZ_ConsoleDrawnRun
{
    FString Text;
    FString Style;
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float Size = 0.0f;
    float X = 0.0f;
    int32 Line = 0;
    float Scale = 1.0f;
};

// The console's retained widgets that a script layout places with the kit: each keeps what the
// console's widget computations (RZ_ConsoleWidgets.h) give it, so the layout sets them once a frame
// and the values change only when their inputs do. Placed in a script layout, each draws itself with
// Dear ImGui and takes its own input there (IMMImmediateWidget). Game thread only.

// The input line: once bound, it is the console's input widget and the input layer's focus target,
// and shows the console's input with its caret.
class URZ_ConsoleInput : public UWidget, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleInput, UWidget)

public:
    URZ_ConsoleInput() = default;

    // The field in its slot's width: typing reaches the console's input update, the console's own
    // changes show at once, a character a shortcut consumed is dropped, the inline completion shows
    // dimmed after the caret and Right takes it.
    void DrawImmediate(const FMMImmediateArea& Area) override;
    // Whether the field had the keyboard in its last drawing.
    bool IsEditing() const { return bEditing; }
    // The next drawing gives the field the keyboard (the view's press elsewhere, the pop-up closing).
    void RequestKeyboardFocus() { bHasKeyboardFocus = bFocusRequested = true; }
    // The completion drawn after the typed text in the last drawing (empty: none).
    FString DrawnCompletion;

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

    void ReleaseSlateResources(bool bReleaseChildren) override;

private:
    bool bSwallowNext = false;
    bool bFocusRequested = false;
    bool bEditing = false;
    // The field's text as ImGui edits it, and the console's input and caret it last showed.
    std::string Buffer;
    FString LastShown;
    int32 LastShownCaret = -1;
};

// One output message as rich text: its "[Category]" prefix in the Category style, the rest in its
// level's colour.
class URZ_ConsoleOutputLabel : public UWidget, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleOutputLabel, UWidget)

public:
    URZ_ConsoleOutputLabel() = default;

    void SetContent(const FRZ_ConsoleOutputMessage& Message, bool bWrap);
    // The rich text in its slot's width: wrapped when wrapping, else each line cut with an ellipsis
    // where it runs past the width.
    void DrawImmediate(const FMMImmediateArea& Area) override;
    TArray<FRZ_ConsoleDrawnRun> Drawn;
    bool bDrawnEllipsis = false;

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
class URZ_ConsoleCommandLabel : public UWidget, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleCommandLabel, UWidget)

public:
    URZ_ConsoleCommandLabel() = default;

    void SetContent(const FString& Label, const FString& Arguments, const FLinearColor& NameColor, bool bWrap, const FString& Description);
    // The fitted-text box in its slot's width: the rich text wrapped at that width when wrapping (else
    // on its own lines), shrunk to fit when still wider (never enlarged), centred in the minimum height.
    void DrawImmediate(const FMMImmediateArea& Area) override;
    TArray<FRZ_ConsoleDrawnRun> Drawn;
    // The box as last arranged: its width, the text's wrap width (0: none), the text's size before
    // scaling, its scale, vertical offset and the box's height.
    float ArrangedWidth = 0.0f;
    bool bMeasured = false;
    float WrapWidth = 0.0f;
    FVector2D TextSize = FVector2D::ZeroVector;
    float Scale = 1.0f;
    float Offset = 0.0f;
    float Height = 0.0f;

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
class URZ_ConsoleReorderGrip : public UWidget, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleReorderGrip, UWidget)

public:
    URZ_ConsoleReorderGrip() = default;

    // Six dots in 16 x 24: a drag from here carries the row; a drop from another row of the list is
    // kept until TakeDrop.
    void DrawImmediate(const FMMImmediateArea& Area) override;

    void SetRow(FName InList, int32 InIndex, const FString& InLabel) { Grip.SetRow(InList, InIndex, InLabel); }
    // The dropped row's index when it still names Rows' same row (exactly), else -1; the drop is
    // forgotten either way.
    int32 TakeDrop(const TArray<FString>& Rows) { return Grip.TakeDrop(Rows); }
    FRZ_ConsoleReorderGrip& GetGrip() { return Grip; }

private:
    FRZ_ConsoleReorderGrip Grip;
};

// The view's top edge, dragged to change the panel height.
class URZ_ConsoleResizeGrip : public UWidget, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleResizeGrip, UWidget)

public:
    URZ_ConsoleResizeGrip() = default;

    // A bar across its slot (6 high unless a size box gives a height) that the pointer drags.
    void DrawImmediate(const FMMImmediateArea& Area) override;
    bool IsDragging() const;
    // Letting the widget go mid-drag counts as a lost capture: the height reached is written.
    void ReleaseSlateResources(bool bReleaseChildren) override;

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
class URZ_ConsoleRouteIcon : public UWidget, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleRouteIcon, UWidget)

public:
    URZ_ConsoleRouteIcon() = default;

    // The glyph, 18 x 18 centred in 18 x 22.
    void DrawImmediate(const FMMImmediateArea& Area) override;

    void SetRoute(const FString& Destination, const FLinearColor& Color);

    int32 Kind = 0;
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Times the glyph had to be painted again (its kind or colour changed).
    int32 Repaints = 0;
};

// The scroll bar of the suggestions or the history, over the console's offsets.
class URZ_ConsoleSuggestionScroll : public UWidget, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleSuggestionScroll, UWidget)

public:
    URZ_ConsoleSuggestionScroll() = default;

    // A bar 8 wide in the height a size box gives it (else 120): dragging its thumb moves the list.
    void DrawImmediate(const FMMImmediateArea& Area) override;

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
class URZ_ConsoleExecuteButton : public UButton, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleExecuteButton, UButton)

public:
    URZ_ConsoleExecuteButton() = default;

    // A button showing its content's text ("Run" without one); a click is told once the layout is
    // drawn, with the Ctrl key as held.
    void DrawImmediate(const FMMImmediateArea& Area) override;

    // A click with the Ctrl keys as held: the flag is set before the click is told.
    void HandleClickedWithModifiers(bool bLeftControl, bool bRightControl);

    bool bKeepOpenOnClick = false;
};
