// One window frame of a world's debug output: 10,000 debug lines kept by the world's debug drawing
// and 1,000 debug texts of a HUD, put on the window's draw list through the player's view by the
// window's world view, against the same lines and texts drawn straight into an ImGui draw list from
// plain arrays (the same projection, no records, no look-ups). Both in ImGui contexts of their own
// without a back end (NewFrame to Render), side by side, ratio printed; the world view's frames also
// count their heap allocations (allocs_per_frame: ImGui's buffers are reused once they have grown).
// The goal: within 1.5x, no allocation.
#include "BenchAllocations.h"
#include "BenchPair.h"

#include "CoreMinimal.h"
#include "DrawDebugHelpers.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "ImGuiIntegration.h"
#include "ImGuiWorldView.h"
#include "UObject/GarbageCollection.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;

constexpr int32 LineCount = 10000;
constexpr int32 TextCount = 1000;

// The view: from 2000 cm back along X, looking at the origin; everything drawn lies in front.
FImGuiViewProjection MakeView()
{
    return FImGuiViewProjection::Make(FVector(-2000.0, 0.0, 0.0), FRotator(0.0, 0.0, 0.0), 90.0f, FVector2D(1280.0, 720.0));
}

FVector LineStart(int32 I)
{
    return FVector(static_cast<double>(I % 100) * 10.0, static_cast<double>(I % 37) * 20.0 - 360.0, static_cast<double>(I / 100) * 6.0 - 300.0);
}

FVector TextPlace(int32 I)
{
    return FVector(static_cast<double>(I % 10) * 50.0, static_cast<double>(I % 40) * 25.0 - 500.0, static_cast<double>(I / 40) * 24.0 - 300.0);
}

FColor ColorOf(int32 I)
{
    return FColor(static_cast<uint8>(I * 7), static_cast<uint8>(I * 13), static_cast<uint8>(I * 29), 255);
}

// A frame this large needs more than 16-bit indices reach: the window's OpenGL 3 back end renders
// lists of any size (it declares vertex offsets), and so do both contexts here.
void DeclareLargeLists(FImGuiOffscreenContext& Context)
{
    Context.GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

struct FWorldOutput
{
    UWorld* World = nullptr;
    AHUD* HUD = nullptr;
    UDebugDrawSubsystem* Shapes = nullptr;

    FWorldOutput()
    {
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("DebugDrawBench")));
        World->InitWorld();
        Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
        HUD = World->SpawnActor<AHUD>(AHUD::StaticClass());
        for (int32 I = 0; I < LineCount; ++I)
        {
            FDebugDrawnLine Line;
            Line.Start = LineStart(I);
            Line.End = Line.Start + FVector(0.0, 15.0, 5.0);
            Line.Color = ColorOf(I);
            Line.Thickness = 1.0f;
            Line.bPersistent = true;
            Shapes->AddLine(Line);
        }
        for (int32 I = 0; I < TextCount; ++I)
        {
            FDebugTextInfo Text;
            Text.DebugText = FString::Printf(TEXT("Text %d"), I);
            Text.SrcActorOffset = TextPlace(I);
            Text.bAbsoluteLocation = true;
            Text.TextColor = ColorOf(I);
            Text.Duration = 1000.0f;
            Text.TimeRemaining = 1000.0f;
            HUD->DebugTextList.Add(Text);
        }
    }
    ~FWorldOutput()
    {
        World->DestroyWorld(false);
        CollectGarbage();
    }
};

// The world view's frame.
struct FWorldViewFrame
{
    FImGuiOffscreenContext Context{1280.0f, 720.0f};
    const FWorldOutput& Output;
    FImGuiViewProjection View = MakeView();

    explicit FWorldViewFrame(const FWorldOutput& InOutput) : Output(InOutput) { DeclareLargeLists(Context); }
    void Frame()
    {
        Context.BeginFrame();
        ImDrawList& List = *ImGui::GetBackgroundDrawList();
        FImGuiWorldView::DrawDebugShapes(List, *Output.Shapes, View);
        FImGuiWorldView::DrawDebugTexts(List, *Output.HUD, View);
        Context.EndFrame();
    }
};

// The same primitives from plain arrays, drawn straight into the list.
struct FPlainFrame
{
    FImGuiOffscreenContext Context{1280.0f, 720.0f};
    FImGuiViewProjection View = MakeView();
    std::vector<FVector> Starts, Ends, Places;
    std::vector<ImU32> LineColors, TextColors;
    std::vector<std::string> Texts;

    FPlainFrame()
    {
        DeclareLargeLists(Context);
        for (int32 I = 0; I < LineCount; ++I)
        {
            Starts.push_back(LineStart(I));
            Ends.push_back(LineStart(I) + FVector(0.0, 15.0, 5.0));
            const FColor C = ColorOf(I);
            LineColors.push_back(IM_COL32(C.R, C.G, C.B, C.A));
        }
        for (int32 I = 0; I < TextCount; ++I)
        {
            Places.push_back(TextPlace(I));
            const FColor C = ColorOf(I);
            TextColors.push_back(IM_COL32(C.R, C.G, C.B, C.A));
            Texts.push_back("Text " + std::to_string(I));
        }
    }
    void Frame()
    {
        Context.BeginFrame();
        ImDrawList& List = *ImGui::GetBackgroundDrawList();
        for (size_t I = 0; I < Starts.size(); ++I)
        {
            ImVec2 From, To;
            if (View.Project(Starts[I], From) && View.Project(Ends[I], To)) List.AddLine(From, To, LineColors[I], 1.0f);
        }
        ImFont* Font = ImGui::GetFont();
        const float Size = ImGui::GetFontSize();
        for (size_t I = 0; I < Places.size(); ++I)
        {
            ImVec2 At;
            if (!View.Project(Places[I], At)) continue;
            const char* Begin = Texts[I].c_str();
            const char* End = Begin + Texts[I].size();
            const ImVec2 Extent = Font->CalcTextSizeA(Size, FLT_MAX, 0.0f, Begin, End);
            List.AddText(Font, Size, ImVec2(At.x - Extent.x * 0.5f, At.y - Extent.y * 0.5f), TextColors[I], Begin, End);
        }
        Context.EndFrame();
    }
};

void BM_DebugDrawFrame(benchmark::State& State)
{
    const FWorldOutput Output;
    FWorldViewFrame WorldView(Output);
    FPlainFrame Plain;
    // Both have grown to the frame's size (and laid out) before anything is timed.
    TW::Bench::RunFramesPaired(State, WorldView, Plain);
}
BENCHMARK(BM_DebugDrawFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
