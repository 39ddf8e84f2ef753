#include "Engine/NetConnection.h"

#include "Engine/ActorChannel.h"
#include "Engine/NetDriver.h"
#include "Engine/PackageMapClient.h"
#include "GameFramework/Actor.h"
#include "Net/NetLog.h"
#include "Serialization/BitWriter.h"
#include "UObject/ReflectionBuilder.h"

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
    const auto Found = Channels.find(ChannelIndex);
    return Found == Channels.end() ? nullptr : Found->second.get();
}

FActorChannel* UNetConnection::FindActorChannel(FNetworkGUID ActorGUID) const
{
    if (!ActorGUID.IsValid()) return nullptr;
    const auto Found = ChannelsByActor.find(ActorGUID.Value);
    return Found == ChannelsByActor.end() ? nullptr : Found->second;
}

void UNetConnection::SetChannelActor(FActorChannel& Channel, AActor* Actor, FNetworkGUID ActorGUID)
{
    if (Channel.GetActorGUID().IsValid()) ChannelsByActor.erase(Channel.GetActorGUID().Value);
    Channel.SetActor(Actor, ActorGUID);
    if (ActorGUID.IsValid()) ChannelsByActor[ActorGUID.Value] = &Channel;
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
        if (!FreeChannelIndices.empty()) ChannelIndex = *FreeChannelIndices.begin();
        else if (NextFreshChannel < MaxChannels) ChannelIndex = NextFreshChannel;
        else return nullptr;
    }
    if (ChannelIndex <= ControlChannelIndex || ChannelIndex >= MaxChannels || Channels.count(ChannelIndex) != 0) return nullptr;
    FreeChannelIndices.erase(ChannelIndex);
    if (ChannelIndex >= NextFreshChannel) NextFreshChannel = ChannelIndex + 1;
    auto& Slot = Channels[ChannelIndex];
    Slot = std::make_unique<FActorChannel>(this, ChannelIndex);
    return Slot.get();
}

void UNetConnection::RemoveChannel(int32 ChannelIndex)
{
    const auto Found = Channels.find(ChannelIndex);
    if (Found == Channels.end()) return;
    const auto ByActor = ChannelsByActor.find(Found->second->GetActorGUID().Value);
    if (ByActor != ChannelsByActor.end() && ByActor->second == Found->second.get()) ChannelsByActor.erase(ByActor);
    Channels.erase(Found);
    FreeChannelIndices.insert(ChannelIndex);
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

void UNetConnection::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Super::AddReferencedObjects(InThis, Collector);
}

void UNetConnection::BeginDestroy()
{
    ChannelsByActor.clear();
    Channels.clear();
    Packets.reset();
    Super::BeginDestroy();
}
