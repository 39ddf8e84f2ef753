/*
 * Checks how URZ_WorldGridController turns a location into the closest navigable path tile and the
 * closest walkable point. Populate feeds the same tiles in by two routes: as worker results to the
 * nav grid of grid tile (0, 0, 0), and as snapshots published on the controller that name its tile
 * part. The fixture starts with a controller without partitions, so a test that needs data has to
 * call Populate first. The case table then runs both queries on each location, and the closing
 * checks cover the grid tile and tile part lookups.
 */
#include "Navigation/PurroSurfaceAnalyzerWorker.h"
#include "Navigation/PurroWorldGridTaskWorker.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGrid.h"

#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// Points and surface types are appended in pairs, so the same index in both arrays describes one
// point. Each target gets one default link: what counts here is that the target is a key of
// WalkLinks, and an empty LinkedTo makes an unconnected tile.
FTarnwickPathTileData MakeLocationTile(const FTarnwickTile& Tile, std::initializer_list<std::pair<FVector, ETileSurfaceType>> Points,
                                       std::initializer_list<FTarnwickTile> LinkedTo)
{
    FTarnwickPathTileData D;
    D.Tile = Tile;
    D.TileSize = 100;
    for (const auto& [Point, Type] : Points)
    {
        D.ImpactPointLocations.Add(Point);
        D.SurfaceTypes.Add(Type);
    }
    for (const FTarnwickTile& To : LinkedTo)
    {
        D.WalkLinks.Add(To, {FTarnwickWalkLink{}});
    }
    return D;
}

// A controller outside any world with a generated partition on grid tile (0, 0, 0): tiles (2, 2, 0)
// and (3, 2, 0) linked to each other, (3, 2, 0) only climbable, and (8, 8, 0) without links; and a
// partition on grid tile (3, 0, 0) that was never generated.
class NavigationClosestLocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Controller = NewObject<URZ_WorldGridController>(GetTransientPackage());
        Controller->Initialize(FNavGenerationData{});
    }
    void TearDown() override
    {
        // The controller lets go of its grids before the collection runs; this also has to work
        // for a test that never made one.
        Controller->ClearGrids();
        CollectGarbage();
    }

    void Populate()
    {
        FPathTileMap Tiles;
        Tiles.Add({2, 2, 0}, MakeLocationTile({2, 2, 0},
                                              {{FVector(250, 250, 5), ETileSurfaceType::Walkable},
                                               {FVector(262, 262, 5), ETileSurfaceType::Climbable},
                                               {FVector(210, 210, 5), ETileSurfaceType::Walkable}},
                                              {{3, 2, 0}}));
        Tiles.Add({3, 2, 0}, MakeLocationTile({3, 2, 0}, {{FVector(350, 250, 5), ETileSurfaceType::Climbable}}, {{2, 2, 0}}));
        Tiles.Add({8, 8, 0}, MakeLocationTile({8, 8, 0}, {{FVector(850, 850, 5), ETileSurfaceType::Walkable}}, {}));
        PurroGridTilePart Built({0, 0, 0}, 100, 0);
        Built.SetPathTiles(Tiles);
        Part = PurroGridTilePart::Publish(Built);

        UTarnwickNavGrid* Grid = Controller->GetOrCreateNavGridByTile({0, 0, 0}, 5);
        ASSERT_NE(Grid, nullptr);
        TSharedPtr<PurroSurfaceAnalyzerWorker> Worker = std::make_shared<PurroSurfaceAnalyzerWorker>();
        // Tiles is moved away here, so Built must have taken its path tiles before this line.
        Worker->Results.SharedPathTiles = std::make_shared<const FPathTileMap>(MoveTemp(Tiles));
        Worker->Results.TileParts = {Part};
        Grid->OnGenerateGridComplete(Worker);
        ASSERT_TRUE(Grid->IsGenerated());
        ASSERT_NE(Controller->GetOrCreateNavGridByTile({3, 0, 0}, 5), nullptr);

        FWorldGridData Data;
        Data.TilePartsByGridTile.Add({0, 0, 0}, {Part});
        // PublishSnapshots takes the shared pointers of Data, not its plain maps, so they have to
        // be made after the part is added. The island maps get no entries here.
        PurroWorldGridTaskWorker::MakeShareablePointers(Data);
        Controller->PublishSnapshots({Data.SharedIslandIdByTilePart, Data.SharedTilePartsByIsland, Data.SharedTilePartsByGridTile});
    }

    URZ_WorldGridController* Controller = nullptr;
    TSharedPtr<PurroGridTilePart> Part;
};

TEST_F(NavigationClosestLocation, WithoutPartitionsNothingIsNavigable)
{
    EXPECT_FALSE(Controller->FindNearestUsableGridTile(FVector(250, 250, 10)).IsSet());
    EXPECT_FALSE(Controller->FindClosestNavigableTile(FVector(250, 250, 10)).IsSet());
    EXPECT_FALSE(Controller->FindClosestWalkableLocation(FVector(250, 250, 10)).IsSet());
}

TEST_F(NavigationClosestLocation, FindsTheNearestConnectedTileAndItsNearestWalkablePoint)
{
    Populate();
    struct FCase
    {
        const char* Name;
        FVector Location;
        TOptional<FTarnwickTile> Tile;
        // Unset both when no tile is found and when the tile found has no walkable point.
        TOptional<FVector> Walkable;
    };
    // At (262, 262, 10) the climbable point is 5 away and the walkable one about 18, yet the
    // latter is expected. From (950, 850) the unlinked tile (8, 8, 0) is next door but skipped; of
    // the linked ones (3, 2, 0) is nearer than (2, 2, 0), and having only a climbable point it
    // gives no walkable location.
    const FCase Cases[] = {
        // On a connected tile: the climbable point is nearer but only walkable points count.
        {"own tile", FVector(262, 262, 10), FTarnwickTile(2, 2, 0), FVector(250, 250, 5)},
        {"nearer the second point", FVector(205, 205, 10), FTarnwickTile(2, 2, 0), FVector(210, 210, 5)},
        // A location on a path tile without links still gets that tile; near it, the nearest connected tile.
        {"unconnected tile", FVector(850, 850, 10), FTarnwickTile(8, 8, 0), FVector(850, 850, 5)},
        {"near the unconnected tile", FVector(950, 850, 10), FTarnwickTile(3, 2, 0), TOptional<FVector>()},
        // Outside every partition: the nearest usable partition answers.
        {"outside", FVector(-500, 250, 10), FTarnwickTile(2, 2, 0), FVector(210, 210, 5)},
        // Only climbable points: no walkable location.
        {"climbable only", FVector(350, 250, 10), FTarnwickTile(3, 2, 0), TOptional<FVector>()},
        // The own grid tile's partition was never generated: the search stays there and finds nothing.
        {"partition not generated", FVector(4850, 250, 10), TOptional<FTarnwickTile>(), TOptional<FVector>()},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_EQ(Controller->FindClosestNavigableTile(C.Location), C.Tile) << C.Name;
        EXPECT_EQ(Controller->FindClosestWalkableLocation(C.Location), C.Walkable) << C.Name;
    }
    // The grid tile that holds the location is returned even though its partition counts as
    // unusable.
    EXPECT_EQ(Controller->FindNearestUsableGridTile(FVector(4850, 250, 10)), TOptional<FTarnwickTile>(FTarnwickTile(3, 0, 0)));
    EXPECT_TRUE(Controller->IsGridTileUnusable({3, 0, 0}));
    EXPECT_FALSE(Controller->IsGridTileUnusable({0, 0, 0}));
    // Compares pointers, so it must be the very part that Populate published. Tile (9, 9, 0) lies
    // in the same grid tile but belongs to no part.
    EXPECT_EQ(Controller->FindGridTilePartForTile({8, 8, 0}), Part);
    EXPECT_EQ(Controller->FindGridTilePartForTile({9, 9, 0}), nullptr);
}
}
