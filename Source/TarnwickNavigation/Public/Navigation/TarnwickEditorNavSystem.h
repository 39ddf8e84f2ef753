#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Navigation/TarnwickTile.h"

class UNavDebugData;
class UNavGenerationDataAsset;
class URZ_WorldGridController;
class UTarnwickNavGridSystemController;

// A tester dropped into a level to run grid navigation without a game: keeps the grid tile it stands in
// and the 26 around it created and analysed through the world grid controller of its generation data
// (the game mode's, when the world has the navigation component; else a system controller of its own).
// Grids are kept updated only while Activated is set, at most every GridUpdateInterval seconds.
// With NavDebugData it draws, every DebugTickInterval seconds and for that long, the loaded grids of its
// controller (ShowLoadedGrids) and, with ShowFocusedLocationAsTile, the focused tile.
class ATarnwickEditorNavSystem : public AActor
{
    DECLARE_CLASS(ATarnwickEditorNavSystem, AActor)

public:
    ATarnwickEditorNavSystem();

    void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // Places RandomPointActor (when set) at a uniformly random point of the box of half size
    // RandomPointRadius around the tester; the point is not checked against the grids.
    void FindRandomValidPoint();
    // Discards the grids of the tester's own system controller (never the game mode's) and makes the
    // next update queue the neighbours again.
    void ResetGrid();
    void ResetIsolatedLocation() { FocusLocation = FVector::ZeroVector; }
    // One grid update around the tester now, whether Activated is set or not.
    void RunOnce();
    void ResetGridFromAsset() { ResetGrid(); }

    // The world grid controller of NavGenerationData (created on first use), or none.
    URZ_WorldGridController* GetWorldGridController();
    UTarnwickNavGridSystemController* GetOwnSystemController() const { return NavGridSystemController.Get(); }
    const FVector& GetLastRandomPoint() const { return LastRandomPoint; }

    TObjectPtr<USceneComponent> RootSceneComponent;
    bool ForceTickInGame = false;
    FVector FocusLocation = FVector(-25.0, 0.0, 0.0);
    FVector FocusWorldLocation = FVector::ZeroVector;
    int32 OctreeSize = 1;
    FTarnwickTile FocusLocationOctreeTile = FTarnwickTile(0, 0, 0);
    FTarnwickTile FocusLocationTile = FTarnwickTile(0, 0, 0);
    FTarnwickTile FocusLocationGridTile = FTarnwickTile(0, 0, 0);
    bool Activated = false;
    FTarnwickTile Tile = FTarnwickTile(0, 0, 0);
    FTarnwickTile CurrentGridTile = FTarnwickTile(0, 0, 0);
    TObjectPtr<UNavGenerationDataAsset> NavGenerationData;
    float GridUpdateInterval = 0.5f;
    float DebugTickInterval = 0.05f;
    TObjectPtr<UNavDebugData> NavDebugData;
    bool ShowFocusedLocationAsTile = false;
    float RandomPointRadius = 1000.0f;
    TObjectPtr<AActor> RandomPointActor;

private:
    UTarnwickNavGridSystemController* GetNavGridSystemController();
    void UpdateGrids(URZ_WorldGridController& Controller, const FTarnwickTile& GridTile, float DeltaTime);

    TObjectPtr<UTarnwickNavGridSystemController> NavGridSystemController;
    void DrawDebugViews(const URZ_WorldGridController& Controller, float DeltaTime);

    float TimeSinceGridUpdate = 0.0f;
    float TimeSinceDebugDraw = 0.0f;
    FTarnwickTile LastUpdatedGridTile = FTarnwickTile(0, 0, 0);
    FVector LastRandomPoint = FVector::ZeroVector;
};
