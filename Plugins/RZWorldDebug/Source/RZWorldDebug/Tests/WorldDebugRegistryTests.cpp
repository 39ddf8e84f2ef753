// The registries of static registrations: their order and revision, and what the module registers
// in them while the program loads (layers, view presets, inspector adapters, capture hooks).

#include "Capture/RZ_WorldDebugCapture.h"
#include "Layers/RZ_WorldDebugInspector.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Model/RZ_WorldDebugRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The registry here is local, so the expected revisions and lists depend on nothing the module
// registers. Order decides first and the id second: "A" has the order 20 and comes last although
// its id sorts first. At equal order "locations" comes before "Terrain", where a comparison by
// case would put the capital T first. Each optional holds a registration so that the test can end
// it at a chosen moment.
TEST(WorldDebugRegistry, ValuesComeOutByOrderThenIdIgnoringCaseWhateverTheRegistrationOrder)
{
    TRZ_WorldDebugRegistry<FString> Registry;
    // Revisions are compared with this starting value, so the test doesn't depend on the number a
    // new registry begins with.
    const uint64 Start = Registry.GetRevision();
    std::optional<TRZ_WorldDebugRegistration<FString>> Terrain(std::in_place, Registry, FName(TEXT("Terrain")), FString(TEXT("terrain")), 0);
    std::optional<TRZ_WorldDebugRegistration<FString>> Late(std::in_place, Registry, FName(TEXT("A")), FString(TEXT("late")), 20);
    std::optional<TRZ_WorldDebugRegistration<FString>> Locations(std::in_place, Registry, FName(TEXT("locations")), FString(TEXT("locations")), 0);
    EXPECT_EQ(Registry.GetRevision(), Start + 3);
    EXPECT_EQ(Registry.GetSorted(), TArray<FString>({TEXT("locations"), TEXT("terrain"), TEXT("late")}));
    // Addresses are compared because a rebuilt list would have equal contents and pass a
    // comparison by value. The pointer is used for the next line and no further, as the next
    // registration changes the list.
    const FString* Before = Registry.GetSorted().GetData();
    EXPECT_EQ(Registry.GetSorted().GetData(), Before) << "unchanged: the cached list";

    {
        // Order -1 goes before the entries of order 0 even with the id "Z". The block ends this
        // registration, and its destructor takes the value out of the registry.
        TRZ_WorldDebugRegistration<FString> Early(Registry, FName(TEXT("Z")), FString(TEXT("early")), -1);
        EXPECT_EQ(Registry.GetSorted(), TArray<FString>({TEXT("early"), TEXT("locations"), TEXT("terrain"), TEXT("late")}));
    }
    // Three registrations, then one more and its removal: 3 + 1 + 1 = 5. A removal must count as a
    // change too, or a cached list would keep the removed value.
    EXPECT_EQ(Registry.GetRevision(), Start + 5);
    EXPECT_EQ(Registry.GetSorted(), TArray<FString>({TEXT("locations"), TEXT("terrain"), TEXT("late")})) << "after an unregistration";
    // The registrations end in the order they were made, not in reverse, so removal can't rely on
    // a stack order. The registry is declared before them and so outlives them even if the test
    // stops early.
    Terrain.reset();
    Late.reset();
    Locations.reset();
    EXPECT_TRUE(Registry.GetSorted().IsEmpty());
}

// Compares the whole registry with a written table, position by position. A new, moved or removed
// layer has to be matched by a change to the rows and to both counts of 19.
TEST(WorldDebugLayerDefinitions, NineteenLayersInLegendOrderWithTheirIndicatorSlots)
{
    const TArray<FRZ_WorldDebugLayerDefinition>& Definitions = GetWorldDebugLayerDefinitions();
    // The expected values of one definition. In the table bSource is set on rows that also have
    // bIndicator; Streaming and Persistence are indicator layers without being a source.
    struct FRow
    {
        ERZ_WorldDebugLayer Layer;
        const TCHAR* Label;
        bool bIndicator;
        bool bSource;
        bool bStack;
        double Base;
    };
    using L = ERZ_WorldDebugLayer;
    // The position of a row is part of the expectation, since the loop compares by index and not
    // by layer.
    const FRow Rows[] = {
        {L::Streaming, TEXT("Spatial streaming"), true, false, false, 7.0},
        {L::PCG, TEXT("PCG"), true, true, false, 7.0},
        {L::Locations, TEXT("Locations / POIs"), true, true, false, 7.0},
        {L::Construction, TEXT("Construction"), true, true, false, 3.2},
        {L::Foliage, TEXT("Foliage replacement"), false, false, false, 3.2},
        {L::Persistence, TEXT("Disk / memory"), true, false, false, 7.0},
        {L::Replication, TEXT("Client replication"), false, false, false, 7.0},
        {L::Clients, TEXT("Players"), false, false, true, 7.0},
        {L::LocationSources, TEXT("Location ranges"), false, false, true, 7.0},
        {L::SpatialSources, TEXT("Spatial sources"), false, false, true, 7.0},
        {L::PopulationSources, TEXT("Population sources"), false, false, true, 7.0},
        {L::Biomes, TEXT("Micro-biomes"), false, false, false, 7.0},
        {L::Population, TEXT("Population"), false, false, true, 7.0},
        {L::Identities, TEXT("Character identities"), false, false, true, 7.0},
        {L::Spawnpoints, TEXT("Spawnpoints"), false, false, false, 7.0},
        {L::Caves, TEXT("Caves"), false, false, false, 7.0},
        {L::Paths, TEXT("Paths"), false, false, false, 7.0},
        {L::Streams, TEXT("Streams"), false, false, false, 7.0},
        {L::Campsites, TEXT("Campsites"), false, false, false, 7.0},
    };
    // An assertion and not an expectation: the loop reads indexes 0 to 18, and a shorter list
    // would be read past its end.
    ASSERT_EQ(Definitions.Num(), 19);
    for (int32 Index = 0; Index < 19; ++Index)
    {
        const FRZ_WorldDebugLayerDefinition& Definition = Definitions[Index];
        EXPECT_EQ(Definition.Layer, Rows[Index].Layer) << Index;
        EXPECT_EQ(Definition.Label, Rows[Index].Label) << Index;
        EXPECT_EQ(Definition.bIndicatorLayer, Rows[Index].bIndicator) << Index;
        EXPECT_EQ(Definition.bIndicatorSource, Rows[Index].bSource) << Index;
        EXPECT_EQ(Definition.bStackMarkers, Rows[Index].bStack) << Index;
        EXPECT_DOUBLE_EQ(Definition.BaseMarkerSize, Rows[Index].Base) << Index;
        // Players are the exception twice over: they have their own quick-select prompt and are
        // always labelled. The other eighteen layers share one prompt and leave the flag off.
        const bool bClients = Definition.Layer == L::Clients;
        EXPECT_EQ(Definition.QuickSelectPrompt, bClients ? TEXT("Select a player pawn") : TEXT("Select an observation without a world position"));
        EXPECT_EQ(Definition.bAlwaysLabel, bClients);
    }
    // These are the five rows with bIndicator set, in the order of the table.
    EXPECT_EQ(GetWorldDebugIndicatorLayers(), TArray<L>({L::Streaming, L::PCG, L::Locations, L::Construction, L::Persistence}));
    // Count has no definition. The lookup answers with null and the label with an empty text, so a
    // caller of the lookup has to check the pointer.
    EXPECT_EQ(FindWorldDebugLayerDefinition(L::Count), nullptr);
    EXPECT_EQ(GetWorldDebugLayerLabel(L::Count), TEXT(""));
}

// The indicator list is derived from the layer registry and has to follow it in both directions.
// The test works on the module's shared registry, so the added entry must be gone when the test
// ends or other tests would see twenty layers.
TEST(WorldDebugLayerDefinitions, ANewRegistrationRebuildsTheIndicatorList)
{
    const int32 Before = GetWorldDebugIndicatorLayers().Num();
    {
        FRZ_WorldDebugLayerDefinition Extra;
        // Caves is already registered without the indicator flag, so its appearance in the list
        // can come from this entry alone. The registry takes a second definition of the same layer
        // because the ids differ.
        Extra.Layer = ERZ_WorldDebugLayer::Caves;
        Extra.bIndicatorLayer = true;
        // Order 100 puts the entry behind the module's indicator layers, which is why the check
        // below looks at the last element.
        const TRZ_WorldDebugRegistration<FRZ_WorldDebugLayerDefinition> Registration(GetWorldDebugLayerRegistry(), TEXT("Extra"), Extra, 100);
        ASSERT_EQ(GetWorldDebugIndicatorLayers().Num(), Before + 1);
        EXPECT_EQ(GetWorldDebugIndicatorLayers().Last(), ERZ_WorldDebugLayer::Caves);
    }
    EXPECT_EQ(GetWorldDebugIndicatorLayers().Num(), Before);
}

// Applies several presets to one and the same view. A preset that left out a common step would
// keep a value of the one before it, and the later checks would see it.
TEST(WorldDebugViewPresets, TwelvePresetsInMenuOrderAndEachStartsFromTheCommonSteps)
{
    const TArray<FRZ_WorldDebugViewPreset>& Presets = GetWorldDebugViewPresetRegistry().GetSorted();
    TArray<FString> Ids;
    for (const FRZ_WorldDebugViewPreset& Preset : Presets) Ids.Add(Preset.Id.ToString());
    EXPECT_EQ(Ids, TArray<FString>({TEXT("overview"), TEXT("streaming"), TEXT("pcg"), TEXT("locations"), TEXT("streams"), TEXT("construction"),
                                    TEXT("foliage"), TEXT("persistence"), TEXT("replication"), TEXT("biomes"), TEXT("population"), TEXT("characters")}));

    URZ_WorldDebugViewState* View = NewObject<URZ_WorldDebugViewState>();
    const FRZ_WorldDebugViewPreset* Replication = FindWorldDebugViewPreset(TEXT("replication"));
    // Written in capitals on purpose: the lookup by id ignores case.
    const FRZ_WorldDebugViewPreset* Overview = FindWorldDebugViewPreset(TEXT("OVERVIEW"));
    // Both pointers are used below, so a missing preset has to stop the test here.
    ASSERT_TRUE(Replication && Overview);
    Replication->Apply(*View);
    // The mask is compared as a whole, so a third visible layer would fail as well as a missing
    // one.
    EXPECT_EQ(View->VisibleLayers.GetMask(), RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Replication) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Clients));
    EXPECT_FALSE(View->bDemand || View->bRanges || View->bPCGRanges || View->bPopulationRanges || View->bCamera);
    EXPECT_DOUBLE_EQ(View->GridDarkening, 0.55);
    Overview->Apply(*View);
    // The overview has to switch on again what the replication preset switched off: the five
    // flags, the full mask, and a darkening of 0.38 in place of 0.55.
    EXPECT_EQ(View->VisibleLayers.GetMask(), RZWorldDebug::AllLayersMask);
    EXPECT_TRUE(View->bDemand && View->bRanges && View->bPCGRanges && View->bPopulationRanges && View->bCamera);
    EXPECT_DOUBLE_EQ(View->GridDarkening, 0.38);

    // Values the next preset has to undo: the marker size goes from 4.0 back to 1.0 and the
    // darkening from 0.9 to 0.38. The demand flag is still on from the overview and must go off.
    View->MarkerSize = 4.0;
    View->GridDarkening = 0.9;
    FindWorldDebugViewPreset(TEXT("streams"))->Apply(*View);
    EXPECT_DOUBLE_EQ(View->GridDarkening, 0.38);
    EXPECT_DOUBLE_EQ(View->MarkerSize, 1.0);
    EXPECT_FALSE(View->bDemand);

    // A preset is also found by a longer text than its id. Equal pointers mean the same registered
    // entry, not a copy of it.
    EXPECT_EQ(FindWorldDebugViewPreset(TEXT("PCG generation")), FindWorldDebugViewPreset(TEXT("pcg")));
    EXPECT_EQ(FindWorldDebugViewPreset(TEXT("Pcg"))->Id, FName(TEXT("pcg")));
    EXPECT_EQ(FindWorldDebugViewPreset(TEXT("nothing")), nullptr);
    EXPECT_EQ(FindWorldDebugViewPreset(TEXT("characters"))->IconLayer, ERZ_WorldDebugLayer::Identities);
}

// Each adapter is recognised by something it provides, a section number or a bound function, as
// the test compares no ids.
TEST(WorldDebugInspectorAdapters, SevenDomainsAskedInOrder)
{
    const TArray<FRZ_WorldDebugInspectorAdapter>& Adapters = GetWorldDebugInspectorAdapterRegistry().GetSorted();
    // Indexes up to 5 are read below, so the count has to hold first.
    ASSERT_EQ(Adapters.Num(), 7);
    // Locations and Terrain share order 0 and sort by id: Locations (section 0) before Terrain.
    EXPECT_TRUE(Adapters[0].Sections.Contains(0));
    // The cast asks whether a function is bound; nothing is called.
    EXPECT_TRUE(static_cast<bool>(Adapters[2].GetPositionFact)) << "PCG third";
    EXPECT_TRUE(static_cast<bool>(Adapters[3].IsRelated)) << "Streaming fourth";
    EXPECT_TRUE(Adapters[5].Sections.Contains(2)) << "Population sixth";
}

// Checks the hooks as the module registered them. The sorted list decides which hook comes first,
// so a new hook with a lower order in front of this one would fail here.
TEST(WorldDebugCaptureHooks, TheClientsHookRunsFirstInPhaseZeroAndNotForStatistics)
{
    const TArray<FRZ_WorldDebugCaptureHook>& Hooks = GetWorldDebugCaptureHookRegistry().GetSorted();
    ASSERT_FALSE(Hooks.IsEmpty());
    EXPECT_EQ(Hooks[0].Phase, 0);
    EXPECT_FALSE(Hooks[0].bStats);
}

// The three test hooks go into the module's shared registry, so its own hooks can run in the same
// calls, with a null world. They don't write to Ran, and so the comparison sees the test hooks
// alone.
TEST(WorldDebugCaptureHooks, PhasesAndTheStatisticsFilterDecideWhichHooksRun)
{
    TArray<FString> Ran;
    // Builds a hook that records its name when it runs. The lambda keeps a reference to Ran, which
    // is declared before the registrations and therefore outlives them.
    const auto Hook = [&Ran](const TCHAR* Name, uint8 Phase, bool bStats) {
        FRZ_WorldDebugCaptureHook Value;
        Value.Phase = Phase;
        Value.bStats = bStats;
        Value.Capture = [&Ran, Name](UWorld*, const FBox2D&, FRZ_WorldDebugFrame&) { Ran.Add(Name); };
        return Value;
    };
    TRZ_WorldDebugRegistry<FRZ_WorldDebugCaptureHook>& Registry = GetWorldDebugCaptureHookRegistry();
    const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> Late(Registry, TEXT("test.Late"), Hook(TEXT("late"), 1, false), 100);
    // Registered before Plain but with the order 200 against 150, so it runs after it. Late has
    // the lowest order of the three, 100, and still stays out of phase 0.
    const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> Stats(Registry, TEXT("test.Stats"), Hook(TEXT("stats"), 0, true), 200);
    const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> Plain(Registry, TEXT("test.Plain"), Hook(TEXT("plain"), 0, false), 150);
    FRZ_WorldDebugFrame Frame;
    const FBox2D Bounds(FVector2D(0.0, 0.0), FVector2D(1.0, 1.0));
    RunWorldDebugCaptureHooks(nullptr, Bounds, Frame, 0, false);
    EXPECT_EQ(Ran, TArray<FString>({TEXT("plain"), TEXT("stats")}));
    Ran.Reset();
    // With the last argument true, phase 0 leaves out hooks without bStats: "plain" drops out and
    // "stats" remains.
    RunWorldDebugCaptureHooks(nullptr, Bounds, Frame, 0, true);
    EXPECT_EQ(Ran, TArray<FString>({TEXT("stats")}));
    Ran.Reset();
    // The phase must match exactly: phase 1 runs "late" and doesn't repeat the hooks of phase 0.
    RunWorldDebugCaptureHooks(nullptr, Bounds, Frame, 1, false);
    EXPECT_EQ(Ran, TArray<FString>({TEXT("late")}));
}
