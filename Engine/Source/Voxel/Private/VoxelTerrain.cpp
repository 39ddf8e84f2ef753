/*
 * Computes heights, surface types and metadata for a voxel world from noise layers and the stamps
 * on them. The constructor prepares the layers and sorts their stamps; after that the methods are
 * const and write only to results of their own, so threads can share one terrain. SampleHeight is
 * the core, adding the layer's noise and running its stamps in order, and point queries, normals
 * and line traces all go through it. QueryAsync cuts a batch into chunks that pool workers take
 * from an atomic counter, each filling its own range of one raw result block.
 */
#include "VoxelTerrain.h"

#include "Async/Async.h"
#include "Misc/Crc.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Noise: integer hashing of lattice points, blended with polynomials only.

uint32 VoxelNoise::Hash(int64 X, int64 Y, uint32 Seed)
{
    // Unsigned arithmetic throughout: negative coordinates and overflow wrap in a defined way, so
    // a lattice point hashes the same on every platform.
    uint64 H = static_cast<uint64>(X) * 0x9E3779B97F4A7C15ull;
    H ^= static_cast<uint64>(Y) * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull;
    H ^= static_cast<uint64>(Seed) * 0xD6E8FEB86659FD93ull;
    // Multiplying carries bits upwards only; the shifts bring the well-mixed high half down again
    // before the next round.
    H ^= H >> 32;
    H *= 0xD6E8FEB86659FD93ull;
    H ^= H >> 32;
    H *= 0xD6E8FEB86659FD93ull;
    H ^= H >> 32;
    return static_cast<uint32>(H);
}

namespace
{
// Takes the upper 24 bits of the hash: 0 gives -1, 8388608 gives 0, and 16777215 falls just short
// of 1.
double LatticeValue(int64 X, int64 Y, uint32 Seed)
{
    // 24 bits, exactly representable: [-1, 1).
    return static_cast<double>(VoxelNoise::Hash(X, Y, Seed) >> 8) * (2.0 / 16777216.0) - 1.0;
}

double Fade(double T)
{
    // First and second derivatives are 0 at both ends, so the ground shows no seams at cell
    // borders. Fade(0.5) = 0.125 * 4 = 0.5.
    return T * T * T * (T * (T * 6.0 - 15.0) + 10.0);
}

bool InsideXY(const FBox& Box, double X, double Y)
{
    // Z is left out because a stamp acts on the whole column, and the edges count as inside.
    return X >= Box.Min.X && X <= Box.Max.X && Y >= Box.Min.Y && Y <= Box.Max.Y;
}

const FName& DefaultLayerName()
{
    static const FName Name(TEXT("Height"));
    return Name;
}
}

double VoxelNoise::Value(double X, double Y, uint32 Seed)
{
    // Floor and not a plain cast, which rounds towards zero: -0.25 belongs to cell -1 at offset
    // 0.75.
    const double FloorX = std::floor(X);
    const double FloorY = std::floor(Y);
    const int64 IX = static_cast<int64>(FloorX);
    const int64 IY = static_cast<int64>(FloorY);
    const double U = Fade(X - FloorX);
    const double V = Fade(Y - FloorY);
    const double A = LatticeValue(IX, IY, Seed);
    const double B = LatticeValue(IX + 1, IY, Seed);
    const double C = LatticeValue(IX, IY + 1, Seed);
    const double D = LatticeValue(IX + 1, IY + 1, Seed);
    // Blends along X on both edges of the cell, then between the two along Y.
    const double Bottom = A + (B - A) * U;
    const double Top = C + (D - C) * U;
    return Bottom + (Top - Bottom) * V;
}

double VoxelNoise::Fractal(double X, double Y, uint32 Seed, int32 Octaves)
{
    double Sum = 0.0;
    double Amplitude = 1.0;
    double Norm = 0.0;
    double Frequency = 1.0;
    for (int32 Octave = 0; Octave < Octaves; ++Octave)
    {
        // Each octave gets its own seed; with a shared one, all octaves would read the same
        // lattice value at the origin.
        Sum += Amplitude * Value(X * Frequency, Y * Frequency, Seed + static_cast<uint32>(Octave) * 0x9E3779B9u);
        Norm += Amplitude;
        Amplitude *= 0.5;
        Frequency *= 2.0;
    }
    // Dividing by the sum of the amplitudes, 1.75 for three octaves, keeps the result within [-1,
    // 1] for any count. No octaves give 0.
    return Norm > 0.0 ? Sum / Norm : 0.0;
}

uint32 VoxelNoise::NameSalt(const FString& Name)
{
    // Lower-cased so that a name spelled with other capitals gives the same terrain.
    return FCrc::StrCrc32(*Name.ToLower());
}

// ---------------------------------------------------------------------------------------------

static_assert(std::is_trivially_copyable_v<FVoxelQueryResult> && std::is_trivially_destructible_v<FVoxelQueryResult>,
              "query results are filled in place and copied as bytes");
// Slots live under the same rules as results: raw memory, filled in place, copied as bytes and
// freed without destructors.
static_assert(std::is_trivially_copyable_v<FVoxelMetadataValues::FSlot> && std::is_trivially_destructible_v<FVoxelMetadataValues::FSlot>);

const FVoxelMetadataValue* FVoxelMetadataValues::Find(const UVoxelMetadata* Metadata) const
{
    if (!Metadata) return nullptr;
    for (int32 Index = 0; Index < Keys.Num(); ++Index)
    {
        // The flag tells a missing value from a stored 0. A key that is listed twice answers from
        // its first slot.
        if (Keys[Index] == Metadata) return Slots[Index].bSet ? &Slots[Index].Value : nullptr;
    }
    return nullptr;
}

// For callers that know the value is there; Find is the one that reports absence.
const FVoxelMetadataValue& FVoxelMetadataValues::operator[](const UVoxelMetadata* Metadata) const
{
    const FVoxelMetadataValue* Found = Find(Metadata);
    checkf(Found, "FVoxelMetadataValues: metadata not present");
    return *Found;
}

// Runs no destructors and pairs with the plain operator new in Allocate.
void FVoxelBlockFree::operator()(void* Memory) const
{
    ::operator delete(Memory);
}

void FVoxelQueryResults::Allocate(int32 Num)
{
    Count = std::max(0, Num);
    // Raw storage: the pages are first touched by whoever fills them (the workers for a batch).
    const int64 NumSlots = static_cast<int64>(Count) * Metadata.Num();
    // Nothing to store leaves the pointers null, so an empty result costs no memory.
    Results.reset(Count > 0 ? static_cast<FVoxelQueryResult*>(::operator new(sizeof(FVoxelQueryResult) * Count)) : nullptr);
    Slots.reset(NumSlots > 0 ? static_cast<FVoxelMetadataValues::FSlot*>(::operator new(sizeof(FVoxelMetadataValues::FSlot) * NumSlots)) : nullptr);
}

// The caller must construct every result and slot before anything reads or copies them;
// QueryPlanned does so for the range it is given.
FVoxelQueryResults FVoxelQueryResults::MakeUninitialized(int32 Num, TArray<const UVoxelMetadata*> InMetadata)
{
    FVoxelQueryResults Made;
    Made.Metadata = MoveTemp(InMetadata);
    Made.Allocate(Num);
    return Made;
}

FVoxelQueryResults::FVoxelQueryResults(int32 Num, TArray<const UVoxelMetadata*> InMetadata) : Metadata(MoveTemp(InMetadata))
{
    Allocate(Num);
    // Unlike MakeUninitialized, this gives results that can be read at once, with every slot
    // unset.
    std::uninitialized_value_construct_n(Results.get(), Count);
    std::uninitialized_value_construct_n(Slots.get(), static_cast<int64>(Count) * Metadata.Num());
}

FVoxelQueryResults::FVoxelQueryResults(const FVoxelQueryResults& Other) : Metadata(Other.Metadata)
{
    Allocate(Other.Count);
    if (Count > 0) std::memcpy(static_cast<void*>(Results.get()), Other.Results.get(), sizeof(FVoxelQueryResult) * Count);
    if (Slots) std::memcpy(static_cast<void*>(Slots.get()), Other.Slots.get(), sizeof(FVoxelMetadataValues::FSlot) * Count * Metadata.Num());
}

FVoxelQueryResults& FVoxelQueryResults::operator=(const FVoxelQueryResults& Other)
{
    // Builds the copy first and then moves it in, so the old contents stay intact if the
    // allocation throws.
    if (this != &Other) *this = FVoxelQueryResults(Other);
    return *this;
}

// The source ends with a count of 0 and null pointers, so it is a valid empty result.
FVoxelQueryResults::FVoxelQueryResults(FVoxelQueryResults&& Other) noexcept
    : Count(std::exchange(Other.Count, 0))
    , Metadata(MoveTemp(Other.Metadata))
    , Results(std::move(Other.Results))
    , Slots(std::move(Other.Slots))
{
    Other.Metadata.Reset();
}

FVoxelQueryResults& FVoxelQueryResults::operator=(FVoxelQueryResults&& Other) noexcept
{
    Count = std::exchange(Other.Count, 0);
    Metadata = MoveTemp(Other.Metadata);
    Other.Metadata.Reset();
    Results = std::move(Other.Results);
    Slots = std::move(Other.Slots);
    return *this;
}

FVoxelMetadataValues FVoxelQueryResults::MetadataToValue(int32 Index) const
{
    checkf(Index >= 0 && Index < Count, "FVoxelQueryResults: index %d out of %d", Index, Count);
    // Slots are stored point by point: with 3 metadata, those of point 2 start at slot 6. What is
    // returned points into this object's storage, so it must not be used after the results are
    // gone.
    return FVoxelMetadataValues(Metadata, Slots.get() + static_cast<int64>(Index) * Metadata.Num());
}

void FVoxelQueryResults::SetMetadataValue(int32 Index, int32 MetadataIndex, const FVoxelMetadataValue* Value)
{
    checkf(Index >= 0 && Index < Count && MetadataIndex >= 0 && MetadataIndex < Metadata.Num(), "FVoxelQueryResults: slot out of range");
    FVoxelMetadataValues::FSlot& Slot = GetSlots(Index)[MetadataIndex];
    // Null marks the slot unset and resets its value, so no stale number stays behind.
    Slot.bSet = Value != nullptr;
    Slot.Value = Value ? *Value : FVoxelMetadataValue();
}

// ---------------------------------------------------------------------------------------------

FVoxelTerrain::FVoxelTerrain(const FVoxelTerrainDesc& Desc)
    : Seed(Desc.Seed)
    , Stack(Desc.Stack.Get())
    , WaterMetadata(Desc.WaterMetadata.Get())
    , WaterLevel(Desc.WaterLevel)
{
    // Parameters come separately from the layer because the fallback layer reads the class
    // defaults while its key stays null.
    auto AddLayer = [this](const UVoxelLayer* Layer, const UVoxelLayer& Params, const FName Name)
    {
        FLayerData& Data = Layers.AddDefaulted_GetRef();
        Data.Layer = Layer;
        Data.BaseHeight = Params.BaseHeight;
        Data.Amplitude = Params.Amplitude;
        // Sizes below 1 cm count as 1, which also rules out division by zero.
        Data.InvFeatureSize = 1.0 / std::max(1.0, static_cast<double>(Params.FeatureSizeCm));
        Data.Octaves = std::clamp(Params.Octaves, 1, 8);
        // The salt comes from the seed and the layer's name, not from its place in the stack, so
        // reordering the stack leaves each layer's noise as it was. Biomes pass another last
        // argument, which gives a biome of the same name noise of its own.
        Data.Salt = VoxelNoise::Hash(static_cast<int64>(Seed), static_cast<int64>(VoxelNoise::NameSalt(Name.ToString())), 0x5EEDu);
    };
    if (Stack)
    {
        for (const TObjectPtr<UVoxelLayer>& Layer : Stack->Layers)
        {
            // Null entries are skipped, and so are repeats, which a lookup would never reach.
            if (Layer && !FindLayer(Layer.Get())) AddLayer(Layer.Get(), *Layer, Layer->GetFName());
        }
    }
    // Guarantees at least one layer, so a lookup with null always finds one.
    if (Layers.IsEmpty()) AddLayer(nullptr, *GetDefault<UVoxelLayer>(), DefaultLayerName());

    for (const TSharedPtr<const FVoxelStamp>& Stamp : Desc.Stamps)
    {
        if (!Stamp) continue;
        // A stamp naming a layer the stack does not have edits nothing here.
        FLayerData* Target = const_cast<FLayerData*>(FindLayer(Stamp->Layer.Get()));
        // A stamp without a layer goes to the first layer, as FindLayer maps null to it.
        if (Target) Target->Stamps.Add(Stamp);
    }
    for (FLayerData& Data : Layers)
    {
        // Keys are built once per stamp before sorting, because each one hashes the stamp's
        // contents and a sort compares many times.
        struct FKeyed
        {
            FVoxelStampSortKey Key;
            TSharedPtr<const FVoxelStamp> Stamp;
        };
        std::vector<FKeyed> Keyed;
        Keyed.reserve(Data.Stamps.Num());
        for (const TSharedPtr<const FVoxelStamp>& Stamp : Data.Stamps) Keyed.push_back({Stamp->GetSortKey(), Stamp});
        // Stable: stamps with equal keys keep their registration order.
        std::stable_sort(Keyed.begin(), Keyed.end(), [](const FKeyed& A, const FKeyed& B) { return A.Key < B.Key; });
        Data.Stamps.Reset();
        Data.StampBounds.Reset();
        for (const FKeyed& Entry : Keyed)
        {
            Data.Stamps.Add(Entry.Stamp);
            // Bounds run parallel to the stamps, index for index, and the sampling loops rely on
            // it. Any change to one array must be made to the other.
            Data.StampBounds.Add(Entry.Stamp->GetWorldBounds());
        }
    }

    InvBiomeSize = 1.0 / std::max(1.0, static_cast<double>(Desc.BiomeSizeCm));
    for (const TObjectPtr<UVoxelFloatMetadata>& Biome : Desc.Biomes)
    {
        if (!Biome) continue;
        FBiomeData& Data = Biomes.AddDefaulted_GetRef();
        Data.Metadata = Biome.Get();
        Data.Salt = VoxelNoise::Hash(static_cast<int64>(Seed), static_cast<int64>(VoxelNoise::NameSalt(Biome->GetName())), 0xB10Eu);
    }
}

const FVoxelTerrain::FLayerData* FVoxelTerrain::FindLayer(const UVoxelLayer* Layer) const
{
    // Null stands for the first layer of the stack, while an unknown layer gives null.
    if (!Layer) return Layers.IsEmpty() ? nullptr : &Layers[0];
    for (const FLayerData& Data : Layers)
    {
        if (Data.Layer == Layer) return &Data;
    }
    return nullptr;
}

TArray<TSharedPtr<const FVoxelStamp>> FVoxelTerrain::GetSortedStamps(const UVoxelLayer* Layer) const
{
    const FLayerData* Data = FindLayer(Layer);
    return Data ? Data->Stamps : TArray<TSharedPtr<const FVoxelStamp>>();
}

double FVoxelTerrain::SampleHeight(const FLayerData& Layer, double X, double Y) const
{
    double Height = Layer.BaseHeight + Layer.Amplitude * VoxelNoise::Fractal(X * Layer.InvFeatureSize, Y * Layer.InvFeatureSize, Layer.Salt, Layer.Octaves);
    for (int32 Index = 0; Index < Layer.Stamps.Num(); ++Index)
    {
        // Each stamp receives the height left by the one before. From 1200, an additive stamp of
        // 50 gives 1250, and an override to 900 at half weight then gives 1075; the other way
        // round it would be 1100. The bounds test spares the virtual call for stamps that are
        // elsewhere.
        if (InsideXY(Layer.StampBounds[Index], X, Y)) Height = Layer.Stamps[Index]->Apply(X, Y, Height);
    }
    return Height;
}

double FVoxelTerrain::GetHeight(const UVoxelLayer* Layer, double X, double Y) const
{
    const FLayerData* Data = FindLayer(Layer);
    // An unknown layer reads as 0, which the caller cannot tell from a real height of 0.
    return Data ? SampleHeight(*Data, X, Y) : 0.0;
}

double FVoxelTerrain::BiomeWeight(int32 BiomeIndex, double X, double Y) const
{
    // Each biome has a field in [0, 1]; the weights are the fields' fourth powers, normalised.
    double Total = 0.0;
    double Own = 0.0;
    for (int32 Index = 0; Index < Biomes.Num(); ++Index)
    {
        // Noise in [-1, 1] is moved to [0, 1], so a weight cannot be negative.
        const double Field = (VoxelNoise::Fractal(X * InvBiomeSize, Y * InvBiomeSize, Biomes[Index].Salt, 2) + 1.0) * 0.5;
        const double Squared = Field * Field;
        // The high power lets the strongest biome dominate: fields of 0.8 and 0.4 become 0.4096
        // and 0.0256, hence weights of about 0.94 and 0.06.
        const double Power = Squared * Squared;
        Total += Power;
        if (Index == BiomeIndex) Own = Power;
    }
    // If every field is 0, the biomes share equally instead of dividing 0 by 0.
    return Total > 0.0 ? Own / Total : 1.0 / static_cast<double>(Biomes.Num());
}

// Works out once per batch where each metadata gets its value, so the loop over the points needs
// no casts or searches.
TArray<FVoxelTerrain::FMetadataPlan> FVoxelTerrain::PlanMetadata(TArrayView<const UVoxelMetadata* const> Metadata) const
{
    TArray<FMetadataPlan> Plans;
    for (const UVoxelMetadata* Entry : Metadata)
    {
        FMetadataPlan& Plan = Plans.AddDefaulted_GetRef();
        Plan.Metadata = Entry;
        // A null entry still takes up a plan, because plan and slot share one index.
        if (!Entry) continue;
        for (int32 Index = 0; Index < Biomes.Num(); ++Index)
        {
            if (Biomes[Index].Metadata == Entry) Plan.BiomeIndex = Index;
        }
        // An asset that is both a biome and the water metadata counts as a biome.
        Plan.bWater = Plan.BiomeIndex == INDEX_NONE && Entry == WaterMetadata;
        const UVoxelFloatMetadata* Float = Cast<UVoxelFloatMetadata>(Entry);
        Plan.DefaultValue = Float ? Float->DefaultValue : 0.0;
    }
    return Plans;
}

bool FVoxelTerrain::SampleMetadata(const FLayerData& Layer, const FMetadataPlan& Plan, double X, double Y, double Height, float& OutValue) const
{
    if (!Plan.Metadata) return false;
    bool bHasValue = true;
    double Value = 0.0;
    if (Plan.BiomeIndex != INDEX_NONE) Value = BiomeWeight(Plan.BiomeIndex, X, Y);
    else if (Plan.bWater) Value = WaterLevel > Height ? WaterLevel - Height : 0.0;
    else
    {
        // Only stamps give such metadata a value.
        Value = Plan.DefaultValue;
        // The default is where stamps start blending, but alone it does not count as a value. With
        // default 1, a stamp value of 3 at half weight gives 2; with no stamp here the method
        // returns false.
        bHasValue = false;
    }
    for (int32 Index = 0; Index < Layer.Stamps.Num(); ++Index)
    {
        if (!InsideXY(Layer.StampBounds[Index], X, Y)) continue;
        const FVoxelStamp& Stamp = *Layer.Stamps[Index];
        for (const FVoxelStampMetadata& Entry : Stamp.Metadata)
        {
            if (Entry.Metadata != Plan.Metadata) continue;
            double Alpha = 0.0;
            double Target = 0.0;
            // Metadata fades with the same weight as the stamp's height. The target height and the
            // blend mode play no part: the value always moves towards the entry's.
            if (!Stamp.Evaluate(X, Y, Alpha, Target) || Alpha <= 0.0) continue;
            Value = Value + (static_cast<double>(Entry.Value) - Value) * Alpha;
            bHasValue = true;
        }
    }
    OutValue = static_cast<float>(Value);
    return bHasValue;
}

FVoxelQueryResults FVoxelTerrain::Query(const UVoxelLayer* Layer, TArrayView<const FVector> Points, TArrayView<const UVoxelMetadata* const> Metadata,
                                        double GradientStep) const
{
    const FLayerData* Data = FindLayer(Layer);
    // An unknown layer gives an empty result and not one entry per point, so callers should check
    // the count.
    if (!Data) return FVoxelQueryResults();
    FVoxelQueryResults Results = FVoxelQueryResults::MakeUninitialized(Points.Num(), TArray<const UVoxelMetadata*>(Metadata));
    QueryPlanned(*Data, Points, PlanMetadata(Metadata), GradientStep, 0, Points.Num(), Results);
    return Results;
}

FVoxelQueryResults FVoxelTerrain::Query(const UVoxelLayer* Layer, const FVector& Point, TArrayView<const UVoxelMetadata* const> Metadata,
                                        double GradientStep) const
{
    return Query(Layer, TArrayView<const FVector>(&Point, 1), Metadata, GradientStep);
}

void FVoxelTerrain::QueryRange(const UVoxelLayer* Layer, TArrayView<const FVector> Points, double GradientStep, int32 Begin, int32 End,
                               FVoxelQueryResults& Results) const
{
    // Ranges are half-open, so neighbouring calls can share a boundary without writing a result
    // twice.
    checkf(Begin >= 0 && Begin <= End && End <= Points.Num() && End <= Results.Num(), "QueryRange: [%d, %d) out of range", Begin, End);
    const FLayerData* Data = FindLayer(Layer);
    if (!Data) return;
    // Plans come from the metadata held by the results, so they match the slots already laid out
    // there.
    QueryPlanned(*Data, Points, PlanMetadata(Results.GetMetadata()), GradientStep, Begin, End, Results);
}

void FVoxelTerrain::QueryPlanned(const FLayerData& LayerData, TArrayView<const FVector> Points, const TArray<FMetadataPlan>& Plans,
                                 double GradientStep, int32 Begin, int32 End, FVoxelQueryResults& Results) const
{
    const FLayerData* Data = &LayerData;
    const int32 NumPlans = Plans.Num();
    for (int32 Index = Begin; Index < End; ++Index)
    {
        const FVector& Point = Points[Index];
        // Placement new because the storage may still be raw. Each index writes only its own
        // result and slots, so threads can fill separate ranges without a lock.
        FVoxelQueryResult& Result = *new (Results.GetData() + Index) FVoxelQueryResult();
        const double Height = SampleHeight(*Data, Point.X, Point.Y);
        // Only X and Y of the point are read; its Z is replaced by the terrain height.
        Result.Position = FVector(Point.X, Point.Y, Height);
        Result.Value = static_cast<float>(Height);
        // Four more height samples per point. With a step of 0 they are saved, and the normal
        // keeps its default, which then decides the surface type below.
        if (GradientStep > 0.0)
        {
            const double DX = SampleHeight(*Data, Point.X + GradientStep, Point.Y) - SampleHeight(*Data, Point.X - GradientStep, Point.Y);
            const double DY = SampleHeight(*Data, Point.X, Point.Y + GradientStep) - SampleHeight(*Data, Point.X, Point.Y - GradientStep);
            const double Scale = 1.0 / (2.0 * GradientStep);
            Result.Normal = FVector(-DX * Scale, -DY * Scale, 1.0).GetSafeNormal(UE_SMALL_NUMBER, FVector(0.0, 0.0, 1.0));
        }
        // A rise of 1 per 1 gives a normal Z of about 0.71, so a slope of 45 degrees is rock; the
        // change comes at about 41 degrees.
        Result.UnresolvedSurfaceType.Name = Result.Normal.Z < 0.75 ? VoxelSurfaceTypes::Rock() : VoxelSurfaceTypes::Ground();
        // With water at 0, a height of -5 is water, and 50 is sand on gentle ground but stays rock
        // on a steep slope. The unresolved type keeps what was there before water and sand.
        if (Height < WaterLevel) Result.SurfaceType.Name = VoxelSurfaceTypes::Water();
        else if (Height < WaterLevel + 100.0 && Result.UnresolvedSurfaceType.Name == VoxelSurfaceTypes::Ground()) Result.SurfaceType.Name = VoxelSurfaceTypes::Sand();
        else Result.SurfaceType = Result.UnresolvedSurfaceType;
        FVoxelMetadataValues::FSlot* Slots = NumPlans > 0 ? Results.GetSlots(Index) : nullptr;
        for (int32 PlanIndex = 0; PlanIndex < NumPlans; ++PlanIndex)
        {
            float Value = 0.0f;
            const bool bSet = SampleMetadata(*Data, Plans[PlanIndex], Point.X, Point.Y, Height, Value);
            // Unset slots are constructed too, with 0, since readers test the flag in memory that
            // may never have been written.
            new (Slots + PlanIndex) FVoxelMetadataValues::FSlot{FVoxelMetadataValue{bSet ? Value : 0.0f}, bSet};
        }
    }
}

TFuture<FVoxelQueryResults> FVoxelTerrain::QueryAsync(const UVoxelLayer* Layer, TArray<FVector>&& Points, TArray<const UVoxelMetadata*> Metadata,
                                                      double GradientStep, EVoxelFutureThread Thread, FQueuedThreadPool* Pool) const
{
    return QueryAsync(Layer, MakeShared<const TArray<FVector>>(MoveTemp(Points)), MoveTemp(Metadata), GradientStep, Thread, Pool);
}

TFuture<FVoxelQueryResults> FVoxelTerrain::QueryAsync(const UVoxelLayer* Layer, TSharedPtr<const TArray<FVector>> Points,
                                                      TArray<const UVoxelMetadata*> Metadata, double GradientStep, EVoxelFutureThread Thread,
                                                      FQueuedThreadPool* Pool) const
{
    // Everything the works of one query share. Each queued lambda holds a shared pointer to it, so
    // it lives until the last one is finished, even if the caller drops the future.
    struct FJob
    {
        TSharedPtr<const FVoxelTerrain> Terrain;
        // Points into the terrain, which the shared pointer above keeps alive.
        const FLayerData* Layer = nullptr;
        TSharedPtr<const TArray<FVector>> Points;
        TArray<FMetadataPlan> Plans;
        double GradientStep = 0.0;
        EVoxelFutureThread Thread = EVoxelFutureThread::GameThread;
        FVoxelQueryResults Results;
        int32 ChunkSize = 1;
        int32 NumChunks = 0;
        std::atomic<int32> NextChunk{0};
        std::atomic<int32> RemainingWorks{0};
        TPromise<FVoxelQueryResults> Promise;

        static void Run(const TSharedPtr<FJob>& Self)
        {
            const int32 Count = Self->Points->Num();
            // Taking a chunk is one atomic step, so no chunk is filled twice, and a worker that is
            // done early simply takes more.
            for (int32 Chunk = Self->NextChunk.fetch_add(1); Chunk < Self->NumChunks; Chunk = Self->NextChunk.fetch_add(1))
            {
                const int32 Begin = Chunk * Self->ChunkSize;
                const int32 End = std::min(Count, Begin + Self->ChunkSize);
                Self->Terrain->QueryPlanned(*Self->Layer, *Self->Points, Self->Plans, Self->GradientStep, Begin, End, Self->Results);
            }
            // The old value is returned, so only the last work to leave sees 1 and finishes the
            // job. The atomic's default ordering makes the results written by the others visible
            // to it.
            if (Self->RemainingWorks.fetch_sub(1) == 1) Finish(Self);
        }

        static void Finish(const TSharedPtr<FJob>& Self)
        {
            // Every chunk is done: the points go before the results are handed over, so a caller that
            // has its results never finds them still held by a worker on its way out.
            Self->Points.reset();
            if (Self->Thread == EVoxelFutureThread::AnyThread)
            {
                Self->Promise.EmplaceValue(MoveTemp(Self->Results));
                return;
            }
            // The game-thread queue is drained at the start of a frame: never inside the caller's.
            AsyncTask(ENamedThreads::GameThread, [Self]() { Self->Promise.EmplaceValue(MoveTemp(Self->Results)); });
        }
    };

    FQueuedThreadPool& Workers = Pool ? *Pool : *GThreadPool;
    TSharedPtr<FJob> Job = MakeShared<FJob>();
    // Requires the terrain to be owned by a shared pointer already, and keeps this snapshot alive
    // while the query runs.
    Job->Terrain = shared_from_this();
    Job->Layer = FindLayer(Layer);
    // Null points become an empty array, so the count below needs no null check.
    Job->Points = Points ? MoveTemp(Points) : TSharedPtr<const TArray<FVector>>(MakeShared<const TArray<FVector>>());
    Job->GradientStep = GradientStep;
    Job->Thread = Thread;
    // Taken before any work is queued, because the job may complete on another thread before this
    // method returns.
    TFuture<FVoxelQueryResults> Future = Job->Promise.GetFuture();

    const int32 Count = Job->Points->Num();
    if (Count == 0 || !Job->Layer)
    {
        // Nothing to compute, but the future still completes on the requested thread, with empty
        // results.
        FJob::Finish(Job);
        return Future;
    }
    // Must come before the next statement, which moves the metadata away.
    Job->Plans = PlanMetadata(Metadata);
    Job->Results = FVoxelQueryResults::MakeUninitialized(Count, MoveTemp(Metadata));
    const int32 NumWorkers = std::max(1, Workers.GetNumThreads());
    Job->ChunkSize = GetQueryChunkSize(Count, NumWorkers);
    // Rounded up so the remainder gets a chunk: 1000 points in chunks of 300 make 4, the last
    // holding 100.
    Job->NumChunks = (Count + Job->ChunkSize - 1) / Job->ChunkSize;
    const int32 NumWorks = std::min(NumWorkers, Job->NumChunks);
    // Set to the full number before the first work is queued; counting up along the way could let
    // an early finisher see 1 and hand over incomplete results.
    Job->RemainingWorks.store(NumWorks);
    // Each work takes chunks until none is left; work a stopped pool abandons still runs, so the future completes.
    for (int32 Work = 0; Work < NumWorks; ++Work) AsyncPool(Workers, [Job]() { FJob::Run(Job); });
    return Future;
}

int32 FVoxelTerrain::GetQueryChunkSize(int32 NumPoints, int32 NumWorkers)
{
    // Aims at eight chunks per worker, so that a slow chunk delays the batch little: 64000 points
    // on 8 workers give 1000 each, before the limits apply.
    return std::clamp(NumPoints / (std::max(1, NumWorkers) * 8), MinQueryChunkSize, MaxQueryChunkSize);
}

bool FVoxelTerrain::LineTrace(const UVoxelLayer* Layer, const FVector& Start, const FVector& End, FVoxelHitResult& OutHit) const
{
    OutHit = FVoxelHitResult();
    const FLayerData* Data = FindLayer(Layer);
    if (!Data) return false;
    // Signed clearance over the ground at fraction T of the trace: positive above the surface, 0
    // or less at or under it.
    auto Above = [&](double T)
    {
        const FVector Point = Start + (End - Start) * T;
        return Point.Z - SampleHeight(*Data, Point.X, Point.Y);
    };
    const double Length = (End - Start).Size();
    auto Hit = [&](double T)
    {
        OutHit.bBlockingHit = true;
        OutHit.Time = T;
        OutHit.Distance = Length * T;
        const FVector Point = Start + (End - Start) * T;
        const double Height = SampleHeight(*Data, Point.X, Point.Y);
        // The impact point takes the terrain's height at that X and Y, so it lies on the surface
        // even where the trace is slightly below it.
        OutHit.ImpactPoint = FVector(Point.X, Point.Y, Height);
        const double Step = 10.0;
        const double DX = SampleHeight(*Data, Point.X + Step, Point.Y) - SampleHeight(*Data, Point.X - Step, Point.Y);
        const double DY = SampleHeight(*Data, Point.X, Point.Y + Step) - SampleHeight(*Data, Point.X, Point.Y - Step);
        OutHit.ImpactNormal = FVector(-DX / (2.0 * Step), -DY / (2.0 * Step), 1.0).GetSafeNormal(UE_SMALL_NUMBER, FVector(0.0, 0.0, 1.0));
        return true;
    };
    // A start on or under the ground is a hit at time 0, so the search below can take for granted
    // that it begins above.
    if (Above(0.0) <= 0.0) return Hit(0.0);
    if (Length <= 0.0) return false;
    // March in steps of at most 50 cm, then halve the last step down to a small fraction.
    const int32 Steps = static_cast<int32>(std::clamp(std::ceil(Length / 50.0), 1.0, 100000.0));
    double Previous = 0.0;
    // A trace of 1200 cm takes 24 steps. The upper limit on the steps bounds the work for very
    // long traces.
    for (int32 StepIndex = 1; StepIndex <= Steps; ++StepIndex)
    {
        const double T = static_cast<double>(StepIndex) / static_cast<double>(Steps);
        if (Above(T) > 0.0)
        {
            Previous = T;
            continue;
        }
        // Low stays above the surface and High at or below it, so the crossing remains between
        // them through every halving.
        double Low = Previous;
        double High = T;
        for (int32 Iteration = 0; Iteration < 32; ++Iteration)
        {
            const double Mid = (Low + High) * 0.5;
            if (Above(Mid) > 0.0) Low = Mid;
            else High = Mid;
        }
        // High is the end known to have reached the ground, so the reported time does not fall
        // short of the surface.
        return Hit(High);
    }
    return false;
}
