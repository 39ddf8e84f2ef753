// What loss costs the server's sends: bytes and resends of a joining client's burst (1,000 actors of
// 10 replicated numbers, 1% of them changing each frame meanwhile), of steady updates (100 changed
// properties a frame for 150 frames) and of moving actors (100 of the actors change all their
// numbers every frame for 150 frames), under 0%, 1% and 5% of datagrams lost at random, each until
// the client holds the server's latest state. Property updates sent unreliable with the
// latest values resent for what a lost packet carried, against every update sent reliable (what
// the driver does with bUnreliablePropertyUpdates off): the two run in turn, in alternating order,
// on the same losses. Counters: bytes and resends of each (resends: reliable parts sent again, and
// for the unreliable path the properties sent again as well), frames until the client had it all,
// and the ratio of bytes (unreliable / reliable).
//
// The reference, run in the same iterations: the same numbers, changes and losses carried over ENet by hand, as a
// user of the library would, between two ENet hosts on the loopback address. Reliable: each frame's
// changed numbers (actor and number index, value) go in reliable packets. Unreliable: they go in
// unreliable packets the client acknowledges by sequence; a packet found lost (a later one acknowledged
// first, or none for 30 frames) has its numbers sent again with their latest values. Received datagrams
// are dropped at random at both hosts. Frames are a millisecond apart, so ENet's resend timers run.
// Counters "enet_*" as above, bytes as ENet counts them sent by the server host (resends: the packets
// ENet sent again for the reliable way, the numbers sent again for the unreliable way), and the
// driver's bytes over ENet's for each way.
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Net/NetPacketConnection.h"
#include "NetBenchActor.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int32 NumActors = 1000;
constexpr int32 PropertiesPerActor = ANetBenchActor::NumProperties;

struct FLossFigures
{
    double Bytes = 0;
    double Resends = 0;
    double Frames = 0;
    bool bOk = true;
};

enum class EScenario
{
    // A client joins a world of actors that keep changing.
    JoinBurst,
    // A joined client, then changes every frame.
    SteadyUpdates,
    // A joined client, then a tenth of the actors change everything every frame.
    Moving,
};

// One run: a fresh session, the scenario under the loss, until the client has the latest state.
FLossFigures RunOnce(EScenario Scenario, bool bUnreliable, double Loss, uint64 Seed)
{
    FLossFigures Figures;
    FNetTestSession::FParams Params;
    Params.NumClients = Scenario == EScenario::JoinBurst ? 0 : 1;
    FNetTestSession Session(Params);
    UNetDriver* Driver = Session.ServerDriver();
    Driver->bUnreliablePropertyUpdates = bUnreliable;
    std::vector<ANetBenchActor*> Actors;
    for (int32 Index = 0; Index < NumActors; ++Index) Actors.push_back(Session.Server()->SpawnActor<ANetBenchActor>());
    std::mt19937 Random(static_cast<uint32>(Seed));
    std::uniform_int_distribution<int32> Pick(0, NumActors * PropertiesPerActor - 1);
    auto Change = [&](int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            const int32 Property = Pick(Random);
            Actors[static_cast<size_t>(Property / PropertiesPerActor)]->Bump(Property % PropertiesPerActor);
        }
    };
    auto Converged = [&]
    {
        for (ANetBenchActor* Actor : Actors)
        {
            const ANetBenchActor* Copy = Session.FindClientCopy(0, Actor);
            if (!Copy || !Copy->SameAs(*Actor)) return false;
        }
        return true;
    };

    if (Scenario != EScenario::JoinBurst)
    {
        // Everything arrives first, without loss; then only the steady part counts.
        if (!Session.IsReady() || !Session.TickUntil(Converged, 3000))
        {
            Figures.bOk = false;
            return Figures;
        }
        Session.Tick(10);
    }
    Session.Network().SetFilter(Loss > 0.0 ? FLoopbackNetwork::DropRandomly(Loss, Seed) : nullptr);
    if (Scenario == EScenario::JoinBurst && Session.AddClient(TEXT("?Name=Late"), /*bWaitForJoin*/ false) == INDEX_NONE)
    {
        Figures.bOk = false;
        return Figures;
    }
    const int64 ResentBefore = Driver->PropertiesResent;
    auto ServerLink = [&]() -> const FNetPacketConnection*
    {
        return Driver->ClientConnections.Num() > 0 ? Driver->ClientConnections[0]->GetPacketConnection() : nullptr;
    };
    const FNetConnectionStats Before = ServerLink() ? ServerLink()->GetStats() : FNetConnectionStats();
    int32 Frames = 0;
    const int32 ChangeFrames = Scenario == EScenario::JoinBurst ? 0 : 150;
    const int32 PerFrame = Scenario == EScenario::SteadyUpdates ? 100 : NumActors * PropertiesPerActor / 100;
    for (; Frames < ChangeFrames; ++Frames)
    {
        if (Scenario == EScenario::Moving)
        {
            for (int32 Index = 0; Index < NumActors / 10; ++Index)
            {
                for (int32 Property = 0; Property < PropertiesPerActor; ++Property) Actors[static_cast<size_t>(Index)]->Bump(Property);
            }
        }
        else
        {
            Change(PerFrame);
        }
        Session.Tick(1);
    }
    // The burst keeps changing until the client has every actor; then both wait for the latest.
    while (Frames < 5000 && Scenario == EScenario::JoinBurst && (Session.NumClients() == 0 || !Session.FindClientCopy(0, Actors.back())))
    {
        Change(PerFrame);
        Session.Tick(1);
        ++Frames;
    }
    Figures.bOk = Session.TickUntil(
        [&]
        {
            ++Frames;
            return Converged();
        },
        5000);
    if (!ServerLink())
    {
        Figures.bOk = false;
        return Figures;
    }
    const FNetConnectionStats& After = ServerLink()->GetStats();
    Figures.Bytes = static_cast<double>(After.BytesSent - Before.BytesSent);
    Figures.Resends = static_cast<double>(After.ReliableResends - Before.ReliableResends + Driver->PropertiesResent - ResentBefore);
    Figures.Frames = Frames;
    return Figures;
}

// The reference's two ENet hosts on the loopback address, each dropping received datagrams at random.
class FENetPair
{
public:
    FENetPair(double InLoss, uint64 Seed) : Loss(InLoss), Random(static_cast<uint32>(Seed))
    {
        bStarted = enet_initialize() == 0;
        if (!bStarted) return;
        ENetAddress Address{};
        enet_address_set_host_ip(&Address, "127.0.0.1");
        for (uint16 Port = 7950; Port < 8050 && !Server; ++Port)
        {
            Address.port = Port;
            Server = enet_host_create(&Address, 1, 2, 0, 0);
        }
        Client = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!Server || !Client) return;
        Server->intercept = &FENetPair::Intercept;
        Client->intercept = &FENetPair::Intercept;
        Current = this;
        ServerSide = nullptr;
        ClientSide = enet_host_connect(Client, &Address, 2, 0);
        auto Ignore = [](const uint8*, size_t) {};
        for (int32 Turn = 0; Turn < 2000 && !(ServerSide && bConnected); ++Turn)
        {
            Service(&Ignore, &Ignore);
            if (!(ServerSide && bConnected)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~FENetPair()
    {
        if (Client) enet_host_destroy(Client);
        if (Server) enet_host_destroy(Server);
        if (bStarted) enet_deinitialize();
        Current = nullptr;
    }
    FENetPair(const FENetPair&) = delete;
    FENetPair& operator=(const FENetPair&) = delete;

    bool IsReady() const { return ServerSide && bConnected; }
    void StartLosing() { bLosing = Loss > 0.0; }
    ENetHost* Server = nullptr;
    ENetHost* Client = nullptr;
    ENetPeer* ServerSide = nullptr;
    ENetPeer* ClientSide = nullptr;

    // Runs both hosts until nothing is waiting; hands received packets to the callbacks.
    template <typename OnServerT, typename OnClientT>
    void Service(OnServerT* OnServer, OnClientT* OnClient)
    {
        for (int32 Round = 0; Round < 4; ++Round)
        {
            ServiceHost(Server, OnServer);
            ServiceHost(Client, OnClient);
        }
    }

private:
    template <typename OnPacketT>
    void ServiceHost(ENetHost* Host, OnPacketT* OnPacket)
    {
        ENetEvent Event;
        while (enet_host_service(Host, &Event, 0) > 0)
        {
            if (Event.type == ENET_EVENT_TYPE_CONNECT)
            {
                if (Host == Server) ServerSide = Event.peer;
                else bConnected = true;
            }
            else if (Event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                (*OnPacket)(Event.packet->data, Event.packet->dataLength);
                enet_packet_destroy(Event.packet);
            }
        }
    }

    static int ENET_CALLBACK Intercept(ENetHost*, ENetEvent*)
    {
        FENetPair* Self = Current;
        if (!Self || !Self->bLosing) return 0;
        return std::uniform_real_distribution<double>(0.0, 1.0)(Self->Random) < Self->Loss ? 1 : 0;
    }

    static inline FENetPair* Current = nullptr;
    double Loss = 0.0;
    bool bStarted = false;
    bool bLosing = false;
    bool bConnected = false;
    std::mt19937_64 Random;
};

// One number of the state on the wire: which (actor * numbers per actor + number) and its bits.
struct FWireNumber
{
    uint16 Which;
    uint32 Bits;
};
constexpr size_t WireNumberBytes = 6;
constexpr size_t NumbersPerPacket = 200;
constexpr int32 LostAfterFrames = 30;

uint32 BitsOf(float Value)
{
    uint32 Bits;
    std::memcpy(&Bits, &Value, sizeof(Bits));
    return Bits;
}

// The bench actor's numbers in a plain array: the first five count up by one, the rest by a half.
struct FPlainState
{
    std::vector<uint32> Bits = std::vector<uint32>(static_cast<size_t>(NumActors * PropertiesPerActor), 0);
    void Bump(int32 Which)
    {
        uint32& B = Bits[static_cast<size_t>(Which)];
        if (Which % PropertiesPerActor < 5) ++B;
        else
        {
            float Value;
            std::memcpy(&Value, &B, sizeof(Value));
            B = BitsOf(Value + 0.5f);
        }
    }
};

FLossFigures RunENetOnce(EScenario Scenario, bool bUnreliable, double Loss, uint64 Seed)
{
    FLossFigures Figures;
    FENetPair Pair(Loss, Seed);
    if (!Pair.IsReady())
    {
        Figures.bOk = false;
        return Figures;
    }
    FPlainState ServerState;
    FPlainState ClientState;
    std::vector<uint8> Dirty(ServerState.Bits.size(), 0);
    std::vector<uint32> DirtyList;
    std::vector<uint8> Seen(static_cast<size_t>(NumActors), 0);
    auto MarkDirty = [&](int32 Which)
    {
        if (!Dirty[static_cast<size_t>(Which)]) DirtyList.push_back(static_cast<uint32>(Which));
        Dirty[static_cast<size_t>(Which)] = 1;
    };
    if (Scenario == EScenario::JoinBurst)
        for (int32 Which = 0; Which < NumActors * PropertiesPerActor; ++Which) MarkDirty(Which);
    else std::fill(Seen.begin(), Seen.end(), 1);

    // Unreliable: what each packet in flight carried, by sequence.
    struct FInFlight
    {
        uint32 Sequence;
        int32 Frame;
        std::vector<uint16> Which;
    };
    std::deque<FInFlight> InFlight;
    uint32 NextSequence = 1;
    double Resent = 0;
    auto OnServer = [&](const uint8* Data, size_t Length)
    {
        if (Length != sizeof(uint32)) return;
        uint32 Acked;
        std::memcpy(&Acked, Data, sizeof(Acked));
        while (!InFlight.empty() && InFlight.front().Sequence <= Acked)
        {
            if (InFlight.front().Sequence < Acked)
            {
                for (const uint16 Which : InFlight.front().Which) MarkDirty(Which);
                Resent += static_cast<double>(InFlight.front().Which.size());
            }
            InFlight.pop_front();
        }
    };
    auto OnClient = [&](const uint8* Data, size_t Length)
    {
        size_t At = bUnreliable ? sizeof(uint32) : 0;
        for (; At + WireNumberBytes <= Length; At += WireNumberBytes)
        {
            uint16 Which;
            uint32 Bits;
            std::memcpy(&Which, Data + At, sizeof(Which));
            std::memcpy(&Bits, Data + At + sizeof(Which), sizeof(Bits));
            if (Which >= ClientState.Bits.size()) continue;
            ClientState.Bits[Which] = Bits;
            Seen[Which / PropertiesPerActor] = 1;
        }
        if (bUnreliable && Length >= sizeof(uint32))
        {
            ENetPacket* Ack = enet_packet_create(Data, sizeof(uint32), 0);
            enet_peer_send(Pair.ClientSide, 1, Ack);
        }
    };
    int32 Frame = 0;
    auto SendDirty = [&]
    {
        for (FInFlight& Old : InFlight)
        {
            if (Frame - Old.Frame < LostAfterFrames) break;
            for (const uint16 Which : Old.Which) MarkDirty(Which);
            Resent += static_cast<double>(Old.Which.size());
            Old.Which.clear();
        }
        while (!InFlight.empty() && InFlight.front().Which.empty()) InFlight.pop_front();
        for (size_t First = 0; First < DirtyList.size(); First += NumbersPerPacket)
        {
            const size_t Count = std::min(NumbersPerPacket, DirtyList.size() - First);
            std::vector<uint8> Bytes((bUnreliable ? sizeof(uint32) : 0) + Count * WireNumberBytes);
            size_t At = 0;
            FInFlight Sent{NextSequence, Frame, {}};
            if (bUnreliable)
            {
                std::memcpy(Bytes.data(), &NextSequence, sizeof(uint32));
                At = sizeof(uint32);
                ++NextSequence;
            }
            for (size_t K = First; K < First + Count; ++K, At += WireNumberBytes)
            {
                const uint16 Which = static_cast<uint16>(DirtyList[K]);
                const uint32 Bits = ServerState.Bits[Which];
                std::memcpy(Bytes.data() + At, &Which, sizeof(Which));
                std::memcpy(Bytes.data() + At + sizeof(Which), &Bits, sizeof(Bits));
                Dirty[Which] = 0;
                if (bUnreliable) Sent.Which.push_back(Which);
            }
            enet_peer_send(Pair.ServerSide, 0, enet_packet_create(Bytes.data(), Bytes.size(), bUnreliable ? 0 : ENET_PACKET_FLAG_RELIABLE));
            if (bUnreliable) InFlight.push_back(std::move(Sent));
        }
        DirtyList.clear();
    };
    auto Tick = [&]
    {
        SendDirty();
        Pair.Service(&OnServer, &OnClient);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Pair.Service(&OnServer, &OnClient);
        ++Frame;
    };
    std::mt19937 Random(static_cast<uint32>(Seed));
    std::uniform_int_distribution<int32> Pick(0, NumActors * PropertiesPerActor - 1);
    auto Change = [&](int32 Count)
    {
        for (int32 Index = 0; Index < Count; ++Index)
        {
            const int32 Which = Pick(Random);
            ServerState.Bump(Which);
            MarkDirty(Which);
        }
    };
    if (Scenario != EScenario::JoinBurst) ClientState = ServerState;
    Pair.StartLosing();
    const uint64 BytesBefore = Pair.Server->totalSentData;
    const uint32 LostBefore = Pair.ServerSide->packetsLost;
    int32 Frames = 0;
    const int32 ChangeFrames = Scenario == EScenario::JoinBurst ? 0 : 150;
    const int32 PerFrame = Scenario == EScenario::SteadyUpdates ? 100 : NumActors * PropertiesPerActor / 100;
    for (; Frames < ChangeFrames; ++Frames)
    {
        if (Scenario == EScenario::Moving)
        {
            for (int32 Which = 0; Which < NumActors / 10 * PropertiesPerActor; ++Which)
            {
                ServerState.Bump(Which);
                MarkDirty(Which);
            }
        }
        else
        {
            Change(PerFrame);
        }
        Tick();
    }
    while (Frames < 5000 && Scenario == EScenario::JoinBurst && !Seen.back())
    {
        Change(PerFrame);
        Tick();
        ++Frames;
    }
    for (; Frames < 5000 && ClientState.Bits != ServerState.Bits; ++Frames) Tick();
    Figures.bOk = ClientState.Bits == ServerState.Bits;
    Figures.Bytes = static_cast<double>(Pair.Server->totalSentData - BytesBefore);
    Figures.Resends = static_cast<double>(Pair.ServerSide->packetsLost - LostBefore) + Resent;
    Figures.Frames = Frames;
    return Figures;
}

// The running sums of one way's runs.
struct FLossSums
{
    FLossFigures Sum;
    void Add(const FLossFigures& F)
    {
        Sum.Bytes += F.Bytes;
        Sum.Resends += F.Resends;
        Sum.Frames += F.Frames;
    }
};

// Args: scenario (0: join burst, 1: steady updates, 2: moving actors), loss in tenths of a percent.
// Each iteration runs the driver both ways and ENet by hand both ways on the same losses, in an order
// that turns by one each iteration. "ratio" is the driver's bytes unreliable / reliable; "unrel_vs_enet"
// and "rel_vs_enet" are the driver's bytes over ENet's for the same way.
void BM_NetLoss(benchmark::State& State)
{
    const EScenario Scenario = static_cast<EScenario>(State.range(0));
    const double Loss = static_cast<double>(State.range(1)) / 1000.0;
    FLossSums Sums[4];
    auto RunWay = [&](int32 Way, uint64 Seed)
    {
        const bool bUnreliable = Way % 2 == 0;
        return Way < 2 ? RunOnce(Scenario, bUnreliable, Loss, Seed) : RunENetOnce(Scenario, bUnreliable, Loss, Seed);
    };
    int64 Runs = 0;
    for (auto _ : State)
    {
        const auto Begin = std::chrono::steady_clock::now();
        const uint64 Seed = 100 + static_cast<uint64>(Runs);
        FLossFigures Figures[4];
        for (int32 Turn = 0; Turn < 4; ++Turn)
        {
            const int32 Way = static_cast<int32>((Turn + Runs) % 4);
            Figures[Way] = RunWay(Way, Seed);
            if (!Figures[Way].bOk)
            {
                State.SkipWithError(Way < 2 ? "the client did not end with the server's state" : "ENet's client did not end with the state");
                return;
            }
        }
        for (int32 Way = 0; Way < 4; ++Way) Sums[Way].Add(Figures[Way]);
        ++Runs;
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count());
    }
    const double N = static_cast<double>(Runs);
    const FLossFigures& Unreliable = Sums[0].Sum;
    const FLossFigures& Reliable = Sums[1].Sum;
    const FLossFigures& ENetUnreliable = Sums[2].Sum;
    const FLossFigures& ENetReliable = Sums[3].Sum;
    State.counters["unrel_KB"] = benchmark::Counter(Unreliable.Bytes / N / 1024.0);
    State.counters["rel_KB"] = benchmark::Counter(Reliable.Bytes / N / 1024.0);
    State.counters["ratio"] = benchmark::Counter(Reliable.Bytes > 0 ? Unreliable.Bytes / Reliable.Bytes : 0.0);
    State.counters["unrel_resends"] = benchmark::Counter(Unreliable.Resends / N);
    State.counters["rel_resends"] = benchmark::Counter(Reliable.Resends / N);
    State.counters["unrel_frames"] = benchmark::Counter(Unreliable.Frames / N);
    State.counters["rel_frames"] = benchmark::Counter(Reliable.Frames / N);
    State.counters["enet_unrel_KB"] = benchmark::Counter(ENetUnreliable.Bytes / N / 1024.0);
    State.counters["enet_rel_KB"] = benchmark::Counter(ENetReliable.Bytes / N / 1024.0);
    State.counters["enet_unrel_resends"] = benchmark::Counter(ENetUnreliable.Resends / N);
    State.counters["enet_rel_resends"] = benchmark::Counter(ENetReliable.Resends / N);
    State.counters["enet_unrel_frames"] = benchmark::Counter(ENetUnreliable.Frames / N);
    State.counters["enet_rel_frames"] = benchmark::Counter(ENetReliable.Frames / N);
    State.counters["unrel_vs_enet"] = benchmark::Counter(ENetUnreliable.Bytes > 0 ? Unreliable.Bytes / ENetUnreliable.Bytes : 0.0);
    State.counters["rel_vs_enet"] = benchmark::Counter(ENetReliable.Bytes > 0 ? Reliable.Bytes / ENetReliable.Bytes : 0.0);
}
}

BENCHMARK(BM_NetLoss)
    ->ArgsProduct({{0, 1, 2}, {0, 10, 50}})
    ->ArgNames({"scenario", "loss_permille"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

BENCHMARK_MAIN();
