/*
 * Draws the rows, buttons, tooltips and statistics cells that the debug panels share, through
 * immediate-mode UMM calls. Label, info, header, muted and toggle rows first add a record to the
 * open inspector scope, then draw a shortened text whose tooltip carries the longer one. The
 * active property filter, the current inspector record and the tooltip flag are function-local
 * statics without locks, so drawing must stay on one thread. Scope objects save the previous
 * pointer and put it back, so they must close in the reverse order of opening. While a tooltip is
 * drawn, texts stay whole, the filter lets everything through and no further tooltips are
 * attached.
 */
#include "UI/RZ_WorldDebugPanelBlocks.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Layers/RZ_WorldDebugInspector.h"
#include "MM.h"
#include "MMWidget.h"
#include "Model/RZ_WorldDebugStats.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"

#include <cmath>
#include <cstdlib>

// Some of these numbers are repeated by hand further down: GetWorldDebugValueToneColor returns the
// Accent and Text values as literals, and two outlines use the Muted colour with a lower alpha. A
// palette change does not reach those places.
const FLinearColor FRZ_WorldDebugPalette::Accent(0.28f, 0.84f, 1.0f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::Text(0.75f, 0.83f, 0.9f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::Muted(0.34f, 0.43f, 0.52f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::Secondary(0.42f, 0.53f, 0.62f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::BadgeText(0.3f, 0.53f, 0.67f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::DarkFill(0.009f, 0.013f, 0.02f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::PopupFill(0.019f, 0.029f, 0.042f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::White(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::TooltipFill(0.012f, 0.022f, 0.035f, 1.0f);
const FLinearColor FRZ_WorldDebugPalette::TooltipOutline(0.12f, 0.27f, 0.35f, 1.0f);

namespace
{
// The long display texts with their short forms; looked up by the lower-case whole text.
const TMap<FString, FString>& PanelBlocks_Abbreviations()
{
    // Built on the first call and kept. Keys are lower-cased here because the lookups lower-case
    // their text too; if two entries have the same lower-case key, the later one wins.
    static const TMap<FString, FString> Table = [] {
        const TPair<const TCHAR*, const TCHAR*> Pairs[] = {
#include "RZ_WorldDebugAbbreviations.inl"
        };
        TMap<FString, FString> Built;
        for (const TPair<const TCHAR*, const TCHAR*>& Pair : Pairs) Built.Add(FString(Pair.Key).ToLower(), Pair.Value);
        return Built;
    }();
    return Table;
}

// Every occurrence of From in Text, ignoring letter case, becomes To.
FString PanelBlocks_ReplaceIgnoringCase(const FString& Text, const FString& From, const FString& To)
{
    // Folding keeps byte lengths: a longer phrase cannot occur.
    if (From.IsEmpty() || From.NumBytes() > Text.NumBytes()) return Text;
    // The search runs over the original Text and resumes behind each match, so a replacement that
    // itself contains From is not replaced again. The early return for an empty From also keeps
    // this loop from standing still.
    FString Result;
    int32 Start = 0;
    while (true)
    {
        const int32 Found = Text.Find(From, ESearchCase::IgnoreCase, ESearchDir::FromStart, Start);
        if (Found == INDEX_NONE)
        {
            Result += Text.Mid(Start);
            return Result;
        }
        Result += Text.Mid(Start, Found - Start);
        Result += To;
        Start = Found + From.Len();
    }
}

// Not empty; an optional sign, then only digits and at most one decimal point.
bool PanelBlocks_IsNumeric(const FString& Text)
{
    // Exponents, spaces and units are refused: "-12.5" passes, while "1e3", "1.2.3" and "5 m" do
    // not. SplitWorldDebugNumericSuffix relies on the empty text being refused to stop at a
    // trailing underscore.
    if (Text.IsEmpty()) return false;
    int32 Index = Text[0] == TEXT('+') || Text[0] == TEXT('-') ? 1 : 0;
    bool bPoint = false;
    for (; Index < Text.Len(); ++Index)
    {
        const TCHAR C = Text[Index];
        if (C == TEXT('.'))
        {
            if (bPoint) return false;
            bPoint = true;
        }
        else if (C < TEXT('0') || C > TEXT('9'))
        {
            return false;
        }
    }
    return true;
}

// Callers check the text with PanelBlocks_IsNumeric first, because strtod returns 0 for a text it
// cannot read, which would look like a real zero.
double PanelBlocks_NumericValue(const FString& Text)
{
    return std::strtod(TCHAR_TO_UTF8(*Text), nullptr);
}

// The comparison ignores letter case for both arguments, so a caller may also pass text that was
// not lower-cased, as ClassifyWorldDebugValue does with units.
bool PanelBlocks_IsAnyOf(const FString& Lower, std::initializer_list<const TCHAR*> Words)
{
    for (const TCHAR* Word : Words)
    {
        if (Lower.Equals(Word, ESearchCase::IgnoreCase)) return true;
    }
    return false;
}

// Returns a reference to the static pointer so that the filter scope's constructor and destructor
// can replace it. Null means that no filter is in force.
const FRZ_WorldDebugPropertyFilterScope*& PanelBlocks_ActiveFilter()
{
    static const FRZ_WorldDebugPropertyFilterScope* Active = nullptr;
    return Active;
}

// Only one half of the tooltip state; ask IsDrawingWorldDebugTooltip, which also takes the native
// widgets' answer into account.
bool& PanelBlocks_DrawingTooltip()
{
    static bool bDrawing = false;
    return bDrawing;
}

// The inspector rows record of the providers' drawing passes (FRZ_WorldDebugInspectorScope).
FRZ_WorldDebugInspectorRows*& PanelBlocks_CurrentRows()
{
    static FRZ_WorldDebugInspectorRows* Rows = nullptr;
    return Rows;
}

// Without an open inspector scope the row is dropped, so the same drawing functions serve callers
// that want a record and callers that do not.
void PanelBlocks_Record(FRZ_WorldDebugInspectorRow Row)
{
    if (FRZ_WorldDebugInspectorRows* Rows = PanelBlocks_CurrentRows()) Rows->Rows.Add(MoveTemp(Row));
}

// A text block of the kit with its look; null outside a drawing pass.
UTextBlock* PanelBlocks_Text(const FString& Text, float Size, const FLinearColor& Color, bool bWrap, bool bBold)
{
    return UMM::Text(Text, Size, Color, bWrap, bBold);
}

// The label row as the kit declares it.
void PanelBlocks_LabelRow(const FString& Text, float FontSize, const FLinearColor& Color, const FString& TooltipBody, bool bBold,
                          const FString& TooltipHeading)
{
    // Outside a tooltip the block shows the short form, and the tooltip defaults to the short form
    // as heading and the full text as body. Inside a tooltip the full text is drawn, since there
    // is no second tooltip to reveal it.
    const FString Compact = DescribeWorldDebugFact(Text);
    UTextBlock* Block = PanelBlocks_Text(IsDrawingWorldDebugTooltip() ? Text : Compact, FontSize, Color, true, bBold);
    if (!Block) return;
    UMM::TextOverflow(1, true);
    // The block must take part in hit testing, or the pointer could not rest on it to raise the
    // tooltip set below.
    Block->SetVisibility(ESlateVisibility::Visible);
    SetWorldDebugTooltip(Block, TooltipHeading.IsEmpty() ? Compact : TooltipHeading, TooltipBody.IsEmpty() ? Text : TooltipBody);
}

// The 14 x 14 health icon of a level (the statistics panel's DrawWorldDebugHealthIcon draws the same).
void PanelBlocks_HealthIcon(uint8 Level)
{
    UMM::BeginSizeBox(14.0f, 14.0f);
    // The cast gives null when no icon was placed, and then the level is simply not set. As with
    // the other size boxes and borders here, no End call follows: these hold one child, and End is
    // kept for the row and column boxes and for buttons.
    if (URZ_WorldDebugHealthIcon* Icon = Cast<URZ_WorldDebugHealthIcon>(UMM::AddWidget(URZ_WorldDebugHealthIcon::StaticClass(), FString())))
    {
        Icon->Level = Level;
    }
}
}

// DrawWorldDebugInfoRow passes an ERZ_WorldDebugValueTone cast to uint8, so the case numbers must
// follow that enum's order. A number outside 0 to 6 gets the normal text colour.
FLinearColor GetWorldDebugValueToneColor(uint8 Tone)
{
    switch (Tone)
    {
    case 0: return FLinearColor(0.38f, 0.43f, 0.49f, 1.0f);
    case 1: return FLinearColor(0.48f, 0.57f, 0.64f, 1.0f);
    case 2: return FLinearColor(0.28f, 0.84f, 1.0f, 1.0f);
    case 3: return FLinearColor(0.69f, 0.61f, 0.85f, 1.0f);
    case 4: return FLinearColor(0.36f, 0.82f, 0.61f, 1.0f);
    case 5: return FLinearColor(1.0f, 0.66f, 0.16f, 1.0f);
    case 6: return FLinearColor(1.0f, 0.32f, 0.38f, 1.0f);
    default: return FLinearColor(0.75f, 0.83f, 0.9f, 1.0f);
    }
}

FString AbbreviateWorldDebugText(const FString& Text)
{
    // The whole text is looked up before anything is cut off, so a table entry beats all the rules
    // below, including the one for empty text.
    if (const FString* Short = PanelBlocks_Abbreviations().Find(Text.ToLower())) return *Short;
    if (Text.IsEmpty()) return TEXT("Unset");
    FString Result = Text;
    if (Result.StartsWith(TEXT("/")))
    {
        // Only the part behind the last slash is kept: "/Game/Maps/Arena" becomes "Arena". The
        // leading slash guarantees that one is found.
        int32 LastSlash = INDEX_NONE;
        Result.FindLastChar(TEXT('/'), LastSlash);
        Result = Result.Mid(LastSlash + 1);
    }
    // Drops a trailing time or cause: "Pending since 4 s" becomes "Pending".
    // ClassifyWorldDebugValue depends on this to recognise a state word that has such a tail.
    const int32 Since = Result.Find(TEXT(" since "), ESearchCase::IgnoreCase);
    if (Since != INDEX_NONE) Result = Result.Left(Since);
    static const TPair<FString, FString> Phrases[] = {
        {TEXT(" / XY distance, strict less-than"), TEXT(" / XY <")},
        {TEXT(" components kept off map without initialized placement; inspect under Without a world position."), TEXT(" unplaced / Quick-Select")},
        {TEXT(" partition components have unresolved originals. Initialized actor bounds are diagnostic only; excluded from graph result counts."),
         TEXT(" unresolved originals")},
        {TEXT(" spatial sources have no valid sampled position. No circles or demand are inferred for them."), TEXT(" sources unplaced")},
        {TEXT("POI registry before capture filtering: "), TEXT("POI registry: ")},
        {TEXT(" inside capture before budget. Extents describe registered centers, not generation bounds."), TEXT(" in capture")},
    };
    // Phrases are applied in array order, each to the result of the one before, so a new entry
    // must match the text as the earlier ones leave it. The count in front survives: "3 spatial
    // sources have no valid sampled position. ..." turns into "3 sources unplaced".
    for (const TPair<FString, FString>& Phrase : Phrases) Result = PanelBlocks_ReplaceIgnoringCase(Result, Phrase.Key, Phrase.Value);
    return Result;
}

FString DescribeWorldDebugFact(const FString& Label)
{
    // Tried with the white space intact first; AbbreviateWorldDebugText then repeats the lookup
    // with the trimmed text.
    if (const FString* Short = PanelBlocks_Abbreviations().Find(Label.ToLower())) return *Short;
    // Labels are compared as shown: white space around them does not count.
    return AbbreviateWorldDebugText(Label.TrimStartAndEnd());
}

// Chooses the tone by the first rule that matches, from explicit hints through known words to the
// form of the text, so the order of the tests is part of the result.
ERZ_WorldDebugValueTone ClassifyWorldDebugValue(const FString& Value, uint8 Hint)
{
    // Hint 2 forces the error tone and hint 1 the warning tone, whatever the text says. Any other
    // hint leaves the decision to the text.
    if (Hint == 2) return ERZ_WorldDebugValueTone::Error;
    if (Hint == 1) return ERZ_WorldDebugValueTone::Warning;
    // S is the shortened, lower-case form and serves the word lists; the tests on form further
    // down use Value, because shortening removes the leading slash of a path. An empty value
    // normally arrives here as "unset" and so counts as missing.
    const FString S = DescribeWorldDebugFact(Value).ToLower();
    if (S == TEXT("reported present")) return ERZ_WorldDebugValueTone::Positive;
    if (S == TEXT("open acknowledged")) return ERZ_WorldDebugValueTone::Reference;
    if (PanelBlocks_IsAnyOf(S, {TEXT("opening"), TEXT("closing")})) return ERZ_WorldDebugValueTone::Warning;
    if (S == TEXT("dormant")) return ERZ_WorldDebugValueTone::Inactive;
    // The prefix test after the list also catches "unavailable" followed by an explanation, which
    // an exact comparison would miss.
    if (PanelBlocks_IsAnyOf(S, {TEXT("no channel"), TEXT("unassigned"), TEXT("select client"), TEXT("unset"), TEXT("none"), TEXT("unknown"),
                                TEXT("unavailable"), TEXT("not measured"), TEXT("not captured"), TEXT("not available"), TEXT("none attached")}) ||
        S.StartsWith(TEXT("unavailable")))
    {
        return ERZ_WorldDebugValueTone::Missing;
    }
    if (PanelBlocks_IsAnyOf(S, {TEXT("default"), TEXT("off"), TEXT("false"), TEXT("no"), TEXT("unloaded"), TEXT("not generated"), TEXT("absent")}))
    {
        return ERZ_WorldDebugValueTone::Inactive;
    }
    if (PanelBlocks_IsAnyOf(S, {TEXT("failed"), TEXT("error"), TEXT("invalid")})) return ERZ_WorldDebugValueTone::Error;
    if (PanelBlocks_IsAnyOf(S, {TEXT("pending"), TEXT("blocked"), TEXT("unresolved"), TEXT("paused"), TEXT("unplaced"), TEXT("task outstanding"),
                                TEXT("generating"), TEXT("report timed out")}))
    {
        return ERZ_WorldDebugValueTone::Warning;
    }
    if (PanelBlocks_IsAnyOf(S, {TEXT("true"), TEXT("yes"), TEXT("on"), TEXT("loaded"), TEXT("present"), TEXT("running"), TEXT("resolved")}))
    {
        return ERZ_WorldDebugValueTone::Positive;
    }
    if (Value.StartsWith(TEXT("/"))) return ERZ_WorldDebugValueTone::Reference;
    if (Value.StartsWith(TEXT("X "), ESearchCase::IgnoreCase) || Value.StartsWith(TEXT("X="), ESearchCase::IgnoreCase) ||
        Value.StartsWith(TEXT("V("), ESearchCase::IgnoreCase))
    {
        return ERZ_WorldDebugValueTone::Number;
    }
    FString Number;
    FString Unit;
    // Split cuts at the first space: "12.5 m" gives "12.5" and "m" and counts as a number, while
    // "0 s" is shown as inactive. "3 of 5" fails on the unit "of 5" and falls through to the tests
    // below.
    if (Value.Split(TEXT(" "), &Number, &Unit) && PanelBlocks_IsNumeric(Number) &&
        PanelBlocks_IsAnyOf(Unit, {TEXT("s"), TEXT("m"), TEXT("cm"), TEXT("km"), TEXT("%")}))
    {
        return PanelBlocks_NumericValue(Number) != 0.0 ? ERZ_WorldDebugValueTone::Number : ERZ_WorldDebugValueTone::Inactive;
    }
    if (PanelBlocks_IsNumeric(Value)) return PanelBlocks_NumericValue(Value) != 0.0 ? ERZ_WorldDebugValueTone::Number : ERZ_WorldDebugValueTone::Inactive;
    // Catches mixed texts that merely begin like a number, such as "3 of 5" or "12/40". They keep
    // the number tone even when they begin with zero, because their value is not parsed.
    if (!Value.IsEmpty() && ((Value[0] >= TEXT('0') && Value[0] <= TEXT('9')) || Value[0] == TEXT('-'))) return ERZ_WorldDebugValueTone::Number;
    return ERZ_WorldDebugValueTone::Text;
}

// Makes this scope the active filter and remembers the one it replaces. Nested filters do not add
// up: only the innermost is consulted. The scope does not own InHiddenCount, so a counter passed
// here has to outlive it; null means that no count is kept.
FRZ_WorldDebugPropertyFilterScope::FRZ_WorldDebugPropertyFilterScope(const FString& InText, int32* InHiddenCount)
    : Previous(PanelBlocks_ActiveFilter()), Text(InText), HiddenCount(InHiddenCount)
{
    PanelBlocks_ActiveFilter() = this;
}

// Restores the outer filter. Closing scopes out of order would leave the static pointing at a
// scope that is already gone, so hold them as local variables.
FRZ_WorldDebugPropertyFilterScope::~FRZ_WorldDebugPropertyFilterScope()
{
    PanelBlocks_ActiveFilter() = Previous;
}

// Null when no filter scope is open.
const FRZ_WorldDebugPropertyFilterScope* FRZ_WorldDebugPropertyFilterScope::GetActive()
{
    return PanelBlocks_ActiveFilter();
}

// Finds the filter text in either the label or the value, ignoring case. Each refusal raises the
// hidden count, so call it once per row; DrawWorldDebugInfoRow already makes that call, and a
// second one by its caller would count a hidden row twice.
bool PassesWorldDebugPropertyFilter(const FString& Label, const FString& Value)
{
    const FRZ_WorldDebugPropertyFilterScope* Scope = PanelBlocks_ActiveFilter();
    if (!Scope || IsDrawingWorldDebugTooltip() || Scope->Text.IsEmpty()) return true;
    if (Label.Contains(Scope->Text, ESearchCase::IgnoreCase) || Value.Contains(Scope->Text, ESearchCase::IgnoreCase)) return true;
    if (Scope->HiddenCount) ++*Scope->HiddenCount;
    return false;
}

bool IsDrawingWorldDebugTooltip()
{
    return PanelBlocks_DrawingTooltip() || IsDrawingWorldDebugTooltipContent();
}

// Returns the former state so that the caller can put it back afterwards; with nested calls,
// resetting to false instead would end the outer tooltip's state too early.
bool SetDrawingWorldDebugTooltip(bool bDrawing)
{
    const bool bPrevious = PanelBlocks_DrawingTooltip();
    PanelBlocks_DrawingTooltip() = bDrawing;
    return bPrevious;
}

// Adds a row to the open record without drawing anything.
void AddWorldDebugInspectorRow(FRZ_WorldDebugInspectorRow Row)
{
    PanelBlocks_Record(MoveTemp(Row));
}

// The inspector rows record of the providers' drawing passes.
FRZ_WorldDebugInspectorScope::FRZ_WorldDebugInspectorScope(FRZ_WorldDebugInspectorRows& Rows) : Previous(PanelBlocks_CurrentRows())
{
    PanelBlocks_CurrentRows() = &Rows;
}

// Gives the record back to the enclosing scope, or to none. The rows collected so far stay with
// the caller, whose object must outlive this scope because only its address is held.
FRZ_WorldDebugInspectorScope::~FRZ_WorldDebugInspectorScope()
{
    PanelBlocks_CurrentRows() = Previous;
}

// Records the text as passed in, not its short form, and does so before drawing; the record is
// therefore complete even when the kit yields no text block.
void DrawWorldDebugLabelRow(const FString& Text, float FontSize, const FLinearColor& Color, const FString& TooltipBody, bool bBold,
                            const FString& TooltipHeading)
{
    FRZ_WorldDebugInspectorRow Row;
    Row.Kind = FRZ_WorldDebugInspectorRow::EKind::Label;
    Row.Label = Text;
    Row.Tooltip = TooltipBody;
    Row.Color = Color;
    PanelBlocks_Record(MoveTemp(Row));
    PanelBlocks_LabelRow(Text, FontSize, Color, TooltipBody, bBold, TooltipHeading);
}

// Style is either "title", which gives bold text of size 10, or a font size written as text. It is
// stored in the record's Value field.
void DrawWorldDebugLabelRow(const FString& Text, const FString& Style, FLinearColor Color)
{
    FRZ_WorldDebugInspectorRow Row;
    Row.Kind = FRZ_WorldDebugInspectorRow::EKind::Label;
    Row.Label = Text;
    Row.Value = Style;
    Row.Color = Color;
    PanelBlocks_Record(MoveTemp(Row));
    const bool bTitle = Style.Equals(TEXT("title"), ESearchCase::IgnoreCase);
    // "14" draws at size 14; "0", "-3", an empty style or an unknown word fall back to 10, so a
    // size that is not positive never reaches the kit.
    const float Size = !bTitle && PanelBlocks_IsNumeric(Style) && PanelBlocks_NumericValue(Style) > 0.0 ? float(PanelBlocks_NumericValue(Style)) : 10.0f;
    PanelBlocks_LabelRow(Text, Size, Color, FString(), bTitle, FString());
}

void DrawWorldDebugInfoRow(const FString& Label, const FString& Value, uint8 Hint)
{
    // The filter comes before the record, so a hidden row is missing from the inspector rows as
    // well as from the screen.
    if (!PassesWorldDebugPropertyFilter(Label, Value)) return;
    FRZ_WorldDebugInspectorRow Row;
    Row.Label = Label;
    Row.Value = Value;
    Row.bHighlighted = Hint != 0;
    PanelBlocks_Record(MoveTemp(Row));

    const ERZ_WorldDebugValueTone Tone = ClassifyWorldDebugValue(Value, Hint);
    UMM::PaddingHV(0.0f, 4.0f);
    if (!UMM::BeginHorizontalBox()) return;
    // Label and value share the width 43 to 57. The slot settings are given before each cell, so
    // they must stay directly in front of the label row they belong to.
    UMM::Fill(0.43f);
    UMM::VAlign(EVerticalAlignment::VAlign_Top);
    UMM::Padding(0.0f, 0.0f, 10.0f, 0.0f);
    // The label's tooltip shows the value and the value's tooltip is headed by the label, so
    // either half reveals the whole pair when its text is cut. With an empty value the label's own
    // text becomes the tooltip body.
    PanelBlocks_LabelRow(Label.IsEmpty() ? FString(TEXT("Info")) : Label, 9.0f, FRZ_WorldDebugPalette::Muted, Value, false, FString());
    UMM::Fill(0.57f);
    UMM::VAlign(EVerticalAlignment::VAlign_Top);
    const bool bBold = Tone == ERZ_WorldDebugValueTone::Positive || Tone == ERZ_WorldDebugValueTone::Warning || Tone == ERZ_WorldDebugValueTone::Error;
    PanelBlocks_LabelRow(Value, 10.0f, GetWorldDebugValueToneColor(uint8(Tone)), Value, bBold, Label);
    UMM::End();
}

void DrawWorldDebugSectionHeader(const FString& Title)
{
    FRZ_WorldDebugInspectorRow Row;
    Row.Kind = FRZ_WorldDebugInspectorRow::EKind::Header;
    Row.Label = Title;
    PanelBlocks_Record(MoveTemp(Row));
    UMM::Padding(0.0f, 12.0f, 0.0f, 5.0f);
    // Only the drawn text is in capitals; the record above and the tooltip body keep the title as
    // given. Short forms are still found, because the table lookup ignores case.
    PanelBlocks_LabelRow(Title.ToUpper(), 10.0f, FRZ_WorldDebugPalette::Accent, Title, false, FString());
}

void DrawWorldDebugMutedText(const FString& Text, const FString& Tooltip)
{
    FRZ_WorldDebugInspectorRow Row;
    Row.Kind = FRZ_WorldDebugInspectorRow::EKind::Muted;
    Row.Label = Text;
    Row.Tooltip = Tooltip;
    Row.Color = FRZ_WorldDebugPalette::Muted;
    PanelBlocks_Record(MoveTemp(Row));
    UMM::PaddingHV(0.0f, 3.0f);
    PanelBlocks_LabelRow(Text, 9.0f, FRZ_WorldDebugPalette::Muted, Tooltip, false, FString());
}

// True on a real click, or when the open record lists this Id among its pressed ones, which lets
// the owner of the record trigger the button without a pointer. The Id is not removed from Pressed
// here, so it counts as pressed on each pass until the owner clears it.
bool DrawWorldDebugToggleButton(const FString& Label, const FString& Id)
{
    FRZ_WorldDebugInspectorRow Row;
    Row.Kind = FRZ_WorldDebugInspectorRow::EKind::Toggle;
    Row.Label = Label;
    Row.Id = Id;
    PanelBlocks_Record(MoveTemp(Row));
    const bool bClicked = DrawWorldDebugLinkButton(Label, Id);
    const FRZ_WorldDebugInspectorRows* Rows = PanelBlocks_CurrentRows();
    return bClicked || (Rows && Rows->Pressed.Contains(Id));
}

// Moves all numeric parts at the end of the label into the suffix: "Cell_X_12_3" gives "Cell_X"
// and "_12_3". Joined again, base and suffix are the original label.
void SplitWorldDebugNumericSuffix(const FString& Label, FString& OutBase, FString& OutSuffix)
{
    OutBase = Label;
    OutSuffix.Reset();
    int32 Underscore = INDEX_NONE;
    while (OutBase.FindLastChar(TEXT('_'), Underscore) && PanelBlocks_IsNumeric(OutBase.Mid(Underscore + 1)))
    {
        // Each part is put in front of those already found, because the loop works from the end
        // backwards. It stops at the first part that is not numeric, or when no underscore is
        // left, as with "_12", whose base ends up empty.
        OutSuffix = OutBase.Mid(Underscore) + OutSuffix;
        OutBase = OutBase.Left(Underscore);
    }
}

// Draws a button with an optional badge and tells whether it was clicked. With an empty Key the
// label serves as the key. A numeric suffix can be split off onto a second line in the accent
// colour.
bool DrawWorldDebugButton(const FString& Label, const FString& Badge, const FString& Key, bool bHighlighted, bool bSplitNumericSuffix, UButton** OutButton)
{
    UButton* Button = UMM::BeginButton(Key.IsEmpty() ? Label : Key);
    // Written before the early return, so the caller gets null instead of an old pointer when no
    // button was made.
    if (OutButton) *OutButton = Button;
    if (!Button) return false;
    Button->SetStyle(MakeWorldDebugButtonStyle(bHighlighted));
    UMM::ToolTip(Label);
    if (bSplitNumericSuffix)
    {
        FString Base;
        FString Suffix;
        SplitWorldDebugNumericSuffix(Label, Base, Suffix);
        UMM::HAlign(EHorizontalAlignment::HAlign_Fill);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::BeginHorizontalBox();
        UMM::Fill(1.0f);
        UMM::PaddingHV(2.0f, 1.0f);
        UMM::BeginVerticalBox();
        auto AddLine = [](const FString& Line, float Size, const FLinearColor& Color) {
            if (UTextBlock* Block = UMM::Text(Line, Size, Color, true, false))
            {
                UMM::TextOverflow(1, true);
                // The lines must not catch the pointer, or they would come between it and the
                // button that surrounds them.
                Block->SetVisibility(ESlateVisibility::HitTestInvisible);
            }
        };
        AddLine(Base, 10.0f, FRZ_WorldDebugPalette::Text);
        if (!Suffix.IsEmpty()) AddLine(Suffix, 9.0f, FRZ_WorldDebugPalette::Accent);
        UMM::End();
    }
    else
    {
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::BeginHorizontalBox();
        UMM::AutoSize();
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::PaddingHV(2.0f, 1.0f);
        UMM::Text(Label, 10.0f, bHighlighted ? FRZ_WorldDebugPalette::Accent : FRZ_WorldDebugPalette::Text, false, false);
    }
    if (!Badge.IsEmpty())
    {
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::PaddingHV(5.0f, 3.0f);
        UMM::BeginBorder(FRZ_WorldDebugPalette::DarkFill);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Text(Badge, 9.0f, FRZ_WorldDebugPalette::BadgeText, false, false);
    }
    // The first End closes the horizontal box, the second the button. The split branch has already
    // closed its own vertical box, so both branches arrive here at the same depth; keep that
    // balance when adding containers.
    UMM::End();
    UMM::End();
    return UMM::WasClicked(Button);
}

bool DrawWorldDebugLinkButton(const FString& Label, const FString& Id)
{
    return DrawWorldDebugButton(Label, FString(), Id, false, true);
}

// Only the normal fill depends on bHighlighted; hovered and pressed look the same for both kinds
// of button.
FButtonStyle MakeWorldDebugButtonStyle(bool bHighlighted)
{
    // The stand-in brushes carry one colour: the fill of each state (outline and rounding are the kit's).
    FButtonStyle Style;
    auto Fill = [](const FLinearColor& Color) {
        FSlateBrush Brush;
        Brush.TintColor = Color;
        return Brush;
    };
    Style.Normal = Fill(bHighlighted ? FLinearColor(0.025f, 0.12f, 0.17f, 1.0f) : FLinearColor(0.009f, 0.013f, 0.02f, 1.0f));
    Style.Hovered = Fill(FLinearColor(0.035f, 0.085f, 0.12f, 1.0f));
    Style.Pressed = Fill(FLinearColor(0.02f, 0.12f, 0.17f, 1.0f));
    return Style;
}

// ApplyWorldDebugComboBoxStyle takes the row fill from the even background, the hover fill from
// the active hovered brush and the selected fill from the active brush. A change to the other
// brushes does not show in boxes styled there.
FRZ_WorldDebugComboRowStyle MakeWorldDebugComboRowStyle()
{
    FRZ_WorldDebugComboRowStyle Style;
    Style.ActiveHoveredBrush = Style.InactiveHoveredBrush = FLinearColor(0.035f, 0.085f, 0.12f, 1.0f);
    Style.ActiveBrush = FLinearColor(0.025f, 0.12f, 0.17f, 1.0f);
    Style.InactiveBrush = Style.EvenRowBackgroundHoveredBrush = Style.OddRowBackgroundHoveredBrush = FRZ_WorldDebugPalette::PopupFill;
    Style.EvenRowBackgroundBrush = Style.OddRowBackgroundBrush = FRZ_WorldDebugPalette::DarkFill;
    Style.TextColor = FRZ_WorldDebugPalette::Text;
    Style.SelectedTextColor = FRZ_WorldDebugPalette::Accent;
    return Style;
}

FComboButtonStyle MakeWorldDebugComboButtonStyle()
{
    FComboButtonStyle Style = FComboButtonStyle::GetDefault();
    Style.ButtonStyle = MakeWorldDebugButtonStyle(false);
    // The button adds no padding of its own, so the space around the content comes from
    // ContentPadding alone and the content does not shift when pressed.
    Style.ButtonStyle.NormalPadding = Style.ButtonStyle.PressedPadding = FMargin(0.0f);
    Style.MenuBorderBrush = FSlateRoundedBoxBrush(FRZ_WorldDebugPalette::DarkFill, 3.0f, FLinearColor(0.34f, 0.43f, 0.52f, 0.4f), 1.0f);
    Style.MenuBorderPadding = FMargin(1.0f);
    Style.ContentPadding = FMargin(8.0f, 4.0f, 8.0f, 4.0f);
    Style.DownArrowPadding = FMargin(8.0f, 0.0f, 0.0f, 0.0f);
    Style.DownArrowAlign = EVerticalAlignment::VAlign_Center;
    return Style;
}

void ApplyWorldDebugComboBoxStyle(UWidget* ComboBox)
{
    // The look is built once for the program's life from the two styles.
    static const FMMComboLook Look = [] {
        const FComboButtonStyle Button = MakeWorldDebugComboButtonStyle();
        const FRZ_WorldDebugComboRowStyle Rows = MakeWorldDebugComboRowStyle();
        FMMComboLook Built;
        Built.ButtonColor = Button.ButtonStyle.Normal.TintColor;
        Built.HoveredButtonColor = Button.ButtonStyle.Hovered.TintColor;
        // Repeats the ContentPadding of MakeWorldDebugComboButtonStyle as numbers instead of
        // reading it, so both places have to change together.
        Built.ContentPadding = FMargin(8.0f, 4.0f, 8.0f, 4.0f);
        Built.MenuColor = Button.MenuBorderBrush.TintColor;
        Built.MenuOutlineColor = Button.MenuBorderBrush.OutlineSettings.Color;
        Built.MenuCornerRadius = Button.MenuBorderBrush.OutlineSettings.CornerRadius;
        Built.RowColor = Rows.EvenRowBackgroundBrush;
        Built.HoveredRowColor = Rows.ActiveHoveredBrush;
        Built.SelectedRowColor = Rows.ActiveBrush;
        Built.RowPadding = FMargin(8.0f, 5.0f, 8.0f, 5.0f);
        Built.TextColor = Rows.TextColor;
        Built.SelectedTextColor = Rows.SelectedTextColor;
        return Built;
    }();
    UMM::ComboLook(ComboBox, Look);
}

// Returns null for a missing class, for a class that is not a widget, and outside a drawing pass.
// Take keys from a bounded set: one built from a changing value would add a new entry with each
// change.
UWidget* PlaceKeyedWorldDebugWidget(UClass* WidgetClass, const FString& Key)
{
    if (!WidgetClass || !WidgetClass->IsChildOf(UWidget::StaticClass()) || !UMMWidget::GetActive()) return nullptr;
    // The kit numbers keys per root widget in the order first seen and never forgets them.
    return UMM::AddWidget(WidgetClass, Key);
}

// Turns plain text into rows: the heading becomes a section header, a line with ": " becomes an
// info row, and any other line is plain text. Empty lines are dropped.
void DrawWorldDebugTooltipContent(const FString& Heading, const FString& Body)
{
    if (!Heading.IsEmpty()) DrawWorldDebugSectionHeader(Heading);
    TArray<FString> Lines;
    Body.ParseIntoArray(Lines, TEXT("\n"), true);
    for (const FString& Line : Lines)
    {
        // A body that repeats the heading as one of its lines would otherwise show it twice.
        if (Line.Equals(Heading, ESearchCase::IgnoreCase)) continue;
        FString Label;
        FString Value;
        // Split cuts at the first ": ", so "Time: 12:30" gives "Time" and "12:30"; a colon without
        // a space after it does not divide a line.
        if (Line.Split(TEXT(": "), &Label, &Value)) DrawWorldDebugInfoRow(Label, Value, 0);
        else UMM::Text(Line, 9.0f, FRZ_WorldDebugPalette::Text, true, false);
    }
}

const FName& GetTooltipContentTypeName()
{
    static const FName Name(TEXT("FTooltipContent"));
    return Name;
}

bool IsWorldDebugTooltipContent(FName TypeName)
{
    return TypeName == GetTooltipContentTypeName();
}

// Content is moved into the callback and may run long after this call has returned, so it must
// hold copies of what it draws and not references to the caller's locals. An empty function leaves
// an empty box.
void AttachWorldDebugTooltip(const FString& PlainText, TFunction<void()> Content, float WrapWidth)
{
    UMM::ToolTipContent(PlainText, [Content = MoveTemp(Content), WrapWidth] {
        // Declared first so that it covers everything the callback draws.
        FRZ_WorldDebugTooltipDrawingScope Drawing;
        UMM::BeginSizeBox(WrapWidth, -1.0f);
        UMM::BeginVerticalBox();
        if (Content) Content();
        UMM::End();
    });
}

// Gives a widget its tooltip twice: once on the native Slate widget and once in the kit's
// declaration. Label rows call it on each pass, so the native part does its work only when
// something has changed.
void SetWorldDebugTooltip(UWidget* Widget, const FString& Heading, const FString& Body)
{
    // The rows inside a tooltip come through here as well; without this test, they would each be
    // given a tooltip of their own.
    if (IsDrawingWorldDebugTooltip() || !Widget) return;
    // Captures copies of the texts, because both tooltips are drawn after this call has ended.
    auto DrawContent = [Heading, Body] { DrawWorldDebugTooltipContent(Heading, Body); };

    // The native tip: kept while its texts stay the same.
    const TSharedRef<SWidget> Slate = Widget->TakeWidget();
    TSharedPtr<FTooltipContent> Content = Slate->GetMetaData<FTooltipContent>();
    // The metadata on the Slate widget remembers the texts last set, so an unchanged tip is not
    // rebuilt on each pass. The final test rebuilds it when the texts match but the widget no
    // longer has a tooltip.
    if (!Content || !Content->Title.Equals(Heading, ESearchCase::IgnoreCase) || !Content->Body.Equals(Body, ESearchCase::IgnoreCase) || !Slate->GetToolTip())
    {
        // Metadata is attached once per Slate widget and updated in place afterwards; adding it on
        // each change would pile up entries.
        if (!Content)
        {
            Content = std::make_shared<FTooltipContent>(Heading, Body);
            Slate->AddMetadata(TSharedRef<ISlateMetaData>(Content));
        }
        Content->Title = Heading;
        Content->Body = Body;
        Slate->SetToolTip(MakeEmmsTooltip(DrawContent, 360.0f));
    }

    // The kit's record of the widget, drawn by the kit's own tool tip.
    UMMWidget* Active = UMMWidget::GetActive();
    FMMDeclaration* Declaration = Active ? Active->FindDeclarationMutable(Widget) : nullptr;
    // Outside a drawing pass, or for a widget the kit has not declared, only the native tip
    // remains. Otherwise the declaration is filled in on each call, changed or not.
    if (!Declaration) return;
    Declaration->ToolTip = Heading;
    Declaration->ToolTipContent = [DrawContent] {
        FRZ_WorldDebugTooltipDrawingScope Drawing;
        UMM::BeginSizeBox(360.0f, -1.0f);
        UMM::BeginVerticalBox();
        DrawContent();
        UMM::End();
    };
}

FLinearColor GetWorldDebugCaptureStateColor(uint8 State)
{
    switch (static_cast<ERZ_WorldDebugCaptureState>(State))
    {
    case ERZ_WorldDebugCaptureState::Updating: return FLinearColor(0.25f, 0.72f, 1.0f, 1.0f);
    case ERZ_WorldDebugCaptureState::NotRecorded: return FLinearColor(0.85f, 0.69f, 0.42f, 1.0f);
    case ERZ_WorldDebugCaptureState::Unsupported: return FLinearColor(0.72f, 0.57f, 0.92f, 1.0f);
    case ERZ_WorldDebugCaptureState::InvalidData: return FLinearColor(1.0f, 0.25f, 0.3f, 1.0f);
    default: return FRZ_WorldDebugPalette::Secondary;
    }
}

// Without a group it says that capture is awaited; for a complete group it prints one sentence;
// otherwise it draws one card per capture state that has issues. StateFilter 0 shows all of those
// states, any other number only that one.
void DrawWorldDebugCaptureIssues(const FRZ_WorldDebugStatGroup* Group, uint8 StateFilter)
{
    if (!Group)
    {
        UMM::Text(TEXT("Waiting for capture"), 12.0f, FRZ_WorldDebugPalette::White, true, true);
        DrawWorldDebugMutedText(TEXT("Resume capture to inspect this world."));
        return;
    }
    UMM::Text(Group->Label, 12.0f, FRZ_WorldDebugPalette::White, true, true);
    if (Group->bComplete)
    {
        DrawWorldDebugMutedText(Group->DescribeCompleteness());
        return;
    }
    // Going through the states outside and the issues inside gathers all issues of a state in one
    // card, ordered by state number. States outside 1 to 7 are not drawn, so a new state with a
    // higher number needs a higher bound here.
    for (uint8 State = 1; State <= 7; ++State)
    {
        if (StateFilter != 0 && State != StateFilter) continue;
        bool bOpen = false;
        for (const FRZ_WorldDebugCaptureIssue& Issue : Group->CaptureIssues)
        {
            if (uint8(Issue.State) != State) continue;
            const FLinearColor Color = GetWorldDebugCaptureStateColor(State);
            // The card is opened at the first matching issue, so a state without issues leaves no
            // empty frame. bOpen also decides whether the End after the inner loop has a box to
            // close.
            if (!bOpen)
            {
                UMM::Padding(0.0f, 8.0f, 0.0f, 3.0f);
                UMM::BeginRoundedBorder(FLinearColor(Color.R, Color.G, Color.B, 0.1f), 3.0f, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
                UMM::PaddingUniform(8.0f);
                UMM::BeginVerticalBox();
                UMM::Text(GetWorldDebugCaptureStateLabel(Issue.State), 11.0f, Color, false, true);
                bOpen = true;
            }
            DrawWorldDebugInfoRow(Issue.Unit, FString::FromInt(Issue.Count), 0);
            UMM::Text(Issue.Reason, 10.0f, FRZ_WorldDebugPalette::Secondary, true, false);
            if (!Issue.Sources.IsEmpty())
            {
                UMM::Padding(0.0f, 12.0f, 0.0f, 5.0f);
                UMM::Text(FString(TEXT("Sources / up to 8 examples")).ToUpper(), 10.0f, FRZ_WorldDebugPalette::Accent, false, false);
                for (const FRZ_WorldDebugCaptureSource& Source : Issue.Sources)
                {
                    FString Type = Source.Type;
                    if (Type.IsEmpty())
                    {
                        int32 Slash = INDEX_NONE;
                        int32 Backslash = INDEX_NONE;
                        Source.Path.FindLastChar(TEXT('/'), Slash);
                        Source.Path.FindLastChar(TEXT('\\'), Backslash);
                        // Takes the last part of the path, whichever slash it uses:
                        // "/Game/Props/Crate" gives "Crate". With no slash at all both positions
                        // are -1, so Mid(0) keeps the whole path.
                        Type = Source.Path.Mid(FMath::Max(Slash, Backslash) + 1);
                    }
                    UMM::Padding(0.0f, 4.0f, 0.0f, 0.0f);
                    UMM::Text(Type, 10.0f, FRZ_WorldDebugPalette::White, true, true);
                    UMM::Text(Source.Path, 9.0f, FRZ_WorldDebugPalette::Secondary, true, false);
                    if (!Source.Context.IsEmpty()) DrawWorldDebugInfoRow(TEXT("Context"), Source.Context, 0);
                }
            }
        }
        if (bOpen) UMM::End();
    }
}

// Draws the health icon, then the label in the remaining width, then one cell per visible column
// in the order given. For columns to line up, all rows of a table need the same column list and
// widths.
void DrawWorldDebugStatRow(const FRZ_WorldDebugStatRow& Row, const TArray<FName>& VisibleColumns, const TMap<FName, float>& Widths)
{
    if (!UMM::BeginHorizontalBox()) return;
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::BeginSizeBox(20.0f, -1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    PanelBlocks_HealthIcon(Row.Severity);
    UMM::Fill(1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Padding(0.0f, 0.0f, 6.0f, 0.0f);
    UMM::Text(Row.Label, 9.0f, FRZ_WorldDebugPalette::Text, false, false);
    UMM::TextOverflow(2, false);
    for (const FName& Column : VisibleColumns)
    {
        const float* Width = Widths.Find(Column);
        UMM::BeginSizeBox(Width ? *Width : -1.0f, -1.0f);
        // A cell with a severity gets its health colour, a faint fill of the same colour and bold
        // text. One without stays plain on a transparent border, which still keeps the padding
        // equal.
        const std::optional<uint8> Severity = Row.GetCellSeverity(Column);
        const FLinearColor Health = Severity ? GetWorldDebugHealthColor(*Severity) : FRZ_WorldDebugPalette::Text;
        UMM::BeginBorder(Severity ? FLinearColor(Health.R, Health.G, Health.B, 0.1f) : FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
        UMM::Padding(3.0f, 4.0f, 3.0f, 4.0f);
        UMM::HAlign(EHorizontalAlignment::HAlign_Center);
        UMM::Text(Row.FormatValue(Column), 10.0f, Health, false, Severity.has_value());
    }
    UMM::End();
}

// Passes straight on to DrawWorldDebugStatRow, so a change there affects callers of both.
void DrawWorldDebugStatRowStatus(const FRZ_WorldDebugStatRow& Row, const TArray<FName>& VisibleColumns, const TMap<FName, float>& Widths)
{
    DrawWorldDebugStatRow(Row, VisibleColumns, Widths);
}

// Finds the width that fits the heading and the widest value, rounded up to a whole number. If the
// heading measures 40 and the widest value 50.3, the larger of 56 and 62.3 is taken and 63
// returned. With no rows the heading alone decides.
float MeasureWorldDebugStatColumn(const FString& Label, FName Column, const TArray<const FRZ_WorldDebugStatRow*>& Rows)
{
    double Width = UMM::MeasureText(Label, 8.0f, false).X + 16.0;
    TSet<FString> Seen;
    for (const FRZ_WorldDebugStatRow* Row : Rows)
    {
        if (!Row) continue;
        const FString Text = Row->FormatValue(Column);
        // Each distinct text is measured once, which saves work in columns with many equal values.
        // Texts that differ only in letter case count as the same.
        if (Seen.Contains(Text.ToLower())) continue;
        Seen.Add(Text.ToLower());
        // Measured in bold at the cell's size 10, because cells with a severity are drawn bold.
        // The 12 added covers the cell's side padding of 3 + 3 and leaves 6 to spare; raise it if
        // that padding grows.
        Width = FMath::Max(Width, UMM::MeasureText(Text, 10.0f, true).X + 12.0);
    }
    return float(std::ceil(Width));
}

// Draws nothing; it returns the measured column width.
float PaintWorldDebugStatCell(const FString& Label, FName Column, const TArray<const FRZ_WorldDebugStatRow*>& Rows)
{
    return MeasureWorldDebugStatColumn(Label, Column, Rows);
}

// Writes the slider's result back into Value; the caller compares before and after to notice a
// change. If the frame cannot be opened, Value is left as it was.
void DrawWorldDebugSliderRow(const FString& Label, double& Value, double Min, double Max)
{
    UMM::Padding(0.0f, 4.0f, 0.0f, 6.0f);
    if (!UMM::BeginRoundedBorder(FRZ_WorldDebugPalette::PopupFill, 4.0f, FLinearColor(0.34f, 0.43f, 0.52f, 0.22f), 1.0f)) return;
    UMM::PaddingUniform(10.0f);
    UMM::BeginVerticalBox();
    UMM::BeginHorizontalBox();
    UMM::Fill(1.0f);
    UMM::Padding(0.0f, 0.0f, 12.0f, 0.0f);
    UMM::Text(Label, 10.0f, FRZ_WorldDebugPalette::Text, true, false);
    // Printed before the slider below is read, so during a drag it shows the value the pass began
    // with.
    UMM::Text(FString::Printf(TEXT("%.2f"), Value), 10.0f, FRZ_WorldDebugPalette::Accent, false, false);
    UMM::End();
    UMM::Padding(0.0f, 8.0f, 0.0f, 0.0f);
    UMM::BeginSizeBox(-1.0f, 24.0f);
    // The label is part of the slider's key, so two sliders with the same label would ask for the
    // same one.
    Value = UMM::Slider(TEXT("slider:") + Label, Value, Min, Max);
    // Plain bars, lighter when hovered; an accent thumb 10 x 18; a bar 5 thick.
    UMM::SliderLook(FLinearColor(0.12f, 0.21f, 0.29f, 1.0f), FLinearColor(0.2f, 0.36f, 0.46f, 1.0f), FRZ_WorldDebugPalette::Accent, FVector2D(10.0, 18.0),
                    5.0f);
    UMM::End();
}

// Sort order for tables: more rows of the given severity come first, so 3 goes before 1, and equal
// counts are ordered by label, ignoring case. Two tables equal in both give false either way
// round, as a sort predicate requires.
bool CompareWorldDebugTablesByHealth(uint8 Level, const FRZ_WorldDebugStatGroup& A, const FRZ_WorldDebugStatGroup& B)
{
    const int32 CountA = A.CountRowsWithSeverity(Level);
    const int32 CountB = B.CountRowsWithSeverity(Level);
    if (CountA != CountB) return CountA > CountB;
    return A.Label.Compare(B.Label, ESearchCase::IgnoreCase) < 0;
}
