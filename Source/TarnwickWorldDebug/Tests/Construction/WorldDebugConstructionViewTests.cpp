// The construction view: what it reads of the structure grids (labels, world positions, the script
// reader's answer), the observations it makes of a snapshot (bounds, keys, states, details), the
// construction table it fills, and the hook's conditions in a capture of a game and an editor world.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Engine/World.h"
#include "GameWorldTestFixture.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Providers/RZ_WorldDebugConstructionView.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// A game-script reader: it knows the renderer of grids whose ChunkSerial is 0 and reports their
// odd structure ids as rendered; Calls counts its calls.
const TCHAR* const ReaderScript = TEXT(R"(
int Calls = 0;
class UWorldDebugConstructionReader : URZ_WorldDebugConstructionReader
{
    bool Collect(ARZ_StructureGridActor@ Grid, array<int>&out OutIds) const override
    {
        Calls += 1;
        array<FStructureRecord> Records = Grid.GetStructureRecords();
        for (uint Index = 0; Index < Records.length(); ++Index)
        {
            if (Records[Index].StructureId.Id % 2 == 1) OutIds.insertLast(Records[Index].StructureId.Id);
        }
        return Grid.ChunkSerial == 0;
    }
}
int ReaderCalls() { return Calls; }
)");

// A record as a grid actor stores it, with an asset id and a transform. An empty Type or Name
// makes the asset id an unset one, which the read turns into the empty label.
FStructureRecord GridRecord(int32 Id, const TCHAR* Type, const TCHAR* Name, const FVector& At)
{
    FStructureRecord Made;
    Made.StructureId = FStructureId(Id);
    Made.AssetId = FPrimaryAssetId(FPrimaryAssetType(FName(Type)), FName(Name));
    Made.Transform.SetTranslation(At);
    return Made;
}

// A record as the snapshot holds it after the read: world coordinates, and an index into the
// snapshot's Labels in place of an asset id. Z is fixed at 7.0, which is why the expected
// positions below end in 7.0.
FRZ_WorldDebugConstructionRecord Piece(int32 Id, double X, double Y, int32 Label = 0, bool bRendered = false)
{
    FRZ_WorldDebugConstructionRecord Made;
    Made.X = X;
    Made.Y = Y;
    Made.Z = 7.0;
    Made.StructureId = Id;
    Made.LabelIndex = Label;
    // Says something only in a grid whose renderer is known; in other grids the piece's state is
    // unknown.
    Made.bInstancePresent = bRendered;
    return Made;
}

// The name is the first part of the key of each piece in the grid, as in /Game/Grid.A:structure:1.
// The actor may be left out where a test needs only keys and counts.
FRZ_WorldDebugConstructionGrid SnapshotGrid(const TCHAR* Name, bool bKnown, TArray<FRZ_WorldDebugConstructionRecord> Records,
                                            ARZ_StructureGridActor* Actor = nullptr)
{
    FRZ_WorldDebugConstructionGrid Grid;
    Grid.Grid = Actor;
    Grid.Name = Name;
    Grid.bRendererKnown = bKnown;
    Grid.Records = MoveTemp(Records);
    return Grid;
}

FRZ_WorldDebugStatGroup ConstructionTable()
{
    FRZ_WorldDebugStatGroup Table = ConstructionStatGroup();
    // The rows are cleared, so a row count in a test covers only what FillConstructionStats adds.
    Table.Rows.Reset();
    return Table;
}

// Null when no counted piece has this label. Pieces without a usable asset id share the row with
// the empty key.
const FRZ_WorldDebugStatRow* ConstructionRow(const FRZ_WorldDebugStatGroup& Table, const FString& Key)
{
    return Table.Rows.FindByPredicate([&Key](const FRZ_WorldDebugStatRow& Row) { return Row.Key == Key; });
}

// Keeps the order and the repeats of the entries, so a comparison checks both. The filter matters
// in whole captures, where other layers may add entries to the same list.
TArray<FString> ConstructionKeys(const TArray<FRZ_WorldDebugEntry>& Entries, ELayer Layer)
{
    TArray<FString> Keys;
    for (const FRZ_WorldDebugEntry& Entry : Entries)
    {
        if (Entry.Layer == Layer) Keys.Add(Entry.Key);
    }
    return Keys;
}

class FConstructionViewTest : public FGameWorldTest
{
protected:
    void TearDown() override
    {
        Grids.Reset();
        FGameWorldTest::TearDown();
    }

    // Takes the world as a parameter, so it also serves the editor worlds that tests create. Actor
    // names have to be unique within a world.
    ARZ_StructureGridActor* SpawnGrid(UWorld* InWorld, const TCHAR* Name, TArray<FStructureRecord> Records)
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Name);
        ARZ_StructureGridActor* Grid = InWorld->SpawnActor<ARZ_StructureGridActor>(ARZ_StructureGridActor::StaticClass(), FTransform(), Parameters);
        // A function that returns a pointer cannot use a fatal assertion, hence the check for null
        // on the next line.
        EXPECT_NE(Grid, nullptr);
        // Written straight into Items, so the read meets the records just as the test gave them,
        // unset asset ids included.
        if (Grid) Grid->StructureRecords.Items = MoveTemp(Records);
        return Grid;
    }
    ARZ_StructureGridActor* SpawnGrid(const TCHAR* Name, TArray<FStructureRecord> Records) { return SpawnGrid(World, Name, MoveTemp(Records)); }

    // The view over a hand-made snapshot, as the capture context would hold it.
    FRZ_WorldDebugFrame Capture(std::shared_ptr<FRZ_WorldDebugConstructionSnapshot> Snapshot, const FRZ_WorldDebugQuery& Query,
                                const FBox2D& Bounds = FBox2D(FVector2D(-1000.0, -1000.0), FVector2D(1000.0, 1000.0)))
    {
        FRZ_WorldDebugFrame Frame;
        Frame.Query = Query;
        // The view takes its snapshot from this cache entry. The key has to be the one it looks
        // up, or it would not see the hand-made records.
        Frame.GetCaptureContext(World).GameCaches.Add(TEXT("game.Construction"), MoveTemp(Snapshot));
        // With the default bounds, X and Y from -1000 to 1000 are inside, edges included.
        CaptureConstructionView(World, Frame, Bounds);
        return Frame;
    }

    TArray<ARZ_StructureGridActor*> Grids;
};
}

TEST_F(FConstructionViewTest, TheReadLabelsPiecesByAssetPlacesThemInTheWorldAndSkipsGridsWithoutRecords)
{
    ARZ_StructureGridActor* First = SpawnGrid(TEXT("FirstGrid"), {GridRecord(1, TEXT("StructurePiece"), TEXT("Wall"), FVector(100.0, 200.0, 30.0)),
                                                                 GridRecord(2, TEXT("StructurePiece"), TEXT("Roof"), FVector(0.0, 0.0, 0.0)),
                                                                 GridRecord(3, TEXT(""), TEXT("Nameless"), FVector(0.0, 0.0, 0.0))});
    SpawnGrid(TEXT("EmptyGrid"), {});
    // Authored 1000 units east of where the grid stands now: its pieces follow the grid.
    ARZ_StructureGridActor* Moved = SpawnGrid(TEXT("MovedGrid"), {GridRecord(4, TEXT("StructurePiece"), TEXT("Wall"), FVector(1100.0, 0.0, 0.0)),
                                                                 GridRecord(5, TEXT("StructurePiece"), TEXT(""), FVector(1000.0, 0.0, 0.0))});
    // The offset from the authored transform is what counts: 1100 less 1000 leaves 100, and the
    // grid stands at the origin, so the first piece is expected at X 100.
    Moved->AuthoredActorTransform = FTransform(FVector(1000.0, 0.0, 0.0));

    // A context built by hand lets the read run alone, without a frame or the view.
    FRZ_WorldDebugCaptureContext Context(World);
    const std::shared_ptr<FRZ_WorldDebugConstructionSnapshot> Snapshot = ReadConstructionSnapshot(Context);
    ASSERT_EQ(Snapshot->Grids.Num(), 2) << "the grid without records is left out";
    // Labels are listed once each, in the order they are first met: the wall is 0, the roof 1 and
    // the empty label 2. The moved grid adds none and reuses 0 and 2.
    EXPECT_EQ(Snapshot->Labels, TArray<FString>({TEXT("StructurePiece:Wall"), TEXT("StructurePiece:Roof"), TEXT("")}));

    const FRZ_WorldDebugConstructionGrid& Read = Snapshot->Grids[0];
    EXPECT_EQ(Read.Grid, First);
    EXPECT_EQ(Read.Name, First->GetPathName());
    EXPECT_FALSE(Read.bRendererKnown) << "no reader class is loaded";
    ASSERT_EQ(Read.Records.Num(), 3);
    EXPECT_EQ(Read.Records[0].StructureId, 1);
    EXPECT_EQ(FVector(Read.Records[0].X, Read.Records[0].Y, Read.Records[0].Z), FVector(100.0, 200.0, 30.0));
    EXPECT_EQ(Read.Records[2].LabelIndex, 2) << "an asset id without a type has the empty label";

    const FRZ_WorldDebugConstructionGrid& Follows = Snapshot->Grids[1];
    ASSERT_EQ(Follows.Records.Num(), 2);
    EXPECT_EQ(Follows.Records[0].LabelIndex, 0) << "the same asset in another grid shares the label";
    EXPECT_NEAR(Follows.Records[0].X, 100.0, 1e-9) << "the authored transform is undone";
    EXPECT_EQ(Follows.Records[1].LabelIndex, 2) << "every unset asset id shares the one empty label";
}

TEST_F(FConstructionViewTest, TheScriptReaderIsAskedPerGridWithRecordsAndOnlyInAGameWorld)
{
    // Locals are destroyed in reverse order, so the host and its script class outlast the contexts
    // and snapshots made below.
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("ConstructionReader"), TEXT("ConstructionReader.as"), ReaderScript));
    ASSERT_NE(FindWorldDebugConstructionReaderClass(), nullptr) << "the script class is found by its name";

    // The script reports odd ids, so in this grid piece 1 counts as rendered and piece 2 does not.
    ARZ_StructureGridActor* Known = SpawnGrid(TEXT("KnownGrid"), {GridRecord(1, TEXT("StructurePiece"), TEXT("Wall"), FVector::ZeroVector),
                                                                 GridRecord(2, TEXT("StructurePiece"), TEXT("Wall"), FVector::ZeroVector)});
    ARZ_StructureGridActor* Unknown = SpawnGrid(TEXT("UnknownGrid"), {GridRecord(3, TEXT("StructurePiece"), TEXT("Wall"), FVector::ZeroVector)});
    // With a serial other than 0 the script still collects id 3 but returns false. The caller has
    // to go by the answer and not by the ids that came with it.
    Unknown->ChunkSerial = 4;
    SpawnGrid(TEXT("EmptyGrid"), {});

    // Starts with an id that belongs to no grid, to show that the call replaces the array's
    // contents and does not append to them.
    TArray<int32> Ids = {99};
    EXPECT_TRUE(CollectRenderedStructureIds(Known, Ids));
    EXPECT_EQ(Ids, TArray<int32>({1}));
    EXPECT_FALSE(CollectRenderedStructureIds(Unknown, Ids));

    FRZ_WorldDebugCaptureContext Context(World);
    const std::shared_ptr<FRZ_WorldDebugConstructionSnapshot> Snapshot = ReadConstructionSnapshot(Context);
    // Two calls were made directly above and two came from the read, for the known and the unknown
    // grid. Asking the empty grid as well would have made 5.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("ConstructionReader"), "int ReaderCalls()"), TOptional<int32>(4)) << "once per grid with records";
    ASSERT_EQ(Snapshot->Grids.Num(), 2);
    EXPECT_TRUE(Snapshot->Grids[0].bRendererKnown);
    EXPECT_TRUE(Snapshot->Grids[0].Records[0].bInstancePresent);
    // False here means that the renderer has no instance of piece 2. In the second grid the same
    // flag would say nothing, because its renderer is not known.
    EXPECT_FALSE(Snapshot->Grids[0].Records[1].bInstancePresent);
    EXPECT_FALSE(Snapshot->Grids[1].bRendererKnown);

    UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("ConstructionEditorMap")));
    ASSERT_NE(Editor, nullptr);
    Editor->InitWorld();
    SpawnGrid(Editor, TEXT("EditorGrid"), {GridRecord(1, TEXT("StructurePiece"), TEXT("Wall"), FVector::ZeroVector)});
    FRZ_WorldDebugCaptureContext EditorContext(Editor);
    const std::shared_ptr<FRZ_WorldDebugConstructionSnapshot> EditorSnapshot = ReadConstructionSnapshot(EditorContext);
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("ConstructionReader"), "int ReaderCalls()"), TOptional<int32>(4)) << "an editor world never asks";
    ASSERT_EQ(EditorSnapshot->Grids.Num(), 1);
    // The loaded reader would have known this grid, so an unknown renderer shows that it was not
    // asked.
    EXPECT_FALSE(EditorSnapshot->Grids[0].bRendererKnown);
    // The test made this world itself, apart from the fixture's World, so it also destroys it.
    Editor->DestroyWorld(false);
}

TEST_F(FConstructionViewTest, AScriptClassOfTheReadersNameThatIsNoReaderIsNotAsked)
{
    FScriptHost Host;
    // Has the reader's name but the wrong parent. The lookup has to check the parent class too,
    // because a plain UObject has no Collect event to call.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("NotAReader"), TEXT("NotAReader.as"), TEXT("class UWorldDebugConstructionReader : UObject {}")));
    EXPECT_EQ(FindWorldDebugConstructionReaderClass(), nullptr);
    ARZ_StructureGridActor* Grid = SpawnGrid(TEXT("Grid"), {GridRecord(1, TEXT("StructurePiece"), TEXT("Wall"), FVector::ZeroVector)});
    TArray<int32> Ids;
    // Having no reader gives the same answer as a reader that does not know the grid: false,
    // renderer unknown.
    EXPECT_FALSE(CollectRenderedStructureIds(Grid, Ids));
}

TEST_F(FConstructionViewTest, PiecesInsideTheBoundsBecomeObservationsWithTheirStateAndReceiptKey)
{
    // The actors supply only identity and role; the pieces come from the snapshot, so both grids
    // are spawned without records.
    ARZ_StructureGridActor* Authority = SpawnGrid(TEXT("AuthorityGrid"), {});
    ARZ_StructureGridActor* Remote = SpawnGrid(TEXT("RemoteGrid"), {});
    Remote->bIsRuntimeChunk = true;
    // A simulated proxy has no authority over its grid. Its piece, the last entry, is expected
    // without a receipt key.
    Remote->SetRole(ROLE_SimulatedProxy);

    auto Snapshot = std::make_shared<FRZ_WorldDebugConstructionSnapshot>();
    Snapshot->Labels = {TEXT("StructurePiece:Wall")};
    // NaN fails every comparison. A check that turns away what is below the minimum or above the
    // maximum would let it through; the check has to demand that the position is inside.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // Of these five records, piece 2 lies half a unit too far east and piece 3 has no valid X, so
    // three entries remain. The negative id is no reason to drop a piece.
    Snapshot->Grids.Add(SnapshotGrid(TEXT("/Game/Grid.A"), true,
                                     {Piece(1, 1000.0, -1000.0, 0, true), Piece(2, 1000.5, 0.0), Piece(-1, 0.0, 0.0), Piece(3, NaN, 0.0), Piece(1, 5.0, 5.0)},
                                     Authority));
    Snapshot->Grids.Add(SnapshotGrid(TEXT("/Game/Grid.B"), false, {Piece(7, 0.0, 0.0)}, Remote));

    const FRZ_WorldDebugFrame Frame = Capture(Snapshot, FRZ_WorldDebugQuery());
    EXPECT_EQ(ConstructionKeys(Frame.Entries, ELayer::Construction),
              TArray<FString>({TEXT("/Game/Grid.A:structure:1"), TEXT("/Game/Grid.A:structure:-1"), TEXT("/Game/Grid.A:structure:1"),
                               TEXT("/Game/Grid.B:structure:7")}))
        << "the edge is inside, beyond it and NaN are not, and a repeated id is observed twice";

    struct FCase
    {
        // Index into the frame's entries, after the bounds check, and not into the records above:
        // the remote piece is entry 3.
        int32 Entry;
        ERZ_WorldDebugState State;
        bool bActive;
        // Names the piece without its grid, unlike the entry's key. It stays empty for the
        // negative id and for the remote grid's piece.
        const TCHAR* ReceiptKey;
        const TCHAR* Unavailable;
    };
    // In a known renderer an instance makes the piece Present and active, and a missing one makes
    // it Pending. An unknown renderer gives Unknown together with the note that says why.
    const FCase Cases[] = {
        {0, ERZ_WorldDebugState::Present, true, TEXT("structure:1"), TEXT("")},
        {1, ERZ_WorldDebugState::Pending, false, TEXT(""), TEXT("")},
        {2, ERZ_WorldDebugState::Pending, false, TEXT("structure:1"), TEXT("")},
        {3, ERZ_WorldDebugState::Unknown, false, TEXT(""), TEXT("Structure records counted; renderer state is unavailable or not initialized.")},
    };
    // Fatal, because the loop indexes up to entry 3.
    ASSERT_EQ(Frame.Entries.Num(), 4);
    for (const FCase& Case : Cases)
    {
        const FRZ_WorldDebugEntry& Entry = Frame.Entries[Case.Entry];
        SCOPED_TRACE(*Entry.Key);
        EXPECT_EQ(Entry.State, Case.State);
        EXPECT_EQ(Entry.bActive, Case.bActive);
        EXPECT_EQ(Entry.ReceiptKey, Case.ReceiptKey);
        EXPECT_EQ(Entry.UnavailableNote, Case.Unavailable);
        EXPECT_EQ(Entry.Label, TEXT("StructurePiece:Wall"));
        EXPECT_TRUE(Entry.bHasPosition);
        EXPECT_TRUE(Entry.Facts.IsEmpty()) << "nothing is selected";
        EXPECT_TRUE(Entry.Command.IsEmpty());
    }
    EXPECT_EQ(Frame.Entries[0].Position, FVector(1000.0, -1000.0, 7.0));
    // Pieces are records and not actors, so the entry's object is the grid that holds them.
    EXPECT_EQ(Frame.Entries[0].Object.Get(), Authority);
}

TEST_F(FConstructionViewTest, TheSelectedPieceAloneGetsItsFactsAndTheDumpCommandWhateverTheCase)
{
    ARZ_StructureGridActor* Grid = SpawnGrid(TEXT("Grid"), {});
    struct FCase
    {
        bool bKnown;
        bool bRendered;
        const TCHAR* Instance;
    };
    const FCase Cases[] = {
        {true, true, TEXT("present")},
        {true, false, TEXT("absent")},
        {false, false, TEXT("unavailable / renderer not ready")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Instance);
        auto Snapshot = std::make_shared<FRZ_WorldDebugConstructionSnapshot>();
        Snapshot->Labels = {TEXT("StructurePiece:Wall")};
        // Piece 5 lies at the same place as piece 4, so only the key can decide which of them is
        // selected.
        Snapshot->Grids.Add(SnapshotGrid(TEXT("/Game/Map.Grid"), Case.bKnown, {Piece(4, 0.0, 0.0, 0, Case.bRendered), Piece(5, 0.0, 0.0)}, Grid));
        FRZ_WorldDebugQuery Query;
        // The entry's own key is /Game/Map.Grid:structure:4; the selection has to find it although
        // the case differs.
        Query.SelectedKey = TEXT("/GAME/map.grid:STRUCTURE:4");
        const FRZ_WorldDebugFrame Frame = Capture(Snapshot, Query);
        ASSERT_EQ(Frame.Entries.Num(), 2);
        const FRZ_WorldDebugEntry& Selected = Frame.Entries[0];
        TArray<FString> Facts;
        // Label and value are joined by a bar, so a single comparison covers the text and order of
        // all facts. The fact without a label therefore starts with the bar.
        for (const FRZ_WorldDebugFact& Fact : Selected.Facts)
        {
            Facts.Add(Fact.Label + TEXT("|") + Fact.Value);
            EXPECT_EQ(Fact.Severity, ERZ_WorldDebugSeverity::Normal);
            EXPECT_TRUE(Fact.bShowInInspector);
            EXPECT_FALSE(Fact.bRetainInSummary);
        }
        // Only the third fact changes from case to case; the others do not depend on the renderer.
        EXPECT_EQ(Facts, TArray<FString>({TEXT("Structure id|4"), TEXT("Record|present"), FString(TEXT("Rendered ISM instance|")) + Case.Instance,
                                          TEXT("Initial records|received or authority"), TEXT("Disk comparison|not captured"),
                                          TEXT("|Instance present does not imply camera visibility"), TEXT("Console dump scope|all structure grids")}));
        // The command takes no arguments because it dumps all structure grids, which is what the
        // last fact tells the reader.
        EXPECT_EQ(Selected.Command, TEXT("tw.Construction.DumpStructureGrid"));
        EXPECT_TRUE(Selected.Arguments.IsEmpty());
        EXPECT_TRUE(Frame.Entries[1].Facts.IsEmpty()) << "only the selected piece";
        EXPECT_TRUE(Frame.Entries[1].Command.IsEmpty());
    }
}

TEST_F(FConstructionViewTest, TheLayersLimitTurnsPiecesAwayAndCountsThem)
{
    auto Snapshot = std::make_shared<FRZ_WorldDebugConstructionSnapshot>();
    Snapshot->Labels = {TEXT("")};
    Snapshot->Grids.Add(SnapshotGrid(TEXT("/Game/Map.Grid"), true, {Piece(1, 0.0, 0.0), Piece(2, 0.0, 0.0), Piece(3, 0.0, 0.0)}));
    FRZ_WorldDebugQuery Query;
    // All three pieces are inside the bounds, so only the limit can turn one away. The first two
    // in record order stay, and the third is counted as an omission instead of vanishing without a
    // trace.
    Query.ObservationLimit = 2;
    const FRZ_WorldDebugFrame Frame = Capture(Snapshot, Query);
    EXPECT_EQ(ConstructionKeys(Frame.Entries, ELayer::Construction), TArray<FString>({TEXT("/Game/Map.Grid:structure:1"), TEXT("/Game/Map.Grid:structure:2")}));
    EXPECT_EQ(Frame.GetLayerOmissions(ELayer::Construction), 1);
}

TEST(WorldDebugConstructionStats, OneRowPerAssetCountsEachPieceOncePerGridFromTheFirstRecordRead)
{
    // The statistics need only the snapshot, so these tests run without a world or grid actors.
    FRZ_WorldDebugConstructionSnapshot Snapshot;
    Snapshot.Labels = {TEXT("StructurePiece:Wall"), TEXT(""), TEXT("StructurePiece:Roof")};
    // Id 1 stands here twice and counts once, with its first record: rendered, at 10, 20. The id 1
    // of the next grid is another piece and is not rendered, so the wall comes to 2 observed, 1
    // active and 1 pending.
    Snapshot.Grids.Add(SnapshotGrid(TEXT("/Game/Map.A"), true,
                                    {Piece(1, 10.0, 20.0, 0, true), Piece(1, 11.0, 21.0, 0, false), Piece(2, 0.0, 0.0, 1), Piece(3, 2e15, 0.0, 2, true)}));
    // 1e15 still lies within the whole world's bounds and 2e15 beyond them. Piece 9 therefore
    // counts for the empty label, together with piece 2, while the roof gets no row.
    Snapshot.Grids.Add(SnapshotGrid(TEXT("/Game/Map.B"), true, {Piece(1, -5.0, -5.0, 0, false), Piece(9, 1e15, -1e15, 1, true)}));
    FRZ_WorldDebugStatGroup Table = ConstructionTable();
    FillConstructionStats(Snapshot, Table);

    ASSERT_EQ(Table.Rows.Num(), 2) << "the roof lies beyond the whole world";
    struct FCase
    {
        const TCHAR* Key;
        int32 Observed;
        int32 Active;
        int32 Pending;
        // Selection key, object path and position all come from the asset's first counted piece:
        // for the empty label that is piece 2 of Map.A and not piece 9 of Map.B.
        const TCHAR* SelectionKey;
        const TCHAR* ObjectPath;
        FVector Position;
    };
    const FCase Cases[] = {
        {TEXT("StructurePiece:Wall"), 2, 1, 1, TEXT("/Game/Map.A:structure:1"), TEXT("/Game/Map.A"), FVector(10.0, 20.0, 7.0)},
        {TEXT(""), 2, 1, 1, TEXT("/Game/Map.A:structure:2"), TEXT("/Game/Map.A"), FVector(0.0, 0.0, 7.0)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Key);
        const FRZ_WorldDebugStatRow* Row = ConstructionRow(Table, Case.Key);
        ASSERT_NE(Row, nullptr);
        EXPECT_EQ(Row->Label, Case.Key);
        EXPECT_EQ(Row->GetCount(TEXT("Observed")), Case.Observed);
        EXPECT_EQ(Row->GetCount(TEXT("Active")), Case.Active);
        EXPECT_EQ(Row->GetCount(TEXT("Pending")), Case.Pending);
        EXPECT_EQ(Row->SelectionKey, Case.SelectionKey);
        EXPECT_EQ(Row->ObjectPath, Case.ObjectPath);
        EXPECT_EQ(Row->Position, Case.Position);
        EXPECT_TRUE(Row->bHasPosition);
    }
    EXPECT_TRUE(Table.CaptureIssues.IsEmpty());
    // Pending pieces are a result and not a gap in the capture, so the table stays complete.
    EXPECT_TRUE(Table.bComplete);
}

TEST(WorldDebugConstructionStats, UnknownRenderersLeaveOnlyThePieceCountAndOneIssueNamingTheFirstEight)
{
    FRZ_WorldDebugConstructionSnapshot Snapshot;
    Snapshot.Labels = {TEXT("StructurePiece:Wall"), TEXT("StructurePiece:Roof")};
    TArray<FRZ_WorldDebugConstructionRecord> Unknown;
    // Ten pieces are two more than the issue names as sources.
    for (int32 Id = 1; Id <= 10; ++Id) Unknown.Add(Piece(Id, 0.0, 0.0, 0));
    // The wall is also in a grid whose renderer is known: it still shows only its count.
    Snapshot.Grids.Add(SnapshotGrid(TEXT("/Game/Map.Known"), true, {Piece(50, 0.0, 0.0, 0, true), Piece(51, 0.0, 0.0, 1, true)}));
    // The unknown grid stands between two known ones. Once it is met, the wall must lose the
    // active count from the grid before it and must not gain one again from the grid after it.
    Snapshot.Grids.Add(SnapshotGrid(TEXT("/Game/Map.Unknown"), false, MoveTemp(Unknown)));
    Snapshot.Grids.Add(SnapshotGrid(TEXT("/Game/Map.Later"), true, {Piece(60, 0.0, 0.0, 0, true)}));
    FRZ_WorldDebugStatGroup Table = ConstructionTable();
    FillConstructionStats(Snapshot, Table);

    const FRZ_WorldDebugStatRow* Wall = ConstructionRow(Table, TEXT("StructurePiece:Wall"));
    ASSERT_NE(Wall, nullptr);
    // 1 piece in the first grid, 10 in the unknown one and 1 in the last.
    EXPECT_EQ(Wall->GetCount(TEXT("Observed")), 12);
    EXPECT_FALSE(Wall->HasValue(TEXT("Active")));
    EXPECT_FALSE(Wall->HasValue(TEXT("Pending")));
    EXPECT_EQ(Wall->Note, TEXT("Structure records counted; renderer state is unavailable or not initialized."));
    const FRZ_WorldDebugStatRow* Roof = ConstructionRow(Table, TEXT("StructurePiece:Roof"));
    ASSERT_NE(Roof, nullptr);
    EXPECT_EQ(Roof->GetCount(TEXT("Active")), 1) << "a row of known grids only keeps its counts";

    ASSERT_EQ(Table.CaptureIssues.Num(), 1);
    const FRZ_WorldDebugCaptureIssue& Issue = Table.CaptureIssues[0];
    EXPECT_EQ(Issue.State, ERZ_WorldDebugCaptureState::Unavailable);
    // The count covers all ten records although the sources stop at eight, so the full extent is
    // still told.
    EXPECT_EQ(Issue.Count, 10);
    EXPECT_EQ(Issue.Unit, TEXT("records"));
    EXPECT_EQ(Issue.Reason, TEXT("Structure records counted; renderer state is unavailable or not initialized."));
    ASSERT_EQ(Issue.Sources.Num(), 8);
    EXPECT_EQ(Issue.Sources[0].Path, TEXT("/Game/Map.Unknown:structure:1"));
    EXPECT_EQ(Issue.Sources[7].Path, TEXT("/Game/Map.Unknown:structure:8"));
    EXPECT_EQ(Issue.Sources[0].Type, TEXT("StructurePiece:Wall"));
    EXPECT_FALSE(Table.bComplete);
}

// The hook in whole captures: the layer bit decides, the statistics capture fills the table from
// the same read, and an editor world shows its pieces with an unknown renderer but no foliage.
TEST_F(FConstructionViewTest, CapturesOfAGameAndAnEditorWorldRunTheViewWhenTheLayerIsAsked)
{
    // The second piece, at X 5e6, lies far outside the map bounds of 1000 but within the whole
    // world. It tells the entries, which follow the bounds, from the statistics, which do not.
    SpawnGrid(TEXT("Grid"), {GridRecord(1, TEXT("StructurePiece"), TEXT("Wall"), FVector(10.0, 10.0, 0.0)),
                             GridRecord(2, TEXT("StructurePiece"), TEXT("Wall"), FVector(5e6, 0.0, 0.0))});
    const FBox2D Bounds(FVector2D(-1000.0, -1000.0), FVector2D(1000.0, 1000.0));

    FRZ_WorldDebugQuery Without;
    // Takes away this one layer and leaves the rest of the query at its defaults, so an empty
    // result is due to the layer bit alone.
    Without.LayerMask = RZWorldDebug::AllLayersMask & ~RZWorldDebug::LayerBit(ELayer::Construction);
    EXPECT_TRUE(ConstructionKeys(FRZ_WorldDebugCapture::Capture(World, Bounds, Without).Entries, ELayer::Construction).IsEmpty());

    FRZ_WorldDebugQuery Query;
    Query.bStats = true;
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
    EXPECT_EQ(ConstructionKeys(Frame.Entries, ELayer::Construction).Num(), 1) << "the far piece is outside the map area";
    // The frame may hold tables of other layers too, so the construction table is found by its
    // layer number and not by its place.
    const FRZ_WorldDebugStatGroup* Table = Frame.Stats.FindByPredicate([](const FRZ_WorldDebugStatGroup& Group) { return Group.Layer == 3; });
    ASSERT_NE(Table, nullptr);
    const FRZ_WorldDebugStatRow* Row = ConstructionRow(*Table, TEXT("StructurePiece:Wall"));
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->GetCount(TEXT("Observed")), 2) << "the statistics cover the whole world";
    // This test loads no reader script, so the renderer is unknown and the value is unset, which
    // is not the same as 0 active pieces.
    EXPECT_FALSE(Row->HasValue(TEXT("Active")));

    UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false, FName(TEXT("ConstructionCaptureEditorMap")));
    ASSERT_NE(Editor, nullptr);
    Editor->InitWorld();
    SpawnGrid(Editor, TEXT("EditorGrid"), {GridRecord(1, TEXT("StructurePiece"), TEXT("Wall"), FVector::ZeroVector)});
    const FRZ_WorldDebugFrame EditorFrame = FRZ_WorldDebugCapture::Capture(Editor, Bounds, FRZ_WorldDebugQuery());
    const TArray<FString> EditorKeys = ConstructionKeys(EditorFrame.Entries, ELayer::Construction);
    // Fatal, because the next check uses the found entry without testing for null; one key means
    // that there is an entry to find.
    ASSERT_EQ(EditorKeys.Num(), 1);
    EXPECT_EQ(EditorFrame.Entries.FindByPredicate([](const FRZ_WorldDebugEntry& E) { return E.Layer == ELayer::Construction; })->State,
              ERZ_WorldDebugState::Unknown);
    Editor->DestroyWorld(false);
}

TEST(WorldDebugConstructionScripts, TheReadersEventIsOneScriptsOverride)
{
    const FScriptNameEntry Names[] = {{"URZ_WorldDebugConstructionReader", "Collect", EScriptName::Override}};
    // An empty list means that a script can override Collect under this class and function name.
    EXPECT_EQ(FindNamesScriptsCannotReach(Names), TArray<FString>());
    const UFunction* Collect = URZ_WorldDebugConstructionReader::StaticClass()->FindFunctionByName(TEXT("Collect"));
    ASSERT_NE(Collect, nullptr);
    // BlueprintEvent is what lets a call from C++ reach the script's override. Const matches the
    // way the reader script above declares its Collect.
    EXPECT_TRUE(Collect->HasAllFunctionFlags(FUNC_BlueprintEvent | FUNC_Const | FUNC_Public));
    // Pins the module and the class name, without the C++ prefix U, so that moving or renaming the
    // class does not go unnoticed.
    EXPECT_EQ(URZ_WorldDebugConstructionReader::StaticClass()->GetPathName(), TEXT("/Script/TarnwickWorldDebug.RZ_WorldDebugConstructionReader"));
}
