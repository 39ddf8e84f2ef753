// The inspector sections of the replication, spatial streaming and terrain domains, and the client
// report summary of the replication adapter. Drawn every frame from the session's current frame.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Layers/RZ_WorldDebugInspector.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Session/RZ_WorldDebugSession.h"

namespace
{
const FLinearColor SectionTitleColor(0.28f, 0.84f, 1.0f, 1.0f);

// Shared heading style of the spatial sections. The text is upper-cased here, so callers pass it
// in normal case.
void DrawSectionTitle(const FString& Text)
{
    DrawWorldDebugLabelRow(Text.ToUpper(), TEXT("title"), SectionTitleColor);
}

FString SectionYesNo(bool bValue)
{
    return bValue ? TEXT("Yes") : TEXT("No");
}

// Gates both replication sections below, the entry details and the client report, so hiding the
// layer removes them together.
bool IsReplicationLayerShown()
{
    return GetWorldDebugPreferences().IsLayerVisible(ERZ_WorldDebugLayer::Replication);
}

// Linear search that returns false for an empty list. The spatial sections call it once per frame
// entry on each draw, so its cost grows with entries times recorded keys.
bool ContainsSectionKey(const TArray<FString>& Keys, const FString& Key)
{
    return Keys.ContainsByPredicate([&](const FString& Each) { return RZWorldDebug::KeysEqual(Each, Key); });
}
}

// Takes one of two forms. A net actor gets its own configuration and channel rows and returns
// early; an entry of the Clients layer that is no net actor falls through to totals over the whole
// frame.
void DrawReplicationEntryDetails(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry)
{
    const FRZ_WorldDebugReplicationData& Net = Entry.Replication;
    if (!IsReplicationLayerShown() || !(Net.bNetActor || Entry.Layer == ERZ_WorldDebugLayer::Clients)) return;
    DrawWorldDebugSectionHeader(TEXT("Client replication"));
    const FString Player = Session.GetSelectedPlayerKey();
    DrawWorldDebugInfoRow(TEXT("Connection"), Player.IsEmpty() ? FString(TEXT("Select player")) : Player);
    if (Net.bNetActor)
    {
        DrawWorldDebugInfoRow(TEXT("Category"), GetWorldDebugNetKindLabel(Net.NetKind));
        DrawWorldDebugInfoRow(TEXT("Class"), Net.NetActorClass);
        DrawWorldDebugInfoRow(TEXT("Relevance"), Net.NetRelevancyPolicy);
        DrawWorldDebugInfoRow(TEXT("Distance checks"), Net.bNetDistanceRelevancy ? TEXT("Enabled") : TEXT("Disabled"));
        // Distances are held in centimetres and shown in metres, so 15000 prints as "150 m".
        DrawWorldDebugInfoRow(TEXT("Configured cull"), FString::Printf(TEXT("%.0f m"), Net.NetCullDistance * 0.01));
        DrawWorldDebugMutedText(TEXT("Configuration only"), TEXT("Configured cull sphere at actor height\nCustom rules may override\nAlways/owner relevance has no circle"));
        // The captured channel state belongs to the one client named in NetClient. It is shown
        // only when that client is the selected player; otherwise the row says a capture is
        // awaited instead of showing another client's state.
        const bool bOwnClient = !Player.IsEmpty() && RZWorldDebug::KeysEqual(Player, Net.NetClient);
        DrawWorldDebugInfoRow(TEXT("Channel"), bOwnClient ? Net.NetConnectionState : FString(TEXT("Awaiting client capture")));
        // A missing report is no evidence that the actor is absent on the client, so the negative
        // answer reads "Unknown" and not "No".
        DrawWorldDebugInfoRow(TEXT("Client presence"), Session.IsReportedByClient(Entry, Player) ? TEXT("Reported present") : TEXT("Unknown"));
        DrawWorldDebugMutedText(TEXT("Separate observations"), TEXT("Acknowledged: server channel state\nCheck: client reported actor\nProperty delivery unverified"));
        return;
    }
    int32 Open = 0;
    int32 Dormant = 0;
    int32 Other = 0;
    int32 Reported = 0;
    // The totals are keyed on the selected player, not on the entry passed in, and cover the net
    // actors of the current frame whose state was captured for that player.
    for (const FRZ_WorldDebugEntry& Each : Session.CurrentFrame.Entries)
    {
        if (!Each.Replication.bNetActor || !RZWorldDebug::KeysEqual(Each.Replication.NetClient, Player)) continue;
        const FString& State = Each.Replication.NetConnectionState;
        // The state is matched by its text, so a reworded state in the capture would silently move
        // its actors to the "Other / unknown" row.
        if (RZWorldDebug::KeysEqual(State, TEXT("Open acknowledged"))) ++Open;
        else if (RZWorldDebug::KeysEqual(State, TEXT("Dormant"))) ++Dormant;
        else ++Other;
        // Counted apart from the three channel states, which exclude one another. Three open and
        // one dormant actor can therefore stand beside anything from 0 to 4 reported ones.
        if (Session.IsReportedByClient(Each, Player)) ++Reported;
    }
    DrawWorldDebugInfoRow(TEXT("Open channels"), FString::FromInt(Open));
    DrawWorldDebugInfoRow(TEXT("Dormant"), FString::FromInt(Dormant));
    DrawWorldDebugInfoRow(TEXT("Other / unknown"), FString::FromInt(Other));
    DrawWorldDebugInfoRow(TEXT("Client reported"), FString::FromInt(Reported));
    DrawWorldDebugMutedText(TEXT("Captured actors only"), TEXT("Current capture only\nDormant client actors may have no channel"));
}

// Draws one section for three kinds of entry: streaming targets, streaming sources and cells. The
// result is the key of the entry whose button was pressed; nullopt means either that nothing was
// pressed or that the entry is none of these kinds. The selection itself is left to the caller.
std::optional<FString> DrawSpatialEntryDetails(URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry)
{
    const FRZ_WorldDebugSpatialData& Spatial = Entry.Spatial;
    const bool bTarget = Spatial.bNativeTarget;
    const bool bSource = Spatial.bNativeSource;
    if (!bTarget && !bSource && !Entry.bCell) return std::nullopt;
    std::optional<FString> Selected;
    const FRZ_WorldDebugFrame& Frame = Session.CurrentFrame;

    DrawSectionTitle(TEXT("Spatial streaming"));
    DrawWorldDebugInfoRow(TEXT("System"), TEXT("RZSpatialStreaming"));
    DrawWorldDebugInfoRow(TEXT("Grid ID"), Entry.Grid);
    if (Spatial.bDemandObserved)
    {
        // The stored age was true at capture time, so the frame's own age is added: 2.0 s at
        // capture, drawn 0.5 s later, gives "2.5 s". The clamp keeps a capture time ahead of the
        // clock from reducing the age.
        const double SinceCapture = FMath::Max(0.0, WorldDebugNow() - Frame.CapturedAt);
        DrawWorldDebugInfoRow(TEXT("Demand age"), FString::Printf(TEXT("%.1f s"), Spatial.NativeDemandAge + SinceCapture));
    }
    if (bTarget)
    {
        DrawWorldDebugInfoRow(TEXT("Loaded"), SectionYesNo(Entry.bActive));
        // Without an observed demand the flag carries no answer, so the row says "Unknown" rather
        // than "No".
        DrawWorldDebugInfoRow(TEXT("Requested"), Spatial.bDemandObserved ? SectionYesNo(Entry.bDemanded) : FString(TEXT("Unknown")));
        DrawWorldDebugInfoRow(TEXT("Placement"), Entry.bHasPosition ? TEXT("Live actor") : TEXT("Cell only"));
        // The parent cell may not be in this frame; then no button is offered.
        if (const FRZ_WorldDebugEntry* Cell = Frame.FindEntry(Entry.Parent))
        {
            // The prefix keeps this button's identifier apart from a requester or target button
            // built from the same key.
            if (DrawWorldDebugToggleButton(Cell->Label, TEXT("cell:") + Cell->Key)) Selected = Cell->Key;
        }
    }
    else
    {
        DrawWorldDebugInfoRow(TEXT("Loaded / registered"), Spatial.bTargetsObserved ? FString::Printf(TEXT("%d / %d"), Spatial.NativeLoaded, Spatial.NativeTargets)
                                                                                    : FString(TEXT("Unknown")));
        // A zero counts as empty demand only when the targets were really observed; otherwise the
        // count is merely unfilled.
        if (Spatial.bTargetsObserved && Spatial.NativeTargets == 0)
        {
            DrawWorldDebugMutedText(TEXT("Empty demand"), TEXT("A source requested these cell addresses, but no content is registered there. There is "
                                                               "nothing for this streamer to load."));
        }
        if (bSource) DrawWorldDebugInfoRow(TEXT("Periodic updates"), Entry.bActive ? TEXT("On") : TEXT("Off"));
    }
    // Sources are left out because they make requests themselves. Targets and cells both carry the
    // list of source keys that asked for them.
    if (!bSource)
    {
        DrawWorldDebugSectionHeader(TEXT("Requesting sources"));
        int32 Listed = 0;
        for (const FRZ_WorldDebugEntry& Each : Frame.Entries)
        {
            // Walks the frame and not the key list, so a recorded source that was not captured
            // gets no button. With three recorded and two captured, the row below reads "2 / 3".
            if (!ContainsSectionKey(Spatial.NativeSources, Each.Key)) continue;
            ++Listed;
            if (DrawWorldDebugToggleButton(Each.Label, TEXT("requester:") + Each.Key)) Selected = Each.Key;
        }
        DrawWorldDebugInfoRow(TEXT("Listed / recorded"), FString::Printf(TEXT("%d / %d"), Listed, Spatial.NativeSources.Num()));
        DrawWorldDebugMutedText(TEXT("Demand contributors"), TEXT("Sources from last demand calculation\nHistorical load cause unavailable"));
    }
    if (!bTarget)
    {
        DrawSectionTitle(TEXT("Registered content"));
        int32 Listed = 0;
        for (const FRZ_WorldDebugEntry& Each : Frame.Entries)
        {
            if (!Each.Spatial.bNativeTarget) continue;
            // Membership is stored on the target in both cases: a source owns the targets that
            // name it among their sources, a cell those whose parent it is.
            const bool bBelongs = bSource ? ContainsSectionKey(Each.Spatial.NativeSources, Entry.Key) : RZWorldDebug::KeysEqual(Each.Parent, Entry.Key);
            if (!bBelongs) continue;
            ++Listed;
            DrawWorldDebugLabelRow(Each.bActive ? TEXT("Loaded") : TEXT("Unloaded"), TEXT("9"), GetWorldDebugStateColor(Each.State));
            if (DrawWorldDebugToggleButton(Each.Label, TEXT("target:") + Each.Key)) Selected = Each.Key;
        }
        // The total comes from the entry's own count and the listed number from the frame, so the
        // two may differ when targets were not captured.
        DrawWorldDebugInfoRow(TEXT("Listed / total"), Spatial.bTargetsObserved ? FString::Printf(TEXT("%d / %d"), Listed, Spatial.NativeTargets)
                                                                               : FString(TEXT("Unknown")));
    }
    DrawWorldDebugMutedText(TEXT("Capture-limited"), TEXT("Missing rows can be outside capture coverage or report capacity. Counts come from the registry; "
                                                          "a missing row is not proof of absence."));
    return Selected;
}

std::optional<FString> DrawWorldDebugPathDirection(const FRZ_WorldDebugEntry& Entry)
{
    // A direction needs at least two path points; a shorter path gets no row.
    if (Entry.bTerrainSpline && Entry.FeaturePath.Num() >= 2)
    {
        DrawWorldDebugInfoRow(TEXT("Direction"), TEXT("Arrows follow increasing spline distance: start -> end."));
    }
    // This section offers no button, so it never asks for a change of selection.
    return std::nullopt;
}

// Draws nothing until a player key is set for the receipt. With a key but no report yet, the
// section still appears and says so.
void DrawWorldDebugClientReport(URZ_WorldDebugSession& Session)
{
    if (!IsReplicationLayerShown() || Session.ReceiptPlayerKey.IsEmpty()) return;
    const FRZ_WorldDebugFrame* Report = Session.Receipt.get();
    DrawWorldDebugSectionHeader(TEXT("Client report"));
    DrawWorldDebugInfoRow(TEXT("Client"), Session.ReceiptPlayerKey);
    // The age is dereferenced only after both the report and the age are known to exist.
    DrawWorldDebugInfoRow(TEXT("Capture age"), Report && Session.ReceiptAge ? FString::Printf(TEXT("At most %.1f s"), *Session.ReceiptAge)
                                                                                  : FString(TEXT("No report")));
    if (Report)
    {
        DrawWorldDebugInfoRow(TEXT("Coverage center XY"),
                              FString::Printf(TEXT("%.0f, %.0f m"), Report->CoverageCenter.X * 0.01, Report->CoverageCenter.Y * 0.01));
        DrawWorldDebugInfoRow(TEXT("Coverage width / height"),
                              FString::Printf(TEXT("%.0f x %.0f m"), Report->CoverageExtent.X * 0.02, Report->CoverageExtent.Y * 0.02));
    }
    DrawWorldDebugMutedText(TEXT("Report: map rectangle"), TEXT("Requested map area / captured identities\nMissing or stale reports remain unknown"));
    DrawWorldDebugInfoRow(TEXT("Report omissions"), FString::FromInt(Report ? Report->Omitted : 0));
}
