#include "UI/RZ_WorldDebugMapView.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "ImGuiIntegration.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "Map/RZ_WorldDebugMapLayout.h"
#include "Map/RZ_WorldDebugPainter.h"
#include "Misc/CoreDelegates.h"
#include "Session/RZ_WorldDebugSession.h"

#include <algorithm>

FTSTicker::FDelegateHandle FRZ_WorldDebugMapView::TickerHandle;
FDelegateHandle FRZ_WorldDebugMapView::EngineLoopInitHandle;

namespace
{
// The open debugger of the first local player of a game world, or null.
URZ_WorldDebugSubsystem* FindOpenWorldDebugger()
{
    if (!GEngine) return nullptr;
    for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
    {
        UWorld* World = Context ? Context->World() : nullptr;
        const UGameInstance* GameInstance = World && World->IsGameWorld() ? World->GetGameInstance() : nullptr;
        const ULocalPlayer* Player = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
        URZ_WorldDebugSubsystem* Subsystem = Player ? Player->GetSubsystem<URZ_WorldDebugSubsystem>() : nullptr;
        if (Subsystem && Subsystem->IsOpen() && Subsystem->GetSession()) return Subsystem;
    }
    return nullptr;
}

// Texts in the window's current font.
const FRZ_WorldDebugImGuiTextMetrics& WindowMetrics()
{
    static const FRZ_WorldDebugImGuiTextMetrics Metrics;
    return Metrics;
}
}

FRZ_WorldDebugMapView::FRZ_WorldDebugMapView() = default;
FRZ_WorldDebugMapView::~FRZ_WorldDebugMapView() = default;

void FRZ_WorldDebugMapView::Register()
{
    if (EngineLoopInitHandle.IsValid()) return;
    EngineLoopInitHandle = FCoreDelegates::GetOnFEngineLoopInitComplete().AddLambda([] {
        if (TickerHandle.IsValid()) return;
        TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float) {
            static FRZ_WorldDebugMapView View;
            // Headless frames cost one check.
            if (!FImGuiIntegration::IsFrameInProgress()) return true;
            if (URZ_WorldDebugSubsystem* Subsystem = FindOpenWorldDebugger()) View.Tick(*Subsystem);
            return true;
        }));
    });
}

void FRZ_WorldDebugMapView::Unregister()
{
    if (TickerHandle.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle.Reset();
    FCoreDelegates::GetOnFEngineLoopInitComplete().Remove(EngineLoopInitHandle);
    EngineLoopInitHandle.Reset();
}

bool FRZ_WorldDebugMapView::CaptureIfDue(URZ_WorldDebugSession& Session, const FVector2D& ViewSize, double Now)
{
    if (Session.NextCaptureTime > Now) return false;
    UWorld* World = Session.GetWorld();
    if (!World) return false;
    const FVector2D Half = ViewSize * (Session.ViewScale * 0.5);
    const FBox2D Bounds(Session.ViewCenter - Half, Session.ViewCenter + Half);
    FRZ_WorldDebugQuery Query;
    Query.SelectedKey = Session.SelectedKey;
    Query.SelectedKeys = Session.SelectedKeys;
    Query.SelectedLocation = Session.SelectedLocation;
    Session.Frame = FRZ_WorldDebugCapture::Capture(World, Bounds, Query);
    Session.RebuildEntryIndex();
    Session.NextCaptureTime = Now + CaptureInterval;
    return true;
}

void FRZ_WorldDebugMapView::Tick(URZ_WorldDebugSubsystem& Subsystem)
{
    const FImGuiContextScope Scope;
    if (!Scope.HasFrameInProgress()) return;
    URZ_WorldDebugSession* Session = Subsystem.GetSession();
    if (!Session) return;

    ImGui::SetNextWindowPos(ImVec2(WindowX, WindowY), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(WindowWidth, WindowHeight), ImGuiCond_FirstUseEver);
    bool bOpen = true;
    const bool bVisible = ImGui::Begin(WindowName, &bOpen, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (bVisible)
    {
        const ImVec2 Origin = ImGui::GetCursorScreenPos();
        const ImVec2 Available = ImGui::GetContentRegionAvail();
        const FVector2D ViewSize(std::max(1.f, Available.x), std::max(1.f, Available.y));
        ImGui::InvisibleButton("map", ImVec2(static_cast<float>(ViewSize.X), static_cast<float>(ViewSize.Y)));

        // The scene holds pointers into the frame: it is made again whenever the frame is replaced.
        const bool bCaptured = CaptureIfDue(*Session, ViewSize, FPlatformTime::Seconds());
        const FRZ_WorldDebugFrame& Frame = Session->Frame;
        if (bCaptured || !Scene || SceneSession.Get() != Session || SceneEntries != Frame.Entries.GetData()
            || SceneEntryCount != Frame.Entries.Num() || SceneCapturedAt != Frame.CapturedAt)
        {
            Scene.reset();
            Scene = std::make_unique<FRZ_WorldDebugScene>(*Session);
            Scene->SetTextMetrics(&WindowMetrics());
            SceneSession = Session;
            SceneEntries = Frame.Entries.GetData();
            SceneEntryCount = Frame.Entries.Num();
            SceneCapturedAt = Frame.CapturedAt;
        }
        FRZ_WorldDebugGeometry Geometry;
        Geometry.LocalSize = ViewSize;
        Geometry.Offset = FVector2D(Origin.x, Origin.y);
        if (!Elements) Elements = std::make_unique<FRZ_WorldDebugDrawList>();
        Elements->Reset();
        const uint32 Layer = Scene->PaintMap(Geometry, *Elements, 0);
        Scene->PaintLiveMap(Geometry, *Elements, Layer, &WindowMetrics());
        ReplayWorldDebugDrawList(*ImGui::GetWindowDrawList(), *Elements, Geometry);
    }
    ImGui::End();
    if (!bOpen) Subsystem.CloseWindow(true);
}
