#include "Navigation/TarnwickEditorNavSystem.h"

#include "Navigation/NavGenerationData.h"
#include "Navigation/NavDebugData.h"
#include "DebugDraw/RZ_DebugDrawFunctionLibrary.h"
#include "Navigation/PurroNavGridSurface.h"
#include "Navigation/PurroTrace.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "Math/UnrealMathUtility.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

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
    .Property("RandomPointActor", &ThisClass::RandomPointActor, CPF_Edit);

ATarnwickEditorNavSystem::ATarnwickEditorNavSystem()
{
    RootSceneComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root Component"));
    RootComponent = RootSceneComponent.Get();
    // The tester ticks in the editor's viewport-only ticks (and in a game when ForceTickInGame is set).
    PrimaryActorTick.bCanEverTick = true;
}

UTarnwickNavGridSystemController* ATarnwickEditorNavSystem::GetNavGridSystemController()
{
    if (UTarnwickNavGridSystemController* GameModeController = UTarnwickNavigationFunctionLibrary::GetNavGridSystemController(this))
    {
        if (UTarnwickNavGridSystemController* Own = NavGridSystemController.Get())
        {
            Own->MarkAsGarbage();
            NavGridSystemController = nullptr;
        }
        return GameModeController;
    }
    if (!NavGridSystemController)
    {
        NavGridSystemController = NewObject<UTarnwickNavGridSystemController>(this);
        PurroTrace::SetNavigationWorld(GetWorld());
    }
    return NavGridSystemController.Get();
}

URZ_WorldGridController* ATarnwickEditorNavSystem::GetWorldGridController()
{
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

    const FNavGenerationData& Data = NavGenerationData->GetNavGenerationData();
    const FVector Location = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
    FocusWorldLocation = Location + FocusLocation;
    FocusLocationTile = UTileFunctionLibrary::GetTileByWorld(FocusWorldLocation, Data.TileSize);
    FocusLocationGridTile = UTileFunctionLibrary::GetGridTileByWorld(FocusWorldLocation, Data.GridSize, Data.TileSize);
    FocusLocationOctreeTile = UTileFunctionLibrary::GetTileByWorld(FocusWorldLocation, Data.TileSize * FMath::Max(1, OctreeSize));
    Tile = UTileFunctionLibrary::GetTileByWorld(Location, Data.TileSize);
    CurrentGridTile = UTileFunctionLibrary::GetGridTileByWorld(Location, Data.GridSize, Data.TileSize);
    UpdateGrids(*Controller, CurrentGridTile, DeltaTime);
    DrawDebugViews(*Controller, DeltaTime);
}

void ATarnwickEditorNavSystem::DrawDebugViews(const URZ_WorldGridController& Controller, float DeltaTime)
{
    TimeSinceDebugDraw += DeltaTime;
    if (!IsValid(NavDebugData) || TimeSinceDebugDraw < DebugTickInterval) return;
    TimeSinceDebugDraw = 0.0f;
    using FDraw = URZ_DebugDrawFunctionLibrary;
    const FNavGenerationData& Data = NavGenerationData->GetNavGenerationData();
    FRZ_DebugDrawer Drawer = FDraw::CreateWorldDrawer(this);
    // Shown until the next drawing (one frame when drawn every frame).
    FDraw::SetDuration(Drawer, DebugTickInterval > 0.0f ? DebugTickInterval : -1.0f);
    const auto DrawTileBox = [&](const FVector& Centre, const FVector& Extent, const FNavDebugData_Values& Values) {
        FDraw::SetColor(Drawer, Values.Color);
        FDraw::SetThickness(Drawer, Values.Thickness);
        FDraw::DrawBox(Drawer, Centre, Extent * Values.SizeMultiplier);
    };
    if (NavDebugData->ShowLoadedGrids.Show)
    {
        const FVector Extent = UTileFunctionLibrary::GetGridTileExtent(Data.GridSize, Data.TileSize);
        for (const auto& [GridTile, Grid] : Controller.GetGrids())
        {
            if (!Grid) continue;
            DrawTileBox(UTileFunctionLibrary::GetWorldByGridTile(GridTile, Data.GridSize, Data.TileSize, true), Extent,
                        NavDebugData->ShowLoadedGrids.DebugData);
        }
    }
    if (ShowFocusedLocationAsTile)
    {
        const FVector Extent = UTileFunctionLibrary::GetGridTileExtent(1, Data.TileSize);
        DrawTileBox(UTileFunctionLibrary::GetWorldByTile(FocusLocationTile, Data.TileSize, true), Extent, NavDebugData->ShowMainGridExtent.TileColor);
    }
}

void ATarnwickEditorNavSystem::UpdateGrids(URZ_WorldGridController& Controller, const FTarnwickTile& GridTile, float DeltaTime)
{
    TimeSinceGridUpdate += DeltaTime;
    if (!(TimeSinceGridUpdate > GridUpdateInterval) || !Activated)
    {
        return;
    }
    TimeSinceGridUpdate = 0.0f;
    Controller.GetOrCreateNavGridByTile(GridTile, 0);
    Controller.TryAnalyzeGrid_Internal(GridTile, 0);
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
    const bool bWasActivated = Activated;
    Activated = true;
    UpdateGrids(*Controller, UTileFunctionLibrary::GetGridTileByWorld(Location, Data.GridSize, Data.TileSize), 2.0f * GridUpdateInterval);
    Activated = bWasActivated;
}

void ATarnwickEditorNavSystem::ResetGrid()
{
    if (UTarnwickNavGridSystemController* Own = NavGridSystemController.Get())
    {
        Own->DestroyWorldGridControllers();
        Own->MarkAsGarbage();
        NavGridSystemController = nullptr;
    }
    LastUpdatedGridTile.Z -= 500;
}

void ATarnwickEditorNavSystem::FindRandomValidPoint()
{
    const FVector Centre = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
    const float R = RandomPointRadius;
    LastRandomPoint = Centre + FVector(FMath::FRandRange(-R, R), FMath::FRandRange(-R, R), FMath::FRandRange(-R, R));
    if (AActor* Marker = RandomPointActor.Get())
    {
        Marker->SetActorLocation(LastRandomPoint, false);
    }
}

void ATarnwickEditorNavSystem::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    ResetGrid();
    Super::EndPlay(EndPlayReason);
}
