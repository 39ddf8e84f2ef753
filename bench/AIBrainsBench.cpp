// The creatures' behaviour-tree brains on a server frame, side by side with what a user would write
// instead ("ratio" is the brains' time over the reference's):
// - 1,000 creatures whose brains run a parallel of four running tasks, a third each at the high, medium
//   and low significance rates (20, 10, 2 Hz), advanced by one 1/30 s server frame, against a plain loop
//   over plain structs that keeps the same rate accumulators and does the same task arithmetic; per creature;
// - the same 1,000 brains held by a stop reason of their own (dead), against a plain loop that checks a
//   stopped flag; per creature.
// The brains are dispatched as the engine's tick does: a brain whose tick is off is not called.
#include "BenchPair.h"

#include "AISystem/Components/RZ_BtCharacterComponent.h"
#include "AISystem/TarnwickAIController.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Components/TarnwickSignificanceComponent.h"
#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

// A task that keeps running; its tick does a little arithmetic so neither side can skip it.
class UBrainBenchTask : public UBtTask
{
    DECLARE_CLASS(UBrainBenchTask, UBtTask)

public:
    UBrainBenchTask() = default;
    EBtResult Tick_Implementation(double DeltaTime) override
    {
        Work += DeltaTime;
        return EBtResult::Running;
    }
    double Work = 0.0;
};
IMPLEMENT_CLASS(UBrainBenchTask);

class UBrainBenchFactory : public UBtDefinitionFactory
{
    DECLARE_CLASS(UBrainBenchFactory, UBtDefinitionFactory)

public:
    UBrainBenchFactory() = default;
    UBtDefinition* Build_Implementation() const override
    {
        UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"));
        UBtNodeDefinition* Task = UBtNodeDefinition::MakeNode(UBrainBenchTask::StaticClass(), TEXT("T"));
        for (int32 Index = 0; Index < Tasks; ++Index) Root->AddChild(Task);
        UBtDefinition* Definition = NewObject<UBtDefinition>();
        Definition->Compile(Root);
        return Definition;
    }
    static constexpr int32 Tasks = 4;
};
IMPLEMENT_CLASS(UBrainBenchFactory);

class ABrainBenchCreature : public ARZ_CharacterBase
{
    DECLARE_CLASS(ABrainBenchCreature, ARZ_CharacterBase)

public:
    ABrainBenchCreature()
    {
        TreeBrain = CreateDefaultSubobject<URZ_BtCharacterComponent>(TEXT("TreeBrain"));
        Significance = CreateDefaultSubobject<UTarnwickSignificanceComponent>(TEXT("Significance"));
    }
    TObjectPtr<URZ_BtCharacterComponent> TreeBrain;
    TObjectPtr<UTarnwickSignificanceComponent> Significance;
};
IMPLEMENT_CLASS(ABrainBenchCreature).Property("TreeBrain", &ThisClass::TreeBrain).Property("Significance", &ThisClass::Significance);

namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;

constexpr int32 Creatures = 1000;
constexpr double FrameSeconds = 1.0 / 30.0;

// What a user would keep per creature: its rate, the time gathered toward its next tick, the tasks' work.
struct FPlainBrain
{
    double Interval = 0.05;
    double Accumulator = 0.0;
    bool bStopped = false;
    std::array<double, UBrainBenchFactory::Tasks> Work{};
};

void AdvancePlain(FPlainBrain& Brain, double DeltaTime)
{
    if (Brain.bStopped) return;
    Brain.Accumulator += DeltaTime;
    if (Brain.Accumulator < Brain.Interval) return;
    Brain.Accumulator -= Brain.Interval;
    for (double& Work : Brain.Work) Work += Brain.Interval;
}

ESignificanceLevel LevelOf(int32 Index)
{
    switch (Index % 3)
    {
    case 0:
        return ESignificanceLevel::HighSignificance;
    case 1:
        return ESignificanceLevel::MediumSignificance;
    default:
        return ESignificanceLevel::LowSignificance;
    }
}

// The engine with 1,000 possessed creatures whose brains run; made once for the whole program.
struct FBrainWorld
{
    FBrainWorld()
    {
        Loop.Init({});
        UWorld* World = Loop.GetWorld();
        UBehaviourComponentDataAsset* Behaviour = NewObject<UBehaviourComponentDataAsset>(GetTransientPackage());
        Behaviour->AddToRoot();
        Behaviour->BrainKind = ERZ_BrainKind::ScriptableBehaviorTree;
        Behaviour->ScriptableBehavior = UBrainBenchFactory::StaticClass();
        Behaviour->BehaviorContextFactory = UBtContextFactory::StaticClass();
        Behaviour->AIController = ATarnwickAIController::StaticClass();
        UCharacterPrimaryDataAsset* Asset = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        Asset->AddToRoot();
        Asset->ComponentDataAssets.Add(Behaviour);
        for (int32 Index = 0; Index < Creatures; ++Index)
        {
            const FTransform Where(FRotator::ZeroRotator, FVector(100.0 * Index, 0.0, 0.0));
            ABrainBenchCreature* Creature = World->SpawnActorDeferred<ABrainBenchCreature>(ABrainBenchCreature::StaticClass(), Where);
            Creature->CharacterDataAsset = Asset;
            Creature->Significance->SignificanceLevel = LevelOf(Index);
            Creature->FinishSpawning(Where);
            Brains.push_back(Creature->TreeBrain);
            FPlainBrain Plain;
            Plain.Interval = 1.0 / Creature->TreeBrain->GetTickRate();
            PlainBrains.push_back(Plain);
        }
        Loop.Tick(0.05f);
        for (URZ_BtCharacterComponent* Brain : Brains) Running += Brain->GetState() == EBtComponentState::Running ? 1 : 0;
    }
    void SetIdle(bool bIdle)
    {
        for (URZ_BtCharacterComponent* Brain : Brains) Brain->DeathChanged(nullptr, bIdle);
        for (FPlainBrain& Plain : PlainBrains) Plain.bStopped = bIdle;
        TickBrains();
        TickBrains();
    }
    void TickBrains()
    {
        for (URZ_BtCharacterComponent* Brain : Brains)
        {
            if (Brain->IsComponentTickEnabled()) Brain->TickComponent(static_cast<float>(FrameSeconds), LEVELTICK_All, nullptr);
        }
    }

    FEngineLoop Loop;
    std::vector<URZ_BtCharacterComponent*> Brains;
    std::vector<FPlainBrain> PlainBrains;
    int32 Running = 0;
};

FBrainWorld& BrainWorld()
{
    static FBrainWorld World;
    return World;
}

void FrameCase(benchmark::State& State, bool bIdle)
{
    FBrainWorld& World = BrainWorld();
    World.SetIdle(bIdle);
    State.counters["running_brains"] = World.Running;
    int32 Ticking = 0;
    for (URZ_BtCharacterComponent* Brain : World.Brains) Ticking += Brain->IsComponentTickEnabled() ? 1 : 0;
    State.counters["ticking_brains"] = Ticking;
    RunPaired(
        State, Creatures,
        [&](FStopwatch& Watch) {
            Watch.Start();
            World.TickBrains();
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (FPlainBrain& Plain : World.PlainBrains) AdvancePlain(Plain, FrameSeconds);
            benchmark::DoNotOptimize(World.PlainBrains.data());
            Watch.Stop();
        });
    World.SetIdle(false);
}

void BM_ThousandRunningBrainsOneServerFrame(benchmark::State& State)
{
    FrameCase(State, false);
}
BENCHMARK(BM_ThousandRunningBrainsOneServerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ThousandIdleBrainsOneServerFrame(benchmark::State& State)
{
    FrameCase(State, true);
}
BENCHMARK(BM_ThousandIdleBrainsOneServerFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
