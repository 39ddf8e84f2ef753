// The view state and the preferences: every saved property with its default, the round trip
// through the per-user settings file, the change notification and its deferred save on the core
// ticker, the presets and their lookups, and what a session's start makes of a saved view.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"
#include "WorldDebugPreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace
{
using EL = ERZ_WorldDebugLayer;
using FValue = std::variant<bool, double, int32, const TCHAR*>;

// One row of the tables below. The type the value is written in also states the property's type: a
// double needs 2.0, because a plain 2 is an int32 and HasValue would report a type mismatch.
struct FPropertyValue
{
    const TCHAR* Name;
    FValue Value;
};

// The value of a reflected bool, double, int32 or FString property, in the form of the table.
::testing::AssertionResult HasValue(const UObject& Object, const FPropertyValue& Expected)
{
    // The lookup goes through reflection by name, so a renamed or unreflected member shows up as a
    // failure at run time, not as a compile error.
    const FProperty* Property = Object.GetClass()->FindPropertyByName(Expected.Name);
    if (!Property) return ::testing::AssertionFailure() << Expected.Name << " is not reflected";
    // get_if gives null unless the variant holds that type, so exactly one branch runs. Each
    // branch casts the property to the matching class first; a null cast means the member has
    // another type than the table says.
    if (const bool* Bool = std::get_if<bool>(&Expected.Value))
    {
        const FBoolProperty* P = CastField<FBoolProperty>(Property);
        if (!P) return ::testing::AssertionFailure() << Expected.Name << " is not a bool";
        // A bool that is not the expected value must be the other one, so the message prints the
        // negation.
        if (P->GetPropertyValue_InContainer(&Object) != *Bool) return ::testing::AssertionFailure() << Expected.Name << " is " << !*Bool;
    }
    else if (const double* Double = std::get_if<double>(&Expected.Value))
    {
        const FDoubleProperty* P = CastField<FDoubleProperty>(Property);
        if (!P) return ::testing::AssertionFailure() << Expected.Name << " is not a double";
        const double Got = P->GetPropertyValue_InContainer(&Object);
        // Compared exactly, with no tolerance: the values are assigned from literals, so a default
        // of 0.45 must be the very same double as the table's 0.45.
        if (Got != *Double) return ::testing::AssertionFailure() << Expected.Name << " is " << Got << ", not " << *Double;
    }
    else if (const int32* Int = std::get_if<int32>(&Expected.Value))
    {
        const FIntProperty* P = CastField<FIntProperty>(Property);
        if (!P) return ::testing::AssertionFailure() << Expected.Name << " is not an int32";
        if (P->GetPropertyValue_InContainer(&Object) != *Int) return ::testing::AssertionFailure() << Expected.Name << " is " << P->GetPropertyValue_InContainer(&Object);
    }
    else
    {
        const FStrProperty* P = CastField<FStrProperty>(Property);
        if (!P) return ::testing::AssertionFailure() << Expected.Name << " is not a string";
        const FString& Got = P->GetPropertyValue_InContainer(&Object);
        if (Got != std::get<const TCHAR*>(Expected.Value)) return ::testing::AssertionFailure() << Expected.Name << " is '" << *Got << "'";
    }
    return ::testing::AssertionSuccess();
}

// The view state's 58 saved properties and their defaults.
const std::vector<FPropertyValue>& ViewStateDefaults()
{
    // Shared by the tests of the defaults, of the presets and of the reset, so a changed default
    // is edited here once. A new view-state property needs a row, or the count in the first test
    // fails. VisibleLayers has no row; the tests compare its mask or its order instead.
    static const std::vector<FPropertyValue> Table = {
        {TEXT("View"), TEXT("overview")}, {TEXT("Grid"), TEXT("")}, {TEXT("bMapBackground"), true}, {TEXT("bMapBackgroundReveal"), true},
        {TEXT("MapBackgroundOpacity"), 0.25}, {TEXT("MapBackgroundBrightness"), 0.45}, {TEXT("GridDarkening"), 0.38},
        {TEXT("BiomeDarkening"), 0.38}, {TEXT("AreaOpacity"), 0.13}, {TEXT("BorderWidth"), 2.0}, {TEXT("IndicatorOpacity"), 0.18},
        {TEXT("IndicatorMinCellPixels"), 72.0}, {TEXT("CellMinPixels"), 8.0}, {TEXT("MarkerSize"), 1.0}, {TEXT("DemandOpacity"), 0.45},
        {TEXT("EmptyCellOpacity"), 0.12}, {TEXT("UnloadedCellOpacity"), 0.35}, {TEXT("bShowEmptyCells"), false},
        {TEXT("SimplifyAboveMetersPerPixel"), 4.0}, {TEXT("ConstructionDotMetersPerPixel"), 0.1}, {TEXT("bLabels"), false},
        {TEXT("bDemand"), true}, {TEXT("bRanges"), true}, {TEXT("bReplicationRanges"), true}, {TEXT("CavePathOpacity"), 0.75},
        {TEXT("StreamPathOpacity"), 0.75}, {TEXT("WildlifePathOpacity"), 0.75}, {TEXT("TerrainLineWidth"), 2.0},
        {TEXT("bTerrainDirections"), true}, {TEXT("bTerrainSamples"), false}, {TEXT("bRelationships"), false}, {TEXT("bCampRanges"), false},
        {TEXT("bCampMarkersAtAllZooms"), false}, {TEXT("CampDetailMaxMetersPerPixel"), 2.0}, {TEXT("bPCGActivity"), true},
        {TEXT("bPCGRanges"), true}, {TEXT("bPCGCleanupRanges"), true}, {TEXT("bPCGOverlapPreview"), true}, {TEXT("PCGOverlapOpacity"), 0.08},
        {TEXT("PCGRangeWidth"), 1.5}, {TEXT("PCGRangeOpacity"), 0.6}, {TEXT("PCGIdleOpacity"), 0.12}, {TEXT("PCGIdleSaturation"), 0.04},
        {TEXT("PCGGeneratedSaturation"), 0.75}, {TEXT("PCGDomainOpacity"), 0.2}, {TEXT("PCGLocalFillOpacity"), 0.0},
        {TEXT("PCGProfile"), TEXT("")}, {TEXT("bPCGFocusCells"), true}, {TEXT("PCGUnfocusedOpacity"), 0.18},
        {TEXT("PCGCornerMinPixels"), 160.0}, {TEXT("PCGCompletionSeconds"), 3.0}, {TEXT("bPopulationRanges"), true},
        {TEXT("bPopulationCells"), true}, {TEXT("PopulationRangeOpacity"), 0.8}, {TEXT("PopulationRangeWidth"), 1.5},
        {TEXT("bPopulationRetention"), true}, {TEXT("bCamera"), true}, {TEXT("bWorldBounds"), true},
    };
    return Table;
}

// A default of the preferences' own properties, which ResetToDefaults leaves alone, unlike those
// of the view state.
struct FPreferenceDefault
{
    FPropertyValue Value;
    // Whether the property must carry CPF_Edit. The rows with false are saved like the others but
    // must not have that flag.
    bool bShownInEditor;
};

// CustomLayers has no row because FValue has no form for a set; the first test checks it by hand.
// A new preference needs a row here for its default and its flags to be checked.
const std::vector<FPreferenceDefault>& PreferenceDefaults()
{
    static const std::vector<FPreferenceDefault> Table = {
        {{TEXT("bSkipTeleportLoading"), false}, true}, {{TEXT("bServerObservations"), true}, true},
        {{TEXT("bWarnBeforeGeneration"), true}, true}, {{TEXT("bWarnBeforeReplacingPCGOutput"), true}, true},
        {{TEXT("bInspector"), true}, true},          {{TEXT("bStats"), false}, true},
        {{TEXT("StatsWidth"), 480.0}, true},         {{TEXT("bLegend"), true}, true},
        {{TEXT("bMaximized"), false}, true},         {{TEXT("LegendWidth"), 240.0}, true},
        {{TEXT("InspectorWidth"), 260.0}, true},     {{TEXT("ConstructionDetailVersion"), 0}, false},
        {{TEXT("bPlacementRulesExpanded"), true}, false}, {{TEXT("ObservationLimit"), 16384}, true},
        {{TEXT("CaptureInterval"), 0.5}, true},
    };
    return Table;
}

// Every view-state property at a value no default or preset uses.
void Scramble(URZ_WorldDebugViewState& View)
{
    // The list starts from the view state's class even when a preferences object is passed, so
    // Scramble never touches the properties the preferences add.
    for (FProperty* Property : URZ_WorldDebugViewState::StaticClass()->GetPropertyLink())
    {
        // The property link also runs through the base classes; what they declare is not part of
        // the view state and must not be overwritten.
        if (Property->GetOwnerClass() != URZ_WorldDebugViewState::StaticClass()) continue;
        // A bool has no third value, so it is flipped from what it holds now; where it ends
        // depends on the state before the call. Doubles and strings get a fixed odd value, which
        // makes an unreset property easy to recognise in a failure.
        if (FBoolProperty* Bool = CastField<FBoolProperty>(Property)) Bool->SetPropertyValue_InContainer(&View, !Bool->GetPropertyValue_InContainer(&View));
        else if (FDoubleProperty* Double = CastField<FDoubleProperty>(Property)) Double->SetPropertyValue_InContainer(&View, 9.25);
        else if (FStrProperty* String = CastField<FStrProperty>(Property)) String->SetPropertyValue_InContainer(&View, TEXT("scrambled"));
    }
    // Set separately, since the loop handles only bool, double and string properties.
    View.VisibleLayers = {EL::Foliage};
}

// Order and duplicates are lost in a mask, and an empty list gives 0. Checks that care about the
// order compare Array() instead.
uint32 MaskOf(std::initializer_list<EL> Layers)
{
    uint32 Mask = 0;
    for (const EL Layer : Layers) Mask |= RZWorldDebug::LayerBit(Layer);
    return Mask;
}
} // namespace

// The table and the class are checked against each other from both sides: the count finds a
// property without a row, and HasValue finds a row without a property. A rename leaves the count
// equal, but the old name is then reported as not reflected.
TEST(WorldDebugViewState, EverySavedPropertyIsReflectedWithItsDefault)
{
    URZ_WorldDebugPreferences* Fresh = NewObject<URZ_WorldDebugPreferences>();
    int32 ViewStateSaved = 0;
    for (FProperty* Property : URZ_WorldDebugViewState::StaticClass()->GetPropertyLink())
    {
        // Inherited properties would be counted as saved ones and would fail the flag checks
        // below.
        if (Property->GetOwnerClass() != URZ_WorldDebugViewState::StaticClass()) continue;
        EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_Config)) << *Property->GetName();
        EXPECT_FALSE(Property->HasAnyPropertyFlags(CPF_Edit)) << *Property->GetName() << " is not shown in the settings panel";
        ++ViewStateSaved;
    }
    EXPECT_EQ(ViewStateSaved, static_cast<int32>(ViewStateDefaults().size())) << "a saved view-state property the table does not know";
    for (const FPropertyValue& Expected : ViewStateDefaults()) EXPECT_TRUE(HasValue(*Fresh, Expected));

    for (const FPreferenceDefault& Expected : PreferenceDefaults())
    {
        EXPECT_TRUE(HasValue(*Fresh, Expected.Value));
        const FProperty* Property = URZ_WorldDebugPreferences::StaticClass()->FindPropertyByName(Expected.Value.Name);
        // ASSERT, because the flag checks that follow dereference the pointer.
        ASSERT_NE(Property, nullptr);
        EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_Config)) << Expected.Value.Name;
        EXPECT_EQ(Property->HasAnyPropertyFlags(CPF_Edit), Expected.bShownInEditor) << Expected.Value.Name;
    }
    const FProperty* Custom = URZ_WorldDebugPreferences::StaticClass()->FindPropertyByName(TEXT("CustomLayers"));
    ASSERT_NE(Custom, nullptr);
    EXPECT_TRUE(CastField<FSetProperty>(Custom) && Custom->HasAnyPropertyFlags(CPF_Config) && !Custom->HasAnyPropertyFlags(CPF_Edit));
    EXPECT_TRUE(Fresh->CustomLayers.IsEmpty());
    // Creating the object counts as no change: the revision starts at 0 and no save is waiting.
    EXPECT_EQ(Fresh->Revision, 0u);
    EXPECT_FALSE(Fresh->bSaveDirty || Fresh->IsSavePending());

    // Every registered layer is visible, in the registry's order.
    TArray<EL> Registered;
    for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions()) Registered.Add(Definition.Layer);
    // Comparing arrays also checks the order, which the mask on the next line cannot see. The mask
    // in turn ties AllLayersMask to the registry: a layer added to only one of them fails here.
    EXPECT_EQ(Fresh->VisibleLayers.Array(), Registered);
    EXPECT_EQ(Fresh->VisibleLayers.GetMask(), RZWorldDebug::AllLayersMask);
}

TEST(WorldDebugViewState, LayerSetsKeepTheirOrderAndIgnoreDuplicatesAndOutsiders)
{
    // Five entries go in and two stay: the second Paths is a duplicate, while Count and 200 lie
    // outside the range of layers. Those kept stand in the order they were first added.
    FRZ_WorldDebugLayerSet Set = {EL::Paths, EL::PCG, EL::Paths, EL::Count, static_cast<EL>(200)};
    EXPECT_EQ(Set.Array(), TArray<EL>({EL::Paths, EL::PCG}));
    EXPECT_EQ(Set.GetMask(), MaskOf({EL::Paths, EL::PCG}));
    Set.Remove(EL::Paths);
    // Clients was never in the set, so removing it must change nothing. Streaming is then added at
    // the end, after PCG.
    Set.Remove(EL::Clients);
    Set.Add(EL::Streaming);
    EXPECT_EQ(Set.Array(), TArray<EL>({EL::PCG, EL::Streaming}));
    EXPECT_TRUE(Set.Contains(EL::PCG) && !Set.Contains(EL::Paths) && !Set.Contains(EL::Count));
    // The trip through TSet matters because CustomLayers is stored as one, and layers pass between
    // the two forms when they are saved and restored.
    EXPECT_EQ(FRZ_WorldDebugLayerSet::FromSet(Set.ToSet()), Set);
    EXPECT_EQ(FRZ_WorldDebugLayerSet::FromMask(Set.GetMask()).Num(), 2);
    Set.Empty();
    // Equal begin and end mean that a range-based loop over an emptied set runs no step.
    EXPECT_TRUE(Set.IsEmpty() && Set.GetMask() == 0 && Set.begin() == Set.end());
}

TEST_F(FWorldDebugPreferencesTest, PreferencesRoundTripThroughTheSettingsFile)
{
    URZ_WorldDebugPreferences& P = Preferences();
    // A known start: each value set below differs from its default, so reading it back cannot
    // succeed by chance.
    P.ResetToDefaults();
    P.VisibleLayers = {EL::Caves, EL::PCG, EL::Clients};
    P.MarkerSize = 1.75;
    P.bLabels = true;
    // The comma and the space are there to show that such a value comes back from the text file
    // whole.
    P.PCGProfile = TEXT("Forest, dense");
    P.Grid = TEXT("MainGrid");
    P.bStats = true;
    P.StatsWidth = 512.0;
    P.ObservationLimit = 4096;
    P.CaptureInterval = 1.25;
    P.ConstructionDetailVersion = 1;
    // Passing true turns the view into "custom" and copies VisibleLayers into CustomLayers. It
    // only schedules the save, so the flush on the next line is needed for the file to exist when
    // it is read.
    P.NotifyChanged(true);
    P.FlushPendingSave();

    const FString Text = SettingsFileText();
    ASSERT_FALSE(Text.IsEmpty()) << "nothing written to " << *SettingsFilePath();
    EXPECT_NE(Text.Find(FString::Printf(TEXT("[%s]"), *SettingsSection())), INDEX_NONE) << *Text;
    // The test never set View itself; the name comes from the customised notification above.
    EXPECT_NE(Text.Find(TEXT("View=custom")), INDEX_NONE) << *Text;

    // Everything forgotten, then read back from the file as a new process would.
    P.ResetToDefaults();
    // ResetToDefaults restores the view state only, so the preferences' own properties are put
    // back by hand. Left at the saved values, they would pass the checks below without having been
    // loaded.
    P.bStats = false;
    P.StatsWidth = 480.0;
    P.ObservationLimit = 16384;
    P.CaptureInterval = 0.5;
    P.ConstructionDetailVersion = 0;
    P.CustomLayers.Empty();
    // Drops the settings held in memory, so that LoadConfig has to take the values from the file.
    GConfig->Reset();
    P.LoadConfig();

    EXPECT_EQ(P.View, TEXT("custom"));
    EXPECT_EQ(P.MarkerSize, 1.75);
    EXPECT_TRUE(P.bLabels);
    EXPECT_EQ(P.PCGProfile, TEXT("Forest, dense"));
    EXPECT_EQ(P.Grid, TEXT("MainGrid"));
    EXPECT_TRUE(P.bStats);
    EXPECT_EQ(P.StatsWidth, 512.0);
    EXPECT_EQ(P.ObservationLimit, 4096);
    EXPECT_EQ(P.CaptureInterval, 1.25);
    // A set promises no order, so the layers are compared as a mask.
    EXPECT_EQ(FRZ_WorldDebugLayerSet::FromSet(P.CustomLayers).GetMask(), MaskOf({EL::Caves, EL::PCG, EL::Clients}));
    // The visible layers are not saved: a session's start brings the custom ones back.
    EXPECT_EQ(P.VisibleLayers.GetMask(), RZWorldDebug::AllLayersMask);
    // The saved view is "custom", so the visible layers are taken from CustomLayers and no preset
    // is applied, which would have reset MarkerSize.
    RestoreWorldDebugSavedView(P);
    EXPECT_EQ(P.View, TEXT("custom"));
    EXPECT_EQ(P.VisibleLayers.GetMask(), MaskOf({EL::Caves, EL::PCG, EL::Clients}));
    EXPECT_EQ(P.MarkerSize, 1.75) << "the custom view keeps its settings";
}

TEST_F(FWorldDebugPreferencesTest, ChangesAreSavedOnceHalfASecondAfterTheLastOne)
{
    URZ_WorldDebugPreferences& P = Preferences();
    // Other tickers may be registered already, so the checks compare with this count and not with
    // 0 or 1.
    const int32 TickersBefore = FTSTicker::GetCoreTicker().Num();
    const uint64 RevisionBefore = P.Revision;

    // Ten changes within 0.4 s, the core ticker running between them.
    for (int32 Change = 0; Change < 10; ++Change)
    {
        // The changes fall at 1000.00, 1000.04 and so on up to 1000.36, each well inside the half
        // second after the one before.
        const double Now = 1000.0 + Change * 0.04;
        Clock.Now = Now;
        P.MarkerSize = 1.0 + Change * 0.1;
        P.NotifyChanged(false);
        // Ticks between two changes give the pending save a chance to run too early, which is what
        // the ASSERT below looks for.
        TickAt(Now + 0.01);
        ASSERT_TRUE(SettingsFileText().IsEmpty()) << "saved before the last change was half a second old, change " << Change;
    }
    // Saving is put off but the revision is not: each of the ten notifications counts at once.
    EXPECT_EQ(P.Revision, RevisionBefore + 10);
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersBefore + 1) << "one ticker for the whole burst";
    // The time of the tenth change, 1000.36, from which the half second is measured.
    const double Last = 1000.0 + 9 * 0.04;

    // At 1000.85 the first change is 0.85 s old but the last only 0.49 s, so nothing may be
    // written yet: each change starts the wait again.
    TickAt(Last + 0.49);
    EXPECT_TRUE(SettingsFileText().IsEmpty());
    EXPECT_TRUE(P.IsSavePending());
    TickAt(Last + 0.5);
    // The last change set 1.0 + 9 x 0.1 = 1.9, and only this final value reaches the file.
    EXPECT_NE(SettingsFileText().Find(TEXT("MarkerSize=1.9")), INDEX_NONE) << *SettingsFileText();
    EXPECT_FALSE(P.IsSavePending() || P.bSaveDirty);
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersBefore) << "the ticker stops after its save";

    // A value changed without notification is not saved by later ticks: there was one save.
    P.MarkerSize = 3.5;
    // Well past another half second: a ticker still running would write the 3.5 now.
    TickAt(Last + 2.0);
    EXPECT_EQ(SettingsFileText().Find(TEXT("MarkerSize=3.5")), INDEX_NONE);
}

TEST_F(FWorldDebugPreferencesTest, FlushingSavesAtOnceAndOnlyWhatChanged)
{
    URZ_WorldDebugPreferences& P = Preferences();
    const int32 TickersBefore = FTSTicker::GetCoreTicker().Num();
    // With no notification before it, a flush must not even create the file.
    P.FlushPendingSave();
    EXPECT_TRUE(SettingsFileText().IsEmpty()) << "nothing changed, nothing saved";

    Clock.Now = 50.0;
    // A property of the preferences themselves, not of the view state: both go through the same
    // notification and the same save.
    P.LegendWidth = 300.0;
    P.NotifyChanged(false);
    // No tick runs between the change and this call, so the file can only come from the flush
    // itself.
    P.FlushPendingSave();
    EXPECT_NE(SettingsFileText().Find(TEXT("LegendWidth=300")), INDEX_NONE) << *SettingsFileText();
    // The flush also removes the waiting ticker; otherwise the same change would be saved a second
    // time later.
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), TickersBefore);
    EXPECT_FALSE(P.IsSavePending() || P.bSaveDirty);
}

TEST_F(FWorldDebugPreferencesTest, NotifyingKeepsOrForgetsTheCustomLayers)
{
    URZ_WorldDebugPreferences& P = Preferences();
    // One call of NotifyChanged: the view's name before and after it, and whether the custom
    // layers are still there.
    struct FCase
    {
        const TCHAR* ViewBefore;
        bool bCustomised;
        const TCHAR* ViewAfter;
        bool bKeepsCustomLayers;
    };
    // A customised change renames any view to "custom". Otherwise the name stays as it is, and
    // only a view already called "custom", in any case, keeps its layers. A preset's name and an
    // unknown one both empty them, and "CUSTOM" keeps its spelling.
    const FCase Cases[] = {
        {TEXT("pcg"), true, TEXT("custom"), true},
        {TEXT("custom"), false, TEXT("custom"), true},
        {TEXT("CUSTOM"), false, TEXT("CUSTOM"), true},
        {TEXT("pcg"), false, TEXT("pcg"), false},
        {TEXT("nothing"), false, TEXT("nothing"), false},
    };
    for (const FCase& Case : Cases)
    {
        P.View = Case.ViewBefore;
        P.VisibleLayers = {EL::Biomes, EL::Locations};
        // The same two layers as the visible ones, so a count of 2 covers both keeping and
        // copying, and 0 means they were forgotten. The check after the loop shows that it is the
        // visible layers that are copied.
        P.CustomLayers = {EL::Biomes, EL::Locations};
        const uint64 Before = P.Revision;
        P.NotifyChanged(Case.bCustomised);
        EXPECT_EQ(P.Revision, Before + 1) << Case.ViewBefore;
        EXPECT_EQ(P.View, Case.ViewAfter) << Case.ViewBefore;
        EXPECT_EQ(P.CustomLayers.Num(), Case.bKeepsCustomLayers ? 2 : 0) << Case.ViewBefore;
        EXPECT_TRUE(P.bSaveDirty && P.IsSavePending());
    }
    // Toggling a layer by hand copies the layers as they are now.
    P.VisibleLayers.Remove(EL::Locations);
    P.NotifyChanged(true);
    // CustomLayers was empty after the last case, so the single Biomes entry can only come from
    // the visible layers.
    EXPECT_EQ(FRZ_WorldDebugLayerSet::FromSet(P.CustomLayers).Array(), TArray<EL>({EL::Biomes}));
}

TEST(WorldDebugViewPresets, EachPresetSetsExactlyItsLayersAndValuesFromAnyView)
{
    // What one preset must produce. Values lists the properties it sets itself; any view-state
    // property not named there is expected at its default.
    struct FPreset
    {
        const TCHAR* Id;
        const TCHAR* Label;
        EL Icon;
        uint32 Layers;
        std::vector<FPropertyValue> Values;
    };
    // The rows stand in menu order, since the loop pairs them with the sorted registry by index.
    // PCGRangeWidth of the pcg preset equals the default of 1.5, so that row states the value but
    // no difference.
    const std::vector<FPreset> Presets = {
        {TEXT("overview"), TEXT("Overview"), EL::Clients, RZWorldDebug::AllLayersMask, {}},
        {TEXT("streaming"), TEXT("Spatial streaming"), EL::Streaming, MaskOf({EL::Streaming, EL::SpatialSources, EL::Clients}),
         {{TEXT("bShowEmptyCells"), true}, {TEXT("DemandOpacity"), 0.7}}},
        {TEXT("pcg"), TEXT("PCG generation"), EL::PCG, MaskOf({EL::PCG}),
         {{TEXT("PCGRangeWidth"), 1.5}, {TEXT("PCGRangeOpacity"), 0.55}, {TEXT("PCGIdleOpacity"), 0.35}, {TEXT("PCGDomainOpacity"), 0.3},
          {TEXT("PCGOverlapOpacity"), 0.22}, {TEXT("MarkerSize"), 1.15}, {TEXT("GridDarkening"), 0.5}, {TEXT("AreaOpacity"), 0.28},
          {TEXT("BiomeDarkening"), 0.75}}},
        {TEXT("locations"), TEXT("Locations + POIs"), EL::Locations, MaskOf({EL::Locations, EL::LocationSources, EL::Clients}),
         {{TEXT("MarkerSize"), 1.5}, {TEXT("bDemand"), false}, {TEXT("GridDarkening"), 0.55}, {TEXT("bCamera"), false}}},
        {TEXT("streams"), TEXT("Caves, Streams & Paths"), EL::Streams, MaskOf({EL::Caves, EL::Streams, EL::Paths, EL::Clients}),
         {{TEXT("bDemand"), false}, {TEXT("bCamera"), false}}},
        {TEXT("construction"), TEXT("Construction"), EL::Construction, MaskOf({EL::Construction, EL::Streaming}),
         {{TEXT("MarkerSize"), 1.8}, {TEXT("BorderWidth"), 1.0}, {TEXT("GridDarkening"), 0.55}, {TEXT("bCamera"), false}}},
        {TEXT("foliage"), TEXT("Foliage replacement"), EL::Foliage, MaskOf({EL::Foliage}),
         {{TEXT("MarkerSize"), 1.8}, {TEXT("GridDarkening"), 0.55}, {TEXT("bCamera"), false}}},
        {TEXT("persistence"), TEXT("Disk / memory"), EL::Persistence, MaskOf({EL::Persistence, EL::Construction, EL::Locations}),
         {{TEXT("GridDarkening"), 0.55}, {TEXT("bCamera"), false}}},
        {TEXT("replication"), TEXT("Client replication"), EL::Replication, MaskOf({EL::Replication, EL::Clients}),
         {{TEXT("bDemand"), false}, {TEXT("bRanges"), false}, {TEXT("bPCGRanges"), false}, {TEXT("bPopulationRanges"), false},
          {TEXT("GridDarkening"), 0.55}, {TEXT("bCamera"), false}}},
        {TEXT("biomes"), TEXT("Micro-biomes"), EL::Biomes, MaskOf({EL::Biomes, EL::Locations}),
         {{TEXT("BiomeDarkening"), 0.0}, {TEXT("AreaOpacity"), 0.18}, {TEXT("GridDarkening"), 0.55}, {TEXT("bCamera"), false}}},
        {TEXT("population"), TEXT("Population"), EL::Population, MaskOf({EL::Population, EL::PopulationSources, EL::Clients}),
         {{TEXT("bPCGRanges"), false}, {TEXT("bRanges"), false}, {TEXT("MarkerSize"), 1.6}, {TEXT("bDemand"), false},
          {TEXT("GridDarkening"), 0.55}, {TEXT("bCamera"), false}}},
        {TEXT("characters"), TEXT("Characters + camps"), EL::Identities, MaskOf({EL::Identities, EL::Population, EL::Spawnpoints, EL::Campsites}),
         {{TEXT("bRelationships"), true}, {TEXT("bCampRanges"), true}, {TEXT("bCampMarkersAtAllZooms"), true}, {TEXT("MarkerSize"), 1.3},
          {TEXT("GridDarkening"), 0.55}, {TEXT("bCamera"), false}}},
    };

    const TArray<FRZ_WorldDebugViewPreset>& Sorted = GetWorldDebugViewPresetRegistry().GetSorted();
    // ASSERT, because the loop indexes both lists with the registry's count.
    ASSERT_EQ(Sorted.Num(), static_cast<int32>(Presets.size()));
    // One view goes through all the presets in turn, so a value left over from the preset before
    // would show as well.
    URZ_WorldDebugViewState* View = NewObject<URZ_WorldDebugViewState>();
    for (int32 Index = 0; Index < Sorted.Num(); ++Index)
    {
        const FPreset& Expected = Presets[Index];
        const FRZ_WorldDebugViewPreset& Preset = Sorted[Index];
        EXPECT_EQ(Preset.Id, FName(Expected.Id)) << "menu position " << Index;
        EXPECT_EQ(Preset.Label, Expected.Label);
        EXPECT_EQ(Preset.IconLayer, Expected.Icon) << Expected.Id;

        // Moves the doubles and strings away from their defaults first. On a fresh view, a
        // property the preset forgets to reset would already be right, and the test would pass for
        // nothing.
        Scramble(*View);
        Preset.Apply(*View);
        // Applying a preset stores its Id, not its label.
        EXPECT_EQ(View->View, Expected.Id);
        EXPECT_EQ(View->VisibleLayers.GetMask(), Expected.Layers) << Expected.Id;
        // Every other property is back at its default, whatever the view was before.
        for (const FPropertyValue& Default : ViewStateDefaults())
        {
            // Checked above already; its default of "overview" would be wrong for the other
            // presets.
            if (FString(Default.Name) == TEXT("View")) continue;
            // Stays null when the preset does not name the property, and the default is expected
            // then.
            const FPropertyValue* Override = nullptr;
            for (const FPropertyValue& Value : Expected.Values)
            {
                if (FString(Value.Name) == Default.Name) Override = &Value;
            }
            // For the streaming preset, DemandOpacity is expected at its own 0.7 instead of 0.45,
            // while MarkerSize has no entry and must be back at 1.0 from the scrambled 9.25.
            EXPECT_TRUE(HasValue(*View, Override ? *Override : Default)) << "preset " << Expected.Id;
        }
    }
}

TEST_F(FWorldDebugPreferencesTest, ResettingLeavesThePreferencesOwnPropertiesAlone)
{
    URZ_WorldDebugPreferences& P = Preferences();
    // Changes the view state only; the preferences' own properties are given values other than
    // their defaults one by one below.
    Scramble(P);
    P.CaptureInterval = 2.5;
    P.ObservationLimit = 2048;
    P.InspectorWidth = 333.0;
    P.LegendWidth = 222.0;
    P.StatsWidth = 444.0;
    P.CustomLayers = {EL::PCG};
    P.ResetToDefaults();
    for (const FPropertyValue& Default : ViewStateDefaults()) EXPECT_TRUE(HasValue(P, Default));
    EXPECT_EQ(P.VisibleLayers.GetMask(), RZWorldDebug::AllLayersMask);
    EXPECT_EQ(P.CaptureInterval, 2.5);
    EXPECT_EQ(P.ObservationLimit, 2048);
    EXPECT_EQ(P.InspectorWidth, 333.0);
    EXPECT_EQ(P.LegendWidth, 222.0);
    EXPECT_EQ(P.StatsWidth, 444.0);
    // The custom layers belong to the preferences, so a reset keeps them even though the visible
    // layers are all switched on again.
    EXPECT_EQ(P.CustomLayers.Num(), 1);
    // Whoever resets has to call NotifyChanged itself if the result is to be saved.
    EXPECT_FALSE(P.bSaveDirty) << "a reset notifies nobody";
}

TEST(WorldDebugViewPresets, LookupsByNameByCurrentViewAndForTheGlyph)
{
    // One name given to three lookups. An empty string in the last three columns means that no
    // preset is found.
    struct FCase
    {
        const TCHAR* Name;
        const TCHAR* ByName;       // FindWorldDebugViewPreset / MatchesName
        const TCHAR* CurrentLabel; // first preset MatchesCurrentViewPreset accepts ("" none: "Customized")
        const TCHAR* GlyphPreset;  // FindCurrentViewPreset (Ids only)
    };
    // "PCG" finds its preset through the Id in any case, so all three lookups agree. "PCG
    // generation" is a label: it is found by name and as the current view, but not by the glyph's
    // lookup. Names are not trimmed, so " pcg" finds nothing.
    const FCase Cases[] = {
        {TEXT("pcg"), TEXT("pcg"), TEXT("PCG generation"), TEXT("pcg")},
        {TEXT("PCG"), TEXT("pcg"), TEXT("PCG generation"), TEXT("pcg")},
        {TEXT("PCG generation"), TEXT("pcg"), TEXT("PCG generation"), TEXT("")},
        {TEXT("micro-BIOMES"), TEXT("biomes"), TEXT("Micro-biomes"), TEXT("")},
        {TEXT("Caves, Streams & Paths"), TEXT("streams"), TEXT("Caves, Streams & Paths"), TEXT("")},
        {TEXT("custom"), TEXT(""), TEXT(""), TEXT("")},
        {TEXT(""), TEXT(""), TEXT(""), TEXT("")},
        {TEXT(" pcg"), TEXT(""), TEXT(""), TEXT("")},
    };
    URZ_WorldDebugViewState* View = NewObject<URZ_WorldDebugViewState>();
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugViewPreset* ByName = FindWorldDebugViewPreset(Case.Name);
        // A null result becomes an empty string, so that the column can be compared in one step
        // and a missing preset is never dereferenced.
        EXPECT_EQ(ByName ? ByName->Id.ToString() : FString(), Case.ByName) << "'" << Case.Name << "'";

        // Only the name is written, so the two lookups below are decided by it and not by the
        // view's layers or values.
        View->View = Case.Name;
        FString Current;
        for (const FRZ_WorldDebugViewPreset& Preset : GetWorldDebugViewPresetRegistry().GetSorted())
        {
            if (MatchesCurrentViewPreset(*View, Preset))
            {
                Current = Preset.Label;
                // Stops at the first match in menu order, so a second preset accepting the same
                // name would not change the result.
                break;
            }
        }
        EXPECT_EQ(Current, Case.CurrentLabel) << "'" << Case.Name << "'";
        const FRZ_WorldDebugViewPreset* Glyph = FindCurrentViewPreset(*View);
        EXPECT_EQ(Glyph ? Glyph->Id.ToString() : FString(), Case.GlyphPreset) << "'" << Case.Name << "'";
    }
}

TEST_F(FWorldDebugPreferencesTest, ApplyingByNameResetsAppliesAndNotifiesOrDoesNothing)
{
    URZ_WorldDebugPreferences& P = Preferences();
    // A start whose values differ from those of the next preset: bShowEmptyCells is true and
    // DemandOpacity is 0.7. The tweaks after it add a changed number and an extra layer.
    ApplyWorldDebugViewPreset(P, TEXT("streaming"));
    P.MarkerSize = 4.0;
    P.VisibleLayers.Add(EL::PCG);
    const uint64 Before = P.Revision;

    // The name is a label in odd case; the view must still end up with the Id "biomes".
    ApplyWorldDebugViewPreset(P, TEXT("MICRO-biomes"));
    EXPECT_EQ(P.View, TEXT("biomes"));
    // Neither the streaming layers nor the PCG layer added by hand may remain: the layers are
    // replaced, not merged.
    EXPECT_EQ(P.VisibleLayers.GetMask(), MaskOf({EL::Biomes, EL::Locations}));
    EXPECT_EQ(P.MarkerSize, 1.0);
    EXPECT_FALSE(P.bShowEmptyCells) << "the streaming preset's values do not survive";
    // The biomes preset does not set DemandOpacity, so the 0.7 of streaming goes back to the
    // default.
    EXPECT_EQ(P.DemandOpacity, 0.45);
    // Reset and apply together make one notification, so a listener never counts the state in
    // between.
    EXPECT_EQ(P.Revision, Before + 1);
    EXPECT_TRUE(P.IsSavePending());

    // Choosing the active preset again restores its values.
    P.AreaOpacity = 0.9;
    ApplyWorldDebugViewPreset(P, TEXT("biomes"));
    // Back to the preset's own 0.18, not to the general default of 0.13.
    EXPECT_EQ(P.AreaOpacity, 0.18);

    // The calls above left a save waiting. Without dropping it, the last check could not tell
    // whether the unknown name had scheduled one.
    DropPendingSave();
    const uint64 Unchanged = P.Revision;
    ApplyWorldDebugViewPreset(P, TEXT("no such view"));
    EXPECT_EQ(P.View, TEXT("biomes"));
    EXPECT_EQ(P.Revision, Unchanged);
    EXPECT_FALSE(P.IsSavePending() || P.bSaveDirty);
}

TEST_F(FWorldDebugPreferencesTest, TheSavedViewIsRestoredAtTheStart)
{
    // A saved state, and the view, layers and number of notifications the start must make of it.
    struct FCase
    {
        const TCHAR* Saved;
        // The layers stored in the settings; they matter only when the view ends up as "custom".
        TSet<EL> CustomLayers;
        const TCHAR* View;
        uint32 Layers;
        // Notifications the start makes.
        int32 Notifications;
        // The saved construction detail version: below 1 the start migrates it first (one more notification).
        int32 Version = 1;
    };
    // A view found by Id is applied with one notification, and "Population" ends up spelled as the
    // Id. An old name takes two. A name that leads to no preset becomes "custom" and shows the
    // saved layers; if none were saved, the mask is 0 and nothing is visible.
    const FCase Cases[] = {
        {TEXT("pcg"), {}, TEXT("pcg"), MaskOf({EL::PCG}), 1},
        {TEXT("Population"), {}, TEXT("population"), MaskOf({EL::Population, EL::PopulationSources, EL::Clients}), 1},
        // Old names of the streams view.
        {TEXT("CAVES"), {}, TEXT("streams"), MaskOf({EL::Caves, EL::Streams, EL::Paths, EL::Clients}), 2},
        {TEXT("streams & paths"), {}, TEXT("streams"), MaskOf({EL::Caves, EL::Streams, EL::Paths, EL::Clients}), 2},
        // The streams preset's own Id (in any case) is no old name: applied once, not migrated first.
        {TEXT("Streams"), {}, TEXT("streams"), MaskOf({EL::Caves, EL::Streams, EL::Paths, EL::Clients}), 1},
        {TEXT("streams"), {}, TEXT("streams"), MaskOf({EL::Caves, EL::Streams, EL::Paths, EL::Clients}), 1},
        {TEXT("Characters + camps"), {}, TEXT("characters"), MaskOf({EL::Identities, EL::Population, EL::Spawnpoints, EL::Campsites}), 2},
        {TEXT("custom"), {EL::PCG, EL::Clients}, TEXT("custom"), MaskOf({EL::PCG, EL::Clients}), 1},
        {TEXT("custom"), {}, TEXT("custom"), 0, 1},
        {TEXT("retired view"), {EL::Foliage}, TEXT("custom"), MaskOf({EL::Foliage}), 1},
        // The migration's notification comes while the view names no preset: the saved custom layers survive it.
        {TEXT("retired view"), {EL::Foliage, EL::Caves}, TEXT("custom"), MaskOf({EL::Foliage, EL::Caves}), 2, 0},
        {TEXT("custom"), {EL::PCG}, TEXT("custom"), MaskOf({EL::PCG}), 2, 0},
    };
    URZ_WorldDebugPreferences& P = Preferences();
    for (const FCase& Case : Cases)
    {
        // Has to come first: the reset also sets View back to "overview" and would undo the saved
        // name. It does not touch the version or the custom layers, so each case sets both.
        P.ResetToDefaults();
        P.ConstructionDetailVersion = Case.Version;
        P.View = Case.Saved;
        P.CustomLayers = Case.CustomLayers;
        P.bCampMarkersAtAllZooms = false;
        const uint64 Before = P.Revision;
        RestoreWorldDebugSavedView(P);
        EXPECT_EQ(P.View, Case.View) << Case.Saved;
        EXPECT_EQ(P.VisibleLayers.GetMask(), Case.Layers) << Case.Saved;
        // Restoring a preset empties the custom layers, so 0 is expected there; a custom view must
        // still hold the layers it shows.
        EXPECT_EQ(FRZ_WorldDebugLayerSet::FromSet(P.CustomLayers).GetMask(), FString(Case.View) == TEXT("custom") ? Case.Layers : 0u) << Case.Saved;
        EXPECT_EQ(P.Revision - Before, static_cast<uint64>(Case.Notifications)) << Case.Saved;
        // Of the presets, only "characters" turns this on, so it shows that the preset's values
        // were applied and not just its name and layers.
        EXPECT_EQ(P.bCampMarkersAtAllZooms, FString(Case.View) == TEXT("characters")) << Case.Saved;
    }
}

TEST_F(FWorldDebugPreferencesTest, TheConstructionDetailIsBroughtUpToDateOnce)
{
    // The saved version and value of ConstructionDotMetersPerPixel, and the value expected after
    // the start.
    struct FCase
    {
        int32 Version;
        double Saved;
        double Restored;
    };
    // Below version 1, a value of 1.0 is replaced by 0.1, and 1.0 + 5e-9 still counts as 1.0.
    // Others, even one as near as 1.001, are kept. At version 1 the same 1.0 stays, since the
    // migration has been done.
    const FCase Cases[] = {
        {0, 1.0, 0.1},
        {0, 1.0 + 5e-9, 0.1},
        {0, 1.001, 1.001},
        {0, 2.0, 2.0},
        {1, 1.0, 1.0},
    };
    URZ_WorldDebugPreferences& P = Preferences();
    for (const FCase& Case : Cases)
    {
        // A custom view keeps its settings. A preset would reset this property to its default of
        // 0.1 and hide what the migration did.
        P.View = TEXT("custom");
        P.ConstructionDetailVersion = Case.Version;
        P.ConstructionDotMetersPerPixel = Case.Saved;
        const uint64 Before = P.Revision;
        RestoreWorldDebugSavedView(P);
        EXPECT_EQ(P.ConstructionDotMetersPerPixel, Case.Restored) << Case.Version << " " << Case.Saved;
        // Raised even when the value was kept, so the next start does not migrate again.
        EXPECT_EQ(P.ConstructionDetailVersion, 1);
        // One notification is for the restored view. A version of 0 adds one for the migration,
        // also for 1.001 and 2.0, where only the version number changes.
        EXPECT_EQ(P.Revision - Before, Case.Version == 0 ? 2u : 1u);
    }
}
