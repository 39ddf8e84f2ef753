#pragma once

#include "Construction/RZ_StructureRecord.h"
#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "TarnwickGameLog.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class ARZ_StructureGridActor;
class URZ_StructureAsset;
struct FStreamableHandle;
class UTarnwickConstructionSubsystem;



enum class ERZ_StructureRealizationMode : uint8
{
    // The instance belongs to a level's grid actor; its chunks are saved through that grid.
    LevelOwned = 0,
    // The instance has no owner; its chunks have no save owner.
    CellMerged = 1,
};
DECLARE_ENUM(ERZ_StructureRealizationMode)

// One realized structure template as it is saved: its records relative to WorldTransform.
struct FRZ_StructureInstanceSnapshot
{
    DECLARE_STRUCT(FRZ_StructureInstanceSnapshot)

    TSoftObjectPtr<URZ_StructureAsset> TemplateAsset;
    int32 TemplateVersion = 0;
    FTransform WorldTransform = FTransform::Identity;
    ERZ_StructureRealizationMode Mode = ERZ_StructureRealizationMode::LevelOwned;
    TArray<FStructureRecord> Records;
    // Unix time in seconds (UTC) of the last change written into Records.
    int64 LastFlushedAt = 0;
};

// A realization waiting for its template to load.
struct FRZ_PendingStructureRealization
{
    FRZ_StructureInstanceSnapshot Snapshot; // template, transform and mode only
    TWeakObjectPtr<ARZ_StructureGridActor> Owner;
    TSharedPtr<FStreamableHandle> LoadHandle;
    int64 RequestSerial = 0;
};

// The server's placement of structure records into runtime chunks, and the registry of structure
// instances whose records those chunks hold. Exists only in game worlds that are not network clients.
//
// Chunks: a record goes to its root piece's chunk while that has room, else to the nearest chunk
// with room within 10,000 units that has the same save owner (and, for cladding pieces, is owned by
// the root's chunk), else to a new chunk spawned at the record.
class URZ_StructureInstanceSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_StructureInstanceSubsystem, UWorldSubsystem)

public:
    URZ_StructureInstanceSubsystem() = default;

    static URZ_StructureInstanceSubsystem* Get(const UWorld* World);
    bool ShouldCreateSubsystem(UObject* Outer) const override;

    static constexpr double NearChunkDistanceSquared = 100000000.0; // 10,000 units
    static constexpr float NewChunkCullDistanceSquared = 400000000.0f; // 20,000 units

    // ---- Instances: realizing templates, saving and restoring them.
    bool RealizeStructure(URZ_StructureAsset* Asset, const FTransform& Transform, FGuid InstanceId, ERZ_StructureRealizationMode Mode,
                          ARZ_StructureGridActor* LevelOwner, TArray<FStructureId>& CreatedIds);
    void RequestRealizeStructure(const TSoftObjectPtr<URZ_StructureAsset>& Template, const FTransform& WorldTransform, const FGuid& InstanceId,
                                 ERZ_StructureRealizationMode Mode, ARZ_StructureGridActor* LevelOwner);
    void OnTemplateLoaded(FGuid InstanceId, int64 RequestSerial);
    // Brings the saved members up to date; run before the save is written.
    void FlushModifiedInstances();
    // Rebuilds the grids from the saved members; run after they were read.
    void RestoreInstancesFromSave();
    void DumpInstanceRegistry() const;
    bool HasUnresolvedTemplates() const { return !PendingRealizations.IsEmpty(); }
    bool ApplySnapshotToGrids(const FRZ_StructureInstanceSnapshot& Snapshot, const FGuid& InstanceId, ARZ_StructureGridActor* Owner, bool bRestored,
                              TArray<FStructureId>& CreatedIds);
    void RemoveInstanceRecords(const FGuid& InstanceId);
    void Deinitialize() override;

    // ---- Runtime chunks.
    // Places a record added through Grid on a chunk; a cladding piece takes its root's instance.
    bool AddRecord(FStructureRecord& Record, ARZ_StructureGridActor* Grid);
    // Chooses (and spawns where needed) one chunk per record; adds nothing. False, with every chunk
    // it spawned destroyed, when a record is refused or a chunk cannot be made.
    bool AssignRecordsToChunks(const TArray<FStructureRecord>& Records, ARZ_StructureGridActor* SaveOwner,
                               TArray<ARZ_StructureGridActor*>& OutChunks, bool bFreshChunksOnly);
    // Why a record cannot go into a chunk, or an empty text when it can.
    FString ValidateRecordForChunk(const FStructureRecord& Record, const TSet<int32>& SeenIds, const TSet<int32>& RootIds,
                                   const UTarnwickConstructionSubsystem* Construction, bool bParentInBatchOnly) const;
    ARZ_StructureGridActor* CreateChunk(const FVector& Location, ARZ_StructureGridActor* SaveOwner, ARZ_StructureGridActor* OwnerChunk);
    TArray<ARZ_StructureGridActor*> GetChunksOwnedBy(const ARZ_StructureGridActor* Grid) const;
    // A grid leaves play: a chunk writes its records back to its save owner and the snapshots; any
    // other grid takes its chunks with it.
    void OnGridEndPlay(ARZ_StructureGridActor* Grid);
    void FlushChunkToSnapshots(const ARZ_StructureGridActor* Chunk);
    // Places an inline grid's records into fresh chunks it owns, replacing its old chunks; the
    // records no chunk may take come back in OutQuarantined. False (old chunks kept) when chunks
    // cannot be made.
    bool MigrateInlineRecords(ARZ_StructureGridActor* Grid, const TArray<FStructureRecord>& Records, TArray<FStructureRecord>& OutQuarantined);

    // ---- Persistence hooks of the grids.
    void MarkInstanceModified(const FGuid& InstanceId);
    void RecordRemoved(const FStructureRecord& Record);
    // The instance part of a grid gaining a record.
    void OnGridRecordAdded(ARZ_StructureGridActor* Grid, const FStructureRecord& Record);
    void GatherInstanceRecords(const FGuid& InstanceId, FRZ_StructureInstanceSnapshot& Snapshot) const;

    bool IsApplyingRecords() const { return bApplyingRecords; }
    const TArray<TWeakObjectPtr<ARZ_StructureGridActor>>& GetRuntimeChunks() const { return RuntimeChunks; }

    // ---- Registry state.
    int32 SchemaVersion = 1;
    FStructureId AllocationHighWatermark;
    TMap<FGuid, FRZ_StructureInstanceSnapshot> Instances;
    TArray<FStructureRecord> PlayerRecords;
    TMap<FGuid, FRZ_StructureInstanceSnapshot> LiveInstances;
    TMap<FGuid, TArray<TWeakObjectPtr<ARZ_StructureGridActor>>> InstanceGrids;
    TMap<FGuid, TWeakObjectPtr<ARZ_StructureGridActor>> InstanceOwners;
    TMap<FGuid, FRZ_PendingStructureRealization> PendingRealizations;

private:
    // Every grid of the world's levels that is not being destroyed.
    TArray<ARZ_StructureGridActor*> WalkGrids() const;
    static bool IsPlayerGrid(const ARZ_StructureGridActor* Grid);
    // Empties PendingRealizations, cancelling their loads, and answers what it held.
    TMap<FGuid, FRZ_PendingStructureRealization> TakePendingRealizations();
    bool IsUsableWorld() const;

    int64 RealizationRequestSerial = 0;
    // Sets bApplyingRecords for a scope and puts the previous value back.
    class FApplyingRecordsScope
    {
    public:
        explicit FApplyingRecordsScope(URZ_StructureInstanceSubsystem& InOwner) : Owner(InOwner), bPrevious(InOwner.bApplyingRecords)
        {
            Owner.bApplyingRecords = true;
        }
        ~FApplyingRecordsScope() { Owner.bApplyingRecords = bPrevious; }

    private:
        URZ_StructureInstanceSubsystem& Owner;
        bool bPrevious;
    };

    // A chunk that may take a record, with where it stands and when it was made (chunks made later
    // come later in RuntimeChunks).
    struct FChunkCandidate
    {
        TWeakObjectPtr<ARZ_StructureGridActor> Chunk;
        FVector Location = FVector::ZeroVector;
        int32 Order = 0;
    };
    // The chunks that stand within the near-chunk distance of Location can only be in its cell or the
    // eight around it; those, in the order they were made.
    void GatherNearChunks(const FVector& Location, TArray<FChunkCandidate>& OutNear) const;
    static FIntPoint ChunkCellOf(const FVector& Location);
    ARZ_StructureGridActor* ChooseChunk(const FStructureRecord& Record, ARZ_StructureGridActor* ParentChunk, ARZ_StructureGridActor* SaveOwner,
                                        const TArray<FChunkCandidate>& Candidates,
                                        const TMap<ARZ_StructureGridActor*, TPair<int32, int32>>& Tally, int32 Bytes) const;
    void RemoveChunk(const ARZ_StructureGridActor* Chunk);

    TArray<TWeakObjectPtr<ARZ_StructureGridActor>> RuntimeChunks;
    // RuntimeChunks by the cell (NearChunkDistance wide) of where each stands: the origin for a chunk
    // without a root component. Chunks stay where they were spawned, and asking an actor for its
    // location is not cheap.
    TMap<FIntPoint, TArray<FChunkCandidate>> ChunkCells;
    TMap<const ARZ_StructureGridActor*, FIntPoint> CellOfChunk;
    int32 ChunkOrder = 0;
    int32 ChunkSerialCounter = 0;
    bool bApplyingRecords = false;
};
