// One frame of active-effect ticking and attribute aggregation for 10^3 actors with 10 active
// effects each (6 that modify while active, 4 periodic ones that change a base value every frame),
// and with 20 and 40 (the ten repeated), beside a plain reference doing the same work on plain
// structs. Prints the time per actor of each, their ratio, and the allocations the engine makes per
// frame once warm.
#include "AbilitySystemComponent.h"
#include "AttributeSet.h"
#include "BenchAllocations.h"
#include "BenchPair.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameplayEffect.h"
#include "UObject/ReflectionBuilder.h"

#include <vector>



// The starting values of 100 and 50 are the ones FPlainActor::Base begins with, so both sides
// evaluate the same numbers.
class UAbilityBenchVitals : public UAttributeSet
{
    DECLARE_CLASS(UAbilityBenchVitals, UAttributeSet)

public:
    FGameplayAttributeData Health = 100.0f;
    FGameplayAttributeData Stamina = 50.0f;
};
// FEngineCase finds the attributes by these registered names, so a renamed property must be
// renamed in its lookups too.
IMPLEMENT_CLASS(UAbilityBenchVitals).Property("Health", &ThisClass::Health).Property("Stamina", &ThisClass::Stamina);

class AAbilityBenchActor : public AActor
{
    DECLARE_CLASS(AAbilityBenchActor, AActor)

public:
    AAbilityBenchActor()
    {
        AbilitySystem = CreateDefaultSubobject<UAbilitySystemComponent>(TEXT("AbilitySystemComponent"));
        Vitals = CreateDefaultSubobject<UAbilityBenchVitals>(TEXT("Vitals"));
    }
    TObjectPtr<UAbilitySystemComponent> AbilitySystem;
    TObjectPtr<UAbilityBenchVitals> Vitals;
};
IMPLEMENT_CLASS(AAbilityBenchActor).Property("AbilitySystem", &ThisClass::AbilitySystem).Property("Vitals", &ThisClass::Vitals);

namespace
{
constexpr int32 NumActors = 1000;
constexpr int32 EffectsPerActor = 10;
constexpr double FrameSeconds = 1.0 / 30.0;

// One row drives both sides. Attribute is an index, 0 for Health and 1 for Stamina, into
// FEngineCase's Attributes array and into the Base and Current arrays of FPlainActor.
struct FEffectShape
{
    int32 Attribute;
    EGameplayModOp::Type Op;
    // For a multiply or divide this is the whole factor, so 1.1 means ten percent more. The
    // periodic rows come in pairs of opposite sign, which keeps the base values near their start
    // however many frames run.
    float Magnitude;
    bool bPeriodic;
};
// The ten effects of every actor.
const FEffectShape Shapes[EffectsPerActor] = {
    {0, EGameplayModOp::Additive, 10.f, false},       {0, EGameplayModOp::Multiplicitive, 1.1f, false},
    {0, EGameplayModOp::Additive, -3.f, false},       {1, EGameplayModOp::Additive, 5.f, false},
    {1, EGameplayModOp::Multiplicitive, 1.2f, false}, {1, EGameplayModOp::Division, 2.f, false},
    {0, EGameplayModOp::Additive, 0.01f, true},       {0, EGameplayModOp::Additive, -0.01f, true},
    {1, EGameplayModOp::Additive, 0.02f, true},       {1, EGameplayModOp::Additive, -0.02f, true},
};

// The engine side: actors with their components and effects, in one world for the whole run.
struct FEngineCase
{
    UWorld* World = nullptr;
    TArray<UAbilitySystemComponent*> Components;
    // The case's own clock in seconds. Frame advances it without ticking the world.
    double Now = 0.0;

    // The engine of the whole run; main shuts it down.
    static FEngineLoop& Loop()
    {
        static FEngineLoop Engine;
        return Engine;
    }

    explicit FEngineCase(int32 Repeats)
    {
        // The first case starts the engine; later sizes find its world and add their actors to the
        // same one.
        if (!Loop().GetWorld()) Loop().Init({});
        World = Loop().GetWorld();
        // The order must match FEffectShape::Attribute.
        FGameplayAttribute Attributes[2] = {
            FGameplayAttribute(UAbilityBenchVitals::StaticClass()->FindPropertyByName(FName(TEXT("Health")))),
            FGameplayAttribute(UAbilityBenchVitals::StaticClass()->FindPropertyByName(FName(TEXT("Stamina")))),
        };
        TArray<UGameplayEffect*> Effects;
        for (const FEffectShape& Shape : Shapes)
        {
            UGameplayEffect* Effect = NewObject<UGameplayEffect>(World);
            // Only a local array of plain pointers holds the effect here, so the root set keeps it
            // from garbage collection.
            Effect->AddToRoot();
            Effect->DurationPolicy = Shape.bPeriodic ? EGameplayEffectDurationType::HasDuration : EGameplayEffectDurationType::Infinite;
            Effect->DurationMagnitude = FScalableFloat(1.0e6f);
            // The period is exactly one frame, so a periodic effect falls due once in each Frame.
            // The duration of a million seconds is about 30 million such frames, far more than a
            // run makes.
            Effect->Period = Shape.bPeriodic ? float(FrameSeconds) : 0.0f;
            // Without an execution on application the first one comes a period later, as in the
            // plain side, where NextPeriod starts at FrameSeconds.
            Effect->bExecutePeriodicEffectOnApplication = false;
            FGameplayModifierInfo Info;
            Info.Attribute = Attributes[Shape.Attribute];
            Info.ModifierOp = Shape.Op;
            Info.ModifierMagnitude = FScalableFloat(Shape.Magnitude);
            Effect->Modifiers.Add(Info);
            Effects.Add(Effect);
        }
        for (int32 Index = 0; Index < NumActors; ++Index)
        {
            AAbilityBenchActor* Actor = World->SpawnActor<AAbilityBenchActor>();
            UAbilitySystemComponent* Component = Actor->AbilitySystem;
            for (int32 Repeat = 0; Repeat < Repeats; ++Repeat)
            {
                for (const UGameplayEffect* Effect : Effects) Component->ApplyGameplayEffectToSelf(Effect, 1.f, Component->MakeEffectContext());
            }
            Components.Add(Component);
        }
        Now = World->GetTimeSeconds();
    }

    void Frame()
    {
        Now += FrameSeconds;
        // Only the effects are ticked, not the world, so the time of actor and component ticks
        // stays out of the measurement.
        for (UAbilitySystemComponent* Component : Components) Component->TickActiveEffects(Now);
    }
};

// The plain reference: the same effects as structs, the same evaluation in plain loops.
struct FPlainEffect
{
    int32 Attribute;
    EGameplayModOp::Type Op;
    float Magnitude;
    // Zero marks an effect that modifies while active; a positive value marks one that changes the
    // base each period.
    double Period;
    double NextPeriod;
    double End;
};
struct FPlainActor
{
    float Base[2] = {100.f, 50.f};
    float Current[2] = {100.f, 50.f};
    std::vector<FPlainEffect> Effects;
};

// Gathers the modifiers by operation and applies them as (base + additive) * multiply / divide.
// With one set of the ten effects, Health is (100 + 10 - 3) * 1.1 = 117.7 and Stamina is (50 + 5)
// * 1.2 / 2 = 33.
float PlainEvaluate(const FPlainActor& Actor, int32 Attribute)
{
    float Additive = 0.f, Multiply = 1.f, Divide = 1.f;
    for (const FPlainEffect& Effect : Actor.Effects)
    {
        // Periodic effects have already changed Base in Frame; counting them here would add them
        // twice.
        if (Effect.Attribute != Attribute || Effect.Period > 0.0) continue;
        switch (Effect.Op)
        {
        case EGameplayModOp::Additive: Additive += Effect.Magnitude; break;
        // Factors add up their excess over 1 instead of multiplying each other: two of 1.1 give
        // 1.2, not 1.21.
        case EGameplayModOp::Multiplicitive: Multiply += Effect.Magnitude - 1.f; break;
        case EGameplayModOp::Division: Divide += Effect.Magnitude - 1.f; break;
        // The first override in the list wins and drops whatever was gathered before it. No row of
        // Shapes uses this operation.
        case EGameplayModOp::Override: return Effect.Magnitude;
        default: break;
        }
    }
    return (Actor.Base[Attribute] + Additive) * Multiply / Divide;
}

struct FPlainCase
{
    std::vector<FPlainActor> Actors;
    double Now = 0.0;

    explicit FPlainCase(int32 Repeats)
    {
        Actors.resize(NumActors);
        for (FPlainActor& Actor : Actors)
        {
            for (int32 Index = 0; Index < EffectsPerActor * Repeats; ++Index)
            {
                const FEffectShape& Shape = Shapes[Index % EffectsPerActor];
                Actor.Effects.push_back({Shape.Attribute, Shape.Op, Shape.Magnitude, Shape.bPeriodic ? FrameSeconds : 0.0, FrameSeconds, 1.0e6});
            }
            // Frame evaluates only attributes whose base changed, so Current needs its first value
            // here.
            for (int32 Attribute = 0; Attribute < 2; ++Attribute) Actor.Current[Attribute] = PlainEvaluate(Actor, Attribute);
        }
    }

    void Frame()
    {
        Now += FrameSeconds;
        for (FPlainActor& Actor : Actors)
        {
            bool bDirty[2] = {false, false};
            for (FPlainEffect& Effect : Actor.Effects)
            {
                // A loop, so that a step longer than a period would run each execution it passed.
                // Here Now and NextPeriod grow by the same additions from the same value, so they
                // are exactly equal when compared and each frame runs one execution.
                while (Effect.Period > 0.0 && Effect.NextPeriod <= Now && Effect.NextPeriod <= Effect.End)
                {
                    Actor.Base[Effect.Attribute] += Effect.Magnitude;
                    Effect.NextPeriod += Effect.Period;
                    bDirty[Effect.Attribute] = true;
                }
            }
            // A changed attribute is evaluated once, after the frame's executions, as the engine does.
            for (int32 Attribute = 0; Attribute < 2; ++Attribute)
            {
                // Two periodic rows touch each attribute, so both are evaluated once per frame,
                // however many executions changed them.
                if (bDirty[Attribute]) Actor.Current[Attribute] = PlainEvaluate(Actor, Attribute);
            }
        }
    }
};

void BM_EffectFramePerActor(benchmark::State& State)
{
    // The arguments 10, 20 and 40 give 1, 2 and 4 repeats of the ten effects.
    const int32 Repeats = int32(State.range(0)) / EffectsPerActor;
    // One set of actors per size for the whole run (the world keeps them).
    static FEngineCase* Cases[8] = {};
    // A reference to the slot, so that the new case is kept for later calls with the same size.
    // The index must stay below 8, which limits the argument to 79 effects.
    FEngineCase*& Engine = Cases[Repeats];
    if (!Engine) Engine = new FEngineCase(Repeats);
    // The plain side is built again on each call, while the engine's actors and clock carry on
    // from the previous one.
    FPlainCase Plain(Repeats);
    // Warm: the first frames may grow scratch arrays.
    for (int32 Frame = 0; Frame < 3; ++Frame) Engine->Frame();
    int64_t Frames = 0;
    int64_t Allocations = 0;
    TW::Bench::RunPaired(
        State, NumActors,
        [&](TW::Bench::FStopwatch& Watch) {
            const TW::Bench::FAllocationCount Count;
            Watch.Start();
            Engine->Frame();
            Watch.Stop();
            // The count is read after the watch stops, so reading it is not timed.
            Allocations += Count.Get();
            ++Frames;
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Plain.Frame();
            Watch.Stop();
        });
    State.counters["engine_allocs_per_frame"] = Frames > 0 ? double(Allocations) / double(Frames) : 0.0;
    benchmark::DoNotOptimize(Plain.Actors.data());
}
}

BENCHMARK(BM_EffectFramePerActor)->ArgName("effects")->Arg(10)->Arg(20)->Arg(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Loop() creates the engine object if no benchmark has asked for it, as when a filter matches
    // none, so Exit is called only on a running one.
    if (FEngineCase::Loop().IsRunning()) FEngineCase::Loop().Exit();
    return 0;
}
