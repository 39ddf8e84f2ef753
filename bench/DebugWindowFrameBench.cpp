// One ImGui frame of the debug-window framework with 32 windows of 8 tabs each open (every tab
// draws one line of text) against the same frame written as plain ImGui calls over plain arrays of
// names: the windows, tab bars and tabs submitted directly. Both run in ImGui contexts of their own
// without a back end (NewFrame to Render), side by side, and the ratio is printed; the engine case
// also counts the heap allocations of its frames (allocs_per_frame; ImGui's own memory is not
// counted, it reuses its buffers once the windows exist). The goal: under 2x, no allocation.
#include "BenchAllocations.h"
#include "BenchPair.h"

#include "CoreMinimal.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "ImGuiIntegration.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "VorbyWixletWindowsModule.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>



namespace
{
using TW::Bench::FStopwatch;
using TW::Bench::RunPaired;

constexpr int32 WindowCount = 32;
constexpr int32 TabsPerWindow = 8;

void DrawTabText(int32 Tab)
{
    ImGui::Text("Tab %d", Tab);
}

// The plain frame: the same windows, bars and tabs from arrays of ready names.
struct FPlainFrame
{
    ImGuiContext* Context = nullptr;
    std::vector<std::string> WindowNames;
    std::vector<std::vector<std::string>> TabLabels;

    FPlainFrame()
    {
        ImGuiContext* Previous = ImGui::GetCurrentContext();
        Context = ImGui::CreateContext();
        ImGui::SetCurrentContext(Context);
        ImGuiIO& IO = ImGui::GetIO();
        IO.DisplaySize = ImVec2(1920.0f, 1080.0f);
        IO.IniFilename = nullptr;
        unsigned char* Pixels = nullptr;
        int Width = 0;
        int Height = 0;
        IO.Fonts->GetTexDataAsRGBA32(&Pixels, &Width, &Height);
        ImGui::SetCurrentContext(Previous);
        for (int32 W = 0; W < WindowCount; ++W)
        {
            WindowNames.push_back("Plain" + std::to_string(W) + "##0");
            TabLabels.emplace_back();
            for (int32 T = 0; T < TabsPerWindow; ++T) TabLabels.back().push_back("Tab" + std::to_string(T) + "##" + std::to_string(T) + "_" + WindowNames.back());
        }
    }
    ~FPlainFrame() { ImGui::DestroyContext(Context); }

    void Frame()
    {
        ImGuiContext* Previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(Context);
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        const ImGuiViewport* Viewport = ImGui::GetMainViewport();
        for (int32 W = 0; W < WindowCount; ++W)
        {
            ImGui::SetNextWindowPos(ImVec2(Viewport->WorkPos.x + Viewport->WorkSize.x * 0.5f - 250.0f, Viewport->WorkPos.y + Viewport->WorkSize.y * 0.5f - 150.0f),
                                    ImGuiCond_FirstUseEver);
            ImGui::SetNextWindowSize(ImVec2(500.0f, 300.0f), ImGuiCond_FirstUseEver);
            bool bOpen = true;
            if (ImGui::Begin(WindowNames[W].c_str(), &bOpen, 0) && bOpen && ImGui::BeginTabBar("##Tabs", 0))
            {
                for (int32 T = TabsPerWindow - 1; T >= 0; --T)
                {
                    if (!ImGui::BeginTabItem(TabLabels[W][T].c_str(), nullptr, 0)) continue;
                    DrawTabText(T);
                    ImGui::EndTabItem();
                }
                ImGui::EndTabBar();
            }
            ImGui::End();
        }
        ImGui::Render();
        ImGui::SetCurrentContext(Previous);
    }
};

// The framework's frame: the windows registered and opened once, then drawn by the windows module.
struct FFrameworkFrame
{
    FString SettingsDir;
    FImGuiOffscreenContext Context{1920.0f, 1080.0f};
    FVorbyWixletWindowsModule& Windows = FModuleManager::LoadModuleChecked<FVorbyWixletWindowsModule>(FVorbyWixletWindowsModule::GetModuleName());
    TArray<FVorbyWixletHandle> Handles;

    FFrameworkFrame()
    {
        // Opening a window writes the user's settings file: a folder of the bench's own.
        SettingsDir = FPaths::Combine(FPlatformProcess::GetCurrentWorkingDirectory(),
                                      FString::Printf(TEXT("DebugWindowFrameBench_%u"), FPlatformProcess::GetCurrentProcessId()));
        FPlatformProcess::SetUserSettingsDir(SettingsDir);
        for (int32 W = 0; W < WindowCount; ++W)
        {
            FVorbyWixletWindowConfig Config;
            Config.WindowName = FString::Printf(TEXT("Bench%d"), W);
            Config.WindowLabel = FText::FromString(Config.WindowName);
            Config.InitialWindowSize = FVector2D(500.0, 300.0);
            const FVorbyWixletHandle Window = Windows.RegisterWindow(Config);
            for (int32 T = 0; T < TabsPerWindow; ++T)
            {
                Windows.RegisterWindowTab(Window, FVorbyWixletWindowTabConfig{FString::Printf(TEXT("Tab%d"), T), 0, false},
                                          FVorbyWixletDrawDelegate::CreateLambda([T](float, const FVorbyWixletWindowDrawContext&) { DrawTabText(T); }));
            }
            Windows.OpenWindowInstance(Window);
            Handles.Add(Window);
        }
    }
    ~FFrameworkFrame()
    {
        for (const FVorbyWixletHandle& Window : Handles) Windows.UnregisterWindow(Window);
        FPlatformProcess::SetUserSettingsDir(FString());
        IFileManager::Get().DeleteDirectory(*SettingsDir, false, true);
    }

    void Frame()
    {
        Context.BeginFrame();
        Windows.TickFrame(1.0f / 60.0f);
        Context.EndFrame();
    }
};

void BM_DebugWindowFrame(benchmark::State& State)
{
    FFrameworkFrame Framework;
    FPlainFrame Plain;
    // Both have grown to the frame's size (and laid out) before anything is timed.
    TW::Bench::RunFramesPaired(State, Framework, Plain);
}
BENCHMARK(BM_DebugWindowFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
