// Runtime chunks receiving pieces: a world whose 1,000 chunks stand 20,000 units apart (one piece
// each) takes 10,000 more pieces, ten near each chunk, through the primary grid's AddStructureRecord
// (identifier, chunk choice, registration, cull distance, the added event). The reference is what a
// user would write over plain structs: chunks in a vector, found through a hash of their cells,
// records appended to the chunk's vector while it has room.
#include "BenchPair.h"
#include "Components/SceneComponent.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Construction/RZ_StructureGridSettings.h"
#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "Construction/TarnwickConstructionSubsystem.h"
#include "Engine/World.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The construction subsystem as the content's script makes it.
class UBenchConstructionSubsystem : public UTarnwickConstructionSubsystem
{
    DECLARE_CLASS(UBenchConstructionSubsystem, UTarnwickConstructionSubsystem)

public:
    UBenchConstructionSubsystem() = default;
    bool ReceiveShouldCreateSubsystem_Implementation() const override { return true; }
};
IMPLEMENT_CLASS(UBenchConstructionSubsystem);

// A chunk that stands where it is spawned, as content's chunk class does.
class ABenchChunkGrid : public ARZ_StructureGridActor
{
    DECLARE_CLASS(ABenchChunkGrid, ARZ_StructureGridActor)

public:
    ABenchChunkGrid() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};
IMPLEMENT_CLASS(ABenchChunkGrid);

namespace
{
constexpr int32 Chunks = 1000;
constexpr int32 PiecesPerChunk = 10;
constexpr int32 ChunksPerRow = 32;
constexpr double ChunkSpacing = 20000.0;
const FPrimaryAssetId PieceAsset(FPrimaryAssetType(TEXT("StructurePiece")), FName(TEXT("Wall")));

FVector ChunkCenter(int32 Chunk)
{
    return FVector(ChunkSpacing * (Chunk % ChunksPerRow), ChunkSpacing * (Chunk / ChunksPerRow), 0.0);
}

// The Index-th of the ten pieces near a chunk: a short row beside its first piece.
FVector PieceLocation(int32 Chunk, int32 Index)
{
    return ChunkCenter(Chunk) + FVector(100.0 * (Index + 1), 0.0, 0.0);
}

FTransform At(const FVector& Location)
{
    FTransform Transform;
    Transform.SetTranslation(Location);
    return Transform;
}

// The reference: plain chunks found through their cell, records appended while there is room.
struct FPlainRecord
{
    int32 Id;
    double X, Y, Z;
};
struct FPlainChunk
{
    double X, Y;
    int32 Bytes = 0;
    std::vector<FPlainRecord> Records;
};
struct FPlainChunks
{
    std::vector<FPlainChunk> Items;
    std::unordered_map<int64_t, int32> ByCell;
    int32 NextId = 1;

    static int64_t CellOf(double X, double Y)
    {
        return (static_cast<int64_t>(std::floor(X / ChunkSpacing + 0.5)) << 32) ^ static_cast<int64_t>(std::floor(Y / ChunkSpacing + 0.5));
    }
    void Add(const FVector& Location, int32 Bytes)
    {
        const int64_t Cell = CellOf(Location.X, Location.Y);
        auto Found = ByCell.find(Cell);
        int32 Index = Found == ByCell.end() ? -1 : Found->second;
        if (Index < 0 || Items[Index].Records.size() >= ARZ_StructureGridActor::MaxChunkRecords ||
            Items[Index].Bytes + Bytes > ARZ_StructureGridActor::MaxChunkBytes)
        {
            Index = static_cast<int32>(Items.size());
            Items.push_back({Location.X, Location.Y});
            ByCell[Cell] = Index;
        }
        Items[Index].Bytes += Bytes;
        Items[Index].Records.push_back({NextId++, Location.X, Location.Y, Location.Z});
    }
};

void BM_ChunksReceiveRecords(benchmark::State& State)
{
    URZ_StructureGridSettings* Settings = GetMutableDefault<URZ_StructureGridSettings>();
    const TSoftClassPtr<ARZ_StructureGridActor> SavedClass = Settings->GridActorClass;
    Settings->GridActorClass = FSoftObjectPath(ABenchChunkGrid::StaticClass()->GetPathName());
    FStructureRecord Sample;
    Sample.AssetId = PieceAsset;
    const int32 Bytes = EstimateRecordBytes(Sample);
    int64 ChunkCount = 0;
    TW::Bench::RunPaired(
        State, int64(Chunks) * PiecesPerChunk,
        [&](TW::Bench::FStopwatch& Watch) {
            UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ChunksBenchMap")));
            World->InitWorld();
            ARZ_StructureGridActor* Primary = World->SpawnActor<ARZ_StructureGridActor>(ARZ_StructureGridActor::StaticClass());
            Primary->bIsPrimaryGridActor = true;
            for (int32 Chunk = 0; Chunk < Chunks; ++Chunk)
                Primary->AddStructureRecord(PieceAsset, At(ChunkCenter(Chunk)), FGameplayTag(), FGuid(), true, false, FStructureId(), FGameplayTag());
            Watch.Start();
            for (int32 Chunk = 0; Chunk < Chunks; ++Chunk)
                for (int32 Index = 0; Index < PiecesPerChunk; ++Index)
                    Primary->AddStructureRecord(PieceAsset, At(PieceLocation(Chunk, Index)), FGameplayTag(), FGuid(), false, false, FStructureId(),
                                                FGameplayTag());
            Watch.Stop();
            ChunkCount = URZ_StructureInstanceSubsystem::Get(World)->GetRuntimeChunks().Num();
            World->DestroyWorld(false);
            CollectGarbage();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            FPlainChunks Plain;
            for (int32 Chunk = 0; Chunk < Chunks; ++Chunk) Plain.Add(ChunkCenter(Chunk), Bytes);
            Watch.Start();
            for (int32 Chunk = 0; Chunk < Chunks; ++Chunk)
                for (int32 Index = 0; Index < PiecesPerChunk; ++Index) Plain.Add(PieceLocation(Chunk, Index), Bytes);
            Watch.Stop();
            benchmark::DoNotOptimize(Plain.Items.data());
        });
    State.counters["chunks"] = benchmark::Counter(static_cast<double>(ChunkCount));
    Settings->GridActorClass = SavedClass;
}
BENCHMARK(BM_ChunksReceiveRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK_MAIN();
