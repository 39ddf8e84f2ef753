// Label placement of one map repaint: 256 labels among 1,000 obstacles, placed without overlap by the
// painter, side by side with the plain loop a user would write instead (every label drawn where it was
// asked for, overlaps and all). The ratio is the price of decluttering.

#include "BenchPair.h"
#include "Map/RZ_WorldDebugPainter.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int32 LabelCount = 256;
constexpr int32 ObstacleCount = 1000;

// The seed is fixed, so repeated runs of one build place the same labels. Obstacles and labels
// draw from one generator in turn, so changing ObstacleCount also moves every label.
struct FLabelScene
{
    FRZ_WorldDebugGeometry Geometry{FVector2D(1600.0, 1000.0), FVector2D(0.0, 0.0), 1.0};
    TArray<FBox2D> Obstacles;
    TArray<FRZ_WorldDebugLabelRecord> Labels;

    FLabelScene()
    {
        std::mt19937 Random(81);
        std::uniform_real_distribution<double> X(0.0, 1600.0);
        std::uniform_real_distribution<double> Y(0.0, 1000.0);
        for (int32 Index = 0; Index < ObstacleCount; ++Index)
        {
            const FVector2D Corner(X(Random), Y(Random));
            // Only the corner is kept within the view: one at x = 1598 gives a box reaching 1604.
            Obstacles.Add(FBox2D(Corner, Corner + FVector2D(6.0, 6.0)));
        }
        for (int32 Index = 0; Index < LabelCount; ++Index)
        {
            FRZ_WorldDebugLabelRecord& Label = Labels.AddDefaulted_GetRef();
            Label.Position = FVector2D(X(Random), Y(Random));
            Label.Text = FString::Printf(TEXT("Location_%d Marker"), Index);
            // Priorities cycle 0, 1, 2, 3, which gives 64 labels of each.
            Label.Priority = Index % 4;
        }
    }
};

void BM_PlaceLabels(benchmark::State& State)
{
    const FLabelScene Scene;
    int64 Drawn = 0;
    TW::Bench::RunPaired(
        State, LabelCount,
        [&](TW::Bench::FStopwatch& Watch) {
            FRZ_WorldDebugDrawList List;
            FRZ_WorldDebugPainter Painter(Scene.Geometry, List);
            // Obstacles and labels are handed over before the stopwatch starts, so only the
            // placement and its drawing are timed.
            Painter.LabelObstacles = Scene.Obstacles;
            Painter.Labels = Scene.Labels;
            Watch.Start();
            PaintWorldDebugLabels(Painter);
            Watch.Stop();
            Drawn += List.Elements.Num();
            benchmark::DoNotOptimize(List.Elements.GetData());
        },
        [&](TW::Bench::FStopwatch& Watch) {
            FRZ_WorldDebugDrawList List;
            FRZ_WorldDebugPainter Painter(Scene.Geometry, List);
            Watch.Start();
            for (const FRZ_WorldDebugLabelRecord& Label : Scene.Labels)
            {
                // The padding leaves 5 px on either side of the text, 2 above and 3 below: a text
                // measuring 80 x 12 gets a 90 x 17 box.
                const FVector2D Size = Painter.Metrics.Measure(Label.Text, RZWorldDebugPaint::FontSize) + FVector2D(10.0, 5.0);
                Painter.DrawRect(Label.Position, Size, FLinearColor(0.009f, 0.013f, 0.02f, 0.94f));
                Painter.DrawText(Label.Position + FVector2D(5.0, 2.0), Label.Text, Label.Color);
            }
            Watch.Stop();
            benchmark::DoNotOptimize(List.Elements.GetData());
        });
    // Mean element count of the painter's lists per iteration, the plain loop's left out; the
    // floor of 1 prevents a division by zero.
    State.counters["elements"] = benchmark::Counter(static_cast<double>(Drawn) / static_cast<double>(std::max<int64>(1, State.iterations())));
}
BENCHMARK(BM_PlaceLabels)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
