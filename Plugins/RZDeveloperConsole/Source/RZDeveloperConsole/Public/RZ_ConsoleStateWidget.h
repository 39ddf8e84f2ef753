#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleStateSampler.h"
#include "Templates/Function.h"

#include <memory>

class URZ_ConsoleSubsystem;

// One row of the state summary: its rich text (styles "Scope", "Namespace", "Name", "ProjectName",
// "Value", "Unavailable", "Status"), its plain tooltip and the background it is drawn on.
struct FRZ_ConsoleStateRow
{
    FString Text;
    FString Tooltip;
    FLinearColor Background = FLinearColor(0.009f, 0.013f, 0.02f, 0.85f);
};

// A run of rich text in one style ("<Style>text</>"; text outside tags has no style).
struct FRZ_ConsoleRichRun
{
    FString Style;
    FString Text;
};

// A piece of a wrapped rich text: a run's text, or the part of it on one line, at X on that line.
struct FRZ_ConsoleRichPiece
{
    FString Style;
    FString Text;
    float X = 0.0f;
    int32 Line = 0;
};

namespace RZ_Console
{
// The text of a state id before its last dot; empty without a dot.
FString GetStateNamespace(const FString& Id);
// Positions of the entries in the order the summary shows them: by namespace, then label (both
// ignoring case), local before server, then as listed.
TArray<int32> SortStateEntries(const TArray<FRZ_ConsoleStateEntry>& Entries);
FString BuildStateRowText(const FRZ_ConsoleStateEntry& Entry);
FString BuildStateRowTooltip(const FRZ_ConsoleStateEntry& Entry);
FString BuildStateStatusRowText(const FString& Status);
// The runs of a rich text with its escapes undone; an unclosed or malformed tag is plain text.
TArray<FRZ_ConsoleRichRun> ParseRichText(const FString& Text);
// The runs laid out on lines no wider than WrapWidth (Measure: a text's width): a line breaks after
// the spaces that follow a word; a word wider than a whole line breaks between characters. Pieces
// in order; the lines are the last piece's Line + 1.
TArray<FRZ_ConsoleRichPiece> WrapRichText(const TArray<FRZ_ConsoleRichRun>& Runs, float WrapWidth, TFunctionRef<float(const FString&)> Measure);
// The colour of a style of the state summary's text style set (the base colour for any other).
FLinearColor GetStateStyleColor(const FString& Style);
}

// The state summary's widget: the rows of a console's non-default states (sorted) and its status,
// laid out again only when the summary's revision, the width, the maximum height or the scale
// changed. Rows whose text and tooltip did not change are kept across layouts (a width change
// drops them all). The drawing kit measures the rows (Measure: their desired height at a wrap
// width and scale). Game thread only.
class FRZ_ConsoleStateWidget
{
public:
    using FMeasure = TFunction<float(const TArray<std::shared_ptr<FRZ_ConsoleStateRow>>& Rows, float WrapWidth, float Scale)>;

    // The height the widget takes (0 when hidden: no console, the summary off, or nothing to show).
    float UpdateSummary(const URZ_ConsoleSubsystem* Console, float Width, float MaximumHeight, float LayoutScale, const FMeasure& Measure);
    // The widget's drawing resources go: the next update lays out again with new rows.
    void Release();

    const TArray<std::shared_ptr<FRZ_ConsoleStateRow>>& GetRows() const { return Rows; }
    bool IsVisible() const { return bVisible; }
    bool ShowsScrollBar() const { return bScrollBar; }
    float GetContentWidth() const { return CachedWidth.Get(0.0f); }
    float GetHeight() const { return LastHeight; }
    // How many layouts ran and how many rows were made (not reused) by them.
    int32 GetLayoutCount() const { return LayoutCount; }
    int32 GetRowsBuilt() const { return RowsBuilt; }
    // Set when the scroll position goes back to the top (the layout's content fits); cleared by the reader.
    bool TakeScrollToTop();

    static constexpr float RowMarginX = 6.0f;
    static constexpr float RowMarginY = 3.0f;
    static constexpr float RowSpacingX = 4.0f;
    static constexpr float RowSpacingY = 3.0f;

private:
    void Layout(const URZ_ConsoleSubsystem& Console, float ContentWidth, float MaxHeight, float Scale, const FMeasure& Measure);
    void AddRow(const FString& Text, const FString& Tooltip, TMap<FString, std::shared_ptr<FRZ_ConsoleStateRow>>& Used);
    void Recolour(float Opacity);

    TMap<FString, std::shared_ptr<FRZ_ConsoleStateRow>> RowCache;
    TArray<std::shared_ptr<FRZ_ConsoleStateRow>> Rows;
    TOptional<float> CachedOpacity;
    TOptional<int32> CachedRevision;
    TOptional<float> CachedWidth;
    TOptional<float> CachedMaxHeight;
    TOptional<float> CachedScale;
    float LastHeight = 0.0f;
    bool bVisible = false;
    bool bScrollBar = false;
    bool bScrollToTop = false;
    int32 LayoutCount = 0;
    int32 RowsBuilt = 0;
};
