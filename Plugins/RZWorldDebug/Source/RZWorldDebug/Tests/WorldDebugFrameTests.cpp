// The observation model's rules: selection, facts, admission into a frame under the per-layer limit,
// the budget's ranking and round robin, and the cell indicators (the binary-searched count against a
// plain walk over every candidate).

#include "Capture/RZ_WorldDebugCapture.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Model/RZ_WorldDebugTypes.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// Builds the smallest entry the tests need: a key, a layer and a position with Z = 0. Everything
// else keeps the model's defaults, such as the state Unknown, so a test sets only the fields its
// rule depends on.
FRZ_WorldDebugEntry MakeEntry(const TCHAR* Key, ELayer Layer, double X = 0.0, double Y = 0.0)
{
    FRZ_WorldDebugEntry Entry;
    Entry.Key = Key;
    Entry.Layer = Layer;
    Entry.Position = FVector(X, Y, 0.0);
    return Entry;
}

// Lists the keys in the order of the frame's entries, so comparing the result checks the order as
// well as the choice. A test that cares only for the choice sorts the list first.
TArray<FString> KeysOf(const FRZ_WorldDebugFrame& Frame)
{
    TArray<FString> Keys;
    for (const FRZ_WorldDebugEntry& Entry : Frame.Entries) Keys.Add(Entry.Key);
    return Keys;
}
}

TEST(WorldDebugModel, SelectionIgnoresCaseAndNeverSelectsAnEmptyKey)
{
    FRZ_WorldDebugQuery Query;
    EXPECT_FALSE(Query.IsSelected(TEXT(""))) << "an empty key with an empty SelectedKey";
    Query.SelectedKey = TEXT("player:1");
    // Keys in this list count as selected just like the one in SelectedKey. The two checks below
    // differ from the stored keys in case only.
    Query.SelectedKeys = {TEXT("/Game/Map.Map:Tree")};
    EXPECT_TRUE(Query.IsSelected(TEXT("PLAYER:1")));
    EXPECT_TRUE(Query.IsSelected(TEXT("/game/map.map:tree")));
    EXPECT_FALSE(Query.IsSelected(TEXT("player:2")));
    EXPECT_FALSE(Query.IsSelected(TEXT("")));
}

TEST(WorldDebugModel, IsSelectedEntryPutsThePrimarySelectionBeforeEveryOtherEntry)
{
    FRZ_WorldDebugFrame Frame;
    Frame.Query.SelectedKey = TEXT("Player:1");
    // The second key repeats the primary one. Being in this list does not make an entry primary:
    // "tree" is selected too, yet stays behind the entries that match SelectedKey.
    Frame.Query.SelectedKeys = {TEXT("tree"), TEXT("player:1")};
    Frame.Entries = {MakeEntry(TEXT("tree"), ELayer::Foliage), MakeEntry(TEXT("PLAYER:1"), ELayer::Clients), MakeEntry(TEXT(""), ELayer::PCG),
                     MakeEntry(TEXT("player:1"), ELayer::Clients)};
    // bBefore is the expected answer to whether entry A goes before entry B; both are indices into
    // Frame.Entries.
    struct FCase
    {
        int32 A;
        int32 B;
        bool bBefore;
    };
    const FCase Cases[] = {
        {1, 0, true},   // the primary selection (case ignored) before another selected entry
        {1, 2, true},   // and before an entry with an empty key
        {0, 1, false},  // never the other way round
        {1, 3, false},  // two primary selections keep their order
        {0, 2, false},  // neither is the primary selection
        {1, 7, true},   // an index outside the entries is never the primary selection
        {-1, 0, false},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Frame.IsSelectedEntry(Case.A, Case.B), Case.bBefore) << Case.A << " before " << Case.B;

    // Without a selected key an empty key is the primary selection: two empty texts are equal.
    Frame.Query.SelectedKey.Reset();
    // Unlike IsSelected, which refuses an empty key, this comparison takes the two texts as they
    // are. Entry 2 has the empty key and so goes before "tree".
    EXPECT_TRUE(Frame.IsSelectedEntry(2, 0));
    EXPECT_FALSE(Frame.IsSelectedEntry(0, 2));
}

TEST(WorldDebugModel, AFactFromOneTextSplitsAtTheFirstSeparator)
{
    struct FCase
    {
        const TCHAR* Text;
        const TCHAR* Label;
        const TCHAR* Value;
    };
    // The separator is a colon followed by a space. "A: b: c" is cut at the first one only,
    // "No:space" has none and becomes a value without a label, and a separator right at the start
    // leaves the label empty.
    const FCase Cases[] = {
        {TEXT("Pawn: None"), TEXT("Pawn"), TEXT("None")},
        {TEXT("A: b: c"), TEXT("A"), TEXT("b: c")},
        {TEXT("Controlled locally"), TEXT(""), TEXT("Controlled locally")},
        {TEXT("No:space"), TEXT(""), TEXT("No:space")},
        {TEXT(": leading"), TEXT(""), TEXT("leading")},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugFact Fact(FString(Case.Text));
        EXPECT_EQ(Fact.Label, Case.Label) << Case.Text;
        EXPECT_EQ(Fact.Value, Case.Value) << Case.Text;
        EXPECT_EQ(Fact.Severity, ERZ_WorldDebugSeverity::Normal);
        EXPECT_TRUE(Fact.bShowInInspector);
        EXPECT_FALSE(Fact.bRetainInSummary);
    }
}

TEST(WorldDebugModel, DefaultsAskForEveryLayerAndLimitsAreClamped)
{
    const FRZ_WorldDebugQuery Query;
    // The mask has its 19 lowest bits set, one bit per layer as LayerBit gives it.
    EXPECT_EQ(Query.LayerMask, 0x7FFFFu);
    EXPECT_EQ(Query.ObservationLimit, 16384);
    // Limits are held within 1 to 65536, so zero and negative values still leave room for one
    // observation.
    const std::pair<int32, int32> Limits[] = {{0, 1}, {-5, 1}, {1, 1}, {65536, 65536}, {100000, 65536}};
    for (const auto& [Given, Used] : Limits) EXPECT_EQ(RZWorldDebug::ClampObservationLimit(Given), Used) << Given;

    const FRZ_WorldDebugEntry Entry;
    EXPECT_TRUE(Entry.bHasPosition);
    EXPECT_TRUE(Entry.bDetailsAvailable);
    EXPECT_EQ(Entry.Position, FVector::ZeroVector);
    EXPECT_EQ(Entry.Layer, ELayer::Streaming);
    EXPECT_EQ(Entry.State, ERZ_WorldDebugState::Unknown);
}

TEST(WorldDebugModel, AMovedObservationLeavesANewOneBehind)
{
    FRZ_WorldDebugEntry Source = MakeEntry(TEXT("a"), ELayer::PCG, 5.0, 6.0);
    Source.Facts.Emplace(TEXT("L"), TEXT("V"));
    Source.PCG.PCGIdentity = TEXT("id");
    // Set against its default of true, so that the check below can tell a carried value from a
    // fresh one.
    Source.bHasPosition = false;
    const FRZ_WorldDebugEntry Moved(MoveTemp(Source));
    EXPECT_EQ(Moved.Key, TEXT("a"));
    EXPECT_EQ(Moved.Facts.Num(), 1);
    EXPECT_EQ(Moved.PCG.PCGIdentity, TEXT("id"));
    EXPECT_FALSE(Moved.bHasPosition);
    // Reading the source after the move is intended: its texts and arrays, including those in the
    // PCG part, must be empty as in a new entry.
    EXPECT_TRUE(Source.Key.IsEmpty());
    EXPECT_TRUE(Source.Facts.IsEmpty());
    EXPECT_TRUE(Source.PCG.PCGIdentity.IsEmpty());
}

TEST(WorldDebugAdmission, TheLayerLimitOmitsTheRestUnlessSelectedWhichReplacesTheFirstUnselected)
{
    struct FCase
    {
        const char* Name;
        const TCHAR* Selected;
        TArray<FString> ExpectedKeys;
        bool bThirdKept;
    };
    // With a limit of 2, "a" and "b" fill the layer. An unselected "c" is turned away; a selected
    // one takes the place of "a", the first unselected entry, so the order becomes c, b. The
    // selected key is written as "C" to show that case is ignored.
    const FCase Cases[] = {
        {"unselected third", TEXT(""), {TEXT("a"), TEXT("b")}, false},
        {"selected third", TEXT("C"), {TEXT("c"), TEXT("b")}, true},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Query.ObservationLimit = 2;
        Frame.Query.SelectedKey = Case.Selected;
        EXPECT_TRUE(Frame.AddEntry(MakeEntry(TEXT("a"), ELayer::PCG)));
        EXPECT_TRUE(Frame.AddEntry(MakeEntry(TEXT("b"), ELayer::PCG)));
        EXPECT_EQ(Frame.AddEntry(MakeEntry(TEXT("c"), ELayer::PCG)), Case.bThirdKept) << Case.Name;
        EXPECT_EQ(KeysOf(Frame), Case.ExpectedKeys) << Case.Name;
        // One observation is lost in both cases: "c" when it is turned away, "a" when it is
        // replaced.
        EXPECT_EQ(Frame.Omitted, 1) << Case.Name;
        EXPECT_EQ(Frame.GetLayerOmissions(ELayer::PCG), 1) << Case.Name;
        EXPECT_TRUE(Frame.AddEntry(MakeEntry(TEXT("z"), ELayer::Clients))) << "another layer has its own limit: " << Case.Name;
    }
}

TEST(WorldDebugAdmission, ASelectedObservationPassesTheLayerMaskAndTheGrid)
{
    FRZ_WorldDebugFrame Frame;
    // Only the Clients layer and one grid are wanted, so each entry below fails one of the two
    // filters, passes both, or gets in by selection.
    Frame.Query.LayerMask = RZWorldDebug::LayerBit(ELayer::Clients);
    Frame.Query.Grid = TEXT("MainGrid");
    Frame.Query.SelectedKeys = {TEXT("sel")};
    FRZ_WorldDebugEntry OtherGrid = MakeEntry(TEXT("grid"), ELayer::Clients);
    OtherGrid.Grid = TEXT("OtherGrid");
    FRZ_WorldDebugEntry SameGrid = MakeEntry(TEXT("same"), ELayer::Clients);
    SameGrid.Grid = TEXT("maingrid");
    // Fails both filters, the layer and the grid, and is admitted only because its key matches a
    // selected one regardless of case.
    FRZ_WorldDebugEntry SelectedOff = MakeEntry(TEXT("SEL"), ELayer::PCG);
    SelectedOff.Grid = TEXT("OtherGrid");
    EXPECT_FALSE(Frame.AddEntry(MakeEntry(TEXT("off"), ELayer::PCG)));
    EXPECT_FALSE(Frame.AddEntry(MoveTemp(OtherGrid)));
    EXPECT_TRUE(Frame.AddEntry(MoveTemp(SameGrid)));
    EXPECT_TRUE(Frame.AddEntry(MoveTemp(SelectedOff)));
    EXPECT_EQ(KeysOf(Frame), TArray<FString>({TEXT("same"), TEXT("SEL")}));
    EXPECT_EQ(Frame.Omitted, 0) << "what the query does not want is not an omission";
    // AdmitObservation answers from layer and key alone, before an entry is built. It gives the
    // answer for "sel" even though an entry with that key is already in the frame, so it does not
    // look for duplicates.
    EXPECT_FALSE(Frame.AdmitObservation(ELayer::PCG, TEXT("off")));
    EXPECT_TRUE(Frame.AdmitObservation(ELayer::PCG, TEXT("sel")));
}

TEST(WorldDebugAdmission, DetailsGoToTheObservationWhoseKeyIsTheSelectedKeyAndToAnEmptyKeyWithoutOne)
{
    FRZ_WorldDebugFrame Frame;
    Frame.AddEntry(MakeEntry(TEXT(""), ELayer::Clients));
    Frame.AddEntry(MakeEntry(TEXT("x"), ELayer::Clients));
    ASSERT_EQ(Frame.Entries.Num(), 2);
    // The flag is true in a new entry and AddEntry clears it for keys that do not match. No
    // selected key is set here, so the empty key matches and "x" does not.
    EXPECT_TRUE(Frame.Entries[0].bDetailsAvailable) << "two empty strings are equal";
    EXPECT_FALSE(Frame.Entries[1].bDetailsAvailable);

    FRZ_WorldDebugFrame Selected;
    Selected.Query.SelectedKey = TEXT("X");
    Selected.AddEntry(MakeEntry(TEXT("x"), ELayer::Clients));
    Selected.AddEntry(MakeEntry(TEXT(""), ELayer::Clients));
    EXPECT_TRUE(Selected.Entries[0].bDetailsAvailable);
    EXPECT_FALSE(Selected.Entries[1].bDetailsAvailable);
}

TEST(WorldDebugAdmission, AdmitObservationCountsWhatItTurnsAwayAndASinkTakesEverything)
{
    FRZ_WorldDebugFrame Frame;
    // Zero is clamped to 1, so the layer has one place.
    Frame.Query.ObservationLimit = 0;
    EXPECT_TRUE(Frame.AdmitObservation(ELayer::Population, TEXT("a")));
    Frame.AddEntry(MakeEntry(TEXT("a"), ELayer::Population));
    EXPECT_FALSE(Frame.AdmitObservation(ELayer::Population, TEXT("b"))) << "a limit of 0 keeps one per layer";
    // The refusal itself was counted; no AddEntry for "b" was needed.
    EXPECT_EQ(Frame.GetLayerOmissions(ELayer::Population), 1);

    TArray<FString> Sunk;
    FRZ_WorldDebugFrame Stats;
    // An empty mask wants no layer at all. With a sink set, observations are taken nevertheless.
    Stats.Query.LayerMask = 0;
    // The sink holds Sunk by reference, so Sunk is declared before the frame and outlives it.
    // Entries handed to the sink are not stored in the frame.
    Stats.EntrySink = [&Sunk](FRZ_WorldDebugEntry&& Entry) { Sunk.Add(Entry.Key); };
    EXPECT_TRUE(Stats.AdmitObservation(ELayer::Population, TEXT("s")));
    EXPECT_TRUE(Stats.AddEntry(MakeEntry(TEXT("s"), ELayer::Population)));
    EXPECT_TRUE(Stats.Entries.IsEmpty());
    EXPECT_EQ(Sunk, TArray<FString>({TEXT("s")}));
}

TEST(WorldDebugBudget, FiveAndOneUnderFourKeepTheBestThreeOfTheFirstLayerAndTheOneOfTheSecond)
{
    FRZ_WorldDebugFrame Frame;
    // Distances from the coverage centre (0, 0) rank layer 0: a1 nearest.
    Frame.AddEntry(MakeEntry(TEXT("a5"), ELayer::Streaming, 50.0));
    // The entries arrive out of order of distance, so the order expected below can come only from
    // the ranking.
    Frame.AddEntry(MakeEntry(TEXT("a2"), ELayer::Streaming, 20.0));
    Frame.AddEntry(MakeEntry(TEXT("b1"), ELayer::PCG, 900.0));
    Frame.AddEntry(MakeEntry(TEXT("a4"), ELayer::Streaming, 40.0));
    Frame.AddEntry(MakeEntry(TEXT("a1"), ELayer::Streaming, 10.0));
    Frame.AddEntry(MakeEntry(TEXT("a3"), ELayer::Streaming, 30.0));
    // The rounds take a1 and b1, then a2, then a3, which uses up the four places. PCG has nothing
    // more to give after the first round, and its free turns go to Streaming; a4 and a5 are
    // omitted.
    Frame.ApplyBudget(4);
    EXPECT_EQ(KeysOf(Frame), TArray<FString>({TEXT("a1"), TEXT("a2"), TEXT("a3"), TEXT("b1")})) << "kept in the sorted order";
    EXPECT_EQ(Frame.Omitted, 2);
    EXPECT_EQ(Frame.GetLayerOmissions(ELayer::Streaming), 2);
    EXPECT_EQ(Frame.GetLayerOmissions(ELayer::PCG), 0);
}

TEST(WorldDebugBudget, TheRanksDecideInTheirOrder)
{
    FRZ_WorldDebugFrame Frame;
    // The two selected entries are the farthest of all, at 9999 and 9000, and still have to come
    // first. The two near ones, at a distance of 1, come last: distance decides only after the
    // other ranks.
    Frame.Query.SelectedKey = TEXT("primary");
    Frame.Query.SelectedKeys = {TEXT("other-selected")};
    FRZ_WorldDebugEntry Located = MakeEntry(TEXT("located"), ELayer::Locations, 500.0);
    Located.Location.LocationContext = TEXT("loc");
    FRZ_WorldDebugEntry Client = MakeEntry(TEXT("client"), ELayer::Clients, 600.0);
    FRZ_WorldDebugEntry Ranged = MakeEntry(TEXT("ranged"), ELayer::PCG, 700.0);
    Ranged.Radius = 100.0;
    FRZ_WorldDebugEntry Source = MakeEntry(TEXT("source"), ELayer::PopulationSources, 800.0);
    Source.Population.bPopulationSource = true;
    Frame.AddEntry(MakeEntry(TEXT("near-b"), ELayer::Streaming, 1.0));
    // Stands as far from the center as "near-b", on the other side. It must be the one kept
    // although "near-b" was added first, so the order of arrival does not settle a tie.
    Frame.AddEntry(MakeEntry(TEXT("Near-A"), ELayer::Streaming, -1.0));
    Frame.AddEntry(MoveTemp(Source));
    Frame.AddEntry(MoveTemp(Ranged));
    Frame.AddEntry(MoveTemp(Client));
    Frame.AddEntry(MoveTemp(Located));
    Frame.AddEntry(MakeEntry(TEXT("other-selected"), ELayer::Streaming, 9000.0));
    Frame.AddEntry(MakeEntry(TEXT("primary"), ELayer::Streaming, 9999.0));
    Frame.ApplyBudget(100);
    EXPECT_EQ(Frame.Entries.Num(), 8) << "within the budget nothing changes";
    // Of eight entries one has to go. The two selected take two places, and one round over the
    // five layers takes the other five; "near-b" would need a second round.
    Frame.ApplyBudget(7);
    // Selected first, then one of each layer per round in layer order, kept in the sorted order.
    EXPECT_EQ(KeysOf(Frame), TArray<FString>({TEXT("primary"), TEXT("other-selected"), TEXT("located"), TEXT("client"), TEXT("ranged"),
                                              TEXT("source"), TEXT("Near-A")}));
    EXPECT_EQ(Frame.Omitted, 1);
}

TEST(WorldDebugBudget, NoLayerStarvesAnother)
{
    FRZ_WorldDebugFrame Frame;
    // The index is also the X position, so s0 lies at the center and is the best of its layer.
    for (int32 Index = 0; Index < 10; ++Index) Frame.AddEntry(MakeEntry(*FString::Printf(TEXT("s%d"), Index), ELayer::Streaming, Index));
    Frame.AddEntry(MakeEntry(TEXT("p"), ELayer::Paths, 1.0e5));
    Frame.AddEntry(MakeEntry(TEXT("c"), ELayer::Caves, 1.0e5));
    // Three layers share three places, so each keeps one. By distance alone the places would go to
    // s0, s1 and s2, as the other two lie at 100000.
    Frame.ApplyBudget(3);
    TArray<FString> Keys = KeysOf(Frame);
    Keys.Sort();
    EXPECT_EQ(Keys, TArray<FString>({TEXT("c"), TEXT("p"), TEXT("s0")}));
}

namespace
{
// Builds a square cell in the Streaming layer. Half is half the side: a cell at 0 with 100 spans
// -100 to 100 on X and Y. Its state Present is what slot 0 of its indicators must show.
FRZ_WorldDebugEntry MakeCell(const TCHAR* Key, double X, double Y, double Half)
{
    FRZ_WorldDebugEntry Cell = MakeEntry(Key, ELayer::Streaming, X, Y);
    Cell.bCell = true;
    Cell.State = ERZ_WorldDebugState::Present;
    Cell.Extent = FVector2D(Half, Half);
    return Cell;
}

// Turns a layer into its index in a cell's Indicators, which run parallel to the list of indicator
// layers. Find gives INDEX_NONE for a layer outside that list, so pass only layers that have an
// indicator.
int32 SlotOf(ELayer Layer)
{
    return GetWorldDebugIndicatorLayers().Find(Layer);
}
}

TEST(WorldDebugCellIndicators, EachCountedLayerGetsItsStateFromTheCentresStrictlyInsideTheCell)
{
    struct FCase
    {
        const char* Name;
        TArray<ERZ_WorldDebugState> States;
        bool bOmitted;
        ERZ_WorldDebugState Expected;
    };
    using S = ERZ_WorldDebugState;
    // Generating goes before everything, even an unknown neighbor or an omission. After it, one
    // unknown center makes the result Unknown, and present with absent gives Pending. Absent needs
    // a complete layer: once observations were lost, a missing one may be among them.
    const FCase Cases[] = {
        {"all present", {S::Present, S::Present}, false, S::Present},
        {"all absent", {S::Absent, S::Absent}, false, S::Absent},
        {"all absent, layer lost observations", {S::Absent, S::Absent}, true, S::Unknown},
        {"mixed", {S::Present, S::Absent}, false, S::Pending},
        {"one unknown", {S::Present, S::Unknown}, false, S::Unknown},
        {"generating wins", {S::Unknown, S::Generating}, true, S::Generating},
    };
    for (const FCase& Case : Cases)
    {
        FRZ_WorldDebugFrame Frame;
        // The cell is the selected entry, so AddEntry leaves its details available.
        Frame.Query.SelectedKey = TEXT("cell");
        Frame.AddEntry(MakeCell(TEXT("cell"), 0.0, 0.0, 100.0));
        for (int32 Index = 0; Index < Case.States.Num(); ++Index)
        {
            // The centers lie at X = -50 and -30 with Y = 10, well inside the cell.
            FRZ_WorldDebugEntry Location = MakeEntry(*FString::Printf(TEXT("l%d"), Index), ELayer::Locations, -50.0 + Index * 20.0, 10.0);
            Location.State = Case.States[Index];
            Frame.AddEntry(MoveTemp(Location));
        }
        // On the edge: not counted.
        FRZ_WorldDebugEntry Edge = MakeEntry(TEXT("edge"), ELayer::Locations, 100.0, 0.0);
        Edge.State = S::Generating;
        Frame.AddEntry(MoveTemp(Edge));
        if (Case.bOmitted) Frame.AddOmission(ELayer::Locations);
        // Runs once all entries and omissions are in the frame, because the indicators are worked
        // out from what it holds at that moment.
        FRZ_WorldDebugCapture::BuildCellIndicators(Frame);
        // The cell was added first and nothing reorders the frame here, so it is still entry 0.
        const FRZ_WorldDebugEntry& Cell = Frame.Entries[0];
        ASSERT_EQ(Cell.Indicators.Num(), GetWorldDebugIndicatorLayers().Num()) << Case.Name;
        EXPECT_EQ(Cell.Indicators[0], S::Present) << "slot 0 is the cell's own state: " << Case.Name;
        EXPECT_EQ(Cell.Indicators[SlotOf(ELayer::Locations)], Case.Expected) << Case.Name;
        EXPECT_EQ(Cell.Indicators[SlotOf(ELayer::PCG)], S::Unknown) << "no candidates: " << Case.Name;
        // The fact gives the number of centers and the state's name, so for two present ones it
        // starts with "2 captured centers within cell XY; ".
        const FString Expected =
            FString::Printf(TEXT("%d captured centers within cell XY; %s"), Case.States.Num(), *GetWorldDebugStateName(Case.Expected));
        const FRZ_WorldDebugFact* Fact = Cell.Facts.FindByPredicate([](const FRZ_WorldDebugFact& F) { return F.Label == TEXT("Locations / POIs indicator"); });
        ASSERT_NE(Fact, nullptr) << Case.Name;
        EXPECT_EQ(Fact->Value, Expected) << Case.Name;
        EXPECT_EQ(Cell.Facts.Last().Label, TEXT("Other-system indicators"));
    }
}

TEST(WorldDebugCellIndicators, TheSortedSearchCountsWhatAWalkOverEveryCandidateCounts)
{
    // A fixed seed, so a failure comes back with the same layout on the next run.
    std::mt19937 Random(7);
    std::uniform_real_distribution<double> Coordinate(-1000.0, 1000.0);
    // The walk below has no branch for an Unknown or Generating center, so this range fits only as
    // long as the values 1 to 3 stand for neither.
    std::uniform_int_distribution<int32> State(1, 3);
    FRZ_WorldDebugFrame Frame;
    // No entry may be lost here: an omission would turn an all-absent cell into Unknown, which the
    // walk does not reproduce.
    Frame.Query.ObservationLimit = 65536;
    for (int32 Index = 0; Index < 40; ++Index)
    {
        Frame.AddEntry(MakeCell(*FString::Printf(TEXT("cell%d"), Index), Coordinate(Random), Coordinate(Random), 150.0));
    }
    for (int32 Index = 0; Index < 600; ++Index)
    {
        // Some centres on a grid of 50, so that edges are hit exactly.
        const bool bOnGrid = Index % 3 == 0;
        // Odd indices go to Construction and even ones to PCG, which gives each layer 300 entries,
        // some of them marked as domains below.
        FRZ_WorldDebugEntry Entry = MakeEntry(*FString::Printf(TEXT("c%d"), Index), Index % 2 ? ELayer::Construction : ELayer::PCG,
                                              bOnGrid ? std::round(Coordinate(Random) / 50.0) * 50.0 : Coordinate(Random), Coordinate(Random));
        Entry.State = static_cast<ERZ_WorldDebugState>(State(Random));
        // Marks every seventh entry, in both layers. The walk leaves these out whatever their
        // layer, and the indicators must do the same.
        if (Index % 7 == 0) Entry.PCG.bPCGDomain = true;
        Frame.AddEntry(MoveTemp(Entry));
    }
    FRZ_WorldDebugCapture::BuildCellIndicators(Frame);
    // Recomputes each indicator without sorting: for a cell and a layer it visits all entries and
    // applies the rule directly. With 40 cells, 2 layers and 640 entries that is 51200 visits,
    // still cheap for a test.
    for (const FRZ_WorldDebugEntry& Cell : Frame.Entries)
    {
        if (!Cell.bCell) continue;
        for (const ELayer Layer : {ELayer::PCG, ELayer::Construction})
        {
            int32 Count = 0;
            // Both start as true and are only ever cleared, so they say nothing while no center
            // was found.
            bool bPresent = true, bAbsent = true;
            for (const FRZ_WorldDebugEntry& Other : Frame.Entries)
            {
                if (Other.bCell || Other.Layer != Layer || Other.PCG.bPCGDomain) continue;
                // Strict on all four sides: a center that lies on a border belongs to no cell
                // there, in line with the edge case of the test above.
                if (Other.Position.X > Cell.Position.X - Cell.Extent.X && Other.Position.X < Cell.Position.X + Cell.Extent.X &&
                    Other.Position.Y > Cell.Position.Y - Cell.Extent.Y && Other.Position.Y < Cell.Position.Y + Cell.Extent.Y)
                {
                    ++Count;
                    bPresent &= Other.State == ERZ_WorldDebugState::Present;
                    bAbsent &= Other.State == ERZ_WorldDebugState::Absent;
                }
            }
            // The count comes first because with no centers both flags are still true and the
            // result would wrongly be Present. If neither flag holds, the states differ or none is
            // present or absent, which gives Pending.
            const ERZ_WorldDebugState Expected = Count == 0 ? ERZ_WorldDebugState::Unknown
                                                 : bPresent ? ERZ_WorldDebugState::Present
                                                 : bAbsent  ? ERZ_WorldDebugState::Absent
                                                            : ERZ_WorldDebugState::Pending;
            EXPECT_EQ(Cell.Indicators[SlotOf(Layer)], Expected) << TCHAR_TO_UTF8(*Cell.Key);
        }
    }
}
