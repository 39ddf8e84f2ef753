/*
 * Keeps the records of one actor type through their whole life: creation, spawning, tracking,
 * teardown, recycling, saving and loading. A record lives in ActorRecords under its handle, and
 * RecordGrid mirrors its LastKnownBounds, so the two must change together. SpawnRecordActor marks
 * the handle active and pending and passes a request to the archetype's handler, whose callback
 * lands in OnRecordActorSpawned. From then on listeners on the actor keep the bounds current and
 * report its destruction. TeardownActorRecord ends the active phase: the record either waits in
 * RecycledRegistry until a timer releases it, or is removed together with its save file.
 */
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "Logging/StructuredLog.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZDynamicSpawningLog.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ActorSaveLoadObject.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "RZ_SpawnRegistries.h"
#include "TimerManager.h"

namespace
{
// Null when there is no save subsystem, so callers have to cope with a missing parent.
URZ_SaveLoadObject* ActorSaveParent()
{
    const URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    return Saves ? Saves->GetOutermostSaveObject() : nullptr;
}

// A null actor or one without a root component gives the world origin, not an error.
FVector RootLocation(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}
}

// Hands out a copy, so the caller may keep it while the map changes. OutRecord is left untouched
// when the handle is unknown.
bool URZ_ProximitySpawnManager::GetActorRecord(const FRZ_ActorRecordHandle& RecordKey, FRZ_ActorRecord& OutRecord) const
{
    const FRZ_ActorRecord* Record = ActorRecords.Find(RecordKey);
    if (!Record) return false;
    OutRecord = *Record;
    return true;
}

// Appends to OutActorRecords without clearing it. The grid only narrows the search; each candidate
// is then tested against its own bounds. Touching edges count: with a query of X 0 to 1000, a
// record starting at X 1000 passes and one starting at 1001 does not.
void URZ_ProximitySpawnManager::QueryActorsWithinBounds(const FBox& QueryBounds, TArray<FRZ_ActorRecordHandle>& OutActorRecords) const
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::QueryActorsWithinBounds");
    TArray<FRZ_ActorRecordHandle> Candidates;
    RecordGrid.GatherCandidates(QueryBounds, Candidates);
    OutActorRecords.Reserve(OutActorRecords.Num() + Candidates.Num());
    for (const FRZ_ActorRecordHandle& Handle : Candidates)
    {
        const FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
        if (!Record) continue;
        const FBox& Bounds = Record->LastKnownBounds;
        // X and Y only: a record above or below the box still counts.
        if (Bounds.Max.X >= QueryBounds.Min.X && QueryBounds.Max.X >= Bounds.Min.X && Bounds.Max.Y >= QueryBounds.Min.Y &&
            QueryBounds.Max.Y >= Bounds.Min.Y)
        {
            OutActorRecords.Add(Handle);
        }
    }
}

// Only handles already in ActorRecords are ruled out, so a caller has to add its record before it
// draws the next handle.
FRZ_ActorRecordHandle URZ_ProximitySpawnManager::MakeUnusedHandle() const
{
    // A 32-bit hash may repeat: a handle in use would replace a live record, so draw again.
    FRZ_ActorRecordHandle Handle;
    do
    {
        Handle.Value = GetTypeHash(FGuid::NewGuid());
    } while (ActorRecords.Contains(Handle));
    return Handle;
}

// Makes a record without an actor and without charging the budget entry. The name is built from
// tag and handle, the same way RepairLoadedRecordName rebuilds it after a load.
FRZ_ActorRecordHandle URZ_ProximitySpawnManager::CreateActorRecord(const FRZ_BudgetEntryHandle& BudgetEntryHandle, const FVector& Location)
{
    const FRZ_ActorRecordHandle Handle = MakeUnusedHandle();
    FRZ_ActorRecord Record;
    Record.ActorName = FRZ_ActorRecord::MakeActorName(ActorTypeSettings ? ActorTypeSettings->Tag : FGameplayTag(), Handle.Value);
    Record.BudgetEntryHandle = BudgetEntryHandle;
    Record.HomeLocation = Location;
    // Until an actor reports its place, a box of 100 units to each side stands in: a location at X
    // 500 gives X 400 to 600.
    Record.LastKnownBounds = FBox(Location - FVector(100.0), Location + FVector(100.0));
    // The grid must be filled first, because the next line moves Record away and its bounds may
    // not be read after that.
    RecordGrid.Add(Handle, Record.LastKnownBounds);
    ActorRecords.Add(Handle, std::move(Record));
    return Handle;
}

// Returns a pointer into the cell's budget, good only while that budget's maps stay unchanged.
// Null means the cell has no state, its budget is not there, or the entry is missing.
const FRZ_CellBudgetListEntry* URZ_ProximitySpawnManager::FindRecordBudgetEntry(const FRZ_BudgetEntryHandle& Handle) const
{
    const FRZ_CellSpawnState* State = CellSpawnStates.Find(Handle.CellCoordinates);
    return State && State->CellBudget ? State->CellBudget->FindEntry(Handle) : nullptr;
}

void URZ_ProximitySpawnManager::SpawnRecordActor(const FRZ_ActorRecordHandle& Handle, const FRZ_ActorRecord& Record)
{
    const FRZ_CellBudgetListEntry* Entry = FindRecordBudgetEntry(Record.BudgetEntryHandle);
    URZ_ActorArchetypeSettings* Archetype = Entry ? Entry->ActorArchetypeSettings.Get() : nullptr;
    if (!Archetype) return;
    UWorld* World = GetWorld();
    URZ_SpawnActorHandlerWorldSubsystem* Handlers = World ? World->GetSubsystem<URZ_SpawnActorHandlerWorldSubsystem>() : nullptr;
    URZ_ActorSpawnHandler* Handler = Handlers ? Handlers->GetOrCreateSpawnHandler(Archetype) : nullptr;
    // An archetype without a handler spawns nothing; its record stays inactive.
    if (!Handler) return;
    FRZ_ActorSpawnRequest Request;
    Request.ActorArchetypeSettings = Archetype;
    // The last known place is used rather than HomeLocation, so an actor that had wandered comes
    // back where it was.
    Request.SpawnLocation = Record.LastKnownBounds.GetCenter();
    Request.BudgetEntryHandle = Record.BudgetEntryHandle;
    Request.BudgetEntry = *Entry;
    Request.OnSpawned = FOnActorSpawned::CreateUObject(this, &ThisClass::OnRecordActorSpawned, Handle);
    // Both sets are filled before the request, since a handler that finishes at once runs
    // OnRecordActorSpawned inside the call. Added afterwards, the handle would stay pending with
    // its actor already there.
    ActiveActors.Add(Handle);
    PendingSpawnHandles.Add(Handle);
    // The completion may run inside this call; Record is not used after it.
    Handler->OnRequestSpawnActor(Request);
}

void URZ_ProximitySpawnManager::OnRecordActorSpawned(AActor* Actor, FRZ_ActorRecordHandle Handle)
{
    FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
    // The record may have been removed while the spawn was under way; the callback then leaves the
    // actor alone.
    if (!Record) return;
    PendingSpawnHandles.Remove(Handle);
    Record->SpawnedActor = Actor;
    if (!IsValid(Actor))
    {
        UE_LOGFMT(LogRZ_ActorRecord, Warning, "LoadRecord: SpawnedActor is not valid for actor '{0}'.", Record->ActorName);
        // No actor will come for this spawn: the record gives its slot back instead of holding it.
        DropRecordAndFreeBudget(Handle);
        return;
    }
    // Loading and binding come before FinishSpawning, so the actor begins play with its saved
    // state, and a move or a destruction during that step already reaches the record.
    Record->LoadRecord(this, ActorSaveParent());
    BindActorListeners(Actor, Handle);
    // An actor class may bring its own record component; one is added only when it is absent, and
    // either way it gets the link back to this manager and handle.
    URZ_ActorRecordComponent* Component = Actor->FindComponentByClass<URZ_ActorRecordComponent>();
    if (!Component)
    {
        Component = NewObject<URZ_ActorRecordComponent>(Actor);
        Actor->AddOwnedComponent(Component);
        Component->RegisterComponent();
    }
    Component->Manager = this;
    Component->RecordHandle = Handle;
    // The true flag marks the transform as the default one, so the root keeps the placement it
    // already has and the identity is not applied.
    Actor->FinishSpawning(FTransform::Identity, true);
    if (UE_LOG_ACTIVE(LogRZ_ProximitySpawnManager, Verbose))
    {
        const FVector Location = RootLocation(Actor);
        // Looked up again because FinishSpawning runs gameplay code that can destroy the actor and
        // remove the record, which leaves the earlier pointer dangling.
        const FRZ_ActorRecord* Current = ActorRecords.Find(Handle);
        UE_LOG(LogRZ_ProximitySpawnManager, Verbose, TEXT("Actor spawned: %s at %s."),
               *FString::Printf(TEXT("ActorRecord(%s)"), Current ? *Current->ActorName : TEXT("")),
               *FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Location.X, Location.Y, Location.Z));
    }
}

// Weak lambdas do not fire once the manager is gone, and being bound to it they can be taken off
// with RemoveAll. The handle is captured by value and the record found anew at each call, as
// records may move in the map.
void URZ_ProximitySpawnManager::BindActorListeners(AActor* Actor, const FRZ_ActorRecordHandle& Handle)
{
    if (!Actor) return;
    USceneComponent* Root = Actor->GetRootComponent();
    if (Root) Root->TransformUpdated.AddWeakLambda(this, [this, Handle](USceneComponent*) { UpdateRecordBounds(Handle); });
    Actor->OnDestroyed.AddWeakLambda(this, [this, Handle](AActor* Destroyed) { OnRecordActorDestroyed(Destroyed, Handle); });
}

void URZ_ProximitySpawnManager::UnbindActorListeners(AActor* Actor)
{
    if (!Actor) return;
    USceneComponent* Root = Actor->GetRootComponent();
    if (Root) Root->TransformUpdated.RemoveAll(this);
    Actor->OnDestroyed.RemoveAll(this);
}

void URZ_ProximitySpawnManager::OnRecordActorDestroyed(AActor* Actor, FRZ_ActorRecordHandle Handle)
{
    // Gameplay destroyed the actor (the manager unbinds before it destroys one itself): the record's
    // managed life ends as by a teardown, so it waits out its respawn time or goes, rather than
    // staying active with no actor. A world that ends keeps its records as they are.
    const UWorld* World = GetWorld();
    // A handle no longer active has already been torn down, so a late notice must not register it
    // for recycling a second time.
    if (!World || World->IsTearingDown() || !ActiveActors.Contains(Handle)) return;
    const FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
    // A notice from an actor other than the record's present one is ignored.
    if (!Record || (Record->SpawnedActor.IsValid() && Record->SpawnedActor.Get() != Actor)) return;
    TeardownActorRecord(Handle);
}

// Moves the box so its centre is at the actor's root and keeps its size: X -100 to 100 becomes X
// 400 to 600 for a root at X 500. The grid receives the old box too, so LastKnownBounds must never
// change without it.
void URZ_ProximitySpawnManager::UpdateRecordBounds(FRZ_ActorRecordHandle Handle)
{
    FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
    if (!Record || !Record->SpawnedActor.IsValid()) return;
    const FBox OldBounds = Record->LastKnownBounds;
    Record->LastKnownBounds = OldBounds.MoveTo(RootLocation(Record->SpawnedActor.Get()));
    RecordGrid.Move(Handle, OldBounds, Record->LastKnownBounds);
}

// The handle is taken by value because unbinding and the removal from ActiveActors can destroy the
// storage a reference would point into.
void URZ_ProximitySpawnManager::TeardownActorRecord(FRZ_ActorRecordHandle RecordKey)
{
    FRZ_ActorRecord* Record = ActorRecords.Find(RecordKey);
    if (!Record) return;
    if (AActor* Actor = Record->SpawnedActor.Get()) UnbindActorListeners(Actor);
    ActiveActors.Remove(RecordKey);
    PendingSpawnHandles.Remove(RecordKey);
    const FRZ_CellBudgetListEntry* Entry = FindRecordBudgetEntry(Record->BudgetEntryHandle);
    const URZ_ActorArchetypeSettings* Archetype = Entry ? Entry->ActorArchetypeSettings.Get() : nullptr;
    if (Archetype && Archetype->CanRespawn)
    {
        // The record keeps its budget slot until its respawn time is over; the actor is gameplay's.
        RecycledRegistry.Register(this, RecordKey, Record->BudgetEntryHandle);
        return;
    }
    // Reached when the archetype cannot respawn or its entry is no longer found. The record goes
    // at once, and the entry's count is left as it is.
    RemoveActorRecord(RecordKey);
}

// An actor already being destroyed is not destroyed again, as happens when this runs from its own
// OnDestroyed. The pointer is cleared in both cases.
void URZ_ProximitySpawnManager::DestroyRecordActor(FRZ_ActorRecord& Record)
{
    AActor* Actor = Record.SpawnedActor.Get();
    if (IsValid(Actor) && !Actor->IsActorBeingDestroyed()) Actor->Destroy(false, true);
    Record.SpawnedActor.Reset();
}

void URZ_ProximitySpawnManager::RemoveActorRecord(const FRZ_ActorRecordHandle& Handle)
{
    FRZ_ActorRecord Record;
    // The record leaves the map first, so code run by the destruction below finds no record for
    // this handle. The local copy supplies what the remaining steps need.
    if (!ActorRecords.RemoveAndCopyValue(Handle, Record)) return;
    if (AActor* Actor = Record.SpawnedActor.Get()) UnbindActorListeners(Actor);
    DestroyRecordActor(Record);
    // The file may come from an earlier play of the world: its path is built from the name even when
    // this run never made the record's save object.
    URZ_SaveLoadObject* Parent = ActorSaveParent();
    URZ_ActorSaveLoadObject* Save = IsValid(Record.SaveLoadObject) ? Record.SaveLoadObject.Get()
                                    : Parent                        ? Record.GetOrCreateSaveLoadObject(this, Parent)
                                                                    : nullptr;
    if (Save && Save->ExistsOnDisk()) Save->DeleteSaveFileFromDisk();
    RecordGrid.Remove(Handle, Record.LastKnownBounds);
}

// Records still waiting for their spawn have no actor to read state from and are skipped.
void URZ_ProximitySpawnManager::SaveActiveActors()
{
    URZ_SaveLoadObject* Parent = ActorSaveParent();
    for (const FRZ_ActorRecordHandle& Handle : ActiveActors)
    {
        FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
        if (Record && Record->SpawnedActor.IsValid()) Record->SaveRecord(this, Parent);
    }
}

bool URZ_ProximitySpawnManager::RepairLoadedRecordName(const FRZ_ActorRecordHandle& Handle, FRZ_ActorRecord& Record) const
{
    // The saved name becomes a file name: only the form the records make ("<tag>_<handle>") is
    // taken. Another name is rebuilt from the handle, or the record is dropped when it cannot be.
    if (ActorTypeSettings)
    {
        const FString Expected = FRZ_ActorRecord::MakeActorName(ActorTypeSettings->Tag, Handle.Value);
        if (Record.ActorName == Expected) return true;
        if (RZ_SaveUtilities::IsSafePathComponent(Expected))
        {
            UE_LOGFMT(LogRZ_ProximitySpawnManager, Warning, "OnLoaded: actor record {0} had the name '{1}'; renamed to '{2}'.", Handle.Value,
                      Record.ActorName, Expected);
            Record.ActorName = Expected;
            return true;
        }
    }
    else
    {
        // Without the type its tag is unknown: the name must still end in the handle and be one file name.
        const FString Suffix = FString::Printf(TEXT("_%u"), Handle.Value);
        // For handle 42 the suffix is "_42". "Deer_42" goes on to the path check, "_42" fails for
        // having nothing before the suffix, and "Deer_142" fails because the underscore is part of
        // the match.
        if (Record.ActorName.Len() > Suffix.Len() && Record.ActorName.EndsWith(Suffix) && RZ_SaveUtilities::IsSafePathComponent(Record.ActorName))
        {
            return true;
        }
    }
    UE_LOGFMT(LogRZ_ProximitySpawnManager, Warning, "OnLoaded: dropping actor record {0} with the unusable name '{1}'.", Handle.Value,
              Record.ActorName);
    return false;
}

// Rebuilds what hangs on the loaded records: run-time pointers are cleared, names and bounds
// repaired, and the grid and the per-cell lists filled from them.
void URZ_ProximitySpawnManager::OnLoaded()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::OnLoaded");
    InitializeForActorType(ActorTypeSettings);
    LoadedRecordsByCell.Reset();
    LoadedRecordsByCell.Reserve(ActorRecords.Num());
    TArray<FRZ_ActorRecordHandle> Dropped;
    for (auto& Pair : ActorRecords)
    {
        FRZ_ActorRecord& Record = Pair.Value;
        Record.SpawnedActor.Reset();
        Record.SaveLoadObject = nullptr;
        if (!RepairLoadedRecordName(Pair.Key, Record))
        {
            Dropped.Add(Pair.Key);
            continue;
        }
        if (!Record.LastKnownBounds.IsValid) Record.LastKnownBounds = FBox(Record.HomeLocation - FVector(100.0), Record.HomeLocation + FVector(100.0));
        LoadedRecordsByCell.FindOrAdd(Record.BudgetEntryHandle.CellCoordinates).Add(Pair.Key);
        RecordGrid.Add(Pair.Key, Record.LastKnownBounds);
    }
    // Removal waits until the loop is over, since it would disturb the iteration. Dropped records
    // never entered the grid or the cell lists, so only the map entry goes and no save file is
    // touched.
    for (const FRZ_ActorRecordHandle& Handle : Dropped) ActorRecords.Remove(Handle);
    // The timer itself is not part of the loaded state, so a queue that still holds records needs
    // a new one.
    if (!RecycledRegistry.ExpirationQueue.IsEmpty()) ScheduleRecycleTimer();
}

// ---- Recycled records ----

float URZ_ProximitySpawnManager::GetWorldRunningTime() const
{
    const UWorld* World = GetWorld();
    return World ? static_cast<float>(World->GetTimeSeconds()) : 0.0f;
}

// Arms a single one-shot timer for the head of the queue, or clears it when the queue is empty.
void URZ_ProximitySpawnManager::ScheduleRecycleTimer()
{
    UWorld* World = GetWorld();
    if (!World) return;
    FTimerManager& Timers = World->GetTimerManager();
    if (RecycledRegistry.ExpirationQueue.IsEmpty())
    {
        if (Timers.TimerExists(RecycleTimerHandle)) Timers.ClearTimer(RecycleTimerHandle);
        RecycleTimerHandle.Invalidate();
        return;
    }
    const float Delay = FMath::Max(0.0f, RecycledRegistry.ExpirationQueue[0].ExpireTime - GetWorldRunningTime());
    if (Timers.TimerExists(RecycleTimerHandle) && !Timers.IsTimerPaused(RecycleTimerHandle))
    {
        const float Remaining = Timers.GetTimerRemaining(RecycleTimerHandle);
        // A timer due no later than needed is kept: with a delay of 30 and 20 left it fires early,
        // releases what has expired and schedules again; with 50 left it is replaced. A timer now
        // firing reports 0 left, so the call from its own callback sets a new one.
        if (Remaining > 0.0f && Remaining <= Delay) return;
    }
    // SetTimer treats a rate of zero or less as a request to clear, so an overdue record still
    // needs a small positive delay.
    Timers.SetTimer(RecycleTimerHandle, this, &ThisClass::ProcessPendingRecycledRecords, Delay > 0.001f ? Delay : 0.001f, false);
}

void URZ_ProximitySpawnManager::ProcessPendingRecycledRecords()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_ProximitySpawnManager::ProcessPendingRecycledRecords");
    TArray<FRZ_ActorRecordHandle> Released;
    RecycledRegistry.PopExpired(GetWorldRunningTime(), Released);
    for (const FRZ_ActorRecordHandle& Handle : Released)
    {
        const FRZ_ActorRecord* Record = ActorRecords.Find(Handle);
        if (!Record) continue;
        if (FRZ_CellSpawnState* State = CellSpawnStates.Find(Record->BudgetEntryHandle.CellCoordinates))
        {
            // Takes one record off the entry's charged count, say from 3 to 2, which opens the
            // slot. It has to come before RemoveActorRecord, which frees the record that Record
            // points to.
            State->CellBudget->AdjustRemainingBudget(Record->BudgetEntryHandle, -1);
        }
        RemoveActorRecord(Handle);
    }
    if (!RecycledRegistry.ExpirationQueue.IsEmpty()) ScheduleRecycleTimer();
}
