#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/IDelegateInstance.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleDeclarations.h"
#include "RZ_ConsoleRecords.h"
#include "RZ_ConsoleSuggestions.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "Templates/SharedPointer.h"

#include <atomic>

class APlayerController;
class AController;
class FRZ_ConsoleExecutionToast;
class FScriptHost;
class URZ_ConsoleTransport;
class UWorld;

namespace RZ_DeveloperConsole
{
// Whether the developer console exists in this process: decided once, from the command line (the
// switch "-NoDeveloperConsole" turns it off).
bool IsEnabled();
// The decision for one command line.
bool IsEnabledFor(const TCHAR* CommandLine);
}

namespace RZ_Console
{
// The controller commands of a player run through: null for a null or dying controller, else the
// controller itself.
APlayerController* GetCommandController(APlayerController* Player);
// The player controller a controller acts for: the controller itself, null when it is dying.
AController* GetOwningController(AController* Controller);
// The console transport of a controller's owning player controller, or null.
URZ_ConsoleTransport* FindTransport(AController* Controller);
}

// The keys the console handles on its input line.
enum class ERZ_ConsoleInputKey : uint8
{
    Other,
    Tab,
    Enter,
    Escape,
    Up,
    Down,
};

struct FRZ_ConsoleKeyEvent
{
    ERZ_ConsoleInputKey Key = ERZ_ConsoleInputKey::Other;
    bool bShift = false;
    bool bControl = false;
};

// The save-slot options of one root folder, refreshed in the background (the scan runs on the
// storage queue and hands its result over through Done and Result).
struct FRZ_ConsoleSaveSlotCache
{
    struct FScan
    {
        std::atomic<bool> bDone = false;
        TArray<FRZ_ConsoleOption> Result;
    };

    FString Key;
    TOptional<TArray<FRZ_ConsoleOption>> Options;
    TSharedPtr<FScan> PendingScan;
    TOptional<double> LastScanTime;
};

// The developer console of one local player: every command line submitted by the player (the
// console view, the engine's console, scripts) becomes a record of its history, is resolved and
// runs here, on this machine with authority, or on the server through the player's transport; its
// output lands in the record and the console log. Records of this run are written to the history
// folder in small batches on the storage queue and the records of earlier runs are read back.
// Game thread only.
class URZ_ConsoleSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(URZ_ConsoleSubsystem, ULocalPlayerSubsystem)

public:
    static constexpr double SnapshotDelaySeconds = 0.5;
    static constexpr double HistoryReadGuardSeconds = 5.0;
    static constexpr double SaveSlotsFreshSeconds = 10.0;
    static constexpr const TCHAR* NoTransportRoute = TEXT("Unavailable | no execution transport");
    static constexpr const TCHAR* NoTransportSentence = TEXT("This player has no console execution transport.");

    URZ_ConsoleSubsystem() = default;

    // The console of the local player behind a controller; null when the console is disabled or the
    // controller has no local player.
    static URZ_ConsoleSubsystem* ForPlayer(APlayerController* Player);

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Records a line from a source ("Console", "Original console", "World Debug" or a script's own
    // word), resolves it and sends it on its road. bKeepOpen keeps the view open after a run from it.
    void Execute(const FString& Command, const FString& Source, bool bKeepOpen = false);
    // Where a line would go: "Local", "Server", "Command-defined | routing set by handler" or an
    // "Unavailable | ..." reason; empty for a line without words.
    FString Describe(const FString& Command) const;
    // "NO WORLD", "SERVER", "CLIENT" or "STANDALONE".
    FString GetContext() const;
    // Whether the line's first word is the engine's or the game's; Unreal for a line without words.
    ERZ_ConsoleOrigin GetCommandOrigin(const FString& Text) const;
    // Runs the view's input line when resolution accepts it; otherwise the hint says why.
    void SubmitInput(bool bKeepOpen);

    // The console's own keys on the input line: Tab takes and cycles suggestions, Enter runs (kept
    // open with Ctrl), Escape drops the suggestions or closes the view, Up and Down move the
    // selection or recall history. False for keys the console leaves to the view.
    bool HandleInputKey(const FRZ_ConsoleKeyEvent& Event);
    // Recalls a history record into the input (the typed line comes back when recalling ends).
    void SelectHistory(const FString& Id);

    // Adds output and a state word to the record with that Id (output from the server is remote).
    void AppendRecordOutput(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State, bool bRemote);
    // One record per distinct command text, at most 500.
    void TrimHistory();
    // A history snapshot 0.5 seconds from now, unless one is pending or the session is ending.
    void ScheduleSnapshot();
    // Writes the changed records of this run now (scripts call it too).
    void Save();
    // Starts writing changed records (8 at most, or all of them when the session ends).
    void SnapshotHistory();
    // Starts reading the records of earlier runs (not while one runs, nor within 5 seconds of the last).
    void RefreshHistory();
    // The player's session ends: unfinished records are interrupted and every changed record written.
    void EndPlayerSession();
    // The save-slot options of a root folder, from the cache; a scan runs in the background when
    // there is none or it is older than 10 seconds.
    TArray<FRZ_ConsoleOption> GetCachedAsyncOptions(const FString& RootFolder);

    // The view: opening refreshes the history; closing takes a snapshot.
    void OpenView();
    void CloseView();
    void ToggleView();
    bool IsViewOpen() const { return bVisible; }

    // The view reports a typed line and caret (caret at the end when negative): the suggestions
    // follow on the next tick.
    void SetInput(const FString& Text, int32 Caret = -1);
    const FString& GetInput() const { return Input; }
    // Copies for scripts.
    FString GetInputText() const { return Input; }
    FString GetHintText() const { return Hint; }
    int32 GetCaret() const { return Caret; }
    const FString& GetHint() const { return Hint; }
    bool IsHintError() const { return bHintError; }
    void SetAutoCloseOnExecute(bool bValue) { bAutoCloseOnExecute = bValue; }

    // Recomputes the suggestions for the input at once (a pending next-tick update with them).
    void UpdateSuggestions();
    // Runs a pending next-tick update now; false when none was pending.
    bool RunPendingSuggestionUpdate();
    const FRZ_ConsoleSuggestions& GetSuggestions() const { return Suggestions; }
    FRZ_ConsoleValueContext GetValueContext() const { return Suggestions.GetValueContext(GetPlayerController(), Input); }
    FRZ_ConsoleOption GetSuggestion(int32 Index) const { return Suggestions.GetSuggestion(Index); }
    int32 GetSuggestionCount() const { return Suggestions.GetSuggestionCount(); }
    // Selects a row and puts it into the input.
    void Select(int32 Index);
    // Puts the selected row into the input (bCycle: a repeated application takes the next row).
    void ApplySelectedSuggestion(bool bCycle);
    // A refresh 0.05 seconds from now, asking the value providers again and keeping the selected value.
    void ScheduleSuggestionRefresh();
    // The catalogue is built again at the next update (scripts may have changed the commands).
    void Refresh();

    const TArray<FRZ_ConsoleRecord>& GetHistory() const { return Records.GetHistory(); }
    const FRZ_ConsoleRecord* FindRecord(const FString& Id) const { return Records.FindRecord(Id); }
    int32 GetHistoryRevision() const { return Records.GetHistoryRevision(); }
    const TArray<FRZ_ConsoleOutputMessage>& GetLogMessages() const { return Records.GetLogMessages(); }
    const TArray<FRZ_ConsoleOutputMessage>& GetLogTail() const { return Records.GetLogTail(); }
    int32 GetLogRevision() const { return Records.GetOutputRevision(); }
    const TOptional<FString>& GetSelectedHistoryId() const { return SelectedHistoryId; }
    void SetSelectedHistoryId(const TOptional<FString>& Id) { SelectedHistoryId = Id; }
    const FString& GetStorageDirectory() const { return StorageDirectory; }
    bool IsShuttingDown() const { return bShuttingDown; }
    bool IsHistoryReadInFlight() const { return bHistoryReadInFlight; }
    bool IsHistoryWriteInFlight() const { return bHistoryWriteInFlight; }
    bool IsSnapshotPending() const;
    // The card shown after a run closed the view; null before the first.
    const FRZ_ConsoleExecutionToast* GetExecutionToast() const { return Toast.get(); }

    // Toggles the console of the world's local player ("tw.Debug.Console.Toggle"); false when there is
    // no local player with a console in a game world.
    static bool ToggleForWorld(UWorld* World);

private:
    APlayerController* GetPlayerController() const;
    URZ_ConsoleTransport* GetTransport() const;
    // Sends a resolved line on its road for the record with that Id.
    void Route(const FString& Id, const FString& Resolved, bool bServer);
    // The console's sink for a record: output lines become messages of the record.
    FRZ_ConsoleSink MakeSink(const FString& Id, bool bRemote);
    void ForgetSelectedIfGone();
    void OnWriteFinished(const TArray<FString>& FailedIds);
    void OnReadFinished(TArray<FRZ_ConsoleRecord> Loaded);
    void OnWorldTearDown(UWorld* World);
    void OnScriptReload(FScriptHost& Host);
    void DismissToast();
    // Prints messages into the engine console of the player's viewport.
    void EchoToClassicConsole(const TArray<FRZ_ConsoleOutputMessage>& Messages) const;

    void HandleTab();
    void HandleUpDown(bool bUp);
    // The line typed before the first history recall.
    FString InputBeforeRecall;
    // The input as the console itself sets it (no typed change).
    void SetLine(const FString& Text, int32 Caret = -1);

    FRZ_ConsoleHistory Records;
    FRZ_ConsoleSuggestions Suggestions;
    FTSTicker::FDelegateHandle PendingSuggestionUpdate;
    FTSTicker::FDelegateHandle PendingSuggestionRefresh;
    TSharedPtr<FRZ_ConsoleExecutionToast> Toast;
    TOptional<FString> SelectedHistoryId;
    FString Input;
    int32 Caret = 0;
    FString Hint;
    bool bHintError = false;
    bool bVisible = false;
    bool bAutoCloseOnExecute = false;
    bool bShuttingDown = false;

    FString StorageDirectory;
    bool bHistoryReadInFlight = false;
    TOptional<double> LastHistoryReadTime;
    bool bHistoryWriteInFlight = false;
    TSharedPtr<FRZ_ConsoleSaveSlotCache> SaveSlotCache;
    // The world the view was opened in.
    TWeakObjectPtr<UWorld> ViewWorld;
    FDelegateHandle WorldTearDownHandle;
    FDelegateHandle ScriptReloadHandle;
    // The pending snapshot on the core ticker.
    FTSTicker::FDelegateHandle SnapshotTicker;
};
