// The world debugger's generated-content scan over 2,000 PCG components, each with one generated
// component list of 64 static mesh components (four meshes in turn) on the component's actor, in
// sampling mode with one selected biome whose footprint holds everything: every item is examined,
// named and becomes an output attributed to the biome, as the PCG provider runs it per component
// (its members reset, its managed items counted, each managed resource scanned).
//
// The reference, in the same iterations and in alternating order: a plain loop over the same arrays
// (each component's resource list and its soft references) that resolves each component, keeps the
// distinct mesh names of the component in a std::vector, keeps each output once through a set of the
// output keys (the engine's TSet: the strings' hash ignores case, as the keys do) and pushes the same
// outputs (key, label, kind, resource, position at the mesh bounds' centre) into a fresh std::vector,
// with no allowances, limits or attribution to keys. "ratio" is engine / reference; the goal is within 2.
#include "BenchReference.h"
#include "Capture/RZ_WorldDebugContentScan.h"
#include "Components/SceneComponent.h"
#include "Containers/Set.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PCGComponent.h"
#include "PCGManagedResource.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int32 ComponentCount = 2000;
constexpr int32 ItemsPerComponent = 64;

struct FContentScene
{
    UWorld* World = nullptr;
    TArray<UPCGComponent*> Components;

    FContentScene()
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("WorldDebugContentScanBench")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        UStaticMesh* Meshes[4];
        const TCHAR* Names[4] = {TEXT("SM_BenchRock"), TEXT("SM_BenchTree"), TEXT("SM_BenchBush"), TEXT("SM_BenchFern")};
        for (int32 Index = 0; Index < 4; ++Index)
        {
            Meshes[Index] = NewObject<UStaticMesh>(CreatePackage(*FString::Printf(TEXT("/Game/Bench/%s"), Names[Index])), FName(Names[Index]));
        }
        for (int32 Index = 0; Index < ComponentCount; ++Index)
        {
            const FVector Origin((Index % 50) * 6400.0, (Index / 50) * 6400.0, 0.0);
            AActor* Owner = World->SpawnActor<AActor>();
            USceneComponent* Root = NewObject<USceneComponent>(Owner);
            Owner->SetRootComponent(Root);
            Root->RegisterComponent();
            Root->SetWorldLocation(Origin);
            UPCGComponent* Component = NewObject<UPCGComponent>(Owner);
            Component->RegisterComponent();
            UPCGManagedComponentList* List = NewObject<UPCGManagedComponentList>(Component);
            for (int32 Item = 0; Item < ItemsPerComponent; ++Item)
            {
                UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Owner);
                Mesh->SetStaticMesh(Meshes[Item % 4]);
                Mesh->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
                Mesh->SetRelativeLocation(FVector((Item % 8) * 800.0, (Item / 8) * 800.0, 0.0));
                Mesh->RegisterComponent();
                List->GeneratedComponents.Add(Mesh);
            }
            Component->AddToManagedResources(List);
            Components.Add(Component);
        }
    }
    ~FContentScene()
    {
        World->DestroyWorld(false);
        CollectGarbage();
    }
};

struct FPlainOutput
{
    FString Key;
    FString Label;
    FString Kind;
    FString Resource;
    FVector Position;
};

// The plain loop: every referenced component resolved, named and pushed as an output.
size_t PlainScan(const TArray<UPCGComponent*>& Components, std::vector<FPlainOutput>& Out)
{
    Out.reserve(static_cast<size_t>(Components.Num()) * ItemsPerComponent);
    TSet<FString> Seen;
    std::vector<FString> Names;
    for (const UPCGComponent* Component : Components)
    {
        Names.clear();
        for (const UPCGManagedResource* Resource : Component->GetManagedResources())
        {
            const UPCGManagedComponentList* List = Cast<UPCGManagedComponentList>(Resource);
            if (!List) continue;
            for (const TSoftObjectPtr<UActorComponent>& Reference : List->GeneratedComponents)
            {
                const UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Reference.Get());
                if (!Mesh || !Mesh->GetStaticMesh()) continue;
                const FString Name = Mesh->GetStaticMesh()->GetName();
                bool bKnown = false;
                for (const FString& Known : Names) bKnown = bKnown || Known.Equals(Name, ESearchCase::IgnoreCase);
                if (!bKnown) Names.push_back(Name);
                const FString Path = Mesh->GetPathName();
                bool bSeen = false;
                Seen.Add(Path, &bSeen);
                if (bSeen) continue;
                const FTransform Placement = Mesh->GetComponentTransform();
                FBox Bounds = Mesh->CalcBounds(Placement);
                if (const FBox MeshBounds = Mesh->CalcMeshBounds(Placement); MeshBounds.IsValid) Bounds += MeshBounds;
                Out.push_back(FPlainOutput{Path, Name, TEXT("Mesh bounds center"), Path, Bounds.IsValid ? Bounds.GetCenter() : Placement.GetLocation()});
            }
        }
    }
    return Out.size();
}

void BM_ContentScan(benchmark::State& State)
{
    FContentScene Scene;
    FRZ_WorldDebugQuery Query;
    FRZ_WorldDebugEntry Biome;
    Biome.Key = TEXT("biome:bench");
    Biome.Layer = ERZ_WorldDebugLayer::Biomes;
    Biome.Position = FVector(160000.0, 128000.0, 0.0);
    Biome.Extent = FVector2D(1.0e6, 1.0e6);
    TMap<FString, FRZ_WorldDebugContentAllowance> Allowances;
    Allowances.Add(Biome.Key, FRZ_WorldDebugContentAllowance{ItemsPerComponent, 0, ItemsPerComponent});

    int64 Outputs = 0;
    int64 PlainCount = 0;
    int64 Runs = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            FRZ_WorldDebugPCGData Content;
            FRZ_WorldDebugContentScan Scan;
            Scan.World = Scene.World;
            Scan.Content = &Content;
            Scan.Query = &Query;
            Scan.Candidates.Add(Biome);
            Scan.bSample = true;
            Scan.SampleLimit = ItemsPerComponent;
            Scan.Allowances = &Allowances;
            FRZ_WorldDebugEntry Observation;
            for (UPCGComponent* Component : Scene.Components)
            {
                Scan.ResetComponentMembers();
                Observation = FRZ_WorldDebugEntry();
                Scan.Observation = &Observation;
                Scan.Component = Component;
                int32& Items = Scan.ItemCounts.FindOrAdd(Component);
                for (const UPCGManagedResource* Resource : Component->GetManagedResources()) CountPCGManagedItems(Items, Resource);
                for (UPCGManagedResource* Resource : Component->GetManagedResources()) ScanPCGManagedResource(Scan, Resource);
            }
            Outputs += Content.PCGContent.Num();
            ++Runs;
            benchmark::DoNotOptimize(Content.PCGContent.GetData());
        },
        [&] {
            // A fresh output per run, as the scan's content is.
            std::vector<FPlainOutput> Plain;
            PlainCount += static_cast<int64>(PlainScan(Scene.Components, Plain));
            benchmark::DoNotOptimize(Plain.data());
        });
    const double PerRun = Runs > 0 ? static_cast<double>(Runs) : 1.0;
    State.counters["outputs"] = static_cast<double>(Outputs) / PerRun;
    State.counters["plain_outputs"] = static_cast<double>(PlainCount) / PerRun;
}
}

BENCHMARK(BM_ContentScan)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

BENCHMARK_MAIN();
