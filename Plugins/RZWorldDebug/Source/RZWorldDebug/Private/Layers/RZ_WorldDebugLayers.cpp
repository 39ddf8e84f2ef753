/*
 * Turns captured debug entries into what the map shows for them: marker colours and shapes, area
 * options, text and sort order. One registry holds the layer definitions, and lookups by layer
 * return null for a layer without one, so callers carry fallbacks. The generic style and shape
 * functions first derive defaults from the entry's state and flags, then hand them to an optional
 * hook on the definition, which has the last word. The per-layer style functions edit a style that
 * already exists and set just the fields they change. Hashed names supply hues, so a name keeps
 * its colour between frames.
 */
#include "Layers/RZ_WorldDebugLayers.h"

#include "Layers/RZ_WorldDebugViewState.h"
#include "Containers/StringConv.h"
#include "Internationalization/TextCase.h"
#include "Session/RZ_WorldDebugSession.h"

#include <array>
#include <cmath>
#include <string_view>

// The registry is a function-local static, built on the first call. Code that registers a layer
// during static initialization therefore gets a constructed object, whatever order the source
// files are initialized in.
TRZ_WorldDebugRegistry<FRZ_WorldDebugLayerDefinition>& GetWorldDebugLayerRegistry()
{
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugLayerDefinition> Registry;
    return Registry;
}

const TArray<FRZ_WorldDebugLayerDefinition>& GetWorldDebugLayerDefinitions()
{
    return GetWorldDebugLayerRegistry().GetSorted();
}

// Scans the sorted definitions and returns the first match, or null when the layer has none. The
// pointer leads into the registry's own array, not to a copy.
const FRZ_WorldDebugLayerDefinition* FindWorldDebugLayerDefinition(ERZ_WorldDebugLayer Layer)
{
    for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions())
    {
        if (Definition.Layer == Layer) return &Definition;
    }
    return nullptr;
}

FString GetWorldDebugLayerLabel(ERZ_WorldDebugLayer Layer)
{
    const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Layer);
    return Definition ? Definition->Label : FString();
}

const TArray<ERZ_WorldDebugLayer>& GetWorldDebugIndicatorLayers()
{
    static TArray<ERZ_WorldDebugLayer> Layers;
    static uint64 BuiltFrom = 0;
    const uint64 Revision = GetWorldDebugLayerRegistry().GetRevision();
    // The list is rebuilt when the registry's revision differs from the one it was built from, so
    // repeated calls cost one comparison. It is refilled in place: a reference taken earlier sees
    // the new contents, so don't register layers and call this again while iterating over it.
    if (BuiltFrom != Revision)
    {
        Layers.Reset();
        for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions())
        {
            if (Definition.bIndicatorLayer) Layers.Add(Definition.Layer);
        }
        BuiltFrom = Revision;
    }
    return Layers;
}

namespace
{
// These colours serve both the marker fill and GetWorldDebugStateColor, so changing one moves both
// together.
const FLinearColor AbsentColor(0.8f, 0.25f, 0.28f, 1.0f);
const FLinearColor BusyColor(1.0f, 0.66f, 0.16f, 1.0f);
const FLinearColor UnknownColor(0.3f, 0.38f, 0.46f, 1.0f);
const FLinearColor PresentColor(0.28f, 0.84f, 1.0f, 1.0f);

bool IsGenerationSource(const FRZ_WorldDebugEntry& Entry)
{
    // A positive radius is what separates a generation source from the other entries of the PCG
    // layer; the text, state and style functions all rely on that split.
    return Entry.Layer == ERZ_WorldDebugLayer::PCG && Entry.Radius > 0.0;
}

bool HasGeneratedOutput(const FRZ_WorldDebugEntry& Entry)
{
    // The generated flag alone is not enough: at least one output or resource must have been
    // counted, otherwise the entry is coloured as idle.
    return Entry.PCG.bPCGGenerated && (Entry.PCG.PCGOutputs >= 1 || Entry.PCG.PCGResources >= 1);
}
}

FRZ_WorldDebugMarkerStyle GetWorldDebugMarkerStyle(const FRZ_WorldDebugLayerDefinition& Definition, const FRZ_WorldDebugEntry& Entry)
{
    FRZ_WorldDebugMarkerStyle Style;
    Style.StateColor = GetWorldDebugStateColor(Entry.State);
    // Unknown and Present keep the layer's own colour, so layers stay distinguishable in the
    // normal case. The other states replace it with a warning colour that is the same on every
    // layer.
    switch (Entry.State)
    {
    case ERZ_WorldDebugState::Unknown:
    case ERZ_WorldDebugState::Present:
        Style.Fill = Definition.Color;
        break;
    case ERZ_WorldDebugState::Absent:
        Style.Fill = AbsentColor;
        break;
    case ERZ_WorldDebugState::Pending:
    case ERZ_WorldDebugState::Generating:
    case ERZ_WorldDebugState::Different:
        Style.Fill = BusyColor;
        break;
    default:
        Style.Fill = UnknownColor;
        break;
    }
    Style.Outline = Style.Fill;
    // Cells and streaming targets carry their state in the outline, because their fill may show
    // the layer colour. An Unknown cell, for example, has a layer-coloured fill inside an
    // UnknownColor outline.
    if (Entry.bCell || Entry.Spatial.bNativeTarget)
    {
        Style.Outline = Style.StateColor;
    }
    else if (Entry.State == ERZ_WorldDebugState::Unknown || Entry.State == ERZ_WorldDebugState::Present)
    {
        // Inactive entries are told apart by a fainter outline, alpha 0.6 instead of 1.0; the fill
        // is left alone.
        Style.Outline.A = Entry.bActive ? 1.0f : 0.6f;
    }
    Style.Shape = Entry.bCell ? 3 : 2;
    Style.bStackable = Definition.bStackMarkers;
    // The hook runs last so that it sees the finished defaults and can override any of them.
    // Fields set after it would undo a layer's choices.
    if (Definition.ApplyMarkerStyle) Definition.ApplyMarkerStyle(Entry, Style);
    return Style;
}

// Cells are drawn as a filled, outlined area and everything else as a marker. The definition's
// hook then adjusts these defaults, with the view settings at hand.
FRZ_WorldDebugShapeOptions GetWorldDebugShapeOptions(const FRZ_WorldDebugLayerDefinition& Definition, const FRZ_WorldDebugEntry& Entry,
                                                     const URZ_WorldDebugViewState& View)
{
    FRZ_WorldDebugShapeOptions Options;
    Options.bMarker = !Entry.bCell;
    Options.bOutline = Entry.bCell;
    Options.bFill = Entry.bCell;
    Options.FillOpacity = Entry.bCell ? View.AreaOpacity : 0.0;
    if (Definition.ApplyShapeOptions) Definition.ApplyShapeOptions(Entry, View, Options);
    return Options;
}

// The first matching test wins, so the order is part of the result. Statistics summaries come
// first because they stand for no single place, and generation ranges come before the partition,
// cell and domain flags. The layer's label is the fallback when nothing more specific applies.
FString DescribeWorldDebugEntryGeometry(const FRZ_WorldDebugEntry& Entry)
{
    // The scope wording is shared by the cell, domain and plain PCG cases, and is built only when
    // one of them is reached.
    const auto ScopeText = [&Entry]() -> FString {
        switch (Entry.PCG.PCGScope)
        {
        case ERZ_WorldDebugPCGScope::GlobalGrid:
            return TEXT("Global PCG grid");
        case ERZ_WorldDebugPCGScope::LocalComponent:
            return TEXT("Local PCG component");
        default:
            return TEXT("PCG / scope unknown");
        }
    };
    if (Entry.bStatsSummary) return TEXT("Type statistics / no representative in map capture");
    if (Entry.Layer == ERZ_WorldDebugLayer::LocationSources) return TEXT("Location distance threshold");
    if (Entry.Spatial.bNativeSource) return TEXT("Spatial demand source");
    if (Entry.Spatial.bNativeTarget) return TEXT("Registered streaming target");
    if (Entry.bCell) return TEXT("Spatial streaming cell");
    if (Entry.Population.bPopulationSource) return TEXT("Population / last consumed pawn sample");
    if (Entry.Population.bPopulationCell) return TEXT("Population / sampled budget cell");
    if (IsGenerationSource(Entry)) return TEXT("PCG generation range / registered source");
    if (Entry.PCG.bPCGPartitionBoundsOnly) return TEXT("PCG partition bounds");
    if (Entry.PCG.bPCGCell) return ScopeText() + TEXT(" / observed partition cell");
    if (Entry.PCG.bPCGDomain) return ScopeText() + TEXT(" / graph domain");
    if (Entry.Layer == ERZ_WorldDebugLayer::Clients && Entry.Radius > 0.0)
    {
        return Entry.bActive ? TEXT("Spatial demand / periodic updates on") : TEXT("Spatial demand / periodic updates off");
    }
    if (Entry.Layer == ERZ_WorldDebugLayer::PCG) return ScopeText();
    return GetWorldDebugLayerLabel(Entry.Layer);
}

// Threshold rings borrow the Locations layer's colour so that they read as belonging to it; the
// constant is used when that layer is not registered.
FLinearColor GetWorldDebugDistanceThresholdColor()
{
    const FRZ_WorldDebugLayerDefinition* Locations = FindWorldDebugLayerDefinition(ERZ_WorldDebugLayer::Locations);
    return Locations ? Locations->Color : FLinearColor(0.3f, 0.7f, 0.9f, 1.0f);
}

void DimWorldDebugColor(FRZ_WorldDebugMarkerStyle& Style)
{
    // Both alphas are taken before Desaturate and written back afterwards, so the result is
    // exactly 0.7 of the original whatever Desaturate does to alpha. An opaque colour ends at 0.7,
    // and dimming it twice would give 0.49.
    const float FillAlpha = Style.Fill.A * 0.7f;
    const float OutlineAlpha = Style.Outline.A * 0.7f;
    Style.Fill = Style.Fill.Desaturate(0.5f);
    Style.Outline = Style.Outline.Desaturate(0.5f);
    Style.Fill.A = FillAlpha;
    Style.Outline.A = OutlineAlpha;
}

namespace
{
// The MSB-first table of the CRC-32 polynomial 0x04C11DB7.
const std::array<uint32, 256>& MsbCrcTable()
{
    static const std::array<uint32, 256> Table = [] {
        std::array<uint32, 256> Result{};
        for (uint32 Index = 0; Index < 256; ++Index)
        {
            uint32 Value = Index << 24;
            // Each step shifts one bit out at the top and folds in the polynomial if that bit was
            // set. Index 1 starts as 0x01000000, reaches 0x80000000 after seven shifts, and the
            // eighth leaves 0x04C11DB7.
            for (int32 Bit = 0; Bit < 8; ++Bit) Value = (Value & 0x80000000u) ? (Value << 1) ^ 0x04C11DB7u : Value << 1;
            Result[Index] = Value;
        }
        return Result;
    }();
    return Table;
}

// The reflected table of the standard CRC-32 (0xEDB88320).
const std::array<uint32, 256>& ReflectedCrcTable()
{
    static const std::array<uint32, 256> Table = [] {
        std::array<uint32, 256> Result{};
        for (uint32 Index = 0; Index < 256; ++Index)
        {
            uint32 Value = Index;
            // The mirror image of the other table: bits leave at the bottom. Index 0x80 reaches 1
            // after seven shifts, and the eighth leaves 0xEDB88320.
            for (int32 Bit = 0; Bit < 8; ++Bit) Value = (Value & 1u) ? (Value >> 1) ^ 0xEDB88320u : Value >> 1;
            Result[Index] = Value;
        }
        return Result;
    }();
    return Table;
}

// The text as UTF-16 units.
TArray<uint16> Utf16Units(const FString& Text)
{
    TArray<uint16> Units;
    // Hashing UTF-16 units keeps the result independent of the platform's TCHAR width. A character
    // outside the basic plane contributes two units. Wide holds the converted text, so it has to
    // live until the loop has copied it.
    const FTCHARToUTF16 Wide(*Text);
    Units.Reserve(Wide.Length());
    for (int32 Index = 0; Index < Wide.Length(); ++Index) Units.Add(static_cast<uint16>(Wide.Get()[Index]));
    return Units;
}
}

// Combines the MSB-first table with a right-shifting update, starting from 0 and without a final
// inversion, so the result is not a standard CRC-32. Swapping in the reflected table would change
// every colour derived from it.
uint32 WorldDebugCaseInsensitiveHash(const FString& Text)
{
    const std::array<uint32, 256>& Table = MsbCrcTable();
    uint32 Hash = 0;
    for (uint16 Unit : Utf16Units(Text))
    {
        // Only a to z are folded, so "Player" and "PLAYER" hash alike while accented letters keep
        // their case. Folding has to happen before the unit is split into bytes.
        if (Unit >= 'a' && Unit <= 'z') Unit = static_cast<uint16>(Unit - 'a' + 'A');
        for (const uint8 Byte : {static_cast<uint8>(Unit & 0xFF), static_cast<uint8>(Unit >> 8)})
        {
            Hash = (Hash >> 8) ^ Table[(Hash ^ Byte) & 0xFF];
        }
    }
    return Hash;
}

// A standard CRC-32 over the text widened to four bytes per unit. It keeps case, unlike
// WorldDebugCaseInsensitiveHash, so names that differ only in case usually get different colours.
uint32 WorldDebugTextCrc32(const FString& Text)
{
    const std::array<uint32, 256>& Table = ReflectedCrcTable();
    uint32 Crc = 0xFFFFFFFFu;
    for (const uint16 Unit : Utf16Units(Text))
    {
        // Low byte first, then two zero bytes: "A" is fed as 41 00 00 00. Dropping the zeros would
        // change the hash of all non-empty text.
        for (const uint8 Byte : {static_cast<uint8>(Unit & 0xFF), static_cast<uint8>(Unit >> 8), uint8(0), uint8(0)})
        {
            Crc = (Crc >> 8) ^ Table[(Crc ^ Byte) & 0xFF];
        }
    }
    return ~Crc;
}

FLinearColor MakeWorldDebugHashColor(uint32 Hash, uint8 Saturation, uint8 Value)
{
    // Only the low byte picks the hue: 0x12345640 gives hue byte 0x40, or 64. There are 256 hues
    // at most, so different names can share a colour.
    return FLinearColor::MakeFromHSV8(static_cast<uint8>(Hash & 0xFF), Saturation, Value);
}

double GetCharacterMarkerScale(const FString& PopulationType)
{
    // Compared in place, as FString's case-insensitive Equals compares: the marker style of every
    // population observation asks, and building an FString of each name would allocate.
    const auto Is = [&PopulationType](std::string_view Name) {
        return PopulationType.View().size() == Name.size() && TW::TextCase::EqualsIgnoreCase(PopulationType.View(), Name);
    };
    // Matching ignores case but needs the whole name: "character.troll.moss" gives 1.65, while
    // "Character.Troll" or any unlisted type keeps the normal size of 1.0.
    if (Is("Character.Troll.Moss")) return 1.65;
    if (Is("Character.Troll.Hasl")) return 1.35;
    if (Is("Character.Vaettir.Lilvaett")) return 0.75;
    return 1.0;
}

// The hue comes from the PCG identity, so entries with the same identity share it; saturation and
// alpha then show whether there is output. Entries with partition bounds only skip this and get a
// fixed grey.
FLinearColor GetPCGEntryColor(const FRZ_WorldDebugEntry& Entry, bool bCellContext)
{
    const URZ_WorldDebugViewState& View = GetWorldDebugPreferences();
    if (Entry.PCG.bPCGPartitionBoundsOnly) return FLinearColor(0.42f, 0.46f, 0.49f, static_cast<float>(View.PCGIdleOpacity));
    const bool bDomain = Entry.PCG.bPCGDomain;
    const bool bGenerated = HasGeneratedOutput(Entry);
    // Domains and entries without output count as idle. In a cell context an entry that is not a
    // cell also does, though if it has output it keeps the generated alpha of 0.85 and loses only
    // saturation.
    const bool bIdle = bDomain || !bGenerated || (bCellContext && !Entry.PCG.bPCGCell);
    // The clamp keeps the later cast to a byte in range: a setting of 1.2 would otherwise become
    // 306 and wrap to 50. A setting of 0.5 becomes 127.5 and rounds to 128.
    const double Saturation = FMath::Clamp(bIdle ? View.PCGIdleSaturation : View.PCGGeneratedSaturation, 0.0, 1.0);
    FLinearColor Color = MakeWorldDebugHashColor(WorldDebugTextCrc32(Entry.PCG.PCGIdentity), static_cast<uint8>(std::lround(Saturation * 255.0)),
                                                 static_cast<uint8>(215));
    Color.A = static_cast<float>(bDomain ? View.PCGDomainOpacity : (bGenerated ? 0.85 : View.PCGIdleOpacity));
    return Color;
}

void StylePlayerEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style)
{
    // An entry with a parent is coloured by the parent's key, so everything belonging to one
    // player shares the player's hue. PaintReplication colours its check mark with the same hash,
    // saturation and value, so these must change together.
    const FString& Source = Entry.Parent.IsEmpty() ? Entry.Key : Entry.Parent;
    Style.Fill = Style.Outline = MakeWorldDebugHashColor(WorldDebugCaseInsensitiveHash(Source), 145, 255);
}

void StyleSpatialSourceEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style)
{
    StylePlayerEntry(Entry, Style);
    Style.bMarkerOverArea = true;
}

void StyleLocationSourceEntry(const FRZ_WorldDebugEntry&, FRZ_WorldDebugMarkerStyle& Style)
{
    Style.Fill = Style.Outline = GetWorldDebugDistanceThresholdColor();
}

void StyleLocationEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style)
{
    if (Entry.Location.bLocationAlwaysLoaded) Style.Fill = Style.Outline = FLinearColor(0.72f, 0.38f, 0.85f, 1.0f);
    // Dimming follows the always-loaded colour, so an absent location of that kind is dimmed in
    // its own colour and not reset to full strength.
    if (Entry.State == ERZ_WorldDebugState::Absent) DimWorldDebugColor(Style);
}

void StylePCGEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style)
{
    // Generation sources get one fixed colour, state colour included, and return early, because
    // the identity hue and scope shapes below describe generated content and not a range.
    if (IsGenerationSource(Entry))
    {
        Style.Fill = Style.Outline = Style.StateColor = FLinearColor(0.65f, 0.39f, 0.68f, 1.0f);
        Style.Shape = 13;
        return;
    }
    Style.Fill = Style.Outline = GetPCGEntryColor(Entry, false);
    switch (Entry.PCG.PCGScope)
    {
    case ERZ_WorldDebugPCGScope::GlobalGrid:
        Style.Shape = 9;
        break;
    case ERZ_WorldDebugPCGScope::LocalComponent:
        Style.Shape = 10;
        break;
    default:
        Style.Shape = 11;
        break;
    }
}

void StylePopulationEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style)
{
    // Population cells keep the state colours they arrive with and never stack. The type-based
    // scale below is only for individual observations.
    if (Entry.Population.bPopulationCell)
    {
        Style.Shape = 3;
        Style.bStackable = false;
        return;
    }
    if (Entry.State == ERZ_WorldDebugState::Absent) DimWorldDebugColor(Style);
    Style.Shape = 1;
    Style.Scale = GetCharacterMarkerScale(Entry.Population.PopulationType);
}

void StylePopulationSourceEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style)
{
    Style.Shape = 1;
    // The type is hashed, so observations of one population type share a hue, paler and darker
    // than the player colours.
    Style.Fill = Style.Outline = MakeWorldDebugHashColor(WorldDebugTextCrc32(Entry.Population.PopulationType), 95, 210);
    Style.Scale = GetCharacterMarkerScale(Entry.Population.PopulationType);
    Style.bMarkerOverArea = true;
}

void StyleReplicationEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style)
{
    Style.Shape = 0;
    // Replaces the state-based fill with the net kind's colour, the same one PaintReplication
    // uses.
    Style.Fill = Style.Outline = GetWorldDebugNetKindColor(Entry.Replication.NetKind);
    const ERZ_WorldDebugNetKind Kind = Entry.Replication.NetKind;
    // Stacking is decided by net kind here, overriding the layer definition's setting.
    Style.bStackable = Kind == ERZ_WorldDebugNetKind::Player || Kind == ERZ_WorldDebugNetKind::Character || Kind == ERZ_WorldDebugNetKind::Controller;
}

void StyleIdentityEntry(const FRZ_WorldDebugEntry& Entry, FRZ_WorldDebugMarkerStyle& Style)
{
    // An active entry without a position is not treated as live, so it is neither enlarged nor
    // emphasized.
    const bool bLive = Entry.bActive && Entry.bHasPosition;
    Style.Scale = bLive ? 1.25 : 1.0;
    Style.bEmphasized = bLive;
}

int32 OrderIdentityEntry(const FRZ_WorldDebugEntry& Entry)
{
    return Entry.bActive ? 3 : 1;
}

int32 OrderReplicationEntry(const FRZ_WorldDebugEntry& Entry)
{
    return Entry.Replication.NetKind == ERZ_WorldDebugNetKind::Construction ? 0 : 1;
}

// Higher pick order sorts first, then label, then key, both ignoring case. With equal labels the
// key decides, so the order does not depend on the input order unless the keys match too. An
// unregistered layer counts as order 1.
bool CompareEntriesByLayerOrder(const FRZ_WorldDebugEntry& A, const FRZ_WorldDebugEntry& B)
{
    const FRZ_WorldDebugLayerDefinition* DefinitionA = FindWorldDebugLayerDefinition(A.Layer);
    const FRZ_WorldDebugLayerDefinition* DefinitionB = FindWorldDebugLayerDefinition(B.Layer);
    const int32 OrderA = DefinitionA ? DefinitionA->PickOrderOf(A) : 1;
    const int32 OrderB = DefinitionB ? DefinitionB->PickOrderOf(B) : 1;
    if (OrderA != OrderB) return OrderA > OrderB;
    if (A.Label.Equals(B.Label, ESearchCase::IgnoreCase)) return A.Key.Compare(B.Key, ESearchCase::IgnoreCase) < 0;
    return A.Label.Compare(B.Label, ESearchCase::IgnoreCase) < 0;
}

bool CompareEntriesByKey(const FRZ_WorldDebugEntry& A, const FRZ_WorldDebugEntry& B)
{
    return A.Key.Compare(B.Key, ESearchCase::IgnoreCase) < 0;
}

// Sorts by ascending number and falls back to the key on a tie, so 2.0 precedes 5.0 and two
// records at 2.0 follow their keys.
bool CompareBrushRecords(const FRZ_WorldDebugEntry& A, double NumberA, const FRZ_WorldDebugEntry& B, double NumberB)
{
    if (NumberA < NumberB) return true;
    if (NumberB < NumberA) return false;
    return CompareEntriesByKey(A, B);
}

FString GetWorldDebugStateName(ERZ_WorldDebugState State)
{
    // The names are indexed by the enum's numeric value, so their order must follow the enum.
    // Values above 5 take the last name instead of reading past the array.
    static const TCHAR* const Names[] = {TEXT("Unknown"), TEXT("Absent"), TEXT("Pending"), TEXT("Present"), TEXT("Generating"), TEXT("Different")};
    const uint8 Value = static_cast<uint8>(State);
    return Value <= 5 ? FString(Names[Value]) : FString(TEXT("Different"));
}

FLinearColor GetWorldDebugStateColor(ERZ_WorldDebugState State)
{
    switch (State)
    {
    case ERZ_WorldDebugState::Absent:
        return AbsentColor;
    case ERZ_WorldDebugState::Pending:
    case ERZ_WorldDebugState::Generating:
    case ERZ_WorldDebugState::Different:
        return BusyColor;
    case ERZ_WorldDebugState::Present:
        return PresentColor;
    default:
        return UnknownColor;
    }
}

// Picks the wording by the kind of entry, and the first match wins. The block for entries that are
// not cells returns on every path, so the code after it deals with streaming cells only.
FString DescribeWorldDebugEntryState(const FRZ_WorldDebugEntry& Entry)
{
    if (Entry.bStatsSummary) return TEXT("Aggregate evidence; see counts below");
    if (Entry.Layer == ERZ_WorldDebugLayer::LocationSources) return Entry.bActive ? TEXT("Enabled threshold") : TEXT("Streaming disabled");
    if (Entry.Replication.bNetActor) return Entry.Replication.NetConnectionState;
    const FRZ_WorldDebugSpatialData& Spatial = Entry.Spatial;
    if (Spatial.bNativeSource)
    {
        // Without an observation a target count of zero proves nothing, so the answer is Unknown
        // and not empty demand.
        if (!Spatial.bTargetsObserved) return TEXT("Unknown");
        return Spatial.NativeTargets != 0 ? TEXT("Demand cached") : TEXT("Empty demand");
    }
    if (Spatial.bNativeTarget) return Entry.bActive ? TEXT("Loaded") : TEXT("Unloaded");
    if (!Entry.bCell)
    {
        if (Entry.Population.bPopulationSource)
        {
            if (Entry.State == ERZ_WorldDebugState::Pending) return TEXT("Budget pending");
            return Entry.Population.PopulationRequests < 1 ? TEXT("No new requests") : TEXT("Requests issued");
        }
        if (Entry.Population.bPopulationCell) return Entry.State == ERZ_WorldDebugState::Present ? TEXT("Budget resolved") : TEXT("Budget pending");
        // From here on only PCG entries that are not generation sources remain. Missing placement
        // and unresolved bounds are reported before any generation state, and a running task
        // before the domain or generated wording.
        if (Entry.Layer != ERZ_WorldDebugLayer::PCG || Entry.Radius > 0.0) return GetWorldDebugStateName(Entry.State);
        if (!Entry.bHasPosition) return TEXT("Unplaced");
        if (Entry.PCG.bPCGPartitionBoundsOnly) return TEXT("Unresolved original");
        if (Entry.State == ERZ_WorldDebugState::Generating) return Entry.PCG.bPCGGenerated ? TEXT("Regenerating") : TEXT("Task outstanding");
        if (Entry.PCG.bPCGDomain) return TEXT("Domain only");
        return Entry.PCG.bPCGGenerated ? TEXT("Generated") : TEXT("Not generated");
    }
    if (Spatial.bTargetsObserved)
    {
        // Zero targets must be tested before the equality below, or an empty cell with 0 of 0
        // loaded would read as Loaded. With 5 targets, 0 loaded is Unloaded, 3 is Partial and 5 is
        // Loaded.
        if (Spatial.NativeTargets == 0) return TEXT("Empty");
        if (Spatial.NativeLoaded == 0) return TEXT("Unloaded");
        if (Spatial.NativeLoaded == Spatial.NativeTargets) return TEXT("Loaded");
        return TEXT("Partial");
    }
    return TEXT("Unknown");
}

// Values outside the known triggers come back as Unknown, so callers can use the returned trigger
// without checking its range again.
FRZ_WorldDebugPCGTriggerDescription DescribePCGTrigger(const FRZ_WorldDebugEntry& Entry)
{
    switch (Entry.PCG.PCGTrigger)
    {
    case ERZ_WorldDebugPCGTrigger::OnLoad:
        return {ERZ_WorldDebugPCGTrigger::OnLoad, TEXT("On load"), TEXT("GenerateOnLoad: generates when the component loads into the level."),
                FLinearColor(0.4f, 0.72f, 1.0f, 1.0f)};
    case ERZ_WorldDebugPCGTrigger::OnDemand:
        return {ERZ_WorldDebugPCGTrigger::OnDemand, TEXT("On demand"),
                TEXT("GenerateOnDemand: generates when explicitly requested, for example by Blueprint."), FLinearColor(0.95f, 0.66f, 0.3f, 1.0f)};
    case ERZ_WorldDebugPCGTrigger::Runtime:
        return {ERZ_WorldDebugPCGTrigger::Runtime, TEXT("Runtime scheduler"),
                TEXT("GenerateAtRuntime: generation is scheduled by PCG's runtime generation scheduler."), FLinearColor(0.74f, 0.5f, 0.95f, 1.0f)};
    default:
        return {ERZ_WorldDebugPCGTrigger::Unknown, TEXT("Unrecognized"), TEXT("Captured trigger is not recognized by this debugger."),
                FLinearColor(0.5f, 0.56f, 0.62f, 1.0f)};
    }
}

namespace
{
int32 NetKindSlot(ERZ_WorldDebugNetKind Kind)
{
    // Bounds the index for the label and colour tables, which both hold 15 entries in enum order.
    // A kind of 20 lands in slot 14. A new kind needs an entry in both tables and a higher limit
    // here.
    return FMath::Min<int32>(static_cast<uint8>(Kind), 14);
}
}

FString GetWorldDebugNetKindLabel(ERZ_WorldDebugNetKind Kind)
{
    static const TCHAR* const Labels[] = {TEXT("Other actors"), TEXT("Players"), TEXT("Characters / pawns"), TEXT("Mineables"), TEXT("Harvestables"),
                                          TEXT("Loose resources"), TEXT("Items / loot"), TEXT("Construction"), TEXT("Vehicles"),
                                          TEXT("Projectiles / thrown"), TEXT("Destructibles"), TEXT("Foliage records"), TEXT("World state"),
                                          TEXT("Controllers"), TEXT("Effects / audio")};
    return Labels[NetKindSlot(Kind)];
}

FLinearColor GetWorldDebugNetKindColor(ERZ_WorldDebugNetKind Kind)
{
    static const FLinearColor Colors[] = {
        {0.6f, 0.65f, 0.72f, 1.0f}, {0.3f, 0.85f, 1.0f, 1.0f},  {0.95f, 0.48f, 0.62f, 1.0f}, {0.95f, 0.65f, 0.25f, 1.0f}, {0.4f, 0.85f, 0.35f, 1.0f},
        {0.8f, 0.8f, 0.3f, 1.0f},   {0.5f, 0.75f, 1.0f, 1.0f},  {0.7f, 0.6f, 0.95f, 1.0f},   {0.2f, 0.85f, 0.75f, 1.0f},  {1.0f, 0.4f, 0.25f, 1.0f},
        {0.8f, 0.45f, 0.3f, 1.0f},  {0.4f, 0.65f, 0.45f, 1.0f}, {0.7f, 0.75f, 0.82f, 1.0f},  {0.55f, 0.6f, 0.95f, 1.0f},  {0.9f, 0.45f, 0.9f, 1.0f},
    };
    return Colors[NetKindSlot(Kind)];
}

FString GetWorldDebugFocusKey(const URZ_WorldDebugSession& Session)
{
    const FRZ_WorldDebugEntry* Hovered = Session.GetHoveredEntry();
    const FRZ_WorldDebugEntry* Entry = nullptr;
    // Hovering overrides the selection only for a demand source or a client. Hovering anything
    // else leaves the focus with the selected entry, so it doesn't flicker as the pointer crosses
    // the map.
    if (Hovered && (Hovered->Spatial.bNativeSource || Hovered->Layer == ERZ_WorldDebugLayer::Clients)) Entry = Hovered;
    else Entry = Session.GetSelectedEntry();
    if (!Entry) return FString();
    // A demand source resolves to its parent's key and a client to its own. The source test comes
    // first, so a source on the Clients layer still yields its parent. Other entries give no
    // focus.
    if (Entry->Spatial.bNativeSource) return Entry->Parent;
    if (Entry->Layer == ERZ_WorldDebugLayer::Clients) return Entry->Key;
    return FString();
}
