/*
 * Holds a list of structure records on an actor and turns changes to it into added and removed
 * events on server and clients. On the authority, AddStructureRecord builds a record and
 * RecordAdded stores, registers and announces it; in game worlds the instance subsystem is asked
 * to place it in between. Lists replicate from runtime chunks alone, so other grids hand their
 * inline records over for migration. Clients get no events from the network layer itself:
 * OnRep_ReplicatedRecords compares the arrived lists with the keys and snapshots of the previous
 * pass. The construction subsystem's registry decides which grid speaks for an identifier.
 */
#include "Construction/RZ_StructureGridActor.h"

#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "Construction/TarnwickConstructionSubsystem.h"
#include "Engine/World.h"
#include "Net/RepLayout.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

// The fast array base gives each entry its ReplicationID and replication keys.
// ReconcileSupportVisuals compares those, not the Support value, to find entries that changed.
IMPLEMENT_STRUCT(FStructureSupportVisual)
    .Super<FFastArraySerializerItem>()
    .Property("StructureId", &ThisStruct::StructureId, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Support", &ThisStruct::Support, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ServerChangeTime", &ThisStruct::ServerChangeTime, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

// Edits to Items must be followed by MarkItemDirty for an added or changed entry, or
// MarkArrayDirty for a removal; otherwise the delta serializer does not see them.
IMPLEMENT_STRUCT(FStructureSupportVisualArray).Super<FFastArraySerializer>().Property("Items", &ThisStruct::Items, CPF_None);

// StructureRecords, SupportVisuals and bChunkReady share one notify because they may reach a
// client in different updates. Whichever arrives last triggers a pass that sees all three.
IMPLEMENT_CLASS(ARZ_StructureGridActor)
    .Property("bIsPrimaryGridActor", &ThisClass::bIsPrimaryGridActor, CPF_BlueprintVisible)
        .Replicated(COND_InitialOnly)
    .Property("Template", &ThisClass::Template, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PlacementId", &ThisClass::PlacementId, CPF_Edit | CPF_EditConst)
    .Property("TemplateInstanceId", &ThisClass::TemplateInstanceId, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None)
    .Property("RealizedTemplateVersion", &ThisClass::RealizedTemplateVersion, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_None)
    .Property("bIsRuntimeChunk", &ThisClass::bIsRuntimeChunk, CPF_BlueprintVisible)
        .Replicated(COND_InitialOnly)
    .Property("ChunkSerial", &ThisClass::ChunkSerial, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated(COND_InitialOnly)
    .Property("ChunkSaveOwner", &ThisClass::ChunkSaveOwner, CPF_Transient)
    .Property("StructureRecords", &ThisClass::StructureRecords, CPF_SaveGame)
        .Replicated(COND_None, &ThisClass::OnRep_ReplicatedRecords, TEXT("OnRep_ReplicatedRecords"))
    .Property("SupportVisuals", &ThisClass::SupportVisuals, CPF_Transient)
        .Replicated(COND_None, &ThisClass::OnRep_ReplicatedRecords, TEXT("OnRep_ReplicatedRecords"))
    .Property("bChunkReady", &ThisClass::bChunkReady)
        .Replicated(COND_None, &ThisClass::OnRep_ReplicatedRecords, TEXT("OnRep_ReplicatedRecords"))
    .Property("UnloadedChunkRecords", &ThisClass::UnloadedChunkRecords, CPF_Transient)
    .Property("QuarantinedInlineRecords", &ThisClass::QuarantinedInlineRecords, CPF_SaveGame)
    .Property("AuthoredActorTransform", &ThisClass::AuthoredActorTransform)
    .Property("bAuthoredRecordsRebased", &ThisClass::bAuthoredRecordsRebased, CPF_SaveGame)
    .Function("AddStructureRecord", &ThisClass::AddStructureRecord, FUNC_BlueprintCallable,
              {"AssetId", "Transform", "ArtMeshOverrideType", "CompoundId", "bGrounded", "bGroundedOnActor", "ParentStructureId", "SocketTag"})
    .Function("RemoveStructureRecord", &ThisClass::RemoveStructureRecord, FUNC_BlueprintCallable, {"StructureId"})
    .Function("FindStructureRecord", &ThisClass::FindStructureRecord, FUNC_BlueprintCallable | FUNC_Const, {"StructureId", "OutRecord"})
    .Function("GetStructureRecords", &ThisClass::GetStructureRecords, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetStructureRecordCount", &ThisClass::GetStructureRecordCount, FUNC_BlueprintCallable | FUNC_Const)
    .Function("SetRecordGrounding", &ThisClass::SetRecordGrounding, FUNC_BlueprintCallable, {"StructureId", "bGrounded", "bGroundedOnActor"})
    .Function("MarkAllRecordsDirty", &ThisClass::MarkAllRecordsDirty, FUNC_BlueprintCallable)
    .Function("HasReceivedInitialRecords", &ThisClass::HasReceivedInitialRecords, FUNC_BlueprintCallable | FUNC_Const)
    .Function("IsCurrentRecordOwner", &ThisClass::IsCurrentRecordOwner, FUNC_BlueprintCallable | FUNC_Const, {"Id"})
    .Function("GetEstimatedRecordBytes", &ThisClass::GetEstimatedRecordBytes, FUNC_BlueprintCallable | FUNC_Const)
    .Function("HasTemplate", &ThisClass::HasTemplate, FUNC_BlueprintCallable | FUNC_Const)
    .Function("ClearEditorPreviewComponents", &ThisClass::ClearEditorPreviewComponents, FUNC_BlueprintCallable)
    .Function("AuthorRecord", &ThisClass::AuthorRecord, FUNC_BlueprintCallable,
              {"AssetId", "Transform", "ArtMeshOverrideType", "CompoundId", "ParentStructureId", "SocketTag"})
    .Function("GetAuthoredRecordWorldTransform", &ThisClass::GetAuthoredRecordWorldTransform, FUNC_BlueprintCallable | FUNC_Const, {"Transform"})
    .Function("RebaseAuthoredRecords", &ThisClass::RebaseAuthoredRecords, FUNC_BlueprintCallable)
    .Function("ReassignAuthoredRecordIds", &ThisClass::ReassignAuthoredRecordIds, FUNC_BlueprintCallable)
    .Function("RepairInvalidRecordIds", &ThisClass::RepairInvalidRecordIds, FUNC_BlueprintCallable)
    .Function("GetEditorRecords", &ThisClass::GetEditorRecords, FUNC_BlueprintCallable | FUNC_Const)
    .Function("InitializeTemplate", &ThisClass::InitializeTemplate, FUNC_BlueprintCallable)
    .Function("PrepareLegacyRecordsForSave", &ThisClass::PrepareLegacyRecordsForSave, FUNC_BlueprintCallable)
    .Function("FinishLegacyRecordsSave", &ThisClass::FinishLegacyRecordsSave, FUNC_BlueprintCallable)
    .Function("PublishStructureSupportVisual", &ThisClass::PublishStructureSupportVisual, FUNC_BlueprintCallable, {"StructureId", "Support"})
    .Function("CopyStructureSupportVisual", &ThisClass::CopyStructureSupportVisual, FUNC_BlueprintCallable, {"StructureId"})
    .Function("GetActiveStructureSupportVisual", &ThisClass::GetActiveStructureSupportVisual, FUNC_BlueprintCallable | FUNC_Const,
              {"StructureId", "OutSupport", "OutLocalStartTime"})
    .Function("CreateStructureMeshLayerComponent", &ThisClass::CreateStructureMeshLayerComponent, FUNC_BlueprintCallable, {"Mesh"})
    .Function("WriteStructureInstanceVisuals", &ThisClass::WriteStructureInstanceVisuals, FUNC_BlueprintCallable | FUNC_Const,
              {"Component", "InstanceIndex", "Highlight", "Support", "LocalStartTime", "bActive"})
    .Function("InitializeStructureInstanceMaterials", &ThisClass::InitializeStructureInstanceMaterials, FUNC_BlueprintCallable | FUNC_Const,
              {"Component"})
    .Function("SetComponentAffectsNavigation", &ThisClass::SetComponentAffectsNavigation, FUNC_BlueprintCallable, {"Component", "bCanAffect"})
    .Function("RefreshChunkRelevance", &ThisClass::RefreshChunkRelevance, FUNC_BlueprintCallable)
    .Event("ReceiveStructureRecordAdded", &ThisClass::ReceiveStructureRecordAdded_Implementation, FUNC_None, {"Record"})
    .Event("ReceiveStructureRecordRemoved", &ThisClass::ReceiveStructureRecordRemoved_Implementation, FUNC_None, {"Record"})
    .Event("ReceiveStructureSupportVisualChanged", &ThisClass::ReceiveStructureSupportVisualChanged_Implementation, FUNC_None, {"StructureId"})
    .Event("ReceiveRebuildStructureInstances", &ThisClass::ReceiveRebuildStructureInstances_Implementation, FUNC_None);

namespace
{
// The net cull distance a runtime chunk keeps beyond the farthest of its pieces.
constexpr double CullDistanceMargin = 20000.0;
}

ARZ_StructureGridActor::ARZ_StructureGridActor()
{
    bReplicates = true;
    // Relevant to each connection whatever the distance. The cull distance kept by
    // UpdateNetCullDistance has an effect just on an actor where this flag has been cleared.
    bAlwaysRelevant = true;
}

UTarnwickConstructionSubsystem* ARZ_StructureGridActor::GetConstructionSubsystem() const
{
    return UTarnwickConstructionSubsystem::Get(GetWorld());
}

// Linear search that returns null when the identifier is absent. The pointer leads into the array,
// so it must not be kept across an addition or removal.
FStructureRecord* ARZ_StructureGridActor::FindRecord(FStructureId StructureId)
{
    return StructureRecords.Items.FindByPredicate([&](const FStructureRecord& R) { return R.StructureId == StructureId; });
}

// Call this after marking the list dirty. A dormant actor has to be woken before the forced update
// can send anything.
void ARZ_StructureGridActor::RefreshReplication()
{
    FlushNetDormancy();
    ForceNetUpdate();
}

// Returns a default identifier on failure, so callers must test the result before using it as a
// parent or storing it.
FStructureId ARZ_StructureGridActor::AddStructureRecord(const FPrimaryAssetId& AssetId, const FTransform& Transform, FGameplayTag ArtMeshOverrideType,
                                                        FGuid CompoundId, bool bInGrounded, bool bInGroundedOnActor, FStructureId ParentStructureId,
                                                        FGameplayTag SocketTag)
{
    UWorld* World = GetWorld();
    UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem();
    // Checked before an identifier is allocated, so a call refused here uses none up.
    if (!HasAuthority() || !World || World->IsTearingDown() || !Construction) return FStructureId();

    FStructureRecord Record;
    Record.StructureId = Construction->AllocateStructureId();
    Record.AssetId = AssetId;
    Record.Transform = Transform;
    Record.ArtMeshOverrideType = ArtMeshOverrideType;
    Record.CompoundId = CompoundId;
    Record.bGrounded = bInGrounded;
    Record.bGroundedOnActor = bInGroundedOnActor;
    Record.ParentStructureId = ParentStructureId;
    Record.SocketTag = SocketTag;
    // The caller states the grounding explicitly, so the record counts as classified even when
    // both grounding flags are false.
    Record.bGroundingClassified = true;

    // Outside game worlds the record stays on this actor. It is not a runtime chunk there, so the
    // capacity check in RecordAdded does not apply.
    if (!World->IsGameWorld())
    {
        RecordAdded(Record);
        return Record.StructureId;
    }
    // Game worlds keep records on runtime chunks; the identifier stays used when placement fails.
    URZ_StructureInstanceSubsystem* Instances = URZ_StructureInstanceSubsystem::Get(World);
    return Instances && Instances->AddRecord(Record, this) ? Record.StructureId : FStructureId();
}

// Stores the record first, then registers it, then raises the event, so a handler that looks the
// piece up finds it in both the list and the registry.
void ARZ_StructureGridActor::RecordAdded(const FStructureRecord& Record)
{
    if (!HasAuthority()) return;
    // A full chunk drops the record without a report: nothing is stored, registered or announced.
    // Callers that need to know must ask CanAcceptRecords beforehand.
    if (bIsRuntimeChunk && !CanAcceptRecords(1, EstimateRecordBytes(Record))) return;

    FStructureRecord& Added = StructureRecords.Items.Add_GetRef(Record);
    // The stored element must be marked, not the parameter, because marking writes the replication
    // identity into the item it is given. The reference holds until the array next changes.
    StructureRecords.MarkItemDirty(Added);
    RefreshReplication();
    if (UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem()) Construction->RegisterRecord(this, Record);
    if (URZ_StructureInstanceSubsystem* Instances = URZ_StructureInstanceSubsystem::Get(GetWorld())) Instances->OnGridRecordAdded(this, Record);
    // Only the position is known at this point, hence the zero radius. RefreshChunkRelevance later
    // accounts for the extent of the components.
    UpdateNetCullDistance(Record.Transform.GetTranslation(), 0.0);
    NotifyRecordAdded(Record);
}

bool ARZ_StructureGridActor::RemoveStructureRecord(FStructureId StructureId)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("StructureGrid_RemoveRecord");
    if (!HasAuthority()) return false;
    const int32 Index = StructureRecords.Items.IndexOfByPredicate([&](const FStructureRecord& R) { return R.StructureId == StructureId; });
    if (Index == INDEX_NONE) return false;

    // A full copy, since RemoveAt destroys the element while the instance subsystem and the
    // removal event still need its data.
    const FStructureRecord Removed = StructureRecords.Items[Index];
    URZ_StructureInstanceSubsystem* Instances = URZ_StructureInstanceSubsystem::Get(GetWorld());
    if (Instances) Instances->MarkInstanceModified(Removed.InstanceId);
    FlushNetDormancy();
    StructureRecords.Items.RemoveAt(Index);
    // A removed element can no longer be marked itself, so the array as a whole is marked to send
    // the deletion.
    StructureRecords.MarkArrayDirty();
    // A support visual must not outlive its piece. The array is marked only if an entry really
    // went, which spares a needless comparison when the piece had none.
    if (SupportVisuals.Items.RemoveAll([&](const FStructureSupportVisual& V) { return V.StructureId == StructureId; }) > 0)
        SupportVisuals.MarkArrayDirty();
    ForceNetUpdate();
    // By now the list no longer holds the piece; with the registry cleared too, handlers of the
    // removal event do not meet a half-removed record.
    if (UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem()) Construction->UnregisterRecord(this, StructureId.Id);
    if (Instances) Instances->RecordRemoved(Removed);
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("StructureGrid_RemoveInstancesAndNotifyStability");
    NotifyRecordRemoved(Removed);
    return true;
}

// OutRecord is left untouched when the identifier is not found, so its content means something
// only if the result is true.
bool ARZ_StructureGridActor::FindStructureRecord(FStructureId StructureId, FStructureRecord& OutRecord) const
{
    const FStructureRecord* Found =
        StructureRecords.Items.FindByPredicate([&](const FStructureRecord& R) { return R.StructureId == StructureId; });
    if (!Found) return false;
    OutRecord = *Found;
    return true;
}

// Wakes the actor but does not force an update, so the change travels with the next regular one.
// On clients the changed key makes ReconcileRecords raise a removal with the old record and an
// addition with the new one.
void ARZ_StructureGridActor::SetRecordGrounding(FStructureId StructureId, bool bInGrounded, bool bInGroundedOnActor)
{
    if (!HasAuthority()) return;
    FStructureRecord* Record = FindRecord(StructureId);
    if (!Record) return;
    Record->bGrounded = bInGrounded;
    Record->bGroundedOnActor = bInGroundedOnActor;
    Record->bGroundingClassified = true;
    StructureRecords.MarkItemDirty(*Record);
    FlushNetDormancy();
}

void ARZ_StructureGridActor::MarkAllRecordsDirty()
{
    if (!HasAuthority() || bEndingPlay) return;
    // PreReplication holds back the list of a grid that is not a chunk, so marking its items would
    // send nothing. Its records are moved to chunks instead.
    if (!bIsRuntimeChunk)
    {
        MigrateInlineRecordsToChunks();
        return;
    }
    for (FStructureRecord& Record : StructureRecords.Items) StructureRecords.MarkItemDirty(Record);
    StructureRecords.MarkArrayDirty();
    // Opens the gate in OnRep_ReplicatedRecords. Until a client has this flag, it ignores whatever
    // part of the list has already arrived.
    bChunkReady = true;
    RefreshReplication();
}

// Only a chunk on a client has something to wait for: the authority owns the data, and other grids
// do not replicate their lists.
bool ARZ_StructureGridActor::HasReceivedInitialRecords() const
{
    return HasAuthority() || !bIsRuntimeChunk || bChunkReady;
}

// Presence in this grid's list is not enough; the registry must name this grid. Without a
// construction subsystem the answer is false.
bool ARZ_StructureGridActor::IsCurrentRecordOwner(FStructureId Id) const
{
    const UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem();
    return Construction && Construction->FindRecordGrid(Id) == this;
}

int32 ARZ_StructureGridActor::GetEstimatedRecordBytes() const
{
    int32 Bytes = 0;
    for (const FStructureRecord& Record : StructureRecords.Items) Bytes += EstimateRecordBytes(Record);
    return Bytes;
}

// Both limits are inclusive: a chunk one record short of MaxChunkRecords accepts one more but
// refuses two. The count is tested first because the byte estimate walks the whole list.
bool ARZ_StructureGridActor::CanAcceptRecords(int32 AdditionalCount, int32 AdditionalBytes) const
{
    if (!bIsRuntimeChunk || bEndingPlay) return false;
    if (StructureRecords.Items.Num() + AdditionalCount > MaxChunkRecords) return false;
    // Summed in 64 bits so that a large AdditionalBytes cannot overflow and slip under the limit.
    return static_cast<int64>(GetEstimatedRecordBytes()) + AdditionalBytes <= MaxChunkBytes;
}

// The distance only grows; removing a far piece does not shrink it. For a centre 30000 units away
// with radius 500, the reach is 30000 + 500 + 20000 = 50500, stored squared as 2550250000.
void ARZ_StructureGridActor::UpdateNetCullDistance(const FVector& Center, double Radius)
{
    if (!HasAuthority() || !bIsRuntimeChunk) return;
    // An owning chunk must reach at least as far, so the request is passed up the owner chain.
    // Each chunk measures from its own location.
    if (ARZ_StructureGridActor* OwnerChunk = Cast<ARZ_StructureGridActor>(GetOwner())) OwnerChunk->UpdateNetCullDistance(Center, Radius);
    const FVector From = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
    const double Distance = FVector::Dist(From, Center) + Radius + CullDistanceMargin;
    NetCullDistanceSquared = static_cast<float>(std::max(static_cast<double>(NetCullDistanceSquared), Distance * Distance));
}

void ARZ_StructureGridActor::RefreshChunkRelevance()
{
    if (!HasAuthority() || !bIsRuntimeChunk) return;
    const FBox Bounds = GetComponentsBoundingBox(true);
    if (!Bounds.IsValid) return;
    // Half the box diagonal is the radius of the sphere around the box. A flat box of 600 by 800
    // has a diagonal of 1000, giving 500.
    UpdateNetCullDistance(Bounds.GetCenter(), Bounds.GetSize().Size() * 0.5);
}

void ARZ_StructureGridActor::NotifyRecordAdded(const FStructureRecord& Record)
{
    // The argument may refer to an element of a list or snapshot map that a handler changes, so
    // the event gets its own copy.
    const FStructureRecord Copy = Record;
    ProcessEventWithArgs(this, TEXT("ReceiveStructureRecordAdded"), Copy);
}

void ARZ_StructureGridActor::NotifyRecordRemoved(const FStructureRecord& Record)
{
    const FStructureRecord Copy = Record;
    ProcessEventWithArgs(this, TEXT("ReceiveStructureRecordRemoved"), Copy);
}

void ARZ_StructureGridActor::NotifySupportVisualChanged(FStructureId StructureId)
{
    ProcessEventWithArgs(this, TEXT("ReceiveStructureSupportVisualChanged"), StructureId);
}

void ARZ_StructureGridActor::PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker)
{
    Super::PreReplication(ChangedPropertyTracker);
    // Evaluated before each replication, so a grid that is not a runtime chunk sends neither list,
    // although both are registered without a condition.
    DOREPLIFETIME_ACTIVE_OVERRIDE(ARZ_StructureGridActor, StructureRecords, bIsRuntimeChunk);
    DOREPLIFETIME_ACTIVE_OVERRIDE(ARZ_StructureGridActor, SupportVisuals, bIsRuntimeChunk);
}

void ARZ_StructureGridActor::BeginPlay()
{
    // Clients drop records loaded with the actor itself, since the same pieces reach them through
    // chunks. This happens before Super::BeginPlay so that play logic started there does not see
    // them.
    if (!HasAuthority() && !bIsRuntimeChunk) StructureRecords.Items.Reset();
    Super::BeginPlay();
    if (!HasAuthority()) return;
    // Inline records are migrated here only for a grid without a template that is neither the
    // primary grid nor already migrated.
    const bool bUnmigratedInline = Template.IsNull() && !bIsPrimaryGridActor && !bInlineRecordsMigrated;
    if (bIsRuntimeChunk || bUnmigratedInline) MarkAllRecordsDirty();
}

void ARZ_StructureGridActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Set first because the calls below can lead back here: CanAcceptRecords, MarkAllRecordsDirty
    // and ReconcileRecords all refuse once it is true.
    bEndingPlay = true;
    if (URZ_StructureInstanceSubsystem* Instances = URZ_StructureInstanceSubsystem::Get(GetWorld())) Instances->OnGridEndPlay(this);
    if (UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem())
    {
        for (const FStructureRecord& Record : StructureRecords.Items) Construction->UnregisterRecord(this, Record.StructureId.Id);
    }
    if (!HasAuthority())
    {
        // Clients hear of each leaving piece as a removal, after the registry has let go of it.
        // The loop runs over a copy because handlers may alter the list.
        const TArray<FStructureRecord> Leaving = StructureRecords.Items;
        for (const FStructureRecord& Record : Leaving) NotifyRecordRemoved(Record);
    }
    Super::EndPlay(EndPlayReason);
}

void ARZ_StructureGridActor::OnRep_ReplicatedRecords()
{
    if (HasAuthority() || !bIsRuntimeChunk || !bChunkReady) return;
    // Records go first: this pass registers them, and the support visual pass asks the registry
    // whether this grid owns the identifier.
    ReconcileRecords();
    ReconcileSupportVisuals();
}

// Works for any fast array item with a StructureId. If an identifier occurs twice, the later
// entry's key replaces the earlier one.
template <typename ItemType>
TMap<int32, ARZ_StructureGridActor::FRecordKey> ARZ_StructureGridActor::KeysOf(const TArray<ItemType>& Items)
{
    TMap<int32, FRecordKey> Keys;
    for (const ItemType& Item : Items) Keys.Add(Item.StructureId.Id, FRecordKey{Item.ReplicationID, Item.ReplicationKey, Item.MostRecentArrayReplicationKey});
    return Keys;
}

// Compares the list with the last pass. If that held 5 and 7 and the list now holds 7 and 9, then
// 5 is removed, 9 is added, and 7 stays silent unless its key changed.
void ARZ_StructureGridActor::ReconcileRecords()
{
    UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem();
    if (!Construction || bEndingPlay) return;

    // Events may change the list: work from a copy (copies carry no replication identity, so the
    // keys are taken beside it).
    const TArray<FStructureRecord> Records = StructureRecords.Items;
    // Runs parallel to Records: Keys[Index] belongs to Records[Index], so both must be filled in
    // the same order and before the first event.
    TArray<FRecordKey> Keys;
    for (const FStructureRecord& Record : StructureRecords.Items) Keys.Add(FRecordKey{Record.ReplicationID, Record.ReplicationKey, Record.MostRecentArrayReplicationKey});
    const TMap<int32, FRecordKey> Current = KeysOf(StructureRecords.Items);

    // Collected before any event goes out, so no handler runs while the snapshot map is being
    // walked.
    TArray<int32> Gone;
    for (const auto& [Id, Old] : LastRecordSnapshots)
        if (!Current.Contains(Id)) Gone.Add(Id);
    for (const int32 Id : Gone)
    {
        Construction->UnregisterRecord(this, Id);
        // The record has already left the list, so the snapshot is the last place that still holds
        // its data for the event.
        NotifyRecordRemoved(LastRecordSnapshots[Id]);
    }
    // All records are registered before the first addition is announced, so a handler can find a
    // parent that comes later in the list.
    for (const FStructureRecord& Record : Records) Construction->RegisterRecord(this, Record);
    for (int32 Index = 0; Index < Records.Num(); ++Index)
    {
        const FStructureRecord& Record = Records[Index];
        const FRecordKey* Seen = LastRecordKeys.Find(Record.StructureId.Id);
        if (Seen && *Seen == Keys[Index]) continue;
        if (Construction->FindRecordGrid(Record.StructureId) != this) continue;
        // A changed record is announced as a removal with its old data followed by an addition
        // with the new, so handlers need no separate update path.
        if (const FStructureRecord* Old = LastRecordSnapshots.Find(Record.StructureId.Id)) NotifyRecordRemoved(*Old);
        NotifyRecordAdded(Record);
    }

    // Replaced only at the end, because the loops above still compare with the old state. The keys
    // were taken before the events, so a change that arrives later differs from them and is picked
    // up by the next pass.
    LastRecordSnapshots.Reset();
    for (const FStructureRecord& Record : Records) LastRecordSnapshots.Add(Record.StructureId.Id, Record);
    LastRecordKeys = Current;
}

void ARZ_StructureGridActor::ReconcileSupportVisuals()
{
    // Identifiers and keys are copied out first, so handlers may change SupportVisuals during the
    // loop below.
    TArray<TPair<FStructureId, FRecordKey>> Visuals;
    for (const FStructureSupportVisual& Visual : SupportVisuals.Items)
        Visuals.Add({Visual.StructureId, FRecordKey{Visual.ReplicationID, Visual.ReplicationKey, Visual.MostRecentArrayReplicationKey}});
    const TMap<int32, FRecordKey> Current = KeysOf(SupportVisuals.Items);
    for (const auto& [Id, Key] : Visuals)
    {
        const FRecordKey* Seen = LastSupportVisualKeys.Find(Id.Id);
        if (Seen && *Seen == Key) continue;
        if (IsCurrentRecordOwner(Id)) NotifySupportVisualChanged(Id);
    }
    // Replacing the whole map forgets identifiers that have left, so a visual that returns later
    // counts as new and is announced again.
    LastSupportVisualKeys = Current;
}
