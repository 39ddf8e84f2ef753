/*
 * Shows the debug menu in game worlds whose first local player has a viewport. Start registers a
 * core ticker that calls DrawFrame, which walks the engine's worlds, adds the menu components
 * where they are absent, applies the keyboard shortcut and draws the visible pages. The console
 * command reaches the same component through ToggleDebugMenu, so it does not depend on an ImGui
 * frame. Stop removes the ticker but leaves components that were already added.
 */
#include "Debug/TarnwickDebugMenuWindow.h"

#include "Containers/Ticker.h"
#include "Debug/TarnwickDebugMenuComponent.h"
#include "Debug/TarnwickNullpointerTest.h"
#include "Debug/TarnwickUWDebugMenuPage.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/IConsoleManager.h"
#include "ImGuiIntegration.h"
#include "ImGuiWidgetDrawer.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "Performance/TarnwickPerformanceDisplay.h"
#include "Player/TarnwickPlayerController.h"
#include "TarnwickGameLog.h"

namespace
{
// Valid exactly while the ticker is registered. Start and Stop test it, so calling either twice in
// a row has no further effect.
FTSTicker::FDelegateHandle GDebugMenuTicker;

// The first local player's controller of the world, when that player looks through a viewport.
ATarnwickPlayerController* ViewedController(UWorld& World)
{
    if (!World.IsGameWorld()) return nullptr;
    const UGameInstance* GameInstance = World.GetGameInstance();
    const ULocalPlayer* Player = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
    if (!Player || !Player->ViewportClient) return nullptr;
    ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(Player->PlayerController.Get());
    // The player's controller must belong to the world that was asked about; otherwise components
    // meant for one world would be added to a controller in another.
    return IsValid(Controller) && Controller->GetWorld() == &World && Controller->IsLocalController() ? Controller : nullptr;
}

template <typename T>
T* AddComponentOnce(AActor& Owner, const TCHAR* Name)
{
    // Looks up by class, not by name, so a component the actor already carries under another name
    // also counts.
    if (T* Existing = Owner.FindComponentByClass<T>()) return Existing;
    T* Component = NewObject<T>(&Owner, FName(Name));
    // A component made with NewObject has to be registered by hand; until then it neither begins
    // play nor ticks.
    Component->RegisterComponent();
    return Component;
}

void DrawShownPage(UTarnwickUWDebugMenuPage& Page)
{
    const ImGuiIO& IO = ImGui::GetIO();
    // The SetNextWindow calls affect only the next Begin, so they must come before it. Together
    // they stretch the page over the whole display.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(IO.DisplaySize);
    ImGui::SetNextWindowBgAlpha(0.9f);
    const ImGuiWindowFlags Flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::PushID(&Page);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    // ImGui requires End even when Begin returns false, so only the drawing of the content is
    // conditional.
    if (ImGui::Begin("Debug Menu", nullptr, Flags)) FImGuiWidgetDrawer::Draw(&Page);
    ImGui::End();
    // The count must match the two PushStyleVar calls above.
    ImGui::PopStyleVar(2);
    ImGui::PopID();
}

void ToggleCommand(const TArray<FString>& Args, UWorld* World)
{
    if (!World || !FTarnwickDebugMenuWindow::ToggleDebugMenu(*World))
    {
        UE_LOG(LogTarnwick, Warning, TEXT("The debug menu requires a local player in a game viewport."));
    }
}

FAutoConsoleCommandWithWorldAndArgs GToggleDebugMenuCommand(FTarnwickDebugMenuWindow::ToggleCommandName,
                                                            TEXT("Shows or hides the in-game debug menu of the first local player (Ctrl+Shift+M in the window)."),
                                                            FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&ToggleCommand), ECVF_Default);
}

FTarnwickDebugMenuWindow& FTarnwickDebugMenuWindow::Get()
{
    static FTarnwickDebugMenuWindow Window;
    return Window;
}

void FTarnwickDebugMenuWindow::Start()
{
    if (GDebugMenuTicker.IsValid()) return;
    // Returning true keeps the ticker registered; false would remove it after the first frame.
    GDebugMenuTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float) {
        DrawFrame();
        return true;
    }));
}

void FTarnwickDebugMenuWindow::Stop()
{
    if (!GDebugMenuTicker.IsValid()) return;
    FTSTicker::GetCoreTicker().RemoveTicker(GDebugMenuTicker);
    GDebugMenuTicker.Reset();
}

UTarnwickDebugMenuComponent* FTarnwickDebugMenuWindow::EnsureDebugMenu(UWorld& World)
{
    ATarnwickPlayerController* Controller = ViewedController(World);
    if (!Controller) return nullptr;
    // DrawFrame comes through here for each world on each tick, so a controller that already has a
    // menu skips the whole setup below.
    if (UTarnwickDebugMenuComponent* Existing = Controller->FindComponentByClass<UTarnwickDebugMenuComponent>()) return Existing;
    // The pages first, so that the menu lists them when it opens.
    AddComponentOnce<UTarnwickPerformanceDebugMenu>(*Controller, TEXT("PerformanceDebugMenu"));
    AddComponentOnce<UTarnwickNullpointerTest>(*Controller, TEXT("NullpointerTest"));
    bool bHasDisplay = false;
    for (TActorIterator<ATarnwickPerformanceDisplay> It(&World); It; ++It) bHasDisplay = true;
    // The display is an actor of the world, not a component of the controller, so the search goes
    // through the world and one is spawned only if none is found.
    if (!bHasDisplay) World.SpawnActor<ATarnwickPerformanceDisplay>(ATarnwickPerformanceDisplay::StaticClass());
    UTarnwickDebugMenuComponent* Menu = NewObject<UTarnwickDebugMenuComponent>(Controller, TEXT("DebugMenu"));
    // Must be set before RegisterComponent: on an actor already in play, registering runs
    // BeginPlay, which creates the page from this class.
    Menu->DebugMenuPageClass = UTarnwickUWDebugMenuPage::StaticClass();
    Menu->RegisterComponent();
    return Menu;
}

bool FTarnwickDebugMenuWindow::ToggleDebugMenu(UWorld& World)
{
    UTarnwickDebugMenuComponent* Menu = EnsureDebugMenu(World);
    // The component can exist without a page, because its BeginPlay creates one only for a local
    // controller.
    if (!Menu || !Menu->DebugMenuPage) return false;
    Menu->ToggleDebugMenu();
    return true;
}

void FTarnwickDebugMenuWindow::DrawFrame()
{
    if (!GEngine) return;
    const bool bFrame = FImGuiIntegration::IsFrameInProgress();
    static const FImGuiKeyChord Chord{FImGuiIntegration::ToImGuiKey(FKey(TEXT("M"))), true, true, false};
    // Asked once, ahead of the loop, so one key press toggles the menu of each world that has a
    // page. The bFrame test keeps ImGui from being called outside a frame.
    const bool bChord = bFrame && ImGuiShortcut(Chord, EImGuiShortcutRouting::Always);
    for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
    {
        UWorld* World = Context ? Context->World() : nullptr;
        // Worlds being torn down are skipped before EnsureDebugMenu, which could otherwise spawn
        // an actor into them.
        if (!World || World->IsTearingDown()) continue;
        UTarnwickDebugMenuComponent* Menu = EnsureDebugMenu(*World);
        if (!Menu || !IsValid(Menu->DebugMenuPage)) continue;
        // Toggled before the viewport test, so a change of visibility takes effect in this same
        // frame.
        if (bChord) Menu->ToggleDebugMenu();
        if (bFrame && Menu->DebugMenuPage->IsInViewport()) DrawShownPage(*Menu->DebugMenuPage);
    }
}
