// The creatures' behaviour-tree brains on a server frame, side by side with what a user would write
// instead ("ratio" is the brains' time over the reference's):
// - 1,000 and 10,000 creatures whose brains run a parallel of four running tasks, a third each at the high, medium
//   and low significance rates (20, 10, 2 Hz), advanced by one 1/30 s server frame, against a plain loop
//   over plain structs that keeps the same rate accumulators and does the same task arithmetic; per creature;
// - the same brains held by a stop reason of their own (dead), against a plain loop that checks a
//   stopped flag; per creature.
// - the same idle brains in the world's own frame, whose level walks the tick functions registered with
//   it (here only those of the first 1,000 or 10,000 brains), against the plain loop that checks a
//   stopped flag; per creature.
// - the running brains of the first case in the world's own frame, the level walking only their tick
//   functions, against the same plain loop as the first case; per creature.
// The first two cases call each brain whose tick is on and read the flag of every one (as the level's
// walk did while it kept switched-off functions among the others); the last two are the level's own
// walk, which visits only the enabled functions: the game's real path. The cost per creature at 10,000 over the cost at 1,000 shows
// whether a brain costs the same in a larger world ("engine_ns" of the two sizes).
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
#include "Engine/Level.h"
#include "Engine/World.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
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

// The engine with possessed creatures whose brains run.
struct FBrainWorld
{
    explicit FBrainWorld(int32 Creatures)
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
    }
    void SetIdle(bool bIdle)
    {
        for (URZ_BtCharacterComponent* Brain : Brains) Brain->DeathChanged(nullptr, bIdle);
        for (FPlainBrain& Plain : PlainBrains) Plain.bStopped = bIdle;
        TickBrains();
        TickBrains();
    }
    // The first Count brains (all: every one).
    void TickBrains(size_t Count = SIZE_MAX)
    {
        Count = std::min(Count, Brains.size());
        for (size_t Index = 0; Index < Count; ++Index)
        {
            URZ_BtCharacterComponent* Brain = Brains[Index];
            if (Brain->IsComponentTickEnabled()) Brain->TickComponent(static_cast<float>(FrameSeconds), LEVELTICK_All, nullptr);
        }
    }

    // Leaves only the tick functions of the first Count brains registered with the level (the others,
    // and every other actor's and component's, are put back by the returned guard's end).
    struct FLevelOfBrains
    {
        FLevelOfBrains(FBrainWorld& InWorld, size_t Count) : Level(*InWorld.Loop.GetWorld()->PersistentLevel)
        {
            std::vector<FTickFunction*> Kept;
            for (size_t Index = 0; Index < std::min(Count, InWorld.Brains.size()); ++Index) Kept.push_back(&InWorld.Brains[Index]->PrimaryComponentTick);
            const TArray<FTickFunction*> Registered = Level.GetTickFunctions();
            for (FTickFunction* Function : Registered)
            {
                if (std::find(Kept.begin(), Kept.end(), Function) != Kept.end()) continue;
                Function->UnRegisterTickFunction();
                Removed.push_back(Function);
            }
        }
        ~FLevelOfBrains()
        {
            for (FTickFunction* Function : Removed) Function->RegisterTickFunction(&Level);
        }
        FLevelOfBrains(const FLevelOfBrains&) = delete;
        FLevelOfBrains& operator=(const FLevelOfBrains&) = delete;
        ULevel& Level;
        std::vector<FTickFunction*> Removed;
    };

    FEngineLoop Loop;
    std::vector<URZ_BtCharacterComponent*> Brains;
    std::vector<FPlainBrain> PlainBrains;
};

// One world of the largest size, made once for the whole program (one engine loop); a case of fewer
// creatures ticks the first of them.
constexpr int32 MaxCreatures = 10000;
FBrainWorld& BrainWorld()
{
    static FBrainWorld World(MaxCreatures);
    return World;
}

void FrameCase(benchmark::State& State, bool bIdle)
{
    const int32 Creatures = static_cast<int32>(State.range(0));
    FBrainWorld& World = BrainWorld();
    World.SetIdle(bIdle);
    const size_t Count = static_cast<size_t>(Creatures);
    int32 Running = 0;
    int32 Ticking = 0;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Running += World.Brains[Index]->GetState() == EBtComponentState::Running ? 1 : 0;
        Ticking += World.Brains[Index]->IsComponentTickEnabled() ? 1 : 0;
    }
    State.counters["running_brains"] = Running;
    State.counters["ticking_brains"] = Ticking;
    RunPaired(
        State, Creatures,
        [&](FStopwatch& Watch) {
            Watch.Start();
            World.TickBrains(Count);
            Watch.Stop();
        },
        [&](FStopwatch& Watch) {
            Watch.Start();
            for (size_t Index = 0; Index < Count; ++Index) AdvancePlain(World.PlainBrains[Index], FrameSeconds);
            benchmark::DoNotOptimize(World.PlainBrains.data());
            Watch.Stop();
        });
    World.SetIdle(false);
}

void BM_ThousandRunningBrainsOneServerFrame(benchmark::State& State)
{
    FrameCase(State, false);
}
BENCHMARK(BM_ThousandRunningBrainsOneServerFrame)->ArgName("creatures")->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ThousandIdleBrainsOneServerFrame(benchmark::State& State)
{
    FrameCase(State, true);
}
BENCHMARK(BM_ThousandIdleBrainsOneServerFrame)->ArgName("creatures")->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The world's own frame over the level's tick functions of the first brains (idle or running).
void WorldFrameCase(benchmark::State& State, bool bIdle)
{
    const int32 Creatures = static_cast<int32>(State.range(0));
    FBrainWorld& World = BrainWorld();
    World.SetIdle(bIdle);
    const size_t Count = static_cast<size_t>(Creatures);
    int32 Running = 0;
    int32 Ticking = 0;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Running += World.Brains[Index]->GetState() == EBtComponentState::Running ? 1 : 0;
        Ticking += World.Brains[Index]->IsComponentTickEnabled() ? 1 : 0;
    }
    if (!bIdle) State.counters["running_brains"] = Running;
    State.counters["ticking_brains"] = Ticking;
    {
        const FBrainWorld::FLevelOfBrains Level(World, Count);
        State.counters["registered_tick_functions"] = Level.Level.GetTickFunctions().Num();
        UWorld* Frame = World.Loop.GetWorld();
        RunPaired(
            State, Creatures,
            [&](FStopwatch& Watch) {
                Watch.Start();
                Frame->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
                Watch.Stop();
            },
            [&](FStopwatch& Watch) {
                Watch.Start();
                for (size_t Index = 0; Index < Count; ++Index) AdvancePlain(World.PlainBrains[Index], FrameSeconds);
                benchmark::DoNotOptimize(World.PlainBrains.data());
                Watch.Stop();
            });
    }
    World.SetIdle(false);
}

void BM_IdleBrainsInTheWorldFrame(benchmark::State& State)
{
    WorldFrameCase(State, true);
}
BENCHMARK(BM_IdleBrainsInTheWorldFrame)->ArgName("creatures")->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RunningBrainsInTheWorldFrame(benchmark::State& State)
{
    WorldFrameCase(State, false);
}
BENCHMARK(BM_RunningBrainsInTheWorldFrame)->ArgName("creatures")->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
