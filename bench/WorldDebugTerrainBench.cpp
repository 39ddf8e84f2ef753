// The terrain view's near-end search against what a user would write instead.
//
// BM_FinishTerrainTable/N: FinishTerrainStatTable over N open spline ends (N / 2 splines of one to
// five metres spread over a square of 2 km, every third one starting within 0.4 m of the previous
// spline's end) in a table of 100 rows: the ends bucketed by 0.5 m cells in a hash map, the 27 cells
// around each end searched for another spline's end within 0.5 m, NearEnds and Isolated counted per
// row, and the table moved into the frame. The reference: the same answer from a plain loop over
// plain structs with a std::unordered_map of cells to index lists. The copy of the prepared input
// that each side consumes is not timed. "ratio" is engine / reference.
#include "BenchPair.h"
#include "Engine/EngineLoop.h"
#include "Model/RZ_WorldDebugStatDefinitions.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Providers/RZ_WorldDebugTerrainView.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelSplineComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int32 Rows = 100;

FEngineLoop& BenchLoop()
{
    static FEngineLoop Loop;
    static const bool bStarted = Loop.Init(FEngineLoop::FInitParams());
    check(bStarted);
    return Loop;
}

struct FPlainEnd
{
    double X = 0.0, Y = 0.0, Z = 0.0;
    int32 Spline = 0;
    int32 Row = 0;
};

struct FPlainCell
{
    int64_t X, Y, Z;
    bool operator==(const FPlainCell& Other) const { return X == Other.X && Y == Other.Y && Z == Other.Z; }
};
struct FPlainCellHash
{
    size_t operator()(const FPlainCell& Cell) const
    {
        uint64_t Hash = static_cast<uint64_t>(Cell.X) * 0x9E3779B97F4A7C15ull;
        Hash ^= static_cast<uint64_t>(Cell.Y) * 0xC2B2AE3D27D4EB4Full + (Hash << 6) + (Hash >> 2);
        Hash ^= static_cast<uint64_t>(Cell.Z) * 0x165667B19E3779F9ull + (Hash << 6) + (Hash >> 2);
        return static_cast<size_t>(Hash);
    }
};

FPlainCell PlainCellOf(const FPlainEnd& End)
{
    return {static_cast<int64_t>(std::floor(End.X * 0.02)), static_cast<int64_t>(std::floor(End.Y * 0.02)), static_cast<int64_t>(std::floor(End.Z * 0.02))};
}

// The plain answer: near ends and isolated splines per row.
void PlainNearEnds(const std::vector<FPlainEnd>& Ends, std::vector<int32>& Near, std::vector<int32>& Isolated)
{
    std::unordered_map<FPlainCell, std::vector<int32>, FPlainCellHash> Buckets;
    Buckets.reserve(Ends.size());
    for (int32 Index = 0; Index < static_cast<int32>(Ends.size()); ++Index) Buckets[PlainCellOf(Ends[Index])].push_back(Index);
    std::vector<bool> Flag(Ends.size(), false);
    for (int32 Index = 0; Index < static_cast<int32>(Ends.size()); ++Index)
    {
        const FPlainEnd& End = Ends[Index];
        const FPlainCell Cell = PlainCellOf(End);
        for (int64_t DX = -1; DX <= 1 && !Flag[Index]; ++DX)
            for (int64_t DY = -1; DY <= 1 && !Flag[Index]; ++DY)
                for (int64_t DZ = -1; DZ <= 1 && !Flag[Index]; ++DZ)
                {
                    const auto Found = Buckets.find({Cell.X + DX, Cell.Y + DY, Cell.Z + DZ});
                    if (Found == Buckets.end()) continue;
                    for (const int32 Other : Found->second)
                    {
                        const FPlainEnd& O = Ends[Other];
                        if (O.Spline == End.Spline) continue;
                        const double DXs = O.X - End.X, DYs = O.Y - End.Y, DZs = O.Z - End.Z;
                        if (DXs * DXs + DYs * DYs + DZs * DZs > 2500.0) continue;
                        Flag[Index] = true;
                        ++Near[End.Row];
                        break;
                    }
                }
    }
    for (size_t Index = 0; Index + 1 < Ends.size(); Index += 2)
    {
        if (!Flag[Index] && !Flag[Index + 1]) ++Isolated[Ends[Index].Row];
    }
}

struct FInputs
{
    FRZ_WorldDebugTerrainStats Stats;
    std::vector<FPlainEnd> Plain;
};

FInputs MakeInputs(int32 EndCount)
{
    BenchLoop();
    FInputs Inputs;
    Inputs.Stats = FRZ_WorldDebugTerrainStats(StreamsStatGroup());
    for (int32 Row = 0; Row < Rows; ++Row) Inputs.Stats.Table.FindOrAddRow(FString::Printf(TEXT("row%d"), Row), FString::Printf(TEXT("Row %d"), Row));
    UPackage* Outer = CreatePackage(*FString::Printf(TEXT("/Temp/TerrainBench%d"), EndCount));
    std::mt19937 Random(EndCount);
    std::uniform_real_distribution<double> Area(-100000.0, 100000.0);
    std::uniform_real_distribution<double> Step(-500.0, 500.0);
    std::uniform_real_distribution<double> Jitter(-20.0, 20.0);
    FVector PreviousEnd = FVector::ZeroVector;
    for (int32 Spline = 0; Spline < EndCount / 2; ++Spline)
    {
        const UVoxelSplineComponent* Component = NewObject<UVoxelSplineComponent>(Outer);
        const FVector Start = (Spline % 3 == 2) ? PreviousEnd + FVector(Jitter(Random), Jitter(Random), Jitter(Random))
                                                : FVector(Area(Random), Area(Random), Step(Random) * 0.1);
        const FVector End = Start + FVector(Step(Random), Step(Random), Step(Random) * 0.1);
        const int32 Row = Spline % Rows;
        for (const FVector& Point : {Start, End})
        {
            Inputs.Stats.Endpoints.Add({Point, Component, Row});
            Inputs.Plain.push_back({Point.X, Point.Y, Point.Z, Spline, Row});
        }
        PreviousEnd = End;
    }
    return Inputs;
}

void BM_FinishTerrainTable(benchmark::State& State)
{
    const int32 EndCount = static_cast<int32>(State.range(0));
    const FInputs Inputs = MakeInputs(EndCount);
    int64_t EngineNear = 0;
    int64_t PlainNear = 0;
    int64_t EngineIsolated = 0;
    int64_t PlainIsolated = 0;
    TW::Bench::RunPaired(
        State, EndCount,
        [&](TW::Bench::FStopwatch& Watch) {
            FRZ_WorldDebugTerrainStats Stats = Inputs.Stats;
            FRZ_WorldDebugFrame Frame;
            Watch.Start();
            FinishTerrainStatTable(Stats, Frame);
            Watch.Stop();
            EngineNear = EngineIsolated = 0;
            for (const FRZ_WorldDebugStatRow& Row : Frame.Stats[0].Rows)
            {
                EngineNear += Row.GetCount(TEXT("NearEnds"));
                EngineIsolated += Row.GetCount(TEXT("Isolated"));
            }
        },
        [&](TW::Bench::FStopwatch& Watch) {
            std::vector<FPlainEnd> Ends = Inputs.Plain;
            std::vector<int32> Near(Rows, 0);
            std::vector<int32> Isolated(Rows, 0);
            Watch.Start();
            PlainNearEnds(Ends, Near, Isolated);
            Watch.Stop();
            PlainNear = PlainIsolated = 0;
            for (int32 Row = 0; Row < Rows; ++Row)
            {
                PlainNear += Near[Row];
                PlainIsolated += Isolated[Row];
            }
        });
    if (EngineNear != PlainNear || EngineIsolated != PlainIsolated) State.SkipWithError("the two sides disagree");
    State.counters["near_ends"] = static_cast<double>(EngineNear);
    State.counters["isolated"] = static_cast<double>(EngineIsolated);
}
}

BENCHMARK(BM_FinishTerrainTable)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
