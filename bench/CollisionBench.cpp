// Capsule sweeps against the voxel terrain: 10^5 sweeps of the character's capsule (34 x 88), each
// 1 m sideways and 3 m down from 1.5 m above the ground, as the navigation build runs them. Each
// iteration runs the same sweeps as one plain loop on this thread and spread over a pool of 1, 4 or
// every core's worth of threads, in alternating order; "Speedup" is the loop's time over the pool's.
// The reference, in the same iterations: the same capsule swept the same way on this thread through
// Bullet's heightfield of the same samples (btHeightfieldTerrainShape, 50 cm cells, its own choice of
// each cell's diagonal; in metres, the scale Bullet is tuned for); "LoopOverBullet" is the loop's time over Bullet's, "HitsAgree" the share of
// sweeps both call hits or misses alike.
#include "Async/Async.h"
#include "Misc/QueuedThreadPool.h"
#include "Physics/PhysicsScene.h"
#include "VoxelCollision.h"
#include "VoxelTerrain.h"

#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>
#include <chrono>
#include <thread>

namespace
{
constexpr int32 NumSweeps = 100000;
constexpr int32 SweepsPerJob = 500;

// The terrain's collision surface as Bullet's heightfield: the same samples (every 50 cm, on the
// grid through the origin) over the swept area.
struct FBulletTerrain
{
    // Bullet works in metres.
    static constexpr double Metres = 0.01;
    static constexpr double Cell = 50.0;
    static constexpr int32 First = -206;
    static constexpr int32 Samples = 413;
    std::vector<float> Heights;
    btDefaultCollisionConfiguration Configuration;
    btCollisionDispatcher Dispatcher{&Configuration};
    btDbvtBroadphase Broadphase;
    btCollisionWorld World{&Dispatcher, &Broadphase, &Configuration};
    std::unique_ptr<btHeightfieldTerrainShape> Shape;
    btCollisionObject Object;
    btCapsuleShapeZ Capsule{34.0 * Metres, 2.0 * (88.0 - 34.0) * Metres};

    explicit FBulletTerrain(const IPhysicsHeightField& Surface)
    {
        Heights.resize(static_cast<size_t>(Samples) * Samples);
        float Low = 1e30f;
        float High = -1e30f;
        for (int32 Y = 0; Y < Samples; ++Y)
        {
            for (int32 X = 0; X < Samples; ++X)
            {
                const float Height = static_cast<float>(Surface.GetHeight((First + X) * Cell, (First + Y) * Cell) * Metres);
                Heights[static_cast<size_t>(Y) * Samples + X] = Height;
                Low = std::min(Low, Height);
                High = std::max(High, Height);
            }
        }
        Shape = std::make_unique<btHeightfieldTerrainShape>(Samples, Samples, Heights.data(), 1.0f, Low, High, 2, PHY_FLOAT, false);
        Shape->setLocalScaling(btVector3(static_cast<btScalar>(Cell * Metres), static_cast<btScalar>(Cell * Metres), 1.0));
        // Bullet centres the field on the object's origin, the heights on the middle of their range.
        const double Middle = (First + (Samples - 1) / 2.0) * Cell * Metres;
        btTransform Place;
        Place.setIdentity();
        Place.setOrigin(btVector3(static_cast<btScalar>(Middle), static_cast<btScalar>(Middle), (Low + High) / 2.0f));
        Object.setCollisionShape(Shape.get());
        Object.setWorldTransform(Place);
        World.addCollisionObject(&Object);
        World.updateAabbs();
    }

    bool Sweep(const FVector& Start, const FVector& End)
    {
        btTransform From;
        From.setIdentity();
        From.setOrigin(btVector3(static_cast<btScalar>(Start.X * Metres), static_cast<btScalar>(Start.Y * Metres), static_cast<btScalar>(Start.Z * Metres)));
        btTransform To;
        To.setIdentity();
        To.setOrigin(btVector3(static_cast<btScalar>(End.X * Metres), static_cast<btScalar>(End.Y * Metres), static_cast<btScalar>(End.Z * Metres)));
        btCollisionWorld::ClosestConvexResultCallback Result(From.getOrigin(), To.getOrigin());
        World.convexSweepTest(&Capsule, From, To, Result);
        return Result.hasHit();
    }
};

struct FBenchScene
{
    FPhysicsScene Scene;
    TArray<FVector> Starts;
    std::unique_ptr<FBulletTerrain> Bullet;

    FBenchScene()
    {
        FVoxelTerrainDesc Desc;
        Desc.Seed = 4321;
        TSharedPtr<const FVoxelTerrain> Terrain = std::make_shared<const FVoxelTerrain>(Desc);
        TSharedPtr<const IPhysicsHeightField> Surface = MakeVoxelTerrainHeightField(Terrain);
        Scene.AddTerrain(Surface, FPhysicsFilter());
        Bullet = std::make_unique<FBulletTerrain>(*Surface);
        // Starts on a grid over 200 m x 200 m, 1.5 m above the ground under them.
        const int32 Side = 317;
        for (int32 Index = 0; Index < NumSweeps; ++Index)
        {
            const double X = (Index % Side) * 63.1 - 10000.0;
            const double Y = (Index / Side) * 63.7 - 10000.0;
            Starts.Add(FVector(X, Y, Terrain->GetHeight(nullptr, X, Y) + 150.0));
        }
    }

    // Sweeps [Begin, End); answers how many hit (so that nothing is optimised away), and marks each
    // sweep's hit in OutHits when given.
    int32 Run(int32 Begin, int32 End, std::vector<uint8>* OutHits = nullptr) const
    {
        static const FCollisionShape Capsule = FCollisionShape::MakeCapsule(34.0f, 88.0f);
        const FPhysicsQueryFilter Filter;
        int32 NumHits = 0;
        TArray<FPhysicsHit> Hits;
        for (int32 Index = Begin; Index < End; ++Index)
        {
            Hits.Reset();
            const bool bHit = Scene.Sweep(Capsule, FQuat::Identity, Starts[Index], Starts[Index] + FVector(100.0, 0.0, -300.0), Filter,
                                          EPhysicsQueryMode::Single, Hits);
            NumHits += bHit ? 1 : 0;
            if (OutHits) (*OutHits)[static_cast<size_t>(Index)] = bHit ? 1 : 0;
        }
        return NumHits;
    }

    // The same sweeps through Bullet (on this thread).
    int32 RunBullet(std::vector<uint8>& OutHits) const
    {
        int32 NumHits = 0;
        for (int32 Index = 0; Index < NumSweeps; ++Index)
        {
            const bool bHit = Bullet->Sweep(Starts[Index], Starts[Index] + FVector(100.0, 0.0, -300.0));
            NumHits += bHit ? 1 : 0;
            OutHits[static_cast<size_t>(Index)] = bHit ? 1 : 0;
        }
        return NumHits;
    }
};

const FBenchScene& BenchScene()
{
    static const FBenchScene Instance;
    return Instance;
}

double Seconds(std::chrono::steady_clock::time_point Since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Since).count();
}

void BM_CapsuleSweepsOnTerrain(benchmark::State& State)
{
    const FBenchScene& Bench = BenchScene();
    const int32 NumThreads = static_cast<int32>(State.range(0));
    TUniquePtr<FQueuedThreadPool> Pool = FQueuedThreadPool::Allocate();
    Pool->Create(static_cast<uint32>(NumThreads), 256 * 1024, TPri_Normal, TEXT("CollisionBench"));
    double LoopSeconds = 0.0;
    double PoolSeconds = 0.0;
    double BulletSeconds = 0.0;
    std::vector<uint8> LoopHits(NumSweeps, 0);
    std::vector<uint8> BulletHits(NumSweeps, 0);
    int64 Iterations = 0;
    for (auto _ : State)
    {
        auto RunPool = [&]
        {
            const auto Start = std::chrono::steady_clock::now();
            TArray<TFuture<int32>> Jobs;
            for (int32 Begin = 0; Begin < NumSweeps; Begin += SweepsPerJob)
            {
                Jobs.Add(AsyncPool(*Pool, [&Bench, Begin] { return Bench.Run(Begin, FMath::Min(Begin + SweepsPerJob, NumSweeps)); }));
            }
            int32 NumHits = 0;
            for (TFuture<int32>& Job : Jobs) NumHits += Job.Get();
            benchmark::DoNotOptimize(NumHits);
            PoolSeconds += Seconds(Start);
        };
        auto RunLoop = [&]
        {
            const auto Start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Bench.Run(0, NumSweeps, &LoopHits));
            LoopSeconds += Seconds(Start);
        };
        auto RunBullet = [&]
        {
            const auto Start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(Bench.RunBullet(BulletHits));
            BulletSeconds += Seconds(Start);
        };
        if (Iterations++ % 2 == 0)
        {
            RunLoop();
            RunBullet();
            RunPool();
        }
        else
        {
            RunPool();
            RunBullet();
            RunLoop();
        }
    }
    int64 Agree = 0;
    for (int32 Index = 0; Index < NumSweeps; ++Index) Agree += LoopHits[static_cast<size_t>(Index)] == BulletHits[static_cast<size_t>(Index)] ? 1 : 0;
    Pool->Destroy();
    State.counters["Threads"] = NumThreads;
    State.counters["LoopMsPer1e5"] = LoopSeconds * 1000.0 / static_cast<double>(Iterations);
    State.counters["PoolMsPer1e5"] = PoolSeconds * 1000.0 / static_cast<double>(Iterations);
    State.counters["Speedup"] = PoolSeconds > 0.0 ? LoopSeconds / PoolSeconds : 0.0;
    State.counters["BulletMsPer1e5"] = BulletSeconds * 1000.0 / static_cast<double>(Iterations);
    State.counters["LoopOverBullet"] = BulletSeconds > 0.0 ? LoopSeconds / BulletSeconds : 0.0;
    State.counters["HitsAgree"] = static_cast<double>(Agree) / NumSweeps;
}

int32 AllCores()
{
    return FMath::Max(1, static_cast<int32>(std::thread::hardware_concurrency()));
}
}

BENCHMARK(BM_CapsuleSweepsOnTerrain)->Arg(1)->Arg(4)->Arg(AllCores())->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

BENCHMARK_MAIN();
