#include "Engine/NetDriver.h"
#include "Net/Core/PushModel/PushModel.h"

#include "Components/ActorComponent.h"
#include "Engine/ActorChannel.h"
#include "Engine/GameInstance.h"
#include "Engine/Level.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "NetRelevancyGrid.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "HAL/PlatformMisc.h"
#include "Net/NetLog.h"
#include "Net/NetSerialization.h"
#include "Net/NetSentUpdates.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"
#include "UObject/Class.h"
#include "UObject/GCObject.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

IMPLEMENT_CLASS(UNetDriver)
    .Property("ClientConnections", &ThisClass::ClientConnections, CPF_Transient)
    .Property("ServerConnection", &ThisClass::ServerConnection, CPF_Transient);

namespace
{
enum class EControlMessage : uint8
{
    Hello,
    Welcome,
    Join,
    Failure,
    // The server is going away: the player's game is over, not lost.
    SessionEnded,
    Max,
};

// Limits of what a peer may claim in one bunch.
constexpr uint32 MaxSubObjectRecords = 4096;
constexpr int32 MaxControlStringLength = 4096;

void WriteKind(FBitWriter& Writer, EActorBunchKind Kind)
{
    Writer.WriteInt(static_cast<uint32>(Kind), static_cast<uint32>(EActorBunchKind::Max));
}

void WriteVector(FBitWriter& Writer, const FVector& V)
{
    double X = V.X, Y = V.Y, Z = V.Z;
    Writer << X << Y << Z;
}

FVector ReadVector(FBitReader& Reader)
{
    double X = 0, Y = 0, Z = 0;
    Reader << X << Y << Z;
    const FVector Result(X, Y, Z);
    return Result.ContainsNaN() ? FVector::ZeroVector : Result;
}

// Appends a nested block: its length in bits, then its bits.
void WriteBlock(FBitWriter& Writer, const uint8* Data, int64 NumBits)
{
    Writer.WriteIntPacked64(static_cast<uint64>(NumBits));
    Writer.WriteBitsFrom(Data, NumBits);
}

// Reads a nested block written by WriteBlock into its own reader.
bool ReadBlock(FBitReader& Reader, FBitReader& OutBlock)
{
    const uint64 NumBits = Reader.ReadIntPacked64();
    if (Reader.IsError() || NumBits > static_cast<uint64>(Reader.GetBitsLeft()))
    {
        Reader.SetError();
        return false;
    }
    TArray<uint8> Bytes;
    Bytes.SetNumZeroed(static_cast<int32>((NumBits + 7) / 8));
    Reader.ReadBitsTo(Bytes.GetData(), static_cast<int64>(NumBits));
    OutBlock.SetData(Bytes.GetData(), static_cast<int64>(NumBits));
    return !Reader.IsError();
}

// The replicated sub-objects of an actor, with their conditions: replicated components, the objects
// registered on them, and the objects registered on the actor.
void GatherSubObjects(AActor* Actor, TArray<TPair<UObject*, ELifetimeCondition>>& Out)
{
    // A set keeps the gathering linear in the sub-objects (an inventory registers one per item);
    // kept per thread, so a gathering allocates nothing once it has grown.
    // Filled when the first object is met: most actors have no replicated component or sub-object.
    thread_local TSet<const UObject*> Seen;
    bool bSeenFilled = false;
    auto AddObject = [&Out, &bSeenFilled](UObject* Object, ELifetimeCondition Condition)
    {
        if (!IsValid(Object) || !Object->IsSupportedForNetworking()) return;
        if (!bSeenFilled)
        {
            Seen.Reset();
            for (const auto& Existing : Out) Seen.Add(Existing.Key);
            bSeenFilled = true;
        }
        bool bAlreadyIn = false;
        Seen.Add(Object, &bAlreadyIn);
        if (bAlreadyIn) return;
        Out.Add(TPair<UObject*, ELifetimeCondition>(Object, Condition));
    };
    for (UActorComponent* Component : Actor->GetComponents())
    {
        if (!IsValid(Component) || !Component->GetIsReplicated() || Component->IsBeingDestroyed()) continue;
        AddObject(Component, COND_None);
        for (const FReplicatedSubObjectInfo& Info : Component->GetReplicatedSubObjects())
        {
            AddObject(Info.SubObject.Get(), Info.NetCondition);
        }
    }
    for (const FReplicatedSubObjectInfo& Info : Actor->GetReplicatedSubObjects())
    {
        AddObject(Info.SubObject.Get(), Info.NetCondition);
    }
}

// The names from below the actor down to the object.
void PathBelowActor(const UObject* Object, const AActor* Actor, TArray<FString>& Out)
{
    Out.Reset();
    for (const UObject* Current = Object; Current && Current != Actor; Current = Current->GetOuter())
    {
        Out.Insert(Current->GetName(), 0);
    }
}

// The host part of a transport address ("127.0.0.1:7777" -> "127.0.0.1").
FString HostOfAddress(const FString& Address)
{
    const std::string_view Text(*Address);
    const size_t Colon = Text.rfind(':');
    return Colon == std::string_view::npos ? Address : FString(std::string(Text.substr(0, Colon)).c_str());
}

// A class the server may ask a client to instantiate: one of the game's own (a module's native class
// or a content class), concrete, and one that replicates.
bool IsReplicatedGameClass(const UClass* Class, bool bActor)
{
    if (!Class || Class->HasAnyClassFlags(CLASS_Abstract)) return false;
    const FString PathName = Class->GetPathName();
    const std::string_view Path(*PathName);
    if (!Path.starts_with("/Script/") && !Path.starts_with("/Game/")) return false;
    if (bActor != Class->IsChildOf(AActor::StaticClass())) return false;
    const UObject* Default = Class->GetDefaultObject();
    if (!Default) return false;
    if (bActor) return static_cast<const AActor*>(Default)->GetIsReplicated();
    // A component's replication is chosen per instance (SetIsReplicated), so every component class may replicate.
    if (Cast<UActorComponent>(Default)) return true;
    return Default->IsSupportedForNetworking();
}

// Whether any float or double in the value is NaN or infinite (structs, arrays and fixed arrays searched).
bool HasNonFiniteValue(const FProperty* Property, const void* Value)
{
    for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
    {
        const uint8* Element = static_cast<const uint8*>(Value) + static_cast<size_t>(Index) * Property->ElementSize;
        if (CastField<FFloatProperty>(Property))
        {
            if (!std::isfinite(*reinterpret_cast<const float*>(Element))) return true;
        }
        else if (CastField<FDoubleProperty>(Property))
        {
            if (!std::isfinite(*reinterpret_cast<const double*>(Element))) return true;
        }
        else if (const FStructProperty* Struct = CastField<FStructProperty>(Property))
        {
            for (TFieldIterator<FProperty> It(Struct->Struct); It; ++It)
            {
                if (HasNonFiniteValue(*It, It->ContainerPtrToValuePtr<void>(Element))) return true;
            }
        }
        else if (const FArrayProperty* Array = CastField<FArrayProperty>(Property))
        {
            FScriptArrayHelper Helper(Array, Element);
            for (int32 Item = 0; Item < Helper.Num(); ++Item)
            {
                if (HasNonFiniteValue(Array->Inner, Helper.GetRawPtr(Item))) return true;
            }
        }
    }
    return false;
}

FString DescribeConnection(UNetConnection* Connection)
{
    if (!Connection) return FString(TEXT("?"));
    const FString Address = Connection->GetRemoteAddress();
    if (!Address.IsEmpty()) return Address;
    const FNetPacketConnection* Packets = Connection->GetPacketConnection();
    return FString::Printf(TEXT("peer %u"), Packets ? Packets->GetPeerId() : 0u);
}
}

namespace
{
uint64 MixHash(uint64 Hash, uint64 Value)
{
    uint64 Z = Hash ^ (Value + 0x9E3779B97F4A7C15ull + (Hash << 6) + (Hash >> 2));
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
}

// What decides whether an actor is relevant to a connection, besides its place and the
// connection's pawn (and, for one that follows its owner, the owner's relevancy).
uint64 RelevancyInputsOf(const AActor* Actor)
{
    const uint64 Flags = (Actor->bAlwaysRelevant ? 1u : 0u) | (Actor->bOnlyRelevantToOwner ? 2u : 0u) |
                         (Actor->bNetUseOwnerRelevancy ? 4u : 0u) | (Actor->IsHidden() ? 8u : 0u) |
                         (static_cast<uint64>(Actor->GetRemoteRole()) << 8) | (static_cast<uint64>(Actor->NetDormancy) << 16);
    uint32 CullBits = 0;
    static_assert(sizeof(CullBits) == sizeof(Actor->NetCullDistanceSquared));
    std::memcpy(&CullBits, &Actor->NetCullDistanceSquared, sizeof(CullBits));
    uint64 Hash = MixHash(Flags, CullBits);
    Hash = MixHash(Hash, reinterpret_cast<UPTRINT>(Actor->GetOwner()));
    Hash = MixHash(Hash, reinterpret_cast<UPTRINT>(Actor->GetNetConnection()));
    return MixHash(Hash, static_cast<uint32>(Actor->GetNetDormancyFlushCount()));
}
}

struct UNetDriver::FConsider
{
    AActor* Actor;
    FActorInfo* Info;
    uint32 Guid = 0;
    // Something happened to the actor since the previous frame that every connection must see.
    bool bTouched = false;
    // Relevant whatever the distance (always, to its owner, as its owner is): a connection's
    // pawn moving changes nothing for it.
    bool bDecidedOtherwise = false;
    // Its place in the priority order, and which lists of distance it is in.
    float Priority = 0.0f;
    bool bUnculled = false;
    bool bFarCulled = false;
    // Nothing of it changes unless marked or noted (IsQuietUnlessMarked), now and at its last look.
    bool bQuiet = false;
    bool bWasQuiet = false;
};

struct UNetDriver::FReplicationScratch
{
    using FConsider = UNetDriver::FConsider;
    struct FCandidate
    {
        AActor* Actor;
        FActorChannel* Channel;
        double Priority;
        // Its entry in Looked.
        int32 Looked = 0;
        FActorInfo* Info = nullptr;
        uint32 Guid = 0;
    };
    // An actor a connection looked at this frame: its channel after the look and whether it was relevant.
    struct FLooked
    {
        int32 Index = 0;
        FActorChannel* Channel = nullptr;
        bool bRelevant = false;
    };
    TArray<AActor*> Actors;
    TArray<FConsider> Considered;
    // Where Considered is sorted into.
    TArray<FConsider> SortedConsidered;
    TArray<FConsider> Sleepers;
    TArray<int32> Unculled;
    TArray<int32> Culled;
    // Of Considered: the touched ones, and those culled by a distance too large for the grid.
    TArray<int32> Touched;
    TArray<int32> FarCulled;
    // Of Considered, kept between frames: the actors looked at every frame (not quiet), and the
    // quiet ones left with marks because they were not due. This frame's looks (sorted).
    TArray<int32> AlwaysVisit;
    TArray<int32> NotDue;
    TArray<int32> Visited;
    TArray<int32> Walk;
    TArray<FLooked> Looked;
    // What one actor update is written with (ReplicateActor), emptied for each.
    FBitWriter Bunch;
    FBitWriter Properties;
    FBitWriter Records;
    FBitWriter SubProperties;
    TArray<TPair<uint32, FObjectReplicator*>> Wrote;
    TArray<TPair<UObject*, ELifetimeCondition>> UpdateSubObjects;
    std::vector<UNetDriver::FActorInfo::FSubObjectRef> SubObjectRefs;
    TArray<uint32> Seen;
    TArray<uint32> Deleted;
    // The bytes of this frame's shared actor bunches (FActorInfo::SharedBunchOffset), one after
    // the other, so the connections copying them read one small run; emptied each frame.
    std::vector<uint8> SharedBunches;
    uint64 SharedBunchesFrame = 0;
    TArray<int32> Near;
    TArray<FCandidate> Candidates;
    // The objects marked through their push-based properties since the last frame.
    TArray<UObject*> Marked;
    TArray<FActorChannel*> Gone;
    TArray<TPair<UObject*, ELifetimeCondition>> SubObjects;
};

UNetDriver::UNetDriver() = default;

UNetDriver::~UNetDriver() = default;

INetTransport& UNetDriver::SetOwnedTransport(std::unique_ptr<INetTransport> InTransport)
{
    OwnedTransport = std::move(InTransport);
    return *OwnedTransport;
}

bool UNetDriver::InitListen(UWorld* InWorld, uint16 Port, INetTransport& InTransport)
{
    if (Transport) return false;
    if (!InTransport.IsListening() && !InTransport.Listen(Port))
    {
        UE_LOG(LogNet, Warning, TEXT("UNetDriver::InitListen: cannot listen on port %u"), static_cast<uint32>(Port));
        return false;
    }
    bIsServer = true;
    World = InWorld;
    Transport = &InTransport;
    GUIDCache = std::make_unique<FNetGUIDCache>(true);
    if (PushWatcher == 0) PushWatcher = UE::Net::PushModel::AddWatcher();
    AddToRoot();
    UE_LOG(LogNet, Verbose, TEXT("Listening on port %u"), static_cast<uint32>(InTransport.GetLocalPort()));
    return true;
}

bool UNetDriver::InitConnect(const FString& Address, uint16 Port, INetTransport& InTransport, const FURL& InURL)
{
    if (Transport) return false;
    const FNetPeerId Peer = InTransport.Connect(Address, Port);
    if (Peer == InvalidNetPeerId)
    {
        UE_LOG(LogNet, Warning, TEXT("UNetDriver::InitConnect: cannot reach %s:%u"), *Address, static_cast<uint32>(Port));
        return false;
    }
    bIsServer = false;
    Transport = &InTransport;
    GUIDCache = std::make_unique<FNetGUIDCache>(false);
    ConnectURL = InURL;
    AddToRoot();
    ServerConnection = AddConnection(Peer, ENetConnectionRole::Client);
    FBitWriter Writer;
    uint8 Type = static_cast<uint8>(EControlMessage::Hello);
    FString Map = InURL.Map;
    FString Options = InURL.OptionsToString();
    Writer << Type << Map << Options;
    ServerConnection->SendControl(Writer);
    UE_LOG(LogNet, Log, TEXT("Connecting to %s:%u"), *Address, static_cast<uint32>(Port));
    return true;
}

void UNetDriver::SetWorld(UWorld* InWorld)
{
    World = InWorld;
}

UNetConnection* UNetDriver::AddConnection(FNetPeerId PeerId, ENetConnectionRole Role)
{
    UNetConnection* Connection = NewObject<UNetConnection>(this);
    Connection->InitConnection(this, *Transport, PeerId, Role, ConnectionSettings);
    if (Role == ENetConnectionRole::Server) ClientConnections.Add(Connection);
    return Connection;
}

UNetConnection* UNetDriver::FindConnection(FNetPeerId PeerId) const
{
    if (ServerConnection && ServerConnection->GetPacketConnection() && ServerConnection->GetPacketConnection()->GetPeerId() == PeerId)
    {
        return ServerConnection;
    }
    for (UNetConnection* Connection : ClientConnections)
    {
        if (Connection && Connection->GetPacketConnection() && Connection->GetPacketConnection()->GetPeerId() == PeerId) return Connection;
    }
    return nullptr;
}

void UNetDriver::Shutdown()
{
    if (bShutdown) return;
    // A server tells its players it ended the session, so they do not take it for a lost link.
    if (bIsServer) SendSessionEnded();
    bShutdown = true;
    auto Release = [](UNetConnection* Connection)
    {
        if (!Connection) return;
        Connection->Close();
    };
    for (UNetConnection* Connection : ClientConnections) Release(Connection);
    Release(ServerConnection);
    if (Transport) Transport->Flush();
    DisconnectLingeringLinks(0.0f, /*bAll*/ true);
    if (IsRooted()) RemoveFromRoot();
}

void UNetDriver::SendSessionEnded()
{
    if (!bIsServer || bShutdown) return;
    for (UNetConnection* Connection : ClientConnections)
    {
        if (!Connection || Connection->bToldSessionEnded || Connection->IsClosed() || Connection->GetLoginState() != ENetLoginState::Joined)
        {
            continue;
        }
        FBitWriter Writer;
        uint8 Type = static_cast<uint8>(EControlMessage::SessionEnded);
        Writer << Type;
        Connection->SendControl(Writer);
        Connection->bToldSessionEnded = true;
    }
}

int32 UNetDriver::GetNumOpenClientConnections() const
{
    int32 Open = 0;
    for (const UNetConnection* Connection : ClientConnections)
    {
        if (Connection && !Connection->IsClosed()) ++Open;
    }
    return Open;
}

void UNetDriver::BeginDestroy()
{
    Shutdown();
    ClientConnections.Reset();
    ServerConnection = nullptr;
    if (PushWatcher != 0) UE::Net::PushModel::RemoveWatcher(PushWatcher);
    PushWatcher = 0;
    Super::BeginDestroy();
}

void UNetDriver::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    // Sub-objects a client made for the server's ones live as long as their channel: nothing else
    // on the client refers to them.
    UNetDriver* This = static_cast<UNetDriver*>(InThis);
    auto Collect = [&Collector, This](UNetConnection* Connection)
    {
        if (!Connection) return;
        for (FActorChannel* Channel : Connection->GetChannels())
        {
            Channel->ForEachObject(
                [&](uint32, FActorChannel::FObjectState& State)
                {
                    if (!State.bCreatedHere) return;
                    UObject* Object = State.Object.Get();
                    if (Object) Collector.AddReferencedObject(Object, This);
                });
        }
    };
    Collect(This->ServerConnection);
    for (UNetConnection* Connection : This->ClientConnections) Collect(Connection);
    Super::AddReferencedObjects(InThis, Collector);
}

// ---- Receiving.

void UNetDriver::TickDispatch(float DeltaSeconds)
{
    if (bShutdown || !Transport) return;
    // What arrives while this frame receives waits for the next one once the frame's share is
    // taken: a peer that keeps sending never holds the frame.
    const double ReceiveStart = FPlatformTime::Seconds();
    int32 PacketsLeft = MaxReceivePacketsPerFrame > 0 ? MaxReceivePacketsPerFrame : std::numeric_limits<int32>::max();
    int64 BytesLeft = MaxReceiveBytesPerFrame > 0 ? MaxReceiveBytesPerFrame : std::numeric_limits<int64>::max();
    LastDispatchEvents = 0;
    bLastDispatchHitBudget = false;
    // A transport with a table of links refuses those over the address limit before they take a slot.
    if (bIsServer) Transport->SetMaxLinksPerAddress(MaxConnectionsPerAddress);
    FNetTransportEvent Event;
    while (true)
    {
        if (PacketsLeft <= 0 || BytesLeft <= 0 ||
            (MaxReceiveSecondsPerFrame > 0.0f && FPlatformTime::Seconds() - ReceiveStart >= static_cast<double>(MaxReceiveSecondsPerFrame)))
        {
            bLastDispatchHitBudget = true;
            break;
        }
        if (!Transport->Poll(Event)) break;
        ++LastDispatchEvents;
        --PacketsLeft;
        BytesLeft -= Event.Data.Num();
        switch (Event.Type)
        {
        case ENetTransportEventType::Connected:
            if (bIsServer && !FindConnection(Event.PeerId))
            {
                FString Refusal;
                if (AdmitConnection(Event.PeerId, Refusal))
                {
                    UNetConnection* Connection = AddConnection(Event.PeerId, ENetConnectionRole::Server);
                    Connection->AdmissionRefusal = Refusal;
                    const FString Address = Transport->GetPeerAddress(Event.PeerId);
                    if (int32 HeldBack = 0; ShouldLogLinkLine(Address, ELinkLine::Arrived, HeldBack))
                    {
                        UE_LOG(LogNet, Log, TEXT("New connection from %s%s"), *Address, *DescribeHeldBackLines(HeldBack));
                    }
                }
            }
            break;
        case ENetTransportEventType::Datagram:
            if (UNetConnection* Connection = FindConnection(Event.PeerId))
            {
                if (FNetPacketConnection* Packets = Connection->GetPacketConnection())
                    Packets->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            }
            break;
        case ENetTransportEventType::Disconnected:
            if (UNetConnection* Connection = FindConnection(Event.PeerId))
            {
                // The server's transport turned the link away before its connection could say why.
                if (!bIsServer && !Event.Reason.IsEmpty() && Connection->FailureMessage.IsEmpty())
                {
                    Connection->FailureMessage = Event.Reason;
                    UE_LOG(LogNet, Warning, TEXT("The server refused the connection: %s"), *NetLogSafe(Event.Reason, 256));
                }
                if (FNetPacketConnection* Packets = Connection->GetPacketConnection()) Packets->NotifyTransportDisconnected();
            }
            break;
        }
    }

    TArray<UNetConnection*> Connections;
    if (ServerConnection) Connections.Add(ServerConnection);
    for (UNetConnection* Connection : ClientConnections) Connections.Add(Connection);
    for (UNetConnection* Connection : Connections)
    {
        FNetPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr;
        if (!Packets) continue;
        // A client's bunches are its remote calls: each frame takes a budget of them; the rest wait, and
        // none runs once its connection was closed for them. A client still reads what its server said
        // before the link went (a refusal's reason).
        int32 Budget = bIsServer && ServerCallBudgetPerFrame > 0 ? ServerCallBudgetPerFrame : -1;
        FNetBunch Bunch;
        while (!bShutdown && Budget != 0 && !(bIsServer && Connection->IsClosed()) && Packets->PopReceivedBunch(Bunch))
        {
            ReceiveBunch(Connection, Bunch);
            if (Budget > 0) --Budget;
        }
    }
    UpdateUnmapped();
    RemoveClosedConnections();
}

void UNetDriver::ReceiveBunch(UNetConnection* Connection, const FNetBunch& Bunch)
{
    FBitReader Reader = Bunch.MakeReader();
    if (Bunch.ChannelIndex == UNetConnection::ControlChannelIndex)
    {
        ReceiveControl(Connection, Reader);
    }
    else
    {
        ReceiveActorBunch(Connection, static_cast<int32>(Bunch.ChannelIndex), Reader, Bunch.PacketId, Bunch.bReliable);
    }
}

bool UNetDriver::AdmitConnection(FNetPeerId PeerId, FString& OutRefusal)
{
    OutRefusal.Empty();
    const FString Address = Transport->GetPeerAddress(PeerId);
    const FString Host = HostOfAddress(Address);
    int32 SameAddress = 0;
    int32 Waiting = 0;
    // The links on their way in, by the host part of their address.
    TMap<FString, int32> WaitingByHost;
    for (UNetConnection* Connection : ClientConnections)
    {
        if (!Connection || Connection->IsClosed()) continue;
        const FString ConnectionHost = HostOfAddress(Connection->GetRemoteAddress());
        if (Connection->AdmissionRefusal.IsEmpty() && ConnectionHost == Host) ++SameAddress;
        const ENetLoginState State = Connection->GetLoginState();
        if (State != ENetLoginState::Hello && State != ENetLoginState::Welcomed) continue;
        ++Waiting;
        ++WaitingByHost.FindOrAdd(ConnectionHost);
    }
    // Links refused here still come up, so that a client that says its hello hears why (a link
    // that never does goes at its hello deadline).
    if (MaxConnectionsPerAddress > 0 && SameAddress >= MaxConnectionsPerAddress)
    {
        int32 Suppressed = 0;
        if (ShouldWarnAboutAdmission(Suppressed))
        {
            UE_LOG(LogNet, Warning, TEXT("Refusing a link from %s: that address holds %d links already (%d more warnings about links held back)"),
                   *NetLogSafe(Address, 64), SameAddress, Suppressed);
        }
        OutRefusal = TEXT("Too many connections from this address.");
    }
    if (MaxWaitingConnections <= 0 || Waiting < MaxWaitingConnections) return true;
    const int32* Arriving = WaitingByHost.Find(Host);
    UNetConnection* GiveWay = ChooseWaitingLinkToGiveWay(Host, Arriving ? *Arriving : 0, WaitingByHost);
    int32 Suppressed = 0;
    if (!GiveWay)
    {
        if (ShouldWarnAboutAdmission(Suppressed))
        {
            UE_LOG(LogNet, Warning, TEXT("Refusing a link from %s: %d links are on their way in (%d more warnings about links held back)"),
                   *NetLogSafe(Address, 64), Waiting, Suppressed);
        }
        if (OutRefusal.IsEmpty()) OutRefusal = TEXT("The server is busy with other players joining; try again.");
        return true;
    }
    const FNetPacketConnection* Packets = GiveWay->GetPacketConnection();
    const bool bWelcomed = GiveWay->GetLoginState() == ENetLoginState::Welcomed;
    if (ShouldWarnAboutAdmission(Suppressed))
    {
        UE_LOG(LogNet, Warning, TEXT("Dropping %s: %s, and a newer link needs its place (%d more warnings about links held back)"),
               *DescribeConnection(GiveWay), bWelcomed ? TEXT("no join yet") : TEXT("no hello yet"), Suppressed);
    }
    // It is told why when it can read it: a link that never said the handshake's hello cannot.
    if (bWelcomed && Packets && Packets->GetTime() - GiveWay->WelcomedAt >= static_cast<double>(WelcomedGraceSeconds))
    {
        SendFailure(GiveWay, TEXT("The join did not come while other players waited to join; try again."));
    }
    else if (Packets && Packets->IsConnected())
    {
        SendFailure(GiveWay, GiveWay->AdmissionRefusal.IsEmpty() ? FString(TEXT("The server is busy with other players joining; try again."))
                                                                 : GiveWay->AdmissionRefusal);
    }
    else
    {
        GiveWay->Close();
    }
    return true;
}

UNetConnection* UNetDriver::ChooseWaitingLinkToGiveWay(const FString& ArrivingHost, int32 ArrivingCount,
                                                       const TMap<FString, int32>& WaitingByHost) const
{
    const double ArrivingNeverJoined = GetNeverJoined(ArrivingHost);
    // The newest link on its way in keeps its place whatever comes after it.
    const UNetConnection* Newest = nullptr;
    for (UNetConnection* Connection : ClientConnections)
    {
        const FNetPacketConnection* Packets = Connection && !Connection->IsClosed() ? Connection->GetPacketConnection() : nullptr;
        const ENetLoginState State = Connection ? Connection->GetLoginState() : ENetLoginState::Closed;
        if (!Packets || (State != ENetLoginState::Hello && State != ENetLoginState::Welcomed) || !Connection->AdmissionRefusal.IsEmpty()) continue;
        if (!Newest || Packets->GetTime() < Newest->GetPacketConnection()->GetTime()) Newest = Connection;
    }
    // A link that has had half its hello deadline without saying it has had its chance.
    const double SilentGrace = 0.5 * static_cast<double>(ConnectionSettings.HelloTimeoutSeconds);
    UNetConnection* Best = nullptr;
    bool bBestRefused = false;
    bool bBestPastGrace = false;
    bool bBestSilent = false;
    int32 BestCount = 0;
    double BestNeverJoined = 0.0;
    double BestAge = 0.0;
    for (UNetConnection* Connection : ClientConnections)
    {
        const FNetPacketConnection* Packets = Connection && !Connection->IsClosed() ? Connection->GetPacketConnection() : nullptr;
        const ENetLoginState State = Connection ? Connection->GetLoginState() : ENetLoginState::Closed;
        if (!Packets || (State != ENetLoginState::Hello && State != ENetLoginState::Welcomed)) continue;
        const bool bRefused = !Connection->AdmissionRefusal.IsEmpty();
        if (Connection == Newest) continue;
        const bool bSilent = State == ENetLoginState::Hello;
        const double Age = Packets->GetTime();
        const bool bPastGrace = bSilent ? Age >= SilentGrace : Age - Connection->WelcomedAt >= static_cast<double>(WelcomedGraceSeconds);
        const FString ConnectionHost = HostOfAddress(Connection->GetRemoteAddress());
        const int32* Found = WaitingByHost.Find(ConnectionHost);
        const int32 Count = Found ? *Found : 0;
        // Whose links join: an address with at least one more link that ended lately without
        // joining than the arriving one's gives way with a single link waiting; one with fewer
        // never does for being crowded (players joining from one address are not pushed out by
        // links that never join, from however many addresses).
        const double NeverJoined = GetNeverJoined(ConnectionHost);
        const bool bWorseRecord = NeverJoined >= ArrivingNeverJoined + 1.0;
        const bool bBetterRecord = ArrivingNeverJoined >= NeverJoined + 1.0;
        // A link refused already gives way first; then one of an address with a worse record, or
        // of one as good that holds several links on their way in, at least as many as the arriving
        // one's (its own, when it holds the most); else only one that has had its grace, and not to
        // an address with a worse record (a player busy loading before its hello keeps its place).
        const bool bCrowded = !bBetterRecord && (bWorseRecord ? Count >= 1 : Count >= 2 && Count >= ArrivingCount);
        if (!bRefused && !bCrowded && !(bPastGrace && !bBetterRecord)) continue;
        bool bBetter = !Best;
        if (!bBetter && bRefused != bBestRefused) bBetter = bRefused;
        else if (!bBetter && std::abs(NeverJoined - BestNeverJoined) >= 1.0) bBetter = NeverJoined > BestNeverJoined;
        else if (!bBetter && Count != BestCount) bBetter = Count > BestCount;
        else if (!bBetter && bPastGrace != bBestPastGrace) bBetter = bPastGrace;
        else if (!bBetter && bSilent != bBestSilent) bBetter = bSilent;
        else if (!bBetter) bBetter = Age > BestAge;
        if (!bBetter) continue;
        Best = Connection;
        bBestRefused = bRefused;
        bBestPastGrace = bPastGrace;
        bBestSilent = bSilent;
        BestCount = Count;
        BestNeverJoined = NeverJoined;
        BestAge = Age;
    }
    return Best;
}

void UNetDriver::NoteNeverJoined(const FString& Address)
{
    const double Now = World ? World->GetTimeSeconds() : LastReplicationTime;
    const FString Host = HostOfAddress(Address);
    auto It = NeverJoinedByHost.find(Host);
    if (It == NeverJoinedByHost.end())
    {
        if (NeverJoinedByHost.size() >= MaxNeverJoinedHosts)
        {
            auto Oldest = NeverJoinedByHost.begin();
            for (auto Other = NeverJoinedByHost.begin(); Other != NeverJoinedByHost.end(); ++Other)
            {
                if (Other->second.MarkedAt < Oldest->second.MarkedAt) Oldest = Other;
            }
            NeverJoinedByHost.erase(Oldest);
        }
        It = NeverJoinedByHost.emplace(Host, FNeverJoinedRecord{0.0, Now}).first;
    }
    It->second.Weight = GetNeverJoined(Host) + 1.0;
    It->second.MarkedAt = std::max(It->second.MarkedAt, Now);
}

double UNetDriver::GetNeverJoined(const FString& Host) const
{
    const auto It = NeverJoinedByHost.find(Host);
    if (It == NeverJoinedByHost.end()) return 0.0;
    const double Now = World ? World->GetTimeSeconds() : LastReplicationTime;
    return It->second.Weight * std::exp2(-std::max(0.0, Now - It->second.MarkedAt) / NeverJoinedHalfLifeSeconds);
}

bool UNetDriver::ShouldLogLinkLine(const FString& Address, ELinkLine Line, int32& OutHeldBack)
{
    const double Now = World ? World->GetTimeSeconds() : LastReplicationTime;
    return LinkLineBudgets.Allow({HostOfAddress(Address), static_cast<uint8>(Line)}, Now, ConnectionSettings.WarningBurst,
                                 static_cast<double>(ConnectionSettings.WarningsPerSecond), OutHeldBack);
}

FString UNetDriver::DescribeHeldBackLines(int32 HeldBack)
{
    return HeldBack > 0 ? FString::Printf(TEXT(" (%d more like it held back)"), HeldBack) : FString();
}

bool UNetDriver::ShouldWarnAboutAdmission(int32& OutSuppressed)
{
    OutSuppressed = 0;
    const double Now = World ? World->GetTimeSeconds() : LastReplicationTime;
    const double Burst = static_cast<double>(ConnectionSettings.WarningBurst);
    if (AdmissionWarningTokens < 0.0) AdmissionWarningTokens = Burst;
    AdmissionWarningTokens =
        std::min(Burst, AdmissionWarningTokens + std::max(0.0, Now - LastAdmissionWarningTime) * static_cast<double>(ConnectionSettings.WarningsPerSecond));
    LastAdmissionWarningTime = Now;
    if (AdmissionWarningTokens < 1.0)
    {
        ++SuppressedAdmissionWarnings;
        return false;
    }
    AdmissionWarningTokens -= 1.0;
    OutSuppressed = SuppressedAdmissionWarnings;
    SuppressedAdmissionWarnings = 0;
    return true;
}

void UNetDriver::SendFailure(UNetConnection* Connection, const FString& Error)
{
    FBitWriter Writer;
    uint8 Reply = static_cast<uint8>(EControlMessage::Failure);
    FString Text = Error;
    Writer << Reply << Text;
    Connection->SendControl(Writer);
    Connection->Close();
}

bool UNetDriver::ShouldWarnAbout(UNetConnection* Connection, const TCHAR* Kind, int32& OutSuppressed) const
{
    OutSuppressed = 0;
    return !Connection || Connection->ShouldLogRefusal(FName(Kind), OutSuppressed);
}

void UNetDriver::DropMalformed(UNetConnection* Connection, int32 ChannelIndex, const TCHAR* What)
{
    int32 Suppressed = 0;
    if (ShouldWarnAbout(Connection, TEXT("MalformedBunch"), Suppressed))
    {
        if (Suppressed > 0)
        {
            UE_LOG(LogNet, Warning, TEXT("Dropped a malformed bunch (%s) on channel %d from %s (%d more warnings about it held back)"), What,
                   ChannelIndex, *DescribeConnection(Connection), Suppressed);
        }
        else
        {
            UE_LOG(LogNet, Warning, TEXT("Dropped a malformed bunch (%s) on channel %d from %s"), What, ChannelIndex,
                   *DescribeConnection(Connection));
        }
    }
    if (FNetPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr)
    {
        Packets->AddMisbehaviour(1, TEXT("malformed bunches"));
    }
}

void UNetDriver::ReceiveControl(UNetConnection* Connection, FBitReader& Reader)
{
    Reader.SetMaxStringLength(MaxControlStringLength);
    uint8 MessageType = 0;
    Reader << MessageType;
    if (Reader.IsError() || MessageType >= static_cast<uint8>(EControlMessage::Max))
    {
        DropMalformed(Connection, 0, TEXT("control message"));
        return;
    }
    const EControlMessage Message = static_cast<EControlMessage>(MessageType);

    if (bIsServer)
    {
        if (Message == EControlMessage::Hello)
        {
            FString Map, Options;
            Reader << Map << Options;
            if (Reader.IsError())
            {
                DropMalformed(Connection, 0, TEXT("hello"));
                return;
            }
            if (Connection->GetLoginState() != ENetLoginState::Hello) return;
            if (!Connection->AdmissionRefusal.IsEmpty())
            {
                if (int32 Suppressed = 0; ShouldWarnAboutAdmission(Suppressed))
                {
                    UE_LOG(LogNet, Log, TEXT("Refused %s: %s (%d more warnings about links held back)"), *DescribeConnection(Connection),
                           *Connection->AdmissionRefusal, Suppressed);
                }
                SendFailure(Connection, Connection->AdmissionRefusal);
                return;
            }
            Connection->RequestOptions = Options;
            Connection->SetLoginState(ENetLoginState::Welcomed);
            if (const FNetPacketConnection* Packets = Connection->GetPacketConnection()) Connection->WelcomedAt = Packets->GetTime();
            FBitWriter Writer;
            uint8 Reply = static_cast<uint8>(EControlMessage::Welcome);
            FString MapName = World ? World->GetMapName() : FString();
            AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
            FString GameModeClass = GameMode ? GameMode->GetClass()->GetPathName() : FString();
            Writer << Reply << MapName << GameModeClass;
            Connection->SendControl(Writer);
            if (int32 HeldBack = 0; ShouldLogLinkLine(Connection->GetRemoteAddress(), ELinkLine::Welcomed, HeldBack))
            {
                UE_LOG(LogNet, Log, TEXT("Welcomed %s to %s%s"), *DescribeConnection(Connection), *MapName, *DescribeHeldBackLines(HeldBack));
            }
        }
        else if (Message == EControlMessage::Join)
        {
            if (Connection->GetLoginState() != ENetLoginState::Welcomed)
            {
                int32 Suppressed = 0;
                if (ShouldWarnAbout(Connection, TEXT("JoinOutOfTurn"), Suppressed))
                {
                    UE_LOG(LogNet, Warning, TEXT("Join from %s out of turn; ignored"), *DescribeConnection(Connection));
                }
                return;
            }
            AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
            FString Error;
            APlayerController* PC = nullptr;
            if (!GameMode)
            {
                Error = TEXT("The server has no game mode");
            }
            else
            {
                // A remote player is known by the player id it proved at the handshake (the public
                // key of its installation), the same on every run; one player joins once at a time.
                const FNetPacketConnection* Packets = Connection->GetPacketConnection();
                const FString PlayerId = Packets ? Packets->GetRemotePlayerId() : FString();
                for (UNetConnection* Other : ClientConnections)
                {
                    const FNetPacketConnection* OtherPackets = Other && Other != Connection ? Other->GetPacketConnection() : nullptr;
                    if (OtherPackets && !Other->IsClosed() && Other->GetLoginState() == ENetLoginState::Joined &&
                        OtherPackets->GetRemotePlayerId() == PlayerId)
                    {
                        Error = TEXT("This player is already in the game.");
                    }
                }
                // The server's own players are in the game too, logged in with their own identity.
                for (const APlayerController* Local : World->GetPlayerControllers())
                {
                    if (Local && Local->IsLocalController() && Local->PlayerState && !PlayerId.IsEmpty() &&
                        Local->PlayerState->GetUniqueId() == PlayerId)
                    {
                        Error = TEXT("This player is already in the game.");
                    }
                }
                if (PlayerId.IsEmpty()) Error = TEXT("The player's identity was not proven.");
                if (Error.IsEmpty())
                {
                    PC = GameMode->JoinPlayer(Connection, ROLE_AutonomousProxy, Connection->RequestOptions, PlayerId, Error,
                                              DescribeConnection(Connection));
                }
            }
            if (!PC)
            {
                if (Error.IsEmpty()) Error = TEXT("Login failed");
                if (int32 HeldBack = 0; ShouldLogLinkLine(Connection->GetRemoteAddress(), ELinkLine::Refused, HeldBack))
                {
                    UE_LOG(LogNet, Warning, TEXT("Join refused for %s: %s%s"), *DescribeConnection(Connection), *NetLogSafe(Error, 256),
                           *DescribeHeldBackLines(HeldBack));
                }
                SendFailure(Connection, Error);
                return;
            }
            Connection->OwningActor = PC;
            Connection->SetLoginState(ENetLoginState::Joined);
            const FNetPacketConnection* Joined = Connection->GetPacketConnection();
            // A player in the game keeps its link whatever comes knocking.
            if (Joined) Transport->SetPeerKept(Joined->GetPeerId(), true);
            ++ConnectionEpoch;
            UE_LOG(LogNet, Log, TEXT("Join succeeded: %s as %s, player %s"), *DescribeConnection(Connection), *PC->GetName(),
                   Joined ? *Joined->GetRemotePlayerId() : TEXT("?"));
        }
        else
        {
            DropMalformed(Connection, 0, TEXT("unexpected control message"));
        }
        return;
    }

    if (Message == EControlMessage::Welcome)
    {
        FString Map, GameModeClass;
        Reader << Map << GameModeClass;
        if (Reader.IsError())
        {
            DropMalformed(Connection, 0, TEXT("welcome"));
            return;
        }
        WelcomeMap = Map;
        WelcomeGameMode = GameModeClass;
        bWelcomed = true;
        Connection->SetLoginState(ENetLoginState::Welcomed);
    }
    else if (Message == EControlMessage::Failure)
    {
        FString Error;
        Reader << Error;
        Connection->FailureMessage = Error;
        UE_LOG(LogNet, Warning, TEXT("The server refused the connection: %s"), *NetLogSafe(Error, 256));
        Connection->Close();
    }
    else if (Message == EControlMessage::SessionEnded)
    {
        Connection->bSessionEndedByServer = true;
        UE_LOG(LogNet, Log, TEXT("The server ended the session"));
        Connection->Close();
    }
    else
    {
        DropMalformed(Connection, 0, TEXT("unexpected control message"));
    }
}

void UNetDriver::SendJoin()
{
    if (bIsServer || bJoinSent || !ServerConnection) return;
    bJoinSent = true;
    FBitWriter Writer;
    uint8 Type = static_cast<uint8>(EControlMessage::Join);
    Writer << Type;
    ServerConnection->SendControl(Writer);
    ServerConnection->SetLoginState(ENetLoginState::Joined);
}

void UNetDriver::ReceiveActorBunch(UNetConnection* Connection, int32 ChannelIndex, FBitReader& Reader, uint64 Order, bool bReliable)
{
    const EActorBunchKind Kind = static_cast<EActorBunchKind>(Reader.ReadInt(static_cast<uint32>(EActorBunchKind::Max)));
    if (Reader.IsError())
    {
        DropMalformed(Connection, ChannelIndex, TEXT("empty"));
        return;
    }
    if (bIsServer)
    {
        // Clients only ever send calls.
        if (Kind != EActorBunchKind::Call || !ReceiveCall(Connection, Connection->GetChannel(ChannelIndex), Reader))
        {
            DropMalformed(Connection, ChannelIndex, TEXT("client bunch"));
        }
        return;
    }
    if (!World)
    {
        return;
    }
    bool bOk = true;
    switch (Kind)
    {
    case EActorBunchKind::Open:
        bOk = ReceiveOpen(Connection, ChannelIndex, Reader, Order);
        break;
    case EActorBunchKind::Update:
        // An unreliable update for a channel closed since has nothing left to change.
        if (FActorChannel* Channel = Connection->GetChannel(ChannelIndex))
        {
            bOk = ReceiveUpdate(Connection, *Channel, Reader, Order, bReliable);
        }
        break;
    case EActorBunchKind::Call:
        bOk = ReceiveCall(Connection, Connection->GetChannel(ChannelIndex), Reader);
        break;
    case EActorBunchKind::Close:
        ReceiveClose(Connection, ChannelIndex, Reader);
        bOk = !Reader.IsError();
        break;
    default:
        bOk = false;
        break;
    }
    if (!bOk) DropMalformed(Connection, ChannelIndex, TEXT("actor bunch"));
}

bool UNetDriver::ReceiveOpen(UNetConnection* Connection, int32 ChannelIndex, FBitReader& Reader, uint64 Order)
{
    const FNetworkGUID Guid(Reader.ReadIntPacked());
    const bool bStable = Reader.ReadBit();
    bool bInWorld = false;
    TArray<FString> Names;
    if (bStable && !UPackageMapClient::ReadPath(Reader, bInWorld, Names)) return false;
    FString ClassPath, Name;
    Reader << ClassPath;
    Reader << Name;
    const FVector Location = ReadVector(Reader);
    const FVector RotationParts = ReadVector(Reader);
    if (Reader.IsError() || !Guid.IsValid() || Connection->GetChannel(ChannelIndex)) return false;

    AActor* Actor = nullptr;
    bool bSpawned = false;
    if (bStable) Actor = Cast<AActor>(UPackageMapClient::ResolveObjectPath(World, bInWorld, Names));
    if (!Actor)
    {
        UClass* Class = FindObject<UClass>(nullptr, *ClassPath);
        // A content class this side has not needed yet is loaded from the content (the loader reads
        // only safe paths under the content folder).
        if (!Class && ClassPath.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive)) Class = LoadClass<AActor>(nullptr, *ClassPath);
        if (!IsReplicatedGameClass(Class, /*bActor*/ true))
        {
            UE_LOG(LogNet, Warning, TEXT("Cannot make the actor of class %s for channel %d: not a replicated class of the game"),
                   *NetLogSafe(ClassPath), ChannelIndex);
            return false;
        }
        FActorSpawnParameters Params;
        Params.Name = Name.IsEmpty() ? NAME_None : FName(*Name);
        Params.NameMode = bStable ? ESpawnActorNameMode::Required_ReturnNull : ESpawnActorNameMode::Requested;
        Params.bRemoteOwned = true;
        Params.bNoFail = true;
        Params.bDeferConstruction = true;
        const FRotator Rotation(RotationParts.X, RotationParts.Y, RotationParts.Z);
        Actor = World->SpawnActor(Class, &Location, &Rotation, Params);
        if (!Actor)
        {
            UE_LOG(LogNet, Warning, TEXT("Could not spawn %s for channel %d"), *NetLogSafe(ClassPath), ChannelIndex);
            return false;
        }
        bSpawned = true;
    }
    FActorChannel* Channel = Connection->CreateChannel(ChannelIndex);
    if (!Channel) return false;
    Connection->SetChannelActor(*Channel, Actor, Guid);
    Channel->bSpawnedHere = bSpawned;
    Channel->OpenOrder = Order;
    Channel->RoleOrder = Order;
    GUIDCache->RegisterGUID(Guid, Actor);
    if (bSpawned)
    {
        // Components (and what the actor makes as it initializes) exist before the first state
        // applies; play begins after it.
        Actor->bDeferBeginPlayForNetInit = true;
        const FRotator Rotation(RotationParts.X, RotationParts.Y, RotationParts.Z);
        Actor->FinishSpawning(FTransform(Rotation, Location));
    }
    const bool bOk = ReceiveUpdate(Connection, *Channel, Reader, Order, /*bReliable*/ true);
    if (bSpawned && IsValid(Actor))
    {
        Actor->bDeferBeginPlayForNetInit = false;
        if (World->HasBegunPlay() && !Actor->HasActorBegunPlay() && !Actor->IsActorBeingDestroyed()) Actor->DispatchBeginPlay();
    }
    if (AGameStateBase* GameState = Cast<AGameStateBase>(Actor))
    {
        if (!World->GetGameState()) World->SetGameState(GameState);
    }
    return bOk;
}

bool UNetDriver::ReceiveUpdate(UNetConnection* Connection, FActorChannel& Channel, FBitReader& Reader, uint64 Order, bool bReliable)
{
    AActor* Actor = Channel.GetActor();
    if (!IsValid(Actor)) return !Reader.IsError();
    // Sent before this channel's open: for an earlier channel of this index.
    if (!bReliable && Order < Channel.OpenOrder) return true;
    UPackageMap* Map = Connection->GetPackageMap();
    const ENetRole NewRole = static_cast<ENetRole>(Reader.ReadInt(ROLE_MAX));
    if (Reader.IsError() || NewRole == ROLE_Authority) return false;
    // Every update names the role; one overtaken on the way does not take back a newer one.
    const bool bRoleApplies = Order >= Channel.RoleOrder;
    if (bRoleApplies)
    {
        Channel.RoleOrder = Order;
        Actor->SetRole(NewRole);
        Actor->SetRemoteRoleForBackwardsCompat(ROLE_Authority);
    }

    TArray<FObjectReplicator*> Touched;
    auto ReceiveProperties = [&](FActorChannel::FObjectState& State) -> bool
    {
        if (!Reader.ReadBit()) return !Reader.IsError();
        FBitReader Block;
        if (!ReadBlock(Reader, Block)) return false;
        bool bUnmapped = false;
        if (!State.Replicator->ReceivedBunch(Block, Map, bUnmapped, Order)) return false;
        if (bUnmapped) Channel.bHasUnmapped = true;
        Touched.AddUnique(&*State.Replicator);
        return true;
    };

    const bool bFirstActorState = Channel.FindObject(Channel.GetActorGUID()) == nullptr;
    FActorChannel::FObjectState& ActorState = Channel.FindOrAddObject(Actor, Channel.GetActorGUID(), false);
    if (bFirstActorState) ActorState.Replicator->SetReceiveOrderFloor(Channel.OpenOrder);
    if (!ReceiveProperties(ActorState)) return false;

    const uint32 NumRecords = Reader.ReadIntPacked();
    if (Reader.IsError() || NumRecords > MaxSubObjectRecords) return false;
    for (uint32 Index = 0; Index < NumRecords; ++Index)
    {
        const FNetworkGUID Guid(Reader.ReadIntPacked());
        const bool bNew = Reader.ReadBit();
        if (Reader.IsError() || !Guid.IsValid()) return false;
        FActorChannel::FObjectState* State = Channel.FindObject(Guid);
        if (bNew)
        {
            const bool bStableName = Reader.ReadBit();
            UObject* Object = nullptr;
            bool bCreated = false;
            if (bStableName)
            {
                const uint32 Count = Reader.ReadIntPacked();
                if (Reader.IsError() || Count == 0 || Count > 16) return false;
                Object = Actor;
                for (uint32 Part = 0; Part < Count; ++Part)
                {
                    FString PartName;
                    Reader << PartName;
                    const FName PartFName(PartName, FNAME_Find);
                    Object = Object && !PartFName.IsNone() ? StaticFindObjectFast(nullptr, Object, PartFName) : nullptr;
                }
                if (Reader.IsError()) return false;
            }
            else
            {
                FString ClassPath, Name;
                Reader << ClassPath;
                const FNetworkGUID OuterGuid(Reader.ReadIntPacked());
                Reader << Name;
                if (Reader.IsError()) return false;
                UObject* Outer = OuterGuid.IsValid() ? GUIDCache->GetObject(OuterGuid) : Actor;
                UClass* Class = FindObject<UClass>(nullptr, *ClassPath);
                if (Outer && (Outer == Actor || Outer->IsIn(Actor)) && IsReplicatedGameClass(Class, /*bActor*/ false))
                {
                    const FName ObjectName = Name.IsEmpty() ? NAME_None : FName(*Name);
                    Object = ObjectName.IsNone() ? nullptr : StaticFindObjectFast(Class, Outer, ObjectName);
                    if (!Object)
                    {
                        Object = NewObject<UObject>(Outer, Class, ObjectName);
                        bCreated = Object != nullptr;
                    }
                }
                else
                {
                    UE_LOG(LogNet, Warning, TEXT("Cannot make the sub-object %s of class %s in %s"), *NetLogSafe(Name), *NetLogSafe(ClassPath),
                           *Actor->GetName());
                }
            }
            if (!Object)
            {
                // Skip its properties; the rest of the bunch still applies.
                if (Reader.ReadBit())
                {
                    FBitReader Skipped;
                    if (!ReadBlock(Reader, Skipped)) return false;
                }
                continue;
            }
            GUIDCache->RegisterGUID(Guid, Object);
            State = &Channel.FindOrAddObject(Object, Guid, false);
            State->bCreatedHere = bCreated;
            // Updates sent before it was added were for an earlier copy.
            State->Replicator->SetReceiveOrderFloor(Order);
            if (bCreated)
            {
                if (UActorComponent* Component = Cast<UActorComponent>(Object))
                {
                    if (!Component->IsRegistered()) Component->RegisterComponent();
                }
                Actor->OnSubobjectCreatedFromReplication(Object);
            }
        }
        if (!State && !bReliable)
        {
            // Removed by an update that overtook this one: what it carried for it is stale.
            if (Reader.ReadBit())
            {
                FBitReader Skipped;
                if (!ReadBlock(Reader, Skipped)) return false;
            }
            continue;
        }
        if (!State)
        {
            return false;
        }
        if (!ReceiveProperties(*State)) return false;
    }

    const uint32 NumDeleted = Reader.ReadIntPacked();
    if (Reader.IsError() || NumDeleted > MaxSubObjectRecords) return false;
    for (uint32 Index = 0; Index < NumDeleted; ++Index)
    {
        const FNetworkGUID Guid(Reader.ReadIntPacked());
        if (Reader.IsError()) return false;
        FActorChannel::FObjectState* State = Channel.FindObject(Guid);
        if (!State || Guid == Channel.GetActorGUID()) continue;
        UObject* Object = State->Object.Get();
        const bool bCreatedHere = State->bCreatedHere;
        Touched.Remove((State->Replicator ? &*State->Replicator : nullptr));
        Channel.RemoveObject(Guid);
        GUIDCache->RemoveGUID(Guid);
        if (IsValid(Object))
        {
            Actor->OnSubobjectDestroyFromReplication(Object);
            if (bCreatedHere)
            {
                if (UActorComponent* Component = Cast<UActorComponent>(Object)) Component->DestroyComponent();
                else Object->MarkAsGarbage();
            }
        }
    }

    for (FObjectReplicator* Replicator : Touched) Replicator->CallRepNotifies();
    if (bRoleApplies && NewRole == ROLE_AutonomousProxy)
    {
        if (APlayerController* PC = Cast<APlayerController>(Actor))
        {
            UGameInstance* GameInstance = World->GetGameInstance();
            ULocalPlayer* LocalPlayer = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
            if (LocalPlayer && PC->GetPlayer() != LocalPlayer) PC->SetPlayer(LocalPlayer);
        }
    }
    return !Reader.IsError();
}

bool UNetDriver::ReceiveCall(UNetConnection* Connection, FActorChannel* Channel, FBitReader& Reader)
{
    const FNetworkGUID ActorGuid(Reader.ReadIntPacked());
    const FNetworkGUID SubGuid(Reader.ReadIntPacked());
    // The function's name is read under the names' limit; its arguments get the bunch's own back.
    FString FunctionName;
    const int32 ArgumentLimit = Reader.GetMaxStringLength();
    Reader.SetMaxStringLength(FBitArchive::MaxNameLength);
    Reader << FunctionName;
    Reader.SetMaxStringLength(ArgumentLimit);
    if (Reader.IsError()) return false;
    if (!Channel || Channel->GetActorGUID() != ActorGuid || !IsValid(Channel->GetActor()))
    {
        int32 Suppressed = 0;
        if (ShouldWarnAbout(Connection, TEXT("CallWithoutChannel"), Suppressed))
        {
            UE_LOG(LogNet, Warning, TEXT("Call %s for an actor without an open channel from %s; dropped"), *NetLogSafe(FunctionName),
                   *DescribeConnection(Connection));
        }
        return true;
    }
    AActor* Actor = Channel->GetActor();
    UObject* Target = Actor;
    if (SubGuid.IsValid())
    {
        Target = GUIDCache->GetObject(SubGuid);
        if (!IsValid(Target) || !Target->IsIn(Actor))
        {
            int32 Suppressed = 0;
            if (ShouldWarnAbout(Connection, TEXT("CallOnUnknownSubObject"), Suppressed))
            {
                UE_LOG(LogNet, Warning, TEXT("Call %s on an unknown sub-object of %s; dropped"), *NetLogSafe(FunctionName), *Actor->GetName());
            }
            return true;
        }
    }
    // Looked up, never added: the name of a function nobody declared is not kept.
    const FName FunctionFName(FunctionName, FNAME_Find);
    UFunction* Function = FunctionFName.IsNone() ? nullptr : Target->FindFunction(FunctionFName);
    const EFunctionFlags Wanted = bIsServer ? FUNC_NetServer : (FUNC_NetClient | FUNC_NetMulticast);
    if (!Function || !Function->HasAnyFunctionFlags(FUNC_Net) || !Function->HasAnyFunctionFlags(Wanted))
    {
        int32 Suppressed = 0;
        if (ShouldWarnAbout(Connection, TEXT("NotARemoteFunction"), Suppressed))
        {
            UE_LOG(LogNet, Warning, TEXT("Call %s on %s is not a remote function this end accepts; dropped"), *NetLogSafe(FunctionName),
                   *Target->GetName());
        }
        // A well-behaved peer calls only what the other end declared for it.
        if (FNetPacketConnection* Packets = Connection->GetPacketConnection()) Packets->AddMisbehaviour(1, TEXT("calls no remote function takes"));
        return true;
    }
    if (bIsServer && Actor->GetNetConnection() != Connection)
    {
        int32 Suppressed = 0;
        if (ShouldWarnAbout(Connection, TEXT("CallOnActorNotOwned"), Suppressed))
        {
            UE_LOG(LogNet, Warning, TEXT("Rejected server call %s on %s: the connection %s does not own the actor"), *Function->GetName(),
                   *Actor->GetName(), *DescribeConnection(Connection));
        }
        return true;
    }
    TW::Reflection::FParamBuffer Parms(Function);
    Connection->GetPackageMap()->ResetTrackedUnmappedGUIDs();
    if (!NetSerializeFunctionParms(Reader, Function, Parms.Get(), Connection->GetPackageMap())) return false;
    if (bIsServer && !ValidateServerCall(Connection, Target, Function, Parms.Get())) return true;
    Target->ProcessEvent(Function, Parms.Get());
    return true;
}

bool UNetDriver::ValidateServerCall(UNetConnection* Connection, UObject* Target, UFunction* Function, void* Parms)
{
    // A function with its own validation decides for itself what it takes (a non-finite value
    // included); the others never receive NaN or infinity from a client.
    if (!Function->HasAnyFunctionFlags(FUNC_NetValidate))
    {
        for (TFieldIterator<FProperty> It(Function); It; ++It)
        {
            if (!It->HasAnyPropertyFlags(CPF_Parm) || It->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
            if (HasNonFiniteValue(*It, It->ContainerPtrToValuePtr<void>(Parms)))
            {
                int32 Suppressed = 0;
                if (ShouldWarnAbout(Connection, TEXT("NonFiniteArgument"), Suppressed))
                {
                    UE_LOG(LogNet, Warning, TEXT("Rejected server call %s on %s from %s: %s is not a finite number"), *Function->GetName(),
                           *Target->GetName(), *DescribeConnection(Connection), *It->GetName());
                }
                return false;
            }
        }
        return true;
    }
    // The validation is the reflected function "<Name>_Validate" of the same parameters returning
    // bool. A call it refuses (or one without it) is a broken rule: the connection closes.
    UFunction* Validate = Target->FindFunction(FName(*(Function->GetName() + TEXT("_Validate"))));
    FProperty* Result = Validate ? Validate->GetReturnProperty() : nullptr;
    bool bValid = false;
    if (Result && CastField<FBoolProperty>(Result))
    {
        TW::Reflection::FParamBuffer ValidateParms(Validate);
        bool bShapeMatches = true;
        TFieldIterator<FProperty> From(Function);
        for (TFieldIterator<FProperty> To(Validate); To; ++To)
        {
            if (!To->HasAnyPropertyFlags(CPF_Parm) || To->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
            while (From && (!From->HasAnyPropertyFlags(CPF_Parm) || From->HasAnyPropertyFlags(CPF_ReturnParm))) ++From;
            const FStructProperty* FromStruct = From ? CastField<FStructProperty>(*From) : nullptr;
            const FStructProperty* ToStruct = CastField<FStructProperty>(*To);
            if (!From || From->GetClass() != To->GetClass() || From->ElementSize != To->ElementSize || From->ArrayDim != To->ArrayDim ||
                (FromStruct && FromStruct->Struct != ToStruct->Struct))
            {
                bShapeMatches = false;
                break;
            }
            To->CopyCompleteValue(To->ContainerPtrToValuePtr<void>(ValidateParms.Get()), From->ContainerPtrToValuePtr<void>(Parms));
            ++From;
        }
        if (bShapeMatches)
        {
            Target->ProcessEvent(Validate, ValidateParms.Get());
            bValid = CastField<FBoolProperty>(Result)->GetPropertyValue_InContainer(ValidateParms.Get());
        }
    }
    if (!bValid)
    {
        if (FNetPacketConnection* Packets = Connection->GetPacketConnection())
        {
            Packets->CloseForViolation(FString::Printf(TEXT("the server call %s on %s failed its validation"), *Function->GetName(),
                                                       *Target->GetName()));
        }
    }
    return bValid;
}

void UNetDriver::ReceiveClose(UNetConnection* Connection, int32 ChannelIndex, FBitReader& Reader)
{
    const bool bDestroyed = Reader.ReadBit();
    FActorChannel* Channel = Connection->GetChannel(ChannelIndex);
    if (!Channel || Reader.IsError()) return;
    AActor* Actor = Channel->GetActor();
    const bool bSpawnedHere = Channel->bSpawnedHere;
    Channel->ForEachObject(
        [&](uint32 Guid, FActorChannel::FObjectState& State)
        {
            if (Guid != Channel->GetActorGUID().Value) GUIDCache->RemoveGUID(State.GUID);
        });
    if (Channel->GetActorGUID().IsDynamic()) GUIDCache->RemoveGUID(Channel->GetActorGUID());
    Connection->RemoveChannel(ChannelIndex);
    if (IsValid(Actor) && (bSpawnedHere || bDestroyed) && World)
    {
        World->DestroyActor(Actor, true);
    }
}

void UNetDriver::UpdateUnmapped()
{
    if (!GUIDCache || !GUIDCache->ConsumeNewGUIDs()) return;
    auto Update = [](UNetConnection* Connection)
    {
        if (!Connection) return;
        for (FActorChannel* ChannelAt : Connection->GetChannels())
        {
            FActorChannel& Channel = *ChannelAt;
            if (!Channel.bHasUnmapped) continue;
            bool bStill = false;
            Channel.ForEachObject(
                [&](uint32, FActorChannel::FObjectState& State)
                {
                    FObjectReplicator* Replicator = (State.Replicator ? &*State.Replicator : nullptr);
                    if (!Replicator || !Replicator->HasUnmappedObjects()) return;
                    bool bMapped = false;
                    Replicator->UpdateUnmappedObjects(bMapped);
                    if (Replicator->HasUnmappedObjects()) bStill = true;
                });
            Channel.bHasUnmapped = bStill;
        }
    };
    Update(ServerConnection);
    for (UNetConnection* Connection : ClientConnections) Update(Connection);
}

void UNetDriver::RemoveClosedConnections()
{
    for (int32 Index = ClientConnections.Num() - 1; Index >= 0; --Index)
    {
        UNetConnection* Connection = ClientConnections[Index];
        if (!Connection || Connection->IsClosed())
        {
            HandleConnectionClosed(Connection);
            ClientConnections.RemoveAt(Index);
        }
    }
    if (ServerConnection && ServerConnection->IsClosed() && ServerConnection->GetLoginState() != ENetLoginState::Closed)
    {
        HandleConnectionClosed(ServerConnection);
    }
}

void UNetDriver::HandleConnectionClosed(UNetConnection* Connection)
{
    if (!Connection) return;
    const FNetPacketConnection* Packets = Connection->GetPacketConnection();
    // A player's going is always told; links that never joined are told at the rate of their address.
    int32 HeldBack = 0;
    if (!bIsServer || Connection->GetLoginState() == ENetLoginState::Joined ||
        ShouldLogLinkLine(Connection->GetRemoteAddress(), ELinkLine::Closed, HeldBack))
    {
        UE_LOG(LogNet, Log, TEXT("Connection to %s closed (%s)%s"), *DescribeConnection(Connection),
               Packets ? LexToString(Packets->GetCloseReason()) : TEXT("no link"), *DescribeHeldBackLines(HeldBack));
    }
    // A link that ends without joining (closed here, by its far end, or let go) marks its address;
    // a joined link has its owning actor, the player's controller, until below.
    if (bIsServer && !Connection->OwningActor)
    {
        NoteNeverJoined(Connection->GetRemoteAddress());
    }
    Connection->SetLoginState(ENetLoginState::Closed);
    SentUpdates.erase(Connection);
    LastLedgerConnection = nullptr;
    LastLedger = nullptr;
    Looks.erase(Connection);
    ++ConnectionEpoch;
    if (bIsServer)
    {
        if (APlayerController* PC = Cast<APlayerController>(Connection->OwningActor.Get()))
        {
            if (IsValid(PC) && !PC->IsActorBeingDestroyed())
            {
                // The player is gone before its controller: the pawn leaves the game with it.
                if (PC->Player == Connection) PC->Player = nullptr;
                if (Connection->PlayerController == PC) Connection->PlayerController = nullptr;
                PC->Destroy();
            }
        }
        Connection->OwningActor = nullptr;
    }
    // The link goes too, so a closed connection never keeps a slot of the transport. When this end
    // closed, the link lingers a moment first, so the far end reads what was sent last (the close
    // packet, a refusal's reason) before its link goes.
    if (Transport && Packets && Packets->GetPeerId() != InvalidNetPeerId)
    {
        Transport->Flush();
        const ENetCloseReason Reason = Packets->GetCloseReason();
        const bool bFarEndGone = Reason == ENetCloseReason::RemoteClose || Reason == ENetCloseReason::TransportDisconnected ||
                                 Reason == ENetCloseReason::TimedOut;
        // A link that never said the handshake's hello reads nothing: it does not keep its slot longer.
        const bool bNeverSpoke = bIsServer && !Packets->HasExchangedHello();
        if (bFarEndGone || bShutdown || bNeverSpoke) Transport->Disconnect(Packets->GetPeerId());
        else PendingDisconnects.push_back({Packets->GetPeerId(), CloseLingerSeconds});
    }
}

void UNetDriver::DisconnectLingeringLinks(float DeltaSeconds, bool bAll)
{
    if (!Transport) return;
    for (size_t Index = 0; Index < PendingDisconnects.size();)
    {
        FPendingDisconnect& Pending = PendingDisconnects[Index];
        Pending.SecondsLeft -= DeltaSeconds;
        if (bAll || Pending.SecondsLeft <= 0.0f)
        {
            Transport->Disconnect(Pending.PeerId);
            PendingDisconnects[Index] = PendingDisconnects.back();
            PendingDisconnects.pop_back();
        }
        else
        {
            ++Index;
        }
    }
}

// ---- Sending.

void UNetDriver::TickFlush(float DeltaSeconds)
{
    if (bShutdown || !Transport) return;
    LastFlushBunches = 0;
    LastFlushBits = 0;
    LastFlushStampedObjects = 0;
    if (bIsServer) ServerReplicateActors(DeltaSeconds);
    DropLateConnections();
    auto Flush = [DeltaSeconds](UNetConnection* Connection)
    {
        if (FNetPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr) Packets->Tick(DeltaSeconds);
    };
    Flush(ServerConnection);
    for (UNetConnection* Connection : ClientConnections) Flush(Connection);
    Transport->Flush();
    RemoveClosedConnections();
    DisconnectLingeringLinks(DeltaSeconds, /*bAll*/ false);
}

void UNetDriver::DropLateConnections()
{
    // Every step of joining has its deadline: the game's hello (after the link's handshake), then
    // the join once the map is known.
    for (UNetConnection* Connection : ClientConnections)
    {
        FNetPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr;
        if (!Packets || Packets->IsClosed()) continue;
        const FNetConnectionSettings& Settings = Packets->GetSettings();
        if (Connection->GetLoginState() == ENetLoginState::Hello && Packets->GetTime() > static_cast<double>(Settings.HelloTimeoutSeconds))
        {
            if (int32 HeldBack = 0; ShouldLogLinkLine(Connection->GetRemoteAddress(), ELinkLine::Late, HeldBack))
            {
                UE_LOG(LogNet, Warning, TEXT("Dropping %s: no hello within %.1f seconds%s"), *DescribeConnection(Connection),
                       static_cast<double>(Settings.HelloTimeoutSeconds), *DescribeHeldBackLines(HeldBack));
            }
            Connection->Close();
        }
        else if (Connection->GetLoginState() == ENetLoginState::Welcomed &&
                 Packets->GetTime() - Connection->WelcomedAt > static_cast<double>(Settings.JoinTimeoutSeconds))
        {
            if (int32 HeldBack = 0; ShouldLogLinkLine(Connection->GetRemoteAddress(), ELinkLine::Late, HeldBack))
            {
                UE_LOG(LogNet, Warning, TEXT("Dropping %s: no join within %.1f seconds of its welcome%s"), *DescribeConnection(Connection),
                       static_cast<double>(Settings.JoinTimeoutSeconds), *DescribeHeldBackLines(HeldBack));
            }
            SendFailure(Connection, TEXT("The join did not come in time."));
        }
    }
}

uint8 UNetDriver::RoleFor(const AActor* Actor, const UNetConnection* Connection) const
{
    if (Actor->GetRemoteRole() == ROLE_AutonomousProxy && Actor->GetNetConnection() == Connection) return ROLE_AutonomousProxy;
    return ROLE_SimulatedProxy;
}

bool UNetDriver::IsActorRelevant(AActor* Actor, UNetConnection* Connection) const
{
    if (!Actor) return false;
    if (Actor->bAlwaysRelevant) return true;
    if (Actor->GetNetConnection() == Connection) return true;
    const APlayerController* PC = Cast<APlayerController>(Connection->OwningActor.Get());
    const APawn* ViewPawn = PC ? PC->GetPawn() : nullptr;
    if (Actor == ViewPawn) return true;
    if (Actor->bNetUseOwnerRelevancy && Actor->GetOwner() && Actor->GetOwner() != Actor) return IsActorRelevant(Actor->GetOwner(), Connection);
    if (Actor->bOnlyRelevantToOwner) return false;
    // Nothing collides in this engine, so a hidden actor is never relevant.
    if (Actor->IsHidden()) return false;
    if (!ViewPawn) return true;
    const FVector Delta = Actor->GetActorLocation() - ViewPawn->GetActorLocation();
    return Delta.SizeSquared() < static_cast<double>(Actor->NetCullDistanceSquared);
}

namespace
{
// An actor's place in the replication order: higher priorities first; one that is not a number last.
float PriorityKey(const AActor* Actor)
{
    return std::isnan(Actor->NetPriority) ? -std::numeric_limits<float>::infinity() : Actor->NetPriority;
}

// Sorts the list by priority, highest first, keeping the order of equal ones. The actors share a
// few priorities: each of those takes its actors in one pass into Spare, so nothing is allocated
// once the lists have grown; with many different priorities it falls back to a sort.
template <typename FEntry>
void SortByPriority(TArray<FEntry>& List, TArray<FEntry>& Spare)
{
    const auto Higher = [](const FEntry& A, const FEntry& B) { return PriorityKey(A.Actor) > PriorityKey(B.Actor); };
    if (std::is_sorted(List.begin(), List.end(), Higher)) return;
    constexpr int32 MaxKinds = 16;
    float Kinds[MaxKinds];
    int32 NumKinds = 0;
    for (const FEntry& Entry : List)
    {
        const float Key = PriorityKey(Entry.Actor);
        if (std::find(Kinds, Kinds + NumKinds, Key) != Kinds + NumKinds) continue;
        if (NumKinds == MaxKinds)
        {
            std::stable_sort(List.begin(), List.end(), Higher);
            return;
        }
        Kinds[NumKinds++] = Key;
    }
    std::sort(Kinds, Kinds + NumKinds, std::greater<float>());
    Spare.Reset();
    for (int32 Kind = 0; Kind < NumKinds; ++Kind)
    {
        for (const FEntry& Entry : List)
        {
            if (PriorityKey(Entry.Actor) == Kinds[Kind]) Spare.Add(Entry);
        }
    }
    Swap(List, Spare);
}
}

namespace
{
// Puts Index into or out of the sorted list.
void SetMember(TArray<int32>& List, int32 Index, bool bMember)
{
    auto At = std::lower_bound(List.begin(), List.end(), Index);
    const bool bIn = At != List.end() && *At == Index;
    if (bMember == bIn) return;
    const int32 Place = static_cast<int32>(At - List.begin());
    if (bMember) List.Insert(Index, Place);
    else List.RemoveAt(Place);
}
}

bool UNetDriver::IsConsiderable(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed() && Actor->GetIsReplicated() && Actor->HasAuthority() &&
           Actor->GetRemoteRole() != ROLE_None && Actor->IsActorInitialized();
}

bool UNetDriver::IsQuietUnlessMarked(const AActor* Actor, const FActorInfo& Info) const
{
    // Everything it sends is push-based and noted when marked, it has no sub-objects and no
    // movement to gather, and its relevancy does not follow another actor's.
    return UE::Net::PushModel::IsPushModelEnabled() && Info.bStampValid && Info.Layout && Info.Layout->AreAllParentsPushBased() &&
           !Info.Layout->HasUnseenState() && Info.SubObjects.empty() && !Actor->bReplicateMovement && !Actor->bNetUseOwnerRelevancy &&
           Info.Tracker.IsPushWatchedBy(PushWatcher);
}

UNetDriver::FConsider UNetDriver::ConsiderActor(AActor* Actor, FActorInfo& Info, uint32 Guid, double Now, bool bWasInList)
{
    const uint64 PreviousStamp = Info.ChangeStamp;
    const bool bPreviousStampValid = Info.bStampValid;
    const bool bDue = Actor->bNetForceUpdatePending || Now + 1e-6 >= Info.NextUpdateTime;
    Info.DueFrame = bDue ? ReplicationFrame : 0;
    if (bDue)
    {
        // Movement goes only where it replicates: gathered before the actor's own choices.
        static const int32 MovementRepIndex = FRepLayout::FindRepIndex(AActor::StaticClass(), FName(TEXT("ReplicatedMovement")));
        if (Actor->bReplicateMovement) Actor->GatherCurrentMovement();
        if (MovementRepIndex != INDEX_NONE)
        {
            Info.Tracker.SetCustomIsActiveOverride(Actor, static_cast<uint16>(MovementRepIndex), Actor->bReplicateMovement);
        }
        Actor->PreReplication(Info.Tracker);
        // A copy, as PreReplication may change the components; only taken when one replicates.
        const bool bAnyReplicatedComponent = std::any_of(Actor->GetComponents().begin(), Actor->GetComponents().end(),
                                                         [](UActorComponent* Component) { return Component && Component->GetIsReplicated(); });
        if (bAnyReplicatedComponent)
        {
            const TArray<TObjectPtr<UActorComponent>> Components = Actor->GetComponents();
            for (UActorComponent* Component : Components)
            {
                if (!IsValid(Component) || !Component->GetIsReplicated()) continue;
                Component->PreReplication(SlotOf(Component).Info->Tracker);
            }
        }
        const float Frequency = Actor->NetUpdateFrequency > 0.001f ? Actor->NetUpdateFrequency : 0.001f;
        Info.NextUpdateTime = Now + 1.0 / static_cast<double>(Frequency);
        Actor->bNetForceUpdatePending = false;
        StampActor(Actor, Info);
    }
    // New to the list (or back in it), changed, or with other relevancy inputs: every
    // connection looks at it. One that follows its owner's relevancy is always looked at.
    const uint64 Inputs = RelevancyInputsOf(Actor);
    const bool bTouched = !bWasInList || Inputs != Info.RelevancyInputs || Actor->bNetUseOwnerRelevancy ||
                          (bDue && (!Info.bStampValid || !bPreviousStampValid || Info.ChangeStamp != PreviousStamp));
    Info.RelevancyInputs = Inputs;
    FConsider Entry{Actor, &Info, Guid, bTouched};
    Entry.Priority = PriorityKey(Actor);
    Entry.bQuiet = IsQuietUnlessMarked(Actor, Info);
    return Entry;
}

void UNetDriver::PlaceInLists(int32 Index, bool bAppend)
{
    FConsider& Entry = Scratch->Considered[Index];
    AActor* Actor = Entry.Actor;
    FActorInfo& Info = *Entry.Info;
    const double CullSquared = static_cast<double>(Actor->NetCullDistanceSquared);
    // As IsActorRelevant decides: these may be relevant whatever the distance.
    const bool bDecidedOtherwise = Actor->bAlwaysRelevant || Actor->GetNetConnection() ||
                                   (Actor->bNetUseOwnerRelevancy && Actor->GetOwner() && Actor->GetOwner() != Actor);
    Entry.bDecidedOtherwise = bDecidedOtherwise;
    // These are relevant to no one's pawn but as that pawn.
    const bool bNeverNear = Actor->bOnlyRelevantToOwner || Actor->IsHidden();
    const bool bByDistance = !bDecidedOtherwise && !bNeverNear;
    const bool bInGrid = bByDistance && FNetRelevancyGrid::FitsGrid(CullSquared);
    if (bInGrid)
    {
        RelevancyGrid->Update(Entry.Guid, Actor->GetActorLocation(), CullSquared);
    }
    else if (Info.bInGrid)
    {
        RelevancyGrid->Remove(Entry.Guid);
    }
    Info.bInGrid = bInGrid;
    // A cull distance of zero or less reaches no one; NaN or one too large for the grid is checked.
    const bool bFarCulled = bByDistance && !bInGrid && !(CullSquared <= 0.0);
    const bool bUnculled = bDecidedOtherwise || bFarCulled;
    if (bAppend)
    {
        (bUnculled ? Scratch->Unculled : Scratch->Culled).Add(Index);
        if (bFarCulled) Scratch->FarCulled.Add(Index);
        if (!Entry.bQuiet) Scratch->AlwaysVisit.Add(Index);
    }
    else
    {
        if (bUnculled != Entry.bUnculled)
        {
            SetMember(Scratch->Unculled, Index, bUnculled);
            SetMember(Scratch->Culled, Index, !bUnculled);
        }
        if (bFarCulled != Entry.bFarCulled) SetMember(Scratch->FarCulled, Index, bFarCulled);
        if (!Entry.bQuiet && Entry.bWasQuiet) SetMember(Scratch->AlwaysVisit, Index, true);
    }
    Entry.bUnculled = bUnculled;
    Entry.bFarCulled = bFarCulled;
}

bool UNetDriver::NeedsWholeWalk(int32 Collections) const
{
    if (bRebuildList || ListCollections != Collections || ListEpoch != ConnectionEpoch || !UE::Net::PushModel::IsPushModelEnabled()) return true;
    if (Scratch->Considered.Num() <= IdleActorChecksPerFrame) return true;
    // Mostly actors looked at every frame anyway: the plain walk costs less than picking them out.
    if (Scratch->AlwaysVisit.Num() * 2 > Scratch->Considered.Num()) return true;
    const auto& Levels = World->GetLevels();
    if (ListLevels.size() != static_cast<size_t>(Levels.Num())) return true;
    for (int32 Index = 0; Index < Levels.Num(); ++Index)
    {
        const ULevel* Level = Levels[Index];
        if (!Level || ListLevels[static_cast<size_t>(Index)].first != Level ||
            ListLevels[static_cast<size_t>(Index)].second != Level->GetActorListVersion())
        {
            return true;
        }
    }
    return false;
}

void UNetDriver::NoteListState(int32 Collections)
{
    bRebuildList = false;
    ListCollections = Collections;
    ListEpoch = ConnectionEpoch;
    ListLevels.clear();
    for (const ULevel* Level : World->GetLevels()) ListLevels.emplace_back(Level, Level ? Level->GetActorListVersion() : 0);
    // The walk looks at everything: what was noted so far is seen by it.
    NotedActors.clear();
    UE::Net::PushModel::TakeMarkedObjects(PushWatcher, MarkedObjects);
    RouteSubObjectMarks();
    MarkedObjects.clear();
    RotateCursor = 0;
}

bool UNetDriver::GatherChangedActors(TArray<AActor*>& Out)
{
    const TArray<FConsider>& Considered = Scratch->Considered;
    TArray<int32>& Walk = Scratch->Walk;
    Walk.Reset();
    bool bKnown = true;
    auto Take = [&](AActor* Actor)
    {
        if (!Actor || !bKnown) return;
        const FObjectSlot* Slot = FindSlot(Actor);
        FActorInfo* Info = Slot ? Slot->Info : nullptr;
        if (!Info || Info->ListSerial != ListSerial || Info->ConsideredIndex < 0 || Info->ConsideredIndex >= Considered.Num() ||
            Considered[Info->ConsideredIndex].Actor != Actor)
        {
            // Not in the list: one that replicates now needs the whole walk.
            if (IsConsiderable(Actor)) bKnown = false;
            return;
        }
        if (Info->WalkMark == ReplicationFrame) return;
        Info->WalkMark = ReplicationFrame;
        // One that left the list's terms (no longer replicated, gone) drops out in a whole walk.
        if (!IsConsiderable(Actor) || Actor->bNetAsleep)
        {
            bKnown = false;
            return;
        }
        Walk.Add(Info->ConsideredIndex);
    };
    for (const FWeakObjectPtr& Noted : NotedActors) Take(Cast<AActor>(Noted.Get()));
    NotedActors.clear();
    // Objects marked through their push-based properties; a sub-object's actor is looked at
    // every frame anyway.
    UE::Net::PushModel::TakeMarkedObjects(PushWatcher, MarkedObjects);
    RouteSubObjectMarks();
    // The marked objects are scattered in memory, and so are their slots and entries, each read
    // once here and found through the one before: the walk asks for the objects some steps ahead,
    // for their slots nearer, and for their entries' places in the list nearer still.
    TArray<UObject*>& Marked = Scratch->Marked;
    Marked.Reset();
    for (const UE::Net::PushModel::FHandle& Handle : MarkedObjects) Marked.Add(const_cast<UObject*>(UE::Net::PushModel::GetWatchedObject(Handle)));
    MarkedObjects.clear();
    constexpr int32 ObjectsAhead = 24;
    constexpr int32 SlotsAhead = 16;
    constexpr int32 EntriesAhead = 8;
    for (int32 Index = 0; Index < Marked.Num(); ++Index)
    {
        if (Index + ObjectsAhead < Marked.Num() && Marked[Index + ObjectsAhead]) FPlatformMisc::Prefetch(Marked[Index + ObjectsAhead]);
        if (Index + SlotsAhead < Marked.Num() && Marked[Index + SlotsAhead]) PrefetchSlotEntry(Marked[Index + SlotsAhead]);
        // Of the entry, only where it stands in the list (the frame's walk asks for the rest).
        if (Index + EntriesAhead < Marked.Num() && Marked[Index + EntriesAhead])
        {
            if (const FObjectSlot* Slot = FindSlot(Marked[Index + EntriesAhead]))
            {
                FPlatformMisc::Prefetch(&Slot->Info->ConsideredIndex);
                FPlatformMisc::Prefetch(&Slot->Info->WalkMark);
            }
        }
        if (AActor* Actor = Cast<AActor>(Marked[Index])) Take(Actor);
    }
    for (const int32 Index : Scratch->AlwaysVisit) Take(Considered[Index].Actor);
    for (const int32 Index : Scratch->NotDue) Take(Considered[Index].Actor);
    // A rotating share of the rest, for what nothing notes.
    const int32 Num = Considered.Num();
    for (int32 Step = 0; Step < std::min(IdleActorChecksPerFrame, Num); ++Step)
    {
        RotateCursor = RotateCursor >= Num ? 0 : RotateCursor;
        Take(Considered[RotateCursor].Actor);
        ++RotateCursor;
    }
    if (!bKnown) return false;
    // In the list's order, as a whole walk would take them.
    std::sort(Walk.begin(), Walk.end());
    for (const int32 Index : Walk) Out.Add(Considered[Index].Actor);
    return true;
}

void UNetDriver::NoteActorChanged(AActor* Actor)
{
    if (bIsServer && Actor && !bShutdown) NotedActors.emplace_back(Actor);
}

void UNetDriver::ServerReplicateActors(float DeltaSeconds)
{
    if (!World) return;
    ++ReplicationFrame;
    const double Now = World->GetTimeSeconds();
    for (UNetConnection* Connection : ClientConnections) SettleSentUpdates(Connection);
    const double PreviousTime = LastReplicationTime;
    LastReplicationTime = Now;
    // With no one joined (and no channel left) there is no one to compare or send for: the actors
    // are all looked at anew when someone joins.
    const bool bAnyoneToSendTo =
        std::any_of(ClientConnections.begin(), ClientConnections.end(),
                    [](UNetConnection* Connection)
                    {
                        return Connection && !Connection->IsClosed() &&
                               (Connection->GetLoginState() == ENetLoginState::Joined || Connection->GetNumChannels() > 0);
                    });
    if (!bAnyoneToSendTo)
    {
        // Looked at anew once someone is there, every actor as new.
        bRebuildList = true;
        ++ListSerial;
        NotedActors.clear();
        return;
    }

    if (!Scratch) Scratch = std::make_unique<FReplicationScratch>();
    if (PushWatcher == 0) PushWatcher = UE::Net::PushModel::AddWatcher();
    using FConsider = FReplicationScratch::FConsider;
    using FCandidate = FReplicationScratch::FCandidate;
    using FLooked = FReplicationScratch::FLooked;
    const int32 Collections = GetNumGarbageCollections();
    // Objects gone in a collection may have left their index (and serial) to others.
    if (Collections != SweptCollections)
    {
        SweptGoneActors.clear();
        ForgetCollectedObjects();
    }

    // Taken first: PreReplication may spawn or destroy actors. A whole walk takes every actor of
    // the levels; otherwise the list of the last whole walk stands and only the actors something
    // may have happened to are looked at again (see GatherChangedActors).
    TArray<AActor*>& Candidates = Scratch->Actors;
    Candidates.Reset();
    bool bWholeWalk = NeedsWholeWalk(Collections);
    if (!bWholeWalk && !GatherChangedActors(Candidates))
    {
        bWholeWalk = true;
        Candidates.Reset();
    }
    if (bWholeWalk)
    {
        NoteListState(Collections);
        for (ULevel* Level : World->GetLevels())
        {
            if (!Level) continue;
            for (AActor* Actor : Level->Actors) Candidates.Add(Actor);
        }
    }
    for (AActor* Actor : Candidates)
    {
        // Marked as garbage without being destroyed through the world: its channels are looked
        // for once (it stays in its level until the next collection).
        if (Actor && (!IsValid(Actor) || Actor->IsActorBeingDestroyed()))
        {
            const FWeakObjectPtr Gone(Actor);
            const uint64 Key = (static_cast<uint64>(static_cast<uint32>(Gone.GetObjectIndex())) << 32) |
                               static_cast<uint32>(Gone.GetObjectSerialNumber());
            if (SweptGoneActors.insert(Key).second) bSweepChannels = true;
        }
    }

    // Channels of actors that are gone close first. A destroyed actor's channels closed when the
    // world told the driver; the rest can only have gone with a level or through the garbage
    // collector, so channels are looked over only after one of those.
    const bool bLevelsChanged =
        SweptLevels.size() != static_cast<size_t>(World->GetLevels().Num()) ||
        !std::equal(SweptLevels.begin(), SweptLevels.end(), World->GetLevels().begin(),
                    [](const void* Seen, const TObjectPtr<ULevel>& Level) { return Seen == static_cast<const void*>(Level.Get()); });
    if (bSweepChannels || bLevelsChanged || Collections != SweptCollections)
    {
        for (UNetConnection* Connection : ClientConnections)
        {
            if (!Connection) continue;
            TArray<FActorChannel*>& Gone = Scratch->Gone;
            Gone.Reset();
            for (FActorChannel* Channel : Connection->GetChannels())
            {
                AActor* Actor = Channel->GetActor();
                if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) Gone.Add(Channel);
            }
            for (FActorChannel* Channel : Gone) CloseChannel(Connection, *Channel, true);
        }
        bSweepChannels = false;
        SweptCollections = Collections;
        SweptLevels.clear();
        for (ULevel* Level : World->GetLevels()) SweptLevels.push_back(Level);
    }

    TArray<FConsider>& Considered = Scratch->Considered;
    TArray<FConsider>& Sleepers = Scratch->Sleepers;
    TArray<int32>& Visited = Scratch->Visited;
    const uint64 PreviousListSerial = ListSerial;
    if (bWholeWalk)
    {
        Considered.Reset();
        ++ListSerial;
    }
    Sleepers.Reset();
    Visited.Reset();
    // The actors and their entries are scattered in memory and each is read once here: the walk
    // asks for the actors a few steps ahead, and for the entries of those a few steps nearer (their
    // slots are read then), so their memory arrives while earlier actors are dealt with.
    // A changed actor is compared with its tracker's shadows, two steps further from the entry.
    constexpr int32 ActorsAhead = 16;
    constexpr int32 EntriesAhead = 8;
    constexpr int32 TrackersAhead = 4;
    constexpr int32 ShadowsAhead = 2;
    for (int32 CandidateIndex = 0; CandidateIndex < Candidates.Num(); ++CandidateIndex)
    {
        if (CandidateIndex + ActorsAhead < Candidates.Num())
        {
            if (const AActor* Ahead = Candidates[CandidateIndex + ActorsAhead]) PrefetchActor(Ahead);
        }
        if (CandidateIndex + EntriesAhead < Candidates.Num())
        {
            if (const AActor* Ahead = Candidates[CandidateIndex + EntriesAhead]) PrefetchSlot(Ahead);
        }
        if (CandidateIndex + TrackersAhead < Candidates.Num())
        {
            if (const AActor* Ahead = Candidates[CandidateIndex + TrackersAhead]) PrefetchTracker(Ahead, false);
        }
        if (CandidateIndex + ShadowsAhead < Candidates.Num())
        {
            if (const AActor* Ahead = Candidates[CandidateIndex + ShadowsAhead]) PrefetchTracker(Ahead, true);
        }
        AActor* Actor = Candidates[CandidateIndex];
        // A dormant actor every client has is passed by until something wakes it.
        if (Actor && Actor->bNetAsleep)
        {
            if (Actor->NetDormancy >= DORM_DormantAll && Actor->NetAsleepFlushCount == Actor->GetNetDormancyFlushCount() &&
                Actor->NetAsleepEpoch == ConnectionEpoch && IsValid(Actor) && !Actor->IsActorBeingDestroyed())
            {
                continue;
            }
            Actor->bNetAsleep = false;
        }
        if (!IsConsiderable(Actor)) continue;
        const FObjectSlot& Slot = SlotOf(Actor);
        FActorInfo& Info = *Slot.Info;
        FConsider Entry = ConsiderActor(Actor, Info, Slot.Guid, Now, bWholeWalk ? Info.ListSerial == PreviousListSerial : true);
        if (bWholeWalk)
        {
            Info.ListSerial = ListSerial;
            Info.ConsideredIndex = Considered.Num();
            Considered.Add(Entry);
        }
        else
        {
            FConsider& Existing = Considered[Info.ConsideredIndex];
            // Its place in the order is kept this frame; the next one walks everything anew.
            if (Entry.Priority != Existing.Priority) bRebuildList = true;
            Entry.bUnculled = Existing.bUnculled;
            Entry.bFarCulled = Existing.bFarCulled;
            Entry.bWasQuiet = Existing.bQuiet;
            Existing = Entry;
            Visited.Add(Info.ConsideredIndex);
        }
        if (Actor->NetDormancy >= DORM_DormantAll) Sleepers.Add(Entry);
    }
    if (bWholeWalk)
    {
        SortByPriority(Considered, Scratch->SortedConsidered);
        for (int32 Index = 0; Index < Considered.Num(); ++Index) Considered[Index].Info->ConsideredIndex = Index;
    }
    else
    {
        std::sort(Visited.begin(), Visited.end());
    }

    // Which actors a connection with a pawn must look at: those relevant whatever the distance
    // (checked one by one), and the distance-culled ones the grid finds near the pawn. The rest
    // (hidden, or only for an owner they do not have) matter only as the pawn or through a channel.
    if (!RelevancyGrid) RelevancyGrid = std::make_unique<FNetRelevancyGrid>();
    TArray<int32>& Touched = Scratch->Touched;
    Touched.Reset();
    if (bWholeWalk)
    {
        Scratch->Unculled.Reset();
        Scratch->Culled.Reset();
        Scratch->FarCulled.Reset();
        Scratch->AlwaysVisit.Reset();
        for (int32 Index = 0; Index < Considered.Num(); ++Index) PlaceInLists(Index, /*bAppend*/ true);
    }
    else
    {
        for (const int32 Index : Visited) PlaceInLists(Index, /*bAppend*/ false);
    }
    TArray<int32>& NotDue = Scratch->NotDue;
    NotDue.Reset();
    const TArray<int32>* Placed = bWholeWalk ? nullptr : &Visited;
    const int32 NumPlaced = Placed ? Placed->Num() : Considered.Num();
    for (int32 PlacedIndex = 0; PlacedIndex < NumPlaced; ++PlacedIndex)
    {
        const int32 Index = Placed ? (*Placed)[PlacedIndex] : PlacedIndex;
        const FConsider& Entry = Considered[Index];
        if (Entry.bTouched) Touched.Add(Index);
        // Not due yet with something marked: looked at again until it is due.
        if (Entry.bQuiet && Entry.Info->DueFrame != ReplicationFrame &&
            (Entry.Info->Tracker.HasPushMarks() || Entry.Actor->bNetForceUpdatePending))
        {
            NotDue.Add(Index);
        }
    }
    TArray<FLooked>& Looked = Scratch->Looked;
    // The first connection to send makes this frame's shared writes: its updates of changed actors
    // are whole ones, which read the channel and the replicator, however steady the channel is.
    bool bMakesWrites = true;
    for (auto It = Looks.begin(); It != Looks.end();)
    {
        const bool bKnown = std::any_of(ClientConnections.begin(), ClientConnections.end(),
                                        [&](const UNetConnection* Connection) { return Connection == It->first; });
        It = bKnown ? std::next(It) : Looks.erase(It);
    }

    for (UNetConnection* Connection : ClientConnections)
    {
        if (!Connection || Connection->IsClosed() || Connection->GetLoginState() != ENetLoginState::Joined) continue;
        const APlayerController* PC = Cast<APlayerController>(Connection->OwningActor.Get());
        const APawn* ViewPawn = PC ? PC->GetPawn() : nullptr;
        TArray<FCandidate>& Candidates = Scratch->Candidates;
        Candidates.Reset();
        Looked.Reset();
        // With a pawn the grid narrows what is looked at, and so does knowing what changed since the
        // previous frame. The actors are taken in the same order either way, so the same is sent.
        const bool bNarrow = bUseRelevancyGrid && ViewPawn != nullptr;
        FConnectionLook& Look = Looks[Connection];
        const bool bWhole = bLevelsChanged || Look.LastFrame + 1 != ReplicationFrame ||
                            Look.LastEpoch != ConnectionEpoch || Look.bLastHadPawn != (ViewPawn != nullptr) ||
                            Look.LastPawn.Get() != ViewPawn || Look.bLastNarrow != bNarrow;
        Look.LastFrame = ReplicationFrame;
        Look.LastEpoch = ConnectionEpoch;
        Look.LastPawn = FWeakObjectPtr(const_cast<APawn*>(ViewPawn));
        Look.bLastHadPawn = ViewPawn != nullptr;
        Look.bLastNarrow = bNarrow;
        const bool bSome = GatherLooks(Connection, Look, ViewPawn, bNarrow, bWhole);
        TArray<int32>& Near = Scratch->Near;
        const int32 NumToLook = bSome ? Near.Num() : Considered.Num();
        // The channels' table entries are scattered in memory and each is read once here: the walk
        // asks for those of the actors a few steps ahead, so their memory arrives while earlier
        // actors are looked at. A look reads the entry and not the channel.
        constexpr int32 SlotsAhead = 16;
        const auto GuidAt = [&](int32 LookIndex) { return FNetworkGUID(Considered[bSome ? Near[LookIndex] : LookIndex].Guid); };
        // The pawn stays where it is while the connection looks (its place is a transform to build).
        const FVector ViewLocation = ViewPawn ? ViewPawn->GetActorLocation() : FVector::ZeroVector;
        for (int32 LookIndex = 0; LookIndex < NumToLook; ++LookIndex)
        {
            if (LookIndex + SlotsAhead < NumToLook) Connection->PrefetchActorChannel(GuidAt(LookIndex + SlotsAhead));
            const int32 Index = bSome ? Near[LookIndex] : LookIndex;
            const FConsider& Entry = Considered[Index];
            AActor* Actor = Entry.Actor;
            if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) continue;
            // Found by the number the actor has this frame (it keeps it while it is valid).
            FChannelSendState* Sending = Connection->FindSendState(FNetworkGUID(Entry.Guid));
            FActorChannel* Channel = Sending ? Sending->Channel : nullptr;
            const bool bLookedLastFrame = Sending && Sending->LastLookedFrame + 1 == ReplicationFrame;
            if (Sending) Sending->LastLookedFrame = ReplicationFrame;
            if (!IsActorRelevant(Actor, Connection))
            {
                // Not looked at since it was last seen relevant: it counts as relevant until the
                // previous frame, so the channel never closes sooner than RelevantTimeout after.
                if (Sending && !bLookedLastFrame) Sending->LastRelevantTime = std::max(Sending->LastRelevantTime, PreviousTime);
                if (Sending && Now - Sending->LastRelevantTime >= static_cast<double>(RelevantTimeout))
                {
                    CloseChannel(Connection, *Channel, false);
                    Channel = nullptr;
                    Sending = nullptr;
                }
                Looked.Add({Index, Channel, false});
                continue;
            }
            Looked.Add({Index, Channel, true});
            if (Sending)
            {
                Sending->LastRelevantTime = Now;
                if (Entry.Info->DueFrame != ReplicationFrame && !Sending->bUpdatePending) continue;
                if (Actor->NetDormancy >= DORM_DormantAll && Sending->bSentInitial)
                {
                    if (Actor->GetNetDormancyFlushCount() == Sending->LastDormancyFlushCount) continue;
                    Sending->LastDormancyFlushCount = Actor->GetNetDormancyFlushCount();
                }
                // Nothing happened to the actor since this channel last sent it: nothing to look at.
                const FActorInfo& Info = *Entry.Info;
                if (Info.bStampValid && Sending->bLastStampValid && Sending->bSentInitial && Sending->LastChangeStamp == Info.ChangeStamp &&
                    Sending->bLastNetOwner == (Actor->GetNetConnection() == Connection) && Sending->LastSentRole == RoleFor(Actor, Connection))
                {
                    Sending->bUpdatePending = false;
                    continue;
                }
            }
            // Waiting raises an actor's priority, and so does nearness to the client's pawn.
            const double Waited = Sending ? Now - Sending->LastSendTime : 1.0;
            double Nearness = 1.0;
            if (ViewPawn && Actor != ViewPawn)
            {
                const double Distance = (Actor->GetActorLocation() - ViewLocation).Size();
                Nearness = 1.0 / (1.0 + Distance / 2000.0);
            }
            const double Weight = static_cast<double>(Actor->NetPriority) * (1.0 + Waited) * Nearness;
            // A weight that is not a number goes last (it compares with nothing).
            Candidates.Add({Actor, Channel, std::isnan(Weight) ? -std::numeric_limits<double>::infinity() : Weight, Looked.Num() - 1, Entry.Info, Entry.Guid});
        }
        // Highest weight first, equal weights in the order they were looked at (each candidate's
        // Looked entry grows with that order): a full order, so sorting needs no buffer.
        const auto ByWeight = [](const FCandidate& A, const FCandidate& B)
        { return A.Priority > B.Priority || (A.Priority == B.Priority && A.Looked < B.Looked); };
        if (!std::is_sorted(Candidates.begin(), Candidates.end(), ByWeight)) std::sort(Candidates.begin(), Candidates.end(), ByWeight);

        // This frame's share of the client's rate; a connection still holding unsent state gets none.
        const FNetPacketConnection* Packets = Connection->GetPacketConnection();
        const int64 Share = MaxClientRate > 0.0f ? static_cast<int64>(static_cast<double>(MaxClientRate) * DeltaSeconds) : 0;
        int64 BytesLeft = MaxClientRate > 0.0f ? std::max<int64>(Share, 1) : std::numeric_limits<int64>::max();
        if (MaxClientRate > 0.0f && Packets && Packets->GetQueuedSendBytes() > Share + 64 * 1024)
        {
            BytesLeft = 0;
        }
        // As with the look above: what an update reads of the channels a few candidates ahead (the
        // channel, then the actor's entry, then its replicator, then that one's per-property
        // state) is asked for in steps, each once the one before has arrived.
        constexpr int32 SendChannelsAhead = 24;
        constexpr int32 EntriesAhead = 18;
        constexpr int32 ReplicatorsAhead = 12;
        constexpr int32 PropertiesAhead = 6;
        // A candidate whose channel's entry knows where its replicator stands is most likely sent
        // by SendSteadyUpdate, which reads neither the channel nor the replicator: those are not
        // asked for, unless the entry's noted takes are full (the update makes them the
        // replicator's own first). The entry's noted takes are asked for with the channel.
        // The noted takes of a full entry are settled by the update, and their kept values read
        // then, long after they were made: with the replicator (NotedValues 0: the records) and its
        // properties (1: what they point to), those are asked for too (-1: not).
        const auto ChannelAt = [&](int32 At, bool bWithNotes, int32 NotedValues = -1) -> const FActorChannel*
        {
            if (At >= Candidates.Num() || !Candidates[At].Channel) return nullptr;
            const FChannelSendState* Ahead = Connection->FindSendState(FNetworkGUID(Candidates[At].Guid));
            if (!Ahead) return nullptr;
            if (Ahead->StepPoint == 0) return Ahead->Channel;
            if (bWithNotes) Connection->PrefetchNotedTakes(*Ahead);
            if (bMakesWrites) return Ahead->Channel;
            if (Ahead->NumNotes < UNetConnection::MaxNotedTakes) return nullptr;
            if (NotedValues >= 0) Connection->PrefetchNotedValues(*Ahead, NotedValues == 1);
            return Ahead->Channel;
        };
        const auto ActorStateAt = [&](int32 At, int32 NotedValues = -1) -> const FActorChannel::FObjectState*
        {
            const FActorChannel* Ahead = ChannelAt(At, false, NotedValues);
            return Ahead ? Ahead->PeekActorState() : nullptr;
        };
        for (int32 CandidateIndex = 0; CandidateIndex < Candidates.Num(); ++CandidateIndex)
        {
            const FCandidate& Candidate = Candidates[CandidateIndex];
            if (const FActorChannel* Ahead = ChannelAt(CandidateIndex + SendChannelsAhead, true))
            {
                FPlatformMisc::Prefetch(Ahead);
                FPlatformMisc::Prefetch(reinterpret_cast<const char*>(Ahead) + 64);
            }
            if (const FActorChannel::FObjectState* State = ActorStateAt(CandidateIndex + EntriesAhead)) FPlatformMisc::Prefetch(State);
            if (const FActorChannel::FObjectState* State = ActorStateAt(CandidateIndex + ReplicatorsAhead, 0))
            {
                if (State->Replicator) State->Replicator->PrefetchState();
            }
            if (const FActorChannel::FObjectState* State = ActorStateAt(CandidateIndex + PropertiesAhead, 1))
            {
                if (State->Replicator) State->Replicator->PrefetchProperties();
            }
            // And what every connection's update of the actor reads alike: each connection walks its
            // candidates on its own, so between two connections' updates of an actor the others'
            // push it out of the nearer caches. The actor and its entry, then the shared state and
            // write, then the versions and the values the write takes. Only the first connection
            // makes the writes: the others' steady updates read no more of the write than its
            // parents and kept values, and lines asked for in vain hold up those that are needed.
            if (CandidateIndex + EntriesAhead < Candidates.Num())
            {
                const FCandidate& Ahead = Candidates[CandidateIndex + EntriesAhead];
                PrefetchActor(Ahead.Actor);
                if (Ahead.Info) PrefetchInfo(*Ahead.Info);
            }
            if (CandidateIndex + ReplicatorsAhead < Candidates.Num())
            {
                if (const FActorInfo* Ahead = Candidates[CandidateIndex + ReplicatorsAhead].Info) PrefetchSharedState(*Ahead, bMakesWrites);
            }
            if (bMakesWrites && CandidateIndex + PropertiesAhead < Candidates.Num())
            {
                const FCandidate& Ahead = Candidates[CandidateIndex + PropertiesAhead];
                if (Ahead.Info) PrefetchSharedValues(*Ahead.Info, Ahead.Actor);
            }
            if (BytesLeft <= 0)
            {
                if (FChannelSendState* Sending = Candidate.Channel ? Connection->FindSendState(FNetworkGUID(Candidate.Guid)) : nullptr)
                {
                    Sending->bUpdatePending = true;
                }
                continue;
            }
            const int64 BitsBefore = LastFlushBits;
            FActorChannel* Channel = Candidate.Channel;
            if (!Channel)
            {
                Channel = OpenChannel(Connection, Candidate.Actor);
                if (Channel) Channel->State().LastLookedFrame = ReplicationFrame;
                Looked[Candidate.Looked].Channel = Channel;
            }
            else
            {
                FChannelSendState* Sending = Connection->FindSendState(FNetworkGUID(Candidate.Guid));
                const bool bSteady = Sending && Sending->Channel == Channel && Candidate.Info &&
                                     SendSteadyUpdate(Connection, *Sending, Candidate.Actor, Candidate.Guid, *Candidate.Info);
                if (!bSteady) ReplicateActor(*Channel, false, Candidate.Info, Candidate.Actor);
            }
            // Found by the actor's GUID: the channel's own lines stay where they are.
            if (FChannelSendState* Sending = Channel ? Connection->FindSendState(FNetworkGUID(Candidate.Guid)) : nullptr;
                Sending && Sending->Channel == Channel)
            {
                Sending->bUpdatePending = false;
                Sending->LastSendTime = Now;
            }
            BytesLeft -= (LastFlushBits - BitsBefore + 7) / 8;
        }
        if (!Candidates.IsEmpty()) bMakesWrites = false;

        // What must be looked at again next frame whatever happens: a relevant actor without a
        // channel or with something unsent, and a channel whose actor is not relevant.
        Look.Unsettled.clear();
        for (const FLooked& Entry : Looked)
        {
            const FConsider& Considering = Considered[Entry.Index];
            const FChannelSendState* Sending = Entry.bRelevant && Entry.Channel ? Connection->FindSendState(FNetworkGUID(Considering.Guid)) : nullptr;
            const bool bSettled = Entry.bRelevant ? Sending && Sending->Channel == Entry.Channel && IsChannelSettled(*Sending, Considering.Actor, *Considering.Info, Connection)
                                                  : Entry.Channel == nullptr;
            if (!bSettled) Look.Unsettled.push_back(Considering.Guid);
        }
    }
    // Dormant actors whose state every joined client has (nothing pending, flushes seen) go to sleep.
    for (const FConsider& Entry : Sleepers)
    {
        AActor* Actor = Entry.Actor;
        if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) continue;
        bool bEveryoneHasIt = true;
        for (UNetConnection* Connection : ClientConnections)
        {
            if (!Connection || Connection->IsClosed()) continue;
            const FActorChannel* Channel =
                Connection->GetLoginState() == ENetLoginState::Joined ? Connection->FindActorChannel(FNetworkGUID(Entry.Guid)) : nullptr;
            if (!Channel || !Channel->State().bSentInitial || Channel->State().bUpdatePending ||
                Channel->State().LastDormancyFlushCount != Actor->GetNetDormancyFlushCount())
            {
                bEveryoneHasIt = false;
                break;
            }
        }
        if (!bEveryoneHasIt) continue;
        // Asleep actors are left out of the list of actors looked at: it is walked anew.
        bRebuildList = true;
        Actor->bNetAsleep = true;
        Actor->NetAsleepFlushCount = Actor->GetNetDormancyFlushCount();
        Actor->NetAsleepEpoch = ConnectionEpoch;
    }
}

bool UNetDriver::GatherLooks(UNetConnection* Connection, FConnectionLook& Look, const APawn* ViewPawn, bool bNarrow, bool bWhole)
{
    const TArray<FReplicationScratch::FConsider>& Considered = Scratch->Considered;
    TArray<int32>& Near = Scratch->Near;
    Near.Reset();
    // A pawn without the grid: every actor's distance is checked.
    if ((bWhole || ViewPawn) && !bNarrow) return false;
    ++VisitSerial;
    auto Take = [&](FActorInfo* Info)
    {
        if (!Info || Info->ListSerial != ListSerial || Info->VisitMark == VisitSerial) return;
        Info->VisitMark = VisitSerial;
        Near.Add(Info->ConsideredIndex);
    };
    auto TakeGuid = [&](uint32 Guid)
    {
        const auto Found = ActorInfos.find(Guid);
        if (Found != ActorInfos.end()) Take(&Found->second);
    };
    int32 NumInOrder = 0;
    if (bWhole)
    {
        // Which actors a connection with a pawn must look at: those relevant whatever the distance,
        // the distance-culled ones the grid finds near the pawn, and those it has channels to.
        const TArray<int32>& Unculled = Scratch->Unculled;
        const TArray<int32>& Culled = Scratch->Culled;
        for (const int32 Index : Unculled) Take(Considered[Index].Info);
        // Those are in order already; what the grid and the channels add is sorted and merged in.
        NumInOrder = Near.Num();
        RelevancyGrid->Query(ViewPawn->GetActorLocation(), TakeGuid);
        TakeGuid(GUIDCache->GetGUID(ViewPawn).Value);
        // Channels can add only what is not taken yet, and only actors the grid may leave out:
        // whichever of the channels and those actors is fewer is looked over.
        if (Near.Num() < Considered.Num())
        {
            if (Connection->GetNumChannels() <= Culled.Num())
            {
                for (const FActorChannel* Channel : Connection->GetChannels()) TakeGuid(Channel->GetActorGUID().Value);
            }
            else
            {
                for (const int32 Index : Culled)
                {
                    const FReplicationScratch::FConsider& Entry = Considered[Index];
                    if (Entry.Info->VisitMark != VisitSerial && Connection->FindActorChannel(FNetworkGUID(Entry.Guid))) Take(Entry.Info);
                }
            }
        }
    }
    else
    {
        // What changed, and what is unfinished with this connection. Without a pawn an actor's
        // relevancy follows only what RelevancyInputsOf sums up, so nothing else can have changed.
        for (const int32 Index : Scratch->Touched) Take(Considered[Index].Info);
        NumInOrder = Near.Num();
        for (const uint32 Guid : Look.Unsettled) TakeGuid(Guid);
        // With a pawn, distance decides for the rest: what the grid finds near it, what it cannot
        // hold, and the channels of actors that distance may cull.
        if (bNarrow)
        {
            for (const int32 Index : Scratch->FarCulled) Take(Considered[Index].Info);
            RelevancyGrid->Query(ViewPawn->GetActorLocation(), TakeGuid);
            TakeGuid(GUIDCache->GetGUID(ViewPawn).Value);
            const TArray<int32>& Culled = Scratch->Culled;
            if (Connection->GetNumChannels() <= Culled.Num())
            {
                for (const FActorChannel* Channel : Connection->GetChannels())
                {
                    const auto Found = ActorInfos.find(Channel->GetActorGUID().Value);
                    if (Found == ActorInfos.end() || Found->second.ListSerial != ListSerial) continue;
                    if (!Considered[Found->second.ConsideredIndex].bDecidedOtherwise) Take(&Found->second);
                }
            }
            else
            {
                for (const int32 Index : Culled)
                {
                    const FReplicationScratch::FConsider& Entry = Considered[Index];
                    if (Entry.Info->VisitMark != VisitSerial && Connection->FindActorChannel(FNetworkGUID(Entry.Guid))) Take(Entry.Info);
                }
            }
        }
    }
    std::sort(Near.begin() + NumInOrder, Near.end());
    std::inplace_merge(Near.begin(), Near.begin() + NumInOrder, Near.end());
    return true;
}

bool UNetDriver::IsChannelSettled(const FChannelSendState& Channel, const AActor* Actor, const FActorInfo& Info,
                                  const UNetConnection* Connection) const
{
    if (!Channel.bSentInitial || Channel.bUpdatePending) return false;
    // A dormant actor sends nothing more until it is flushed (or woken, which touches it).
    if (Actor->NetDormancy >= DORM_DormantAll) return Channel.LastDormancyFlushCount == Actor->GetNetDormancyFlushCount();
    return Info.bStampValid && Channel.bLastStampValid && Channel.LastChangeStamp == Info.ChangeStamp &&
           Channel.bLastNetOwner == (Actor->GetNetConnection() == Connection) && Channel.LastSentRole == RoleFor(Actor, Connection);
}

const UNetDriver::FObjectSlot& UNetDriver::SlotOf(const UObject* Object)
{
    const int32 Collections = GetNumGarbageCollections();
    if (Collections != ObjectSlotsCollections)
    {
        ObjectSlots.clear();
        ObjectSlotsCollections = Collections;
    }
    const int32 Index = Object->GetInternalIndex();
    thread_local FObjectSlot Unindexed;
    if (Index < 0)
    {
        Unindexed.Object = Object;
        Unindexed.Guid = GUIDCache->GetOrAssignGUID(Object).Value;
        Unindexed.Info = &ActorInfos[Unindexed.Guid];
        return Unindexed;
    }
    if (static_cast<size_t>(Index) >= ObjectSlots.size()) ObjectSlots.resize(static_cast<size_t>(Index) + 1 + static_cast<size_t>(Index) / 2);
    FObjectSlot& Slot = ObjectSlots[static_cast<size_t>(Index)];
    if (Slot.Object != Object)
    {
        // The entry stays where it is while it exists (ActorInfos is a node table).
        Slot.Object = Object;
        Slot.Guid = GUIDCache->GetOrAssignGUID(Object).Value;
        Slot.Info = &ActorInfos[Slot.Guid];
        Slot.Info->Tracker.SetPushWatcher(PushWatcher);
    }
    return Slot;
}

const UNetDriver::FObjectSlot* UNetDriver::FindSlot(const UObject* Object) const
{
    if (ObjectSlotsCollections != GetNumGarbageCollections()) return nullptr;
    const int32 Index = Object->GetInternalIndex();
    if (Index < 0 || static_cast<size_t>(Index) >= ObjectSlots.size()) return nullptr;
    const FObjectSlot& Slot = ObjectSlots[static_cast<size_t>(Index)];
    return Slot.Object == Object && Slot.Info ? &Slot : nullptr;
}

void UNetDriver::PrefetchActor(const AActor* Actor)
{
    // What the frame's walk reads of it: its object header, its replication switches, its state.
    FPlatformMisc::Prefetch(Actor);
    FPlatformMisc::Prefetch(&Actor->bNetAsleep);
    FPlatformMisc::Prefetch(&Actor->NetUpdateFrequency);
    FPlatformMisc::Prefetch(&Actor->NetCullDistanceSquared);
}

void UNetDriver::PrefetchInfo(const FActorInfo& Info)
{
    FPlatformMisc::PrefetchLines(&Info, sizeof(FActorInfo));
}

void UNetDriver::PrefetchSharedState(const FActorInfo& Info, bool bWhole)
{
    Info.Tracker.PrefetchShared();
    const FObjectReplicator::FSharedWrite& Write = Info.SharedWrite;
    if (!Write.bValid) return;
    if (!Write.Parents.IsEmpty()) FPlatformMisc::Prefetch(Write.Parents.GetData());
    if (bWhole)
    {
        if (!Write.Bytes.IsEmpty()) FPlatformMisc::Prefetch(Write.Bytes.GetData());
        if (!Write.Active.IsEmpty()) FPlatformMisc::Prefetch(Write.Active.GetData());
        if (!Write.Stepped.IsEmpty()) FPlatformMisc::Prefetch(Write.Stepped.GetData());
    }
    // The kept values' hold count: a take holds them, a new write lets them go.
    if (Write.Values) FPlatformMisc::PrefetchForWrite(Write.Values.Get());
}

void UNetDriver::PrefetchSharedValues(const FActorInfo& Info, const AActor* Actor)
{
    Info.Tracker.PrefetchVersions();
    const FObjectReplicator::FSharedWrite& Write = Info.SharedWrite;
    if (!Write.bValid || !Info.Layout || !Actor) return;
    for (const uint16 ParentIndex : Write.Parents)
    {
        if (ParentIndex >= Info.Layout->GetNumParents()) continue;
        FPlatformMisc::Prefetch(Info.Layout->GetParent(ParentIndex).Property->ContainerPtrToValuePtr<void>(Actor));
    }
}

void UNetDriver::PrefetchSlotEntry(const UObject* Object) const
{
    const int32 Index = Object->GetInternalIndex();
    if (Index >= 0 && static_cast<size_t>(Index) < ObjectSlots.size()) FPlatformMisc::Prefetch(&ObjectSlots[static_cast<size_t>(Index)]);
}

void UNetDriver::PrefetchSlot(const UObject* Object) const
{
    const int32 Index = Object->GetInternalIndex();
    if (Index < 0 || static_cast<size_t>(Index) >= ObjectSlots.size()) return;
    const FObjectSlot& Slot = ObjectSlots[static_cast<size_t>(Index)];
    if (Slot.Object != Object || !Slot.Info) return;
    PrefetchInfo(*Slot.Info);
}

void UNetDriver::PrefetchTracker(const UObject* Object, bool bShadows) const
{
    const FObjectSlot* Slot = FindSlot(Object);
    if (!Slot) return;
    if (bShadows) Slot->Info->Tracker.PrefetchShadows();
    else Slot->Info->Tracker.PrefetchShared();
}

void UNetDriver::ForgetCollectedObjects()
{
    // Objects that left replication without their actor going (a sub-object taken off its actor's
    // list, a departed player's records) keep their entries until they are collected; then nothing
    // can name them again. The slots and sub-object lists that point at entries are rebuilt after a
    // collection, before they are read.
    std::vector<uint32> Gone;
    GUIDCache->ForgetGoneSpawnedObjects(Gone);
    for (const uint32 Guid : Gone)
    {
        ActorInfos.erase(Guid);
        if (RelevancyGrid) RelevancyGrid->Remove(Guid);
    }
}

void UNetDriver::ForgetSlot(const UObject* Object)
{
    const int32 Index = Object ? Object->GetInternalIndex() : -1;
    if (Index >= 0 && static_cast<size_t>(Index) < ObjectSlots.size() && ObjectSlots[static_cast<size_t>(Index)].Object == Object)
    {
        ObjectSlots[static_cast<size_t>(Index)] = FObjectSlot();
    }
}

uint64 UNetDriver::SubObjectListKeyOf(const AActor* Actor)
{
    uint64 Key = MixHash(static_cast<uint64>(GetNumGarbageCollections()), Actor->GetReplicatedSubObjectsVersion());
    for (const UActorComponent* Component : Actor->GetComponents())
    {
        Key = MixHash(Key, reinterpret_cast<UPTRINT>(Component));
        const bool bReplicated = IsValid(Component) && Component->GetIsReplicated() && !Component->IsBeingDestroyed();
        if (bReplicated) Key = MixHash(Key, static_cast<uint64>(Component->GetReplicatedSubObjectsVersion()) + 1);
    }
    return Key;
}

bool UNetDriver::StampObject(UObject* Object, FActorInfo& ObjectInfo, uint64& OutStamp)
{
    // An object's stamp: its shared comparison's version, its switches, and what that comparison
    // does not see (fast array keys, run-time conditions); false when some change could hide.
    // Layouts are kept for good once built, so the object's is remembered.
    if (ObjectInfo.LayoutClass != Object->GetClass())
    {
        ObjectInfo.LayoutClass = Object->GetClass();
        ObjectInfo.Layout = FRepLayout::Get(Object->GetClass()).get();
    }
    const FRepLayout* Layout = ObjectInfo.Layout;
    if (!Layout) return false;
    ++LastFlushStampedObjects;
    ObjectInfo.Tracker.SetPushWatcher(PushWatcher);
    ObjectInfo.Tracker.UpdateSharedChanges(Object, *Layout, ReplicationFrame);
    ObjectInfo.ComparedFrame = ReplicationFrame;
    uint64 Unseen = 0;
    if (!Layout->GetUnseenStateKey(Object, &ObjectInfo.Tracker, Unseen)) return false;
    uint64 Stamp = MixHash(reinterpret_cast<UPTRINT>(Object), ObjectInfo.Tracker.GetChangeVersion());
    Stamp = MixHash(Stamp, ObjectInfo.Tracker.GetConditionEpoch());
    OutStamp = MixHash(Stamp, Unseen);
    return true;
}

bool UNetDriver::IsStampedOnMark(const UObject* Object, const FActorInfo& ObjectInfo) const
{
    // Components run PreReplication, which may switch their conditions without a mark.
    return ObjectInfo.Layout && ObjectInfo.Layout->AreAllChangesMarked() && !Object->IsA(UActorComponent::StaticClass()) &&
           ObjectInfo.Tracker.IsPushWatchedBy(PushWatcher);
}

uint64 UNetDriver::StampSubObject(FActorInfo& Info, int32 RefIndex)
{
    FActorInfo::FSubObjectRef& Ref = Info.SubObjects[static_cast<size_t>(RefIndex)];
    if (Ref.Guid == 0)
    {
        const FObjectSlot& Slot = SlotOf(Ref.Object);
        Ref.Guid = Slot.Guid;
        Ref.Info = Slot.Info;
    }
    Ref.bStampValid = StampObject(Ref.Object, *Ref.Info, Ref.Stamp);
    if (Ref.bStampValid) Ref.Stamp = MixHash(Ref.Stamp, static_cast<uint64>(Ref.Condition));
    Ref.bStampedOnMark = Ref.bStampValid && IsStampedOnMark(Ref.Object, *Ref.Info);
    return MixHash(Ref.Stamp, static_cast<uint64>(RefIndex));
}

void UNetDriver::StampActor(AActor* Actor, FActorInfo& Info)
{
    // The sub-objects are gathered again only when a list they come from changed.
    const uint64 ListKey = SubObjectListKeyOf(Actor);
    if (!Info.bSubObjectListKnown || Info.SubObjectListKey != ListKey)
    {
        TArray<TPair<UObject*, ELifetimeCondition>>& SubObjects = Scratch->SubObjects;
        SubObjects.Reset();
        GatherSubObjects(Actor, SubObjects);
        Info.SubObjects.clear();
        for (const auto& Pair : SubObjects) Info.SubObjects.push_back({Pair.Key, Pair.Value, 0, nullptr});
        Info.SubObjectListKey = ListKey;
        Info.bSubObjectListKnown = true;
        Info.bSubObjectStampsKnown = false;
    }
    Info.SubObjectsFrame = ReplicationFrame;
    uint64 Hash = 0;
    bool bValid = StampObject(Actor, Info, Hash);
    const bool bPushModel = UE::Net::PushModel::IsPushModelEnabled();
    if (Info.bSubObjectStampsKnown && Info.bStampsKnownWithPushModel == bPushModel)
    {
        // Only what may have changed is stamped again: the sub-objects stamped every frame and the
        // marked ones; each replaces its share of the sum.
        auto Restamp = [&](int32 RefIndex)
        {
            const FActorInfo::FSubObjectRef& Ref = Info.SubObjects[static_cast<size_t>(RefIndex)];
            const uint64 Before = MixHash(Ref.Stamp, static_cast<uint64>(RefIndex));
            Info.SubObjectStampSum += StampSubObject(Info, RefIndex) - Before;
        };
        for (const int32 RefIndex : Info.EveryFrameRefs)
        {
            Restamp(RefIndex);
            bValid &= Info.SubObjects[static_cast<size_t>(RefIndex)].bStampValid;
        }
        bool bStillMarkedOnly = true;
        std::vector<int32> Marked;
        Marked.swap(Info.MarkedRefs);
        for (const int32 RefIndex : Marked)
        {
            if (RefIndex < 0 || static_cast<size_t>(RefIndex) >= Info.SubObjects.size()) continue;
            Restamp(RefIndex);
            const FActorInfo::FSubObjectRef& Ref = Info.SubObjects[static_cast<size_t>(RefIndex)];
            bValid &= Ref.bStampValid;
            bStillMarkedOnly &= Ref.bStampedOnMark;
            // Marked again after its comparison this frame: looked at again next frame.
            if (Ref.Info->Tracker.HasPushMarks()) Info.MarkedRefs.push_back(RefIndex);
        }
        // One no longer stamped on marks alone (its watcher changed): all are stamped next time.
        Info.bSubObjectStampsKnown = bStillMarkedOnly;
    }
    else
    {
        Info.EveryFrameRefs.clear();
        Info.MarkedRefs.clear();
        Info.SubObjectStampSum = 0;
        for (int32 RefIndex = 0; RefIndex < static_cast<int32>(Info.SubObjects.size()); ++RefIndex)
        {
            Info.SubObjectStampSum += StampSubObject(Info, RefIndex);
            FActorInfo::FSubObjectRef& Ref = Info.SubObjects[static_cast<size_t>(RefIndex)];
            bValid &= Ref.bStampValid;
            Ref.Info->StampOwnerGuid = 0;
            Ref.Info->StampRefIndex = -1;
            if (!Ref.bStampedOnMark || !bPushModel)
            {
                Info.EveryFrameRefs.push_back(RefIndex);
                continue;
            }
            // Its marks from now on reach this stamp (see RouteSubObjectMarks).
            Ref.Info->StampOwnerGuid = SlotOf(Actor).Guid;
            Ref.Info->StampRefIndex = RefIndex;
        }
        Info.bSubObjectStampsKnown = true;
        Info.bStampsKnownWithPushModel = bPushModel;
    }
    Info.ChangeStamp = MixHash(Hash, Info.SubObjectStampSum);
    Info.bStampValid = bValid;
}

void UNetDriver::RouteSubObjectMarks()
{
    for (const UE::Net::PushModel::FHandle& Handle : MarkedObjects)
    {
        const UObject* Object = UE::Net::PushModel::GetWatchedObject(Handle);
        if (!Object || Object->IsA(AActor::StaticClass())) continue;
        const FObjectSlot* Slot = FindSlot(Object);
        const FActorInfo* SubInfo = Slot ? Slot->Info : nullptr;
        if (!SubInfo || SubInfo->StampOwnerGuid == 0) continue;
        const auto Found = ActorInfos.find(SubInfo->StampOwnerGuid);
        if (Found == ActorInfos.end()) continue;
        FActorInfo& Owner = Found->second;
        const int32 RefIndex = SubInfo->StampRefIndex;
        if (RefIndex < 0 || static_cast<size_t>(RefIndex) >= Owner.SubObjects.size() || Owner.SubObjects[static_cast<size_t>(RefIndex)].Object != Object)
        {
            continue;
        }
        // More marks waiting than sub-objects (an actor long not due): all are stamped next time.
        if (Owner.MarkedRefs.size() > Owner.SubObjects.size()) Owner.bSubObjectStampsKnown = false;
        else Owner.MarkedRefs.push_back(RefIndex);
    }
}

FActorChannel* UNetDriver::OpenChannel(UNetConnection* Connection, AActor* Actor)
{
    FActorChannel* Channel = Connection->CreateChannel();
    if (!Channel)
    {
        // Said once until a channel frees; the actors wait for one.
        if (!Connection->bChannelLimitReported)
        {
            Connection->bChannelLimitReported = true;
            UE_LOG(LogNet, Warning, TEXT("No free channel for %s on %s: all %d channels are in use (FNetConnectionSettings::MaxChannels)"),
                   *Actor->GetName(), *DescribeConnection(Connection),
                   Connection->GetPacketConnection() ? Connection->GetPacketConnection()->GetSettings().MaxChannels : 0);
        }
        return nullptr;
    }
    Connection->SetChannelActor(*Channel, Actor, GUIDCache->GetOrAssignGUID(Actor));
    Channel->State().LastRelevantTime = World ? World->GetTimeSeconds() : 0.0;
    Channel->State().LastDormancyFlushCount = Actor->GetNetDormancyFlushCount();
    ReplicateActor(*Channel, true);
    return Channel;
}

bool UNetDriver::IsChannelOpenAcknowledged(FActorChannel& Channel) const
{
    if (!bIsServer) return true;
    if (Channel.State().bOpenAcknowledged || !Channel.State().bOpened) return Channel.State().bOpenAcknowledged;
    const UNetConnection* Connection = Channel.GetConnection();
    const FNetPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr;
    if (Packets && !Packets->HasUnackedReliable(static_cast<uint32>(Channel.GetChannelIndex()))) Channel.State().bOpenAcknowledged = true;
    return Channel.State().bOpenAcknowledged;
}

bool UNetDriver::HasSentSubObject(const UNetConnection& Connection, const AActor& Actor, const UObject& SubObject) const
{
    if (!bIsServer || !GUIDCache || !SubObject.IsIn(&Actor)) return false;
    FActorChannel* Channel = Connection.FindActorChannel(&Actor);
    const FNetworkGUID Guid = GUIDCache->GetGUID(&SubObject);
    if (!Channel || !Channel->State().bOpened || !Guid.IsValid()) return false;
    const FActorChannel::FObjectState* State = Channel->FindObject(Guid);
    return State && State->bSentInitial && State->Object.Get() == &SubObject;
}

bool UNetDriver::IsActorDormantFor(const AActor& Actor, const UNetConnection& Connection) const
{
    if (!bIsServer || Actor.NetDormancy < DORM_DormantAll) return false;
    const FActorChannel* Channel = Connection.FindActorChannel(&Actor);
    return Channel && Channel->State().bSentInitial && !Channel->State().bUpdatePending && Channel->State().LastDormancyFlushCount == Actor.GetNetDormancyFlushCount();
}

bool UNetDriver::ReplicateActor(FActorChannel& Channel, bool bForce, FActorInfo* KnownInfo, AActor* KnownActor)
{
    AActor* Actor = KnownActor ? KnownActor : Channel.GetActor();
    UNetConnection* Connection = Channel.GetConnection();
    if (!IsValid(Actor) || !Connection) return false;
    // Before anything more goes on the channel: a later reliable bunch would hide that the open arrived.
    if (!Channel.State().bOpenAcknowledged) IsChannelOpenAcknowledged(Channel);
    UPackageMap* Map = Connection->GetPackageMap();
    const bool bOpen = !Channel.State().bOpened;
    if (!Scratch) Scratch = std::make_unique<FReplicationScratch>();

    FBitWriter& Writer = Scratch->Bunch;
    Writer.Reset();
    // An open's head goes first; an update is written whole once its parts are known (at the end),
    // where it may be copied from another connection's instead.
    if (bOpen)
    {
        WriteKind(Writer, EActorBunchKind::Open);
        const FNetworkGUID Guid = Channel.GetActorGUID();
        Writer.WriteIntPacked(Guid.Value);
        const bool bStable = Actor->IsFullNameStableForNetworking();
        Writer.WriteBit(bStable);
        if (bStable) UPackageMapClient::WritePath(Writer, Actor, World);
        FString ClassPath = Actor->GetClass()->GetPathName();
        FString Name = Actor->GetName();
        Writer << ClassPath << Name;
        WriteVector(Writer, Actor->GetActorLocation());
        const FRotator Rotation = Actor->GetActorRotation();
        WriteVector(Writer, FVector(Rotation.Pitch, Rotation.Yaw, Rotation.Roll));
    }
    const uint8 Role = RoleFor(Actor, Connection);
    if (bOpen) Writer.WriteInt(Role, ROLE_MAX);

    FReplicationFlags Flags;
    Flags.bNetOwner = Actor->GetNetConnection() == Connection ? 1 : 0;
    Flags.bNetInitial = Channel.State().bSentInitial ? 0 : 1;
    Flags.bNetSimulated = Role == ROLE_SimulatedProxy ? 1 : 0;

    FActorInfo& Info = KnownInfo ? *KnownInfo : ActorInfos[Channel.GetActorGUID().Value];
    bool bAnything = bOpen || bForce || Role != Channel.State().LastSentRole;

    // The replicators that wrote, with their objects' GUIDs: what an unreliable update carries.
    TArray<TPair<uint32, FObjectReplicator*>>& Wrote = Scratch->Wrote;
    Wrote.Reset();
    bool bStructural = bOpen || bForce || Role != Channel.State().LastSentRole;

    // Writes an object's properties for this connection into the empty writer Out, and tells where
    // the bits are: what was written for another connection in step with the object's tracker at
    // the same point is taken where it is (the object's shared write, which stays as it is until
    // this update is put together), and only then copied, once, into the bunch.
    struct FWrittenBits
    {
        const uint8* Data = nullptr;
        int64 NumBits = 0;
    };
    // Whether the last call took the object's shared write as it is.
    bool bLastTookShared = false;
    auto WriteProperties = [&](FObjectReplicator& Replicator, FActorInfo& ObjectInfo, FBitWriter& Out, const FReplicationFlags& ObjectFlags,
                               FWrittenBits& OutBits)
    {
        bLastTookShared = false;
        ObjectInfo.SharedWrite.bKeepValues = bDeferSharedTakes;
        if (bShareObjectWrites && Replicator.TakeSharedWrite(ObjectFlags, ObjectInfo.Tracker, ObjectInfo.SharedWrite))
        {
            ++SharedObjectWrites;
            bLastTookShared = true;
            OutBits = {ObjectInfo.SharedWrite.Bytes.GetData(), ObjectInfo.SharedWrite.NumBits};
            return true;
        }
        bool bWrote = false;
        if (!bShareObjectWrites)
        {
            bWrote = Replicator.ReplicateProperties(Out, ObjectFlags, Map, &ObjectInfo.Tracker);
        }
        else
        {
            bool bTook = false;
            const uint64 RevisionBefore = ObjectInfo.SharedWrite.Revision;
            bWrote = Replicator.ReplicatePropertiesShared(Out, ObjectFlags, Map, ObjectInfo.Tracker, ObjectInfo.SharedWrite, bTook);
            SharedObjectWrites += bTook ? 1 : 0;
            // A write kept now for the others is these bits: this update is the one they will copy.
            if (bWrote && ObjectInfo.SharedWrite.bValid && ObjectInfo.SharedWrite.Revision != RevisionBefore) bLastTookShared = true;
        }
        OutBits = {Out.GetData(), Out.GetNumBits()};
        return bWrote;
    };

    FActorChannel::FObjectState& ActorState = Channel.FindOrAddActorState(true);
    // Compared once a frame (the stamp did so already for an actor due now).
    if (Info.ComparedFrame != ReplicationFrame)
    {
        if (const FRepLayout* Layout = ActorState.Replicator->GetRepLayout()) Info.Tracker.UpdateSharedChanges(Actor, *Layout, ReplicationFrame);
        Info.ComparedFrame = ReplicationFrame;
    }
    // The actor's own properties: where their bits are (they stay there until the bunch is
    // written), and whether they are the actor's shared write as it is.
    FWrittenBits ActorBits;
    bool bActorWrote = false;
    bool bActorTookShared = false;
    {
        FBitWriter& Properties = Scratch->Properties;
        Properties.Reset();
        bActorWrote = WriteProperties(*ActorState.Replicator, Info, Properties, Flags, ActorBits);
        bActorTookShared = bLastTookShared;
        if (bOpen)
        {
            Writer.WriteBit(bActorWrote);
            if (bActorWrote) WriteBlock(Writer, ActorBits.Data, ActorBits.NumBits);
        }
        if (bActorWrote) Wrote.Add(TPair<uint32, FObjectReplicator*>(Channel.GetActorGUID().Value, &*ActorState.Replicator));
        bAnything |= bActorWrote;
    }

    // The sub-objects this frame's stamp gathered, or gathered now for an actor not stamped this frame.
    std::vector<FActorInfo::FSubObjectRef>* SubObjects = &Info.SubObjects;
    const bool bStampedNow = Info.SubObjectsFrame == ReplicationFrame;
    if (!bStampedNow)
    {
        TArray<TPair<UObject*, ELifetimeCondition>>& Gathered = Scratch->UpdateSubObjects;
        Gathered.Reset();
        GatherSubObjects(Actor, Gathered);
        SubObjects = &Scratch->SubObjectRefs;
        SubObjects->clear();
        for (const auto& Pair : Gathered) SubObjects->push_back({Pair.Key, Pair.Value, 0, nullptr});
    }
    FBitWriter& Records = Scratch->Records;
    Records.Reset();
    uint32 NumRecords = 0;
    TArray<uint32>& Seen = Scratch->Seen;
    Seen.Reset();
    Seen.Add(Channel.GetActorGUID().Value);
    // The same gathering as this channel's last update, under the same switches: the channel has
    // exactly those sub-objects, so those whose stamp it has are passed by and none can be gone.
    std::vector<uint64>& SentStamps = Channel.SentSubObjectStamps;
    const bool bSameList = bStampedNow && !bOpen && !bForce && Channel.State().bSentInitial && Role == Channel.State().LastSentRole &&
                           Channel.State().bLastNetOwner == (Flags.bNetOwner != 0) && Channel.SentSubObjectListKey == Info.SubObjectListKey &&
                           SentStamps.size() == SubObjects->size();
    if (!bSameList) SentStamps.assign(bStampedNow ? SubObjects->size() : 0, 0);
    Channel.SentSubObjectListKey = bStampedNow ? Info.SubObjectListKey : 0;
    bool bSubObjectsSettled = true;
    for (size_t RefIndex = 0; RefIndex < SubObjects->size(); ++RefIndex)
    {
        FActorInfo::FSubObjectRef& Ref = (*SubObjects)[RefIndex];
        if (bSameList && Ref.bStampValid && SentStamps[RefIndex] == Ref.Stamp && Ref.Stamp != 0) continue;
        UObject* Object = Ref.Object;
        if (!IsLifetimeConditionActive(Ref.Condition, Flags)) continue;
        if (Ref.Guid == 0)
        {
            const FObjectSlot& Slot = SlotOf(Object);
            Ref.Guid = Slot.Guid;
            Ref.Info = Slot.Info;
        }
        const FNetworkGUID Guid(Ref.Guid);
        Seen.Add(Guid.Value);
        FActorChannel::FObjectState* Existing = Channel.FindObject(Guid);
        const bool bNew = Existing == nullptr;
        FActorChannel::FObjectState& State =
            Existing && Existing->Replicator && Existing->Object.Get() == Object ? *Existing : Channel.FindOrAddObject(Object, Guid, true);
        FReplicationFlags SubFlags = Flags;
        SubFlags.bIsSubObject = 1;
        SubFlags.bNetInitial = State.bSentInitial ? 0 : 1;
        FBitWriter& Properties = Scratch->SubProperties;
        Properties.Reset();
        FActorInfo& SubInfo = *Ref.Info;
        if (const FRepLayout* Layout = State.Replicator->GetRepLayout()) SubInfo.Tracker.UpdateSharedChanges(Object, *Layout, ReplicationFrame);
        FWrittenBits Bits;
        const bool bWrote = WriteProperties(*State.Replicator, SubInfo, Properties, SubFlags, Bits);
        State.bSentInitial = true;
        // Settled for this channel once nothing of it waits for a later update.
        const bool bObjectSettled = !State.Replicator->HasUnsentState();
        if (bStampedNow) SentStamps[RefIndex] = Ref.bStampValid && bObjectSettled ? Ref.Stamp : 0;
        bSubObjectsSettled &= bObjectSettled;
        if (!bNew && !bWrote) continue;
        if (bWrote) Wrote.Add(TPair<uint32, FObjectReplicator*>(Guid.Value, &*State.Replicator));
        bStructural |= bNew;
        Records.WriteIntPacked(Guid.Value);
        Records.WriteBit(bNew);
        if (bNew)
        {
            const bool bStableName = Object->IsNameStableForNetworking();
            Records.WriteBit(bStableName);
            if (bStableName)
            {
                TArray<FString> Names;
                PathBelowActor(Object, Actor, Names);
                Records.WriteIntPacked(static_cast<uint32>(Names.Num()));
                for (FString& Part : Names) Records << Part;
            }
            else
            {
                FString ClassPath = Object->GetClass()->GetPathName();
                Records << ClassPath;
                UObject* Outer = Object->GetOuter();
                const FNetworkGUID OuterGuid = Outer == Actor ? FNetworkGUID() : GUIDCache->GetOrAssignGUID(Outer);
                Records.WriteIntPacked(OuterGuid.Value);
                FString Name = Object->GetName();
                Records << Name;
            }
        }
        Records.WriteBit(bWrote);
        if (bWrote) WriteBlock(Records, Bits.Data, Bits.NumBits);
        ++NumRecords;
    }
    // Objects whose condition holds only for the first update leave with the next one, which must
    // therefore look at the whole gathering.
    if (Flags.bNetInitial) SentStamps.clear();

    TArray<uint32>& Deleted = Scratch->Deleted;
    Deleted.Reset();
    // The channel's objects come in GUID order: walked beside the sorted GUIDs seen, what is not
    // among them is gone (in that order).
    if (!bSameList)
    {
        std::sort(Seen.begin(), Seen.end());
        auto SeenAt = Seen.begin();
        Channel.ForEachObject(
            [&](uint32 Guid, const FActorChannel::FObjectState&)
            {
                while (SeenAt != Seen.end() && *SeenAt < Guid) ++SeenAt;
                if (SeenAt == Seen.end() || *SeenAt != Guid) Deleted.Add(Guid);
            });
    }
    const auto WriteRecordsAndDeleted = [&]
    {
        Writer.WriteIntPacked(NumRecords);
        Writer.WriteBitsFrom(Records.GetData(), Records.GetNumBits());
        Writer.WriteIntPacked(static_cast<uint32>(Deleted.Num()));
        for (const uint32 Value : Deleted) Writer.WriteIntPacked(Value);
    };
    if (bOpen)
    {
        WriteRecordsAndDeleted();
    }
    else
    {
        // An update of the actor's shared write alone is the same bytes for every connection of the
        // same role: written by the first this frame, copied by the others.
        const bool bShareable = bShareActorBunches && bActorTookShared && NumRecords == 0 && Deleted.IsEmpty();
        std::vector<uint8>& Store = Scratch->SharedBunches;
        const bool bStored = bShareable && Info.SharedBunchFrame == ReplicationFrame && Scratch->SharedBunchesFrame == ReplicationFrame &&
                             Info.SharedBunchRevision == Info.SharedWrite.Revision && Info.SharedBunchRole == Role &&
                             static_cast<size_t>(Info.SharedBunchOffset) + (Info.SharedBunchBits + 7) / 8 <= Store.size();
        if (bStored)
        {
            Writer.WriteBitsFrom(Store.data() + Info.SharedBunchOffset, Info.SharedBunchBits);
            ++SharedActorBunches;
        }
        else
        {
            WriteKind(Writer, EActorBunchKind::Update);
            Writer.WriteInt(Role, ROLE_MAX);
            Writer.WriteBit(bActorWrote);
            if (bActorWrote) WriteBlock(Writer, ActorBits.Data, ActorBits.NumBits);
            WriteRecordsAndDeleted();
            const int64 NumBits = Writer.GetNumBits();
            if (bShareable && !Writer.IsError() && Store.size() + static_cast<size_t>(NumBits + 7) / 8 <= std::numeric_limits<uint32>::max())
            {
                if (Scratch->SharedBunchesFrame != ReplicationFrame)
                {
                    Store.clear();
                    Scratch->SharedBunchesFrame = ReplicationFrame;
                }
                Info.SharedBunchFrame = ReplicationFrame;
                Info.SharedBunchRevision = Info.SharedWrite.Revision;
                Info.SharedBunchRole = Role;
                Info.SharedBunchOffset = static_cast<uint32>(Store.size());
                Info.SharedBunchBits = static_cast<uint32>(NumBits);
                Store.insert(Store.end(), Writer.GetData(), Writer.GetData() + (NumBits + 7) / 8);
            }
        }
    }
    for (const uint32 Value : Deleted) Channel.RemoveObject(FNetworkGUID(Value));
    bAnything |= NumRecords > 0 || Deleted.Num() > 0;
    bStructural |= Deleted.Num() > 0;

    Channel.State().bOpened = true;
    Channel.State().bSentInitial = true;
    Channel.State().LastSentRole = Role;
    if (bAnything && Writer.IsError())
    {
        Channel.State().bLastStampValid = false;
        SentStamps.clear();
        UE_LOG(LogNet, Warning, TEXT("The update of %s did not fit a bunch; not sent"), *Actor->GetName());
        return false;
    }
    // What this channel has now: the actor as of its latest stamp, when the stamp is of this frame
    // and nothing was left for a later update.
    FChannelSendState& Sending = Channel.State();
    Sending.bLastStampValid = Info.bStampValid && bSubObjectsSettled && !ActorState.Replicator->HasUnsentState();
    Sending.LastChangeStamp = Info.ChangeStamp;
    Sending.bLastNetOwner = Flags.bNetOwner != 0;
    // Where the actor's replicator stands now, for the next steady update (nothing below moves it;
    // a loss told at once forgets it again).
    uint64 StandingPoint = 0;
    uint32 StandingKey = 0;
    const bool bStanding = Channel.HasOnlyActorState() && ActorState.Replicator->GetStepPointId(StandingPoint, StandingKey);
    Sending.StepPoint = bStanding ? StandingPoint : 0;
    Sending.StepFlagsKey = static_cast<uint16>(StandingKey);
    if (!bAnything) return false;

    // Only property changes go unreliable, and only once everything reliable of the channel has
    // arrived, so the client applies them after it; a delta (fast array) assumes its base arrived,
    // and a dormant actor may not be looked at again, so those stay reliable.
    FNetPacketConnection* Packets = Connection->GetPacketConnection();
    const uint32 ChannelIndex = static_cast<uint32>(Channel.GetChannelIndex());
    bool bReliable = !bUnreliablePropertyUpdates || bStructural || Actor->NetDormancy >= DORM_DormantAll ||
                     Packets->HasUnackedReliable(ChannelIndex);
    for (const auto& Pair : Wrote)
    {
        bReliable |= Pair.Value->LastWriteHasDeltaStruct();
        PropertiesResent += Pair.Value->GetLastResentCount();
    }
    uint64 Tag = 0;
    if (!bReliable)
    {
        FNetSentUpdates& Ledger = SentUpdatesOf(Connection);
        Tag = Ledger.Begin(ChannelIndex);
        for (const auto& Pair : Wrote)
        {
            for (const uint16 ParentIndex : Pair.Value->GetLastWrittenParents()) Ledger.Add(Pair.Key, ParentIndex);
        }
    }
    for (const auto& Pair : Wrote) Pair.Value->SetLastWrittenTag(Tag);
    const bool bQueued = Packets->SendBunch(ChannelIndex, Writer, bReliable, Tag);
    if (OnActorBunchSent) OnActorBunchSent(*Connection, Channel.GetChannelIndex(), Writer);
    CountActorBunch(Connection, bReliable, bQueued, Tag, Writer.GetNumBits());
    return true;
}

FNetSentUpdates& UNetDriver::SentUpdatesOf(UNetConnection* Connection)
{
    if (LastLedger && LastLedgerConnection == Connection) return *LastLedger;
    std::unique_ptr<FNetSentUpdates>& Kept = SentUpdates[Connection];
    if (!Kept) Kept = std::make_unique<FNetSentUpdates>();
    LastLedgerConnection = Connection;
    LastLedger = Kept.get();
    return *Kept;
}

void UNetDriver::CountActorBunch(UNetConnection* Connection, bool bReliable, bool bQueued, uint64 Tag, int64 NumBits)
{
    if (!bReliable)
    {
        ++UnreliableUpdatesSent;
        // Not even queued (the send queue is full): as good as lost.
        if (!bQueued) SettleLost(Connection, Tag);
    }
    ++LastFlushBunches;
    LastFlushBits += NumBits;
}

bool UNetDriver::SendSteadyUpdate(UNetConnection* Connection, FChannelSendState& Sending, AActor* Actor, uint32 ActorGuid, FActorInfo& Info)
{
    // What ReplicateActor would do for this update, given what is checked here: the channel open
    // and sent to, holding the actor's state alone (its entry knows where the replicator stands);
    // the actor not dormant, compared and stamped this frame, without sub-objects; its shared write
    // starting where the replicator stands, under exactly its flags (FitsSharedWrite's test, exact),
    // its values kept, and its bunch for this role stored. An
    // entry with no room for another note has its takes made the replicator's own first, as the
    // whole update would (FindOrAddActorState), which leaves the replicator where the entry says.
    if (!bSendSteadyUpdates || !bShareObjectWrites || !bShareActorBunches || !bDeferSharedTakes || !Scratch) return false;
    if (Sending.StepPoint == 0 || !Sending.bOpened || !Sending.bSentInitial || !Sending.Channel) return false;
    const FObjectReplicator::FSharedWrite& Shared = Info.SharedWrite;
    if (!Shared.bValid || Shared.From.PointId != Sending.StepPoint || !FObjectReplicator::CanNoteSharedWrite(Shared)) return false;
    if (!IsValid(Actor) || Actor->NetDormancy >= DORM_DormantAll) return false;
    if (Info.ComparedFrame != ReplicationFrame || Info.SubObjectsFrame != ReplicationFrame || !Info.SubObjects.empty()) return false;
    const uint8 Role = RoleFor(Actor, Connection);
    if (Role != Sending.LastSentRole) return false;
    FReplicationFlags Flags;
    Flags.bNetOwner = Actor->GetNetConnection() == Connection ? 1 : 0;
    Flags.bNetInitial = 0;
    Flags.bNetSimulated = Role == ROLE_SimulatedProxy ? 1 : 0;
    const uint32 Key = FObjectReplicator::FlagsKeyOf(Flags);
    // Only a take under exactly the flags the replicator stands under is noted (the whole update
    // takes one under the first send's flags at once).
    if (Sending.StepFlagsKey != Key || Shared.From.FlagsKey != Key) return false;
    const FRepChangedPropertyTracker& Tracker = Info.Tracker;
    if (Shared.To.TrackerSerial != Tracker.GetSharedSerial() || Shared.To.ChangeVersion != Tracker.GetChangeVersion() ||
        Shared.To.ConditionEpoch != Tracker.GetConditionEpoch())
    {
        return false;
    }
    if (!Info.Layout || Info.LayoutClass != Actor->GetClass() || Info.Layout->HasDeltaOrDynamicParents() ||
        Shared.Active.Num() != Info.Layout->GetNumParents())
    {
        return false;
    }
    const std::vector<uint8>& Store = Scratch->SharedBunches;
    const bool bStored = Info.SharedBunchFrame == ReplicationFrame && Scratch->SharedBunchesFrame == ReplicationFrame &&
                         Info.SharedBunchRevision == Shared.Revision && Info.SharedBunchRole == Role &&
                         static_cast<size_t>(Info.SharedBunchOffset) + (Info.SharedBunchBits + 7) / 8 <= Store.size();
    if (!bStored) return false;

    FNetPacketConnection* Packets = Connection->GetPacketConnection();
    if (!Packets) return false;
    if (Sending.NumNotes >= UNetConnection::MaxNotedTakes)
    {
        // No room for another note: the takes noted so far become the replicator's own first, as
        // the whole update would make them, which leaves it standing at the newest take's point
        // (the entry's StepPoint and flags key), where this update starts.
        Connection->SettleNotedTakes(Sending, Sending.Channel->GetActorReplicator());
        ++SteadyUpdatesAfterSettling;
    }
    const uint32 ChannelIndex = static_cast<uint32>(Sending.ChannelIndex);
    // As IsChannelOpenAcknowledged, before anything more goes on the channel.
    if (!Sending.bOpenAcknowledged && !Packets->HasUnackedReliable(ChannelIndex)) Sending.bOpenAcknowledged = true;

    // The take (WriteProperties).
    Info.SharedWrite.bKeepValues = bDeferSharedTakes;
    ++SharedObjectWrites;
    ++SharedActorBunches;
    const uint8* Bits = Store.data() + Info.SharedBunchOffset;
    const int64 NumBits = Info.SharedBunchBits;
    Sending.bOpened = true;
    Sending.bSentInitial = true;
    Sending.LastSentRole = Role;
    // In step after the take: nothing unsent, no sub-object.
    Sending.bLastStampValid = Info.bStampValid;
    Sending.LastChangeStamp = Info.ChangeStamp;
    Sending.bLastNetOwner = Flags.bNetOwner != 0;
    Sending.StepPoint = Shared.To.PointId;
    Sending.StepFlagsKey = static_cast<uint16>(Shared.To.FlagsKey);

    const bool bReliable = !bUnreliablePropertyUpdates || Packets->HasUnackedReliable(ChannelIndex);
    uint64 Tag = 0;
    if (!bReliable)
    {
        FNetSentUpdates& Ledger = SentUpdatesOf(Connection);
        Tag = Ledger.Begin(ChannelIndex);
        for (const uint16 ParentIndex : Shared.Parents) Ledger.Add(ActorGuid, ParentIndex);
    }
    Connection->NoteTake(Sending, UNetConnection::FNotedTake(Shared.Values, Tag));
    const bool bQueued = Packets->SendBunchBits(ChannelIndex, Bits, NumBits, bReliable, Tag);
    if (OnActorBunchSent)
    {
        FBitWriter& Writer = Scratch->Bunch;
        Writer.Reset();
        Writer.WriteBitsFrom(Bits, NumBits);
        OnActorBunchSent(*Connection, static_cast<int32>(ChannelIndex), Writer);
    }
    CountActorBunch(Connection, bReliable, bQueued, Tag, NumBits);
    ++SteadyUpdatesSent;
    return true;
}

void UNetDriver::SettleSentUpdates(UNetConnection* Connection)
{
    FNetPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr;
    if (!Packets) return;
    // Found once: settling adds no ledger.
    const auto Found = SentUpdates.find(Connection);
    FNetSentUpdates* Ledger = Found != SentUpdates.end() ? Found->second.get() : nullptr;
    for (FNetBunchNoticeRun Run; Packets->PopBunchNoticeRun(Run);)
    {
        if (!Run.bDelivered)
        {
            for (uint32 K = 0; K < Run.Count; ++K) SettleLost(Connection, Run.FirstTag + K);
            continue;
        }
        if (Ledger) Ledger->SettleDelivered(Run.FirstTag, Run.Count);
    }
}

void UNetDriver::SettleLost(UNetConnection* Connection, uint64 Tag)
{
    const auto Found = SentUpdates.find(Connection);
    if (Found == SentUpdates.end() || !Found->second) return;
    // Each property goes again unless a later update carried it, or the channel is gone (a channel
    // opened since at that index starts over from a full open).
    Found->second->Settle(Tag,
                          [&](uint32 ChannelIndex, const FNetSentUpdates::FProperty& Property)
                          {
                              FActorChannel* Channel = Connection->GetChannel(static_cast<int32>(ChannelIndex));
                              FActorChannel::FObjectState* State = Channel ? Channel->FindObject(FNetworkGUID(Property.ObjectGuid)) : nullptr;
                              if (!State || !State->Replicator || !State->Replicator->MarkLost(Property.ParentIndex, Tag)) return;
                              // Looked at again on the next frame, whether due or not.
                              Channel->State().bUpdatePending = true;
                              Channel->State().bLastStampValid = false;
                              Channel->SentSubObjectStamps.clear();
                              const auto Look = Looks.find(Connection);
                              if (Look != Looks.end()) Look->second.Unsettled.push_back(Channel->GetActorGUID().Value);
                          });
}

void UNetDriver::CloseChannel(UNetConnection* Connection, FActorChannel& Channel, bool bDestroyed)
{
    FBitWriter Writer;
    WriteKind(Writer, EActorBunchKind::Close);
    Writer.WriteBit(bDestroyed);
    if (FNetPacketConnection* Packets = Connection->GetPacketConnection())
    {
        Packets->SendBunch(static_cast<uint32>(Channel.GetChannelIndex()), Writer, true);
    }
    Connection->RemoveChannel(Channel.GetChannelIndex());
}

void UNetDriver::NotifyActorDestroyed(AActor* Actor)
{
    if (!Actor || !GUIDCache) return;
    const FNetworkGUID Guid = GUIDCache->GetGUID(Actor);
    if (bIsServer) bRebuildList = true;
    if (!Guid.IsValid())
    {
        // Not found by its number: the next frame looks over every channel.
        if (bIsServer) bSweepChannels = true;
        return;
    }
    if (bIsServer)
    {
        for (UNetConnection* Connection : ClientConnections)
        {
            if (!Connection) continue;
            if (FActorChannel* Channel = Connection->FindActorChannel(Guid)) CloseChannel(Connection, *Channel, true);
        }
        ForgetSlot(Actor);
        ActorInfos.erase(Guid.Value);
        // What is inside it goes with it (a leaving player's controller, state and pawn hold dozens
        // of replicated components and sub-objects): their entries and spawned numbers are not kept
        // for objects that are gone.
        ForEachObjectWithOuter(
            Actor,
            [this](UObject* Inner) {
                const FNetworkGUID InnerGuid = GUIDCache->GetGUID(Inner);
                if (!InnerGuid.IsValid()) return;
                ForgetSlot(Inner);
                ActorInfos.erase(InnerGuid.Value);
                if (InnerGuid.IsDynamic()) GUIDCache->RemoveGUID(InnerGuid);
            },
            /*bIncludeNestedObjects*/ true, RF_NoFlags, EInternalObjectFlags::None);
        if (RelevancyGrid) RelevancyGrid->Remove(Guid.Value);
        // A spawned actor's number is not needed once its copies are told to go.
        if (Guid.IsDynamic()) GUIDCache->RemoveGUID(Guid);
    }
}

// ---- Remote calls.

void UNetDriver::ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parms, UObject* SubObject)
{
    if (bShutdown || !Actor || !Function || !GUIDCache) return;
    const bool bReliable = Function->HasAnyFunctionFlags(FUNC_NetReliable);
    auto Send = [&](UNetConnection* Connection, FActorChannel& Channel)
    {
        FBitWriter Writer;
        WriteKind(Writer, EActorBunchKind::Call);
        Writer.WriteIntPacked(Channel.GetActorGUID().Value);
        FNetworkGUID SubGuid;
        if (SubObject && SubObject != Actor)
        {
            SubGuid = bIsServer ? GUIDCache->GetOrAssignGUID(SubObject) : GUIDCache->GetGUID(SubObject);
            if (!SubGuid.IsValid())
            {
                UE_LOG(LogNet, Warning, TEXT("Call %s on %s: the sub-object is not known to the server; dropped"),
                       *Function->GetName(), *SubObject->GetName());
                return;
            }
        }
        Writer.WriteIntPacked(SubGuid.Value);
        FString Name = Function->GetName();
        Writer << Name;
        NetSerializeFunctionParms(Writer, Function, Parms, Connection->GetPackageMap());
        if (Writer.IsError())
        {
            UE_LOG(LogNet, Warning, TEXT("Call %s on %s could not be written; dropped"), *Function->GetName(), *Actor->GetName());
            return;
        }
        if (!Channel.State().bOpenAcknowledged) IsChannelOpenAcknowledged(Channel);
        Connection->GetPacketConnection()->SendBunch(static_cast<uint32>(Channel.GetChannelIndex()), Writer, bReliable);
    };

    if (bIsServer)
    {
        auto ChannelFor = [&](UNetConnection* Connection) -> FActorChannel*
        {
            if (!Connection || Connection->IsClosed() || Connection->GetLoginState() != ENetLoginState::Joined) return nullptr;
            FActorChannel* Channel = Connection->FindActorChannel(Actor);
            if (!Channel && Actor->GetIsReplicated() && IsActorRelevant(Actor, Connection)) Channel = OpenChannel(Connection, Actor);
            return Channel;
        };
        if (Function->HasAnyFunctionFlags(FUNC_NetMulticast))
        {
            for (UNetConnection* Connection : ClientConnections)
            {
                if (FActorChannel* Channel = ChannelFor(Connection)) Send(Connection, *Channel);
            }
        }
        else if (Function->HasAnyFunctionFlags(FUNC_NetClient))
        {
            UNetConnection* Connection = Actor->GetNetConnection();
            if (!Connection || Connection->GetDriver() != this) return;
            if (FActorChannel* Channel = ChannelFor(Connection)) Send(Connection, *Channel);
        }
        return;
    }

    if (!Function->HasAnyFunctionFlags(FUNC_NetServer) || !ServerConnection) return;
    FActorChannel* Channel = ServerConnection->FindActorChannel(Actor);
    if (!Channel)
    {
        UE_LOG(LogNet, Warning, TEXT("Call %s on %s: the actor has no channel to the server; dropped"), *Function->GetName(), *Actor->GetName());
        return;
    }
    Send(ServerConnection, *Channel);
}
