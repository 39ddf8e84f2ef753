/*
 * Starts the engine with the game's asset manager, opens the front-end map for one local player
 * and ticks until the time is up or a stop is requested. The steps before the loop depend on each
 * other: engine, content scripts, local player, map. On each pass a watch reads the flow and the
 * menu layer from the current world, prints what changed and remembers whether a flow and a screen
 * were seen. The exit code rests on those two facts, and the engine is shut down by a destructor
 * on every return.
 */
#include "System/FrontendRun.h"

#include "CommonUserSubsystem.h"
#include "Engine/AssetManager.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/URL.h"
#include "Engine/World.h"
#include "Frontend/TarnwickFrontendStateComponent.h"
#include "GameFramework/GameStateBase.h"
#include "GameplayTagContainer.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Player/TarnwickLocalPlayer.h"
#include "PrimaryGameLayout.h"
#include "ScriptHost.h"
#include "System/TarnwickAssetManager.h"
#include "System/TarnwickGameInstance.h"
#include "System/TarnwickSessionReports.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

#include <cstdio>

namespace TarnwickSession
{
namespace
{
// The engine of the front end, with the game's asset manager (installed before the engine would
// install the plain one); on every way out the engine exits first.
class FFrontendEngine
{
public:
    FFrontendEngine() { UAssetManager::InstallAssetManager(UTarnwickAssetManager::StaticClass()); }
    ~FFrontendEngine()
    {
        // The engine exits while the asset manager is still installed, so anything that uses it
        // during the shutdown still finds it.
        Loop.Exit();
        UAssetManager::UninstallAssetManager();
    }
    // A copy would exit the engine and uninstall the asset manager a second time.
    FFrontendEngine(const FFrontendEngine&) = delete;
    FFrontendEngine& operator=(const FFrontendEngine&) = delete;

    FEngineLoop Loop;
};

// What the front end shows, printed as it changes.
class FFrontendWatch
{
public:
    void Update(UWorld* World)
    {
        // The world, its game state or the flow component may not exist yet in the first passes;
        // each missing link just means that there is nothing to report.
        const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
        const UTarnwickFrontendStateComponent* Flow = GameState ? GameState->FindComponentByClass<UTarnwickFrontendStateComponent>() : nullptr;
        if (Flow)
        {
            bSawFlow = true;
            // A flow that no longer runs is reported by its outcome, as if that were one more
            // step. An empty step name is skipped and does not replace LastStep, so a step that
            // comes back after a gap is not printed twice.
            const FString Step = Flow->IsFlowRunning() ? Flow->GetCurrentStepName() : FString(Flow->WasFlowCancelled() ? TEXT("cancelled") : TEXT("finished"));
            if (!Step.IsEmpty() && Step != LastStep) PrintLine("Front-end flow: %s", *Step);
            if (!Step.IsEmpty()) LastStep = Step;
        }
        const FString Screen = MenuScreenOf(World);
        if (Screen != LastScreen && !Screen.IsEmpty())
        {
            PrintLine("Menu screen: %s", *Screen);
            ++ScreensShown;
        }
        // Unlike LastStep, this also takes the empty name, so a screen that closes and later opens
        // again is printed and counted again.
        LastScreen = Screen;
    }
    bool HasShownScreen() const { return ScreensShown > 0; }
    bool HasSeenFlow() const { return bSawFlow; }

private:
    // The class of the screen the first player's menu layer displays; empty when none.
    static FString MenuScreenOf(UWorld* World)
    {
        const UPrimaryGameLayout* Layout = World ? UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(World) : nullptr;
        // The tag is requested without an error for a missing one. Until it is registered it is
        // invalid, and the answer is no screen.
        const FGameplayTag Menu = FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Layer.Menu")), false);
        const UCommonActivatableWidgetContainerBase* Layer = Layout && Menu.IsValid() ? Layout->GetLayerWidget(Menu) : nullptr;
        const UCommonActivatableWidget* Screen = Layer ? Layer->GetActiveWidget() : nullptr;
        return Screen ? Screen->GetClass()->GetName() : FString();
    }

    FString LastStep;
    FString LastScreen;
    int32 ScreensShown = 0;
    bool bSawFlow = false;
};
}

ETarnwickExitCode RunFrontend(const FTarnwickSessionOptions& Options, const std::atomic<bool>& StopRequested)
{
    FFrontendEngine Engine;
    FEngineLoop& Loop = Engine.Loop;
    if (!Loop.Init({.GameInstanceClass = UTarnwickGameInstance::StaticClass()}))
    {
        std::fprintf(stderr, "tarnwick: the engine could not start\n");
        return ETarnwickExitCode::Failed;
    }
    // The front end's screens and its game state are content scripts: they load before the map.
    FScriptHost::Get().LoadFolder(FScriptHost::GetContentScriptsFolder());
    UGameInstance* GameInstance = Loop.GetGameInstance();
    // This desktop waits for its player's start before signing the first user in.
    if (UCommonUserSubsystem* Users = GameInstance->GetSubsystem<UCommonUserSubsystem>()) Users->SetWaitForStartInput(true);
    FString Error;
    if (!ULocalPlayer::CreateLocalPlayer(GameInstance, 0, Error, true, UTarnwickLocalPlayer::StaticClass()))
    {
        std::fprintf(stderr, "tarnwick: no local player for the front end: %s\n", *Error);
        return ETarnwickExitCode::Failed;
    }
    FWorldContext* Context = GameInstance->GetWorldContext();
    if (!Context || !GEngine || !GEngine->Browse(*Context, FURL(FrontendMapName), Error))
    {
        std::fprintf(stderr, "tarnwick: the front end could not start: %s\n", Context ? *Error : TEXT("no world context"));
        return ETarnwickExitCode::Failed;
    }
    FFrontendWatch Watch;
    // The clock starts after Browse has returned, so the startup above does not use up the
    // options' time.
    const double Start = FPlatformTime::Seconds();
    for (;;)
    {
        // The watch looks before the exit checks, so whatever the last tick changed is still
        // printed and counted.
        Watch.Update(Loop.GetWorld());
        const double Elapsed = FPlatformTime::Seconds() - Start;
        if (StopRequested) break;
        // With Options.Seconds at 3 and no screen yet, the loop goes on until a screen comes up or
        // 10 seconds have passed. With 30 it ends at 30 either way.
        if (Elapsed >= Options.Seconds && (Watch.HasShownScreen() || Elapsed >= FirstScreenSeconds)) break;
        Loop.TickMeasured();
        FPlatformProcess::Sleep(0.005f);
    }
    // The flow is checked before the screen, so a map without a flow is reported as that and not
    // as a missing screen.
    if (!Watch.HasSeenFlow())
    {
        std::fprintf(stderr, "tarnwick: the map %s has no front-end flow\n", FrontendMapName);
        return ETarnwickExitCode::Failed;
    }
    // An interrupt before the first screen is the player's choice, not a failure.
    if (!Watch.HasShownScreen() && !StopRequested)
    {
        std::fprintf(stderr, "tarnwick: the front end showed no screen within %.0f s\n", FirstScreenSeconds);
        return ETarnwickExitCode::Failed;
    }
    return ETarnwickExitCode::Success;
}
}
