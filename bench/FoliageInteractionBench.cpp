// Foliage interaction a frame: 50 instanced mesh components with 200 wanted instances each, and a
// share of each component's instances leaving and joining every frame (the window the player sees
// slides along the ring of instances), handed to the interaction subsystem, side by side with what
// a user would write instead: the same sorted set difference over plain arrays, with a plain free
// list per mesh standing for the pooled actors and a plain array of their positions. The argument
// is the churn in percent; the cost should follow it (the merge itself is linear in the indices).
#include "BenchPair.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_InteractionSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int32 NumComponents = 50;
constexpr int32 WantedPerComponent = 200;
constexpr int32 InstancesPerComponent = 1000;
constexpr int32 NumMeshes = 5;
constexpr int32 FramesPerIteration = 8;

// The wanted window of a component in a frame: WantedPerComponent instances from Start on the ring,
// ascending.
std::vector<int32> WindowAt(int32 Start)
{
    std::vector<int32> Window;
    Window.reserve(WantedPerComponent);
    for (int32 Offset = 0; Offset < WantedPerComponent; ++Offset) Window.push_back((Start + Offset) % InstancesPerComponent);
    std::sort(Window.begin(), Window.end());
    return Window;
}

// The plain version: per component, the current indices and the actor standing on each; per mesh,
// the free actors; per actor, where it stands.
struct FPlainFoliage
{
    struct FComponent
    {
        int32 Mesh = 0;
        std::vector<int32> Indices;
        std::vector<int32> Actors;
        std::vector<FVector> InstanceLocations;
    };
    std::vector<FComponent> Components;
    std::vector<std::vector<int32>> FreeActors;
    std::vector<FVector> ActorLocations;

    int32 TakeActor(int32 Mesh, const FVector& Location)
    {
        int32 Actor;
        if (!FreeActors[Mesh].empty())
        {
            Actor = FreeActors[Mesh].back();
            FreeActors[Mesh].pop_back();
        }
        else
        {
            Actor = static_cast<int32>(ActorLocations.size());
            ActorLocations.push_back(FVector::ZeroVector);
        }
        ActorLocations[Actor] = Location;
        return Actor;
    }
    void Apply(FComponent& Component, const std::vector<int32>& Desired, std::vector<int32>& Indices, std::vector<int32>& Actors)
    {
        Indices.clear();
        Actors.clear();
        size_t Mine = 0;
        for (const int32 Index : Desired)
        {
            while (Mine < Component.Indices.size() && Component.Indices[Mine] < Index)
            {
                ActorLocations[Component.Actors[Mine]] = FVector::ZeroVector;
                FreeActors[Component.Mesh].push_back(Component.Actors[Mine++]);
            }
            Indices.push_back(Index);
            if (Mine < Component.Indices.size() && Component.Indices[Mine] == Index) Actors.push_back(Component.Actors[Mine++]);
            else Actors.push_back(-1);
        }
        for (; Mine < Component.Indices.size(); ++Mine)
        {
            ActorLocations[Component.Actors[Mine]] = FVector::ZeroVector;
            FreeActors[Component.Mesh].push_back(Component.Actors[Mine]);
        }
        for (size_t Slot = 0; Slot < Indices.size(); ++Slot)
        {
            if (Actors[Slot] < 0) Actors[Slot] = TakeActor(Component.Mesh, Component.InstanceLocations[Indices[Slot]]);
        }
        Component.Indices.swap(Indices);
        Component.Actors.swap(Actors);
    }
};

void BM_FoliageInteractionChurn(benchmark::State& State)
{
    const int32 ChurnPerFrame = WantedPerComponent * static_cast<int32>(State.range(0)) / 100;
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("FoliageInteractionBenchMap")));
    World->InitWorld();
    URZ_InteractionSubsystem* Interaction = World->GetSubsystem<URZ_InteractionSubsystem>();

    TArray<UStaticMesh*> Meshes;
    for (int32 Mesh = 0; Mesh < NumMeshes; ++Mesh)
    {
        UStaticMesh* Made = NewObject<UStaticMesh>(GetTransientPackage(), MakeUniqueObjectName(GetTransientPackage(), UStaticMesh::StaticClass()));
        Made->BoundingBox = FBox(FVector(-50.0), FVector(50.0));
        Made->AddToRoot();
        Meshes.Add(Made);
    }
    TArray<UInstancedStaticMeshComponent*> Components;
    FPlainFoliage Plain;
    Plain.FreeActors.resize(NumMeshes);
    for (int32 Index = 0; Index < NumComponents; ++Index)
    {
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(0.0, 10000.0 * Index, 0.0), FRotator::ZeroRotator);
        UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(Owner, FName(TEXT("Foliage")));
        Owner->SetRootComponent(Component);
        Component->RegisterComponent();
        Component->SetStaticMesh(Meshes[Index % NumMeshes]);
        FPlainFoliage::FComponent& PlainComponent = Plain.Components.emplace_back();
        PlainComponent.Mesh = Index % NumMeshes;
        for (int32 Instance = 0; Instance < InstancesPerComponent; ++Instance)
        {
            const FVector Location(100.0 * Instance, 10000.0 * Index, 0.0);
            Component->AddInstance(FTransform(Location), true);
            PlainComponent.InstanceLocations.push_back(Location);
        }
        Components.Add(Component);
    }

    // Each side walks its own frames, so that both see the same churn from one frame to the next.
    int32 EngineFrame = 0;
    int32 PlainFrame = 0;
    std::vector<int32> ScratchIndices;
    std::vector<int32> ScratchActors;
    auto DesiredOf = [&](int32 Component, int32 AtFrame) { return WindowAt(Component * 7 + AtFrame * ChurnPerFrame); };
    TW::Bench::RunPaired(
        State, int64_t(NumComponents) * WantedPerComponent * FramesPerIteration,
        [&](TW::Bench::FStopwatch& Watch) {
            for (int32 Step = 0; Step < FramesPerIteration; ++Step)
            {
                TMap<UInstancedStaticMeshComponent*, FMeshInstancedSnapshots> Wanted;
                Wanted.Reserve(NumComponents);
                for (int32 Component = 0; Component < NumComponents; ++Component)
                {
                    const std::vector<int32> Desired = DesiredOf(Component, EngineFrame + Step);
                    Wanted.Add(Components[Component]).Indices = TArray<int32>(Desired.data(), static_cast<int32>(Desired.size()));
                }
                Watch.Start();
                Interaction->ApplyCollisionToFoliage(Wanted, FInteractableCollisionSettings());
                Watch.Stop();
            }
            EngineFrame += FramesPerIteration;
        },
        [&](TW::Bench::FStopwatch& Watch) {
            for (int32 Step = 0; Step < FramesPerIteration; ++Step)
            {
                std::vector<std::vector<int32>> Wanted(NumComponents);
                for (int32 Component = 0; Component < NumComponents; ++Component) Wanted[Component] = DesiredOf(Component, PlainFrame + Step);
                Watch.Start();
                for (int32 Component = 0; Component < NumComponents; ++Component)
                {
                    Plain.Apply(Plain.Components[Component], Wanted[Component], ScratchIndices, ScratchActors);
                }
                Watch.Stop();
            }
            PlainFrame += FramesPerIteration;
        });
    State.counters["churn_pct"] = static_cast<double>(State.range(0));
    benchmark::DoNotOptimize(Plain.ActorLocations.data());

    World->DestroyWorld(false);
    for (UStaticMesh* Mesh : Meshes) Mesh->RemoveFromRoot();
    CollectGarbage();
}
BENCHMARK(BM_FoliageInteractionChurn)->Arg(0)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
