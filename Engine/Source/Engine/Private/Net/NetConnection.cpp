/*
 * Ties one peer's packet link to its actor channels. Channels are owned by index in Channels,
 * while their send state sits in ChannelsByActor, keyed by the actor's GUID, so the driver can
 * look at an actor without touching its channel. Steady updates leave noted takes in blocks that a
 * send state points to; these are applied to the replicator when settled, or released unapplied
 * when the channel goes. InitConnection must come first: until then, and after BeginDestroy, the
 * connection counts as closed and no channel can be made.
 */
#include "Engine/NetConnection.h"

#include "Engine/ActorChannel.h"
#include "Engine/NetDriver.h"
#include "Engine/PackageMapClient.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformMisc.h"
#include "Net/NetLog.h"
#include "Serialization/BitWriter.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <bit>
#include <memory>

IMPLEMENT_CLASS(UNetConnection)
    .Property("OwningActor", &ThisClass::OwningActor, CPF_Transient)
    .Property("PackageMap", &ThisClass::PackageMap, CPF_Transient);

UNetConnection::UNetConnection() = default;

UNetConnection::~UNetConnection() = default;

void UNetConnection::InitConnection(UNetDriver* InDriver, INetTransport& Transport, FNetPeerId PeerId, ENetConnectionRole Role,
                                    const FNetConnectionSettings& Settings)
{
    Driver = InDriver;
    Packets = std::make_unique<FNetPacketConnection>(Transport, PeerId, Role, Settings);
    PackageMap = NewObject<UPackageMapClient>(this);
    PackageMap->Initialize(this, InDriver ? &InDriver->GetGUIDCache() : nullptr);
}

FString UNetConnection::GetRemoteAddress() const
{
    return Packets ? Packets->GetTransport().GetPeerAddress(Packets->GetPeerId()) : FString();
}

bool UNetConnection::IsClosed() const
{
    return !Packets || Packets->IsClosed();
}

FActorChannel* UNetConnection::GetChannel(int32 ChannelIndex) const
{
    return ChannelIndex >= 0 && static_cast<size_t>(ChannelIndex) < Channels.size() ? Channels[static_cast<size_t>(ChannelIndex)].get() : nullptr;
}

FActorChannel* UNetConnection::FindActorChannel(FNetworkGUID ActorGUID) const
{
    if (!ActorGUID.IsValid()) return nullptr;
    return ChannelsByActor.Find(ActorGUID.Value);
}

void UNetConnection::NoteTake(FChannelSendState& State, FNotedTake&& Take)
{
    // The caller settles a full block first.
    checkf(State.NumNotes < MaxNotedTakes, "a channel's noted takes are full");
    if (State.Notes == 0)
    {
        uint32 Index = 0;
        if (!FreeNotedTakes.empty())
        {
            Index = FreeNotedTakes.back();
            FreeNotedTakes.pop_back();
        }
        else
        {
            Index = static_cast<uint32>(NotedTakes.size());
            NotedTakes.emplace_back();
        }
        // Stored one too high, so that zero can mean no block: block 0 is kept as 1.
        State.Notes = Index + 1;
    }
    // The place is empty (its block is new, or a settling or drop reset it), so the take is
    // written without reading what is there: a block's next place is mostly on a line the
    // processor has not loaded, and a store does not wait for the line as a load does.
    std::construct_at(&NotedTakes[State.Notes - 1].Takes[State.NumNotes], std::move(Take));
    ++State.NumNotes;
}

void UNetConnection::PrefetchNotedTakes(const FChannelSendState& State) const
{
    if (State.Notes == 0) return;
    const FNotedTake* Takes = NotedTakes[State.Notes - 1].Takes;
    // A full block is read by the settling; otherwise the next take is written in its place.
    if (State.NumNotes < MaxNotedTakes) FPlatformMisc::PrefetchForWrite(&Takes[State.NumNotes]);
    else for (int32 K = 0; K < MaxNotedTakes; K += 64 / sizeof(FNotedTake)) FPlatformMisc::Prefetch(&Takes[K]);
}

void UNetConnection::PrefetchNotedValues(const FChannelSendState& State, bool bLists) const
{
    if (State.Notes == 0 || State.NumNotes < MaxNotedTakes) return;
    const FNotedTake* Takes = NotedTakes[State.Notes - 1].Takes;
    for (int32 K = 0; K < State.NumNotes; ++K)
    {
        // The lists are reached through the kept values, so the driver asks for the values some
        // candidates earlier and for the lists in a second call.
        if (bLists) FObjectReplicator::PrefetchKeptLists(Takes[K].Values);
        else FObjectReplicator::PrefetchKeptValues(Takes[K].Values);
    }
}

void UNetConnection::SettleNotedTakes(FActorChannel& Channel, FObjectReplicator* Replicator)
{
    FChannelSendState* State = FindSendState(Channel.GetActorGUID());
    // Another channel may have taken this GUID over; its entry is not this channel's to settle.
    if (!State || State->Channel != &Channel) return;
    // The caller may now move the replicator by other means, so the recorded point is forgotten
    // and the next update goes the whole way through ReplicateActor, which records a new one where
    // it can. SendSteadyUpdate calls the other overload, which keeps the point.
    State->StepPoint = 0;
    SettleNotedTakes(*State, Replicator);
}

void UNetConnection::SettleNotedTakes(FChannelSendState& State, FObjectReplicator* Replicator)
{
    if (State.Notes == 0) return;
    FNotedTakes& Block = NotedTakes[State.Notes - 1];
    for (int32 K = 0; K < State.NumNotes; ++K)
    {
        FNotedTake& Take = Block.Takes[K];
        // Oldest first, in the order they were noted. Without a replicator the values are only let
        // go.
        if (Replicator) Replicator->TakeNotedWrite(Take.Values, Take.Tag);
        // NoteTake constructs over this place without destroying what is there, so a hold left
        // here would never be released.
        Take.Values.Reset();
    }
    FreeNotedTakes.push_back(State.Notes - 1);
    State.Notes = 0;
    State.NumNotes = 0;
}

void UNetConnection::DropNotedTakes(FChannelSendState& State)
{
    if (State.Notes != 0)
    {
        FNotedTakes& Block = NotedTakes[State.Notes - 1];
        for (int32 K = 0; K < State.NumNotes; ++K) Block.Takes[K].Values.Reset();
        FreeNotedTakes.push_back(State.Notes - 1);
    }
    State.Notes = 0;
    State.NumNotes = 0;
}

void UNetConnection::SetChannelActor(FActorChannel& Channel, AActor* Actor, FNetworkGUID ActorGUID)
{
    // The channel's bookkeeping goes with it to its new GUID (its noted takes made its own first),
    // and a channel it takes the GUID from has its takes made its own.
    Channel.SettleNotedTakes();
    if (ActorGUID.IsValid())
    {
        // Set below overwrites that channel's entry, and with it the only link to its block of
        // notes.
        if (FChannelSendState* Other = FindSendState(ActorGUID); Other && Other->Channel != &Channel) Other->Channel->SettleNotedTakes();
    }
    // A copy, because the entry under the old GUID is removed before the new one is written.
    FChannelSendState Kept = Channel.State();
    if (Channel.GetActorGUID().IsValid()) ChannelsByActor.Remove(Channel.GetActorGUID().Value, nullptr);
    Channel.SetActor(Actor, ActorGUID);
    Kept.Channel = &Channel;
    Kept.ChannelIndex = Channel.GetChannelIndex();
    if (ActorGUID.IsValid()) ChannelsByActor.Set(ActorGUID.Value, Kept);
    else Channel.Unkeyed = Kept;
}

// Open addressing with linear probing; a removal shifts the entries after it back, so a probe
// stops at the first empty slot. Kept at most half full.
size_t UNetConnection::FChannelTable::Home(uint32 Guid) const
{
    // GUIDs come two apart: a multiplicative hash spreads them over the whole table.
    return static_cast<size_t>((static_cast<uint64>(Guid) * 0x9E3779B97F4A7C15ull) >> 32) & (Slots.size() - 1);
}

FChannelSendState* UNetConnection::FChannelTable::FindProbed(uint32 Guid)
{
    if (Slots.empty() || Guid == 0) return nullptr;
    for (size_t Index = Home(Guid);; Index = (Index + 1) & (Slots.size() - 1))
    {
        FSlot& Slot = Slots[Index];
        if (Slot.Guid == Guid) return Slot.State.Channel ? &Slot.State : nullptr;
        if (Slot.Guid == 0) return nullptr;
    }
}

void UNetConnection::FChannelTable::Set(uint32 Guid, const FChannelSendState& State)
{
    if (Guid == 0) return;
    if (Guid < DirectLimit)
    {
        // Grows to a power of two, at least 64: from empty, GUID 10 gives 64 entries and GUID 100
        // gives 128.
        if (Guid >= Direct.size()) Direct.resize(std::max<size_t>(std::bit_ceil(static_cast<size_t>(Guid) + 1), 64));
        Direct[Guid] = State;
        return;
    }
    // Leaves at least half the slots empty, which is what ends the probe loops: with 64 slots the
    // 32nd entry still fits and the 33rd doubles the table first.
    if ((NumUsed + 1) * 2 > Slots.size()) Grow();
    for (size_t Index = Home(Guid);; Index = (Index + 1) & (Slots.size() - 1))
    {
        FSlot& Slot = Slots[Index];
        if (Slot.Guid == Guid)
        {
            Slot.State = State;
            return;
        }
        if (Slot.Guid == 0)
        {
            Slot = {Guid, State};
            ++NumUsed;
            return;
        }
    }
}

void UNetConnection::FChannelTable::Remove(uint32 Guid, const FActorChannel* Channel)
{
    if (Guid < DirectLimit)
    {
        // A null Channel removes the entry whoever holds it; otherwise an entry that another
        // channel took over stays.
        if (Guid < Direct.size() && (!Channel || Direct[Guid].Channel == Channel)) Direct[Guid] = FChannelSendState();
        return;
    }
    if (Slots.empty() || Guid == 0) return;
    const size_t Mask = Slots.size() - 1;
    size_t Hole = Home(Guid);
    for (;; Hole = (Hole + 1) & Mask)
    {
        if (Slots[Hole].Guid == 0) return;
        if (Slots[Hole].Guid == Guid) break;
    }
    if (Channel && Slots[Hole].State.Channel != Channel) return;
    // Moves back each later entry of the run whose home does not lie between the hole and it.
    for (size_t Next = (Hole + 1) & Mask; Slots[Next].Guid != 0; Next = (Next + 1) & Mask)
    {
        const size_t NextHome = Home(Slots[Next].Guid);
        // An entry stays if its home lies after the hole, up to its own slot. With the hole at 5
        // and an entry at 7, home 6 stays and home 4 or 5 moves into the hole. The second form is
        // for a run that wraps: in 64 slots with the hole at 62 and an entry at 1, homes 63, 0 and
        // 1 stay and home 62 moves.
        const bool bStays = Hole <= Next ? (Hole < NextHome && NextHome <= Next) : (Hole < NextHome || NextHome <= Next);
        if (bStays) continue;
        Slots[Hole] = Slots[Next];
        Hole = Next;
    }
    Slots[Hole] = FSlot();
    --NumUsed;
}

void UNetConnection::FChannelTable::Clear()
{
    Direct.clear();
    Slots.clear();
    NumUsed = 0;
}

void UNetConnection::FChannelTable::Grow()
{
    std::vector<FSlot> Old = std::move(Slots);
    Slots.assign(Old.empty() ? 64 : Old.size() * 2, FSlot());
    // Set counts each entry again as it is put back; the doubled size keeps it from growing again
    // meanwhile.
    NumUsed = 0;
    for (const FSlot& Slot : Old)
    {
        if (Slot.Guid != 0) Set(Slot.Guid, Slot.State);
    }
}

FActorChannel* UNetConnection::FindActorChannel(const AActor* Actor) const
{
    if (!Actor || !Driver) return nullptr;
    return FindActorChannel(Driver->GetGUID(Actor));
}

FActorChannel* UNetConnection::CreateChannel(int32 ChannelIndex)
{
    const int32 MaxChannels = Packets ? Packets->GetSettings().MaxChannels : 0;
    if (ChannelIndex < 0)
    {
        // A freed index is used before a fresh one, so Channels lengthens only when none is free.
        if (!FreeChannelIndices.empty()) ChannelIndex = *FreeChannelIndices.begin();
        else if (NextFreshChannel < MaxChannels) ChannelIndex = NextFreshChannel;
        else return nullptr;
    }
    // Covers an index named by the caller as well: the control channel, one at or past the limit,
    // or one already open is refused.
    if (ChannelIndex <= ControlChannelIndex || ChannelIndex >= MaxChannels || GetChannel(ChannelIndex)) return nullptr;
    FreeChannelIndices.erase(ChannelIndex);
    if (ChannelIndex >= NextFreshChannel) NextFreshChannel = ChannelIndex + 1;
    if (static_cast<size_t>(ChannelIndex) >= Channels.size()) Channels.resize(static_cast<size_t>(ChannelIndex) + 1);
    auto& Slot = Channels[static_cast<size_t>(ChannelIndex)];
    Slot = std::make_unique<FActorChannel>(this, ChannelIndex);
    ++NumChannels;
    return Slot.get();
}

void UNetConnection::RemoveChannel(int32 ChannelIndex)
{
    FActorChannel* Channel = GetChannel(ChannelIndex);
    if (!Channel) return;
    // Done before the entry is removed, as it alone knows which block goes back to the free list.
    // The replicator goes with the channel, so the takes are dropped, not applied.
    if (FChannelSendState* State = FindSendState(Channel->GetActorGUID()); State && State->Channel == Channel) DropNotedTakes(*State);
    ChannelsByActor.Remove(Channel->GetActorGUID().Value, Channel);
    Channels[static_cast<size_t>(ChannelIndex)].reset();
    --NumChannels;
    FreeChannelIndices.insert(ChannelIndex);
    // A place is free again, so the driver may warn the next time it runs out.
    bChannelLimitReported = false;
}

void UNetConnection::Close()
{
    if (Packets && !Packets->IsClosed()) Packets->Close();
    LoginState = ENetLoginState::Closed;
}

bool UNetConnection::SendControl(const FBitWriter& Writer)
{
    return Packets && Packets->SendBunch(ControlChannelIndex, Writer, true);
}

bool UNetConnection::ShouldLogRefusal(FName Kind, int32& OutHeldBack)
{
    OutHeldBack = 0;
    // With no link there is no clock or budget to go by, so the refusal is logged.
    if (!Packets) return true;
    const FNetConnectionSettings& Settings = Packets->GetSettings();
    return RefusalBudgets.Allow(Kind, Packets->GetTime(), Settings.WarningBurst, static_cast<double>(Settings.WarningsPerSecond), OutHeldBack);
}

bool ShouldLogNetRefusal(const UObject* Context, FName Kind, int32& OutHeldBack)
{
    OutHeldBack = 0;
    const AActor* Actor = Cast<AActor>(Context);
    // A component or other sub-object is charged to the connection of the actor it sits in.
    if (!Actor && Context) Actor = Context->GetTypedOuter<AActor>();
    UNetConnection* Connection = Actor ? Actor->GetNetConnection() : nullptr;
    const UNetDriver* Driver = Connection ? Connection->GetDriver() : nullptr;
    // Only a server holds lines back; elsewhere, or without a connection, every refusal is logged.
    if (!Driver || !Driver->IsServer()) return true;
    return Connection->ShouldLogRefusal(Kind, OutHeldBack);
}

FString DescribeHeldBackRefusals(int32 HeldBack)
{
    return HeldBack > 0 ? FString::Printf(TEXT(" (%d more refusals held back)"), HeldBack) : FString();
}

void UNetConnection::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Super::AddReferencedObjects(InThis, Collector);
}

void UNetConnection::BeginDestroy()
{
    // The notes are let go with their blocks; nothing is applied to the replicators, which go next
    // with their channels.
    ChannelsByActor.Clear();
    NotedTakes.clear();
    FreeNotedTakes.clear();
    Channels.clear();
    NumChannels = 0;
    Packets.reset();
    Super::BeginDestroy();
}
