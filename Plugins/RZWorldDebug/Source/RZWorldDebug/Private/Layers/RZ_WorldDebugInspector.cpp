/*
 * Lets layers extend the inspector through registered adapters, which draw sections, react to an
 * inspected entry, word its position and judge whether two observations are related. The free
 * functions walk the adapters in the registry's sorted order and merge their answers by different
 * rules: the last selection wins, the first position fact wins, and a single refusal makes two
 * observations unrelated. The rest builds the adapters and registers them while the program loads.
 * An adapter is asked about entries of any layer, so the callbacks test for themselves whether an
 * entry concerns them.
 */
#include "Layers/RZ_WorldDebugInspector.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugPersistence.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugInspectorPanel.h"

#include <cmath>


// World units are centimetres and the text is in metres: X 12340 reads "X 123.4". An entry without
// a position gets a text instead of a misleading zero.
FRZ_WorldDebugFact MakeWorldDebugPositionFact(const FRZ_WorldDebugEntry& Entry, const FString& Label, bool bTwoDimensional)
{
    if (!Entry.bHasPosition) return FRZ_WorldDebugFact(Label, TEXT("No world position"));
    const FVector M = Entry.Position * 0.01;
    return FRZ_WorldDebugFact(Label, bTwoDimensional ? FString::Printf(TEXT("X %.1f, Y %.1f"), M.X, M.Y)
                                                     : FString::Printf(TEXT("X %.1f, Y %.1f, Z %.1f"), M.X, M.Y, M.Z));
}

// The registry is built on the first call, so registrations that run during static initialization
// find it ready whatever their order.
TRZ_WorldDebugRegistry<FRZ_WorldDebugInspectorAdapter>& GetWorldDebugInspectorAdapterRegistry()
{
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugInspectorAdapter> Registry;
    return Registry;
}

// Draws one section and returns the key the user picked in it, or nothing. Adapters without a
// callable for this section are passed over.
std::optional<FString> GetWorldDebugInspectorSectionText(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry, uint8 Section)
{
    std::optional<FString> Text;
    for (const FRZ_WorldDebugInspectorAdapter& Adapter : GetWorldDebugInspectorAdapterRegistry().GetSorted())
    {
        const FRZ_WorldDebugInspectorAdapter::FSection* Callable = Adapter.Sections.Find(Section);
        if (!Callable || !*Callable) continue;
        // The loop goes on after a pick, since the callables also draw and stopping would drop the
        // later adapters' rows. If two of them return a key, the later one wins.
        if (std::optional<FString> Result = (*Callable)(Session, Entry)) Text = MoveTemp(Result);
    }
    return Text;
}

void NotifyWorldDebugInspectorAdapters(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry)
{
    for (const FRZ_WorldDebugInspectorAdapter& Adapter : GetWorldDebugInspectorAdapterRegistry().GetSorted())
    {
        if (Adapter.OnInspect) Adapter.OnInspect(Session, Entry);
    }
}

// Takes no entry, so it suits output that belongs to the session and not to the selection, such as
// the client report.
void NotifyWorldDebugInspectorAdaptersForSession(URZ_WorldDebugSession& Session)
{
    for (const FRZ_WorldDebugInspectorAdapter& Adapter : GetWorldDebugInspectorAdapterRegistry().GetSorted())
    {
        if (Adapter.OnInspectorEnd) Adapter.OnInspectorEnd(Session);
    }
}

// Stops at the first adapter that answers, so the registration order decides between two that
// could. The general metre text is the fallback.
FRZ_WorldDebugFact GetWorldDebugEntryPositionFact(const FRZ_WorldDebugEntry& Entry)
{
    for (const FRZ_WorldDebugInspectorAdapter& Adapter : GetWorldDebugInspectorAdapterRegistry().GetSorted())
    {
        if (!Adapter.GetPositionFact) continue;
        if (std::optional<FRZ_WorldDebugFact> Fact = Adapter.GetPositionFact(Entry)) return MoveTemp(*Fact);
    }
    return MakeWorldDebugPositionFact(Entry, TEXT("Position (m)"), false);
}

// Adapters can only refuse; without a refusal the two count as related. Entry and Other are not
// interchangeable, since the PCG and Streaming rules look at different fields of each.
bool IsRelatedWorldDebugObservation(const FRZ_WorldDebugEntry& Entry, const FRZ_WorldDebugEntry& Other)
{
    for (const FRZ_WorldDebugInspectorAdapter& Adapter : GetWorldDebugInspectorAdapterRegistry().GetSorted())
    {
        if (Adapter.IsRelated && !Adapter.IsRelated(Entry, Other)) return false;
    }
    return true;
}

namespace
{
// In the PCG layer a positive radius marks a generation source; zero or less means an area with
// bounds.
bool IsPCGGenerationSource(const FRZ_WorldDebugEntry& Entry)
{
    return Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius > 0.0;
}

FRZ_WorldDebugInspectorAdapter LocationsAdapter()
{
    FRZ_WorldDebugInspectorAdapter Adapter;
    // Section 0: tells how the entry relates to the location it was reached from, and offers the
    // way back.
    Adapter.Sections.Add(0, [](URZ_WorldDebugSession&, const FRZ_WorldDebugEntry& Entry) -> std::optional<FString> {
        std::optional<FString> Selected;
        const FString& Context = Entry.Location.LocationContext;
        if (!Context.IsEmpty())
        {
            const bool bLocation = Entry.Layer == ERZ_WorldDebugLayer::Locations;
            DrawWorldDebugInfoRow(TEXT("Location relation"),
                                  bLocation ? TEXT("Selection context") : (Entry.Location.bLocationOwned ? TEXT("Level-owned") : TEXT("Bounds XY overlap")));
            // bLocation is tested first, so a location itself does not draw the button. Pressing
            // it returns the context key as the new selection.
            if (!bLocation && DrawWorldDebugToggleButton(TEXT("Back to Location"), TEXT("context:") + Context)) Selected = Context;
        }
        if (Entry.Location.LocationRulesOmitted > 0)
        {
            DrawWorldDebugInfoRow(TEXT("Rule visuals omitted"), FString::Printf(TEXT("%d"), Entry.Location.LocationRulesOmitted), true);
        }
        return Selected;
    });
    return Adapter;
}

FRZ_WorldDebugInspectorAdapter PCGAdapter()
{
    FRZ_WorldDebugInspectorAdapter Adapter;
    // Section 1: the content details come first for any entry, and their pick is kept when the
    // source rows are drawn below them.
    Adapter.Sections.Add(1, [](URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry) -> std::optional<FString> {
        std::optional<FString> Selected = DrawWorldDebugContentDetails(Session, Entry);
        if (!IsPCGGenerationSource(Entry)) return Selected;
        DrawWorldDebugMutedText(TEXT("Dashed cells: overlap estimate"), TEXT("XY overlap estimate\nNo scheduler, loading or budget checks"));
        DrawWorldDebugInfoRow(TEXT("Preview profiles"), FString::Printf(TEXT("%d"), Entry.PCG.PCGPreviewGrids.Num()));
        if (Entry.PCG.PCGPreviewOmitted > 0)
        {
            DrawWorldDebugInfoRow(TEXT("Profiles omitted"), FString::Printf(TEXT("%d"), Entry.PCG.PCGPreviewOmitted), true);
        }
        return Selected;
    });
    Adapter.OnInspect = [](URZ_WorldDebugSession&, const FRZ_WorldDebugEntry& Entry) {
        // The complement of IsPCGGenerationSource within the PCG layer: a radius of exactly zero
        // gets the card.
        if (Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius <= 0.0) DrawWorldDebugPCGTriggerCard(Entry);
    };
    Adapter.GetPositionFact = [](const FRZ_WorldDebugEntry& Entry) -> std::optional<FRZ_WorldDebugFact> {
        if (Entry.Layer != ERZ_WorldDebugLayer::PCG) return std::nullopt;
        return MakeWorldDebugPositionFact(Entry, Entry.Radius > 0.0 ? TEXT("PCG source position (m)") : TEXT("Bounds center (m)"), false);
    };
    // Refuses PCG cells that share the entry's original. An empty original matches nothing, so two
    // entries without one are not taken for the same.
    Adapter.IsRelated = [](const FRZ_WorldDebugEntry& Entry, const FRZ_WorldDebugEntry& Other) {
        return !(Entry.Layer == ERZ_WorldDebugLayer::PCG && Other.PCG.bPCGCell && !Entry.PCG.PCGOriginal.IsEmpty() &&
                 RZWorldDebug::KeysEqual(Entry.PCG.PCGOriginal, Other.PCG.PCGOriginal));
    };
    return Adapter;
}

// Whether the area of Cell (its extent turned by its yaw) covers Point in XY.
bool CellCovers(const FRZ_WorldDebugEntry& Cell, const FVector& Point)
{
    // Turns the offset from the cell's centre back by the yaw and compares it with the unturned
    // extent; the edge counts as inside. With yaw 90, extent 10 by 2 and an offset of (0, 8),
    // LocalX is 8 and LocalY 0, so the point is covered, although without the turn 8 would exceed
    // 2.
    const double Radians = Cell.Yaw * (PI / 180.0);
    const double DX = Point.X - Cell.Position.X;
    const double DY = Point.Y - Cell.Position.Y;
    const double LocalX = DX * std::cos(Radians) + DY * std::sin(Radians);
    const double LocalY = -DX * std::sin(Radians) + DY * std::cos(Radians);
    return std::abs(LocalX) <= Cell.Extent.X && std::abs(LocalY) <= Cell.Extent.Y;
}

FRZ_WorldDebugInspectorAdapter PopulationAdapter()
{
    FRZ_WorldDebugInspectorAdapter Adapter;
    Adapter.Sections.Add(1, [](URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry) -> std::optional<FString> {
        if (!Entry.Population.bPopulationCell) return std::nullopt;
        std::optional<FString> Selected;
        DrawWorldDebugSectionHeader(TEXT("Overlapping population cells"));
        DrawWorldDebugMutedText(TEXT("Click again: cycle"), TEXT("Cells covering this center\nClick again to cycle; select below for details"));
        // Searches the session's current frame, so the list follows each capture. The inspected
        // cell covers its own centre and is listed as well when the frame holds it.
        for (const FRZ_WorldDebugEntry& Cell : Session.CurrentFrame.Entries)
        {
            if (!Cell.Population.bPopulationCell || !CellCovers(Cell, Entry.Position)) continue;
            if (DrawWorldDebugToggleButton(Cell.Label, TEXT("population-overlap:") + Cell.Key)) Selected = Cell.Key;
            DrawWorldDebugLabelRow(DescribeWorldDebugEntryState(Cell), FString(), GetWorldDebugStateColor(Cell.State));
        }
        return Selected;
    });
    Adapter.Sections.Add(2, [](URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry) -> std::optional<FString> {
        if (!Entry.Population.bHasSampleAge) return std::nullopt;
        // The age was measured at capture, so the time since then is added: 2.0 s at capture and
        // 1.5 s later reads 3.5 s. The clamp keeps a capture time ahead of the clock from lowering
        // the age.
        const double SinceCapture = FMath::Max(0.0, WorldDebugNow() - Session.CurrentFrame.CapturedAt);
        DrawWorldDebugInfoRow(TEXT("Population sample age"), FString::Printf(TEXT("%.1f s"), Entry.Population.PopulationSampleAge + SinceCapture));
        return std::nullopt;
    });
    // A budget cell is flat, so its height is left out. Other entries are left to the general
    // text.
    Adapter.GetPositionFact = [](const FRZ_WorldDebugEntry& Entry) -> std::optional<FRZ_WorldDebugFact> {
        if (Entry.Population.bPopulationCell) return MakeWorldDebugPositionFact(Entry, TEXT("Budget cell center XY (m)"), true);
        if (Entry.Population.bPopulationSource) return MakeWorldDebugPositionFact(Entry, TEXT("Consumed pawn position (m)"), false);
        return std::nullopt;
    };
    return Adapter;
}

FRZ_WorldDebugInspectorAdapter StreamingAdapter()
{
    FRZ_WorldDebugInspectorAdapter Adapter;
    Adapter.Sections.Add(1, &DrawSpatialEntryDetails);
    // A streaming target known only by its cell has no world position of its own.
    Adapter.GetPositionFact = [](const FRZ_WorldDebugEntry& Entry) -> std::optional<FRZ_WorldDebugFact> {
        if (!Entry.Spatial.bNativeTarget || Entry.bHasPosition) return std::nullopt;
        return FRZ_WorldDebugFact(TEXT("Map placement"), TEXT("Cell only"));
    };
    // A native target on either side is enough to refuse, and so is Other being one of the sources
    // the entry already names.
    Adapter.IsRelated = [](const FRZ_WorldDebugEntry& Entry, const FRZ_WorldDebugEntry& Other) {
        if (Entry.Spatial.bNativeTarget || Other.Spatial.bNativeTarget) return false;
        for (const FString& Source : Entry.Spatial.NativeSources)
        {
            if (RZWorldDebug::KeysEqual(Source, Other.Key)) return false;
        }
        return true;
    };
    return Adapter;
}

using FAdapterRegistration = TRZ_WorldDebugRegistration<FRZ_WorldDebugInspectorAdapter>;
FRZ_WorldDebugInspectorAdapter TerrainAdapter()
{
    FRZ_WorldDebugInspectorAdapter Adapter;
    // Does not test the layer here; what is drawn for which entry is up to the called function.
    Adapter.Sections.Add(1, [](URZ_WorldDebugSession&, const FRZ_WorldDebugEntry& Entry) { return DrawWorldDebugPathDirection(Entry); });
    return Adapter;
}

FRZ_WorldDebugInspectorAdapter ReplicationAdapter()
{
    FRZ_WorldDebugInspectorAdapter Adapter;
    // Draws only, so it never changes the selection.
    Adapter.Sections.Add(1, [](URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry) -> std::optional<FString> {
        DrawReplicationEntryDetails(Session, Entry);
        return std::nullopt;
    });
    Adapter.OnInspectorEnd = &DrawWorldDebugClientReport;
    return Adapter;
}

// The Persistence adapter's comparison comes after the observation's facts.
const FAdapterRegistration GLocationsAdapter(GetWorldDebugInspectorAdapterRegistry(), TEXT("Locations"), LocationsAdapter(), 0);
// Shares order 0 with Locations, but the two draw different sections, 0 and 1, so their relative
// order does not show.
const FAdapterRegistration GTerrainAdapter(GetWorldDebugInspectorAdapterRegistry(), TEXT("Terrain"), TerrainAdapter(), 0);
// The last number is the sort order. Several adapters draw section 1, and there it decides both
// which output comes first and whose pick prevails.
const FAdapterRegistration GPCGAdapter(GetWorldDebugInspectorAdapterRegistry(), TEXT("PCG"), PCGAdapter(), 10);
const FAdapterRegistration GStreamingAdapter(GetWorldDebugInspectorAdapterRegistry(), TEXT("Streaming"), StreamingAdapter(), 30);
const FAdapterRegistration GReplicationAdapter(GetWorldDebugInspectorAdapterRegistry(), TEXT("Replication"), ReplicationAdapter(), 40);
const FAdapterRegistration GPopulationAdapter(GetWorldDebugInspectorAdapterRegistry(), TEXT("Population"), PopulationAdapter(), 50);
// The lambda is called on the spot, and the adapter it returns is what gets registered.
const FAdapterRegistration GPersistenceAdapter(GetWorldDebugInspectorAdapterRegistry(), TEXT("Persistence"), [] {
    FRZ_WorldDebugInspectorAdapter Adapter;
    Adapter.Sections.Add(3, &DrawWorldDebugPersistenceInspector);
    return Adapter;
}(), 60);
}
