/*
 * Drives the debugger window from the core ticker inside an ImGui frame. Register waits for engine
 * loop init before it adds the ticker; each tick then looks for an open debugger and, if there is
 * one, gives its window the display size, places it at the top right and passes it Escape and its
 * own tick. The ticker and init handles are static, so registration is shared by the whole process
 * and Unregister must clear both.
 */
#include "UI/RZ_WorldDebugMapView.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "ImGuiIntegration.h"
#include "Misc/CoreDelegates.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugWindow.h"

#include <algorithm>

FTSTicker::FDelegateHandle FRZ_WorldDebugMapView::TickerHandle;
FDelegateHandle FRZ_WorldDebugMapView::EngineLoopInitHandle;

namespace
{
// The open debugger of the first local player of a game world, or null.
URZ_WorldDebugSubsystem* FindOpenWorldDebugger()
{
    // The search stops at the first match, so at most one debugger is drawn per tick. Each link
    // from world to session can be null, and a null moves the search on to the next world context.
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
}

FRZ_WorldDebugMapView::FRZ_WorldDebugMapView() = default;
FRZ_WorldDebugMapView::~FRZ_WorldDebugMapView() = default;

void FRZ_WorldDebugMapView::Register()
{
    if (EngineLoopInitHandle.IsValid()) return;
    EngineLoopInitHandle = FCoreDelegates::GetOnFEngineLoopInitComplete().AddLambda([] {
        if (TickerHandle.IsValid()) return;
        TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float DeltaTime) {
            // Created on the first tick and then kept. Every path of this ticker returns true,
            // because false would remove it for good.
            static FRZ_WorldDebugMapView View;
            // Headless frames cost one check.
            if (!FImGuiIntegration::IsFrameInProgress()) return true;
            if (URZ_WorldDebugSubsystem* Subsystem = FindOpenWorldDebugger()) View.Tick(*Subsystem, DeltaTime);
            return true;
        }));
    });
}

void FRZ_WorldDebugMapView::Unregister()
{
    if (TickerHandle.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle.Reset();
    // Removing the init delegate as well matters when Unregister runs before engine init has
    // completed: otherwise the lambda would still add a ticker later.
    FCoreDelegates::GetOnFEngineLoopInitComplete().Remove(EngineLoopInitHandle);
    EngineLoopInitHandle.Reset();
}

void FRZ_WorldDebugMapView::Tick(URZ_WorldDebugSubsystem& Subsystem, float DeltaTime)
{
    const FImGuiContextScope Scope;
    if (!Scope.HasFrameInProgress()) return;
    URZ_WorldDebugWindow* Window = Subsystem.Window;
    if (!Window || !Window->Session) return;

    // The ImGui window holds the debugger's frame at the top right; the frame keeps its own margins.
    const ImVec2 Display = ImGui::GetIO().DisplaySize;
    // At least one pixel each way, even when ImGui reports a zero display size. It is set before
    // GetComputedSize is called below.
    Window->ViewportPixels = FVector2D(std::max(1.f, Display.x), std::max(1.f, Display.y));
    Window->DPIScale = 1.0;
    const FVector2D Size = Window->GetComputedSize();
    const float Width = float(Size.X) + 12.f;
    const float Height = float(Size.Y) + 12.f;
    // On a display 1920 wide, a computed width of 400 becomes 412 and the window starts at x 1508.
    // On a display narrower than the window the position stays at 0, so the left edge remains on
    // screen.
    ImGui::SetNextWindowPos(ImVec2(std::max(0.f, Display.x - Width), 0.f));
    ImGui::SetNextWindowSize(ImVec2(Width, Height));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.f, 0.f));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.f, 0.f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
    const bool bVisible = ImGui::Begin(WindowName, nullptr,
                                       ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar
                                           | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings);
    // Pops the three style pushes above as soon as Begin has used them, so the window's content is
    // drawn with the normal style. The count must match the pushes.
    ImGui::PopStyleVar(3);
    Window->bOnScreen = bVisible;
    if (bVisible && ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && ImGui::IsKeyPressed(FImGuiIntegration::ToImGuiKey(FKey(TEXT("Escape"))), false))
    {
        Window->NativeOnKeyDown(FGeometry(), FName(TEXT("Escape")));
    }
    // A close request closes the debugger here; the window is gone from the subsystem then.
    Window->NativeTick(DeltaTime);
    // ImGui requires End after every Begin, even one that returned false, so nothing between them
    // may return early.
    ImGui::End();
}
