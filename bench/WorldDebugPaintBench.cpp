// The map's paint into the window's ImGui draw list at 16,384 and 65,536 observations.
//
// BM_PaintMap: each observation a disc marker and a rectangle outline recorded by the painter and
// replayed into the draw list, side by side with the plain loop a user would write instead (the same
// primitives emitted straight into the draw list). The ratio is the price of recording the elements
// first.
//
// BM_PaintMapScene: the whole map paint (FRZ_WorldDebugScene::PaintMap, every stage) of a frame
// holding a mix of layers (streaming cells, PCG areas, locations, population, spawnpoints, camps,
// construction and location sources with their ranges), replayed into the draw list, against a
// plain loop that emits the same rectangles, polylines, texts and vertex lists, already in window
// space and in display colours, straight into a draw list. "elements" is the paint's element count.
//
// BM_PaintMapFrameGoal: one frame of the window at 65,536 observations on one core (the element list
// kept from frame to frame, as the window keeps it): the paint, its replay and one hit test at a random mouse position (each timed on its own), against the goal of
// 8 ms ("goal_ratio" is frame / 8 ms, "paint_hit_goal_ratio" the paint and hit test alone / 8 ms).
//
// BM_WindowFrame: one whole frame of the debugger's window at 65,536 observations, 1,600 x 1,000 px,
// as the program's window draws it: the window's tick (its declarations through the kit: toolbar,
// legend panel built from the frame, inspector, status bar; and their drawing, with the map widget
// in its place replaying the map into the window's draw list), in one ImGui frame; against plain
// ImGui drawing the same in loops: every text and button the kit's record holds as ImGui texts and
// buttons, and the map's primitives (its paint and live overlay) emitted straight into the window's
// draw list, in one ImGui frame. Its parts are printed too (see the counters at its end; "map_ms" is
// the map widget's drawing in a steady frame).

#include "BenchPair.h"
#include "ImGuiIntegration.h"
#include "ImGuiSlateRenderer.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/UObjectGlobals.h"
#include "UI/RZ_WorldDebugMap.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugWindow.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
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

// A captured frame of Count observations over a 1,600 x 1,000 px view at 1 m per pixel.
struct FMapFrame
{
    URZ_WorldDebugSession* Session = nullptr;
    URZ_WorldDebugViewState* View = nullptr;

    explicit FMapFrame(int32 Count)
    {
        Session = NewObject<URZ_WorldDebugSession>();
        View = NewObject<URZ_WorldDebugViewState>();
        Session->AddToRoot();
        View->AddToRoot();
        Session->ViewScale = 100.0;
        View->bWorldBounds = true;
        Session->CurrentFrame.WorldSize = 150000.0;
        // Out of every 16: one streaming cell, one PCG area, three locations, three population, three
        // spawnpoints, two camps, one construction and two location sources with a range.
        const ERZ_WorldDebugLayer Mix[16] = {
            ERZ_WorldDebugLayer::Streaming,   ERZ_WorldDebugLayer::PCG,          ERZ_WorldDebugLayer::Locations,  ERZ_WorldDebugLayer::Locations,
            ERZ_WorldDebugLayer::Locations,   ERZ_WorldDebugLayer::Population,   ERZ_WorldDebugLayer::Population, ERZ_WorldDebugLayer::Population,
            ERZ_WorldDebugLayer::Spawnpoints, ERZ_WorldDebugLayer::Spawnpoints,  ERZ_WorldDebugLayer::Spawnpoints, ERZ_WorldDebugLayer::Campsites,
            ERZ_WorldDebugLayer::Campsites,   ERZ_WorldDebugLayer::Construction, ERZ_WorldDebugLayer::LocationSources,
            ERZ_WorldDebugLayer::LocationSources};
        const ERZ_WorldDebugState States[4] = {ERZ_WorldDebugState::Present, ERZ_WorldDebugState::Pending, ERZ_WorldDebugState::Absent,
                                               ERZ_WorldDebugState::Generating};
        std::mt19937 Random(8112);
        std::uniform_real_distribution<double> X(-80000.0, 80000.0);
        std::uniform_real_distribution<double> Y(-50000.0, 50000.0);
        std::uniform_real_distribution<double> Unit(0.0, 1.0);
        Session->CurrentFrame.Entries.Reserve(Count);
        for (int32 Index = 0; Index < Count; ++Index)
        {
            FRZ_WorldDebugEntry& Entry = Session->CurrentFrame.Entries.AddDefaulted_GetRef();
            Entry.Layer = Mix[Index % 16];
            Entry.State = States[Index % 4];
            Entry.Key = FString::Printf(TEXT("observation:%d"), Index);
            Entry.Label = FString::Printf(TEXT("Observation %d"), Index);
            Entry.Position = FVector(X(Random), Y(Random), 0.0);
            switch (Entry.Layer)
            {
            case ERZ_WorldDebugLayer::Streaming:
                Entry.bCell = true;
                Entry.Extent = FVector2D(1600.0, 1600.0);
                Entry.Spatial.NativeTargets = Index % 3;
                Entry.Spatial.NativeLoaded = Index % 2;
                break;
            case ERZ_WorldDebugLayer::PCG:
                Entry.Extent = FVector2D(1200.0 + 800.0 * Unit(Random), 900.0 + 600.0 * Unit(Random));
                Entry.Yaw = 90.0 * Unit(Random);
                break;
            case ERZ_WorldDebugLayer::LocationSources: Entry.Radius = 1500.0 + 1500.0 * Unit(Random); break;
            default: break;
            }
        }
        // As the window does once a capture has replaced the frame.
        Session->RebuildEntryIndex();
    }
    ~FMapFrame()
    {
        Session->RemoveFromRoot();
        View->RemoveFromRoot();
    }
};

FMapFrame& GetMapFrame(int32 Count)
{
    static std::map<int32, std::unique_ptr<FMapFrame>> Frames;
    std::unique_ptr<FMapFrame>& Frame = Frames[Count];
    if (!Frame) Frame = std::make_unique<FMapFrame>(Count);
    return *Frame;
}

// The recorded paint in the form a hand-written loop would keep it: window space, display colours.
struct FPlainPrimitives
{
    struct FRect
    {
        ImVec2 Min;
        ImVec2 Max;
        ImU32 Color;
        float Rounding;
    };
    struct FPolyline
    {
        std::vector<ImVec2> Points;
        ImU32 Color;
        float Thickness;
        bool bAntialias;
    };
    struct FText
    {
        ImVec2 Position;
        ImU32 Color;
        float Pixels;
        std::string Utf8;
    };
    struct FVertices
    {
        std::vector<ImVec2> Positions;
        std::vector<ImU32> Colors;
        std::vector<ImDrawIdx> Indices;
    };
    std::vector<FRect> Rects;
    std::vector<FPolyline> Polylines;
    std::vector<FText> Texts;
    std::vector<FVertices> Vertices;

    FPlainPrimitives(const FRZ_WorldDebugDrawList& List, const FRZ_WorldDebugGeometry& Geometry)
    {
        auto ToIm = [](const FVector2D& P) { return ImVec2(static_cast<float>(P.X), static_cast<float>(P.Y)); };
        for (const FRZ_WorldDebugDrawElement& Element : List.Elements)
        {
            const ImU32 Color = RZWorldDebugImGui::ToImColor(Element.Tint);
            switch (Element.Kind)
            {
            case ERZ_WorldDebugDrawKind::Box:
            {
                if (Element.Brush == ERZ_WorldDebugBrush::Image) break;
                const ImVec2 Min = ToIm(Geometry.LocalToWindow(Element.Position));
                const ImVec2 Max = ToIm(Geometry.LocalToWindow(Element.Position + Element.Size));
                const float Rounding = Element.Brush == ERZ_WorldDebugBrush::Disc ? std::min(Max.x - Min.x, Max.y - Min.y) * 0.5f : 0.f;
                Rects.push_back({Min, Max, Color, Rounding});
                break;
            }
            case ERZ_WorldDebugDrawKind::Lines:
            {
                if (Element.NumPoints < 2) break;
                FPolyline& Line = Polylines.emplace_back();
                for (const FVector2D& Point : List.GetPoints(Element)) Line.Points.push_back(ToIm(Geometry.LocalToWindow(Point)));
                Line.Color = Color;
                Line.Thickness = static_cast<float>(Element.Thickness * Geometry.Scale);
                Line.bAntialias = Element.bAntialias;
                break;
            }
            case ERZ_WorldDebugDrawKind::Text:
                if (List.GetText(Element).IsEmpty()) break;
                Texts.push_back({ToIm(Geometry.LocalToWindow(Element.Position)), Color,
                                 static_cast<float>(RZWorldDebugImGui::FontPixels(Element.FontSize) * Geometry.Scale), List.GetText(Element).ToStdString()});
                break;
            case ERZ_WorldDebugDrawKind::CustomVerts:
            {
                if (Element.NumPoints == 0 || List.GetVertexColors(Element).Num() != Element.NumPoints) break;
                FVertices& Verts = Vertices.emplace_back();
                for (const FVector2D& Point : List.GetPoints(Element)) Verts.Positions.push_back(ToIm(Point));
                for (const FColor& Vertex : List.GetVertexColors(Element)) Verts.Colors.push_back(RZWorldDebugImGui::ToImColor(Vertex));
                for (const uint32 Index : List.GetIndices(Element)) Verts.Indices.push_back(static_cast<ImDrawIdx>(Index));
                break;
            }
            }
        }
    }

    void Emit(ImDrawList& DrawList) const
    {
        for (const FRect& Rect : Rects)
        {
            if (Rect.Rounding > 0.f) DrawList.AddRectFilled(Rect.Min, Rect.Max, Rect.Color, Rect.Rounding, ImDrawFlags_RoundCornersAll);
            else DrawList.AddRectFilled(Rect.Min, Rect.Max, Rect.Color);
        }
        const ImDrawListFlags Saved = DrawList.Flags;
        for (const FPolyline& Line : Polylines)
        {
            if (Line.bAntialias) DrawList.Flags = Saved | ImDrawListFlags_AntiAliasedLines;
            else DrawList.Flags = Saved & ~(ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex);
            DrawList.AddPolyline(Line.Points.data(), static_cast<int>(Line.Points.size()), Line.Color, ImDrawFlags_None, Line.Thickness);
        }
        DrawList.Flags = Saved;
        const ImFont* Font = ImGui::GetFont();
        for (const FText& Text : Texts)
        {
            DrawList.AddText(Font, Text.Pixels, Text.Position, Text.Color, Text.Utf8.data(), Text.Utf8.data() + Text.Utf8.size());
        }
        const ImVec2 WhiteUv = ImGui::GetFontTexUvWhitePixel();
        for (const FVertices& Verts : Vertices)
        {
            DrawList.PrimReserve(static_cast<int>(Verts.Indices.size()), static_cast<int>(Verts.Positions.size()));
            const ImDrawIdx Base = static_cast<ImDrawIdx>(DrawList._VtxCurrentIdx);
            for (size_t Vertex = 0; Vertex < Verts.Positions.size(); ++Vertex) DrawList.PrimWriteVtx(Verts.Positions[Vertex], WhiteUv, Verts.Colors[Vertex]);
            for (const ImDrawIdx Index : Verts.Indices) DrawList.PrimWriteIdx(static_cast<ImDrawIdx>(Base + Index));
        }
    }
};

// The window's draw list is kept from frame to frame: emptied for the next one, its buffers stay.
void ResetDrawList(ImDrawList& List)
{
    List._ResetForNewFrame();
    List.Flags |= ImDrawListFlags_AllowVtxOffset;
    List.PushTextureID(ImGui::GetIO().Fonts->TexID);
    List.PushClipRectFullScreen();
}

FRZ_WorldDebugGeometry MapGeometry()
{
    FRZ_WorldDebugGeometry Geometry;
    Geometry.LocalSize = FVector2D(1600.0, 1000.0);
    return Geometry;
}

void BM_PaintMapScene(benchmark::State& State)
{
    const int32 Count = static_cast<int32>(State.range(0));
    FMapFrame& Frame = GetMapFrame(Count);
    FImGuiOffscreenContext Context(1600.f, 1000.f);
    Context.GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    Context.BeginFrame();
    const FRZ_WorldDebugGeometry Geometry = MapGeometry();
    // The window keeps its scene while the frame stays; its layouts are cached per view size.
    FRZ_WorldDebugScene Scene(*Frame.Session, *Frame.View);
    FRZ_WorldDebugDrawList Recorded;
    Scene.PaintMap(Geometry, Recorded, 0);
    const FPlainPrimitives Plain(Recorded, Geometry);
    std::unique_ptr<ImDrawList> EngineList = MakeDrawList();
    std::unique_ptr<ImDrawList> PlainList = MakeDrawList();
    // Kept from frame to frame as the window keeps it.
    FRZ_WorldDebugDrawList List;
    int64 EngineVertices = 0;
    int64 PlainVertices = 0;
    TW::Bench::RunPaired(
        State, 1,
        [&](TW::Bench::FStopwatch& Watch) {
            ImDrawList* DrawList = EngineList.get();
            ResetDrawList(*DrawList);
            List.Reset();
            Watch.Start();
            Scene.PaintMap(Geometry, List, 0);
            ReplayWorldDebugDrawList(*DrawList, List, Geometry);
            Watch.Stop();
            EngineVertices = DrawList->VtxBuffer.Size;
            benchmark::DoNotOptimize(DrawList->VtxBuffer.Data);
        },
        [&](TW::Bench::FStopwatch& Watch) {
            ImDrawList* DrawList = PlainList.get();
            ResetDrawList(*DrawList);
            Watch.Start();
            Plain.Emit(*DrawList);
            Watch.Stop();
            PlainVertices = DrawList->VtxBuffer.Size;
            benchmark::DoNotOptimize(DrawList->VtxBuffer.Data);
        });
    Context.EndFrame();
    State.counters["observations"] = Count;
    State.counters["elements"] = static_cast<double>(Recorded.Elements.Num());
    State.counters["rects"] = static_cast<double>(Plain.Rects.size());
    State.counters["polylines"] = static_cast<double>(Plain.Polylines.size());
    State.counters["texts"] = static_cast<double>(Plain.Texts.size());
    State.counters["vertex_lists"] = static_cast<double>(Plain.Vertices.size());
    State.counters["engine_vtx"] = static_cast<double>(EngineVertices);
    State.counters["ref_vtx"] = static_cast<double>(PlainVertices);
}
BENCHMARK(BM_PaintMapScene)->Arg(16384)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PaintMapFrameGoal(benchmark::State& State)
{
    constexpr int32 Count = 65536;
    constexpr double GoalSeconds = 0.008;
    FMapFrame& Frame = GetMapFrame(Count);
    FImGuiOffscreenContext Context(1600.f, 1000.f);
    Context.GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    Context.BeginFrame();
    const FRZ_WorldDebugGeometry Geometry = MapGeometry();
    FRZ_WorldDebugScene Scene(*Frame.Session, *Frame.View);
    std::unique_ptr<ImDrawList> DrawList = MakeDrawList();
    // As the window does: its element list is kept and emptied before each paint, and its draw list
    // is kept too; the frames before the timed ones have grown both.
    FRZ_WorldDebugDrawList List;
    Scene.PaintMap(Geometry, List, 0);
    ReplayWorldDebugDrawList(*DrawList, List, Geometry);
    std::mt19937 Random(81);
    std::uniform_real_distribution<double> X(0.0, Geometry.LocalSize.X);
    std::uniform_real_distribution<double> Y(0.0, Geometry.LocalSize.Y);
    TW::Bench::FStopwatch Paint;
    TW::Bench::FStopwatch Replay;
    TW::Bench::FStopwatch Hit;
    int64 Hits = 0;
    for (auto _ : State)
    {
        const FVector2D Mouse(X(Random), Y(Random));
        ResetDrawList(*DrawList);
        List.Reset();
        const double Before = Paint.GetSeconds() + Replay.GetSeconds() + Hit.GetSeconds();
        Paint.Start();
        Scene.PaintMap(Geometry, List, 0);
        Paint.Stop();
        Replay.Start();
        ReplayWorldDebugDrawList(*DrawList, List, Geometry);
        Replay.Stop();
        Hit.Start();
        const FString Key = Scene.HitTest(Mouse, Geometry.LocalSize);
        Hit.Stop();
        State.SetIterationTime(Paint.GetSeconds() + Replay.GetSeconds() + Hit.GetSeconds() - Before);
        Hits += Key.IsEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(DrawList->VtxBuffer.Data);
    }
    Context.EndFrame();
    const double Frames = static_cast<double>(std::max<int64>(1, State.iterations()));
    const double FrameSeconds = (Paint.GetSeconds() + Replay.GetSeconds() + Hit.GetSeconds()) / Frames;
    State.counters["observations"] = Count;
    State.counters["paint_ms"] = Paint.GetSeconds() * 1e3 / Frames;
    State.counters["replay_ms"] = Replay.GetSeconds() * 1e3 / Frames;
    State.counters["hit_ms"] = Hit.GetSeconds() * 1e3 / Frames;
    State.counters["frame_ms"] = FrameSeconds * 1e3;
    State.counters["goal_ms"] = GoalSeconds * 1e3;
    State.counters["goal_ratio"] = FrameSeconds / GoalSeconds;
    // The paint and the hit test alone, as the goal names them (the replay is ImGui's drawing).
    State.counters["paint_hit_goal_ratio"] = (Paint.GetSeconds() + Hit.GetSeconds()) / Frames / GoalSeconds;
    State.counters["hit_share"] = static_cast<double>(Hits) / static_cast<double>(std::max<int64>(1, State.iterations()));
}
BENCHMARK(BM_PaintMapFrameGoal)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WindowFrame(benchmark::State& State)
{
    constexpr int32 Count = 65536;
    FMapFrame& Frame = GetMapFrame(Count);
    FImGuiOffscreenContext Context(1600.f, 1000.f);
    Context.GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    URZ_WorldDebugWindow* Window = NewObject<URZ_WorldDebugWindow>();
    Window->AddToRoot();
    // A session of no world: its tick captures nothing, the frame stays.
    Window->Session = Frame.Session;
    Window->ViewportPixels = FVector2D(1600.0, 1000.0);
    Window->bOnScreen = true;
    int64 EngineVertices = 0;
    int64 PlainVertices = 0;
    const auto WindowFrame = [&](int64& Vertices, auto&& Body) {
        Context.BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(0.f, 0.f));
        ImGui::SetNextWindowSize(ImVec2(1600.f, 1000.f));
        ImGui::Begin("World Debugger", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar);
        Body();
        Vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        ImGui::End();
        Context.EndFrame();
    };
    // The window's tick draws its whole frame: the declarations and their drawing, and the map
    // widget in its place, which paints the map and replays it into the window's draw list.
    const auto EngineFrame = [&] { WindowFrame(EngineVertices, [&] { Window->NativeTick(1.f / 60.f); }); };
    // The window's places settle over its first frames.
    for (int32 Index = 0; Index < 12; ++Index) EngineFrame();
    // The map widget's own scene and the geometry of its last paint (its layouts are kept per size).
    const TOptional<FMMDrawnRect> MapRect = Window->GetMapRect();
    const FRZ_WorldDebugGeometry Geometry =
        Window->Map && Window->Map->MyMap
            ? ToWorldDebugGeometry(Window->Map->MyMap->GetCachedGeometry())
            : FRZ_WorldDebugGeometry{MapRect ? MapRect->GetSize() : FVector2D(1000.0, 700.0), MapRect ? MapRect->Min : FVector2D(0.0, 0.0), 1.0};
    // The map widget's own scene, as its paint has it.
    FRZ_WorldDebugScene* WidgetScene = Window->Map && Window->Map->MyMap ? Window->Map->MyMap->GetScene() : nullptr;
    FRZ_WorldDebugScene OwnScene(*Frame.Session);
    FRZ_WorldDebugScene& Scene = WidgetScene ? *WidgetScene : OwnScene;
    FRZ_WorldDebugDrawList Recorded;
    Context.BeginFrame();
    const uint32 RecordedLayer = Scene.PaintMap(Geometry, Recorded, 0);
    Scene.PaintLiveMap(Geometry, Recorded, RecordedLayer, nullptr);
    Context.EndFrame();
    const FPlainPrimitives Plain(Recorded, Geometry);
    // What the kit declared, as plain ImGui would draw it.
    std::vector<std::string> Texts;
    std::vector<std::string> Buttons;
    for (const FMMDeclaration& Declaration : Window->GetDeclarations())
    {
        if (Declaration.Kind == EMMDeclarationKind::Text) Texts.emplace_back(TCHAR_TO_UTF8(*Declaration.Text));
        if (Declaration.Kind == EMMDeclarationKind::Button) Buttons.emplace_back(TCHAR_TO_UTF8(*Declaration.Identity));
    }
    int64 Declared = Window->GetDeclarations().Num();
    TW::Bench::RunPaired(
        State, 1,
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            EngineFrame();
            Watch.Stop();
            Declared = Window->GetDeclarations().Num();
        },
        [&](TW::Bench::FStopwatch& Watch) {
            Watch.Start();
            WindowFrame(PlainVertices, [&] {
                for (const std::string& Text : Texts) ImGui::TextUnformatted(Text.c_str());
                for (size_t Index = 0; Index < Buttons.size(); ++Index)
                {
                    ImGui::PushID(static_cast<int>(Index));
                    ImGui::Button("button");
                    ImGui::PopID();
                }
                Plain.Emit(*ImGui::GetWindowDrawList());
            });
            Watch.Stop();
        });

    // Where the frame goes, over frames of their own after the timed ones: the window's declarations
    // through the kit ("declare_ms") and their drawing ("draw_ms"), in which the map widget draws
    // the map (its invalidation panel keeps the paint while nothing on the map changes); the map
    // widget drawn on its own in its place as the window draws it ("map_ms": the kept paint's replay
    // and the live overlay's paint and replay); a fresh replay of the map's paint and its live
    // overlay into the window's draw list ("replay_ms", what a frame after a change of the map pays
    // besides the repaint), and what a repaint of the map costs ("paint_ms", the live overlay
    // "live_paint_ms"). "kit_draw_ms" is the drawing less the map widget's.
    constexpr int32 PartFrames = 16;
    TW::Bench::FStopwatch Declare;
    TW::Bench::FStopwatch Draw;
    TW::Bench::FStopwatch MapDraw;
    TW::Bench::FStopwatch Paint;
    TW::Bench::FStopwatch Replay;
    TW::Bench::FStopwatch LivePaint;
    FRZ_WorldDebugDrawList List;
    int64 Unused = 0;
    for (int32 Part = 0; Part < PartFrames; ++Part)
    {
        WindowFrame(Unused, [&] {
            Declare.Start();
            Window->Declare();
            Declare.Stop();
            Draw.Start();
            Window->Render();
            Draw.Stop();
        });
        WindowFrame(Unused, [&] {
            // Where the window drew it last (the geometry of its paint).
            if (!Window->Map || !Window->Map->MyMap) return;
            ImGui::SetCursorScreenPos(ImVec2(static_cast<float>(Geometry.Offset.X), static_cast<float>(Geometry.Offset.Y)));
            const TSharedRef<SWidget> MapWidget = Window->Map->TakeWidget();
            MapDraw.Start();
            FImGuiSlateRenderer::DrawWidget("##world-debug-map", MapWidget,
                                            ImVec2(static_cast<float>(Geometry.LocalSize.X), static_cast<float>(Geometry.LocalSize.Y)));
            MapDraw.Stop();
        });
        WindowFrame(Unused, [&] {
            List.Reset();
            Paint.Start();
            const uint32 Layer = Scene.PaintMap(Geometry, List, 0);
            Paint.Stop();
            LivePaint.Start();
            Scene.PaintLiveMap(Geometry, List, Layer, nullptr);
            LivePaint.Stop();
            ImDrawList& DrawList = *ImGui::GetWindowDrawList();
            DrawList.PushClipRect(ImVec2(static_cast<float>(Geometry.Offset.X), static_cast<float>(Geometry.Offset.Y)),
                                  ImVec2(static_cast<float>(Geometry.Offset.X + Geometry.LocalSize.X), static_cast<float>(Geometry.Offset.Y + Geometry.LocalSize.Y)),
                                  true);
            Replay.Start();
            ReplayWorldDebugDrawList(DrawList, List, Geometry);
            Replay.Stop();
            DrawList.PopClipRect();
        });
    }
    Window->RemoveFromRoot();
    const auto PerFrame = [](const TW::Bench::FStopwatch& Watch) { return Watch.GetSeconds() * 1e3 / PartFrames; };
    State.counters["observations"] = Count;
    State.counters["declarations"] = static_cast<double>(Declared);
    State.counters["texts"] = static_cast<double>(Texts.size());
    State.counters["elements"] = static_cast<double>(Recorded.Elements.Num());
    State.counters["engine_vtx"] = static_cast<double>(EngineVertices);
    State.counters["ref_vtx"] = static_cast<double>(PlainVertices);
    State.counters["declare_ms"] = PerFrame(Declare);
    State.counters["draw_ms"] = PerFrame(Draw);
    State.counters["paint_ms"] = PerFrame(Paint);
    State.counters["replay_ms"] = PerFrame(Replay);
    State.counters["live_paint_ms"] = PerFrame(LivePaint);
    State.counters["map_ms"] = PerFrame(MapDraw);
    State.counters["kit_draw_ms"] = std::max(0.0, PerFrame(Draw) - PerFrame(MapDraw));
}
BENCHMARK(BM_WindowFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
