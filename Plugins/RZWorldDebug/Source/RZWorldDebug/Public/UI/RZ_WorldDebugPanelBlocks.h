#pragma once

// The building blocks every panel of the debugger window draws with: the palette, label, info and
// header rows with their compact texts and rich tool tips, value tones, the inspector's property
// filter, buttons, keyed widgets, tool-tip content, capture issues, statistics rows and their column
// widths, and the labelled slider row. They are free functions called inside a drawing pass of the
// immediate-mode kit (VuduVI): they declare widgets through it, and outside a pass they declare
// nothing. Game thread only.

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Layout/Margin.h"
#include "Math/Color.h"
#include "Styling/SlateTypes.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "Widgets/SWidget.h"

class UButton;
class UClass;
class UWidget;
struct FRZ_WorldDebugStatGroup;
struct FRZ_WorldDebugStatRow;

// The debugger's fixed colours (linear RGBA).
struct FRZ_WorldDebugPalette
{
    // Section headers, highlighted button labels, numeric suffixes, hover and focus outlines.
    static const FLinearColor Accent;
    // Button labels, plain tool-tip lines, primary text.
    static const FLinearColor Text;
    // Row labels, secondary text.
    static const FLinearColor Muted;
    // Capture-issue reasons, source paths, finding messages.
    static const FLinearColor Secondary;
    static const FLinearColor BadgeText;
    // Button, badge and text-box background; the window background.
    static const FLinearColor DarkFill;
    // Background of small popups and panels.
    static const FLinearColor PopupFill;
    static const FLinearColor White;
    static const FLinearColor TooltipFill;
    static const FLinearColor TooltipOutline;
};

// How a value text is coloured.
enum class ERZ_WorldDebugValueTone : uint8
{
    // Nothing known or not measured.
    Missing = 0,
    // Off, false, zero, absent.
    Inactive = 1,
    // Non-zero numbers, coordinates, other values.
    Number = 2,
    // Object paths and acknowledged channels.
    Reference = 3,
    // True, present, loaded, running.
    Positive = 4,
    // Pending, blocked, in progress; facts of severity Warning.
    Warning = 5,
    // Failed, error, invalid; facts of severity Error.
    Error = 6,
    // Plain words.
    Text = 7,
};

// The colour of a value tone (alpha 1); any value from 7 on is the primary text colour.
FLinearColor GetWorldDebugValueToneColor(uint8 Tone);

// The short form of a long display text: a whole-text table (letter case ignored) first, then "Unset"
// for an empty text, an object path's last segment, the part before " since ", and a few phrase
// replacements.
FString AbbreviateWorldDebugText(const FString& Text);
// The compact form of a fact's label or value (the same rules), shown in compact rows; the full text
// stays in the tool tip.
FString DescribeWorldDebugFact(const FString& Label);

// The tone of a value; Hint 2 (error) and 1 (warning) decide at once. Facts pass their severity.
ERZ_WorldDebugValueTone ClassifyWorldDebugValue(const FString& Value, uint8 Hint);

// The inspector's property filter while a panel draws: rows whose label and value both lack Text
// (letter case ignored) are hidden and counted. Installing a scope makes it the active one until it
// ends, when the one before it is active again.
class FRZ_WorldDebugPropertyFilterScope
{
public:
    FRZ_WorldDebugPropertyFilterScope(const FString& InText, int32* InHiddenCount);
    ~FRZ_WorldDebugPropertyFilterScope();
    FRZ_WorldDebugPropertyFilterScope(const FRZ_WorldDebugPropertyFilterScope&) = delete;
    FRZ_WorldDebugPropertyFilterScope& operator=(const FRZ_WorldDebugPropertyFilterScope&) = delete;

    static const FRZ_WorldDebugPropertyFilterScope* GetActive();

    const FRZ_WorldDebugPropertyFilterScope* Previous = nullptr;
    FString Text;
    int32* HiddenCount = nullptr;
};

// True when a row of that label and value is drawn under the active filter (always while tool-tip
// content is drawn); a hidden row is counted.
bool PassesWorldDebugPropertyFilter(const FString& Label, const FString& Value);

// Set while tool-tip content is drawn (by the kit's rich tips here, or by a native SEmmsTooltip): rows
// show full texts, every row passes the filter and no nested tool tips are attached.
// SetDrawingWorldDebugTooltip answers the value it replaced.
bool IsDrawingWorldDebugTooltip();
bool SetDrawingWorldDebugTooltip(bool bDrawing);
class FRZ_WorldDebugTooltipDrawingScope
{
public:
    FRZ_WorldDebugTooltipDrawingScope() : bPrevious(SetDrawingWorldDebugTooltip(true)) {}
    ~FRZ_WorldDebugTooltipDrawingScope() { SetDrawingWorldDebugTooltip(bPrevious); }
    FRZ_WorldDebugTooltipDrawingScope(const FRZ_WorldDebugTooltipDrawingScope&) = delete;
    FRZ_WorldDebugTooltipDrawingScope& operator=(const FRZ_WorldDebugTooltipDrawingScope&) = delete;

private:
    bool bPrevious;
};

// One text with a rich tool tip: the compact form of Text (the full text inside tool-tip content),
// clipped, wrapping per character; the tip's heading is TooltipHeading or the compact text, its body
// TooltipBody or Text.
void DrawWorldDebugLabelRow(const FString& Text, float FontSize, const FLinearColor& Color, const FString& TooltipBody = FString(), bool bBold = false,
                            const FString& TooltipHeading = FString());
// The earlier form the capture providers call: Style "title" is a bold 10 title, a number is the
// font size, anything else 10.
void DrawWorldDebugLabelRow(const FString& Text, const FString& Style, FLinearColor Color);
// A label (muted, 0.43 of the row) and its value coloured by its tone (0.57); Hint 0 none, 1 warning,
// 2 error. Hidden by the property filter when neither matches.
void DrawWorldDebugInfoRow(const FString& Label, const FString& Value, uint8 Hint = 0);
// An upper-case accent title with room above it.
void DrawWorldDebugSectionHeader(const FString& Title);
// One line of secondary text; Tooltip, when given, is its tip's body.
void DrawWorldDebugMutedText(const FString& Text, const FString& Tooltip = FString());
// The earlier form of a link button, for the providers' sections: true when clicked since the
// previous frame (or reported pressed to the inspector rows record).
bool DrawWorldDebugToggleButton(const FString& Label, const FString& Id);

// A debugger button known by Key (else Label), with an optional badge; bSplitNumericSuffix shows a
// trailing "_12_3" under the name. True when clicked since the previous frame.
bool DrawWorldDebugButton(const FString& Label, const FString& Badge, const FString& Key, bool bHighlighted, bool bSplitNumericSuffix,
                          UButton** OutButton = nullptr);
// A button to a related observation: Id is its identity, the name's numeric suffix shown apart.
bool DrawWorldDebugLinkButton(const FString& Label, const FString& Id);
// The debugger's button look: rounded dark fills, accent outlines when highlighted, hovered or pressed.
FButtonStyle MakeWorldDebugButtonStyle(bool bHighlighted);
// The rows of the debugger's drop-down lists: solid fills (the members of the engine's table-row
// style the debugger sets) and the text colours.
struct FRZ_WorldDebugComboRowStyle
{
    FLinearColor ActiveHoveredBrush;
    FLinearColor InactiveHoveredBrush;
    FLinearColor ActiveBrush;
    FLinearColor InactiveBrush;
    FLinearColor EvenRowBackgroundBrush;
    FLinearColor OddRowBackgroundBrush;
    FLinearColor EvenRowBackgroundHoveredBrush;
    FLinearColor OddRowBackgroundHoveredBrush;
    FLinearColor TextColor;
    FLinearColor SelectedTextColor;
    bool operator==(const FRZ_WorldDebugComboRowStyle& Other) const = default;
};
FRZ_WorldDebugComboRowStyle MakeWorldDebugComboRowStyle();
// The debugger's combo-button style: a copy of the engine's "ComboButton" style whose button is the
// debugger's (without padding), its menu on a rounded dark box with a faint outline, the content
// padded 8 x 4 and the arrow 8 from it.
FComboButtonStyle MakeWorldDebugComboButtonStyle();
// Gives a drop-down declared in this pass the debugger's look: the combo-button style, rows of
// MakeWorldDebugComboRowStyle, menu rows padded 8 x 5, content padded 8 x 4. Built once.
void ApplyWorldDebugComboBoxStyle(UWidget* ComboBox);

// Splits a trailing run of "_<number>" parts off a name: "Cell_12_3" gives "Cell" and "_12_3".
void SplitWorldDebugNumericSuffix(const FString& Label, FString& OutBase, FString& OutSuffix);

// A widget of WidgetClass placed in the current panel with an identity from Key that holds from
// frame to frame; null when the class is not a widget class or no drawing pass runs.
UWidget* PlaceKeyedWorldDebugWidget(UClass* WidgetClass, const FString& Key);

// The content of a rich tool tip: the heading as a section header, then each body line not equal
// to the heading, "label: value" lines as info rows.
void DrawWorldDebugTooltipContent(const FString& Heading, const FString& Body);
const FName& GetTooltipContentTypeName();
bool IsWorldDebugTooltipContent(FName TypeName);
// What a widget's rich tool tip shows, kept on its Slate widget (metadata type "FTooltipContent") so
// the tip is made again only when the texts change.
class FTooltipContent : public ISlateMetaData
{
public:
    FTooltipContent(FString InTitle, FString InBody) : Title(MoveTemp(InTitle)), Body(MoveTemp(InBody)) {}
    static FName GetTypeId() { return GetTooltipContentTypeName(); }

    FString Title;
    FString Body;
};
// Gives the widget the rich tool tip of Heading and Body, 360 wide, on its Slate widget (a new
// SEmmsTooltip only when the texts changed, letter case ignored) and, when it was declared in this
// pass, in the kit's record; nothing while tool-tip content is drawn.
void SetWorldDebugTooltip(UWidget* Widget, const FString& Heading, const FString& Body);
// The kit's rich tool tip of the widget declared last: Content drawn inside a column of WrapWidth
// while the tool-tip flag is raised.
void AttachWorldDebugTooltip(const FString& PlainText, TFunction<void()> Content, float WrapWidth);

// What is known of a statistics table's capture: its title and completeness, or per capture state
// (only StateFilter's when not 0) its issues with their sources. A null table: "Waiting for capture".
void DrawWorldDebugCaptureIssues(const FRZ_WorldDebugStatGroup* Group, uint8 StateFilter);
// The state colour of a capture-issue block.
FLinearColor GetWorldDebugCaptureStateColor(uint8 State);

// One statistics row: health icon, label, then a cell per visible column in the given widths (no
// override without one), tinted and bold where a finding cites the column.
void DrawWorldDebugStatRow(const FRZ_WorldDebugStatRow& Row, const TArray<FName>& VisibleColumns, const TMap<FName, float>& Widths);
void DrawWorldDebugStatRowStatus(const FRZ_WorldDebugStatRow& Row, const TArray<FName>& VisibleColumns, const TMap<FName, float>& Widths);
// The width a column needs: its label (regular, size 8) plus 16, or its widest distinct value text
// (bold, size 10) plus 12, rounded up. Draws nothing.
float MeasureWorldDebugStatColumn(const FString& Label, FName Column, const TArray<const FRZ_WorldDebugStatRow*>& Rows);
float PaintWorldDebugStatCell(const FString& Label, FName Column, const TArray<const FRZ_WorldDebugStatRow*>& Rows);

// A bordered row with the label and the value as "%.2f" above a slider from Min to Max; Value takes
// what the user dragged it to.
void DrawWorldDebugSliderRow(const FString& Label, double& Value, double Min, double Max);

// True when table A goes before table B among the tables listed for a health level: more rows of
// that level first, then by label ignoring case.
bool CompareWorldDebugTablesByHealth(uint8 Level, const FRZ_WorldDebugStatGroup& A, const FRZ_WorldDebugStatGroup& B);

// The first record whose Key equals Key ignoring case (two empty keys are equal), or null.
template <typename TRecord>
TRecord* FindByStringKey(TArray<TRecord>& Records, const FString& Key)
{
    for (TRecord& Record : Records)
    {
        if (Record.Key.Equals(Key, ESearchCase::IgnoreCase)) return &Record;
    }
    return nullptr;
}
template <typename TRecord>
const TRecord* FindByStringKey(const TArray<TRecord>& Records, const FString& Key)
{
    return FindByStringKey(const_cast<TArray<TRecord>&>(Records), Key);
}
