#pragma once

#include "CoreMinimal.h"
#include "Async/Future.h"
#include "VoxelAssets.h"
#include "VoxelStamp.h"

// The metadata values of one query result, keyed by metadata. The first entries live inline, so
// that a batch of a million results does not make a million heap allocations.
class FVoxelMetadataMap
{
public:
    using FEntry = TPair<const UVoxelMetadata*, FVoxelMetadataValue>;

    // Replaces the value of a metadata already present.
    void Add(const UVoxelMetadata* Metadata, const FVoxelMetadataValue& Value);
    const FVoxelMetadataValue* Find(const UVoxelMetadata* Metadata) const;
    bool Contains(const UVoxelMetadata* Metadata) const { return Find(Metadata) != nullptr; }
    // The metadata must be present.
    const FVoxelMetadataValue& operator[](const UVoxelMetadata* Metadata) const;
    int32 Num() const { return NumInline + Overflow.Num(); }
    // Entries in the order they were added.
    const FEntry& GetEntry(int32 Index) const { return Index < NumInline ? Inline[Index] : Overflow[Index - NumInline]; }
    void Reset()
    {
        NumInline = 0;
        Overflow.Reset();
    }

private:
    static constexpr int32 InlineCapacity = 2;
    FEntry Inline[InlineCapacity];
    int32 NumInline = 0;
    TArray<FEntry> Overflow;
};

// The result of one voxel query at one point.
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
    // The queried metadata that have a value at the point.
    FVoxelMetadataMap MetadataToValue;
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
    // Everything about one point. GradientStep > 0 computes the normal from four more samples.
    FVoxelQueryResult Query(const UVoxelLayer* Layer, const FVector& Point, TArrayView<const UVoxelMetadata* const> Metadata,
                            double GradientStep) const;
    // Fills Results[Begin, End) for the points of the same range.
    void QueryRange(const UVoxelLayer* Layer, TArrayView<const FVector> Points, TArrayView<const UVoxelMetadata* const> Metadata,
                    double GradientStep, int32 Begin, int32 End, FVoxelQueryResult* Results) const;

    // Queries many points on the engine's worker pool, in chunks that run side by side; the future
    // gets one result per point, in point order, or none when the layer is not in the stack.
    TFuture<TArray<FVoxelQueryResult>> QueryAsync(const UVoxelLayer* Layer, TArray<FVector> Points, TArray<const UVoxelMetadata*> Metadata,
                                                  double GradientStep, EVoxelFutureThread Thread = EVoxelFutureThread::GameThread) const;

    // The first point where the segment passes below a layer's surface.
    bool LineTrace(const UVoxelLayer* Layer, const FVector& Start, const FVector& End, FVoxelHitResult& OutHit) const;

    // Points per worker job of an asynchronous query: about four jobs per worker, within these limits.
    static constexpr int32 MinQueryChunkSize = 256;
    static constexpr int32 MaxQueryChunkSize = 16384;
    static int32 GetQueryChunkSize(int32 NumPoints);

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
    void QueryPlanned(const FLayerData& Layer, TArrayView<const FVector> Points, const TArray<FMetadataPlan>& Plans, double GradientStep,
                      int32 Begin, int32 End, FVoxelQueryResult* Results) const;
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
