/*
 * Defines the tables of the world debug statistics: their columns, help texts, state columns,
 * health rules and optional builder functions. Small helpers assemble a group, and each public
 * accessor runs them once, finishes the result into a function-local static and returns a const
 * reference to it. Layer tables take their id from a layer value and are entered in a shared
 * registry by the static objects at the end; topic tables have a text id and are reached here
 * through their accessors alone. The definitions hold no measured numbers, only what a number
 * means and which columns a rule looks at.
 */
#include "Model/RZ_WorldDebugStatDefinitions.h"

#include "Capture/RZ_WorldDebugStatBuilders.h"

namespace
{
// These shared texts are constant pointers to literals, so they are ready before the registration
// objects at the end of the file start building tables during static initialisation.
const TCHAR* const DefaultScope = TEXT("Loaded/registered records; no map filters or limits.");
const TCHAR* const DefaultObservedHelp = TEXT("Observed records of this type, before map filters and observation limits.");
const TCHAR* const DefaultActiveHelp = TEXT("Records currently reported active by this provider.");
const TCHAR* const DefaultPendingHelp = TEXT("Records currently reported pending by this provider.");

// Each value is a separate bit, so flags combine with a bitwise or. The enum is unscoped, which
// lets a combination such as Summary | OneDecimal (1 | 2 = 3) convert straight to the uint8
// parameter of Column.
enum EColumnFlags : uint8
{
    None = 0,
    Summary = 1 << 0,
    OneDecimal = 1 << 1,
    // Phrased as a negative so that the default of no flags yields a column that is available from
    // the start.
    NotInitiallyAvailable = 1 << 2,
};

// Turns the flag bits into the column's separate fields. Flags of 3 (Summary | OneDecimal) give
// bSummary true, one decimal and bInitiallyAvailable true; flags of 5 (Summary |
// NotInitiallyAvailable) give a summary column with no decimals that starts out unavailable.
FRZ_WorldDebugStatColumn Column(const TCHAR* Id, const TCHAR* Label, const TCHAR* Help, uint8 Flags = None, const TCHAR* Equivalent = nullptr)
{
    FRZ_WorldDebugStatColumn Made(FName(Id), Label);
    Made.SetHelp(Help);
    Made.bSummary = (Flags & Summary) != 0;
    Made.Decimals = (Flags & OneDecimal) ? 1 : 0;
    Made.bInitiallyAvailable = (Flags & NotInitiallyAvailable) == 0;
    // The equivalent is the id of another column, not its label: PassPlaced passes "Observed",
    // whose label is "Placed". Without one, the field keeps its default.
    if (Equivalent) Made.EquivalentSummary = FName(Equivalent);
    return Made;
}

// The id is built from the numeric enum value, so a layer with value 3 gives "layer:3". Reordering
// the enum therefore changes the ids of the layer tables.
FString LayerId(ERZ_WorldDebugLayer Layer)
{
    return FString::Printf(TEXT("layer:%d"), static_cast<int32>(Layer));
}

// A layer table: its id from the layer, following the selection.
FRZ_WorldDebugStatGroup LayerTable(ERZ_WorldDebugLayer Layer, const TCHAR* Label)
{
    FRZ_WorldDebugStatGroup Table(LayerId(Layer), Label);
    Table.Layer = static_cast<int32>(Layer);
    // Layer tables set this here, while TopicTable leaves the field at its default.
    Table.bFollowSelection = true;
    return Table;
}

// The caller supplies a fixed text id because one layer can carry several topics: the four content
// tables all use the PCG layer, and an id derived from the layer would be the same for each of
// them.
FRZ_WorldDebugStatGroup TopicTable(const TCHAR* Id, const TCHAR* Label, ERZ_WorldDebugLayer Layer, const TCHAR* Scope)
{
    FRZ_WorldDebugStatGroup Table(Id, Label);
    Table.Layer = static_cast<int32>(Layer);
    Table.SetScope(Scope);
    return Table;
}

// Names the columns that stand for the observed, active and pending states, in that order. These
// are column ids, so each table calling this also adds columns with exactly these three ids,
// though it may label them differently: Population shows "Pending" as "Cells".
void SetStateColumns(FRZ_WorldDebugStatGroup& Table)
{
    Table.StateColumns = {TEXT("Observed"), TEXT("Active"), TEXT("Pending")};
}

// A state-column table whose three columns keep their default texts.
FRZ_WorldDebugStatGroup DefaultStateTable(ERZ_WorldDebugLayer Layer, const TCHAR* Label)
{
    // The table is returned without a call to Finish, so the caller can still set fields such as
    // Builder or bRequiresGameWorld before finishing it.
    FRZ_WorldDebugStatGroup Table = LayerTable(Layer, Label);
    SetStateColumns(Table);
    Table.SetScope(DefaultScope)
        .AddColumn(Column(TEXT("Observed"), TEXT("Count"), DefaultObservedHelp, Summary))
        .AddColumn(Column(TEXT("Active"), TEXT("Active"), DefaultActiveHelp))
        .AddColumn(Column(TEXT("Pending"), TEXT("Pending"), DefaultPendingHelp));
    return Table;
}

// Caves, Streams and Paths: twelve columns, Halls first only for caves.
FRZ_WorldDebugStatGroup SplineTable(ERZ_WorldDebugLayer Layer, const TCHAR* Label, const TCHAR* Scope, bool bCaves)
{
    // As with the other helpers, finishing is left to the caller. The three spline tables share
    // column ids and rules and differ in layer, label, scope text and the place and summary flag
    // of Halls.
    FRZ_WorldDebugStatGroup Table = LayerTable(Layer, Label);
    Table.SetScope(Scope);
    // Streams and paths keep the Halls column so that the set of ids stays the same, but leave it
    // out of the summary.
    FRZ_WorldDebugStatColumn Halls = Column(TEXT("Halls"), TEXT("Halls"), TEXT("Native cave hall actors."), bCaves ? Summary : None);
    FRZ_WorldDebugStatColumn Splines = Column(TEXT("Splines"), TEXT("Splines"), TEXT("Classified spline components."), Summary);
    if (bCaves)
    {
        // Columns are added in call order, so the branch decides which of the two comes first.
        // Each column is moved exactly once, and neither local may be read after this point.
        Table.AddColumn(MoveTemp(Halls)).AddColumn(MoveTemp(Splines));
    }
    else
    {
        Table.AddColumn(MoveTemp(Splines)).AddColumn(MoveTemp(Halls));
    }
    // One text serves as both the help of the Invalid column and the message of the
    // InvalidGeometry rule, which keeps the two in step.
    const TCHAR* const InvalidText =
        TEXT("Invalid geometry: fewer than two spline points, non-finite or zero length, or invalid box transform/extents.");
    // Only Invalid and Unregistered have health rules. NearEnds and Isolated are left as plain
    // counts because nearness does not prove a connection and an isolated spline can be valid.
    Table.AddColumn(Column(TEXT("Boxes"), TEXT("Boxes"), TEXT("Classified box components, not a room count.")))
        .AddColumn(Column(TEXT("Length"), TEXT("Length m"), TEXT("Total spline length in metres from Unreal GetSplineLength."), Summary | OneDecimal))
        .AddColumn(Column(TEXT("Closed"), TEXT("Closed"), TEXT("Closed-loop splines.")))
        .AddColumn(Column(TEXT("OpenEnds"), TEXT("Open ends"), TEXT("Endpoints of valid open splines.")))
        .AddColumn(Column(TEXT("NearEnds"), TEXT("Near ends"),
                          TEXT("Open endpoints within 0.5 m (3D) of another spline\nProximity only; connectivity unverified")))
        .AddColumn(Column(TEXT("Isolated"), TEXT("Isolated"), TEXT("Neither endpoint near another spline\nIsolation alone is valid")))
        .AddColumn(Column(TEXT("Invalid"), TEXT("Invalid"), InvalidText))
        .AddColumn(Column(TEXT("Points"), TEXT("Points"), TEXT("Spline control points.")))
        .AddColumn(Column(TEXT("Unregistered"), TEXT("Unregistered"), TEXT("Geometry components not registered in the world.")))
        .AddColumn(Column(TEXT("Scaled"), TEXT("Scaled"), TEXT("Components with non-unit scale.")))
        .AddRule(TEXT("InvalidGeometry"), ERZ_WorldDebugHealth::Error, {TEXT("Invalid")}, InvalidText)
        .AddRule(TEXT("Unregistered"), ERZ_WorldDebugHealth::Warning, {TEXT("Unregistered")}, TEXT("Geometry components are not registered in the world."));
    return Table;
}

// Shared by Streams and Paths. Caves passes its own scope text, since it speaks of components
// rather than splines.
const TCHAR* const SplineScope = TEXT("Loaded classified splines by source/class\nNo map limits\nNear ends: within 0.5 m (3D); connectivity unverified");
}

// Builds the rule that grades placed against intended counts, used by four tables here. The limits
// are fractions of the target and run upward from the most severe. With a target of 40, 0 placed
// is an error, 19 (0.475) a warning, 30 (0.75) a notice, and 40 (1.0) is no shortfall.
FRZ_WorldDebugStatRule PlacementShortfallRule(FName Numerator, FName Denominator)
{
    FRZ_WorldDebugStatRule Rule;
    Rule.Id = TEXT("Placement");
    // The base severity is Healthy because the thresholds carry the real ones. A ratio of 1.0 or
    // more, such as 44 of 40, is below none of the limits.
    Rule.Severity = static_cast<uint8>(ERZ_WorldDebugHealth::Healthy);
    // The order matters: numerator first, then denominator. For 10 placed of 40 the ratio is 0.25,
    // but swapped it would be 4.0, above every limit, and the shortfall would go unseen.
    Rule.Columns = {Numerator, Denominator};
    Rule.AddThreshold(0.0, ERZ_WorldDebugHealth::Error, TEXT("No placements from a completed placement pass with a positive target."));
    // Counts are not negative, so a ratio can equal 0.0 but not fall below it; without the
    // inclusive flag this limit could not be met. Last() picks the threshold added most recently,
    // so this line must stay directly after the one that adds 0.0.
    Rule.Thresholds.Last().bInclusive = true;
    // Also covers the small ratios above zero: 1 placed of 40 is 0.025, which is a warning and not
    // an error.
    Rule.AddThreshold(0.5, ERZ_WorldDebugHealth::Warning, TEXT("Less than half the intended count was placed."));
    Rule.AddThreshold(1.0, ERZ_WorldDebugHealth::Notice, TEXT("Notice: placement shortfall: below the intended count."));
    return Rule;
}

// Shows the pattern that the other accessors follow. The returned reference points to a static
// object, so it stays valid until static destruction, and callers share one const definition.
const FRZ_WorldDebugStatGroup& LocationsStatGroup()
{
    // Declared before bBuilt so that it is constructed by the time the lambda fills it. Being
    // static, it can be used in the lambda without a capture.
    static FRZ_WorldDebugStatGroup Storage;
    // The language runs the initialiser of a local static once, even if several threads arrive
    // together, so the table is built on the first call and later calls just return Storage. The
    // flag's value carries no information; it exists to trigger the lambda.
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::Locations, TEXT("Locations / POIs"));
        SetStateColumns(Table);
        // The comparison uses PassPlaced rather than Observed because the live count can change
        // after a pass. With a target of 20, 20 placed by the pass and 15 still live, the ratio is
        // 1.0 and no shortfall is reported; Observed would give 0.75 and a notice. Target and
        // PassPlaced start out unavailable, as they depend on completed passes.
        Table.SetScope(TEXT("Current registry or retained editor placements\nTarget summed across completed passes"))
            .AddColumn(Column(TEXT("Observed"), TEXT("Placed"), TEXT("Current location registry, or retained editor placements."), Summary))
            .AddColumn(Column(TEXT("Target"), TEXT("Target"), TEXT("Effective completed placer input, summed across passes."), Summary | NotInitiallyAvailable))
            .AddColumn(Column(TEXT("MaxPerPass"), TEXT("Max/pass"), TEXT("Configured maximum for one placement pass."), NotInitiallyAvailable))
            .AddColumn(Column(TEXT("Active"), TEXT("Active"), DefaultActiveHelp))
            .AddColumn(Column(TEXT("Pending"), TEXT("Pending"), DefaultPendingHelp))
            .AddColumn(Column(TEXT("PassPlaced"), TEXT("Pass placed"),
                              TEXT("Placed output retained from completed generation passes; may differ from the current live count."),
                              NotInitiallyAvailable, TEXT("Observed")))
            .AddComparison(PlacementShortfallRule(TEXT("PassPlaced"), TEXT("Target")));
        // Every field must be set before Finish, since the local table ends with the lambda and
        // callers see only Storage.
        Table.Builder = &BuildWorldDebugLocationsTable;
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

// Unlike most layer tables, this one names no state columns, as it has no Active or Pending
// column. It is registered below under the key "Biomes", although its label is "Micro-biomes".
const FRZ_WorldDebugStatGroup& MicroBiomesStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::Biomes, TEXT("Micro-biomes"));
        // The two rules cover different failures. If a pass with a target of 12 placed 12 points
        // but no live stamp exists, the placement ratio is 1.0 and stays quiet, while the
        // Downstream message describes just this case by setting Observed against PassPlaced.
        Table.SetScope(TEXT("Live stamps and recorded placement targets\nCatalog membership does not imply a target"))
            .AddColumn(Column(TEXT("Observed"), TEXT("Placed"), TEXT("Live microbiome stamps."), Summary))
            .AddColumn(Column(TEXT("Target"), TEXT("Target"), TEXT("Recorded placement target; unknown if unrecorded."), Summary | NotInitiallyAvailable))
            .AddColumn(Column(TEXT("PassPlaced"), TEXT("Pass placed"),
                              TEXT("Placed output retained from completed generation passes; may differ from the current live count."),
                              NotInitiallyAvailable, TEXT("Observed")))
            .AddComparison(PlacementShortfallRule(TEXT("PassPlaced"), TEXT("Target")))
            .AddRule(TEXT("Downstream"), ERZ_WorldDebugHealth::Warning, {TEXT("Observed"), TEXT("PassPlaced")},
                     TEXT("Placement points exist; live stamps missing."));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

// A topic table on the same layer as MicroBiomesStatGroup, with its own text id so that the two do
// not clash. It is not among the registrations below.
const FRZ_WorldDebugStatGroup& BiomePlacementStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = TopicTable(TEXT("placement.biomes"), TEXT("Microbiomes / candidate supply"), ERZ_WorldDebugLayer::Biomes,
                                                   TEXT("Per metadata type and producer\nAvailable: shared candidate pool remaining at processing time"));
        // Placed already holds the retained pass count here, so it can be compared with Target
        // directly. Shortfall is measured before the target is clamped, so it need not equal
        // Target minus Placed. Available is a pool shared between types, so adding it up over rows
        // would count candidates more than once.
        Table.AddColumn(Column(TEXT("Target"), TEXT("Target"), TEXT("Intended count retained from completed placement passes."), Summary))
            .AddColumn(Column(TEXT("Available"), TEXT("Available"), TEXT("Remaining shared candidate pool when this type was processed."), Summary))
            .AddColumn(Column(TEXT("Placed"), TEXT("Placed"), TEXT("Placements retained from completed passes."), Summary))
            .AddColumn(Column(TEXT("Shortfall"), TEXT("Shortfall"), TEXT("Candidate shortage measured before the existing target clamp.")))
            .AddComparison(PlacementShortfallRule(TEXT("Placed"), TEXT("Target")));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& PCGStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::PCG, TEXT("PCG"));
        SetStateColumns(Table);
        // The state ids stay Observed, Active and Pending while the labels read Count, Generated
        // and Running. NoGraph refers to Observed because no column counts components without a
        // graph.
        Table.SetScope(DefaultScope)
            .AddColumn(Column(TEXT("Observed"), TEXT("Count"), DefaultObservedHelp, Summary))
            .AddColumn(Column(TEXT("Active"), TEXT("Generated"), TEXT("Generated flag set; output may be empty."), Summary))
            .AddColumn(Column(TEXT("Pending"), TEXT("Running"), TEXT("PCG components with generation or cleanup activity."), Summary))
            .AddRule(TEXT("NoGraph"), ERZ_WorldDebugHealth::Warning, {TEXT("Observed")}, TEXT("PCG components without a graph."));
        Table.Builder = &BuildWorldDebugPCGTable;
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

// Here the Pending state column holds a number of cells, not waiting records, so code that reads
// the state columns must go by the label and help for its meaning.
const FRZ_WorldDebugStatGroup& PopulationStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::Population, TEXT("Population"));
        SetStateColumns(Table);
        // Reserved is budget held, not a count of actors, and it includes records whose actors are
        // unloaded, so it need not match Spawned. MissingSettings has an empty column list because
        // it concerns the whole row and not one number.
        Table.SetScope(TEXT("Retained cells by archetype\nBase budget before scaling; reserved includes unloaded records"))
            .AddColumn(Column(TEXT("Observed"), TEXT("Records"), TEXT("Retained population records grouped by resolved archetype."), Summary))
            .AddColumn(Column(TEXT("Budget"), TEXT("Budget"), TEXT("Base budget before dynamic scaling."), Summary | NotInitiallyAvailable))
            .AddColumn(Column(TEXT("Reserved"), TEXT("Reserved"),
                              TEXT("Budget held by retained actor records, including unloaded actors; this is not remaining capacity."),
                              NotInitiallyAvailable))
            .AddColumn(Column(TEXT("Active"), TEXT("Spawned"), TEXT("Records with a valid spawned actor; not a gameplay life-state check."), Summary))
            .AddColumn(Column(TEXT("Pending"), TEXT("Cells"), TEXT("Population cell count for this archetype.")))
            .AddRule(TEXT("MissingSettings"), ERZ_WorldDebugHealth::Warning, {}, TEXT("Resolved budget entry has no archetype settings."));
        Table.Builder = &BuildWorldDebugPopulationTable;
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& ConstructionStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::Construction, TEXT("Construction"));
        SetStateColumns(Table);
        // Construction is the one group here that sets this flag.
        Table.bRowsByLabel = true;
        Table.SetScope(DefaultScope)
            .AddColumn(Column(TEXT("Observed"), TEXT("Pieces"), DefaultObservedHelp, Summary))
            .AddColumn(Column(TEXT("Active"), TEXT("Rendered"), DefaultActiveHelp))
            .AddColumn(Column(TEXT("Pending"), TEXT("Pending"), DefaultPendingHelp));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& FoliageReplacementStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::Foliage, TEXT("Foliage replacement"));
        SetStateColumns(Table);
        // Foliage, players and identities set this flag; the other groups leave it at its default.
        Table.bRequiresGameWorld = true;
        Table.SetScope(TEXT("Removal records by original mesh; excludes live replacements."))
            .AddColumn(Column(TEXT("Observed"), TEXT("Removals"), TEXT("Retained removal records by original mesh, not live replacement actors."), Summary))
            .AddColumn(Column(TEXT("Active"), TEXT("Active"), DefaultActiveHelp))
            .AddColumn(Column(TEXT("Pending"), TEXT("Pending"), DefaultPendingHelp));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& ReplicationStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::Replication, TEXT("Client replication"));
        SetStateColumns(Table);
        // Rows are by exact class, so actors of a subclass are counted apart from those of its
        // parent. The numbers describe the loaded actors, and a high count says nothing about what
        // a given client receives.
        Table.SetScope(TEXT("Loaded replicated actors by class\nClient relevancy/receipt not measured"))
            .AddColumn(Column(TEXT("Observed"), TEXT("Actors"),
                              TEXT("Loaded replication-enabled actors by exact class, not per-client relevancy or receipt count."), Summary))
            .AddColumn(Column(TEXT("Active"), TEXT("Awake"), TEXT("Awake or Never Dormant configuration.")))
            .AddColumn(Column(TEXT("Pending"), TEXT("Pending"), DefaultPendingHelp));
        Table.Builder = &BuildWorldDebugReplicationTable;
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

// Takes the default state columns unchanged and sets the remaining fields before Finish. The
// registry key below is "Clients", after the layer, while the label reads "Players".
const FRZ_WorldDebugStatGroup& PlayersStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = DefaultStateTable(ERZ_WorldDebugLayer::Clients, TEXT("Players"));
        Table.bRequiresGameWorld = true;
        Table.Builder = &BuildWorldDebugPlayersTable;
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& CampsitesStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::Campsites, TEXT("Campsites"));
        SetStateColumns(Table);
        // DefaultStateTable is not used because it already adds an Active column with the default
        // text, and this table needs its own wording for claims. In an editor capture, a missing
        // claim count means unavailable, not zero.
        Table.SetScope(DefaultScope)
            .AddColumn(Column(TEXT("Observed"), TEXT("Count"), DefaultObservedHelp, Summary))
            .AddColumn(Column(TEXT("Active"), TEXT("Claimed"), TEXT("Anchors with an active runtime claim; unavailable in editor capture.")))
            .AddColumn(Column(TEXT("Pending"), TEXT("Pending"), DefaultPendingHelp));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

// The plainest layer table: default columns and scope, with no builder, rule or world requirement.
const FRZ_WorldDebugStatGroup& SpawnpointsStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = DefaultStateTable(ERZ_WorldDebugLayer::Spawnpoints, TEXT("Spawnpoints"));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& IdentitiesStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = LayerTable(ERZ_WorldDebugLayer::Identities, TEXT("Character identities"));
        SetStateColumns(Table);
        Table.bRequiresGameWorld = true;
        // Observed can be 1 while Active is 0, when an authored identity has no loaded avatar. Two
        // loaded actors sharing a unique identity would read 2 and 2, the case DuplicateIdentity
        // describes, which is why that rule names both columns.
        Table.SetScope(TEXT("Grouped by identity type/name\nUnassigned actors grouped by class\nUnloaded avatars may be valid"))
            .AddColumn(Column(TEXT("Observed"), TEXT("Count"),
                              TEXT("Distinct observed actors for this identity, or one authored definition when no avatar is loaded."), Summary))
            .AddColumn(Column(TEXT("Active"), TEXT("Avatars"), TEXT("Observed avatars, including unassigned identities."), Summary))
            .AddColumn(Column(TEXT("Pending"), TEXT("Pending"), DefaultPendingHelp))
            .AddRule(TEXT("DuplicateIdentity"), ERZ_WorldDebugHealth::Warning, {TEXT("Observed"), TEXT("Active")},
                     TEXT("Unique Gnome or Authored Tovelk identity assigned to multiple loaded actors in this world."));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& CavesStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        // Finish is called on the temporary that SplineTable returns; the temporary lives until
        // the end of this statement, so Storage is filled in time. The true argument puts Halls
        // first and into the summary.
        SplineTable(ERZ_WorldDebugLayer::Caves, TEXT("Caves"),
                    TEXT("Loaded classified components by source/class\nNo map limits\nNear ends: within 0.5 m (3D); connectivity unverified"), true)
            .Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& StreamsStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        // False puts Splines first and keeps Halls out of the summary; Paths makes the same
        // choice.
        SplineTable(ERZ_WorldDebugLayer::Streams, TEXT("Streams"), SplineScope, false).Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& PathsStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        SplineTable(ERZ_WorldDebugLayer::Paths, TEXT("Paths"), SplineScope, false).Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& ContentCoverageStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = TopicTable(TEXT("content.coverage"), TEXT("Generated content / capture coverage"), ERZ_WorldDebugLayer::PCG,
                                                   TEXT("Retained PCG resource types\nUnsupported output quantities remain unknown"));
        // Two columns change meaning on special rows: Records counts producer components on
        // updating or inaccessible rows, and Unresolved counts components with locked resources on
        // the inaccessible row. Totals over all rows therefore mix units. Unsupported keeps
        // unknown quantities visible instead of letting them pass as zero.
        Table.AddColumn(Column(TEXT("Records"), TEXT("Records"),
                               TEXT("Retained PCG managed-resource records, except updating/inaccessible rows which count producer components."), Summary))
            .AddColumn(Column(TEXT("Unresolved"), TEXT("Unresolved"),
                              TEXT("Unresolved output references; the inaccessible-producer row instead counts components with locked resources.")))
            .AddColumn(Column(TEXT("Unsupported"), TEXT("Unsupported"), TEXT("Resource records whose output quantities are not supported by this capture.")));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& ContentMeshesStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = TopicTable(TEXT("content.meshes"), TEXT("Generated content / meshes"), ERZ_WorldDebugLayer::PCG,
                                                   TEXT("Live PCG-managed mesh instances\nShared components counted once; no map limit"));
        // Shared components are counted once. A component with 500 instances that two producers
        // refer to gives 500 instances, 1 component and 2 producers, not 1000 instances.
        Table.AddColumn(Column(TEXT("Instances"), TEXT("Instances"),
                               TEXT("Live mesh instance records, using GetInstanceCount; shared component references are deduplicated."), Summary))
            .AddColumn(Column(TEXT("Components"), TEXT("Components"), TEXT("Distinct live mesh components referenced by retained generated content.")))
            .AddColumn(Column(TEXT("Producers"), TEXT("Producers"), TEXT("Distinct recorded PCG producers.")))
            .AddColumn(Column(TEXT("Owners"), TEXT("Owners"), TEXT("Distinct recorded owning actors."), Summary));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& ContentActorsStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = TopicTable(TEXT("content.actors"), TEXT("Generated content / actor classes"), ERZ_WorldDebugLayer::PCG,
                                                   TEXT("Live PCG-managed actors by class\nLocation links from loaded-level ownership"));
        // Locations counts explicit ownership links found through loaded levels, so an actor that
        // merely stands near a location adds nothing.
        Table.AddColumn(Column(TEXT("Actors"), TEXT("Actors"), TEXT("Distinct live actors referenced by retained generated content."), Summary))
            .AddColumn(Column(TEXT("Producers"), TEXT("Producers"), TEXT("Distinct recorded PCG producers.")))
            .AddColumn(Column(TEXT("Locations"), TEXT("Locations"), TEXT("Explicit loaded-level location ownership links."), Summary));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& ContentResourcesStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table = TopicTable(TEXT("content.resources"), TEXT("Generated content / resource assets"), ERZ_WorldDebugLayer::PCG,
                                                   TEXT("Loaded resource assets on generated actors or component owners\nDirect scalar properties only"));
        // An actor counts only if a direct scalar property refers to the asset; a reference held
        // inside an array does not count. The figure is a number of actors, not an amount to
        // harvest.
        Table.AddColumn(Column(TEXT("Actors"), TEXT("Actors"),
                               TEXT("Unique actors referencing a loaded resource asset in direct scalar properties; not harvest yields."), Summary))
            .AddColumn(Column(TEXT("Producers"), TEXT("Producers"), TEXT("Distinct recorded PCG producers.")));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

const FRZ_WorldDebugStatGroup& LocationPlacementStatGroup()
{
    static FRZ_WorldDebugStatGroup Storage;
    static const bool bBuilt = [] {
        FRZ_WorldDebugStatGroup Table =
            TopicTable(TEXT("placement.locations"), TEXT("Locations / placement decisions"), ERZ_WorldDebugLayer::Locations,
                       TEXT("Completed placement passes\nCandidate counts are point-biome evaluations\nAttempts count placements tried"));
        // Candidates counts pairs of point and biome, so 100 points tested against 3 biomes make
        // 300. From Attempts on the unit is one placement try, which stops at its first rejection
        // and so adds to at most one of Center, Slope, MinZ, Similar and Overlap. A try failing
        // both slope and overlap shows up only under the check that ran first.
        Table.AddColumn(Column(TEXT("Candidates"), TEXT("Candidates"), TEXT("Point-biome candidate evaluations, not unique points.")))
            .AddColumn(Column(TEXT("MaskLow"), TEXT("Mask low"), TEXT("Point-biome evaluations rejected by the biome mask threshold.")))
            .AddColumn(Column(TEXT("MissingMasks"), TEXT("No mask"), TEXT("Point-biome evaluations with no required mask.")))
            .AddColumn(Column(TEXT("Attempts"), TEXT("Tried"), TEXT("Placement attempts, stopping at the first rejection and at the per-pass limit."), Summary))
            .AddColumn(Column(TEXT("Center"), TEXT("Center"), TEXT("Attempts rejected by distance from world center.")))
            .AddColumn(Column(TEXT("Slope"), TEXT("Slope"), TEXT("Attempts rejected by slope.")))
            .AddColumn(Column(TEXT("MinZ"), TEXT("Min Z"), TEXT("Attempts rejected by minimum height.")))
            .AddColumn(Column(TEXT("Similar"), TEXT("Similar"), TEXT("Attempts rejected by distance to similar locations.")))
            .AddColumn(Column(TEXT("Overlap"), TEXT("Overlap"), TEXT("Attempts rejected by overlap.")))
            .AddColumn(Column(TEXT("Placed"), TEXT("Placed"), TEXT("Placements retained from completed passes."), Summary))
            .AddColumn(Column(TEXT("Target"), TEXT("Target"), TEXT("Intended count retained from completed placement passes.")))
            .AddComparison(PlacementShortfallRule(TEXT("Placed"), TEXT("Target")));
        Table.Finish(Storage);
        return true;
    }();
    (void)bBuilt;
    return Storage;
}

// A function-local static is constructed on first use, so static objects in any source file can
// register through this function without depending on the order in which files are initialised.
TRZ_WorldDebugRegistry<FRZ_WorldDebugStatGroup>& GetWorldDebugStatGroupRegistry()
{
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugStatGroup> Registry;
    return Registry;
}

const TArray<FRZ_WorldDebugStatGroup>& GetWorldDebugStatGroupDefinitions()
{
    // Reads the same registry that the objects below fill, so a call made during static
    // initialisation, before they have run, does not yet find their groups.
    return GetWorldDebugStatGroupRegistry().GetSorted();
}

namespace
{
using FStatRegistration = TRZ_WorldDebugRegistration<FRZ_WorldDebugStatGroup>;

// The accessors return a shared const group, so the flag is set on a copy. The registry entry and
// the accessor's group are separate objects, and a change to one does not reach the other.
FRZ_WorldDebugStatGroup Registered(const FRZ_WorldDebugStatGroup& Template, bool bLayerTable)
{
    FRZ_WorldDebugStatGroup Copy = Template;
    Copy.bLayerTable = bLayerTable;
    return Copy;
}

// These objects exist for the effect of their constructors, which run in the order written and
// make each accessor build its table. The last number is the explicit position, 0 to 13 without
// repeats. The bLayerTable argument is false for exactly the five groups that set a Builder
// (Locations, PCG, Population, Replication and Players) and true for the rest, so adding or
// removing a Builder calls for a look at this argument too.
const FStatRegistration GLocationsStats(GetWorldDebugStatGroupRegistry(), TEXT("Locations"), Registered(LocationsStatGroup(), false), 0);
const FStatRegistration GBiomesStats(GetWorldDebugStatGroupRegistry(), TEXT("Biomes"), Registered(MicroBiomesStatGroup(), true), 1);
const FStatRegistration GPCGStats(GetWorldDebugStatGroupRegistry(), TEXT("PCG"), Registered(PCGStatGroup(), false), 2);
const FStatRegistration GPopulationStats(GetWorldDebugStatGroupRegistry(), TEXT("Population"), Registered(PopulationStatGroup(), false), 3);
const FStatRegistration GConstructionStats(GetWorldDebugStatGroupRegistry(), TEXT("Construction"), Registered(ConstructionStatGroup(), true), 4);
const FStatRegistration GFoliageStats(GetWorldDebugStatGroupRegistry(), TEXT("Foliage"), Registered(FoliageReplacementStatGroup(), true), 5);
const FStatRegistration GReplicationStats(GetWorldDebugStatGroupRegistry(), TEXT("Replication"), Registered(ReplicationStatGroup(), false), 6);
const FStatRegistration GClientsStats(GetWorldDebugStatGroupRegistry(), TEXT("Clients"), Registered(PlayersStatGroup(), false), 7);
const FStatRegistration GCampsitesStats(GetWorldDebugStatGroupRegistry(), TEXT("Campsites"), Registered(CampsitesStatGroup(), true), 8);
const FStatRegistration GSpawnpointsStats(GetWorldDebugStatGroupRegistry(), TEXT("Spawnpoints"), Registered(SpawnpointsStatGroup(), true), 9);
const FStatRegistration GIdentitiesStats(GetWorldDebugStatGroupRegistry(), TEXT("Identities"), Registered(IdentitiesStatGroup(), true), 10);
const FStatRegistration GCavesStats(GetWorldDebugStatGroupRegistry(), TEXT("Caves"), Registered(CavesStatGroup(), true), 11);
const FStatRegistration GStreamsStats(GetWorldDebugStatGroupRegistry(), TEXT("Streams"), Registered(StreamsStatGroup(), true), 12);
const FStatRegistration GPathsStats(GetWorldDebugStatGroupRegistry(), TEXT("Paths"), Registered(PathsStatGroup(), true), 13);
}
