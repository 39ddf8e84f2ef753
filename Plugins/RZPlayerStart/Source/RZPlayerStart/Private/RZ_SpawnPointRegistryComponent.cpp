/*
 * Keeps a replicated list of spawn points keyed by persistent identity, and tells listeners when
 * the list or the availability of a listed identity changes. The list's own add and remove methods
 * only edit entries and mark them for replication, so whoever calls them must then refresh the
 * observations and broadcast, as RemoveSpawnPointEntry does. On a receiving machine
 * PostReplicatedReceive takes the same two steps after cleaning the list. Observations are derived
 * from the entries and follow them through RefreshReferenceObservations.
 */
#include "RZ_SpawnPointRegistryComponent.h"

#include "RZ_ReferenceObservation.h"
#include "RZ_ReferenceSubsystem.h"
#include "RZ_SpawnPointComponent.h"
#include "UObject/ReflectionBuilder.h"

// ---------------------------------------------------------------------------------------------
// List

void FRZ_SpawnPointList::AddOrUpdateEntry(const FRZ_SpawnPointEntry& Entry)
{
    if (!Entry.GetIdentity().IsValid()) return;
    if (FRZ_SpawnPointEntry* Existing = FindEntryByIdentity(Entry.GetIdentity()))
    {
        // Copied field by field because assigning the whole item would reset its fast-array
        // replication ID, and clients would then see a new entry instead of a change.
        Existing->SpawnPointState = Entry.SpawnPointState;
        Existing->SpawnPointTag = Entry.SpawnPointTag;
        Existing->Map = Entry.Map;
        Existing->ActorClass = Entry.ActorClass;
        MarkItemDirty(*Existing);
        return;
    }
    // The stored element is marked, not the argument, since marking assigns the replication ID.
    MarkItemDirty(Entries.Add_GetRef(Entry));
}

// The result points into Entries, so adding or removing entries can invalidate it.
FRZ_SpawnPointEntry* FRZ_SpawnPointList::FindEntryByIdentity(const FGuid& Identity)
{
    for (FRZ_SpawnPointEntry& Entry : Entries)
    {
        if (Entry.GetIdentity() == Identity) return &Entry;
    }
    return nullptr;
}

FRZ_SpawnPointEntry* FRZ_SpawnPointList::FindEntry(const URZ_SpawnPointComponent* SpawnPoint)
{
    return SpawnPoint ? FindEntryByIdentity(SpawnPoint->GetReferenceIdentity()) : nullptr;
}

bool FRZ_SpawnPointList::RemoveEntriesWithIdentity(const FGuid& Identity)
{
    const int32 Before = Entries.Num();
    for (int32 Index = 0; Index < Entries.Num();)
    {
        // The last entry moves into the gap, so Index stays put to test it. Removing A from [A, B,
        // A, C] gives [C, B, A], then [C, B].
        if (Entries[Index].GetIdentity() == Identity) Entries.RemoveAtSwap(Index);
        else ++Index;
    }
    if (Entries.Num() == Before) return false;
    // A removed entry leaves no item to mark, so the array itself is marked.
    MarkArrayDirty();
    return true;
}

// Of several entries with one identity, the earliest survives, and the remaining order is kept.
void FRZ_SpawnPointList::DropMalformedEntries()
{
    TSet<FGuid> Seen;
    for (int32 Index = 0; Index < Entries.Num();)
    {
        const FGuid& Identity = Entries[Index].GetIdentity();
        bool bAlreadySeen = false;
        if (Identity.IsValid()) Seen.Add(Identity, &bAlreadySeen);
        if (!Identity.IsValid() || bAlreadySeen) Entries.RemoveAt(Index);
        else ++Index;
    }
}

void FRZ_SpawnPointList::PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters)
{
    // Cleaning comes first so that neither observations nor listeners meet invalid or duplicate
    // identities.
    DropMalformedEntries();
    URZ_SpawnPointRegistryComponent* Owner = OwnerComponent.Get();
    if (!Owner) return;
    Owner->RefreshReferenceObservations();
    // Refreshing calls into the reference subsystem, so the owner is checked again before use.
    if (IsValid(Owner)) Owner->BroadcastSpawnPointListUpdated();
}

// ---------------------------------------------------------------------------------------------
// Component

URZ_SpawnPointRegistryComponent::URZ_SpawnPointRegistryComponent()
{
    PrimaryComponentTick.bCanEverTick = false;
    // Without this flag the engine would not call InitializeComponent.
    bWantsInitializeComponent = true;
    SetIsReplicatedByDefault(true);
}

void URZ_SpawnPointRegistryComponent::PostInitProperties()
{
    Super::PostInitProperties();
    SpawnPointList.OwnerComponent = this;
}

void URZ_SpawnPointRegistryComponent::InitializeComponent()
{
    Super::InitializeComponent();
    SpawnPointList.OwnerComponent = this;
}

void URZ_SpawnPointRegistryComponent::ListenForSpawnPointListUpdates(const FRZ_OnSpawnPointListUpdatedDynamic& Listener)
{
    UObject* Object = Listener.GetUObject();
    if (!Listener.IsBound() || !Object) return;
    // Binding to the listener's object lets the entry lapse with it and lets RemoveAll find it.
    // Listening twice means being called twice.
    OnSpawnPointListUpdated.AddWeakLambda(Object, [Listener](const TArray<FRZ_SpawnPointEntry>& Entries) {
        // Broadcast passes the live array, so a copy keeps the listener's view stable if it
        // changes the list.
        const TArray<FRZ_SpawnPointEntry> Copy = Entries;
        Listener.ExecuteIfBound(Copy);
    });
}

void URZ_SpawnPointRegistryComponent::StopListeningForSpawnPointListUpdates(UObject* Listener)
{
    if (Listener) OnSpawnPointListUpdated.RemoveAll(Listener);
}

// A null spawn point removes nothing, but the refresh and broadcast still happen.
void URZ_SpawnPointRegistryComponent::RemoveSpawnPointEntry(const URZ_SpawnPointComponent* SpawnPoint)
{
    if (SpawnPoint) SpawnPointList.RemoveEntriesWithIdentity(SpawnPoint->GetReferenceIdentity());
    RefreshReferenceObservations();
    BroadcastSpawnPointListUpdated();
}

// Compares identities: with A and B listed and B and C observed, A gains an observation, B keeps
// its own and C's is stopped.
void URZ_SpawnPointRegistryComponent::RefreshReferenceObservations()
{
    TSet<FGuid> Listed;
    for (const FRZ_SpawnPointEntry& Entry : SpawnPointList.Entries)
    {
        if (Entry.GetIdentity().IsValid()) Listed.Add(Entry.GetIdentity());
    }
    URZ_ReferenceSubsystem* References = URZ_ReferenceSubsystem::Get(this);
    for (const FGuid& Identity : Listed)
    {
        if (ReferenceObservations.Contains(Identity) || !References) continue;
        // A subsystem that is shutting down makes none; the identity is tried again on the next change.
        URZ_ReferenceObservation* Observation = References->Observe(Identity, URZ_SpawnPointComponent::StaticClass(), nullptr, this);
        if (!Observation) continue;
        Observation->OnChanged.AddDynamic(this, &URZ_SpawnPointRegistryComponent::OnReferenceAvailabilityChanged);
        ReferenceObservations.Add(Identity, Observation);
    }
    // Gathered first because the map must not be changed while it is iterated.
    TArray<FGuid> Gone;
    for (const auto& Pair : ReferenceObservations)
    {
        if (!Listed.Contains(Pair.Key)) Gone.Add(Pair.Key);
    }
    for (const FGuid& Identity : Gone)
    {
        if (URZ_ReferenceObservation* Observation = ReferenceObservations.FindRef(Identity)) Observation->Stop();
        ReferenceObservations.Remove(Identity);
    }
}

// Entry must be an element of SpawnPointList.Entries, not a copy.
void URZ_SpawnPointRegistryComponent::MarkEntryChanged(FRZ_SpawnPointEntry& Entry)
{
    SpawnPointList.MarkItemDirty(Entry);
    BroadcastSpawnPointListUpdated();
}

void URZ_SpawnPointRegistryComponent::BroadcastSpawnPointListUpdated()
{
    OnSpawnPointListUpdated.Broadcast(SpawnPointList.Entries);
}

// Only availability changed, so nothing is marked for replication.
void URZ_SpawnPointRegistryComponent::OnReferenceAvailabilityChanged()
{
    BroadcastSpawnPointListUpdated();
}

IMPLEMENT_STRUCT(FRZ_SpawnPointEntry)
    .Super<FFastArraySerializerItem>()
    .Property("SpawnPointTag", &ThisStruct::SpawnPointTag, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpawnPointState", &ThisStruct::SpawnPointState, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Map", &ThisStruct::Map, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ActorClass", &ThisStruct::ActorClass, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PersistentReference", &ThisStruct::PersistentReference);

// OwnerComponent is not registered as a property, so it is not replicated and each machine sets
// its own.
IMPLEMENT_STRUCT(FRZ_SpawnPointList).Super<FFastArraySerializer>().Property("Entries", &ThisStruct::Entries);

// Registering ReferenceObservations lets the garbage collector see the observations it holds.
IMPLEMENT_CLASS(URZ_SpawnPointRegistryComponent)
    .Property("ReferenceObservations", &ThisClass::ReferenceObservations, CPF_Transient)
    .Property("SpawnPointList", &ThisClass::SpawnPointList)
        .Replicated(COND_None)
    .Function("GetSpawnPointList", &ThisClass::GetSpawnPointList, FUNC_BlueprintCallable | FUNC_Const)
    .Function("ListenForSpawnPointListUpdates", &ThisClass::ListenForSpawnPointListUpdates, FUNC_BlueprintCallable, {"Listener"})
    .Function("StopListeningForSpawnPointListUpdates", &ThisClass::StopListeningForSpawnPointListUpdates, FUNC_BlueprintCallable, {"Listener"})
    .Function("OnReferenceAvailabilityChanged", &ThisClass::OnReferenceAvailabilityChanged, FUNC_Private);
