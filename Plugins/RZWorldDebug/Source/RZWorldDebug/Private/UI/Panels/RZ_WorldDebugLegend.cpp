// The legend's content: which sections and rows the visible layers and the frame give, each row's
// test, and the highlight a hovered row publishes. The drawing is in RZ_WorldDebugLegendPanel.cpp.

#include "UI/RZ_WorldDebugLegend.h"

#include "HAL/IConsoleManager.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "RZWorldDebugLog.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"

#include <algorithm>
#include <cmath>

namespace
{
using ELayer = ERZ_WorldDebugLayer;
using ELegendItem = ERZ_WorldDebugLegendItemKind;
using FLegendPredicate = TFunction<bool(const FRZ_WorldDebugEntry&)>;

const FLinearColor& Legend_Accent = FRZ_WorldDebugPalette::Accent;
const FLinearColor& Legend_Muted = FRZ_WorldDebugPalette::Muted;

// Must ignore case in the same way as the ToLower folding in ScanWorldDebugLegendFrame. The scan
// makes one row for Deer and deer, and that row has to match entries with either spelling.
bool Legend_Equal(const FString& A, const FString& B)
{
    return A.Equals(B, ESearchCase::IgnoreCase);
}

// Gives false for texts that differ in case alone, as a sort comparison must for equal items.
bool Legend_CaseLess(const FString& A, const FString& B)
{
    return A.Compare(B, ESearchCase::IgnoreCase) < 0;
}

// Appends legend items to the caller's list in the order in which they are to appear. It holds
// references to the session and the list, so it must not outlive either of them.
class FLegendBuilder
{
public:
    FLegendBuilder(const URZ_WorldDebugSession& InSession, TArray<FRZ_WorldDebugLegendItem>& InItems) : Session(InSession), Items(InItems) {}

    void Note(const FString& Text, const FString& Tooltip = FString())
    {
        FRZ_WorldDebugLegendItem& Item = Items.AddDefaulted_GetRef();
        Item.Kind = ELegendItem::Note;
        Item.Text = Text;
        Item.Tooltip = Tooltip;
    }
    void Header(const FString& Title)
    {
        FRZ_WorldDebugLegendItem& Item = Items.AddDefaulted_GetRef();
        Item.Kind = ELegendItem::SectionHeader;
        Item.Text = Title;
    }
    // Label rows, like notes, headers and info rows, carry no predicate, so
    // CollectWorldDebugLegendMatches returns nothing for them.
    void LabelRow(const FString& Text, const FLinearColor& Color, const FString& Tooltip = FString())
    {
        FRZ_WorldDebugLegendItem& Item = Items.AddDefaulted_GetRef();
        Item.Kind = ELegendItem::LabelRow;
        Item.Text = Text;
        Item.TextColor = Color;
        Item.Tooltip = Tooltip;
    }
    void Info(const FString& Label, const FString& Value)
    {
        FRZ_WorldDebugLegendItem& Item = Items.AddDefaulted_GetRef();
        Item.Kind = ELegendItem::InfoRow;
        Item.Text = Label;
        Item.Value = Value;
    }
    // Adds a row that can highlight map entries. The returned reference points into Items, and the
    // next added item may move the array, so callers must finish their changes to a row before
    // adding another.
    FRZ_WorldDebugLegendItem& Row(int32 GlyphKind, const FString& Label, const FLinearColor& Color, const FString& Tooltip, FLegendPredicate Predicate)
    {
        FRZ_WorldDebugLegendItem& Item = Items.AddDefaulted_GetRef();
        Item.Kind = ELegendItem::Row;
        Item.GlyphKind = GlyphKind;
        Item.Text = Label;
        Item.TextColor = Color;
        Item.GlyphColor = Color;
        Item.Tooltip = Tooltip;
        // The predicate stays in the item after the builder and the section function are gone.
        // Predicates therefore capture copies of local values, never references to them; a
        // captured session pointer needs the session to outlive the items.
        Item.Predicate = MoveTemp(Predicate);
        return Item;
    }

    const URZ_WorldDebugSession& Session;
    TArray<FRZ_WorldDebugLegendItem>& Items;
};

// These notes depend on neither the frame nor the visible layers, so they open each legend.
void Legend_Notes(FLegendBuilder& B)
{
    B.Note(TEXT("Hover a symbol row to highlight matching objects."));
    B.Note(TEXT("Small cells: culled"), TEXT("Below Canvas size threshold: hidden\nSelected cells stay visible"));
    B.Note(TEXT("Camp details: zoom in"), TEXT("Camp details hidden beyond Canvas zoom threshold\nSelection overrides; 0 disables cutoff"));
    B.Note(TEXT("Distant actors: dots"), TEXT("Beyond Canvas simplification threshold: colored dots\nHover or select for full glyph"));
    B.Note(TEXT("XY / m / +Y down"), TEXT("XY projection / meters / +X right / +Y down, matching the in-game map."));
}

void Legend_Residency(FLegendBuilder& B)
{
    B.Header(TEXT("Observed residency"));
    const struct
    {
        ERZ_WorldDebugState State;
        const TCHAR* Label;
    } Rows[] = {
        {ERZ_WorldDebugState::Present, TEXT("Loaded elements")},
        {ERZ_WorldDebugState::Pending, TEXT("Partially loaded")},
        {ERZ_WorldDebugState::Absent, TEXT("No elements loaded")},
        {ERZ_WorldDebugState::Unknown, TEXT("Not observed")},
    };
    for (const auto& Row : Rows)
    {
        // Copied out of the table for the predicate, because Rows is gone when the function
        // returns. Each row tests for one state, so a cell matches at most one of the four.
        const ERZ_WorldDebugState State = Row.State;
        B.Row(3, Row.Label, GetWorldDebugStateColor(State),
              TEXT("Border: loaded targets\nInset: sampled demand\nFaint: empty or unloaded\nClick cell for registered targets"),
              [State](const FRZ_WorldDebugEntry& Entry) { return Entry.bCell && Entry.State == State; });
    }
}

void Legend_SpatialSources(FLegendBuilder& B)
{
    B.Header(TEXT("Spatial sources"));
    const FString FocusKey = GetWorldDebugFocusKey(B.Session);
    // The demand and timer rows take the focused source's own colour, or the accent when nothing
    // is focused.
    const FLinearColor E = FocusKey.IsEmpty() ? Legend_Accent : GetWorldDebugKeyColor(FocusKey);
    if (!FocusKey.IsEmpty())
    {
        // The focused entry may be absent from the frame. Its name is then left out, but the key
        // still sets the colour and the test below.
        if (const FRZ_WorldDebugEntry* Focus = B.Session.FindEntry(FocusKey)) B.LabelRow(Focus->Label, E);
    }
    // Without a focus, a cell matches if it has requesters or is marked as demanded. With a focus,
    // its requesters must include that key, so a cell that is just marked as demanded stops
    // matching.
    B.Row(4, FocusKey.IsEmpty() ? TEXT("Any source demand") : TEXT("Focused demand"), E,
          TEXT("Player or NPC demand\nInset: last sampled demand\nSelect source to focus requested cells"),
          [FocusKey](const FRZ_WorldDebugEntry& Entry)
          {
              if (!Entry.bCell) return false;
              if (FocusKey.IsEmpty()) return !Entry.Requesters.IsEmpty() || Entry.bDemanded;
              for (const FString& Requester : Entry.Requesters)
              {
                  if (Legend_Equal(Requester, FocusKey)) return true;
              }
              return false;
          });
    const FLinearColor Timer = E.CopyWithNewOpacity(0.7f);
    // This row and the next split the native sources by bActive, so each of those sources matches
    // exactly one of them. Empty demand is a separate question, and a source can match that row as
    // well.
    B.Row(7, TEXT("Timer running"), Timer, TEXT("Periodic demand updates enabled\nCross: last sampled center"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Spatial.bNativeSource && Entry.bActive; });
    B.Row(8, TEXT("Timer paused"), Timer, TEXT("Periodic demand updates paused\nRegistration/removal still update demand\nCross: last sampled center"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Spatial.bNativeSource && !Entry.bActive; });
    // The count is trusted only when targets were observed; otherwise a zero could simply mean
    // that nobody counted.
    B.Row(7, TEXT("Empty demand"), FLinearColor(0.34f, 0.43f, 0.52f, 0.45f), TEXT("No registered targets in sampled demand"),
          [](const FRZ_WorldDebugEntry& Entry)
          { return Entry.Spatial.bNativeSource && Entry.Spatial.bTargetsObserved && Entry.Spatial.NativeTargets == 0; });
}

void Legend_Locations(FLegendBuilder& B, const FRZ_WorldDebugLegendFrameScan& Scan)
{
    B.Header(TEXT("Locations"));
    const URZ_WorldDebugSession& Session = B.Session;
    // The location types of the selection, folded.
    TSet<FString> Types;
    const auto AddType = [&Types](const FRZ_WorldDebugEntry* Entry)
    {
        // Empty types are left out. If one were added, the row would match each location that has
        // no type.
        if (Entry && !Entry->Location.LocationType.IsEmpty()) Types.Add(Entry->Location.LocationType.ToLower());
    };
    // The chosen location comes first. If there is none, or the frame does not hold it, the
    // selected entry is used instead.
    const FRZ_WorldDebugEntry* Focus = Session.SelectedLocation.IsEmpty() ? nullptr : Session.FindEntry(Session.SelectedLocation);
    AddType(Focus ? Focus : Session.GetSelectedEntry());
    TSet<FString> Selected;
    for (const FString& Key : Session.SelectedKeys)
    {
        // Keys that are not in the frame add no type, yet they still go into Selected. With
        // several selected entries the row covers the types of all of them.
        AddType(Session.FindEntry(Key));
        Selected.Add(Key.ToLower());
    }
    // Highlights the other locations of the selected types, leaving out the selected ones. With
    // one of three camps selected, it matches the remaining two; with no type collected, it
    // matches nothing.
    B.Row(26, TEXT("Same type"), FLinearColor(0.7f, 0.5f, 0.9f, 1.0f),
          TEXT("Purple pins: same type\nWhite ring: selection\nFaint lines: current rule distances\nPlacement history unavailable"),
          [Types, Selected](const FRZ_WorldDebugEntry& Entry)
          {
              return Entry.Layer == ELayer::Locations && Types.Contains(Entry.Location.LocationType.ToLower()) && !Selected.Contains(Entry.Key.ToLower());
          });

    const FLinearColor DistanceColor = GetWorldDebugDistanceThresholdColor().CopyWithNewOpacity(0.45f);
    for (const int32 Distance : Scan.LocationDistances)
    {
        // Distances are stored in centimetres and shown in whole metres: 15000 gives "150 m / XY
        // threshold". The predicate compares the stored number, so 15000 and 15010 share a label
        // but remain two rows with different matches.
        B.Row(7, FString::Printf("%.0f m / XY threshold", Distance * 0.01), DistanceColor, FString(),
              [Distance](const FRZ_WorldDebugEntry& Entry)
              {
                  return (Entry.Layer == ELayer::LocationSources || Entry.Layer == ELayer::Locations) && Entry.Location.bHasDistance &&
                         !Entry.Location.bLocationAlwaysLoaded && Entry.Location.LocationDistance == Distance;
              });
    }
    B.Row(24, TEXT("Always loaded"), FLinearColor(0.72f, 0.38f, 0.85f, 1.0f), TEXT("Gold pin; distance checks bypassed"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Layer == ELayer::Locations && Entry.Location.bLocationAlwaysLoaded; });
    // Needs an entry that is present, has a distance and has no source in range. The bHasDistance
    // test keeps out locations whose zero count says nothing about range.
    B.Row(25, TEXT("Loaded / outside sources"), Legend_Muted, TEXT("Outside current registered ranges\nLoad cause and unload delay unknown"),
          [](const FRZ_WorldDebugEntry& Entry)
          {
              return Entry.Layer == ELayer::Locations && !Entry.Location.bLocationAlwaysLoaded && Entry.Location.bHasDistance &&
                     Entry.State == ERZ_WorldDebugState::Present && Entry.Location.LocationSourcesInRange == 0;
          });
}

void Legend_PCG(FLegendBuilder& B, const URZ_WorldDebugViewState& View, const FRZ_WorldDebugLegendFrameScan& Scan)
{
    B.Header(TEXT("PCG source ranges"));
    // The note explains the preview's dashed cells, so it is added only while the preview is on.
    if (View.bPCGOverlapPreview)
    {
        B.Note(TEXT("Faint dashed cells: estimate"),
               TEXT("XY range/grid overlap estimate\nNo scheduler or loading evidence\nZoom in if cells are omitted\nUnbounded graphs have no preview"));
    }
    // A radius above zero marks a range entry, while the global and local scope rows below require
    // a radius of zero or less. One PCG entry therefore cannot match both a distance row and
    // either of those scope rows.
    B.Row(13, TEXT("Generation distance"), FLinearColor(0.65f, 0.39f, 0.68f, 1.0f),
          TEXT("Solid ring: PCG generation threshold\n3D radius projected to XY\nSelect for source and graph/grid"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Layer == ELayer::PCG && Entry.Radius > 0.0; });
    // An entry with both radii matches this row and the one above, so hovering either of them
    // highlights it.
    B.Row(14, TEXT("Cleanup distance"), FLinearColor(0.65f, 0.39f, 0.68f, 0.55f), TEXT("Dashed ring: PCG cleanup threshold\nEqual radii share a solid ring"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Layer == ELayer::PCG && Entry.Radius > 0.0 && Entry.OuterRadius > 0.0; });

    B.Header(TEXT("PCG generation scope"));
    // Entries known only by their partition bounds are excluded here and in the local row, because
    // they have a row of their own, "Unresolved original".
    B.Row(9, TEXT("Global PCG grid"), Legend_Muted, TEXT("Tiled square: persistent-world partitioned original\nOutline: domain\nCell copies: observed results"),
          [](const FRZ_WorldDebugEntry& Entry)
          {
              return Entry.Layer == ELayer::PCG && Entry.Radius <= 0.0 && Entry.PCG.PCGScope == ERZ_WorldDebugPCGScope::GlobalGrid &&
                     !Entry.PCG.bPCGPartitionBoundsOnly;
          });
    B.Note(TEXT("Large brushes: stacked selectors"), TEXT("Large brush selectors stack at corners\nStems point to original anchors\nCanvas controls threshold"));
    B.Row(10, TEXT("Local PCG component"), Legend_Muted,
          TEXT("Standalone or streamed-level PCG\nFill: retained results\nHollow: no retained results\nAmber spinner: task pending\nCyan flash: completion "
               "callback\nSelect to highlight related cells"),
          [](const FRZ_WorldDebugEntry& Entry)
          {
              return Entry.Layer == ELayer::PCG && Entry.Radius <= 0.0 && Entry.PCG.PCGScope == ERZ_WorldDebugPCGScope::LocalComponent &&
                     !Entry.PCG.bPCGPartitionBoundsOnly;
          });
    B.Row(11, TEXT("Unresolved original"), Legend_Muted, TEXT("Partition bounds; original unresolved\nInspect for mapping details"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Layer == ELayer::PCG && Entry.PCG.bPCGPartitionBoundsOnly; });

    B.Header(TEXT("PCG graph colors"));
    // The first observation of each identity (case ignored), the identities in order.
    for (const FRZ_WorldDebugLegendFrameScan::FPCGIdentity& First : Scan.PCGIdentities)
    {
        const FString Identity = First.Identity;
        // The label is the profile, but the colour and the test use the identity. Two identities
        // with the same profile thus give two rows with equal text, each matching its own entries.
        // A scope other than the global grid gets glyph 10.
        B.Row(First.Scope == ERZ_WorldDebugPCGScope::GlobalGrid ? 9 : 10, First.Profile, GetWorldDebugPCGIdentityColor(Identity), FString(),
              [Identity](const FRZ_WorldDebugEntry& Entry) { return Entry.Layer == ELayer::PCG && Legend_Equal(Entry.PCG.PCGIdentity, Identity); });
    }
}

void Legend_PopulationSources(FLegendBuilder& B)
{
    B.Header(TEXT("Population sources"));
    const FLinearColor Range(0.42f, 0.76f, 0.55f, 1.0f);
    // The spawn and retain rows explain two shapes of the same source, so they use the same test
    // and highlight the same entries.
    B.Row(15, TEXT("Spawn: XY circle"), Range, TEXT("Spawn distance from last consumed pawn sample\nColor: population type"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Population.bPopulationSource; });
    B.Row(16, TEXT("Retain: box"), Range, TEXT("XY projection of 3D retention bounds\nHeight also affects membership"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Population.bPopulationSource; });
    // The last three rows divide the population sources. A pending source goes to "Budget pending"
    // whatever its request count; otherwise a count of 3 lands here and a count of 0 in "No new
    // requests".
    B.Row(21, TEXT("Requests issued"), FLinearColor(0.28f, 0.86f, 0.56f, 1.0f), TEXT("Requests from last population sample\nSuccessful spawns counted separately"),
          [](const FRZ_WorldDebugEntry& Entry)
          { return Entry.Population.bPopulationSource && Entry.State != ERZ_WorldDebugState::Pending && Entry.Population.PopulationRequests > 0; });
    B.Row(22, TEXT("No new requests"), FLinearColor(0.28f, 0.64f, 0.75f, 1.0f), TEXT("Last sample issued no requests\nPopulation may already be spawned"),
          [](const FRZ_WorldDebugEntry& Entry)
          { return Entry.Population.bPopulationSource && Entry.State != ERZ_WorldDebugState::Pending && Entry.Population.PopulationRequests == 0; });
    B.Row(23, TEXT("Budget pending"), FLinearColor(1.0f, 0.66f, 0.16f, 1.0f), TEXT("Waiting for cell budget"),
          [](const FRZ_WorldDebugEntry& Entry) { return Entry.Population.bPopulationSource && Entry.State == ERZ_WorldDebugState::Pending; });
}

void Legend_PopulationTypes(FLegendBuilder& B, const FRZ_WorldDebugLegendFrameScan& Scan)
{
    B.Header(TEXT("Population types"));
    for (const FString& Type : Scan.PopulationTypes)
    {
        // The scan drops empty types, so Type has text here and entries without a type cannot
        // match. No layer is tested, so sources and population records of one type are highlighted
        // together.
        FRZ_WorldDebugLegendItem& Row = B.Row(1, Type, GetWorldDebugPopulationTypeColor(Type),
                                              TEXT("Shape: actor type\nRange color: type\nRecord color: presence\nLast consumed pawn sample"),
                                              [Type](const FRZ_WorldDebugEntry& Entry) { return Legend_Equal(Entry.Population.PopulationType, Type); });
        // Set straight away, while the reference from Row is still valid.
        Row.GlyphText = Type;
    }
}

void Legend_Replication(FLegendBuilder& B, const FRZ_WorldDebugLegendFrameScan& Scan)
{
    B.Header(TEXT("Client replication"));
    // The predicates capture this pointer, not the builder, so the session must still exist
    // whenever a row is tested.
    const URZ_WorldDebugSession* Session = &B.Session;
    // The channel and client-reported rows keep the player chosen at build time, so they follow a
    // new choice only after the legend is built again. The unknown-presence row asks the session
    // each time it is tested.
    const FString PlayerKey = Session->GetSelectedPlayerKey();
    for (int32 Value = 0; Value < static_cast<int32>(ERZ_WorldDebugNetKind::Count); ++Value)
    {
        // NetKinds is indexed by the enum's value. Kinds that no actor in the frame has get no
        // row.
        if (!Scan.NetKinds[Value]) continue;
        const ERZ_WorldDebugNetKind Kind = static_cast<ERZ_WorldDebugNetKind>(Value);
        FRZ_WorldDebugLegendItem& Row = B.Row(0, GetWorldDebugNetKindLabel(Kind), GetWorldDebugNetKindColor(Kind), TEXT("Icon: class ancestry\nBadge: client receipt state"),
                                              [Kind](const FRZ_WorldDebugEntry& Entry) { return Entry.Replication.bNetActor && Entry.Replication.NetKind == Kind; });
        Row.GlyphNetKind = Kind;
    }
    B.Note(TEXT("H: local host"), TEXT("The listen-server host is local authority and has no replication connection to itself."));
    // Makes the predicate for one channel state. The text is copied into the inner function, which
    // is called long after this one has returned.
    const auto Channel = [Session, PlayerKey](const TCHAR* State)
    {
        const FString Wanted = State;
        return [Session, PlayerKey, Wanted](const FRZ_WorldDebugEntry& Entry)
        {
            // An actor that the client has reported is left out, because it belongs to "Check:
            // client reported". Without a selected player the row matches nothing.
            return Entry.Replication.bNetActor && !PlayerKey.IsEmpty() && Legend_Equal(Entry.Replication.NetClient, PlayerKey) &&
                   !Session->IsReportedByClient(Entry, PlayerKey) && Legend_Equal(Entry.Replication.NetConnectionState, Wanted);
        };
    };
    B.Row(17, TEXT("Ring: open channel"), FLinearColor(0.62f, 0.58f, 0.85f, 1.0f), TEXT("Server channel open\nProperty delivery unverified"),
          Channel(TEXT("Open acknowledged")));
    B.Row(18, TEXT("Pause: dormant"), FLinearColor(0.85f, 0.65f, 0.28f, 1.0f), TEXT("Dormant actors may remain on clients without a channel"),
          Channel(TEXT("Dormant")));
    B.Row(19, TEXT("Check: client reported"), Legend_Accent, TEXT("Selected client reported this actor"),
          [Session, PlayerKey](const FRZ_WorldDebugEntry& Entry) { return Entry.Replication.bNetActor && Session->IsReportedByClient(Entry, PlayerKey); });
    // Uses the shared test, so this row and other callers of IsWorldDebugPresenceUnknown agree on
    // what counts as unknown.
    B.Row(20, TEXT("?: presence unknown"), Legend_Muted, TEXT("Client report missing, stale or omitted"),
          [Session](const FRZ_WorldDebugEntry& Entry) { return IsWorldDebugPresenceUnknown(*Session, Entry); });
    B.Note(TEXT("Select a player"), TEXT("Compare server channels with selected client report\nHover uses the same connection"));
    B.Note(TEXT("Dashed: configured cull"),
           TEXT("Configured cull distance at actor height\nOwnership and custom rules may override\nEnable Canvas > Selected actor cull distance"));
}

void Legend_Biomes(FLegendBuilder& B, const FRZ_WorldDebugLegendFrameScan& Scan)
{
    B.Header(TEXT("Micro-biome types"));
    const TArray<FString>& Labels = Scan.BiomeLabels;
    const FRZ_WorldDebugLayerDefinition* Biomes = FindWorldDebugLayerDefinition(ELayer::Biomes);
    // If the layer has no definition, the glyph falls back to the accent colour.
    const FLinearColor LayerColor = Biomes ? Biomes->Color : Legend_Accent;
    for (const FString& Label : Labels)
    {
        const FLinearColor Second = GetWorldDebugNameColor(Label);
        FRZ_WorldDebugLegendItem& Row = B.Row(12, Label, LayerColor, TEXT("Fill: metadata type\nPurple outline: microbiome\nColor independent of residency"),
                                              [Label](const FRZ_WorldDebugEntry& Entry) { return Entry.Layer == ELayer::Biomes && Legend_Equal(Entry.Label, Label); });
        Row.GlyphSecondColor = Second;
        // Row gave the text and the glyph the layer's colour. The text now takes the label's own
        // colour, while the main glyph colour stays that of the layer.
        Row.TextColor = Second;
    }
}

// Notes alone, with no rows to hover: nothing in this section highlights map entries.
void Legend_Terrain(FLegendBuilder& B)
{
    B.Header(TEXT("Caves, streams and paths"));
    B.Note(TEXT("Lines: live geometry"), TEXT("Live spline samples; up to 256 points\nCave boxes: transformed component edges"));
    B.Note(TEXT("Arrows: spline direction"), TEXT("Spline start -> end\nStream arrows do not measure flow"));
    B.Note(TEXT("Pick a line"), TEXT("Hover/select for owner, classification and height\nLoaded components only"));
    B.Note(TEXT("Controls: Canvas"), TEXT("Canvas: opacity, width, arrows and samples\nLayers: visibility"));
}

void Legend_ValueStyles(FLegendBuilder& B)
{
    B.Header(TEXT("Value styles"));
    // In the tones' order: the colours in which info rows show their values.
    const TCHAR* const Styles[] = {TEXT("Missing / unavailable"), TEXT("Zero / off / default"), TEXT("Measurement / count"), TEXT("Object / asset"),
                                   TEXT("Active / enabled"),      TEXT("Warning / pending"),    TEXT("Error / invalid")};
    // The position in Styles is the tone's number, so tone 2 shows "Measurement / count" in its
    // colour. A new style needs its text at the matching place and a higher loop limit.
    for (int32 Tone = 0; Tone < 7; ++Tone) B.LabelRow(Styles[Tone], GetWorldDebugValueToneColor(static_cast<uint8>(Tone)));
}

void Legend_VisibleSystems(FLegendBuilder& B, const URZ_WorldDebugViewState& View)
{
    B.Header(TEXT("Visible systems"));
    for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions())
    {
        if (!View.IsLayerVisible(Definition.Layer)) continue;
        // Copied for the predicate, which outlives the loop. The row matches each entry of the
        // layer, whatever its state.
        const ELayer Layer = Definition.Layer;
        FRZ_WorldDebugLegendItem& Row =
            B.Row(2, Definition.Label, Definition.Color, Definition.Description, [Layer](const FRZ_WorldDebugEntry& Entry) { return Entry.Layer == Layer; });
        Row.GlyphLayer = Layer;
        Row.RowPadding = 3.0f;
    }
}

void Legend_ReadingTheMap(FLegendBuilder& B)
{
    B.Header(TEXT("Reading the map"));
    B.Info(TEXT("Shadow / bold"), TEXT("Active instance or avatar"));
    B.Info(TEXT("Thin / dim"), TEXT("Record or inactive marker"));
    B.Info(TEXT("Amber spinner"), TEXT("Outstanding PCG task"));
    B.Info(TEXT("Source circle"), TEXT("Last spatial demand; solid = periodic updates on, dashed = off. Not a replication radius."));
    B.Info(TEXT("Camp circles"), TEXT("Solid claim / dashed release"));
    B.Info(TEXT("Camera outline"), TEXT("Frustum at pawn height"));
    B.Note(TEXT("Icons: close zoom"), TEXT("Status colors take priority over system colors. Cell icons appear only at close zoom; hover restores their opacity."));
}

// The perimeter is described in words only; no row here has a predicate.
void Legend_Gloom(FLegendBuilder& B)
{
    B.Header(TEXT("Gloom boundary"));
    B.Info(TEXT("Red perimeter"), TEXT("Configured world boundary"));
    B.Note(TEXT("Outside: gloom"),
           TEXT("Configured XY world boundary; no Z limit\nOutside: gloom accumulates each second\nRe-entry clears gloom\nCanvas > Fit world"));
}
}

FLinearColor GetWorldDebugNameColor(const FString& Text)
{
    // The second argument is the saturation, on a scale up to 255. The colour comes from the text
    // alone, so a name keeps its colour from frame to frame.
    return MakeWorldDebugHashColor(WorldDebugTextCrc32(Text), 180, 230);
}

FLinearColor GetWorldDebugKeyColor(const FString& Key)
{
    // Keys are compared without regard to case, so their hash ignores it too; otherwise two
    // spellings of one key would get different colours.
    return MakeWorldDebugHashColor(WorldDebugCaseInsensitiveHash(Key), 145, 255);
}

FLinearColor GetWorldDebugPopulationTypeColor(const FString& Type)
{
    return MakeWorldDebugHashColor(WorldDebugTextCrc32(Type), 95, 210);
}

FLinearColor MakeWorldDebugPCGIdentityColor(const FString& Identity, double Saturation)
{
    // Not-a-number is caught first because clamp would let it through, and converting it to uint8
    // has no defined result. Values outside 0 to 1 are brought to the nearer end.
    const double Clamped = std::isnan(Saturation) ? 0.0 : std::clamp(Saturation, 0.0, 1.0);
    // Adding 0.5 before floor rounds to the nearest step: 0.5 gives 128, and 1.0 gives 255 without
    // overflowing the byte.
    return MakeWorldDebugHashColor(WorldDebugTextCrc32(Identity), static_cast<uint8>(std::floor(Clamped * 255.0 + 0.5)), 215);
}

FLinearColor GetWorldDebugPCGIdentityColor(const FString& Identity)
{
    // The preference is read on each call, so a changed saturation shows the next time the colour
    // is requested.
    return MakeWorldDebugPCGIdentityColor(Identity, GetWorldDebugPreferences().PCGGeneratedSaturation);
}

// Tells whether nothing is known about an actor's presence on the selected client. It is false for
// entries that are not net actors, when no player is selected, and when that client has reported
// the actor.
bool IsWorldDebugPresenceUnknown(const URZ_WorldDebugSession& Session, const FRZ_WorldDebugEntry& Entry)
{
    const FString PlayerKey = Session.GetSelectedPlayerKey();
    if (!Entry.Replication.bNetActor || PlayerKey.IsEmpty() || Session.IsReportedByClient(Entry, PlayerKey)) return false;
    // The entry's channel state belongs to another connection, so it says nothing about the
    // selected player.
    if (!Legend_Equal(Entry.Replication.NetClient, PlayerKey)) return true;
    const FString& State = Entry.Replication.NetConnectionState;
    // These three states give an answer of their own. Open and dormant channels have legend rows;
    // an unreported actor under local authority matches neither those rows nor this test.
    return !Legend_Equal(State, TEXT("Dormant")) && !Legend_Equal(State, TEXT("Open acknowledged")) && !Legend_Equal(State, TEXT("Local authority"));
}

// Collects in one pass what the legend needs from the frame: distinct distances, PCG identities,
// population types, biome labels and the net kinds present. The result can be handed to
// BuildWorldDebugLegend again while the frame stays the same, which saves another pass.
FRZ_WorldDebugLegendFrameScan ScanWorldDebugLegendFrame(const FRZ_WorldDebugFrame& Frame)
{
    FRZ_WorldDebugLegendFrameScan Scan;
    // A distinct text (case ignored) keeps its first spelling.
    struct FDistinct
    {
        // Holds the lowered texts for comparison, while Texts refers to the scan's own array and
        // keeps the spelling to show. After Deer and then deer, the list holds just Deer.
        TSet<FString> Seen;
        TArray<FString>& Texts;
        void Add(const FString& Text)
        {
            if (Text.IsEmpty()) return;
            bool bAlready = false;
            Seen.Add(Text.ToLower(), &bAlready);
            if (!bAlready) Texts.Add(Text);
        }
    };
    FDistinct PopulationTypes{{}, Scan.PopulationTypes};
    FDistinct BiomeLabels{{}, Scan.BiomeLabels};
    TSet<FString> PCGSeen;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        const bool bSource = Entry.Layer == ELayer::LocationSources;
        const bool bLocation = Entry.Layer == ELayer::Locations && !Entry.Location.bLocationAlwaysLoaded;
        // Locations that are always loaded are passed over because distance does not govern them.
        // AddUnique keeps one copy of each distance, so the legend shows one row for it.
        if ((bSource || bLocation) && Entry.Location.bHasDistance) Scan.LocationDistances.AddUnique(Entry.Location.LocationDistance);
        // An identity is listed only from an entry that has a position and is not known by its
        // bounds alone.
        if (!Entry.PCG.PCGIdentity.IsEmpty() && Entry.bHasPosition && !Entry.PCG.bPCGPartitionBoundsOnly)
        {
            bool bAlready = false;
            PCGSeen.Add(Entry.PCG.PCGIdentity.ToLower(), &bAlready);
            // The first entry with an identity also supplies the row's profile and scope; later
            // entries with that identity change nothing.
            if (!bAlready) Scan.PCGIdentities.Add({Entry.PCG.PCGIdentity, Entry.PCG.PCGProfile, Entry.PCG.PCGScope});
        }
        PopulationTypes.Add(Entry.Population.PopulationType);
        if (Entry.Layer == ELayer::Biomes) BiomeLabels.Add(Entry.Label);
        const int32 Kind = static_cast<int32>(Entry.Replication.NetKind);
        // The kind is checked against Count before it is used as an index, so a value at or above
        // Count cannot write past the array.
        if (Entry.Replication.bNetActor && Kind < static_cast<int32>(ERZ_WorldDebugNetKind::Count)) Scan.NetKinds[Kind] = true;
    }
    // Sorting gives the rows a fixed order; without it they would move about whenever the entries
    // arrived in a different order.
    std::sort(Scan.LocationDistances.GetData(), Scan.LocationDistances.GetData() + Scan.LocationDistances.Num());
    using FPCGIdentity = FRZ_WorldDebugLegendFrameScan::FPCGIdentity;
    std::stable_sort(Scan.PCGIdentities.GetData(), Scan.PCGIdentities.GetData() + Scan.PCGIdentities.Num(),
                     [](const FPCGIdentity& A, const FPCGIdentity& C) { return Legend_CaseLess(A.Identity, C.Identity); });
    std::stable_sort(Scan.PopulationTypes.GetData(), Scan.PopulationTypes.GetData() + Scan.PopulationTypes.Num(), Legend_CaseLess);
    std::stable_sort(Scan.BiomeLabels.GetData(), Scan.BiomeLabels.GetData() + Scan.BiomeLabels.Num(), Legend_CaseLess);
    return Scan;
}

TArray<FRZ_WorldDebugLegendItem> BuildWorldDebugLegend(const URZ_WorldDebugSession& Session, const URZ_WorldDebugViewState& View)
{
    // Scans the frame on each call. A caller that builds repeatedly from one frame can keep the
    // scan and use the other overload.
    return BuildWorldDebugLegend(Session, View, ScanWorldDebugLegendFrame(Session.CurrentFrame));
}

TArray<FRZ_WorldDebugLegendItem> BuildWorldDebugLegend(const URZ_WorldDebugSession& Session, const URZ_WorldDebugViewState& View,
                                                       const FRZ_WorldDebugLegendFrameScan& Scan)
{
    TArray<FRZ_WorldDebugLegendItem> Items;
    // The order of the calls below is the order of the sections in the legend. The scan should
    // come from the session's current frame, because rows are made from the scan but matched
    // against that frame.
    FLegendBuilder B(Session, Items);
    const auto Visible = [&View](ELayer Layer) { return View.IsLayerVisible(Layer); };
    Legend_Notes(B);
    if (Visible(ELayer::Streaming)) Legend_Residency(B);
    if (Visible(ELayer::SpatialSources)) Legend_SpatialSources(B);
    // Either of the two layers is enough, as the section explains locations and their sources
    // together.
    if (Visible(ELayer::LocationSources) || Visible(ELayer::Locations)) Legend_Locations(B, Scan);
    if (Visible(ELayer::PCG)) Legend_PCG(B, View, Scan);
    if (Visible(ELayer::PopulationSources)) Legend_PopulationSources(B);
    // Population types colour the records as well as the source ranges, so this section appears
    // for either layer.
    if (Visible(ELayer::Population) || Visible(ELayer::PopulationSources)) Legend_PopulationTypes(B, Scan);
    if (Visible(ELayer::Replication)) Legend_Replication(B, Scan);
    if (Visible(ELayer::Biomes)) Legend_Biomes(B, Scan);
    if (Visible(ELayer::Caves) || Visible(ELayer::Streams) || Visible(ELayer::Paths)) Legend_Terrain(B);
    Legend_ValueStyles(B);
    Legend_VisibleSystems(B, View);
    Legend_ReadingTheMap(B);
    // The boundary follows its own view setting, not the visibility of a layer.
    if (View.bWorldBounds) Legend_Gloom(B);
    return Items;
}

TArray<FString> CollectWorldDebugLegendMatches(const URZ_WorldDebugSession& Session, const FRZ_WorldDebugLegendItem& Row)
{
    TArray<FString> Keys;
    // Notes, headers and label rows have no predicate; calling an empty one would fail.
    if (!Row.Predicate) return Keys;
    for (const FRZ_WorldDebugEntry& Entry : Session.CurrentFrame.Entries)
    {
        // Keys are returned in frame order. They are copies, so the list stays usable after the
        // frame is replaced.
        if (Row.Predicate(Entry)) Keys.Add(Entry.Key);
    }
    return Keys;
}

FLinearColor GetWorldDebugLegendRowTint(bool bHovered)
{
    return bHovered ? FLinearColor(0.28f, 0.84f, 1.0f, 0.1f) : FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void UpdateWorldDebugLegendHighlight(FRZ_WorldDebugLegendHoverContext& Context, const FRZ_WorldDebugLegendItem& Row, bool bHovered)
{
    // A row that is not hovered leaves the highlight as it is. Clearing it here would erase what a
    // hovered row stored earlier in the same pass.
    if (!bHovered || !Context.Session) return;
    // A hovered row without matches still stores a list, an empty one. That differs from an unset
    // highlight, which means that no row was hovered.
    Context.Highlight = CollectWorldDebugLegendMatches(*Context.Session, Row);
}

void PublishWorldDebugLegendHighlight(URZ_WorldDebugSession& Session, const TOptional<TArray<FString>>& Highlight)
{
    // An empty list is still passed on as a highlight; only an unset value clears it.
    if (Highlight.IsSet()) Session.SetLegendHighlight(Highlight.GetValue());
    else Session.ClearLegendHighlight();
}

// Answers whether a trace is due and, if it is, records the time. Because of that side effect, a
// second call at the same moment returns false.
bool TakeWorldDebugLegendTrace(double Now, std::optional<double>& LastTrace)
{
    // Looked up once, on the first call, and the answer is kept even if it is null. The console
    // variable must therefore be registered before that call.
    static IConsoleVariable* const Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("tw.WorldDebug.TraceLegendHover"));
    if (!Variable || Variable->GetInt() == 0) return false;
    // Allows one trace a second: after one at 10.0, a call at 10.5 is refused and one at 11.0 is
    // accepted. With no earlier trace there is no wait.
    if (LastTrace && Now - *LastTrace < 1.0) return false;
    LastTrace = Now;
    return true;
}

void TraceWorldDebugLegendRow(const URZ_WorldDebugSession& Session, const FRZ_WorldDebugLegendItem& Row, const FString& Leaf, bool bPathHover,
                              bool bHovered)
{
    // Checked first because counting the matches runs the predicate on each entry in the frame,
    // which is wasted work when the log is off.
    if (!UE_LOG_ACTIVE(LogRZWorldDebugLegend, Log)) return;
    int32 Matches = 0;
    const FString* First = nullptr;
    if (Row.Predicate)
    {
        for (const FRZ_WorldDebugEntry& Entry : Session.CurrentFrame.Entries)
        {
            if (!Row.Predicate(Entry)) continue;
            // Points into the frame to avoid a copy per match; the label is copied once, after the
            // loop.
            if (!First) First = &Entry.Label;
            ++Matches;
        }
    }
    const FString FirstLabel = First ? *First : FString();
    const FString LeafText = Leaf.IsEmpty() ? FString(TEXT("No hit path")) : Leaf;
    // The two hover results are logged side by side, so a case where the hit path and the widget
    // disagree can be seen in one line.
    UE_LOG(LogRZWorldDebugLegend, Log, TEXT("Row under cursor: first=%s matches=%d pathHover=%d widgetHover=%d leaf=%s"), *FirstLabel, Matches,
           bPathHover ? 1 : 0, bHovered ? 1 : 0, *LeafText);
}
