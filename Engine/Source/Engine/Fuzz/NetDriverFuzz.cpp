// libFuzzer entry point for what the net driver reads from a peer: actor channels (open, update,
// close), property updates of every common kind, fast-array lists, sub-objects, remote calls with
// their parameters, and control messages, on both ends of a joined session. Each input is one bunch
// that one end sends to the other over a working connection; the session is ticked so the bunch is
// taken, then the server's world goes on replicating. Built by scripts/fuzz.sh.
//
// Input: byte 0 picks the sender, the channel and reliability; byte 1 the bits cut from the last
// byte; the rest is the payload. A sender may also be a new link from an address of its own: it
// brings its link up, sends the payload on its control channel and then goes quiet (a hello that
// never joins, say), so the server's waiting room fills with links from many addresses; they are
// kept (the oldest let go past a bound above the room's size), and the joined player must never
// lose its connection over them. With TW_FUZZ_WRITE_SEEDS=<folder> the target instead writes, as
// seeds, the bunches a real session sends (both ways), and exits.

#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "Connection/NetPacketFormat.h"
#include "Logging/LogMacros.h"
#include "Net/LoopbackTransport.h"
#include "Net/NetLog.h"
#include "Net/NetPacketConnection.h"
#include "Net/RepLayout.h"
#include "Serialization/BitWriter.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "UObject/ReflectionBuilder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct FFuzzNetItem : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FFuzzNetItem)
    int32 Value = 0;
    FString Label;
};

struct FFuzzNetList : public FFastArraySerializer
{
    DECLARE_STRUCT(FFuzzNetList)
    TArray<FFuzzNetItem> Items;
    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FFuzzNetItem, FFuzzNetList>(Items, Parms, *this);
    }
};

class UFuzzNetComponent : public UActorComponent
{
    DECLARE_CLASS(UFuzzNetComponent, UActorComponent)

public:
    UFuzzNetComponent() { SetIsReplicatedByDefault(true); }
    int32 Level = 0;
    TArray<FName> Names;
};

class UFuzzNetSubObject : public UObject
{
    DECLARE_CLASS(UFuzzNetSubObject, UObject)

public:
    bool IsSupportedForNetworking() const override { return true; }
    double Amount = 0.0;
};

class AFuzzNetActor : public AActor
{
    DECLARE_CLASS(AFuzzNetActor, AActor)

public:
    AFuzzNetActor()
    {
        bReplicates = true;
        bAlwaysRelevant = true;
        Part = CreateDefaultSubobject<UFuzzNetComponent>(TEXT("Part"));
    }
    int32 Count = 0;
    float Speed = 0.0f;
    FString Title;
    TArray<int32> Values;
    FVector Where = FVector::ZeroVector;
    TObjectPtr<AActor> Target;
    FFuzzNetList List;
    TObjectPtr<UFuzzNetComponent> Part;
    TObjectPtr<UFuzzNetSubObject> Kept;
    uint32 Notified = 0;
    void OnRep_Count() { ++Notified; }

    void ServerNumbers_Implementation(int32 A, float B) { Count = A; Speed = B; }
    void ServerText_Implementation(const FString& Text, const TArray<int32>& Numbers) { Title = Text; Values = Numbers; }
    void ServerAim_Implementation(AActor* Ref, FVector At) { Target = Ref; Where = At; }
    void ClientNote_Implementation(int32 Value) { Notified += static_cast<uint32>(Value); }
    void ClientNote(int32 Value) { ProcessEventWithArgs(this, TEXT("ClientNote"), Value); }
};

IMPLEMENT_STRUCT(FFuzzNetItem)
    .Property("Value", &FFuzzNetItem::Value)
    .Property("Label", &FFuzzNetItem::Label);
IMPLEMENT_STRUCT(FFuzzNetList)
    .Property("Items", &FFuzzNetList::Items);
IMPLEMENT_CLASS(UFuzzNetComponent)
    .Property("Level", &ThisClass::Level).Replicated()
    .Property("Names", &ThisClass::Names).Replicated();
IMPLEMENT_CLASS(UFuzzNetSubObject)
    .Property("Amount", &ThisClass::Amount).Replicated();
IMPLEMENT_CLASS(AFuzzNetActor)
    .Property("Count", &ThisClass::Count, CPF_Net | CPF_RepNotify).Replicated(COND_None, &ThisClass::OnRep_Count)
    .Property("Speed", &ThisClass::Speed).Replicated()
    .Property("Title", &ThisClass::Title).Replicated()
    .Property("Values", &ThisClass::Values).Replicated()
    .Property("Where", &ThisClass::Where).Replicated(COND_SkipOwner)
    .Property("Target", &ThisClass::Target).Replicated()
    .Property("List", &ThisClass::List).Replicated()
    .Property("Part", &ThisClass::Part)
    .Property("Kept", &ThisClass::Kept)
    .Event("ServerNumbers", &ThisClass::ServerNumbers_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"A", "B"})
    .Event("ServerText", &ThisClass::ServerText_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Text", "Numbers"})
    .Event("ServerAim", &ThisClass::ServerAim_Implementation, FUNC_Net | FUNC_NetServer, {"Ref", "At"})
    .Event("ClientNote", &ThisClass::ClientNote_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Value"});

namespace
{
struct FHarness;
FHarness& Harness();

// A far end that came up from an address of its own, sent one bunch and went quiet.
struct FStrayLink
{
    std::unique_ptr<FLoopbackTransport> Transport;
    std::unique_ptr<FNetPacketConnection> Connection;

    void Pump(float DeltaSeconds)
    {
        FNetTransportEvent Event;
        while (Transport->Poll(Event))
        {
            if (Event.Type == ENetTransportEventType::Datagram) Connection->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            if (Event.Type == ENetTransportEventType::Disconnected) Connection->NotifyTransportDisconnected();
        }
        Connection->Tick(DeltaSeconds);
        Transport->Flush();
    }
};

struct FHarness
{
    // More than the server's waiting room holds, so that its limit is reached.
    static constexpr size_t MaxStrayLinks = 24;

    std::unique_ptr<FNetTestSession> Session;
    AFuzzNetActor* Actor = nullptr;
    std::deque<FStrayLink> Strays;

    bool Start()
    {
        // The strays' transports are on the session's network: they go first.
        Strays.clear();
        Session.reset();
        Session = std::make_unique<FNetTestSession>();
        if (!Session->IsReady()) return false;
        FActorSpawnParameters Params;
        Params.Owner = Session->ServerControllerOf(0);
        Actor = Session->Server()->SpawnActor<AFuzzNetActor>(AFuzzNetActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
        Actor->Kept = NewObject<UFuzzNetSubObject>(Actor);
        Actor->AddReplicatedSubObject(Actor->Kept);
        Actor->Values = {1, 2, 3};
        Actor->Title = TEXT("fuzz");
        Actor->List.Items.AddDefaulted_GetRef().Value = 7;
        Actor->List.MarkArrayDirty();
        return Session->TickUntil([&] { return Session->FindClientCopy(0, Actor) != nullptr; }, 120);
    }

    bool IsHealthy() const
    {
        UNetDriver* Server = Session ? Session->ServerDriver() : nullptr;
        UNetDriver* Client = Session ? Session->ClientDriver(0) : nullptr;
        return Server && Client && !Server->ClientConnections.IsEmpty() && !Server->ClientConnections[0]->IsClosed() &&
               Client->ServerConnection && !Client->ServerConnection->IsClosed() && IsValid(Actor);
    }

    // Ticks the session and the strays in the list.
    void TickWith(std::initializer_list<FStrayLink*> Pumped, int32 Frames)
    {
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            Session->Tick(1);
            for (FStrayLink* Stray : Pumped) Stray->Pump(Session->GetDeltaSeconds());
        }
    }

    // A new link from an address of its own sends the bunch on its control channel once it is up.
    void SendFromStray(const uint8* Data, int64 Bits, bool bReliable)
    {
        if (Strays.size() >= MaxStrayLinks) Strays.pop_front();
        FStrayLink& Stray = Strays.emplace_back();
        Stray.Transport = std::make_unique<FLoopbackTransport>(Session->Network());
        const FNetPeerId Peer = Stray.Transport->Connect(TEXT("127.0.0.1"), Session->GetPort());
        Stray.Connection = std::make_unique<FNetPacketConnection>(*Stray.Transport, Peer, ENetConnectionRole::Client);
        FNetPacketConnection* Connection = Stray.Connection.get();
        for (int32 Frame = 0; Frame < 30 && !Connection->IsConnected() && !Connection->IsClosed(); ++Frame) TickWith({&Stray}, 1);
        if (!Connection->IsConnected()) return;
        Connection->SendBunchBits(0, Data, Bits, bReliable);
        // Pumped only until the bunch is there: then it is quiet, as a link that stopped is (the
        // server's deadlines, time-out and waiting room deal with it; the oldest goes past the bound).
        TickWith({&Stray}, 3);
    }

    int32 ActorChannelOnServer() const
    {
        const FActorChannel* Channel = Session->ServerDriver()->ClientConnections[0]->FindActorChannel(Actor);
        return Channel ? Channel->GetChannelIndex() : 1;
    }
};

// The harness lives as long as the process: the fuzzer ends with exit(), when the engine's statics
// may be gone already, so the session is never torn down then.
FHarness& Harness()
{
    alignas(FHarness) static unsigned char Storage[sizeof(FHarness)];
    static FHarness* const Instance = ::new (static_cast<void*>(Storage)) FHarness();
    return *Instance;
}

// Seeds: the bunches a real session sends, captured off the loopback network.
int WriteSeeds(const char* Folder)
{
    FHarness& H = Harness();
    std::vector<std::pair<uint8, std::vector<uint8>>> Captured;  // mode byte, packet bytes
    const FLoopbackTransport* ServerTransport = nullptr;
    FLoopbackNetwork* Network = nullptr;
    auto Capture = [&](bool bFromServer)
    {
        Network->SetFilter(
            [&, bFromServer](const FLoopbackDatagramInfo& Info)
            {
                if (Info.Data && ((Info.From == ServerTransport) == bFromServer))
                {
                    Captured.emplace_back(static_cast<uint8>(bFromServer ? 0 : 2), std::vector<uint8>(Info.Data->begin(), Info.Data->end()));
                }
                return ELoopbackFate::Deliver;
            });
    };
    FNetTestSession::FParams Params;
    H.Session = std::make_unique<FNetTestSession>(Params);
    if (!H.Session->IsReady()) return 1;
    Network = &H.Session->Network();
    ServerTransport = static_cast<const FLoopbackTransport*>(H.Session->ServerDriver()->GetTransport());
    Capture(true);
    FActorSpawnParameters SpawnParams;
    SpawnParams.Owner = H.Session->ServerControllerOf(0);
    AFuzzNetActor* Actor = H.Session->Server()->SpawnActor<AFuzzNetActor>(AFuzzNetActor::StaticClass(), FVector::ZeroVector,
                                                                         FRotator::ZeroRotator, SpawnParams);
    Actor->Kept = NewObject<UFuzzNetSubObject>(Actor);
    Actor->AddReplicatedSubObject(Actor->Kept);
    Actor->Values = {4, 5};
    Actor->Title = TEXT("seed");
    Actor->List.Items.AddDefaulted_GetRef().Value = 3;
    Actor->List.MarkArrayDirty();
    H.Session->Tick(5);
    Actor->Count = 9;
    Actor->Part->Names.Add(FName(TEXT("Hat")));
    Actor->Target = H.Session->ServerControllerOf(0);
    Actor->ClientNote(2);
    H.Session->Tick(5);
    AFuzzNetActor* Copy = H.Session->FindClientCopy(0, Actor);
    Capture(false);
    if (Copy)
    {
        ProcessEventWithArgs(Copy, TEXT("ServerNumbers"), 3, 1.5f);
        ProcessEventWithArgs(Copy, TEXT("ServerText"), FString(TEXT("hi")), TArray<int32>{1, 2});
        ProcessEventWithArgs(Copy, TEXT("ServerAim"), static_cast<AActor*>(Copy), FVector(1, 2, 3));
    }
    H.Session->Tick(5);
    Network->ClearFilter();

    int32 Written = 0;
    NetPacket::FPacketLimits Limits;
    Limits.MaxChannels = 1 << 20;
    for (const auto& [Mode, Bytes] : Captured)
    {
        NetPacket::FPacket Packet;
        FString Error;
        if (!NetPacket::ReadPacket(Bytes.data(), static_cast<int32>(Bytes.size()), Limits, Packet, Error)) continue;
        for (const NetPacket::FWireBunch& Bunch : Packet.Bunches)
        {
            if (Bunch.Header.bPartial || Bunch.PayloadBits == 0) continue;
            std::vector<uint8> Seed;
            // Byte 0: sender and channel kind (the control channel or the actor's channel), reliable.
            Seed.push_back(static_cast<uint8>(Mode | (Bunch.Header.Channel == 0 ? 1 : 0) | 0x80));
            Seed.push_back(static_cast<uint8>((8 - Bunch.PayloadBits % 8) % 8));
            Seed.insert(Seed.end(), Bunch.Payload.begin(), Bunch.Payload.end());
            const std::string Path = std::string(Folder) + "/bunch-" + std::to_string(Written++);
            if (FILE* File = std::fopen(Path.c_str(), "wb"))
            {
                std::fwrite(Seed.data(), 1, Seed.size(), File);
                std::fclose(File);
            }
        }
    }
    // New links of their own: a hello that never joins (plain, and asking to watch), a join out of turn.
    const auto WriteStraySeed = [&](const char* Name, FBitWriter& Writer)
    {
        std::vector<uint8> Seed{0xF8, static_cast<uint8>((8 - Writer.GetNumBits() % 8) % 8)};
        Seed.insert(Seed.end(), Writer.GetData(), Writer.GetData() + (Writer.GetNumBits() + 7) / 8);
        const std::string Path = std::string(Folder) + "/" + Name;
        if (FILE* File = std::fopen(Path.c_str(), "wb"))
        {
            std::fwrite(Seed.data(), 1, Seed.size(), File);
            std::fclose(File);
            ++Written;
        }
    };
    for (const TCHAR* Options : {TEXT(""), TEXT("?SpectatorOnly=1")})
    {
        FBitWriter Hello;
        uint8 Type = 0;
        FString Map = TEXT("NetTestMap");
        FString HelloOptions = Options;
        Hello << Type << Map << HelloOptions;
        WriteStraySeed(HelloOptions.IsEmpty() ? "stray-hello" : "stray-hello-spectator", Hello);
    }
    FBitWriter Join;
    uint8 JoinType = 2;
    Join << JoinType;
    WriteStraySeed("stray-join-out-of-turn", Join);
    H.Session.reset();
    std::printf("wrote %d seeds to %s\n", Written, Folder);
    return Written > 0 ? 0 : 1;
}
}

extern "C" int LLVMFuzzerInitialize(int* /*Argc*/, char*** /*Argv*/)
{
    // The fuzzer's inputs are meant to be refused; what matters is what happens, not the log.
    LogNet.SetVerbosity(ELogVerbosity::Error);
    if (const char* Folder = std::getenv("TW_FUZZ_WRITE_SEEDS"))
    {
        std::exit(WriteSeeds(Folder));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 2 || Size > 4096) return 0;
    FHarness& H = Harness();
    if (!H.IsHealthy() && !H.Start()) return 0;

    // Bit 1: from the client (else the server); bit 0: the control channel (else the actor's);
    // bit 2 with bit 0 clear: a channel named by the next byte; bit 7: reliable. Bits 3 to 6 all
    // set: from a new link of its own (on its control channel).
    const uint8 Mode = Data[0];
    if ((Mode & 0x78) == 0x78)
    {
        const int64 StrayBits = static_cast<int64>(Size - 2) * 8 - (Data[1] & 7);
        if (StrayBits <= 0) return 0;
        H.SendFromStray(Data + 2, StrayBits, (Mode & 0x80) != 0);
        // Links on their way in never cost a joined player its place.
        if (!H.IsHealthy()) std::abort();
        return 0;
    }
    const bool bFromClient = (Mode & 0x2) != 0;
    uint32 Channel = (Mode & 0x1) ? 0u : static_cast<uint32>(H.ActorChannelOnServer());
    size_t Offset = 2;
    if (!(Mode & 0x1) && (Mode & 0x4) && Size > 2)
    {
        Channel = 1u + Data[2];
        Offset = 3;
    }
    const int64 Bits = static_cast<int64>(Size - Offset) * 8 - (Data[1] & 7);
    if (Bits <= 0) return 0;
    UNetConnection* From = bFromClient ? H.Session->ClientDriver(0)->ServerConnection.Get()
                                       : H.Session->ServerDriver()->ClientConnections[0].Get();
    From->GetPacketConnection()->SendBunchBits(Channel, Data + Offset, Bits, (Mode & 0x80) != 0);
    H.Session->Tick(2);
    return 0;
}
