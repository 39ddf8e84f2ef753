#include "Navigation/NavChunkedMap.h"
#include "Navigation/PurroWorldGridTaskWorker.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
// A published part of GridTile holding Tiles as path tiles, with its border tiles toward neighbours.
TSharedPtr<PurroGridTilePart> MakeTaskPart(const FTarnwickTile& GridTile, std::initializer_list<FTarnwickTile> Tiles,
                                           std::initializer_list<std::pair<FTarnwickTile, TArray<FTarnwickTile>>> Borders = {})
{
    PurroGridTilePart Built(GridTile, 100, 0);
    FPathTileMap Map;
    for (const FTarnwickTile& T : Tiles)
    {
        FTarnwickPathTileData D;
        D.Tile = T;
        D.TileSize = 100;
        Map.Add(T, D);
    }
    Built.SetPathTiles(MoveTemp(Map));
    for (const auto& [Neighbor, List] : Borders)
    {
        Built.BorderTilesByNeighborGridTile.Add(Neighbor, List);
    }
    return PurroGridTilePart::Publish(Built);
}

void PlaceInIsland(FWorldGridData& Data, const TSharedPtr<PurroGridTilePart>& Part, int32 Island)
{
    Data.IslandIdByTilePart.Add(Part.get(), FWorldIslandMember{Part, Island});
    Data.IslandParts.FindOrAdd(Island).Add(Part.get(), Part);
    Data.ChangedIslands.Add(Island);
    Part->WorldIslandId = Island;
}

TEST(NavigationWorldGridTask, APartLinkedToIslandsSevenThreeAndFiveJoinsThree)
{
    FWorldGridData Data;
    Data.NextIslandId = 8;
    const TSharedPtr<PurroGridTilePart> A7 = MakeTaskPart({1, 0, 0}, {{16, 0, 0}});
    const TSharedPtr<PurroGridTilePart> A3 = MakeTaskPart({0, 1, 0}, {{0, 16, 0}});
    const TSharedPtr<PurroGridTilePart> A5 = MakeTaskPart({0, 0, 1}, {{0, 0, 16}});
    PlaceInIsland(Data, A7, 7);
    PlaceInIsland(Data, A3, 3);
    PlaceInIsland(Data, A5, 5);
    const TSharedPtr<PurroGridTilePart> Part = MakeTaskPart({0, 0, 0}, {{0, 0, 0}});
    Part->AddWorkerNeighborTiles(A7, {FTarnwickTile(16, 0, 0)});
    Part->AddWorkerNeighborTiles(A3, {FTarnwickTile(0, 16, 0)});
    Part->AddWorkerNeighborTiles(A5, {FTarnwickTile(0, 0, 16)});

    PurroWorldGridTaskWorker::FloodFillConnections(Data, Part);
    for (const TSharedPtr<PurroGridTilePart>& P : {Part, A7, A3, A5})
    {
        EXPECT_EQ(P->WorldIslandId, 3);
        EXPECT_EQ(Data.IslandIdByTilePart.Find(P.get())->IslandId, 3);
    }
    EXPECT_EQ(Data.FreeIslandIds, (TArray<int32>{7, 5}));
    EXPECT_FALSE(Data.IslandParts.Contains(7));
    EXPECT_FALSE(Data.IslandParts.Contains(5));
    EXPECT_EQ(Data.IslandParts.FindChecked(3).Num(), 4);
    PurroWorldGridTaskWorker::MakeShareablePointers(Data);
    EXPECT_EQ(Data.SharedTilePartsByIsland->Num(), 1);
    EXPECT_EQ((*Data.SharedTilePartsByIsland->Find(3))->Num(), 4);

    // Fresh ids come from the freed ones, last freed first, before new ones; air links join nothing.
    const TSharedPtr<PurroGridTilePart> Lonely = MakeTaskPart({5, 5, 5}, {{80, 80, 80}});
    Lonely->AddWorkerNeighborAirTiles(Part, {FTarnwickOctreeTile{}});
    PurroWorldGridTaskWorker::FloodFillConnections(Data, Lonely);
    EXPECT_EQ(Lonely->WorldIslandId, 5);
    const TSharedPtr<PurroGridTilePart> Next = MakeTaskPart({6, 5, 5}, {{96, 80, 80}});
    PurroWorldGridTaskWorker::FloodFillConnections(Data, Next);
    EXPECT_EQ(Next->WorldIslandId, 7);
    const TSharedPtr<PurroGridTilePart> Fresh = MakeTaskPart({7, 5, 5}, {{112, 80, 80}});
    PurroWorldGridTaskWorker::FloodFillConnections(Data, Fresh);
    EXPECT_EQ(Fresh->WorldIslandId, 8);
}

TEST(NavigationWorldGridTask, GroundLinksRecordOnlyTheCandidatesPathTilesOnce)
{
    const FTarnwickTile Own(0, 0, 0), Right(1, 0, 0);
    const TSharedPtr<PurroGridTilePart> Part =
        MakeTaskPart(Own, {{15, 0, 0}}, {{Right, TArray<FTarnwickTile>{{16, 0, 0}, {16, 1, 0}, {16, 2, 0}}}});
    const TSharedPtr<PurroGridTilePart> Candidate = MakeTaskPart(Right, {{16, 1, 0}, {16, 2, 0}, {17, 0, 0}});
    const TSharedPtr<PurroGridTilePart> Replaced = MakeTaskPart(Right, {{16, 0, 0}});
    Replaced->MarkReplaced();
    TArray<TSharedPtr<PurroGridTilePart>> Modified;
    for (int32 Pass = 0; Pass < 2; ++Pass)
    {
        PurroWorldGridTaskWorker::TryConnect(Modified, {Replaced, Candidate}, Part);
    }
    const PurroGridTilePart::FNeighborMap Links = Part->CopyWorkerNeighborGridTileParts();
    ASSERT_EQ(Links.Num(), 1);
    EXPECT_EQ(Links.FindChecked(Candidate.get()).Tiles, (TArray<FTarnwickTile>{{16, 1, 0}, {16, 2, 0}}));
    ASSERT_EQ(Modified.Num(), 1);
    EXPECT_EQ(Modified[0], Part);

    // No border list toward the candidate, or none of its tiles on the candidate: no link.
    TArray<FTarnwickTile> Tiles;
    EXPECT_FALSE(PurroWorldGridTaskWorker::ShouldConnectGround(Tiles, Candidate.get(), Part.get()));
    const TSharedPtr<PurroGridTilePart> Far = MakeTaskPart(Right, {{20, 0, 0}});
    EXPECT_FALSE(PurroWorldGridTaskWorker::ShouldConnectGround(Tiles, Part.get(), Far.get()));
    EXPECT_TRUE(Tiles.IsEmpty());
}

TEST(NavigationWorldGridTask, GroundLinksFollowTheCandidatesCurrentPathTiles)
{
    // A border list in an order of its own, one tile twice; the candidate loses a tile after it was
    // published. Linking records the border tiles still on the candidate, in border order, once each.
    const FTarnwickTile Own(0, 0, 0), Right(1, 0, 0);
    const TSharedPtr<PurroGridTilePart> Part = MakeTaskPart(
        Own, {{15, 0, 0}}, {{Right, TArray<FTarnwickTile>{{16, 2, 0}, {16, 0, 0}, {16, 1, 0}, {16, 2, 0}, {16, 3, 0}}}});
    const TSharedPtr<PurroGridTilePart> Candidate = MakeTaskPart(Right, {{16, 0, 0}, {16, 1, 0}, {16, 2, 0}, {17, 0, 0}});
    Candidate->RemoveTileFromSet(FTarnwickTile(16, 0, 0));
    TArray<TSharedPtr<PurroGridTilePart>> Modified;
    PurroWorldGridTaskWorker::TryConnect(Modified, {Candidate}, Part);
    const PurroGridTilePart::FNeighborMap Links = Part->CopyWorkerNeighborGridTileParts();
    ASSERT_EQ(Links.Num(), 1);
    EXPECT_EQ(Links.FindChecked(Candidate.get()).Tiles, (TArray<FTarnwickTile>{{16, 2, 0}, {16, 1, 0}}));
    ASSERT_EQ(Modified.Num(), 1);

    // A candidate emptied of every border tile: no link to it.
    const TSharedPtr<PurroGridTilePart> Emptied = MakeTaskPart(Right, {{16, 1, 0}});
    Emptied->RemoveTileFromSet(FTarnwickTile(16, 1, 0));
    PurroWorldGridTaskWorker::TryConnect(Modified, {Emptied}, Part);
    EXPECT_EQ(Part->CopyWorkerNeighborGridTileParts().Num(), 1);
    EXPECT_EQ(Modified.Num(), 1);
}

// Runs the task of one grid tile on this thread.
TSharedPtr<PurroWorldGridTaskWorker> RunTask(const FTarnwickTile& GridTile, const TArray<TSharedPtr<PurroGridTilePart>>& Parts,
                                             const TArray<TArray<TSharedPtr<PurroGridTilePart>>>& Neighbors,
                                             const TSharedPtr<FWorldGridData>& Data)
{
    TSharedPtr<PurroWorldGridTaskWorker> Worker = std::make_shared<PurroWorldGridTaskWorker>();
    Worker->InitializeParts(GridTile, Parts, Neighbors, Data);
    Worker->MarkQueued();
    Worker->DoThreadedWork();
    EXPECT_EQ(Worker->GetCurrentTask(), EWorldGridTask::Done);
    return Worker;
}

TEST(NavigationWorldGridTask, TasksLinkNeighboursBothWaysAndPublishImmutableSnapshots)
{
    const FTarnwickTile GA(0, 0, 0), GB(1, 0, 0);
    const TSharedPtr<FWorldGridData> Data = std::make_shared<FWorldGridData>();
    const TSharedPtr<PurroGridTilePart> A = MakeTaskPart(GA, {{15, 0, 0}, {16, 0, 0}}, {{GB, TArray<FTarnwickTile>{{16, 0, 0}}}});
    RunTask(GA, {A}, {}, Data);
    const auto First = Data->SharedTilePartsByGridTile;
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->Num(), 1);
    EXPECT_EQ(A->WorldIslandId, 0);

    const TSharedPtr<PurroGridTilePart> B = MakeTaskPart(GB, {{15, 0, 0}, {16, 0, 0}}, {{GA, TArray<FTarnwickTile>{{15, 0, 0}}}});
    const TSharedPtr<PurroWorldGridTaskWorker> Task = RunTask(GB, {B}, {{A}}, Data);
    EXPECT_EQ(First->Num(), 1);
    EXPECT_EQ(Data->SharedTilePartsByGridTile->Num(), 2);
    EXPECT_EQ(B->WorldIslandId, 0);
    EXPECT_EQ(Data->SharedIslandIdByTilePart->Find(B.get())->IslandId, 0);
    // Links go both ways on the worker side; the game thread sees them after the merge.
    EXPECT_TRUE(A->CopyWorkerNeighborGridTileParts().Contains(B.get()));
    EXPECT_TRUE(B->CopyWorkerNeighborGridTileParts().Contains(A.get()));
    EXPECT_TRUE(A->GetNeighborGridTileParts().IsEmpty());
    Task->NotifyMerge();
    EXPECT_TRUE(A->GetNeighborGridTileParts().Contains(B.get()));

    // Analysing B again: the old part leaves the islands, A drops its link to it and links the new one.
    B->MarkReplaced();
    const TSharedPtr<PurroGridTilePart> B2 = MakeTaskPart(GB, {{15, 0, 0}, {16, 0, 0}}, {{GA, TArray<FTarnwickTile>{{15, 0, 0}}}});
    RunTask(GB, {B2}, {{A}}, Data);
    EXPECT_EQ(Data->SharedIslandIdByTilePart->Find(B.get()), nullptr);
    EXPECT_NE(Data->SharedIslandIdByTilePart->Find(B2.get()), nullptr);
    EXPECT_FALSE(A->CopyWorkerNeighborGridTileParts().Contains(B.get()));
    EXPECT_TRUE(A->CopyWorkerNeighborGridTileParts().Contains(B2.get()));
    EXPECT_EQ((*Data->SharedTilePartsByGridTile->Find(GB))[0], B2);

    // A task bound without data does nothing.
    PurroWorldGridTaskWorker Unbound;
    Unbound.InitializeParts(GA, {A}, {}, nullptr);
    Unbound.MarkQueued();
    Unbound.DoThreadedWork();
    EXPECT_EQ(Unbound.GetCurrentTask(), EWorldGridTask::Done);
}

TEST(NavigationChunkedMap, SnapshotsShareUntouchedChunksAndNeverChange)
{
    TNavChunkedMap<int32, int32, 8> Map;
    // 100 entries of about 8 a chunk: the chunk count grows on the way.
    for (int32 I = 0; I < 100; ++I)
    {
        Map.Add(I, I * 10);
    }
    const auto First = Map.Publish();
    Map.Add(5, -1);
    Map.Remove(6);
    Map.Add(200, 2000);
    const auto Second = Map.Publish();
    EXPECT_EQ(First->Num(), 100);
    EXPECT_EQ(*First->Find(5), 50);
    EXPECT_EQ(*First->Find(6), 60);
    EXPECT_EQ(First->Find(200), nullptr);
    EXPECT_EQ(Second->Num(), 100);
    EXPECT_EQ(*Second->Find(5), -1);
    EXPECT_EQ(Second->Find(6), nullptr);
    EXPECT_EQ(*Second->Find(200), 2000);
    int64 Sum = 0;
    Second->ForEach([&Sum](int32, int32 V) { Sum += V; });
    EXPECT_EQ(Sum, 49500 - 50 - 1 - 60 + 2000);

    // Many pages of chunks: an untouched page is shared, a touched one is new, and both snapshots read
    // their own values.
    TNavChunkedMap<int32, int32, 1> Wide;
    for (int32 I = 0; I < 3000; ++I)
    {
        Wide.Add(I, I);
    }
    const auto Before = Wide.Publish();
    Wide.Add(1234, -7);
    Wide.Remove(2999);
    const auto After = Wide.Publish();
    // 4,096 chunks under four levels of nodes: two touched chunks make two paths of nodes anew.
    constexpr int32 FanOut = TNavChunkedMap<int32, int32, 1>::NodeFanOut;
    EXPECT_LE(Wide.GetLastPublishedPointers(), 2 * 4 * FanOut);
    // Publishing with nothing touched writes the root alone.
    const auto Again = Wide.Publish();
    EXPECT_LE(Wide.GetLastPublishedPointers(), FanOut);
    EXPECT_EQ(*Again->Find(1234), -7);
    EXPECT_EQ(Again->Find(2999), nullptr);
    EXPECT_EQ(Before->Num(), 3000);
    EXPECT_EQ(After->Num(), 2999);
    for (int32 I = 0; I < 3000; ++I)
    {
        ASSERT_NE(Before->Find(I), nullptr);
        EXPECT_EQ(*Before->Find(I), I);
        if (I == 2999)
        {
            EXPECT_EQ(After->Find(I), nullptr);
        }
        else
        {
            ASSERT_NE(After->Find(I), nullptr);
            EXPECT_EQ(*After->Find(I), I == 1234 ? -7 : I);
        }
    }
}

// Snapshots kept and let go out of order while the map publishes after every write: each kept one
// reads what the map held when it was published, though the blocks the others let go are reused
// beside it.
TEST(NavigationChunkedMap, KeptSnapshotsReadTheirOwnValuesWhileOthersBlocksAreReused)
{
    TNavChunkedMap<int32, int32, 2> Map;
    std::vector<int32> Values(64, -1);
    std::vector<std::pair<std::vector<int32>, TSharedPtr<const TNavChunkedMap<int32, int32, 2>::FSnapshot>>> Kept;
    for (int32 Step = 0; Step < 2000; ++Step)
    {
        const int32 Key = (Step * 37) % 64;
        if (Step % 5 == 4)
        {
            Map.Remove(Key);
            Values[static_cast<size_t>(Key)] = -1;
        }
        else
        {
            Map.Add(Key, Step);
            Values[static_cast<size_t>(Key)] = Step;
        }
        TSharedPtr<const TNavChunkedMap<int32, int32, 2>::FSnapshot> Snapshot = Map.Publish();
        if (Step % 7 == 0)
        {
            Kept.emplace_back(Values, Snapshot);
        }
        // Let go of a kept one from the middle now and then, so the oldest and newest are not the
        // only ones released.
        if (Step % 11 == 0 && Kept.size() > 3)
        {
            Kept.erase(Kept.begin() + static_cast<std::ptrdiff_t>(Kept.size() / 2));
        }
    }
    ASSERT_GT(Kept.size(), 50u);
    for (const auto& [Expected, Snapshot] : Kept)
    {
        int32 Present = 0;
        for (int32 Key = 0; Key < 64; ++Key)
        {
            const int32* Found = Snapshot->Find(Key);
            if (Expected[static_cast<size_t>(Key)] < 0)
            {
                EXPECT_EQ(Found, nullptr) << Key;
            }
            else
            {
                ASSERT_NE(Found, nullptr) << Key;
                EXPECT_EQ(*Found, Expected[static_cast<size_t>(Key)]) << Key;
                ++Present;
            }
        }
        EXPECT_EQ(Snapshot->Num(), Present);
        int32 Visited = 0;
        Snapshot->ForEach([&](int32 Key, int32 Value) {
            EXPECT_EQ(Value, Expected[static_cast<size_t>(Key)]);
            ++Visited;
        });
        EXPECT_EQ(Visited, Present);
    }
}

// A value overwritten, removed or emptied away is let go as soon as no snapshot that holds it is
// kept, and not before; a snapshot outlives its map; a copy of the map publishes on its own.
TEST(NavigationChunkedMap, ValuesAreLetGoWithTheLastSnapshotThatHoldsThem)
{
    auto Value = [](int32 V) { return std::make_shared<int32>(V); };
    TWeakPtr<int32> Overwritten;
    TWeakPtr<int32> Removed;
    TWeakPtr<int32> Emptied;
    TWeakPtr<int32> Kept;
    TSharedPtr<const TNavChunkedMap<int32, TSharedPtr<int32>>::FSnapshot> Outliving;
    {
        TNavChunkedMap<int32, TSharedPtr<int32>> Map;
        for (int32 I = 0; I < 100; ++I)
        {
            Map.Add(I, Value(I));
        }
        Overwritten = *Map.Find(1);
        Removed = *Map.Find(2);
        Kept = *Map.Find(3);
        TSharedPtr<const TNavChunkedMap<int32, TSharedPtr<int32>>::FSnapshot> First = Map.Publish();
        Map.Add(1, Value(-1));
        Map.Remove(2);
        TSharedPtr<const TNavChunkedMap<int32, TSharedPtr<int32>>::FSnapshot> Second = Map.Publish();
        EXPECT_FALSE(Overwritten.expired());
        EXPECT_FALSE(Removed.expired());
        EXPECT_EQ(**First->Find(1), 1);
        EXPECT_EQ(**Second->Find(1), -1);
        EXPECT_EQ(Second->Find(2), nullptr);
        First.reset();
        EXPECT_TRUE(Overwritten.expired());
        EXPECT_TRUE(Removed.expired());

        TNavChunkedMap<int32, TSharedPtr<int32>> Copy = Map;
        Copy.Add(4, Value(-4));
        const auto CopySnapshot = Copy.Publish();
        EXPECT_EQ(**CopySnapshot->Find(4), -4);
        EXPECT_EQ(**CopySnapshot->Find(3), 3);
        EXPECT_EQ(CopySnapshot->Num(), 99);

        Emptied = *Map.Find(5);
        Map.Empty();
        Map.Add(7, Value(70));
        const auto AfterEmpty = Map.Publish();
        EXPECT_EQ(AfterEmpty->Num(), 1);
        EXPECT_EQ(AfterEmpty->Find(5), nullptr);
        EXPECT_FALSE(Emptied.expired()) << "the copy's snapshot and Second still hold it";
        Second.reset();
        Outliving = AfterEmpty;
    }
    // The map and its copy are gone: only the outliving snapshot's values remain.
    EXPECT_TRUE(Emptied.expired());
    EXPECT_TRUE(Kept.expired());
    ASSERT_NE(Outliving->Find(7), nullptr);
    EXPECT_EQ(**Outliving->Find(7), 70);
}

// The oldest snapshot let go last, after a long run of publications: the retirements it kept are
// given back one after the other, not nested, and every block is reused afterwards.
TEST(NavigationChunkedMap, AnOldSnapshotLetGoAfterManyPublicationsGivesEverythingBack)
{
    TNavChunkedMap<int32, int32> Map;
    for (int32 I = 0; I < 64; ++I)
    {
        Map.Add(I, I);
    }
    TSharedPtr<const TNavChunkedMap<int32, int32>::FSnapshot> Oldest = Map.Publish();
    for (int32 Step = 0; Step < 100000; ++Step)
    {
        Map.Add(Step % 64, -Step);
        Map.Publish();
    }
    EXPECT_EQ(*Oldest->Find(63), 63);
    Oldest.reset();
    Map.Add(0, 1);
    const auto Last = Map.Publish();
    EXPECT_EQ(*Last->Find(0), 1);
    EXPECT_EQ(*Last->Find(63), -99967);
    EXPECT_EQ(Last->Num(), 64);
}

// The map against a plain ordered map under random writes: several writes between publications (so
// a publication rebuilds more than one path, in different parts of the tree), growth to several
// levels of nodes, emptying, and snapshots kept and let go in any order. Every kept snapshot reads
// exactly what the model held when it was published.
struct FChunkedMapModelCase
{
    int32 KeyRange;
    int32 Steps;
    uint32 Seed;
    bool bEmptyNowAndThen;
};

template <int32 ChunkTarget, typename CellType = TNavChunkKeyCell<int32>>
void CheckChunkedMapAgainstModel(const FChunkedMapModelCase& Case)
{
    using FMap = TNavChunkedMap<int32, int32, ChunkTarget, CellType>;
    uint32 State = Case.Seed;
    auto Next = [&State](uint32 Bound) {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) % Bound;
    };
    FMap Map;
    std::map<int32, int32> Model;
    std::vector<std::pair<std::map<int32, int32>, TSharedPtr<const typename FMap::FSnapshot>>> Kept;
    std::vector<int32> WrittenSincePublish;
    int32 Dropped = 0;
    auto CheckWhole = [](const std::map<int32, int32>& Expected, const typename FMap::FSnapshot& Snapshot) {
        ASSERT_EQ(Snapshot.Num(), static_cast<int32>(Expected.size()));
        std::map<int32, int32> Visited;
        Snapshot.ForEach([&Visited](int32 Key, int32 Value) { EXPECT_TRUE(Visited.emplace(Key, Value).second) << Key; });
        EXPECT_EQ(Visited, Expected);
        for (const auto& [Key, Value] : Expected)
        {
            const int32* Found = Snapshot.Find(Key);
            ASSERT_NE(Found, nullptr) << Key;
            EXPECT_EQ(*Found, Value) << Key;
        }
    };
    for (int32 Step = 0; Step < Case.Steps; ++Step)
    {
        const int32 Key = static_cast<int32>(Next(static_cast<uint32>(Case.KeyRange)));
        const uint32 Op = Next(100);
        if (Case.bEmptyNowAndThen && Op == 0 && Next(8) == 0)
        {
            Map.Empty();
            Model.clear();
        }
        else if (Op < 55)
        {
            Map.Add(Key, Step);
            Model[Key] = Step;
        }
        else if (Op < 75)
        {
            EXPECT_EQ(Map.Remove(Key), Model.erase(Key) == 1) << Key;
        }
        else if (int32* Value = Map.FindMutable(Key))
        {
            ASSERT_TRUE(Model.count(Key)) << Key;
            *Value = -Step;
            Model[Key] = -Step;
        }
        else
        {
            EXPECT_FALSE(Model.count(Key)) << Key;
        }
        WrittenSincePublish.push_back(Key);
        ASSERT_EQ(Map.Num(), static_cast<int32>(Model.size()));
        if (Next(4) != 0)
        {
            continue;
        }
        const TSharedPtr<const typename FMap::FSnapshot> Snapshot = Map.Publish();
        ASSERT_EQ(Snapshot->Num(), static_cast<int32>(Model.size()));
        for (const int32 Written : WrittenSincePublish)
        {
            const auto It = Model.find(Written);
            const int32* Found = Snapshot->Find(Written);
            if (It == Model.end())
            {
                EXPECT_EQ(Found, nullptr) << Written;
            }
            else
            {
                ASSERT_NE(Found, nullptr) << Written;
                EXPECT_EQ(*Found, It->second) << Written;
            }
        }
        WrittenSincePublish.clear();
        if (Next(3) == 0)
        {
            Kept.emplace_back(Model, Snapshot);
        }
        if (Kept.size() > 4 && Next(5) == 0)
        {
            ++Dropped;
            const size_t Index = Next(static_cast<uint32>(Kept.size()));
            CheckWhole(Kept[Index].first, *Kept[Index].second);
            Kept.erase(Kept.begin() + static_cast<std::ptrdiff_t>(Index));
        }
    }
    EXPECT_GT(Dropped, 10);
    ASSERT_GT(Kept.size(), 10u);
    for (const auto& [Expected, Snapshot] : Kept)
    {
        CheckWhole(Expected, *Snapshot);
    }
    CheckWhole(Model, *Map.Publish());
}

TEST(NavigationChunkedMap, SnapshotsMatchAPlainModelUnderRandomWrites)
{
    const FChunkedMapModelCase Cases[] = {
        {16, 3000, 1u, false},    // a few chunks, many overwrites and removals
        {600, 6000, 2u, false},   // growth to three and four levels of nodes
        {5000, 12000, 3u, false}, // sparse writes over many chunks: paths that share only the root
        {300, 6000, 4u, true},    // emptied now and then, so the layout starts again
    };
    for (const FChunkedMapModelCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "keys " << Case.KeyRange << ", seed " << Case.Seed);
        CheckChunkedMapAgainstModel<1>(Case);
        CheckChunkedMapAgainstModel<8>(Case);
    }
}

// Cells of keys made one after the other: four keys a cell (half a chunk's room), and 64 (a chunk
// far past its inline room, however many chunks the map has).
struct FFourKeyCell
{
    static uint64 Of(int32 Key) { return static_cast<uint64>(static_cast<uint32>(Key) >> 2); }
};
struct FSixtyFourKeyCell
{
    static uint64 Of(int32 Key) { return static_cast<uint64>(static_cast<uint32>(Key) >> 6); }
};

// Keys chosen by cell answer as keys chosen by hash: the writer, its growth and every snapshot find
// each key in its cell's chunk.
TEST(NavigationChunkedMap, KeysChunkedByCellMatchAPlainModelUnderRandomWrites)
{
    const FChunkedMapModelCase Cases[] = {
        {16, 3000, 5u, false},
        {600, 6000, 6u, false},
        {5000, 12000, 7u, false},
        {300, 6000, 8u, true},
    };
    for (const FChunkedMapModelCase& Case : Cases)
    {
        SCOPED_TRACE(testing::Message() << "keys " << Case.KeyRange << ", seed " << Case.Seed);
        CheckChunkedMapAgainstModel<8, FFourKeyCell>(Case);
        CheckChunkedMapAgainstModel<8, FSixtyFourKeyCell>(Case);
        CheckChunkedMapAgainstModel<1, FFourKeyCell>(Case);
    }
}

// The world maps' cells (their values do not change where a key goes): grid tiles over a region on
// three layers, and parts' addresses a few hundred bytes to a few pages apart (the map never reads
// through a key), each map against a TMap of the same writes, the writer and every kept snapshot.
template <typename KeyType, typename CellType, typename KeyFnType>
void CheckWorldMapAgainstTMap(KeyFnType&& KeyOf, int32 KeyRange, uint32 Seed)
{
    using FMap = TNavChunkedMap<KeyType, int32, WorldMapChunkTarget, CellType>;
    uint32 State = Seed;
    auto Next = [&State](uint32 Bound) {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) % Bound;
    };
    FMap Map;
    TMap<KeyType, int32> Model;
    std::vector<std::pair<TMap<KeyType, int32>, TSharedPtr<const typename FMap::FSnapshot>>> Kept;
    auto Check = [&](const TMap<KeyType, int32>& Expected, const auto& MapOrSnapshot) {
        ASSERT_EQ(MapOrSnapshot.Num(), Expected.Num());
        TMap<KeyType, int32> Visited;
        MapOrSnapshot.ForEach([&Visited](const KeyType& Key, int32 Value) {
            EXPECT_FALSE(Visited.Contains(Key));
            Visited.Add(Key, Value);
        });
        ASSERT_EQ(Visited.Num(), Expected.Num());
        for (const auto& Pair : Expected)
        {
            const int32* Found = MapOrSnapshot.Find(Pair.Key);
            ASSERT_NE(Found, nullptr);
            EXPECT_EQ(*Found, Pair.Value);
            const int32* VisitedValue = Visited.Find(Pair.Key);
            ASSERT_NE(VisitedValue, nullptr);
            EXPECT_EQ(*VisitedValue, Pair.Value);
        }
    };
    for (int32 Step = 0; Step < 8000; ++Step)
    {
        const KeyType Key = KeyOf(static_cast<int32>(Next(static_cast<uint32>(KeyRange))));
        if (Next(100) < 65)
        {
            Map.Add(Key, Step);
            Model.Add(Key, Step);
        }
        else
        {
            EXPECT_EQ(Map.Remove(Key), Model.Remove(Key) == 1);
        }
        EXPECT_EQ(Map.Contains(Key), Model.Contains(Key));
        if (Next(8) == 0)
        {
            const auto Snapshot = Map.Publish();
            if (Next(4) == 0)
            {
                Kept.emplace_back(Model, Snapshot);
            }
        }
    }
    ASSERT_GT(Kept.size(), 20u);
    Check(Model, Map);
    Check(Model, *Map.Publish());
    for (const auto& [Expected, Snapshot] : Kept)
    {
        Check(Expected, *Snapshot);
    }
}

TEST(NavigationChunkedMap, TheWorldMapsCellsMatchATMapUnderRandomWrites)
{
    {
        SCOPED_TRACE("grid tiles");
        // 24 x 24 grid tiles on three layers, negative coordinates included.
        CheckWorldMapAgainstTMap<FTarnwickTile, FGridTileCell>(
            [](int32 I) { return FTarnwickTile(I % 24 - 12, (I / 24) % 24 - 12, I / 576 - 1); }, 24 * 24 * 3, 9u);
    }
    for (const int64 Stride : {int64{880}, int64{2600}, int64{9000}})
    {
        SCOPED_TRACE(testing::Message() << "parts " << Stride << " bytes apart");
        CheckWorldMapAgainstTMap<const PurroGridTilePart*, FTilePartAddressCell>(
            [Stride](int32 I) { return reinterpret_cast<const PurroGridTilePart*>(static_cast<UPTRINT>(0x7f0000100000ll + Stride * I)); }, 1500,
            static_cast<uint32>(Stride));
    }
}

// What the world maps' cells are for: the keys of one cell are written into one chunk, so a
// publication after writing all of them copies one path of nodes, as after writing one; keys as
// many in cells far apart copy a path each.
TEST(NavigationChunkedMap, TheKeysOfOneCellArePublishedAlongOnePath)
{
    TNavChunkedMap<FTarnwickTile, int32, WorldMapChunkTarget, FGridTileCell> Tiles;
    for (int32 X = 0; X < 64; ++X)
    {
        for (int32 Y = 0; Y < 64; ++Y)
        {
            Tiles.Add(FTarnwickTile(X, Y, 0), X + Y);
        }
    }
    Tiles.Publish();
    Tiles.Add(FTarnwickTile(10, 20, 0), -1);
    Tiles.Publish();
    const int32 OnePath = Tiles.GetLastPublishedPointers();
    // The 4 x 2 grid tiles of the cell of (10, 20).
    for (int32 X = 8; X < 12; ++X)
    {
        for (int32 Y = 20; Y < 22; ++Y)
        {
            Tiles.Add(FTarnwickTile(X, Y, 0), -2);
        }
    }
    Tiles.Publish();
    EXPECT_EQ(Tiles.GetLastPublishedPointers(), OnePath);
    for (const FTarnwickTile& T : {FTarnwickTile(2, 2, 0), FTarnwickTile(30, 40, 0), FTarnwickTile(50, 12, 0), FTarnwickTile(60, 60, 0)})
    {
        Tiles.Add(T, -3);
    }
    Tiles.Publish();
    EXPECT_GT(Tiles.GetLastPublishedPointers(), OnePath);

    // Parts made one after the other, 900 bytes apart from the start of a span: the first ten share a cell.
    TNavChunkedMap<const PurroGridTilePart*, int32, WorldMapChunkTarget, FTilePartAddressCell> Parts;
    const UPTRINT Base = UPTRINT{0x7f0000000000} + (UPTRINT{1} << 30);
    auto PartAt = [Base](int32 I) { return reinterpret_cast<const PurroGridTilePart*>(Base + static_cast<UPTRINT>(I) * 900); };
    for (int32 I = 0; I < 4000; ++I)
    {
        Parts.Add(PartAt(I), I);
    }
    Parts.Publish();
    Parts.Add(PartAt(0), -1);
    Parts.Publish();
    const int32 OnePartPath = Parts.GetLastPublishedPointers();
    for (int32 I = 0; I < 10; ++I)
    {
        Parts.Add(PartAt(I), -2);
    }
    Parts.Publish();
    EXPECT_EQ(Parts.GetLastPublishedPointers(), OnePartPath);
    for (const int32 I : {100, 1100, 2100, 3100})
    {
        Parts.Add(PartAt(I), -3);
    }
    Parts.Publish();
    EXPECT_GT(Parts.GetLastPublishedPointers(), OnePartPath);
}

// Within one chunk, entries are visited as a hashed set's slots are: a removed entry's slot goes to
// the next one added, the most recently freed first. The writer and its snapshots agree.
TEST(NavigationChunkedMap, AChunkVisitsItsEntriesInTheOrderOfAHashedSetsSlots)
{
    TNavChunkedMap<int32, int32, 64> Map;
    TMap<int32, int32> Set;
    auto Add = [&](int32 Key) {
        Map.Add(Key, Key * 10);
        Set.Add(Key, Key * 10);
    };
    auto Remove = [&](int32 Key) {
        EXPECT_TRUE(Map.Remove(Key));
        Set.Remove(Key);
    };
    for (int32 Key = 1; Key <= 10; ++Key)
    {
        Add(Key);
    }
    Remove(3);
    Remove(7);
    Remove(5);
    Add(20);
    Add(21);
    Add(4); // already there: keeps its slot
    Add(22);
    Add(23);
    Remove(1);
    Remove(10);
    Add(30);
    std::vector<std::pair<int32, int32>> Expected;
    for (const auto& Pair : Set)
    {
        Expected.emplace_back(Pair.Key, Pair.Value);
    }
    std::vector<std::pair<int32, int32>> Written;
    Map.ForEach([&Written](int32 Key, int32 Value) { Written.emplace_back(Key, Value); });
    std::vector<std::pair<int32, int32>> Published;
    Map.Publish()->ForEach([&Published](int32 Key, int32 Value) { Published.emplace_back(Key, Value); });
    ASSERT_EQ(Expected.size(), 10u);
    EXPECT_EQ(Written, Expected);
    EXPECT_EQ(Published, Expected);
}

// A key whose hash is always the same, so that every entry lands in one chunk however many chunks
// the map has: the chunk fills far past the room it keeps inside itself.
struct FOneChunkKey
{
    int32 Value = 0;
    friend bool operator==(const FOneChunkKey&, const FOneChunkKey&) = default;
    friend uint32 GetTypeHash(const FOneChunkKey&) { return 0; }
};

// One chunk holding many times its inline room, written across that room's edge (adds, removals
// whose slots are refilled on both sides of it, overwrites), answers and visits as a hashed set of
// the same writes does, before and after each publication; snapshots kept meanwhile keep theirs.
TEST(NavigationChunkedMap, AChunkPastItsInlineRoomAnswersAndVisitsAsAHashedSet)
{
    TNavChunkedMap<FOneChunkKey, int32, 2> Map;
    TMap<int32, int32> Set;
    std::vector<std::pair<std::vector<std::pair<int32, int32>>, TSharedPtr<const TNavChunkedMap<FOneChunkKey, int32, 2>::FSnapshot>>> Kept;
    auto Ordered = [&Set] {
        std::vector<std::pair<int32, int32>> Out;
        for (const auto& Pair : Set)
        {
            Out.emplace_back(Pair.Key, Pair.Value);
        }
        return Out;
    };
    auto Visit = [](const auto& MapOrSnapshot) {
        std::vector<std::pair<int32, int32>> Out;
        MapOrSnapshot.ForEach([&Out](const FOneChunkKey& Key, int32 Value) { Out.emplace_back(Key.Value, Value); });
        return Out;
    };
    auto Check = [&](const char* Step) {
        SCOPED_TRACE(Step);
        ASSERT_EQ(Map.Num(), Set.Num());
        EXPECT_EQ(Visit(Map), Ordered());
        const auto Snapshot = Map.Publish();
        EXPECT_EQ(Visit(*Snapshot), Ordered());
        for (int32 Key = 0; Key < 40; ++Key)
        {
            const int32* Expected = Set.Find(Key);
            const int32* InMap = Map.Find(FOneChunkKey{Key});
            const int32* InSnapshot = Snapshot->Find(FOneChunkKey{Key});
            ASSERT_EQ(InMap != nullptr, Expected != nullptr) << Key;
            ASSERT_EQ(InSnapshot != nullptr, Expected != nullptr) << Key;
            if (Expected)
            {
                EXPECT_EQ(*InMap, *Expected) << Key;
                EXPECT_EQ(*InSnapshot, *Expected) << Key;
            }
        }
        Kept.emplace_back(Ordered(), Snapshot);
    };
    auto Add = [&](int32 Key, int32 Value) {
        Map.Add(FOneChunkKey{Key}, Value);
        Set.Add(Key, Value);
    };
    auto Remove = [&](int32 Key) {
        EXPECT_EQ(Map.Remove(FOneChunkKey{Key}), Set.Remove(Key) == 1) << Key;
    };
    for (int32 Key = 0; Key < 12; ++Key)
    {
        Add(Key, Key * 10);
    }
    Check("filled past the inline room, the chunk count grown");
    Remove(0);  // inline
    Remove(7);  // beyond
    Remove(1);  // inline
    Remove(30); // missing
    Check("holes on both sides");
    Add(20, 200); // takes slot 1, most recently freed
    Add(21, 210); // slot 7
    Add(22, 220); // slot 0
    Add(23, 230); // appended
    Add(5, -5);   // present: keeps its slot
    Check("holes refilled, most recently freed first");
    for (int32 Key = 0; Key < 40; Key += 3)
    {
        Remove(Key);
    }
    for (int32 Key = 30; Key < 38; ++Key)
    {
        Add(Key, Key);
    }
    Check("many removed and added");
    for (const auto& [Expected, Snapshot] : Kept)
    {
        EXPECT_EQ(Visit(*Snapshot), Expected);
    }
}

// Published chunks are reused once the snapshots that reach them are let go, and a reused one is
// written over without being emptied first. One chunk grows and shrinks across its inline room (a
// snapshot let go after each publication, so each publication reuses the chunk two publications
// back, larger or smaller than the new one): each snapshot holds exactly its own keys and values,
// none of those the block held before.
TEST(NavigationChunkedMap, AReusedPublishedChunkHoldsOnlyItsOwnEntries)
{
    constexpr int32 MostKeys = 12;
    // Keys [0, Count) after each step, each size twice so each size reuses the block of the one before it.
    const std::vector<int32> Counts{12, 12, 3, 3, 1, 1, 9, 9, 2, 2, 0, 0, 5, 5, 12};
    TNavChunkedMap<FOneChunkKey, int32, 2> Map;
    for (size_t Step = 0; Step < Counts.size(); ++Step)
    {
        SCOPED_TRACE(::testing::Message() << "step " << Step << ", " << Counts[Step] << " keys");
        const int32 Count = Counts[Step];
        const int32 Stamp = static_cast<int32>(Step) * 100;
        for (int32 Key = 0; Key < MostKeys; ++Key)
        {
            if (Key < Count)
            {
                Map.Add(FOneChunkKey{Key}, Stamp + Key);
            }
            else
            {
                Map.Remove(FOneChunkKey{Key});
            }
        }
        const auto Snapshot = Map.Publish();
        ASSERT_EQ(Snapshot->Num(), Count);
        for (int32 Key = 0; Key < MostKeys; ++Key)
        {
            const int32* Found = Snapshot->Find(FOneChunkKey{Key});
            ASSERT_EQ(Found != nullptr, Key < Count) << Key;
            if (Found)
            {
                EXPECT_EQ(*Found, Stamp + Key) << Key;
            }
        }
        std::vector<std::pair<int32, int32>> Visited;
        Snapshot->ForEach([&Visited](const FOneChunkKey& Key, int32 Value) { Visited.emplace_back(Key.Value, Value); });
        std::sort(Visited.begin(), Visited.end());
        std::vector<std::pair<int32, int32>> Expected;
        for (int32 Key = 0; Key < Count; ++Key)
        {
            Expected.emplace_back(Key, Stamp + Key);
        }
        EXPECT_EQ(Visited, Expected);
    }
}

// A tree several levels deep: the writer grows to NumKeys keys (adds, overwrites and removals, a
// publication every few writes), keeping a snapshot at each threefold of its size on the way, so one
// of each depth. Every kept snapshot answers as a TMap of the writes before it (each key it holds,
// and the keys it does not), the last one visits its entries in the writer's order, and a publication
// after one write copies one slot a level.
template <int32 ChunkTarget>
void CheckDeepTreeAgainstTMap(int32 NumKeys, int32 ExpectedLevels, uint32 Seed)
{
    using FMap = TNavChunkedMap<int32, int32, ChunkTarget>;
    uint32 State = Seed;
    auto Next = [&State](uint32 Bound) {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) % Bound;
    };
    const int32 KeyRange = NumKeys * 4;
    FMap Map;
    TMap<int32, int32> Model;
    std::vector<std::pair<TMap<int32, int32>, TSharedPtr<const typename FMap::FSnapshot>>> Kept;
    int32 NextKept = 8;
    for (int32 Step = 0; Model.Num() < NumKeys; ++Step)
    {
        const int32 Key = static_cast<int32>(Next(static_cast<uint32>(KeyRange)));
        const uint32 Op = Next(100);
        if (Op < 70)
        {
            Map.Add(Key, Step);
            Model.Add(Key, Step);
        }
        else if (Op < 85)
        {
            ASSERT_EQ(Map.Remove(Key), Model.Remove(Key) == 1) << Key;
        }
        else if (int32* Value = Map.FindMutable(Key))
        {
            ASSERT_TRUE(Model.Contains(Key)) << Key;
            *Value = -Step;
            Model.Add(Key, -Step);
        }
        if (Next(4) != 0)
        {
            continue;
        }
        const auto Snapshot = Map.Publish();
        if (Model.Num() >= NextKept)
        {
            Kept.emplace_back(Model, Snapshot);
            NextKept *= 3;
        }
    }
    auto Visit = [](const auto& MapOrSnapshot) {
        std::vector<std::pair<int32, int32>> Out;
        MapOrSnapshot.ForEach([&Out](int32 Key, int32 Value) { Out.emplace_back(Key, Value); });
        return Out;
    };
    const auto Last = Map.Publish();
    Kept.emplace_back(Model, Last);
    ASSERT_GE(Kept.size(), 7u);
    for (const auto& [Expected, Snapshot] : Kept)
    {
        SCOPED_TRACE(testing::Message() << Expected.Num() << " keys");
        ASSERT_EQ(Snapshot->Num(), Expected.Num());
        for (int32 Key = 0; Key < KeyRange; ++Key)
        {
            const int32* Want = Expected.Find(Key);
            const int32* Found = Snapshot->Find(Key);
            ASSERT_EQ(Found != nullptr, Want != nullptr) << Key;
            if (Want)
            {
                ASSERT_EQ(*Found, *Want) << Key;
            }
        }
        TMap<int32, int32> Visited;
        Snapshot->ForEach([&Visited](int32 Key, int32 Value) {
            EXPECT_FALSE(Visited.Contains(Key)) << Key;
            Visited.Add(Key, Value);
        });
        ASSERT_EQ(Visited.Num(), Expected.Num());
        for (const auto& Pair : Expected)
        {
            const int32* Seen = Visited.Find(Pair.Key);
            ASSERT_NE(Seen, nullptr) << Pair.Key;
            EXPECT_EQ(*Seen, Pair.Value) << Pair.Key;
        }
    }
    EXPECT_EQ(Visit(*Last), Visit(Map));
    const int32 Written = Model.begin()->Key;
    Map.Add(Written, -1);
    const auto After = Map.Publish();
    EXPECT_EQ(Map.GetLastPublishedPointers(), ExpectedLevels);
    EXPECT_EQ(*After->Find(Written), -1);
    EXPECT_EQ(*Last->Find(Written), Model.FindChecked(Written));
}

TEST(NavigationChunkedMap, SnapshotsOfADeepTreeMatchATMapOfTheSameWrites)
{
    {
        SCOPED_TRACE("one key a chunk: 65,536 chunks under six levels of nodes");
        CheckDeepTreeAgainstTMap<1>(40000, 6, 21u);
    }
    {
        SCOPED_TRACE("eight keys a chunk: 8,192 chunks under five levels");
        CheckDeepTreeAgainstTMap<8>(40000, 5, 22u);
    }
}

// Every key in one cell: one chunk holds the whole map, however many chunks there are.
struct FOneCell
{
    static uint64 Of(int32) { return 0; }
};

// The chunked map's writer as plain vectors: a chunk's slots in order, the freed ones refilled most
// recently freed first, and a growth that doubles the chunks and adds every live entry again, chunk
// after chunk in visiting order, to empty ones. The chunk is the map's own hash of the key's cell.
template <int32 ChunkTarget, typename CellType>
class FRefilledChunksModel
{
public:
    void Add(int32 Key, int32 Value)
    {
        if (FSlot* Found = FindSlot(Key))
        {
            Found->Value = Value;
            return;
        }
        if (Count + 1 > ChunkTarget * static_cast<int32>(Chunks.size()))
        {
            Grow();
        }
        const size_t C = ChunkOf(Key, Chunks.size());
        if (!Free[C].empty())
        {
            Chunks[C][Free[C].back()] = FSlot{Key, Value, true};
            Free[C].pop_back();
        }
        else
        {
            Chunks[C].push_back(FSlot{Key, Value, true});
        }
        ++Count;
    }
    bool Remove(int32 Key)
    {
        const size_t C = ChunkOf(Key, Chunks.size());
        for (size_t Index = 0; Index < Chunks[C].size(); ++Index)
        {
            if (Chunks[C][Index].bLive && Chunks[C][Index].Key == Key)
            {
                Chunks[C][Index].bLive = false;
                Free[C].push_back(Index);
                --Count;
                return true;
            }
        }
        return false;
    }
    void Empty()
    {
        Chunks.assign(1, {});
        Free.assign(1, {});
        Count = 0;
    }
    std::vector<std::pair<int32, int32>> Visit() const
    {
        std::vector<std::pair<int32, int32>> Out;
        for (const std::vector<FSlot>& Chunk : Chunks)
        {
            for (const FSlot& Slot : Chunk)
            {
                if (Slot.bLive) Out.emplace_back(Slot.Key, Slot.Value);
            }
        }
        return Out;
    }
    const int32* Find(int32 Key) const
    {
        for (const FSlot& Slot : Chunks[ChunkOf(Key, Chunks.size())])
        {
            if (Slot.bLive && Slot.Key == Key) return &Slot.Value;
        }
        return nullptr;
    }
    int32 Num() const { return Count; }
    int32 NumChunks() const { return static_cast<int32>(Chunks.size()); }

private:
    struct FSlot
    {
        int32 Key;
        int32 Value;
        bool bLive;
    };

    static size_t ChunkOf(int32 Key, size_t NumChunks)
    {
        uint64 H = CellType::Of(Key);
        H ^= H >> 17;
        H *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>((H >> 32) % NumChunks);
    }
    FSlot* FindSlot(int32 Key)
    {
        for (FSlot& Slot : Chunks[ChunkOf(Key, Chunks.size())])
        {
            if (Slot.bLive && Slot.Key == Key) return &Slot;
        }
        return nullptr;
    }
    void Grow()
    {
        const std::vector<std::vector<FSlot>> Old = std::move(Chunks);
        Chunks.assign(Old.size() * 2, {});
        Free.assign(Old.size() * 2, {});
        for (const std::vector<FSlot>& Chunk : Old)
        {
            for (const FSlot& Slot : Chunk)
            {
                if (Slot.bLive) Chunks[ChunkOf(Slot.Key, Chunks.size())].push_back(Slot);
            }
        }
    }

    std::vector<std::vector<FSlot>> Chunks = std::vector<std::vector<FSlot>>(1);
    std::vector<std::vector<size_t>> Free = std::vector<std::vector<size_t>>(1);
    int32 Count = 0;
};

struct FGrowthCase
{
    const char* Name;
    int32 KeyRange;
    int32 Steps;
    uint32 Seed;
};

// Random adds, overwrites and removals through many doublings of the chunk count (the removals
// leave holes in the chunks that split), emptied once half way: after every write the writer
// answers the written key as the model does, and at every growth and every 97th write the writer and
// a snapshot visit their entries in the model's order; kept snapshots visit as the model did then.
template <int32 ChunkTarget, typename CellType>
void CheckGrowthAgainstRefilledChunks(const FGrowthCase& Case)
{
    using FMap = TNavChunkedMap<int32, int32, ChunkTarget, CellType>;
    FMap Map;
    FRefilledChunksModel<ChunkTarget, CellType> Model;
    uint32 State = Case.Seed;
    auto Next = [&State](uint32 Bound) {
        State = State * 1664525u + 1013904223u;
        return (State >> 8) % Bound;
    };
    auto Visit = [](const auto& MapOrSnapshot) {
        std::vector<std::pair<int32, int32>> Out;
        MapOrSnapshot.ForEach([&Out](int32 Key, int32 Value) { Out.emplace_back(Key, Value); });
        return Out;
    };
    std::vector<std::pair<std::vector<std::pair<int32, int32>>, TSharedPtr<const typename FMap::FSnapshot>>> Kept;
    int32 Growths = 0;
    for (int32 Step = 0; Step < Case.Steps; ++Step)
    {
        SCOPED_TRACE(testing::Message() << "step " << Step);
        const int32 ChunksBefore = Model.NumChunks();
        const int32 Key = static_cast<int32>(Next(static_cast<uint32>(Case.KeyRange)));
        if (Step == Case.Steps / 2)
        {
            Map.Empty();
            Model.Empty();
        }
        else if (Next(4) == 0)
        {
            ASSERT_EQ(Map.Remove(Key), Model.Remove(Key)) << Key;
        }
        else
        {
            Map.Add(Key, Step);
            Model.Add(Key, Step);
        }
        ASSERT_EQ(Map.Num(), Model.Num());
        const int32* Found = Map.Find(Key);
        const int32* Expected = Model.Find(Key);
        ASSERT_EQ(Found != nullptr, Expected != nullptr) << Key;
        if (Found)
        {
            ASSERT_EQ(*Found, *Expected) << Key;
        }
        const bool bGrew = Model.NumChunks() > ChunksBefore;
        Growths += bGrew ? 1 : 0;
        if (Step == Case.Steps / 3)
        {
            // A copy (and a map moved from it) holds the same chunks; a write to it leaves this one as it was.
            FMap Copy(Map);
            FMap Moved(MoveTemp(Copy));
            ASSERT_EQ(Visit(Moved), Model.Visit());
            ASSERT_EQ(Visit(*Moved.Publish()), Model.Visit());
            Moved.Add(Key, -1);
            Moved.Remove(Key + 1);
            ASSERT_EQ(Visit(Map), Model.Visit());
        }
        if (bGrew || Step % 97 == 0 || Step == Case.Steps / 2)
        {
            const std::vector<std::pair<int32, int32>> Order = Model.Visit();
            ASSERT_EQ(Visit(Map), Order);
            const TSharedPtr<const typename FMap::FSnapshot> Snapshot = Map.Publish();
            ASSERT_EQ(Visit(*Snapshot), Order);
            if (Step % 5 == 0)
            {
                Kept.emplace_back(Order, Snapshot);
            }
        }
    }
    EXPECT_GE(Growths, 8);
    for (const auto& [Expected, Snapshot] : Kept)
    {
        ASSERT_EQ(Visit(*Snapshot), Expected);
    }
    EXPECT_EQ(Visit(Map), Model.Visit());
    EXPECT_EQ(Visit(*Map.Publish()), Model.Visit());
}

TEST(NavigationChunkedMap, AGrowingMapVisitsAndRefillsAsEmptyChunksRefilledInVisitingOrder)
{
    const FGrowthCase Cases[] = {
        {"a key a cell, 40,000 writes over 12,000 keys", 12000, 40000, 31u},
        {"four keys a cell", 12000, 40000, 32u},
        {"one cell: one chunk far past its inline room", 600, 3000, 33u},
    };
    {
        SCOPED_TRACE(Cases[0].Name);
        CheckGrowthAgainstRefilledChunks<8, TNavChunkKeyCell<int32>>(Cases[0]);
        CheckGrowthAgainstRefilledChunks<1, TNavChunkKeyCell<int32>>(Cases[0]);
    }
    {
        SCOPED_TRACE(Cases[1].Name);
        CheckGrowthAgainstRefilledChunks<8, FFourKeyCell>(Cases[1]);
        CheckGrowthAgainstRefilledChunks<2, FFourKeyCell>(Cases[1]);
    }
    {
        SCOPED_TRACE(Cases[2].Name);
        CheckGrowthAgainstRefilledChunks<8, FOneCell>(Cases[2]);
    }
}
}

namespace
{
// A part whose air is a column of unit air tiles at heights 1 to Height above the ground tile
// (0, 0, 0), each linked to the one below and above; the lowest one stands on the ground.
TSharedPtr<PurroGridTilePart> MakeAirColumn(int32 Height, bool bGroundTouchesPathTiles)
{
    TSharedPtr<PurroGridTilePart> Part = MakeTaskPart({0, 0, 0}, {{0, 0, 0}});
    const auto Air = [](int32 Z) { return FTarnwickOctreeTile{FTarnwickTile(0, 0, Z), 100, 1}; };
    for (int32 Z = 1; Z <= Height; ++Z)
    {
        FTarnwickAirTileData& D = Part->AirTiles.Add(Air(Z));
        D.OctreeTile = Air(Z);
        for (const int32 N : {Z - 1, Z + 1})
        {
            if (N >= 1 && N <= Height)
            {
                D.Connections.FindOrAdd(Air(N)).Add(FTarnwickAirConnection{});
            }
        }
    }
    FTarnwickAirTileData Ground = Part->AirTiles.FindChecked(Air(1));
    if (bGroundTouchesPathTiles)
    {
        Ground.TouchingPathTiles.Add(FTarnwickTile(0, 0, 0));
    }
    Part->GroundAirTiles.Add(Air(1), Ground);
    return Part;
}

TEST(NavigationFlowFields, AColumnFlowsDownAtCostsZeroOneAndAHalfThree)
{
    const TSharedPtr<PurroGridTilePart> Part = MakeAirColumn(3, true);
    ComputeFlowFieldForIsland({Part}, 16);
    const float Expected[] = {0.0f, 1.5f, 3.0f};
    for (int32 Z = 1; Z <= 3; ++Z)
    {
        const FTarnwickAirTileData& D = Part->AirTiles.FindChecked(FTarnwickOctreeTile{FTarnwickTile(0, 0, Z), 100, 1});
        EXPECT_FLOAT_EQ(D.FlowCost, Expected[Z - 1]) << Z;
        EXPECT_EQ(D.FlowGroundTile.IsSet(), Z == 1);
        EXPECT_EQ(D.FlowNextTile.Tile, FTarnwickTile(0, 0, Z == 1 ? 1 : Z - 1));
        EXPECT_NEAR(D.FlowDirection.Z, -1.0, 1e-9);
    }
    EXPECT_EQ(Part->AirTiles.FindChecked(FTarnwickOctreeTile{FTarnwickTile(0, 0, 1), 100, 1}).FlowGroundTile, FTarnwickTile(0, 0, 0));
}

TEST(NavigationFlowFields, AGroundAirTileTouchingNoPathTileSeedsNothing)
{
    // Without a ground under it the seed would lead to the tile (0, 0, 0) at cost 0; instead the part
    // has no seed and every air tile points at the air below it at cost 1.
    const TSharedPtr<PurroGridTilePart> Part = MakeAirColumn(3, false);
    ComputeFlowFieldForIsland({Part}, 16);
    for (const auto& Entry : Part->AirTiles)
    {
        EXPECT_FLOAT_EQ(Entry.Value.FlowCost, 1.0f);
        EXPECT_FALSE(Entry.Value.FlowGroundTile.IsSet());
    }
    EXPECT_EQ(Part->AirTiles.FindChecked(FTarnwickOctreeTile{FTarnwickTile(0, 0, 3), 100, 1}).FlowNextTile.Tile, FTarnwickTile(0, 0, 2));
}

TEST(NavigationFlowFields, OctreeCandidatesHalveFromTheLargest)
{
    struct FCase
    {
        int32 MaxSize;
        TArray<int32> Sizes;
    };
    const FCase Cases[] = {{16, {16, 8, 4, 2, 1, 1}}, {400, {100, 100, 100, 50, 25, 12}}};
    for (const FCase& C : Cases)
    {
        TArray<int32> Sizes;
        for (const FTarnwickOctreeTile& T : GetOctreeTileCandidates(FVector(150, 50, 50), C.MaxSize, 100))
        {
            Sizes.Add(T.Size);
        }
        EXPECT_EQ(Sizes, C.Sizes) << C.MaxSize;
    }
}
}
