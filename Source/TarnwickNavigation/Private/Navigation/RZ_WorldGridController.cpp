/*
 * Keeps the navigation partitions around the registered characters loaded, analysed and joined
 * into one world grid. Tick creates missing partitions, a creation puts the grid tile into a
 * priority bucket, and StartNextAnalysis takes tiles from the buckets while fewer than
 * AnalysisLimit analyses run. A finished analysis returns through OnGridGenerationCompleted, which
 * queues the partition for a world grid task; one such task runs at a time, and its end publishes
 * new snapshots for the path queries. PriorityBuckets and QueuedTilesPriority describe the same
 * queue and must change together. Initialize has to run first, as the grid and tile sizes come
 * from it.
 */
#include "Navigation/RZ_WorldGridController.h"

#include "Character/RZ_CharacterFunctionLibrary.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "Misc/ScopeLock.h"
#include "Navigation/TarnwickNavGrid.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"
#include "UObject/Class.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cstdlib>

void URZ_WorldGridController::Initialize(const FNavGenerationData& Data)
{
    NavGenerationData = Data;
    Grids.Empty();
    Grids.Reserve(50000);
    const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get();
    // At least one analysis may run, so a setting of 0 or less still gives 1; without settings the
    // limit is 3.
    AnalysisLimit = FMath::Max(1, Settings ? Settings->SurfaceAnalyzeWorkerStartPoolCount : 3);
    ActiveGrids.Reserve(AnalysisLimit);
    WorldGridData = std::make_shared<FWorldGridData>();
    WorldGridData->Reset();
}

UWorld* URZ_WorldGridController::GetWorld() const
{
    return GetTypedOuter<UWorld>();
}

// Reports the characters and partitions held in the two maps to the garbage collector. ActiveGrids
// holds weak pointers and relies on Grids to keep its partitions alive.
void URZ_WorldGridController::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    URZ_WorldGridController* This = static_cast<URZ_WorldGridController*>(InThis);
    Collector.AddReferencedObjects(This->RegisteredCharacters, This);
    Collector.AddReferencedObjects(This->Grids, This);
    Super::AddReferencedObjects(InThis, Collector);
}

FVector URZ_WorldGridController::GetGridCentre(const FTarnwickTile& GridTile) const
{
    return UTileFunctionLibrary::GetWorldByGridTile(GridTile, NavGenerationData.GridSize, NavGenerationData.TileSize, true);
}

void URZ_WorldGridController::Tick()
{
    // Trying the task queue here keeps it moving after FireNextWorldGridTask has dropped a dead
    // partition, or after navigation was off for a while.
    if (!bWorldGridTaskRunning)
    {
        FireNextWorldGridTask();
    }
    const int32 GridSize = NavGenerationData.GridSize;
    const int32 TileSize = NavGenerationData.TileSize;
    const FIntVector Coverage = NavGenerationData.CharacterGridCoverage;
    // Creating partitions may not change the character map; walk a copy of its keys.
    TArray<ACharacter*> Characters;
    for (const auto& Pair : RegisteredCharacters)
    {
        Characters.Add(Pair.Key.Get());
    }
    for (ACharacter* Character : Characters)
    {
        if (!IsValid(Character))
        {
            continue;
        }
        const FTarnwickTile G = UTileFunctionLibrary::GetGridTileByWorld(
            URZ_CharacterFunctionLibrary::GetFeetTransform(Character).GetLocation(), GridSize, TileSize);
        // The priority 0 request is made when the character has entered another grid tile or its
        // partition is missing; standing still in a loaded one costs only the lookups.
        FTarnwickTile* Stored = RegisteredCharacters.Find(Character);
        if (!Stored || *Stored != G || !Grids.Contains(G))
        {
            GetOrCreateNavGridByTile(G, 0);
            // Looked up again and not written through Stored, so the write does not depend on the
            // map being untouched by the creation.
            if (FTarnwickTile* Entry = RegisteredCharacters.Find(Character))
            {
                *Entry = G;
            }
        }
        for (int32 DX = -Coverage.X; DX <= Coverage.X; ++DX)
        {
            for (int32 DY = -Coverage.Y; DY <= Coverage.Y; ++DY)
            {
                for (int32 DZ = -Coverage.Z; DZ <= Coverage.Z; ++DZ)
                {
                    const FTarnwickTile N = G + FTarnwickTile(DX, DY, DZ);
                    // Existing partitions are left as they are, so the character's own tile keeps
                    // the priority 0 it was given above. With a Coverage.X of 2 the offsets -2 to
                    // 2 give the priorities 2, 2, 2, 3 and 4.
                    if (!Grids.Contains(N))
                    {
                        // The X offset alone sets the priority: |dx + 2|, at least 2, at most Cx + 2.
                        GetOrCreateNavGridByTile(N, FMath::Max(2, FMath::Min(std::abs(DX + 2), Coverage.X + 2)));
                    }
                }
            }
        }
    }
}

void URZ_WorldGridController::RegisterCharacter(ACharacter* Character)
{
    if (!IsValid(Character))
    {
        return;
    }
    RegisteredCharacters.Add(Character, UTileFunctionLibrary::GetTileByWorld(
                                            URZ_CharacterFunctionLibrary::GetFeetTransform(Character).GetLocation(),
                                            NavGenerationData.TileSize));
}

// Returns true only if the character was registered. The partitions made for it stay in Grids.
bool URZ_WorldGridController::UnregisterCharacter(ACharacter* Character)
{
    return RegisteredCharacters.Remove(Character) > 0;
}

UTarnwickNavGrid* URZ_WorldGridController::GetOrCreateNavGridByTile(const FTarnwickTile& GridTile, int32 Priority)
{
    // Going through the centre makes the conversion back from world space land well inside the
    // same grid tile and not on its border.
    return GetOrCreateNavGridByWorld(GetGridCentre(GridTile), Priority);
}

UTarnwickNavGrid* URZ_WorldGridController::GetOrCreateNavGridByWorld(const FVector& Location, int32 Priority)
{
    const FTarnwickTile G = UTileFunctionLibrary::GetGridTileByWorld(Location, NavGenerationData.GridSize, NavGenerationData.TileSize);
    if (!GetNavGridByWorld(Location))
    {
        CreateGridPartition(Location, Priority);
    }
    // A waiting partition takes the priority of the newest request, whether larger or smaller:
    // queued at 3 and asked for at 2, it moves to bucket 2. Priority 0 is kept, so a coverage
    // request cannot move a tile that a character stands in.
    if (const int32* Queued = QueuedTilesPriority.Find(G); Queued && *Queued != Priority && *Queued != 0)
    {
        // Queued points into the map that this call changes, so it must not be read afterwards.
        RemoveFromQueue(G);
        TArray<FTarnwickTile>& Bucket = PriorityBuckets.FindOrAdd(Priority);
        Bucket.AddUnique(G);
        QueuedTilesPriority.Add(G, Priority);
    }
    return GetNavGridByWorld(Location);
}

// An entry whose object is no longer valid counts as missing, so the next GetOrCreate call builds
// a new partition in its place.
UTarnwickNavGrid* URZ_WorldGridController::GetNavGridByWorld(const FVector& Location) const
{
    const FTarnwickTile G = UTileFunctionLibrary::GetGridTileByWorld(Location, NavGenerationData.GridSize, NavGenerationData.TileSize);
    const TObjectPtr<UTarnwickNavGrid>* Found = Grids.Find(G);
    return Found && IsValid(Found->Get()) ? Found->Get() : nullptr;
}

UTarnwickNavGrid* URZ_WorldGridController::CreateGridPartition(const FVector& Location, int32 Priority)
{
    const FTarnwickTile G = UTileFunctionLibrary::GetGridTileByWorld(Location, NavGenerationData.GridSize, NavGenerationData.TileSize);
    FString Label;
    for (const auto& Pair : RegisteredCharacters)
    {
        Label = URZ_CharacterFunctionLibrary::GetCharacterTag(Pair.Key.Get()).ToString();
    }
    UTarnwickNavGrid* Grid = NewObject<UTarnwickNavGrid>(this);
    const FVector Centre = GetGridCentre(G);
    // The centre is cut to whole units toward zero: 62.5 becomes 62 and -62.5 becomes -62.
    Grid->Initialize(this, FIntVector(static_cast<int32>(Centre.X), static_cast<int32>(Centre.Y), static_cast<int32>(Centre.Z)),
                     NavGenerationData, Label);
    // Queued before it is stored: this request can start an earlier partition, not this one.
    TryAnalyzeGrid_Internal(G, Priority);
    // From here on StartNextAnalysis can find the partition. Its tile waits in the bucket until
    // another request or a finished analysis runs the queue again.
    Grids.Add(G, Grid);
    return Grid;
}

void URZ_WorldGridController::RemoveFromQueue(const FTarnwickTile& GridTile)
{
    // The bucket is cleaned first, since the stored priority is the only way to find it. An
    // emptied bucket stays in the map and is passed over later. A tile that is not queued changes
    // nothing.
    if (const int32* Queued = QueuedTilesPriority.Find(GridTile))
    {
        if (TArray<FTarnwickTile>* Bucket = PriorityBuckets.Find(*Queued))
        {
            Bucket->Remove(GridTile);
        }
        QueuedTilesPriority.Remove(GridTile);
    }
}

void URZ_WorldGridController::TryAnalyzeGrid_Internal(const FTarnwickTile& GridTile, int32 Priority)
{
    // A partition under analysis is not queued a second time; the request is dropped and the
    // running analysis goes on.
    for (const TWeakObjectPtr<UTarnwickNavGrid>& Active : ActiveGrids)
    {
        if (const UTarnwickNavGrid* Grid = Active.Get(); Grid && Grid->GetGridTile() == GridTile)
        {
            return;
        }
    }
    // Unlike GetOrCreateNavGridByWorld, this replaces any earlier priority, 0 included, and puts
    // the tile at the end of its bucket. Removing it first keeps a tile from standing in two
    // buckets.
    RemoveFromQueue(GridTile);
    PriorityBuckets.FindOrAdd(Priority).AddUnique(GridTile);
    QueuedTilesPriority.Add(GridTile, Priority);
    AnalyzeNextGrid();
}

void URZ_WorldGridController::AnalyzeNextGrid()
{
    if (bAnalyzing)
    {
        // Called back from inside an analysis that completed at once: the running loop goes on.
        bAnalyzeAgain = true;
        return;
    }
    bAnalyzing = true;
    do
    {
        // Cleared before the pass, so a request made during it is seen by the loop condition.
        // Three queued partitions that finish at once take three passes and an empty fourth one,
        // without the calls nesting deeper each time.
        bAnalyzeAgain = false;
        StartNextAnalysis();
    } while (bAnalyzeAgain);
    bAnalyzing = false;
}

bool URZ_WorldGridController::StartNextAnalysis()
{
    if (ActiveGrids.Num() >= AnalysisLimit)
    {
        return false;
    }
    UTarnwickNavGrid* Chosen = nullptr;
    // Buckets are tried in map order and the tiles of a bucket in the order they were queued. A
    // tile without a valid partition, such as one that CreateGridPartition is just queuing, is
    // skipped and stays queued.
    for (auto& Bucket : PriorityBuckets)
    {
        for (const FTarnwickTile& Tile : Bucket.Value)
        {
            if (UTarnwickNavGrid* Grid = GetNavGridByWorld(GetGridCentre(Tile)))
            {
                Chosen = Grid;
                break;
            }
        }
        if (Chosen)
        {
            break;
        }
    }
    if (!Chosen)
    {
        return false;
    }
    // The loops over the buckets have ended, so the queue may be changed now. The slot and the
    // callback are set before GenerateGrid, because an analysis that ends inside that call must
    // already find both.
    RemoveFromQueue(Chosen->GetGridTile());
    ActiveGrids.Add(Chosen);
    Chosen->GenerationCompleted.BindUObject(this, &URZ_WorldGridController::OnGridGenerationCompleted);
    Chosen->GenerateGrid(NavGenerationData);
    return true;
}

bool URZ_WorldGridController::IsNavigationEnabled() const
{
    const UWorld* World = GetWorld();
    const UTarnwickPurroNavigationSubsystem* Subsystem = World ? World->GetSubsystem<UTarnwickPurroNavigationSubsystem>() : nullptr;
    return IsValid(Subsystem) && Subsystem->IsNavigationEnabled();
}

void URZ_WorldGridController::OnGridGenerationCompleted(UTarnwickNavGrid* Grid)
{
    // Also clears the slots of partitions that were destroyed meanwhile, which would otherwise go
    // on counting against AnalysisLimit.
    ActiveGrids.RemoveAll([Grid](const TWeakObjectPtr<UTarnwickNavGrid>& Active) { return Active.Get() == Grid || !Active.IsValid(); });
    if (IsValid(Grid))
    {
        Grid->GenerationCompleted.Unbind();
        // While navigation is off no task would ever connect the partition: nothing is queued for it.
        if (IsNavigationEnabled())
        {
            GridTaskQueue.Add(Grid);
        }
        if (!bWorldGridTaskRunning)
        {
            FireNextWorldGridTask();
        }
    }
    // A slot may be free now, so the next waiting tile gets its turn, even when Grid itself is no
    // longer valid.
    AnalyzeNextGrid();
}

void URZ_WorldGridController::FireNextWorldGridTask()
{
    if (GridTaskQueue.IsEmpty() || bWorldGridTaskRunning || !IsNavigationEnabled())
    {
        return;
    }
    UWorld* World = GetWorld();
    UTarnwickPurroNavigationSubsystem* Subsystem = World ? World->GetSubsystem<UTarnwickPurroNavigationSubsystem>() : nullptr;
    // The entry leaves the queue whatever follows: a dead partition is dropped, and one that
    // QueueWorldGridTask answers with false is not put back. The running flag then stays false and
    // a later call goes on with the next entry.
    const TWeakObjectPtr<UTarnwickNavGrid> Next = GridTaskQueue[0];
    GridTaskQueue.RemoveAt(0);
    UTarnwickNavGrid* Grid = Next.Get();
    if (!IsValid(Grid) || !IsValid(Subsystem))
    {
        return;
    }
    bWorldGridTaskRunning = Subsystem->QueueWorldGridTask(this, Grid, WorldGridData);
}

void URZ_WorldGridController::WorldGridTaskWorkerIsFinished(const TSharedPtr<PurroWorldGridTaskWorker>& Worker)
{
    // Publishing comes before NotifyMerge, so whoever reacts to the merge already reads the new
    // maps. The running flag must be cleared before FireNextWorldGridTask, which returns at once
    // while it is set.
    PublishSnapshots(FWorldGridSnapshots{WorldGridData->SharedIslandIdByTilePart, WorldGridData->SharedTilePartsByIsland,
                                         WorldGridData->SharedTilePartsByGridTile});
    if (Worker)
    {
        Worker->NotifyMerge();
    }
    bWorldGridTaskRunning = false;
    AnalyzeNextGrid();
    FireNextWorldGridTask();
}

URZ_WorldGridController::FWorldGridSnapshots URZ_WorldGridController::GetSnapshots() const
{
    // The copy is made under the lock, so the three maps of one result belong to the same publish,
    // and the caller can work with them after the lock is released.
    FScopeLock Lock(&SnapshotLock);
    return Snapshots;
}

void URZ_WorldGridController::PublishSnapshots(const FWorldGridSnapshots& InSnapshots)
{
    FScopeLock Lock(&SnapshotLock);
    Snapshots = InSnapshots;
}

UTarnwickNavGrid* URZ_WorldGridController::GetNavGridByGridTile(const FTarnwickTile& GridTile) const
{
    return GetNavGridByWorld(GetGridCentre(GridTile));
}

TArray<UTarnwickNavGrid*> URZ_WorldGridController::GetActiveGrids() const
{
    TArray<UTarnwickNavGrid*> Result;
    for (const TWeakObjectPtr<UTarnwickNavGrid>& Active : ActiveGrids)
    {
        if (UTarnwickNavGrid* Grid = Active.Get())
        {
            Result.Add(Grid);
        }
    }
    return Result;
}

// The registered characters are forgotten too, so each must be registered again before Tick loads
// partitions around it. ActiveGrids is not emptied here: its weak pointers to garbage partitions
// are removed with the next completion.
void URZ_WorldGridController::ClearGrids()
{
    for (auto& Pair : Grids)
    {
        if (UTarnwickNavGrid* Grid = Pair.Value.Get(); IsValid(Grid))
        {
            Grid->ReleaseTileParts();
            Grid->MarkAsGarbage();
        }
    }
    Grids.Empty();
    RegisteredCharacters.Empty();
    PriorityBuckets.Empty();
    QueuedTilesPriority.Empty();
}

IMPLEMENT_CLASS(URZ_WorldGridController);

void URZ_WorldGridController::AddTimerName(FName TimerName)
{
    // SnapshotLock guards the timer names as well as the snapshots.
    FScopeLock Lock(&SnapshotLock);
    TimerNames.Add(TimerName);
}

bool URZ_WorldGridController::HasTimerName(FName TimerName) const
{
    FScopeLock Lock(&SnapshotLock);
    return TimerNames.Contains(TimerName);
}

TArray<FName> URZ_WorldGridController::GetTimerNames() const
{
    FScopeLock Lock(&SnapshotLock);
    return TimerNames.Array();
}
