#pragma once

#include "Budget/RZ_CellBudget.h"
#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Math/Box.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;
class URZ_ActorSaveLoadObject;
class URZ_ProximitySpawnManager;
class URZ_SaveLoadObject;

// The key of an actor record.
struct FRZ_ActorRecordHandle
{
    DECLARE_STRUCT(FRZ_ActorRecordHandle)

    uint32 Value = 0;

    friend bool operator==(const FRZ_ActorRecordHandle& A, const FRZ_ActorRecordHandle& B) { return A.Value == B.Value; }
    friend uint32 GetTypeHash(const FRZ_ActorRecordHandle& Handle) { return Handle.Value; }
};

// The saved placeholder of one proximity-spawned actor: the budget entry that pays for it, its name
// (also the file name of its actor save), where it started and where it was last seen.
struct FRZ_ActorRecord
{
    DECLARE_STRUCT(FRZ_ActorRecord)

    FRZ_BudgetEntryHandle BudgetEntryHandle;
    FString ActorName;
    FBox LastKnownBounds;
    FVector HomeLocation = FVector::ZeroVector;
    // The actor while it exists (not saved).
    TWeakObjectPtr<AActor> SpawnedActor;
    // Made on first use (not saved).
    TObjectPtr<URZ_ActorSaveLoadObject> SaveLoadObject;

    // The record's save object with its actor and parent set anew; made on first call. Null when the
    // name cannot stand as a file name below the save folder.
    URZ_ActorSaveLoadObject* GetOrCreateSaveLoadObject(URZ_ProximitySpawnManager* Manager, URZ_SaveLoadObject* Parent);
    // Writes the actor to its own file (in the background).
    void SaveRecord(URZ_ProximitySpawnManager* Manager, URZ_SaveLoadObject* Parent);
    // Restores the actor from its own file when the file exists.
    void LoadRecord(URZ_ProximitySpawnManager* Manager, URZ_SaveLoadObject* Parent);
    // The name a record of the type tag and handle carries: "<tag>_<decimal handle>".
    static FString MakeActorName(const FGameplayTag& TypeTag, uint32 HandleValue);
};

// Added to every spawned actor: leads gameplay from the actor to its record.
class URZ_ActorRecordComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_ActorRecordComponent, UActorComponent)

public:
    URZ_ActorRecordComponent() = default;

    TWeakObjectPtr<URZ_ProximitySpawnManager> Manager;
    FRZ_ActorRecordHandle RecordHandle;
};

// A uniform two-dimensional grid of record handles, filed by the cell of their bounds' centre; a
// handle whose bounds are wider than one cell goes to the overflow list that every query returns.
class FRZ_RecordGrid
{
public:
    void Reset(float InCellSize);
    void Add(const FRZ_ActorRecordHandle& Handle, const FBox& Bounds);
    void Remove(const FRZ_ActorRecordHandle& Handle, const FBox& Bounds);
    // Moves the handle when its cell changed.
    void Move(const FRZ_ActorRecordHandle& Handle, const FBox& OldBounds, const FBox& NewBounds);
    // The handles filed in the cells that the query grown by half a cell touches, then the overflow.
    void GatherCandidates(const FBox& Query, TArray<FRZ_ActorRecordHandle>& OutHandles) const;
    float GetCellSize() const { return CellSize; }

private:
    // The cell a box is filed under; bOverflow when it is wider than one cell.
    FIntPoint CellOf(const FBox& Bounds, bool& bOverflow) const;

    float CellSize = 500.0f;
    float InvCellSize = 1.0f / 500.0f;
    TMap<FIntPoint, TArray<FRZ_ActorRecordHandle>> Cells;
    TArray<FRZ_ActorRecordHandle> Overflow;
};

// One pending expiry of the recycled registry.
struct FExpirationEntry
{
    DECLARE_STRUCT(FExpirationEntry)

    // Seconds of world time left at the moment of saving when saved; world time while running.
    float ExpireTime = 0.0f;
    FRZ_ActorRecordHandle Handle;
};

// Torn-down records of respawnable archetypes waiting out their respawn time: a min-heap of expiry
// times (stale entries dropped when they reach the root) and the time that counts per handle.
struct FRZ_RecycledActorRegistry
{
    DECLARE_STRUCT(FRZ_RecycledActorRegistry)

    TMap<FRZ_ActorRecordHandle, float> HandleToExpirationTime;
    TArray<FExpirationEntry> ExpirationQueue;

    // Parks the handle until now + the archetype's RespawnTime and re-arms the manager's timer.
    void Register(URZ_ProximitySpawnManager* Manager, const FRZ_ActorRecordHandle& Handle, const FRZ_BudgetEntryHandle& Entry);
    // Appends {ExpireTime, Handle} and restores the heap.
    void Push(const FRZ_ActorRecordHandle& Handle, float ExpireTime);
    // Takes every entry due at Now; stale entries are dropped silently.
    void PopExpired(float Now, TArray<FRZ_ActorRecordHandle>& OutHandles);
    bool IsRecycled(const FRZ_ActorRecordHandle& Handle) const { return HandleToExpirationTime.Contains(Handle); }
    // The times as time left after Now (for a save), and back to world time after a load.
    void MakeTimesRelative(float Now);
    void MakeTimesAbsolute(float Now);
};
