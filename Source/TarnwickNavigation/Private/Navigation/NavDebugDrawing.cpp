/*
 * Draws debug shapes for one navigation grid: boxes, spheres, lines and arrows, picked by the
 * switches in UNavDebugData. FNavDebugGridView::Of gathers the grid's tiles, parts and pass
 * records into a view, OnlyTile can narrow that view to one tile, and DrawGrid passes it to
 * helpers that check their own switches. Colour and thickness travel in an FRZ_DebugDrawer, which
 * is copied before it is changed, so one shape's style does not leak into the next. The views of
 * the pass records are table driven: RecordViews ties a setting to a record map and a filter, and
 * both DrawPassRecords and WantsPassRecords walk that table.
 */
#include "Navigation/NavDebugDrawing.h"

#include "Navigation/NavDebugData.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/PurroSurfaceAnalyzerWorker.h"
#include "GameFramework/Actor.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/TarnwickTile.h"

#include <cfloat>
#include <type_traits>

// The shared maps and the pass records may be null in the result, so code that reads a view tests
// them first. GridSize and TileSize are copied along because the tile-to-world conversions need
// them and the draw helpers have no access to the grid itself.
FNavDebugGridView FNavDebugGridView::Of(const UTarnwickNavGrid& Grid)
{
    FNavDebugGridView View;
    View.GridTile = Grid.GetGridTile();
    View.GridSize = Grid.GetNavGenerationData().GridSize;
    View.TileSize = Grid.GetNavGenerationData().TileSize;
    View.PathTiles = Grid.GetSharedPathTiles();
    View.BorderTiles = Grid.GetSharedBorderTiles();
    View.AirTiles = Grid.GetSharedAirTiles();
    View.FreeOctreeTiles = Grid.GetFreeOctreeTiles();
    View.TileParts = Grid.CopyTileParts();
    View.PassRecords = Grid.GetPassRecords();
    return View;
}

namespace
{
using FDraw = URZ_DebugDrawFunctionLibrary;

// Drawer is taken by value, so the caller's drawer keeps its own colour and thickness and can be
// reused for the next shape. SizeMultiplier is not applied here; a shape that scales has to use it
// itself.
FRZ_DebugDrawer With(FRZ_DebugDrawer Drawer, const FNavDebugData_Values& Values)
{
    FDraw::SetColor(Drawer, Values.Color);
    FDraw::SetThickness(Drawer, Values.Thickness);
    return Drawer;
}

// DrawCube builds its box outward from this point with half the tile size, so it has to be the
// middle of the tile and not a corner.
FVector TileCentre(const FTarnwickTile& Tile, int32 TileSize)
{
    return UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true);
}

// The place a path tile is stood on: its first impact point, else its centre.
FVector StandingPoint(const FTarnwickPathTileData& Tile, int32 TileSize)
{
    return Tile.ImpactPointLocations.IsEmpty() ? TileCentre(Tile.Tile, TileSize) : Tile.ImpactPointLocations[0];
}

// The radius is a twentieth of the tile size times the multiplier: a tile size of 50 with a
// multiplier of 2 gives 5. With sets the thickness from Values, so the zero thickness must be set
// after it, or it would be overwritten. Four segments keep the sphere cheap when a grid draws many
// of them.
void DrawPoint(const FRZ_DebugDrawer& Drawer, const FVector& At, const FNavDebugData_Values& Values, int32 TileSize)
{
    FRZ_DebugDrawer Point = With(Drawer, Values);
    FDraw::SetThickness(Point, 0.0f);
    FDraw::SetSegmentCount(Point, 4);
    FDraw::DrawSphere(Point, At, Values.SizeMultiplier * static_cast<float>(TileSize) / 20.0f);
}

void DrawArrowBetween(const FRZ_DebugDrawer& Drawer, const FVector& From, const FVector& To, const FNavDebugData_Values& Values,
                      int32 TileSize)
{
    // The arrow size follows the tile, not SizeMultiplier: a tile size of 50 gives 5.
    FDraw::DrawArrow(With(Drawer, Values), From, To, static_cast<float>(TileSize) * 0.1f);
}

// The IncludePoint filter for views that take a tile whatever its points are; its signature has to
// match the one DrawPathTile expects.
bool AllPoints(int32)
{
    return true;
}

// Whether To has a walk link back to From.
bool HasLinkBack(const FPathTileMap& Tiles, const FTarnwickTile& From, const FTarnwickTile& To)
{
    // A tile that is not in Tiles counts as having no link back, and so does one whose list for
    // From exists but is empty. The answer therefore depends on which tiles the given map holds.
    const FTarnwickPathTileData* Target = Tiles.Find(To);
    const TArray<FTarnwickWalkLink>* Back = Target ? Target->WalkLinks.Find(From) : nullptr;
    return Back && !Back->IsEmpty();
}

// Walk links: ground (walkable and slope) and climbing, their lines and points, and the one-way ones.
void DrawConnections(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FPathTileMap& Tiles, int32 TileSize)
{
    // Raises lines, points and one-way arrows by the same height, so they stay clear of the ground
    // they run along and still meet at their ends.
    const FVector Lift(0.0, 0.0, Views.HeightOffsetForConnectionLines);
    for (const auto& [Tile, Data] : Tiles)
    {
        for (const auto& [Neighbor, Links] : Data.WalkLinks)
        {
            for (const FTarnwickWalkLink& Link : Links)
            {
                // A link type other than climbable, walkable or slope leaves both Line and Points
                // null, so it gets no line and no points. It still reaches the one-way test below.
                const bool bClimb = Link.ConnectionType == EPathConnectionType::Climbable;
                const bool bGround = Link.ConnectionType == EPathConnectionType::Walkable || Link.ConnectionType == EPathConnectionType::Slope;
                const FNavDebugDataSimple_Values* Line = bClimb ? &Views.EighthPass_ShowClimbingConnections
                                                                : (bGround ? &Views.EighthPass_ShowGroundConnections : nullptr);
                const FNavDebugDataSimple_Values* Points = bClimb ? &Views.EighthPass_ShowClimbingConnectionPoints
                                                                  : (bGround ? &Views.EighthPass_ShowGroundConnectionPoints : nullptr);
                // ShowConnections turns on the lines of both kinds at once, even when their own
                // switch is off. The points do not follow it and need their own switch.
                if (Line && (Line->Show || Views.ShowConnections)) FDraw::DrawLine(With(Drawer, Views.GetDrawValues(*Line)), Link.From + Lift, Link.To + Lift);
                if (Points && Points->Show)
                {
                    DrawPoint(Drawer, Link.From + Lift, Views.GetDrawValues(*Points), TileSize);
                    DrawPoint(Drawer, Link.To + Lift, Views.GetDrawValues(*Points), TileSize);
                }
                // The test is per pair of tiles but runs for each link, so a one-way neighbour
                // reached by three links gets three arrows, each at its own link's ends.
                if (Views.EighthPass_ShowOneWayConnections.ShowTiles && !HasLinkBack(Tiles, Tile, Neighbor))
                {
                    DrawArrowBetween(Drawer, Link.From + Lift, Link.To + Lift, Views.EighthPass_ShowOneWayConnections.TileColor, TileSize);
                }
            }
        }
    }
}

// The views of path tiles by what the analysis found for them.
void DrawTileViews(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FPathTileMap& Tiles, int32 TileSize)
{
    using namespace NavDebugDrawing;
    for (const auto& [Tile, Data] : Tiles)
    {
        // Builds a point filter for one surface type. A point without an entry in SurfaceTypes
        // fails it. The filter refers to Data by reference, so it must not outlive this pass of
        // the loop; DrawPathTile uses it during the call.
        const auto OfSurface = [&Data](ETileSurfaceType Surface) {
            return [&Data, Surface](int32 Index) { return Data.SurfaceTypes.IsValidIndex(Index) && Data.SurfaceTypes[Index] == Surface; };
        };
        DrawPathTile(Drawer, Views.SixthPass_ShowAllWalkableTiles, Data, TileSize, AllPoints);
        // The general ShowTiles switch draws the same box in the same colour, so it steps aside
        // when the sixth-pass view has already drawn it. It draws the box alone, without points or
        // normals.
        if (Views.ShowTiles && !Views.SixthPass_ShowAllWalkableTiles.ShowTiles)
        {
            DrawCube(Drawer, TileCentre(Tile, TileSize), TileSize * 0.5, Views.SixthPass_ShowAllWalkableTiles.TileColor);
        }
        // Walkable here means having at least one entry in WalkLinks, not a surface type. A tile
        // with a walkable surface but no links falls under the unwalkable view.
        if (!Data.WalkLinks.IsEmpty()) DrawPathTile(Drawer, Views.SixthPass_ShowWalkableTiles, Data, TileSize, AllPoints);
        else DrawPathTile(Drawer, Views.SixthPass_ShowUnwalkableTiles, Data, TileSize, AllPoints);
        DrawPathTile(Drawer, Views.FifthPass_ShowWalkableTiles, Data, TileSize, OfSurface(ETileSurfaceType::Walkable));
        DrawPathTile(Drawer, Views.FifthPass_ShowClimbableTiles, Data, TileSize, OfSurface(ETileSurfaceType::Climbable));
        DrawPathTile(Drawer, Views.FifthPass_ShowHangingTiles, Data, TileSize, OfSurface(ETileSurfaceType::Hangable));
        // The island's colour replaces the view's own. Find returns null for an island without a
        // colour, and DrawPathTile then keeps the view's TileColor.
        DrawPathTile(Drawer, Views.NinthPass_ShowFloodFill, Data, TileSize, AllPoints, Views.FloodFillColors.Find(Data.IslandId));
    }
}

// Shows border tiles in two ways: a box for any border tile, and the valid border view for those
// joined to at least one tile outside. A tile that qualifies for both gets both drawings.
void DrawBorderViews(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid)
{
    using namespace NavDebugDrawing;
    if (!Grid.BorderTiles) return;
    const double HalfTile = Grid.TileSize * 0.5;
    for (const auto& [Tile, Border] : *Grid.BorderTiles)
    {
        if (Views.NinthPass_ShowBorderTiles.Show) DrawCube(Drawer, TileCentre(Tile, Grid.TileSize), HalfTile, Views.GetDrawValues(Views.NinthPass_ShowBorderTiles));
        // A border tile with no outer tile connected to it is not a valid border, so it gets no
        // more than the box above.
        if (Border.ConnectedOuterBorderTiles.IsEmpty()) continue;
        // With path data the view can also show impact points and normals. Without it there is
        // nothing but the tile itself to draw, so the branch below falls back to a plain box.
        const FTarnwickPathTileData* Data = Grid.PathTiles ? Grid.PathTiles->Find(Tile) : nullptr;
        if (Data)
        {
            DrawPathTile(Drawer, Views.ShowValidBorderTiles, *Data, Grid.TileSize, AllPoints);
        }
        else if (Views.ShowValidBorderTiles.ShowTiles)
        {
            DrawCube(Drawer, TileCentre(Tile, Grid.TileSize), HalfTile, Views.ShowValidBorderTiles.TileColor);
        }
    }
}

void DrawAirViews(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid)
{
    using namespace NavDebugDrawing;
    const int32 TileSize = Grid.TileSize;
    // The free cubes come from their own list, so they can be drawn even when the AirTiles map is
    // null.
    if (Views.AirTiles_ShowNavigatableOctreeTiles.Show)
    {
        for (const FTarnwickOctreeTile& Cube : Grid.FreeOctreeTiles)
        {
            // Cubes differ in size, so the half extent comes from the cube's edge and not from
            // TileSize.
            DrawCube(Drawer, Cube.GetCentre(), Cube.GetEdge() * 0.5, Views.GetDrawValues(Views.AirTiles_ShowNavigatableOctreeTiles));
        }
    }
    if (Grid.AirTiles)
    {
        for (const auto& [Cube, Air] : *Grid.AirTiles)
        {
            // ShowConnections turns these lines on as it does for the ground links, and they then
            // use the colour and thickness of the view that is switched off.
            if (Views.AirTiles_ShowNavigatableOctreeTileConnections.Show || Views.ShowConnections)
            {
                const FRZ_DebugDrawer Line = With(Drawer, Views.GetDrawValues(Views.AirTiles_ShowNavigatableOctreeTileConnections));
                for (const auto& [Other, Connections] : Air.Connections)
                {
                    for (const FTarnwickAirConnection& Connection : Connections) FDraw::DrawLine(Line, Connection.FromPoint, Connection.ConnectingPoint);
                }
            }
            if (Views.AirTiles_ShowAirToGroundTileConnections.Show)
            {
                // Air to ground is read from the air cube's own list, and ground to air below from
                // the path tile's list. The two are stored apart, so showing both reveals a pair
                // that is recorded on one side and not on the other.
                for (const FTarnwickTile& Ground : Air.TouchingPathTiles)
                {
                    DrawArrowBetween(Drawer, Cube.GetCentre(), TileCentre(Ground, TileSize), Views.GetDrawValues(Views.AirTiles_ShowAirToGroundTileConnections),
                                     TileSize);
                }
            }
        }
    }
    if (Grid.PathTiles)
    {
        for (const auto& [Tile, Data] : *Grid.PathTiles)
        {
            for (const FTarnwickOctreeTile& Cube : Data.TouchingAirTiles)
            {
                if (Views.AirTiles_ShowGroundToAirTileConnections.Show)
                {
                    DrawArrowBetween(Drawer, TileCentre(Tile, TileSize), Cube.GetCentre(), Views.GetDrawValues(Views.AirTiles_ShowGroundToAirTileConnections),
                                     TileSize);
                }
                if (Views.EighthPass_ShowGroundAndAirConnections.Show)
                {
                    // This line starts at the tile's first impact point and not at its centre, so
                    // it begins on the surface. The arrows above run between centres.
                    FDraw::DrawLine(With(Drawer, Views.GetDrawValues(Views.EighthPass_ShowGroundAndAirConnections)), StandingPoint(Data, TileSize),
                                    Cube.GetCentre());
                }
            }
        }
    }
}

// A line from the grid tile's centre to the centre of each other grid tile its tile parts are linked into.
void DrawGridConnections(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid)
{
    if (!Views.ShowGridConnections) return;
    const FVector Centre = UTileFunctionLibrary::GetWorldByGridTile(Grid.GridTile, Grid.GridSize, Grid.TileSize, true);
    // Several parts of this grid tile can link into the same neighbour. The set folds them
    // together: three parts linked into one grid tile give one line, not three on top of each
    // other.
    TSet<FTarnwickTile> Linked;
    for (const TSharedPtr<PurroGridTilePart>& Part : Grid.TileParts)
    {
        if (!Part) continue;
        for (const TSharedPtr<PurroGridTilePart>& Neighbor : Part->GetNeighborGridTilePartList())
        {
            // Parts can also be linked within their own grid tile. Those links are left out, since
            // their line would run from the centre to itself.
            if (Neighbor && Neighbor->GridTile != Grid.GridTile) Linked.Add(Neighbor->GridTile);
        }
    }
    // Uses the colour of the part connection view, whether or not that view is switched on.
    const FRZ_DebugDrawer Line = With(Drawer, Views.ShowGridTilePartConnections.TileColor);
    for (const FTarnwickTile& Other : Linked)
    {
        FDraw::DrawLine(Line, Centre, UTileFunctionLibrary::GetWorldByGridTile(Other, Grid.GridSize, Grid.TileSize, true));
    }
}

// Draws what belongs to the parts of the grid tile: links to other parts, border tiles, islands,
// the flow field and border air cubes. A part is represented by its AverageTile, so the lines of a
// part start at that tile's centre and not at an actual crossing.
void DrawPartViews(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid)
{
    using namespace NavDebugDrawing;
    const int32 TileSize = Grid.TileSize;
    const double HalfTile = TileSize * 0.5;
    for (const TSharedPtr<PurroGridTilePart>& Part : Grid.TileParts)
    {
        if (!Part) continue;
        const FVector Centre = TileCentre(Part->AverageTile, TileSize);
        const FNavDebugData_TileData& Links = Views.ShowGridTilePartConnections;
        if (Links.ShowTiles)
        {
            DrawCube(Drawer, Centre, HalfTile, Links.TileColor);
            for (const TSharedPtr<PurroGridTilePart>& Neighbor : Part->GetNeighborGridTilePartList())
            {
                FDraw::DrawLine(With(Drawer, Links.TileColor), Centre, TileCentre(Neighbor->AverageTile, TileSize));
            }
        }
        if (Views.AirTiles_ShowAirGridTileConnections.Show)
        {
            const FRZ_DebugDrawer Line = With(Drawer, Views.GetDrawValues(Views.AirTiles_ShowAirGridTileConnections));
            for (const auto& [Key, Link] : Part->GetNeighborAirGridTileParts())
            {
                // The neighbour is held by a weak reference. Once it is gone, lock gives null and
                // its stored cubes are skipped, so no lines lead to a part that no longer exists.
                if (!Link.Part.lock()) continue;
                for (const FTarnwickOctreeTile& Cube : Link.Tiles) FDraw::DrawLine(Line, Centre, Cube.GetCentre());
            }
        }
        // Both switches are needed. The direction turns into the neighbouring grid tile on that
        // side, and that tile is the key under which the part files its border tiles. A side
        // without border tiles has no entry and draws nothing.
        if (Views.ShowTileBorderDirection && Views.ShowValidBorderTiles.ShowTiles)
        {
            const FTarnwickTile Toward = Part->GridTile.GetTileInDirection(Views.TileBorderDirection);
            if (const TArray<FTarnwickTile>* Tiles = Part->BorderTilesByNeighborGridTile.Find(Toward))
            {
                for (const FTarnwickTile& Tile : *Tiles) DrawCube(Drawer, TileCentre(Tile, TileSize), HalfTile, Views.ShowValidBorderTiles.TileColor);
            }
        }
        // The local shared pointer keeps this map alive for the whole loop, even if the part lets
        // go of it meanwhile. A part without path tiles gives null.
        const TSharedPtr<const FPathTileMap> PartTiles = Part->GetPathTiles();
        if (PartTiles)
        {
            // Looked up once per part, as all its tiles share the part's IslandId. Null means no
            // colour is set for that island, and the view's TileColor is used.
            const FColor* IslandColour = Views.GridTilePartIslandColors.Find(Part->IslandId);
            for (const auto& [Tile, Data] : *PartTiles)
            {
                DrawPathTile(Drawer, Views.ShowGridTilePartIslands, Data, TileSize, AllPoints, IslandColour);
            }
        }
        // Held until the end of this pass of the loop, so it covers the reads of AirTiles and
        // BorderAirTiles below and is released before the next part's lock is taken. Code moved
        // out of this scope would lose it.
        FScopeLock Lock(&Part->GetLock());
        if (Views.AirTiles_ShowAirTileToGroundFlowField.Show)
        {
            for (const auto& [Cube, Air] : Part->AirTiles)
            {
                // A cost of FLT_MAX is treated as a cube the flow field did not reach, so its
                // target location is not used for an arrow.
                if (Air.FlowCost == FLT_MAX) continue;
                DrawArrowBetween(Drawer, Cube.GetCentre(), Air.FlowTargetLocation, Views.GetDrawValues(Views.AirTiles_ShowAirTileToGroundFlowField), TileSize);
            }
        }
        for (const auto& [Cube, Border] : Part->BorderAirTiles)
        {
            if (Views.AirTiles_ShowAirBorderTiles.Show) DrawCube(Drawer, Cube.GetCentre(), Cube.GetEdge() * 0.5, Views.GetDrawValues(Views.AirTiles_ShowAirBorderTiles));
            // An outer cube joined to several border cubes is visited once for each of them, so
            // its box may be drawn more than once, while each line belongs to a different pair.
            for (const FTarnwickOctreeTile& Outer : Border.ConnectedOuterBorderTiles)
            {
                if (Views.AirTiles_ShowNeighborBorderAirTiles.Show)
                {
                    DrawCube(Drawer, Outer.GetCentre(), Outer.GetEdge() * 0.5, Views.GetDrawValues(Views.AirTiles_ShowNeighborBorderAirTiles));
                }
                if (Views.AirTiles_ShowAirGridTileAirConnections.Show)
                {
                    FDraw::DrawLine(With(Drawer, Views.GetDrawValues(Views.AirTiles_ShowAirGridTileAirConnections)), Cube.GetCentre(), Outer.GetCentre());
                }
            }
        }
    }
}
}


namespace
{
// One impact point of a tile view: its point, the arrow to it from the tile's centre, its normal and
// the normal's arrow, each when switched on.
void DrawImpactPoint(const FRZ_DebugDrawer& Drawer, const FNavDebugData_TileData& View, const FVector& Centre, const FVector& Point,
                     const FVector& Normal, int32 TileSize)
{
    // Thickness serves as the sphere's radius here, times SizeMultiplier: 3 and 2 give a radius of
    // 6. That is why the line thickness is reset to zero after With. Unlike in DrawPoint, the
    // radius does not grow with the tile size.
    if (View.ShowImpactPoints)
    {
        FRZ_DebugDrawer Dot = With(Drawer, View.ImpactPointsColor);
        FDraw::SetThickness(Dot, 0.0f);
        FDraw::SetSegmentCount(Dot, 4);
        FDraw::DrawSphere(Dot, Point, View.ImpactPointsColor.Thickness * View.ImpactPointsColor.SizeMultiplier);
    }
    if (View.ShowImpactPointArrows)
    {
        FDraw::DrawArrow(With(Drawer, View.ImpactPointArrowColor), Centre, Point, View.ImpactPointArrowColor.SizeMultiplier);
    }
    // A zero normal stands for a missing one. It has no direction to draw, but the point and its
    // arrow above do not depend on it and are already done.
    if (Normal.IsNearlyZero()) return;
    // Both the line and the arrow take their length from NormalColor, so they end at the same
    // place when shown together: a multiplier of 2 and a tile size of 50 give 10. The multiplier
    // of NormalArrowColor sets just the arrow size.
    const double NormalLength = View.NormalColor.SizeMultiplier * TileSize / 10.0;
    if (View.ShowNormals) FDraw::DrawLine(With(Drawer, View.NormalColor), Point, Point + Normal * NormalLength);
    if (View.ShowNormalArrows)
    {
        FDraw::DrawArrow(With(Drawer, View.NormalArrowColor), Point, Point + Normal * NormalLength, View.NormalArrowColor.SizeMultiplier);
    }
}

// A cheap test that lets callers skip a whole map of tiles. It counts ShowTraces as well, which
// DrawPathTile ignores because it draws no traces.
bool IsTileViewOn(const FNavDebugData_TileData& View)
{
    return View.ShowTiles || View.ShowImpactPoints || View.ShowImpactPointArrows || View.ShowNormals || View.ShowNormalArrows || View.ShowTraces;
}

// Which records of a map a view takes.
enum class ERecordFilter : uint8
{
    // Value is ignored for this filter, as for Standing and Result; the table gives 0 there.
    All,
    Type,       // of the impact point type Value
    Surface,    // of the surface type Value
    Complexity, // of the standing test's complexity Value
    Standing,   // a standing test that found no overlap
    Result,     // walkable or climbable
};

// One row of the table of record views. It holds pointers to members and not data, so one constant
// table serves any settings object and any set of records: Settings.*View gives the switches and
// Records.*Records the map to walk.
struct FRecordView
{
    FNavDebugData_TileData UNavDebugData::*View;
    FTileDataMap FSurfacePassRecords::*Records;
    ERecordFilter Filter;
    // Meaning depends on Filter: it is the byte of an impact point type, a surface type or a
    // complexity type. Comparing it with the wrong enum would still compile, so Filter and Value
    // have to be chosen together.
    uint8 Value;
};

// Lets one uint8 field hold values of three different enums. The enum's values must fit in a byte,
// since the cast would cut off larger ones and could make two of them compare equal.
template <typename E>
constexpr uint8 AsByte(E Value)
{
    return static_cast<uint8>(Value);
}

namespace PassViews
{
using R = FSurfacePassRecords;
using D = UNavDebugData;
using T = EImpactPointType;
using S = ETileSurfaceType;
using C = EImpactPointComplexityType;
// Short names for the filters the table uses most; Standing and Result are written out in full.
constexpr ERecordFilter All = ERecordFilter::All, Type = ERecordFilter::Type, Surface = ERecordFilter::Surface,
                        Complexity = ERecordFilter::Complexity;

// The first row, for example, draws from FirstPassTiles the records whose type is
// FoundImpactPoint. The pass number in a setting need not match the one in the map's name, so go
// by the row. A row added here is picked up by drawing and by WantsPassRecords without further
// code; if it uses a new map, that map also has to join the list in OnlyTile.
const FRecordView RecordViews[] = {
    {&D::SecondPass_FoundImpactPoint, &R::FirstPassTiles, Type, AsByte(T::FoundImpactPoint)},
    {&D::SecondPass_FoundImpactPointOppositeNormal, &R::FirstPassTiles, Type, AsByte(T::FoundImpactPointOppositeNormal)},
    {&D::SecondPass_FoundImpactPointWrongTile, &R::FirstPassTiles, Type, AsByte(T::FoundImpactPointWrongTile)},
    {&D::SecondPass_NoImpactPoint, &R::FirstPassTiles, Type, AsByte(T::NoImpactPoint)},
    {&D::SecondPass_IsOverlapping, &R::FirstPassTiles, Type, AsByte(T::IsOverlapping)},
    {&D::ThirdPass_ShowImpactPoints, &R::SecondPassTiles, Type, AsByte(T::FoundImpactPoint)},
    {&D::ThirdPass_FoundImpactPointOppositeNormal, &R::SecondPassTiles, Type, AsByte(T::FoundImpactPointOppositeNormal)},
    {&D::ThirdPass_FoundImpactPointWrongTile, &R::SecondPassTiles, Type, AsByte(T::FoundImpactPointWrongTile)},
    {&D::ThirdPass_NoImpactPoint, &R::SecondPassTiles, Type, AsByte(T::NoImpactPoint)},
    {&D::ThirdPass_IsOverlappingNeighborGrid, &R::FirstPassTiles, Type, AsByte(T::IsOverlappingOutsideGrid)},
    {&D::ThirdPass_NeighborGrid_ImpactPoints, &R::OverlapNeighborTiles, Type, AsByte(T::FoundImpactPoint)},
    {&D::ThirdPass_NeighborGrid_ImpactPointsOppositeNormal, &R::OverlapNeighborTiles, Type, AsByte(T::FoundImpactPointOppositeNormal)},
    {&D::ThirdPass_NeighborGrid_ImpactPointsWrongTile, &R::OverlapNeighborTiles, Type, AsByte(T::FoundImpactPointWrongTile)},
    {&D::ThirdPass_NeighborGrid_NoImpactPoints, &R::OverlapNeighborTiles, Type, AsByte(T::NoImpactPoint)},
    {&D::FourthPass_ShowImpactPoints, &R::GridTraceTiles, All, 0},
    {&D::FourthPass_NeighborGrid_ShowImpactPoints, &R::NeighborTraceTiles, All, 0},
    {&D::FourthPass_NeighborGrid_ShowSortedImpactPoints, &R::FilteredNeighborTiles, All, 0},
    {&D::FifthPass_ShowImpactPoints, &R::CombinedGridTiles, All, 0},
    {&D::FifthPass_NeighborGrid_ShowImpactPoints, &R::CombinedNeighborTiles, All, 0},
    {&D::FifthPass_NeighborGrid_ShowWalkableTiles, &R::CombinedNeighborTiles, Surface, AsByte(S::Walkable)},
    {&D::FifthPass_NeighborGrid_ShowClimbableTiles, &R::CombinedNeighborTiles, Surface, AsByte(S::Climbable)},
    {&D::FifthPass_NeighborGrid_ShowHangingTiles, &R::CombinedNeighborTiles, Surface, AsByte(S::Hangable)},
    {&D::SixthPas_NeighborGrids_ShowAllWalkableTiles, &R::StandingNeighborTiles, All, 0},
    {&D::SixthPass_NeighborGrid_ShowWalkableTiles, &R::StandingNeighborTiles, ERecordFilter::Standing, 0},
    {&D::SixthPass_NeighborGrid_ShowUnwalkableTiles, &R::StandingNeighborTiles, Complexity, AsByte(C::Overlap)},
    {&D::SeventhPass_ShowAllProcessedTiles, &R::GridSurfaceTiles, All, 0},
    {&D::SeventhPass_ShowResult, &R::GridSurfaceTiles, ERecordFilter::Result, 0},
    {&D::SeventhPass_TileTraceComplexity, &R::GridSurfaceTiles, Complexity, AsByte(C::CorrectedOverlap)},
    {&D::SeventhPass_ShowWalkableTiles, &R::GridSurfaceTiles, Surface, AsByte(S::Walkable)},
    {&D::SeventhPass_ShowClimbableTiles, &R::GridSurfaceTiles, Surface, AsByte(S::Climbable)},
    {&D::SeventhPass_ShowStillOverlappingTiles, &R::GridSurfaceTiles, Complexity, AsByte(C::Overlap)},
    {&D::SeventhPass_ShowFoundImpactPointWrongTile, &R::GridSurfaceTiles, Type, AsByte(T::FoundImpactPointWrongTile)},
    {&D::SeventhPass_NeighborGrid_ShowAllProcessedTiles, &R::NeighborSurfaceTiles, All, 0},
    {&D::SeventhPass_NeighborGrid_ShowWalkableTiles, &R::NeighborSurfaceTiles, Surface, AsByte(S::Walkable)},
    {&D::SeventhPass_NeighborGrid_ShowClimbableTiles, &R::NeighborSurfaceTiles, Surface, AsByte(S::Climbable)},
    {&D::SeventhPass_NeighborGrid_ShowStillOverlappingTiles, &R::NeighborSurfaceTiles, Complexity, AsByte(C::Overlap)},
    {&D::SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile, &R::NeighborSurfaceTiles, Type, AsByte(T::FoundImpactPointWrongTile)},
};
}
using PassViews::RecordViews;

bool Takes(const FRecordView& View, const FTarnwickTileData& Data, int32 Index)
{
    const auto TypeOf = [&] { return Data.ImpactPointTypes.IsValidIndex(Index) ? AsByte(Data.ImpactPointTypes[Index]) : AsByte(EImpactPointType::NotSet); };
    const auto SurfaceOf = [&] { return Data.SurfaceTypes.IsValidIndex(Index) ? AsByte(Data.SurfaceTypes[Index]) : uint8(255); };
    const auto ComplexityOf = [&] {
        return Data.ImpactPointComplexityType.IsValidIndex(Index) ? AsByte(Data.ImpactPointComplexityType[Index]) : AsByte(EImpactPointComplexityType::NoData);
    };
    switch (View.Filter)
    {
    case ERecordFilter::All: return true;
    case ERecordFilter::Type: return TypeOf() == View.Value;
    case ERecordFilter::Surface: return SurfaceOf() == View.Value;
    case ERecordFilter::Complexity: return ComplexityOf() == View.Value;
    // CorrectedOverlap passes as well: the record overlapped at first but was resolved. Overlap
    // and NoData do not pass, so a record that was not tested is not shown as standing.
    case ERecordFilter::Standing: return ComplexityOf() == AsByte(EImpactPointComplexityType::NoOverlap) || ComplexityOf() == AsByte(EImpactPointComplexityType::CorrectedOverlap);
    case ERecordFilter::Result: return SurfaceOf() == AsByte(ETileSurfaceType::Walkable) || SurfaceOf() == AsByte(ETileSurfaceType::Climbable);
    }
    // Reached just when Filter holds a value outside the enumerators; such a row takes no records.
    return false;
}

// Whether a record found a surface point (the others have no point or normal to show).
bool HasImpactPoint(const FTarnwickTileData& Data, int32 Index)
{
    // A record without a type entry counts as having a point, so maps that do not fill in the
    // types still show their points.
    if (!Data.ImpactPointTypes.IsValidIndex(Index)) return true;
    const EImpactPointType Kind = Data.ImpactPointTypes[Index];
    return Kind != EImpactPointType::NoImpactPoint && Kind != EImpactPointType::IsOverlapping && Kind != EImpactPointType::IsOverlappingOutsideGrid;
}

// Draws one table row for every tile in its map. The tile box appears once per tile, and points,
// normals and traces once per record the filter takes.
void DrawRecordView(const FRZ_DebugDrawer& Drawer, const FRecordView& Record, const FNavDebugData_TileData& View, const FTileDataMap& Tiles,
                    int32 TileSize)
{
    // Passing false keeps the colour's values as they are, without the conversion to sRGB.
    const FColor TraceColour = View.TraceColor.ToFColor(false);
    for (const auto& [Tile, Data] : Tiles)
    {
        // ImpactPoints sets the number of records, including those that hit nothing. The other
        // arrays are looked up by the same index and tested for it.
        const int32 Num = Data.ImpactPoints.Num();
        bool bAny = false;
        // Looks for a first match before drawing, so a tile with no record in this view does not
        // get a box. The scan ends as soon as one is found.
        for (int32 Index = 0; Index < Num && !bAny; ++Index) bAny = Takes(Record, Data, Index);
        if (!bAny) continue;
        const FVector Centre = TileCentre(Tile, TileSize);
        if (View.ShowTiles) NavDebugDrawing::DrawCube(Drawer, Centre, TileSize * 0.5, View.TileColor);
        for (int32 Index = 0; Index < Num; ++Index)
        {
            if (!Takes(Record, Data, Index)) continue;
            const bool bPoint = HasImpactPoint(Data, Index);
            if (bPoint)
            {
                const FVector Normal = Data.ImpactNormals.IsValidIndex(Index) ? Data.ImpactNormals[Index] : FVector::ZeroVector;
                DrawImpactPoint(Drawer, View, Centre, Data.ImpactPoints[Index], Normal, TileSize);
            }
            // Traces are drawn for misses too, which is why this is not inside the branch above.
            // Their thickness comes from TileColor, as TraceColor is a colour and nothing more.
            if (View.ShowTraces && Data.TracedFromPoints.IsValidIndex(Index))
            {
                FRZ_DebugDrawer Trace = Drawer;
                FDraw::SetColor(Trace, TraceColour);
                FDraw::SetThickness(Trace, View.TileColor.Thickness);
                // A hit ends its line at the impact point. A miss has no such point, so the line
                // runs to the centre of the tile the trace was aimed at; when that tile is not
                // recorded either, the stored ImpactPoints entry is used.
                const FVector End = bPoint || !Data.TraceToTiles.IsValidIndex(Index) ? Data.ImpactPoints[Index] : TileCentre(Data.TraceToTiles[Index], TileSize);
                FDraw::DrawLine(Trace, Data.TracedFromPoints[Index], End);
            }
        }
    }
}

// Two separate views: the level chosen by ShowOctreeDepth, and the finest level split by overlap.
// When the chosen depth is the finest level, its cubes can be drawn by both.
void DrawOctreeViews(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FOctreeLevels& Levels)
{
    const auto Cube = [&Drawer](const FTarnwickOctreeGrid& Node, const FNavDebugData_Values& Values) {
        NavDebugDrawing::DrawCube(Drawer, Node.OctreeTile.GetCentre(), Node.OctreeTile.GetEdge() * 0.5, Values);
    };
    // A depth that has no level finds nothing and draws nothing, so the setting needs no range
    // check.
    if (const TSet<FTarnwickOctreeGrid>* Level = Levels.Find(Views.ShowOctreeDepth))
    {
        for (const FTarnwickOctreeGrid& Node : *Level)
        {
            if (Views.ShowOctree.Show) Cube(Node, Views.GetDrawValues(Views.ShowOctree));
            // An overlapping cube gets a second box here when both switches are on, in the colour
            // of this view.
            if (Views.ShowOnlyOverlappingOctree.Show && Node.bOverlaps) Cube(Node, Views.GetDrawValues(Views.ShowOnlyOverlappingOctree));
        }
    }
    // The finest level: the keys run from -1, so it is the one of key count - 2.
    if (const TSet<FTarnwickOctreeGrid>* Finest = Levels.Num() > 1 ? Levels.Find(Levels.Num() - 2) : nullptr)
    {
        // With keys -1, 0, 1 and 2 there are four levels, and 4 - 2 = 2 finds the last one. A lone
        // level would give key -1, which the count test above keeps from being taken as the
        // finest.
        for (const FTarnwickOctreeGrid& Node : *Finest)
        {
            const FNavDebugDataSimple_Values& View = Node.bOverlaps ? Views.FirstPass_ShowOverlappingOctreeTiles : Views.FirstPass_ShowNonOverlappingOctreeTiles;
            if (View.Show) Cube(Node, Views.GetDrawValues(View));
        }
    }
}

// The free cubes that hold a corner of the grid tile.
void DrawCornerTiles(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid)
{
    if (!Views.AirTiles_ShowCornerTiles.Show) return;
    const FVector GridCentre = UTileFunctionLibrary::GetWorldByGridTile(Grid.GridTile, Grid.GridSize, Grid.TileSize, true);
    const double HalfGrid = Grid.GridSize * Grid.TileSize * 0.5;
    for (const FTarnwickOctreeTile& Cube : Grid.FreeOctreeTiles)
    {
        const FVector Offset = Cube.GetCentre() - GridCentre;
        // A cube sits in a corner when its centre is half its own edge in from the grid's side on
        // all three axes. With a grid size of 16 and a tile size of 50, HalfGrid is 400, so a cube
        // of edge 100 must be 350 from the centre on each axis, in either direction. A single cube
        // filling the grid has an inset of 0 and an offset of 0, so it counts too. The tolerance
        // of 0.5 absorbs rounding.
        const double Inset = HalfGrid - Cube.GetEdge() * 0.5;
        const bool bCorner = FMath::IsNearlyEqual(FMath::Abs(Offset.X), Inset, 0.5) && FMath::IsNearlyEqual(FMath::Abs(Offset.Y), Inset, 0.5) &&
                             FMath::IsNearlyEqual(FMath::Abs(Offset.Z), Inset, 0.5);
        if (bCorner) NavDebugDrawing::DrawCube(Drawer, Cube.GetCentre(), Cube.GetEdge() * 0.5, Views.GetDrawValues(Views.AirTiles_ShowCornerTiles));
    }
}

void DrawSelectedTiles(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid)
{
    if (!IsTileViewOn(Views.ShowSelectedTiles) || !Grid.PathTiles) return;
    // Pairs each chosen actor with the index of the impact point to show on its tile, so start and
    // end go through the same steps.
    const TPair<const AActor*, int32> Selected[] = {{Views.StartTile.Get(), Views.UseImpactPointIndexStartTile},
                                                    {Views.EndTile.Get(), Views.UseImpactPointIndexEndTile}};
    for (const auto& [Actor, PointIndex] : Selected)
    {
        // Covers an actor that is not set as well as one that is being destroyed; the other of the
        // two is still drawn.
        if (!IsValid(Actor)) continue;
        // The actor's location is turned into a tile and looked up in this grid's path tiles. An
        // actor outside the grid, or on a tile without path data, draws nothing.
        const FTarnwickTile Tile = UTileFunctionLibrary::GetTileByWorld(Actor->GetActorLocation(), Grid.TileSize);
        const FTarnwickPathTileData* Data = Grid.PathTiles->Find(Tile);
        if (!Data) continue;
        // Copied because a lambda cannot capture a structured binding before C++20. A negative
        // index takes every point. An index past the last point matches none, and DrawPathTile
        // then leaves out the whole tile, box included.
        const int32 Wanted = PointIndex;
        NavDebugDrawing::DrawPathTile(Drawer, Views.ShowSelectedTiles, *Data, Grid.TileSize, [Wanted](int32 Index) { return Wanted < 0 || Index == Wanted; });
    }
}

// One test trace of a tile view: a line in its TraceColor from the start to where it stopped, and its
// point there when it hit something.
void DrawTestTrace(const FRZ_DebugDrawer& Drawer, const FNavDebugData_TileData& View, const FNavTestTrace& Trace)
{
    // The line is drawn for hits and misses alike, as StopLocation is set to where the trace ended
    // in both cases. The tile box of the view is not drawn here but by DrawStandingTests, once per
    // record, since a record can have many traces.
    if (View.ShowTraces)
    {
        FRZ_DebugDrawer Line = Drawer;
        FDraw::SetColor(Line, View.TraceColor.ToFColor(false));
        FDraw::SetThickness(Line, View.TileColor.Thickness);
        FDraw::DrawLine(Line, Trace.Start, Trace.StopLocation);
    }
    if (View.ShowImpactPoints && Trace.bHit)
    {
        FRZ_DebugDrawer Dot = With(Drawer, View.ImpactPointsColor);
        FDraw::SetThickness(Dot, 0.0f);
        FDraw::SetSegmentCount(Dot, 4);
        FDraw::DrawSphere(Dot, Trace.StopLocation, View.ImpactPointsColor.Thickness * View.ImpactPointsColor.SizeMultiplier);
    }
}

// The standing corrections: for the records of index UseImpactPointIndex in their tile and their try
// ShowTraceTestTry (every one of either for a negative value), the column sweeps (SeventhPass_TraceTest)
// and the clearance sweeps of those tries (SeventhPass_TraceOverlapTest), each over its record's tile box.
void DrawStandingTests(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const TArray<FStandingTestRecord>& Tests, int32 TileSize)
{
    // The two views are switched separately but share the same records and the same two index
    // settings, so one loop serves both.
    const bool bSweeps = IsTileViewOn(Views.SeventhPass_TraceTest);
    const bool bClearance = IsTileViewOn(Views.SeventhPass_TraceOverlapTest);
    if (!bSweeps && !bClearance) return;
    for (const FStandingTestRecord& Test : Tests)
    {
        if (Views.UseImpactPointIndex >= 0 && Test.ImpactPointIndex != Views.UseImpactPointIndex) continue;
        const FVector Centre = TileCentre(Test.Tile, TileSize);
        // The box belongs to the record and is drawn before its tries are filtered, so it appears
        // even when the wanted try does not exist.
        if (bSweeps && Views.SeventhPass_TraceTest.ShowTiles) NavDebugDrawing::DrawCube(Drawer, Centre, TileSize * 0.5, Views.SeventhPass_TraceTest.TileColor);
        if (bClearance && Views.SeventhPass_TraceOverlapTest.ShowTiles)
        {
            NavDebugDrawing::DrawCube(Drawer, Centre, TileSize * 0.5, Views.SeventhPass_TraceOverlapTest.TileColor);
        }
        for (int32 Try = 0; Try < Test.Tries.Num(); ++Try)
        {
            // Tries are counted from 0 in the order they are stored: a setting of 1 shows the
            // second try, and a record with one try then shows no traces.
            if (Views.ShowTraceTestTry >= 0 && Try != Views.ShowTraceTestTry) continue;
            const FStandingTestTry& Made = Test.Tries[Try];
            if (bSweeps) DrawTestTrace(Drawer, Views.SeventhPass_TraceTest, Made.Sweep);
            // One try has a single sweep but can have several clearance traces, so these are
            // looped over only when their view is on.
            if (!bClearance) continue;
            for (const FNavTestTrace& Clearance : Made.ClearanceTraces) DrawTestTrace(Drawer, Views.SeventhPass_TraceOverlapTest, Clearance);
        }
    }
}

// The climb tests' traces: a line to where each stopped and a point there when it hit something.
void DrawClimbingTraces(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const TArray<FNavTestTrace>& Traces, int32 TileSize)
{
    if (!Views.EighthPass_ShowClimbingTraces.Show) return;
    const FNavDebugData_Values& Values = Views.GetDrawValues(Views.EighthPass_ShowClimbingTraces);
    const FRZ_DebugDrawer Line = With(Drawer, Values);
    // The traces are drawn in full, without the index settings that narrow the standing tests.
    for (const FNavTestTrace& Trace : Traces)
    {
        FDraw::DrawLine(Line, Trace.Start, Trace.StopLocation);
        if (Trace.bHit) DrawPoint(Drawer, Trace.StopLocation, Values, TileSize);
    }
}

void DrawPassRecords(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid)
{
    // Corner and selected tiles are drawn from the view's own tiles, so they come before the null
    // test and work without pass records.
    DrawCornerTiles(Drawer, Views, Grid);
    DrawSelectedTiles(Drawer, Views, Grid);
    if (!Grid.PassRecords) return;
    DrawOctreeViews(Drawer, Views, Grid.PassRecords->OctreeLevels);
    DrawStandingTests(Drawer, Views, Grid.PassRecords->TestTraces.StandingTests, Grid.TileSize);
    DrawClimbingTraces(Drawer, Views, Grid.PassRecords->TestTraces.ClimbingTraces, Grid.TileSize);
    for (const FRecordView& Record : RecordViews)
    {
        // Member access binds tighter than the pointer-to-member operator, so Record.View is read
        // first and then applied to Views. The switch test comes before the draw call so that the
        // maps of views that are off are not walked.
        const FNavDebugData_TileData& View = Views.*Record.View;
        if (IsTileViewOn(View)) DrawRecordView(Drawer, Record, View, (*Grid.PassRecords).*Record.Records, Grid.TileSize);
    }
}
}

// Starts from a copy of the view and swaps in new maps for the path tiles, border tiles and pass
// records; the maps in Grid may be shared and are left as they are. The free cubes, air tiles and
// tile parts stay complete, so their views still draw the whole grid.
FNavDebugGridView NavDebugDrawing::OnlyTile(const FNavDebugGridView& Grid, const FTarnwickTile& Tile)
{
    FNavDebugGridView Out = Grid;
    const auto Keep = [&Tile](const auto& Map) {
        using FMap = std::decay_t<decltype(Map)>;
        // When the tile is not in the map the result is an empty map, not null, so the narrowed
        // view draws nothing for it but keeps the difference between no entry and no map.
        FMap One;
        if (const auto* Found = Map.Find(Tile)) One.Add(Tile, *Found);
        return One;
    };
    if (Grid.PathTiles) Out.PathTiles = std::make_shared<const FPathTileMap>(Keep(*Grid.PathTiles));
    if (Grid.BorderTiles) Out.BorderTiles = std::make_shared<const FBorderTileMap>(Keep(*Grid.BorderTiles));
    if (Grid.PassRecords)
    {
        auto Records = std::make_shared<FSurfacePassRecords>();
        // The octree levels are not keyed by path tile, so they are copied whole, and so are the
        // climbing traces further down. Views of these look the same with or without a chosen
        // tile.
        Records->OctreeLevels = Grid.PassRecords->OctreeLevels;
        // Records starts out empty and only the maps listed here are filled. A map that is left
        // out would come out empty, and its views would vanish as soon as one tile is picked, so a
        // new record map must be added here.
        FTileDataMap FSurfacePassRecords::*const Maps[] = {
            &FSurfacePassRecords::FirstPassTiles,        &FSurfacePassRecords::SecondPassTiles,       &FSurfacePassRecords::OverlapNeighborTiles,
            &FSurfacePassRecords::GridTraceTiles,        &FSurfacePassRecords::NeighborTraceTiles,    &FSurfacePassRecords::FilteredNeighborTiles,
            &FSurfacePassRecords::CombinedGridTiles,     &FSurfacePassRecords::CombinedNeighborTiles, &FSurfacePassRecords::StandingGridTiles,
            &FSurfacePassRecords::StandingNeighborTiles, &FSurfacePassRecords::GridSurfaceTiles,      &FSurfacePassRecords::NeighborSurfaceTiles,
        };
        for (FTileDataMap FSurfacePassRecords::*Map : Maps) (*Records).*Map = Keep((*Grid.PassRecords).*Map);
        Records->TestTraces.ClimbingTraces = Grid.PassRecords->TestTraces.ClimbingTraces;
        for (const FStandingTestRecord& Test : Grid.PassRecords->TestTraces.StandingTests)
        {
            // Standing tests are an array and not a map, and one tile can have several of them, so
            // all are compared and their order is kept.
            if (Test.Tile == Tile) Records->TestTraces.StandingTests.Add(Test);
        }
        Out.PassRecords = MoveTemp(Records);
    }
    return Out;
}

// Tells whether a switch is on that draws from the pass records. The first test lists the views
// that are not in RecordViews and has to stay in step with the helpers DrawPassRecords calls: a
// new view outside the table needs its switch added here. Corner and selected tiles are missing
// from it because they are drawn without pass records.
bool NavDebugDrawing::WantsPassRecords(const UNavDebugData& Views)
{
    if (Views.ShowOctree.Show || Views.ShowOnlyOverlappingOctree.Show || Views.FirstPass_ShowOverlappingOctreeTiles.Show ||
        Views.FirstPass_ShowNonOverlappingOctreeTiles.Show || IsTileViewOn(Views.SeventhPass_TraceTest) ||
        IsTileViewOn(Views.SeventhPass_TraceOverlapTest) || Views.EighthPass_ShowClimbingTraces.Show)
    {
        return true;
    }
    for (const FRecordView& Record : RecordViews)
    {
        if (IsTileViewOn(Views.*Record.View)) return true;
    }
    return false;
}

// SizeMultiplier scales the box about its centre: a half edge of 25 with a multiplier of 0.8 gives
// 20, which leaves a gap between neighbouring tiles. The centre does not move, so several views of
// one tile can be nested by giving them different multipliers.
void NavDebugDrawing::DrawCube(FRZ_DebugDrawer Drawer, const FVector& Centre, double HalfEdge, const FNavDebugData_Values& Values)
{
    const double Half = HalfEdge * Values.SizeMultiplier;
    FDraw::DrawBox(With(Drawer, Values), Centre, FVector(Half, Half, Half));
}

// Draws one path tile for one view. IncludePoint selects by point index and decides two things:
// whether the tile is drawn at all, and which of its points are. TileColour may be null; when it
// is set it overrides the colour of the box and leaves the points and normals alone.
void NavDebugDrawing::DrawPathTile(const FRZ_DebugDrawer& Drawer, const FNavDebugData_TileData& View, const FTarnwickPathTileData& Tile,
                                   int32 TileSize, TFunctionRef<bool(int32)> IncludePoint, const FColor* TileColour)
{
    // Worked out before IncludePoint is called, so a view that is switched off costs a few tests
    // per tile. DrawTileViews relies on this, as it calls here several times for each tile.
    const bool bAnyPoint = View.ShowImpactPoints || View.ShowImpactPointArrows || View.ShowNormals || View.ShowNormalArrows;
    if (!View.ShowTiles && !bAnyPoint) return;
    bool bIncluded = false;
    for (int32 Index = 0; Index < Tile.ImpactPointLocations.Num() && !bIncluded; ++Index) bIncluded = IncludePoint(Index);
    // A tile none of whose points belongs to the view is not drawn; a tile without points always is.
    if (!bIncluded && !Tile.ImpactPointLocations.IsEmpty()) return;
    const FVector Centre = TileCentre(Tile.Tile, TileSize);
    if (View.ShowTiles)
    {
        // A copy, because View belongs to the settings and the override must not change them.
        // Thickness and size still come from the view.
        FNavDebugData_Values Values = View.TileColor;
        if (TileColour) Values.Color = *TileColour;
        DrawCube(Drawer, Centre, TileSize * 0.5, Values);
    }
    if (!bAnyPoint) return;
    for (int32 Index = 0; Index < Tile.ImpactPointLocations.Num(); ++Index)
    {
        if (!IncludePoint(Index)) continue;
        // A point without a stored normal gets a zero vector, which DrawImpactPoint takes as no
        // normal: the point is drawn and the normal is left out.
        const FVector Normal = Tile.ImpactPointNormals.IsValidIndex(Index) ? Tile.ImpactPointNormals[Index] : FVector::ZeroVector;
        DrawImpactPoint(Drawer, View, Centre, Tile.ImpactPointLocations[Index], Normal, TileSize);
    }
}

// The entry point that runs all the helpers over one view. The first two need the path tiles and
// take the map by reference, so the null test is made here; the others take the whole view and
// test what they use.
void NavDebugDrawing::DrawGrid(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const FNavDebugGridView& Grid)
{
    if (Grid.PathTiles)
    {
        DrawTileViews(Drawer, Views, *Grid.PathTiles, Grid.TileSize);
        DrawConnections(Drawer, Views, *Grid.PathTiles, Grid.TileSize);
    }
    DrawBorderViews(Drawer, Views, Grid);
    DrawAirViews(Drawer, Views, Grid);
    DrawPartViews(Drawer, Views, Grid);
    DrawGridConnections(Drawer, Views, Grid);
    DrawPassRecords(Drawer, Views, Grid);
}

// Adds up, in bytes, the heap memory of the path, border and air maps and of the containers inside
// their entries that are listed here. A null map adds nothing. The time taken grows with the
// number of tiles and links, as each entry is visited.
SIZE_T NavDebugDrawing::GetRecordsSize(const FNavDebugGridView& Grid)
{
    SIZE_T Size = 0;
    if (Grid.PathTiles)
    {
        Size += Grid.PathTiles->GetAllocatedSize();
        for (const auto& [Tile, Data] : *Grid.PathTiles)
        {
            Size += Data.ImpactPointLocations.GetAllocatedSize() + Data.ImpactPointNormals.GetAllocatedSize() + Data.SurfaceTypes.GetAllocatedSize() +
                    Data.TouchingAirTiles.GetAllocatedSize() + Data.WalkLinks.GetAllocatedSize();
            // The size of WalkLinks covers the map's own block, which holds the link arrays but
            // not what they point to, so the block of each array is added separately. The same
            // goes for the air connections below.
            for (const auto& [Neighbor, Links] : Data.WalkLinks) Size += Links.GetAllocatedSize();
        }
    }
    if (Grid.BorderTiles)
    {
        Size += Grid.BorderTiles->GetAllocatedSize();
        for (const auto& [Tile, Border] : *Grid.BorderTiles) Size += Border.ConnectedOuterBorderTiles.GetAllocatedSize();
    }
    if (Grid.AirTiles)
    {
        Size += Grid.AirTiles->GetAllocatedSize();
        for (const auto& [Cube, Air] : *Grid.AirTiles)
        {
            Size += Air.Connections.GetAllocatedSize() + Air.TouchingPathTiles.GetAllocatedSize();
            for (const auto& [Other, Connections] : Air.Connections) Size += Connections.GetAllocatedSize();
        }
    }
    return Size;
}
