#pragma once

#include "CoreMinimal.h"
#include "Async/Future.h"
#include "VoxelAssets.h"
#include "VoxelStamp.h"

#include <memory>

class FQueuedThreadPool;

// The result of one voxel query at one point. Plain data: a batch of a million results is one block
// that the workers fill in place; the metadata values sit beside it (FVoxelQueryResults).
struct FVoxelQueryResult
{
    // The point queried (Z is the layer's height there).
    FVector Position = FVector::ZeroVector;
    // The layer's height at the point, centimetres.
    float Value = 0.0f;
    // The surface normal from the height gradient (straight up without a gradient step).
    FVector Normal = FVector(0.0, 0.0, 1.0);
    // The surface type from the terrain's shape alone, and after water is taken into account.
    FVoxelSurfaceType UnresolvedSurfaceType;
    FVoxelSurfaceType SurfaceType;
};

// The values the queried metadata have at one point, in query order: a view into its batch.
class FVoxelMetadataValues
{
public:
    struct FSlot
    {
        FVoxelMetadataValue Value;
        bool bSet = false;
    };

    FVoxelMetadataValues(TArrayView<const UVoxelMetadata* const> InKeys, const FSlot* InSlots) : Keys(InKeys), Slots(InSlots) {}

    // Null when the metadata was not queried or has no value at the point.
    const FVoxelMetadataValue* Find(const UVoxelMetadata* Metadata) const;
    bool Contains(const UVoxelMetadata* Metadata) const { return Find(Metadata) != nullptr; }
    // The metadata must have a value.
    const FVoxelMetadataValue& operator[](const UVoxelMetadata* Metadata) const;

private:
    TArrayView<const UVoxelMetadata* const> Keys;
    const FSlot* Slots = nullptr;
};

// Frees a block of query results (raw storage: the results are trivially destructible).
struct FVoxelBlockFree
{
    void operator()(void* Memory) const;
};

// The results of a batched query: one FVoxelQueryResult per point, in point order, and one table of
// the queried metadata's values (point by point, in query order).
class FVoxelQueryResults
{
public:
    FVoxelQueryResults() = default;
    // Num default results, with no metadata value set.
    FVoxelQueryResults(int32 Num, TArray<const UVoxelMetadata*> Metadata);
    FVoxelQueryResults(const FVoxelQueryResults& Other);
    FVoxelQueryResults& operator=(const FVoxelQueryResults& Other);
    FVoxelQueryResults(FVoxelQueryResults&& Other) noexcept;
    FVoxelQueryResults& operator=(FVoxelQueryResults&& Other) noexcept;
    ~FVoxelQueryResults() = default;

    int32 Num() const { return Count; }
    bool IsEmpty() const { return Count == 0; }
    FVoxelQueryResult& operator[](int32 Index) { return Results.get()[Index]; }
    const FVoxelQueryResult& operator[](int32 Index) const { return Results.get()[Index]; }
    FVoxelQueryResult* GetData() { return Results.get(); }
    const FVoxelQueryResult* GetData() const { return Results.get(); }
    FVoxelQueryResult* begin() { return Results.get(); }
    FVoxelQueryResult* end() { return Results.get() + Count; }
    const FVoxelQueryResult* begin() const { return Results.get(); }
    const FVoxelQueryResult* end() const { return Results.get() + Count; }
    const FVoxelQueryResult& Last() const { return (*this)[Count - 1]; }
    operator TArrayView<const FVoxelQueryResult>() const { return TArrayView<const FVoxelQueryResult>(Results.get(), Count); }

    // The metadata queried, in query order.
    TArrayView<const UVoxelMetadata* const> GetMetadata() const { return Metadata; }
    // The metadata values of one point.
    FVoxelMetadataValues MetadataToValue(int32 Index) const;
    // Sets (or, with null, clears) the value of the MetadataIndex-th metadata at a point.
    void SetMetadataValue(int32 Index, int32 MetadataIndex, const FVoxelMetadataValue* Value);

private:
    friend class FVoxelTerrain;
    using FFree = FVoxelBlockFree;
    // Storage left uninitialised, for the workers to fill.
    static FVoxelQueryResults MakeUninitialized(int32 Num, TArray<const UVoxelMetadata*> Metadata);
    void Allocate(int32 Num);
    FVoxelMetadataValues::FSlot* GetSlots(int32 Index) { return Slots.get() + static_cast<int64>(Index) * Metadata.Num(); }

    int32 Count = 0;
    TArray<const UVoxelMetadata*> Metadata;
    std::unique_ptr<FVoxelQueryResult[], FFree> Results;
    std::unique_ptr<FVoxelMetadataValues::FSlot[], FFree> Slots;
};

// Where a line trace met the terrain.
struct FVoxelHitResult
{
    bool bBlockingHit = false;
    // Fraction of the segment at the hit, 0 to 1.
    double Time = 1.0;
    double Distance = 0.0;
    FVector ImpactPoint = FVector::ZeroVector;
    FVector ImpactNormal = FVector(0.0, 0.0, 1.0);
};

// Where an asynchronous query delivers its result: on the game thread at its next task drain (a
// later frame), or on the worker that finished the work.
enum class EVoxelFutureThread : uint8
{
    GameThread,
    AnyThread,
};

// What a terrain is made of, taken from a voxel world when its runtime is created or its stamps
// change.
struct FVoxelTerrainDesc
{
    int32 Seed = 0;
    TObjectPtr<UVoxelLayerStack> Stack;
    TArray<TObjectPtr<UVoxelFloatMetadata>> Biomes;
    float BiomeSizeCm = 50000.0f;
    TObjectPtr<UVoxelFloatMetadata> WaterMetadata;
    float WaterLevel = 0.0f;
    // Stamps in registration order, with their world transforms.
    TArray<TSharedPtr<const FVoxelStamp>> Stamps;
};

// An immutable snapshot of a voxel terrain: the layers of one stack with their sorted stamps, the
// biome fields and the water level. Every read is a pure function of the snapshot, so any thread
// may read it at any time, and the same description gives the same values on every machine (only
// integer hashing and IEEE arithmetic without library functions are used). Make terrains with
// std::make_shared: asynchronous queries keep the terrain alive while they run.
class FVoxelTerrain : public std::enable_shared_from_this<FVoxelTerrain>
{
public:
    explicit FVoxelTerrain(const FVoxelTerrainDesc& Desc);
    FVoxelTerrain(const FVoxelTerrain&) = delete;
    FVoxelTerrain& operator=(const FVoxelTerrain&) = delete;

    int32 GetSeed() const { return Seed; }
    const UVoxelLayerStack* GetStack() const { return Stack; }
    // Whether a request for the layer can be answered: the layer is in the stack, or is null (the
    // stack's first layer, or the built-in layer of a world without a stack).
    bool HasLayer(const UVoxelLayer* Layer) const { return FindLayer(Layer) != nullptr; }
    // The stamps of a layer in the order they apply.
    TArray<TSharedPtr<const FVoxelStamp>> GetSortedStamps(const UVoxelLayer* Layer) const;

    // The height of a layer at (X, Y); 0 for a layer that is not in the stack.
    double GetHeight(const UVoxelLayer* Layer, double X, double Y) const;
    // Everything about points, on the calling thread. GradientStep > 0 computes the normals from four
    // more samples. No results when the layer is not in the stack.
    FVoxelQueryResults Query(const UVoxelLayer* Layer, TArrayView<const FVector> Points, TArrayView<const UVoxelMetadata* const> Metadata,
                             double GradientStep) const;
    FVoxelQueryResults Query(const UVoxelLayer* Layer, const FVector& Point, TArrayView<const UVoxelMetadata* const> Metadata,
                             double GradientStep) const;
    // Fills Results[Begin, End) for the points of the same range, with the metadata Results was made
    // for; several threads may fill separate ranges of one batch. Nothing is written when the layer is
    // not in the stack.
    void QueryRange(const UVoxelLayer* Layer, TArrayView<const FVector> Points, double GradientStep, int32 Begin, int32 End,
                    FVoxelQueryResults& Results) const;

    // Queries many points on a worker pool (the engine's when null), in chunks that the workers take
    // in turn and fill in place; the future gets one result per point, in point order, or none when
    // the layer is not in the stack. The points are shared, not copied, and must not change until
    // the future completes.
    TFuture<FVoxelQueryResults> QueryAsync(const UVoxelLayer* Layer, TSharedPtr<const TArray<FVector>> Points, TArray<const UVoxelMetadata*> Metadata,
                                           double GradientStep, EVoxelFutureThread Thread = EVoxelFutureThread::GameThread,
                                           FQueuedThreadPool* Pool = nullptr) const;
    TFuture<FVoxelQueryResults> QueryAsync(const UVoxelLayer* Layer, TArray<FVector>&& Points, TArray<const UVoxelMetadata*> Metadata,
                                           double GradientStep, EVoxelFutureThread Thread = EVoxelFutureThread::GameThread,
                                           FQueuedThreadPool* Pool = nullptr) const;

    // The first point where the segment passes below a layer's surface.
    bool LineTrace(const UVoxelLayer* Layer, const FVector& Start, const FVector& End, FVoxelHitResult& OutHit) const;

    // Points per chunk of an asynchronous query: about eight chunks per worker, within these limits.
    static constexpr int32 MinQueryChunkSize = 256;
    static constexpr int32 MaxQueryChunkSize = 8192;
    static int32 GetQueryChunkSize(int32 NumPoints, int32 NumWorkers);

private:
    struct FLayerData
    {
        const UVoxelLayer* Layer = nullptr;
        double BaseHeight = 0.0;
        double Amplitude = 0.0;
        double InvFeatureSize = 0.0;
        int32 Octaves = 1;
        uint32 Salt = 0;
        TArray<TSharedPtr<const FVoxelStamp>> Stamps;
        TArray<FBox> StampBounds;
    };
    struct FBiomeData
    {
        const UVoxelFloatMetadata* Metadata = nullptr;
        uint32 Salt = 0;
    };

    // What a query does for one metadata, worked out on the calling thread so that the workers
    // never look into the metadata objects.
    struct FMetadataPlan
    {
        const UVoxelMetadata* Metadata = nullptr;
        int32 BiomeIndex = INDEX_NONE;
        bool bWater = false;
        double DefaultValue = 0.0;
    };

    const FLayerData* FindLayer(const UVoxelLayer* Layer) const;
    double SampleHeight(const FLayerData& Layer, double X, double Y) const;
    TArray<FMetadataPlan> PlanMetadata(TArrayView<const UVoxelMetadata* const> Metadata) const;
    bool SampleMetadata(const FLayerData& Layer, const FMetadataPlan& Plan, double X, double Y, double Height, float& OutValue) const;
    // Constructs Results[Begin, End) and their metadata slots in place.
    void QueryPlanned(const FLayerData& Layer, TArrayView<const FVector> Points, const TArray<FMetadataPlan>& Plans, double GradientStep,
                      int32 Begin, int32 End, FVoxelQueryResults& Results) const;
    double BiomeWeight(int32 BiomeIndex, double X, double Y) const;

    int32 Seed = 0;
    const UVoxelLayerStack* Stack = nullptr;
    TArray<FLayerData> Layers;
    TArray<FBiomeData> Biomes;
    double InvBiomeSize = 0.0;
    const UVoxelFloatMetadata* WaterMetadata = nullptr;
    double WaterLevel = 0.0;
};

// The deterministic noise the terrain is made of.
namespace VoxelNoise
{
uint32 Hash(int64 X, int64 Y, uint32 Seed);
// Smooth value noise in [-1, 1].
double Value(double X, double Y, uint32 Seed);
// Fractal sum of Octaves value noises, in [-1, 1].
double Fractal(double X, double Y, uint32 Seed, int32 Octaves);
// A seed from a name's characters (case-insensitive).
uint32 NameSalt(const FString& Name);
}
