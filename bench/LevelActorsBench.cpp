// A level's actor list while the world plays: N actors added, then removed one at a time in a
// shuffled order, with the list read (iterated) once every Reads removals, beside what a user would
// write without the level: a std::vector of the actors, erasing each removed actor where std::find
// finds it (the order kept). Both runs alternate which goes first; the counters give the time per
// removal of each and their ratio (level / vector). The level's removal takes constant time, so the
// ratio falls as N grows.

#include "BenchPair.h"

#include "Engine/Level.h"
#include "GameFramework/Actor.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
struct FActors
{
    std::vector<AActor*> Actors;
    std::vector<int32> RemovalOrder;
    ULevel* Level = nullptr;

    explicit FActors(int32 Num)
    {
        Level = NewObject<ULevel>();
        Level->AddToRoot();
        Actors.reserve(static_cast<size_t>(Num));
        for (int32 Index = 0; Index < Num; ++Index)
        {
            AActor* Actor = NewObject<AActor>(Level);
            Actor->AddToRoot();
            Actors.push_back(Actor);
            RemovalOrder.push_back(Index);
        }
        std::mt19937 Random(12345);
        std::shuffle(RemovalOrder.begin(), RemovalOrder.end(), Random);
    }
};

void BM_RemoveActorsInPlay(benchmark::State& State)
{
    const int32 Num = static_cast<int32>(State.range(0));
    const int32 Reads = static_cast<int32>(State.range(1));
    static std::vector<std::unique_ptr<FActors>> Kept;
    FActors* Data = nullptr;
    for (const std::unique_ptr<FActors>& Made : Kept)
    {
        if (static_cast<int32>(Made->Actors.size()) == Num) Data = Made.get();
    }
    if (!Data)
    {
        Kept.push_back(std::make_unique<FActors>(Num));
        Data = Kept.back().get();
    }
    int64_t Seen = 0;
    TW::Bench::RunPaired(
        State, Num,
        [&](TW::Bench::FStopwatch& Watch)
        {
            ULevel* Level = Data->Level;
            Watch.Start();
            for (AActor* Actor : Data->Actors) Level->AddActor(Actor);
            int32 Count = 0;
            for (const int32 Index : Data->RemovalOrder)
            {
                Level->RemoveActor(Data->Actors[static_cast<size_t>(Index)], true);
                if (++Count % Reads == 0)
                {
                    for (AActor* Actor : Level->Actors) Seen += Actor != nullptr;
                }
            }
            Watch.Stop();
        },
        [&](TW::Bench::FStopwatch& Watch)
        {
            std::vector<AActor*> List;
            Watch.Start();
            for (AActor* Actor : Data->Actors) List.push_back(Actor);
            int32 Count = 0;
            for (const int32 Index : Data->RemovalOrder)
            {
                AActor* Removed = Data->Actors[static_cast<size_t>(Index)];
                List.erase(std::find(List.begin(), List.end(), Removed));
                if (++Count % Reads == 0)
                {
                    for (AActor* Actor : List) Seen += Actor != nullptr;
                }
            }
            Watch.Stop();
        });
    benchmark::DoNotOptimize(Seen);
}
}

// (actors, removals between two reads of the list)
BENCHMARK(BM_RemoveActorsInPlay)
    ->Args({1000, 100})
    ->Args({10000, 100})
    ->Args({100000, 1000})
    ->Args({100000, 100000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK_MAIN();
