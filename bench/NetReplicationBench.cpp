// Server cost of replication: 250 to 10^4 actors with 10 replicated numbers each (5 int32, 5 float),
// 1, 4, 8 or 16 clients over the loopback network, with no property, 100 properties or 1% of them
// changed before each frame, the properties compared every frame or push-based (marked by the
// write). Measured: the server world's frame (receive, tick, replicate and send), against the same
// world (the same host, actors and changes) before any client joined; counters: the bytes of actor
// updates sent per frame, the ratio, the same in processor time of the server's thread (cpu_ms,
// cpu_ratio: steadier on a shared machine), and the cost of an idle actor or of a changed property
// for each client.
//
// Relevancy: 10^4 actors spread over 400 x 400 m with a 50 m cull distance, clients with pawns
// among them; each connection looks only at what the grid finds near its pawn, against the scan of
// every actor for every connection (the same bytes), in turn in one run.
#include "Components/SceneComponent.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "NetBenchActor.h"
#include "Serialization/BitWriter.h"
#include "Net/UnrealNetwork.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

// The same properties, push-based.
class ANetBenchPushActor : public ANetBenchActor
{
    DECLARE_CLASS(ANetBenchPushActor, ANetBenchActor)

public:
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override
    {
        Super::GetLifetimeReplicatedProps(OutLifetimeProps);
        FDoRepLifetimeParams Params;
        Params.bIsPushBased = true;
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, I0, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, I1, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, I2, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, I3, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, I4, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, F0, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, F1, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, F2, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, F3, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetBenchActor, F4, Params);
    }
};
IMPLEMENT_CLASS(ANetBenchPushActor);

// For the relevancy case: an actor with a place, seen within 50 m, and a pawn with a place.
class ANetBenchPlacedActor : public ANetBenchActor
{
    DECLARE_CLASS(ANetBenchPlacedActor, ANetBenchActor)

public:
    ANetBenchPlacedActor()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        bAlwaysRelevant = false;
        NetCullDistanceSquared = 5000.0f * 5000.0f;
    }
};
IMPLEMENT_CLASS(ANetBenchPlacedActor);

class ANetBenchPawn : public APawn
{
    DECLARE_CLASS(ANetBenchPawn, APawn)

public:
    ANetBenchPawn()
    {
        bReplicates = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    }
};
IMPLEMENT_CLASS(ANetBenchPawn);

namespace
{
constexpr int32 PropertiesPerActor = ANetBenchActor::NumProperties;

double ThreadCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

struct FBenchWorld
{
    std::unique_ptr<FNetTestSession> Session;
    std::vector<ANetBenchActor*> Actors;

    // A listening host with the actors and no client yet (MaxClients is the room its map leaves).
    bool Open(int32 MaxClients, int32 NumActors, UClass* ActorClass)
    {
        FNetTestSession::FParams Params;
        Params.NumClients = 0;
        // The host's own player counts too: room for every client.
        Params.Map = FString::Printf(TEXT("NetTestMap?MaxPlayers=%d"), MaxClients + 8);
        Session = std::make_unique<FNetTestSession>(Params);
        if (!Session->IsReady()) return false;
        // No budget: the bench measures the cost of replication, not the pacing of sends.
        Session->ServerDriver()->MaxClientRate = 0.0f;
        for (int32 Index = 0; Index < NumActors; ++Index)
        {
            Actors.push_back(Session->Server()->SpawnActor<ANetBenchActor>(ActorClass));
        }
        Session->Tick(2);
        return true;
    }

    // The clients join, and wait until they have every actor.
    bool Join(int32 NumClients)
    {
        for (int32 ClientIndex = 0; ClientIndex < NumClients; ++ClientIndex)
        {
            if (Session->AddClient(FString::Printf(TEXT("?Name=Player%d"), ClientIndex + 2)) == INDEX_NONE) return false;
        }
        for (int32 ClientIndex = 0; !Actors.empty() && ClientIndex < NumClients; ++ClientIndex)
        {
            if (!Session->TickUntil([&] { return Session->FindClientCopy(ClientIndex, Actors.back()) != nullptr; }, 2000)) return false;
        }
        Session->Tick(10);
        return true;
    }

    bool Start(int32 NumClients, int32 NumActors, UClass* ActorClass = ANetBenchActor::StaticClass())
    {
        return Open(NumClients, NumActors, ActorClass) && Join(NumClients);
    }

    // The processor time of the server frames timed so far: on a shared machine the wall time
    // also counts the moments the thread waited for a core.
    double ServerCpuSeconds = 0.0;

    // The server's frame alone, timed; the clients then keep up untimed.
    double ServerFrame()
    {
        const double CpuBegin = ThreadCpuSeconds();
        const auto Begin = std::chrono::steady_clock::now();
        Session->Server()->Tick(LEVELTICK_All, Session->GetDeltaSeconds());
        const auto End = std::chrono::steady_clock::now();
        ServerCpuSeconds += ThreadCpuSeconds() - CpuBegin;
        Session->Network().Pump();
        for (int32 ClientIndex = 0; ClientIndex < Session->NumClients(); ++ClientIndex)
        {
            Session->Client(ClientIndex)->Tick(LEVELTICK_All, Session->GetDeltaSeconds());
        }
        Session->Network().Pump();
        return std::chrono::duration<double>(End - Begin).count();
    }
};

// The changes made before each frame: Changed properties picked at random among all. The last
// Apply's changed properties are kept (sorted, each once) for the copying reference.
struct FChanges
{
    std::mt19937 Random{7};
    std::uniform_int_distribution<int32> Pick;
    int32 Changed = 0;
    std::vector<int32> Last;

    FChanges(int32 TotalProperties, int32 InChanged) : Pick(0, TotalProperties - 1), Changed(InChanged) {}
    void Apply(const std::vector<ANetBenchActor*>& Actors)
    {
        Last.clear();
        for (int32 Change = 0; Change < Changed; ++Change)
        {
            const int32 Property = Pick(Random);
            Actors[Property / PropertiesPerActor]->Bump(Property % PropertiesPerActor);
            Last.push_back(Property);
        }
        std::sort(Last.begin(), Last.end());
        Last.erase(std::unique(Last.begin(), Last.end()), Last.end());
    }
};

// The plainest server that sends the same changes: each changed actor's changed properties written
// once (the actor's number, then each property's handle and value), and those bytes copied into the
// packet of every client (1,200-byte packets; a full one is handed on and its buffer reused). Each
// packet handed on is also sealed with its client's own key, as every connection's packets are
// (libsodium's ChaCha20-Poly1305 with a counter for nonce, the construction the connections use),
// and the seals are timed apart (SealSeconds), so the copying alone is the frame less them.
struct FCopyReference
{
    struct FClient
    {
        std::vector<uint8> Packet;
        int64 PacketsSent = 0;
        uint8 Key[crypto_aead_chacha20poly1305_ietf_KEYBYTES] = {};
        uint64 Counter = 0;
        std::vector<uint8> Sealed;
    };
    std::vector<FClient> Clients;
    FBitWriter Writer;
    int64 Bytes = 0;
    double SealSeconds = 0.0;

    explicit FCopyReference(int32 NumClients) : Clients(static_cast<size_t>(NumClients))
    {
        // Once in the process (the connections' own start does it too); 1 when already done.
        if (sodium_init() < 0) std::abort();
        for (FClient& Client : Clients)
        {
            Client.Packet.reserve(1200);
            Client.Sealed.resize(1200 + crypto_aead_chacha20poly1305_ietf_ABYTES);
            crypto_aead_chacha20poly1305_ietf_keygen(Client.Key);
        }
    }

    void HandOn(FClient& Client)
    {
        ++Client.PacketsSent;
        const auto Begin = std::chrono::steady_clock::now();
        uint8 Nonce[crypto_aead_chacha20poly1305_ietf_NPUBBYTES] = {};
        const uint64 Counter = ++Client.Counter;
        std::memcpy(Nonce, &Counter, sizeof(Counter));
        unsigned long long SealedBytes = 0;
        crypto_aead_chacha20poly1305_ietf_encrypt(Client.Sealed.data(), &SealedBytes, Client.Packet.data(), Client.Packet.size(), nullptr, 0, nullptr,
                                                  Nonce, Client.Key);
        benchmark::DoNotOptimize(SealedBytes);
        SealSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
        Client.Packet.clear();
    }

    void Frame(const std::vector<ANetBenchActor*>& Actors, const std::vector<int32>& Changed)
    {
        constexpr size_t PacketBytes = 1200;
        for (size_t At = 0; At < Changed.size();)
        {
            const int32 ActorIndex = Changed[At] / PropertiesPerActor;
            const ANetBenchActor& Actor = *Actors[static_cast<size_t>(ActorIndex)];
            Writer.Reset();
            Writer.WriteIntPacked(static_cast<uint32>(ActorIndex));
            int32 Previous = 0;
            for (; At < Changed.size() && Changed[At] / PropertiesPerActor == ActorIndex; ++At)
            {
                const int32 Property = Changed[At] % PropertiesPerActor;
                Writer.WriteIntPacked(static_cast<uint32>(Property + 1 - Previous));
                Previous = Property + 1;
                const int32 Ints[] = {Actor.I0, Actor.I1, Actor.I2, Actor.I3, Actor.I4};
                const float Floats[] = {Actor.F0, Actor.F1, Actor.F2, Actor.F3, Actor.F4};
                uint32 Value = 0;
                if (Property < 5) Value = static_cast<uint32>(Ints[Property]);
                else std::memcpy(&Value, &Floats[Property - 5], sizeof(Value));
                Writer.WriteBits(Value, 32);
            }
            Writer.WriteIntPacked(0);
            const size_t NumBytes = static_cast<size_t>((Writer.GetNumBits() + 7) / 8);
            for (FClient& Client : Clients)
            {
                if (Client.Packet.size() + NumBytes > PacketBytes) HandOn(Client);
                Client.Packet.insert(Client.Packet.end(), Writer.GetData(), Writer.GetData() + NumBytes);
                Bytes += static_cast<int64>(NumBytes);
            }
        }
        for (FClient& Client : Clients)
        {
            if (!Client.Packet.empty()) HandOn(Client);
        }
        benchmark::DoNotOptimize(Clients.data());
    }
};

// Args: actors, clients, changed properties per frame (-1: 1% of all), push-based (1) or compared (0).
// Two references. The copying one (copy_reference_ms, copy_ratio = replicated / it) writes each
// frame's changed actors once and copies their bytes into every client's packet, in the same
// iterations, before or after the server's frame in turn; with the seals of its packets it is
// copy_seal_reference_ms (copy_seal_ratio). The other is the same world's frame
// with the same kind of changes before any client joined (the host listening, its own player in):
// ReferenceFrames of them, then the clients join, SteadyFrames pass untimed, and the timed frames
// follow. "ratio" is replicated / reference, and the per-actor and per-property figures are the
// difference, spread over actors x clients (idle) or changed properties x clients.
constexpr int32 ReferenceFrames = 30;
// Untimed frames between the clients' joining and the timed ones. A connection notes up to
// UNetConnection::MaxNotedTakes steady updates of a channel before the next update settles them;
// with 1% of the properties changing an actor changes about every tenth frame, so the first
// settlings come some 80 frames after the join, and a frame timed before them is not the frame
// the server goes on paying.
constexpr int32 SteadyFrames = 150;

void BM_ServerReplicationFrame(benchmark::State& State)
{
    const int32 NumActors = static_cast<int32>(State.range(0));
    const int32 NumClients = static_cast<int32>(State.range(1));
    const int32 TotalProperties = NumActors * PropertiesPerActor;
    const int32 Changed = State.range(2) < 0 ? TotalProperties / 100 : static_cast<int32>(State.range(2));
    UClass* ActorClass = State.range(3) != 0 ? ANetBenchPushActor::StaticClass() : ANetBenchActor::StaticClass();
    FBenchWorld Replicated;
    if (!Replicated.Open(NumClients, NumActors, ActorClass))
    {
        State.SkipWithError("the session did not start");
        return;
    }
    FChanges Changes(TotalProperties, Changed);
    double ReferenceSeconds = 0.0;
    for (int32 Frame = 0; Frame < ReferenceFrames; ++Frame)
    {
        Changes.Apply(Replicated.Actors);
        ReferenceSeconds += Replicated.ServerFrame();
    }
    const double ReferenceCpuSeconds = Replicated.ServerCpuSeconds;
    if (!Replicated.Join(NumClients))
    {
        State.SkipWithError("the clients did not join or the actors did not reach them");
        return;
    }
    for (int32 Frame = 0; Frame < SteadyFrames; ++Frame)
    {
        Changes.Apply(Replicated.Actors);
        Replicated.ServerFrame();
    }
    UNetDriver* Driver = Replicated.Session->ServerDriver();
    int64 Bits = 0;
    int64 Frames = 0;
    int64 Bunches = 0;
    const int64 SharedBefore = Driver->SharedObjectWrites;
    double ReplicatedSeconds = 0.0;
    double CopySeconds = 0.0;
    double CopySealSeconds = 0.0;
    FCopyReference Copy(NumClients);
    Replicated.ServerCpuSeconds = 0.0;
    for (auto _ : State)
    {
        Changes.Apply(Replicated.Actors);
        // The copying reference sends the same frame's changes, first on even frames, last on odd ones.
        auto CopyFrame = [&]
        {
            const auto Begin = std::chrono::steady_clock::now();
            const double SealedBefore = Copy.SealSeconds;
            Copy.Frame(Replicated.Actors, Changes.Last);
            const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
            CopySealSeconds += Seconds;
            CopySeconds += Seconds - (Copy.SealSeconds - SealedBefore);
        };
        if (Frames % 2 == 0) CopyFrame();
        const double Seconds = Replicated.ServerFrame();
        if (Frames % 2 != 0) CopyFrame();
        ReplicatedSeconds += Seconds;
        State.SetIterationTime(Seconds);
        Bits += Driver->LastFlushBits;
        Bunches += Driver->LastFlushBunches;
        ++Frames;
    }
    // Of the actor updates sent, those whose properties were copied from another connection's write.
    State.counters["shared_write_share"] =
        benchmark::Counter(Bunches > 0 ? static_cast<double>(Driver->SharedObjectWrites - SharedBefore) / static_cast<double>(Bunches) : 0.0);
    const double PerFrame = ReplicatedSeconds / static_cast<double>(Frames);
    const double ReferencePerFrame = ReferenceSeconds / static_cast<double>(ReferenceFrames);
    const double Extra = PerFrame - ReferencePerFrame;
    State.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(Bits) / 8.0 / static_cast<double>(Frames));
    State.counters["reference_ms"] = benchmark::Counter(ReferencePerFrame * 1e3);
    State.counters["ratio"] = benchmark::Counter(ReferencePerFrame > 0.0 ? PerFrame / ReferencePerFrame : 0.0);
    const double CpuPerFrame = Replicated.ServerCpuSeconds / static_cast<double>(Frames);
    const double ReferenceCpuPerFrame = ReferenceCpuSeconds / static_cast<double>(ReferenceFrames);
    State.counters["cpu_ms"] = benchmark::Counter(CpuPerFrame * 1e3);
    State.counters["reference_cpu_ms"] = benchmark::Counter(ReferenceCpuPerFrame * 1e3);
    State.counters["cpu_ratio"] = benchmark::Counter(ReferenceCpuPerFrame > 0.0 ? CpuPerFrame / ReferenceCpuPerFrame : 0.0);
    // Against the server that writes each changed actor once and copies its bytes to every client
    // (with nothing changed it has nothing to do: no ratio).
    const double CopyPerFrame = CopySeconds / static_cast<double>(Frames);
    if (Changed > 0)
    {
        State.counters["copy_reference_ms"] = benchmark::Counter(CopyPerFrame * 1e3);
        State.counters["copy_ratio"] = benchmark::Counter(CopyPerFrame > 0.0 ? PerFrame / CopyPerFrame : 0.0);
        const double CopySealPerFrame = CopySealSeconds / static_cast<double>(Frames);
        State.counters["copy_seal_reference_ms"] = benchmark::Counter(CopySealPerFrame * 1e3);
        State.counters["copy_seal_ratio"] = benchmark::Counter(CopySealPerFrame > 0.0 ? PerFrame / CopySealPerFrame : 0.0);
    }
    if (Changed == 0)
    {
        State.counters["ns_per_idle_actor_client"] = benchmark::Counter(Extra * 1e9 / (static_cast<double>(NumActors) * NumClients));
    }
    else
    {
        State.counters["ns_per_changed_property_client"] = benchmark::Counter(Extra * 1e9 / (static_cast<double>(Changed) * NumClients));
    }
}
}

// Args: clients. Each client's pawn stands among 10^4 actors spread over 400 x 400 m, each seen
// within 50 m; 100 properties change before each frame. Frames with the grid and frames with the
// scan alternate in one session (they send the same), and each kind is timed on its own.
void BM_RelevancyGrid(benchmark::State& State)
{
    const int32 NumClients = static_cast<int32>(State.range(0));
    constexpr int32 NumActors = 10000;
    constexpr double Extent = 40000.0;
    FBenchWorld Replicated;
    if (!Replicated.Start(NumClients, 0))
    {
        State.SkipWithError("the session did not start");
        return;
    }
    FNetTestSession& Session = *Replicated.Session;
    std::mt19937 Random(3);
    std::uniform_real_distribution<double> Coordinate(0.0, Extent);
    for (int32 ClientIndex = 0; ClientIndex < NumClients; ++ClientIndex)
    {
        const FVector Location(Coordinate(Random), Coordinate(Random), 0.0);
        ANetBenchPawn* Pawn = Session.Server()->SpawnActor<ANetBenchPawn>(ANetBenchPawn::StaticClass(), Location, FRotator::ZeroRotator);
        Session.ServerControllerOf(ClientIndex)->Possess(Pawn);
    }
    for (int32 Index = 0; Index < NumActors; ++Index)
    {
        const FVector Location(Coordinate(Random), Coordinate(Random), 0.0);
        Replicated.Actors.push_back(
            Session.Server()->SpawnActor<ANetBenchPlacedActor>(ANetBenchPlacedActor::StaticClass(), Location, FRotator::ZeroRotator));
    }
    Session.Tick(30);
    UNetDriver* Driver = Session.ServerDriver();
    std::uniform_int_distribution<int32> Pick(0, NumActors * PropertiesPerActor - 1);
    double GridSeconds = 0.0;
    double ScanSeconds = 0.0;
    int64 Bits = 0;
    int64 Frames = 0;
    for (auto _ : State)
    {
        const bool bGrid = Frames % 2 == 0;
        for (int32 Change = 0; Change < 100; ++Change)
        {
            const int32 Property = Pick(Random);
            Replicated.Actors[Property / PropertiesPerActor]->Bump(Property % PropertiesPerActor);
        }
        Driver->bUseRelevancyGrid = bGrid;
        const double Seconds = Replicated.ServerFrame();
        (bGrid ? GridSeconds : ScanSeconds) += Seconds;
        State.SetIterationTime(Seconds);
        Bits += Driver->LastFlushBits;
        ++Frames;
    }
    const double Half = static_cast<double>(Frames) / 2.0;
    State.counters["grid_ms"] = benchmark::Counter(GridSeconds / Half * 1e3);
    State.counters["scan_ms"] = benchmark::Counter(ScanSeconds / Half * 1e3);
    State.counters["ratio"] = benchmark::Counter(ScanSeconds > 0.0 ? GridSeconds / ScanSeconds : 0.0);
    State.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(Bits) / 8.0 / static_cast<double>(Frames));
    double Channels = 0.0;
    for (UNetConnection* Connection : Driver->ClientConnections) Channels += Connection ? Connection->GetNumChannels() : 0;
    State.counters["channels_per_client"] = benchmark::Counter(Channels / NumClients);
}

BENCHMARK(BM_RelevancyGrid)->Arg(1)->Arg(8)->ArgName("clients")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

BENCHMARK(BM_ServerReplicationFrame)
    ->ArgsProduct({{250, 1000, 4000, 10000}, {1, 4, 8, 16}, {0, 100, -1}, {0, 1}})
    ->ArgNames({"actors", "clients", "changed", "push"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

BENCHMARK_MAIN();
