/*
 * Holds the display and pointer logic of the console's widgets as small functions and grip objects
 * that take plain values. The free functions look up text styles, turn messages and command labels
 * into rich-text markup, and compute text fit and scroll positions. The grips carry state between
 * pointer events: a reorder drag runs from BeginDrag through Drop to TakeDrop, and a resize from
 * Press through Move to Release, with the panel height kept in the console subsystem.
 */
#include "RZ_ConsoleWidgets.h"

#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleView.h"

#include <cmath>

namespace RZ_Console
{
namespace
{
FRZ_ConsoleTextStyle MakeStyle(float Size, const FLinearColor& Color)
{
    FRZ_ConsoleTextStyle Style;
    Style.Size = Size;
    Style.Color = Color;
    return Style;
}
}

TOptional<FRZ_ConsoleTextStyle> FindTextStyle(const FString& SetName, const FString& Style)
{
    struct FEntry
    {
        const TCHAR* Set;
        const TCHAR* Style;
        FRZ_ConsoleTextStyle Value;
    };
    static const FEntry Entries[] = {
        {OutputStyleSet, TEXT("Category"), MakeStyle(9.0f, FLinearColor(0.43f, 0.55f, 0.63f, 1.0f))},
        {CommandLabelStyleSet, TEXT("Name"), MakeStyle(12.0f, FLinearColor(1.0f, 1.0f, 1.0f, 1.0f))},
        {CommandLabelStyleSet, TEXT("Description"), MakeStyle(9.0f, FLinearColor(0.34f, 0.38f, 0.43f, 1.0f))},
        {CommandLabelStyleSet, TEXT("Arguments"), MakeStyle(9.0f, FLinearColor(0.42f, 0.56f, 0.68f, 1.0f))},
    };
    for (const FEntry& Entry : Entries)
    {
        // FString's == ignores case, so a style name matches in any casing; an unknown pair yields
        // an unset optional.
        if (SetName == Entry.Set && Style == Entry.Style) return Entry.Value;
    }
    return {};
}

FRZ_ConsoleTextStyle GetOutputLabelStyle(ERZ_ConsoleOutputLevel Level)
{
    return MakeStyle(11.0f, GetOutputColor(Level));
}

FRZ_ConsoleTextStyle GetCommandLabelStyle(const FString& Label, const FString& Arguments, const FLinearColor& NameColor)
{
    const bool bDescriptionOnly = Label.IsEmpty() && Arguments.IsEmpty();
    // The dereference relies on the table above holding both names for this set; removing or
    // renaming either entry would dereference an unset optional. Only the size survives from the
    // entry, 12 or 9, as NameColor replaces its color.
    FRZ_ConsoleTextStyle Style = *FindTextStyle(CommandLabelStyleSet, bDescriptionOnly ? TEXT("Description") : TEXT("Name"));
    Style.Color = NameColor;
    return Style;
}

FString EscapeRichText(const FString& Text)
{
    // The ampersand must go first: replaced later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    return Text.Replace(TEXT("&"), TEXT("&amp;")).Replace(TEXT("<"), TEXT("&lt;")).Replace(TEXT(">"), TEXT("&gt;")).Replace(TEXT("\""), TEXT("&quot;"));
}

FString BuildOutputMarkup(const FRZ_ConsoleOutputMessage& Message)
{
    if (Message.Category.IsEmpty()) return EscapeRichText(Message.Text);
    const FString Prefix = TEXT("[") + Message.Category + TEXT("]");
    TArray<FString> Lines;
    // Passing false keeps empty lines, so blank lines inside a message survive the join.
    Message.Text.ParseIntoArray(Lines, TEXT("\n"), false);
    for (FString& Line : Lines)
    {
        // The prefix is compared and cut on the raw line, before escaping changes any lengths.
        // Lines without it stay unstyled.
        if (Line.StartsWith(Prefix, ESearchCase::CaseSensitive))
        {
            Line = TEXT("<Category>") + EscapeRichText(Prefix) + TEXT("</>") + EscapeRichText(Line.Mid(Prefix.Len()));
        }
        else
        {
            Line = EscapeRichText(Line);
        }
    }
    return FString::Join(Lines, TEXT("\n"));
}

FString BuildCommandLabelMarkup(const FString& Label, const FString& Arguments, const FString& Description)
{
    FString Markup;
    const bool bHasName = !Label.IsEmpty() || !Arguments.IsEmpty();
    if (!Description.IsEmpty())
    {
        Markup = TEXT("<Description>") + EscapeRichText(Description) + TEXT("</>");
        // The break is added only when a name or arguments follow, so a label with just a
        // description stays one line high.
        if (bHasName) Markup += TEXT("\n");
    }
    Markup += EscapeRichText(Label);
    if (!Arguments.IsEmpty()) Markup += TEXT("  <Arguments>") + EscapeRichText(Arguments) + TEXT("</>");
    return Markup;
}

float CommandLabelMinHeight(const FString& Label, const FString& Arguments)
{
    return Label.IsEmpty() && Arguments.IsEmpty() ? 0.0f : 20.0f;
}

float FittedTextScale(float Allotted, float Width)
{
    if (Width <= 0.0f) return 1.0f;
    // Text is shrunk to fit but never enlarged: 50 allotted for a width of 200 gives 0.25, while
    // 300 gives 1. A negative allotment counts as 0.
    return FMath::Min(FMath::Max(Allotted, 0.0f) / Width, 1.0f);
}

float FittedTextHeight(float MinHeight, float Height, float Scale)
{
    // Adds the top gap that centers the scaled first MinHeight of text. With MinHeight 20, Height
    // 40 and Scale 0.5, the text takes 20 and the gap is (20 - 10) / 2 = 5, giving 25.
    return FMath::Max(MinHeight, Scale * Height + FMath::Max(0.0f, (MinHeight - FMath::Min(Height, MinHeight) * Scale) / 2.0f));
}

float FittedTextOffset(float MinHeight, float Height, float Scale)
{
    return FMath::Max(0.0f, (MinHeight - FMath::Min(Height, MinHeight) * Scale) / 2.0f) * Scale;
}

int32 RouteIconKind(const FString& Destination)
{
    if (Destination.StartsWith(TEXT("Server"), ESearchCase::IgnoreCase)) return 1;
    if (Destination.StartsWith(TEXT("Local"), ESearchCase::IgnoreCase)) return 2;
    return 0;
}

FRZ_ConsoleScrollState GetScrollState(int32 Offset, int32 Page, int32 Total)
{
    const float Rows = static_cast<float>(FMath::Max(Total, 1));
    // Both values are fractions of the total: offset 30 with a page of 30 in 120 rows gives 0.25
    // and 0.25.
    return {static_cast<float>(Offset) / Rows, FMath::Min(static_cast<float>(Page) / Rows, 1.0f)};
}

int32 ScrollOffsetFor(float Fraction, int32 Page, int32 Total)
{
    const int32 Rows = FMath::Max(Total, 1);
    // Rounds to the nearest row, so a fraction from GetScrollState leads back to its offset: 0.25
    // of 120 rows is row 30.
    const int32 Offset = static_cast<int32>(std::floor(static_cast<double>(Rows) * Fraction + 0.5));
    return FMath::Clamp(Offset, 0, FMath::Max(0, Total - Page));
}

int32 WheelScrollOffset(int32 Offset, float WheelDelta, int32 RowsPerNotch, int32 Page, int32 Total)
{
    if (!FMath::IsFinite(WheelDelta)) return FMath::Clamp(Offset, 0, FMath::Max(0, Total - Page));
    // A positive delta lowers the offset. Halves round up: at 3 rows per notch, a delta of 0.5
    // moves 2 rows back, but -0.5 moves 1 row forward.
    const int32 Step = static_cast<int32>(std::floor(static_cast<double>(WheelDelta) * RowsPerNotch + 0.5));
    return FMath::Clamp(Offset - Step, 0, FMath::Max(0, Total - Page));
}
} // namespace RZ_Console

void FRZ_ConsoleReorderGrip::SetRow(FName InList, int32 InIndex, const FString& InLabel)
{
    List = InList;
    Index = InIndex;
    Label = InLabel;
}

TOptional<FRZ_ConsoleReorderGrip::FDrag> FRZ_ConsoleReorderGrip::BeginDrag() const
{
    if (List.IsNone() || !Index) return {};
    return FDrag{List, *Index, Label};
}

bool FRZ_ConsoleReorderGrip::Accepts(const FDrag& Drag) const
{
    // A drag is taken only within its own list and never on the row it came from.
    return Index && Drag.List == List && Drag.Index != *Index;
}

bool FRZ_ConsoleReorderGrip::DragEnter(const FDrag& Drag)
{
    bDropHover = Accepts(Drag);
    return bDropHover;
}

bool FRZ_ConsoleReorderGrip::Drop(const FDrag& Drag)
{
    bDropHover = false;
    if (!Accepts(Drag)) return false;
    PendingDrop = Drag;
    return true;
}

// Hands over a stored drop once, as the index of the dragged row. The label recorded at drag start
// must still stand at that index; if the rows changed meanwhile, the result is -1 and the drop is
// discarded.
int32 FRZ_ConsoleReorderGrip::TakeDrop(const TArray<FString>& Rows)
{
    if (!PendingDrop) return -1;
    const FDrag Dropped = *PendingDrop;
    PendingDrop.Reset();
    if (!Rows.IsValidIndex(Dropped.Index) || !Rows[Dropped.Index].Equals(Dropped.Label, ESearchCase::CaseSensitive)) return -1;
    return Dropped.Index;
}

bool FRZ_ConsoleResizeGrip::Press(float PointerY)
{
    URZ_ConsoleSubsystem* Subsystem = Console.Get();
    if (!Subsystem) return false;
    StartY = PointerY;
    StartHeight = Subsystem->PanelHeight;
    Subsystem->BeginPanelResize();
    return true;
}

void FRZ_ConsoleResizeGrip::Move(float PointerY, float GeometryScale)
{
    URZ_ConsoleSubsystem* Subsystem = Console.Get();
    if (!Subsystem || !StartY || GeometryScale <= 0.0f) return;
    // Measured from the press point, not the last move, so clamping does not accumulate error.
    // Moving up enlarges the panel: from 800 to 700 at scale 2 adds 50 to the starting height,
    // within the limits.
    Subsystem->PanelHeight = FMath::Clamp(StartHeight + (*StartY - PointerY) / GeometryScale, URZ_ConsoleEditorSettings::MinPanelHeight,
                                          URZ_ConsoleEditorSettings::MaxPanelHeight);
}

void FRZ_ConsoleResizeGrip::Release()
{
    // Cleared even when the subsystem is gone, so later moves do nothing until the next press.
    StartY.Reset();
    if (URZ_ConsoleSubsystem* Subsystem = Console.Get()) Subsystem->FlushPanelHeight();
}

void FRZ_ConsoleExecuteButton::Click(URZ_ConsoleSubsystem& Console, bool bLeftControl, bool bRightControl)
{
    bKeepOpenOnClick = bLeftControl || bRightControl;
    Console.SubmitInput(bKeepOpenOnClick);
}
