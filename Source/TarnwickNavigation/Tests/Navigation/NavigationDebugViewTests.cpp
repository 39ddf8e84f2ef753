#include "Navigation/NavDebugData.h"
#include "Navigation/NavDebugDrawing.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroNavGridSurface.h"
#include "Navigation/PurroSurfaceAnalyzerWorker.h"

#include "DrawDebugHelpers.h"
#include "Engine/World.h"
#include "Components/SceneComponent.h"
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

namespace
{
// The passes' records: every map holds the six record tiles (X, Y, 0) for X = 0..5, Y its row below,
// one record each, whose kinds are
//   X  impact point type                surface    standing test
//   0  found                            walkable   no overlap
//   1  found, opposite normal           climbable  corrected overlap
//   2  found in the wrong tile          hanging    overlap
//   3  none                             unknown    no data
//   4  overlapping                      unknown    no data
//   5  overlapping outside the grid     unknown    no data
// Each record is traced from 200 units above its point toward the tile below its own.
FVector RecordPoint(int32 X, int32 Y)
{
    return FVector(X * 100.0 + 50.0, Y * 100.0 + 50.0, 20.0);
}

FTileDataMap MakeRecordRow(int32 Y)
{
    const EImpactPointType Types[] = {EImpactPointType::FoundImpactPoint,          EImpactPointType::FoundImpactPointOppositeNormal,
                                      EImpactPointType::FoundImpactPointWrongTile, EImpactPointType::NoImpactPoint,
                                      EImpactPointType::IsOverlapping,             EImpactPointType::IsOverlappingOutsideGrid};
    const ETileSurfaceType Surfaces[] = {ETileSurfaceType::Walkable, ETileSurfaceType::Climbable, ETileSurfaceType::Hangable};
    const EImpactPointComplexityType Standing[] = {EImpactPointComplexityType::NoOverlap, EImpactPointComplexityType::CorrectedOverlap,
                                                   EImpactPointComplexityType::Overlap};
    FTileDataMap Row;
    for (int32 X = 0; X < 6; ++X)
    {
        const FTarnwickTile Tile(X, Y, 0);
        const FVector Point = RecordPoint(X, Y);
        AddImpactPoint(Row.Add(Tile), Tile + FTarnwickTile(0, 0, 2), Tile + FTarnwickTile(0, 0, -1), Tile, Point, FVector(0, 0, 1), Types[X],
                       X < 3 ? Surfaces[X] : ETileSurfaceType::Unknown, Point + FVector(0, 0, 200),
                       X < 3 ? Standing[X] : EImpactPointComplexityType::NoData);
    }
    return Row;
}

TSharedPtr<const FSurfacePassRecords> MakePassRecords()
{
    auto Records = std::make_shared<FSurfacePassRecords>();
    FTileDataMap FSurfacePassRecords::*Rows[] = {
        &FSurfacePassRecords::FirstPassTiles,        &FSurfacePassRecords::SecondPassTiles,       &FSurfacePassRecords::OverlapNeighborTiles,
        &FSurfacePassRecords::GridTraceTiles,        &FSurfacePassRecords::NeighborTraceTiles,    &FSurfacePassRecords::FilteredNeighborTiles,
        &FSurfacePassRecords::CombinedGridTiles,     &FSurfacePassRecords::CombinedNeighborTiles, &FSurfacePassRecords::StandingNeighborTiles,
        &FSurfacePassRecords::GridSurfaceTiles,      &FSurfacePassRecords::NeighborSurfaceTiles,  &FSurfacePassRecords::StandingGridTiles,
    };
    for (int32 Y = 0; Y < static_cast<int32>(UE_ARRAY_COUNT(Rows)); ++Y) (*Records).*Rows[Y] = MakeRecordRow(Y);
    // The octree of grid tile (0,0,0): the root, its eight children of 800 of which the one at the
    // origin overlaps, and that one's eight children of 400 of which again the one at the origin does.
    const FTarnwickOctreeGrid Root{FTarnwickOctreeTile{FTarnwickTile(0, 0, 0), ViewTileSize, 16}, -1, true};
    Records->OctreeLevels.Add(-1).Add(Root);
    for (int32 Depth = 0; Depth < 2; ++Depth)
    {
        TSet<FTarnwickOctreeGrid>& Level = Records->OctreeLevels.Add(Depth);
        for (int32 Child = 0; Child < 8; ++Child)
        {
            const FTarnwickTile Tile(Child & 1, (Child >> 1) & 1, (Child >> 2) & 1);
            Level.Add(FTarnwickOctreeGrid{FTarnwickOctreeTile{Tile, ViewTileSize, 8 >> Depth}, Depth, Child == 0});
        }
    }
    return Records;
}
}

// Each view of the passes' records draws the record tiles of its pass that it takes, as boxes in its
// tile colour; a fresh data asks for no records, and each such view on asks for them.
TEST_F(NavigationDebugViews, EachPassViewDrawsTheRecordTilesItTakes)
{
    EXPECT_FALSE(NavDebugDrawing::WantsPassRecords(*Views));
    Grid.View.PathTiles.reset();
    Grid.View.BorderTiles.reset();
    Grid.View.PassRecords = MakePassRecords();
    using D = UNavDebugData;
    const struct
    {
        const char* Name;
        FNavDebugData_TileData UNavDebugData::*View;
        int32 Row;
        TArray<int32> Tiles; // the X of the record tiles drawn
    } Cases[] = {
        {"first traces: found", &D::SecondPass_FoundImpactPoint, 0, {0}},
        {"first traces: opposite normal", &D::SecondPass_FoundImpactPointOppositeNormal, 0, {1}},
        {"first traces: wrong tile", &D::SecondPass_FoundImpactPointWrongTile, 0, {2}},
        {"first traces: nothing", &D::SecondPass_NoImpactPoint, 0, {3}},
        {"first traces: overlapping", &D::SecondPass_IsOverlapping, 0, {4}},
        {"first traces: overlapping in the neighbouring grid", &D::ThirdPass_IsOverlappingNeighborGrid, 0, {5}},
        {"sorted traces: found", &D::ThirdPass_ShowImpactPoints, 1, {0}},
        {"sorted traces: opposite normal", &D::ThirdPass_FoundImpactPointOppositeNormal, 1, {1}},
        {"sorted traces: wrong tile", &D::ThirdPass_FoundImpactPointWrongTile, 1, {2}},
        {"sorted traces: nothing", &D::ThirdPass_NoImpactPoint, 1, {3}},
        {"neighbouring traces: found", &D::ThirdPass_NeighborGrid_ImpactPoints, 2, {0}},
        {"neighbouring traces: opposite normal", &D::ThirdPass_NeighborGrid_ImpactPointsOppositeNormal, 2, {1}},
        {"neighbouring traces: wrong tile", &D::ThirdPass_NeighborGrid_ImpactPointsWrongTile, 2, {2}},
        {"neighbouring traces: nothing", &D::ThirdPass_NeighborGrid_NoImpactPoints, 2, {3}},
        {"surface traces", &D::FourthPass_ShowImpactPoints, 3, {0, 1, 2, 3, 4, 5}},
        {"neighbouring surface traces", &D::FourthPass_NeighborGrid_ShowImpactPoints, 4, {0, 1, 2, 3, 4, 5}},
        {"filtered neighbouring traces", &D::FourthPass_NeighborGrid_ShowSortedImpactPoints, 5, {0, 1, 2, 3, 4, 5}},
        {"merged", &D::FifthPass_ShowImpactPoints, 6, {0, 1, 2, 3, 4, 5}},
        {"neighbouring merged", &D::FifthPass_NeighborGrid_ShowImpactPoints, 7, {0, 1, 2, 3, 4, 5}},
        {"neighbouring merged: walkable", &D::FifthPass_NeighborGrid_ShowWalkableTiles, 7, {0}},
        {"neighbouring merged: climbable", &D::FifthPass_NeighborGrid_ShowClimbableTiles, 7, {1}},
        {"neighbouring merged: hanging", &D::FifthPass_NeighborGrid_ShowHangingTiles, 7, {2}},
        {"neighbouring standing: all", &D::SixthPas_NeighborGrids_ShowAllWalkableTiles, 8, {0, 1, 2, 3, 4, 5}},
        {"neighbouring standing: stands", &D::SixthPass_NeighborGrid_ShowWalkableTiles, 8, {0, 1}},
        {"neighbouring standing: overlaps", &D::SixthPass_NeighborGrid_ShowUnwalkableTiles, 8, {2}},
        {"surfaces: all", &D::SeventhPass_ShowAllProcessedTiles, 9, {0, 1, 2, 3, 4, 5}},
        {"surfaces: result", &D::SeventhPass_ShowResult, 9, {0, 1}},
        {"surfaces: corrected", &D::SeventhPass_TileTraceComplexity, 9, {1}},
        {"surfaces: walkable", &D::SeventhPass_ShowWalkableTiles, 9, {0}},
        {"surfaces: climbable", &D::SeventhPass_ShowClimbableTiles, 9, {1}},
        {"surfaces: still overlapping", &D::SeventhPass_ShowStillOverlappingTiles, 9, {2}},
        {"surfaces: wrong tile", &D::SeventhPass_ShowFoundImpactPointWrongTile, 9, {2}},
        {"neighbouring surfaces: all", &D::SeventhPass_NeighborGrid_ShowAllProcessedTiles, 10, {0, 1, 2, 3, 4, 5}},
        {"neighbouring surfaces: walkable", &D::SeventhPass_NeighborGrid_ShowWalkableTiles, 10, {0}},
        {"neighbouring surfaces: climbable", &D::SeventhPass_NeighborGrid_ShowClimbableTiles, 10, {1}},
        {"neighbouring surfaces: still overlapping", &D::SeventhPass_NeighborGrid_ShowStillOverlappingTiles, 10, {2}},
        {"neighbouring surfaces: wrong tile", &D::SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile, 10, {2}},
    };
    uint8 Shade = 1;
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        UNavDebugData* Data = NewObject<UNavDebugData>(World);
        const FColor Colour(Shade++, 77, 99);
        (Data->*C.View).ShowTiles = true;
        (Data->*C.View).TileColor = FNavDebugData_Values(Colour, 1.0f, 0.5f);
        EXPECT_TRUE(NavDebugDrawing::WantsPassRecords(*Data));
        const int32 Before = NumShapes();
        NavDebugDrawing::DrawGrid(Drawer, *Data, Grid.View);
        const TArray<FDebugDrawnLine> Lines = LinesOf(Colour);
        EXPECT_EQ(NumShapes() - Before, Lines.Num()) << "the view draws nothing else";
        ASSERT_EQ(Lines.Num(), 12 * C.Tiles.Num());
        // The tiles' boxes (size 0.5) in order along the row.
        for (int32 Box = 0; Box < C.Tiles.Num(); ++Box)
        {
            const TArray<FDebugDrawnLine> One(Lines.GetData() + Box * 12, 12);
            const FLineBounds Bounds = BoundsOf(One);
            const FVector Centre(C.Tiles[Box] * 100.0 + 50.0, C.Row * 100.0 + 50.0, 50.0);
            ExpectNear(Bounds.Min, Centre - FVector(25, 25, 25), "box, low");
            ExpectNear(Bounds.Max, Centre + FVector(25, 25, 25), "box, high");
        }
    }
    // Without records (a grid analysed before the view was on) the views draw nothing.
    UNavDebugData* Data = NewObject<UNavDebugData>(World);
    Data->SeventhPass_ShowAllProcessedTiles.ShowTiles = true;
    Grid.View.PassRecords.reset();
    const int32 Before = NumShapes();
    NavDebugDrawing::DrawGrid(Drawer, *Data, Grid.View);
    EXPECT_EQ(NumShapes(), Before);
}

// A view's traces run from where each record was traced from to the point it found, or to the centre
// of the tile it was traced toward when it found none, in the view's trace colour; points and normals
// are drawn only for records that found a point.
TEST_F(NavigationDebugViews, ARecordViewsTracesEndAtTheirPointOrTheTileTheyAimedAt)
{
    Grid.View.PassRecords = MakePassRecords();
    const FColor TraceColour(0, 255, 204, 204); // the default trace colour, (0, 1, 0.8, 0.8)
    Views->SecondPass_FoundImpactPoint.ShowTraces = true;
    Views->SecondPass_NoImpactPoint.ShowTraces = true;
    Views->SecondPass_NoImpactPoint.ShowImpactPoints = true;
    Views->SecondPass_NoImpactPoint.ImpactPointsColor = FNavDebugData_Values(FColor(5, 5, 5), 8.0f, 1.0f);
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    const TArray<FDebugDrawnLine> Traces = LinesOf(TraceColour);
    ASSERT_EQ(Traces.Num(), 2);
    ExpectNear(Traces[0].Start, RecordPoint(0, 0) + FVector(0, 0, 200), "found: from");
    ExpectNear(Traces[0].End, RecordPoint(0, 0), "found: to its point");
    ExpectNear(Traces[1].Start, RecordPoint(3, 0) + FVector(0, 0, 200), "nothing: from");
    ExpectNear(Traces[1].End, FVector(350, 50, -50), "nothing: to the centre of the tile below");
    EXPECT_TRUE(LinesOf(FColor(5, 5, 5)).IsEmpty()) << "a record that found nothing has no point";
}

// The octree views: every cube of the chosen depth or only those that overlap; the first pass's views
// the finest level's overlapping and free cubes.
TEST_F(NavigationDebugViews, TheOctreeViewsShowTheCubesOfTheirLevel)
{
    Grid.View.PassRecords = MakePassRecords();
    using FSet = FNavDebugDataSimple_Values UNavDebugData::*;
    const struct
    {
        const char* Name;
        FSet View;
        int32 Depth;
        int32 Boxes;
        FVector Min, Max;
    } Cases[] = {
        {"every cube of depth 0", &UNavDebugData::ShowOctree, 0, 8, {0, 0, 0}, {1600, 1600, 1600}},
        {"every cube of depth 1", &UNavDebugData::ShowOctree, 1, 8, {0, 0, 0}, {800, 800, 800}},
        {"the root", &UNavDebugData::ShowOctree, -1, 1, {0, 0, 0}, {1600, 1600, 1600}},
        {"the overlapping cube of depth 0", &UNavDebugData::ShowOnlyOverlappingOctree, 0, 1, {0, 0, 0}, {800, 800, 800}},
        {"a depth the octree lacks", &UNavDebugData::ShowOctree, 5, 0, {}, {}},
        {"finest level, overlapping", &UNavDebugData::FirstPass_ShowOverlappingOctreeTiles, 0, 1, {0, 0, 0}, {400, 400, 400}},
        {"finest level, free", &UNavDebugData::FirstPass_ShowNonOverlappingOctreeTiles, 0, 7, {0, 0, 0}, {800, 800, 800}},
    };
    uint8 Shade = 1;
    for (const auto& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        UNavDebugData* Data = NewObject<UNavDebugData>(World);
        const FColor Colour(Shade++, 33, 44);
        (Data->*C.View).Show = true;
        (Data->*C.View).DebugData = FNavDebugData_Values(Colour, 1.0f, 1.0f);
        Data->ShowOctreeDepth = C.Depth;
        EXPECT_TRUE(NavDebugDrawing::WantsPassRecords(*Data));
        const int32 Before = NumShapes();
        NavDebugDrawing::DrawGrid(Drawer, *Data, Grid.View);
        const TArray<FDebugDrawnLine> Lines = LinesOf(Colour);
        EXPECT_EQ(NumShapes() - Before, Lines.Num());
        ASSERT_EQ(Lines.Num(), 12 * C.Boxes);
        if (C.Boxes == 0) continue;
        const FLineBounds Bounds = BoundsOf(Lines);
        ExpectNear(Bounds.Min, C.Min, "low corner");
        ExpectNear(Bounds.Max, C.Max, "high corner");
    }
}

// The corner view shows the free cubes that hold a corner of the grid tile, whatever their size, and
// needs no records.
TEST_F(NavigationDebugViews, TheCornerViewShowsTheFreeCubesAtTheGridTilesCorners)
{
    Grid.View.FreeOctreeTiles = {
        FTarnwickOctreeTile{FTarnwickTile(0, 0, 0), ViewTileSize, 2}, // the origin's corner
        FTarnwickOctreeTile{FTarnwickTile(3, 3, 3), ViewTileSize, 4}, // the far corner, of 400
        FTarnwickOctreeTile{FTarnwickTile(1, 0, 0), ViewTileSize, 2}, // along an edge
        FTarnwickOctreeTile{FTarnwickTile(3, 3, 3), ViewTileSize, 2}, // inside
    };
    const FColor Colour(61, 62, 63);
    Views->AirTiles_ShowCornerTiles.Show = true;
    Views->AirTiles_ShowCornerTiles.DebugData = FNavDebugData_Values(Colour, 1.0f, 1.0f);
    EXPECT_FALSE(NavDebugDrawing::WantsPassRecords(*Views));
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    const TArray<FDebugDrawnLine> Lines = LinesOf(Colour);
    ASSERT_EQ(Lines.Num(), 24);
    EXPECT_EQ(NumShapes(), 24);
    ExpectNear(BoundsOf(TArray<FDebugDrawnLine>(Lines.GetData(), 12)).Max, FVector(200, 200, 200), "the origin's cube");
    ExpectNear(BoundsOf(TArray<FDebugDrawnLine>(Lines.GetData() + 12, 12)).Min, FVector(1200, 1200, 1200), "the far cube");
}

// The selected tiles are the path tiles the start and end actors stand in, with the impact point of
// their index (every point for a negative index; none, and so no tile, for an index past them).
TEST_F(NavigationDebugViews, TheSelectedTilesAreThoseOfTheStartAndEndActors)
{
    const auto Place = [this](const FVector& At) {
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass());
        Actor->SetRootComponent(NewObject<USceneComponent>(Actor));
        Actor->SetActorLocation(At);
        return Actor;
    };
    AActor* Start = Place(FViewGrid::PointOf(1));
    AActor* End = Place(FViewGrid::PointOf(2));
    const FColor Box(71, 1, 1), Point(72, 1, 1);
    FNavDebugData_TileData& Selected = Views->ShowSelectedTiles;
    Selected.ShowTiles = true;
    Selected.TileColor = FNavDebugData_Values(Box, 1.0f, 0.5f);
    Selected.ShowImpactPoints = true;
    Selected.ImpactPointsColor = FNavDebugData_Values(Point, 8.0f, 1.0f);
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    EXPECT_EQ(NumShapes(), 0) << "no actors chosen";

    Views->StartTile = Start;
    Views->EndTile = End;
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    const FLineBounds Boxes = BoundsOf(LinesOf(Box));
    EXPECT_EQ(LinesOf(Box).Num(), 24);
    ExpectNear(Boxes.Min, FVector(125, 25, 25), "B's box");
    ExpectNear(Boxes.Max, FVector(275, 75, 75), "C's box");
    const FLineBounds Points = BoundsOf(LinesOf(Point));
    ExpectNear(Points.Min, FViewGrid::PointOf(1) - FVector(8, 8, 8), "B's point");
    ExpectNear(Points.Max, FViewGrid::PointOf(2) + FVector(8, 8, 8), "C's point");

    // An index past the start tile's one point leaves it out; the end tile stays.
    Views->UseImpactPointIndexStartTile = 1;
    const int32 BoxesBefore = LinesOf(Box).Num();
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    const TArray<FDebugDrawnLine> Added(LinesOf(Box).GetData() + BoxesBefore, LinesOf(Box).Num() - BoxesBefore);
    ASSERT_EQ(Added.Num(), 12);
    ExpectNear(BoundsOf(Added).Min, FVector(225, 25, 25), "only C");
}

namespace
{
// The tests' traces: record (0,0,0) index 0 with two tries (the first sweep stops at z 80 and makes a
// free clearance sweep, the second finds nothing), record (1,0,0) index 1 with one try stopping at
// z 40; and two climb traces, the first stopping at z 60.
FNavTestTraceRecords MakeTestTraces()
{
    const auto Trace = [](const FVector& Start, const FVector& End, const TOptional<FVector>& Stop) {
        return FNavTestTrace{Start, End, Stop.Get(End), Stop.IsSet()};
    };
    FNavTestTraceRecords Records;
    FStandingTestRecord& A = Records.StandingTests.Add_GetRef(FStandingTestRecord{FTarnwickTile(0, 0, 0), 0, {}});
    A.Tries.Add(FStandingTestTry{Trace(FVector(50, 50, 200), FVector(50, 50, 0), FVector(50, 50, 80)), {}});
    A.Tries[0].ClearanceTraces.Add(Trace(FVector(50, 50, 81), FVector(50, 50, 150), {}));
    A.Tries.Add(FStandingTestTry{Trace(FVector(70, 50, 200), FVector(70, 50, 0), {}), {}});
    FStandingTestRecord& B = Records.StandingTests.Add_GetRef(FStandingTestRecord{FTarnwickTile(1, 0, 0), 1, {}});
    B.Tries.Add(FStandingTestTry{Trace(FVector(150, 50, 200), FVector(150, 50, 0), FVector(150, 50, 40)), {}});
    Records.ClimbingTraces.Add(Trace(FVector(0, 0, 0), FVector(0, 0, 100), FVector(0, 0, 60)));
    Records.ClimbingTraces.Add(Trace(FVector(10, 0, 0), FVector(10, 0, 100), {}));
    return Records;
}
}

// The standing corrections' sweeps and clearance sweeps, chosen by record index and try (every one for
// a negative value), and the climb tests' traces: a line from each trace's start to where it stopped.
TEST_F(NavigationDebugViews, TheTestTraceViewsDrawTheChosenTriesToWhereTheyStopped)
{
    auto Records = std::make_shared<FSurfacePassRecords>();
    Records->TestTraces = MakeTestTraces();
    Grid.View.PathTiles.reset();
    Grid.View.BorderTiles.reset();
    Grid.View.PassRecords = Records;
    enum class EView { Sweep, Clearance, Climb };
    using FSegment = TPair<FVector, FVector>;
    const struct
    {
        const char* Name;
        EView View;
        int32 Index;
        int32 Try;
        TArray<FSegment> Expected;
    } Cases[] = {
        {"first record, first try", EView::Sweep, 0, 0, {{FVector(50, 50, 200), FVector(50, 50, 80)}}},
        {"first record, second try", EView::Sweep, 0, 1, {{FVector(70, 50, 200), FVector(70, 50, 0)}}},
        {"second record", EView::Sweep, 1, 0, {{FVector(150, 50, 200), FVector(150, 50, 40)}}},
        {"every record and try", EView::Sweep, -1, -1,
         {{FVector(50, 50, 200), FVector(50, 50, 80)}, {FVector(70, 50, 200), FVector(70, 50, 0)}, {FVector(150, 50, 200), FVector(150, 50, 40)}}},
        {"a try beyond the last", EView::Sweep, 0, 5, {}},
        {"clearance of the first try", EView::Clearance, 0, 0, {{FVector(50, 50, 81), FVector(50, 50, 150)}}},
        {"no clearance in the second try", EView::Clearance, 0, 1, {}},
        {"climb traces", EView::Climb, 0, 0, {{FVector(0, 0, 0), FVector(0, 0, 60)}, {FVector(10, 0, 0), FVector(10, 0, 100)}}},
    };
    uint8 CaseColour = 0;
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A colour of its own for each case: the shapes of the earlier cases stay.
        const FLinearColor TraceColour(0.0f, 0.4f, static_cast<float>(++CaseColour) / 255.0f, 1.0f);
        const FColor Colour = TraceColour.ToFColor(false);
        UNavDebugData* Data = NewObject<UNavDebugData>(World);
        EXPECT_FALSE(NavDebugDrawing::WantsPassRecords(*Data));
        Data->UseImpactPointIndex = Case.Index;
        Data->ShowTraceTestTry = Case.Try;
        if (Case.View == EView::Climb)
        {
            Data->EighthPass_ShowClimbingTraces.Show = true;
            Data->EighthPass_ShowClimbingTraces.DebugData = FNavDebugData_Values(Colour, 1.0f, 0.1f);
        }
        else
        {
            FNavDebugData_TileData& View = Case.View == EView::Sweep ? Data->SeventhPass_TraceTest : Data->SeventhPass_TraceOverlapTest;
            View.ShowTraces = true;
            View.TraceColor = TraceColour;
        }
        EXPECT_TRUE(NavDebugDrawing::WantsPassRecords(*Data)) << "the view asks for the records";
        NavDebugDrawing::DrawGrid(Drawer, *Data, Grid.View);
        const TArray<FDebugDrawnLine> Lines = LinesOf(Colour);
        for (const FSegment& Segment : Case.Expected)
        {
            const bool bFound = Lines.ContainsByPredicate([&](const FDebugDrawnLine& Line) {
                return Line.Start.Equals(Segment.Key, 0.01) && Line.End.Equals(Segment.Value, 0.01);
            });
            EXPECT_TRUE(bFound) << *Segment.Key.ToString() << " -> " << *Segment.Value.ToString();
        }
        if (Case.View != EView::Climb)
        {
            EXPECT_EQ(Lines.Num(), Case.Expected.Num()) << "nothing else in the trace colour";
        }
    }
}

// A climb trace that hit something gets a point where it stopped; one that hit nothing does not.
TEST_F(NavigationDebugViews, AClimbTraceThatHitShowsAPointWhereItStopped)
{
    auto Records = std::make_shared<FSurfacePassRecords>();
    Records->TestTraces = MakeTestTraces();
    Grid.View.PathTiles.reset();
    Grid.View.BorderTiles.reset();
    Grid.View.PassRecords = Records;
    const FColor Colour(9, 99, 199);
    Views->EighthPass_ShowClimbingTraces.Show = true;
    Views->EighthPass_ShowClimbingTraces.DebugData = FNavDebugData_Values(Colour, 1.0f, 0.1f);
    NavDebugDrawing::DrawGrid(Drawer, *Views, Grid.View);
    TArray<FDebugDrawnLine> Point = LinesOf(Colour);
    Point.RemoveAll([](const FDebugDrawnLine& Line) { return FMath::IsNearlyZero(Line.Start.Z) && (Line.Start.X == 0.0 || Line.Start.X == 10.0) && Line.Start.Y == 0.0; });
    ASSERT_FALSE(Point.IsEmpty());
    const FLineBounds Bounds = BoundsOf(Point);
    ExpectNear((Bounds.Min + Bounds.Max) * 0.5, FVector(0, 0, 60), "the point is centred where the first trace stopped");
    EXPECT_LE(Bounds.Max.X - Bounds.Min.X, 100.0 * 0.1 / 20.0 * 2.0 + 0.01) << "a point of a twentieth of the size a tile";
}

// Showing one tile keeps that tile's standing corrections only.
TEST_F(NavigationDebugViews, OneTileKeepsItsOwnStandingCorrections)
{
    auto Records = std::make_shared<FSurfacePassRecords>();
    Records->TestTraces = MakeTestTraces();
    Grid.View.PassRecords = Records;
    const FNavDebugGridView One = NavDebugDrawing::OnlyTile(Grid.View, FTarnwickTile(1, 0, 0));
    ASSERT_NE(One.PassRecords, nullptr);
    ASSERT_EQ(One.PassRecords->TestTraces.StandingTests.Num(), 1);
    EXPECT_EQ(One.PassRecords->TestTraces.StandingTests[0].Tile, FTarnwickTile(1, 0, 0));
    EXPECT_EQ(One.PassRecords->TestTraces.ClimbingTraces.Num(), 2);
}
