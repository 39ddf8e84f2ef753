// Generation of about 10^5 points (a 316 x 316 grid) through a graph of five nodes: grid, density
// noise, density filter, offset and attribute, run by the world's scheduler in one frame.
#include "Async/TaskGraphInterfaces.h"
#include "Elements/PCGBasicElements.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGSubsystem.h"
#include "PCGVolume.h"
#include "UObject/GarbageCollection.h"

#include <benchmark/benchmark.h>

namespace
{
const TCHAR* GraphJson = TEXT(R"({
    "Nodes": [
        {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 100}},
        {"Name": "Noise", "Class": "UPCGDensityNoiseSettings"},
        {"Name": "Filter", "Class": "UPCGDensityFilterSettings", "Settings": {"LowerBound": 0.0, "UpperBound": 1.0}},
        {"Name": "Offset", "Class": "UPCGTransformPointsSettings", "Settings": {"OffsetMax": {"X": 50, "Y": 50, "Z": 0}}},
        {"Name": "Tag", "Class": "UPCGAddAttributeSettings", "Settings": {"AttributeName": "Kind", "Value": 1}}
    ],
    "Edges": [{"From": "Grid", "To": "Noise"}, {"From": "Noise", "To": "Filter"}, {"From": "Filter", "To": "Offset"}, {"From": "Offset", "To": "Tag"}]
})");

void BM_PCGGenerateFiveNodes(benchmark::State& State)
{
    IConsoleManager::Get().FindConsoleVariable(TEXT("pcg.FrameTime"))->Set(TEXT("1000000"), ECVF_SetByConsole);
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("PCGBench")));
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("PCGBench")));
    World->BeginPlay();
    FString Error;
    UPCGGraph* Graph = UPCGGraph::LoadFromJson(GraphJson, World, FName(TEXT("BenchGraph")), Error);
    APCGVolume* Volume = World->SpawnActorDeferred<APCGVolume>(APCGVolume::StaticClass(), FTransform());
    Volume->BoxExtent = FVector(15800.0, 15800.0, 100.0);
    Volume->GetPCGComponent()->Graph = Graph;
    Volume->GetPCGComponent()->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnDemand;
    Volume->FinishSpawning(FTransform());
    UPCGComponent* Component = Volume->GetPCGComponent();
    int64 Points = 0;
    for (auto _ : State)
    {
        Component->Generate(true);
        while (Component->IsGenerating()) World->Tick(LEVELTICK_All, 1.0f / 30.0f);
        const UPCGPointData* Output = Cast<UPCGPointData>(Component->GetGeneratedGraphOutput().TaggedData[0].Data);
        Points = Output->GetNumPoints();
        State.PauseTiming();
        CollectGarbage();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * Points);
    State.counters["points"] = static_cast<double>(Points);
    World->DestroyWorld(false);
    CollectGarbage();
}
BENCHMARK(BM_PCGGenerateFiveNodes)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();
