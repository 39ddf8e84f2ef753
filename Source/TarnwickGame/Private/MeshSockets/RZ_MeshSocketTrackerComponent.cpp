/*
 * Keeps a replicated, saveable list of mesh states keyed by socket name and applies them to the
 * registered socket components. Changes made with authority pass through CommitEntry, which marks
 * them for replication, applies them locally and tells listeners. Clients apply the whole list on
 * its first arrival and only the touched entries after that. States and components are held apart
 * and matched by name, so either may arrive first.
 */
#include "MeshSockets/RZ_MeshSocketTrackerComponent.h"

#include "System/TarnwickFrameLog.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

using TarnwickFrameLog::LogTemp;

IMPLEMENT_STRUCT(FMeshSocketStateEntry)
    .Super<FFastArraySerializerItem>()
    .Property("SocketName", &ThisStruct::SocketName, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("State", &ThisStruct::State, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_STRUCT(FMeshSocketStateArray).Super<FFastArraySerializer>().Property("Items", &ThisStruct::Items, CPF_SaveGame);

IMPLEMENT_CLASS(URZ_MeshSocketTrackerComponent)
    .Property("OnMeshSocketStateChanged", &ThisClass::OnMeshSocketStateChanged, CPF_BlueprintAssignable)
    .Property("MeshSocketStates", &ThisClass::MeshSocketStates, CPF_SaveGame)
        .Replicated(COND_None)
    .Function("RegisterSocket", &ThisClass::RegisterSocket, FUNC_BlueprintCallable, {"Socket"})
    .Function("RegisterSocketsUnder", &ThisClass::RegisterSocketsUnder, FUNC_BlueprintCallable, {"Root"})
    .Function("UnregisterSocket", &ThisClass::UnregisterSocket, FUNC_BlueprintCallable, {"Socket"})
    .Function("FindSocketComponentByName", &ThisClass::FindSocketComponentByName, FUNC_BlueprintCallable, {"SocketName"})
    .Function("GetTrackedSocketsCopy", &ThisClass::GetTrackedSocketsCopy, FUNC_BlueprintCallable)
    .Function("GetMeshSocketStates", &ThisClass::GetMeshSocketStates, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("AddMeshSocketState", &ThisClass::AddMeshSocketState, FUNC_BlueprintCallable, {"SocketName", "NewState"})
    .Function("UpdateMeshSocketState", &ThisClass::UpdateMeshSocketState, FUNC_BlueprintCallable, {"SocketName", "NewState"})
    .Function("ResetMeshSocketState", &ThisClass::ResetMeshSocketState, FUNC_BlueprintCallable, {"SocketName", "DefaultMesh"})
    .Function("ApplyAllMeshSocketStates", &ThisClass::ApplyAllMeshSocketStates, FUNC_BlueprintCallable);

// Copies the indices into an array of its own, because the view only borrows the caller's memory
// and the delegate passes an array.
void FMeshSocketStateArray::Notify(const TArrayView<int32>& Indices)
{
    TArray<int32> Copy;
    for (const int32 Index : Indices) Copy.Add(Index);
    OnItemsChanged.Broadcast(Copy);
}

// Fires the initial event for the first receive only. The flag also lets BeginPlay detect a
// receive that happened before anyone was bound.
void FMeshSocketStateArray::PostReplicatedReceive(const FPostReplicatedReceiveParameters& Parameters)
{
    if (bReceivedOnce) return;
    bReceivedOnce = true;
    OnInitialReplication.Broadcast();
}

URZ_MeshSocketTrackerComponent::URZ_MeshSocketTrackerComponent()
{
    SetIsReplicatedByDefault(true);
}

void URZ_MeshSocketTrackerComponent::BeginPlay()
{
    Super::BeginPlay();
    MeshSocketStates.OnInitialReplication.AddUObject(this, &URZ_MeshSocketTrackerComponent::OnInitialReplication);
    MeshSocketStates.OnItemsChanged.AddUObject(this, &URZ_MeshSocketTrackerComponent::OnItemsReplicated);
    // A client's first states can arrive before play begins; they count as the initial states now.
    if (MeshSocketStates.HasReceivedOnce()) OnInitialReplication();
}

// A component without an owner has no authority, so the add and update methods do nothing on it.
bool URZ_MeshSocketTrackerComponent::HasAuthority() const
{
    const AActor* Owner = GetOwner();
    return Owner && Owner->HasAuthority();
}

void URZ_MeshSocketTrackerComponent::RegisterSocket(URZ_StaticMeshSocketComponent* Socket)
{
    if (!IsValid(Socket)) return;
    for (const TWeakObjectPtr<URZ_StaticMeshSocketComponent>& Tracked : TrackedSockets)
    {
        // Repeated registration is harmless. Weak pointers to destroyed sockets resolve to null
        // and cannot match, as Socket is known to be valid here.
        if (Tracked.Get() == Socket) return;
    }
    TrackedSockets.Add(Socket);
}

// Takes in all descendants of Root, at any depth, but not Root itself.
void URZ_MeshSocketTrackerComponent::RegisterSocketsUnder(USceneComponent* Root)
{
    if (!IsValid(Root)) return;
    TArray<USceneComponent*> Children;
    Root->GetChildrenComponents(true, Children);
    for (USceneComponent* Child : Children)
    {
        // The cast gives null for other component types, and RegisterSocket ignores null.
        RegisterSocket(Cast<URZ_StaticMeshSocketComponent>(Child));
    }
    // States may have arrived before these sockets were registered, so the list is applied again.
    // RegisterSocket alone does not do this.
    ApplyAllMeshSocketStates();
}

void URZ_MeshSocketTrackerComponent::UnregisterSocket(URZ_StaticMeshSocketComponent* Socket)
{
    // Also sweeps out sockets that were destroyed without being unregistered; passing null does
    // just that sweep.
    TrackedSockets.RemoveAll([Socket](const TWeakObjectPtr<URZ_StaticMeshSocketComponent>& Tracked) { return !Tracked.IsValid() || Tracked.Get() == Socket; });
}

// Matches on the component's object name. If two tracked sockets share a name, the one registered
// first is returned.
URZ_StaticMeshSocketComponent* URZ_MeshSocketTrackerComponent::FindSocketComponentByName(FName SocketName) const
{
    for (const TWeakObjectPtr<URZ_StaticMeshSocketComponent>& Tracked : TrackedSockets)
    {
        URZ_StaticMeshSocketComponent* Socket = Tracked.Get();
        if (IsValid(Socket) && Socket->GetFName() == SocketName) return Socket;
    }
    return nullptr;
}

TArray<URZ_StaticMeshSocketComponent*> URZ_MeshSocketTrackerComponent::GetTrackedSocketsCopy() const
{
    TArray<URZ_StaticMeshSocketComponent*> Out;
    for (const TWeakObjectPtr<URZ_StaticMeshSocketComponent>& Tracked : TrackedSockets)
    {
        if (URZ_StaticMeshSocketComponent* Socket = Tracked.Get(); IsValid(Socket)) Out.Add(Socket);
    }
    return Out;
}

// The result follows the order of the list but leaves out the socket names, so a caller cannot
// tell from it which socket a state belongs to.
TArray<FMeshSocketState> URZ_MeshSocketTrackerComponent::GetMeshSocketStates() const
{
    TArray<FMeshSocketState> Out;
    for (const FMeshSocketStateEntry& Entry : MeshSocketStates.Items) Out.Add(Entry.State);
    return Out;
}

// The pointer leads into Items and is valid only until that array grows or shrinks.
FMeshSocketStateEntry* URZ_MeshSocketTrackerComponent::FindEntry(FName SocketName)
{
    for (FMeshSocketStateEntry& Entry : MeshSocketStates.Items)
    {
        if (Entry.SocketName == SocketName) return &Entry;
    }
    return nullptr;
}

void URZ_MeshSocketTrackerComponent::CommitEntry(FMeshSocketStateEntry& Entry)
{
    // A fast array sends only items marked dirty, so an edit to an entry that skips this would not
    // reach clients.
    MeshSocketStates.MarkItemDirty(Entry);
    MeshSocketStates.MarkArrayDirty();
    // The authority gets no replication callback for its own change, so the state is applied here,
    // before listeners hear of it. Clients apply theirs in OnItemsReplicated, which does not
    // broadcast this event.
    ApplyEntry(Entry);
    OnMeshSocketStateChanged.Broadcast(Entry);
}

void URZ_MeshSocketTrackerComponent::AddMeshSocketState(FName SocketName, const FMeshSocketState& NewState)
{
    if (!HasAuthority()) return;
    // An existing entry is left as it was; replacing one is the job of UpdateMeshSocketState.
    if (FindEntry(SocketName))
    {
        UE_LOG(LogTemp, Warning, TEXT("MeshSocketTracker::AddMeshSocketState: Socket '%s' already exists."), *SocketName.ToString());
        return;
    }
    FMeshSocketStateEntry& Entry = MeshSocketStates.Items.Emplace_GetRef();
    Entry.SocketName = SocketName;
    Entry.State = NewState;
    CommitEntry(Entry);
}

// Adds the entry if the name is new, otherwise overwrites it. The socket need not be registered:
// the state is kept and takes effect when the list is applied after registration.
void URZ_MeshSocketTrackerComponent::UpdateMeshSocketState(FName SocketName, const FMeshSocketState& NewState)
{
    if (!HasAuthority()) return;
    FMeshSocketStateEntry* Entry = FindEntry(SocketName);
    if (!Entry)
    {
        Entry = &MeshSocketStates.Items.Emplace_GetRef();
        Entry->SocketName = SocketName;
    }
    // Copies these three fields one by one, so a field added to the state later must be added here
    // too.
    Entry->State.MeshAsset = NewState.MeshAsset;
    Entry->State.TypeTags = NewState.TypeTags;
    Entry->State.bHasSocketSet = NewState.bHasSocketSet;
    CommitEntry(*Entry);
}

// Reset does not remove the entry: it writes a default state holding just the given mesh, and
// creates an entry if the name had none. The authority check is in UpdateMeshSocketState.
void URZ_MeshSocketTrackerComponent::ResetMeshSocketState(FName SocketName, const TSoftObjectPtr<UStaticMesh>& DefaultMesh)
{
    FMeshSocketState Empty;
    Empty.MeshAsset = DefaultMesh;
    UpdateMeshSocketState(SocketName, Empty);
}

void URZ_MeshSocketTrackerComponent::ApplyEntry(const FMeshSocketStateEntry& Entry) const
{
    URZ_StaticMeshSocketComponent* Socket = FindSocketComponentByName(Entry.SocketName);
    // A state whose socket is not tracked is skipped silently and stays in the list.
    if (Socket && !Socket->IsBeingDestroyed()) Socket->ApplySocketState(Entry.State);
}

void URZ_MeshSocketTrackerComponent::ApplyAllMeshSocketStates()
{
    for (const FMeshSocketStateEntry& Entry : MeshSocketStates.Items) ApplyEntry(Entry);
}

// For use after the list has been filled from a save: each entry is committed as if newly set, so
// it is replicated, applied and announced.
void URZ_MeshSocketTrackerComponent::TakeUpRestoredStates()
{
    for (FMeshSocketStateEntry& Entry : MeshSocketStates.Items) CommitEntry(Entry);
    // An empty list still replaces what clients hold.
    MeshSocketStates.MarkArrayDirty();
}

// Reached either from the delegate or directly from BeginPlay when the first receive came earlier.
// PostReplicatedReceive fires once, so the two paths do not both run for one BeginPlay.
void URZ_MeshSocketTrackerComponent::OnInitialReplication()
{
    // From here on OnItemsReplicated handles single entries.
    bInitialStatesReceived = true;
    ApplyAllMeshSocketStates();
    // Sent last, so listeners find the tracked sockets already carrying their states.
    OnInitialStatesReplicated.Broadcast();
}

void URZ_MeshSocketTrackerComponent::OnItemsReplicated(const TArray<int32>& Indices)
{
    // Item callbacks of the first receive come before its closing callback; they are dropped
    // because OnInitialReplication then applies the whole list.
    if (!bInitialStatesReceived) return;
    for (const int32 Index : Indices)
    {
        // Indices outside the current list are skipped; for indices 0 and 5 in a list of three,
        // only entry 0 is applied.
        if (MeshSocketStates.Items.IsValidIndex(Index)) ApplyEntry(MeshSocketStates.Items[Index]);
    }
}
