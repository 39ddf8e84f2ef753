#pragma once

#include "Containers/Map.h"
#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Math/IntPoint.h"
#include "Math/Transform.h"
#include "Subsystems/WorldSubsystem.h"
#include "TimerManager.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class ARZ_FoliagePartitionActor;
class UStaticMesh;
class URZ_InteractableFoliageStaticMeshComponent;

// A cell of the foliage replacement together with a mesh: the key under which components are found.
struct FRZ_FoliageCellMeshKey
{
    DECLARE_STRUCT(FRZ_FoliageCellMeshKey)

    int32 CellX = 0;
    int32 CellY = 0;
    TWeakObjectPtr<UStaticMesh> Mesh;

    friend bool operator==(const FRZ_FoliageCellMeshKey& A, const FRZ_FoliageCellMeshKey& B)
    {
        return A.CellX == B.CellX && A.CellY == B.CellY && A.Mesh == B.Mesh;
    }
    friend uint32 GetTypeHash(const FRZ_FoliageCellMeshKey& Key)
    {
        return HashCombine(HashCombine(::GetTypeHash(Key.CellX), ::GetTypeHash(Key.CellY)), GetTypeHash(Key.Mesh));
    }
};

// One scheduled restore: when it falls due (world game time, seconds) and the removed instance's
// world location. The heap may hold entries that a later schedule or an early restore made stale.
struct FRZ_FoliageRestoreEntry
{
    DECLARE_STRUCT(FRZ_FoliageRestoreEntry)

    double ExpireTime = 0.0;
    FVector Location = FVector::ZeroVector;
};

// How a scheduled restore is kept in a save: the time it still had to wait. The game clock of a
// loaded world starts again, so an absolute time would be meaningless there.
struct FRZ_FoliageSavedRestore
{
    DECLARE_STRUCT(FRZ_FoliageSavedRestore)

    FVector Location = FVector::ZeroVector;
    double RemainingTime = 0.0;
};

// The scheduled restores. The expiry map and its heap live in game time and are not saved; a save
// carries SavedRestores (written just before saving) and the locations whose restore is still
// waiting for its component or mesh.
struct FRZ_FoliageRestoreRegistry
{
    DECLARE_STRUCT(FRZ_FoliageRestoreRegistry)

    // The current expiry of each scheduled location (exact location).
    TMap<FVector, double> HandleToExpirationTime;
    // Min-heap on ExpireTime.
    TArray<FRZ_FoliageRestoreEntry> ExpirationQueue;
    TArray<FRZ_FoliageSavedRestore> SavedRestores;
    // Locations that were due (or asked) to come back while their mesh or component was missing; their
    // records stay until a component of their cell and mesh registers.
    TArray<FVector> AwaitingRestore;
};

// Removes single foliage instances for every player, remembers the removals in the partition actor of
// their world cell, and puts instances back on request or after a delay. Removals, restores and
// schedules happen only with authority (a world whose net mode is not client); clients apply what the
// partition actors replicate to them. Game thread only.
class URZ_FoliageReplacementWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_FoliageReplacementWorldSubsystem, UWorldSubsystem)

public:
    URZ_FoliageReplacementWorldSubsystem() = default;

    static URZ_FoliageReplacementWorldSubsystem* Get(const UObject* WorldContextObject);

    void OnWorldBeginPlay(UWorld& InWorld) override;

    // Script-callable.
    // Records and removes one instance; with a RestoreDelay above 0 its restore is scheduled.
    void RegisterRemovedInstance(URZ_InteractableFoliageStaticMeshComponent* Component, int32 InstanceIndex, float RestoreDelay);
    // Cancels the schedule of Location and restores the instance recorded there.
    void RegisterRestoredInstance(const FVector& Location);
    // Schedules (or reschedules: the last call wins) the restore of the instance recorded at Location.
    void ScheduleRestore(const FVector& Location, float Delay);
    // Removes for good every interactable foliage instance whose location lies in Bounds (faces
    // included), found through the instanced-foliage grid. False without authority, a valid box or a
    // grid-query subsystem.
    bool RemoveFoliageInBounds(const FBox& Bounds);

    // Used by the interactable components and the partition actors.
    // Registers the component under every cell its location and instances cover, for its mesh.
    void RegisterComponentForReplacement(URZ_InteractableFoliageStaticMeshComponent* Component);
    void UnregisterComponentForReplacement(URZ_InteractableFoliageStaticMeshComponent* Component);
    // Enters a registered component also under the cell of Location, for its mesh: foliage that gets
    // instances there after it registered, or would have but for their removal, is found by the
    // restores of that cell (a restore waiting for such a component is retried).
    void RegisterComponentAt(URZ_InteractableFoliageStaticMeshComponent* Component, const FVector& Location);
    // Removes the component's instances that are recorded as removed.
    void ApplyPendingRemovals(URZ_InteractableFoliageStaticMeshComponent* Component);
    bool IsInstanceRemoved(const FVector& Location, const UStaticMesh* Mesh) const;
    // Removes the instances of that mesh at the quantized location (found through the grid); on a
    // client the removal is also remembered for foliage that appears later.
    void ApplyRemovedInstance(const FVector& Location, const TSoftObjectPtr<UStaticMesh>& Mesh);
    // Adds the instance back to a registered component of its cell and mesh. True when the instance
    // stands there afterwards (also when it already stood there); false when the mesh is not loaded
    // or no component is registered for the cell and mesh.
    bool RestoreInstance(const FTransform& Transform, const TSoftObjectPtr<UStaticMesh>& Mesh);
    void ClearPendingRemoval(const FVector& Location, const TSoftObjectPtr<UStaticMesh>& Mesh);
    URZ_InteractableFoliageStaticMeshComponent* FindRegisteredComponent(const FVector& Location, const UStaticMesh* Mesh) const;
    // Enters a partition actor under the cell of its location (a partition actor that a load brought
    // back does so when it begins play).
    void AdoptPartitionActor(ARZ_FoliagePartitionActor* PartitionActor);

    void ProcessPendingRestores();
    void UpdateRestoreTimer();

    // Save support: writes each current schedule's remaining time into the registry's saved form, and
    // after a load turns the saved form back into schedules from the current game time.
    void CaptureSavedRestores();
    void ResumeSavedRestores();

    bool HasAuthority() const;
    bool IsRestoring() const { return bIsRestoring; }
    ARZ_FoliagePartitionActor* FindPartitionActor(const FVector& Location) const;
    const FRZ_FoliageRestoreRegistry& GetRestoreRegistry() const { return RestoreRegistry; }
    // The number of locations with a current schedule.
    int32 GetNumScheduledRestores() const { return RestoreRegistry.HandleToExpirationTime.Num(); }
    const FTimerHandle& GetRestoreTimerHandle() const { return RestoreTimerHandle; }
    const TMap<FIntPoint, TObjectPtr<ARZ_FoliagePartitionActor>>& GetFoliagePartitionActors() const { return FoliagePartitionActors; }
    // Clients: the removals the partition actors replicated, per mesh path (quantized locations).
    const TMap<FSoftObjectPath, TSet<FVector>>& GetPendingRemovals() const { return PendingRemovals; }

    // The cell size the records and components are keyed by.
    static constexpr double CellSize = 10000.0;
    // The half-width of the box around a record's location in which its instances are looked for.
    static constexpr double ApplySearchExtent = 5.0;

private:
    double GetGameTime() const;
    void PushSchedule(const FVector& Location, double ExpireTime);
    ARZ_FoliagePartitionActor* FindOrSpawnPartitionActor(const FVector& InstanceLocation);
    TArray<FRZ_FoliageCellMeshKey> CoveredKeys(const URZ_InteractableFoliageStaticMeshComponent& Component) const;
    void AddToKey(const FRZ_FoliageCellMeshKey& Key, URZ_InteractableFoliageStaticMeshComponent* Component);
    void RetryAwaitingRestores(const TArray<FRZ_FoliageCellMeshKey>& Keys);
    void MarkAwaitingRestore(const FVector& Location);
    // Whether an instance of the component stands at the quantized location.
    bool HasInstanceAt(const URZ_InteractableFoliageStaticMeshComponent& Component, const FVector& Location) const;

    TMap<FSoftObjectPath, TSet<FVector>> PendingRemovals;
    FRZ_FoliageRestoreRegistry RestoreRegistry;
    TMap<FIntPoint, TObjectPtr<ARZ_FoliagePartitionActor>> FoliagePartitionActors;
    TMap<FRZ_FoliageCellMeshKey, TArray<TWeakObjectPtr<URZ_InteractableFoliageStaticMeshComponent>>> ComponentsByCell;
    FTimerHandle RestoreTimerHandle;
    bool bIsRestoring = false;
    // Every key a component is registered under.
    TMap<TWeakObjectPtr<URZ_InteractableFoliageStaticMeshComponent>, TArray<FRZ_FoliageCellMeshKey>> CellKeysByComponent;
};
