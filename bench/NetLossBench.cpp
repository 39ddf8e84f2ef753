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
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Net/NetPacketConnection.h"
#include "NetBenchActor.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// Args: scenario (0: join burst, 1: steady updates, 2: moving actors), loss in tenths of a percent.
void BM_NetLoss(benchmark::State& State)
{
    const EScenario Scenario = static_cast<EScenario>(State.range(0));
    const double Loss = static_cast<double>(State.range(1)) / 1000.0;
    FLossFigures Reliable, Unreliable;
    int64 Runs = 0;
    bool bUnreliableFirst = true;
    for (auto _ : State)
    {
        const auto Begin = std::chrono::steady_clock::now();
        const uint64 Seed = 100 + static_cast<uint64>(Runs);
        FLossFigures A, B;
        if (bUnreliableFirst)
        {
            A = RunOnce(Scenario, true, Loss, Seed);
            B = RunOnce(Scenario, false, Loss, Seed);
        }
        else
        {
            B = RunOnce(Scenario, false, Loss, Seed);
            A = RunOnce(Scenario, true, Loss, Seed);
        }
        bUnreliableFirst = !bUnreliableFirst;
        if (!A.bOk || !B.bOk)
        {
            State.SkipWithError("the client did not end with the server's state");
            return;
        }
        Unreliable.Bytes += A.Bytes;
        Unreliable.Resends += A.Resends;
        Unreliable.Frames += A.Frames;
        Reliable.Bytes += B.Bytes;
        Reliable.Resends += B.Resends;
        Reliable.Frames += B.Frames;
        ++Runs;
        State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count());
    }
    const double N = static_cast<double>(Runs);
    State.counters["unrel_KB"] = benchmark::Counter(Unreliable.Bytes / N / 1024.0);
    State.counters["rel_KB"] = benchmark::Counter(Reliable.Bytes / N / 1024.0);
    State.counters["ratio"] = benchmark::Counter(Reliable.Bytes > 0 ? Unreliable.Bytes / Reliable.Bytes : 0.0);
    State.counters["unrel_resends"] = benchmark::Counter(Unreliable.Resends / N);
    State.counters["rel_resends"] = benchmark::Counter(Reliable.Resends / N);
    State.counters["unrel_frames"] = benchmark::Counter(Unreliable.Frames / N);
    State.counters["rel_frames"] = benchmark::Counter(Reliable.Frames / N);
}
}

BENCHMARK(BM_NetLoss)
    ->ArgsProduct({{0, 1, 2}, {0, 10, 50}})
    ->ArgNames({"scenario", "loss_permille"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

BENCHMARK_MAIN();
