#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "HAL/CriticalSection.h"
#include "Math/IntVector.h"
#include "Misc/Optional.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/PurroGridTilePart.h"

class PurroSurfaceAnalyzerWorker;
struct FSurfacePassRecords;
class UTarnwickNavGrid;

DECLARE_DELEGATE_OneParam(FNavGridGenerationCompleted, UTarnwickNavGrid*);

// One partition of the navigation world: the navigation data of one grid tile for one generation data
// asset. It hands its analysis to a surface analyzer worker and takes the results over on the game
// thread. Readers on other threads hold its tile parts and tile maps through shared references, so a
// merge only swaps references.
// One named step timer of a grid: the last 30 durations in milliseconds (oldest first; a new timer
// starts with 30 zeros), whether it runs and whether it has a fresh result.
struct FNavGridStepTimer
{
    static constexpr int32 MaxDurations = 30;
    TArray<double> Durations;
    double StartSeconds = 0.0;
    bool bRunning = false;
    bool bFinished = false;

    FNavGridStepTimer() { Durations.Init(0.0, MaxDurations); }
    void Record(double Milliseconds)
    {
        Durations.RemoveAt(0);
        Durations.Add(Milliseconds);
    }
};

class UTarnwickNavGrid : public UObject
{
    DECLARE_CLASS(UTarnwickNavGrid, UObject)

public:
    UTarnwickNavGrid() = default;

    FNavGridGenerationCompleted GenerationCompleted;

    void Initialize(UObject* Controller, const FIntVector& GridCentre, const FNavGenerationData& Data, const FString& InLabel);
    // Requests a (re)generation; the outcome arrives through GenerationCompleted.
    void GenerateGrid(const FNavGenerationData& Data);
    // Game thread: takes the finished worker's results over.
    void OnGenerateGridComplete(const TSharedPtr<PurroSurfaceAnalyzerWorker>& Worker);
    // Any thread: drops every worker-side link of this grid's parts into OtherGrid; appends every part.
    void ResetConnectionsToGridTile(const UTarnwickNavGrid* OtherGrid, TArray<TSharedPtr<PurroGridTilePart>>& OutTileParts) const;
    void ReleaseTileParts();
    bool HasPathTiles() const;
    // A path tile of this partition with at least one walk link.
    bool IsConnectedPathTile(const FTarnwickTile& Tile) const;
    // The location's own tile when connected, else the nearest connected path tile (within twice the
    // grid size first), else the path tile nearest in tile coordinates; unset without path tiles.
    TOptional<FTarnwickTile> FindClosestConnectedTile(const FVector& Location) const;
    TArray<TSharedPtr<PurroGridTilePart>> CopyTileParts() const;
    FTarnwickTile GetGridTile() const;

    // The world of the outer chain.
    UWorld* GetWorld() const override;

    bool IsGenerating() const { return bIsGenerating; }
    bool IsGenerated() const { return bIsGenerated; }
    const FVector& GetGridLocation() const { return GridLocation; }
    const FNavGenerationData& GetNavGenerationData() const { return NavGenerationData; }
    const FString& GetLabel() const { return Label; }
    TSharedPtr<const FPathTileMap> GetSharedPathTiles() const { return SharedPathTiles; }
    TSharedPtr<const FBorderTileMap> GetSharedBorderTiles() const { return SharedBorderTiles; }
    TSharedPtr<const FAirTileMap> GetSharedAirTiles() const { return SharedAirTiles; }
    const TMap<FTarnwickTile, TArray<int32>>& GetOutsideGridConnections() const { return OutsideGridConnections; }
    const TArray<FTarnwickOctreeTile>& GetFreeOctreeTiles() const { return FreeOctreeTiles; }
    // The last analysis's pass records; none unless the controller asked for them when it started.
    TSharedPtr<const FSurfacePassRecords> GetPassRecords() const { return PassRecords; }
    // Whether an analysis of this grid keeps its pass records (its controller's switch).
    bool ShouldKeepPassRecords() const;

    // Named step timers (any thread, under the grid lock). Starting one registers its name with the
    // world grid controller; a stop records only names the controller knows (or when it is gone).
    // The analysis steps are timed on the worker and recorded when the grid takes the results.
    void StartStepTimer(FName TimerName);
    void StopStepTimer(FName TimerName);
    TOptional<FNavGridStepTimer> GetStepTimer(FName TimerName) const;
    static const TCHAR* const TotalTimeTimerName;
    static const TCHAR* const CopyAllValuesTimerName;

private:
    void NotifyCompleted();

    mutable FCriticalSection GridLock{4000};
    TWeakObjectPtr<UObject> WeakController;
    FVector GridLocation;
    FNavGenerationData NavGenerationData;
    FString Label;
    TSharedPtr<const FPathTileMap> SharedPathTiles;
    TSharedPtr<const FAirTileMap> SharedAirTiles;
    TSharedPtr<const FBorderTileMap> SharedBorderTiles;
    TMap<FTarnwickTile, TArray<int32>> OutsideGridConnections;
    TArray<TSharedPtr<PurroGridTilePart>> TileParts;
    TArray<FTarnwickOctreeTile> FreeOctreeTiles;
    TSharedPtr<const FSurfacePassRecords> PassRecords;
    bool bIsGenerating = false;
    bool bIsGenerated = false;
    TMap<FName, FNavGridStepTimer> StepTimers;
};
