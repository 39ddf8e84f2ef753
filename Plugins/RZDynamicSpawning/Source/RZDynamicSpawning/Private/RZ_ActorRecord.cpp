/*
 * Manages the records of spawned actors: the save of each actor, a grid that finds records near a
 * box, and a registry of recycled records waiting to expire. The grid stores no bounds, so Remove
 * and Move must be given the bounds a record was last filed with. The registry pairs a queue
 * ordered by expiry time with a map holding the current time of each handle, and the map decides
 * whether a queue entry still counts. The save handler turns these times into time left before a
 * save, and back into clock times after a save or load.
 */
#include "RZ_ActorRecord.h"

#include "GameFramework/Actor.h"
#include "Logging/StructuredLog.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZDynamicSpawningLog.h"
#include "RZ_ActorArchetypeSettings.h"
#include "RZ_ActorSaveLoadObject.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_ActorRecordHandle).Property("Value", &FRZ_ActorRecordHandle::Value, CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_ActorRecord)
    .Property("BudgetEntryHandle", &FRZ_ActorRecord::BudgetEntryHandle, CPF_SaveGame)
    .Property("ActorName", &FRZ_ActorRecord::ActorName, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("LastKnownBounds", &FRZ_ActorRecord::LastKnownBounds, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("HomeLocation", &FRZ_ActorRecord::HomeLocation, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpawnedActor", &FRZ_ActorRecord::SpawnedActor, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    // Reflected (not saved) so that the record keeps its save object alive.
    .Property("SaveLoadObject", &FRZ_ActorRecord::SaveLoadObject, CPF_Transient);

IMPLEMENT_CLASS(URZ_ActorRecordComponent);

IMPLEMENT_STRUCT(FExpirationEntry)
    .Property("ExpireTime", &FExpirationEntry::ExpireTime, CPF_SaveGame)
    .Property("Handle", &FExpirationEntry::Handle, CPF_SaveGame);

// Map and queue are both saved, so the queue needs no rebuilding after a load and outdated entries
// can still be told apart.
IMPLEMENT_STRUCT(FRZ_RecycledActorRegistry)
    .Property("HandleToExpirationTime", &FRZ_RecycledActorRegistry::HandleToExpirationTime, CPF_SaveGame)
    .Property("ExpirationQueue", &FRZ_RecycledActorRegistry::ExpirationQueue, CPF_SaveGame);

IMPLEMENT_CLASS(URZ_ProximitySpawnManager_SaveLoadHandler);

// ---- Records and their actor saves ----

FString FRZ_ActorRecord::MakeActorName(const FGameplayTag& TypeTag, uint32 HandleValue)
{
    // For example, the tag Creature.Wolf and the value 7 give "Creature.Wolf_7".
    return FString::Printf(TEXT("%s_%u"), *TypeTag.ToString(), HandleValue);
}

// Makes the save object on first use and keeps it. Returns null when there is no save subsystem or
// manager, or when the name is refused, so callers have to check.
URZ_ActorSaveLoadObject* FRZ_ActorRecord::GetOrCreateSaveLoadObject(URZ_ProximitySpawnManager* Manager, URZ_SaveLoadObject* Parent)
{
    if (!IsValid(SaveLoadObject))
    {
        URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
        if (!Saves || !Manager) return nullptr;
        // The name becomes a file name below the save folder: nothing else is accepted.
        if (!RZ_SaveUtilities::IsSafePathComponent(ActorName))
        {
            UE_LOGFMT(LogRZ_ActorRecord, Warning, "GetOrCreateSaveLoadObject: '{0}' cannot name an actor save.", ActorName);
            return nullptr;
        }
        URZ_ActorSaveLoadObject* Made = NewObject<URZ_ActorSaveLoadObject>(Saves);
        Made->Initialize(Manager, ActorName, nullptr, FString());
        Made->SetFolderName(TEXT("SpawnedActors"));
        SaveLoadObject = Made;
    }
    // Refreshed on each call, not only on creation, because the record may have a different actor
    // or parent since the last one.
    SaveLoadObject->AssignedActor = SpawnedActor.Get();
    SaveLoadObject->SetParentSaveLoadObject(Parent);
    return SaveLoadObject;
}

void FRZ_ActorRecord::SaveRecord(URZ_ProximitySpawnManager* Manager, URZ_SaveLoadObject* Parent)
{
    if (!SpawnedActor.IsValid())
    {
        UE_LOGFMT(LogRZ_ActorRecord, Warning, "SaveRecord: SpawnedActor is not valid for actor '{0}'.", ActorName);
        return;
    }
    if (URZ_ActorSaveLoadObject* Save = GetOrCreateSaveLoadObject(Manager, Parent)) Save->Save();
}

void FRZ_ActorRecord::LoadRecord(URZ_ProximitySpawnManager* Manager, URZ_SaveLoadObject* Parent)
{
    if (!SpawnedActor.IsValid())
    {
        UE_LOGFMT(LogRZ_ActorRecord, Warning, "LoadRecord: SpawnedActor is not valid for actor '{0}'.", ActorName);
        return;
    }
    URZ_ActorSaveLoadObject* Save = GetOrCreateSaveLoadObject(Manager, Parent);
    // A record that was never saved has no file yet; loading is then skipped without a warning.
    if (Save && Save->ExistsOnDisk()) Save->Load();
}

// ---- Record grid ----

void FRZ_RecordGrid::Reset(float InCellSize)
{
    // A size of zero or less falls back to 500, which keeps the reciprocal finite. Handles filed
    // under the old size would sit in the wrong cells, so everything is cleared and the caller
    // must add the records again.
    CellSize = InCellSize > 0.0f ? InCellSize : 500.0f;
    InvCellSize = 1.0f / CellSize;
    Cells.Reset();
    Overflow.Reset();
}

FIntPoint FRZ_RecordGrid::CellOf(const FBox& Bounds, bool& bOverflow) const
{
    const FVector Size = Bounds.GetSize();
    // Records are filed by centre alone, which works only up to one cell in width. With cells of
    // 500, a box 500 wide centred on X = 750 goes to cell 1, while one 501 wide goes to the
    // overflow list.
    bOverflow = Size.X > CellSize || Size.Y > CellSize;
    const FVector Centre = Bounds.GetCenter();
    return FIntPoint(FMath::FloorToInt32(Centre.X * InvCellSize), FMath::FloorToInt32(Centre.Y * InvCellSize));
}

void FRZ_RecordGrid::Add(const FRZ_ActorRecordHandle& Handle, const FBox& Bounds)
{
    bool bOverflow = false;
    const FIntPoint Cell = CellOf(Bounds, bOverflow);
    if (bOverflow)
    {
        Overflow.Add(Handle);
        return;
    }
    Cells.FindOrAdd(Cell).Add(Handle);
}

// The cell is worked out again from Bounds. With other bounds than the record was filed with, the
// search can look in the wrong cell and leave the handle behind.
void FRZ_RecordGrid::Remove(const FRZ_ActorRecordHandle& Handle, const FBox& Bounds)
{
    bool bOverflow = false;
    const FIntPoint Cell = CellOf(Bounds, bOverflow);
    if (bOverflow)
    {
        Overflow.RemoveSingleSwap(Handle);
        return;
    }
    TArray<FRZ_ActorRecordHandle>* Handles = Cells.Find(Cell);
    if (!Handles) return;
    Handles->RemoveSingleSwap(Handle);
    // Empty cells are dropped, so the map doesn't keep growing as records move about.
    if (Handles->IsEmpty()) Cells.Remove(Cell);
}

void FRZ_RecordGrid::Move(const FRZ_ActorRecordHandle& Handle, const FBox& OldBounds, const FBox& NewBounds)
{
    bool bOldOverflow = false;
    bool bNewOverflow = false;
    const FIntPoint OldCell = CellOf(OldBounds, bOldOverflow);
    const FIntPoint NewCell = CellOf(NewBounds, bNewOverflow);
    // The overflow flag is compared as well, since a box can grow past one cell while its centre
    // stays in the same one.
    if (OldCell == NewCell && bOldOverflow == bNewOverflow) return;
    Remove(Handle, OldBounds);
    Add(Handle, NewBounds);
}

void FRZ_RecordGrid::GatherCandidates(const FBox& Query, TArray<FRZ_ActorRecordHandle>& OutHandles) const
{
    // Grown by half a cell: every record at most one cell wide that overlaps the query is filed in
    // one of these cells.
    const int32 MinX = FMath::FloorToInt32(Query.Min.X * InvCellSize - 0.5);
    const int32 MaxX = FMath::FloorToInt32(Query.Max.X * InvCellSize + 0.5);
    const int32 MinY = FMath::FloorToInt32(Query.Min.Y * InvCellSize - 0.5);
    const int32 MaxY = FMath::FloorToInt32(Query.Max.Y * InvCellSize + 0.5);
    for (int32 X = MinX; X <= MaxX; ++X)
    {
        for (int32 Y = MinY; Y <= MaxY; ++Y)
        {
            if (const TArray<FRZ_ActorRecordHandle>* Handles = Cells.Find(FIntPoint(X, Y))) OutHandles.Append(*Handles);
        }
    }
    // Overflow records are added whatever the query, and records from cells are not tested against
    // it either, so callers must check the actual overlap themselves. OutHandles is appended to,
    // not cleared.
    OutHandles.Append(Overflow);
}

// ---- Recycled registry ----

void FRZ_RecycledActorRegistry::Register(URZ_ProximitySpawnManager* Manager, const FRZ_ActorRecordHandle& Handle,
                                         const FRZ_BudgetEntryHandle& Entry)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FRZ_RecycledActorRegistry::Register");
    if (!Manager) return;
    const FRZ_CellBudgetListEntry* BudgetEntry = Manager->FindRecordBudgetEntry(Entry);
    const URZ_ActorArchetypeSettings* Archetype = BudgetEntry ? BudgetEntry->ActorArchetypeSettings.Get() : nullptr;
    // The respawn time comes from the archetype, so a record whose budget entry or archetype can't
    // be found is not registered.
    if (!Archetype) return;
    const float ExpireTime = static_cast<float>(Archetype->RespawnTime) + Manager->GetWorldRunningTime();
    // With a respawn time of 60 at running time 100, the record expires at 160. Registering a
    // handle again overwrites its time here but leaves the older queue entry in place, for
    // PopExpired to discard.
    HandleToExpirationTime.Add(Handle, ExpireTime);
    Push(Handle, ExpireTime);
    Manager->ScheduleRecycleTimer();
}

void FRZ_RecycledActorRegistry::Push(const FRZ_ActorRecordHandle& Handle, float ExpireTime)
{
    FExpirationEntry Entry;
    Entry.ExpireTime = ExpireTime;
    Entry.Handle = Handle;
    // The queue is a binary heap with the earliest expiry at index 0. A new entry starts at the
    // end and climbs while its parent expires later: from index 4 it is compared with index 1,
    // then with index 0.
    int32 Index = ExpirationQueue.Add(Entry);
    while (Index > 0)
    {
        const int32 Parent = (Index - 1) / 2;
        if (ExpirationQueue[Parent].ExpireTime <= ExpirationQueue[Index].ExpireTime) break;
        Swap(ExpirationQueue[Parent], ExpirationQueue[Index]);
        Index = Parent;
    }
}

void FRZ_RecycledActorRegistry::PopExpired(float Now, TArray<FRZ_ActorRecordHandle>& OutHandles)
{
    while (!ExpirationQueue.IsEmpty() && Now >= ExpirationQueue[0].ExpireTime)
    {
        const FExpirationEntry Root = ExpirationQueue[0];
        // The last entry takes the root's place and then sinks below earlier ones. If it was the
        // only entry, the queue is now empty and the inner loop ends at once.
        ExpirationQueue[0] = ExpirationQueue.Last();
        ExpirationQueue.Pop();
        int32 Index = 0;
        const int32 Count = ExpirationQueue.Num();
        while (true)
        {
            const int32 Left = 2 * Index + 1;
            const int32 Right = Left + 1;
            if (Left >= Count) break;
            // The right child when both are equal.
            const int32 Child = (Right < Count && ExpirationQueue[Right].ExpireTime <= ExpirationQueue[Left].ExpireTime) ? Right : Left;
            if (ExpirationQueue[Index].ExpireTime <= ExpirationQueue[Child].ExpireTime) break;
            Swap(ExpirationQueue[Index], ExpirationQueue[Child]);
            Index = Child;
        }
        const float* Current = HandleToExpirationTime.Find(Root.Handle);
        // An entry counts only if its time still matches the map. A handle registered for 160 and
        // again for 200 is skipped when the first entry comes up and returned at the second. The
        // tolerance is finer than float spacing for times above a fraction of a second, so in
        // practice the two values must be equal.
        if (Current && FMath::Abs(*Current - Root.ExpireTime) <= 1e-8f)
        {
            OutHandles.Add(Root.Handle);
            HandleToExpirationTime.Remove(Root.Handle);
        }
    }
}

// Map and queue are shifted by the same amount, which keeps their times matching for PopExpired
// and leaves the heap order intact. An expiry at 160 saved at time 100 becomes 60, and loaded into
// a world at time 20 it becomes 80.
void FRZ_RecycledActorRegistry::MakeTimesRelative(float Now)
{
    for (auto& Pair : HandleToExpirationTime) Pair.Value -= Now;
    for (FExpirationEntry& Entry : ExpirationQueue) Entry.ExpireTime -= Now;
}

void FRZ_RecycledActorRegistry::MakeTimesAbsolute(float Now)
{
    for (auto& Pair : HandleToExpirationTime) Pair.Value += Now;
    for (FExpirationEntry& Entry : ExpirationQueue) Entry.ExpireTime += Now;
}

// ---- Save handler ----

void URZ_ProximitySpawnManager_SaveLoadHandler::PrepareSave(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::PrepareSave(Object, Record);
    URZ_ProximitySpawnManager* Manager = Cast<URZ_ProximitySpawnManager>(Object);
    if (!Manager) return;
    // The actors alive now are saved with the world, so that a load brings them back as they are.
    Manager->SaveActiveActors();
    // Saved as time left, so that a load counts on from the loaded world's clock.
    Manager->RecycledRegistry.MakeTimesRelative(Manager->GetWorldRunningTime());
}

void URZ_ProximitySpawnManager_SaveLoadHandler::OnSaved(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnSaved(Object, Record);
    if (URZ_ProximitySpawnManager* Manager = Cast<URZ_ProximitySpawnManager>(Object))
    {
        // Undoes the shift from PrepareSave. Between the two calls the registry holds time left,
        // so popping against the clock then would expire records too early: 60 left would already
        // count as past at time 100.
        Manager->RecycledRegistry.MakeTimesAbsolute(Manager->GetWorldRunningTime());
    }
}

void URZ_ProximitySpawnManager_SaveLoadHandler::OnLoaded(UObject* Object, TSharedPtr<FJsonObject> Record)
{
    Super::OnLoaded(Object, Record);
    URZ_ProximitySpawnManager* Manager = Cast<URZ_ProximitySpawnManager>(Object);
    if (!Manager) return;
    // The loaded values are time left, so they are put on this world's clock before the manager's
    // own OnLoaded runs.
    Manager->RecycledRegistry.MakeTimesAbsolute(Manager->GetWorldRunningTime());
    Manager->OnLoaded();
}
