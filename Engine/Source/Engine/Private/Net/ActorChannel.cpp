/*
 * Holds what a connection keeps for each replicated object of one actor: the actor's own state in
 * a place inside the channel, the other objects' states in a map by GUID. The lookups first settle
 * the takes the connection noted for this channel, so a caller meets a replicator that has them
 * applied. SetActor only stores the pair; the connection moves its table entry around that call.
 */
#include "Engine/ActorChannel.h"

#include "Engine/NetConnection.h"
#include "GameFramework/Actor.h"

FActorChannel::FActorChannel(UNetConnection* InConnection, int32 InChannelIndex) : Connection(InConnection), ChannelIndex(InChannelIndex)
{
    // The members are placed as declared (offsetof is only conditionally supported for a class
    // with members of mixed access, and GCC supports it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(FActorChannel, ActorEntry) + sizeof(FObjectState::Replicator) + sizeof(FObjectState::Object) + sizeof(FObjectState::GUID) <= 128,
                  "a look and a steady update read the channel's first two lines only");
#pragma GCC diagnostic pop
}

FActorChannel::~FActorChannel() = default;

void FActorChannel::SettleNotedTakes()
{
    // Without a connection there is no table of notes to settle.
    if (Connection) Connection->SettleNotedTakes(*this, GetActorReplicator());
}

bool FActorChannel::HasOnlyActorState() const
{
    // Stamps count too: both must be empty before the driver records a step point for steady
    // updates.
    return Objects.empty() && SentSubObjectStamps.empty();
}

void FActorChannel::SetActor(AActor* InActor, FNetworkGUID InGUID)
{
    Actor = InActor;
    ActorGUID = InGUID;
}

FActorChannel::FObjectState& FActorChannel::FindOrAddActorState(bool bSender)
{
    SettleNotedTakes();
    // The same object while its weak pointer names the actor's index and serial.
    if (bHasActorEntry && ActorEntry.GUID == ActorGUID && ActorEntry.Replicator &&
        ActorEntry.Object.GetWeakPtr().HasSameIndexAndSerialNumber(Actor.GetWeakPtr()) && Actor.Get())
    {
        return ActorEntry;
    }
    return FindOrAddObject(Actor.Get(), ActorGUID, bSender);
}

FActorChannel::FObjectState& FActorChannel::FindOrAddObject(UObject* Object, FNetworkGUID Guid, bool bSender)
{
    SettleNotedTakes();
    // The inline entry, once taken, answers only to its own GUID. While free it is taken by the
    // actor's valid GUID, unless the map already holds that GUID, so one object does not get two
    // states.
    const bool bActorEntry = bHasActorEntry ? ActorEntry.GUID == Guid
                                            : Guid == ActorGUID && Guid.IsValid() && Objects.find(Guid.Value) == Objects.end();
    if (bActorEntry) bHasActorEntry = true;
    FObjectState& State = bActorEntry ? ActorEntry : Objects[Guid.Value];
    // A GUID that now names another object gets a new replicator, and bSentInitial is cleared so
    // the next send counts as the initial one.
    if (!State.Replicator || State.Object.Get() != Object)
    {
        State.Object = Object;
        State.GUID = Guid;
        State.Replicator.emplace();
        State.Replicator->InitWithObject(Object, bSender);
        State.bSentInitial = false;
    }
    return State;
}

FActorChannel::FObjectState* FActorChannel::FindObject(FNetworkGUID Guid)
{
    SettleNotedTakes();
    if (bHasActorEntry && ActorEntry.GUID == Guid) return &ActorEntry;
    const auto Found = Objects.find(Guid.Value);
    return Found == Objects.end() ? nullptr : &Found->second;
}

void FActorChannel::RemoveObject(FNetworkGUID Guid)
{
    SettleNotedTakes();
    if (bHasActorEntry && ActorEntry.GUID == Guid)
    {
        // Left as a fresh entry would be, for the next object it is taken by.
        bHasActorEntry = false;
        ActorEntry.Replicator.reset();
        ActorEntry.Object.Reset();
        ActorEntry.GUID = FNetworkGUID();
        ActorEntry.bSentInitial = false;
        ActorEntry.bCreatedHere = false;
        return;
    }
    Objects.erase(Guid.Value);
}
