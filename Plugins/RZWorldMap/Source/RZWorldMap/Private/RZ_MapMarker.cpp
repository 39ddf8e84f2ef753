/*
 * Implements the marker array that the server and clients share, along with the reflection data of
 * the marker types. A marker that arrives, locally or by replication, goes through
 * HandleMarkerAdded, which creates its features, calls their hooks, lists those that tick and
 * tells listeners; HandleMarkerRemoved is the counterpart. HandleToIndex maps handles to positions
 * in Items. The replication callbacks repair it through bHandleIndexDirty, because received
 * updates change Items without going through the manager.
 */
#include "Markers/RZ_MapMarker.h"

#include "Markers/RZ_MarkerArchetype.h"
#include "Markers/RZ_MarkerFeature.h"
#include "RZWorldMapLog.h"
#include "RZ_MapManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_MarkerHandle).Property("Id", &ThisStruct::Id, CPF_BlueprintVisible | CPF_SaveGame);

IMPLEMENT_ENUM(ERZ_MarkerEventType)
    .Value("Added", ERZ_MarkerEventType::Added)
    .Value("Changed", ERZ_MarkerEventType::Changed)
    .Value("Removed", ERZ_MarkerEventType::Removed);

// Features is skipped by replication and not saved: each machine creates its own objects from the
// replicated Archetype.
IMPLEMENT_STRUCT(FRZ_MapMarker)
    .Super<FFastArraySerializerItem>()
    .Property("CategoryTag", &ThisStruct::CategoryTag, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DisplayName", &ThisStruct::DisplayName, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Location", &ThisStruct::Location, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Rotation", &ThisStruct::Rotation, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Payloads", &ThisStruct::Payloads, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Archetype", &ThisStruct::Archetype, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Handle", &ThisStruct::Handle, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Features", &ThisStruct::Features, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_RepSkip | CPF_Transient);

IMPLEMENT_STRUCT(FRZ_MarkerSpec)
    .Property("ArchetypeTag", &ThisStruct::ArchetypeTag, CPF_BlueprintVisible | CPF_SaveGame)
    .Property("Transform", &ThisStruct::Transform, CPF_BlueprintVisible | CPF_SaveGame)
    .Property("DisplayName", &ThisStruct::DisplayName, CPF_BlueprintVisible | CPF_SaveGame)
    .Property("IsPersistent", &ThisStruct::IsPersistent, CPF_BlueprintVisible | CPF_SaveGame)
    .Property("Payloads", &ThisStruct::Payloads, CPF_BlueprintVisible | CPF_SaveGame)
    .Property("PreferredHandle", &ThisStruct::PreferredHandle, CPF_BlueprintVisible | CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_TickingFeature).Property("Handle", &ThisStruct::Handle).Property("Feature", &ThisStruct::Feature);

IMPLEMENT_STRUCT(FRZ_MarkerEventDelegateHandle);

// Only Items is registered, so the handle index and the ticking list are not sent and every
// machine maintains its own.
IMPLEMENT_STRUCT(FRZ_MarkerArray).Super<FFastArraySerializer>().Property("Items", &ThisStruct::Items);

// Matches the exact struct type, not derived ones, and returns the first hit if several payloads
// share it. The pointer leads into Payloads and lasts only until that array changes.
const FInstancedStruct* FRZ_MapMarker::FindPayload(const UScriptStruct* Type) const
{
    if (!Type) return nullptr;
    for (const FInstancedStruct& Payload : Payloads)
    {
        if (Payload.GetScriptStruct() == Type) return &Payload;
    }
    return nullptr;
}

FRZ_MapMarker* FRZ_MarkerArray::FindItem(const FRZ_MarkerHandle& Handle)
{
    const int32* Index = HandleToIndex.Find(Handle);
    // The range check covers an index entry left behind after Items shrank. The returned pointer
    // is good only until Items is next edited, so look it up again instead of keeping it.
    return Index && Items.IsValidIndex(*Index) ? &Items[*Index] : nullptr;
}

const FRZ_MapMarker* FRZ_MarkerArray::FindItem(const FRZ_MarkerHandle& Handle) const
{
    const int32* Index = HandleToIndex.Find(Handle);
    return Index && Items.IsValidIndex(*Index) ? &Items[*Index] : nullptr;
}

// Starts from an empty map, so entries of markers that have gone cannot survive.
void FRZ_MarkerArray::RebuildHandleIndex()
{
    HandleToIndex.Reset();
    for (int32 Index = 0; Index < Items.Num(); ++Index) HandleToIndex.Add(Items[Index].Handle, Index);
    bHandleIndexDirty = false;
}

FString FRZ_MarkerArray::ManagerName() const
{
    const URZ_MapManager* Manager = OwningManager.Get();
    return Manager ? Manager->GetName() : FString(TEXT("None"));
}

void FRZ_MarkerArray::CreateFeatures(FRZ_MapMarker& Marker) const
{
    // Cleared first, so that a second call replaces the features instead of doubling them.
    Marker.Features.Reset();
    const URZ_MarkerArchetype* Archetype = Marker.Archetype;
    // A marker without an archetype is valid; it simply has no features.
    if (!Archetype) return;
    for (URZ_MarkerFeature* Template : Archetype->Features)
    {
        if (!Template) continue;
        // The template is the new object's archetype, so it starts as a copy of it.
        Marker.Features.Add(NewObject<URZ_MarkerFeature>(OwningManager.Get(), Template->GetClass(), NAME_None, RF_NoFlags, Template));
    }
}

// The marker must already be in Items and in the index, because hooks and listeners may look it up
// by handle. Listeners hear of it only after all its features have been set up.
void FRZ_MarkerArray::HandleMarkerAdded(FRZ_MapMarker& Marker)
{
    CreateFeatures(Marker);
    URZ_MapManager* Manager = OwningManager.Get();
    const FRZ_MarkerFeatureContext Context{Manager, &Marker, 0.0f};
    for (URZ_MarkerFeature* Feature : Marker.Features)
    {
        // Set before the hook, so the feature already knows its marker there.
        Feature->Handle = Marker.Handle;
        Feature->OnMarkerAdded(Context);
        // Asked after OnMarkerAdded, so a feature can decide in that hook whether it wants to
        // tick.
        if (!Feature->WantsTick()) continue;
        // A second entry would tick the feature twice per frame.
        const bool bListed = TickingFeatures.ContainsByPredicate([Feature](const FRZ_TickingFeature& Entry) { return Entry.Feature.Get() == Feature; });
        if (!bListed) TickingFeatures.Add({Marker.Handle, Feature});
    }
    OnMarkerEvent.Broadcast(ERZ_MarkerEventType::Added, Marker, Manager);
    UE_LOG(LogRZWorldMap, Log, TEXT("Marker with handle %u added to %s"), Marker.Handle.Id, *ManagerName());
}

// Also clears out entries whose feature no longer exists, which TickFeatures merely skips.
void FRZ_MarkerArray::RemoveTickingEntriesOf(const URZ_MarkerFeature* Feature)
{
    for (int32 Index = TickingFeatures.Num() - 1; Index >= 0; --Index)
    {
        const URZ_MarkerFeature* Listed = TickingFeatures[Index].Feature.Get();
        // Going backwards keeps the swap harmless: removing index 1 of 5 moves entry 4 into it,
        // and entry 4 has already been checked.
        if (!Listed || Listed == Feature) TickingFeatures.RemoveAtSwap(Index);
    }
    TickingFeatures.Shrink();
}

void FRZ_MarkerArray::HandleMarkerRemoved(const FRZ_MapMarker& Marker)
{
    URZ_MapManager* Manager = OwningManager.Get();
    const FRZ_MarkerFeatureContext Context{Manager, &Marker, 0.0f};
    for (URZ_MarkerFeature* Feature : Marker.Features)
    {
        if (!Feature) continue;
        // Taken off the ticking list before its removal hook, so a feature that has shut down is
        // not ticked again.
        if (Feature->WantsTick()) RemoveTickingEntriesOf(Feature);
        Feature->OnMarkerRemoved(Context);
    }
    OnMarkerEvent.Broadcast(ERZ_MarkerEventType::Removed, Marker, Manager);
    UE_LOG(LogRZWorldMap, Log, TEXT("Marker with handle %u removed from %s"), Marker.Handle.Id, *ManagerName());
}

// Called while the doomed items are still in Items. The hooks run for all of them before any
// handle is dropped, so a hook can still look up another marker removed in the same update.
void FRZ_MarkerArray::PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize)
{
    for (const int32 Index : RemovedIndices)
    {
        if (!Items.IsValidIndex(Index)) continue;
        HandleMarkerRemoved(Items[Index]);
    }
    for (const int32 Index : RemovedIndices)
    {
        if (Items.IsValidIndex(Index)) HandleToIndex.Remove(Items[Index].Handle);
    }
    // Taking the items out shifts the survivors, so the remaining positions can no longer be
    // relied on.
    bHandleIndexDirty = true;
}

void FRZ_MarkerArray::PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize)
{
    // A rebuild covers the added items too; otherwise adding just the new entries is enough.
    if (bHandleIndexDirty) RebuildHandleIndex();
    else
    {
        for (const int32 Index : AddedIndices)
        {
            if (Items.IsValidIndex(Index)) HandleToIndex.Add(Items[Index].Handle, Index);
        }
    }
    // A separate pass after indexing, so the hook of the first new marker can already find the
    // last one.
    for (const int32 Index : AddedIndices)
    {
        if (Items.IsValidIndex(Index)) HandleMarkerAdded(Items[Index]);
    }
}

void FRZ_MarkerArray::PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters)
{
    // The count catches what the flag misses: if a rebuild cleared the flag and Items then shrank
    // from 5 to 4, the index still holds 5 handles and is rebuilt.
    if (bHandleIndexDirty || HandleToIndex.Num() != Items.Num()) RebuildHandleIndex();
}
