// The map's paint into the window's ImGui draw list at 16,384 and 65,536 observations: each one a
// disc marker and a rectangle outline recorded by the painter and replayed into the draw list,
// side by side with the plain loop a user would write instead (the same primitives emitted straight
// into the draw list). The ratio is the price of recording the elements first.

#include "BenchPair.h"
#include "ImGuiIntegration.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "Map/RZ_WorldDebugPainter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
const FLinearColor MarkerTint(0.28f, 0.84f, 1.f, 0.9f);
const FLinearColor OutlineTint(1.f, 0.66f, 0.16f, 0.6f);

struct FPaintScene
{
    FRZ_WorldDebugGeometry Geometry{FVector2D(1600.0, 1000.0), FVector2D(0.0, 0.0), 1.0};
    std::vector<FVector2D> Centres;

    explicit FPaintScene(int32 Count)
    {
        std::mt19937 Random(81);
        std::uniform_real_distribution<double> X(0.0, 1600.0);
        std::uniform_real_distribution<double> Y(0.0, 1000.0);
        for (int32 Index = 0; Index < Count; ++Index) Centres.emplace_back(X(Random), Y(Random));
    }
};

// A draw list of the frame in progress, empty and clipped to the display.
std::unique_ptr<ImDrawList> MakeDrawList()
{
    auto List = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    List->_ResetForNewFrame();
    List->Flags |= ImDrawListFlags_AllowVtxOffset;
    List->PushTextureID(ImGui::GetIO().Fonts->TexID);
    List->PushClipRectFullScreen();
    return List;
}

void BM_PaintMap(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    const FPaintScene Scene(Count);
    FImGuiOffscreenContext Context(1600.f, 1000.f);
    Context.GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    Context.BeginFrame();
    int64 Elements = 0;
    TW::Bench::RunPaired(
        State, Count,
        [&](TW::Bench::FStopwatch& Watch) {
            std::unique_ptr<ImDrawList> DrawList = MakeDrawList();
            FRZ_WorldDebugDrawList List;
            Watch.Start();
            {
                FRZ_WorldDebugPainter Painter(Scene.Geometry, List);
                for (const FVector2D& Centre : Scene.Centres)
                {
                    Painter.DrawDisc(Centre, 4.0, MarkerTint);
                    Painter.DrawRectOutline(Centre - FVector2D(6.0, 6.0), FVector2D(12.0, 12.0), OutlineTint, 1.f);
                }
                ReplayWorldDebugDrawList(*DrawList, List, Scene.Geometry);
            }
            Watch.Stop();
            Elements += List.Elements.Num();
            benchmark::DoNotOptimize(DrawList->VtxBuffer.Data);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            std::unique_ptr<ImDrawList> DrawList = MakeDrawList();
            const ImU32 Marker = RZWorldDebugImGui::ToImColor(MarkerTint);
            const ImU32 Outline = RZWorldDebugImGui::ToImColor(OutlineTint);
            Watch.Start();
            for (const FVector2D& Centre : Scene.Centres)
            {
                const ImVec2 C(static_cast<float>(Centre.X), static_cast<float>(Centre.Y));
                DrawList->AddRectFilled(ImVec2(C.x - 4.f, C.y - 4.f), ImVec2(C.x + 4.f, C.y + 4.f), Marker, 4.f, ImDrawFlags_RoundCornersAll);
                const ImVec2 Points[5] = {ImVec2(C.x - 6.f, C.y - 6.f), ImVec2(C.x + 6.f, C.y - 6.f), ImVec2(C.x + 6.f, C.y + 6.f),
                                          ImVec2(C.x - 6.f, C.y + 6.f), ImVec2(C.x - 6.f, C.y - 6.f)};
                DrawList->AddPolyline(Points, 5, Outline, ImDrawFlags_None, 1.f);
            }
            Watch.Stop();
            benchmark::DoNotOptimize(DrawList->VtxBuffer.Data);
        });
    Context.EndFrame();
    State.counters["elements"] = benchmark::Counter(static_cast<double>(Elements) / static_cast<double>(std::max<int64>(1, State.iterations())));
}
BENCHMARK(BM_PaintMap)->Arg(16384)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
