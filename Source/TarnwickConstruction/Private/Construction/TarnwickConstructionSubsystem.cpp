/*
 * Indexes, for one world, which grid actor holds the record of each structure id, and which ids
 * are attached to each parent. Grids report through RegisterRecord and UnregisterRecord; a lookup
 * resolves the id to its grid and then asks that grid, so no record data is stored here. On a
 * client the chunk serial decides which chunk owns a record. The subsystem also hands out
 * structure ids, passes the end of world creation on to an event and wraps the console variables
 * in static getters.
 */
#include "Construction/TarnwickConstructionSubsystem.h"

#include "Construction/RZ_StructureGridActor.h"
#include "Construction/TarnwickConstructionConsoleVariables.h"
#include "Engine/World.h"
#include "UObject/ReflectedCall.h"
#include "World/RZ_WorldCreationSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

// Abstract, so instances come from subclasses. The two events are called by name through
// ProcessEventWithArgs, so these strings and the ones in the calls below have to change together.
IMPLEMENT_CLASS(UTarnwickConstructionSubsystem)
    .Abstract()
    .Property("OnStructureTilePlaced", &ThisClass::OnStructureTilePlaced, CPF_BlueprintAssignable)
    .Property("OnStructureTileDestroyed", &ThisClass::OnStructureTileDestroyed, CPF_BlueprintAssignable)
    .Function("FindRecordGrid", &ThisClass::FindRecordGrid, FUNC_BlueprintCallable | FUNC_Const, {"Id"})
    .Function("FindGridRecord", &ThisClass::FindGridRecord, FUNC_BlueprintCallable | FUNC_Const, {"Id", "Record"})
    .Function("GetAttachedGridRecords", &ThisClass::GetAttachedGridRecords, FUNC_BlueprintCallable | FUNC_Const, {"ParentId"})
    .Function("EnsureStructureIdAtLeast", &ThisClass::EnsureStructureIdAtLeast, FUNC_BlueprintCallable, {"StructureId"})
    .Function("IsConstructionFree", &ThisClass::IsConstructionFree, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsStabilityDisabled", &ThisClass::IsStabilityDisabled, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsUsingBuildingDrone", &ThisClass::IsUsingBuildingDrone, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsUsingInstancedStructures", &ThisClass::IsUsingInstancedStructures, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsLoggingEnabled", &ThisClass::IsLoggingEnabled, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsDebugDrawingEnabled", &ThisClass::IsDebugDrawingEnabled, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsDebugDrawingSnaptToOtherEnabled", &ThisClass::IsDebugDrawingSnaptToOtherEnabled, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsDebugDrawingTargetSocketsEnabled", &ThisClass::IsDebugDrawingTargetSocketsEnabled, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsDebugDrawingStabilityEnabled", &ThisClass::IsDebugDrawingStabilityEnabled, FUNC_BlueprintCallable | FUNC_Static)
    .Function("IsDebugDrawingHoveredStabilityEnabled", &ThisClass::IsDebugDrawingHoveredStabilityEnabled, FUNC_BlueprintCallable | FUNC_Static)
    .Function("GetSlowOperationThresholdSeconds", &ThisClass::GetSlowOperationThresholdSeconds, FUNC_BlueprintCallable | FUNC_Static)
    .Event("ReceiveShouldCreateSubsystem", &ThisClass::ReceiveShouldCreateSubsystem_Implementation, FUNC_Const)
    .Event("ReceiveWorldCreated", &ThisClass::ReceiveWorldCreated_Implementation, FUNC_None);

UTarnwickConstructionSubsystem* UTarnwickConstructionSubsystem::Get(const UWorld* World)
{
    return UWorld::GetSubsystem<UTarnwickConstructionSubsystem>(World);
}

bool UTarnwickConstructionSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    // Turns away this base class itself, leaving the choice to subclasses. The event does not run
    // when the parent class has already refused.
    if (GetClass() == UTarnwickConstructionSubsystem::StaticClass() || !Super::ShouldCreateSubsystem(Outer)) return false;
    // The engine asks the class default object, so an override of this event cannot count on state
    // set up in Initialize. The cast is needed because events are dispatched on a non-const
    // object.
    return ProcessEventWithArgs<bool>(const_cast<UTarnwickConstructionSubsystem*>(this), TEXT("ReceiveShouldCreateSubsystem"));
}

void UTarnwickConstructionSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    URZ_WorldCreationSubsystem* Creation = UWorld::GetSubsystem<URZ_WorldCreationSubsystem>(&InWorld);
    // A valid handle means the delegate is already bound. Binding again would overwrite the handle
    // and leave the first binding impossible to remove.
    if (!Creation || WorldCreatedHandle.IsValid()) return;
    WorldCreation = Creation;
    WorldCreatedHandle = Creation->OnWorldCreationFinished().AddUObject(this, &ThisClass::HandleWorldCreated);
}

void UTarnwickConstructionSubsystem::Deinitialize()
{
    // Matters when the world goes away before its creation has finished. Otherwise
    // HandleWorldCreated has already removed the binding.
    if (URZ_WorldCreationSubsystem* Creation = WorldCreation.Get()) Creation->OnWorldCreationFinished().Remove(WorldCreatedHandle);
    WorldCreatedHandle.Reset();
    Super::Deinitialize();
}

void UTarnwickConstructionSubsystem::HandleWorldCreated()
{
    // Once per world: a world is created once.
    if (URZ_WorldCreationSubsystem* Creation = WorldCreation.Get()) Creation->OnWorldCreationFinished().Remove(WorldCreatedHandle);
    WorldCreatedHandle.Reset();
    ProcessEventWithArgs(this, TEXT("ReceiveWorldCreated"));
}

FStructureId UTarnwickConstructionSubsystem::AllocateStructureId()
{
    // Increments first, so the counter holds the last id given out: at 41 this returns 42, and the
    // next call 43.
    return FStructureId(++HighestStructureId);
}

// Keeps new ids clear of ids that already exist, such as restored ones. The counter only rises: at
// 50, passing 30 changes nothing, while passing 80 makes the next allocated id 81.
void UTarnwickConstructionSubsystem::EnsureStructureIdAtLeast(FStructureId StructureId)
{
    HighestStructureId = std::max(HighestStructureId, StructureId.Id);
}

// Makes Grid the owner of the record and moves the record to its current parent in the reverse
// index. Returns false without a grid, or on a client when a newer chunk already owns the id.
// Calling it again for the same grid is how a changed parent gets indexed.
bool UTarnwickConstructionSubsystem::RegisterRecord(ARZ_StructureGridActor* Grid, const FStructureRecord& Record)
{
    if (!Grid) return false;
    const int32 Id = Record.StructureId.Id;
    FRZ_StructureRecordOwner& Entry = RecordOwners.FindOrAdd(Id);
    const bool bClient = !Grid->HasAuthority();
    // Chunks are separate actors and may replicate in any order, so a late older one must not take
    // the record back. An equal serial passes, which lets the owning chunk register again. On the
    // authority the latest call wins.
    if (bClient && Grid->ChunkSerial < Entry.ChunkSerial) return false;

    // Has to be read before Entry.Grid is overwritten below.
    ARZ_StructureGridActor* Previous = Entry.Grid.Get();
    if (Entry.ParentStructureId >= 0)
    {
        // The old link goes first, or a record that changed parent would be listed under both.
        // With an unchanged parent the id is simply added back below.
        if (TSet<int32>* Siblings = AttachedByParent.Find(Entry.ParentStructureId)) Siblings->Remove(Id);
    }
    Entry.Grid = Grid;
    Entry.ChunkSerial = Grid->ChunkSerial;
    Entry.ParentStructureId = Record.ParentStructureId.Id;
    // A negative parent id means the record is attached to nothing, so it gets no set.
    if (Entry.ParentStructureId >= 0) AttachedByParent.FindOrAdd(Entry.ParentStructureId).Add(Id);

    // On a client the record moved from one chunk to another: the old chunk lets its copy go.
    if (bClient && Previous && Previous != Grid && !Previous->IsEndingPlay())
    {
        FStructureRecord Old;
        // The index already names the new grid at this point. If the old grid answers by calling
        // UnregisterRecord, the owner check there turns the call away and the new entry survives.
        if (Previous->FindStructureRecord(FStructureId(Id), Old)) Previous->NotifyRecordRemoved(Old);
    }
    return true;
}

// Drops the record from both indexes. Ids attached to this structure stay listed under it until
// they are unregistered or given another parent themselves.
void UTarnwickConstructionSubsystem::UnregisterRecord(ARZ_StructureGridActor* Grid, int32 StructureId)
{
    FRZ_StructureRecordOwner* Entry = RecordOwners.Find(StructureId);
    // Only the current owner may let go. After a move, a late call from the previous chunk ends
    // here.
    if (!Entry || !Grid || Entry->Grid.Get() != Grid) return;
    if (TSet<int32>* Siblings = AttachedByParent.Find(Entry->ParentStructureId))
    {
        Siblings->Remove(StructureId);
        // Entry points into RecordOwners and is still valid here; it must not be used once that
        // map has removed the id.
        if (Siblings->IsEmpty()) AttachedByParent.Remove(Entry->ParentStructureId);
    }
    Entry->Grid.Reset();
    // A client keeps the entry so that its chunk serial goes on turning away older chunks.
    if (Grid->HasAuthority()) RecordOwners.Remove(StructureId);
}

// Null for an unknown id, and also for an entry whose grid has let go or been destroyed.
ARZ_StructureGridActor* UTarnwickConstructionSubsystem::FindRecordGrid(FStructureId Id) const
{
    const FRZ_StructureRecordOwner* Entry = RecordOwners.Find(Id.Id);
    return Entry ? Entry->Grid.Get() : nullptr;
}

bool UTarnwickConstructionSubsystem::FindGridRecord(FStructureId Id, FStructureRecord& Record) const
{
    const ARZ_StructureGridActor* Grid = FindRecordGrid(Id);
    return Grid && Grid->FindStructureRecord(Id, Record);
}

// Returns copies, in set order rather than by id. Attached ids whose record cannot be fetched at
// the moment are left out, so the result may be shorter than the index.
TArray<FStructureRecord> UTarnwickConstructionSubsystem::GetAttachedGridRecords(FStructureId ParentId) const
{
    TArray<FStructureRecord> Attached;
    const TSet<int32>* Ids = AttachedByParent.Find(ParentId.Id);
    if (!Ids) return Attached;
    for (const int32 Id : *Ids)
    {
        FStructureRecord Record;
        if (FindGridRecord(FStructureId(Id), Record)) Attached.Add(Record);
    }
    return Attached;
}

namespace CVars = TarnwickConstructionCVars;

// These getters use the game-thread accessor, so they are for game-thread callers only.
bool UTarnwickConstructionSubsystem::IsConstructionFree() { return CVars::Free.GetValueOnGameThread(); }
bool UTarnwickConstructionSubsystem::IsStabilityDisabled() { return CVars::DisableStability.GetValueOnGameThread(); }
bool UTarnwickConstructionSubsystem::IsUsingBuildingDrone() { return CVars::BuildingDrone.GetValueOnGameThread(); }
bool UTarnwickConstructionSubsystem::IsUsingInstancedStructures() { return CVars::UseInstancedStructures.GetValueOnGameThread() != 0; }
bool UTarnwickConstructionSubsystem::IsLoggingEnabled() { return CVars::LogDiagnostics.GetValueOnGameThread(); }
bool UTarnwickConstructionSubsystem::IsDebugDrawingEnabled() { return CVars::DebugDraw.GetValueOnGameThread(); }
bool UTarnwickConstructionSubsystem::IsDebugDrawingSnaptToOtherEnabled() { return CVars::DebugDrawSnapToOther.GetValueOnGameThread(); }
bool UTarnwickConstructionSubsystem::IsDebugDrawingTargetSocketsEnabled() { return CVars::DebugDrawTargetSockets.GetValueOnGameThread(); }
bool UTarnwickConstructionSubsystem::IsDebugDrawingStabilityEnabled() { return CVars::DebugDrawStability.GetValueOnGameThread() == 1; }
bool UTarnwickConstructionSubsystem::IsDebugDrawingHoveredStabilityEnabled() { return CVars::DebugDrawStability.GetValueOnGameThread() == 2; }

// Turns the millisecond setting into seconds: 16 gives 0.016, and -5 gives 0, so a negative
// setting acts as no minimum.
double UTarnwickConstructionSubsystem::GetSlowOperationThresholdSeconds()
{
    return std::max(static_cast<double>(CVars::SlowOperationThresholdMs.GetValueOnGameThread()), 0.0) * 0.001;
}
