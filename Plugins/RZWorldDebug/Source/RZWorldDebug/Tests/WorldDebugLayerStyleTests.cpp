// What the layer definitions make of observations: marker styles, shape options, pick order, the
// state and geometry texts, and the colours of players, net kinds and states.

#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"

#include <gtest/gtest.h>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// Sets only the layer and the key; the other fields keep their defaults, so each test states just
// what its case depends on. Tests in which the key decides a colour or an order pass their own
// key.
FRZ_WorldDebugEntry MakeEntry(ELayer Layer, const TCHAR* Key = TEXT("k"))
{
    FRZ_WorldDebugEntry Entry;
    Entry.Layer = Layer;
    Entry.Key = Key;
    return Entry;
}

FRZ_WorldDebugMarkerStyle StyleOf(const FRZ_WorldDebugEntry& Entry)
{
    // The definition is looked up from the entry's own layer, so a test need not name the layer
    // twice. A gtest ASSERT cannot be used in a function that returns a value: a missing
    // definition is recorded as a failure and a default style is returned instead of following the
    // null pointer.
    const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry.Layer);
    EXPECT_NE(Definition, nullptr);
    return Definition ? GetWorldDebugMarkerStyle(*Definition, Entry) : FRZ_WorldDebugMarkerStyle();
}

bool SameColor(const FLinearColor& A, const FLinearColor& B)
{
    // The tolerance absorbs float rounding yet still separates neighbouring 8-bit colours, whose
    // step is 1/255, about 0.0039. Alpha counts too, so a dimmed colour differs from its full one.
    return FMath::Abs(A.R - B.R) < 1e-4f && FMath::Abs(A.G - B.G) < 1e-4f && FMath::Abs(A.B - B.B) < 1e-4f && FMath::Abs(A.A - B.A) < 1e-4f;
}
}

TEST(WorldDebugLayerStyles, PlayersTakeTheirColourFromTheirParentElseTheirKeyIgnoringCase)
{
    FRZ_WorldDebugEntry A = MakeEntry(ELayer::Clients, TEXT("player:3"));
    FRZ_WorldDebugEntry B = MakeEntry(ELayer::Clients, TEXT("PLAYER:3"));
    FRZ_WorldDebugEntry C = MakeEntry(ELayer::Clients, TEXT("player:4"));
    EXPECT_TRUE(SameColor(StyleOf(A).Fill, StyleOf(B).Fill));
    // Rebuilding the colour from the lower-case key pins the hash and the two bounds passed with
    // it, not only that A and B agree.
    EXPECT_TRUE(SameColor(StyleOf(A).Fill, MakeWorldDebugHashColor(WorldDebugCaseInsensitiveHash(TEXT("player:3")), 145, 255)));
    // C keeps the key player:4, so matching A afterwards shows that a parent wins over the entry's
    // own key.
    C.Parent = TEXT("player:3");
    EXPECT_TRUE(SameColor(StyleOf(C).Fill, StyleOf(A).Fill)) << "two observations of one parent share a colour";
    // The same rule holds across layers: a source whose parent is a player gets that player's
    // colour, whatever its own key is.
    FRZ_WorldDebugEntry Source = MakeEntry(ELayer::SpatialSources, TEXT("source"));
    Source.Parent = TEXT("player:3");
    EXPECT_TRUE(SameColor(StyleOf(Source).Fill, StyleOf(A).Fill));
    EXPECT_TRUE(StyleOf(Source).bMarkerOverArea);
}

TEST(WorldDebugLayerStyles, TheHashesAreTheEnginesTextHashAndTheStandardCrc)
{
    // CRC-32 of "A" fed as the four bytes 41 00 00 00.
    EXPECT_EQ(WorldDebugTextCrc32(TEXT("A")), 0x02ECE044u) << "zlib.crc32(b\"A\\0\\0\\0\")";
    // With no bytes to feed, the inversions at the start and the end of CRC-32 cancel out and
    // leave 0.
    EXPECT_EQ(WorldDebugTextCrc32(TEXT("")), 0u);
    EXPECT_EQ(WorldDebugCaseInsensitiveHash(TEXT("")), 0u);
    // Together with the next check this keeps the two hashes apart: one folds letter case, the
    // other does not. Player colours rely on the folding one.
    EXPECT_EQ(WorldDebugCaseInsensitiveHash(TEXT("abc")), WorldDebugCaseInsensitiveHash(TEXT("ABC")));
    EXPECT_NE(WorldDebugTextCrc32(TEXT("abc")), WorldDebugTextCrc32(TEXT("ABC"))) << "the CRC keeps letter case";
}

TEST(WorldDebugLayerStyles, TableOfLayerStyles)
{
    struct FCase
    {
        const char* Name;
        // Held by value: the table copies each entry, so an entry must be complete before Cases is
        // built.
        FRZ_WorldDebugEntry Entry;
        uint8 Shape;
        double Scale;
        bool bStackable;
    };
    FRZ_WorldDebugEntry Lilvaett = MakeEntry(ELayer::Population);
    // Written in lower case here, while the troll types below are capitalised. Each of them
    // expects its own scale, so both spellings have to be recognised.
    Lilvaett.Population.PopulationType = TEXT("character.vaettir.lilvaett");
    FRZ_WorldDebugEntry Moss = MakeEntry(ELayer::Population);
    Moss.Population.PopulationType = TEXT("Character.Troll.Moss");
    // A source rather than a creature: the type sets the scale on the PopulationSources layer as
    // well.
    FRZ_WorldDebugEntry Hasl = MakeEntry(ELayer::PopulationSources);
    Hasl.Population.PopulationType = TEXT("Character.Troll.Hasl");
    FRZ_WorldDebugEntry Hare = MakeEntry(ELayer::Population);
    Hare.Population.PopulationType = TEXT("Character.Wildlife.Hare");
    FRZ_WorldDebugEntry BudgetCell = MakeEntry(ELayer::Population);
    BudgetCell.Population.bPopulationCell = true;
    FRZ_WorldDebugEntry Source = MakeEntry(ELayer::PCG);
    // The radius is the only thing set here, and it is what makes a PCG entry count as a source.
    Source.Radius = 500.0;
    FRZ_WorldDebugEntry Global = MakeEntry(ELayer::PCG);
    Global.PCG.PCGScope = ERZ_WorldDebugPCGScope::GlobalGrid;
    FRZ_WorldDebugEntry Piece = MakeEntry(ELayer::Replication);
    Piece.Replication.NetKind = ERZ_WorldDebugNetKind::Construction;
    FRZ_WorldDebugEntry Pawn = MakeEntry(ELayer::Replication);
    Pawn.Replication.NetKind = ERZ_WorldDebugNetKind::Character;
    FRZ_WorldDebugEntry Live = MakeEntry(ELayer::Identities);
    Live.bActive = true;
    // Differs from Live only in having no position. Being active is therefore not enough for the
    // 1.25 scale and the emphasis; the identity must also be placed.
    FRZ_WorldDebugEntry Unplaced = MakeEntry(ELayer::Identities);
    Unplaced.bActive = true;
    Unplaced.bHasPosition = false;
    FRZ_WorldDebugEntry Cell = MakeEntry(ELayer::Streaming);
    Cell.bCell = true;
    // Cells, PCG entries and construction pieces expect bStackable false; creatures, their
    // sources, pawns and identities expect it true. The two replication rows differ only in net
    // kind, so that flag depends on the kind and not on the layer alone.
    const FCase Cases[] = {
        {"lilvaett", Lilvaett, 1, 0.75, true},
        {"moss troll", Moss, 1, 1.65, true},
        {"hasl troll source", Hasl, 1, 1.35, true},
        {"other type", Hare, 1, 1.0, true},
        {"budget cell", BudgetCell, 3, 1.0, false},
        {"PCG source", Source, 13, 1.0, false},
        {"global PCG grid", Global, 9, 1.0, false},
        {"construction piece", Piece, 0, 1.0, false},
        {"replicated pawn", Pawn, 0, 1.0, true},
        {"active identity", Live, 2, 1.25, true},
        {"identity without position", Unplaced, 2, 1.0, true},
        {"streaming cell", Cell, 3, 1.0, false},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugMarkerStyle Style = StyleOf(Case.Entry);
        // The case name is streamed into each check because all rows share these lines; without it
        // a failure would not tell which row broke.
        EXPECT_EQ(Style.Shape, Case.Shape) << Case.Name;
        EXPECT_DOUBLE_EQ(Style.Scale, Case.Scale) << Case.Name;
        EXPECT_EQ(Style.bStackable, Case.bStackable) << Case.Name;
    }
    EXPECT_TRUE(StyleOf(Live).bEmphasized);
    EXPECT_FALSE(StyleOf(Unplaced).bEmphasized);
    EXPECT_TRUE(SameColor(StyleOf(Source).StateColor, FLinearColor(0.65f, 0.39f, 0.68f, 1.0f)));
}

TEST(WorldDebugLayerStyles, AnAbsentAlwaysLoadedLocationIsTheDimmedPurple)
{
    FRZ_WorldDebugEntry Location = MakeEntry(ELayer::Locations);
    Location.Location.bLocationAlwaysLoaded = true;
    EXPECT_TRUE(SameColor(StyleOf(Location).Fill, FLinearColor(0.72f, 0.38f, 0.85f, 1.0f)));
    // Only the state changes, so any difference in the fill comes from the location being absent.
    Location.State = ERZ_WorldDebugState::Absent;
    FRZ_WorldDebugMarkerStyle Dimmed;
    Dimmed.Fill = Dimmed.Outline = FLinearColor(0.72f, 0.38f, 0.85f, 1.0f);
    // The expected colour goes through the shared dimming function instead of being written out,
    // so the layer has to dim in the same way.
    DimWorldDebugColor(Dimmed);
    EXPECT_TRUE(SameColor(StyleOf(Location).Fill, Dimmed.Fill));
    // The comparison above would also hold if dimming did nothing on either side; the fixed alpha
    // of 0.7 rules that out.
    EXPECT_NEAR(StyleOf(Location).Fill.A, 0.7f, 1e-5f);
}

TEST(WorldDebugLayerStyles, NetKindsBeyondEffectTakeEffectsColourAndLabel)
{
    // Count and the cast values below lie outside the named kinds and states. Each lookup has to
    // return a fallback for them rather than read past a table.
    EXPECT_TRUE(SameColor(GetWorldDebugNetKindColor(ERZ_WorldDebugNetKind::Count), GetWorldDebugNetKindColor(ERZ_WorldDebugNetKind::Effect)));
    EXPECT_EQ(GetWorldDebugNetKindLabel(static_cast<ERZ_WorldDebugNetKind>(200)), TEXT("Effects / audio"));
    EXPECT_EQ(GetWorldDebugNetKindLabel(ERZ_WorldDebugNetKind::Other), TEXT("Other actors"));
    // The fallbacks for a state differ: an out-of-range value is named "Different" but takes the
    // colour of Unknown.
    EXPECT_EQ(GetWorldDebugStateName(static_cast<ERZ_WorldDebugState>(9)), TEXT("Different"));
    EXPECT_TRUE(SameColor(GetWorldDebugStateColor(static_cast<ERZ_WorldDebugState>(9)), GetWorldDebugStateColor(ERZ_WorldDebugState::Unknown)));
}

TEST(WorldDebugLayerStyles, PickingPutsHigherOrdersFirstThenLabelsThenKeysIgnoringCase)
{
    // The keys work against a plain key sort: Location has "z" and Plain has "a", yet Location
    // must come first. Plain and Piece share the key "a", so only the layer order can separate
    // them.
    FRZ_WorldDebugEntry Location = MakeEntry(ELayer::Locations, TEXT("z"));
    FRZ_WorldDebugEntry Plain = MakeEntry(ELayer::Foliage, TEXT("a"));
    FRZ_WorldDebugEntry Piece = MakeEntry(ELayer::Construction, TEXT("a"));
    FRZ_WorldDebugEntry Identity = MakeEntry(ELayer::Identities, TEXT("m"));
    Identity.bActive = true;
    EXPECT_TRUE(CompareEntriesByLayerOrder(Identity, Location));
    EXPECT_TRUE(CompareEntriesByLayerOrder(Location, Plain));
    EXPECT_TRUE(CompareEntriesByLayerOrder(Plain, Piece));
    FRZ_WorldDebugEntry Apple = MakeEntry(ELayer::Foliage, TEXT("2"));
    Apple.Label = TEXT("Apple");
    // Berry has the lower key, "1" against "2", so Apple coming first shows that the label is
    // compared before the key.
    FRZ_WorldDebugEntry Berry = MakeEntry(ELayer::Foliage, TEXT("1"));
    Berry.Label = TEXT("berry");
    EXPECT_TRUE(CompareEntriesByLayerOrder(Apple, Berry)) << "a capital A before a small b";
    // The labels differ only in letter case and count as equal, so the key "1" goes before "2".
    FRZ_WorldDebugEntry SameLabel = MakeEntry(ELayer::Foliage, TEXT("1"));
    SameLabel.Label = TEXT("APPLE");
    EXPECT_TRUE(CompareEntriesByLayerOrder(SameLabel, Apple)) << "equal labels: the key decides";
}

TEST(WorldDebugStateTexts, TableOfStateTexts)
{
    struct FCase
    {
        const char* Name;
        FRZ_WorldDebugEntry Entry;
        const TCHAR* Text;
    };
    FRZ_WorldDebugEntry Source = MakeEntry(ELayer::SpatialSources);
    Source.Spatial.bNativeSource = true;
    // A copy of the source above with targets observed. Without that flag the text stays
    // "Unknown", as no count has been taken yet.
    FRZ_WorldDebugEntry Cached = Source;
    Cached.Spatial.bTargetsObserved = true;
    Cached.Spatial.NativeTargets = 2;
    FRZ_WorldDebugEntry Full = MakeEntry(ELayer::Streaming);
    Full.bCell = true;
    Full.Spatial.bTargetsObserved = true;
    Full.Spatial.NativeTargets = 3;
    Full.Spatial.NativeLoaded = 3;
    // The variants copy Full and change one count each: 3 of 3 loaded is "Loaded", 1 of 3 is
    // "Partial".
    FRZ_WorldDebugEntry Partial = Full;
    Partial.Spatial.NativeLoaded = 1;
    FRZ_WorldDebugEntry Empty = Full;
    // NativeLoaded is still 3 here, so having no targets must be decided before the loaded count
    // is compared with the target count.
    Empty.Spatial.NativeTargets = 0;
    FRZ_WorldDebugEntry PCGSource = MakeEntry(ELayer::PCG);
    PCGSource.Radius = 10.0;
    PCGSource.State = ERZ_WorldDebugState::Present;
    FRZ_WorldDebugEntry Regenerating = MakeEntry(ELayer::PCG);
    Regenerating.State = ERZ_WorldDebugState::Generating;
    // The state alone means generating; the flag for output that was already generated turns the
    // text into "Regenerating".
    Regenerating.PCG.bPCGGenerated = true;
    const FCase Cases[] = {
        {"source not observed", Source, TEXT("Unknown")},
        {"source with targets", Cached, TEXT("Demand cached")},
        {"cell all loaded", Full, TEXT("Loaded")},
        {"cell partly loaded", Partial, TEXT("Partial")},
        {"cell without targets", Empty, TEXT("Empty")},
        {"PCG source", PCGSource, TEXT("Present")},
        {"regenerating", Regenerating, TEXT("Regenerating")},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(DescribeWorldDebugEntryState(Case.Entry), Case.Text) << Case.Name;

    FRZ_WorldDebugEntry Threshold = MakeEntry(ELayer::LocationSources);
    // The cell flag gives this source the threshold text. The Clients entry below, with no flag
    // set, is described as "Players".
    Threshold.bCell = true;
    EXPECT_EQ(DescribeWorldDebugEntryGeometry(Threshold), TEXT("Location distance threshold"));
    EXPECT_EQ(DescribeWorldDebugEntryGeometry(MakeEntry(ELayer::Clients)), TEXT("Players"));
}

TEST(WorldDebugLayerShapes, APCGSourceIsRingsOnlyFollowingTheViewsRanges)
{
    URZ_WorldDebugViewState* View = NewObject<URZ_WorldDebugViewState>();
    const FRZ_WorldDebugLayerDefinition* PCG = FindWorldDebugLayerDefinition(ELayer::PCG);
    ASSERT_NE(PCG, nullptr);
    FRZ_WorldDebugEntry Source = MakeEntry(ELayer::PCG);
    Source.Radius = 100.0;
    FRZ_WorldDebugShapeOptions Options = GetWorldDebugShapeOptions(*PCG, Source, *View);
    // Both flags must be off for this to pass, and both range flags must be on in the next check.
    // The outer range relies on the view state's cleanup ranges being on by default.
    EXPECT_FALSE(Options.bMarker || Options.bOutline);
    EXPECT_TRUE(Options.bRange && Options.bOuterRange);
    View->bPCGCleanupRanges = false;
    // The options are a value computed from the view at the time of the call, so they are asked
    // for again after the view changes. Only the outer ring may go; the inner range does not
    // depend on this setting.
    Options = GetWorldDebugShapeOptions(*PCG, Source, *View);
    EXPECT_TRUE(Options.bRange);
    EXPECT_FALSE(Options.bOuterRange);
}
