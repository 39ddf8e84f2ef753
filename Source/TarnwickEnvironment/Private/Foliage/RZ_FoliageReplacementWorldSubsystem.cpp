/*
 * Takes foliage instances out of their components, records each removal in the partition actor of
 * its cell and puts instances back when their restore falls due. On the authority,
 * RegisterRemovedInstance writes the record and can queue a deadline; one timer runs
 * ProcessPendingRestores, which leads through RegisterRestoredInstance and the record list back to
 * RestoreInstance. A restore that fails waits in AwaitingRestore until a component registers for
 * its cell. Clients follow the replicated records through ApplyRemovedInstance and
 * RestoreInstance, and PendingRemovals keeps removals for components that appear later.
 */
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"

#include "DeveloperSettings/TarnwickTags.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "Foliage/RZ_FoliageCells.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_GridQueryManager.h"
#include "RZ_GridQuerySubsystem.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_STRUCT(FRZ_FoliageCellMeshKey);
IMPLEMENT_STRUCT(FRZ_FoliageRestoreEntry)
    .Property("ExpireTime", &ThisStruct::ExpireTime, CPF_None)
    .Property("Location", &ThisStruct::Location, CPF_None);
IMPLEMENT_STRUCT(FRZ_FoliageSavedRestore)
    .Property("Location", &ThisStruct::Location, CPF_SaveGame)
    .Property("RemainingTime", &ThisStruct::RemainingTime, CPF_SaveGame);
// Just these two carry the save flag. The deadline map and the heap hold times of the running
// world, and ResumeSavedRestores builds them again from SavedRestores.
IMPLEMENT_STRUCT(FRZ_FoliageRestoreRegistry)
    .Property("SavedRestores", &ThisStruct::SavedRestores, CPF_SaveGame)
    .Property("AwaitingRestore", &ThisStruct::AwaitingRestore, CPF_SaveGame);

IMPLEMENT_CLASS(URZ_FoliageReplacementWorldSubsystem)
    .Property("RestoreRegistry", &ThisClass::RestoreRegistry, CPF_SaveGame)
    .Property("FoliagePartitionActors", &ThisClass::FoliagePartitionActors, CPF_SaveGame)
    .Function("RegisterRemovedInstance", &ThisClass::RegisterRemovedInstance, FUNC_BlueprintCallable, {"Component", "InstanceIndex", "RestoreDelay"})
    .Function("RegisterRestoredInstance", &ThisClass::RegisterRestoredInstance, FUNC_BlueprintCallable, {"Location"})
    .Function("ScheduleRestore", &ThisClass::ScheduleRestore, FUNC_BlueprintCallable, {"Location", "Delay"})
    .Function("RemoveFoliageInBounds", &ThisClass::RemoveFoliageInBounds, FUNC_BlueprintCallable, {"Bounds"});

namespace
{
// Largest difference at which a heap entry still counts as the deadline held in the map.
constexpr double ExpiryTolerance = 1e-8;
// SetTimer clears a timer whose rate is zero or less, so a deadline that has already passed gets
// this short delay instead.
constexpr float MinimumTimerDelay = 0.001f;

bool IsUsable(const UObject* Object)
{
    return IsValid(Object);
}

bool IsUsableComponent(const URZ_InteractableFoliageStaticMeshComponent* Component)
{
    return IsValid(Component) && !Component->IsBeingDestroyed();
}

bool IsUsableActor(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}

// Puts the earliest deadline on top of the heap. Each push and pop has to use this same order, or
// HeapTop would no longer be the next one due.
struct FExpiresEarlier
{
    bool operator()(const FRZ_FoliageRestoreEntry& A, const FRZ_FoliageRestoreEntry& B) const { return A.ExpireTime < B.ExpireTime; }
};

FGameplayTag InstancedFoliageTag()
{
    const UTarnwickTags* Tags = UTarnwickTags::Get();
    return Tags ? Tags->TagGridQuery.GridQuery_InstancedFoliage : FGameplayTag();
}

// Points lying exactly on a face count as inside, whereas FBox::IsInside leaves them out.
bool InsideBoxFaces(const FBox& Box, const FVector& Point)
{
    return Point.X >= Box.Min.X && Point.X <= Box.Max.X && Point.Y >= Box.Min.Y && Point.Y <= Box.Max.Y && Point.Z >= Box.Min.Z &&
           Point.Z <= Box.Max.Z;
}

FRZ_FoliageCellMeshKey MakeKey(const FIntPoint& Cell, const UStaticMesh* Mesh)
{
    FRZ_FoliageCellMeshKey Key;
    Key.CellX = Cell.X;
    Key.CellY = Cell.Y;
    Key.Mesh = const_cast<UStaticMesh*>(Mesh);
    return Key;
}

// The interactable foliage components among query results, each with its instance indices.
TMap<URZ_InteractableFoliageStaticMeshComponent*, TArray<int32>> GroupByComponent(const URZ_GridQuerySubsystem& Grids,
                                                                                 const TArray<FRZ_GridQueryItem>& Items)
{
    TMap<URZ_InteractableFoliageStaticMeshComponent*, TArray<int32>> Groups;
    for (const FRZ_GridQueryItem& Item : Items)
    {
        const URZ_GridQueryManager* Manager = Grids.GetManager(Item.ManagerID);
        auto* Component = Manager ? Cast<URZ_InteractableFoliageStaticMeshComponent>(Manager->GetOwner()) : nullptr;
        if (!IsUsableComponent(Component)) continue;
        Groups.FindOrAdd(Component).Add(Item.InstanceIndex);
    }
    return Groups;
}

// The world location of an instance, with the component's transform worked out once by the caller.
bool WorldLocationOf(const UInstancedStaticMeshComponent& Component, const FTransform& ComponentTransform, int32 Index, FVector& OutLocation)
{
    FTransform Relative;
    if (!Component.GetInstanceTransform(Index, Relative, false)) return false;
    OutLocation = ComponentTransform.TransformPosition(Relative.GetTranslation());
    return true;
}

// Highest index first, each once: removing in that order leaves the indices still to remove in place.
void SortDescendingUnique(TArray<int32>& Indices)
{
    std::sort(Indices.begin(), Indices.end(), [](int32 A, int32 B) { return A > B; });
    Indices.SetNum(static_cast<int32>(std::unique(Indices.begin(), Indices.end()) - Indices.begin()));
}
}

URZ_FoliageReplacementWorldSubsystem* URZ_FoliageReplacementWorldSubsystem::Get(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_FoliageReplacementWorldSubsystem>() : nullptr;
}

void URZ_FoliageReplacementWorldSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Arms the timer for deadlines that are already queued when play begins.
    UpdateRestoreTimer();
}

// True for standalone games and for both kinds of server. It is false without a world, so code
// that has passed this check may use GetWorld() without testing it again.
bool URZ_FoliageReplacementWorldSubsystem::HasAuthority() const
{
    const UWorld* World = GetWorld();
    return World && World->GetNetMode() != NM_Client;
}

double URZ_FoliageReplacementWorldSubsystem::GetGameTime() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

// An entry whose actor is being destroyed reads as missing, which lets FindOrSpawnPartitionActor
// put a new actor in its place.
ARZ_FoliagePartitionActor* URZ_FoliageReplacementWorldSubsystem::FindPartitionActor(const FVector& Location) const
{
    const TObjectPtr<ARZ_FoliagePartitionActor>* Found = FoliagePartitionActors.Find(RZFoliageCells::CellOf(Location));
    ARZ_FoliagePartitionActor* Actor = Found ? Found->Get() : nullptr;
    return IsUsableActor(Actor) ? Actor : nullptr;
}

ARZ_FoliagePartitionActor* URZ_FoliageReplacementWorldSubsystem::FindOrSpawnPartitionActor(const FVector& InstanceLocation)
{
    if (ARZ_FoliagePartitionActor* Existing = FindPartitionActor(InstanceLocation)) return Existing;
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    // The centre of a cell snaps to itself, so the actor's own position names the right cell even
    // while it has no records.
    const FVector Snapped = RZFoliageCells::SnapLocation(InstanceLocation);
    const FRotator NoRotation = FRotator::ZeroRotator;
    auto* Spawned = Cast<ARZ_FoliagePartitionActor>(World->SpawnActor(ARZ_FoliagePartitionActor::StaticClass(), &Snapped, &NoRotation));
    if (!IsUsableActor(Spawned)) return nullptr;
    // If the actor began play while spawning, it has already been adopted under this cell, and
    // this writes the same entry again.
    FoliagePartitionActors.Add(RZFoliageCells::CellOf(InstanceLocation), Spawned);
    return Spawned;
}

void URZ_FoliageReplacementWorldSubsystem::AdoptPartitionActor(ARZ_FoliagePartitionActor* PartitionActor)
{
    if (!IsUsableActor(PartitionActor)) return;
    const FVector CellLocation = PartitionActor->GetCellLocation();
    // A cell keeps the actor it has; a second one of the same cell stays out of the lookups.
    if (FindPartitionActor(CellLocation)) return;
    const FIntPoint Cell = RZFoliageCells::CellOf(CellLocation);
    FoliagePartitionActors.Add(Cell, PartitionActor);
}

// Records the removal first and takes the instance out afterwards. If no partition actor can be
// had, the instance stays, so an instance is not removed here without a record that could bring it
// back.
void URZ_FoliageReplacementWorldSubsystem::RegisterRemovedInstance(URZ_InteractableFoliageStaticMeshComponent* Component, int32 InstanceIndex,
                                                                  float RestoreDelay)
{
    if (!HasAuthority())
    {
        UE_LOG(LogTWLandscape, Warning, TEXT("RegisterRemovedInstance: called without authority; ignored."));
        return;
    }
    if (!IsUsableComponent(Component)) return;
    FTransform WorldTransform;
    if (!Component->GetInstanceTransform(InstanceIndex, WorldTransform, true))
    {
        UE_LOG(LogTWLandscape, Warning, TEXT("RegisterRemovedInstance: invalid instance index %d."), InstanceIndex);
        return;
    }
    const FVector Location = WorldTransform.GetTranslation();
    ARZ_FoliagePartitionActor* PartitionActor = FindOrSpawnPartitionActor(Location);
    if (!PartitionActor) return;
    // The transform is read and stored before RemoveInstance, because afterwards InstanceIndex may
    // name another instance or none.
    PartitionActor->ReplacedInstances.AddReplacedInstance(WorldTransform, Component->GetStaticMesh());
    // The component may hold instances outside the cells it covered when it registered: it is
    // found under the instance's cell from now on, so the restore finds it there.
    if (CellKeysByComponent.Contains(Component))
    {
        AddToKey(MakeKey(RZFoliageCells::CellOf(Location), Component->GetStaticMesh()), Component);
    }
    Component->RemoveInstance(InstanceIndex);
    // A delay of zero or less queues no restore; the instance then stays away until
    // ScheduleRestore or RegisterRestoredInstance is called for its location. At game time 100, a
    // delay of 30 gives the deadline 130.
    if (RestoreDelay > 0.0f) PushSchedule(Location, GetGameTime() + RestoreDelay);
}

// Does not check that a record exists: a location without one is dropped when its deadline comes.
// A delay of zero or less makes the restore due at once, and it runs when the timer next fires.
void URZ_FoliageReplacementWorldSubsystem::ScheduleRestore(const FVector& Location, float Delay)
{
    if (!HasAuthority()) return;
    PushSchedule(Location, GetGameTime() + Delay);
}

// The map holds the deadline in force for a location, while the heap only orders them. Scheduling
// again overwrites the map entry and leaves the old heap entry behind, to be skipped when it is
// popped. The map compares locations exactly, not rounded to tenths as the records are, so callers
// should pass the same location each time.
void URZ_FoliageReplacementWorldSubsystem::PushSchedule(const FVector& Location, double ExpireTime)
{
    RestoreRegistry.HandleToExpirationTime.Add(Location, ExpireTime);
    RestoreRegistry.ExpirationQueue.HeapPush(FRZ_FoliageRestoreEntry{ExpireTime, Location}, FExpiresEarlier());
    UpdateRestoreTimer();
}

// Keeps a single timer for the earliest deadline, and none when the queue is empty. It has to run
// after each change to the queue.
void URZ_FoliageReplacementWorldSubsystem::UpdateRestoreTimer()
{
    if (!HasAuthority()) return;
    FTimerManager& Timers = GetWorld()->GetTimerManager();
    if (RestoreRegistry.ExpirationQueue.IsEmpty())
    {
        if (Timers.TimerExists(RestoreTimerHandle)) Timers.ClearTimer(RestoreTimerHandle);
        RestoreTimerHandle.Invalidate();
        return;
    }
    const double Delay = std::max(0.0, RestoreRegistry.ExpirationQueue.HeapTop().ExpireTime - GetGameTime());
    if (Timers.TimerExists(RestoreTimerHandle) && !Timers.IsTimerPaused(RestoreTimerHandle))
    {
        const float Remaining = Timers.GetTimerRemaining(RestoreTimerHandle);
        // A timer that fires no later than needed is kept, because ProcessPendingRestores sets the
        // next one even if nothing was due. With 5 seconds remaining and a delay of 30 it stays
        // and is set again when it fires; with 30 remaining and a delay of 5 it is replaced.
        if (Remaining > 0.0f && Remaining <= Delay) return;
    }
    const float Rate = Delay > MinimumTimerDelay ? static_cast<float>(Delay) : MinimumTimerDelay;
    Timers.SetTimer(RestoreTimerHandle, this, &ThisClass::ProcessPendingRestores, Rate, false);
}

// Collects what is due first and restores it afterwards, so the loop over the heap does not run
// while instances are being added and the schedule may change.
void URZ_FoliageReplacementWorldSubsystem::ProcessPendingRestores()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_FoliageReplacementWorldSubsystem::ProcessPendingRestores");
    const double Now = GetGameTime();
    TArray<FVector> Due;
    TArray<FRZ_FoliageRestoreEntry>& Queue = RestoreRegistry.ExpirationQueue;
    while (!Queue.IsEmpty() && Now >= Queue.HeapTop().ExpireTime)
    {
        FRZ_FoliageRestoreEntry Entry;
        Queue.HeapPop(Entry, FExpiresEarlier());
        const double* Current = RestoreRegistry.HandleToExpirationTime.Find(Entry.Location);
        // Skips entries that were cancelled or replaced. If a deadline of 130 was moved to 200,
        // the entry popped at 130 differs from the map by 70 and is ignored, and the entry for 200
        // counts later.
        if (!Current || std::abs(*Current - Entry.ExpireTime) > ExpiryTolerance) continue;
        Due.Add(Entry.Location);
        // With the location gone from the map, a second heap entry with the same deadline finds
        // nothing and is skipped.
        RestoreRegistry.HandleToExpirationTime.Remove(Entry.Location);
    }
    for (const FVector& Location : Due) RegisterRestoredInstance(Location);
    UpdateRestoreTimer();
}

// Restores one instance now, whether its deadline has come or a caller asks for it early. The work
// is done by RemoveReplacedInstance, which calls RestoreInstance and drops the record if that
// succeeds.
void URZ_FoliageReplacementWorldSubsystem::RegisterRestoredInstance(const FVector& Location)
{
    if (!HasAuthority())
    {
        UE_LOG(LogTWLandscape, Warning, TEXT("RegisterRestoredInstance: called without authority; ignored."));
        return;
    }
    ARZ_FoliagePartitionActor* PartitionActor = FindPartitionActor(Location);
    if (!PartitionActor) return;
    // Cancels a deadline still to come; its heap entry stays and is skipped when popped.
    RestoreRegistry.HandleToExpirationTime.Remove(Location);
    FRZ_ReplacedInstanceList& List = PartitionActor->ReplacedInstances;
    // RemoveReplacedInstance returns false both for a missing record and for a failed restore.
    // Checking first means that only a failed restore is put on the waiting list.
    if (List.FindReplacedInstance(Location) == INDEX_NONE) return;
    if (List.RemoveReplacedInstance(Location))
    {
        RestoreRegistry.AwaitingRestore.RemoveSwap(Location);
        return;
    }
    MarkAwaitingRestore(Location);
}

void URZ_FoliageReplacementWorldSubsystem::MarkAwaitingRestore(const FVector& Location)
{
    RestoreRegistry.AwaitingRestore.AddUnique(Location);
}

bool URZ_FoliageReplacementWorldSubsystem::HasInstanceAt(const URZ_InteractableFoliageStaticMeshComponent& Component, const FVector& Location) const
{
    // Candidates are first compared in the component's space (cheap), and only near ones in world
    // space as the records compare them: locations that quantize alike lie within 0.1 on each axis.
    const FTransform ComponentTransform = Component.GetComponentTransform();
    const double MinScale = ComponentTransform.GetScale3D().GetAbsMin();
    const bool bPrefilter = MinScale > UE_KINDA_SMALL_NUMBER;
    const FVector LocalTarget = bPrefilter ? ComponentTransform.InverseTransformPosition(Location) : FVector::ZeroVector;
    // Points that quantize alike are at most 0.1 apart on each axis, so about 0.173 in all, which
    // 0.2 covers. Dividing by the smallest scale turns this into a reach in component space: with
    // a scale of 2 it is 0.1. When the scale is close to zero the inverse is of no use, and each
    // candidate goes straight to the world-space comparison.
    const double LocalReachSquared = bPrefilter ? FMath::Square(0.2 / MinScale) : 0.0;
    auto StandsThere = [&](int32 Index) {
        FTransform Relative;
        if (!Component.GetInstanceTransform(Index, Relative, false)) return false;
        if (bPrefilter && FVector::DistSquared(Relative.GetTranslation(), LocalTarget) > LocalReachSquared) return false;
        return RZFoliageCells::SameQuantizedLocation(ComponentTransform.TransformPosition(Relative.GetTranslation()), Location);
    };
    // A component in the grid is asked around the location only, so that restoring costs the same in
    // a small component as in a large one.
    const URZ_GridQueryManager* Manager = Component.GetGridQueryManager();
    URZ_GridQuerySubsystem* Grids = URZ_GridQuerySubsystem::Get(GetWorld());
    if (IsUsable(Manager) && IsUsable(Grids))
    {
        const FVector Quantized = RZFoliageCells::QuantizeLocation(Location);
        const FVector Extent(ApplySearchExtent);
        TArray<FRZ_GridQueryItem> Items;
        Grids->QueryByTag(FBox(Quantized - Extent, Quantized + Extent), Items, Manager->GetGridTag(), -1.0f, false);
        const int32 ManagerID = Manager->GetManagerID();
        // Other components' instances can answer the same query, so an item counts only if it
        // carries this component's manager ID.
        return std::any_of(Items.begin(), Items.end(), [&](const FRZ_GridQueryItem& Item) { return Item.ManagerID == ManagerID && StandsThere(Item.InstanceIndex); });
    }
    // A component without a usable grid manager has to be searched instance by instance.
    for (int32 Index = 0; Index < Component.GetInstanceCount(); ++Index)
    {
        if (StandsThere(Index)) return true;
    }
    return false;
}

// Returns true when the instance stands at its place afterwards, including when it was there
// already, so that the caller can drop the record without creating a duplicate. False means that
// the mesh is not loaded or that no component is registered for the cell and mesh.
bool URZ_FoliageReplacementWorldSubsystem::RestoreInstance(const FTransform& Transform, const TSoftObjectPtr<UStaticMesh>& Mesh)
{
    const FVector Location = Transform.GetTranslation();
    // Done before anything can fail: the removal no longer holds, and a component that registers
    // later on a client must not lose this instance again.
    ClearPendingRemoval(Location, Mesh);
    // Get does not load the mesh; it returns null until something else has loaded it.
    UStaticMesh* StaticMesh = Mesh.Get();
    if (!IsUsable(StaticMesh))
    {
        UE_LOG(LogTWLandscape, Warning, TEXT("RestoreInstance: mesh could not be resolved."));
        return false;
    }
    URZ_InteractableFoliageStaticMeshComponent* Component = FindRegisteredComponent(Location, StaticMesh);
    if (!Component)
    {
        UE_LOG(LogTWLandscape, Warning, TEXT("RestoreInstance: no registered component for this cell/mesh."));
        return false;
    }
    if (HasInstanceAt(*Component, Location)) return true;
    // On the authority the record is still in the list during AddInstance, so IsInstanceRemoved
    // still answers true for this location. The flag is up for exactly this call and marks the new
    // instance as a restore.
    bIsRestoring = true;
    Component->AddInstance(Transform, true);
    bIsRestoring = false;
    return true;
}

// Returns true once the query has run, even if nothing was removed. The instances go without a
// scheduled restore.
bool URZ_FoliageReplacementWorldSubsystem::RemoveFoliageInBounds(const FBox& Bounds)
{
    if (!GetWorld() || !HasAuthority() || !Bounds.IsValid) return false;
    URZ_GridQuerySubsystem* Grids = URZ_GridQuerySubsystem::Get(GetWorld());
    if (!IsUsable(Grids)) return false;
    TArray<FRZ_GridQueryItem> Items;
    Grids->QueryByTag(Bounds, Items, InstancedFoliageTag(), -1.0f, false);
    for (auto& [Component, Indices] : GroupByComponent(*Grids, Items))
    {
        // The indices 1, 7, 3, 3 become 7, 3, 1, so removing 7 does not shift 3 or 1.
        SortDescendingUnique(Indices);
        const FTransform ComponentTransform = Component->GetComponentTransform();
        for (const int32 Index : Indices)
        {
            FVector Location;
            // The query's results are narrowed to instances whose own location lies within the
            // bounds, faces included.
            if (!WorldLocationOf(*Component, ComponentTransform, Index, Location) || !InsideBoxFaces(Bounds, Location)) continue;
            RegisterRemovedInstance(Component, Index, 0.0f);
        }
    }
    return true;
}

TArray<FRZ_FoliageCellMeshKey> URZ_FoliageReplacementWorldSubsystem::CoveredKeys(const URZ_InteractableFoliageStaticMeshComponent& Component) const
{
    TArray<FRZ_FoliageCellMeshKey> Keys;
    const UStaticMesh* Mesh = Component.GetStaticMesh();
    // The component's own cell comes first, and RegisterComponentForReplacement compares that
    // entry to notice a moved component. It also gives a component without instances one key.
    Keys.Add(MakeKey(RZFoliageCells::CellOf(Component.GetComponentLocation()), Mesh));
    for (int32 Index = 0; Index < Component.GetInstanceCount(); ++Index)
    {
        FTransform WorldTransform;
        if (Component.GetInstanceTransform(Index, WorldTransform, true))
        {
            Keys.AddUnique(MakeKey(RZFoliageCells::CellOf(WorldTransform.GetTranslation()), Mesh));
        }
    }
    return Keys;
}

// The two maps mirror each other: one finds components by cell and mesh, the other the keys of a
// component. They have to change together, or UnregisterComponentForReplacement would leave
// entries behind.
void URZ_FoliageReplacementWorldSubsystem::AddToKey(const FRZ_FoliageCellMeshKey& Key, URZ_InteractableFoliageStaticMeshComponent* Component)
{
    ComponentsByCell.FindOrAdd(Key).AddUnique(Component);
    CellKeysByComponent.FindOrAdd(Component).AddUnique(Key);
}

void URZ_FoliageReplacementWorldSubsystem::RegisterComponentForReplacement(URZ_InteractableFoliageStaticMeshComponent* Component)
{
    if (!IsUsableComponent(Component)) return;
    const TArray<FRZ_FoliageCellMeshKey> Keys = CoveredKeys(*Component);
    if (const TArray<FRZ_FoliageCellMeshKey>* Current = CellKeysByComponent.Find(Component))
    {
        // A component known under cells A and B that now covers just A keeps both, so removed
        // instances in B can still be restored into it. If it now covers A and C, it is registered
        // afresh.
        const bool bAllCovered = std::all_of(Keys.begin(), Keys.end(), [Current](const FRZ_FoliageCellMeshKey& Key) { return Current->Contains(Key); });
        // Unchanged, or only instances gone from a cell: the component stays where it was found.
        if (bAllCovered && !Current->IsEmpty() && (*Current)[0] == Keys[0]) return;
        UnregisterComponentForReplacement(Component);
    }
    for (const FRZ_FoliageCellMeshKey& Key : Keys) AddToKey(Key, Component);
    // Comes last, because the retried restores look the component up under the keys just added.
    RetryAwaitingRestores(Keys);
}

// Adds a single cell to a component that is already registered, without going through its
// instances again. Components that are not registered are ignored.
void URZ_FoliageReplacementWorldSubsystem::RegisterComponentAt(URZ_InteractableFoliageStaticMeshComponent* Component, const FVector& Location)
{
    if (!IsUsableComponent(Component)) return;
    const TArray<FRZ_FoliageCellMeshKey>* Current = CellKeysByComponent.Find(Component);
    if (!Current) return;
    const FRZ_FoliageCellMeshKey Key = MakeKey(RZFoliageCells::CellOf(Location), Component->GetStaticMesh());
    if (Current->Contains(Key)) return;
    AddToKey(Key, Component);
    RetryAwaitingRestores({Key});
}

// Tries the waiting restores again for the cells that have just gained a component. Only the cell
// is compared, not the mesh: if the component has another mesh, the restore fails once more and
// the location keeps waiting.
void URZ_FoliageReplacementWorldSubsystem::RetryAwaitingRestores(const TArray<FRZ_FoliageCellMeshKey>& Keys)
{
    if (!HasAuthority() || RestoreRegistry.AwaitingRestore.IsEmpty()) return;
    // The locations are copied first, because both outcomes below can change AwaitingRestore.
    TArray<FVector> Retry;
    for (const FVector& Location : RestoreRegistry.AwaitingRestore)
    {
        const FIntPoint Cell = RZFoliageCells::CellOf(Location);
        const bool bCovered = std::any_of(Keys.begin(), Keys.end(), [&Cell](const FRZ_FoliageCellMeshKey& Key) {
            return Key.CellX == Cell.X && Key.CellY == Cell.Y;
        });
        if (bCovered) Retry.Add(Location);
    }
    for (const FVector& Location : Retry)
    {
        const ARZ_FoliagePartitionActor* PartitionActor = FindPartitionActor(Location);
        // With no record left there is nothing to restore, so the location stops waiting.
        if (!PartitionActor || PartitionActor->ReplacedInstances.FindReplacedInstance(Location) == INDEX_NONE)
        {
            RestoreRegistry.AwaitingRestore.RemoveSwap(Location);
            continue;
        }
        RegisterRestoredInstance(Location);
    }
}

void URZ_FoliageReplacementWorldSubsystem::UnregisterComponentForReplacement(URZ_InteractableFoliageStaticMeshComponent* Component)
{
    TArray<FRZ_FoliageCellMeshKey> Keys;
    // Works from the keys stored at registration rather than from the component's present state,
    // so the entries are found even if its mesh or instances have changed since.
    if (!CellKeysByComponent.RemoveAndCopyValue(Component, Keys)) return;
    for (const FRZ_FoliageCellMeshKey& Key : Keys)
    {
        TArray<TWeakObjectPtr<URZ_InteractableFoliageStaticMeshComponent>>* Components = ComponentsByCell.Find(Key);
        if (!Components)
        {
            UE_LOG(LogTWLandscape, Warning,
                   TEXT("UnregisterComponentForReplacement: trying to unregister component for cell that has no registered components."));
            continue;
        }
        Components->RemoveSwap(Component);
        if (Components->IsEmpty()) ComponentsByCell.Remove(Key);
    }
}

URZ_InteractableFoliageStaticMeshComponent* URZ_FoliageReplacementWorldSubsystem::FindRegisteredComponent(const FVector& Location,
                                                                                                         const UStaticMesh* Mesh) const
{
    const auto* Components = ComponentsByCell.Find(MakeKey(RZFoliageCells::CellOf(Location), Mesh));
    if (!Components) return nullptr;
    for (const TWeakObjectPtr<URZ_InteractableFoliageStaticMeshComponent>& Weak : *Components)
    {
        // Components destroyed without being unregistered are passed over, and the first usable
        // one is taken.
        if (URZ_InteractableFoliageStaticMeshComponent* Component = Weak.Get(); IsUsableComponent(Component)) return Component;
    }
    return nullptr;
}

// Tells whether an instance of this mesh should be absent here. The authority asks the records of
// the cell, while a client asks PendingRemovals, which is filled from the replicated records.
bool URZ_FoliageReplacementWorldSubsystem::IsInstanceRemoved(const FVector& Location, const UStaticMesh* Mesh) const
{
    if (!IsUsable(Mesh)) return false;
    const TSoftObjectPtr<UStaticMesh> MeshReference(Mesh);
    if (HasAuthority())
    {
        const ARZ_FoliagePartitionActor* PartitionActor = FindPartitionActor(Location);
        return PartitionActor && PartitionActor->ReplacedInstances.ContainsInstance(Location, MeshReference);
    }
    const TSet<FVector>* Removed = PendingRemovals.Find(MeshReference.ToSoftObjectPath());
    // The set holds quantized points, so the location has to go through the same rounding for the
    // exact comparison to match.
    return Removed && Removed->Contains(RZFoliageCells::QuantizeLocation(Location));
}

void URZ_FoliageReplacementWorldSubsystem::ApplyRemovedInstance(const FVector& Location, const TSoftObjectPtr<UStaticMesh>& Mesh)
{
    const FVector Quantized = RZFoliageCells::QuantizeLocation(Location);
    // Stored before the early returns below, so that a client whose mesh or grid is not ready yet
    // still applies the removal when the component turns up. The authority has the record itself
    // to ask.
    if (!HasAuthority()) PendingRemovals.FindOrAdd(Mesh.ToSoftObjectPath()).Add(Quantized);
    const UStaticMesh* StaticMesh = Mesh.Get();
    if (!IsUsable(StaticMesh)) return;
    URZ_GridQuerySubsystem* Grids = URZ_GridQuerySubsystem::Get(GetWorld());
    if (!IsUsable(Grids)) return;
    const FVector Extent(ApplySearchExtent);
    TArray<FRZ_GridQueryItem> Items;
    Grids->QueryByTag(FBox(Quantized - Extent, Quantized + Extent), Items, InstancedFoliageTag(), -1.0f, false);
    for (auto& [Component, Indices] : GroupByComponent(*Grids, Items))
    {
        if (Component->GetStaticMesh() != StaticMesh) continue;
        TArray<int32> Matching;
        const FTransform ComponentTransform = Component->GetComponentTransform();
        for (const int32 Index : Indices)
        {
            FVector At;
            // Rounding the quantized point again does not move it: 12.34 gives 12.3, and 12.3
            // gives 12.3.
            if (WorldLocationOf(*Component, ComponentTransform, Index, At) && RZFoliageCells::SameQuantizedLocation(At, Quantized)) Matching.Add(Index);
        }
        SortDescendingUnique(Matching);
        for (const int32 Index : Matching) Component->RemoveInstance(Index);
    }
}

// Takes out of a component the instances that are recorded as removed, for components that appear
// after the records were applied.
void URZ_FoliageReplacementWorldSubsystem::ApplyPendingRemovals(URZ_InteractableFoliageStaticMeshComponent* Component)
{
    if (!IsUsableComponent(Component) || !IsUsable(Component->GetStaticMesh())) return;
    // Counts down so that a removal does not shift the indices still to be visited.
    for (int32 Index = Component->GetInstanceCount() - 1; Index >= 0; --Index)
    {
        FTransform WorldTransform;
        if (Component->GetInstanceTransform(Index, WorldTransform, true) && IsInstanceRemoved(WorldTransform.GetTranslation(), Component->GetStaticMesh()))
        {
            Component->RemoveInstance(Index);
        }
    }
}

void URZ_FoliageReplacementWorldSubsystem::ClearPendingRemoval(const FVector& Location, const TSoftObjectPtr<UStaticMesh>& Mesh)
{
    TSet<FVector>* Removed = PendingRemovals.Find(Mesh.ToSoftObjectPath());
    if (!Removed) return;
    Removed->Remove(RZFoliageCells::QuantizeLocation(Location));
    // Drops the mesh's entry with its last location, so the map does not collect empty sets.
    if (Removed->IsEmpty()) PendingRemovals.Remove(Mesh.ToSoftObjectPath());
}

// Stores each deadline as the time left, because the world time it refers to means nothing in the
// next session. At time 100, a deadline of 130 is saved as 30, and one that has passed as 0.
// Reading the map rather than the heap leaves out replaced entries.
void URZ_FoliageReplacementWorldSubsystem::CaptureSavedRestores()
{
    const double Now = GetGameTime();
    RestoreRegistry.SavedRestores.Reset();
    for (const auto& [Location, ExpireTime] : RestoreRegistry.HandleToExpirationTime)
    {
        RestoreRegistry.SavedRestores.Add(FRZ_FoliageSavedRestore{Location, std::max(0.0, ExpireTime - Now)});
    }
}

// Replaces the present schedule with the saved one: 30 seconds left, resumed at time 5, gives the
// deadline 35. AwaitingRestore is left alone, since its locations are retried as components
// register.
void URZ_FoliageReplacementWorldSubsystem::ResumeSavedRestores()
{
    const double Now = GetGameTime();
    RestoreRegistry.HandleToExpirationTime.Reset();
    RestoreRegistry.ExpirationQueue.Reset();
    for (const FRZ_FoliageSavedRestore& Saved : RestoreRegistry.SavedRestores)
    {
        const double ExpireTime = Now + std::max(0.0, Saved.RemainingTime);
        RestoreRegistry.HandleToExpirationTime.Add(Saved.Location, ExpireTime);
        // Pushed directly rather than through PushSchedule, so that the timer is worked out once,
        // after the whole queue is in place.
        RestoreRegistry.ExpirationQueue.HeapPush(FRZ_FoliageRestoreEntry{ExpireTime, Saved.Location}, FExpiresEarlier());
    }
    RestoreRegistry.SavedRestores.Reset();
    UpdateRestoreTimer();
}
