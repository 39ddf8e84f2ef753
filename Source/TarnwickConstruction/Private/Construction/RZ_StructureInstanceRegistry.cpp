// The structure instance subsystem's registry: realizing templates into records, and carrying the
// instances and the player records through saves.
#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "Construction/TarnwickConstructionSubsystem.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "UObject/ReflectedCall.h"

#include <algorithm>

namespace
{
FString GuidText(const FGuid& Guid) { return Guid.ToString(EGuidFormats::Digits); }
FString NameOf(const UObject* Object) { return Object ? Object->GetName() : FString(TEXT("None")); }
}

bool URZ_StructureInstanceSubsystem::IsUsableWorld() const
{
    const UWorld* World = GetWorld();
    // Clients are excluded; realizing and restoring both stop here for them.
    return World && World->GetNetMode() != NM_Client;
}

TArray<ARZ_StructureGridActor*> URZ_StructureInstanceSubsystem::WalkGrids() const
{
    TArray<ARZ_StructureGridActor*> Grids;
    for (TActorIterator<ARZ_StructureGridActor> It(GetWorld()); It; ++It) Grids.Add(*It);
    return Grids;
}

bool URZ_StructureInstanceSubsystem::IsPlayerGrid(const ARZ_StructureGridActor* Grid)
{
    // A runtime chunk without a save owner holds player records, while one with an owner belongs
    // to a grid placed in a level.
    return Grid->bIsPrimaryGridActor || (Grid->bIsRuntimeChunk && !Grid->ChunkSaveOwner);
}

bool URZ_StructureInstanceSubsystem::RealizeStructure(URZ_StructureAsset* Asset, const FTransform& Transform, FGuid InstanceId,
                                                      ERZ_StructureRealizationMode Mode, ARZ_StructureGridActor* LevelOwner,
                                                      TArray<FStructureId>& CreatedIds)
{
    const bool bLevelOwned = Mode == ERZ_StructureRealizationMode::LevelOwned;
    if (!IsUsableWorld() || SchemaVersion != 1 || !InstanceId.IsValid() || !IsValidStructureTransform(Transform) || (bLevelOwned && !LevelOwner))
        return false;

    if (LiveInstances.Contains(InstanceId))
    {
        // Asking again for a live instance succeeds and adds nothing to CreatedIds. A level-owned
        // one must also come from the same owner, since two placed actors with one identity would
        // otherwise share its records.
        if (!bLevelOwned) return true;
        const TWeakObjectPtr<ARZ_StructureGridActor>* Owner = InstanceOwners.Find(InstanceId);
        if (Owner && Owner->Get() == LevelOwner) return true;
        UE_LOG(LogRZ_StructureInstances, Error, TEXT("Duplicate level structure identity %s on %s"), *GuidText(InstanceId), *NameOf(LevelOwner));
        return false;
    }

    FRZ_StructureInstanceSnapshot Snapshot;
    bool bRestored = false;
    // A saved snapshot takes precedence over the template: its records, transform and version are
    // used, the Transform argument is ignored and Asset may be null. A newer template version is
    // only logged, so saved structures keep the shape they had.
    if (const FRZ_StructureInstanceSnapshot* Saved = Instances.Find(InstanceId))
    {
        if (Saved->Mode != Mode)
        {
            UE_LOG(LogRZ_StructureInstances, Error, TEXT("Realization mode mismatch for saved instance %s"), *GuidText(InstanceId));
            return false;
        }
        Snapshot = *Saved;
        bRestored = true;
        if (UTarnwickConstructionSubsystem::IsLoggingEnabled() && Asset && Asset->TemplateVersion != Saved->TemplateVersion)
        {
            UE_LOG(LogRZ_StructureInstances, Display, TEXT("Instance %s retains snapshot version %d (template version %d)."), *GuidText(InstanceId),
                   Saved->TemplateVersion, Asset->TemplateVersion);
        }
    }
    else
    {
        // Only a first realization reads the asset, so its records are validated here and then
        // copied into the snapshot.
        TArray<FString> Errors;
        if (!Asset || !Asset->ValidateRecords(Errors))
        {
            UE_LOG(LogRZ_StructureInstances, Error, TEXT("Cannot realize structure %s: %s"), *NameOf(Asset), *FString::Join(Errors, TEXT("; ")));
            return false;
        }
        Snapshot.TemplateAsset = Asset;
        Snapshot.TemplateVersion = Asset->TemplateVersion;
        Snapshot.WorldTransform = Transform;
        Snapshot.Mode = Mode;
        Snapshot.Records = Asset->Records;
    }

    // The instance is registered before its records are applied because ApplySnapshotToGrids looks
    // up the live entry to clear it. If applying fails, both entries are taken out again so that a
    // later attempt isn't mistaken for a live instance.
    LiveInstances.Add(InstanceId, Snapshot);
    InstanceOwners.Add(InstanceId, LevelOwner);
    if (ApplySnapshotToGrids(Snapshot, InstanceId, LevelOwner, bRestored, CreatedIds)) return true;
    LiveInstances.Remove(InstanceId);
    InstanceOwners.Remove(InstanceId);
    return false;
}

bool URZ_StructureInstanceSubsystem::ApplySnapshotToGrids(const FRZ_StructureInstanceSnapshot& Snapshot, const FGuid& InstanceId,
                                                          ARZ_StructureGridActor* Owner, bool bRestored, TArray<FStructureId>& CreatedIds)
{
    UTarnwickConstructionSubsystem* Construction = UTarnwickConstructionSubsystem::Get(GetWorld());
    if (!Construction || !IsValidStructureTransform(Snapshot.WorldTransform)) return false;

    TArray<FStructureRecord> Records = Snapshot.Records;
    // Cladding moves behind all other records, so parents are added to the grids before the pieces
    // that refer to them. The stable sort keeps the order within each group.
    std::stable_sort(Records.begin(), Records.end(), [](const FStructureRecord& A, const FStructureRecord& B) { return !A.IsCladding() && B.IsCladding(); });

    // The whole set is checked and given ids before a grid is touched, so a bad record leaves no
    // half-built structure. Ids allocated up to that point are simply used up. Duplicate ids are
    // rejected because a parent link could not tell them apart.
    TMap<int32, int32> NewIds;
    for (FStructureRecord& Record : Records)
    {
        if (Record.StructureId.Id < 0 || NewIds.Contains(Record.StructureId.Id) || !IsValidStructureTransform(Record.Transform) ||
            Record.AssetId.PrimaryAssetType.GetName().IsNone() || Record.AssetId.PrimaryAssetName.IsNone())
            return false;
        NewIds.Add(Record.StructureId.Id, Construction->AllocateStructureId().Id);
        Record.Transform = Record.Transform * Snapshot.WorldTransform;
        if (!IsValidStructureTransform(Record.Transform)) return false;
    }
    // This check needs the complete id map, so it can't be folded into the loop above.
    for (const FStructureRecord& Record : Records)
        if (Record.IsCladding() && !NewIds.Contains(Record.ParentStructureId.Id)) return false;

    TMap<FGuid, FGuid> NewCompounds;
    for (FStructureRecord& Record : Records)
    {
        // Template ids 1 and 2, with 2 as cladding on 1, become 501 and 502 if the allocator hands
        // those out, and the parent link changes from 1 to 501.
        Record.StructureId = FStructureId(NewIds[Record.StructureId.Id]);
        if (Record.IsCladding()) Record.ParentStructureId = FStructureId(NewIds[Record.ParentStructureId.Id]);
        // A new realization gets new compound ids, so two copies of one template don't share
        // compounds; records with compounds A, A, B receive X, X, Y. Restored records keep theirs,
        // which were already made unique.
        if (!bRestored)
        {
            if (!NewCompounds.Contains(Record.CompoundId)) NewCompounds.Add(Record.CompoundId, FGuid::NewGuid());
            Record.CompoundId = NewCompounds[Record.CompoundId];
        }
        Record.InstanceId = InstanceId;
        // Records flagged as grounded by the template are settled here as grounded and classified;
        // the others keep the grounding state they came with.
        if (Record.Flags & StructureRecordFlag_TemplateGrounded)
        {
            Record.bGrounded = true;
            Record.bGroundedOnActor = false;
            Record.bGroundingClassified = true;
        }
    }

    FApplyingRecordsScope Applying(*this);
    // Only level-owned structures hand a save owner to the chunks; for cell merged ones it is null
    // even when an owner was passed in.
    ARZ_StructureGridActor* SaveOwner = Snapshot.Mode == ERZ_StructureRealizationMode::LevelOwned ? Owner : nullptr;
    TArray<ARZ_StructureGridActor*> Chunks;
    if (!AssignRecordsToChunks(Records, SaveOwner, Chunks, false)) return false;
    for (int32 Index = 0; Index < Records.Num(); ++Index)
    {
        // Chunks runs parallel to Records, so the entry at an index is the chunk for the record at
        // the same index.
        Chunks[Index]->RecordAdded(Records[Index]);
        CreatedIds.Add(Records[Index].StructureId);
    }
    // The records have just received new ids, so a saved snapshot is gathered again from the
    // grids. The live entry's copy is dropped because the grids now hold the records.
    if (FRZ_StructureInstanceSnapshot* Saved = Instances.Find(InstanceId)) GatherInstanceRecords(InstanceId, *Saved);
    if (FRZ_StructureInstanceSnapshot* Live = LiveInstances.Find(InstanceId)) Live->Records.Reset();
    if (Owner)
    {
        Owner->TemplateInstanceId = InstanceId;
        Owner->RealizedTemplateVersion = Snapshot.TemplateVersion;
        Owner->ForceNetUpdate();
    }
    return true;
}

void URZ_StructureInstanceSubsystem::RequestRealizeStructure(const TSoftObjectPtr<URZ_StructureAsset>& Template, const FTransform& WorldTransform,
                                                             const FGuid& InstanceId, ERZ_StructureRealizationMode Mode,
                                                             ARZ_StructureGridActor* LevelOwner)
{
    const UWorld* World = GetWorld();
    const bool bLevelOwned = Mode == ERZ_StructureRealizationMode::LevelOwned;
    if (!IsUsableWorld() || World->IsTearingDown() || SchemaVersion != 1 || !InstanceId.IsValid() || !IsValidStructureTransform(WorldTransform) ||
        (bLevelOwned && (!IsValid(LevelOwner) || LevelOwner->IsActorBeingDestroyed())))
        return;

    // One request per identity may wait at a time. A repeat from the same owner is ignored
    // quietly, one from another owner is logged as a duplicate.
    if (const FRZ_PendingStructureRealization* Pending = PendingRealizations.Find(InstanceId))
    {
        if (Pending->Owner.Get() != LevelOwner)
            UE_LOG(LogRZ_StructureInstances, Error, TEXT("Duplicate pending structure identity %s on %s"), *GuidText(InstanceId), *NameOf(LevelOwner));
        return;
    }
    // A saved or live instance doesn't need its template loaded, so it goes straight to
    // RealizeStructure, even with a null asset.
    if (Instances.Contains(InstanceId) || LiveInstances.Contains(InstanceId))
    {
        TArray<FStructureId> Ignored;
        RealizeStructure(Template.Get(), WorldTransform, InstanceId, Mode, LevelOwner, Ignored);
        return;
    }

    FRZ_PendingStructureRealization& Entry = PendingRealizations.Add(InstanceId);
    Entry.Snapshot.TemplateAsset = Template;
    Entry.Snapshot.WorldTransform = WorldTransform;
    Entry.Snapshot.Mode = Mode;
    Entry.Owner = LevelOwner;
    // The serial tells a late load callback from a newer request for the same identity. If request
    // 4 is taken back and issued again as 5, the callback carrying 4 finds 5 in the entry and does
    // nothing.
    Entry.RequestSerial = ++RealizationRequestSerial;
    const int64 Serial = Entry.RequestSerial;
    // The owner is recorded before the load ends, so a restore that happens in between can still
    // find it.
    InstanceOwners.Add(InstanceId, LevelOwner);
    if (Template.Get())
    {
        OnTemplateLoaded(InstanceId, Serial);
        return;
    }
    TSharedPtr<FStreamableHandle> Handle;
    if (UAssetManager* Manager = UAssetManager::GetIfInitialized())
    {
        // The load can outlive the subsystem, so the callback holds it weakly.
        TWeakObjectPtr<URZ_StructureInstanceSubsystem> WeakThis(this);
        Handle = Manager->GetStreamableManager().RequestAsyncLoad(Template.ToSoftObjectPath(), FStreamableDelegate::CreateLambda([WeakThis, InstanceId, Serial] {
            if (URZ_StructureInstanceSubsystem* Self = WeakThis.Get()) Self->OnTemplateLoaded(InstanceId, Serial);
        }));
    }
    // The callback may already have run and removed the entry, so it is looked up again instead of
    // using the earlier reference. Without a handle no load is under way, and OnTemplateLoaded is
    // called directly to finish or log the failure.
    FRZ_PendingStructureRealization* Still = PendingRealizations.Find(InstanceId);
    if (!Still || Still->RequestSerial != Serial) return;
    if (Handle) Still->LoadHandle = Handle;
    else OnTemplateLoaded(InstanceId, Serial);
}

void URZ_StructureInstanceSubsystem::OnTemplateLoaded(FGuid InstanceId, int64 RequestSerial)
{
    FRZ_PendingStructureRealization* Entry = PendingRealizations.Find(InstanceId);
    if (!Entry || Entry->RequestSerial != RequestSerial) return;
    const UWorld* World = GetWorld();
    ARZ_StructureGridActor* Owner = Entry->Owner.Get();
    const bool bLevelOwned = Entry->Snapshot.Mode == ERZ_StructureRealizationMode::LevelOwned;
    if (!IsUsableWorld() || World->IsTearingDown() || (bLevelOwned && (!IsValid(Owner) || Owner->IsActorBeingDestroyed())))
    {
        PendingRealizations.Remove(InstanceId);
        InstanceOwners.Remove(InstanceId);
        return;
    }
    // The request is copied so the values used during realization and in the final log line don't
    // depend on the map entry.
    const FRZ_PendingStructureRealization Request = *Entry;
    TArray<FStructureId> Created;
    URZ_StructureAsset* Asset = Request.Snapshot.TemplateAsset.Get();
    if (Asset && RealizeStructure(Asset, Request.Snapshot.WorldTransform, InstanceId, Request.Snapshot.Mode, Owner, Created))
    {
        PendingRealizations.Remove(InstanceId);
        return;
    }
    // A failed request stays pending with its load handle released; RestoreInstancesFromSave takes
    // it out and requests it again.
    if (FRZ_PendingStructureRealization* Kept = PendingRealizations.Find(InstanceId)) Kept->LoadHandle.reset();
    UE_LOG(LogRZ_StructureInstances, Error, TEXT("Failed to realize template %s for instance %s; collapse remains deferred."),
           *Request.Snapshot.TemplateAsset.ToString(), *GuidText(InstanceId));
}

void URZ_StructureInstanceSubsystem::RemoveInstanceRecords(const FGuid& InstanceId)
{
    FApplyingRecordsScope Applying(*this);
    for (ARZ_StructureGridActor* Grid : WalkGrids())
    {
        // An invalid id stands for the player records. That pass is limited to player grids, so
        // records without an instance id in other grids are left alone.
        if (!InstanceId.IsValid() && !IsPlayerGrid(Grid)) continue;
        for (const FStructureRecord& Record : Grid->GetStructureRecords())
            if (Record.InstanceId == InstanceId) Grid->RemoveStructureRecord(Record.StructureId);
    }
    InstanceGrids.Remove(InstanceId);
}

TMap<FGuid, FRZ_PendingStructureRealization> URZ_StructureInstanceSubsystem::TakePendingRealizations()
{
    TMap<FGuid, FRZ_PendingStructureRealization> Moved = std::move(PendingRealizations);
    PendingRealizations.Reset();
    for (auto& [Id, Entry] : Moved)
    {
        // The entries have already left the pending map, so a callback that still arrives finds
        // nothing to act on.
        if (Entry.LoadHandle) Entry.LoadHandle->CancelHandle();
        Entry.LoadHandle.reset();
    }
    return Moved;
}

void URZ_StructureInstanceSubsystem::Deinitialize()
{
    // Outstanding loads are cancelled before the base class shuts down; the returned requests are
    // discarded.
    TakePendingRealizations();
    Super::Deinitialize();
}

void URZ_StructureInstanceSubsystem::FlushModifiedInstances()
{
    if (const UTarnwickConstructionSubsystem* Construction = UTarnwickConstructionSubsystem::Get(GetWorld()))
        AllocationHighWatermark = FStructureId(Construction->GetHighestStructureId());
    // The list is rebuilt from nothing on each flush. Records with an instance id are left out
    // because their instance's snapshot carries them.
    PlayerRecords.Reset();
    for (const ARZ_StructureGridActor* Grid : WalkGrids())
    {
        if (!IsPlayerGrid(Grid)) continue;
        for (const FStructureRecord& Record : Grid->StructureRecords.Items)
            if (!Record.InstanceId.IsValid()) PlayerRecords.Add(Record);
    }
    // Saved instances that aren't live in this world keep the records they last had.
    for (auto& [Id, Saved] : Instances)
        if (LiveInstances.Contains(Id)) GatherInstanceRecords(Id, Saved);
}

void URZ_StructureInstanceSubsystem::RestoreInstancesFromSave()
{
    if (!IsUsableWorld()) return;
    // An unknown schema stops the restore before a record is removed, so the current structures
    // stay in place.
    if (SchemaVersion != 1)
    {
        UE_LOG(LogRZ_StructureInstances, Error, TEXT("Unsupported structure registry schema %d; refusing replay."), SchemaVersion);
        return;
    }
    UWorld* World = GetWorld();
    if (UTarnwickConstructionSubsystem* Construction = UTarnwickConstructionSubsystem::Get(World))
        Construction->EnsureStructureIdAtLeast(AllocationHighWatermark);
    FApplyingRecordsScope Applying(*this);
    const TMap<FGuid, FRZ_PendingStructureRealization> Pending = TakePendingRealizations();

    // The loop removes live instances and may add new ones, so it walks a copy.
    const TMap<FGuid, FRZ_StructureInstanceSnapshot> Live = LiveInstances;
    for (const auto& [Id, Snapshot] : Live)
    {
        // An instance that is live but absent from the save goes back to its template: its records
        // are removed and it is requested anew with the same id and owner.
        if (Instances.Contains(Id)) continue;
        const TWeakObjectPtr<ARZ_StructureGridActor>* Owner = InstanceOwners.Find(Id);
        ARZ_StructureGridActor* OwnerGrid = Owner ? Owner->Get() : nullptr;
        RemoveInstanceRecords(Id);
        LiveInstances.Remove(Id);
        if (!Snapshot.TemplateAsset.IsNull()) RequestRealizeStructure(Snapshot.TemplateAsset, Snapshot.WorldTransform, Id, Snapshot.Mode, OwnerGrid);
    }

    RemoveInstanceRecords(FGuid());
    FRZ_StructureInstanceSnapshot Players;
    Players.Records = PlayerRecords;
    Players.Mode = ERZ_StructureRealizationMode::CellMerged;
    TArray<FStructureId> Created;
    // Player records are replayed under the invalid id removed just above. Passing true for
    // bRestored keeps their compound ids.
    ApplySnapshotToGrids(Players, FGuid(), nullptr, true, Created);

    // ApplySnapshotToGrids refreshes entries of Instances while this loop runs, hence the copy.
    const TMap<FGuid, FRZ_StructureInstanceSnapshot> Saved = Instances;
    for (const auto& [Id, Snapshot] : Saved)
    {
        const TWeakObjectPtr<ARZ_StructureGridActor>* Owner = InstanceOwners.Find(Id);
        ARZ_StructureGridActor* OwnerGrid = Owner ? Owner->Get() : nullptr;
        // A level-owned instance whose owner isn't present is skipped but stays in Instances, so a
        // later request from its owner restores it from the snapshot.
        if (!OwnerGrid && Snapshot.Mode != ERZ_StructureRealizationMode::CellMerged) continue;
        RemoveInstanceRecords(Id);
        LiveInstances.Add(Id, Snapshot);
        if (!ApplySnapshotToGrids(Snapshot, Id, OwnerGrid, true, Created))
        {
            LiveInstances.Remove(Id);
            UE_LOG(LogRZ_StructureInstances, Error, TEXT("Failed to restore instance %s"), *GuidText(Id));
        }
    }

    // Interrupted requests are issued again after the saved instances are back, so an identity
    // found in the save uses its snapshot and not a fresh copy of the template.
    for (const auto& [Id, Entry] : Pending)
        RequestRealizeStructure(Entry.Snapshot.TemplateAsset, Entry.Snapshot.WorldTransform, Id, Entry.Snapshot.Mode, Entry.Owner.Get());
    // Chunks rebuild their drawn instances once, after the player and saved records have been
    // replayed.
    for (ARZ_StructureGridActor* Grid : WalkGrids())
        if (Grid->bIsRuntimeChunk) ProcessEventWithArgs(Grid, TEXT("ReceiveRebuildStructureInstances"));
}

void URZ_StructureInstanceSubsystem::DumpInstanceRegistry() const
{
    if (!UTarnwickConstructionSubsystem::IsLoggingEnabled()) return;
    UE_LOG(LogRZ_StructureInstances, Display, TEXT("Structure registry schema=%d materialized=%d live=%d"), SchemaVersion, Instances.Num(),
           LiveInstances.Num());
    for (const auto& [Id, Snapshot] : Instances)
    {
        const TArray<TWeakObjectPtr<ARZ_StructureGridActor>>* Grids = InstanceGrids.Find(Id);
        UE_LOG(LogRZ_StructureInstances, Display, TEXT("%s template=%s version=%d records=%d flushed=%lld grids=%d"), *GuidText(Id),
               *Snapshot.TemplateAsset.ToString(), Snapshot.TemplateVersion, Snapshot.Records.Num(), static_cast<long long>(Snapshot.LastFlushedAt),
               Grids ? Grids->Num() : 0);
    }
}
