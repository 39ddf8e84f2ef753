/*
 * Holds the switches, colours and sizes for drawing navigation debug data, and exposes them to the
 * editor and Blueprints. The values come from two sources: the detailed per-pass views take a
 * palette written in code, which the constructor applies, while the simple views take theirs from
 * the project's navigation settings once the object's properties are initialised. One table pairs
 * simple views with settings entries, and both the initial copy and the later lookup in
 * GetDrawValues go through it. UseDebugValues decides whether drawing follows the object's own
 * values or the current settings.
 */
#include "Navigation/NavDebugData.h"

#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

// Each entry ties a name to a member, and that name is what the editor and Blueprints know the
// field by, so renaming a member means changing its string here too, and whatever refers to the
// old name. That goes for odd spellings as well, such as
// SixthPas_NeighborGrids_ShowAllWalkableTiles. The flags make every listed field editable and
// visible to Blueprints. SetDefaultDebugValues is the one function registered; GetDrawValues is
// for native callers.
IMPLEMENT_CLASS(UNavDebugData)
    .Property("UseDebugValues", &ThisClass::UseDebugValues, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowGridTiles", &ThisClass::ShowGridTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowGridTileRange", &ThisClass::ShowGridTileRange, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowTiles", &ThisClass::ShowTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowConnections", &ThisClass::ShowConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowMainGridExtent", &ThisClass::ShowMainGridExtent, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowLoadedGrids", &ThisClass::ShowLoadedGrids, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowGridConnections", &ThisClass::ShowGridConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowTileBorderDirection", &ThisClass::ShowTileBorderDirection, CPF_Edit | CPF_BlueprintVisible)
    .Property("TileBorderDirection", &ThisClass::TileBorderDirection, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowValidBorderTiles", &ThisClass::ShowValidBorderTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowGridTilePartConnections", &ThisClass::ShowGridTilePartConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowGridTilePartIslands", &ThisClass::ShowGridTilePartIslands, CPF_Edit | CPF_BlueprintVisible)
    .Property("GridTilePartIslandColors", &ThisClass::GridTilePartIslandColors, CPF_Edit | CPF_BlueprintVisible)
    .Property("IncludeNeighborGrid", &ThisClass::IncludeNeighborGrid, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowOctree", &ThisClass::ShowOctree, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowOnlyOverlappingOctree", &ThisClass::ShowOnlyOverlappingOctree, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowOctreeDepth", &ThisClass::ShowOctreeDepth, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowNavigatableOctreeTiles", &ThisClass::AirTiles_ShowNavigatableOctreeTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowCornerTiles", &ThisClass::AirTiles_ShowCornerTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowNavigatableOctreeTileConnections", &ThisClass::AirTiles_ShowNavigatableOctreeTileConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowGroundToAirTileConnections", &ThisClass::AirTiles_ShowGroundToAirTileConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowAirToGroundTileConnections", &ThisClass::AirTiles_ShowAirToGroundTileConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowAirBorderTiles", &ThisClass::AirTiles_ShowAirBorderTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowAirGridTileConnections", &ThisClass::AirTiles_ShowAirGridTileConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowAirGridTileAirConnections", &ThisClass::AirTiles_ShowAirGridTileAirConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowNeighborBorderAirTiles", &ThisClass::AirTiles_ShowNeighborBorderAirTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("AirTiles_ShowAirTileToGroundFlowField", &ThisClass::AirTiles_ShowAirTileToGroundFlowField, CPF_Edit | CPF_BlueprintVisible)
    .Property("FirstPass_ShowOverlappingOctreeTiles", &ThisClass::FirstPass_ShowOverlappingOctreeTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("FirstPass_ShowNonOverlappingOctreeTiles", &ThisClass::FirstPass_ShowNonOverlappingOctreeTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SecondPass_FoundImpactPoint", &ThisClass::SecondPass_FoundImpactPoint, CPF_Edit | CPF_BlueprintVisible)
    .Property("SecondPass_FoundImpactPointOppositeNormal", &ThisClass::SecondPass_FoundImpactPointOppositeNormal, CPF_Edit | CPF_BlueprintVisible)
    .Property("SecondPass_FoundImpactPointWrongTile", &ThisClass::SecondPass_FoundImpactPointWrongTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("SecondPass_NoImpactPoint", &ThisClass::SecondPass_NoImpactPoint, CPF_Edit | CPF_BlueprintVisible)
    .Property("SecondPass_IsOverlapping", &ThisClass::SecondPass_IsOverlapping, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_ShowImpactPoints", &ThisClass::ThirdPass_ShowImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_FoundImpactPointOppositeNormal", &ThisClass::ThirdPass_FoundImpactPointOppositeNormal, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_FoundImpactPointWrongTile", &ThisClass::ThirdPass_FoundImpactPointWrongTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_NoImpactPoint", &ThisClass::ThirdPass_NoImpactPoint, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_IsOverlappingNeighborGrid", &ThisClass::ThirdPass_IsOverlappingNeighborGrid, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_NeighborGrid_ImpactPoints", &ThisClass::ThirdPass_NeighborGrid_ImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_NeighborGrid_ImpactPointsOppositeNormal", &ThisClass::ThirdPass_NeighborGrid_ImpactPointsOppositeNormal, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_NeighborGrid_ImpactPointsWrongTile", &ThisClass::ThirdPass_NeighborGrid_ImpactPointsWrongTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("ThirdPass_NeighborGrid_NoImpactPoints", &ThisClass::ThirdPass_NeighborGrid_NoImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("FourthPass_ShowImpactPoints", &ThisClass::FourthPass_ShowImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("FourthPass_NeighborGrid_ShowImpactPoints", &ThisClass::FourthPass_NeighborGrid_ShowImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("FourthPass_NeighborGrid_ShowSortedImpactPoints", &ThisClass::FourthPass_NeighborGrid_ShowSortedImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowMainGridNeighborTiles", &ThisClass::ShowMainGridNeighborTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("FifthPass_ShowImpactPoints", &ThisClass::FifthPass_ShowImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("FifthPass_ShowWalkableTiles", &ThisClass::FifthPass_ShowWalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("FifthPass_ShowClimbableTiles", &ThisClass::FifthPass_ShowClimbableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("FifthPass_ShowHangingTiles", &ThisClass::FifthPass_ShowHangingTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("FifthPass_NeighborGrid_ShowImpactPoints", &ThisClass::FifthPass_NeighborGrid_ShowImpactPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("FifthPass_NeighborGrid_ShowWalkableTiles", &ThisClass::FifthPass_NeighborGrid_ShowWalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("FifthPass_NeighborGrid_ShowClimbableTiles", &ThisClass::FifthPass_NeighborGrid_ShowClimbableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("FifthPass_NeighborGrid_ShowHangingTiles", &ThisClass::FifthPass_NeighborGrid_ShowHangingTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SixthPass_ShowAllWalkableTiles", &ThisClass::SixthPass_ShowAllWalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SixthPass_ShowWalkableTiles", &ThisClass::SixthPass_ShowWalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SixthPass_ShowUnwalkableTiles", &ThisClass::SixthPass_ShowUnwalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SixthPas_NeighborGrids_ShowAllWalkableTiles", &ThisClass::SixthPas_NeighborGrids_ShowAllWalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SixthPass_NeighborGrid_ShowWalkableTiles", &ThisClass::SixthPass_NeighborGrid_ShowWalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SixthPass_NeighborGrid_ShowUnwalkableTiles", &ThisClass::SixthPass_NeighborGrid_ShowUnwalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("UseImpactPointIndex", &ThisClass::UseImpactPointIndex, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowTraceTestTry", &ThisClass::ShowTraceTestTry, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_TraceTest", &ThisClass::SeventhPass_TraceTest, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_TraceOverlapTest", &ThisClass::SeventhPass_TraceOverlapTest, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_ShowResult", &ThisClass::SeventhPass_ShowResult, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_ShowAllProcessedTiles", &ThisClass::SeventhPass_ShowAllProcessedTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_TileTraceComplexity", &ThisClass::SeventhPass_TileTraceComplexity, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_ShowWalkableTiles", &ThisClass::SeventhPass_ShowWalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_ShowClimbableTiles", &ThisClass::SeventhPass_ShowClimbableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_NeighborGrid_ShowClimbableTiles", &ThisClass::SeventhPass_NeighborGrid_ShowClimbableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_ShowStillOverlappingTiles", &ThisClass::SeventhPass_ShowStillOverlappingTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_ShowFoundImpactPointWrongTile", &ThisClass::SeventhPass_ShowFoundImpactPointWrongTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_NeighborGrid_ShowAllProcessedTiles", &ThisClass::SeventhPass_NeighborGrid_ShowAllProcessedTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_NeighborGrid_ShowWalkableTiles", &ThisClass::SeventhPass_NeighborGrid_ShowWalkableTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_NeighborGrid_ShowStillOverlappingTiles", &ThisClass::SeventhPass_NeighborGrid_ShowStillOverlappingTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile", &ThisClass::SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowTraceStep", &ThisClass::ShowTraceStep, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowWalkToAlgorithm", &ThisClass::ShowWalkToAlgorithm, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowSelectedTiles", &ThisClass::ShowSelectedTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("StartTile", &ThisClass::StartTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("UseImpactPointIndexStartTile", &ThisClass::UseImpactPointIndexStartTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("EndTile", &ThisClass::EndTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("UseImpactPointIndexEndTile", &ThisClass::UseImpactPointIndexEndTile, CPF_Edit | CPF_BlueprintVisible)
    .Property("Show_ClimbToAlgorithm", &ThisClass::Show_ClimbToAlgorithm, CPF_Edit | CPF_BlueprintVisible)
    .Property("EighthPass_ShowGroundConnections", &ThisClass::EighthPass_ShowGroundConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("EighthPass_ShowGroundConnectionPoints", &ThisClass::EighthPass_ShowGroundConnectionPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("EighthPass_ShowClimbingConnections", &ThisClass::EighthPass_ShowClimbingConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("EighthPass_ShowClimbingConnectionPoints", &ThisClass::EighthPass_ShowClimbingConnectionPoints, CPF_Edit | CPF_BlueprintVisible)
    .Property("EighthPass_ShowClimbingTraces", &ThisClass::EighthPass_ShowClimbingTraces, CPF_Edit | CPF_BlueprintVisible)
    .Property("EighthPass_ShowGroundAndAirConnections", &ThisClass::EighthPass_ShowGroundAndAirConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("EighthPass_ShowOneWayConnections", &ThisClass::EighthPass_ShowOneWayConnections, CPF_Edit | CPF_BlueprintVisible)
    .Property("HeightOffsetForConnectionLines", &ThisClass::HeightOffsetForConnectionLines, CPF_Edit | CPF_BlueprintVisible)
    .Property("NinthPass_ShowFloodFill", &ThisClass::NinthPass_ShowFloodFill, CPF_Edit | CPF_BlueprintVisible)
    .Property("FloodFillColors", &ThisClass::FloodFillColors, CPF_Edit | CPF_BlueprintVisible)
    .Property("NinthPass_ShowBorderTiles", &ThisClass::NinthPass_ShowBorderTiles, CPF_Edit | CPF_BlueprintVisible)
    .Property("ShowNavMemory", &ThisClass::ShowNavMemory, CPF_Edit | CPF_BlueprintVisible)
    .Property("RefreshPerformanceTrackers", &ThisClass::RefreshPerformanceTrackers, CPF_Edit | CPF_BlueprintVisible)
    .Property("PerformanceTrackers", &ThisClass::PerformanceTrackers, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetDefaultDebugValues", &ThisClass::SetDefaultDebugValues, FUNC_BlueprintCallable);

// Only values that are written in code are set at this point. The settings wait until
// PostInitProperties, since what a constructor writes can still be replaced when the object takes
// over its class default's values.
UNavDebugData::UNavDebugData()
{
    SetDefaultDebugValues();
}

namespace
{
// The simple views that take their values from a settings entry, and that entry.
struct FSettingsEntry
{
    // A pointer to member, not to an object: it names a field of the class and gets its object
    // only through this->*, so one constant table serves all instances.
    FNavDebugDataSimple_Values UNavDebugData::*View;
    // Names the field in the settings class in the same way. The settings object is looked up at
    // each use, so the table holds no pointer to it that could go stale.
    FNavDebugData_Values UTarnwickNavigationDeveloperSettings::*Defaults;
};
// Read by PostInitProperties and GetDrawValues. Two settings serve two views each:
// NonOverlappingOctreeTiles feeds ShowOctree and FirstPass_ShowNonOverlappingOctreeTiles, and
// OverlappingOctreeTiles feeds ShowOnlyOverlappingOctree and FirstPass_ShowOverlappingOctreeTiles.
// No view occurs twice, so the order of rows has no effect on the result. A new simple view that
// should follow the settings needs a row here; without one it draws with its own DebugData.
const FSettingsEntry SettingsEntries[] = {
    {&UNavDebugData::ShowLoadedGrids, &UTarnwickNavigationDeveloperSettings::LoadedGrids},
    {&UNavDebugData::ShowOctree, &UTarnwickNavigationDeveloperSettings::NonOverlappingOctreeTiles},
    {&UNavDebugData::FirstPass_ShowNonOverlappingOctreeTiles, &UTarnwickNavigationDeveloperSettings::NonOverlappingOctreeTiles},
    {&UNavDebugData::ShowOnlyOverlappingOctree, &UTarnwickNavigationDeveloperSettings::OverlappingOctreeTiles},
    {&UNavDebugData::FirstPass_ShowOverlappingOctreeTiles, &UTarnwickNavigationDeveloperSettings::OverlappingOctreeTiles},
    {&UNavDebugData::AirTiles_ShowNavigatableOctreeTiles, &UTarnwickNavigationDeveloperSettings::NavigatableOctreeTiles},
    {&UNavDebugData::AirTiles_ShowCornerTiles, &UTarnwickNavigationDeveloperSettings::OctreeCornerTiles},
    {&UNavDebugData::AirTiles_ShowNavigatableOctreeTileConnections, &UTarnwickNavigationDeveloperSettings::NavigatableOctreeTileConnections},
    {&UNavDebugData::AirTiles_ShowGroundToAirTileConnections, &UTarnwickNavigationDeveloperSettings::GroundToAirTileConnections},
    {&UNavDebugData::AirTiles_ShowAirToGroundTileConnections, &UTarnwickNavigationDeveloperSettings::AirToGroundTileConnections},
    {&UNavDebugData::AirTiles_ShowAirBorderTiles, &UTarnwickNavigationDeveloperSettings::AirBorderTiles},
    {&UNavDebugData::AirTiles_ShowAirGridTileConnections, &UTarnwickNavigationDeveloperSettings::AirGridTileConnections},
    {&UNavDebugData::AirTiles_ShowAirGridTileAirConnections, &UTarnwickNavigationDeveloperSettings::AirGridTileAirConnections},
    {&UNavDebugData::AirTiles_ShowNeighborBorderAirTiles, &UTarnwickNavigationDeveloperSettings::NeighborBorderAirTiles},
    {&UNavDebugData::AirTiles_ShowAirTileToGroundFlowField, &UTarnwickNavigationDeveloperSettings::AirTileToGroundFlowField},
    {&UNavDebugData::Show_ClimbToAlgorithm, &UTarnwickNavigationDeveloperSettings::ClimbToAlgorithm},
    {&UNavDebugData::EighthPass_ShowGroundConnections, &UTarnwickNavigationDeveloperSettings::GroundConnections},
    {&UNavDebugData::EighthPass_ShowGroundConnectionPoints, &UTarnwickNavigationDeveloperSettings::GroundConnectionPoints},
    {&UNavDebugData::EighthPass_ShowClimbingConnections, &UTarnwickNavigationDeveloperSettings::ClimbingConnections},
    {&UNavDebugData::EighthPass_ShowClimbingConnectionPoints, &UTarnwickNavigationDeveloperSettings::ClimbingConnectionPoints},
    {&UNavDebugData::EighthPass_ShowClimbingTraces, &UTarnwickNavigationDeveloperSettings::ClimbingTraces},
    {&UNavDebugData::EighthPass_ShowGroundAndAirConnections, &UTarnwickNavigationDeveloperSettings::GroundAndAirConnections},
};
}

// Gives each object its own copy of the settings' values, which is the starting point for anyone
// who turns UseDebugValues on and edits them. If the settings aren't available, the views keep the
// DebugData they already have.
void UNavDebugData::PostInitProperties()
{
    // The base class goes first, so that the values written below are the last word and nothing it
    // sets up replaces them.
    Super::PostInitProperties();
    // The simple views draw as the project's settings say (a new object starts as a copy of its class
    // default, which may have been made before the settings were read); they start hidden.
    if (const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get())
    {
        // Just DebugData is assigned; the rest of the view is left alone, so this neither shows
        // nor hides anything. It is a copy: views that share a settings entry can be edited apart
        // from each other, and a later change of the settings does not reach DebugData, only
        // GetDrawValues.
        for (const FSettingsEntry& Entry : SettingsEntries) (this->*Entry.View).DebugData = Settings->*Entry.Defaults;
    }
}

// Runs in the constructor and can be called from Blueprints at any time, where it works as a
// reset: colours edited on the views it covers are overwritten with the palette. It adds nothing
// up and reads no earlier state, so calling it twice gives the same result as once. Simple views
// taken from the settings are not touched, and neither are detailed views without a row or a line
// of their own below.
void UNavDebugData::SetDefaultDebugValues()
{
    // Per view: the tile colour and size, the impact point colour and the normal colour.
    const struct
    {
        // The type admits only detailed views; a simple view in this table would not compile.
        FNavDebugData_TileData UNavDebugData::*View;
        FColor Tile;
        // Goes into the tile's values only. The second pass steps down from view to view, 0.98,
        // 0.94, 0.90, 0.86 and 0.82, so that no two of its views have the same size when they are
        // shown on one tile. Keep the steps apart when adding a row to a pass.
        float Size;
        // Equals the tile colour except in the two NoImpactPoint rows, where the tile is white and
        // this is red.
        FColor Impact;
        // Used twice per row, for the normal and for its arrow, which differ only in their
        // numbers.
        FColor Normal;
    } Palette[] = {
        {&ThisClass::SecondPass_FoundImpactPoint, FColor(46, 204, 113), 0.98f, FColor(46, 204, 113), FColor(0, 255, 255)},
        {&ThisClass::SecondPass_FoundImpactPointOppositeNormal, FColor(169, 7, 228), 0.94f, FColor(169, 7, 228), FColor(255, 0, 255)},
        {&ThisClass::SecondPass_FoundImpactPointWrongTile, FColor(243, 156, 18), 0.90f, FColor(243, 156, 18), FColor(255, 0, 0)},
        {&ThisClass::SecondPass_NoImpactPoint, FColor(255, 255, 255), 0.86f, FColor(255, 0, 0), FColor(0, 0, 255)},
        {&ThisClass::SecondPass_IsOverlapping, FColor(255, 0, 0), 0.82f, FColor(255, 0, 0), FColor(255, 0, 0)},
        {&ThisClass::ThirdPass_ShowImpactPoints, FColor(0, 255, 0), 0.98f, FColor(0, 255, 0), FColor(243, 156, 18)},
        {&ThisClass::ThirdPass_NoImpactPoint, FColor(255, 255, 255), 0.86f, FColor(255, 0, 0), FColor(0, 0, 255)},
        {&ThisClass::FourthPass_ShowImpactPoints, FColor(46, 204, 113), 0.96f, FColor(46, 204, 113), FColor(0, 0, 255)},
        {&ThisClass::FifthPass_ShowImpactPoints, FColor(46, 204, 113), 0.98f, FColor(46, 204, 113), FColor(0, 0, 255)},
        {&ThisClass::FifthPass_ShowWalkableTiles, FColor(0, 255, 0), 0.95f, FColor(0, 255, 0), FColor(0, 255, 0)},
        {&ThisClass::FifthPass_ShowClimbableTiles, FColor(160, 151, 144), 0.92f, FColor(160, 151, 144), FColor(160, 151, 144)},
        {&ThisClass::FifthPass_ShowHangingTiles, FColor(255, 0, 0), 0.89f, FColor(255, 0, 0), FColor(255, 0, 0)},
        {&ThisClass::SixthPass_ShowAllWalkableTiles, FColor(0, 255, 255), 0.98f, FColor(0, 255, 255), FColor(0, 255, 255)},
        {&ThisClass::SixthPass_ShowWalkableTiles, FColor(46, 204, 113), 0.95f, FColor(46, 204, 113), FColor(46, 204, 113)},
        {&ThisClass::SixthPass_ShowUnwalkableTiles, FColor(255, 167, 171), 0.92f, FColor(255, 167, 171), FColor(255, 167, 171)},
        {&ThisClass::SeventhPass_ShowAllProcessedTiles, FColor(0, 255, 255), 0.98f, FColor(0, 255, 255), FColor(0, 255, 255)},
        {&ThisClass::SeventhPass_ShowWalkableTiles, FColor(46, 204, 113), 0.95f, FColor(46, 204, 113), FColor(46, 204, 113)},
        {&ThisClass::SeventhPass_ShowStillOverlappingTiles, FColor(255, 167, 171), 0.92f, FColor(255, 167, 171), FColor(255, 167, 171)},
        {&ThisClass::SeventhPass_ShowFoundImpactPointWrongTile, FColor(218, 176, 126), 0.92f, FColor(218, 176, 126), FColor(218, 176, 126)},
    };
    // The numbers in the body are shared by all rows; what differs from view to view has to be a
    // column of the table. A view that needs another number can be set after the loop, as the two
    // single views are.
    for (const auto& Row : Palette)
    {
        // Has to be a reference: with a copy the assignments below would be lost and the view
        // would keep its old colours.
        FNavDebugData_TileData& View = this->*Row.View;
        // The row for SecondPass_FoundImpactPoint, for example, gives (46, 204, 113) with 0.5 and
        // 0.98, and the one for SecondPass_IsOverlapping gives red with 0.5 and 0.82.
        View.TileColor = FNavDebugData_Values(Row.Tile, 0.5f, Row.Size);
        View.ImpactPointsColor = FNavDebugData_Values(Row.Impact, 8.0f, 1.0f);
        View.ImpactPointArrowColor = FNavDebugData_Values(Row.Tile, 0.5f, 5.0f);
        View.NormalColor = FNavDebugData_Values(Row.Normal, 0.2f, 10.0f);
        View.NormalArrowColor = FNavDebugData_Values(Row.Normal, 0.5f, 5.0f);
        // The same for every row. FLinearColor takes fractions from 0 to 1, unlike the FColor
        // bytes from 0 to 255 in the table, so the two kinds of numbers can't be swapped.
        View.TraceColor = FLinearColor(0.0f, 1.0f, 0.8f, 0.8f);
    }
    // This view and the next get a tile colour and nothing more; their impact point, normal and
    // trace colours stay as they were. That is why they stand outside the palette, whose rows set
    // all of them.
    ShowValidBorderTiles.TileColor = FNavDebugData_Values(FColor(255, 255, 255), 0.3f, 0.9f);
    ThirdPass_IsOverlappingNeighborGrid.TileColor = FNavDebugData_Values(FColor(255, 0, 255), 0.5f, 0.98f);
}

// Returns a reference, either into the view passed in or into the settings object, and copies
// nothing. The caller has to pass a view that outlives the use of the result, so not a temporary,
// and should ask again for each drawing instead of keeping the reference. It picks colours and
// sizes only; whether the view is to be shown at all is not looked at here.
const FNavDebugData_Values& UNavDebugData::GetDrawValues(const FNavDebugDataSimple_Values& View) const
{
    // Checked before anything else, so the object's own values win for every view, whether or not
    // it has a settings entry.
    if (UseDebugValues) return View.DebugData;
    const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get();
    // Without settings, drawing falls back on the values the object holds, so callers get a usable
    // reference in every case.
    if (!Settings) return View.DebugData;
    for (const FSettingsEntry& Entry : SettingsEntries)
    {
        // The view is recognised by its address, not by its contents, because two views may well
        // hold equal values. So the argument has to be this object's own member: passing
        // ShowOctree itself finds NonOverlappingOctreeTiles, while a copy of it, or the same view
        // of another UNavDebugData, matches no row. The values are read from the settings at the
        // time of the call, so a change there shows without making a new object.
        if (&(this->*Entry.View) == &View) return Settings->*Entry.Defaults;
    }
    // Reached by views that have no row in the table, and by copies; they draw with the values
    // they carry.
    return View.DebugData;
}
