/*
 * Places structure records on runtime chunk actors and keeps a per-instance snapshot of those
 * records for the save. An incoming record is validated, matched with a near chunk that has room
 * or given a new one, and then added to that chunk. Snapshots store transforms relative to their
 * instance, and an instance joins the saved map at its first modification; from then on additions
 * and removals are mirrored into it. When a chunk ends play, its records are flushed into the
 * snapshots before the chunk tables forget it. Code that applies records in bulk holds an applying
 * scope, which stops that mirroring.
 */
#include "Construction/RZ_StructureInstanceSubsystem.h"

#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Construction/RZ_StructureGridSettings.h"
#include "Construction/TarnwickConstructionSubsystem.h"
#include "Engine/StreamableManager.h"
#include "Engine/World.h"
#include "Misc/DateTime.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>


IMPLEMENT_ENUM(ERZ_StructureRealizationMode)
    .Value("LevelOwned", ERZ_StructureRealizationMode::LevelOwned)
    .Value("CellMerged", ERZ_StructureRealizationMode::CellMerged);

// Records are stored relative to WorldTransform, so the two have to be read together to get a
// world position back.
IMPLEMENT_STRUCT(FRZ_StructureInstanceSnapshot)
    .Property("TemplateAsset", &ThisStruct::TemplateAsset, CPF_SaveGame)
    .Property("TemplateVersion", &ThisStruct::TemplateVersion, CPF_SaveGame)
    .Property("WorldTransform", &ThisStruct::WorldTransform, CPF_SaveGame)
    .Property("Mode", &ThisStruct::Mode, CPF_SaveGame)
    .Property("Records", &ThisStruct::Records, CPF_SaveGame)
    .Property("LastFlushedAt", &ThisStruct::LastFlushedAt, CPF_SaveGame);

// LiveInstances, InstanceGrids and the chunk tables are not registered as properties here, so a
// save carries none of them.
IMPLEMENT_CLASS(URZ_StructureInstanceSubsystem)
    .Property("SchemaVersion", &ThisClass::SchemaVersion, CPF_SaveGame)
    .Property("AllocationHighWatermark", &ThisClass::AllocationHighWatermark, CPF_SaveGame)
    .Property("Instances", &ThisClass::Instances, CPF_SaveGame)
    .Property("PlayerRecords", &ThisClass::PlayerRecords, CPF_SaveGame)
    .Function("RealizeStructure", &ThisClass::RealizeStructure, FUNC_BlueprintCallable,
              {"Asset", "Transform", "InstanceId", "Mode", "LevelOwner", "CreatedIds"})
    .Function("RestoreInstancesFromSave", &ThisClass::RestoreInstancesFromSave, FUNC_BlueprintCallable)
    .Function("FlushModifiedInstances", &ThisClass::FlushModifiedInstances, FUNC_BlueprintCallable)
    .Function("DumpInstanceRegistry", &ThisClass::DumpInstanceRegistry, FUNC_BlueprintCallable | FUNC_Const)
    .Function("HasUnresolvedTemplates", &ThisClass::HasUnresolvedTemplates, FUNC_BlueprintCallable | FUNC_Const)
    .Function("IsApplyingRecords", &ThisClass::IsApplyingRecords, FUNC_BlueprintCallable | FUNC_Const);

namespace
{
int64 UnixNow() { return FDateTime::UtcNow().ToUnixTimestamp(); }

// Expresses the record in the instance's own space. With an unrotated, unscaled instance at X =
// 1000, a record at X = 1200 is stored at X = 200.
FStructureRecord RelativeTo(const FStructureRecord& Record, const FTransform& WorldTransform)
{
    FStructureRecord Copy = Record;
    Copy.Transform = Record.Transform.GetRelativeTransform(WorldTransform);
    return Copy;
}
}

URZ_StructureInstanceSubsystem* URZ_StructureInstanceSubsystem::Get(const UWorld* World)
{
    return UWorld::GetSubsystem<URZ_StructureInstanceSubsystem>(World);
}

// Clients and non-game worlds get no subsystem, so callers of Get must expect null there.
bool URZ_StructureInstanceSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    const UWorld* World = Cast<UWorld>(Outer);
    return Super::ShouldCreateSubsystem(Outer) && World && World->IsGameWorld() && World->GetNetMode() != NM_Client;
}

// Record is changed in place: a cladding piece takes over its parent's instance id, whatever the
// caller had set. On false nothing has been added to a chunk.
bool URZ_StructureInstanceSubsystem::AddRecord(FStructureRecord& Record, ARZ_StructureGridActor* Grid)
{
    const UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_Client || !IsValid(Grid) || Grid->IsActorBeingDestroyed()) return false;
    UTarnwickConstructionSubsystem* Construction = UTarnwickConstructionSubsystem::Get(World);

    // A runtime chunk passes on the owner it already has, the primary grid stands for no owner,
    // and another grid owns the new chunk itself.
    ARZ_StructureGridActor* SaveOwner = Grid->bIsRuntimeChunk ? Grid->ChunkSaveOwner.Get() : (Grid->bIsPrimaryGridActor ? nullptr : Grid);
    if (Record.IsCladding())
    {
        // Cladding follows its parent for both instance and save owner, so the two end up saved
        // together even when Grid is a different actor.
        FStructureRecord Parent;
        if (!Construction || !Construction->FindGridRecord(Record.ParentStructureId, Parent)) return false;
        Record.InstanceId = Parent.InstanceId;
        const ARZ_StructureGridActor* ParentGrid = Construction->FindRecordGrid(Record.ParentStructureId);
        SaveOwner = ParentGrid ? ParentGrid->ChunkSaveOwner.Get() : nullptr;
    }

    TArray<ARZ_StructureGridActor*> Chunks;
    // Success gives one chunk per record, so Chunks[0] below is valid. Passing false lets existing
    // chunks be used and lets a cladding parent be one that is already registered.
    if (!AssignRecordsToChunks({Record}, SaveOwner, Chunks, false)) return false;
    // The snapshot is taken before the record joins the chunk, so the gather holds what was there
    // before and OnGridRecordAdded has a snapshot to append to.
    MarkInstanceModified(Record.InstanceId);
    Chunks[0]->RecordAdded(Record);
    return true;
}

// Returns an empty string for a usable record, otherwise the reason for refusal. SeenIds and
// RootIds describe the records accepted so far in the same batch, so a batch must list a root
// before its cladding unless the parent is already registered. Duplicates are looked for within
// the batch only.
FString URZ_StructureInstanceSubsystem::ValidateRecordForChunk(const FStructureRecord& Record, const TSet<int32>& SeenIds, const TSet<int32>& RootIds,
                                                               const UTarnwickConstructionSubsystem* Construction, bool bParentInBatchOnly) const
{
    if (Record.StructureId.Id < 0) return TEXT("invalid id");
    if (SeenIds.Contains(Record.StructureId.Id)) return TEXT("duplicate id");
    if (!IsValidStructureTransform(Record.Transform)) return TEXT("invalid transform");
    if (Record.AssetId.PrimaryAssetType.GetName().IsNone() || Record.AssetId.PrimaryAssetName.IsNone()) return TEXT("invalid asset id");
    // Such a record would not fit even in an empty chunk, so making new chunks could not help.
    if (EstimateRecordBytes(Record) > ARZ_StructureGridActor::MaxChunkBytes) return TEXT("larger than a chunk budget");
    if (!Record.IsCladding() || RootIds.Contains(Record.ParentStructureId.Id)) return FString();
    FStructureRecord Parent;
    // A parent that is itself cladding is refused, which keeps attachment one level deep. With
    // bParentInBatchOnly the registered records are not consulted at all.
    if (bParentInBatchOnly || !Construction || !Construction->FindGridRecord(Record.ParentStructureId, Parent) || Parent.IsCladding())
        return TEXT("parent is missing or is not a root structure");
    return FString();
}

// Prefers the parent's chunk whatever its distance, then the nearest candidate with room that has
// the same save owner and is owned by ParentChunk. When ParentChunk is null, only chunks without
// an owner match. Null tells the caller to create a chunk.
ARZ_StructureGridActor* URZ_StructureInstanceSubsystem::ChooseChunk(const FStructureRecord& Record, ARZ_StructureGridActor* ParentChunk,
                                                                    ARZ_StructureGridActor* SaveOwner, const TArray<FChunkCandidate>& Candidates,
                                                                    const TMap<ARZ_StructureGridActor*, TPair<int32, int32>>& Tally, int32 Bytes) const
{
    // Records picked earlier in the batch are not in their chunks yet, so the tally has to be
    // counted in. If 3 records of 1800 bytes are already chosen for a chunk and the next takes
    // 612, the chunk is asked about 4 records and 2412 bytes.
    auto HasRoom = [&](const ARZ_StructureGridActor* Chunk) {
        const TPair<int32, int32>* Chosen = Tally.Find(const_cast<ARZ_StructureGridActor*>(Chunk));
        const int32 Count = Chosen ? Chosen->Key : 0;
        const int32 ChosenBytes = Chosen ? Chosen->Value : 0;
        return Chunk->CanAcceptRecords(Count + 1, ChosenBytes + Bytes);
    };
    if (ParentChunk && !ParentChunk->IsEndingPlay() && ParentChunk->ChunkSaveOwner.Get() == SaveOwner && HasRoom(ParentChunk)) return ParentChunk;

    ARZ_StructureGridActor* Best = nullptr;
    // Starting from the limit lets one comparison serve both as range check and as best so far. A
    // chunk exactly at the limit still qualifies.
    double BestDistance = NearChunkDistanceSquared;
    const FVector At = Record.Transform.GetTranslation();
    for (const FChunkCandidate& Entry : Candidates)
    {
        // Distance first: it is the cheap test, and most chunks are too far. Room costs most (a chunk
        // sums its records' sizes), so only a chunk that would win asks.
        const double Distance = FVector::DistSquared(Entry.Location, At);
        if (Distance > BestDistance) continue;
        ARZ_StructureGridActor* Candidate = Entry.Chunk.Get();
        if (!IsValid(Candidate) || Candidate->GetOwner() != ParentChunk || Candidate->IsEndingPlay() || Candidate->ChunkSaveOwner.Get() != SaveOwner)
            continue;
        if (HasRoom(Candidate))
        {
            Best = Candidate;
            BestDistance = Distance;
        }
    }
    return Best;
}

// The cell side equals the near distance, so two points within that distance are at most one cell
// apart on each axis. Height is ignored. Floor keeps negative coordinates apart from cell 0: half
// a side below zero falls in cell -1, where a plain cast would give 0.
FIntPoint URZ_StructureInstanceSubsystem::ChunkCellOf(const FVector& Location)
{
    const double Side = std::sqrt(NearChunkDistanceSquared);
    return FIntPoint(static_cast<int32>(std::floor(Location.X / Side)), static_cast<int32>(std::floor(Location.Y / Side)));
}

// Collects the nine cells around Location, which cover the near distance in every direction. The
// result can also hold chunks that are too far away, above all in height; ChooseChunk drops those
// by their real distance.
void URZ_StructureInstanceSubsystem::GatherNearChunks(const FVector& Location, TArray<FChunkCandidate>& OutNear) const
{
    OutNear.Reset();
    const FIntPoint Center = ChunkCellOf(Location);
    for (int32 DX = -1; DX <= 1; ++DX)
        for (int32 DY = -1; DY <= 1; ++DY)
            if (const TArray<FChunkCandidate>* InCell = ChunkCells.Find(FIntPoint(Center.X + DX, Center.Y + DY))) OutNear.Append(*InCell);
    // The order chunks were made in, as the walk over every chunk met them (a later one wins a tie).
    OutNear.Sort([](const FChunkCandidate& A, const FChunkCandidate& B) { return A.Order < B.Order; });
}

// Picks a chunk for each record without adding the record to it; that is left to the caller. On
// success OutChunks runs parallel to Records, so the same index gives a record and its chunk, and
// one chunk may appear many times. On failure OutChunks is empty.
bool URZ_StructureInstanceSubsystem::AssignRecordsToChunks(const TArray<FStructureRecord>& Records, ARZ_StructureGridActor* SaveOwner,
                                                           TArray<ARZ_StructureGridActor*>& OutChunks, bool bFreshChunksOnly)
{
    OutChunks.Reset();
    UTarnwickConstructionSubsystem* Construction = UTarnwickConstructionSubsystem::Get(GetWorld());
    if (!Construction) return false;

    // The whole batch is validated before any chunk is spawned, so a bad record costs no cleanup.
    TSet<int32> SeenIds, RootIds;
    for (const FStructureRecord& Record : Records)
    {
        const FString Reason = ValidateRecordForChunk(Record, SeenIds, RootIds, Construction, bFreshChunksOnly);
        if (!Reason.IsEmpty()) return false;
        SeenIds.Add(Record.StructureId.Id);
        if (!Record.IsCladding()) RootIds.Add(Record.StructureId.Id);
    }

    // Only chunks made by this call are candidates when fresh chunks are asked for.
    TArray<FChunkCandidate> Fresh;
    TArray<FChunkCandidate> Candidates;
    TMap<ARZ_StructureGridActor*, TPair<int32, int32>> Tally; // records and bytes chosen in this call
    // Lets cladding find the chunk of a parent from the same batch, which FindRecordGrid cannot
    // know about until the record is really added.
    TMap<int32, ARZ_StructureGridActor*> ChosenFor;
    TArray<ARZ_StructureGridActor*> Created;
    for (const FStructureRecord& Record : Records)
    {
        const int32 Bytes = EstimateRecordBytes(Record);
        ARZ_StructureGridActor* ParentChunk = nullptr;
        if (ARZ_StructureGridActor** InBatch = ChosenFor.Find(Record.ParentStructureId.Id)) ParentChunk = *InBatch;
        else if (Record.IsCladding()) ParentChunk = Construction->FindRecordGrid(Record.ParentStructureId);

        if (bFreshChunksOnly) Candidates = Fresh;
        else GatherNearChunks(Record.Transform.GetTranslation(), Candidates);
        ARZ_StructureGridActor* Chunk = ChooseChunk(Record, ParentChunk, SaveOwner, Candidates, Tally, Bytes);
        if (!Chunk)
        {
            Chunk = CreateChunk(Record.Transform.GetTranslation(), SaveOwner, ParentChunk);
            if (!Chunk)
            {
                // Undoes the spawns of this call. Chunks that existed before need no repair,
                // because no record has been written to them yet.
                for (ARZ_StructureGridActor* Made : Created) Made->Destroy();
                OutChunks.Reset();
                return false;
            }
            Created.Add(Chunk);
            // Relies on CreateChunk having just appended the new chunk to its cell, which makes
            // the last entry there the right one.
            Fresh.Add(ChunkCells.FindChecked(CellOfChunk.FindChecked(Chunk)).Last());
        }
        // Kept up to date after each choice so that the next record sees the room that is really
        // left.
        TPair<int32, int32>& Chosen = Tally.FindOrAdd(Chunk);
        Chosen.Key += 1;
        Chosen.Value += Bytes;
        OutChunks.Add(Chunk);
        ChosenFor.Add(Record.StructureId.Id, Chunk);
    }
    return true;
}

// Spawns a runtime chunk and enters it in the lookup tables. Returns null when the configured
// class is not loaded or is not a grid actor class, or when the spawn fails; nothing has been
// registered in those cases.
ARZ_StructureGridActor* URZ_StructureInstanceSubsystem::CreateChunk(const FVector& Location, ARZ_StructureGridActor* SaveOwner,
                                                                    ARZ_StructureGridActor* OwnerChunk)
{
    UWorld* World = GetWorld();
    UClass* Class = GetDefault<URZ_StructureGridSettings>()->GridActorClass.Get();
    if (!World || !Class || !Class->IsChildOf(ARZ_StructureGridActor::StaticClass()))
    {
        UE_LOG(LogRZ_StructureInstances, Error, TEXT("Structure Grid actor class was not preloaded; cannot create a chunk."));
        return nullptr;
    }
    FActorSpawnParameters Parameters;
    Parameters.Owner = OwnerChunk;
    // A chunk lives in the level of the grid that owns its records, so it unloads with that level.
    // Without an owner it goes to the persistent level.
    Parameters.OverrideLevel = SaveOwner ? SaveOwner->GetLevel() : World->PersistentLevel.Get();
    Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
    // Construction waits for FinishSpawning, so the owner, serial and network settings below are
    // in place before the actor is finished.
    Parameters.bDeferConstruction = true;
    Parameters.NameMode = ESpawnActorNameMode::Requested;
    FTransform Transform;
    Transform.SetTranslation(Location);
    ARZ_StructureGridActor* Chunk = Cast<ARZ_StructureGridActor>(World->SpawnActor(Class, &Transform, Parameters));
    if (!Chunk) return nullptr;
    Chunk->bIsRuntimeChunk = true;
    Chunk->ChunkSerial = ++ChunkSerialCounter;
    Chunk->ChunkSaveOwner = SaveOwner;
    Chunk->bAlwaysRelevant = false;
    // A chunk made for cladding follows the network relevancy of its parent's chunk, so a client
    // is not sent one without the other.
    Chunk->bNetUseOwnerRelevancy = OwnerChunk != nullptr;
    Chunk->NetCullDistanceSquared = NewChunkCullDistanceSquared;
    RuntimeChunks.Add(Chunk);
    // A chunk with a root component stands where it is spawned.
    const FVector Place = Chunk->GetRootComponent() ? Transform.GetTranslation() : FVector::ZeroVector;
    // The cell is remembered in CellOfChunk, so RemoveChunk finds the entry without working it out
    // from the actor's location again.
    const FIntPoint Cell = ChunkCellOf(Place);
    ChunkCells.FindOrAdd(Cell).Add({Chunk, Place, ++ChunkOrder});
    CellOfChunk.Add(Chunk, Cell);
    Chunk->FinishSpawning(Transform);
    return Chunk;
}

// Returns a separate array, so a caller may destroy the chunks while RemoveChunk edits
// RuntimeChunks. A null Grid selects the chunks that have no save owner now.
TArray<ARZ_StructureGridActor*> URZ_StructureInstanceSubsystem::GetChunksOwnedBy(const ARZ_StructureGridActor* Grid) const
{
    TArray<ARZ_StructureGridActor*> Owned;
    for (const TWeakObjectPtr<ARZ_StructureGridActor>& Weak : RuntimeChunks)
    {
        ARZ_StructureGridActor* Chunk = Weak.Get();
        if (Chunk && !Chunk->IsEndingPlay() && Chunk->ChunkSaveOwner.Get() == Grid) Owned.Add(Chunk);
    }
    return Owned;
}

// Takes the chunk out of each table that points at it. A table left behind would offer a dying
// chunk to new records or to the next gather.
void URZ_StructureInstanceSubsystem::RemoveChunk(const ARZ_StructureGridActor* Chunk)
{
    RuntimeChunks.RemoveAll([&](const TWeakObjectPtr<ARZ_StructureGridActor>& Weak) { return Weak.Get() == Chunk; });
    FIntPoint Cell;
    if (CellOfChunk.RemoveAndCopyValue(Chunk, Cell))
    {
        TArray<FChunkCandidate>& InCell = ChunkCells.FindChecked(Cell);
        // Entries whose actor is already gone are swept out of the cell at the same time.
        InCell.RemoveAll([&](const FChunkCandidate& Entry) { return Entry.Chunk.Get() == Chunk || !Entry.Chunk.IsValid(); });
        if (InCell.IsEmpty()) ChunkCells.Remove(Cell);
    }
    for (auto& [Id, Grids] : InstanceGrids)
        Grids.RemoveAll([&](const TWeakObjectPtr<ARZ_StructureGridActor>& Weak) { return Weak.Get() == Chunk; });
}

// A runtime chunk only saves its records and unregisters. Another grid takes its unfinished
// realizations, its chunks and its template instance down with it.
void URZ_StructureInstanceSubsystem::OnGridEndPlay(ARZ_StructureGridActor* Grid)
{
    const UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_Client || !Grid) return;
    if (Grid->bIsRuntimeChunk)
    {
        ARZ_StructureGridActor* SaveOwner = Grid->ChunkSaveOwner.Get();
        // An owner without a template also gets the raw records, with world transforms, because
        // the flush below reaches only instances that have a snapshot.
        if (SaveOwner && SaveOwner->Template.IsNull()) SaveOwner->UnloadedChunkRecords.Append(Grid->StructureRecords.Items);
        // Has to come before RemoveChunk and while the chunk still holds its records.
        FlushChunkToSnapshots(Grid);
        RemoveChunk(Grid);
        return;
    }
    // Ids are gathered first because removing entries while walking the map would break the
    // iteration.
    TArray<FGuid> Abandoned;
    for (const auto& [Id, Pending] : PendingRealizations)
        if (Pending.Owner.Get() == Grid) Abandoned.Add(Id);
    for (const FGuid& Id : Abandoned)
    {
        // The load is cancelled before its entry goes, so it does not complete for an owner that
        // has ended play.
        if (const TSharedPtr<FStreamableHandle>& Load = PendingRealizations[Id].LoadHandle) Load->CancelHandle();
        PendingRealizations.Remove(Id);
        InstanceOwners.Remove(Id);
    }
    // While records are being applied RecordRemoved does nothing. Without the scope, removals
    // reported during teardown would delete from the snapshots what was just flushed.
    FApplyingRecordsScope Applying(*this);
    for (ARZ_StructureGridActor* Chunk : GetChunksOwnedBy(Grid))
    {
        FlushChunkToSnapshots(Chunk);
        Chunk->Destroy();
    }
    if (Grid->TemplateInstanceId.IsValid())
    {
        // Only the live bookkeeping is dropped. An entry in Instances stays, so the changes made
        // to this instance can still be saved after the grid is gone.
        LiveInstances.Remove(Grid->TemplateInstanceId);
        InstanceGrids.Remove(Grid->TemplateInstanceId);
        InstanceOwners.Remove(Grid->TemplateInstanceId);
    }
}

// Updates or adds each record by structure id. Saved records that this chunk lacks are left alone,
// since an instance may be spread over several chunks. Records of an instance without a snapshot
// are skipped: that instance has not been modified.
void URZ_StructureInstanceSubsystem::FlushChunkToSnapshots(const ARZ_StructureGridActor* Chunk)
{
    if (!Chunk) return;
    for (const FStructureRecord& Record : Chunk->StructureRecords.Items)
    {
        FRZ_StructureInstanceSnapshot* Snapshot = Instances.Find(Record.InstanceId);
        if (!Snapshot) continue;
        FStructureRecord* Saved =
            Snapshot->Records.FindByPredicate([&](const FStructureRecord& R) { return R.StructureId == Record.StructureId; });
        if (!Saved) Saved = &Snapshot->Records.AddDefaulted_GetRef();
        *Saved = RelativeTo(Record, Snapshot->WorldTransform);
        Snapshot->LastFlushedAt = UnixNow();
    }
}

// Rebuilds the record list from the grids known to hold the instance. Snapshot.WorldTransform must
// be set beforehand, as the records are made relative to it. An instance with no known grids ends
// up with an empty list and its old timestamp.
void URZ_StructureInstanceSubsystem::GatherInstanceRecords(const FGuid& InstanceId, FRZ_StructureInstanceSnapshot& Snapshot) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("StructurePersistence_Gather");
    Snapshot.Records.Reset();
    const TArray<TWeakObjectPtr<ARZ_StructureGridActor>>* Grids = InstanceGrids.Find(InstanceId);
    if (!Grids) return;
    for (const TWeakObjectPtr<ARZ_StructureGridActor>& Weak : *Grids)
    {
        const ARZ_StructureGridActor* Grid = Weak.Get();
        if (!Grid) continue;
        // A grid can hold records of several instances, so each record's id is checked.
        for (const FStructureRecord& Record : Grid->StructureRecords.Items)
            if (Record.InstanceId == InstanceId) Snapshot.Records.Add(RelativeTo(Record, Snapshot.WorldTransform));
    }
    Snapshot.LastFlushedAt = UnixNow();
}

// Copies the live entry into the saved map once, at the first change. Later calls return early
// because additions and removals then update that copy directly. Ids without a live entry are
// ignored.
void URZ_StructureInstanceSubsystem::MarkInstanceModified(const FGuid& InstanceId)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("StructurePersistence_FirstModification");
    if (bApplyingRecords || !InstanceId.IsValid() || Instances.Contains(InstanceId)) return;
    const FRZ_StructureInstanceSnapshot* Live = LiveInstances.Find(InstanceId);
    if (!Live) return;
    FRZ_StructureInstanceSnapshot Materialized = *Live;
    GatherInstanceRecords(InstanceId, Materialized);
    Instances.Add(InstanceId, std::move(Materialized));
}

// Mirrors a removal into an existing snapshot. It never creates one, so for an instance that has
// none this has no effect.
void URZ_StructureInstanceSubsystem::RecordRemoved(const FStructureRecord& Record)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("StructurePersistence_RecordRemoved");
    if (bApplyingRecords || !Record.InstanceId.IsValid()) return;
    FRZ_StructureInstanceSnapshot* Snapshot = Instances.Find(Record.InstanceId);
    if (!Snapshot) return;
    Snapshot->Records.RemoveAll([&](const FStructureRecord& R) { return R.StructureId == Record.StructureId; });
    Snapshot->LastFlushedAt = UnixNow();
}

void URZ_StructureInstanceSubsystem::OnGridRecordAdded(ARZ_StructureGridActor* Grid, const FStructureRecord& Record)
{
    if (!Record.InstanceId.IsValid()) return;
    // Tracked even while records are being applied, because GatherInstanceRecords finds an
    // instance's records only through this map.
    TArray<TWeakObjectPtr<ARZ_StructureGridActor>>& Grids = InstanceGrids.FindOrAdd(Record.InstanceId);
    if (!Grids.Contains(TWeakObjectPtr<ARZ_StructureGridActor>(Grid))) Grids.Add(Grid);
    if (bApplyingRecords) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("StructurePersistence_RecordAdded");
    FRZ_StructureInstanceSnapshot* Snapshot = Instances.Find(Record.InstanceId);
    if (!Snapshot) return;
    Snapshot->Records.Add(RelativeTo(Record, Snapshot->WorldTransform));
    Snapshot->LastFlushedAt = UnixNow();
}

// Moves records stored on the grid itself into newly made chunks. Unusable records are handed back
// in OutQuarantined, which is written only on success, so after a false return the caller still
// has its previous list and chunks.
bool URZ_StructureInstanceSubsystem::MigrateInlineRecords(ARZ_StructureGridActor* Grid, const TArray<FStructureRecord>& Records,
                                                          TArray<FStructureRecord>& OutQuarantined)
{
    const UWorld* World = GetWorld();
    const UTarnwickConstructionSubsystem* Construction = UTarnwickConstructionSubsystem::Get(World);
    if (!World || World->GetNetMode() == NM_Client || !IsValid(Grid) || Grid->IsActorBeingDestroyed() || !Construction) return false;

    TArray<FStructureRecord> Sorted = Records;
    // Roots go first because validation accepts cladding only after its parent. Cladding 5 on root
    // 4, listed as 5, 4, becomes 4, 5; unsorted, 5 would be quarantined. The stable sort keeps the
    // order within each group.
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const FStructureRecord& A, const FStructureRecord& B) { return !A.IsCladding() && B.IsCladding(); });
    TSet<int32> SeenIds, RootIds;
    TArray<FStructureRecord> Accepted, Quarantined;
    for (const FStructureRecord& Record : Sorted)
    {
        const FString Reason = ValidateRecordForChunk(Record, SeenIds, RootIds, Construction, true);
        if (!Reason.IsEmpty())
        {
            UE_LOG(LogRZ_StructureInstances, Warning, TEXT("Quarantining inline structure record %d (%s) on %s: %s."), Record.StructureId.Id,
                   *Record.AssetId.ToString(), *Grid->GetName(), *Reason);
            // The id of a quarantined root never reaches RootIds, so its cladding is quarantined
            // as well.
            Quarantined.Add(Record);
            continue;
        }
        SeenIds.Add(Record.StructureId.Id);
        if (!Record.IsCladding()) RootIds.Add(Record.StructureId.Id);
        Accepted.Add(Record);
    }

    // Listed before new chunks are made. The new ones have the same save owner, so a later listing
    // would include them and they would be destroyed too.
    const TArray<ARZ_StructureGridActor*> OldChunks = GetChunksOwnedBy(Grid);
    // Under this scope OnGridRecordAdded still notes which grid holds an instance but leaves its
    // snapshot alone: moving records is not a modification.
    FApplyingRecordsScope Applying(*this);
    TArray<ARZ_StructureGridActor*> Chunks;
    if (!AssignRecordsToChunks(Accepted, Grid, Chunks, true))
    {
        UE_LOG(LogRZ_StructureInstances, Error, TEXT("Could not allocate inline structure chunks on %s; keeping previous chunks and quarantine."),
               *Grid->GetName());
        return false;
    }
    // Old chunks go only once every accepted record has a new place.
    for (ARZ_StructureGridActor* Old : OldChunks) Old->Destroy();
    for (int32 Index = 0; Index < Accepted.Num(); ++Index) Chunks[Index]->RecordAdded(Accepted[Index]);
    OutQuarantined = std::move(Quarantined);
    return true;
}
