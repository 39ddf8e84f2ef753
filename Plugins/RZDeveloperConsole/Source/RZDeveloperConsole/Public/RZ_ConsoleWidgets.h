#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleRecords.h"
#include "UObject/WeakObjectPtrTemplates.h"

class URZ_ConsoleSubsystem;

// A style of the console's rich-text style sets: a face of the default font at a size, its colour and
// its outline (none: size 0, opaque black).
struct FRZ_ConsoleTextStyle
{
    FString Face = TEXT("Regular");
    float Size = 11.0f;
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    float OutlineSize = 0.0f;
    FLinearColor OutlineColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
};

// What the console's small widgets compute, apart from drawing: the rich texts of the output and
// command labels, the fitted-text box's scale, the reorder grip's drops, the resize grip's height,
// the route icon's glyph and the scroll bars' positions.
namespace RZ_Console
{
// The style sets the labels' tags name, built once: "RZConsole.Output" holds "Category";
// "RZConsole.CommandLabel" holds "Name", "Description" and "Arguments".
inline constexpr const TCHAR* OutputStyleSet = TEXT("RZConsole.Output");
inline constexpr const TCHAR* CommandLabelStyleSet = TEXT("RZConsole.CommandLabel");
// A style of a set by their names; unset for a set or style there is none of.
TOptional<FRZ_ConsoleTextStyle> FindTextStyle(const FString& SetName, const FString& Style);
// The output label's text outside tags: "Regular" at 11 in the colour of the message's level.
FRZ_ConsoleTextStyle GetOutputLabelStyle(ERZ_ConsoleOutputLevel Level);
// The command label's text outside tags: the "Name" style, or "Description" when the label shows
// only a description, in NameColor.
FRZ_ConsoleTextStyle GetCommandLabelStyle(const FString& Label, const FString& Arguments, const FLinearColor& NameColor);

// Rich-text escapes: "&" first, then "<", ">" and the double quote.
FString EscapeRichText(const FString& Text);
// The output label's text: lines that begin with "[Category]" get that prefix in the Category style.
FString BuildOutputMarkup(const FRZ_ConsoleOutputMessage& Message);
// The command label's text: the description (Description style) on its own line, then the label and
// its arguments (Arguments style).
FString BuildCommandLabelMarkup(const FString& Label, const FString& Arguments, const FString& Description);
// The label's minimum height: 20, or 0 when only a description is shown.
float CommandLabelMinHeight(const FString& Label, const FString& Arguments);

// The fitted-text box: text wider than the box is shrunk to fit (never enlarged) and centred in the
// minimum height. Width and Height are the text's desired size, Allotted the box's width.
float FittedTextScale(float Allotted, float Width);
float FittedTextHeight(float MinHeight, float Height, float Scale);
float FittedTextOffset(float MinHeight, float Height, float Scale);

// The route icon's glyph for a route description: 1 server, 2 local, 0 anything else.
int32 RouteIconKind(const FString& Destination);

// A scroll bar over Total rows of which Page fit from Offset: the thumb's start and size as
// fractions, and the offset a user's scroll to a fraction gives.
struct FRZ_ConsoleScrollState
{
    float OffsetFraction = 0.0f;
    float ThumbFraction = 1.0f;
};
FRZ_ConsoleScrollState GetScrollState(int32 Offset, int32 Page, int32 Total);
int32 ScrollOffsetFor(float Fraction, int32 Page, int32 Total);
// The offset after a mouse-wheel turn of WheelDelta notches (positive: up, back towards the first
// row), RowsPerNotch rows a notch rounded half up, within 0 and max(0, Total - Page).
int32 WheelScrollOffset(int32 Offset, float WheelDelta, int32 RowsPerNotch, int32 Page, int32 Total);
}

// A row's drag handle in the favourites or groups list: a drag carries its list, row and label; a
// drop is kept until the layout takes it for its current rows.
class FRZ_ConsoleReorderGrip
{
public:
    struct FDrag
    {
        FName List;
        int32 Index = 0;
        FString Label;
    };

    void SetRow(FName InList, int32 InIndex, const FString& InLabel);
    // The drag a press on this grip starts; unset without a list or row.
    TOptional<FDrag> BeginDrag() const;
    // A drag over this grip: accepted (and highlighted) from another row of the same list.
    bool DragEnter(const FDrag& Drag);
    void DragLeave() { bDropHover = false; }
    bool Drop(const FDrag& Drag);
    // The dropped row's index when it still names the same row of Rows (exactly); else -1. Either way
    // the drop is forgotten.
    int32 TakeDrop(const TArray<FString>& Rows);
    bool IsDropHover() const { return bDropHover; }

private:
    bool Accepts(const FDrag& Drag) const;
    FName List;
    TOptional<int32> Index;
    FString Label;
    bool bDropHover = false;
    TOptional<FDrag> PendingDrop;
};

// The button that runs the input line: a click with a Ctrl key held (left or right) keeps the view
// open after the run.
class FRZ_ConsoleExecuteButton
{
public:
    // Notes whether Ctrl is held, then runs the console's input line.
    void Click(URZ_ConsoleSubsystem& Console, bool bLeftControl, bool bRightControl);
    bool bKeepOpenOnClick = false;
};

// The view's resize handle: dragging up makes the panel taller (160 to 1600); releasing it, or
// losing the mouse, writes the height to the settings at once.
class FRZ_ConsoleResizeGrip
{
public:
    explicit FRZ_ConsoleResizeGrip(URZ_ConsoleSubsystem* InConsole) : Console(InConsole) {}
    bool Press(float PointerY);
    void Move(float PointerY, float GeometryScale);
    void Release();

private:
    TWeakObjectPtr<URZ_ConsoleSubsystem> Console;
    TOptional<float> StartY;
    float StartHeight = 0.0f;
};
