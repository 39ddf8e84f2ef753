// The 19 layer definitions, registered while the program loads; the registry's sorted order (by
// Order) is the order of the legend, the Quick-Select boxes and the indicator layers.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugPainter.h"

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// Sets what every layer has; all other fields keep the defaults of the definition, so the
// functions below name only what departs from them.
FRZ_WorldDebugLayerDefinition MakeLayer(ELayer Layer, const TCHAR* Label, const TCHAR* Description, FLinearColor Color, double BaseMarkerSize = 7.0)
{
    FRZ_WorldDebugLayerDefinition Definition;
    Definition.Layer = Layer;
    Definition.Label = Label;
    Definition.Description = Description;
    Definition.Color = Color;
    Definition.BaseMarkerSize = BaseMarkerSize;
    return Definition;
}

// An indicator layer but not an indicator source; PCG, Locations and Construction are both.
FRZ_WorldDebugLayerDefinition StreamingLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::Streaming, TEXT("Spatial streaming"), TEXT("Spatial cells / registered streaming targets"), {0.28f, 0.84f, 1.0f, 1.0f});
    D.bIndicatorLayer = true;
    return D;
}

// The layer holds two kinds of entries, told apart by radius: generation sources, drawn as ranges,
// and areas, drawn with marker and outline.
FRZ_WorldDebugLayerDefinition PCGLayer()
{
    FRZ_WorldDebugLayerDefinition D = MakeLayer(ELayer::PCG, TEXT("PCG"), TEXT("Generation bounds / task activity"), {1.0f, 0.66f, 0.16f, 1.0f});
    D.bIndicatorLayer = true;
    D.bIndicatorSource = true;
    D.ApplyMarkerStyle = &StylePCGEntry;
    D.PaintMarker = &PaintWorldDebugPCGMarker;
    // Shape callbacks write only the options they decide on; the rest keep the values the caller
    // passed in. They read the view at each call, so a changed setting needs no new registration.
    D.ApplyShapeOptions = [](const FRZ_WorldDebugEntry& Entry, const URZ_WorldDebugViewState& View, FRZ_WorldDebugShapeOptions& Options) {
        const bool bSource = Entry.Radius > 0.0;
        Options.bMarker = Options.bOutline = !bSource;
        Options.bRange = bSource && View.bPCGRanges;
        // The cleanup range depends on both switches: with bPCGRanges off, bPCGCleanupRanges alone
        // shows nothing.
        Options.bOuterRange = bSource && View.bPCGRanges && View.bPCGCleanupRanges;
        // The generated flag is not enough. An entry flagged as generated with 0 outputs and 0
        // resources stays unfilled, while one output or one resource suffices.
        const bool bGenerated = Entry.PCG.bPCGGenerated && (Entry.PCG.PCGOutputs >= 1 || Entry.PCG.PCGResources >= 1);
        // Domains and entries that know only their partition bounds get no fill from here. Cells
        // use the opacity shared with other areas, and local generation has a setting of its own.
        if (bGenerated && !Entry.PCG.bPCGDomain && !Entry.PCG.bPCGPartitionBoundsOnly)
        {
            Options.FillOpacity = Entry.PCG.bPCGCell ? View.AreaOpacity : View.PCGLocalFillOpacity;
        }
    };
    return D;
}

FRZ_WorldDebugLayerDefinition LocationsLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::Locations, TEXT("Locations / POIs"), TEXT("Location and POI observations"), {0.3f, 0.7f, 0.9f, 1.0f});
    D.bIndicatorLayer = true;
    D.bIndicatorSource = true;
    // The rank is the same for every location, 2 against 0 for construction, so the entry is
    // ignored.
    D.GetPickOrder = [](const FRZ_WorldDebugEntry&) { return 2; };
    D.ApplyMarkerStyle = &StyleLocationEntry;
    return D;
}

// Uses a marker size of 3.2 instead of the usual 7, as does Foliage.
FRZ_WorldDebugLayerDefinition ConstructionLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::Construction, TEXT("Construction"), TEXT("Structure records / live pieces"), {0.7f, 0.8f, 0.87f, 1.0f}, 3.2);
    D.bIndicatorLayer = true;
    D.bIndicatorSource = true;
    // A pointer to a member, not a value: the definition is built once at load, before there is a
    // view to read, and the threshold is looked up in whichever view is drawn.
    D.DotThresholdSetting = &URZ_WorldDebugViewState::ConstructionDotMetersPerPixel;
    D.GetPickOrder = [](const FRZ_WorldDebugEntry&) { return 0; };
    return D;
}

FRZ_WorldDebugLayerDefinition FoliageLayer()
{
    return MakeLayer(ELayer::Foliage, TEXT("Foliage replacement"), TEXT("Replacement records / live actors"), {0.3f, 0.7f, 0.42f, 1.0f}, 3.2);
}

// Like Streaming, an indicator layer without being an indicator source.
FRZ_WorldDebugLayerDefinition PersistenceLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::Persistence, TEXT("Disk / memory"), TEXT("Serialized snapshot / disk comparison"), {0.72f, 0.57f, 0.32f, 1.0f});
    D.bIndicatorLayer = true;
    return D;
}

FRZ_WorldDebugLayerDefinition ReplicationLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::Replication, TEXT("Client replication"), TEXT("Actor channels / client presence"), {0.56f, 0.53f, 0.94f, 1.0f});
    // Order and style are functions here because they depend on the single entry, unlike the fixed
    // ranks of Locations and Construction.
    D.GetPickOrder = &OrderReplicationEntry;
    D.ApplyMarkerStyle = &StyleReplicationEntry;
    return D;
}

// The one layer with Quick-Select settings of its own, so its title and prompt speak of pawns and
// not of the layer label.
FRZ_WorldDebugLayerDefinition ClientsLayer()
{
    // Same colour as the Streaming layer, so colour alone does not tell the two apart.
    FRZ_WorldDebugLayerDefinition D = MakeLayer(ELayer::Clients, TEXT("Players"), TEXT("Connected player pawns"), {0.28f, 0.84f, 1.0f, 1.0f});
    D.bStackMarkers = true;
    D.bAlwaysLabel = true;
    D.bQuickSelectAll = true;
    D.bQuickSelectAlwaysEnabled = true;
    D.QuickSelectTitle = TEXT("Pawns");
    D.QuickSelectPrompt = TEXT("Select a player pawn");
    D.ApplyMarkerStyle = &StylePlayerEntry;
    return D;
}

// Carries the colour of the Locations layer, whose loading thresholds it shows.
FRZ_WorldDebugLayerDefinition LocationSourcesLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::LocationSources, TEXT("Location ranges"), TEXT("Location loading thresholds"), {0.3f, 0.7f, 0.9f, 1.0f});
    D.bStackMarkers = true;
    D.ApplyMarkerStyle = &StyleLocationSourceEntry;
    // The range is on for every entry and does not depend on a view setting, unlike the ranges of
    // the other source layers.
    D.ApplyShapeOptions = [](const FRZ_WorldDebugEntry&, const URZ_WorldDebugViewState&, FRZ_WorldDebugShapeOptions& Options) { Options.bRange = true; };
    return D;
}

FRZ_WorldDebugLayerDefinition SpatialSourcesLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::SpatialSources, TEXT("Spatial sources"), TEXT("RZ spatial demand"), {0.4f, 0.65f, 0.8f, 1.0f});
    D.bStackMarkers = true;
    D.ApplyMarkerStyle = &StyleSpatialSourceEntry;
    D.ApplyShapeOptions = [](const FRZ_WorldDebugEntry&, const URZ_WorldDebugViewState& View, FRZ_WorldDebugShapeOptions& Options) {
        // One switch governs both rings, so the inner and outer range appear and vanish together.
        Options.bRange = Options.bOuterRange = View.bRanges;
    };
    return D;
}

FRZ_WorldDebugLayerDefinition PopulationSourcesLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::PopulationSources, TEXT("Population sources"), TEXT("Sampled spawn / retention ranges"), {0.42f, 0.76f, 0.55f, 1.0f});
    D.bStackMarkers = true;
    D.ApplyMarkerStyle = &StylePopulationSourceEntry;
    D.ApplyShapeOptions = [](const FRZ_WorldDebugEntry& Entry, const URZ_WorldDebugViewState& View, FRZ_WorldDebugShapeOptions& Options) {
        // Two independent switches: the outline follows the retention setting for any entry, while
        // the range also needs the entry to be a population source. With retention on and ranges
        // off, only the outline is asked for.
        Options.bOutline = View.bPopulationRetention;
        Options.bRange = Entry.Population.bPopulationSource && View.bPopulationRanges;
    };
    return D;
}

FRZ_WorldDebugLayerDefinition BiomesLayer()
{
    FRZ_WorldDebugLayerDefinition D = MakeLayer(ELayer::Biomes, TEXT("Micro-biomes"), TEXT("Authored placements / extents"), {0.65f, 0.42f, 0.9f, 1.0f});
    // The outline stays on at all times; the fill follows AreaOpacity, which PCG cells share, so
    // one setting changes both.
    D.ApplyShapeOptions = [](const FRZ_WorldDebugEntry&, const URZ_WorldDebugViewState& View, FRZ_WorldDebugShapeOptions& Options) {
        Options.bOutline = true;
        Options.FillOpacity = View.AreaOpacity;
    };
    return D;
}

// Holds both budget cells and actor records, which the shape callback separates.
FRZ_WorldDebugLayerDefinition PopulationLayer()
{
    FRZ_WorldDebugLayerDefinition D =
        MakeLayer(ELayer::Population, TEXT("Population"), TEXT("Persistent actor records / avatars"), {0.42f, 0.76f, 0.55f, 1.0f});
    D.bStackMarkers = true;
    D.ApplyMarkerStyle = &StylePopulationEntry;
    D.PaintMarker = &PaintWorldDebugPopulationMarker;
    // A cell is an outlined, filled area without a marker; a record is a marker without an area.
    // The two cases exclude each other, so an entry is never drawn as both.
    D.ApplyShapeOptions = [](const FRZ_WorldDebugEntry& Entry, const URZ_WorldDebugViewState&, FRZ_WorldDebugShapeOptions& Options) {
        Options.bMarker = !Entry.Population.bPopulationCell;
        Options.bOutline = Options.bFill = Entry.Population.bPopulationCell;
    };
    return D;
}

// Both the pick order and the marker style are worked out per entry.
FRZ_WorldDebugLayerDefinition IdentitiesLayer()
{
    FRZ_WorldDebugLayerDefinition D = MakeLayer(ELayer::Identities, TEXT("Character identities"), TEXT("Character identities / live representation"),
                                                {0.9f, 0.48f, 0.67f, 1.0f});
    D.bStackMarkers = true;
    D.GetPickOrder = &OrderIdentityEntry;
    D.ApplyMarkerStyle = &StyleIdentityEntry;
    return D;
}

// Needs nothing beyond the common fields, so entries get the default drawing of a layer.
FRZ_WorldDebugLayerDefinition SpawnpointsLayer()
{
    return MakeLayer(ELayer::Spawnpoints, TEXT("Spawnpoints"), TEXT("Spawn origins / observed ownership"), {0.75f, 0.65f, 0.32f, 1.0f});
}

FRZ_WorldDebugLayerDefinition CavesLayer()
{
    FRZ_WorldDebugLayerDefinition D = MakeLayer(ELayer::Caves, TEXT("Caves"), TEXT("Cave splines / component boxes"), {0.85f, 0.6f, 0.35f, 1.0f});
    // Caves, Paths and Streams each name their own opacity setting, so one kind of path can be
    // dimmed without touching the others.
    D.PathOpacitySetting = &URZ_WorldDebugViewState::CavePathOpacity;
    return D;
}

FRZ_WorldDebugLayerDefinition PathsLayer()
{
    FRZ_WorldDebugLayerDefinition D = MakeLayer(ELayer::Paths, TEXT("Paths"), TEXT("Wildlife / troll path splines"), {0.53f, 0.56f, 0.48f, 1.0f});
    D.PathOpacitySetting = &URZ_WorldDebugViewState::WildlifePathOpacity;
    return D;
}

FRZ_WorldDebugLayerDefinition StreamsLayer()
{
    FRZ_WorldDebugLayerDefinition D = MakeLayer(ELayer::Streams, TEXT("Streams"), TEXT("Watercourse spline paths"), {0.25f, 0.7f, 0.95f, 1.0f});
    D.PathOpacitySetting = &URZ_WorldDebugViewState::StreamPathOpacity;
    return D;
}

FRZ_WorldDebugLayerDefinition CampsitesLayer()
{
    return MakeLayer(ELayer::Campsites, TEXT("Campsites"), TEXT("Camps / claim and release ranges"), {0.6f, 0.72f, 0.36f, 1.0f});
}

using FLayerRegistration = TRZ_WorldDebugRegistration<FRZ_WorldDebugLayerDefinition>;
// Constructing these objects is what registers the layers, so nothing has to call into this code.
// The definitions are built during static initialization and must not rely on a world, a session
// or a view; whatever depends on those is given as a callback or a pointer to a member.
const FLayerRegistration GStreamingLayer(GetWorldDebugLayerRegistry(), TEXT("Streaming"), StreamingLayer(), 0);
const FLayerRegistration GPCGLayer(GetWorldDebugLayerRegistry(), TEXT("PCG"), PCGLayer(), 1);
const FLayerRegistration GLocationsLayer(GetWorldDebugLayerRegistry(), TEXT("Locations"), LocationsLayer(), 2);
const FLayerRegistration GConstructionLayer(GetWorldDebugLayerRegistry(), TEXT("Construction"), ConstructionLayer(), 3);
const FLayerRegistration GFoliageLayer(GetWorldDebugLayerRegistry(), TEXT("Foliage"), FoliageLayer(), 4);
const FLayerRegistration GPersistenceLayer(GetWorldDebugLayerRegistry(), TEXT("Persistence"), PersistenceLayer(), 5);
const FLayerRegistration GReplicationLayer(GetWorldDebugLayerRegistry(), TEXT("Replication"), ReplicationLayer(), 6);
// The registry name is "Clients", after the enum value, while the user reads the label "Players";
// a search by name has to use the former.
const FLayerRegistration GClientsLayer(GetWorldDebugLayerRegistry(), TEXT("Clients"), ClientsLayer(), 7);
const FLayerRegistration GLocationSourcesLayer(GetWorldDebugLayerRegistry(), TEXT("LocationSources"), LocationSourcesLayer(), 8);
const FLayerRegistration GSpatialSourcesLayer(GetWorldDebugLayerRegistry(), TEXT("SpatialSources"), SpatialSourcesLayer(), 9);
const FLayerRegistration GPopulationSourcesLayer(GetWorldDebugLayerRegistry(), TEXT("PopulationSources"), PopulationSourcesLayer(), 10);
const FLayerRegistration GBiomesLayer(GetWorldDebugLayerRegistry(), TEXT("Biomes"), BiomesLayer(), 11);
const FLayerRegistration GPopulationLayer(GetWorldDebugLayerRegistry(), TEXT("Population"), PopulationLayer(), 12);
const FLayerRegistration GIdentitiesLayer(GetWorldDebugLayerRegistry(), TEXT("Identities"), IdentitiesLayer(), 13);
const FLayerRegistration GSpawnpointsLayer(GetWorldDebugLayerRegistry(), TEXT("Spawnpoints"), SpawnpointsLayer(), 14);
const FLayerRegistration GCavesLayer(GetWorldDebugLayerRegistry(), TEXT("Caves"), CavesLayer(), 15);
const FLayerRegistration GPathsLayer(GetWorldDebugLayerRegistry(), TEXT("Paths"), PathsLayer(), 16);
const FLayerRegistration GStreamsLayer(GetWorldDebugLayerRegistry(), TEXT("Streams"), StreamsLayer(), 17);
// The orders run from 0 to 18 without a gap, so a layer placed between two others means
// renumbering all that follow it.
const FLayerRegistration GCampsitesLayer(GetWorldDebugLayerRegistry(), TEXT("Campsites"), CampsitesLayer(), 18);
}
