#pragma once

// What a headless session listens to while it runs: the saves, the game-flow steps, the loading
// screen, the god cheat and the log. Each watch attaches itself when it is made and lets go when it
// goes; one bound to an engine object lets go only of an object still there, so a watch may outlive
// the engine it watched.

#include "CoreMinimal.h"
#include "Misc/OutputDevice.h"

#include <atomic>
#include <mutex>
#include <optional>

class ATarnwickPlayerController;
class UGameInstance;
class ULoadingScreenManager;
class URZ_SaveSubsystem;
class UWorld;

namespace TarnwickSession
{
// The world's saves as the run makes them: each written world file is printed; a failed save is
// an error of the run.
class FWorldSaveWatch
{
public:
    // With bInReportLoad, the save the game flow loads is printed as soon as it has loaded
    // ("Save loaded: <slot>" and the world's clock as the save put it).
    FWorldSaveWatch(URZ_SaveSubsystem* InSubsystem, bool bInReportLoad);
    ~FWorldSaveWatch();
    FWorldSaveWatch(const FWorldSaveWatch&) = delete;
    FWorldSaveWatch& operator=(const FWorldSaveWatch&) = delete;

    // Runs the game thread's tasks until every save started has been written (at most a minute).
    void WaitForWrites() const;
    bool HasFailed() const { return bFailed || Running > 0; }

    // How the save the game flow's load-game step loaded went.
    struct FLoad
    {
        FString Slot;
        bool bSucceeded = false;
        FString Error;
    };
    // Whether the game flow's load-game step ran, and the save it loaded (none for a new world).
    bool HasStaged() const { return bStaged; }
    const std::optional<FLoad>& GetGameFlowLoad() const { return GameFlowLoad; }
    // The world's slots written, in the order they were.
    const TArray<FString>& GetSavedSlots() const { return SavedSlots; }
    // Whether it still listens to the save subsystem it was made with.
    bool IsWatching() const { return Subsystem.IsValid() && Started.IsValid(); }

private:
    void OnSaveStarted(const FString& Path);
    void OnSaveFinished(const FString& Path, const FString& Error);

    TWeakObjectPtr<URZ_SaveSubsystem> Subsystem;
    bool bReportLoad = false;
    bool bStaged = false;
    std::optional<FLoad> GameFlowLoad;
    FDelegateHandle Started;
    FDelegateHandle Finished;
    int32 Running = 0;
    bool bFailed = false;
    TArray<FString> SavedSlots;
};

// Prints the game-flow steps of world creation (loading the save, spawning the player, the waits,
// videos and customization) as the task runner starts and finishes them.
class FGameFlowStepPrinter : public FOutputDevice
{
public:
    // bShown false: the steps print nothing (a quiet run prints its results and errors only).
    explicit FGameFlowStepPrinter(bool bShown = true);
    ~FGameFlowStepPrinter() override;
    FGameFlowStepPrinter(const FGameFlowStepPrinter&) = delete;
    FGameFlowStepPrinter& operator=(const FGameFlowStepPrinter&) = delete;

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;

    // Whether a task of that name is a step of the game flow.
    static bool IsGameFlowStep(const FString& Name);

private:
    bool bShown = true;
};

// Prints when the loading screen comes up and when it clears (the game flow holds it while world
// creation runs); remembers whether it is up.
class FLoadingScreenWatch
{
public:
    // bShown false: nothing is printed (a quiet run).
    explicit FLoadingScreenWatch(UGameInstance* GameInstance, bool bShown = true);
    ~FLoadingScreenWatch();
    FLoadingScreenWatch(const FLoadingScreenWatch&) = delete;
    FLoadingScreenWatch& operator=(const FLoadingScreenWatch&) = delete;

    bool IsShown() const;

private:
    TWeakObjectPtr<ULoadingScreenManager> Manager;
    FDelegateHandle Handle;
};

// Tells when a player's god features (the God cheat) turn on or off on this server.
class FGodFeatureWatch
{
public:
    void PrintChanges(UWorld* World);

private:
    TMap<TWeakObjectPtr<ATarnwickPlayerController>, bool> Known;
};

// Prints the abilities the players' characters activate, as this machine sees them: "Ability <name>
// activated for <player> (authority)" where the ability runs with authority, "(predicting)" on the
// client that predicts it, then "Ability <name> confirmed for <player>" once the host accepted it
// (or "... rejected ..."). Asked once a frame.
class FAbilityActivationWatch
{
public:
    void PrintChanges(UWorld* World);

private:
    // The activation mode last seen of each active ability instance.
    TMap<TWeakObjectPtr<UObject>, uint8> Active;
};

// Shows the dialogues this machine's players take part in, as a headless player reads them: each
// line as it comes ("Dialogue line: <text>", "<speaker>: <text>" after the colon when it has a
// speaker), the choices the line offers ("Dialogue choice <index>: <text>"), then takes the first
// choice ("Dialogue choice 0 taken") or, without choices, moves on at once. Asked once a frame; the
// choices go through the player's dialogue component.
class FDialoguePresenter
{
public:
    void Present(UWorld* World);

private:
    // Where a player's dialogue was last shown: the scene, the node count of its path and the line.
    struct FShown
    {
        TWeakObjectPtr<UObject> Scene;
        int32 PathLength = -1;
        int32 LineIndex = -1;
    };
    TMap<TWeakObjectPtr<ATarnwickPlayerController>, FShown> Shown;
};

// Keeps the last terrain probe line of a label, from whichever thread logs it, while it is attached
// to the log.
class FProbeLineCatcher : public FOutputDevice
{
public:
    explicit FProbeLineCatcher(FString InPrefix);
    ~FProbeLineCatcher() override;
    FProbeLineCatcher(const FProbeLineCatcher&) = delete;
    FProbeLineCatcher& operator=(const FProbeLineCatcher&) = delete;

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
    bool CanBeUsedOnAnyThread() const override { return true; }
    std::optional<FString> Get() const;

private:
    FString Prefix;
    mutable std::mutex Mutex;
    std::optional<FString> Caught;
};

// Console output goes to standard output, one line per message; what a command reports as an error
// goes to standard error and fails it.
class FCommandOutputDevice : public FOutputDevice
{
public:
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
    bool bFailed = false;
};

// Notes whether anything logged an error while it is attached (a command that fails logs one).
class FErrorWatch : public FOutputDevice
{
public:
    FErrorWatch();
    ~FErrorWatch() override;
    FErrorWatch(const FErrorWatch&) = delete;
    FErrorWatch& operator=(const FErrorWatch&) = delete;

    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
    bool CanBeUsedOnAnyThread() const override { return true; }
    std::atomic<bool> bSawError = false;
};
}
