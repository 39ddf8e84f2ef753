#pragma once

class AHUD;
class UCanvas;

#include "Budget/RZ_CellBudget.h"
#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Math/RandomStream.h"
#include "RZ_ActorRecord.h"
#include "RZ_SaveLoadHandler.h"
#include "RZ_SpawnRules.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class AActor;
class APawn;
class USceneComponent;
class URZ_ActorTypeSettings;
class UWorld;

// What a manager knows of one cell: its budget (shared with the resolvers asked for it), how far
// the budget has come, the providers whose resolver has not answered yet and the cell's own draws
// of spawn candidates, one stream per provider.
struct FRZ_CellSpawnState
{
    TSharedPtr<FRZ_CellBudget> CellBudget = MakeShared<FRZ_CellBudget>();
    ERZ_BudgetResolutionState ResolutionState = ERZ_BudgetResolutionState::Unresolved;
    TSet<FGameplayTag> PendingProviderTags;
    TMap<FGameplayTag, FRandomStream> CandidateDraws;
};

// Keeps one actor type populated around the players; owned by the proximity spawning subsystem.
// Records are plain data found through a grid keyed by cell: an update touches the cells around the
// players, never every record.
class URZ_ProximitySpawnManager : public UObject
{
    DECLARE_CLASS(URZ_ProximitySpawnManager, UObject)

public:
    URZ_ProximitySpawnManager() = default;

    // The world of the owning subsystem.
    UWorld* GetWorld() const override { return GetOuter() ? GetOuter()->GetWorld() : nullptr; }

    // Makes this the manager of the type and resets the record grid to the current cell size.
    void InitializeForActorType(URZ_ActorTypeSettings* InActorTypeSettings);

    // One update: players, cell population, spawning in range, despawning out of range.
    void SampleProximityForSpawning();

    // The root locations of the pawns of the world's players, in player-array order (the origin for
    // a pawn without a root). Players without a live pawn count for nothing. Without a live game
    // state the output is left as it is.
    static void GetPlayerLocations(const UWorld* World, TArray<FVector>& OutPlayerLocations);
    // As above, with the pawn of each location at the same index.
    static void GetPlayerLocations(const UWorld* World, TArray<FVector>& OutPlayerLocations, TArray<const APawn*>& OutPawns);

    // Spawns the records that a player is horizontally nearer than SpawnDistance to; every record in
    // a player's cull square goes into OutRecordsInRange.
    void SpawnActorsInRange(const TArray<FVector>& PlayerLocations, TSet<FRZ_ActorRecordHandle>& OutRecordsInRange);
    // Saves and destroys the actors of active records that no player's cull square reaches.
    void DespawnActorsOutOfRange(const TSet<FRZ_ActorRecordHandle>& RecordsInRange);

    // Cell population.
    void PopulateCellsNearPlayers(const TArray<FVector>& PlayerLocations);
    void RequestCellBudgetForCell(FIntPoint Cell);
    void OnCellBudgetResolved(FIntPoint Cell, const FRZ_CellBudget& Budget);
    void FillCellWithActors(FIntPoint Cell, FRZ_CellSpawnState& State, const TArray<FVector>& PlayerLocations);
    FRZ_BudgetScaleContext MakeBudgetScaleContext(FIntPoint Cell, const TArray<FVector>& PlayerLocations) const;
    // Takes records from a resolver's answer for the cell, each group's transforms drawn without
    // repetition through the spawn conditions until the entry's allowance is used. The draws are the
    // cell's own (see MakeCandidateDrawSeed) over the transforms ordered by location, so a cell gets
    // the same records whatever order the cells' budgets and answers come back in and whatever else
    // draws random numbers meanwhile.
    void OnActorSpawnTransformsResolved(FIntPoint Cell, FGameplayTag ProviderTag, const TArray<FRZ_ArchetypeSpawnTransforms>& Groups);
    // The seed of a cell's draws for one provider: the cell, the actor type's and the provider's tag
    // names, and the records the provider's entries already hold there (so a continued world with
    // records in the cell does not draw its first fill again).
    static int32 MakeCandidateDrawSeed(FIntPoint Cell, const FGameplayTag& ActorTypeTag, const FGameplayTag& ProviderTag, int32 HeldRecords);
    // max(1, round(MaxBudget × scale)): every entry admits at least one record.
    static int32 GetScaledMaxBudget(const FRZ_CellBudgetListEntry& Entry, FRZ_BudgetScaleContext& Context);

    // Records.
    bool GetActorRecord(const FRZ_ActorRecordHandle& RecordKey, FRZ_ActorRecord& OutRecord) const;
    const TMap<FRZ_ActorRecordHandle, FRZ_ActorRecord>& GetAllActorRecords() const { return ActorRecords; }
    // Appends the records whose last known bounds overlap the box in X and Y.
    void QueryActorsWithinBounds(const FBox& QueryBounds, TArray<FRZ_ActorRecordHandle>& OutActorRecords) const;
    // Ends the record's managed life: recycled when its archetype may respawn, else deleted.
    void TeardownActorRecord(FRZ_ActorRecordHandle RecordKey);
    FRZ_ActorRecordHandle CreateActorRecord(const FRZ_BudgetEntryHandle& BudgetEntryHandle, const FVector& Location);
    void SpawnRecordActor(const FRZ_ActorRecordHandle& Handle, const FRZ_ActorRecord& Record);
    void OnRecordActorSpawned(AActor* Actor, FRZ_ActorRecordHandle Handle);
    // Follows the record's actor: bounds centred on its root, grid entry moved across cells.
    void UpdateRecordBounds(FRZ_ActorRecordHandle Handle);
    // Deletes the record, its actor and its actor save file.
    void RemoveActorRecord(const FRZ_ActorRecordHandle& Handle);
    // After a load: the grid, the per-cell lists of loaded records and the recycle timer are rebuilt.
    void OnLoaded();
    // The active records' actors written to their own files (a world save takes them along).
    void SaveActiveActors();

    // Recycled records.
    void ProcessPendingRecycledRecords();
    void ScheduleRecycleTimer();
    float GetWorldRunningTime() const;

    // The budget entry a record is charged against, in its cell's resolved budget; null when missing.
    const FRZ_CellBudgetListEntry* FindRecordBudgetEntry(const FRZ_BudgetEntryHandle& Handle) const;

    // The text report of the HUD's "ProximitySpawning" view, one line per element; CurrentCell is
    // the viewer's cell when there is one.
    TArray<FString> BuildDebugReport(const TOptional<FIntPoint>& CurrentCell) const;
    // The label text of every record, in record order.
    TArray<FString> BuildDebugRecordLabels() const;
    // The report written on the canvas's debug display, each line in its colour.
    void DrawDebugReport(UCanvas* Canvas, const TOptional<FIntPoint>& CurrentCell) const;
    // Each record's label shown by the HUD at the record's place, for one frame.
    void DrawDebugRecords(AHUD* HUD) const;

    URZ_ActorTypeSettings* GetActorTypeSettings() const { return ActorTypeSettings; }
    const TMap<FIntPoint, FRZ_CellSpawnState>& GetCellSpawnStates() const { return CellSpawnStates; }
    const TSet<FRZ_ActorRecordHandle>& GetActiveActors() const { return ActiveActors; }
    const FTimerHandle& GetRecycleTimerHandle() const { return RecycleTimerHandle; }

    // Saved.
    TMap<FRZ_ActorRecordHandle, FRZ_ActorRecord> ActorRecords;
    FRZ_RecycledActorRegistry RecycledRegistry;
    TObjectPtr<URZ_ActorTypeSettings> ActorTypeSettings;
    // Transient.
    TMap<FIntPoint, FRZ_CellSpawnState> CellSpawnStates;
    TSet<FRZ_ActorRecordHandle> ActiveActors;

private:
    // A handle value no record uses (drawn again on a collision).
    FRZ_ActorRecordHandle MakeUnusedHandle() const;
    // Drops a loaded record whose saved name is not one the records make and cannot be rebuilt.
    bool RepairLoadedRecordName(const FRZ_ActorRecordHandle& Handle, FRZ_ActorRecord& Record) const;
    // Deletes a record that will never have an actor and gives its slot back to the cell.
    void DropRecordAndFreeBudget(const FRZ_ActorRecordHandle& Handle);
    // Follows the actor's moves, and its destruction by gameplay, which tears its record down.
    void BindActorListeners(AActor* Actor, const FRZ_ActorRecordHandle& Handle);
    void UnbindActorListeners(AActor* Actor);
    void OnRecordActorDestroyed(AActor* Actor, FRZ_ActorRecordHandle Handle);
    static void DestroyRecordActor(FRZ_ActorRecord& Record);

    FRZ_RecordGrid RecordGrid;
    FTimerHandle RecycleTimerHandle;
    TMap<FIntPoint, TArray<FRZ_ActorRecordHandle>> LoadedRecordsByCell;
    // Active records whose spawn was asked and not delivered yet.
    TSet<FRZ_ActorRecordHandle> PendingSpawnHandles;
};

// The save handler of the manager: takes the spawned actors into their own files and the recycle
// times as time left when the world is saved, and rebuilds the manager's running state after a load.
class URZ_ProximitySpawnManager_SaveLoadHandler : public URZ_SaveLoadHandler
{
    DECLARE_CLASS(URZ_ProximitySpawnManager_SaveLoadHandler, URZ_SaveLoadHandler)

public:
    URZ_ProximitySpawnManager_SaveLoadHandler() = default;

    void PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record) override;
    void OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record) override;
    void OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record) override;
};
