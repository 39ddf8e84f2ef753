// A host's frame rate with 15 players joined over UDP, each its own process on this machine, against
// the same host with nobody joined: the host ticks as the program's networked runs do (a frame, then
// sleep what is left of its 10 ms) for two seconds of real time. The players speak the wire protocol
// themselves (handshake, hello, join, then acknowledging and keeping the link alive every 10 ms), from
// two loopback addresses. Counters: frames a second with and without players, the ratio (with /
// without; 1.0 means the players cost the host no frames), and the longest frame of each.
//
// BM_HostFrameRateUnderLinkFloods: the same 15 players, against the same host with links it did not
// ask for besides: from six more addresses, four floods of 16 links that never say the handshake's
// hello and two of 16 that say the game's hello and never join, each reopened as soon as the host
// drops or refuses it (in processes of their own too). Counters: the host's frames a second with
// the floods and without, their ratio, the longest frames, and how many of the 15 joined with the
// floods present (the run fails unless all did).
//
// The reference, in the same run: a plain ENet host (Debian's libenet, the library under the
// engine's transport) serving 15 ENet peers, each its own process, the same bytes: each frame it
// sends every peer as many unsequenced packets (paced, a fraction a frame) of the same size as the
// engine's host sent a player a frame on average in the run just before, and each peer sends back
// what a player sent; the same 10 ms frames for two seconds. BM_HostFrameRateWithPlayers prints
// its frames a second, longest frame and processor time a frame beside the engine host's
// (cpu_us_*: the host process's, every thread), cpu_vs_enet (the engine host's processor time a
// frame with its players / the ENet host's), and the bytes and packets a player got a frame.
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Net/ENetTransport.h"
#include "Net/NetPacketConnection.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int32 NumPlayers = 15;
constexpr double RunSeconds = 2.0;
constexpr double FramePeriod = 0.01;

// One player's process: joins the host at Port from Address and stays for Seconds.
[[noreturn]] void RunPlayer(uint16 Port, const char* Address, double Seconds)
{
    {
        FENetTransport Transport;
        if (!Transport.BindLocalAddress(FString(Address))) _exit(2);
        const FNetPeerId Peer = Transport.Connect(TEXT("127.0.0.1"), Port);
        if (Peer == InvalidNetPeerId) _exit(2);
        FNetPacketConnection Connection(Transport, Peer, ENetConnectionRole::Client);
        bool bHelloSent = false;
        bool bJoinSent = false;
        const double Start = FPlatformTime::Seconds();
        while (FPlatformTime::Seconds() - Start < Seconds)
        {
            FNetTransportEvent Event;
            while (Transport.Poll(Event))
            {
                if (Event.Type == ENetTransportEventType::Datagram) Connection.ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            }
            FNetBunch Bunch;
            while (Connection.PopReceivedBunch(Bunch))
            {
                FBitReader Reader = Bunch.MakeReader();
                uint8 Type = 0;
                Reader << Type;
                // The control messages: hello, welcome, join, failure. The answer to a welcome is the join.
                if (Bunch.ChannelIndex == 0 && Type == 1 && !bJoinSent)
                {
                    FBitWriter Join;
                    uint8 JoinType = 2;
                    Join << JoinType;
                    Connection.SendBunch(0, Join, true);
                    bJoinSent = true;
                }
            }
            if (Connection.IsConnected() && !bHelloSent)
            {
                FBitWriter Hello;
                uint8 HelloType = 0;
                FString Map = TEXT("NetTestMap");
                FString Options;
                Hello << HelloType << Map << Options;
                Connection.SendBunch(0, Hello, true);
                bHelloSent = true;
            }
            Connection.Tick(static_cast<float>(FramePeriod));
            Transport.Flush();
            FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
        }
    }
    _exit(0);
}

// One flood's process: keeps Links links open to the host at Port from Address for Seconds, each
// reopened when it ends; speaking links finish the handshake and say the game's hello, silent ones
// never answer at all.
[[noreturn]] void RunFlood(uint16 Port, const char* Address, int32 Links, bool bSpeak, double Seconds)
{
    {
        FENetTransport Transport(Links + 8);
        if (!Transport.BindLocalAddress(FString(Address))) _exit(2);
        struct FLink
        {
            std::unique_ptr<FNetPacketConnection> Connection;
            bool bHelloSent = false;
        };
        std::map<FNetPeerId, FLink> Open;
        const double Start = FPlatformTime::Seconds();
        while (FPlatformTime::Seconds() - Start < Seconds)
        {
            while (static_cast<int32>(Open.size()) < Links)
            {
                const FNetPeerId Peer = Transport.Connect(TEXT("127.0.0.1"), Port);
                if (Peer == InvalidNetPeerId) break;
                FLink& Link = Open[Peer];
                if (bSpeak) Link.Connection = std::make_unique<FNetPacketConnection>(Transport, Peer, ENetConnectionRole::Client);
            }
            FNetTransportEvent Event;
            while (Transport.Poll(Event))
            {
                const auto It = Open.find(Event.PeerId);
                if (It == Open.end()) continue;
                if (Event.Type == ENetTransportEventType::Datagram && It->second.Connection)
                {
                    It->second.Connection->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
                }
                if (Event.Type == ENetTransportEventType::Disconnected) Open.erase(It);
            }
            for (auto It = Open.begin(); It != Open.end();)
            {
                FNetPacketConnection* Connection = It->second.Connection.get();
                if (!Connection)
                {
                    ++It;
                    continue;
                }
                FNetBunch Bunch;
                while (Connection->PopReceivedBunch(Bunch)) {}
                if (Connection->IsConnected() && !It->second.bHelloSent)
                {
                    FBitWriter Hello;
                    uint8 HelloType = 0;
                    FString Map = TEXT("NetTestMap");
                    FString Options;
                    Hello << HelloType << Map << Options;
                    Connection->SendBunch(0, Hello, true);
                    It->second.bHelloSent = true;
                }
                Connection->Tick(static_cast<float>(FramePeriod));
                if (Connection->IsClosed())
                {
                    Transport.Disconnect(It->first);
                    It = Open.erase(It);
                    continue;
                }
                ++It;
            }
            Transport.Flush();
            FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
        }
    }
    _exit(0);
}

struct FHostRun
{
    double FramesPerSecond = 0.0;
    double LongestSeconds = 0.0;
    // The host process's processor time a frame (every thread of it; its players are processes of
    // their own). Wall time would count the engine transport's wait for datagrams as work.
    double CpuSeconds = 0.0;
    int32 Joined = 0;
    // The host's traffic during the measured frames, a player and frame: bytes and packets sent
    // and received.
    double SentBytes = 0.0;
    double SentPackets = 0.0;
    double ReceivedBytes = 0.0;
    double ReceivedPackets = 0.0;
};

// Packets a frame (a fraction: a packet every few frames) of a size. Paced: each frame owes
// PacketsPerFrame more and sends the whole packets owed.
struct FFlow
{
    double PacketsPerFrame = 0.0;
    int32 BytesPerPacket = 1;
    double Owed = 0.0;

    static FFlow Of(double Bytes, double Packets)
    {
        FFlow Flow;
        Flow.PacketsPerFrame = Packets;
        Flow.BytesPerPacket = Packets > 0.0 ? std::max(1, static_cast<int32>(Bytes / Packets + 0.5)) : 1;
        return Flow;
    }
    int32 PacketsThisFrame()
    {
        Owed += PacketsPerFrame;
        const int32 Whole = static_cast<int32>(Owed);
        Owed -= Whole;
        return Whole;
    }
};

double ProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// Runs Frame every FramePeriod for RunSeconds and fills in the run's frame rate, its longest frame and
// the processor time a frame took; returns the frames run.
template <typename FFrame>
int32 RunPacedFrames(FHostRun& Run, FFrame&& Frame)
{
    int32 Frames = 0;
    const double CpuStart = ProcessCpuSeconds();
    const double Start = FPlatformTime::Seconds();
    double FrameStart = Start;
    while (FrameStart - Start < RunSeconds)
    {
        Frame();
        const double FrameEnd = FPlatformTime::Seconds();
        Run.LongestSeconds = std::max(Run.LongestSeconds, FrameEnd - FrameStart);
        ++Frames;
        const double Left = FrameStart + FramePeriod - FrameEnd;
        if (Left > 0.0) FPlatformProcess::Sleep(static_cast<float>(Left));
        FrameStart = FPlatformTime::Seconds();
    }
    Run.FramesPerSecond = Frames / (FPlatformTime::Seconds() - Start);
    Run.CpuSeconds = Frames > 0 ? (ProcessCpuSeconds() - CpuStart) / Frames : 0.0;
    return Frames;
}

// The traffic the reference carries per peer: the host's to it and its to the host.
struct FTraffic
{
    FFlow ToPeer;
    FFlow FromPeer;
};

// One ENet peer's process: connects to the host at Port from Address and, every frame for
// Seconds, sends its flow and takes what arrives.
[[noreturn]] void RunENetPeer(uint16 Port, const char* Address, FFlow Flow, double Seconds)
{
    int Code = 2;
    if (enet_initialize() == 0)
    {
        ENetAddress Local{};
        enet_address_set_host_ip(&Local, Address);
        Local.port = 0;
        ENetHost* Client = enet_host_create(&Local, 1, 2, 0, 0);
        ENetAddress Server{};
        enet_address_set_host_ip(&Server, "127.0.0.1");
        Server.port = Port;
        ENetPeer* Peer = Client ? enet_host_connect(Client, &Server, 2, 0) : nullptr;
        if (Peer)
        {
            std::vector<uint8> Bytes(static_cast<size_t>(Flow.BytesPerPacket), 0x5A);
            bool bConnected = false;
            const double Start = FPlatformTime::Seconds();
            while (FPlatformTime::Seconds() - Start < Seconds)
            {
                ENetEvent Event;
                while (enet_host_service(Client, &Event, 0) > 0)
                {
                    if (Event.type == ENET_EVENT_TYPE_CONNECT) bConnected = true;
                    if (Event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(Event.packet);
                }
                for (int32 Packet = bConnected ? Flow.PacketsThisFrame() : 0; Packet > 0; --Packet)
                {
                    enet_peer_send(Peer, 1, enet_packet_create(Bytes.data(), Bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED));
                }
                enet_host_flush(Client);
                FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
            }
            Code = 0;
        }
        if (Client) enet_host_destroy(Client);
        enet_deinitialize();
    }
    _exit(Code);
}

// The plain ENet host serving Players peers the traffic for RunSeconds, in the same frames as RunHost.
FHostRun RunENetHost(int32 Players, const FTraffic& Traffic)
{
    FHostRun Run;
    if (enet_initialize() != 0) return Run;
    ENetAddress Address{};
    enet_address_set_host_ip(&Address, "127.0.0.1");
    Address.port = 0;
    ENetHost* Host = enet_host_create(&Address, static_cast<size_t>(Players + 4), 2, 0, 0);
    ENetAddress Bound{};
    if (!Host || enet_socket_get_address(Host->socket, &Bound) != 0)
    {
        if (Host) enet_host_destroy(Host);
        enet_deinitialize();
        return Run;
    }
    std::vector<pid_t> Children;
    for (int32 Index = 0; Index < Players; ++Index)
    {
        const pid_t Child = fork();
        if (Child == 0) RunENetPeer(Bound.port, Index < 8 ? "127.0.0.2" : "127.0.0.3", Traffic.FromPeer, RunSeconds + 4.0);
        if (Child > 0) Children.push_back(Child);
    }
    std::vector<ENetPeer*> Peers;
    auto Service = [&] {
        ENetEvent Event;
        while (enet_host_service(Host, &Event, 0) > 0)
        {
            if (Event.type == ENET_EVENT_TYPE_CONNECT) Peers.push_back(Event.peer);
            if (Event.type == ENET_EVENT_TYPE_DISCONNECT) Peers.erase(std::remove(Peers.begin(), Peers.end(), Event.peer), Peers.end());
            if (Event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(Event.packet);
        }
    };
    for (int32 Frame = 0; Frame < 300 && static_cast<int32>(Peers.size()) < Players; ++Frame)
    {
        Service();
        enet_host_flush(Host);
        FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
    }
    Run.Joined = static_cast<int32>(Peers.size());
    std::vector<uint8> Payload(static_cast<size_t>(Traffic.ToPeer.BytesPerPacket), 0xA5);
    // Each peer's flow paced on its own, starting at different points of the pacing.
    std::vector<FFlow> Flows(Peers.size(), Traffic.ToPeer);
    for (size_t Index = 0; Index < Flows.size(); ++Index) Flows[Index].Owed = static_cast<double>(Index) / std::max<size_t>(Flows.size(), 1);
    RunPacedFrames(Run, [&] {
        Service();
        for (size_t Index = 0; Index < Peers.size() && Index < Flows.size(); ++Index)
        {
            for (int32 Packet = Flows[Index].PacketsThisFrame(); Packet > 0; --Packet)
            {
                enet_peer_send(Peers[Index], 1, enet_packet_create(Payload.data(), Payload.size(), ENET_PACKET_FLAG_UNSEQUENCED));
            }
        }
        enet_host_flush(Host);
    });
    for (const pid_t Child : Children)
    {
        kill(Child, SIGKILL);
        int Status = 0;
        waitpid(Child, &Status, 0);
    }
    enet_host_destroy(Host);
    enet_deinitialize();
    return Run;
}

// The traffic of the host's client connections so far, summed: bytes and packets sent, bytes received.
struct FTrafficSum
{
    int64 Sent = 0;
    int64 Packets = 0;
    int64 Received = 0;
    int64 ReceivedPackets = 0;
};
FTrafficSum SumTraffic(UNetDriver* Driver)
{
    FTrafficSum Sum;
    for (UNetConnection* Connection : Driver->ClientConnections)
    {
        const FNetPacketConnection* Packets = Connection ? Connection->GetPacketConnection() : nullptr;
        if (!Packets) continue;
        Sum.Sent += Packets->GetStats().BytesSent;
        Sum.Packets += Packets->GetStats().PacketsSent;
        Sum.Received += Packets->GetStats().BytesReceived;
        Sum.ReceivedPackets += Packets->GetStats().PacketsReceived;
    }
    return Sum;
}

// A host ticking for RunSeconds with Players joining it from their own processes, and the floods
// of links it did not ask for when bFloods.
FHostRun RunHost(int32 Players, bool bFloods = false)
{
    FHostRun Run;
    FNetTestSession Session({.NumClients = 0, .bUseENet = true});
    if (!Session.IsReady()) return Run;
    const uint16 Port = Session.GetPort();
    std::vector<pid_t> Children;
    if (bFloods)
    {
        // The floods first, so that the players arrive at a host already under them.
        static const char* const FloodAddresses[] = {"127.0.0.10", "127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15"};
        for (int32 Index = 0; Index < 6; ++Index)
        {
            const pid_t Child = fork();
            if (Child == 0) RunFlood(Port, FloodAddresses[Index], 16, /*bSpeak*/ Index >= 4, RunSeconds + 4.0);
            if (Child > 0) Children.push_back(Child);
        }
        for (int32 Frame = 0; Frame < 50; ++Frame)
        {
            Session.Tick(1);
            FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
        }
    }
    for (int32 Index = 0; Index < Players; ++Index)
    {
        const pid_t Child = fork();
        if (Child == 0) RunPlayer(Port, Index < 8 ? "127.0.0.2" : "127.0.0.3", RunSeconds + 1.0);
        if (Child > 0) Children.push_back(Child);
    }
    // Until every player has joined (a few frames), then the measured frames.
    auto CountJoined = [&Session] {
        int32 Joined = 0;
        for (UNetConnection* Connection : Session.ServerDriver()->ClientConnections)
        {
            Joined += Connection->GetLoginState() == ENetLoginState::Joined ? 1 : 0;
        }
        return Joined;
    };
    for (int32 Frame = 0; Frame < (bFloods ? 600 : 300) && CountJoined() < Players; ++Frame)
    {
        Session.Tick(1);
        FPlatformProcess::Sleep(static_cast<float>(FramePeriod));
    }
    Run.Joined = CountJoined();
    const FTrafficSum Before = SumTraffic(Session.ServerDriver());
    const int32 Frames = RunPacedFrames(Run, [&] { Session.Tick(1); });
    const FTrafficSum After = SumTraffic(Session.ServerDriver());
    if (Frames > 0 && Players > 0)
    {
        const double PeerFrames = static_cast<double>(Frames) * Players;
        Run.SentBytes = static_cast<double>(After.Sent - Before.Sent) / PeerFrames;
        Run.SentPackets = static_cast<double>(After.Packets - Before.Packets) / PeerFrames;
        Run.ReceivedBytes = static_cast<double>(After.Received - Before.Received) / PeerFrames;
        Run.ReceivedPackets = static_cast<double>(After.ReceivedPackets - Before.ReceivedPackets) / PeerFrames;
    }
    for (const pid_t Child : Children)
    {
        // The floods may outlast the measured frames (they started first and wait for nothing).
        if (bFloods) kill(Child, SIGKILL);
        int Status = 0;
        waitpid(Child, &Status, 0);
    }
    return Run;
}

void BM_HostFrameRateWithPlayers(benchmark::State& State)
{
    FHostRun With, Without, ENet;
    double SentBytes = 0.0;
    double SentPackets = 0.0;
    int32 Runs = 0;
    for (auto _ : State)
    {
        const double Begin = FPlatformTime::Seconds();
        // In turn, alternating which goes first.
        const bool bPlayersFirst = Runs % 2 == 0;
        const FHostRun A = RunHost(bPlayersFirst ? NumPlayers : 0);
        const FHostRun B = RunHost(bPlayersFirst ? 0 : NumPlayers);
        const FHostRun& Loaded = bPlayersFirst ? A : B;
        const FHostRun& Idle = bPlayersFirst ? B : A;
        if (Loaded.Joined != NumPlayers)
        {
            State.SkipWithError("not every player joined");
            return;
        }
        if (Loaded.SentBytes <= 0.0)
        {
            State.SkipWithError("the host sent its players nothing");
            return;
        }
        // The same peers served the same bytes by the plain ENet host.
        FTraffic Traffic;
        Traffic.ToPeer = FFlow::Of(Loaded.SentBytes, Loaded.SentPackets);
        Traffic.FromPeer = FFlow::Of(Loaded.ReceivedBytes, Loaded.ReceivedPackets);
        const FHostRun Plain = RunENetHost(NumPlayers, Traffic);
        if (Plain.Joined != NumPlayers)
        {
            State.SkipWithError("not every ENet peer connected");
            return;
        }
        With.FramesPerSecond += Loaded.FramesPerSecond;
        Without.FramesPerSecond += Idle.FramesPerSecond;
        ENet.FramesPerSecond += Plain.FramesPerSecond;
        With.LongestSeconds = std::max(With.LongestSeconds, Loaded.LongestSeconds);
        Without.LongestSeconds = std::max(Without.LongestSeconds, Idle.LongestSeconds);
        ENet.LongestSeconds = std::max(ENet.LongestSeconds, Plain.LongestSeconds);
        With.CpuSeconds += Loaded.CpuSeconds;
        Without.CpuSeconds += Idle.CpuSeconds;
        ENet.CpuSeconds += Plain.CpuSeconds;
        SentBytes += Loaded.SentBytes;
        SentPackets += Loaded.SentPackets;
        ++Runs;
        State.SetIterationTime(FPlatformTime::Seconds() - Begin);
    }
    const double N = static_cast<double>(Runs);
    State.counters["fps_with"] = benchmark::Counter(With.FramesPerSecond / N);
    State.counters["fps_without"] = benchmark::Counter(Without.FramesPerSecond / N);
    State.counters["ratio"] = benchmark::Counter(Without.FramesPerSecond > 0.0 ? With.FramesPerSecond / Without.FramesPerSecond : 0.0);
    State.counters["longest_ms_with"] = benchmark::Counter(With.LongestSeconds * 1000.0);
    State.counters["longest_ms_without"] = benchmark::Counter(Without.LongestSeconds * 1000.0);
    State.counters["fps_enet"] = benchmark::Counter(ENet.FramesPerSecond / N);
    State.counters["longest_ms_enet"] = benchmark::Counter(ENet.LongestSeconds * 1000.0);
    State.counters["cpu_us_with"] = benchmark::Counter(With.CpuSeconds / N * 1e6);
    State.counters["cpu_us_without"] = benchmark::Counter(Without.CpuSeconds / N * 1e6);
    State.counters["cpu_us_enet"] = benchmark::Counter(ENet.CpuSeconds / N * 1e6);
    State.counters["cpu_vs_enet"] = benchmark::Counter(ENet.CpuSeconds > 0.0 ? With.CpuSeconds / ENet.CpuSeconds : 0.0);
    State.counters["bytes_peer_frame"] = benchmark::Counter(SentBytes / N);
    State.counters["packets_peer_frame"] = benchmark::Counter(SentPackets / N);
}

void BM_HostFrameRateUnderLinkFloods(benchmark::State& State)
{
    FHostRun With, Without;
    int32 Runs = 0;
    int32 JoinedUnderFloods = NumPlayers;
    for (auto _ : State)
    {
        const double Begin = FPlatformTime::Seconds();
        const bool bFloodsFirst = Runs % 2 == 0;
        const FHostRun A = RunHost(NumPlayers, bFloodsFirst);
        const FHostRun B = RunHost(NumPlayers, !bFloodsFirst);
        const FHostRun& Flooded = bFloodsFirst ? A : B;
        const FHostRun& Plain = bFloodsFirst ? B : A;
        JoinedUnderFloods = std::min(JoinedUnderFloods, Flooded.Joined);
        if (Plain.Joined != NumPlayers || Flooded.Joined != NumPlayers)
        {
            State.counters["joined_under_floods"] = benchmark::Counter(Flooded.Joined);
            State.SkipWithError("not every player joined");
            return;
        }
        With.FramesPerSecond += Flooded.FramesPerSecond;
        Without.FramesPerSecond += Plain.FramesPerSecond;
        With.LongestSeconds = std::max(With.LongestSeconds, Flooded.LongestSeconds);
        Without.LongestSeconds = std::max(Without.LongestSeconds, Plain.LongestSeconds);
        ++Runs;
        State.SetIterationTime(FPlatformTime::Seconds() - Begin);
    }
    const double N = static_cast<double>(Runs);
    State.counters["fps_floods"] = benchmark::Counter(With.FramesPerSecond / N);
    State.counters["fps_no_floods"] = benchmark::Counter(Without.FramesPerSecond / N);
    State.counters["ratio"] = benchmark::Counter(Without.FramesPerSecond > 0.0 ? With.FramesPerSecond / Without.FramesPerSecond : 0.0);
    State.counters["longest_ms_floods"] = benchmark::Counter(With.LongestSeconds * 1000.0);
    State.counters["longest_ms_no_floods"] = benchmark::Counter(Without.LongestSeconds * 1000.0);
    State.counters["joined_under_floods"] = benchmark::Counter(JoinedUnderFloods);
}
}

BENCHMARK(BM_HostFrameRateWithPlayers)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_HostFrameRateUnderLinkFloods)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

BENCHMARK_MAIN();
