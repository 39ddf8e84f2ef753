// A script calling a native reflected function, against the same call from C++ (a virtual call, and
// the reflection's call by name), with the heap allocations per script call counted; and the
// per-frame refresh of persistent-reference observations against a hand-made map of weak pointers
// a user would write instead. Both sides of a pair run in alternating order; ratios are printed.

#include "BenchPair.h"

#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_ReferenceObservation.h"
#include "RZ_ReferenceSubsystem.h"
#include "ScriptHost.h"
#include "UObject/Object.h"
#include "UObject/ReflectedCall.h"

#include <angelscript.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{
// Shared by every thread, since the replaced operator new below is global. The count only grows,
// so a user takes the difference between two reads instead of resetting it.
std::atomic<uint64_t> GAllocations{0};
}

// Counts every allocation of the program, so a bench can tell how many a call makes.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t Size)
{
    // Relaxed order is enough because only the total matters; no other data is handed between
    // threads through this counter.
    GAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for running out of memory, so a zero-size
    // request asks for one byte.
    if (void* P = std::malloc(Size ? Size : 1)) return P;
    throw std::bad_alloc();
}
void operator delete(void* P) noexcept
{
    std::free(P);
}
void operator delete(void* P, std::size_t) noexcept
{
    std::free(P);
}

class UScriptCallBenchTarget : public UObject
{
    DECLARE_CLASS(UScriptCallBenchTarget, UObject)

public:
    int32 Total = 0;
    // Returns the running Total, not the sum of its arguments, so results depend on earlier calls:
    // from a Total of 0, Add(0, 1), Add(1, 1) and Add(2, 1) return 1, 3 and 6.
    virtual int32 Add(int32 A, int32 B) { return Total += A + B; }

    // Creates the object on the first call and roots it, because garbage collection does not see
    // the static pointer. Script and C++ callers all get this one instance and therefore share its
    // Total.
    static UScriptCallBenchTarget* Get()
    {
        static UScriptCallBenchTarget* Object = [] {
            UScriptCallBenchTarget* O = NewObject<UScriptCallBenchTarget>();
            O->AddToRoot();
            return O;
        }();
        return Object;
    }
};

// The script text in FScriptLoop and the by-name call from C++ rely on these registered names, so
// a rename here has to be made in those strings as well; the compiler will not notice a mismatch.
IMPLEMENT_CLASS(UScriptCallBenchTarget)
    .Function("Add", &ThisClass::Add, FUNC_BlueprintCallable, {"A", "B"})
    .Function("Get", &UScriptCallBenchTarget::Get, FUNC_BlueprintCallable);

namespace
{
constexpr int32 CallsPerRound = 1000000;
// The volatile applies to the pointer, not the object: each call reloads it, so the compiler
// cannot assume the target's type and bypass the virtual dispatch. It starts null, so a benchmark
// must set it before passing RunVirtualCalls.
UScriptCallBenchTarget* volatile GOpaqueTarget = nullptr;

// Holds the compiled script and one reusable context. The destructor body releases the context
// before the Host member is destroyed, so the engine that made it is still there.
struct FScriptLoop
{
    FScriptHost Host;
    AngelScript::asIScriptFunction* Function = nullptr;
    AngelScript::asIScriptContext* Context = nullptr;

    FScriptLoop()
    {
        Host.SetTimeLimitSeconds(60.0);
        // Empty keeps Loop's counter and addition but drops the native call, so the gap between
        // their times approximates the call's cost. Empty(3) returns 1 + 2 + 3 = 6.
        Host.LoadModuleSource(TEXT("Bench"), TEXT("Bench.as"), R"(
            int Loop(int N)
            {
                UScriptCallBenchTarget@ Target = ScriptCallBenchTarget::Get();
                int Sum = 0;
                for (int I = 0; I < N; ++I) Sum += Target.Add(I, 1);
                return Sum;
            }
            int Empty(int N)
            {
                int Sum = 0;
                for (int I = 0; I < N; ++I) Sum += I + 1;
                return Sum;
            }
        )");
        Context = Host.GetEngine()->CreateContext();
    }
    ~FScriptLoop() { Context->Release(); }

    // Runs one script function to its end on the shared context. Declaration is the full
    // signature, such as "int Loop(int)". The look-up and preparation happen once per run, so
    // inside a timed round their cost is spread over all N loop passes.
    int32 Run(const char* Declaration, int32 N)
    {
        AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule("Bench");
        Context->Prepare(Module->GetFunctionByDecl(Declaration));
        Context->SetArgDWord(0, static_cast<AngelScript::asDWORD>(N));
        Context->Execute();
        // The result has to be read before Unprepare, which gives up the finished call's state.
        const int32 Result = static_cast<int32>(Context->GetReturnDWord());
        Context->Unprepare();
        return Result;
    }
};

// The same calls as a C++ virtual call, through a pointer the optimiser cannot see through.
void RunVirtualCalls(TW::Bench::FStopwatch& Watch)
{
    Watch.Start();
    int32 Sum = 0;
    for (int32 I = 0; I < CallsPerRound; ++I) Sum += GOpaqueTarget->Add(I, 1);
    benchmark::DoNotOptimize(Sum);
    Watch.Stop();
}

// Built on first use. The benchmarks fetch it before their timed rounds, which keeps script
// compilation out of the measurements.
FScriptLoop& ScriptLoop()
{
    static FScriptLoop Loop;
    return Loop;
}

void BM_ScriptCallVsVirtualCall(benchmark::State& State)
{
    FScriptLoop& Loop = ScriptLoop();
    GOpaqueTarget = UScriptCallBenchTarget::Get();
    uint64_t Allocations = 0;
    TW::Bench::RunPaired(
        State, CallsPerRound,
        [&](TW::Bench::FStopwatch& Watch) {
            // Both counter reads sit outside the stopwatch, so they add nothing to the measured
            // time.
            const uint64_t Before = GAllocations.load();
            Watch.Start();
            benchmark::DoNotOptimize(Loop.Run("int Loop(int)", CallsPerRound));
            Watch.Stop();
            Allocations += GAllocations.load() - Before;
        },
        &RunVirtualCalls);
    // Counts one script round per iteration: 6 iterations of 1,000,000 calls divide by 6,000,000,
    // so a few allocations per round show up as almost zero.
    State.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(Allocations) / (static_cast<double>(State.iterations()) * CallsPerRound));
}
BENCHMARK(BM_ScriptCallVsVirtualCall)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// The same call through the reflection by name from C++, and the script's loop without the call.
void BM_ScriptCallVsReflectedCallFromCpp(benchmark::State& State)
{
    FScriptLoop& Loop = ScriptLoop();
    UScriptCallBenchTarget* Target = UScriptCallBenchTarget::Get();
    TW::Bench::RunPaired(
        State, CallsPerRound,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            benchmark::DoNotOptimize(Loop.Run("int Loop(int)", CallsPerRound));
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            int32 Sum = 0;
            // The function name is passed on every pass, so whatever resolving it costs is part of
            // the measured time.
            for (int32 I = 0; I < CallsPerRound; ++I) Sum += ProcessEventWithArgs<int32>(Target, TEXT("Add"), I, 1).GetValue();
            benchmark::DoNotOptimize(Sum);
            Watch.Stop();
        });
}
BENCHMARK(BM_ScriptCallVsReflectedCallFromCpp)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_ScriptLoopWithoutTheCall(benchmark::State& State)
{
    FScriptLoop& Loop = ScriptLoop();
    GOpaqueTarget = UScriptCallBenchTarget::Get();
    TW::Bench::RunPaired(
        State, CallsPerRound,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            benchmark::DoNotOptimize(Loop.Run("int Empty(int)", CallsPerRound));
            Watch.Stop();
        },
        &RunVirtualCalls);
}
BENCHMARK(BM_ScriptLoopWithoutTheCall)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Reference refresh: N observations of 100 published actors, refreshed once per frame.

void BM_ReferenceRefreshVsWeakMap(benchmark::State& State)
{
    const int32 NumObservations = static_cast<int32>(State.range(0));
    FEngineLoop Loop;
    Loop.Init({});
    UWorld* World = Loop.GetWorld();
    URZ_ReferenceSubsystem* Subsystem = World->GetSubsystem<URZ_ReferenceSubsystem>();
    AActor* Consumer = World->SpawnActor(AActor::StaticClass());
    constexpr int32 NumTargets = 100;
    std::vector<FGuid> Ids;
    std::unordered_map<FGuid, TWeakObjectPtr<UObject>> Plain;
    for (int32 I = 0; I < NumTargets; ++I)
    {
        AActor* Target = World->SpawnActor(AActor::StaticClass());
        // Only the last component varies, from 1 to 100, which keeps the identities distinct. The
        // same Id goes to the subsystem and to Plain, so both sides resolve the same actors.
        const FGuid Id(1, 2, 3, static_cast<uint32>(I + 1));
        Subsystem->Publish(Subsystem->BeginBinding(Target, FRZ_PersistentReference{Id}));
        Ids.push_back(Id);
        Plain.emplace(Id, Target);
    }
    std::vector<URZ_ReferenceObservation*> Observations;
    for (int32 I = 0; I < NumObservations; ++I)
    {
        // The modulo spreads observations evenly over the targets: with 1000 observations each
        // actor has 10, and observation 250 watches Ids[50].
        URZ_ReferenceObservation* Observation = Subsystem->Observe(Ids[static_cast<size_t>(I % NumTargets)], AActor::StaticClass(), nullptr, Consumer);
        // The std::vector is invisible to garbage collection, so rooting keeps these raw pointers
        // valid until the end.
        Observation->AddToRoot();
        Observations.push_back(Observation);
    }
    // Starting from Empty makes the first round write every slot; later rounds only compare while
    // the statuses stay the same.
    std::vector<ERZ_ReferenceStatus> Last(static_cast<size_t>(NumObservations), ERZ_ReferenceStatus::Empty);
    TW::Bench::RunPaired(
        State, NumObservations,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Subsystem->Tick(1.0f / 30.0f);
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            // What a user would write: look each identity up, check the type, note a change.
            for (int32 I = 0; I < NumObservations; ++I)
            {
                const auto It = Plain.find(Ids[static_cast<size_t>(I % NumTargets)]);
                // An unknown identity and a weak pointer whose object is gone both give null, and
                // so both end up Unavailable.
                const UObject* Object = It != Plain.end() ? It->second.Get() : nullptr;
                const ERZ_ReferenceStatus Status =
                    Object && Object->IsA(AActor::StaticClass()) ? ERZ_ReferenceStatus::Available : ERZ_ReferenceStatus::Unavailable;
                if (Status != Last[static_cast<size_t>(I)]) Last[static_cast<size_t>(I)] = Status;
            }
            benchmark::DoNotOptimize(Last.data());
            Watch.Stop();
        });
    State.counters["observations"] = static_cast<double>(Subsystem->GetNumObservations());
    // Roots are removed while the engine still runs, since Exit comes next and the observations
    // should not outlive it as rooted objects.
    for (URZ_ReferenceObservation* Observation : Observations) Observation->RemoveFromRoot();
    Loop.Exit();
}
BENCHMARK(BM_ReferenceRefreshVsWeakMap)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
