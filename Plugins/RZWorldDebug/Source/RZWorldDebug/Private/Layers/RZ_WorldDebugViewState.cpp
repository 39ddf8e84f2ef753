#include "Layers/RZ_WorldDebugViewState.h"

#include "Layers/RZ_WorldDebugLayers.h"

IMPLEMENT_CLASS(URZ_WorldDebugViewState);
IMPLEMENT_CLASS(URZ_WorldDebugPreferences);

URZ_WorldDebugPreferences& GetWorldDebugPreferences()
{
    return *GetMutableDefault<URZ_WorldDebugPreferences>();
}

namespace
{
using FView = URZ_WorldDebugViewState;
}

FRZ_WorldDebugViewPreset::FRZ_WorldDebugViewPreset(FName InId, FString InLabel) : Id(InId), Label(MoveTemp(InLabel))
{
    Steps.Add([](FView& View) {
        View.bReplicationRanges = true;
        View.CavePathOpacity = 0.75;
        View.StreamPathOpacity = 0.75;
        View.WildlifePathOpacity = 0.75;
        View.TerrainLineWidth = 2.0;
        View.bTerrainDirections = true;
        View.bTerrainSamples = false;
    });
    Set(&FView::bPopulationRanges, true).Set(&FView::bPopulationRetention, true).Set(&FView::PopulationRangeWidth, 1.5);
    Set(&FView::bPopulationCells, true).Set(&FView::PopulationRangeOpacity, 0.8);
    Set(&FView::IndicatorMinCellPixels, 72.0).Set(&FView::bWorldBounds, true).Set(&FView::bShowEmptyCells, false);
    Set(&FView::EmptyCellOpacity, 0.12).Set(&FView::UnloadedCellOpacity, 0.35);
    Set(&FView::bPCGRanges, true).Set(&FView::bPCGCleanupRanges, true).Set(&FView::PCGRangeWidth, 1.5).Set(&FView::PCGRangeOpacity, 0.6);
    Set(&FView::bPCGFocusCells, true).Set(&FView::PCGUnfocusedOpacity, 0.18).Set(&FView::bPCGOverlapPreview, true);
    Set(&FView::PCGOverlapOpacity, 0.08).Set(&FView::PCGIdleSaturation, 0.04).Set(&FView::PCGGeneratedSaturation, 0.75);
    Set(&FView::PCGIdleOpacity, 0.12).Set(&FView::PCGDomainOpacity, 0.2).Set(&FView::PCGLocalFillOpacity, 0.0);
    Set(&FView::PCGProfile, FString()).Set(&FView::PCGCompletionSeconds, 3.0).Set(&FView::PCGCornerMinPixels, 160.0);
    Set(&FView::GridDarkening, 0.38).Set(&FView::BiomeDarkening, 0.38).Set(&FView::AreaOpacity, 0.13).Set(&FView::BorderWidth, 2.0);
    Set(&FView::IndicatorOpacity, 0.18).Set(&FView::MarkerSize, 1.0).Set(&FView::DemandOpacity, 0.45);
    Set(&FView::bLabels, false).Set(&FView::bDemand, true).Set(&FView::bRanges, true).Set(&FView::bRelationships, false);
    Set(&FView::bCampRanges, false).Set(&FView::bCampMarkersAtAllZooms, false).Set(&FView::bPCGActivity, true).Set(&FView::bCamera, true);
}

FRZ_WorldDebugViewPreset& FRZ_WorldDebugViewPreset::SetLayers(const TArray<ERZ_WorldDebugLayer>& Layers)
{
    uint32 Mask = 0;
    for (const ERZ_WorldDebugLayer Layer : Layers) Mask |= RZWorldDebug::LayerBit(Layer);
    Steps.Add([Mask](FView& View) { View.VisibleLayers = Mask; });
    return *this;
}

FRZ_WorldDebugViewPreset& FRZ_WorldDebugViewPreset::ShowAllLayers()
{
    Steps.Add([](FView& View) {
        uint32 Mask = 0;
        for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions()) Mask |= RZWorldDebug::LayerBit(Definition.Layer);
        View.VisibleLayers = Mask;
    });
    return *this;
}

void FRZ_WorldDebugViewPreset::Apply(URZ_WorldDebugViewState& View) const
{
    for (const FStep& Step : Steps) Step(View);
    View.View = Id.ToString();
}

bool FRZ_WorldDebugViewPreset::Matches(const FString& ViewName) const
{
    return ViewName.Equals(Label, ESearchCase::IgnoreCase) || ViewName.Equals(Id.ToString(), ESearchCase::IgnoreCase);
}

TRZ_WorldDebugRegistry<FRZ_WorldDebugViewPreset>& GetWorldDebugViewPresetRegistry()
{
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugViewPreset> Registry;
    return Registry;
}

const FRZ_WorldDebugViewPreset* FindWorldDebugViewPreset(const FString& ViewName)
{
    for (const FRZ_WorldDebugViewPreset& Preset : GetWorldDebugViewPresetRegistry().GetSorted())
    {
        if (Preset.Matches(ViewName)) return &Preset;
    }
    return nullptr;
}

namespace
{
using EL = ERZ_WorldDebugLayer;

FRZ_WorldDebugViewPreset MakePreset(const TCHAR* Id, const TCHAR* Label, EL IconLayer)
{
    FRZ_WorldDebugViewPreset Preset(FName(Id), Label);
    Preset.IconLayer = IconLayer;
    return Preset;
}

FRZ_WorldDebugViewPreset OverviewPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("overview"), TEXT("Overview"), EL::Clients);
    P.ShowAllLayers();
    return P;
}

FRZ_WorldDebugViewPreset StreamingPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("streaming"), TEXT("Spatial streaming"), EL::Streaming);
    P.SetLayers({EL::Streaming, EL::SpatialSources, EL::Clients}).Set(&FView::bShowEmptyCells, true).Set(&FView::DemandOpacity, 0.7);
    return P;
}

FRZ_WorldDebugViewPreset PCGPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("pcg"), TEXT("PCG generation"), EL::PCG);
    P.SetLayers({EL::PCG}).Set(&FView::PCGRangeWidth, 1.5).Set(&FView::PCGRangeOpacity, 0.55).Set(&FView::PCGIdleOpacity, 0.35);
    P.Set(&FView::PCGDomainOpacity, 0.3).Set(&FView::PCGOverlapOpacity, 0.22).SetMarkerSize(1.15).SetGridDarkening(0.5);
    P.SetAreaOpacity(0.28).SetBiomeDarkening(0.75);
    return P;
}

FRZ_WorldDebugViewPreset LocationsPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("locations"), TEXT("Locations + POIs"), EL::Locations);
    P.SetLayers({EL::Locations, EL::LocationSources, EL::Clients}).SetMarkerSize(1.5).SetDemand(false).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset StreamsPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("streams"), TEXT("Caves, Streams & Paths"), EL::Streams);
    P.SetLayers({EL::Caves, EL::Streams, EL::Paths, EL::Clients}).SetDemand(false).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset ConstructionPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("construction"), TEXT("Construction"), EL::Construction);
    P.SetLayers({EL::Construction, EL::Streaming}).SetMarkerSize(1.8).Set(&FView::BorderWidth, 1.0).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset FoliagePreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("foliage"), TEXT("Foliage replacement"), EL::Foliage);
    P.SetLayers({EL::Foliage}).SetMarkerSize(1.8).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset PersistencePreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("persistence"), TEXT("Disk / memory"), EL::Persistence);
    P.SetLayers({EL::Persistence, EL::Construction, EL::Locations}).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset ReplicationPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("replication"), TEXT("Client replication"), EL::Replication);
    P.SetLayers({EL::Replication, EL::Clients}).SetDemand(false).SetRanges(false).SetPCGRanges(false).SetPopulationRanges(false);
    P.SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset BiomesPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("biomes"), TEXT("Micro-biomes"), EL::Biomes);
    P.SetLayers({EL::Biomes, EL::Locations}).SetBiomeDarkening(0.0).SetAreaOpacity(0.18).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset PopulationPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("population"), TEXT("Population"), EL::Population);
    P.SetLayers({EL::Population, EL::PopulationSources, EL::Clients}).SetPopulationRanges(true).Set(&FView::bPopulationCells, true);
    P.SetPCGRanges(false).SetRanges(false).SetMarkerSize(1.6).SetDemand(false).SetGridDarkening(0.55).SetCamera(false);
    return P;
}

FRZ_WorldDebugViewPreset CharactersPreset()
{
    FRZ_WorldDebugViewPreset P = MakePreset(TEXT("characters"), TEXT("Characters + camps"), EL::Identities);
    P.SetLayers({EL::Identities, EL::Population, EL::Spawnpoints, EL::Campsites}).Set(&FView::bRelationships, true);
    P.Set(&FView::bCampRanges, true).Set(&FView::bCampMarkersAtAllZooms, true).Set(&FView::bLabels, false).SetMarkerSize(1.3);
    P.SetGridDarkening(0.55).SetCamera(false);
    return P;
}

using FPresetRegistration = TRZ_WorldDebugRegistration<FRZ_WorldDebugViewPreset>;
const FPresetRegistration GOverviewPreset(GetWorldDebugViewPresetRegistry(), TEXT("overview"), OverviewPreset(), 0);
const FPresetRegistration GStreamingPreset(GetWorldDebugViewPresetRegistry(), TEXT("streaming"), StreamingPreset(), 1);
const FPresetRegistration GPCGPreset(GetWorldDebugViewPresetRegistry(), TEXT("pcg"), PCGPreset(), 2);
const FPresetRegistration GLocationsPreset(GetWorldDebugViewPresetRegistry(), TEXT("locations"), LocationsPreset(), 3);
const FPresetRegistration GStreamsPreset(GetWorldDebugViewPresetRegistry(), TEXT("streams"), StreamsPreset(), 4);
const FPresetRegistration GConstructionPreset(GetWorldDebugViewPresetRegistry(), TEXT("construction"), ConstructionPreset(), 5);
const FPresetRegistration GFoliagePreset(GetWorldDebugViewPresetRegistry(), TEXT("foliage"), FoliagePreset(), 6);
const FPresetRegistration GPersistencePreset(GetWorldDebugViewPresetRegistry(), TEXT("persistence"), PersistencePreset(), 7);
const FPresetRegistration GReplicationPreset(GetWorldDebugViewPresetRegistry(), TEXT("replication"), ReplicationPreset(), 8);
const FPresetRegistration GBiomesPreset(GetWorldDebugViewPresetRegistry(), TEXT("biomes"), BiomesPreset(), 9);
const FPresetRegistration GPopulationPreset(GetWorldDebugViewPresetRegistry(), TEXT("population"), PopulationPreset(), 10);
const FPresetRegistration GCharactersPreset(GetWorldDebugViewPresetRegistry(), TEXT("characters"), CharactersPreset(), 11);
}
