// Server cost of replication: 250 to 10^4 actors with 10 replicated numbers each (5 int32, 5 float),
// 1, 4 or 8 clients over the loopback network, with no property, 100 properties or 1% of them
// changed before each frame. Measured: the server world's frame (receive, tick, replicate and
// send), against the same world with no client; counters: the bytes of actor updates sent per
// frame, the ratio, and the cost of an idle actor or of a changed property for each client.
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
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
constexpr int32 PropertiesPerActor = 10;

struct FBenchWorld
{
    std::unique_ptr<FNetTestSession> Session;
    std::vector<ANetBenchActor*> Actors;

    bool Start(int32 NumClients, int32 NumActors)
    {
        FNetTestSession::FParams Params;
        Params.NumClients = NumClients;
        Session = std::make_unique<FNetTestSession>(Params);
        if (!Session->IsReady()) return false;
        // No budget: the bench measures the cost of replication, not the pacing of sends.
        Session->ServerDriver()->MaxClientRate = 0.0f;
        for (int32 Index = 0; Index < NumActors; ++Index) Actors.push_back(Session->Server()->SpawnActor<ANetBenchActor>());
        for (int32 ClientIndex = 0; ClientIndex < NumClients; ++ClientIndex)
        {
            if (!Session->TickUntil([&] { return Session->FindClientCopy(ClientIndex, Actors.back()) != nullptr; }, 2000)) return false;
        }
        Session->Tick(10);
        return true;
    }

    // The server's frame alone, timed; the clients then keep up untimed.
    double ServerFrame()
    {
        const auto Begin = std::chrono::steady_clock::now();
        Session->Server()->Tick(LEVELTICK_All, Session->GetDeltaSeconds());
        const auto End = std::chrono::steady_clock::now();
        Session->Network().Pump();
        for (int32 ClientIndex = 0; ClientIndex < Session->NumClients(); ++ClientIndex)
        {
            Session->Client(ClientIndex)->Tick(LEVELTICK_All, Session->GetDeltaSeconds());
        }
        Session->Network().Pump();
        return std::chrono::duration<double>(End - Begin).count();
    }
};

// The same actors in a world of the same engine that is not online: the work without replication.
struct FReferenceWorld
{
    UWorld* World = nullptr;
    std::vector<ANetBenchActor*> Actors;

    void Start(int32 NumActors)
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("NetBenchReference")));
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        for (int32 Index = 0; Index < NumActors; ++Index) Actors.push_back(World->SpawnActor<ANetBenchActor>());
    }
    ~FReferenceWorld()
    {
        if (World) World->DestroyWorld(false);
    }
    double Frame(float Delta)
    {
        const auto Begin = std::chrono::steady_clock::now();
        World->Tick(LEVELTICK_All, Delta);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
    }
};

// Args: actors, clients, changed properties per frame (-1: 1% of all).
// The reference is the same actors and the same changes in a world that is not online, run
// frame by frame in turn with the replicated one; "ratio" is replicated / reference, and the
// per-actor and per-property figures are the difference, spread over actors x clients (idle) or
// changed properties x clients.
void BM_ServerReplicationFrame(benchmark::State& State)
{
    const int32 NumActors = static_cast<int32>(State.range(0));
    const int32 NumClients = static_cast<int32>(State.range(1));
    const int32 TotalProperties = NumActors * PropertiesPerActor;
    const int32 Changed = State.range(2) < 0 ? TotalProperties / 100 : static_cast<int32>(State.range(2));
    FBenchWorld Replicated;
    if (!Replicated.Start(NumClients, NumActors))
    {
        State.SkipWithError("the session did not start or the actors did not reach the clients");
        return;
    }
    FReferenceWorld Reference;
    Reference.Start(NumActors);
    const float Delta = Replicated.Session->GetDeltaSeconds();
    UNetDriver* Driver = Replicated.Session->ServerDriver();
    std::mt19937 Random(7);
    std::uniform_int_distribution<int32> Pick(0, TotalProperties - 1);
    int64 Bits = 0;
    int64 Frames = 0;
    double ReplicatedSeconds = 0.0;
    double ReferenceSeconds = 0.0;
    for (auto _ : State)
    {
        for (int32 Change = 0; Change < Changed; ++Change)
        {
            const int32 Property = Pick(Random);
            Replicated.Actors[Property / PropertiesPerActor]->Bump(Property % PropertiesPerActor);
            Reference.Actors[Property / PropertiesPerActor]->Bump(Property % PropertiesPerActor);
        }
        // Alternate which goes first, so neither always finds the caches warm.
        double Seconds = 0.0;
        if (Frames % 2 == 0)
        {
            Seconds = Replicated.ServerFrame();
            ReferenceSeconds += Reference.Frame(Delta);
        }
        else
        {
            ReferenceSeconds += Reference.Frame(Delta);
            Seconds = Replicated.ServerFrame();
        }
        ReplicatedSeconds += Seconds;
        State.SetIterationTime(Seconds);
        Bits += Driver->LastFlushBits;
        ++Frames;
    }
    const double PerFrame = ReplicatedSeconds / static_cast<double>(Frames);
    const double ReferencePerFrame = ReferenceSeconds / static_cast<double>(Frames);
    const double Extra = PerFrame - ReferencePerFrame;
    State.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(Bits) / 8.0 / static_cast<double>(Frames));
    State.counters["reference_ms"] = benchmark::Counter(ReferencePerFrame * 1e3);
    State.counters["ratio"] = benchmark::Counter(ReferencePerFrame > 0.0 ? PerFrame / ReferencePerFrame : 0.0);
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

BENCHMARK(BM_ServerReplicationFrame)
    ->ArgsProduct({{250, 1000, 4000, 10000}, {1, 4, 8}, {0, 100, -1}})
    ->ArgNames({"actors", "clients", "changed"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

BENCHMARK_MAIN();
