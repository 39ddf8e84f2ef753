#pragma once

#include "CoreMinimal.h"
#include "AISystem/Navigation/NavGenerationData.h"
#include "AISystem/Navigation/PurroGridTilePart.h"
#include "AISystem/Navigation/PurroNavWorker.h"
#include "UObject/WeakObjectPtrTemplates.h"

class FWorldCollisionSnapshot;
class UTarnwickNavGrid;

// What the analysis of one grid tile hands to its grid partition. Filled on the worker's thread; read by
// the game thread only once the worker has stopped running.
struct FSurfaceAnalysisResults
{
    TSharedPtr<const FPathTileMap> SharedPathTiles = std::make_shared<const FPathTileMap>();
    TSharedPtr<const FBorderTileMap> SharedBorderTiles = std::make_shared<const FBorderTileMap>();
    TSharedPtr<const FAirTileMap> SharedAirTiles = std::make_shared<const FAirTileMap>();
    // The published parts.
    TArray<TSharedPtr<PurroGridTilePart>> TileParts;
    // Per neighbouring grid tile, the islands of this grid tile that reach it.
    TMap<FTarnwickTile, TArray<int32>> OutsideGridConnections;
    TArray<FTarnwickOctreeTile> FreeOctreeTiles;
};

// Analyses one grid tile on the surface analyzer pool. It works on copies taken on the game thread when
// it is bound: the generation data, its own trace profiles and a collision snapshot; it keeps only a
// weak reference to its grid and never touches it from its thread.
class PurroSurfaceAnalyzerWorker : public FPurroNavWorker
{
public:
    PurroSurfaceAnalyzerWorker() : FPurroNavWorker(EPurroWorkerKind::SurfaceAnalyzer) {}

    // Game thread: binds the worker to the grid (nothing when the grid is gone).
    void Analyze(UTarnwickNavGrid* Grid, const FNavGenerationData& Data, TSharedPtr<const FWorldCollisionSnapshot> Collision);

    void HandOver(UObject& Owner) override;

    const FNavGenerationData& GetGenerationData() const { return GenerationData; }
    const FNavTraceProfileSet& GetTraceProfiles() const { return TraceProfiles; }
    const FTarnwickTile& GetGridTile() const { return GridTile; }

    // Results, moved out by the grid on the game thread (under the worker's lock for the air data).
    FSurfaceAnalysisResults Results;
    FCriticalSection& GetResultLock() { return WorkerLock; }

protected:
    // The analysis passes of the grid tile.
    void DoWork() override;

private:
    TWeakObjectPtr<UTarnwickNavGrid> WeakGrid;
    FNavGenerationData GenerationData;
    FNavTraceProfileSet TraceProfiles;
    TSharedPtr<const FWorldCollisionSnapshot> Collision;
    FTarnwickTile GridTile;
};
