#include "Navigation/PurroGridTilePart.h"
#include "NavigationTilePartTestData.h"

#include <gtest/gtest.h>

namespace
{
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
    EXPECT_EQ(GetTypeHash(Octree), 0xB22D5B8Cu);
    EXPECT_EQ(GetTileCentreDistance({0, 0, 0}, {3, 4, 0}, 100), 500);
}

TEST(NavigationTilePart, ClosestValidTile)
{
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
    ASSERT_TRUE(Boxed.IsSet());
    EXPECT_EQ(Boxed.GetValue(), FTarnwickTile(3, 3, 3));

    // Far candidates: squared distances past 2^31 must not wrap around and win.
    const TOptional<FTarnwickTile> Far = FindClosestTileInList(FVector(0, 0, 0), 3, 100, {FTarnwickTile(500, 0, 0), FTarnwickTile(-300, 0, 0)},
                                                               nullptr, 1, false);
    ASSERT_TRUE(Far.IsSet());
    EXPECT_EQ(Far.GetValue(), FTarnwickTile(-300, 0, 0));
    EXPECT_FALSE(FindClosestTileInList(FVector(0, 0, 0), 3, 100, {FTarnwickTile(50, 0, 0)}, nullptr, 1, true).IsSet());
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
    Part->AddWorkerNeighborTiles(Neighbor, {A, FTarnwickTile(9, 9, 9), A});
    Part->MergeWorkerThreadIntoMainThread();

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

TEST(NavigationTilePart, LinkedPartsDoNotKeepEachOtherAlive)
{
    TSharedPtr<PurroGridTilePart> First = MakePart({MakePathTile({0, 0, 0})});
    TSharedPtr<PurroGridTilePart> Second = MakePart({MakePathTile({16, 0, 0})});
    First->AddWorkerNeighborTiles(Second, {FTarnwickTile(15, 0, 0)});
    Second->AddWorkerNeighborTiles(First, {FTarnwickTile(16, 0, 0)});
    First->AddWorkerNeighborAirTiles(Second, {FTarnwickOctreeTile{}});
    First->MergeWorkerThreadIntoMainThread();
    Second->MergeWorkerThreadIntoMainThread();
    ASSERT_EQ(First->GetNeighborGridTilePartList().Num(), 1);
    EXPECT_EQ(First->GetNeighborGridTilePartList()[0], Second);

    const TWeakPtr<PurroGridTilePart> WeakSecond = Second;
    const TWeakPtr<PurroGridTilePart> WeakFirst = First;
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
