#include "Engine/ActorChannel.h"

#include "GameFramework/Actor.h"

FActorChannel::FActorChannel(UNetConnection* InConnection, int32 InChannelIndex) : Connection(InConnection), ChannelIndex(InChannelIndex) {}

FActorChannel::~FActorChannel() = default;

void FActorChannel::SetActor(AActor* InActor, FNetworkGUID InGUID)
{
    Actor = InActor;
    ActorGUID = InGUID;
    ActorState = nullptr;
}

FActorChannel::FObjectState& FActorChannel::FindOrAddActorState(bool bSender)
{
    // The same object while its weak pointer names the actor's index and serial.
    if (ActorState && ActorState->Replicator && ActorState->GUID == ActorGUID &&
        ActorState->Object.GetWeakPtr().HasSameIndexAndSerialNumber(Actor.GetWeakPtr()) && Actor.Get())
    {
        return *ActorState;
    }
    ActorState = &FindOrAddObject(Actor.Get(), ActorGUID, bSender);
    return *ActorState;
}

FActorChannel::FObjectState& FActorChannel::FindOrAddObject(UObject* Object, FNetworkGUID Guid, bool bSender)
{
    FObjectState& State = Objects[Guid.Value];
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
    const auto Found = Objects.find(Guid.Value);
    return Found == Objects.end() ? nullptr : &Found->second;
}

void FActorChannel::RemoveObject(FNetworkGUID Guid)
{
    const auto Found = Objects.find(Guid.Value);
    if (Found != Objects.end() && &Found->second == ActorState) ActorState = nullptr;
    Objects.erase(Guid.Value);
}
