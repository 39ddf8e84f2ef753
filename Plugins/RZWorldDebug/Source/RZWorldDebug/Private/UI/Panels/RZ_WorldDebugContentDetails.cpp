// The inspector's generated-content section of a PCG component or a biome: who owns it, how its map box
// was found, what generated content it keeps and, for a component split into partition cells, the
// cells observed for its original, grouped by grid size.

#include "Layers/RZ_WorldDebugInspector.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "MM.h"
#include "MMWidget.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/WeakObjectPtr.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
const FLinearColor& ContentDetails_Accent = FRZ_WorldDebugPalette::Accent;

// The fact with that id as an info row, when the observation has it.
void ContentDetails_Fact(const FRZ_WorldDebugEntry& Entry, const TCHAR* Id, const TCHAR* Label)
{
    const FName Name(Id);
    for (const FRZ_WorldDebugFact& Fact : Entry.Facts)
    {
        // The first fact with the id wins. When none matches, no row is drawn, label included, so
        // callers can list every fact of interest without testing for it.
        if (Fact.Id != Name) continue;
        DrawWorldDebugInfoRow(Label, Fact.Value, Fact.Severity != ERZ_WorldDebugSeverity::Normal);
        return;
    }
}

void ContentDetails_Note(const TCHAR* Text, const TCHAR* Tooltip)
{
    DrawWorldDebugMutedText(Text, Tooltip);
}

// The cell each chooser shows, by the chooser's identity, for the session it was picked in: a pick stays
// chosen (and its inspect button reachable) until another pick or until the cell is no longer listed.
struct FContentDetails_Pick
{
    // Weak, so a remembered pick does not keep a finished session alive. It reads null once that
    // session is gone, so a later session cannot match it by chance of address.
    TWeakObjectPtr<URZ_WorldDebugSession> Session;
    FString Item;
};
TMap<FString, FContentDetails_Pick>& ContentDetails_Picks()
{
    // The panel is declared anew on each draw, so picks have to live outside it. The map is shared
    // by the whole process, which is why each pick also records its session.
    static TMap<FString, FContentDetails_Pick> Picks;
    return Picks;
}

FLinearColor ContentDetails_IdentityColor(const FString& Identity)
{
    // The preference is a fraction, clamped and then rounded to a byte: 0.5 gives 127.5, plus 0.5
    // is 128, and 1.0 gives 255. The clamp keeps the cast in range. The colour follows from a
    // checksum of the identity, so equal identities share a colour.
    const double Saturation = FMath::Clamp(GetWorldDebugPreferences().PCGGeneratedSaturation, 0.0, 1.0);
    return MakeWorldDebugHashColor(WorldDebugTextCrc32(Identity), static_cast<uint8>(std::floor(Saturation * 255.0 + 0.5)), 215);
}
}

// Draws the section and returns the key of the entry whose inspect button was pressed, or nothing.
// Entries that are neither biome nor component draw nothing. Biomes stop after the content rows;
// components go on to their partition cells. The caller is the one to change the selection.
std::optional<FString> DrawWorldDebugContentDetails(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry)
{
    const bool bBiome = Entry.Layer == ERZ_WorldDebugLayer::Biomes;
    // A PCG entry with a positive radius is not treated as a component and gets no section.
    const bool bComponent = Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius <= 0.0;
    if (!bBiome && !bComponent) return std::nullopt;
    const FRZ_WorldDebugPCGData& PCG = Entry.PCG;

    if (bComponent)
    {
        DrawWorldDebugSectionHeader(PCG.bPCGCell ? TEXT("Cell owner") : TEXT("Component owner"));
        ContentDetails_Fact(Entry, TEXT("pcg.component.actor"), TEXT("Actor"));
        ContentDetails_Fact(Entry, TEXT("pcg.component.actor.name"), TEXT("Object name"));
        ContentDetails_Fact(Entry, TEXT("pcg.component.actor.class"), TEXT("Class"));
        ContentDetails_Fact(Entry, TEXT("pcg.component.actor.level"), TEXT("Level"));
        DrawWorldDebugSectionHeader(TEXT("Map bounds"));
        ContentDetails_Fact(Entry, TEXT("pcg.bounds.source"), TEXT("Map box"));
        ContentDetails_Fact(Entry, TEXT("pcg.owner.position"), TEXT("Actor pivot (cm)"));
        if (PCG.bPCGBrushBounds)
        {
            ContentDetails_Fact(Entry, TEXT("pcg.brush.center"), TEXT("Brush center (cm)"));
            ContentDetails_Fact(Entry, TEXT("pcg.brush.size"), TEXT("Brush size (cm)"));
            ContentDetails_Note(TEXT("Brush only"),
                                TEXT("Brush world bounds projected to XY\nRotated/non-box brushes are approximated\nCombined PCG bounds available in details"));
        }
        else
        {
            DrawWorldDebugMutedText(TEXT("No brush observed"), FString());
        }
        if (PCG.bPCGCell)
        {
            DrawWorldDebugSectionHeader(TEXT("Original owner"));
            // An empty key means the cell's original was not resolved. The rows then fall back to
            // what the stored reference names, instead of facts observed on the original itself.
            const bool bUnresolved = PCG.PCGOriginal.IsEmpty();
            DrawWorldDebugInfoRow(TEXT("State"), bUnresolved ? TEXT("Unresolved") : TEXT("Observed"), bUnresolved);
            if (bUnresolved)
            {
                ContentDetails_Fact(Entry, TEXT("pcg.reference.actor"), TEXT("Referenced actor"));
                ContentDetails_Fact(Entry, TEXT("pcg.reference.level"), TEXT("Referenced level"));
                ContentDetails_Note(TEXT("Reference only"), TEXT("Name from stored path\nActor unresolved; current state unknown"));
            }
            else
            {
                ContentDetails_Fact(Entry, TEXT("pcg.original.actor"), TEXT("Actor"));
                ContentDetails_Fact(Entry, TEXT("pcg.original.actor.name"), TEXT("Object name"));
                ContentDetails_Fact(Entry, TEXT("pcg.original.actor.class"), TEXT("Class"));
                ContentDetails_Fact(Entry, TEXT("pcg.original.actor.level"), TEXT("Level"));
            }
        }
    }

    DrawWorldDebugSectionHeader(bBiome ? TEXT("PCG content in footprint") : TEXT("Retained content"));
    DrawWorldDebugInfoRow(TEXT("Association"), bBiome ? TEXT("Spatial overlap") : TEXT("Managed resources"));
    // A sampled entry with no content shows 0, whereas one not yet sampled says so, since an empty
    // list alone would not tell the two apart.
    DrawWorldDebugInfoRow(TEXT("Markers"), PCG.bPCGContentSampled ? FString::FromInt(PCG.PCGContent.Num()) : FString(TEXT("Unavailable / pending")));
    // Appears just when something was left out, and is highlighted because the marker count above
    // is then incomplete.
    if (PCG.PCGContentOmitted > 0) DrawWorldDebugInfoRow(TEXT("Markers omitted"), FString::FromInt(PCG.PCGContentOmitted), true);
    if (PCG.PCGContentUnresolved > 0) DrawWorldDebugInfoRow(TEXT("Selection unmapped"), FString::FromInt(PCG.PCGContentUnresolved));
    ContentDetails_Note(TEXT("Cyan diamonds: content"), TEXT("Hover for mesh, instance and owner\nPositions use live transforms or mesh centers"));
    ContentDetails_Fact(Entry, TEXT("pcg.content.budget.state"), TEXT("Content budget"));
    ContentDetails_Fact(Entry, TEXT("pcg.content.budget.markers"), TEXT("Marker allowance"));
    ContentDetails_Fact(Entry, TEXT("pcg.content.budget.transforms"), TEXT("Transform allowance"));
    ContentDetails_Fact(Entry, TEXT("pcg.content.budget.references"), TEXT("Reference allowance"));
    ContentDetails_Fact(Entry, TEXT("pcg.content.budget.totalMarkers"), TEXT("Combined marker cap"));
    ContentDetails_Note(TEXT("Bounded resource sample"), TEXT("Originals include captured mapped cells\nCurrent resources only"));
    if (bBiome)
    {
        ContentDetails_Note(TEXT("Overlap, not provenance"), TEXT("Resources within stamp XY footprint\nBiome ownership unknown\nCapture limits apply"));
        // A biome has no original component to group cells by, and this section offers it nothing
        // to inspect.
        return std::nullopt;
    }

    DrawWorldDebugSectionHeader(TEXT("Observed partition cells"));
    // Cells are matched by their original's key further down. With an empty key there is nothing
    // to match on, and cells whose own original is unresolved could be taken for its cells.
    if (PCG.PCGOriginal.IsEmpty())
    {
        ContentDetails_Note(TEXT("Original unavailable"), TEXT("Original component unavailable. Cell ownership cannot be established."));
        return std::nullopt;
    }
    std::optional<FString> Selected;
    DrawWorldDebugLabelRow(PCG.PCGOriginalLabel, TEXT("10"), ContentDetails_Accent);
    // Offered just when the original is another entry than the one shown and the session can find
    // it, so that the returned key leads somewhere.
    if (!RZWorldDebug::KeysEqual(Entry.Key, PCG.PCGOriginal) && Session.FindEntry(PCG.PCGOriginal))
    {
        if (DrawWorldDebugToggleButton(TEXT("Inspect original component"), TEXT("pcg-original:") + PCG.PCGOriginal)) Selected = PCG.PCGOriginal;
    }
    const FString& Profile = GetWorldDebugPreferences().PCGProfile;
    if (!Profile.IsEmpty()) DrawWorldDebugInfoRow(TEXT("Map profile filter"), Profile);
    // Entries dropped by the capture are missing from the cell counts below as well, so a number
    // above 0 here means those counts may be too low.
    DrawWorldDebugInfoRow(TEXT("PCG capture omissions"), FString::FromInt(Session.CurrentFrame.GetLayerOmissions(ERZ_WorldDebugLayer::PCG)));
    ContentDetails_Note(TEXT("Counts: captured cells"), TEXT("Captured cells, including profile-hidden cells\nTasks may overlap generated results"));

    // An ordered map, so the groups appear from the smallest grid size to the largest at each
    // draw, with the unknown size 0 first. The pointers lead into the current frame's entries,
    // which must not change while this function runs.
    std::map<uint32, TArray<const FRZ_WorldDebugEntry*>> BySize;
    for (const FRZ_WorldDebugEntry& Cell : Session.CurrentFrame.Entries)
    {
        // Cells without a position, or known by their partition bounds alone, do not count as
        // observed.
        if (!Cell.PCG.bPCGCell || !Cell.bHasPosition || Cell.PCG.bPCGPartitionBoundsOnly) continue;
        if (!RZWorldDebug::KeysEqual(Cell.PCG.PCGOriginal, PCG.PCGOriginal)) continue;
        BySize[Cell.PCG.PCGGridSize].Add(&Cell);
    }
    for (auto& [GridSize, Cells] : BySize)
    {
        // Sorting by key, ignoring case, makes the order independent of the capture's. The chooser
        // numbers its items by this order and a pick is remembered by its item text, so the same
        // cells must come out in the same places.
        std::stable_sort(Cells.GetData(), Cells.GetData() + Cells.Num(), [](const FRZ_WorldDebugEntry* A, const FRZ_WorldDebugEntry* B) {
            return A->Key.Compare(B->Key, ESearchCase::IgnoreCase) < 0;
        });
        int32 Generated = 0;
        int32 Retained = 0;
        int32 Outstanding = 0;
        for (const FRZ_WorldDebugEntry* Cell : Cells)
        {
            // Retained asks for a generated cell with at least one output or resource, so it
            // cannot exceed Generated. Outstanding is counted on its own and may overlap both. Of
            // 10 cells with 6 generated and 4 of those holding results, the rows read 4 not
            // generated, 6 generated and 4 retained.
            Generated += Cell->PCG.bPCGGenerated ? 1 : 0;
            Retained += Cell->PCG.bPCGGenerated && (Cell->PCG.PCGOutputs >= 1 || Cell->PCG.PCGResources >= 1) ? 1 : 0;
            Outstanding += Cell->State == ERZ_WorldDebugState::Generating ? 1 : 0;
        }
        // Grid size is in centimetres, so 25600 is shown as a 256 m grid. Cells[0] exists because
        // a group is created by adding its first cell.
        DrawWorldDebugLabelRow(GridSize == 0 ? FString(TEXT("Grid size unavailable"))
                                             : FString::Printf(TEXT("%.0f m grid / %d observed cells"), GridSize / 100.0, Cells.Num()),
                               TEXT("10"), ContentDetails_IdentityColor(Cells[0]->PCG.PCGIdentity));
        DrawWorldDebugInfoRow(TEXT("Not generated"), FString::FromInt(Cells.Num() - Generated));
        DrawWorldDebugInfoRow(TEXT("Generated"), FString::FromInt(Generated));
        DrawWorldDebugInfoRow(TEXT("Retained results"), FString::FromInt(Retained));
        DrawWorldDebugInfoRow(TEXT("Outstanding tasks"), FString::FromInt(Outstanding));
        // The cell chooser: its first item is the prompt; a picked cell offers its inspection.
        TArray<FString> Items = {TEXT("Inspect captured cell...")};
        for (int32 Index = 0; Index < Cells.Num(); ++Index)
        {
            const FRZ_WorldDebugEntry& Cell = *Cells[Index];
            // The prompt takes item 0, so item N stands for Cells[N - 1]. The leading number also
            // keeps the texts distinct when two cells share coordinates and state, which the
            // lookup by text below depends on.
            Items.Add(FString::Printf(TEXT("%d: %s / %s"), Index + 1,
                                      Cell.PCG.PCGCellCoordinates.IsEmpty() ? TEXT("Coordinates unavailable") : *Cell.PCG.PCGCellCoordinates,
                                      *DescribeWorldDebugEntryState(Cell)));
        }
        // Original and grid size together identify a chooser, so each size group keeps its own
        // pick.
        const FString ChooserKey = FString::Printf(TEXT("pcg-cells:%s:%u"), *PCG.PCGOriginal, GridSize);
        const FContentDetails_Pick* Kept = ContentDetails_Picks().Find(ChooserKey);
        // A remembered pick counts if it was made in this session and is still among the items;
        // otherwise the prompt is shown. Shown is a copy, so changing the map below cannot affect
        // it.
        const FString Shown = Kept && Kept->Session.Get() == &Session && Items.Contains(Kept->Item) ? Kept->Item : Items[0];
        const FString Picked = UMM::ComboBox(ChooserKey, Items, Shown);
        if (UMMWidget* Widget = UMM::GetCurrentWidget())
        {
            // The last declaration is the combo box just made, so the styling must follow it
            // before anything else is declared.
            if (const FMMDeclaration* Combo = Widget->GetLastDeclaration()) ApplyWorldDebugComboBoxStyle(Combo->Widget);
        }
        // 0 is the prompt and a negative index means the text was not found. Both count as no pick
        // and clear the remembered one.
        const int32 PickedIndex = Items.IndexOfByKey(Picked);
        if (PickedIndex > 0) ContentDetails_Picks().Add(ChooserKey, FContentDetails_Pick{&Session, Picked});
        else ContentDetails_Picks().Remove(ChooserKey);
        // No button for the cell already being inspected. Picking item 3 tests and offers
        // Cells[2].
        if (PickedIndex > 0 && !RZWorldDebug::KeysEqual(Cells[PickedIndex - 1]->Key, Entry.Key))
        {
            const FString& CellKey = Cells[PickedIndex - 1]->Key;
            if (DrawWorldDebugToggleButton(TEXT("Inspect cell"), TEXT("pcg-cell:") + CellKey)) Selected = CellKey;
        }
    }
    // Reached with an empty map when no cell in the frame passed the filters, in which case the
    // loop above has drawn nothing.
    if (BySize.empty())
    {
        ContentDetails_Note(TEXT("No observed cells"),
                            TEXT("No partition-cell components observed for this original in this capture. Standalone components are not subdivided into "
                                 "invented cells."));
    }
    ContentDetails_Note(TEXT("Queue unavailable"),
                        TEXT("Source-to-cell requests and the scheduler queue are unavailable. Circle overlap is not used to infer either."));
    return Selected;
}
