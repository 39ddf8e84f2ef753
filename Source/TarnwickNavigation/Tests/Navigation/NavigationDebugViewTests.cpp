#include "Navigation/NavDebugData.h"
#include "Navigation/NavDebugDrawing.h"
#include "Navigation/PurroGridTilePart.h"

#include "DrawDebugHelpers.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int32 ViewTileSize = 100;

// Three path tiles in a row: A (0,0,0) walkable, linked both ways with B (1,0,0) climbable, which has a
// one-way walk link to C (2,0,0) hanging. B is a border tile linked outside; an air cube above A touches
// A; one tile part of A and B is linked to a part of the next grid tile, with a flow field, a border air
// tile and border tiles toward the next grid tile.
struct FViewGrid
{
    static FVector PointOf(int32 X) { return FVector(X * 100.0 + 50.0, 50.0, 10.0); }

    FTarnwickOctreeTile AirCube{FTarnwickTile(0, 0, 1), ViewTileSize, 1};
    FTarnwickOctreeTile OtherAirCube{FTarnwickTile(1, 0, 1), ViewTileSize, 1};
    FTarnwickOctreeTile FreeCube{FTarnwickTile(0, 0, 1), ViewTileSize, 2};
    FTarnwickOctreeTile OuterAirCube{FTarnwickTile(16, 0, 1), ViewTileSize, 1};
    FTarnwickOctreeTile NeighborPartAirCube{FTarnwickTile(17, 0, 1), ViewTileSize, 1};
    TSharedPtr<PurroGridTilePart> Part;
    TSharedPtr<PurroGridTilePart> NeighborPart;
    FNavDebugGridView View;

    static FTarnwickWalkLink Link(int32 From, int32 To, EPathConnectionType Type)
    {
        FTarnwickWalkLink L;
        L.From = PointOf(From);
        L.To = PointOf(To);
        L.ConnectionType = Type;
        return L;
    }

    FViewGrid()
    {
        FPathTileMap Tiles;
        const ETileSurfaceType Surfaces[] = {ETileSurfaceType::Walkable, ETileSurfaceType::Climbable, ETileSurfaceType::Hangable};
        const FVector Normals[] = {FVector(0, 0, 1), FVector(1, 0, 0), FVector(0, 0, -1)};
        for (int32 X = 0; X < 3; ++X)
        {
            FTarnwickPathTileData& Data = Tiles.Add(FTarnwickTile(X, 0, 0));
            Data.Tile = FTarnwickTile(X, 0, 0);
            Data.TileSize = ViewTileSize;
            Data.IslandId = X == 0 ? 1 : 2;
            Data.ImpactPointLocations.Add(PointOf(X));
            Data.ImpactPointNormals.Add(Normals[X]);
            Data.SurfaceTypes.Add(Surfaces[X]);
        }
        Tiles[FTarnwickTile(0, 0, 0)].WalkLinks.Add(FTarnwickTile(1, 0, 0)).Add(Link(0, 1, EPathConnectionType::Walkable));
        Tiles[FTarnwickTile(1, 0, 0)].WalkLinks.Add(FTarnwickTile(0, 0, 0)).Add(Link(1, 0, EPathConnectionType::Climbable));
        Tiles[FTarnwickTile(1, 0, 0)].WalkLinks.Add(FTarnwickTile(2, 0, 0)).Add(Link(1, 2, EPathConnectionType::Walkable));
        Tiles[FTarnwickTile(0, 0, 0)].TouchingAirTiles.Add(AirCube);

        FBorderTileMap Borders;
        Borders.Add(FTarnwickTile(1, 0, 0)).ConnectedOuterBorderTiles.Add(FTarnwickTile(1, -1, 0));
        Borders.Add(FTarnwickTile(2, 0, 0));

        FAirTileMap Air;
        FTarnwickAirTileData& Above = Air.Add(AirCube);
        Above.OctreeTile = AirCube;
        Above.Connections.Add(OtherAirCube).Add(FTarnwickAirConnection{FVector(50, 50, 150), FVector(150, 50, 150)});
        Above.TouchingPathTiles.Add(FTarnwickTile(0, 0, 0));

        PurroGridTilePart Built(FTarnwickTile(0, 0, 0), ViewTileSize, 5);
        FPathTileMap PartTiles;
        PartTiles.Add(FTarnwickTile(0, 0, 0), Tiles[FTarnwickTile(0, 0, 0)]);
        PartTiles.Add(FTarnwickTile(1, 0, 0), Tiles[FTarnwickTile(1, 0, 0)]);
        Built.SetPathTiles(PartTiles);
        Built.AverageTile = FTarnwickTile(0, 0, 0);
        FTarnwickAirTileData& Flow = Built.AirTiles.Add(AirCube);
        Flow.FlowCost = 3.0f;
        Flow.FlowTargetLocation = PointOf(0);
        Built.AirTiles.Add(OtherAirCube); // not reached by the flow
        Built.BorderAirTiles.Add(AirCube).ConnectedOuterBorderTiles.Add(OuterAirCube);
        Built.BorderTilesByNeighborGridTile.Add(FTarnwickTile(0, 0, 0).GetTileInDirection(ETileDirection::Right), {FTarnwickTile(1, 0, 0)});
        Part = PurroGridTilePart::Publish(Built);
        PurroGridTilePart Next(FTarnwickTile(1, 0, 0), ViewTileSize, 6);
        Next.AverageTile = FTarnwickTile(17, 0, 0);
        NeighborPart = PurroGridTilePart::Publish(Next);
        Part->AddWorkerNeighborTiles(NeighborPart, {});
        Part->AddWorkerNeighborAirTiles(NeighborPart, {NeighborPartAirCube});
        Part->MergeWorkerThreadIntoMainThread();

        View.GridTile = FTarnwickTile(0, 0, 0);
        View.GridSize = 16;
        View.TileSize = ViewTileSize;
        View.PathTiles = std::make_shared<const FPathTileMap>(MoveTemp(Tiles));
        View.BorderTiles = std::make_shared<const FBorderTileMap>(MoveTemp(Borders));
        View.AirTiles = std::make_shared<const FAirTileMap>(MoveTemp(Air));
        View.FreeOctreeTiles.Add(FreeCube);
        View.TileParts.Add(Part);
    }
};

// The bounds of a set of lines.
struct FLineBounds
{
    FVector Min = FVector(1e30, 1e30, 1e30);
    FVector Max = FVector(-1e30, -1e30, -1e30);
    void Add(const FVector& P)
    {
        Min = FVector(FMath::Min(Min.X, P.X), FMath::Min(Min.Y, P.Y), FMath::Min(Min.Z, P.Z));
        Max = FVector(FMath::Max(Max.X, P.X), FMath::Max(Max.Y, P.Y), FMath::Max(Max.Z, P.Z));
    }
};

class NavigationDebugViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NavDebugViewMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
        ASSERT_NE(Shapes, nullptr);
        Drawer = URZ_DebugDrawFunctionLibrary::CreateWorldDrawer(World->SpawnActor<AActor>(AActor::StaticClass()));
        ASSERT_EQ(URZ_DebugDrawFunctionLibrary::GetDrawingWorld(Drawer), World);
        Views = NewObject<UNavDebugData>(World);
    }
    void TearDown() override
    {
        if (World && IsValid(World)) World->DestroyWorld(false);
        CollectGarbage();
    }

    TArray<FDebugDrawnLine> LinesOf(const FColor& Colour) const
    {
        TArray<FDebugDrawnLine> Out;
        for (const FDebugDrawnLine& Line : Shapes->GetShownLines())
        {
            if (Line.Color == Colour) Out.Add(Line);
        }
        return Out;
    }

    static FLineBounds BoundsOf(const TArray<FDebugDrawnLine>& Lines)
    {
        FLineBounds Bounds;
        for (const FDebugDrawnLine& Line : Lines)
        {
            Bounds.Add(Line.Start);
            Bounds.Add(Line.End);
        }
        return Bounds;
    }

    int32 NumShapes() const { return Shapes->GetShownLines().Num() + Shapes->GetShownBoxes().Num() + Shapes->GetShownPoints().Num(); }

    UWorld* World = nullptr;
    UDebugDrawSubsystem* Shapes = nullptr;
    FRZ_DebugDrawer Drawer;
    UNavDebugData* Views = nullptr;
    FViewGrid Grid;
};

void ExpectNear(const FVector& Actual, const FVector& Expected, const char* What)
{
    EXPECT_TRUE(Actual.Equals(Expected, 0.01)) << What << ": " << *Actual.ToString() << " expected " << *Expected.ToString();
}
}

// A new set of views shows nothing; drawing it records no shape.
TEST_F(NavigationDebugViews, NothingIsDrawnWhileEveryViewIsOff)
{
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    EXPECT_EQ(NumShapes(), 0);
}

// Each switch draws its own part of the grid, in its own values: the lines of its colour (and only
// those) appear, as many as its shapes make, spanning where its shapes are.
TEST_F(NavigationDebugViews, EachSwitchDrawsItsShapesInItsColourWhereTheyAre)
{
    using FSet = std::function<void(UNavDebugData&, const FNavDebugData_Values&)>;
    const auto Tiles = [](FNavDebugData_TileData UNavDebugData::*Member) {
        return FSet([Member](UNavDebugData& D, const FNavDebugData_Values& V) {
            (D.*Member).ShowTiles = true;
            (D.*Member).TileColor = V;
        });
    };
    const auto Simple = [](FNavDebugDataSimple_Values UNavDebugData::*Member) {
        return FSet([Member](UNavDebugData& D, const FNavDebugData_Values& V) {
            (D.*Member).Show = true;
            (D.*Member).DebugData = V;
        });
    };
    // Tiles are 100 wide; with a size multiplier of 0.5 a tile's box spans its centre +-25.
    const struct
    {
        const char* Name;
        FSet Set;
        int32 Lines; // -1: not counted (round shapes)
        FVector Min, Max;
    } Cases[] = {
        {"all path tiles", Tiles(&UNavDebugData::SixthPass_ShowAllWalkableTiles), 36, {25, 25, 25}, {275, 75, 75}},
        {"linked path tiles", Tiles(&UNavDebugData::SixthPass_ShowWalkableTiles), 24, {25, 25, 25}, {175, 75, 75}},
        {"unlinked path tiles", Tiles(&UNavDebugData::SixthPass_ShowUnwalkableTiles), 12, {225, 25, 25}, {275, 75, 75}},
        {"walkable tiles", Tiles(&UNavDebugData::FifthPass_ShowWalkableTiles), 12, {25, 25, 25}, {75, 75, 75}},
        {"climbable tiles", Tiles(&UNavDebugData::FifthPass_ShowClimbableTiles), 12, {125, 25, 25}, {175, 75, 75}},
        {"hanging tiles", Tiles(&UNavDebugData::FifthPass_ShowHangingTiles), 12, {225, 25, 25}, {275, 75, 75}},
        {"flood fill", Tiles(&UNavDebugData::NinthPass_ShowFloodFill), 36, {25, 25, 25}, {275, 75, 75}},
        {"border tiles", Simple(&UNavDebugData::NinthPass_ShowBorderTiles), 24, {125, 25, 25}, {275, 75, 75}},
        {"valid border tiles", Tiles(&UNavDebugData::ShowValidBorderTiles), 12, {125, 25, 25}, {175, 75, 75}},
        // Connection lines are raised by the height offset (50).
        {"ground connections", Simple(&UNavDebugData::EighthPass_ShowGroundConnections), 2, {50, 50, 60}, {250, 50, 60}},
        {"climbing connections", Simple(&UNavDebugData::EighthPass_ShowClimbingConnections), 1, {50, 50, 60}, {150, 50, 60}},
        // Points of a simple view: spheres of SizeMultiplier twentieths of a tile (2.5 here).
        {"climbing connection points", Simple(&UNavDebugData::EighthPass_ShowClimbingConnectionPoints), -1, {47.5, 47.5, 57.5}, {152.5, 52.5, 62.5}},
        {"air cubes", Simple(&UNavDebugData::AirTiles_ShowNavigatableOctreeTiles), 12, {50, 50, 250}, {150, 150, 350}},
        {"air connections", Simple(&UNavDebugData::AirTiles_ShowNavigatableOctreeTileConnections), 1, {50, 50, 150}, {150, 50, 150}},
        {"ground and air", Simple(&UNavDebugData::EighthPass_ShowGroundAndAirConnections), 1, {50, 50, 10}, {50, 50, 150}},
        {"air border tiles", Simple(&UNavDebugData::AirTiles_ShowAirBorderTiles), 12, {25, 25, 125}, {75, 75, 175}},
        {"neighbour border air tiles", Simple(&UNavDebugData::AirTiles_ShowNeighborBorderAirTiles), 12, {1625, 25, 125}, {1675, 75, 175}},
        {"air links to the next part", Simple(&UNavDebugData::AirTiles_ShowAirGridTileConnections), 1, {50, 50, 50}, {1750, 50, 150}},
        {"part islands", Tiles(&UNavDebugData::ShowGridTilePartIslands), 24, {25, 25, 25}, {175, 75, 75}},
        // The part's average tile and a line to the linked part's.
        {"part connections", Tiles(&UNavDebugData::ShowGridTilePartConnections), 13, {25, 25, 25}, {1750, 75, 75}},
        // The border air tile to the neighbouring grid's border air tile it is linked with.
        {"air links to the next grid's air", Simple(&UNavDebugData::AirTiles_ShowAirGridTileAirConnections), 1, {50, 50, 150}, {1650, 50, 150}},
        // Every path tile, in the values of the all-path-tiles view, whose own switch stays off.
        {"every path tile",
         FSet([](UNavDebugData& D, const FNavDebugData_Values& V) {
             D.ShowTiles = true;
             D.SixthPass_ShowAllWalkableTiles.TileColor = V;
         }),
         36, {25, 25, 25}, {275, 75, 75}},
        // Grid tile (0,0,0)'s centre to that of (1,0,0), where the linked part is, in the part links' values.
        {"grid connections",
         FSet([](UNavDebugData& D, const FNavDebugData_Values& V) {
             D.ShowGridConnections = true;
             D.ShowGridTilePartConnections.TileColor = V;
         }),
         1, {800, 800, 800}, {2400, 800, 800}},
    };
    uint8 Shade = 1;
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        UNavDebugData* Data = NewObject<UNavDebugData>(World);
        const FColor Colour(Shade, 100, 200);
        ++Shade;
        C.Set(*Data, FNavDebugData_Values(Colour, 1.0f, 0.5f));
        const int32 Before = NumShapes();
        NavDebugDrawing::DrawGrid(Drawer, *Data, Grid.View);
        const TArray<FDebugDrawnLine> Lines = LinesOf(Colour);
        ASSERT_FALSE(Lines.IsEmpty());
        EXPECT_EQ(NumShapes() - Before, Lines.Num()) << "the switch draws nothing else";
        if (C.Lines >= 0)
        {
            EXPECT_EQ(Lines.Num(), C.Lines);
        }
        const FLineBounds Bounds = BoundsOf(Lines);
        ExpectNear(Bounds.Min, C.Min, "low corner");
        ExpectNear(Bounds.Max, C.Max, "high corner");
        // Lines take the view's thickness; round points are drawn thin.
        EXPECT_EQ(Lines[0].Thickness, C.Lines >= 0 ? 1.0f : 0.0f);
    }
}

// Arrows run from where the connection starts to where it ends, with their head at the end.
TEST_F(NavigationDebugViews, ArrowsPointTheWayOfTheirConnection)
{
    const FVector Lift(0, 0, 50);
    const FVector AirCentre(50, 50, 150), GroundCentre(50, 50, 50);
    const struct
    {
        const char* Name;
        FNavDebugDataSimple_Values UNavDebugData::*Member;
        FVector From, To;
    } Cases[] = {
        {"air to ground", &UNavDebugData::AirTiles_ShowAirToGroundTileConnections, AirCentre, GroundCentre},
        {"ground to air", &UNavDebugData::AirTiles_ShowGroundToAirTileConnections, GroundCentre, AirCentre},
        // Only the reached cube of the part's air has a flow arrow, to its flow target.
        {"flow field", &UNavDebugData::AirTiles_ShowAirTileToGroundFlowField, AirCentre, FViewGrid::PointOf(0)},
    };
    uint8 Shade = 1;
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        UNavDebugData* Data = NewObject<UNavDebugData>(World);
        const FColor Colour(Shade++, 10, 20);
        (Data->*C.Member).Show = true;
        (Data->*C.Member).DebugData = FNavDebugData_Values(Colour, 0.0f, 1.0f);
        NavDebugDrawing::DrawGrid(Drawer, *Data, Grid.View);
        const TArray<FDebugDrawnLine> Lines = LinesOf(Colour);
        ASSERT_EQ(Lines.Num(), 3) << "a shaft and two strokes of the head";
        ExpectNear(Lines[0].Start, C.From, "tail");
        ExpectNear(Lines[0].End, C.To, "tip");
        ExpectNear(Lines[1].Start, C.To, "head");
    }

    // Only B's walk link to C has no way back: one arrow, raised like the connection lines.
    UNavDebugData* OneWay = NewObject<UNavDebugData>(World);
    const FColor Colour(250, 1, 1);
    OneWay->EighthPass_ShowOneWayConnections.ShowTiles = true;
    OneWay->EighthPass_ShowOneWayConnections.TileColor = FNavDebugData_Values(Colour, 0.0f, 1.0f);
    NavDebugDrawing::DrawGrid(Drawer, *OneWay, Grid.View);
    const TArray<FDebugDrawnLine> Lines = LinesOf(Colour);
    ASSERT_EQ(Lines.Num(), 3);
    ExpectNear(Lines[0].Start, FViewGrid::PointOf(1) + Lift, "tail");
    ExpectNear(Lines[0].End, FViewGrid::PointOf(2) + Lift, "tip");
}

// A tile view's other switches draw each impact point it takes: a point, an arrow from the tile's
// centre, the normal and its arrow; a view of one surface takes only the points of that surface.
TEST_F(NavigationDebugViews, ATileViewDrawsThePointsAndNormalsOfItsSurface)
{
    FNavDebugData_TileData& Hanging = Views->FifthPass_ShowHangingTiles;
    const FColor Point(1, 2, 3), Arrow(4, 5, 6), Normal(7, 8, 9), NormalArrow(10, 11, 12);
    Hanging.ShowImpactPoints = true;
    Hanging.ImpactPointsColor = FNavDebugData_Values(Point, 8.0f, 1.0f);
    Hanging.ShowImpactPointArrows = true;
    Hanging.ImpactPointArrowColor = FNavDebugData_Values(Arrow, 0.0f, 5.0f);
    Hanging.ShowNormals = true;
    Hanging.NormalColor = FNavDebugData_Values(Normal, 0.0f, 10.0f);
    Hanging.ShowNormalArrows = true;
    Hanging.NormalArrowColor = FNavDebugData_Values(NormalArrow, 0.0f, 5.0f);
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);

    const FVector C = FViewGrid::PointOf(2);
    const FLineBounds Dot = BoundsOf(LinesOf(Point));
    ExpectNear(Dot.Min, C - FVector(8, 8, 8), "point, low");
    ExpectNear(Dot.Max, C + FVector(8, 8, 8), "point, high");
    const TArray<FDebugDrawnLine> Arrows = LinesOf(Arrow);
    ASSERT_EQ(Arrows.Num(), 3);
    ExpectNear(Arrows[0].Start, FVector(250, 50, 50), "arrow from the tile's centre");
    ExpectNear(Arrows[0].End, C, "to the point");
    // Ten tenths of a tile down along the hanging surface's normal.
    const TArray<FDebugDrawnLine> Normals = LinesOf(Normal);
    ASSERT_EQ(Normals.Num(), 1);
    ExpectNear(Normals[0].Start, C, "normal from the point");
    ExpectNear(Normals[0].End, C - FVector(0, 0, 100), "normal's end");
    const TArray<FDebugDrawnLine> NormalArrows = LinesOf(NormalArrow);
    ASSERT_EQ(NormalArrows.Num(), 3);
    ExpectNear(NormalArrows[0].End, C - FVector(0, 0, 100), "normal arrow's tip");
    EXPECT_EQ(NumShapes(), LinesOf(Point).Num() + 7) << "no other tile's points";
}

// Colour maps pick a tile's colour by its island (flood fill) or its part's island; tiles of islands
// the map does not name keep the view's colour.
TEST_F(NavigationDebugViews, IslandColoursComeFromTheirMaps)
{
    const FColor Island(9, 9, 9), Fallback(8, 8, 8), PartIsland(7, 7, 7);
    Views->NinthPass_ShowFloodFill.ShowTiles = true;
    Views->NinthPass_ShowFloodFill.TileColor = FNavDebugData_Values(Fallback, 0.0f, 1.0f);
    Views->FloodFillColors.Add(1, Island);
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    EXPECT_EQ(LinesOf(Island).Num(), 12) << "tile A is of island 1";
    EXPECT_EQ(LinesOf(Fallback).Num(), 24) << "B and C are of island 2";

    UNavDebugData* Parts = NewObject<UNavDebugData>(World);
    Parts->ShowGridTilePartIslands.ShowTiles = true;
    Parts->GridTilePartIslandColors.Add(5, PartIsland);
    NavDebugDrawing::DrawGrid(Drawer, *Parts, Grid.View);
    EXPECT_EQ(LinesOf(PartIsland).Num(), 24) << "the part of island 5 holds A and B";
}

// The border direction view adds the part's border tiles toward the grid tile in that direction; a
// direction without border tiles adds none.
TEST_F(NavigationDebugViews, TheBorderDirectionViewShowsTheBorderTilesTowardIt)
{
    const FColor Border(3, 3, 3);
    Views->ShowValidBorderTiles.ShowTiles = true;
    Views->ShowValidBorderTiles.TileColor = FNavDebugData_Values(Border, 0.0f, 0.5f);
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    ASSERT_EQ(LinesOf(Border).Num(), 12) << "the valid border tile B";

    Views->ShowTileBorderDirection = true;
    Views->TileBorderDirection = ETileDirection::Left;
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    EXPECT_EQ(LinesOf(Border).Num(), 24) << "B again, nothing toward the left";
    Views->TileBorderDirection = ETileDirection::Right;
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    EXPECT_EQ(LinesOf(Border).Num(), 48) << "B and B toward the right";
}

// The general connections switch draws every link whatever its own view's switch says, each kind in
// its own view's values: the two ground links, the climbing link and the air link.
TEST_F(NavigationDebugViews, TheConnectionsSwitchDrawsEveryLinkInItsKindsValues)
{
    Views->ShowConnections = true;
    const FColor Ground(11, 1, 1), Climbing(12, 1, 1), Air(13, 1, 1);
    Views->EighthPass_ShowGroundConnections.DebugData = FNavDebugData_Values(Ground, 1.0f, 1.0f);
    Views->EighthPass_ShowClimbingConnections.DebugData = FNavDebugData_Values(Climbing, 1.0f, 1.0f);
    Views->AirTiles_ShowNavigatableOctreeTileConnections.DebugData = FNavDebugData_Values(Air, 1.0f, 1.0f);
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    EXPECT_EQ(LinesOf(Ground).Num(), 2);
    ASSERT_EQ(LinesOf(Climbing).Num(), 1);
    ExpectNear(LinesOf(Climbing)[0].Start, FViewGrid::PointOf(1) + FVector(0, 0, 50), "climbing link, raised");
    ASSERT_EQ(LinesOf(Air).Num(), 1);
    EXPECT_EQ(NumShapes(), 4) << "only the links";

    // With a kind's own switch on as well, its links are drawn once.
    Views->EighthPass_ShowGroundConnections.Show = true;
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    EXPECT_EQ(LinesOf(Ground).Num(), 4);
    EXPECT_EQ(NumShapes(), 8);
}

// With UseDebugValues off a simple view draws in its project settings entry instead of its own values;
// a view without an entry keeps its own.
TEST_F(NavigationDebugViews, WithoutDebugValuesTheSimpleViewsDrawInTheProjectsValues)
{
    UTarnwickNavigationDeveloperSettings* Settings = const_cast<UTarnwickNavigationDeveloperSettings*>(UTarnwickNavigationDeveloperSettings::Get());
    ASSERT_NE(Settings, nullptr);
    const FNavDebugData_Values Saved = Settings->AirBorderTiles;
    const FColor Own(21, 2, 2), Project(22, 2, 2), Border(23, 2, 2);
    Settings->AirBorderTiles = FNavDebugData_Values(Project, 2.0f, 1.0f);
    Views->AirTiles_ShowAirBorderTiles.Show = true;
    Views->AirTiles_ShowAirBorderTiles.DebugData = FNavDebugData_Values(Own, 1.0f, 1.0f);
    Views->NinthPass_ShowBorderTiles.Show = true;
    Views->NinthPass_ShowBorderTiles.DebugData = FNavDebugData_Values(Border, 1.0f, 1.0f);

    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    EXPECT_EQ(LinesOf(Own).Num(), 12);
    EXPECT_EQ(LinesOf(Project).Num(), 0);
    EXPECT_EQ(LinesOf(Border).Num(), 24);

    // The shapes of the first drawing stay; the second adds its own.
    Views->UseDebugValues = false;
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    Settings->AirBorderTiles = Saved;
    EXPECT_EQ(LinesOf(Own).Num(), 12) << "nothing more in the view's own values";
    const TArray<FDebugDrawnLine> Lines = LinesOf(Project);
    ASSERT_EQ(Lines.Num(), 12);
    EXPECT_EQ(Lines[0].Thickness, 2.0f);
    EXPECT_EQ(LinesOf(Border).Num(), 48) << "the border tiles have no settings entry";
}
