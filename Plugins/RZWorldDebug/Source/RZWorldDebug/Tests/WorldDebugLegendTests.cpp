// The legend's content: which sections the visible layers give, the rows built from the frame, which
// observations each row stands for, and the highlight a hovered row publishes to the session.

#include "HAL/IConsoleManager.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Logging/LogCapture.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugLegend.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ELayer = ERZ_WorldDebugLayer;
using ELegendItem = ERZ_WorldDebugLegendItemKind;

// Turns a list of layers into the bit mask that the case tables hold as a plain number. It goes
// through FRZ_WorldDebugLayerSet, so the tests depend on the set's own bit positions and repeat
// none of them.
uint32 Bits(std::initializer_list<ELayer> Layers)
{
    return FRZ_WorldDebugLayerSet(Layers).GetMask();
}

// Sets the legend's hover trace variable for the length of a scope.
class FLegendTraceVariable
{
public:
    // The lookup gives null when no variable of this name is registered. Constructor and
    // destructor then both do nothing, so a test that depends on the setting has to assert
    // Variable itself.
    explicit FLegendTraceVariable(const TCHAR* Value) : Variable(IConsoleManager::Get().FindConsoleVariable(TEXT("tw.WorldDebug.TraceLegendHover")))
    {
        if (!Variable) return;
        // Read before Set: the other way round, Saved would hold the test's own value and the
        // destructor would restore that.
        Saved = Variable->GetString();
        Variable->Set(Value, ECVF_SetByCode);
    }
    ~FLegendTraceVariable()
    {
        // Written with the same ECVF_SetByCode flag as in the constructor, so the restoring write
        // has the priority of the one it undoes.
        if (Variable) Variable->Set(*Saved, ECVF_SetByCode);
    }
    // A copy would write the saved value back a second time, possibly in the middle of another
    // scope that has set the variable since.
    FLegendTraceVariable(const FLegendTraceVariable&) = delete;
    FLegendTraceVariable& operator=(const FLegendTraceVariable&) = delete;
    IConsoleVariable* Variable;
    FString Saved;
};

// Each test gets a new session and view state. Tests fill the session's frame through Add, turn it
// into legend items through Build, and pick items out with the static helpers. Those helpers
// mostly return pointers into the item array, so the array must be kept for as long as the
// pointers are used.
class FWorldDebugLegendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session = NewObject<URZ_WorldDebugSession>();
        // The fixture is no UObject and holds the session by a raw pointer, which garbage
        // collection does not see. Rooting keeps the object alive until TearDown.
        Session->AddToRoot();
        View = NewObject<URZ_WorldDebugViewState>();
        View->AddToRoot();
    }
    void TearDown() override
    {
        View->RemoveFromRoot();
        Session->RemoveFromRoot();
    }
    // Appends an observation to the current frame, with the key doubling as its label. The
    // reference points into the Entries array, so finish with it before the next Add, which may
    // move the array. The session's index does not know the new entry until Build runs.
    FRZ_WorldDebugEntry& Add(ELayer Layer, const TCHAR* Key)
    {
        FRZ_WorldDebugEntry& Entry = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
        Entry.Layer = Layer;
        Entry.Key = Key;
        Entry.Label = Key;
        return Entry;
    }
    TArray<FRZ_WorldDebugLegendItem> Build()
    {
        // Add writes straight into the frame, so the index must be rebuilt before the legend is
        // made and before matches are collected from the session.
        Session->RebuildEntryIndex();
        return BuildWorldDebugLegend(*Session, *View);
    }
    // Keeps the order of the items, which lets one comparison of the joined texts check both
    // content and order.
    static TArray<FString> Texts(const TArray<FRZ_WorldDebugLegendItem>& Items, ELegendItem Kind)
    {
        TArray<FString> Result;
        for (const FRZ_WorldDebugLegendItem& Item : Items)
        {
            if (Item.Kind == Kind) Result.Add(Item.Text);
        }
        return Result;
    }
    // The rows between a section's title and the next title.
    static TArray<const FRZ_WorldDebugLegendItem*> Section(const TArray<FRZ_WorldDebugLegendItem>& Items, const FString& Title)
    {
        // These pointers go into Items. A temporary array passed in lives only to the end of the
        // full expression, so keep the result of Build in a variable when the rows are needed
        // later.
        TArray<const FRZ_WorldDebugLegendItem*> Rows;
        bool bIn = false;
        for (const FRZ_WorldDebugLegendItem& Item : Items)
        {
            if (Item.Kind == ELegendItem::SectionHeader)
            {
                // A header opens the section when its text is the title and closes it otherwise,
                // so the next title ends the collection. A title that does not occur gives an
                // empty list, the same as a section without rows.
                bIn = Item.Text == Title;
                continue;
            }
            // Label rows, info rows and notes inside the section are passed over; only rows of
            // kind Row are collected.
            if (bIn && Item.Kind == ELegendItem::Row) Rows.Add(&Item);
        }
        return Rows;
    }
    static TArray<FString> Labels(const TArray<const FRZ_WorldDebugLegendItem*>& Rows)
    {
        TArray<FString> Result;
        for (const FRZ_WorldDebugLegendItem* Row : Rows) Result.Add(Row->Text);
        return Result;
    }
    // Searches all sections and returns the first row with this label, or null. The pointer is
    // good only while Items is neither changed nor destroyed.
    const FRZ_WorldDebugLegendItem* FindRow(const TArray<FRZ_WorldDebugLegendItem>& Items, const FString& Label) const
    {
        for (const FRZ_WorldDebugLegendItem& Item : Items)
        {
            // The case is compared explicitly, so a row that differs only in capitals is not taken
            // for the one asked for.
            if (Item.Kind == ELegendItem::Row && Item.Text.Equals(Label, ESearchCase::CaseSensitive)) return &Item;
        }
        return nullptr;
    }
    // Makes one std::string of the list, so a failed comparison prints both lists whole and the
    // comparison heeds case. An empty list gives an empty string.
    static std::string Joined(const TArray<FString>& Texts) { return std::string(*FString::Join(Texts, TEXT("|"))); }

    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugViewState* View = nullptr;
};
}

// The frame stays empty throughout this test, so the titles follow from the mask and the bounds
// flag alone; a section's header does not wait for observations.
TEST_F(FWorldDebugLegendTest, VisibleLayersChooseTheSectionsInTheirFixedOrder)
{
    // The three titles that come with any mask in the table. Layer sections go before them and the
    // gloom boundary after them.
    const FString Always = TEXT("Value styles|Visible systems|Reading the map");
    const struct
    {
        uint32 Layers;
        bool bWorldBounds;
        FString Titles;
    } Cases[] = {
        {0, false, Always},
        {0, true, Always + TEXT("|Gloom boundary")},
        {Bits({ELayer::Streaming}), false, TEXT("Observed residency|") + Always},
        {Bits({ELayer::SpatialSources}), false, TEXT("Spatial sources|") + Always},
        {Bits({ELayer::Locations}), false, TEXT("Locations|") + Always},
        {Bits({ELayer::LocationSources}), false, TEXT("Locations|") + Always},
        {Bits({ELayer::PCG}), false, TEXT("PCG source ranges|PCG generation scope|PCG graph colors|") + Always},
        {Bits({ELayer::PopulationSources}), false, TEXT("Population sources|Population types|") + Always},
        {Bits({ELayer::Population}), false, TEXT("Population types|") + Always},
        {Bits({ELayer::Replication}), false, TEXT("Client replication|") + Always},
        {Bits({ELayer::Biomes}), false, TEXT("Micro-biome types|") + Always},
        {Bits({ELayer::Caves}), false, TEXT("Caves, streams and paths|") + Always},
        {Bits({ELayer::Streams}), false, TEXT("Caves, streams and paths|") + Always},
        {Bits({ELayer::Paths}), false, TEXT("Caves, streams and paths|") + Always},
        {Bits({ELayer::Clients, ELayer::Foliage, ELayer::Campsites}), false, Always},
        {RZWorldDebug::AllLayersMask, true,
         TEXT("Observed residency|Spatial sources|Locations|PCG source ranges|PCG generation scope|PCG graph colors|Population sources|"
              "Population types|Client replication|Micro-biome types|Caves, streams and paths|") +
             Always + TEXT("|Gloom boundary")},
    };
    // Both inputs are written for each case, so nothing carries over from the one before.
    // PopulationSources, for example, gives two titles and Population only the second of them,
    // while Locations and LocationSources share a single section.
    for (const auto& Case : Cases)
    {
        View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Case.Layers);
        View->bWorldBounds = Case.bWorldBounds;
        EXPECT_EQ(Joined(Texts(Build(), ELegendItem::SectionHeader)), std::string(*Case.Titles)) << "layers " << Case.Layers;
    }
}

TEST_F(FWorldDebugLegendTest, WithEveryLayerHiddenOnlyTheNotesAndFixedSectionsRemain)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(0);
    View->bWorldBounds = false;
    // An observation on a hidden layer: were the mask ignored, it would show up as a row and break
    // the count of zero below.
    Add(ELayer::PCG, TEXT("pcg")).PCG.PCGIdentity = TEXT("graph");
    const TArray<FRZ_WorldDebugLegendItem> Items = Build();
    const TArray<FString> Notes = Texts(Items, ELegendItem::Note);
    // The next check copies five notes straight from the array's memory, so a shorter list has to
    // stop the test here.
    ASSERT_GE(Notes.Num(), 5);
    EXPECT_EQ(Joined(TArray<FString>(Notes.GetData(), 5)),
              TEXT("Hover a symbol row to highlight matching objects.|Small cells: culled|Camp details: zoom in|Distant actors: dots|XY / m / +Y down"));
    EXPECT_EQ(Notes.Num(), 6) << Joined(Notes); // and "Icons: close zoom" of "Reading the map"
    // The header "Visible systems" is still in the legend, as the title test shows, but with no
    // visible layer it has no rows under it.
    EXPECT_TRUE(Section(Items, TEXT("Visible systems")).IsEmpty());
    // Rows of kind Row are the ones that stand for observations and can be hovered; the fixed
    // texts below are label rows and info rows instead.
    EXPECT_EQ(Texts(Items, ELegendItem::Row).Num(), 0);
    EXPECT_EQ(Joined(Texts(Items, ELegendItem::LabelRow)),
              TEXT("Missing / unavailable|Zero / off / default|Measurement / count|Object / asset|Active / enabled|Warning / pending|Error / invalid"));
    EXPECT_EQ(Texts(Items, ELegendItem::InfoRow).Num(), 6);
    // The value styles show the colours of the value tones.
    const FLinearColor Styles[] = {{0.38f, 0.43f, 0.49f, 1.0f}, {0.48f, 0.57f, 0.64f, 1.0f}, {0.28f, 0.84f, 1.0f, 1.0f}, {0.69f, 0.61f, 0.85f, 1.0f},
                                   {0.36f, 0.82f, 0.61f, 1.0f}, {1.0f, 0.66f, 0.16f, 1.0f},  {1.0f, 0.32f, 0.38f, 1.0f}};
    // Counts label rows only, so it runs in step with Styles whatever other items lie between
    // them.
    int32 Style = 0;
    for (const FRZ_WorldDebugLegendItem& Item : Items)
    {
        if (Item.Kind != ELegendItem::LabelRow) continue;
        // The text comparison above is an EXPECT and lets the test go on. Without this assertion
        // an eighth label row would read past the end of Styles.
        ASSERT_LT(Style, 7);
        EXPECT_EQ(Item.TextColor, Styles[Style]) << *Item.Text;
        ++Style;
    }
}

TEST_F(FWorldDebugLegendTest, VisibleSystemsFollowTheDefinitionsWithTheirDescriptions)
{
    // The layers are listed here in an arbitrary order. A mask keeps no order, so the rows can
    // only take theirs from the definitions.
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Bits({ELayer::Paths, ELayer::Streaming, ELayer::Replication}));
    const TArray<FRZ_WorldDebugLegendItem> Items = Build();
    const TArray<const FRZ_WorldDebugLegendItem*> Rows = Section(Items, TEXT("Visible systems"));
    TArray<FString> Expected;
    // Builds the expected labels by walking the definitions in their own order and keeping the
    // visible ones.
    for (const FRZ_WorldDebugLayerDefinition& Definition : GetWorldDebugLayerDefinitions())
    {
        if (View->IsLayerVisible(Definition.Layer)) Expected.Add(Definition.Label);
    }
    // Guards the comparison itself: a layer without a definition would be missing from both lists,
    // and they would still agree.
    ASSERT_EQ(Expected.Num(), 3);
    ASSERT_EQ(Joined(Labels(Rows)), Joined(Expected));
    for (const FRZ_WorldDebugLegendItem* Row : Rows)
    {
        // GlyphLayer is optional and its value is read on the next line. It also leads back to the
        // definition, so each row is checked against its own layer and not by its position.
        ASSERT_TRUE(Row->GlyphLayer.IsSet());
        const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Row->GlyphLayer.GetValue());
        ASSERT_NE(Definition, nullptr);
        EXPECT_EQ(Row->Tooltip, Definition->Description);
        EXPECT_EQ(Row->GlyphKind, 2);
        EXPECT_EQ(Row->RowPadding, 3.0f);
        EXPECT_EQ(Row->GlyphColor, Definition->Color);
    }
}

TEST_F(FWorldDebugLegendTest, LocationDistanceRowsAreDistinctAscendingAndSkipAlwaysLoadedLocations)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Bits({ELayer::Locations}));
    // With no observations the section still has its three fixed rows. The distance rows are later
    // slotted in between "Same type" and "Always loaded".
    EXPECT_EQ(Joined(Labels(Section(Build(), TEXT("Locations")))), TEXT("Same type|Always loaded|Loaded / outside sources"));

    const struct
    {
        ELayer Layer;
        int32 Distance;
        bool bHasDistance;
        bool bAlwaysLoaded;
    } Entries[] = {
        {ELayer::Locations, 25000, true, false},      {ELayer::LocationSources, 5000, true, false}, {ELayer::Locations, 25000, true, false},
        {ELayer::Locations, 90000, true, true},       {ELayer::Locations, 70000, false, false},     {ELayer::Campsites, 60000, true, false},
        {ELayer::LocationSources, 100049, true, false},
    };
    // Numbers the keys e0 to e6 in table order, so the expected matches can name the table's
    // lines.
    int32 Index = 0;
    for (const auto& Spec : Entries)
    {
        // The entry goes straight into the frame, and its distance, its distance flag and its
        // always-loaded flag are then set separately. A distance value alone must not be enough
        // for a row.
        FRZ_WorldDebugEntry& Entry = Add(Spec.Layer, *FString::Printf("e%d", Index++));
        Entry.Location.LocationDistance = Spec.Distance;
        Entry.Location.bHasDistance = Spec.bHasDistance;
        Entry.Location.bLocationAlwaysLoaded = Spec.bAlwaysLoaded;
    }
    const TArray<FRZ_WorldDebugLegendItem> Items = Build();
    // Distances are in centimetres: 5000, 25000 and 100049 give 50 m, 250 m and 1000 m. The second
    // 25000 adds no row, 90000 belongs to an always loaded location, 70000 has no distance flag
    // and 60000 lies on the campsites layer. LocationSources entries count although only Locations
    // is visible.
    EXPECT_EQ(Joined(Labels(Section(Items, TEXT("Locations")))),
              TEXT("Same type|50 m / XY threshold|250 m / XY threshold|1000 m / XY threshold|Always loaded|Loaded / outside sources"));
    const FRZ_WorldDebugLegendItem* Row = FindRow(Items, TEXT("250 m / XY threshold"));
    ASSERT_NE(Row, nullptr);
    // Both observations at 25000 stand behind the one row, in frame order.
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *Row)), TEXT("e0|e2"));
    EXPECT_EQ(Row->GlyphColor, GetWorldDebugDistanceThresholdColor().CopyWithNewOpacity(0.45f));
    EXPECT_EQ(Row->GlyphKind, 7);
}

TEST_F(FWorldDebugLegendTest, SetsBuiltFromTheFrameAreDistinctWithoutRegardToCaseAndSorted)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Bits({ELayer::PCG, ELayer::Population, ELayer::Biomes}));
    FRZ_WorldDebugEntry& Forest = Add(ELayer::PCG, TEXT("pcg:forest"));
    // Only PCG observations with a position get a graph row, so the flag is set here and on the
    // others that are meant to count.
    Forest.bHasPosition = true;
    Forest.PCG.PCGIdentity = TEXT("Forest");
    Forest.PCG.PCGProfile = TEXT("ForestProfile");
    Forest.PCG.PCGScope = ERZ_WorldDebugPCGScope::GlobalGrid;
    FRZ_WorldDebugEntry& ForestCell = Add(ELayer::PCG, TEXT("pcg:forest-cell"));
    ForestCell.bHasPosition = true;
    // The same identity in other capitals must join the row of "Forest" and not make a second one.
    ForestCell.PCG.PCGIdentity = TEXT("FOREST");
    // This profile must not appear in the legend: the shared row carries "ForestProfile", from the
    // observation added first.
    ForestCell.PCG.PCGProfile = TEXT("Other");
    FRZ_WorldDebugEntry& Bush = Add(ELayer::PCG, TEXT("pcg:bush"));
    Bush.bHasPosition = true;
    Bush.PCG.PCGIdentity = TEXT("bush");
    Bush.PCG.PCGProfile = TEXT("BushProfile");
    Bush.PCG.PCGScope = ERZ_WorldDebugPCGScope::LocalComponent;
    FRZ_WorldDebugEntry& Unplaced = Add(ELayer::PCG, TEXT("pcg:unplaced"));
    // Without a position the graph gets no row. The identity "Aaa" would sort to the front, so an
    // entry let through by mistake shows at once.
    Unplaced.bHasPosition = false;
    Unplaced.PCG.PCGIdentity = TEXT("Aaa");
    FRZ_WorldDebugEntry& Partition = Add(ELayer::PCG, TEXT("pcg:partition"));
    Partition.bHasPosition = true;
    Partition.PCG.PCGIdentity = TEXT("Abc");
    // An observation that has only partition bounds is left out as well, even though it has a
    // position.
    Partition.PCG.bPCGPartitionBoundsOnly = true;
    Add(ELayer::Population, TEXT("troll")).Population.PopulationType = TEXT("Character.Troll");
    // Differs from the first troll in case only, so the two share a row and both are among its
    // matches.
    Add(ELayer::Population, TEXT("troll2")).Population.PopulationType = TEXT("character.troll");
    Add(ELayer::Population, TEXT("elk")).Population.PopulationType = TEXT("Character.Elk");
    Add(ELayer::Biomes, TEXT("b1")).Label = TEXT("moss");
    Add(ELayer::Biomes, TEXT("b2")).Label = TEXT("Heath");
    Add(ELayer::Biomes, TEXT("b3")).Label = TEXT("MOSS");
    // A label on another layer that would sort before "Heath" if the biome rows did not check the
    // layer.
    Add(ELayer::Locations, TEXT("not-a-biome")).Label = TEXT("Aardvark");

    const TArray<FRZ_WorldDebugLegendItem> Items = Build();
    const TArray<const FRZ_WorldDebugLegendItem*> Graphs = Section(Items, TEXT("PCG graph colors"));
    // Five PCG observations come down to two rows. This is an ASSERT because both rows are indexed
    // below.
    ASSERT_EQ(Joined(Labels(Graphs)), TEXT("BushProfile|ForestProfile"));
    // The glyph follows the scope: the local component's row has kind 10 and the global grid's row
    // kind 9.
    EXPECT_EQ(Graphs[0]->GlyphKind, 10);
    EXPECT_EQ(Graphs[1]->GlyphKind, 9);
    EXPECT_EQ(Graphs[1]->GlyphColor, GetWorldDebugPCGIdentityColor(TEXT("Forest")));
    // Matching ignores case as the building of the rows does, so the entry with "FOREST" is found
    // although it gave the row neither its label nor its scope.
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *Graphs[1])), TEXT("pcg:forest|pcg:forest-cell"));

    const TArray<const FRZ_WorldDebugLegendItem*> Types = Section(Items, TEXT("Population types"));
    ASSERT_EQ(Joined(Labels(Types)), TEXT("Character.Elk|Character.Troll"));
    EXPECT_EQ(Types[1]->GlyphKind, 1);
    EXPECT_EQ(Types[1]->GlyphText, TEXT("Character.Troll"));
    EXPECT_EQ(Types[1]->GlyphColor, GetWorldDebugPopulationTypeColor(TEXT("Character.Troll")));
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *Types[1])), TEXT("troll|troll2"));

    const TArray<const FRZ_WorldDebugLegendItem*> Biomes = Section(Items, TEXT("Micro-biome types"));
    // "moss" and "MOSS" share a row, which keeps the spelling of the one added first.
    ASSERT_EQ(Joined(Labels(Biomes)), TEXT("Heath|moss"));
    // The second colour is optional and its value is read on the next line. The first glyph colour
    // is the layer's own, checked below, and the second one tells the biomes apart.
    ASSERT_TRUE(Biomes[1]->GlyphSecondColor.IsSet());
    EXPECT_EQ(Biomes[1]->GlyphSecondColor.GetValue(), GetWorldDebugNameColor(TEXT("moss")));
    EXPECT_EQ(Biomes[1]->TextColor, GetWorldDebugNameColor(TEXT("moss")));
    EXPECT_EQ(Biomes[1]->GlyphColor, FindWorldDebugLayerDefinition(ELayer::Biomes)->Color);
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *Biomes[1])), TEXT("b1|b3"));
}

TEST_F(FWorldDebugLegendTest, NetKindRowsFollowTheEnumerationAndOnlyKindsPresent)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Bits({ELayer::Replication}));
    const ERZ_WorldDebugNetKind Kinds[] = {ERZ_WorldDebugNetKind::Vehicle, ERZ_WorldDebugNetKind::Vehicle, ERZ_WorldDebugNetKind::Player,
                                           ERZ_WorldDebugNetKind::Vehicle, ERZ_WorldDebugNetKind::Other};
    // Makes the keys net:0 to net:4, by which the expected matches below name the three vehicles.
    int32 Index = 0;
    for (const ERZ_WorldDebugNetKind Kind : Kinds)
    {
        FRZ_WorldDebugEntry& Entry = Add(ELayer::Replication, *FString::Printf("net:%d", Index++));
        // The last observation is of kind Other and is no net actor; it must not bring a row of
        // its own.
        Entry.Replication.bNetActor = Kind != ERZ_WorldDebugNetKind::Other;
        Entry.Replication.NetKind = Kind;
    }
    const TArray<FRZ_WorldDebugLegendItem> Items = Build();
    const TArray<const FRZ_WorldDebugLegendItem*> Rows = Section(Items, TEXT("Client replication"));
    // Player comes before Vehicle although a vehicle was added first, so the order is not that of
    // the frame. The four channel rows follow without any observation behind them.
    TArray<FString> Expected = {GetWorldDebugNetKindLabel(ERZ_WorldDebugNetKind::Player), GetWorldDebugNetKindLabel(ERZ_WorldDebugNetKind::Vehicle),
                                TEXT("Ring: open channel"), TEXT("Pause: dormant"), TEXT("Check: client reported"), TEXT("?: presence unknown")};
    // An ASSERT, since the row at index 1 is read next and has to be the vehicle's.
    ASSERT_EQ(Joined(Labels(Rows)), Joined(Expected));
    ASSERT_TRUE(Rows[1]->GlyphNetKind.IsSet());
    EXPECT_EQ(Rows[1]->GlyphNetKind.GetValue(), ERZ_WorldDebugNetKind::Vehicle);
    EXPECT_EQ(Rows[1]->GlyphColor, GetWorldDebugNetKindColor(ERZ_WorldDebugNetKind::Vehicle));
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *Rows[1])), TEXT("net:0|net:1|net:3"));
}

// Every symbol row of a frame that holds one observation for each of the rows' tests.
TEST_F(FWorldDebugLegendTest, EachRowStandsForTheObservationsItsTestAccepts)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(RZWorldDebug::AllLayersMask);
    // The keys carry the state's numeric value. As the table below expects, Present gives cell:3,
    // Pending cell:2, Absent cell:1 and Unknown cell:0, and they stand in the frame in this order.
    for (const ERZ_WorldDebugState State : {ERZ_WorldDebugState::Present, ERZ_WorldDebugState::Pending, ERZ_WorldDebugState::Absent, ERZ_WorldDebugState::Unknown})
    {
        FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, *FString::Printf("cell:%d", static_cast<int32>(State)));
        Cell.bCell = true;
        Cell.State = State;
    }
    // In the same state as cell:3 but without bCell, so it must stay out of "Loaded elements".
    Add(ELayer::Streaming, TEXT("not-a-cell")).State = ERZ_WorldDebugState::Present;
    // The indices rely on the cells being the first entries added. Entry 0 is cell:3 and is
    // demanded by its flag, entry 1 is cell:2 and is demanded by a requester; "Any source demand"
    // has to accept both ways.
    Session->CurrentFrame.Entries[0].bDemanded = true;
    Session->CurrentFrame.Entries[1].Requesters = {TEXT("source:a")};
    FRZ_WorldDebugEntry& Running = Add(ELayer::SpatialSources, TEXT("source:running"));
    Running.Spatial.bNativeSource = true;
    Running.bActive = true;
    FRZ_WorldDebugEntry& Paused = Add(ELayer::SpatialSources, TEXT("source:paused"));
    Paused.Spatial.bNativeSource = true;
    // The targets were observed and there are none, which is empty demand. The running source
    // leaves this flag unset, so its missing targets do not count as empty.
    Paused.Spatial.bTargetsObserved = true;
    FRZ_WorldDebugEntry& Always = Add(ELayer::Locations, TEXT("loc:always"));
    Always.Location.bLocationAlwaysLoaded = true;
    FRZ_WorldDebugEntry& Outside = Add(ELayer::Locations, TEXT("loc:outside"));
    Outside.Location.bHasDistance = true;
    // 1000 cm, the "10 m" row. The next location has the same distance, so the two share that row.
    Outside.Location.LocationDistance = 1000;
    Outside.State = ERZ_WorldDebugState::Present;
    FRZ_WorldDebugEntry& InRange = Add(ELayer::Locations, TEXT("loc:inrange"));
    InRange.Location.bHasDistance = true;
    InRange.Location.LocationDistance = 1000;
    // With sources in range this location is left out of "Loaded / outside sources" but keeps its
    // place in the distance row.
    InRange.Location.LocationSourcesInRange = 2;
    InRange.State = ERZ_WorldDebugState::Present;
    FRZ_WorldDebugEntry& Ring = Add(ELayer::PCG, TEXT("pcg:ring"));
    Ring.Radius = 100.0;
    FRZ_WorldDebugEntry& Cleanup = Add(ELayer::PCG, TEXT("pcg:cleanup"));
    Cleanup.Radius = 100.0;
    // The outer radius alone decides the cleanup row: pcg:ring has only Radius and appears under
    // generation distance, while this entry appears under both.
    Cleanup.OuterRadius = 200.0;
    Add(ELayer::PCG, TEXT("pcg:global")).PCG.PCGScope = ERZ_WorldDebugPCGScope::GlobalGrid;
    Add(ELayer::PCG, TEXT("pcg:local")).PCG.PCGScope = ERZ_WorldDebugPCGScope::LocalComponent;
    FRZ_WorldDebugEntry& Unresolved = Add(ELayer::PCG, TEXT("pcg:unresolved"));
    Unresolved.PCG.PCGScope = ERZ_WorldDebugPCGScope::GlobalGrid;
    // The flag takes precedence over the scope: the entry moves from "Global PCG grid" to
    // "Unresolved original" and is not listed twice.
    Unresolved.PCG.bPCGPartitionBoundsOnly = true;
    FRZ_WorldDebugEntry& Requests = Add(ELayer::PopulationSources, TEXT("pop:requests"));
    Requests.Population.bPopulationSource = true;
    Requests.Population.PopulationRequests = 3;
    Add(ELayer::PopulationSources, TEXT("pop:none")).Population.bPopulationSource = true;
    FRZ_WorldDebugEntry& Pending = Add(ELayer::PopulationSources, TEXT("pop:pending"));
    Pending.Population.bPopulationSource = true;
    Pending.Population.PopulationRequests = 2;
    // The pending state outweighs the two requests, so this source is found under "Budget pending"
    // and not under "Requests issued".
    Pending.State = ERZ_WorldDebugState::Pending;

    // Each line pairs a row's label with the keys it must match, in frame order. An empty text
    // means that the row exists but matches nothing, as "Same type" does without a selection.
    const struct
    {
        const TCHAR* Label;
        const TCHAR* Keys;
    } Cases[] = {
        {TEXT("Loaded elements"), TEXT("cell:3")},
        {TEXT("Partially loaded"), TEXT("cell:2")},
        {TEXT("No elements loaded"), TEXT("cell:1")},
        {TEXT("Not observed"), TEXT("cell:0")},
        {TEXT("Any source demand"), TEXT("cell:3|cell:2")},
        {TEXT("Timer running"), TEXT("source:running")},
        {TEXT("Timer paused"), TEXT("source:paused")},
        {TEXT("Empty demand"), TEXT("source:paused")},
        {TEXT("Same type"), TEXT("")},
        {TEXT("10 m / XY threshold"), TEXT("loc:outside|loc:inrange")},
        {TEXT("Always loaded"), TEXT("loc:always")},
        {TEXT("Loaded / outside sources"), TEXT("loc:outside")},
        {TEXT("Generation distance"), TEXT("pcg:ring|pcg:cleanup")},
        {TEXT("Cleanup distance"), TEXT("pcg:cleanup")},
        {TEXT("Global PCG grid"), TEXT("pcg:global")},
        {TEXT("Local PCG component"), TEXT("pcg:local")},
        {TEXT("Unresolved original"), TEXT("pcg:unresolved")},
        {TEXT("Spawn: XY circle"), TEXT("pop:requests|pop:none|pop:pending")},
        {TEXT("Retain: box"), TEXT("pop:requests|pop:none|pop:pending")},
        {TEXT("Requests issued"), TEXT("pop:requests")},
        {TEXT("No new requests"), TEXT("pop:none")},
        {TEXT("Budget pending"), TEXT("pop:pending")},
    };
    const TArray<FRZ_WorldDebugLegendItem> Items = Build();
    for (const auto& Case : Cases)
    {
        const FRZ_WorldDebugLegendItem* Row = FindRow(Items, Case.Label);
        // Stops at the first label that is not in the legend, since the row is dereferenced next.
        ASSERT_NE(Row, nullptr) << Case.Label;
        EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *Row)), Case.Keys) << Case.Label;
    }
}

TEST_F(FWorldDebugLegendTest, TheSelectionsFocusNamesTheDemandRowAndTheLocationTypes)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Bits({ELayer::SpatialSources, ELayer::Locations}));
    FRZ_WorldDebugEntry& Player = Add(ELayer::Clients, TEXT("player:1"));
    Player.Label = TEXT("Brambleweed");
    FRZ_WorldDebugEntry& Requested = Add(ELayer::Streaming, TEXT("cell:a"));
    Requested.bCell = true;
    // Written in capitals to show that a requester is compared with the selected key without
    // regard to case.
    Requested.Requesters = {TEXT("PLAYER:1")};
    FRZ_WorldDebugEntry& Other = Add(ELayer::Streaming, TEXT("cell:b"));
    Other.bCell = true;
    Other.Requesters = {TEXT("player:2")};
    FRZ_WorldDebugEntry& Camp = Add(ELayer::Locations, TEXT("loc:camp"));
    Camp.Location.LocationType = TEXT("Camp");
    Add(ELayer::Locations, TEXT("loc:camp2")).Location.LocationType = TEXT("CAMP");
    Add(ELayer::Locations, TEXT("loc:ruin")).Location.LocationType = TEXT("Ruin");
    Add(ELayer::Locations, TEXT("loc:ruin2")).Location.LocationType = TEXT("Ruin");
    Add(ELayer::Locations, TEXT("loc:tower")).Location.LocationType = TEXT("Tower");
    Session->SelectedKey = TEXT("player:1");
    // Three things feed the focus. The player names the demand row, loc:camp gives the type Camp
    // and loc:ruin the type Ruin, while "gone" is not in the frame and adds nothing. "Same type"
    // then finds loc:camp, loc:camp2 and loc:ruin2; loc:ruin drops out because it is itself a
    // selected key.
    Session->SelectedKeys = {TEXT("player:1"), TEXT("loc:ruin"), TEXT("gone")};
    Session->SelectedLocation = TEXT("loc:camp");

    TArray<FRZ_WorldDebugLegendItem> Items = Build();
    const FRZ_WorldDebugLegendItem* Demand = FindRow(Items, TEXT("Focused demand"));
    ASSERT_NE(Demand, nullptr);
    // The focused row replaces the general one; the two are not shown together.
    EXPECT_EQ(FindRow(Items, TEXT("Any source demand")), nullptr);
    EXPECT_EQ(Demand->GlyphColor, GetWorldDebugKeyColor(TEXT("player:1")));
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *Demand)), TEXT("cell:a"));
    const TArray<FString> LabelRows = Texts(Items, ELegendItem::LabelRow);
    ASSERT_FALSE(LabelRows.IsEmpty());
    // The focus puts its label before the value styles, so it is the first label row of the
    // legend.
    EXPECT_EQ(LabelRows[0], TEXT("Brambleweed"));
    // The location focus and the selection give the types; the selected keys themselves are left out.
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *FindRow(Items, TEXT("Same type")))), TEXT("loc:camp|loc:camp2|loc:ruin2"));

    // A focus that is not in the frame adds no label and no type; the selected entry stands in.
    Session->SelectedLocation = TEXT("loc:gone");
    // The selected entry is now a location and no player, which brings the general demand row
    // back.
    Session->SelectedKey = TEXT("loc:tower");
    Session->SelectedKeys = {TEXT("loc:tower")};
    // Assigning a new array ends the life of the old items, so Demand must not be read from here
    // on.
    Items = Build();
    EXPECT_NE(FindRow(Items, TEXT("Any source demand")), nullptr);
    EXPECT_EQ(Texts(Items, ELegendItem::LabelRow)[0], TEXT("Missing / unavailable"));
    // loc:tower is the only one of its type and is selected itself, so nothing is left to match.
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *FindRow(Items, TEXT("Same type")))), TEXT(""));
}

TEST_F(FWorldDebugLegendTest, ChannelRowsCompareTheSelectedPlayersConnection)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Bits({ELayer::Replication}));
    const struct
    {
        const TCHAR* Key;
        const TCHAR* Client;
        const TCHAR* State;
    } Actors[] = {
        {TEXT("net:open"), TEXT("player:4"), TEXT("open ACKNOWLEDGED")}, {TEXT("net:dormant"), TEXT("PLAYER:4"), TEXT("Dormant")},
        {TEXT("net:host"), TEXT("player:4"), TEXT("Local authority")},   {TEXT("net:none"), TEXT("player:4"), TEXT("No channel")},
        {TEXT("net:other"), TEXT("player:5"), TEXT("Open acknowledged")},
    };
    for (const auto& Actor : Actors)
    {
        FRZ_WorldDebugEntry& Entry = Add(ELayer::Replication, Actor.Key);
        Entry.Replication.bNetActor = true;
        // The table mixes the case of both player and state, so the matches below hold only if the
        // two are compared without regard to case.
        Entry.Replication.NetClient = Actor.Client;
        Entry.Replication.NetConnectionState = Actor.State;
    }
    // Without a selected player no channel row matches.
    TArray<FRZ_WorldDebugLegendItem> Items = Build();
    for (const TCHAR* Label : {TEXT("Ring: open channel"), TEXT("Pause: dormant"), TEXT("Check: client reported"), TEXT("?: presence unknown")})
    {
        EXPECT_TRUE(CollectWorldDebugLegendMatches(*Session, *FindRow(Items, Label)).IsEmpty()) << Label;
    }
    // From here on channel states are read from the point of view of player:4. The legend is built
    // again so that its rows belong to this selection.
    Session->SelectedNetClient = TEXT("player:4");
    Items = Build();
    // net:other is open too, but on the connection of player:5, so it does not count as open for
    // the selected player.
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *FindRow(Items, TEXT("Ring: open channel")))), TEXT("net:open"));
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *FindRow(Items, TEXT("Pause: dormant")))), TEXT("net:dormant"));
    // net:none has no channel and net:other belongs to another player, so the presence of both is
    // unknown. net:host, with local authority, is not among them.
    EXPECT_EQ(Joined(CollectWorldDebugLegendMatches(*Session, *FindRow(Items, TEXT("?: presence unknown")))), TEXT("net:none|net:other"));
}

TEST_F(FWorldDebugLegendTest, HighlightColoursDependOnTheirTextsAsTheMapsDo)
{
    // Keys that differ only in case name the same thing elsewhere in the session, so they must get
    // the same colour.
    EXPECT_EQ(GetWorldDebugKeyColor(TEXT("Player:1")), GetWorldDebugKeyColor(TEXT("PLAYER:1")));
    EXPECT_EQ(GetWorldDebugKeyColor(TEXT("player:1")), MakeWorldDebugHashColor(WorldDebugCaseInsensitiveHash(TEXT("player:1")), 145, 255));
    EXPECT_EQ(GetWorldDebugNameColor(TEXT("moss")), MakeWorldDebugHashColor(WorldDebugTextCrc32(TEXT("moss")), 180, 230));
    // The checksum of the identity fixes the hue side of the colour, so the cases vary the
    // saturation alone.
    const uint32 Crc = WorldDebugTextCrc32(TEXT("Forest"));
    const struct
    {
        double Saturation;
        uint8 Byte;
    } Cases[] = {{-1.0, 0}, {0.0, 0}, {0.5, 128}, {0.75, 191}, {1.0, 255}, {3.0, 255}};
    for (const auto& Case : Cases)
    {
        // The saturation is limited to 0 to 1 and then rounded to a byte: 0.5 gives 127.5 and so
        // 128, 0.75 gives 191.25 and so 191, and 3.0 ends at 255.
        EXPECT_EQ(MakeWorldDebugPCGIdentityColor(TEXT("Forest"), Case.Saturation), MakeWorldDebugHashColor(Crc, Case.Byte, 215)) << Case.Saturation;
    }
}

TEST_F(FWorldDebugLegendTest, AHoveredRowPublishesItsMatchesAndLeavingItUnsetsTheHighlightOnce)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Bits({ELayer::Locations, ELayer::Streaming}));
    FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, TEXT("Cell:A"));
    Cell.bCell = true;
    Cell.State = ERZ_WorldDebugState::Present;
    const TArray<FRZ_WorldDebugLegendItem> Items = Build();
    const FRZ_WorldDebugLegendItem* Loaded = FindRow(Items, TEXT("Loaded elements"));
    const FRZ_WorldDebugLegendItem* SameType = FindRow(Items, TEXT("Same type"));
    ASSERT_NE(Loaded, nullptr);
    ASSERT_NE(SameType, nullptr);

    // One draw: Hovered tells which row the pointer rests on (none: -1).
    const auto Draw = [&](const FRZ_WorldDebugLegendItem* Hovered)
    {
        // A new context for each draw: a highlight lasts only if some row sets it again, and that
        // is how leaving the rows clears it.
        FRZ_WorldDebugLegendHoverContext Context;
        Context.Session = Session;
        for (const FRZ_WorldDebugLegendItem& Item : Items)
        {
            // The hovered row is known by its address in Items, so Hovered must point into this
            // same array and not to a copy.
            if (Item.Kind == ELegendItem::Row) UpdateWorldDebugLegendHighlight(Context, Item, &Item == Hovered);
        }
        // Published once, after all rows have been seen. Only then is it certain whether any row
        // was hovered, and the session can compare the result with the last one.
        PublishWorldDebugLegendHighlight(*Session, Context.Highlight);
    };
    const uint64 Start = Session->LegendRevision;
    Draw(nullptr);
    EXPECT_FALSE(Session->LegendHighlight.has_value());
    // No highlight before and none now is no change, so the revision stays. Whatever follows the
    // revision need not redraw.
    EXPECT_EQ(Session->LegendRevision, Start);

    Draw(Loaded);
    ASSERT_TRUE(Session->LegendHighlight.has_value());
    EXPECT_TRUE(Session->IsLegendHighlighted(Cell));
    EXPECT_EQ(Session->LegendRevision, Start + 1);
    Draw(Loaded);
    Draw(Loaded);
    // Resting on the same row publishes equal matches in each draw, and only the first of them
    // raises the revision.
    EXPECT_EQ(Session->LegendRevision, Start + 1);

    // Nothing selected: "Same type" matches nothing and still publishes an (empty) highlight.
    Draw(SameType);
    ASSERT_TRUE(Session->LegendHighlight.has_value());
    // An empty highlight differs from an unset one: the optional has a value, so a row is hovered,
    // yet no observation is highlighted.
    EXPECT_EQ(Session->LegendHighlight->Num(), 0);
    EXPECT_FALSE(Session->IsLegendHighlighted(Cell));
    EXPECT_EQ(Session->LegendRevision, Start + 2);

    Draw(nullptr);
    EXPECT_FALSE(Session->LegendHighlight.has_value());
    // Going from a highlight to none is one change; the second draw without a hover below adds
    // nothing.
    EXPECT_EQ(Session->LegendRevision, Start + 3);
    Draw(nullptr);
    EXPECT_EQ(Session->LegendRevision, Start + 3);

    EXPECT_EQ(GetWorldDebugLegendRowTint(true), FLinearColor(0.28f, 0.84f, 1.0f, 0.1f));
    EXPECT_EQ(GetWorldDebugLegendRowTint(false), FLinearColor(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(FWorldDebugLegendTest, HoverTracingIsDueAtMostOnceASecondWhileSwitchedOn)
{
    // Holds the time of the last trace and is empty while there has been none. The caller owns it
    // and hands it to each call.
    std::optional<double> Last;
    {
        // The inner scope restores the variable before On saves it, so the two do not hold each
        // other's values.
        FLegendTraceVariable Off(TEXT("0"));
        EXPECT_FALSE(TakeWorldDebugLegendTrace(10.0, Last));
        // While switched off, the call must leave the time unset, or the first step below would
        // depend on it.
        EXPECT_FALSE(Last.has_value());
    }
    FLegendTraceVariable On(TEXT("3"));
    // If the variable were missing, the "off" checks above could pass for that reason alone. This
    // proves that it exists.
    ASSERT_NE(On.Variable, nullptr);
    const struct
    {
        double Now;
        bool bDue;
    } Steps[] = {{10.0, true}, {10.5, false}, {10.99, false}, {11.0, true}, {11.2, false}, {15.0, true}};
    // A trace is due with no earlier one or at least 1 second after it, so 11.0 is just due after
    // 10.0. A refused call must not move Last: had 10.99 been stored, 11.0 would be only 0.01
    // seconds later and refused.
    for (const auto& Step : Steps) EXPECT_EQ(TakeWorldDebugLegendTrace(Step.Now, Last), Step.bDue) << Step.Now;
    EXPECT_EQ(Last, std::optional<double>(15.0));
}

TEST_F(FWorldDebugLegendTest, TheTraceLineNamesTheFirstMatchTheCountAndTheLeaf)
{
    View->VisibleLayers = FRZ_WorldDebugLayerSet::FromMask(Bits({ELayer::Streaming}));
    for (const TCHAR* Key : {TEXT("cell:a"), TEXT("cell:b")})
    {
        FRZ_WorldDebugEntry& Cell = Add(ELayer::Streaming, Key);
        Cell.bCell = true;
        Cell.State = ERZ_WorldDebugState::Absent;
        // The label differs from the key, so the expected text shows that the line prints the
        // label.
        Cell.Label = FString(TEXT("Label of ")) + Key;
    }
    const TArray<FRZ_WorldDebugLegendItem> Items = Build();
    // Created before the calls whose messages it has to catch.
    FLogCapture Capture;
    // Both cells are absent, so the row has two matches and the first in the frame gives the name.
    TraceWorldDebugLegendRow(*Session, *FindRow(Items, TEXT("No elements loaded")), TEXT("Border_3"), true, false);
    // The opposite in each respect: no match leaves the name empty, the two hover flags are
    // swapped, and an empty leaf is written as "No hit path".
    TraceWorldDebugLegendRow(*Session, *FindRow(Items, TEXT("Loaded elements")), TEXT(""), false, true);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(FName(TEXT("LogRZWorldDebugLegend")));
    ASSERT_EQ(Messages.Num(), 2);
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Log);
    EXPECT_TRUE(Messages[0].Message.Contains(TEXT("Row under cursor: first=Label of cell:a matches=2 pathHover=1 widgetHover=0 leaf=Border_3")))
        << *Messages[0].Message;
    EXPECT_TRUE(Messages[1].Message.Contains(TEXT("Row under cursor: first= matches=0 pathHover=0 widgetHover=1 leaf=No hit path"))) << *Messages[1].Message;
}
