// Emitting one callback to 100 native listeners through the callback subsystem (validation, the type
// check, the history record with its payload copy, the broadcast), side by side with what a user
// would write instead: a plain vector of 100 function pointers called with the payload.
#include "BenchPair.h"
#include "Engine/EngineTypes.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "NativeGameplayTags.h"
#include "RZ_CallbackSubsystem.h"

#include <benchmark/benchmark.h>

#include <vector>

// Compares the cost of an emit with that of direct calls doing the same work. The listeners on
// both sides end in AddAmount, which adds the payload's amount to one shared sum, so the
// difference lies in how the call gets there. World, listeners and payload are set up before
// RunPaired and the world is destroyed after it, which keeps all of that out of the measured time.
struct FCallbackBenchPayload : public FRZ_CallbackSubsystemPayloadType
{
    DECLARE_STRUCT(FCallbackBenchPayload)
    int32 Amount = 0;
};
IMPLEMENT_STRUCT(FCallbackBenchPayload).Super<FRZ_CallbackSubsystemPayloadType>().Property("Amount", &ThisStruct::Amount);

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_CallbackBench, "Bench.Callback.Gather");
constexpr int32 NumListeners = 100;
// RunPaired divides by this, so engine_ns and ref_ns are per emit, not per listener call: one
// iteration makes 64 * 100 = 6,400 plain calls.
constexpr int64_t EmitsPerIteration = 64;

// Not synchronised, so the benchmark has to stay on one thread.
int64_t GSum = 0;
void AddAmount(const FCallbackBenchPayload& Payload) { GSum += Payload.Amount; }

void BM_EmitToHundredListeners(benchmark::State& State)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("CallbackBenchMap")));
    World->InitWorld();
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(World);
    APlayerState* Player = World->SpawnActor<APlayerState>();
    for (int32 Index = 0; Index < NumListeners; ++Index)
    {
        Callbacks->RegisterNativeCallback(TAG_CallbackBench, StaticStruct<FCallbackBenchPayload>(),
                                          FRZ_NativeCallbackDelegate::CreateLambda([](UWorld*, const FInstancedStruct& Payload) {
                                              // The cast checks nothing itself; it relies on the
                                              // payload being the struct type named in the
                                              // registration.
                                              AddAmount(*reinterpret_cast<const FCallbackBenchPayload*>(Payload.GetMemory()));
                                          }));
    }
    FCallbackBenchPayload Typed;
    Typed.PlayerContext = Player;
    Typed.Amount = 1;
    // Wrapped once, so the timed loop does not pay for building the instanced struct.
    const FInstancedStruct Payload = FInstancedStruct::Make(Typed);
    std::vector<void (*)(const FCallbackBenchPayload&)> Plain(NumListeners, &AddAmount);

    TW::Bench::RunPaired(
        State, EmitsPerIteration,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (int64_t Emit = 0; Emit < EmitsPerIteration; ++Emit) Callbacks->EmitCallback(TAG_CallbackBench, Payload);
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            for (int64_t Emit = 0; Emit < EmitsPerIteration; ++Emit)
            {
                for (void (*Listener)(const FCallbackBenchPayload&) : Plain) Listener(Typed);
            }
            Watch.Stop();
        });
    // Makes the sum observable, so the additions cannot be discarded as unused.
    benchmark::DoNotOptimize(GSum);
    World->DestroyWorld(false);
}
}

BENCHMARK(BM_EmitToHundredListeners)->UseManualTime();

BENCHMARK_MAIN();
