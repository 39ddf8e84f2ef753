// The legend's drawing through the immediate-mode kit; what it shows is built in RZ_WorldDebugLegend.cpp.

#include "HAL/PlatformTime.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_WorldDebugLegendMenusDrawing.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugLegend.h"
#include "UObject/WeakObjectPtr.h"

namespace LegendDraw = RZWorldDebugLegendMenus;

// Builds one hoverable row from the outside in: a border, a horizontal box, a 24 x 24 box with the
// glyph, then the label filling the remaining width. It answers the border, because
// UpdateWorldDebugLegendRowHover needs that widget to look up its drawn place and its declaration.
UWidget* DrawWorldDebugLegendRow(const FRZ_WorldDebugLegendItem& Row, int32 Index)
{
    UMM::Padding(0.0f, Row.RowPadding, 0.0f, Row.RowPadding);
    // Fill and outline both start clear; the hover step writes the tint into this border's
    // declaration afterwards.
    UPanelWidget* Border = UMM::BeginRoundedBorder(LegendDraw::Clear, 3.0f, LegendDraw::Clear, 0.0f);
    UMM::PaddingHV(3.0f, 1.0f);
    UMM::BeginHorizontalBox();
    FRZ_WorldDebugGlyphSettings Glyph;
    Glyph.Kind = static_cast<uint8>(Row.GlyphKind);
    Glyph.Color = Row.GlyphColor;
    // Layer, net kind and second colour are optional in the item; an unset one leaves the glyph
    // settings at their own default.
    if (Row.GlyphLayer.IsSet()) Glyph.Layer = Row.GlyphLayer.GetValue();
    if (Row.GlyphNetKind.IsSet()) Glyph.NetKind = Row.GlyphNetKind.GetValue();
    Glyph.Text = Row.GlyphText;
    if (Row.GlyphSecondColor.IsSet()) Glyph.SecondColor = Row.GlyphSecondColor.GetValue();
    UMM::BeginSizeBox(24.0f, 24.0f);
    // The index makes the key differ between rows of one drawing, such as "legend.glyph:3" for the
    // fourth item. The key follows the position in the list, not the content of the row.
    LegendDraw::DrawGlyph(FString::Printf("legend.glyph:%d", Index), Glyph, Row.Text, Row.Tooltip);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Fill(1.0f);
    DrawWorldDebugLabelRow(Row.Text, 10.0f, Row.TextColor, Row.Tooltip);
    UMM::End();
    return Border;
}

// Must run after the row was drawn in the same pass, since it edits the declaration that drawing
// made. The pointer test uses the rectangle from the last frame, so a row without a drawn place
// yet counts as not hovered.
void UpdateWorldDebugLegendRowHover(FRZ_WorldDebugLegendHoverContext& Context, UWidget* RowBorder, const FRZ_WorldDebugLegendItem& Row)
{
    UMMWidget* Active = UMMWidget::GetActive();
    const bool bHovered = LegendDraw::IsPointerOver(RowBorder);
    // Without an active widget or a declaration the tint is skipped, but the highlight below is
    // still updated.
    if (FMMDeclaration* Declaration = Active ? Active->FindDeclarationMutable(RowBorder) : nullptr)
    {
        Declaration->BrushColor = GetWorldDebugLegendRowTint(bHovered);
    }
    if (Context.bTraceHover && Context.Session && bHovered)
    {
        const TArray<const FMMDeclaration*> Path = LegendDraw::PointerPath();
        bool bPathHover = false;
        // Answers the hover question a second way, through the path of widgets under the pointer,
        // so the trace can show both results side by side.
        for (const FMMDeclaration* Step : Path) bPathHover = bPathHover || Step->Widget == RowBorder;
        TraceWorldDebugLegendRow(*Context.Session, Row, Path.IsEmpty() ? FString() : Path.Last()->Identity, bPathHover, bHovered);
    }
    // Called for rows the pointer is not over as well, with the flag telling them apart.
    UpdateWorldDebugLegendHighlight(Context, Row, bHovered);
}

void DrawWorldDebugLegend(URZ_WorldDebugSession& Session)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Legend");
    // The only state the legend keeps between frames.
    static std::optional<double> LastTrace;
    // A new context for each drawing, so no highlight is carried over from the previous one.
    FRZ_WorldDebugLegendHoverContext Context;
    Context.Session = &Session;
    // Decided once before the loop, so all rows of this drawing share the same answer.
    Context.bTraceHover = TakeWorldDebugLegendTrace(FPlatformTime::Seconds(), LastTrace);

    // The walk over the frame's observations is kept while the frame stays (the session's revision
    // rises with every new frame): a frame of tens of thousands of them would cost a walk per section
    // every frame.
    struct FFrameScanCache
    {
        // Weak, so the cache does not keep a session alive, and a destroyed session reads as null
        // instead of matching a new object at the same address.
        TWeakObjectPtr<const URZ_WorldDebugSession> Session;
        uint64 Revision = 0;
        // Only compared, never read through, so it may outlive the array it pointed to.
        const FRZ_WorldDebugEntry* Entries = nullptr;
        // No array has -1 elements, so the first drawing cannot match.
        int32 Count = -1;
        double CapturedAt = 0.0;
        FRZ_WorldDebugLegendFrameScan Scan;
    };
    static FFrameScanCache Cache;
    const FRZ_WorldDebugFrame& Frame = Session.CurrentFrame;
    // Any one difference causes a new scan. Code that edits entries in place must raise Revision,
    // as pointer, count and time can all stay equal. There is one cache for all sessions, so
    // drawing two in turn scans each time.
    if (Cache.Session.Get() != &Session || Cache.Revision != Session.Revision || Cache.Entries != Frame.Entries.GetData()
        || Cache.Count != Frame.Entries.Num() || Cache.CapturedAt != Frame.CapturedAt)
    {
        Cache.Session = &Session;
        Cache.Revision = Session.Revision;
        Cache.Entries = Frame.Entries.GetData();
        Cache.Count = Frame.Entries.Num();
        Cache.CapturedAt = Frame.CapturedAt;
        Cache.Scan = ScanWorldDebugLegendFrame(Frame);
    }
    // Built anew on each call even when the scan is reused, so changed preferences show without
    // waiting for a new frame.
    const TArray<FRZ_WorldDebugLegendItem> Items = BuildWorldDebugLegend(Session, GetWorldDebugPreferences(), Cache.Scan);
    for (int32 Index = 0; Index < Items.Num(); ++Index)
    {
        const FRZ_WorldDebugLegendItem& Item = Items[Index];
        switch (Item.Kind)
        {
        case ERZ_WorldDebugLegendItemKind::Note:
            DrawWorldDebugMutedText(Item.Text, Item.Tooltip);
            break;
        case ERZ_WorldDebugLegendItemKind::SectionHeader:
            DrawWorldDebugSectionHeader(Item.Text);
            break;
        case ERZ_WorldDebugLegendItemKind::LabelRow:
            DrawWorldDebugLabelRow(Item.Text, Item.FontSize, Item.TextColor, Item.Tooltip);
            break;
        case ERZ_WorldDebugLegendItemKind::InfoRow:
            DrawWorldDebugInfoRow(Item.Text, Item.Value);
            break;
        case ERZ_WorldDebugLegendItemKind::Row:
            // The row is drawn first, as the argument, and the border it answers goes straight
            // into the hover step. The other kinds take no part in hovering.
            UpdateWorldDebugLegendRowHover(Context, DrawWorldDebugLegendRow(Item, Index), Item);
            break;
        }
    }
    // Published after the loop, when every row has had its say, and also when there were no items.
    PublishWorldDebugLegendHighlight(Session, Context.Highlight);
}
