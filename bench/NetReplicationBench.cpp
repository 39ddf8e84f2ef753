// Server cost of replication: 1,000 actors with 10 replicated numbers each (5 int32, 5 float), one
// client over the loopback network, with 1% or 10% of the properties changed before each frame.
// Measured: the server world's frame (receive, tick, replicate and send); counters: the bytes of
// actor updates the server sent per frame and the properties changed per frame. The cost should
// follow the changed properties, not all of them.
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

class ANetBenchActor : public AActor
{
    DECLARE_CLASS(ANetBenchActor, AActor)

public:
    ANetBenchActor()
    {
        bReplicates = true;
        bAlwaysRelevant = true;
        NetUpdateFrequency = 1000.0f;
        PrimaryActorTick.bCanEverTick = false;
    }
    int32 I0 = 0, I1 = 0, I2 = 0, I3 = 0, I4 = 0;
    float F0 = 0, F1 = 0, F2 = 0, F3 = 0, F4 = 0;

    // Changes the property with this index (0 to 9).
    void Bump(int32 Index)
    {
        int32* Ints[] = {&I0, &I1, &I2, &I3, &I4};
        float* Floats[] = {&F0, &F1, &F2, &F3, &F4};
        if (Index < 5) ++*Ints[Index];
        else *Floats[Index - 5] += 0.5f;
    }
};
IMPLEMENT_CLASS(ANetBenchActor)
    .Property("I0", &ThisClass::I0).Replicated()
    .Property("I1", &ThisClass::I1).Replicated()
    .Property("I2", &ThisClass::I2).Replicated()
    .Property("I3", &ThisClass::I3).Replicated()
    .Property("I4", &ThisClass::I4).Replicated()
    .Property("F0", &ThisClass::F0).Replicated()
    .Property("F1", &ThisClass::F1).Replicated()
    .Property("F2", &ThisClass::F2).Replicated()
    .Property("F3", &ThisClass::F3).Replicated()
    .Property("F4", &ThisClass::F4).Replicated();

namespace
{
constexpr int32 NumActors = 1000;
constexpr int32 PropertiesPerActor = 10;

// Arg: changed properties per frame in tenths of a percent (0 = none, 10 = 1%, 100 = 10%).
void BM_ServerReplicationFrame(benchmark::State& State)
{
    const int32 TotalProperties = NumActors * PropertiesPerActor;
    const int32 Changed = TotalProperties * static_cast<int32>(State.range(0)) / 1000;
    FNetTestSession Session;
    if (!Session.IsReady())
    {
        State.SkipWithError("the session did not start");
        return;
    }
    std::vector<ANetBenchActor*> Actors;
    for (int32 Index = 0; Index < NumActors; ++Index)
    {
        Actors.push_back(Session.Server()->SpawnActor<ANetBenchActor>());
    }
    const bool bArrived = Session.TickUntil([&] { return Session.FindClientCopy(0, Actors.back()) != nullptr; }, 600);
    if (!bArrived)
    {
        State.SkipWithError("the actors did not reach the client");
        return;
    }
    Session.Tick(10);

    UWorld* Server = Session.Server();
    UWorld* Client = Session.Client(0);
    UNetDriver* Driver = Session.ServerDriver();
    std::mt19937 Random(7);
    std::uniform_int_distribution<int32> Pick(0, TotalProperties - 1);
    const float Delta = Session.GetDeltaSeconds();
    int64 Bits = 0;
    int64 Frames = 0;
    for (auto _ : State)
    {
        State.PauseTiming();
        for (int32 Change = 0; Change < Changed; ++Change)
        {
            const int32 Property = Pick(Random);
            Actors[Property / PropertiesPerActor]->Bump(Property % PropertiesPerActor);
        }
        State.ResumeTiming();
        Server->Tick(LEVELTICK_All, Delta);
        State.PauseTiming();
        Bits += Driver->LastFlushBits;
        ++Frames;
        // The client keeps up, so the server's reliable window never fills.
        Session.Network().Pump();
        Client->Tick(LEVELTICK_All, Delta);
        Session.Network().Pump();
        State.ResumeTiming();
    }
    State.counters["bytes_per_frame"] = benchmark::Counter(Frames ? static_cast<double>(Bits) / 8.0 / static_cast<double>(Frames) : 0.0);
    State.counters["changed_per_frame"] = benchmark::Counter(static_cast<double>(Changed));
}
}

BENCHMARK(BM_ServerReplicationFrame)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(100);

BENCHMARK_MAIN();
