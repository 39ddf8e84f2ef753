#pragma once

// The legend panel: what the map's symbols mean for the visible layers, and the map's spotlight.
// Each frame the legend is built afresh from the view state and the session's frame as a list of
// items (notes, section titles, symbol rows, label and info lines); a symbol row carries the test
// that decides which observations it stands for. While the pointer rests on a row, the keys of the
// observations its test accepts become the session's legend highlight; in the first frame in which
// no row is hovered the highlight is unset again. Game thread only.

#include "Containers/Array.h"
#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Templates/Function.h"

#include <optional>

class URZ_WorldDebugSession;
class URZ_WorldDebugViewState;
class UWidget;

// Colours the legend and the map share: a hue from a hash of a text.
// Text CRC, saturation 180, value 230.
FLinearColor GetWorldDebugNameColor(const FString& Text);
// The case-insensitive key hash, saturation 145, value 255.
FLinearColor GetWorldDebugKeyColor(const FString& Key);
// Text CRC, saturation 95, value 210.
FLinearColor GetWorldDebugPopulationTypeColor(const FString& Type);
// Text CRC, saturation floor(clamp(Saturation, 0, 1) x 255 + 0.5), value 215.
FLinearColor MakeWorldDebugPCGIdentityColor(const FString& Identity, double Saturation);
// MakeWorldDebugPCGIdentityColor with the view state's PCGGeneratedSaturation.
FLinearColor GetWorldDebugPCGIdentityColor(const FString& Identity);

// A replicated actor whose presence on the selected client cannot be told: the client did not report
// it, and the server shows no channel state that explains it for that client.
bool IsWorldDebugPresenceUnknown(const URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry);

enum class ERZ_WorldDebugLegendItemKind : uint8
{
    // A muted note (text, tooltip).
    Note,
    SectionHeader,
    // A symbol row: glyph, label, tooltip and the observations it spotlights.
    Row,
    // A line of text in a colour, with an optional tooltip.
    LabelRow,
    // A label and its value.
    InfoRow,
};

struct FRZ_WorldDebugLegendItem
{
    ERZ_WorldDebugLegendItemKind Kind = ERZ_WorldDebugLegendItemKind::Note;
    // The label, note, title or info label.
    FString Text;
    // Info rows: the value.
    FString Value;
    // Lines separated by "\n"; the row's label is its title.
    FString Tooltip;
    // Label rows and the label of a symbol row.
    FLinearColor TextColor = FLinearColor(0.75f, 0.83f, 0.9f, 1.0f);
    float FontSize = 10.0f;

    // Symbol rows: the glyph and its settings.
    int32 GlyphKind = 0;
    FLinearColor GlyphColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    TOptional<ERZ_WorldDebugLayer> GlyphLayer;
    TOptional<ERZ_WorldDebugNetKind> GlyphNetKind;
    FString GlyphText;
    TOptional<FLinearColor> GlyphSecondColor;
    // The row's outer padding above and below (the visible systems are spaced a little wider).
    float RowPadding = 2.0f;
    // Which observations the row stands for.
    TFunction<bool(const FRZ_WorldDebugEntry&)> Predicate;
};

// What the legend's sections read from the frame's observations, gathered in one walk over them:
// the distinct location distances (ascending); the first observation of each PCG identity (case
// ignored; with a position and not partition bounds only), by identity without regard to case; the
// distinct population types and biome labels (case ignored, first spelling kept, sorted without
// regard to case); the kinds of the replicated actors.
struct FRZ_WorldDebugLegendFrameScan
{
    struct FPCGIdentity
    {
        FString Identity;
        FString Profile;
        ERZ_WorldDebugPCGScope Scope = ERZ_WorldDebugPCGScope::Unknown;
    };
    TArray<int32> LocationDistances;
    TArray<FPCGIdentity> PCGIdentities;
    TArray<FString> PopulationTypes;
    TArray<FString> BiomeLabels;
    bool NetKinds[static_cast<int32>(ERZ_WorldDebugNetKind::Count)] = {};
};
FRZ_WorldDebugLegendFrameScan ScanWorldDebugLegendFrame(const FRZ_WorldDebugFrame& Frame);

// The whole legend for this frame, in drawing order. The rows' tests read the session; the list is
// used within the frame it was built for. The second form takes the walk of the session's current
// frame already made (the panel keeps it while the frame stays).
TArray<FRZ_WorldDebugLegendItem> BuildWorldDebugLegend(const URZ_WorldDebugSession& Session, const URZ_WorldDebugViewState& View);
TArray<FRZ_WorldDebugLegendItem> BuildWorldDebugLegend(const URZ_WorldDebugSession& Session, const URZ_WorldDebugViewState& View,
                                                       const FRZ_WorldDebugLegendFrameScan& Scan);

// The keys of the frame's observations that the row's test accepts, in frame order.
TArray<FString> CollectWorldDebugLegendMatches(const URZ_WorldDebugSession& Session, const FRZ_WorldDebugLegendItem& Row);

// What one draw of the legend gathers from its rows.
struct FRZ_WorldDebugLegendHoverContext
{
    URZ_WorldDebugSession* Session = nullptr;
    // Hover tracing is due in this draw.
    bool bTraceHover = false;
    // Unset until a hovered row fills it; the last hovered row of a draw decides it.
    TOptional<TArray<FString>> Highlight;
};

// The background of a row: the accent at alpha 0.1 while hovered, transparent otherwise.
FLinearColor GetWorldDebugLegendRowTint(bool bHovered);
// A hovered row sets the context's highlight to the keys its test accepts (possibly none).
void UpdateWorldDebugLegendHighlight(FRZ_WorldDebugLegendHoverContext& Context, const FRZ_WorldDebugLegendItem& Row, bool bHovered);
// The draw's highlight becomes the session's (unset when no row was hovered); LegendRevision rises
// only when it differs from the session's.
void PublishWorldDebugLegendHighlight(URZ_WorldDebugSession& Session, const TOptional<TArray<FString>>& Highlight);

// Hover tracing ("tw.WorldDebug.TraceLegendHover" not 0): at most one traced draw a second. True when
// this draw traces; it then becomes LastTrace (monotonic seconds).
bool TakeWorldDebugLegendTrace(double Now, std::optional<double>& LastTrace);
// The trace line of the row under the cursor on LogRZWorldDebugLegend: the first matching
// observation's label, the number of matches, whether the widget path under the cursor holds the
// row (bPathHover), whether the row counts as hovered, and the path's last widget (Leaf; empty:
// "No hit path").
void TraceWorldDebugLegendRow(const URZ_WorldDebugSession& Session, const FRZ_WorldDebugLegendItem& Row, const FString& Leaf, bool bPathHover,
                              bool bHovered);

// Drawing, inside an immediate-mode pass (the window's legend panel calls it once a frame): the notes,
// the sections of the visible layers, the hover tint and trace of each row, then the highlight.
void DrawWorldDebugLegend(URZ_WorldDebugSession& Session);
// One symbol row: its glyph and its label in a rounded border; answers the border. Index tells the
// row's place in the legend apart from others of the same label.
UWidget* DrawWorldDebugLegendRow(const FRZ_WorldDebugLegendItem& Row, int32 Index);
// Right after a row: tints its border while the pointer rests on it, traces it when due and lets it
// decide the draw's highlight.
void UpdateWorldDebugLegendRowHover(FRZ_WorldDebugLegendHoverContext& Context, UWidget* RowBorder, const FRZ_WorldDebugLegendItem& Row);
