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

#include <algorithm>
#include <csignal>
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
    int32 Joined = 0;
};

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
    int32 Frames = 0;
    const double Start = FPlatformTime::Seconds();
    double FrameStart = Start;
    while (FrameStart - Start < RunSeconds)
    {
        Session.Tick(1);
        const double FrameEnd = FPlatformTime::Seconds();
        Run.LongestSeconds = std::max(Run.LongestSeconds, FrameEnd - FrameStart);
        ++Frames;
        const double Left = FrameStart + FramePeriod - FrameEnd;
        if (Left > 0.0) FPlatformProcess::Sleep(static_cast<float>(Left));
        FrameStart = FPlatformTime::Seconds();
    }
    Run.FramesPerSecond = Frames / (FPlatformTime::Seconds() - Start);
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
    FHostRun With, Without;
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
        With.FramesPerSecond += Loaded.FramesPerSecond;
        Without.FramesPerSecond += Idle.FramesPerSecond;
        With.LongestSeconds = std::max(With.LongestSeconds, Loaded.LongestSeconds);
        Without.LongestSeconds = std::max(Without.LongestSeconds, Idle.LongestSeconds);
        ++Runs;
        State.SetIterationTime(FPlatformTime::Seconds() - Begin);
    }
    const double N = static_cast<double>(Runs);
    State.counters["fps_with"] = benchmark::Counter(With.FramesPerSecond / N);
    State.counters["fps_without"] = benchmark::Counter(Without.FramesPerSecond / N);
    State.counters["ratio"] = benchmark::Counter(Without.FramesPerSecond > 0.0 ? With.FramesPerSecond / Without.FramesPerSecond : 0.0);
    State.counters["longest_ms_with"] = benchmark::Counter(With.LongestSeconds * 1000.0);
    State.counters["longest_ms_without"] = benchmark::Counter(Without.LongestSeconds * 1000.0);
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
