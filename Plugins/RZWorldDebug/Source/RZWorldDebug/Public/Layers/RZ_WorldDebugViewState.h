#pragma once

// The map's view state (what is drawn and how strongly), the user's window and capture preferences
// beside it, and the view presets that set the view state.
//
// The one live object is the class default object of the preferences (GetWorldDebugPreferences).
// Its configuration properties are read from the per-user settings file
// ("EditorPerProjectUserSettings") when that object is made, and every change goes through
// NotifyChanged, which raises Revision (the map's scene and Quick-Select watch it) and saves the
// file 0.5 s after the last change from a core ticker; FlushPendingSave saves at once.
//
// A preset is a named list of steps; each step stores one value into one field, and Apply first
// resets the view state to its class defaults, so applying one never depends on the view before it.

#include "Containers/Set.h"
#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "Model/RZ_WorldDebugRegistry.h"
#include "Templates/Function.h"

#include <array>
#include <initializer_list>

// A set of map layers. Members keep the order they were added in (as a set that was never
// removed from does); membership is one bit per layer, so the map's per-observation test is an AND.
class FRZ_WorldDebugLayerSet
{
public:
    FRZ_WorldDebugLayerSet() = default;
    FRZ_WorldDebugLayerSet(std::initializer_list<ERZ_WorldDebugLayer> Layers)
    {
        for (const ERZ_WorldDebugLayer Layer : Layers) Add(Layer);
    }
    // The layers of the bits set in Mask, by value.
    static FRZ_WorldDebugLayerSet FromMask(uint32 Mask);
    // The members of a set, in its order.
    static FRZ_WorldDebugLayerSet FromSet(const TSet<ERZ_WorldDebugLayer>& Layers);

    // Adds a layer once; Count and values outside the enumeration are ignored.
    void Add(ERZ_WorldDebugLayer Layer);
    void Remove(ERZ_WorldDebugLayer Layer);
    bool Contains(ERZ_WorldDebugLayer Layer) const { return (Mask & RZWorldDebug::LayerBit(Layer)) != 0; }
    int32 Num() const { return Count; }
    bool IsEmpty() const { return Count == 0; }
    void Empty()
    {
        Mask = 0;
        Count = 0;
    }
    void Reset() { Empty(); }
    // Bit N for layer N.
    uint32 GetMask() const { return Mask; }
    TArray<ERZ_WorldDebugLayer> Array() const;
    TSet<ERZ_WorldDebugLayer> ToSet() const;

    const ERZ_WorldDebugLayer* begin() const { return Members.data(); }
    const ERZ_WorldDebugLayer* end() const { return Members.data() + Count; }

    // The same members, whatever their order.
    friend bool operator==(const FRZ_WorldDebugLayerSet& A, const FRZ_WorldDebugLayerSet& B) { return A.Mask == B.Mask; }

private:
    std::array<ERZ_WorldDebugLayer, RZWorldDebug::LayerCount> Members{};
    int32 Count = 0;
    uint32 Mask = 0;
};

// Every registered layer, in the layer registry's order.
FRZ_WorldDebugLayerSet GetAllWorldDebugLayers();

class URZ_WorldDebugViewState : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_WorldDebugViewState, UDeveloperSettings)

public:
    // Every layer visible, every property at the default below.
    URZ_WorldDebugViewState();

    // Copies every reflected property of this class from its class default object (not on that
    // object itself), then makes every registered layer visible. Properties of subclasses stay.
    void ResetToDefaults();
    // Records a change of the settings. A plain view state has nobody watching it; the preferences
    // count the change, turn the view into "custom" when bCustomised, and schedule the save.
    virtual void NotifyChanged(bool bCustomised);

    bool IsLayerVisible(ERZ_WorldDebugLayer Layer) const { return VisibleLayers.Contains(Layer); }

    // The layers shown (not saved): every registered layer at first; presets replace it, and in the
    // custom view it comes back from the preferences' CustomLayers.
    FRZ_WorldDebugLayerSet VisibleLayers;

    // Id of the current view preset, or "custom".
    FString View = TEXT("overview");
    // Only this grid's observations are drawn (empty: every grid).
    FString Grid;
    // The background map image, its reveal mode and how strongly it shows (opacity and brightness 0..1).
    bool bMapBackground = true;
    bool bMapBackgroundReveal = true;
    double MapBackgroundOpacity = 0.25;
    double MapBackgroundBrightness = 0.45;
    double GridDarkening = 0.38;
    double BiomeDarkening = 0.38;
    // Fill opacity of areas, width of their borders (px).
    double AreaOpacity = 0.13;
    double BorderWidth = 2.0;
    double IndicatorOpacity = 0.18;
    // Minimum cell size on screen (px) at which indicators are drawn.
    double IndicatorMinCellPixels = 72.0;
    // Minimum cell size on screen (px) at which cells are drawn.
    double CellMinPixels = 8.0;
    // Scale of the observation markers.
    double MarkerSize = 1.0;
    double DemandOpacity = 0.45;
    double EmptyCellOpacity = 0.12;
    double UnloadedCellOpacity = 0.35;
    bool bShowEmptyCells = false;
    // Zoom (m/px) above which drawing is simplified; 0 never simplifies.
    double SimplifyAboveMetersPerPixel = 4.0;
    // Zoom (m/px) from which construction is drawn as dots.
    double ConstructionDotMetersPerPixel = 0.1;
    bool bLabels = false;
    bool bDemand = true;
    bool bRanges = true;
    bool bReplicationRanges = true;
    double CavePathOpacity = 0.75;
    double StreamPathOpacity = 0.75;
    double WildlifePathOpacity = 0.75;
    // Line width of terrain splines (px).
    double TerrainLineWidth = 2.0;
    bool bTerrainDirections = true;
    bool bTerrainSamples = false;
    bool bRelationships = false;
    bool bCampRanges = false;
    bool bCampMarkersAtAllZooms = false;
    // Zoom (m/px) up to which camp details are drawn.
    double CampDetailMaxMetersPerPixel = 2.0;
    bool bPCGActivity = true;
    bool bPCGRanges = true;
    bool bPCGCleanupRanges = true;
    bool bPCGOverlapPreview = true;
    double PCGOverlapOpacity = 0.08;
    // Line width (px) and opacity of PCG ranges.
    double PCGRangeWidth = 1.5;
    double PCGRangeOpacity = 0.6;
    double PCGIdleOpacity = 0.12;
    double PCGIdleSaturation = 0.04;
    double PCGGeneratedSaturation = 0.75;
    double PCGDomainOpacity = 0.2;
    double PCGLocalFillOpacity = 0.0;
    // Only PCG components of this profile are drawn (empty: every profile).
    FString PCGProfile;
    bool bPCGFocusCells = true;
    double PCGUnfocusedOpacity = 0.18;
    // Minimum size on screen (px) for PCG corner marks.
    double PCGCornerMinPixels = 160.0;
    // Seconds for which completed PCG work is drawn.
    double PCGCompletionSeconds = 3.0;
    bool bPopulationRanges = true;
    bool bPopulationCells = true;
    double PopulationRangeOpacity = 0.8;
    double PopulationRangeWidth = 1.5;
    bool bPopulationRetention = true;
    bool bCamera = true;
    bool bWorldBounds = true;
};

// The user's window and capture preferences beside the view state.
class URZ_WorldDebugPreferences : public URZ_WorldDebugViewState
{
    DECLARE_CLASS(URZ_WorldDebugPreferences, URZ_WorldDebugViewState)

public:
    // The per-user configuration file the preferences are saved into.
    static const TCHAR* const ConfigFile;
    // Seconds from the last change to the save.
    static constexpr double SaveDelaySeconds = 0.5;

    URZ_WorldDebugPreferences() = default;

    // Counts the change (Revision), keeps the custom layers (see the class comment), marks the
    // object for saving and (re)schedules the save 0.5 s from now.
    void NotifyChanged(bool bCustomised) override;
    // One tick of the deferred save: true (keep ticking) until the save is due; then forgets the
    // ticker, saves when something changed and stops.
    bool TickDeferredSave(float DeltaSeconds);
    // Removes a pending save ticker and saves at once when something changed.
    void FlushPendingSave();
    // Writes every configuration property into the configuration and the configuration to its file.
    void SaveToConfigFile();
    bool IsSavePending() const { return SaveTicker.IsValid(); }
    void BeginDestroy() override;

    // Passed with every travel request as its skip-loading flag.
    bool bSkipTeleportLoading = false;
    // Include the server's observations.
    bool bServerObservations = true;
    // Ask before running a generation, before replacing PCG output.
    bool bWarnBeforeGeneration = true;
    bool bWarnBeforeReplacingPCGOutput = true;
    // Which panels are open, their widths, and whether the window is maximised.
    bool bInspector = true;
    bool bStats = false;
    double StatsWidth = 480.0;
    bool bLegend = true;
    bool bMaximized = false;
    double LegendWidth = 240.0;
    double InspectorWidth = 260.0;
    // 1 once the construction-detail settings of older versions were brought up to date.
    int32 ConstructionDetailVersion = 0;
    bool bPlacementRulesExpanded = true;
    // The session's observation budget (clamped to 1024..65536).
    int32 ObservationLimit = RZWorldDebug::DefaultObservationLimit;
    // Seconds between captures (the session clamps to 0.25..5).
    double CaptureInterval = 0.5;
    // The visible layers of the custom view.
    TSet<ERZ_WorldDebugLayer> CustomLayers;

    // Raised by every change; compared by whatever caches a view of the settings.
    uint64 Revision = 0;
    // The pending deferred-save ticker (invalid when none), when the save is due (WorldDebugNow
    // seconds) and whether anything changed since the last save.
    FTSTicker::FDelegateHandle SaveTicker;
    double SaveDueTime = 0.0;
    bool bSaveDirty = false;
};

URZ_WorldDebugPreferences& GetWorldDebugPreferences();

// Every registered layer becomes visible (in registry order).
void ShowAllWorldDebugLayers(URZ_WorldDebugViewState& View);

// A view preset: a named list of steps applied to the view state in order.
struct FRZ_WorldDebugViewPreset
{
    using FStep = TFunction<void(URZ_WorldDebugViewState&)>;

    FName Id;
    FString Label;
    // The layer whose glyph and colour stand for the preset.
    ERZ_WorldDebugLayer IconLayer = ERZ_WorldDebugLayer::Streaming;
    TArray<FStep> Steps;

    FRZ_WorldDebugViewPreset() = default;
    // Starts Steps with the 42 common steps.
    FRZ_WorldDebugViewPreset(FName InId, FString InLabel);

    // One step storing Value into Field.
    template <typename FieldT, typename ValueT>
    FRZ_WorldDebugViewPreset& Set(FieldT URZ_WorldDebugViewState::* Field, ValueT Value)
    {
        Steps.Add([Field, Stored = FieldT(Value)](URZ_WorldDebugViewState& View) { View.*Field = Stored; });
        return *this;
    }
    // One step replacing VisibleLayers by these layers (duplicates collapse).
    FRZ_WorldDebugViewPreset& SetLayers(const TArray<ERZ_WorldDebugLayer>& Layers);
    // One step making every registered layer visible.
    FRZ_WorldDebugViewPreset& ShowAllLayers();
    FRZ_WorldDebugViewPreset& SetMarkerSize(double Value) { return Set(&URZ_WorldDebugViewState::MarkerSize, Value); }
    FRZ_WorldDebugViewPreset& SetAreaOpacity(double Value) { return Set(&URZ_WorldDebugViewState::AreaOpacity, Value); }
    FRZ_WorldDebugViewPreset& SetBiomeDarkening(double Value) { return Set(&URZ_WorldDebugViewState::BiomeDarkening, Value); }
    FRZ_WorldDebugViewPreset& SetGridDarkening(double Value) { return Set(&URZ_WorldDebugViewState::GridDarkening, Value); }
    FRZ_WorldDebugViewPreset& SetBorderWidth(double Value) { return Set(&URZ_WorldDebugViewState::BorderWidth, Value); }
    FRZ_WorldDebugViewPreset& SetDemandOpacity(double Value) { return Set(&URZ_WorldDebugViewState::DemandOpacity, Value); }
    FRZ_WorldDebugViewPreset& SetPCGRangeWidth(double Value) { return Set(&URZ_WorldDebugViewState::PCGRangeWidth, Value); }
    FRZ_WorldDebugViewPreset& SetPCGRangeOpacity(double Value) { return Set(&URZ_WorldDebugViewState::PCGRangeOpacity, Value); }
    FRZ_WorldDebugViewPreset& SetPCGIdleOpacity(double Value) { return Set(&URZ_WorldDebugViewState::PCGIdleOpacity, Value); }
    FRZ_WorldDebugViewPreset& SetPCGDomainOpacity(double Value) { return Set(&URZ_WorldDebugViewState::PCGDomainOpacity, Value); }
    FRZ_WorldDebugViewPreset& SetPCGOverlapOpacity(double Value) { return Set(&URZ_WorldDebugViewState::PCGOverlapOpacity, Value); }
    FRZ_WorldDebugViewPreset& SetCamera(bool bValue) { return Set(&URZ_WorldDebugViewState::bCamera, bValue); }
    FRZ_WorldDebugViewPreset& SetDemand(bool bValue) { return Set(&URZ_WorldDebugViewState::bDemand, bValue); }
    FRZ_WorldDebugViewPreset& SetRanges(bool bValue) { return Set(&URZ_WorldDebugViewState::bRanges, bValue); }
    FRZ_WorldDebugViewPreset& SetPCGRanges(bool bValue) { return Set(&URZ_WorldDebugViewState::bPCGRanges, bValue); }
    FRZ_WorldDebugViewPreset& SetPopulationRanges(bool bValue) { return Set(&URZ_WorldDebugViewState::bPopulationRanges, bValue); }
    FRZ_WorldDebugViewPreset& SetPopulationCells(bool bValue) { return Set(&URZ_WorldDebugViewState::bPopulationCells, bValue); }
    FRZ_WorldDebugViewPreset& SetShowEmptyCells(bool bValue) { return Set(&URZ_WorldDebugViewState::bShowEmptyCells, bValue); }
    FRZ_WorldDebugViewPreset& SetRelationships(bool bValue) { return Set(&URZ_WorldDebugViewState::bRelationships, bValue); }
    FRZ_WorldDebugViewPreset& SetCampRanges(bool bValue) { return Set(&URZ_WorldDebugViewState::bCampRanges, bValue); }
    FRZ_WorldDebugViewPreset& SetCampMarkersAtAllZooms(bool bValue) { return Set(&URZ_WorldDebugViewState::bCampMarkersAtAllZooms, bValue); }
    FRZ_WorldDebugViewPreset& SetLabels(bool bValue) { return Set(&URZ_WorldDebugViewState::bLabels, bValue); }

    // Resets the view state to its defaults, runs every step in order and names the preset as its
    // view. Notifies nobody.
    void Apply(URZ_WorldDebugViewState& View) const;
    // The name equals the Label or, failing that, the Id, case ignored (two empty texts are equal).
    bool MatchesName(const FString& Name) const;
};

TRZ_WorldDebugRegistry<FRZ_WorldDebugViewPreset>& GetWorldDebugViewPresetRegistry();
// The first sorted preset that MatchesName accepts, or null.
const FRZ_WorldDebugViewPreset* FindWorldDebugViewPreset(const FString& Name);
// View equals the preset's Id or its Label, case ignored.
bool MatchesCurrentViewPreset(const URZ_WorldDebugViewState& View, const FRZ_WorldDebugViewPreset& Preset);
// The first sorted preset whose Id equals View (case ignored; labels are not compared), or null.
const FRZ_WorldDebugViewPreset* FindCurrentViewPreset(const URZ_WorldDebugViewState& View);
// Applies the first sorted preset that MatchesName accepts, then NotifyChanged(false); a name that
// matches no preset changes nothing.
void ApplyWorldDebugViewPreset(URZ_WorldDebugViewState& View, const FString& Name);
// Brings saved preferences up to date and applies the saved view, as a session does when it starts:
// the construction-detail migration, old view names that are no preset's Id ("Streams",
// "Streams & Paths", "Caves") become the streams preset, the characters label turns on camp markers
// at all zooms, then the preset View names is applied, or, when it names none, the custom view
// with CustomLayers. Each step that changes something notifies.
void RestoreWorldDebugSavedView(URZ_WorldDebugPreferences& Preferences);
