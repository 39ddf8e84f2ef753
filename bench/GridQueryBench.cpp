// Grid queries over 10^6 registered instances (100 managers of 10^4 instances each, boxes 20 to 300
// units wide scattered over 200,000 x 200,000 units: about 25 per 1,000-unit cell, as foliage is)
// with box queries that return about 5,000 and 20,000 items: QueryByTag with box filtering at
// distance 0, so the result is exactly the boxes that touch or overlap the query box.
//
// References, in the same iterations and in alternating order, over the same boxes as plain structs:
// - a plain scan of every box (what a user without a spatial index writes);
// - a uniform grid over plain arrays: 1,000-unit cells in one flat array of item ranges (the cell size
//   fits the data: no box is wider than a cell), visiting the cells that overlap the query box
//   widened by the widest box, testing each box. This is the best case for a grid that knows its data;
//   the goal is a ratio of at most 1.5.
// And the anisotropic view-cone filter over 10^4 items against the same test written as a plain loop.
// "ratio" is engine / reference.
#include "BenchReference.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "NativeGameplayTags.h"
#include "RZ_GridQuerySubsystem.h"
#include "UObject/GarbageCollection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_Bench_Foliage, "Bench.GridQuery.Foliage");

constexpr int32 Managers = 100;
constexpr int32 InstancesPerManager = 10000;
constexpr double WorldSide = 200000.0;
constexpr double MaxBoxWidth = 300.0;
constexpr double UniformCellSize = 1000.0;
constexpr int32 QueryCount = 64;

bool Overlaps(const FBox& A, const FBox& B)
{
    return A.Min.X <= B.Max.X && A.Max.X >= B.Min.X && A.Min.Y <= B.Max.Y && A.Max.Y >= B.Min.Y && A.Min.Z <= B.Max.Z && A.Max.Z >= B.Min.Z;
}

// A flat uniform grid over the boxes: item indexes sorted by the cell of the box's centre.
struct FUniformGrid
{
    int32 CellsPerSide = 0;
    std::vector<int32> CellStart;
    std::vector<int32> ItemOfSlot;

    void Build(const std::vector<FRZ_GridQueryItem>& Items)
    {
        CellsPerSide = static_cast<int32>(WorldSide / UniformCellSize);
        std::vector<int32> CellOf(Items.size());
        CellStart.assign(static_cast<size_t>(CellsPerSide) * CellsPerSide + 1, 0);
        for (size_t Index = 0; Index < Items.size(); ++Index)
        {
            CellOf[Index] = CellIndex(Items[Index].BoundingBox.GetCenter());
            ++CellStart[CellOf[Index] + 1];
        }
        for (size_t Cell = 1; Cell < CellStart.size(); ++Cell) CellStart[Cell] += CellStart[Cell - 1];
        std::vector<int32> Fill(CellStart.begin(), CellStart.end() - 1);
        ItemOfSlot.resize(Items.size());
        for (size_t Index = 0; Index < Items.size(); ++Index) ItemOfSlot[Fill[CellOf[Index]]++] = static_cast<int32>(Index);
    }

    int32 Clamp(double Coordinate) const
    {
        return std::clamp(static_cast<int32>(std::floor(Coordinate / UniformCellSize)), 0, CellsPerSide - 1);
    }
    int32 CellIndex(const FVector& Point) const { return Clamp(Point.Y) * CellsPerSide + Clamp(Point.X); }

    void Query(const FBox& Box, const std::vector<FRZ_GridQueryItem>& Items, std::vector<FRZ_GridQueryItem>& Out) const
    {
        const double Reach = MaxBoxWidth * 0.5;
        const int32 MinX = Clamp(Box.Min.X - Reach), MaxX = Clamp(Box.Max.X + Reach);
        const int32 MinY = Clamp(Box.Min.Y - Reach), MaxY = Clamp(Box.Max.Y + Reach);
        for (int32 Y = MinY; Y <= MaxY; ++Y)
        {
            for (int32 X = MinX; X <= MaxX; ++X)
            {
                const int32 Cell = Y * CellsPerSide + X;
                for (int32 Slot = CellStart[Cell]; Slot < CellStart[Cell + 1]; ++Slot)
                {
                    const FRZ_GridQueryItem& Item = Items[ItemOfSlot[Slot]];
                    if (Overlaps(Item.BoundingBox, Box)) Out.push_back(Item);
                }
            }
        }
    }
};

// One world with the instances registered in its grid-query subsystem, and the same boxes as
// plain structs for the references. Built once for every benchmark of the run.
struct FScene
{
    UWorld* World = nullptr;
    URZ_GridQuerySubsystem* Subsystem = nullptr;
    std::vector<FRZ_GridQueryItem> Plain;
    FUniformGrid Uniform;

    FScene()
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("GridQueryBench")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL());
        World->BeginPlay();
        Subsystem = URZ_GridQuerySubsystem::Get(World);
        std::mt19937 Random(20261229);
        std::uniform_real_distribution<double> Position(0.0, WorldSide);
        std::uniform_real_distribution<double> Width(20.0, MaxBoxWidth);
        Plain.reserve(static_cast<size_t>(Managers) * InstancesPerManager);
        for (int32 ManagerIndex = 0; ManagerIndex < Managers; ++ManagerIndex)
        {
            AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
            URZ_GridQueryManager* Manager = Subsystem->AddNewManager(Owner, URZ_GridQueryManager::StaticClass(), TAG_Bench_Foliage);
            for (int32 Instance = 0; Instance < InstancesPerManager; ++Instance)
            {
                const FVector Centre(Position(Random), Position(Random), 0.0);
                const double W = Width(Random);
                Plain.push_back(Manager->AddInstance(FBox(Centre - FVector(W * 0.5, W * 0.5, W), Centre + FVector(W * 0.5, W * 0.5, W)), Instance));
            }
        }
        Uniform.Build(Plain);
    }
};

FScene& Scene()
{
    static FScene* Built = new FScene();
    return *Built;
}

// Query boxes of the side that returns about Expected items at the scene's density.
std::vector<FBox> QueryBoxes(int32 Expected)
{
    const double Density = static_cast<double>(Managers) * InstancesPerManager / (WorldSide * WorldSide);
    const double Side = std::sqrt(Expected / Density);
    std::mt19937 Random(7);
    std::uniform_real_distribution<double> Position(Side, WorldSide - Side);
    std::vector<FBox> Boxes;
    for (int32 Index = 0; Index < QueryCount; ++Index)
    {
        const FVector Centre(Position(Random), Position(Random), 0.0);
        Boxes.push_back(FBox(Centre - FVector(Side * 0.5, Side * 0.5, 1000.0), Centre + FVector(Side * 0.5, Side * 0.5, 1000.0)));
    }
    return Boxes;
}

template <typename ReferenceT>
void RunBoxQueries(benchmark::State& State, ReferenceT&& Reference)
{
    FScene& Built = Scene();
    const std::vector<FBox> Boxes = QueryBoxes(static_cast<int32>(State.range(0)));
    TArray<FRZ_GridQueryItem> EngineOut;
    std::vector<FRZ_GridQueryItem> ReferenceOut;
    ReferenceOut.reserve(1 << 16);
    size_t Next = 0;
    int64_t Found = 0;
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            EngineOut.Reset(EngineOut.Max());
            Built.Subsystem->QueryByTag(Boxes[Next % Boxes.size()], EngineOut, TAG_Bench_Foliage, 0.0f, true);
            benchmark::DoNotOptimize(EngineOut.GetData());
        },
        [&] {
            ReferenceOut.clear();
            Reference(Built, Boxes[Next % Boxes.size()], ReferenceOut);
            benchmark::DoNotOptimize(ReferenceOut.data());
        },
        [&] {
            // Both sides found the same boxes.
            if (static_cast<size_t>(EngineOut.Num()) != ReferenceOut.size())
            {
                std::fprintf(stderr, "engine found %d boxes, the reference %zu\n", EngineOut.Num(), ReferenceOut.size());
                std::abort();
            }
            Found += EngineOut.Num();
            ++Next;
        });
    State.counters["items"] = State.iterations() > 0 ? static_cast<double>(Found) / static_cast<double>(State.iterations()) : 0.0;
}

void BM_BoxQueryAgainstPlainScan(benchmark::State& State)
{
    RunBoxQueries(State, [](const FScene& Built, const FBox& Box, std::vector<FRZ_GridQueryItem>& Out) {
        for (const FRZ_GridQueryItem& Item : Built.Plain)
        {
            if (Overlaps(Item.BoundingBox, Box)) Out.push_back(Item);
        }
    });
}

void BM_BoxQueryAgainstUniformGrid(benchmark::State& State)
{
    RunBoxQueries(State, [](const FScene& Built, const FBox& Box, std::vector<FRZ_GridQueryItem>& Out) {
        Built.Uniform.Query(Box, Built.Plain, Out);
    });
}

// 10^4 boxes around a camera at the origin looking along +X (45 degrees each side, 30 up and down).
void BM_AnisotropicFilterAgainstPlainLoop(benchmark::State& State)
{
    std::mt19937 Random(11);
    std::uniform_real_distribution<double> Position(-5000.0, 5000.0);
    std::uniform_real_distribution<double> Width(20.0, 300.0);
    TArray<FRZ_GridQueryItem> Items;
    for (int32 Index = 0; Index < 10000; ++Index)
    {
        FRZ_GridQueryItem Item;
        const FVector Centre(Position(Random), Position(Random), Position(Random) * 0.2);
        const double W = Width(Random);
        Item.BoundingBox = FBox(Centre - FVector(W * 0.5), Centre + FVector(W * 0.5));
        Item.InstanceIndex = Index;
        Items.Add(Item);
    }
    const float TanYaw = std::tan(45.0f * (3.14159265f / 180.0f));
    const float TanPitch = std::tan(30.0f * (3.14159265f / 180.0f));
    TArray<FRZ_GridQueryItem> EngineWork;
    std::vector<FRZ_GridQueryItem> ReferenceWork;
    EngineWork.Reserve(Items.Num());
    ReferenceWork.reserve(Items.Num());
    TW::Bench::RunAgainstReference(
        State,
        [&] {
            EngineWork = Items;
            URZ_GridQuerySubsystem::FilterByAnisotropicAngle(EngineWork, FVector::ZeroVector, FRotator::ZeroRotator, 30.0f, 45.0f);
            benchmark::DoNotOptimize(EngineWork.GetData());
        },
        [&] {
            // The camera's axes are the world's: forward X, right Y, up Z.
            ReferenceWork.assign(Items.begin(), Items.end());
            size_t Kept = 0;
            for (const FRZ_GridQueryItem& Item : ReferenceWork)
            {
                const FVector C = Item.BoundingBox.GetCenter();
                const FVector E = Item.BoundingBox.GetExtent();
                const float Depth = static_cast<float>(E.X + C.X);
                if (Depth <= 0.0f) continue;
                const float H = std::max(0.0f, static_cast<float>(std::abs(C.Y) - E.Y)) / (Depth * TanYaw);
                const float V = std::max(0.0f, static_cast<float>(std::abs(C.Z) - E.Z)) / (Depth * TanPitch);
                if (H * H + V * V <= 1.0f) ReferenceWork[Kept++] = Item;
            }
            ReferenceWork.resize(Kept);
            benchmark::DoNotOptimize(ReferenceWork.data());
        },
        [&] {
            if (static_cast<size_t>(EngineWork.Num()) != ReferenceWork.size())
            {
                std::fprintf(stderr, "engine kept %d boxes, the reference %zu\n", EngineWork.Num(), ReferenceWork.size());
                std::abort();
            }
        });
}
}

BENCHMARK(BM_BoxQueryAgainstPlainScan)->Arg(5000)->Arg(20000)->Iterations(40)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_BoxQueryAgainstUniformGrid)->Arg(5000)->Arg(20000)->Iterations(400)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_AnisotropicFilterAgainstPlainLoop)->Iterations(400)->Unit(benchmark::kMicrosecond)->UseManualTime();

BENCHMARK_MAIN();
