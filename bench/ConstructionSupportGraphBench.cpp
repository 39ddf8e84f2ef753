// The stability support graph: describing N pieces (a wall grid, every piece linked to its
// neighbours by sockets) and advancing until settled, against a plain relaxation over plain arrays
// with the adjacency already known (what a user would write once the links are found). It also
// counts the frames of 2 ms that settling takes.
#include "BenchPair.h"
#include "Construction/RZ_StructureSupportGraph.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace
{
constexpr double Spacing = 100.0;

// Piece Id of a Width-wide wall: column Id % Width, row Id / Width; the bottom row is grounded.
FRZ_StructureSupportInput WallPiece(int32 Id, int32 Width)
{
    FRZ_StructureSupportInput Input;
    Input.Id = Id;
    Input.Location = FVector(Spacing * (Id % Width), 0.0, Spacing * (Id / Width));
    Input.BodyTransform.SetTranslation(Input.Location);
    Input.BodyBounds = FBox(FVector(-10.0, -10.0, -10.0), FVector(10.0, 10.0, 10.0));
    Input.bHasBody = true;
    Input.bReady = true;
    Input.bCanCollapse = true;
    Input.bGrounded = Id < Width;
    Input.Sockets = {Input.Location + FVector(Spacing, 0, 0), Input.Location + FVector(0, 0, Spacing)};
    return Input;
}

// The same wall over plain arrays: neighbours by index, support relaxed from the grounded row.
float PlainSettle(int32 Count, int32 Width)
{
    std::vector<float> Support(Count, 0.0f);
    std::deque<int32> Queue;
    for (int32 Id = 0; Id < std::min(Width, Count); ++Id)
    {
        Support[Id] = 100.0f;
        Queue.push_back(Id);
    }
    auto Relax = [&](int32 From, int32 To, double Loss) {
        if (To < 0 || To >= Count) return;
        const float Candidate = std::max(0.0f, static_cast<float>((1.0 - Spacing * Loss * 0.01) * Support[From]));
        if (Candidate > Support[To] + 0.01f)
        {
            Support[To] = Candidate;
            Queue.push_back(To);
        }
    };
    while (!Queue.empty())
    {
        const int32 Id = Queue.front();
        Queue.pop_front();
        if (Id % Width + 1 < Width) Relax(Id, Id + 1, 0.2);
        if (Id % Width > 0) Relax(Id, Id - 1, 0.2);
        Relax(Id, Id + Width, 0.125);
        Relax(Id, Id - Width, 0.2);
    }
    return Support[Count - 1];
}

void BM_SupportGraphSettle(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const int32 Width = 100;
    int64 Frames = 0;
    int64 Runs = 0;
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            URZ_StructureSupportGraph* Graph = NewObject<URZ_StructureSupportGraph>(GetTransientPackage());
            Graph->AddToRoot();
            Watch.Start();
            for (int32 Id = 0; Id < Count; ++Id) Graph->UpdateRecord(WallPiece(Id, Width));
            int64 Used = 0;
            while (Graph->HasPendingWork())
            {
                Graph->Advance(2.0);
                Graph->TakeResults(Count);
                ++Used;
            }
            Watch.Stop();
            Frames += Used;
            ++Runs;
            Graph->RemoveFromRoot();
            Graph->MarkAsGarbage();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            benchmark::DoNotOptimize(PlainSettle(Count, Width));
            Watch.Stop();
        });
    State.counters["frames_of_2ms"] = benchmark::Counter(Runs > 0 ? static_cast<double>(Frames) / Runs : 0.0);
}
BENCHMARK(BM_SupportGraphSettle)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK_MAIN();
