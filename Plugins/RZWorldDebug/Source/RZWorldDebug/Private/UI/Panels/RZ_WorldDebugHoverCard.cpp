// The map's hover card: a short summary of the observation under the cursor (or of one generated-content
// item of it) and what a left click does. Its rows are outside the inspector's filter and have no tooltips.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Layers/RZ_WorldDebugInspector.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "MM.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugInspectorPanel.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"

namespace
{
// References bind to the palette's colors without reading them during static initialization, whose
// order across source files is not fixed. Copies could depend on the palette being initialized
// first.
const FLinearColor& HoverCard_Accent = FRZ_WorldDebugPalette::Accent;
const FLinearColor& HoverCard_Muted = FRZ_WorldDebugPalette::Muted;
const FLinearColor& HoverCard_TextColor = FRZ_WorldDebugPalette::Text;
const FLinearColor HoverCard_White(1.0f, 1.0f, 1.0f, 1.0f);

// A card row: the label muted, the value filling the rest, wrapping, in its colour. Outside the filter.
void HoverCard_Row(const FString& Label, const FString& Value, const FLinearColor& Color = HoverCard_TextColor)
{
    // The row is recorded through AddWorldDebugInspectorRow as well as drawn. It is moved away
    // there, so the drawing below uses the parameters, not Row. Card rows share one Id, which
    // therefore can't tell them apart.
    FRZ_WorldDebugInspectorRow Row;
    Row.Label = Label;
    Row.Value = Value;
    Row.Id = TEXT("card");
    Row.Color = Color;
    AddWorldDebugInspectorRow(MoveTemp(Row));
    UMM::PaddingHV(0.0f, 2.0f);
    UMM::BeginHorizontalBox();
    UMM::Padding(0.0f, 0.0f, 12.0f, 0.0f);
    UMM::Text(Label, 9.0f, HoverCard_Muted, false, false);
    UMM::Fill(1.0f);
    UMM::Text(Value, 10.0f, Color, true, false);
    UMM::End();
}

// A plain wrapping text.
void HoverCard_Text(const FString& Text, float Size, const FLinearColor& Color, bool bBold = false)
{
    // Recorded as a Label row with no value, then drawn from the parameters for the same reason as
    // in HoverCard_Row.
    FRZ_WorldDebugInspectorRow Row;
    Row.Kind = FRZ_WorldDebugInspectorRow::EKind::Label;
    Row.Label = Text;
    Row.Color = Color;
    AddWorldDebugInspectorRow(MoveTemp(Row));
    UMM::Text(Text, Size, Color, true, bBold);
}

// A muted label row (size 9, padded 3 above and below).
void HoverCard_Note(const FString& Text)
{
    UMM::PaddingHV(0.0f, 3.0f);
    DrawWorldDebugLabelRow(Text, 9.0f, HoverCard_Muted);
}

FString HoverCard_Metres(double Centimetres)
{
    // Rounds to whole metres: 12345 cm becomes "123 m", and 40 cm becomes "0 m".
    return FString::Printf(TEXT("%.0f m"), Centimetres / 100.0);
}

double HoverCard_CaptureAge(const URZ_WorldDebugSession& Session)
{
    // The clamp keeps the age from going negative if the capture time lies ahead of the current
    // clock reading.
    return FMath::Max(0.0, WorldDebugNow() - Session.CurrentFrame.CapturedAt);
}

// Draws the first item whose key matches and stops there, so a duplicate key would not add a
// second card. Without a match the entry itself is still known, but the item is not in its
// PCGContent, and a note says so.
void HoverCard_Content(const URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry, const FString& ContentKey)
{
    for (const FRZ_WorldDebugPCGOutput& Item : Entry.PCG.PCGContent)
    {
        if (!RZWorldDebug::KeysEqual(Item.Key, ContentKey)) continue;
        HoverCard_Text(Item.Label, 12.0f, HoverCard_White, true);
        HoverCard_Text(Item.Kind, 10.0f, HoverCard_Accent);
        HoverCard_Note(Entry.Layer == ERZ_WorldDebugLayer::Biomes ? TEXT("Footprint XY overlap / origin unproven") : TEXT("Retained resource content"));
        HoverCard_Row(TEXT("Resource"), Item.Resource);
        HoverCard_Row(TEXT("XYZ"), FString::Printf(TEXT("%.1f, %.1f, %.1f m"), Item.Position.X / 100.0, Item.Position.Y / 100.0, Item.Position.Z / 100.0));
        HoverCard_Row(TEXT("Capture age"), FString::Printf(TEXT("%.1f s"), HoverCard_CaptureAge(Session)), HoverCard_Muted);
        return;
    }
    HoverCard_Note(TEXT("Outside current sample"));
}

void HoverCard_Location(const FRZ_WorldDebugEntry& Entry)
{
    const FRZ_WorldDebugLocationData& Location = Entry.Location;
    // An always-loaded location ends here, because the distance and source rows below describe a
    // policy that doesn't apply to it.
    if (Location.bLocationAlwaysLoaded)
    {
        HoverCard_Row(TEXT("Policy"), TEXT("Always loaded"), FLinearColor(0.72f, 0.38f, 0.85f, 1.0f));
        return;
    }
    HoverCard_Row(TEXT("Policy"), TEXT("Distance"));
    if (!Location.bHasDistance) return;
    HoverCard_Row(TEXT("XY threshold"), HoverCard_Metres(Location.LocationDistance), GetWorldDebugDistanceThresholdColor());
    // bSourcesObserved separates a real count of 0 from a count that was not captured, which shows
    // as Unknown.
    HoverCard_Row(TEXT("Sources in range"), Location.bSourcesObserved ? FString::FromInt(Location.LocationSourcesInRange) : FString(TEXT("Unknown")));
    HoverCard_Row(TEXT("Nearest source"), Location.bHasNearestSource ? HoverCard_Metres(Location.LocationNearestSource) : FString(TEXT("None observed")));
    // Explains a location that is present although no captured source reaches it. The count must
    // have been observed, otherwise an unknown count stored as 0 would raise the same row.
    if (Entry.State == ERZ_WorldDebugState::Present && Location.bSourcesObserved && Location.LocationSourcesInRange == 0)
    {
        HoverCard_Row(TEXT("Attribution"), TEXT("Outside captured sources"), HoverCard_Muted);
    }
}

void HoverCard_PCG(const FRZ_WorldDebugEntry& Entry)
{
    const FRZ_WorldDebugPCGData& PCG = Entry.PCG;
    // A positive radius marks a range entry rather than a component, so the box, flag and output
    // rows don't apply. HoverCard_Observation uses the opposite test for its trigger card, and the
    // two conditions must stay in step.
    if (Entry.Radius > 0.0)
    {
        HoverCard_Row(TEXT("Range"), TEXT("Distance threshold"), HoverCard_Muted);
        HoverCard_Row(TEXT("Scheduler requests"), TEXT("Not observed"), HoverCard_Muted);
        return;
    }
    // Brush bounds win when both flags are set; the evaluation box is named when neither is.
    HoverCard_Row(TEXT("Box"), PCG.bPCGBrushBounds ? TEXT("Brush AABB") : (PCG.bPCGPartitionBoundsOnly ? TEXT("Partition bounds") : TEXT("PCG evaluation AABB")),
                  HoverCard_Muted);
    HoverCard_Row(TEXT("Generated flag"), PCG.bPCGGenerated ? TEXT("Set") : TEXT("Unset"),
                  PCG.bPCGGenerated ? GetWorldDebugStateColor(ERZ_WorldDebugState::Present) : HoverCard_Muted);
    HoverCard_Text(TEXT("Flag only; not an object count"), 9.0f, HoverCard_Muted);
    // Unavailable resources print as "?" instead of a misleading number. The temporary string
    // behind FromInt lives until the end of the full expression, so its pointer stays valid
    // throughout Printf.
    HoverCard_Row(TEXT("Retained records"),
                  FString::Printf(TEXT("%d outputs, %s resources"), PCG.PCGOutputs,
                                  PCG.bResourcesAvailable ? *FString::FromInt(PCG.PCGResources) : TEXT("?")),
                  HoverCard_Muted);
}

void HoverCard_Indicators(const FRZ_WorldDebugEntry& Entry)
{
    const TArray<ERZ_WorldDebugLayer>& Layers = GetWorldDebugIndicatorLayers();
    const URZ_WorldDebugPreferences& View = GetWorldDebugPreferences();
    // Layers and Entry.Indicators are parallel arrays matched by index, so changing the order of
    // one alone would put states under the wrong labels. Stopping at the shorter one allows an
    // entry with fewer indicators or none.
    for (int32 Index = 0; Index < Layers.Num() && Index < Entry.Indicators.Num(); ++Index)
    {
        const ERZ_WorldDebugLayer Layer = Layers[Index];
        const ERZ_WorldDebugState State = Entry.Indicators[Index];
        // Layers hidden in the preferences are left out of the card, as are indicators whose state
        // value is 0.
        if (!View.IsLayerVisible(Layer) || static_cast<uint8>(State) == 0) continue;
        HoverCard_Row(GetWorldDebugLayerLabel(Layer), GetWorldDebugStateName(State), GetWorldDebugStateColor(State));
        HoverCard_Note(Layer == ERZ_WorldDebugLayer::Streaming ? TEXT("Registered targets / IsLoaded") : TEXT("Captured centers / XY overlap"));
    }
}

void HoverCard_Observation(const URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry)
{
    const bool bPCGComponent = Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius <= 0.0;
    HoverCard_Text(Entry.Label, 12.0f, HoverCard_White, true);
    DrawWorldDebugMutedText(DescribeWorldDebugEntryGeometry(Entry), FString());
    HoverCard_Row(TEXT("State"), DescribeWorldDebugEntryState(Entry), GetWorldDebugStateColor(Entry.State));
    if (bPCGComponent) DrawWorldDebugPCGTriggerCard(Entry);
    if (!Entry.Population.PopulationType.IsEmpty()) HoverCard_Row(TEXT("Population type"), Entry.Population.PopulationType);
    const FRZ_WorldDebugReplicationData& Net = Entry.Replication;
    if (Net.bNetActor)
    {
        HoverCard_Row(TEXT("Category"), GetWorldDebugNetKindLabel(Net.NetKind), GetWorldDebugNetKindColor(Net.NetKind));
        HoverCard_Row(TEXT("Class"), Net.NetActorClass);
        HoverCard_Row(TEXT("Relevance"), Net.NetRelevancyPolicy);
        HoverCard_Row(TEXT("Configured cull"), HoverCard_Metres(Net.NetCullDistance));
    }
    // A context that repeats the label adds nothing: with the label "Camp" and the context "camp"
    // the row is left out.
    if (!Entry.ContextName.IsEmpty() && !Entry.ContextName.Equals(Entry.Label, ESearchCase::IgnoreCase))
    {
        HoverCard_Row(TEXT("Owner / location"), Entry.ContextName);
    }
    // LocationContext just decides whether the row appears; its text is not shown, and the value
    // names the kind of relation instead.
    if (!Entry.Location.LocationContext.IsEmpty())
    {
        HoverCard_Row(TEXT("Location relation"), Entry.Layer == ERZ_WorldDebugLayer::Locations
                                                     ? TEXT("Selection context")
                                                     : (Entry.Location.bLocationOwned ? TEXT("Level-owned") : TEXT("Bounds XY overlap")));
    }
    if (!Entry.ContentSummary.IsEmpty()) HoverCard_Row(TEXT("Content"), Entry.ContentSummary);
    // A spline needs at least two points to have a direction.
    if (Entry.bTerrainSpline && Entry.FeaturePath.Num() > 1) HoverCard_Row(TEXT("Arrows"), TEXT("Spline start -> end"));
    if (Entry.Layer == ERZ_WorldDebugLayer::Locations) HoverCard_Location(Entry);
    if (Entry.Layer == ERZ_WorldDebugLayer::LocationSources)
    {
        HoverCard_Row(TEXT("System"), TEXT("RZLocations"));
        HoverCard_Row(TEXT("XY threshold"), HoverCard_Metres(Entry.Radius), GetWorldDebugDistanceThresholdColor());
        HoverCard_Row(TEXT("Sampling"), TEXT("Current source / configured distance"), HoverCard_Muted);
    }
    const FRZ_WorldDebugSpatialData& Spatial = Entry.Spatial;
    if (Entry.bCell || Spatial.bNativeSource)
    {
        // One loaded target is enough for the Present color: "1 / 5" is colored, "0 / 5" stays
        // muted.
        HoverCard_Row(TEXT("Loaded targets"),
                      Spatial.bTargetsObserved ? FString::Printf(TEXT("%d / %d"), Spatial.NativeLoaded, Spatial.NativeTargets) : FString(TEXT("Unknown")),
                      Spatial.NativeLoaded >= 1 ? GetWorldDebugStateColor(ERZ_WorldDebugState::Present) : HoverCard_Muted);
    }
    if (Entry.bCell || Spatial.bNativeTarget)
    {
        HoverCard_Row(TEXT("Demand"), !Spatial.bDemandObserved ? TEXT("Unknown") : (Entry.bDemanded ? TEXT("Cached") : TEXT("None")),
                      Entry.bDemanded ? HoverCard_Accent : HoverCard_Muted);
    }
    if (Spatial.bNativeSource) HoverCard_Row(TEXT("Periodic updates"), Entry.bActive ? TEXT("On") : TEXT("Off"), Entry.bActive ? HoverCard_Accent : HoverCard_Muted);
    if (Entry.Population.bPopulationSource)
    {
        HoverCard_Row(TEXT("Issued requests"), FString::FromInt(Entry.Population.PopulationRequests),
                      Entry.Population.PopulationRequests > 0 ? HoverCard_Accent : HoverCard_Muted);
    }
    if (Entry.Layer == ERZ_WorldDebugLayer::PCG) HoverCard_PCG(Entry);
    if (Entry.bCell) HoverCard_Indicators(Entry);
    // A sample already had an age when it was captured, so the time since capture is added to it:
    // a sample age of 2.0 s captured 1.5 s ago reads "3.5 s". Without one, the row shows the
    // capture age alone.
    const bool bSampleAge = Entry.Population.bHasSampleAge;
    const double Age = HoverCard_CaptureAge(Session) + (bSampleAge ? Entry.Population.PopulationSampleAge : 0.0);
    HoverCard_Row(bSampleAge ? TEXT("Sample age") : TEXT("Capture age"), FString::Printf(TEXT("%.1f s"), Age), HoverCard_Muted);
    UMM::BeginHorizontalBox();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    HoverCard_Text(Entry.Population.bPopulationCell ? TEXT("Inspect / cycle cells") : TEXT("Inspect"), 9.0f, HoverCard_Muted);
    UMM::Padding(3.0f, 0.0f, 0.0f, 0.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::BeginBorder(FRZ_WorldDebugPalette::DarkFill);
    UMM::PaddingHV(3.0f, 2.0f);
    HoverCard_Text(TEXT("LMB"), 9.0f, HoverCard_Accent);
    // Closes the horizontal box begun for the click hint; the border around "LMB" holds a single
    // text and gets no End.
    UMM::End();
}
}

void DrawWorldDebugHoverCard(URZ_WorldDebugSession* Session, const FString& Key, const FString& ContentKey)
{
    // The entry is looked up by key on each draw instead of being kept, so a null session and a
    // key missing from the session end in the same "Outside capture" note.
    const FRZ_WorldDebugEntry* Entry = Session ? Session->FindEntry(Key) : nullptr;
    if (!Entry)
    {
        HoverCard_Note(TEXT("Outside capture"));
        return;
    }
    // An empty ContentKey selects the whole observation; otherwise the card describes one content
    // item of the entry.
    if (!ContentKey.IsEmpty())
    {
        HoverCard_Content(*Session, *Entry, ContentKey);
        return;
    }
    HoverCard_Observation(*Session, *Entry);
}
