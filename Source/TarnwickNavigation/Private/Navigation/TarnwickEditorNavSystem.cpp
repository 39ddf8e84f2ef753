/*
 * An actor for testing navigation in a level: it keeps the partitions around itself analysed and
 * draws grids, paths, lookups and walk or climb checks. TickActor ticks the world grid controller,
 * derives the focused tiles from the actor's location, lets UpdateGrids request analyses and then
 * has DrawDebugViews draw the chosen views. The system controller is the one the function library
 * finds for the world, or else an own one made on demand. The drawing methods read
 * NavGenerationData without a check, so they may run only after GetWorldGridController has
 * returned a controller.
 */
#include "Navigation/TarnwickEditorNavSystem.h"
#include "PurroNavTimers.h"

#include "Navigation/NavGenerationData.h"
#include "Navigation/NavGridPathPlanner.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/NavDebugData.h"
#include "Navigation/NavDebugDrawing.h"
#include "Navigation/PathPlanTypes.h"
#include "Navigation/PurroGridTilePart.h"
#include "DebugDraw/RZ_DebugDrawFunctionLibrary.h"
#include "Navigation/PurroNavGridSurface.h"
#include "Engine/WorldCollisionSnapshot.h"
#include "Navigation/PurroTrace.h"
#include "Navigation/PurroWorldGridTaskWorker.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "Math/UnrealMathUtility.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <cfloat>
#include <optional>

// NavDebugData is an instanced reference, so a placed actor edits its own settings object.
// NavGridSystemController is transient: it is made at run time and not saved with the level.
IMPLEMENT_CLASS(ATarnwickEditorNavSystem)
    .Property("RootSceneComponent", &ThisClass::RootSceneComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ForceTickInGame", &ThisClass::ForceTickInGame, CPF_Edit)
    .Property("NavDebugData", &ThisClass::NavDebugData, CPF_Edit | CPF_InstancedReference)
    .Property("ShowFocusedLocationAsTile", &ThisClass::ShowFocusedLocationAsTile, CPF_Edit)
    .Property("FocusLocation", &ThisClass::FocusLocation, CPF_Edit)
    .Property("FocusWorldLocation", &ThisClass::FocusWorldLocation, CPF_Edit)
    .Property("OctreeSize", &ThisClass::OctreeSize, CPF_Edit)
    .Property("Activated", &ThisClass::Activated, CPF_Edit)
    .Property("NavGenerationData", &ThisClass::NavGenerationData, CPF_Edit)
    .Property("GridUpdateInterval", &ThisClass::GridUpdateInterval, CPF_Edit)
    .Property("DebugTickInterval", &ThisClass::DebugTickInterval, CPF_Edit)
    .Property("NavGridSystemController", &ThisClass::NavGridSystemController, CPF_Transient)
    .Property("RandomPointRadius", &ThisClass::RandomPointRadius, CPF_Edit)
    .Property("RandomPointActor", &ThisClass::RandomPointActor, CPF_Edit)
    .Property("ShowRandomPoint", &ThisClass::ShowRandomPoint, CPF_Edit)
    .Property("TryCalculatePath", &ThisClass::TryCalculatePath, CPF_Edit)
    .Property("StartPathLocation", &ThisClass::StartPathLocation, CPF_Edit)
    .Property("EndPathLocation", &ThisClass::EndPathLocation, CPF_Edit)
    .Property("PathPointPointSize", &ThisClass::PathPointPointSize, CPF_Edit)
    .Property("GridPathPointPointSize", &ThisClass::GridPathPointPointSize, CPF_Edit)
    .Property("GridPathPointBoxSizeMultiplier", &ThisClass::GridPathPointBoxSizeMultiplier, CPF_Edit)
    .Property("GridPathPointThickness", &ThisClass::GridPathPointThickness, CPF_Edit)
    .Property("DrawStartAndEndLocation", &ThisClass::DrawStartAndEndLocation, CPF_Edit)
    .Property("ShowStart", &ThisClass::ShowStart, CPF_Edit)
    .Property("ShowEnd", &ThisClass::ShowEnd, CPF_Edit)
    .Property("ShowPathTiles", &ThisClass::ShowPathTiles, CPF_Edit)
    .Property("HeightOffset", &ThisClass::HeightOffset, CPF_Edit)
    .Property("PathColors", &ThisClass::PathColors, CPF_Edit)
    .Property("TestPath", &ThisClass::TestPath, CPF_Edit)
    .Property("TestPathResult", &ThisClass::TestPathResult, CPF_Edit)
    .Property("VisualizeRange", &ThisClass::VisualizeRange, CPF_Edit)
    .Property("MinRange", &ThisClass::MinRange, CPF_Edit)
    .Property("MaxRange", &ThisClass::MaxRange, CPF_Edit)
    .Property("ShowTilePosition", &ThisClass::ShowTilePosition, CPF_Edit)
    .Property("ShowOnlySpecificTile", &ThisClass::ShowOnlySpecificTile, CPF_Edit)
    .Property("VisualizeClosedSet", &ThisClass::VisualizeClosedSet, CPF_Edit)
    .Property("ShowTargetTiles", &ThisClass::ShowTargetTiles, CPF_Edit)
    .Property("ShowAllBorderTiles", &ThisClass::ShowAllBorderTiles, CPF_Edit)
    .Property("GridSearches", &ThisClass::GridSearches, CPF_Edit)
    .Property("ClosedSetPathPointPointSize", &ThisClass::ClosedSetPathPointPointSize, CPF_Edit)
    .Property("FindClosestGridTilePartAndTile", &ThisClass::FindClosestGridTilePartAndTile, CPF_Edit)
    .Property("ShowOnlyFoundTile", &ThisClass::ShowOnlyFoundTile, CPF_Edit)
    .Property("FindOnlyOpenArea", &ThisClass::FindOnlyOpenArea, CPF_Edit)
    .Property("VisualizeSearchedGridTiles", &ThisClass::VisualizeSearchedGridTiles, CPF_Edit)
    .Property("ShowFindNearbyGridsThreshold", &ThisClass::ShowFindNearbyGridsThreshold, CPF_Edit)
    .Property("FindClosestGroundDirection", &ThisClass::FindClosestGroundDirection, CPF_Edit)
    .Property("ValidWorldGridIslandIds", &ThisClass::ValidWorldGridIslandIds, CPF_Edit)
    .Property("GetAllOctreeTileSizesByLocation", &ThisClass::GetAllOctreeTileSizesByLocation, CPF_Edit)
    .Property("OnlyUseDetailedCanWalkTo", &ThisClass::OnlyUseDetailedCanWalkTo, CPF_Edit)
    .Property("TryClimbToDebug", &ThisClass::TryClimbToDebug, CPF_Edit)
    .Property("ClimbFrom", &ThisClass::ClimbFrom, CPF_Edit)
    .Property("ClimbTo", &ThisClass::ClimbTo, CPF_Edit);

ATarnwickEditorNavSystem::ATarnwickEditorNavSystem()
{
    RootSceneComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root Component"));
    RootComponent = RootSceneComponent.Get();
    // The tester ticks in the editor's viewport-only ticks (and in a game when ForceTickInGame is set).
    PrimaryActorTick.bCanEverTick = true;
}

UTarnwickNavGridSystemController* ATarnwickEditorNavSystem::GetNavGridSystemController()
{
    // Asked on every call, so a caller should not keep the result: the own controller gives way as
    // soon as the library finds another one.
    if (UTarnwickNavGridSystemController* GameModeController = UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(this))
    {
        if (UTarnwickNavGridSystemController* Own = NavGridSystemController.Get())
        {
            // The own controller is given up here, so that two controllers do not analyse the same
            // world side by side.
            Own->MarkAsGarbage();
            NavGridSystemController = nullptr;
        }
        return GameModeController;
    }
    if (!NavGridSystemController)
    {
        NavGridSystemController = NewObject<UTarnwickNavGridSystemController>(this);
        // The traces are pointed at this world only when the own controller is made; with another
        // controller in place this step is not taken.
        PurroTrace::SetNavigationWorld(GetWorld());
    }
    return NavGridSystemController.Get();
}

URZ_WorldGridController* ATarnwickEditorNavSystem::GetWorldGridController()
{
    // A returned controller therefore also proves that NavGenerationData is valid, which RunOnce
    // relies on when it reads the data unchecked.
    if (!IsValid(NavGenerationData))
    {
        return nullptr;
    }
    UTarnwickNavGridSystemController* System = GetNavGridSystemController();
    return System ? System->GetOrCreateWorldGridController(NavGenerationData.Get()) : nullptr;
}

void ATarnwickEditorNavSystem::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
    Super::TickActor(DeltaTime, TickType, ThisTickFunction);
    if (TickType != LEVELTICK_ViewportsOnly && !ForceTickInGame)
    {
        return;
    }
    if (!IsValid(NavGenerationData))
    {
        return;
    }
    NavGenerationData->RegisterEditorNavSystem(this);
    URZ_WorldGridController* Controller = GetWorldGridController();
    if (!Controller)
    {
        return;
    }
    Controller->Tick();
    // The analyses queued from now on keep their passes' records while a view of them is on.
    Controller->SetKeepPassRecords(IsValid(NavDebugData) && NavDebugDrawing::WantsPassRecords(*NavDebugData));

    const FNavGenerationData& Data = NavGenerationData->GetNavGenerationData();
    // Without a root component the actor has no location of its own, and the tester works around
    // the world origin.
    const FVector Location = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
    // FocusLocation is an offset from the actor, so the focused tiles move along with it.
    FocusWorldLocation = Location + FocusLocation;
    FocusLocationTile = UTileFunctionLibrary::GetTileByWorld(FocusWorldLocation, Data.TileSize);
    FocusLocationGridTile = UTileFunctionLibrary::GetGridTileByWorld(FocusWorldLocation, Data.GridSize, Data.TileSize);
    // An OctreeSize below 1 counts as 1. With a TileSize of 50 and an OctreeSize of 4 the focused
    // octree tile has an edge of 200.
    FocusLocationOctreeTile = UTileFunctionLibrary::GetTileByWorld(FocusWorldLocation, Data.TileSize * FMath::Max(1, OctreeSize));
    Tile = UTileFunctionLibrary::GetTileByWorld(Location, Data.TileSize);
    CurrentGridTile = UTileFunctionLibrary::GetGridTileByWorld(Location, Data.GridSize, Data.TileSize);
    // Partitions are requested around the actor and not around the focused location, so a distant
    // focus finds one only if it was loaded for another reason.
    UpdateGrids(*Controller, CurrentGridTile, DeltaTime);
    DrawDebugViews(*Controller, DeltaTime);
}

void ATarnwickEditorNavSystem::DrawDebugViews(const URZ_WorldGridController& Controller, float DeltaTime)
{
    // Time is summed until the interval is reached and then starts again at zero. With an interval
    // of 0.5 and ticks of 0.2 the third tick draws at 0.6, and the extra 0.1 is dropped. An
    // interval of 0 draws on every tick.
    TimeSinceDebugDraw += DeltaTime;
    if (TimeSinceDebugDraw < DebugTickInterval) return;
    TimeSinceDebugDraw = 0.0f;
    using FDraw = URZ_DebugDrawFunctionLibrary;
    const FNavGenerationData& Data = NavGenerationData->GetNavGenerationData();
    FRZ_DebugDrawer Drawer = FDraw::CreateWorldDrawer(this);
    // Shown until the next drawing (one frame when drawn every frame).
    FDraw::SetDuration(Drawer, DebugTickInterval > 0.0f ? DebugTickInterval : -1.0f);
    // TestPath alone needs the search too, for its result text; the drawing is then skipped
    // inside.
    if (TryCalculatePath || TestPath) DrawTestPath(Controller, Drawer);
    DrawLocationTests(Controller, Drawer);
    DrawWalkAndClimbTests(Controller, Drawer);
    if (ShowRandomPoint)
    {
        // The views draw with their own copies of the drawer, so a colour or segment count set for
        // one does not reach the next.
        FRZ_DebugDrawer Point = Drawer;
        FDraw::SetColor(Point, FColor::White);
        FDraw::DrawSphere(Point, LastRandomPoint, PathPointPointSize);
    }
    const FVector Location = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
    if (VisualizeRange)
    {
        // Circles in the horizontal plane: the drawer's X axis points up.
        FRZ_DebugDrawer Circle = Drawer;
        FDraw::SetFacingRotation(Circle, FVector(0.0, 0.0, 1.0));
        FDraw::SetSegmentCount(Circle, 32);
        FDraw::SetColor(Circle, GetPathColor(EndColorKey));
        FDraw::DrawCircle(Circle, Location, MinRange);
        FDraw::SetColor(Circle, GetPathColor(StartColorKey));
        FDraw::DrawCircle(Circle, Location, MaxRange);
    }
    if (ShowTilePosition)
    {
        FRZ_DebugDrawer Box = Drawer;
        FDraw::SetColor(Box, GetPathColor(TilePathColorKey));
        const double Half = Data.TileSize * 0.5;
        FDraw::DrawBox(Box, UTileFunctionLibrary::GetWorldByTile(Tile, Data.TileSize, true), FVector(Half, Half, Half));
    }
    // The views below take their switches or colours from NavDebugData; those above also work
    // without it.
    if (!IsValid(NavDebugData)) return;
    UpdatePerformanceTrackers(*NavDebugData);
    const UNavDebugData& Views = *NavDebugData;
    // Half the edge of a grid tile, because the cubes are drawn from their centre: 32 tiles of 50
    // units make 1600, and a half of 800.
    const double HalfGrid = Data.GridSize * Data.TileSize * 0.5;
    if (Views.ShowMainGridExtent.ShowTiles)
    {
        NavDebugDrawing::DrawCube(Drawer, UTileFunctionLibrary::GetWorldByGridTile(CurrentGridTile, Data.GridSize, Data.TileSize, true), HalfGrid,
                                  Views.ShowMainGridExtent.TileColor);
    }
    if (Views.ShowMainGridNeighborTiles)
    {
        TArray<FTarnwickTile> Neighbors;
        TarnwickTileNeighbors::GetAllNeighbors(CurrentGridTile, Neighbors);
        for (const FTarnwickTile& Neighbor : Neighbors)
        {
            NavDebugDrawing::DrawCube(Drawer, UTileFunctionLibrary::GetWorldByGridTile(Neighbor, Data.GridSize, Data.TileSize, true), HalfGrid,
                                      Views.ShowMainGridExtent.TileColor);
        }
    }
    // With the tile view off the range is 0 on each axis, which still passes the actor's own grid
    // tile to DrawGrid. A range of (3, 0, 0) with the neighbours included becomes (3, 1, 1).
    FIntVector Range = Views.ShowGridTiles ? Views.ShowGridTileRange : FIntVector(0, 0, 0);
    // The neighbouring grids too: at least one grid tile on every side.
    if (Views.IncludeNeighborGrid) Range = FIntVector(FMath::Max(Range.X, 1), FMath::Max(Range.Y, 1), FMath::Max(Range.Z, 1));
    for (const auto& [GridTile, Grid] : Controller.GetGrids())
    {
        if (!Grid) continue;
        // Stands before the range test, so this view shows distant partitions as well as near
        // ones.
        if (Views.ShowLoadedGrids.Show)
        {
            NavDebugDrawing::DrawCube(Drawer, UTileFunctionLibrary::GetWorldByGridTile(GridTile, Data.GridSize, Data.TileSize, true), HalfGrid,
                                      Views.GetDrawValues(Views.ShowLoadedGrids));
        }
        // Each axis is tested alone, so the range is a box: (1, 1, 1) takes in the diagonal
        // neighbours too, 27 grid tiles in all.
        const bool bInRange = FMath::Abs(GridTile.X - CurrentGridTile.X) <= Range.X && FMath::Abs(GridTile.Y - CurrentGridTile.Y) <= Range.Y &&
                              FMath::Abs(GridTile.Z - CurrentGridTile.Z) <= Range.Z;
        if (!bInRange) continue;
        const FNavDebugGridView View = FNavDebugGridView::Of(*Grid);
        NavDebugDrawing::DrawGrid(Drawer, Views, ShowOnlySpecificTile ? NavDebugDrawing::OnlyTile(View, FocusLocationTile) : View);
    }
    if (Views.ShowNavMemory && GEngine)
    {
        int32 PathTiles = 0, AirTiles = 0;
        SIZE_T Bytes = 0;
        // Counts over all partitions of the controller, whatever the drawing range; a view without
        // a tile map adds zero tiles.
        for (const auto& [GridTile, Grid] : Controller.GetGrids())
        {
            if (!Grid) continue;
            const FNavDebugGridView View = FNavDebugGridView::Of(*Grid);
            PathTiles += View.PathTiles ? View.PathTiles->Num() : 0;
            AirTiles += View.AirTiles ? View.AirTiles->Num() : 0;
            Bytes += NavDebugDrawing::GetRecordsSize(View);
        }
        // The actor's unique id in the key gives each tester a line of its own, which the next
        // drawing replaces instead of adding another. 1536 bytes appear as 1.5 KB.
        GEngine->AddOnScreenDebugMessage(NavMemoryMessageKey + GetUniqueID(), DebugTickInterval > 0.0f ? DebugTickInterval : 0.0f, FColor::Yellow,
                                         FString::Printf(TEXT("Nav memory: %d grids, %d path tiles, %d air tiles, %.1f KB"), Controller.GetGrids().Num(),
                                                         PathTiles, AirTiles, static_cast<double>(Bytes) / 1024.0));
    }
    if (ShowFocusedLocationAsTile)
    {
        NavDebugDrawing::DrawCube(Drawer, UTileFunctionLibrary::GetWorldByTile(FocusLocationTile, Data.TileSize, true), Data.TileSize * 0.5,
                                  Views.ShowMainGridExtent.TileColor);
    }
}

void ATarnwickEditorNavSystem::UpdatePerformanceTrackers(UNavDebugData& Views)
{
    // The refresh switch acts once: it lists the navigation's timers run so far, keeping the flags
    // already set.
    if (Views.RefreshPerformanceTrackers)
    {
        for (const FName Name : UTarnwickPerformanceDebugMenu::GetTimerNames(NAME_None))
        {
            if (!Views.PerformanceTrackers.Contains(Name)) Views.PerformanceTrackers.Add(Name, false);
        }
        Views.RefreshPerformanceTrackers = false;
    }
    // Passed on with every drawing, so a flag changed in the settings reaches the performance menu
    // the next time.
    for (const auto& [Name, bReported] : Views.PerformanceTrackers) UTarnwickPerformanceDebugMenu::SetTimerReported(Name, bReported);
}

FColor ATarnwickEditorNavSystem::GetPathColor(int32 Key) const
{
    // A colour entered in PathColors wins over the built-in one for the same key.
    if (const FColor* Colour = PathColors.Find(Key)) return *Colour;
    switch (Key)
    {
    case TilePathColorKey: return FColor(0, 255, 0);
    case PartPathColorKey: return FColor(255, 165, 0);
    case StartColorKey: return FColor(0, 0, 255);
    case ClosedSetColorKey: return FColor(128, 128, 128);
    // Serves EndColorKey, which has no case of its own, as well as unknown keys.
    default: return FColor(255, 0, 0);
    }
}

void ATarnwickEditorNavSystem::DrawTestPath(const URZ_WorldGridController& Controller, const FRZ_DebugDrawer& Drawer)
{
    using FDraw = URZ_DebugDrawFunctionLibrary;
    const FVector Location = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
    const FVector Start = Location + StartPathLocation;
    const FVector End = Location + EndPathLocation;
    EPathPlanRequestResult GridResult = EPathPlanRequestResult::Failed_Invalid;
    TArray<FTarnwickTile> ClosedSet;
    std::optional<NavGridPathPlanner::FTileSearchClosedSetRecorder> Recorder;
    // The recorder collects tiles while it exists, so it has to span both searches below and be
    // gone before any other search runs. ClosedSet is declared before it and therefore outlives
    // it.
    if (TryCalculatePath && VisualizeClosedSet) Recorder.emplace(ClosedSet);
    // The query of the function library, with the tester's grid tile searches in its settings.
    const TSharedPtr<FPathPlan> Planned = std::make_shared<FPathPlan>();
    FTarnwickMoveRequest Settings = UTarnwickNavigationFunctionLibrary::MakeMoveRequest(NavGenerationData.Get(), End);
    Settings.SetGridTileSearches(GridSearches);
    {
        // The inner block ends the timer together with the search, so neither the tile search nor
        // the drawing is counted in it.
        const FPurroNavTimerScope Timer(UTarnwickNavigationFunctionLibrary::GridTilePathTimerName);
        GridResult = Controller.TryFindGridTilePartPath(Planned, Settings, Start);
    }
    // Only a found chain of parts is refined to tiles. For any other result, already being at the
    // goal included, no tile search is made.
    if (GridResult == EPathPlanRequestResult::Success_PathFound)
    {
        const FPurroNavTimerScope Timer(UTarnwickNavigationFunctionLibrary::TilePathTimerName);
        Controller.TryFindTilePathToClosestTile(Planned, Settings, Start);
    }
    const FPathPlan& Plan = *Planned;
    Recorder.reset();
    // The text gives the result of the search over tile parts. It is set before the early return,
    // so TestPath works with TryCalculatePath off.
    if (TestPath) TestPathResult = LexToString(GridResult);
    if (!TryCalculatePath) return;

    const int32 TileSize = NavGenerationData->GetNavGenerationData().TileSize;
    // The marks of this method are raised by HeightOffset, which can lift them clear of the floor
    // they lie on.
    const FVector Lift(0.0, 0.0, HeightOffset);
    FRZ_DebugDrawer Pen = Drawer;
    if (DrawStartAndEndLocation || ShowStart)
    {
        FDraw::SetColor(Pen, GetPathColor(StartColorKey));
        FDraw::DrawSphere(Pen, Start + Lift, PathPointPointSize);
    }
    if (DrawStartAndEndLocation || ShowEnd)
    {
        FDraw::SetColor(Pen, GetPathColor(EndColorKey));
        FDraw::DrawSphere(Pen, End + Lift, PathPointPointSize);
    }
    // The chain of tile parts: a point and a box at each part's average tile, joined in order.
    FDraw::SetColor(Pen, GetPathColor(PartPathColorKey));
    FDraw::SetThickness(Pen, GridPathPointThickness);
    // With a TileSize of 50 and a multiplier of 0.8 the half extent is 20, which gives a box 40
    // wide in the middle of its tile. The tile boxes further down use the same size.
    const double HalfBox = TileSize * 0.5 * GridPathPointBoxSizeMultiplier;
    // Unset until the first point is drawn, so a chain of n points gets n - 1 lines. A null part
    // is passed over, and the parts before and after it are joined directly.
    TOptional<FVector> Previous;
    for (const TSharedPtr<PurroGridTilePart>& Part : Plan.GridTilePartPath.GridTileParts)
    {
        if (!Part) continue;
        const FVector Centre = UTileFunctionLibrary::GetWorldByTile(Part->AverageTile, TileSize, true) + Lift;
        FDraw::DrawSphere(Pen, Centre, GridPathPointPointSize);
        FDraw::DrawBox(Pen, Centre, FVector(HalfBox, HalfBox, HalfBox));
        if (Previous) FDraw::DrawLine(Pen, *Previous, Centre);
        Previous = Centre;
    }
    // The tile path: its kept points joined in walking order, with their tiles' boxes on request.
    FDraw::SetColor(Pen, GetPathColor(TilePathColorKey));
    // Without this the first point of the tile path would be joined to the last tile part.
    Previous.Reset();
    for (const FTilePathPoint& Point : Plan.TilePath.Points)
    {
        const FVector At = Point.Location + Lift;
        FDraw::DrawSphere(Pen, At, PathPointPointSize);
        if (Previous) FDraw::DrawLine(Pen, *Previous, At);
        Previous = At;
        if (ShowPathTiles)
        {
            FDraw::DrawBox(Pen, UTileFunctionLibrary::GetWorldByTile(Point.Tile, TileSize, true) + Lift, FVector(HalfBox, HalfBox, HalfBox));
        }
    }
    // Changes the colour of the shared Pen, so whatever draws after a call must set its own
    // colour, as the closed set view does.
    const auto TileBox = [&](const FTarnwickTile& At, int32 ColourKey) {
        FDraw::SetColor(Pen, GetPathColor(ColourKey));
        FDraw::DrawBox(Pen, UTileFunctionLibrary::GetWorldByTile(At, TileSize, true) + Lift, FVector(HalfBox, HalfBox, HalfBox));
    };
    // Both tiles belong to the part path and are drawn only when it holds parts, so a failed
    // search does not leave boxes at meaningless tiles.
    if (ShowTargetTiles && !Plan.GridTilePartPath.GridTileParts.IsEmpty())
    {
        TileBox(Plan.GridTilePartPath.StartTile, StartColorKey);
        TileBox(Plan.GridTilePartPath.TargetTile, EndColorKey);
    }
    if (ShowAllBorderTiles)
    {
        for (const TSharedPtr<PurroGridTilePart>& Part : Plan.GridTilePartPath.GridTileParts)
        {
            if (!Part) continue;
            for (const auto& [NeighborGridTile, Tiles] : Part->BorderTilesByNeighborGridTile)
            {
                // Border tiles are listed by neighbouring grid tile, so one that is listed for two
                // neighbours is drawn twice.
                for (const FTarnwickTile& Border : Tiles) TileBox(Border, PartPathColorKey);
            }
        }
    }
    if (VisualizeClosedSet)
    {
        FDraw::SetColor(Pen, GetPathColor(ClosedSetColorKey));
        for (const FTarnwickTile& Closed : ClosedSet)
        {
            FDraw::DrawSphere(Pen, UTileFunctionLibrary::GetWorldByTile(Closed, TileSize, true) + Lift, ClosedSetPathPointPointSize);
        }
    }
}

void ATarnwickEditorNavSystem::DrawLocationTests(const URZ_WorldGridController& Controller, const FRZ_DebugDrawer& Drawer)
{
    using FDraw = URZ_DebugDrawFunctionLibrary;
    const FNavGenerationData& Data = NavGenerationData->GetNavGenerationData();
    const int32 TileSize = Data.TileSize;
    const double HalfBox = TileSize * 0.5 * GridPathPointBoxSizeMultiplier;
    FRZ_DebugDrawer Pen = Drawer;
    FDraw::SetThickness(Pen, GridPathPointThickness);
    const auto TileBox = [&](const FTarnwickTile& At, int32 ColourKey) {
        FDraw::SetColor(Pen, GetPathColor(ColourKey));
        FDraw::DrawBox(Pen, UTileFunctionLibrary::GetWorldByTile(At, TileSize, true), FVector(HalfBox, HalfBox, HalfBox));
    };
    if (FindClosestGridTilePartAndTile)
    {
        // A local copy: narrowing its map below affects this lookup alone and not what the
        // controller has published.
        NavGridPathPlanner::FSnapshots Snapshots = Controller.GetSnapshots();
        if (!ValidWorldGridIslandIds.IsEmpty() && Snapshots.TilePartsByGridTile)
        {
            // Only the parts of the listed world islands take part in the lookup.
            FTilePartsByGridTileMap Kept;
            // A part is kept when its island id is listed, and one without an island entry is left
            // out. With only id 3 listed, a grid tile with parts of islands 3 and 5 keeps the part
            // of island 3, and a grid tile with island 5 alone does not enter the new map.
            Snapshots.TilePartsByGridTile->ForEach([&](const FTarnwickTile& GridTile, const TArray<TSharedPtr<PurroGridTilePart>>& Parts) {
                TArray<TSharedPtr<PurroGridTilePart>> Valid;
                for (const TSharedPtr<PurroGridTilePart>& Part : Parts)
                {
                    const FWorldIslandMember* Member = Part && Snapshots.IslandIdByTilePart ? Snapshots.IslandIdByTilePart->Find(Part.get()) : nullptr;
                    if (Member && ValidWorldGridIslandIds.Contains(Member->IslandId)) Valid.Add(Part);
                }
                if (!Valid.IsEmpty()) Kept.Add(GridTile, MoveTemp(Valid));
            });
            Snapshots.TilePartsByGridTile = Kept.Publish();
        }
        const TOptional<TPair<TSharedPtr<PurroGridTilePart>, FTarnwickTile>> Found =
            NavGridPathPlanner::FindClosestGridTilePartAndTile(FocusLocationTile, Snapshots, Data);
        if (Found && Found->Key)
        {
            FTarnwickTile FoundTile = Found->Value;
            bool bFoundTile = true;
            TArray<FTarnwickTile> PartTiles;
            if (FindOnlyOpenArea)
            {
                // The open-area tile nearest the focused one stands for it; a part without any finds none.
                PartTiles = Found->Key->OpenAreaPathTiles;
                bFoundTile = false;
                int64 Best = INT64_MAX;
                for (const FTarnwickTile& Open : PartTiles)
                {
                    const FTarnwickTile D = Open + FTarnwickTile(-FocusLocationTile.X, -FocusLocationTile.Y, -FocusLocationTile.Z);
                    // The squared distance is enough for comparing: an offset of (3, -4, 1) gives
                    // 26. It is widened to 64 bits before multiplying, because an offset of 50000
                    // squares to 2500000000, which is above the int32 limit. On a tie the earlier
                    // tile stays.
                    const int64 Distance = int64(D.X) * D.X + int64(D.Y) * D.Y + int64(D.Z) * D.Z;
                    if (Distance < Best)
                    {
                        Best = Distance;
                        FoundTile = Open;
                        bFoundTile = true;
                    }
                }
            }
            else if (const TSharedPtr<const FPathTileMap> Tiles = Found->Key->GetPathTiles())
            {
                for (const auto& [PathTile, PathData] : *Tiles) PartTiles.Add(PathTile);
            }
            if (!ShowOnlyFoundTile)
            {
                for (const FTarnwickTile& PartTile : PartTiles) TileBox(PartTile, PartPathColorKey);
            }
            if (bFoundTile) TileBox(FoundTile, TilePathColorKey);
        }
    }
    if (VisualizeSearchedGridTiles)
    {
        FDraw::SetColor(Pen, GetPathColor(StartColorKey));
        const double HalfGrid = Data.GridSize * TileSize * 0.5;
        // The list comes from the planner's own function and is not worked out here, so the view
        // follows any change made there.
        for (const FTarnwickTile& GridTile : NavGridPathPlanner::CollectNearbyGridTiles(FocusWorldLocation, Data.GridSize, TileSize))
        {
            FDraw::DrawBox(Pen, UTileFunctionLibrary::GetWorldByGridTile(GridTile, Data.GridSize, TileSize, true), FVector(HalfGrid, HalfGrid, HalfGrid));
        }
    }
    if (ShowFindNearbyGridsThreshold)
    {
        // The focused tile and the 26 around it: the grid tiles they lie in are searched.
        FDraw::SetColor(Pen, GetPathColor(EndColorKey));
        // Three tiles wide: with a TileSize of 50 the half extent is 75 and the box measures 150.
        const double Half = TileSize * 1.5;
        FDraw::DrawBox(Pen, UTileFunctionLibrary::GetWorldByTile(FocusLocationTile, TileSize, true), FVector(Half, Half, Half));
    }
    // The two views left need the partition at the focused location; without one neither of them
    // draws.
    if (!FindClosestGroundDirection && !GetAllOctreeTileSizesByLocation) return;
    const UTarnwickNavGrid* Grid = Controller.GetNavGridByGridTile(FocusLocationGridTile);
    if (!Grid) return;
    const auto Holds = [this](const FTarnwickOctreeTile& Cube) {
        // Compares the distance from the cube's centre with half its edge on each axis. The bounds
        // are included, so a point on a face shared by two cubes lies in both: with an edge of 100
        // an offset of 50 counts and one of 51 does not.
        const FVector Offset = (FocusWorldLocation - Cube.GetCentre()).GetAbs();
        const double Half = Cube.GetEdge() * 0.5;
        return Offset.X <= Half && Offset.Y <= Half && Offset.Z <= Half;
    };
    if (GetAllOctreeTileSizesByLocation)
    {
        FDraw::SetColor(Pen, GetPathColor(PartPathColorKey));
        for (const FTarnwickOctreeTile& Cube : Grid->GetFreeOctreeTiles())
        {
            if (!Holds(Cube)) continue;
            const double Half = Cube.GetEdge() * 0.5;
            FDraw::DrawBox(Pen, Cube.GetCentre(), FVector(Half, Half, Half));
        }
    }
    // This view has to stay last, because its return leaves the whole method after the first
    // arrow.
    if (FindClosestGroundDirection)
    {
        FDraw::SetColor(Pen, GetPathColor(TilePathColorKey));
        for (const TSharedPtr<PurroGridTilePart>& Part : Grid->CopyTileParts())
        {
            if (!Part) continue;
            // AirTiles is read under the part's own lock, which is released before the next part
            // is locked.
            FScopeLock Lock(&Part->GetLock());
            for (const auto& [Cube, Air] : Part->AirTiles)
            {
                // A FlowCost of FLT_MAX is treated as having no flow target, so the search goes on
                // with the next tile that holds the location.
                if (Air.FlowCost == FLT_MAX || !Holds(Cube)) continue;
                FDraw::DrawArrow(Pen, FocusWorldLocation, Air.FlowTargetLocation, TileSize * 0.1f);
                return;
            }
        }
    }
}

void ATarnwickEditorNavSystem::UpdateGrids(URZ_WorldGridController& Controller, const FTarnwickTile& GridTile, float DeltaTime)
{
    // Time is summed while the tester is switched off too, so switching it on brings an update
    // with the next tick if the interval has already passed.
    TimeSinceGridUpdate += DeltaTime;
    if (!(TimeSinceGridUpdate > GridUpdateInterval) || !Activated)
    {
        return;
    }
    TimeSinceGridUpdate = 0.0f;
    Controller.GetOrCreateNavGridByTile(GridTile, 0);
    // Creation queues the tile before the partition is stored, so this second request is the one
    // that can start its analysis. For an existing partition it asks for a fresh analysis at each
    // interval, unless one is already running.
    Controller.TryAnalyzeGrid_Internal(GridTile, 0);
    // The neighbours are requested when the actor has entered another grid tile; while it stays in
    // one, only that partition is refreshed.
    if (GridTile == LastUpdatedGridTile)
    {
        return;
    }
    TArray<FTarnwickTile> Neighbors;
    TarnwickTileNeighbors::GetAllNeighbors(GridTile, Neighbors);
    for (const FTarnwickTile& Neighbor : Neighbors)
    {
        Controller.GetOrCreateNavGridByTile(Neighbor, 1);
        Controller.TryAnalyzeGrid_Internal(Neighbor, 1);
    }
    LastUpdatedGridTile = GridTile;
}

void ATarnwickEditorNavSystem::RunOnce()
{
    URZ_WorldGridController* Controller = GetWorldGridController();
    if (!Controller)
    {
        return;
    }
    const FNavGenerationData& Data = NavGenerationData->GetNavGenerationData();
    const FVector Location = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
    // UpdateGrids does nothing while the tester is switched off, so the switch is forced on for
    // this one call and then put back.
    const bool bWasActivated = Activated;
    Activated = true;
    // Twice the interval is passed as elapsed time to get past the interval check: 0.5 becomes
    // 1.0, which is greater. The grid tile is worked out here because CurrentGridTile is only
    // brought up to date by a tick.
    UpdateGrids(*Controller, UTileFunctionLibrary::GetGridTileByWorld(Location, Data.GridSize, Data.TileSize), 2.0f * GridUpdateInterval);
    Activated = bWasActivated;
}

void ATarnwickEditorNavSystem::ResetGrid()
{
    // Only the own controller is torn down; one found through the function library is left alone.
    // Its world grid controllers are destroyed first, before their owner is marked as garbage.
    if (UTarnwickNavGridSystemController* Own = NavGridSystemController.Get())
    {
        Own->DestroyWorldGridControllers();
        Own->MarkAsGarbage();
        NavGridSystemController = nullptr;
    }
    // Moves the remembered tile away from the actor, so the next update requests the neighbours
    // again: (2, 3, 0) becomes (2, 3, -500) and no longer equals the tile the actor stands in.
    LastUpdatedGridTile.Z -= 500;
}

void ATarnwickEditorNavSystem::FindRandomValidPoint()
{
    const FVector Centre = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
    const float R = RandomPointRadius;
    // Each axis gets its own random offset, so the points fill a cube and not a sphere: with a
    // radius of 100 a corner lies about 173 away from the centre.
    LastRandomPoint = Centre + FVector(FMath::FRandRange(-R, R), FMath::FRandRange(-R, R), FMath::FRandRange(-R, R));
    if (AActor* Marker = RandomPointActor.Get())
    {
        // Moved without a sweep, so collision does not stop the marker on its way.
        Marker->SetActorLocation(LastRandomPoint, false);
    }
}

void ATarnwickEditorNavSystem::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Runs before the base class ends play, so the own controller and its world grid controllers
    // do not outlast the actor's play.
    ResetGrid();
    Super::EndPlay(EndPlayReason);
}

namespace
{
// One impact point of the path tile at Location in the controller's grids.
struct FTesterImpactPoint
{
    FVector Point;
    FVector Normal;
    ETileSurfaceType Surface = ETileSurfaceType::Unknown;
};

// Goes from the location to its partition, then to its tile and to the impact point at Index, and
// returns nothing as soon as one step finds nothing. A negative index counts as 0, and one past
// the end gives no point. The values are copied out, so the result does not depend on the tile map
// afterwards.
TOptional<FTesterImpactPoint> FindTesterImpactPoint(const URZ_WorldGridController& Controller, const FVector& Location, int32 Index)
{
    const FNavGenerationData& Data = Controller.GetNavGenerationData();
    const UTarnwickNavGrid* Grid = Controller.GetNavGridByGridTile(UTileFunctionLibrary::GetGridTileByWorld(Location, Data.GridSize, Data.TileSize));
    const TSharedPtr<const FPathTileMap> Tiles = Grid ? Grid->GetSharedPathTiles() : nullptr;
    const FTarnwickPathTileData* Tile = Tiles ? Tiles->Find(UTileFunctionLibrary::GetTileByWorld(Location, Data.TileSize)) : nullptr;
    const int32 At = FMath::Max(0, Index);
    if (!Tile || !Tile->ImpactPointLocations.IsValidIndex(At)) return {};
    FTesterImpactPoint Out;
    Out.Point = Tile->ImpactPointLocations[At];
    // A point without a stored normal is taken as level ground facing up, and one without a
    // surface entry stays Unknown.
    Out.Normal = Tile->ImpactPointNormals.IsValidIndex(At) ? Tile->ImpactPointNormals[At] : FVector(0.0, 0.0, 1.0);
    Out.Surface = Tile->SurfaceTypes.IsValidIndex(At) ? Tile->SurfaceTypes[At] : ETileSurfaceType::Unknown;
    return Out;
}
}

namespace
{
// The walk simulation's capsule positions: with ShowTraces the line of each step in the view's trace
// colour, with ShowImpactPoints a point where each step ended; ShowTraceStep N > 0 shows step N only.
void DrawSimulationSteps(const FRZ_DebugDrawer& Drawer, const UNavDebugData& Views, const TArray<FVector>& Positions)
{
    using FDraw = URZ_DebugDrawFunctionLibrary;
    const FNavDebugData_TileData& View = Views.ShowWalkToAlgorithm;
    FRZ_DebugDrawer Line = Drawer;
    FDraw::SetColor(Line, View.TraceColor.ToFColor(false));
    FDraw::SetThickness(Line, View.TileColor.Thickness);
    // A second drawer, because lines and points alternate in the loop and differ in colour and
    // thickness.
    FRZ_DebugDrawer Dot = Drawer;
    FDraw::SetColor(Dot, View.ImpactPointsColor.Color);
    FDraw::SetThickness(Dot, 0.0f);
    FDraw::SetSegmentCount(Dot, 4);
    // Position 0 is the start, so step N runs from position N - 1 to N: five positions make four
    // steps, and a ShowTraceStep of 2 shows only the one from 1 to 2. Fewer than two positions
    // draw nothing.
    for (int32 Step = 1; Step < Positions.Num(); ++Step)
    {
        if (Views.ShowTraceStep > 0 && Step != Views.ShowTraceStep) continue;
        if (View.ShowTraces) FDraw::DrawLine(Line, Positions[Step - 1], Positions[Step]);
        if (View.ShowImpactPoints) FDraw::DrawSphere(Dot, Positions[Step], View.ImpactPointsColor.Thickness * View.ImpactPointsColor.SizeMultiplier);
    }
}
}

void ATarnwickEditorNavSystem::DrawWalkAndClimbTests(const URZ_WorldGridController& Controller, const FRZ_DebugDrawer& Drawer)
{
    using FDraw = URZ_DebugDrawFunctionLibrary;
    const UNavDebugData* Views = IsValid(NavDebugData) ? NavDebugData.Get() : nullptr;
    // The walk test needs both marker actors; without them only the climb test can still run.
    const bool bWalk = Views && Views->ShowWalkToAlgorithm.ShowTiles && IsValid(Views->StartTile.Get()) && IsValid(Views->EndTile.Get());
    const FNavGenerationData& Data = NavGenerationData->GetNavGenerationData();
    if ((!bWalk && !TryClimbToDebug) || !Data.TraceProfiles) return;
    const FNavTraceProfileSet Profiles = Data.MakeWorkerTraceProfiles();
    const TSharedPtr<const FWorldCollisionSnapshot> Collision = PurroTrace::CaptureNavigationCollision();
    // The context holds plain pointers to the snapshot, the profiles and the data, so these must
    // stay in scope while it is used. Both tests thus run against the same captured collision.
    const FNavAnalysisContext Context{Collision.get(), &Profiles, &Data};
    // A failed check is drawn in the end colour but keeps the thickness of the values for a passed
    // one.
    const auto DrawResult = [&](const FVector& From, const FVector& To, bool bPassed, const FNavDebugData_Values& Passed) {
        FRZ_DebugDrawer Line = Drawer;
        FDraw::SetColor(Line, bPassed ? Passed.Color : GetPathColor(EndColorKey));
        FDraw::SetThickness(Line, Passed.Thickness);
        FDraw::DrawLine(Line, From, To);
    };
    if (bWalk)
    {
        const TOptional<FTesterImpactPoint> From = FindTesterImpactPoint(Controller, Views->StartTile->GetActorLocation(), Views->UseImpactPointIndexStartTile);
        const TOptional<FTesterImpactPoint> To = FindTesterImpactPoint(Controller, Views->EndTile->GetActorLocation(), Views->UseImpactPointIndexEndTile);
        // No line is drawn when either end has no impact point, so a missing line means that the
        // check was not run, not that it failed.
        if (From && To)
        {
            const FTraceProfile& Profile = Profiles.GridConnectionProfile;
            FNavTestTraceRecords Steps;
            std::optional<FNavTestTraceRecorder> Recorder;
            // Made just before the walk check and removed right after it, so Steps holds the
            // positions of this check alone. Steps is declared first because it must outlive the
            // recorder.
            Recorder.emplace(Steps);
            // With OnlyUseDetailedCanWalkTo the step simulation is called directly with the slope,
            // step height and capsule of the generation data, which shows its verdict apart from
            // that of CanWalkTo.
            const bool bWalkable = OnlyUseDetailedCanWalkTo
                                       ? PurroNavGrid::TraceMoveSimulation(Context, From->Point, To->Point, Profile, Profiles.DistanceToTargetThreshold,
                                                                           Data.MaxWalkableSlopeAngle, Data.MaxStepHeight, Data.GetCapsuleRadius(false),
                                                                           Data.GetCapsuleHalfHeight(false), -1)
                                       : PurroNavGrid::CanWalkTo(Context, From->Point, To->Point, Profile);
            Recorder.reset();
            DrawResult(From->Point, To->Point, bWalkable, Views->ShowWalkToAlgorithm.TileColor);
            DrawSimulationSteps(Drawer, *Views, Steps.SimulationPositions);
        }
    }
    if (TryClimbToDebug)
    {
        const FVector Location = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
        // The climb ends are offsets from the actor and use the first impact point of their tiles,
        // while the walk test takes marker actors and chosen indices.
        const TOptional<FTesterImpactPoint> From = FindTesterImpactPoint(Controller, Location + ClimbFrom, 0);
        const TOptional<FTesterImpactPoint> To = FindTesterImpactPoint(Controller, Location + ClimbTo, 0);
        if (From && To)
        {
            const FTraceProfile& Profile = Profiles.NeighborTraceProfile;
            // The order of the ends matters: the check gets both normals but only the target's
            // surface, so swapping From and To can change the result.
            const bool bClimbable =
                PurroNavGrid::CanClimbTo(Context, From->Point, To->Point, From->Normal, To->Normal, To->Surface, Data.GetCapsuleHalfHeight(false), Profile,
                                         PurroTrace::MakeAgentShape(Profile, Data.GetCapsuleRadius(false), -1.0f));
            // Stands as it is when there are no debug settings; with them the climb view's own
            // values replace it.
            FNavDebugData_Values Passed(GetPathColor(TilePathColorKey), 0.0f, 1.0f);
            if (Views) Passed = Views->GetDrawValues(Views->Show_ClimbToAlgorithm);
            DrawResult(From->Point, To->Point, bClimbable, Passed);
        }
    }
}
