// World grid tasks over a row of N grid tiles, one tile part each, every part linked to the part
// before it (one world island of N parts, the worst case for the island maps). The engine runs the
// world grid task of each grid tile in turn, publishing chunked snapshots; the reference does the same
// steps but publishes as a plain copy of every world map per task. Both must end with the same island
// ids. The copying reference runs at 10^3 and 10^4 parts only: at 5 * 10^4 its copies would take
// minutes. At every size the tasks also run beside an incremental union-find over plain arrays (each
// task adds its part, links it to the neighbour whose border tiles meet its own, and leaves every
// part's island findable), which must end with the same islands ("UnionFindUsPerTask",
// "EngineOverUnionFind").
// Each part is built, untimed, just before its task (every form alike: see TimeTasksOnFreshParts),
// because that is how the game feeds the task: a grid tile's surface analysis builds its parts, the
// game thread takes them over and queues the grid tile's world grid task at once, and the one task
// at a time runs that queue in order, so a task finds its own parts just built and its neighbours'
// parts touched by the tasks before it. Parts do not wait in bulk; the world maps are what grows
// with the world. Building every part of the row first would leave a large row's parts out of the
// cache, a cold part the game's task never sees. A task's figure holds one pair of clock readings
// (about 0.02 us, the same at every size).
// BM_WorldGridTaskScaling asks whether a task's cost follows the work: in each iteration the same
// engine form runs on 50 fresh rows of 10^3 parts and one of 5 * 10^4 (as many tasks each way, the
// sizes in turn, the first alternating), with the union-find beside each row, and prints the two costs
// a task and their ratio ("LargeOverSmall", 1 for a cost that follows the work) beside the
// union-find's own ("UnionFindLargeOverSmall") and that of the same islands kept in std::unordered_map
// and std::unordered_set ("HashedLargeOverSmall"), maps reached by key that grow with the world as
// the world maps do but publish nothing.
#include "Navigation/PurroWorldGridTaskWorker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// The part of grid tile X of a row along X, with border tiles toward both neighbours.
TSharedPtr<PurroGridTilePart> MakeRowPart(int32 X)
{
    const FTarnwickTile Grid(X, 0, 0);
    PurroGridTilePart Built(Grid, 100, 0);
    FPathTileMap Tiles;
    for (const int32 TX : {X * 16 - 1, X * 16, X * 16 + 15, X * 16 + 16})
    {
        FTarnwickPathTileData D;
        D.Tile = FTarnwickTile(TX, 0, 0);
        D.TileSize = 100;
        Tiles.Add(D.Tile, D);
    }
    Built.SetPathTiles(MoveTemp(Tiles));
    Built.BorderTilesByNeighborGridTile.Add(FTarnwickTile(X - 1, 0, 0), TArray<FTarnwickTile>{FTarnwickTile(X * 16 - 1, 0, 0)});
    Built.BorderTilesByNeighborGridTile.Add(FTarnwickTile(X + 1, 0, 0), TArray<FTarnwickTile>{FTarnwickTile(X * 16 + 16, 0, 0)});
    return PurroGridTilePart::Publish(Built);
}

// The straightforward publication: a plain copy of every world map.
struct FPlainSnapshots
{
    TMap<const PurroGridTilePart*, int32> IslandIdByTilePart;
    TMap<int32, TMap<const PurroGridTilePart*, TWeakPtr<PurroGridTilePart>>> TilePartsByIsland;
    TMap<FTarnwickTile, TArray<TSharedPtr<PurroGridTilePart>>> TilePartsByGridTile;
};

TSharedPtr<const FPlainSnapshots> CopyEverything(const FWorldGridData& Data)
{
    TSharedPtr<FPlainSnapshots> Out = std::make_shared<FPlainSnapshots>();
    Data.IslandIdByTilePart.ForEach([&Out](const PurroGridTilePart* Key, const FWorldIslandMember& M) { Out->IslandIdByTilePart.Add(Key, M.IslandId); });
    for (const auto& Island : Data.IslandParts)
    {
        auto& Set = Out->TilePartsByIsland.FindOrAdd(Island.Key);
        Island.Value.ForEach([&Set](const PurroGridTilePart* Key, const TWeakPtr<PurroGridTilePart>& W) { Set.Add(Key, W); });
    }
    Data.TilePartsByGridTile.ForEach(
        [&Out](const FTarnwickTile& Key, const TArray<TSharedPtr<PurroGridTilePart>>& Parts) { Out->TilePartsByGridTile.Add(Key, Parts); });
    return Out;
}

// Both forms run the task's linking and island steps; they differ in how they publish.
void RunTaskSteps(FWorldGridData& Data, const TArray<TSharedPtr<PurroGridTilePart>>& Parts, int32 X)
{
    TArray<TSharedPtr<PurroGridTilePart>> Modified;
    const TArray<TSharedPtr<PurroGridTilePart>> Own{Parts[X]};
    TArray<TSharedPtr<PurroGridTilePart>> Neighbor;
    if (X > 0)
    {
        Neighbor.Add(Parts[X - 1]);
    }
    PurroWorldGridTaskWorker::RemoveOldGridTileParts(Data, Parts[X]->GridTile);
    Data.TilePartsByGridTile.Add(Parts[X]->GridTile, Own);
    PurroWorldGridTaskWorker::TryConnect(Modified, Neighbor, Parts[X]);
    for (const TSharedPtr<PurroGridTilePart>& Q : Neighbor)
    {
        PurroWorldGridTaskWorker::TryConnect(Modified, Own, Q);
    }
    PurroWorldGridTaskWorker::FloodFillConnections(Data, Parts[X]);
}

// The same part in plain arrays: its path tile columns and its border tiles.
struct FPlainRowPart
{
    std::array<int32, 4> Tiles;
    int32 BorderBefore;
    int32 BorderAfter;
};

FPlainRowPart MakePlainRowPart(int32 X)
{
    return {{X * 16 - 1, X * 16, X * 16 + 15, X * 16 + 16}, X * 16 - 1, X * 16 + 16};
}

bool HoldsTile(const FPlainRowPart& Part, int32 Tile)
{
    for (const int32 T : Part.Tiles)
        if (T == Tile) return true;
    return false;
}

// Union by size with path halving.
class FPlainUnionFind
{
public:
    explicit FPlainUnionFind(int32 N) : Parent(static_cast<size_t>(N)), Size(static_cast<size_t>(N), 1) {}
    void Add(int32 Part) { Parent[Part] = Part; }
    int32 Find(int32 Part)
    {
        while (Parent[Part] != Part)
        {
            Parent[Part] = Parent[Parent[Part]];
            Part = Parent[Part];
        }
        return Part;
    }
    void Union(int32 A, int32 B)
    {
        A = Find(A);
        B = Find(B);
        if (A == B) return;
        if (Size[A] < Size[B]) std::swap(A, B);
        Parent[B] = A;
        Size[A] += Size[B];
    }

private:
    std::vector<int32> Parent;
    std::vector<int32> Size;
};

// The same islands over the containers one would reach for first: the part's island in a
// std::unordered_map keyed by the part's address, each island's members in a std::unordered_set,
// and the part of each grid tile column in a std::unordered_map. A task files its part under its
// column, gives the part an island of its own and merges it with its neighbour's when their border
// tiles meet, the smaller island's members moving to the larger. Like the world maps, these grow
// with the world and are reached by key, so their cost at a large size shows what keyed maps alone
// do there.
class FHashedIslands
{
public:
    void Add(const FPlainRowPart* Part, int32 Column)
    {
        // A fresh row writes each column once: the look-up finds no old part to replace.
        PartByColumn.emplace(Column, Part);
        const int32 Id = NextIsland++;
        IslandByPart.emplace(Part, Id);
        MembersByIsland[Id].insert(Part);
        if (const auto Before = PartByColumn.find(Column - 1);
            Before != PartByColumn.end() && HoldsTile(*Before->second, Part->BorderBefore) && HoldsTile(*Part, Before->second->BorderAfter))
        {
            Merge(Id, IslandByPart.at(Before->second));
        }
    }
    int32 IslandOf(const FPlainRowPart* Part) const { return IslandByPart.at(Part); }

private:
    void Merge(int32 A, int32 B)
    {
        if (A == B) return;
        auto Into = MembersByIsland.find(A);
        auto From = MembersByIsland.find(B);
        if (Into->second.size() < From->second.size()) std::swap(Into, From);
        for (const FPlainRowPart* Member : From->second)
        {
            IslandByPart[Member] = Into->first;
            Into->second.insert(Member);
        }
        MembersByIsland.erase(From);
    }

    std::unordered_map<const FPlainRowPart*, int32> IslandByPart;
    std::unordered_map<int32, std::unordered_set<const FPlainRowPart*>> MembersByIsland;
    std::unordered_map<int32, const FPlainRowPart*> PartByColumn;
    int32 NextIsland = 0;
};

// Island ids renumbered by first appearance, so two forms that number islands differently compare equal.
std::vector<int32> Canonical(const std::vector<int32>& Ids)
{
    std::unordered_map<int32, int32> Renumbered;
    std::vector<int32> Out;
    Out.reserve(Ids.size());
    for (const int32 Id : Ids) Out.push_back(Renumbered.try_emplace(Id, static_cast<int32>(Renumbered.size())).first->second);
    return Out;
}

double Seconds(std::chrono::steady_clock::time_point Since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

// The tasks of a row in order, each part built just before its task as the surface analysis builds
// it: the parts of the next TasksPerReading tasks are built (BuildPart, untimed), then those tasks
// run (RunTask, timed between two clock readings). The world grid task forms read the clock around
// each task; the union-find around 16 of its steps, as one step costs less than a clock reading.
constexpr int32 EngineTasksPerReading = 1;
constexpr int32 UnionFindTasksPerReading = 16;

template <typename FBuildPart, typename FRunTask>
double TimeTasksOnFreshParts(int32 N, int32 TasksPerReading, FBuildPart&& BuildPart, FRunTask&& RunTask)
{
    double Elapsed = 0.0;
    for (int32 First = 0; First < N; First += TasksPerReading)
    {
        const int32 End = std::min(N, First + TasksPerReading);
        for (int32 X = First; X < End; ++X) BuildPart(X);
        const auto Start = std::chrono::steady_clock::now();
        for (int32 X = First; X < End; ++X) RunTask(X);
        Elapsed += Seconds(Start);
    }
    return Elapsed;
}

// One engine run of the task over a fresh row of N parts: the seconds of the tasks alone, the
// parts' island ids in Islands.
double TimeEngineRow(int32 N, std::vector<int32>& Islands)
{
    TArray<TSharedPtr<PurroGridTilePart>> Parts;
    Parts.Reserve(N);
    FWorldGridData Data;
    const double Elapsed = TimeTasksOnFreshParts(
        N, EngineTasksPerReading, [&Parts](int32 X) { Parts.Add(MakeRowPart(X)); },
        [&](int32 X) {
            RunTaskSteps(Data, Parts, X);
            PurroWorldGridTaskWorker::MakeShareablePointers(Data);
        });
    Islands.clear();
    Islands.reserve(static_cast<size_t>(N));
    for (const TSharedPtr<PurroGridTilePart>& P : Parts)
    {
        Islands.push_back(Data.SharedIslandIdByTilePart->Find(P.get())->IslandId);
    }
    return Elapsed;
}

// The union-find over the same row: the seconds of its steps alone, each part's set in Islands.
double TimeUnionFindRow(int32 N, std::vector<int32>& Islands)
{
    std::vector<FPlainRowPart> Row;
    Row.reserve(static_cast<size_t>(N));
    FPlainUnionFind Sets(N);
    const double Elapsed = TimeTasksOnFreshParts(
        N, UnionFindTasksPerReading, [&Row](int32 X) { Row.push_back(MakePlainRowPart(X)); },
        [&](int32 X) {
            Sets.Add(X);
            if (X > 0 && HoldsTile(Row[X - 1], Row[X].BorderBefore) && HoldsTile(Row[X], Row[X - 1].BorderAfter)) Sets.Union(X, X - 1);
            benchmark::DoNotOptimize(Sets.Find(X));
        });
    Islands.clear();
    Islands.reserve(static_cast<size_t>(N));
    for (int32 X = 0; X < N; ++X) Islands.push_back(Sets.Find(X));
    return Elapsed;
}

// The keyed maps over the same row, each part on the heap as the game's are: the seconds of their
// steps alone, each part's island in Islands.
double TimeHashedRow(int32 N, std::vector<int32>& Islands)
{
    std::vector<std::unique_ptr<FPlainRowPart>> Row;
    Row.reserve(static_cast<size_t>(N));
    FHashedIslands Sets;
    const double Elapsed = TimeTasksOnFreshParts(
        N, UnionFindTasksPerReading, [&Row](int32 X) { Row.push_back(std::make_unique<FPlainRowPart>(MakePlainRowPart(X))); },
        [&](int32 X) {
            Sets.Add(Row[X].get(), X);
            benchmark::DoNotOptimize(Sets.IslandOf(Row[X].get()));
        });
    Islands.clear();
    Islands.reserve(static_cast<size_t>(N));
    for (const std::unique_ptr<FPlainRowPart>& Part : Row) Islands.push_back(Sets.IslandOf(Part.get()));
    return Elapsed;
}

void BM_WorldGridTasks(benchmark::State& State)
{
    const int32 N = static_cast<int32>(State.range(0));
    const bool bWithReference = N <= 10000;
    double EngineSeconds = 0.0;
    double ReferenceSeconds = 0.0;
    double UnionFindSeconds = 0.0;
    int64 Iterations = 0;
    for (auto _ : State)
    {
        std::vector<int32> EngineIslands;
        std::vector<int32> ReferenceIslands;
        std::vector<int32> UnionFindIslands;
        auto RunUnionFind = [&] { UnionFindSeconds += TimeUnionFindRow(N, UnionFindIslands); };
        auto RunEngine = [&] { EngineSeconds += TimeEngineRow(N, EngineIslands); };
        auto RunReference = [&] {
            TArray<TSharedPtr<PurroGridTilePart>> Parts;
            Parts.Reserve(N);
            FWorldGridData Data;
            TSharedPtr<const FPlainSnapshots> Published;
            ReferenceSeconds += TimeTasksOnFreshParts(
                N, EngineTasksPerReading, [&Parts](int32 X) { Parts.Add(MakeRowPart(X)); },
                [&](int32 X) {
                    RunTaskSteps(Data, Parts, X);
                    Published = CopyEverything(Data);
                });
            for (const TSharedPtr<PurroGridTilePart>& P : Parts)
            {
                ReferenceIslands.push_back(Published->IslandIdByTilePart.FindChecked(P.get()));
            }
        };
        if (Iterations++ % 2 == 0)
        {
            RunEngine();
            RunUnionFind();
            if (bWithReference)
            {
                RunReference();
            }
        }
        else
        {
            if (bWithReference)
            {
                RunReference();
            }
            RunUnionFind();
            RunEngine();
        }
        if (Canonical(EngineIslands) != Canonical(UnionFindIslands))
        {
            State.SkipWithError("the world grid tasks and the union-find disagree");
            break;
        }
        if (bWithReference && EngineIslands != ReferenceIslands)
        {
            State.SkipWithError("the chunked and the copied snapshots disagree");
            break;
        }
    }
    State.counters["Parts"] = N;
    State.counters["EngineUsPerTask"] = EngineSeconds * 1e6 / static_cast<double>(Iterations * N);
    State.counters["UnionFindUsPerTask"] = UnionFindSeconds * 1e6 / static_cast<double>(Iterations * N);
    State.counters["EngineOverUnionFind"] = UnionFindSeconds > 0.0 ? EngineSeconds / UnionFindSeconds : 0.0;
    if (bWithReference)
    {
        State.counters["CopyUsPerTask"] = ReferenceSeconds * 1e6 / static_cast<double>(Iterations * N);
        State.counters["CopyOverEngine"] = EngineSeconds > 0.0 ? ReferenceSeconds / EngineSeconds : 0.0;
    }
}

// Whether the cost of a task follows the work: in each iteration the engine runs SmallRounds fresh
// rows of SmallParts and one fresh row of LargeParts (as many tasks each way), the sizes in turn
// with the one that goes first alternating, each row beside the union-find over the same row. The
// union-find's own ratio shows what the machine alone does to the larger size.
void BM_WorldGridTaskScaling(benchmark::State& State)
{
    constexpr int32 SmallParts = 1000;
    constexpr int32 LargeParts = 50000;
    constexpr int32 SmallRounds = LargeParts / SmallParts;
    double SmallSeconds = 0.0;
    double LargeSeconds = 0.0;
    double SmallUnionFindSeconds = 0.0;
    double LargeUnionFindSeconds = 0.0;
    double SmallHashedSeconds = 0.0;
    double LargeHashedSeconds = 0.0;
    int64 Iterations = 0;
    std::vector<int32> EngineIslands;
    std::vector<int32> UnionFindIslands;
    std::vector<int32> HashedIslands;
    bool bAgree = true;
    auto RunSize = [&](int32 N, int32 Rounds, double& EngineSeconds, double& UnionFindSeconds, double& HashedSeconds) {
        for (int32 Round = 0; Round < Rounds && bAgree; ++Round)
        {
            EngineSeconds += TimeEngineRow(N, EngineIslands);
            UnionFindSeconds += TimeUnionFindRow(N, UnionFindIslands);
            HashedSeconds += TimeHashedRow(N, HashedIslands);
            const std::vector<int32> Expected = Canonical(UnionFindIslands);
            bAgree = Canonical(EngineIslands) == Expected && Canonical(HashedIslands) == Expected;
        }
    };
    for (auto _ : State)
    {
        if (Iterations++ % 2 == 0)
        {
            RunSize(SmallParts, SmallRounds, SmallSeconds, SmallUnionFindSeconds, SmallHashedSeconds);
            RunSize(LargeParts, 1, LargeSeconds, LargeUnionFindSeconds, LargeHashedSeconds);
        }
        else
        {
            RunSize(LargeParts, 1, LargeSeconds, LargeUnionFindSeconds, LargeHashedSeconds);
            RunSize(SmallParts, SmallRounds, SmallSeconds, SmallUnionFindSeconds, SmallHashedSeconds);
        }
        if (!bAgree)
        {
            State.SkipWithError("the world grid tasks, the union-find and the keyed maps disagree");
            break;
        }
    }
    const double Tasks = static_cast<double>(Iterations) * LargeParts;
    State.counters["SmallUsPerTask"] = SmallSeconds * 1e6 / Tasks;
    State.counters["LargeUsPerTask"] = LargeSeconds * 1e6 / Tasks;
    State.counters["LargeOverSmall"] = SmallSeconds > 0.0 ? LargeSeconds / SmallSeconds : 0.0;
    State.counters["UnionFindSmallUsPerTask"] = SmallUnionFindSeconds * 1e6 / Tasks;
    State.counters["UnionFindLargeUsPerTask"] = LargeUnionFindSeconds * 1e6 / Tasks;
    State.counters["UnionFindLargeOverSmall"] = SmallUnionFindSeconds > 0.0 ? LargeUnionFindSeconds / SmallUnionFindSeconds : 0.0;
    State.counters["HashedSmallUsPerTask"] = SmallHashedSeconds * 1e6 / Tasks;
    State.counters["HashedLargeUsPerTask"] = LargeHashedSeconds * 1e6 / Tasks;
    State.counters["HashedLargeOverSmall"] = SmallHashedSeconds > 0.0 ? LargeHashedSeconds / SmallHashedSeconds : 0.0;
}
}

BENCHMARK(BM_WorldGridTasks)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_WorldGridTaskScaling)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

BENCHMARK_MAIN();
