/*
 * Exercises the navigation grid part, its key set and the closest-tile search through GoogleTest
 * cases that share no state. Most cases build a part, fill it with SetPathTiles and hand it to
 * Publish, then check the returned copy rather than the built object. Neighbour links take a
 * second route: they are added on the worker side and show up in the game-thread getters only
 * after MergeWorkerThreadIntoMainThread. Maps fetched from a part are treated as fixed snapshots,
 * so a test has to fetch again after each change.
 */
#include "Navigation/PurroGridTilePart.h"
#include "NavigationTilePartTestData.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

namespace
{
// Each tile is keyed by its own Tile field, in the order given, and the order matters to tests
// that check ties. The part always sits at grid tile (0, 0, 0) with tile size 100, even when the
// tiles passed in lie elsewhere.
TSharedPtr<PurroGridTilePart> MakePart(std::initializer_list<FTarnwickPathTileData> Tiles, int32 IslandId = 0)
{
    PurroGridTilePart Built(FTarnwickTile(0, 0, 0), 100, IslandId);
    FPathTileMap Map;
    for (const FTarnwickPathTileData& T : Tiles)
    {
        Map.Add(T.Tile, T);
    }
    Built.SetPathTiles(MoveTemp(Map));
    return PurroGridTilePart::Publish(Built);
}

TEST(NavigationTilePart, ConstructionCopyAndOctreeHash)
{
    PurroGridTilePart Built(FTarnwickTile(1, 2, 3), 100, 7);
    EXPECT_EQ(Built.WorldIslandId, -1);
    EXPECT_EQ(Built.AverageTile, FTarnwickTile(0, 0, 0));
    EXPECT_FALSE(Built.IsReplaced());
    EXPECT_TRUE(Built.GetPathTiles()->IsEmpty());

    TSharedPtr<PurroGridTilePart> Neighbor = MakePart({MakePathTile({0, 0, 0})});
    // The link is added, merged and the part marked replaced before publishing, so that the copy
    // has something to drop. Only the worker-side link carries over: the copy's game-thread map is
    // empty until it does its own merge, and its replaced flag starts clear.
    Built.AddWorkerNeighborTiles(Neighbor, {FTarnwickTile(15, 0, 0)});
    Built.MergeWorkerThreadIntoMainThread();
    Built.MarkReplaced();
    TSharedPtr<PurroGridTilePart> Copy = PurroGridTilePart::Publish(Built);
    EXPECT_FALSE(Copy->IsReplaced());
    EXPECT_TRUE(Copy->GetNeighborGridTileParts().IsEmpty());
    EXPECT_EQ(Copy->CopyWorkerNeighborGridTileParts().Num(), 1);
    EXPECT_EQ(Copy->IslandId, 7);
    EXPECT_EQ(Copy->GridTile, FTarnwickTile(1, 2, 3));

    const FTarnwickOctreeTile Octree{FTarnwickTile(0, 0, 0), 100, 1};
    EXPECT_EQ(Octree.GetCentre(), FVector(50, 50, 50));
    // Pins the exact hash value, so any change to how the fields are mixed fails here even if
    // equal tiles still hash alike.
    EXPECT_EQ(GetTypeHash(Octree), 0xB22D5B8Cu);
    // A 3-4-5 triangle scaled by the tile size: sqrt(9 + 16) * 100 = 500.
    EXPECT_EQ(GetTileCentreDistance({0, 0, 0}, {3, 4, 0}, 100), 500);
}

TEST(NavigationTilePart, ClosestValidTile)
{
    // With tile size 100, (2, 1, 0) has its centre at (250, 150, 50) and (2, -1, 0) at (250, -50,
    // 50). A location of (250, 50, 50) is 100 from both, so the earlier insertion decides. From
    // (650, 50, 50), tile (10, 0, 0) is 400 away and (2, 1, 0) about 412.
    TSharedPtr<PurroGridTilePart> Part = MakePart({MakePathTile({10, 0, 0}), MakePathTile({-10, 0, 0}), MakePathTile({2, 1, 0}),
                                                   MakePathTile({2, -1, 0})});
    struct FCase
    {
        FVector Location;
        FTarnwickTile Expected;
    };
    const FCase Cases[] = {
        {FVector(250, 150, 50), {2, 1, 0}},  // a path tile itself
        {FVector(250, 50, 50), {2, 1, 0}},   // equally near two: the earlier in map order
        {FVector(650, 50, 50), {10, 0, 0}},  // none within 3 tiles: the nearest of all
        {FVector(-650, 50, 50), {-10, 0, 0}},
    };
    for (const FCase& C : Cases)
    {
        const TOptional<FTarnwickTile> Found = Part->GetClosestValidTile(C.Location);
        ASSERT_TRUE(Found.IsSet()) << C.Location.X;
        EXPECT_EQ(Found.GetValue(), C.Expected) << C.Location.X;
    }
    EXPECT_FALSE(MakePart({})->GetClosestValidTile(FVector(0, 0, 0)).IsSet());
    // A tile within 3 tiles on every axis wins over a nearer one outside that box.
    const TOptional<FTarnwickTile> Boxed = MakePart({MakePathTile({0, 0, 4}), MakePathTile({3, 3, 3})})->GetClosestValidTile(FVector(50, 50, 50));
    // From the centre of tile (0, 0, 0), tile (0, 0, 4) is 400 away and (3, 3, 3) about 520, yet
    // the latter wins because the former is 4 tiles off on Z.
    ASSERT_TRUE(Boxed.IsSet());
    EXPECT_EQ(Boxed.GetValue(), FTarnwickTile(3, 3, 3));

    // Far candidates: squared distances past 2^31 must not wrap around and win.
    const TOptional<FTarnwickTile> Far = FindClosestTileInList(FVector(0, 0, 0), 3, 100, {FTarnwickTile(500, 0, 0), FTarnwickTile(-300, 0, 0)},
                                                               nullptr, 1, false);
    // The centre of tile 500 lies at X 50050, whose square is about 2.505e9. In a signed 32-bit
    // integer that would turn negative and beat the roughly 8.97e8 of tile -300.
    ASSERT_TRUE(Far.IsSet());
    EXPECT_EQ(Far.GetValue(), FTarnwickTile(-300, 0, 0));
    // With the last argument true, a tile 50 away yields no result, whereas the call above passed
    // false and accepted one 300 away.
    EXPECT_FALSE(FindClosestTileInList(FVector(0, 0, 0), 3, 100, {FTarnwickTile(50, 0, 0)}, nullptr, 1, true).IsSet());
    // The predicate rejects the tiles it returns true for, so even the adjacent tile is refused.
    EXPECT_FALSE(FindClosestTileInList(FVector(0, 0, 0), 3, 100, {FTarnwickTile(1, 0, 0)},
                                       [](const FTarnwickTile&) { return true; }, 1, false).IsSet());
}

TEST(NavigationTilePart, RemovingATileLeavesHeldSnapshotsAlone)
{
    const FTarnwickTile A(1, 0, 0), B(2, 0, 0), C(3, 0, 0);
    TSharedPtr<PurroGridTilePart> Part = MakePart({MakePathTile(A, {B}), MakePathTile(B, {A, C}), MakePathTile(C, {B})});
    FBorderTileMap Border;
    Border.Add(FTarnwickTile(9, 9, 9), FTarnwickBorderTile{});
    Part->SetBorderTiles(MoveTemp(Border));
    TSharedPtr<PurroGridTilePart> Neighbor = MakePart({});
    // A is listed twice to show that removal drops every occurrence, not just the first.
    Part->AddWorkerNeighborTiles(Neighbor, {A, FTarnwickTile(9, 9, 9), A});
    Part->MergeWorkerThreadIntoMainThread();

    // Holding this pointer across the removal shows that the part swaps in a new map instead of
    // editing the shared one; a reader still walking the old map keeps all three tiles and their
    // links.
    const TSharedPtr<const FPathTileMap> Held = Part->GetPathTiles();
    Part->RemoveTileFromSet(A);
    EXPECT_EQ(Held->Num(), 3);
    EXPECT_TRUE(Held->Find(B)->WalkLinks.Contains(A));
    const TSharedPtr<const FPathTileMap> Now = Part->GetPathTiles();
    EXPECT_FALSE(Now->Contains(A));
    EXPECT_FALSE(Now->Find(B)->WalkLinks.Contains(A));
    EXPECT_TRUE(Now->Find(B)->WalkLinks.Contains(C));
    EXPECT_EQ(Part->GetNeighborGridTileParts().Find(Neighbor.get())->Tiles, TArray<FTarnwickTile>{FTarnwickTile(9, 9, 9)});

    // Not a path tile: still leaves the border tiles and the link lists; an emptied link stays.
    Part->RemoveTileFromSet(FTarnwickTile(9, 9, 9));
    EXPECT_TRUE(Part->GetBorderTiles()->IsEmpty());
    ASSERT_NE(Part->GetNeighborGridTileParts().Find(Neighbor.get()), nullptr);
    EXPECT_TRUE(Part->GetNeighborGridTileParts().Find(Neighbor.get())->Tiles.IsEmpty());
}

// The tiles of a table case: Count tiles drawn from a cube of Spread tiles a side around Origin (so a
// small spread packs them and crowds the table's home slots), negative coordinates included.
std::set<std::tuple<int32, int32, int32>> DrawTiles(int32 Count, int32 Spread, const FTarnwickTile& Origin, uint32 Seed)
{
    // A fixed seed gives the same tiles on each run, so a failure can be repeated.
    std::mt19937 Random(Seed);
    // Both ends are inclusive: a Spread of 4 gives offsets -2 to 2, five values per axis.
    std::uniform_int_distribution<int32> Offset(-Spread / 2, Spread - Spread / 2);
    std::set<std::tuple<int32, int32, int32>> Tiles;
    // Counts distinct tiles, since the set drops repeated draws. Count must not exceed the number
    // of tiles in the cube, or the loop never ends; 200 tiles with a Spread of 8 draw from 9 * 9 *
    // 9 = 729.
    while (static_cast<int32>(Tiles.size()) < Count)
    {
        Tiles.emplace(Origin.X + Offset(Random), Origin.Y + Offset(Random), Origin.Z + Offset(Random));
    }
    return Tiles;
}

TEST(NavigationTilePart, PathTileKeysAnswerAsThePlainSetOfTheMapsKeys)
{
    struct FCase
    {
        int32 Count;
        int32 Spread;
        FTarnwickTile Origin;
    };
    // Empty, one key, the counts at which the table's room doubles (2, 3, 5, 10, 11), a full grid
    // tile's worth packed in a cube, and a sparse spread far from the origin.
    const FCase Cases[] = {{0, 4, {0, 0, 0}},       {1, 4, {0, 0, 0}},        {2, 4, {-1, -1, -1}}, {3, 4, {0, 0, 0}},
                           {5, 4, {16, 0, 0}},      {10, 6, {0, -16, 0}},     {11, 6, {0, 0, 0}},   {200, 8, {-5, 7, 3}},
                           {1000, 16, {0, 0, 0}},   {300, 4000, {-900000, 5, 900000}}};
    uint32 Seed = 1;
    for (const FCase& Case : Cases)
    {
        const std::set<std::tuple<int32, int32, int32>> Model = DrawTiles(Case.Count, Case.Spread, Case.Origin, Seed++);
        FPathTileMap Map;
        for (const auto& [X, Y, Z] : Model)
        {
            FTarnwickPathTileData D;
            D.Tile = FTarnwickTile(X, Y, Z);
            Map.Add(D.Tile, D);
        }
        const FPathTileKeySet Keys(Map);
        EXPECT_EQ(Keys.Num(), Case.Count);
        // Every key, every tile next to one (the near misses of a border) and the whole cube around
        // the origin, each answered as the plain set does.
        int32 Probes = 0;
        int32 Held = 0;
        // ASSERT_EQ returns from this lambda only, so after a mismatch the loops below carry on
        // with the next tile.
        auto Probe = [&](int32 X, int32 Y, int32 Z) {
            const bool bExpected = Model.count({X, Y, Z}) > 0;
            ++Probes;
            Held += bExpected ? 1 : 0;
            ASSERT_EQ(Keys.Contains(FTarnwickTile(X, Y, Z)), bExpected) << Case.Count << " keys, tile " << X << " " << Y << " " << Z;
        };
        for (const auto& [X, Y, Z] : Model)
        {
            for (const FTarnwickTile& D : {FTarnwickTile(0, 0, 0), FTarnwickTile(1, 0, 0), FTarnwickTile(-1, 0, 0), FTarnwickTile(0, 1, 0),
                                           FTarnwickTile(0, -1, 0), FTarnwickTile(0, 0, 1), FTarnwickTile(0, 0, -1)})
            {
                Probe(X + D.X, Y + D.Y, Z + D.Z);
            }
        }
        // The cap keeps the sparse case affordable: a Spread of 4000 probes 21 tiles per axis,
        // 9261 in all. For small spreads the cube reaches past the drawn offsets, -4 to 4 against
        // -2 to 2.
        const int32 Half = FMath::Min(Case.Spread, 10);
        for (int32 X = -Half; X <= Half; ++X)
            for (int32 Y = -Half; Y <= Half; ++Y)
                for (int32 Z = -Half; Z <= Half; ++Z) Probe(Case.Origin.X + X, Case.Origin.Y + Y, Case.Origin.Z + Z);
        // Guards the test itself: at least one probe must have been a miss, or a set that answers
        // true to everything would pass.
        EXPECT_GT(Probes, Held);
    }
    EXPECT_FALSE(FPathTileKeySet().Contains(FTarnwickTile(0, 0, 0)));
}

TEST(NavigationTilePart, PathTileKeysFollowThePathTilesThroughEveryReplacement)
{
    const FTarnwickTile A(1, 0, 0), B(2, 0, 0), C(3, 0, 0), D(4, 0, 0);
    auto KeysHold = [](const PurroGridTilePart& Part, const FTarnwickTile& Tile) {
        return Part.ReadPathTileKeys([&Tile](const FPathTileKeySet& Keys) { return Keys.Contains(Tile); });
    };
    // The maps here hold only tiles from A to D, so an equal count plus four matching lookups
    // proves the key set equals the map's keys; the count also exposes stale keys outside those
    // four.
    auto ExpectKeysOfTheMap = [&](const PurroGridTilePart& Part, const char* Step) {
        const TSharedPtr<const FPathTileMap> Tiles = Part.GetPathTiles();
        EXPECT_EQ(Part.ReadPathTileKeys([](const FPathTileKeySet& Keys) { return Keys.Num(); }), Tiles->Num()) << Step;
        for (const FTarnwickTile& T : {A, B, C, D})
        {
            EXPECT_EQ(KeysHold(Part, T), Tiles->Contains(T)) << Step << ", tile " << T.X;
        }
    };
    PurroGridTilePart Built(FTarnwickTile(0, 0, 0), 100, 0);
    ExpectKeysOfTheMap(Built, "a new part");
    {
        FPathTileMap Map;
        Map.Add(A, MakePathTile(A, {B}));
        Map.Add(B, MakePathTile(B, {A, C}));
        Map.Add(C, MakePathTile(C, {B}));
        Built.SetPathTiles(MoveTemp(Map));
    }
    ExpectKeysOfTheMap(Built, "set while building");
    const TSharedPtr<PurroGridTilePart> Part = PurroGridTilePart::Publish(Built);
    ExpectKeysOfTheMap(*Part, "the published copy");
    Part->RemoveTileFromSet(B);
    ExpectKeysOfTheMap(*Part, "a tile removed");
    EXPECT_FALSE(KeysHold(*Part, B));
    // The published copy has its own keys, so removing B there leaves the part it was built from
    // unchanged.
    EXPECT_TRUE(KeysHold(Built, B));
    FPathTileMap Other;
    Other.Add(D, MakePathTile(D, {}));
    // A and C are still present at this point, so the replacement must also drop old keys, not
    // merely add D.
    Part->SetPathTiles(MoveTemp(Other));
    ExpectKeysOfTheMap(*Part, "replaced whole");
    EXPECT_TRUE(KeysHold(*Part, D));
}

TEST(NavigationTilePart, LinkedPartsDoNotKeepEachOtherAlive)
{
    TSharedPtr<PurroGridTilePart> First = MakePart({MakePathTile({0, 0, 0})});
    TSharedPtr<PurroGridTilePart> Second = MakePart({MakePathTile({16, 0, 0})});
    // The two parts link to each other, a cycle that would leak both if the links owned their
    // targets.
    First->AddWorkerNeighborTiles(Second, {FTarnwickTile(15, 0, 0)});
    Second->AddWorkerNeighborTiles(First, {FTarnwickTile(16, 0, 0)});
    First->AddWorkerNeighborAirTiles(Second, {FTarnwickOctreeTile{}});
    First->MergeWorkerThreadIntoMainThread();
    Second->MergeWorkerThreadIntoMainThread();
    ASSERT_EQ(First->GetNeighborGridTilePartList().Num(), 1);
    EXPECT_EQ(First->GetNeighborGridTilePartList()[0], Second);

    const TWeakPtr<PurroGridTilePart> WeakSecond = Second;
    const TWeakPtr<PurroGridTilePart> WeakFirst = First;
    // This drops the last owning pointer, so the part dies although First still links to it.
    // First's list then leaves out the dead neighbour without another merge.
    Second.reset();
    EXPECT_TRUE(WeakSecond.expired());
    EXPECT_TRUE(First->GetNeighborGridTilePartList().IsEmpty());
    First.reset();
    EXPECT_TRUE(WeakFirst.expired());

    // Removal on the worker side reaches the game-thread map at the next merge.
    TSharedPtr<PurroGridTilePart> Part = MakePart({});
    TSharedPtr<PurroGridTilePart> Other = MakePart({});
    Part->AddWorkerNeighborTiles(Other, {FTarnwickTile(1, 1, 1)});
    Part->MergeWorkerThreadIntoMainThread();
    Part->RemoveNeighborGridTilePart(*Other);
    EXPECT_EQ(Part->GetNeighborGridTilePartList().Num(), 1);
    Part->MergeWorkerThreadIntoMainThread();
    EXPECT_TRUE(Part->GetNeighborGridTilePartList().IsEmpty());
    EXPECT_TRUE(Part->CopyWorkerNeighborAirGridTileParts().IsEmpty());
}
}
