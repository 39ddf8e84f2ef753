// The generated map's micro-biome painting against a plain loop over the same pixels.
//
// BM_PaintMicroBiomeMap/2048: the micro-biome layer paints a 2048 x 2048 map (Resolution 4096)
// from 40 stamps of the stepped terrain (8000 to 16000 units, turned, the default NoiseAmount and
// LeakDistance) into a transient texture. The reference is a plain loop over a std::vector of
// 32-bit colours with the same stamps as plain structs, the same per-pixel test and one draw of a
// linear congruential generator per visited pixel, copied into a second vector as the texture's
// bytes. Counters: ns per map pixel for each, and engine / reference.
#include "Biomes/PCGMicroBiomeAssets.h"
#include "Engine/AssetManager.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "Map/GeneratedMap/RZ_GeneratedWorldMapLayers.h"
#include "Math/RandomStream.h"
#include "PCGVolume.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "VoxelStampComponent.h"

#include "BenchPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Times one engine call, the layer's PaintTexture, against PaintPlain, a scalar loop that paints
// the same stamps into a vector. MakeStamps draws one fixed set of rectangles; PaintPlain reads
// them directly, while FPaintWorld turns each into a collection asset and a height stamp on a
// volume tagged as stepped terrain, where the layer picks them up. Stamps and world are statics of
// the benchmark function, built on its first call, and the stamps must come first because the
// world is made from them. Setup stays outside the stopwatch on both sides.
constexpr int32_t NumStamps = 40;
// Read by PaintPlain alone. The manager below is given only a resolution, so changing this value
// does not change the engine's map.
constexpr float MapSize = 100000.0f;

// A turned rectangle: its centre, the unit vectors of its local X and Y axes in map space, and
// half its size along each. Color is packed as 0xAARRGGBB.
struct FPlainStamp
{
    float X, Y, AxisXx, AxisXy, AxisYx, AxisYy, HalfX, HalfY;
    uint32_t Color;
};

// The fixed seed gives the same stamps on each run. Reordering the draws in the loop changes the
// whole set, and with it the amount of painting measured.
std::vector<FPlainStamp> MakeStamps()
{
    std::vector<FPlainStamp> Stamps;
    const FRandomStream Random(31);
    for (int32_t Index = 0; Index < NumStamps; ++Index)
    {
        const float X = Random.FRandRange(-45000.0f, 45000.0f);
        const float Y = Random.FRandRange(-45000.0f, 45000.0f);
        const double Yaw = Random.FRandRange(0.0f, 360.0f);
        const float SizeX = Random.FRandRange(8000.0f, 16000.0f);
        const float SizeY = Random.FRandRange(8000.0f, 16000.0f);
        const FQuat Rotation = FRotator(0.0, Yaw, 0.0).Quaternion();
        const FVector AxisX = Rotation.GetAxisX();
        const FVector AxisY = Rotation.GetAxisY();
        // The largest index gives 39 * 5000 = 195000, well below 2^24, so the colour never spills
        // into the alpha byte.
        Stamps.push_back({X, Y, static_cast<float>(AxisX.X), static_cast<float>(AxisX.Y), static_cast<float>(AxisY.X), static_cast<float>(AxisY.Y),
                          SizeX * 0.5f, SizeY * 0.5f, 0xFF000000u | static_cast<uint32_t>(Index * 5000)});
    }
    return Stamps;
}

// Pixels must already hold N * N elements. Stamps are painted in order, so where two overlap the
// later one wins.
void PaintPlain(std::vector<uint32_t>& Pixels, int32_t N, const std::vector<FPlainStamp>& Stamps, float Noise, float Leak)
{
    const float Pixel = MapSize / static_cast<float>(N);
    const float Min = -MapSize * 0.5f;
    std::fill(Pixels.begin(), Pixels.end(), 0xFF000000u);
    uint32_t Seed = 12345u;
    for (const FPlainStamp& Stamp : Stamps)
    {
        // Half the side of the square of pixels visited, whatever the yaw: half sizes of 8000 and
        // 5000 with a Leak of 5000 give 13000.
        const float Reach = std::max(Stamp.HalfX, Stamp.HalfY) + Leak;
        // Clamps before the cast, so a stamp that hangs over the map's edge stays inside the
        // array. With N = 2048 a pixel is 48.828125 units; X = 0 and a reach of 13000 give columns
        // 757 to 1291, while X = -45000 would start at -164 and is raised to 0.
        const auto Bound = [N](double Value) { return static_cast<int32_t>(std::clamp(Value, 0.0, N - 1.0)); };
        const int32_t C0 = Bound(std::floor((Stamp.X - Reach - Min) / Pixel)), C1 = Bound(std::ceil((Stamp.X + Reach - Min) / Pixel));
        const int32_t R0 = Bound(std::floor((Stamp.Y - Reach - Min) / Pixel)), R1 = Bound(std::ceil((Stamp.Y + Reach - Min) / Pixel));
        for (int32_t Row = R0; Row <= R1; ++Row)
        {
            const float Dy = Min + static_cast<float>(Row) * Pixel - Stamp.Y;
            for (int32_t Column = C0; Column <= C1; ++Column)
            {
                const float Dx = Min + static_cast<float>(Column) * Pixel - Stamp.X;
                // Projecting the offset on the stamp's axes undoes its yaw, so the test below can
                // treat the rectangle as axis-aligned.
                const float Lx = Dx * Stamp.AxisXx + Dy * Stamp.AxisXy;
                const float Ly = Dx * Stamp.AxisYx + Dy * Stamp.AxisYy;
                // Distance outside the rectangle along the worse axis, negative inside;
                // subtracting Noise widens the solid part. With HalfX = 6000, Lx = 7000, Ly = 0
                // and Noise = 30, D is 970.
                const float D = std::max(std::fabs(Lx) - Stamp.HalfX, std::fabs(Ly) - Stamp.HalfY) - Noise;
                float P = 1.0f;
                if (D > 0.0f)
                {
                    // The chance of painting falls with the square of the remaining distance: D =
                    // 2500 with Leak = 5000 gives T = 0.5 and P = 0.25, and from D = 5000 on it is
                    // 0.
                    const float T = std::clamp(D / Leak, 0.0f, 1.0f);
                    P = (1.0f - T) * (1.0f - T);
                }
                // Advances for each visited pixel, even where P is already 1, so the cost of a
                // draw is paid everywhere. The unsigned product wraps modulo 2^32, and the draw
                // uses the high bits, which are the better mixed ones in such a generator.
                Seed = Seed * 196314165u + 907633515u;
                const float Draw = static_cast<float>((Seed >> 17) & 0x7FFFu) * (1.0f / 32767.0f);
                // The first test keeps the solid part free of holes, since a draw can reach the
                // top of its range. The strict comparison keeps P = 0 from painting on a draw of
                // 0.
                if (P >= 1.0f || Draw < P) Pixels[static_cast<size_t>(Row) * N + Column] = Stamp.Color;
            }
        }
    }
}

// A world whose stepped terrain carries the stamps, with a map manager and its micro-biome layer.
struct FPaintWorld
{
    UWorld* World = nullptr;
    URZ_Microbiomes_WorldMapLayer* Layer = nullptr;

    explicit FPaintWorld(int32_t N, const std::vector<FPlainStamp>& Stamps)
    {
        // Has to come before the loop, which registers each collection through
        // UAssetManager::Get().
        UAssetManager::InstallAssetManager();
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("MapPaintBenchMap")));
        World->InitWorld();
        APCGVolume* Volume = World->SpawnActor<APCGVolume>();
        Volume->Tags.Add(FName(TEXT("StepTerrain")));
        UVoxelInstancedStampComponent* Component = NewObject<UVoxelInstancedStampComponent>(Volume);
        Volume->AddOwnedComponent(Component);
        Component->RegisterComponent();
        UPackage* Package = CreatePackage(TEXT("/Game/MapPaintBench"));
        Package->SetFlags(RF_WasLoaded);
        for (int32_t Index = 0; Index < static_cast<int32_t>(Stamps.size()); ++Index)
        {
            const FPlainStamp& Plain = Stamps[static_cast<size_t>(Index)];
            const FName Name(*FString::Printf(TEXT("MB_Bench%d"), Index));
            UPCGMicroBiomeDataCollection* Collection = NewObject<UPCGMicroBiomeDataCollection>(Package, Name, RF_Public | RF_WasLoaded);
            Collection->MicroBiomeMetaData = NewObject<UVoxelFloatMetadata>(Package);
            Collection->BiomeColor = FColor((Plain.Color >> 16) & 0xFF, (Plain.Color >> 8) & 0xFF, Plain.Color & 0xFF, 255);
            Collection->AddToRoot();
            UAssetManager::Get().AddPrimaryAsset(Collection->GetPrimaryAssetId(), FSoftObjectPath(Collection));
            TSharedPtr<FVoxelHeightGraphStamp> Stamp = MakeShared<FVoxelHeightGraphStamp>();
            // AxisX is (cos yaw, sin yaw), so atan2 recovers the angle. It may come back as -90
            // where 270 was drawn, which is the same rotation.
            const double Yaw = std::atan2(Plain.AxisXy, Plain.AxisXx) * 180.0 / 3.14159265358979323846;
            Stamp->Transform = FTransform(FRotator(0.0, Yaw, 0.0), FVector(Plain.X, Plain.Y, 0.0));
            Stamp->ParameterOverrides.Add(FName(TEXT("MicrobiomeMetadata")), FVoxelPinValue::MakeObject(Collection->MicroBiomeMetaData));
            Stamp->ParameterOverrides.Add(FName(TEXT("SizeX")), FVoxelPinValue::MakeFloat(Plain.HalfX * 2.0f));
            Stamp->ParameterOverrides.Add(FName(TEXT("SizeY")), FVoxelPinValue::MakeFloat(Plain.HalfY * 2.0f));
            Component->AddStamp(Stamp);
        }
        AActor* Owner = World->SpawnActor<AActor>();
        URZ_GeneratedWorldMapManager* Manager = NewObject<URZ_GeneratedWorldMapManager>(Owner);
        Owner->AddOwnedComponent(Manager);
        Manager->RegisterComponent();
        Manager->Resolution = static_cast<float>(N * 2);
        Layer = NewObject<URZ_Microbiomes_WorldMapLayer>(Manager);
        // Layer is a plain pointer in a static object, which the garbage collector does not see,
        // so the root set has to keep it alive.
        Layer->AddToRoot();
    }
};
}

static void BM_PaintMicroBiomeMap(benchmark::State& State)
{
    const int32_t N = static_cast<int32_t>(State.range(0));
    static const std::vector<FPlainStamp> Stamps = MakeStamps();
    // Made once: the benchmark runs this function more than once, and the world keeps its names.
    static FPaintWorld Paint(N, Stamps);
    std::vector<uint32_t> Pixels(static_cast<size_t>(N) * N);
    std::vector<uint32_t> TextureBytes(Pixels.size());

    // Only the painting is timed. The texture is given up after the stopwatch stops, so the
    // results of past iterations can be collected.
    auto Engine = [&](TW::Bench::FStopwatch& Watch) {
        Watch.Start();
        UTexture2D* Texture = Paint.Layer->PaintTexture();
        Watch.Stop();
        benchmark::DoNotOptimize(Texture->GetResourceBytes().GetData());
        Texture->MarkAsGarbage();
    };
    auto Reference = [&](TW::Bench::FStopwatch& Watch) {
        Watch.Start();
        // The constructor leaves the layer's settings alone, so 30 and 5000 have to follow its
        // default noise and leak distance.
        PaintPlain(Pixels, N, Stamps, 30.0f, 5000.0f);
        std::memcpy(TextureBytes.data(), Pixels.data(), Pixels.size() * sizeof(uint32_t));
        Watch.Stop();
        benchmark::DoNotOptimize(TextureBytes.data());
    };
    TW::Bench::RunPaired(State, static_cast<int64_t>(N) * N, Engine, Reference);
}
// The static world keeps the size of the first call, so a second Arg here would still paint the
// engine's map at the first size.
BENCHMARK(BM_PaintMicroBiomeMap)->Arg(2048)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
