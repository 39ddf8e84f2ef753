// The reflection of the navigation lattice and of the tile records scripts read: the tile, its
// directions and anchors, the tile library, the sampling and path records, the blocked reports and
// the generation data.

#include "Navigation/GridTilePartTypes.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/TarnwickNavigationComponent.h"
#include "Navigation/TarnwickTile.h"
#include "UObject/ReflectionBuilder.h"

// The 26 directions are the neighbours of a cell in a 3 by 3 by 3 block, 27 cells less the middle
// one. Six names cross a face, twelve cross an edge and eight cross a corner. There is no entry
// for staying in place. Each name is a separate string from its enumerator, so renaming the
// enumerator leaves the reflected name as it was, and a new direction is unknown to reflection
// until it gets its own row.
IMPLEMENT_ENUM(ETileDirection)
    .Value("Left", ETileDirection::Left)
    .Value("Right", ETileDirection::Right)
    .Value("Backward", ETileDirection::Backward)
    .Value("Forward", ETileDirection::Forward)
    .Value("Down", ETileDirection::Down)
    .Value("Up", ETileDirection::Up)
    .Value("UpLeft", ETileDirection::UpLeft)
    .Value("UpRight", ETileDirection::UpRight)
    .Value("DownLeft", ETileDirection::DownLeft)
    .Value("DownRight", ETileDirection::DownRight)
    .Value("ForwardLeft", ETileDirection::ForwardLeft)
    .Value("ForwardRight", ETileDirection::ForwardRight)
    .Value("ForwardDown", ETileDirection::ForwardDown)
    .Value("ForwardUp", ETileDirection::ForwardUp)
    .Value("BackwardLeft", ETileDirection::BackwardLeft)
    .Value("BackwardRight", ETileDirection::BackwardRight)
    .Value("BackwardDown", ETileDirection::BackwardDown)
    .Value("BackwardUp", ETileDirection::BackwardUp)
    .Value("ForwardUpLeft", ETileDirection::ForwardUpLeft)
    .Value("ForwardUpRight", ETileDirection::ForwardUpRight)
    .Value("ForwardDownLeft", ETileDirection::ForwardDownLeft)
    .Value("ForwardDownRight", ETileDirection::ForwardDownRight)
    .Value("BackwardUpLeft", ETileDirection::BackwardUpLeft)
    .Value("BackwardUpRight", ETileDirection::BackwardUpRight)
    .Value("BackwardDownLeft", ETileDirection::BackwardDownLeft)
    .Value("BackwardDownRight", ETileDirection::BackwardDownRight);

// The 27 anchors are the points of a box: eight corners, twelve edge middles (the Mid names), six
// face centres and the centre itself. They are listed corners first while the directions start
// with the faces, so a position in one list says nothing about the other: the first row here is
// TopFrontLeft, there it is Left. The words differ as well, Front and Back here against Forward
// and Backward there, so a name cannot be carried over between the two enums.
IMPLEMENT_ENUM(ETileAnchor)
    .Value("TopFrontLeft", ETileAnchor::TopFrontLeft)
    .Value("TopFrontRight", ETileAnchor::TopFrontRight)
    .Value("TopBackLeft", ETileAnchor::TopBackLeft)
    .Value("TopBackRight", ETileAnchor::TopBackRight)
    .Value("BottomFrontLeft", ETileAnchor::BottomFrontLeft)
    .Value("BottomFrontRight", ETileAnchor::BottomFrontRight)
    .Value("BottomBackLeft", ETileAnchor::BottomBackLeft)
    .Value("BottomBackRight", ETileAnchor::BottomBackRight)
    .Value("MidTopFront", ETileAnchor::MidTopFront)
    .Value("MidTopBack", ETileAnchor::MidTopBack)
    .Value("MidTopLeft", ETileAnchor::MidTopLeft)
    .Value("MidTopRight", ETileAnchor::MidTopRight)
    .Value("MidBottomFront", ETileAnchor::MidBottomFront)
    .Value("MidBottomBack", ETileAnchor::MidBottomBack)
    .Value("MidBottomLeft", ETileAnchor::MidBottomLeft)
    .Value("MidBottomRight", ETileAnchor::MidBottomRight)
    .Value("MidFrontLeft", ETileAnchor::MidFrontLeft)
    .Value("MidFrontRight", ETileAnchor::MidFrontRight)
    .Value("MidBackLeft", ETileAnchor::MidBackLeft)
    .Value("MidBackRight", ETileAnchor::MidBackRight)
    .Value("CenterTop", ETileAnchor::CenterTop)
    .Value("CenterBottom", ETileAnchor::CenterBottom)
    .Value("CenterFront", ETileAnchor::CenterFront)
    .Value("CenterBack", ETileAnchor::CenterBack)
    .Value("CenterLeft", ETileAnchor::CenterLeft)
    .Value("CenterRight", ETileAnchor::CenterRight)
    .Value("Center", ETileAnchor::Center);

// Unknown and NonNavigable are separate values, so code that tests for one does not catch the
// other. Walkable and Climbable also occur in EPathConnectionType, but the two enums are distinct
// types, so a name must be looked up in the enum it belongs to.
IMPLEMENT_ENUM(ETileSurfaceType)
    .Value("Unknown", ETileSurfaceType::Unknown)
    .Value("Walkable", ETileSurfaceType::Walkable)
    .Value("Crouchable", ETileSurfaceType::Crouchable)
    .Value("Climbable", ETileSurfaceType::Climbable)
    .Value("Hangable", ETileSurfaceType::Hangable)
    .Value("Swimmable", ETileSurfaceType::Swimmable)
    .Value("Slideable", ETileSurfaceType::Slideable)
    .Value("Jumpable", ETileSurfaceType::Jumpable)
    .Value("NonNavigable", ETileSurfaceType::NonNavigable)
    .Value("Doorway", ETileSurfaceType::Doorway)
    .Value("Teleportable", ETileSurfaceType::Teleportable)
    .Value("Droppable", ETileSurfaceType::Droppable)
    .Value("Obstacle", ETileSurfaceType::Obstacle);

// Slope and Air have no counterpart among the surface types, and most surface types have none
// here, so a connection type cannot be had by converting a surface type by name. None is a value
// of its own and needs its own case in a switch.
IMPLEMENT_ENUM(EPathConnectionType)
    .Value("None", EPathConnectionType::None)
    .Value("Walkable", EPathConnectionType::Walkable)
    .Value("Slope", EPathConnectionType::Slope)
    .Value("Climbable", EPathConnectionType::Climbable)
    .Value("Air", EPathConnectionType::Air);

// NotSet and NoImpactPoint are kept apart, so a reader can tell an entry that was never filled
// from one that recorded no point. A found point has three values and an overlap two, so a test
// for FoundImpactPoint alone leaves out the wrong-tile and opposite-normal cases, and a test for
// IsOverlapping alone leaves out the one outside the grid.
IMPLEMENT_ENUM(EImpactPointType)
    .Value("NotSet", EImpactPointType::NotSet)
    .Value("NoImpactPoint", EImpactPointType::NoImpactPoint)
    .Value("FoundImpactPoint", EImpactPointType::FoundImpactPoint)
    .Value("FoundImpactPointWrongTile", EImpactPointType::FoundImpactPointWrongTile)
    .Value("FoundImpactPointOppositeNormal", EImpactPointType::FoundImpactPointOppositeNormal)
    .Value("IsOverlapping", EImpactPointType::IsOverlapping)
    .Value("IsOverlappingOutsideGrid", EImpactPointType::IsOverlappingOutsideGrid);

// NoData differs from NoOverlap: the first must not be read as a negative answer. CorrectedOverlap
// is likewise distinct from Overlap, so code that treats both alike has to name both.
IMPLEMENT_ENUM(EImpactPointComplexityType)
    .Value("NoData", EImpactPointComplexityType::NoData)
    .Value("Overlap", EImpactPointComplexityType::Overlap)
    .Value("NoOverlap", EImpactPointComplexityType::NoOverlap)
    .Value("CorrectedOverlap", EImpactPointComplexityType::CorrectedOverlap);

// All twelve settings carry the same flags: CPF_Edit shows them in the editor's property panels
// and CPF_BlueprintVisible opens them to scripts. Without CPF_BlueprintReadOnly scripts can assign
// them too. Each row binds its name to a member pointer, so removing a member breaks the build
// here instead of leaving a stale row.
IMPLEMENT_STRUCT(FTraceProfileDebugData)
    .Property("ShapeColor", &FTraceProfileDebugData::ShapeColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("LineThickness", &FTraceProfileDebugData::LineThickness, CPF_Edit | CPF_BlueprintVisible)
    .Property("LineColor", &FTraceProfileDebugData::LineColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("BoxThickness", &FTraceProfileDebugData::BoxThickness, CPF_Edit | CPF_BlueprintVisible)
    .Property("BoxColor", &FTraceProfileDebugData::BoxColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("OverlapSuccessColor", &FTraceProfileDebugData::OverlapSuccessColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("OverlapFailureColor", &FTraceProfileDebugData::OverlapFailureColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactPointThickness", &FTraceProfileDebugData::ImpactPointThickness, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactPointColor", &FTraceProfileDebugData::ImpactPointColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactPointWrongNormalColor", &FTraceProfileDebugData::ImpactPointWrongNormalColor, CPF_Edit | CPF_BlueprintVisible)
    .Property("ArrowColorImpactPoint", &FTraceProfileDebugData::ArrowColorImpactPoint, CPF_Edit | CPF_BlueprintVisible)
    .Property("ArrowColorImpactNormal", &FTraceProfileDebugData::ArrowColorImpactNormal, CPF_Edit | CPF_BlueprintVisible);

// Every tile field is script-visible, read and written.
IMPLEMENT_STRUCT(FTarnwickTile)
    .Property("X", &FTarnwickTile::X, CPF_Edit | CPF_BlueprintVisible)
    .Property("Y", &FTarnwickTile::Y, CPF_Edit | CPF_BlueprintVisible)
    .Property("Z", &FTarnwickTile::Z, CPF_Edit | CPF_BlueprintVisible);

namespace
{
// Shared by every row of the tile library, so that the functions keep one calling convention.
// Static means that a script needs no object to call them on. Pure means that the node has no
// execution pin and may be evaluated again for each node that uses its result, so a function
// registered with these flags must have no side effects and should stay cheap.
constexpr EFunctionFlags TileFunctionFlags = FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Static;
}

// The names in braces label the parameters by position, so they must follow the order of the C++
// signature. That order is not the same throughout: GetWorldByTileAnchor takes TileSize before
// GridSize, while the other functions that take both put GridSize first. GridSize counts tiles
// along a grid tile's edge and TileSize is a tile's edge in world units, so 10 and 50 give a grid
// tile 500 units wide. RoundHalfUp belongs to the same class but has no row, so only native code
// can call it.
IMPLEMENT_CLASS(UTileFunctionLibrary)
    .Function("GetGridTileByWorld", &ThisClass::GetGridTileByWorld, TileFunctionFlags, {"WorldPosition", "GridSize", "TileSize"})
    .Function("GetTileByWorld", &ThisClass::GetTileByWorld, TileFunctionFlags, {"WorldPosition", "TileSize"})
    .Function("GetGridTileByTile", &ThisClass::GetGridTileByTile, TileFunctionFlags, {"Tile", "GridSize", "TileSize"})
    .Function("GetWorldByGridTile", &ThisClass::GetWorldByGridTile, TileFunctionFlags, {"InTile", "GridSize", "TileSize", "FromCenterPivot"})
    .Function("GetWorldByTile", &ThisClass::GetWorldByTile, TileFunctionFlags, {"InTile", "TileSize", "FromCenterPivot"})
    .Function("GetWorldByTileAnchor", &ThisClass::GetWorldByTileAnchor, TileFunctionFlags, {"WorldPosition", "TileAnchor", "TileSize", "GridSize"})
    .Function("GetGridTileExtent", &ThisClass::GetGridTileExtent, TileFunctionFlags, {"GridSize", "TileSize"})
    .Function("GetTileExtent", &ThisClass::GetTileExtent, TileFunctionFlags, {"TileSize"})
    .Function("GetRoundedVector", &ThisClass::GetRoundedVector, TileFunctionFlags, {"WorldPosition"})
    .Function("IsTileInsideGridTile", &ThisClass::IsTileInsideGridTile, TileFunctionFlags, {"InTile", "GridWorldPosition", "GridSize", "TileSize"});

// The reflected fields of a path tile; its link maps and its three impact arrays stay native.
IMPLEMENT_STRUCT(FTarnwickPathTileData)
    .Property("Tile", &ThisStruct::Tile, CPF_Edit)
    .Property("TileSize", &ThisStruct::TileSize, CPF_Edit)
    .Property("IslandId", &ThisStruct::IslandId, CPF_Edit)
    .Property("CostToEnter", &ThisStruct::CostToEnter, CPF_Edit)
    .Property("NeighborCost", &ThisStruct::NeighborCost, CPF_Edit)
    .Property("NumberOfDirections", &ThisStruct::NumberOfDirections, CPF_Edit)
    .Property("IsBorderTile", &ThisStruct::IsBorderTile, CPF_Edit)
    .Property("IsClimbable", &ThisStruct::IsClimbable, CPF_Edit);

// CPF_BlueprintReadOnly lets scripts read a connection but not assign its fields, so changes to
// one come from native code or the editor. Compare the path tile rows above, which carry CPF_Edit
// alone and so are not visible to scripts at all.
IMPLEMENT_STRUCT(FTarnwickAirConnection)
    .Property("FromPoint", &ThisStruct::FromPoint, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ConnectingPoint", &ThisStruct::ConnectingPoint, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ConnectionDistance", &ThisStruct::ConnectionDistance, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PathConnection", &ThisStruct::PathConnection, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

// Unlike the air connection, these nine fields are open to writing from scripts, as none has
// CPF_BlueprintReadOnly. Native code that reads a record back from a script therefore cannot
// assume that its fields still agree with each other.
IMPLEMENT_STRUCT(FTarnwickTileData)
    .Property("TraceFromTiles", &ThisStruct::TraceFromTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("TraceToTiles", &ThisStruct::TraceToTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("TraceHitTiles", &ThisStruct::TraceHitTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactPoints", &ThisStruct::ImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactNormals", &ThisStruct::ImpactNormals, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactPointTypes", &ThisStruct::ImpactPointTypes, CPF_Edit | CPF_BlueprintVisible)
    .Property("SurfaceTypes", &ThisStruct::SurfaceTypes, CPF_Edit | CPF_BlueprintVisible)
    .Property("TracedFromPoints", &ThisStruct::TracedFromPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("ImpactPointComplexityType", &ThisStruct::ImpactPointComplexityType, CPF_Edit | CPF_BlueprintVisible);

// There is no CPF_Edit here, so both fields stay out of the editor's property panels. Scripts can
// read them but not set them, which leaves the bookkeeping to native code.
IMPLEMENT_STRUCT(FNonNavigatableTileData)
    .Property("Count", &ThisStruct::Count, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("TimeLastAccessed", &ThisStruct::TimeLastAccessed, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

// The public fields; the capsule sizes are read through the data's own functions natively.
IMPLEMENT_STRUCT(FNavGenerationData)
    .Property("GridSize", &ThisStruct::GridSize, CPF_Edit | CPF_BlueprintVisible)
    .Property("TileSize", &ThisStruct::TileSize, CPF_Edit | CPF_BlueprintVisible)
    .Property("CharacterGridCoverage", &ThisStruct::CharacterGridCoverage, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxWalkableSlopeAngle", &ThisStruct::MaxWalkableSlopeAngle, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxHangingAngle", &ThisStruct::MaxHangingAngle, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxStepHeight", &ThisStruct::MaxStepHeight, CPF_Edit | CPF_BlueprintVisible)
    .Property("TraceMoveSimulationAsync", &ThisStruct::TraceMoveSimulationAsync, CPF_Edit | CPF_BlueprintVisible)
    .Property("TileIterationsPerGameFrame", &ThisStruct::TileIterationsPerGameFrame, CPF_Edit | CPF_BlueprintVisible)
    .Property("CollisionProfile", &ThisStruct::CollisionProfile, CPF_Edit | CPF_BlueprintVisible)
    .Property("TraceProfiles", &ThisStruct::TraceProfiles, CPF_Edit | CPF_BlueprintVisible);
