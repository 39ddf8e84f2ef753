// The content of the layers and canvas menus: the rows, the choosers and the edits they make. The
// drawing is in RZ_WorldDebugMenusPanel.cpp.

#include "UI/RZ_WorldDebugMenus.h"

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>
#include <cmath>

namespace
{
using ECanvasRowKind = ERZ_WorldDebugCanvasRowKind;
using FMenusPrefs = URZ_WorldDebugPreferences;

// Grid names, labels and profiles are matched without regard to case, so "GridA" and "grida" are
// one entry in the choosers.
bool Menus_Equal(const FString& A, const FString& B)
{
    return A.Equals(B, ESearchCase::IgnoreCase);
}

// Answers the first match or INDEX_NONE. An empty text is a valid search: it finds the empty name
// that stands for all grids.
int32 Menus_FindText(const TArray<FString>& Texts, const FString& Text)
{
    for (int32 Index = 0; Index < Texts.Num(); ++Index)
    {
        if (Menus_Equal(Texts[Index], Text)) return Index;
    }
    return INDEX_NONE;
}

FRZ_WorldDebugCanvasRow Menus_Section(const TCHAR* Title)
{
    FRZ_WorldDebugCanvasRow Row;
    Row.Kind = ECanvasRowKind::Section;
    Row.Label = Title;
    return Row;
}

// The row stores a pointer to a member, not to a value, so one shared table serves whichever
// preferences object it is applied to. Property is the member's name as text and only feeds the
// Id: "bLabels" gives "preference.bLabels". Nothing checks that it agrees with Flag, so change
// both together.
FRZ_WorldDebugCanvasRow Menus_Toggle(const TCHAR* Label, const TCHAR* Property, bool FMenusPrefs::* Flag, const TCHAR* Tooltip = TEXT(""))
{
    FRZ_WorldDebugCanvasRow Row;
    Row.Kind = ECanvasRowKind::Toggle;
    Row.Label = Label;
    Row.Id = FString(TEXT("preference.")) + Property;
    Row.Flag = Flag;
    Row.Tooltip = Tooltip;
    return Row;
}

// Min must not exceed Max, because ClampWorldDebugCanvasValue hands both to std::clamp, which is
// undefined for a reversed range. No Id is set for sliders.
FRZ_WorldDebugCanvasRow Menus_Slider(const TCHAR* Label, double FMenusPrefs::* Value, double Min, double Max)
{
    FRZ_WorldDebugCanvasRow Row;
    Row.Kind = ECanvasRowKind::Slider;
    Row.Label = Label;
    Row.Value = Value;
    Row.Min = Min;
    Row.Max = Max;
    return Row;
}

// For rows that need neither a flag nor a value: the choosers, the world size, the map material
// and the notes. The kind alone tells them apart, and the choosers go without a label.
FRZ_WorldDebugCanvasRow Menus_Plain(ECanvasRowKind Kind, const TCHAR* Label = TEXT(""))
{
    FRZ_WorldDebugCanvasRow Row;
    Row.Kind = Kind;
    Row.Label = Label;
    return Row;
}

// The order of the calls is the order of the rows, and a section row heads the rows up to the next
// section. A new preference belongs under its section, with a range that suits the clamp.
TArray<FRZ_WorldDebugCanvasRow> Menus_MakeCanvasRows()
{
    TArray<FRZ_WorldDebugCanvasRow> Rows;
    // The reference is good only until the next Add, which may move the array's memory, so the
    // extra flag has to be set right here.
    FRZ_WorldDebugCanvasRow& Inspector = Rows.Add_GetRef(Menus_Toggle(TEXT("Inspector panel"), TEXT("bInspector"), &FMenusPrefs::bInspector));
    // The inspector toggle is the only row in this table that sets this flag.
    Inspector.bNotifyAtOnce = true;
    Rows.Add(Menus_Section(TEXT("Grid and world")));
    Rows.Add(Menus_Plain(ECanvasRowKind::GridChooser));
    Rows.Add(Menus_Plain(ECanvasRowKind::WorldSize, TEXT("Authored world")));

    Rows.Add(Menus_Section(TEXT("Background and areas")));
    Rows.Add(Menus_Toggle(TEXT("World map"), TEXT("bMapBackground"), &FMenusPrefs::bMapBackground,
                          TEXT("Local global map material. Visual reference only; not streaming or replication evidence.")));
    Rows.Add(Menus_Plain(ECanvasRowKind::MapMaterial, TEXT("Map material")));
    Rows.Add(Menus_Toggle(TEXT("Reveal debug map"), TEXT("bMapBackgroundReveal"), &FMenusPrefs::bMapBackgroundReveal,
                          TEXT("Override RevealMapValue only on the debugger's material instance. Does not change fog of war, exploration, or the in-game map.")));
    Rows.Add(Menus_Slider(TEXT("Map opacity"), &FMenusPrefs::MapBackgroundOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("Map brightness"), &FMenusPrefs::MapBackgroundBrightness, 0.0, 1.0));
    // The darkening sliders end at 0.9, not 1.0, so a clamped value of 1.0 comes out as 0.9.
    Rows.Add(Menus_Slider(TEXT("Grid darkening"), &FMenusPrefs::GridDarkening, 0.0, 0.9));
    Rows.Add(Menus_Slider(TEXT("Micro-biome darkening"), &FMenusPrefs::BiomeDarkening, 0.0, 0.9));
    Rows.Add(Menus_Slider(TEXT("Area opacity"), &FMenusPrefs::AreaOpacity, 0.0, 0.4));

    Rows.Add(Menus_Section(TEXT("Cells and markers")));
    Rows.Add(Menus_Toggle(TEXT("Show empty cells"), TEXT("bShowEmptyCells"), &FMenusPrefs::bShowEmptyCells,
                          TEXT("Spatial streaming cells with zero registered targets. Unknown counts and unloaded targets remain visible.")));
    Rows.Add(Menus_Slider(TEXT("Streaming outline width"), &FMenusPrefs::BorderWidth, 0.5, 4.0));
    Rows.Add(Menus_Slider(TEXT("Resting indicator opacity"), &FMenusPrefs::IndicatorOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("Show cells above (px)"), &FMenusPrefs::CellMinPixels, 0.0, 32.0));
    // This range starts at 32, where the range of the row above ends. With both values inside
    // their ranges, icons therefore never get a lower threshold than the cells themselves.
    Rows.Add(Menus_Slider(TEXT("Show cell icons above (px)"), &FMenusPrefs::IndicatorMinCellPixels, 32.0, 160.0));
    // Zero has a meaning of its own here and in the next row, as the labels say, so Min has to
    // stay at 0.
    Rows.Add(Menus_Slider(TEXT("Camp labels/details below (m/px; 0 = all)"), &FMenusPrefs::CampDetailMaxMetersPerPixel, 0.0, 20.0));
    Rows.Add(Menus_Slider(TEXT("Simplify above (m/px; 0 = off)"), &FMenusPrefs::SimplifyAboveMetersPerPixel, 0.0, 20.0));
    Rows.Add(Menus_Slider(TEXT("Marker size"), &FMenusPrefs::MarkerSize, 0.5, 2.5));
    Rows.Add(Menus_Slider(TEXT("Spatial demand opacity"), &FMenusPrefs::DemandOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("Empty cell opacity multiplier"), &FMenusPrefs::EmptyCellOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("Unloaded cell opacity multiplier"), &FMenusPrefs::UnloadedCellOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("PCG generation ring width"), &FMenusPrefs::PCGRangeWidth, 1.0, 6.0));

    Rows.Add(Menus_Section(TEXT("PCG clarity")));
    Rows.Add(Menus_Plain(ECanvasRowKind::ProfileChooser));
    Rows.Add(Menus_Slider(TEXT("Other PCG components opacity"), &FMenusPrefs::PCGUnfocusedOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("PCG estimated cell opacity"), &FMenusPrefs::PCGOverlapOpacity, 0.0, 0.25));
    Rows.Add(Menus_Slider(TEXT("PCG range opacity"), &FMenusPrefs::PCGRangeOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("PCG not-generated opacity"), &FMenusPrefs::PCGIdleOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("PCG idle / bounds saturation"), &FMenusPrefs::PCGIdleSaturation, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("PCG generated saturation"), &FMenusPrefs::PCGGeneratedSaturation, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("PCG domain opacity"), &FMenusPrefs::PCGDomainOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("Standalone PCG result fill"), &FMenusPrefs::PCGLocalFillOpacity, 0.0, 0.4));
    Rows.Add(Menus_Slider(TEXT("PCG completion highlight (s)"), &FMenusPrefs::PCGCompletionSeconds, 0.0, 10.0));
    Rows.Add(Menus_Slider(TEXT("PCG corner markers above (px)"), &FMenusPrefs::PCGCornerMinPixels, 64.0, 512.0));
    // Starts at 0.1, so unlike the two earlier m/px sliders it offers no zero setting.
    Rows.Add(Menus_Slider(TEXT("Construction dots above m/px"), &FMenusPrefs::ConstructionDotMetersPerPixel, 0.1, 20.0));

    Rows.Add(Menus_Section(TEXT("Caves, streams and paths")));
    Rows.Add(Menus_Slider(TEXT("Cave path opacity"), &FMenusPrefs::CavePathOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("Wildlife path opacity"), &FMenusPrefs::WildlifePathOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("Stream path opacity"), &FMenusPrefs::StreamPathOpacity, 0.0, 1.0));
    Rows.Add(Menus_Slider(TEXT("Path width"), &FMenusPrefs::TerrainLineWidth, 0.5, 6.0));

    Rows.Add(Menus_Section(TEXT("Population")));
    Rows.Add(Menus_Slider(TEXT("Population range width"), &FMenusPrefs::PopulationRangeWidth, 0.5, 4.0));
    Rows.Add(Menus_Slider(TEXT("Population sample range opacity"), &FMenusPrefs::PopulationRangeOpacity, 0.0, 1.0));

    Rows.Add(Menus_Section(TEXT("Sampling")));
    // The range runs from four captures a second at 0.25 to one every five seconds at 5.0; a zero
    // interval cannot be picked.
    Rows.Add(Menus_Slider(TEXT("Capture interval (seconds)"), &FMenusPrefs::CaptureInterval, 0.25, 5.0));

    Rows.Add(Menus_Section(TEXT("Overlays")));
    Rows.Add(Menus_Toggle(TEXT("Estimated PCG overlap cells"), TEXT("bPCGOverlapPreview"), &FMenusPrefs::bPCGOverlapPreview));
    Rows.Add(Menus_Toggle(TEXT("Focus selected PCG component cells"), TEXT("bPCGFocusCells"), &FMenusPrefs::bPCGFocusCells));
    Rows.Add(Menus_Toggle(TEXT("Population retention bounds"), TEXT("bPopulationRetention"), &FMenusPrefs::bPopulationRetention));
    Rows.Add(Menus_Toggle(TEXT("Population sampled ranges"), TEXT("bPopulationRanges"), &FMenusPrefs::bPopulationRanges));
    Rows.Add(Menus_Toggle(TEXT("Population sampled budget cells"), TEXT("bPopulationCells"), &FMenusPrefs::bPopulationCells));
    Rows.Add(Menus_Toggle(TEXT("Spline direction arrows"), TEXT("bTerrainDirections"), &FMenusPrefs::bTerrainDirections));
    Rows.Add(Menus_Toggle(TEXT("Selected terrain samples"), TEXT("bTerrainSamples"), &FMenusPrefs::bTerrainSamples));
    Rows.Add(Menus_Toggle(TEXT("Selected actor cull distance"), TEXT("bReplicationRanges"), &FMenusPrefs::bReplicationRanges));
    Rows.Add(Menus_Toggle(TEXT("Gloom boundary"), TEXT("bWorldBounds"), &FMenusPrefs::bWorldBounds));
    Rows.Add(Menus_Toggle(TEXT("Labels"), TEXT("bLabels"), &FMenusPrefs::bLabels));
    Rows.Add(Menus_Toggle(TEXT("Cell demand"), TEXT("bDemand"), &FMenusPrefs::bDemand));
    Rows.Add(Menus_Toggle(TEXT("Spatial source ranges"), TEXT("bRanges"), &FMenusPrefs::bRanges));
    Rows.Add(Menus_Toggle(TEXT("Relationships"), TEXT("bRelationships"), &FMenusPrefs::bRelationships));
    Rows.Add(Menus_Toggle(TEXT("PCG generation ranges"), TEXT("bPCGRanges"), &FMenusPrefs::bPCGRanges));
    Rows.Add(Menus_Toggle(TEXT("PCG cleanup ranges"), TEXT("bPCGCleanupRanges"), &FMenusPrefs::bPCGCleanupRanges));
    Rows.Add(Menus_Toggle(TEXT("Keep camp markers when zoomed out"), TEXT("bCampMarkersAtAllZooms"), &FMenusPrefs::bCampMarkersAtAllZooms));
    Rows.Add(Menus_Toggle(TEXT("Camp claim / release ranges"), TEXT("bCampRanges"), &FMenusPrefs::bCampRanges));
    Rows.Add(Menus_Toggle(TEXT("PCG activity"), TEXT("bPCGActivity"), &FMenusPrefs::bPCGActivity));
    Rows.Add(Menus_Toggle(TEXT("Camera projection"), TEXT("bCamera"), &FMenusPrefs::bCamera));
    Rows.Add(Menus_Plain(ECanvasRowKind::Note, TEXT("Player: pawn-height slice. Editor: Z=0 slice of the active viewport. Neither measures terrain visibility.")));
    Rows.Add(Menus_Toggle(TEXT("Use server observations"), TEXT("bServerObservations"), &FMenusPrefs::bServerObservations));
    return Rows;
}
}

// For display only: the stored grid name stays as it is, which is why ApplyWorldDebugGridChoice
// has to map a label back to its name. Any other name, the empty one included, passes through
// unchanged.
FString GetStreamingGridLabel(const FString& Grid)
{
    return Menus_Equal(Grid, TEXT("PCGStreamGrid")) ? FString(TEXT("Spatial streaming grid")) : Grid;
}

// Makes one row for each number from 0 to LayerCount - 1, so the layer enum has to stay contiguous
// from zero. A layer without a definition still gets a row, with an empty label and a fallback
// colour, so it can be toggled all the same.
TArray<FRZ_WorldDebugLayerMenuRow> BuildWorldDebugLayerMenuRows(const URZ_WorldDebugViewState& View, std::optional<ERZ_WorldDebugLayer> Previous)
{
    TArray<FRZ_WorldDebugLayerMenuRow> Rows;
    for (int32 Value = 0; Value < RZWorldDebug::LayerCount; ++Value)
    {
        const ERZ_WorldDebugLayer Layer = static_cast<ERZ_WorldDebugLayer>(Value);
        const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Layer);
        FRZ_WorldDebugLayerMenuRow& Row = Rows.AddDefaulted_GetRef();
        Row.Layer = Layer;
        Row.Label = Definition ? Definition->Label : FString();
        // Built from the enum number, such as "layer:3", so reordering the enum changes which
        // layer an Id belongs to.
        Row.Id = FString::Printf("layer:%d", Value);
        Row.bVisible = View.IsLayerVisible(Layer);
        const FLinearColor Color = Definition ? Definition->Color : FLinearColor(0.28f, 0.84f, 1.0f, 1.0f);
        // The opacity replaces the alpha of the definition's colour rather than scaling it: 1.0
        // for a visible layer, 0.25 for a hidden one.
        Row.GlyphColor = Color.CopyWithNewOpacity(Row.bVisible ? 1.0f : 0.25f);
        // Without a previous layer no row is outlined; the comparison only runs when the optional
        // holds a value.
        Row.bOutlined = Previous && *Previous == Layer;
    }
    return Rows;
}

// Hands out the focused layer of the previous frame and clears it, so the focus lasts only if
// something sets it again during this frame. Call it once a frame: a second call would answer
// nothing and drop a focus set in between.
std::optional<ERZ_WorldDebugLayer> BeginWorldDebugLayersMenuFrame(URZ_WorldDebugSession& Session)
{
    const std::optional<ERZ_WorldDebugLayer> Previous = Session.FocusedLayer;
    Session.FocusedLayer.reset();
    return Previous;
}

// Answers true only when the set really changed, so a caller can tell an edit from a repeated
// request.
bool SetWorldDebugLayerVisible(URZ_WorldDebugViewState& View, ERZ_WorldDebugLayer Layer, bool bVisible)
{
    if (View.VisibleLayers.Contains(Layer) == bVisible) return false;
    if (bVisible) View.VisibleLayers.Add(Layer);
    else View.VisibleLayers.Remove(Layer);
    return true;
}

// Names and Labels run in parallel, and Current is an index into both. With the entries' grids
// "A", "a" and "B" and the view on "C", Names becomes "", "A", "B", "C" and Current is 3.
FRZ_WorldDebugGridChoices BuildWorldDebugGridChoices(const FRZ_WorldDebugFrame& Frame, const URZ_WorldDebugViewState& View)
{
    FRZ_WorldDebugGridChoices Choices;
    // The empty name has to come first: index 0 gets the label for all grids, and choosing it
    // stores an empty grid in the view.
    Choices.Names.Add(FString());
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        // Entries without a grid are skipped, and of several spellings that differ only in case
        // the first one met is kept.
        if (!Entry.Grid.IsEmpty() && Menus_FindText(Choices.Names, Entry.Grid) == INDEX_NONE) Choices.Names.Add(Entry.Grid);
    }
    // Keeps the current choice in the list when no entry of this frame uses that grid. An empty
    // View.Grid matches index 0 and adds nothing.
    if (Menus_FindText(Choices.Names, View.Grid) == INDEX_NONE) Choices.Names.Add(View.Grid);
    for (int32 Index = 0; Index < Choices.Names.Num(); ++Index)
    {
        Choices.Labels.Add(Index == 0 ? FString(TEXT("All spatial grids")) : GetStreamingGridLabel(Choices.Names[Index]));
    }
    // INDEX_NONE is -1, so the lower bound of 0 keeps Current a valid index whatever the search
    // answers.
    Choices.Current = std::max(Menus_FindText(Choices.Names, View.Grid), 0);
    return Choices;
}

// The chooser answers with a label, which is turned back into a name through the shared index:
// "Spatial streaming grid" stores the "PCGStreamGrid" spelling found in the frame. False means the
// view was left alone, because the label is the current one or is not in the list.
bool ApplyWorldDebugGridChoice(URZ_WorldDebugViewState& View, const FRZ_WorldDebugGridChoices& Choices, const FString& ChosenLabel)
{
    // The index is checked before it is used, so empty or inconsistent choices end here. This
    // comparison respects case, while the search below does not.
    if (!Choices.Labels.IsValidIndex(Choices.Current) || Choices.Labels[Choices.Current].Equals(ChosenLabel, ESearchCase::CaseSensitive)) return false;
    const int32 Index = Menus_FindText(Choices.Labels, ChosenLabel);
    if (Index == INDEX_NONE) return false;
    View.Grid = Choices.Names[Index];
    return true;
}

// Profiles need no separate labels, as the stored text is also the shown text. Only the first item
// is special and stands for an empty profile.
FRZ_WorldDebugProfileChoices BuildWorldDebugProfileChoices(const FRZ_WorldDebugFrame& Frame, const URZ_WorldDebugViewState& View)
{
    FRZ_WorldDebugProfileChoices Choices;
    // Always added, so Items[0] exists even for a frame without entries; the fallback below and
    // ApplyWorldDebugProfileChoice both rely on it.
    Choices.Items.Add(TEXT("All PCG graphs / grids"));
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries)
    {
        if (!Entry.PCG.PCGProfile.IsEmpty() && Menus_FindText(Choices.Items, Entry.PCG.PCGProfile) == INDEX_NONE) Choices.Items.Add(Entry.PCG.PCGProfile);
    }
    // A profile set in the view stays current even when no entry of this frame carries it, and in
    // that case it is not among Items.
    Choices.Current = View.PCGProfile.IsEmpty() ? Choices.Items[0] : View.PCGProfile;
    return Choices;
}

// Compares with the current text first, so an untouched chooser leaves the view alone even when
// its profile is not in the list.
bool ApplyWorldDebugProfileChoice(URZ_WorldDebugViewState& View, const FRZ_WorldDebugProfileChoices& Choices, const FString& Chosen)
{
    if (Chosen.Equals(Choices.Current, ESearchCase::CaseSensitive)) return false;
    // The first item is stored as an empty string, which BuildWorldDebugProfileChoices reads back
    // as that same item.
    View.PCGProfile = Menus_Equal(Chosen, Choices.Items[0]) ? FString() : Chosen;
    return true;
}

// The size is in Unreal units, taken as centimetres, and 100000 of them make a kilometre: 819200
// gives "8.19 x 8.19 km". One size serves both sides, so the world is treated as a square.
FString FormatWorldDebugAuthoredWorld(double WorldSize)
{
    const double Kilometres = WorldSize * 0.00001;
    return FString::Printf("%.2f x %.2f km", Kilometres, Kilometres);
}

// Answers world units per pixel so that the world fits the shorter side of the view, less 60
// pixels. A world of 800000 in a view of 1920 x 1060 gives 800000 / 1000 = 800.
double ComputeWorldDebugFitWorldScale(double WorldSize, const FVector2D& ViewSize)
{
    // A view of 61 pixels or less would make the divisor tiny, zero or negative; it is held at 1
    // instead, and the upper clamp below then limits the large scale that follows.
    const double Divisor = std::max(std::min(ViewSize.X, ViewSize.Y) - 60.0, 1.0);
    const double Scale = WorldSize / Divisor;
    // NaN is tested first because std::clamp would pass it through. An infinite size ends at
    // 20000.
    return std::isnan(Scale) ? 1.0 : std::clamp(Scale, 1.0, 20000.0);
}

// Overwrites both the centre and the scale of the session's view. The centre goes to the origin,
// so the fit suits a world laid out evenly around it.
void FitWorldDebugWorld(URZ_WorldDebugSession& Session, double WorldSize, const FVector2D& ViewSize)
{
    Session.ViewCenter = FVector2D(0.0, 0.0);
    Session.ViewScale = ComputeWorldDebugFitWorldScale(WorldSize, ViewSize);
}

// Built on the first call and shared from then on, so the reference stays valid while the program
// runs. The rows hold member pointers and ranges, not values, so a changed preference never makes
// them stale.
const TArray<FRZ_WorldDebugCanvasRow>& GetWorldDebugCanvasMenuRows()
{
    static const TArray<FRZ_WorldDebugCanvasRow> Rows = Menus_MakeCanvasRows();
    return Rows;
}

// Meant for rows with a range, such as the slider from 32 to 160: 10 becomes 32, 500 becomes 160
// and 100 stays.
double ClampWorldDebugCanvasValue(const FRZ_WorldDebugCanvasRow& Row, double Value)
{
    // NaN compares false with both limits and would come out of std::clamp unchanged, so it is
    // turned into the lower limit first.
    if (std::isnan(Value)) return Row.Min;
    return std::clamp(Value, Row.Min, Row.Max);
}
