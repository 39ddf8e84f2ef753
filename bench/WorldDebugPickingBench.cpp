// Picking on the world debugger's map at 65,536 observations (markers of four layers, a quarter of
// them with a range ring) on a 1,000 x 1,000 px view: one HitTest per mouse move at a point where
// nothing lies, so every step runs to its end, and a full box selection of a 250 x 250 px rectangle.
//
// The reference, in the same iterations and in alternating order: a plain loop over a std::vector
// of pixel positions, marker radii, ring radii and pick orders that makes the same marker and ring
// decisions (the best marker by pick order and distance, the nearest ring line; the markers inside
// the grown rectangle and the rings crossing it, their keys copied into a std::vector), with no
// visibility, styles, shape options, layouts or sorting. "ratio" is engine / reference. The goal:
// a frame's hit test well within 8 ms on one core.
#include "BenchPair.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int32 Observations = 65536;
const FVector2D ViewSize(1000.0, 1000.0);

struct FPlainMarker
{
    double X;
    double Y;
    double MarkerRadius;
    double RingRadius;
    int32 Order;
    std::string Key;
};

struct FPickingScene
{
    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugViewState* View = nullptr;
    std::vector<FPlainMarker> Plain;

    FPickingScene()
    {
        Session = NewObject<URZ_WorldDebugSession>();
        View = NewObject<URZ_WorldDebugViewState>();
        Session->AddToRoot();
        View->AddToRoot();
        Session->ViewScale = 100.0;
        const ERZ_WorldDebugLayer Layers[] = {ERZ_WorldDebugLayer::Spawnpoints, ERZ_WorldDebugLayer::Locations, ERZ_WorldDebugLayer::Population,
                                              ERZ_WorldDebugLayer::LocationSources};
        uint32 Seed = 12345;
        auto Next = [&Seed] {
            Seed = Seed * 1664525u + 1013904223u;
            return static_cast<double>(Seed >> 8) / static_cast<double>(1u << 24);
        };
        Session->CurrentFrame.Entries.Reserve(Observations);
        Plain.reserve(Observations);
        for (int32 Index = 0; Index < Observations; ++Index)
        {
            FRZ_WorldDebugEntry& Entry = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
            Entry.Layer = Layers[Index % 4];
            Entry.Key = FString::Printf(TEXT("entry:%d"), Index);
            Entry.Label = Entry.Key;
            // Keep a 60 px hole around (500, 500) so that the probe hits nothing.
            double X = Next() * 1000.0;
            double Y = Next() * 1000.0;
            if (std::abs(X - 500.0) < 60.0 && std::abs(Y - 500.0) < 60.0) X += 120.0;
            Entry.Position = FVector((X - 500.0) * 100.0, (Y - 500.0) * 100.0, 0.0);
            if (Entry.Layer == ERZ_WorldDebugLayer::LocationSources) Entry.Radius = 100.0 * (20.0 + Next() * 10.0);
            const FRZ_WorldDebugLayerDefinition* Definition = FindWorldDebugLayerDefinition(Entry.Layer);
            Plain.push_back({X, Y, Definition->BaseMarkerSize, Entry.Radius / 100.0, Definition->PickOrderOf(Entry), TCHAR_TO_UTF8(*Entry.Key)});
        }
    }
    ~FPickingScene()
    {
        Session->RemoveFromRoot();
        View->RemoveFromRoot();
    }
};

FPickingScene& GetScene()
{
    static FPickingScene Scene;
    return Scene;
}

void BM_HitTestPerMouseMove(benchmark::State& State)
{
    FPickingScene& Scene = GetScene();
    FRZ_WorldDebugScene MapScene(*Scene.Session, *Scene.View);
    MapScene.HitTest(FVector2D(0.0, 0.0), ViewSize); // the layouts are cached per view size
    const FVector2D Probe(500.0, 500.0);
    TW::Bench::RunPaired(
        State, 1,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            FString Key = MapScene.HitTest(Probe, ViewSize);
            Watch.Stop();
            if (!Key.IsEmpty()) State.SkipWithError("the probe hit something");
            benchmark::DoNotOptimize(Key);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            const FPlainMarker* Best = nullptr;
            double BestDistance = 0.0;
            const FPlainMarker* BestRing = nullptr;
            double BestGap = 6.0;
            for (const FPlainMarker& Marker : Scene.Plain)
            {
                const double D = std::hypot(Marker.X - Probe.X, Marker.Y - Probe.Y);
                const double Distance = std::max(D - std::max(Marker.MarkerRadius - 12.0, 0.0), 0.0);
                if (Distance < 16.0 && (!Best || Marker.Order > Best->Order || (Marker.Order == Best->Order && Distance < BestDistance)))
                {
                    Best = &Marker;
                    BestDistance = Distance;
                }
                if (Marker.RingRadius > 0.0)
                {
                    const double Gap = std::min(std::abs(D - Marker.RingRadius), D);
                    if (Gap < BestGap)
                    {
                        BestGap = Gap;
                        BestRing = &Marker;
                    }
                }
            }
            Watch.Stop();
            benchmark::DoNotOptimize(Best);
            benchmark::DoNotOptimize(BestRing);
        });
    State.counters["observations"] = Observations;
}
BENCHMARK(BM_HitTestPerMouseMove)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BoxSelection(benchmark::State& State)
{
    FPickingScene& Scene = GetScene();
    FRZ_WorldDebugScene MapScene(*Scene.Session, *Scene.View);
    const FBox2D Rect(FVector2D(100.0, 100.0), FVector2D(350.0, 350.0));
    int32 Selected = 0;
    TW::Bench::RunPaired(
        State, 1,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            TArray<FString> Keys = MapScene.CollectHitKeys(Rect, ViewSize);
            Watch.Stop();
            Selected = Keys.Num();
            benchmark::DoNotOptimize(Keys);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            std::vector<std::string> Keys;
            for (const FPlainMarker& Marker : Scene.Plain)
            {
                const double R = Marker.MarkerRadius;
                bool bHit = Marker.X >= Rect.Min.X - R && Marker.X <= Rect.Max.X + R && Marker.Y >= Rect.Min.Y - R && Marker.Y <= Rect.Max.Y + R;
                if (!bHit && Marker.RingRadius > 0.0)
                {
                    const double NearX = std::clamp(Marker.X, Rect.Min.X, Rect.Max.X) - Marker.X;
                    const double NearY = std::clamp(Marker.Y, Rect.Min.Y, Rect.Max.Y) - Marker.Y;
                    const double FarX = std::max(std::abs(Marker.X - Rect.Min.X), std::abs(Marker.X - Rect.Max.X));
                    const double FarY = std::max(std::abs(Marker.Y - Rect.Min.Y), std::abs(Marker.Y - Rect.Max.Y));
                    bHit = std::hypot(NearX, NearY) <= Marker.RingRadius && std::hypot(FarX, FarY) >= Marker.RingRadius;
                }
                if (bHit) Keys.push_back(Marker.Key);
            }
            Watch.Stop();
            benchmark::DoNotOptimize(Keys);
        });
    State.counters["observations"] = Observations;
    State.counters["selected"] = Selected;
}
BENCHMARK(BM_BoxSelection)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
