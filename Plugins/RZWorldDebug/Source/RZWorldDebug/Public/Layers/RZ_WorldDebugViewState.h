#pragma once

// The map's view state (what is drawn and how strongly) and the view presets that set it. The one
// live view state is the class default object of the preferences (GetWorldDebugPreferences).
// A preset is a named list of steps; each step stores one value into one field, and every preset
// begins with the common steps, so applying one never depends on the view before it.

#include "CoreMinimal.h"
#include "Model/RZ_WorldDebugRegistry.h"
#include "Model/RZ_WorldDebugEnums.h"
#include "Templates/Function.h"
#include "UObject/Object.h"

class URZ_WorldDebugViewState : public UObject
{
    DECLARE_CLASS(URZ_WorldDebugViewState, UObject)

public:
    URZ_WorldDebugViewState() = default;

    // The current preset, by its Id or Label.
    FString View = TEXT("overview");
    // Only this grid's observations are drawn (empty: every grid).
    FString Grid;
    // Minimum cell size on screen (px) at which cells are drawn.
    double CellMinPixels = 8.0;
    // Zoom (m/px) above which drawing is simplified; 0 never simplifies.
    double SimplifyAboveMetersPerPixel = 4.0;
    // Zoom (m/px) up to which camp details are drawn.
    double CampDetailMaxMetersPerPixel = 2.0;
    // Bit N: layer N is drawn.
    uint32 VisibleLayers = RZWorldDebug::AllLayersMask;
    bool IsLayerVisible(ERZ_WorldDebugLayer Layer) const { return (VisibleLayers & RZWorldDebug::LayerBit(Layer)) != 0; }

    // The background map image and how strongly it shows (opacity and brightness 0..1).
    bool bMapBackground = true;
    double MapBackgroundOpacity = 0.25;
    double MapBackgroundBrightness = 0.45;
    bool bReplicationRanges = true;
    double CavePathOpacity = 0.75;
    double StreamPathOpacity = 0.75;
    double WildlifePathOpacity = 0.75;
    double TerrainLineWidth = 2.0;
    bool bTerrainDirections = true;
    bool bTerrainSamples = false;
    bool bPopulationRanges = true;
    bool bPopulationRetention = true;
    double PopulationRangeWidth = 1.5;
    bool bPopulationCells = true;
    double PopulationRangeOpacity = 0.8;
    double IndicatorMinCellPixels = 72.0;
    bool bWorldBounds = true;
    bool bShowEmptyCells = false;
    double EmptyCellOpacity = 0.12;
    double UnloadedCellOpacity = 0.35;
    bool bPCGRanges = true;
    bool bPCGCleanupRanges = true;
    double PCGRangeWidth = 1.5;
    double PCGRangeOpacity = 0.6;
    bool bPCGFocusCells = true;
    double PCGUnfocusedOpacity = 0.18;
    bool bPCGOverlapPreview = true;
    double PCGOverlapOpacity = 0.08;
    double PCGIdleSaturation = 0.04;
    double PCGGeneratedSaturation = 0.75;
    double PCGIdleOpacity = 0.12;
    double PCGDomainOpacity = 0.2;
    double PCGLocalFillOpacity = 0.0;
    FString PCGProfile;
    double PCGCompletionSeconds = 3.0;
    double PCGCornerMinPixels = 160.0;
    double GridDarkening = 0.38;
    double BiomeDarkening = 0.38;
    double AreaOpacity = 0.13;
    double BorderWidth = 2.0;
    double IndicatorOpacity = 0.18;
    double MarkerSize = 1.0;
    double DemandOpacity = 0.45;
    bool bLabels = false;
    bool bDemand = true;
    bool bRanges = true;
    bool bRelationships = false;
    bool bCampRanges = false;
    bool bCampMarkersAtAllZooms = false;
    bool bPCGActivity = true;
    bool bCamera = true;
    double ConstructionDotMetersPerPixel = 2.0;
};

// The user's preferences beside the view state.
class URZ_WorldDebugPreferences : public URZ_WorldDebugViewState
{
    DECLARE_CLASS(URZ_WorldDebugPreferences, URZ_WorldDebugViewState)

public:
    URZ_WorldDebugPreferences() = default;

    // Seconds between local captures (the session clamps to 0.25..5).
    double CaptureInterval = 1.0;
    // The session's observation budget (clamped to 1024..65536).
    int32 ObservationLimit = RZWorldDebug::DefaultObservationLimit;
    // Fast travel skips the loading screen.
    bool bSkipTeleportLoading = false;
};

URZ_WorldDebugPreferences& GetWorldDebugPreferences();

// A view preset: a named list of steps applied to the view state in order.
struct FRZ_WorldDebugViewPreset
{
    using FStep = TFunction<void(URZ_WorldDebugViewState&)>;

    FName Id;
    FString Label;
    ERZ_WorldDebugLayer IconLayer = ERZ_WorldDebugLayer::Streaming;
    TArray<FStep> Steps;

    FRZ_WorldDebugViewPreset() = default;
    // Starts Steps with the common steps.
    FRZ_WorldDebugViewPreset(FName InId, FString InLabel);

    // One step storing Value into Field.
    template <typename FieldT, typename ValueT>
    FRZ_WorldDebugViewPreset& Set(FieldT URZ_WorldDebugViewState::* Field, ValueT Value)
    {
        Steps.Add([Field, Stored = FieldT(Value)](URZ_WorldDebugViewState& View) { View.*Field = Stored; });
        return *this;
    }
    FRZ_WorldDebugViewPreset& SetLayers(const TArray<ERZ_WorldDebugLayer>& Layers);
    // Every registered layer becomes visible.
    FRZ_WorldDebugViewPreset& ShowAllLayers();
    FRZ_WorldDebugViewPreset& SetMarkerSize(double Value) { return Set(&URZ_WorldDebugViewState::MarkerSize, Value); }
    FRZ_WorldDebugViewPreset& SetAreaOpacity(double Value) { return Set(&URZ_WorldDebugViewState::AreaOpacity, Value); }
    FRZ_WorldDebugViewPreset& SetBiomeDarkening(double Value) { return Set(&URZ_WorldDebugViewState::BiomeDarkening, Value); }
    FRZ_WorldDebugViewPreset& SetGridDarkening(double Value) { return Set(&URZ_WorldDebugViewState::GridDarkening, Value); }
    FRZ_WorldDebugViewPreset& SetCamera(bool bValue) { return Set(&URZ_WorldDebugViewState::bCamera, bValue); }
    FRZ_WorldDebugViewPreset& SetDemand(bool bValue) { return Set(&URZ_WorldDebugViewState::bDemand, bValue); }
    FRZ_WorldDebugViewPreset& SetRanges(bool bValue) { return Set(&URZ_WorldDebugViewState::bRanges, bValue); }
    FRZ_WorldDebugViewPreset& SetPCGRanges(bool bValue) { return Set(&URZ_WorldDebugViewState::bPCGRanges, bValue); }
    FRZ_WorldDebugViewPreset& SetPopulationRanges(bool bValue) { return Set(&URZ_WorldDebugViewState::bPopulationRanges, bValue); }

    // Runs every step on the view state and names the preset as its view.
    void Apply(URZ_WorldDebugViewState& View) const;
    // The view name equals the Label or the Id, case ignored.
    bool Matches(const FString& ViewName) const;
};

TRZ_WorldDebugRegistry<FRZ_WorldDebugViewPreset>& GetWorldDebugViewPresetRegistry();
// The registered preset the view name selects, or null.
const FRZ_WorldDebugViewPreset* FindWorldDebugViewPreset(const FString& ViewName);
