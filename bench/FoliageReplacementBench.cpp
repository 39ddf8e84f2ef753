// Foliage replacement over 10^5 interactable instances (10 components of 100 x 100 instances, 100
// units apart), side by side with what a user would write instead: plain arrays of instance
// locations per component, scanned whole.
//
// RemoveInBounds: a box takes Arg instances away for good (timed); they are put back untimed. The
// plain version scans every location for the box and swap-removes the hits into a plain record list.
//
// RestoresDueInOneFrame: 10^4 instances (1000 per component) are removed with a restore after 1 s
// (untimed), then one frame past that second restores all of them (timed). Arg more removals wait
// far in the future all along. The plain version keeps (expiry, location) pairs in one array and
// scans it every frame.
//
// The goal for both: the cost follows the affected instances, not the instances in the world.
#include "BenchPair.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "GameFramework/Actor.h"
#include "NativeGameplayTags.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_FoliageBench_Instanced, "FoliageBench.Instanced");

constexpr int32 NumComponents = 10;
constexpr int32 Side = 100;
constexpr int32 PerComponent = Side * Side;
constexpr double Spacing = 100.0;
constexpr double ComponentStride = Side * Spacing;
constexpr int32 DuePerComponent = 1000;

FVector LocationOf(int32 Component, int32 Instance)
{
    return FVector(Component * ComponentStride + (Instance % Side) * Spacing, (Instance / Side) * Spacing, 0.0);
}

// A game world with the foliage of the bench, its instances in the instanced-foliage grid.
struct FFoliageWorld
{
    FFoliageWorld()
    {
        Tags = const_cast<UTarnwickTags*>(UTarnwickTags::Get());
        SavedTag = Tags->TagGridQuery.GridQuery_InstancedFoliage;
        Tags->TagGridQuery.GridQuery_InstancedFoliage = TAG_FoliageBench_Instanced;
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("FoliageReplacementBenchMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Mesh = NewObject<UStaticMesh>(GetTransientPackage(), FName(TEXT("FoliageBenchGrass")));
        Mesh->BoundingBox = FBox(FVector(-10.0), FVector(10.0));
        Mesh->AddToRoot();
        for (int32 Component = 0; Component < NumComponents; ++Component)
        {
            AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), LocationOf(Component, 0), FRotator::ZeroRotator);
            auto* Foliage = NewObject<URZ_InteractableFoliageStaticMeshComponent>(Owner);
            Foliage->SetStaticMesh(Mesh);
            Owner->SetRootComponent(Foliage);
            Owner->SetActorLocation(LocationOf(Component, 0));
            for (int32 Instance = 0; Instance < PerComponent; ++Instance) Foliage->AddInstance(FTransform(LocationOf(Component, Instance)), true);
            Foliage->RegisterComponent();
            Components.Add(Foliage);
        }
        Replacement = URZ_FoliageReplacementWorldSubsystem::Get(World);
    }
    // Every instance standing, whichever component of its cell holds it (a restore goes to any).
    int32 CountInstances() const
    {
        int32 Count = 0;
        for (const URZ_InteractableFoliageStaticMeshComponent* Foliage : Components) Count += Foliage->GetInstanceCount();
        return Count;
    }
    ~FFoliageWorld()
    {
        World->DestroyWorld(false);
        Mesh->RemoveFromRoot();
        Tags->TagGridQuery.GridQuery_InstancedFoliage = SavedTag;
        CollectGarbage();
    }

    UTarnwickTags* Tags = nullptr;
    FGameplayTag SavedTag;
    UWorld* World = nullptr;
    UStaticMesh* Mesh = nullptr;
    TArray<URZ_InteractableFoliageStaticMeshComponent*> Components;
    URZ_FoliageReplacementWorldSubsystem* Replacement = nullptr;
};

// The plain version: each component's instance locations, the removals as a plain list.
struct FPlainFoliage
{
    FPlainFoliage()
    {
        Components.resize(NumComponents);
        for (int32 Component = 0; Component < NumComponents; ++Component)
        {
            for (int32 Instance = 0; Instance < PerComponent; ++Instance) Components[Component].push_back(LocationOf(Component, Instance));
        }
    }
    struct FRecord
    {
        int32 Component = 0;
        FVector Location;
    };
    struct FSchedule
    {
        double ExpireTime = 0.0;
        FRecord Record;
    };

    void RemoveAt(int32 Component, size_t Index, std::vector<FRecord>& Into)
    {
        std::vector<FVector>& Locations = Components[Component];
        Into.push_back(FRecord{Component, Locations[Index]});
        Locations[Index] = Locations.back();
        Locations.pop_back();
    }
    void RemoveInBounds(const FBox& Box)
    {
        for (int32 Component = 0; Component < NumComponents; ++Component)
        {
            std::vector<FVector>& Locations = Components[Component];
            for (size_t Index = Locations.size(); Index-- > 0;)
            {
                if (Box.IsInsideOrOn(Locations[Index])) RemoveAt(Component, Index, Removed);
            }
        }
    }
    void PutBack(std::vector<FRecord>& Records)
    {
        for (const FRecord& Record : Records) Components[Record.Component].push_back(Record.Location);
        Records.clear();
    }
    void Schedule(int32 Component, double ExpireTime)
    {
        std::vector<FRecord> One;
        RemoveAt(Component, Components[Component].size() - 1, One);
        Schedules.push_back(FSchedule{ExpireTime, One[0]});
    }
    void ProcessDue(double Now)
    {
        for (size_t Index = Schedules.size(); Index-- > 0;)
        {
            if (Schedules[Index].ExpireTime > Now) continue;
            const FRecord& Record = Schedules[Index].Record;
            Components[Record.Component].push_back(Record.Location);
            Schedules[Index] = Schedules.back();
            Schedules.pop_back();
        }
    }

    std::vector<std::vector<FVector>> Components;
    std::vector<FRecord> Removed;
    std::vector<FSchedule> Schedules;
};

// A box around the square of Count instances (its side rounded down) in the middle of component 3.
FBox BoxOfInstances(int32 Count)
{
    int32 SquareSide = 1;
    while ((SquareSide + 1) * (SquareSide + 1) <= Count) ++SquareSide;
    const FVector Corner = LocationOf(3, (Side / 4) * Side + Side / 4);
    return FBox(Corner - FVector(1.0), Corner + FVector((SquareSide - 1) * Spacing + 1.0, (SquareSide - 1) * Spacing + 1.0, 1.0));
}

void BM_FoliageRemoveInBounds(benchmark::State& State)
{
    FFoliageWorld Engine;
    FPlainFoliage Plain;
    const FBox Box = BoxOfInstances(static_cast<int32>(State.range(0)));
    TArray<FVector> Inside;
    for (int32 Instance = 0; Instance < PerComponent; ++Instance)
    {
        if (Box.IsInsideOrOn(LocationOf(3, Instance))) Inside.Add(LocationOf(3, Instance));
    }
    TW::Bench::RunPaired(
        State, Inside.Num(),
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Engine.Replacement->RemoveFoliageInBounds(Box);
            Watch.Stop();
            for (const FVector& Location : Inside) Engine.Replacement->RegisterRestoredInstance(Location);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            Plain.RemoveInBounds(Box);
            Watch.Stop();
            Plain.PutBack(Plain.Removed);
        });
    if (Engine.CountInstances() != NumComponents * PerComponent) State.SkipWithError("the engine did not put every instance back");
    State.counters["removed"] = static_cast<double>(Inside.Num());
}
BENCHMARK(BM_FoliageRemoveInBounds)->Arg(16)->Arg(256)->Arg(4096)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FoliageRestoresDueInOneFrame(benchmark::State& State)
{
    FFoliageWorld Engine;
    FPlainFoliage Plain;
    const int32 WaitingPerComponent = static_cast<int32>(State.range(0)) / NumComponents;
    constexpr float FarDelay = 1.0e7f;
    for (int32 Component = 0; Component < NumComponents; ++Component)
    {
        URZ_InteractableFoliageStaticMeshComponent* Foliage = Engine.Components[Component];
        for (int32 Waiting = 0; Waiting < WaitingPerComponent; ++Waiting)
        {
            Engine.Replacement->RegisterRemovedInstance(Foliage, Foliage->GetInstanceCount() - 1, FarDelay);
            Plain.Schedule(Component, FarDelay);
        }
    }
    double PlainNow = 0.0;
    TW::Bench::RunPaired(
        State, int64_t(NumComponents) * DuePerComponent,
        [&](TW::Bench::FStopwatch& Watch) {
            for (URZ_InteractableFoliageStaticMeshComponent* Foliage : Engine.Components)
            {
                for (int32 Due = 0; Due < DuePerComponent; ++Due)
                {
                    Engine.Replacement->RegisterRemovedInstance(Foliage, Foliage->GetInstanceCount() - 1, 1.0f);
                }
            }
            Watch.Start();
            Engine.World->Tick(LEVELTICK_All, 1.05f);
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            for (int32 Component = 0; Component < NumComponents; ++Component)
            {
                for (int32 Due = 0; Due < DuePerComponent; ++Due) Plain.Schedule(Component, PlainNow + 1.0);
            }
            PlainNow += 1.05;
            Watch.Start();
            Plain.ProcessDue(PlainNow);
            Watch.Stop();
        });
    if (Engine.CountInstances() != NumComponents * (PerComponent - WaitingPerComponent)) State.SkipWithError("the engine did not restore every due instance in the frame");
    State.counters["waiting"] = static_cast<double>(State.range(0));
}
BENCHMARK(BM_FoliageRestoresDueInOneFrame)->Arg(0)->Arg(90000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK_MAIN();
