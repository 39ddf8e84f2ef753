#include "VoxelTerrain.h"

#include "Async/Async.h"
#include "Misc/Crc.h"
#include "Misc/QueuedThreadPool.h"
#include "UObject/UObjectGlobals.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Noise: integer hashing of lattice points, blended with polynomials only.

uint32 VoxelNoise::Hash(int64 X, int64 Y, uint32 Seed)
{
    uint64 H = static_cast<uint64>(X) * 0x9E3779B97F4A7C15ull;
    H ^= static_cast<uint64>(Y) * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull;
    H ^= static_cast<uint64>(Seed) * 0xD6E8FEB86659FD93ull;
    H ^= H >> 32;
    H *= 0xD6E8FEB86659FD93ull;
    H ^= H >> 32;
    H *= 0xD6E8FEB86659FD93ull;
    H ^= H >> 32;
    return static_cast<uint32>(H);
}

namespace
{
double LatticeValue(int64 X, int64 Y, uint32 Seed)
{
    // 24 bits, exactly representable: [-1, 1).
    return static_cast<double>(VoxelNoise::Hash(X, Y, Seed) >> 8) * (2.0 / 16777216.0) - 1.0;
}

double Fade(double T)
{
    return T * T * T * (T * (T * 6.0 - 15.0) + 10.0);
}

bool InsideXY(const FBox& Box, double X, double Y)
{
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
        Sum += Amplitude * Value(X * Frequency, Y * Frequency, Seed + static_cast<uint32>(Octave) * 0x9E3779B9u);
        Norm += Amplitude;
        Amplitude *= 0.5;
        Frequency *= 2.0;
    }
    return Norm > 0.0 ? Sum / Norm : 0.0;
}

uint32 VoxelNoise::NameSalt(const FString& Name)
{
    return FCrc::StrCrc32(*Name.ToLower());
}

// ---------------------------------------------------------------------------------------------

void FVoxelMetadataMap::Add(const UVoxelMetadata* Metadata, const FVoxelMetadataValue& Value)
{
    for (int32 Index = 0; Index < NumInline; ++Index)
    {
        if (Inline[Index].Key == Metadata)
        {
            Inline[Index].Value = Value;
            return;
        }
    }
    for (FEntry& Entry : Overflow)
    {
        if (Entry.Key == Metadata)
        {
            Entry.Value = Value;
            return;
        }
    }
    if (NumInline < InlineCapacity) Inline[NumInline++] = FEntry(Metadata, Value);
    else Overflow.Add(FEntry(Metadata, Value));
}

const FVoxelMetadataValue* FVoxelMetadataMap::Find(const UVoxelMetadata* Metadata) const
{
    for (int32 Index = 0; Index < NumInline; ++Index)
    {
        if (Inline[Index].Key == Metadata) return &Inline[Index].Value;
    }
    for (const FEntry& Entry : Overflow)
    {
        if (Entry.Key == Metadata) return &Entry.Value;
    }
    return nullptr;
}

const FVoxelMetadataValue& FVoxelMetadataMap::operator[](const UVoxelMetadata* Metadata) const
{
    const FVoxelMetadataValue* Found = Find(Metadata);
    checkf(Found, "FVoxelMetadataMap: metadata not present");
    return *Found;
}

// ---------------------------------------------------------------------------------------------

FVoxelTerrain::FVoxelTerrain(const FVoxelTerrainDesc& Desc)
    : Seed(Desc.Seed)
    , Stack(Desc.Stack.Get())
    , WaterMetadata(Desc.WaterMetadata.Get())
    , WaterLevel(Desc.WaterLevel)
{
    auto AddLayer = [this](const UVoxelLayer* Layer, const UVoxelLayer& Params, const FName Name)
    {
        FLayerData& Data = Layers.AddDefaulted_GetRef();
        Data.Layer = Layer;
        Data.BaseHeight = Params.BaseHeight;
        Data.Amplitude = Params.Amplitude;
        Data.InvFeatureSize = 1.0 / std::max(1.0, static_cast<double>(Params.FeatureSizeCm));
        Data.Octaves = std::clamp(Params.Octaves, 1, 8);
        Data.Salt = VoxelNoise::Hash(static_cast<int64>(Seed), static_cast<int64>(VoxelNoise::NameSalt(Name.ToString())), 0x5EEDu);
    };
    if (Stack)
    {
        for (const TObjectPtr<UVoxelLayer>& Layer : Stack->Layers)
        {
            if (Layer && !FindLayer(Layer.Get())) AddLayer(Layer.Get(), *Layer, Layer->GetFName());
        }
    }
    if (Layers.IsEmpty()) AddLayer(nullptr, *GetDefault<UVoxelLayer>(), DefaultLayerName());

    for (const TSharedPtr<const FVoxelStamp>& Stamp : Desc.Stamps)
    {
        if (!Stamp) continue;
        // A stamp naming a layer the stack does not have edits nothing here.
        FLayerData* Target = const_cast<FLayerData*>(FindLayer(Stamp->Layer.Get()));
        if (Target) Target->Stamps.Add(Stamp);
    }
    for (FLayerData& Data : Layers)
    {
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
        if (InsideXY(Layer.StampBounds[Index], X, Y)) Height = Layer.Stamps[Index]->Apply(X, Y, Height);
    }
    return Height;
}

double FVoxelTerrain::GetHeight(const UVoxelLayer* Layer, double X, double Y) const
{
    const FLayerData* Data = FindLayer(Layer);
    return Data ? SampleHeight(*Data, X, Y) : 0.0;
}

double FVoxelTerrain::BiomeWeight(int32 BiomeIndex, double X, double Y) const
{
    // Each biome has a field in [0, 1]; the weights are the fields' fourth powers, normalised.
    double Total = 0.0;
    double Own = 0.0;
    for (int32 Index = 0; Index < Biomes.Num(); ++Index)
    {
        const double Field = (VoxelNoise::Fractal(X * InvBiomeSize, Y * InvBiomeSize, Biomes[Index].Salt, 2) + 1.0) * 0.5;
        const double Squared = Field * Field;
        const double Power = Squared * Squared;
        Total += Power;
        if (Index == BiomeIndex) Own = Power;
    }
    return Total > 0.0 ? Own / Total : 1.0 / static_cast<double>(Biomes.Num());
}

TArray<FVoxelTerrain::FMetadataPlan> FVoxelTerrain::PlanMetadata(TArrayView<const UVoxelMetadata* const> Metadata) const
{
    TArray<FMetadataPlan> Plans;
    for (const UVoxelMetadata* Entry : Metadata)
    {
        FMetadataPlan& Plan = Plans.AddDefaulted_GetRef();
        Plan.Metadata = Entry;
        if (!Entry) continue;
        for (int32 Index = 0; Index < Biomes.Num(); ++Index)
        {
            if (Biomes[Index].Metadata == Entry) Plan.BiomeIndex = Index;
        }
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
            if (!Stamp.Evaluate(X, Y, Alpha, Target) || Alpha <= 0.0) continue;
            Value = Value + (static_cast<double>(Entry.Value) - Value) * Alpha;
            bHasValue = true;
        }
    }
    OutValue = static_cast<float>(Value);
    return bHasValue;
}

FVoxelQueryResult FVoxelTerrain::Query(const UVoxelLayer* Layer, const FVector& Point, TArrayView<const UVoxelMetadata* const> Metadata,
                                       double GradientStep) const
{
    FVoxelQueryResult Result;
    QueryRange(Layer, TArrayView<const FVector>(&Point, 1), Metadata, GradientStep, 0, 1, &Result);
    return Result;
}

void FVoxelTerrain::QueryRange(const UVoxelLayer* Layer, TArrayView<const FVector> Points, TArrayView<const UVoxelMetadata* const> Metadata,
                               double GradientStep, int32 Begin, int32 End, FVoxelQueryResult* Results) const
{
    const FLayerData* Data = FindLayer(Layer);
    if (!Data) return;
    QueryPlanned(*Data, Points, PlanMetadata(Metadata), GradientStep, Begin, End, Results);
}

void FVoxelTerrain::QueryPlanned(const FLayerData& LayerData, TArrayView<const FVector> Points, const TArray<FMetadataPlan>& Plans,
                                 double GradientStep, int32 Begin, int32 End, FVoxelQueryResult* Results) const
{
    const FLayerData* Data = &LayerData;
    for (int32 Index = Begin; Index < End; ++Index)
    {
        const FVector& Point = Points[Index];
        FVoxelQueryResult& Result = Results[Index];
        const double Height = SampleHeight(*Data, Point.X, Point.Y);
        Result.Position = FVector(Point.X, Point.Y, Height);
        Result.Value = static_cast<float>(Height);
        if (GradientStep > 0.0)
        {
            const double DX = SampleHeight(*Data, Point.X + GradientStep, Point.Y) - SampleHeight(*Data, Point.X - GradientStep, Point.Y);
            const double DY = SampleHeight(*Data, Point.X, Point.Y + GradientStep) - SampleHeight(*Data, Point.X, Point.Y - GradientStep);
            const double Scale = 1.0 / (2.0 * GradientStep);
            Result.Normal = FVector(-DX * Scale, -DY * Scale, 1.0).GetSafeNormal(UE_SMALL_NUMBER, FVector(0.0, 0.0, 1.0));
        }
        else
        {
            Result.Normal = FVector(0.0, 0.0, 1.0);
        }
        Result.UnresolvedSurfaceType.Name = Result.Normal.Z < 0.75 ? VoxelSurfaceTypes::Rock() : VoxelSurfaceTypes::Ground();
        if (Height < WaterLevel) Result.SurfaceType.Name = VoxelSurfaceTypes::Water();
        else if (Height < WaterLevel + 100.0 && Result.UnresolvedSurfaceType.Name == VoxelSurfaceTypes::Ground()) Result.SurfaceType.Name = VoxelSurfaceTypes::Sand();
        else Result.SurfaceType = Result.UnresolvedSurfaceType;
        Result.MetadataToValue.Reset();
        for (const FMetadataPlan& Plan : Plans)
        {
            float Value = 0.0f;
            if (SampleMetadata(*Data, Plan, Point.X, Point.Y, Height, Value)) Result.MetadataToValue.Add(Plan.Metadata, FVoxelMetadataValue{Value});
        }
    }
}

TFuture<TArray<FVoxelQueryResult>> FVoxelTerrain::QueryAsync(const UVoxelLayer* Layer, TArray<FVector> Points, TArray<const UVoxelMetadata*> Metadata,
                                                             double GradientStep, EVoxelFutureThread Thread) const
{
    struct FJob
    {
        TSharedPtr<const FVoxelTerrain> Terrain;
        const FLayerData* Layer = nullptr;
        TArray<FVector> Points;
        TArray<FMetadataPlan> Plans;
        double GradientStep = 0.0;
        EVoxelFutureThread Thread = EVoxelFutureThread::GameThread;
        TArray<FVoxelQueryResult> Results;
        std::atomic<int32> Remaining{0};
        TPromise<TArray<FVoxelQueryResult>> Promise;

        static void Finish(const TSharedPtr<FJob>& Self)
        {
            if (Self->Thread == EVoxelFutureThread::AnyThread)
            {
                Self->Promise.EmplaceValue(MoveTemp(Self->Results));
                return;
            }
            // The game-thread queue is drained at the start of a frame: never inside the caller's.
            AsyncTask(ENamedThreads::GameThread, [Self]() { Self->Promise.EmplaceValue(MoveTemp(Self->Results)); });
        }
    };

    TSharedPtr<FJob> Job = MakeShared<FJob>();
    Job->Terrain = shared_from_this();
    Job->Layer = FindLayer(Layer);
    Job->Points = MoveTemp(Points);
    Job->Plans = PlanMetadata(Metadata);
    Job->GradientStep = GradientStep;
    Job->Thread = Thread;
    TFuture<TArray<FVoxelQueryResult>> Future = Job->Promise.GetFuture();

    const int32 Count = Job->Points.Num();
    if (Count == 0 || !Job->Layer)
    {
        FJob::Finish(Job);
        return Future;
    }
    Job->Results.SetNum(Count);
    const int32 ChunkSize = GetQueryChunkSize(Count);
    const int32 NumChunks = (Count + ChunkSize - 1) / ChunkSize;
    Job->Remaining.store(NumChunks);
    for (int32 Chunk = 0; Chunk < NumChunks; ++Chunk)
    {
        const int32 Begin = Chunk * ChunkSize;
        const int32 End = std::min(Count, Begin + ChunkSize);
        Async(EAsyncExecution::ThreadPool,
              [Job, Begin, End]()
              {
                  Job->Terrain->QueryPlanned(*Job->Layer, Job->Points, Job->Plans, Job->GradientStep, Begin, End, Job->Results.GetData());
                  if (Job->Remaining.fetch_sub(1) == 1) FJob::Finish(Job);
              });
    }
    return Future;
}

int32 FVoxelTerrain::GetQueryChunkSize(int32 NumPoints)
{
    const int32 Workers = std::max(1, GThreadPool->GetNumThreads());
    return std::clamp(NumPoints / (Workers * 4), MinQueryChunkSize, MaxQueryChunkSize);
}

bool FVoxelTerrain::LineTrace(const UVoxelLayer* Layer, const FVector& Start, const FVector& End, FVoxelHitResult& OutHit) const
{
    OutHit = FVoxelHitResult();
    const FLayerData* Data = FindLayer(Layer);
    if (!Data) return false;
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
        OutHit.ImpactPoint = FVector(Point.X, Point.Y, Height);
        const double Step = 10.0;
        const double DX = SampleHeight(*Data, Point.X + Step, Point.Y) - SampleHeight(*Data, Point.X - Step, Point.Y);
        const double DY = SampleHeight(*Data, Point.X, Point.Y + Step) - SampleHeight(*Data, Point.X, Point.Y - Step);
        OutHit.ImpactNormal = FVector(-DX / (2.0 * Step), -DY / (2.0 * Step), 1.0).GetSafeNormal(UE_SMALL_NUMBER, FVector(0.0, 0.0, 1.0));
        return true;
    };
    if (Above(0.0) <= 0.0) return Hit(0.0);
    if (Length <= 0.0) return false;
    // March in steps of at most 50 cm, then halve the last step down to a small fraction.
    const int32 Steps = static_cast<int32>(std::clamp(std::ceil(Length / 50.0), 1.0, 100000.0));
    double Previous = 0.0;
    for (int32 StepIndex = 1; StepIndex <= Steps; ++StepIndex)
    {
        const double T = static_cast<double>(StepIndex) / static_cast<double>(Steps);
        if (Above(T) > 0.0)
        {
            Previous = T;
            continue;
        }
        double Low = Previous;
        double High = T;
        for (int32 Iteration = 0; Iteration < 32; ++Iteration)
        {
            const double Mid = (Low + High) * 0.5;
            if (Above(Mid) > 0.0) Low = Mid;
            else High = Mid;
        }
        return Hit(High);
    }
    return false;
}
