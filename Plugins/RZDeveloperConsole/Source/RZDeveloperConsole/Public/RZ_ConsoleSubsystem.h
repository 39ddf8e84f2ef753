#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/IDelegateInstance.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleRecords.h"
#include "RZ_ConsoleSuggestions.h"
#include "RZ_ConsoleValueProvider.h"
#include "Subsystems/LocalPlayerSubsystem.h"
#include "Misc/Guid.h"
#include "RZ_ConsoleStateSampler.h"
#include "Templates/SharedPointer.h"

#include <atomic>
#include <functional>

class APlayerController;
class AController;
class FRZ_ConsoleExecutionToast;
class FScriptHost;
class URZ_ConsoleTransport;
class URZ_ConsoleInput;
class URZ_ConsoleInputLayer;
class URZ_ConsoleView;
class UWorld;
class SWidget;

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
// The controller commands of a player run through: null for a null or dying controller; the debug
// camera controller this controller made while it is the player's current one; else the controller
// itself.
APlayerController* GetCommandController(APlayerController* Player);
// The player controller a controller acts for: for a debug camera controller the controller it was
// made for, else the controller itself; null when that is dying.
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

// The view's lists the mouse wheel scrolls.
enum class ERZ_ConsoleViewList : uint8
{
    None,
    Suggestions,
    History,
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
    // "12s ago" and the like for an ISO 8601 time; empty for a time that does not parse.
    static FString TimeAgo(const FString& Timestamp);

    // Adds output and a state word to the record with that Id (output from the server is remote).
    void AppendRecordOutput(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State, bool bRemote);
    // One record per distinct command text, at most 500.
    void TrimHistory();
    // A history snapshot 0.5 seconds from now, unless one is pending or the session is ending.
    void ScheduleSnapshot();
    // Writes the changed records of this run now (scripts call it too).
    void Save();
    // Starts writing changed records (8 at most, or all of them when the session ends).
    void RZConsole_SnapshotHistory();
    // Starts reading the records of earlier runs (not while one runs, nor within 5 seconds of the last).
    void RefreshHistory();
    // The player's session ends: unfinished records are interrupted and every changed record written.
    void EndPlayerSession();
    // The save-slot options of a root folder, from the cache; a scan runs in the background when
    // there is none or it is older than 10 seconds.
    TArray<FRZ_ConsoleOption> GetCachedAsyncOptions(const FString& RootFolder);

    // The view: opening refreshes the history and remembers which widget had the keyboard; closing
    // takes a snapshot and gives the keyboard back to that widget (the game viewport's when it is gone).
    void OpenView();
    void CloseView() { CloseViewRestoringFocus(true); }
    // Closing that gives the keyboard back only when bRestoreFocus (the focus-loss check does not).
    void CloseViewRestoringFocus(bool bRestoreFocus);
    void ToggleView();
    bool IsViewOpen() const { return bVisible; }
    // Closes the view for another tool that takes the screen (the world debugger opening): its widgets
    // and input layer go, the keyboard stays where that tool put it, nothing else of the console's
    // state changes.
    void HideConsole() { CloseViewRestoringFocus(false); }
    // The widget that had the user's keyboard focus when the view opened (while it is open).
    TSharedPtr<SWidget> GetFocusBeforeOpening() const { return FocusBeforeOpening.lock(); }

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

    // Toggles the console of the first local player that looks through the game viewport of the
    // world's game instance ("tw.Debug.Console.Toggle"); false without a running windowing
    // application, outside a game world, without a game viewport (a headless run) or without such a
    // player with a console.
    static bool ToggleForWorld(UWorld* World);

    // The view's panels and switches, copied from the settings at every opening and after every
    // change through the setters below (each writes its setting first).
    void ApplyPanelPreferences();
    void SetPanelVisible(ERZ_ConsoleUIToggle Panel, bool bEnabled);
    void SetSidePanels(bool bShowCommon, bool bShowFavourites);
    void SetMaximized(bool bEnabled);
    void SetAutoCloseOnExecute(bool bEnabled);
    void SetAutoScrollToLatest(bool bEnabled);
    // A shortcut's switch was pressed in the view: the native layout flips its setting.
    void ToggleUI(ERZ_ConsoleUIToggle Toggle);
    // Puts a line into the input with the caret at its end, forgetting a recalled history entry.
    void Insert(const FString& Command);
    // The input line's text and caret as typed; a text over 4096 characters is cut, with an error hint.
    void UpdateInputFromView(const FString& Text, int32 InCaret);
    // A key pressed while the view has focus: the toggle-console key closes it, a switch's chord
    // flips the switch, a favourite's or common command's chord runs its line, then the console's
    // own keys. False for keys left to the view.
    bool HandleViewKey(const FInputChord& Chord, bool bRepeat);
    // A key pressed in the game viewport: the toggle-console key opens or closes the view.
    bool HandleViewportKey(const FInputChord& Chord, bool bRepeat);
    // The rest of the highlighted suggestion after the word typed up to the caret at the end of the
    // line (shown dimmed after it; Right takes it); empty when none is offered.
    FString GetInlineCompletion() const;
    // Set when a shortcut consumed a key press: the character it would type is dropped once.
    bool TakeSwallowedCharacter();
    // The Log panel's data: the ring's texts joined (kept until the log changes), its messages with
    // neighbours of one level and category merged, and the latest command's output.
    FString GetLog();
    TArray<FRZ_ConsoleOutputMessage> GetMergedLogMessages() const;
    FString GetLogTailText() const;

    // The resize grip's drag: while it lasts the settings do not overwrite PanelHeight; the flush
    // writes the height reached to the settings file and ends it (nothing without a drag).
    void BeginPanelResize() { bResizingPanel = true; }
    bool IsResizingPanel() const { return bResizingPanel; }
    void FlushPanelHeight();

    // The mouse wheel over one of the view's lists moves its first shown row three rows a notch
    // (a negative delta, the wheel turned down, moves on), within the rows there are; false over
    // anything else (left to the view).
    bool HandleViewMouseWheel(ERZ_ConsoleViewList List, float WheelDelta);
    static constexpr int32 WheelRowsPerNotch = 3;
    // The lists as the layout shows them: the first row shown and the rows that fit (the layout
    // sets the page sizes), and the history's lines in all.
    int32 SuggestionOffset = 0;
    int32 SuggestionPageSize = 0;
    int32 HistoryOffset = 0;
    int32 HistoryPageSize = 0;
    int32 HistoryLineCount = 0;

    static constexpr int32 MaxInputCharacters = 4096;
    // The script layout of the view while it is open: the view, its input layer and the input line
    // that bound itself. None while the view is closed or drawn without a script layout.
    TObjectPtr<URZ_ConsoleView> View;
    TObjectPtr<URZ_ConsoleInputLayer> InputLayer;
    TObjectPtr<URZ_ConsoleInput> InputWidget;
    // Where the view looks for its script layout and input layer (classes deriving from
    // URZ_ConsoleView and URZ_ConsoleInputLayer); without both the view keeps its native layout.
    FString ViewClassPath = TEXT("/Script/Angelscript.DeveloperConsoleView");
    FString InputLayerClassPath = TEXT("/Script/Angelscript.DeveloperConsoleInputLayer");
    bool bLibrary = false;
    bool bLog = false;
    bool bCommon = false;
    bool bFavourites = false;
    bool bGroups = false;
    bool bOverrideDefaultConsole = false;
    bool bMaximized = false;
    bool bAutoScrollToLatest = false;
    float PanelHeight = 360.0f;
    float BackgroundOpacity = 0.85f;

    // Favourites and command groups (kept in the settings; copies here follow their announcements).
    // A line's identity: the command's canonical name (or "<command> true|false" for an alias that
    // fixes a boolean), then each further word, quoted where needed. Lines are the same favourite
    // when their identities are equal ignoring case.
    FString GetCommandIdentity(const FString& Command) const;
    bool IsFavourite(const FString& Command) const;
    // Removes the favourite with the line's identity, else adds the line at the end.
    void ToggleFavourite(const FString& Command);
    // Moves the entry at From so that it ends up at To; out-of-range indices do nothing.
    void MoveFavourite(int32 From, int32 To);
    // Appends "Group<k>" (the smallest free k from the count plus one); its index, or -1 without settings.
    int32 AddGroup();
    void RemoveGroup(int32 Index);
    // The empty text when renamed (or for an index out of range), else why the name is refused.
    FText RenameGroup(int32 Index, const FString& Name);
    void MoveGroup(int32 From, int32 To);
    void SetGroupCommands(int32 Index, const TArray<FString>& Commands);
    // Why a trimmed name cannot be the name of the group at OwnIndex; the empty text when it can.
    static FText ValidateGroupName(const FString& Name, int32 OwnIndex);
    TArray<FString> Favourites;
    TArray<FRZ_ConsoleCommandGroup> Groups;

    // The state summary while the view is open: the local sampler runs at most every 0.05 s once
    // it has seen every item, and a client asks the server for its states at most every 0.3 s,
    // one request in flight. May be called every frame; the open view calls it once per frame of
    // the core ticker.
    void UpdateStateSummary();
    // Whether the open view keeps the summary up to date each frame.
    bool IsStateSummaryDriven() const { return StateSummaryTicker.IsValid(); }
    // Stores the summary's setting and applies it (off stops sampling and tells the server).
    void SetStateSummary(bool bEnabled);
    // Drops the sampler and the request (the server is told to drop its own) and empties the rows.
    void ResetStateSummary();
    // The server's answer to the request in flight (from the player's transport).
    void HandleServerState(const FGuid& Request, const TArray<FRZ_ConsoleStateEntry>& Entries, int32 Omitted, bool bAvailable, bool bUnchanged);
    const TArray<FRZ_ConsoleStateEntry>& GetStateEntries() const { return StateEntries; }
    const FString& GetStateStatus() const { return StateStatus; }
    int32 GetStateRevision() const { return StateRevision; }
    const TOptional<FGuid>& GetStateRequestId() const { return RequestId; }
    const FRZ_ConsoleStateSampler* GetStateSampler() const { return StateSampler.get(); }

    static constexpr double LocalSampleSeconds = 0.05;
    static constexpr double StateRequestSeconds = 0.3;
    static constexpr double ServerStateTimeoutSeconds = 5.0;
    // The summary's clock in seconds (the platform clock when unset); also handed to its sampler.
    std::function<double()> StateClock;

    // The summary the state widget draws: local entries first, then the server's.
    bool bStateSummary = false;
    TArray<FRZ_ConsoleStateEntry> StateEntries;
    FString StateStatus;
    int32 StateRevision = 0;

private:
    // The script layout and its input layer, made at each opening when both classes are loaded.
    void OpenScriptLayout();
    void CloseScriptLayout();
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
    // While the view is open: the summary's update on every frame of the core ticker.
    FTSTicker::FDelegateHandle StateSummaryTicker;
    void StartStateSummaryDriver();
    void StopStateSummaryDriver();

    // The command line a favourite or common chord runs, if any.
    TOptional<FString> FindPanelShortcut(const FInputChord& Chord) const;
    TWeakPtr<SWidget> FocusBeforeOpening;

public:
    // Whether a key event is the toggle-console key (the console key with the override, or the
    // ToggleConsole chord).
    bool IsToggleConsoleKey(const FInputChord& Chord) const;

private:
    bool bSwallowCharacter = false;
    bool bResizingPanel = false;
    FString CachedLog;
    TOptional<int32> CachedLogRevision;
    void CopyFavourites();
    void CopyGroups();
    FDelegateHandle FavouritesChangedHandle;
    FDelegateHandle GroupsChangedHandle;
    double StateNow() const;
    bool IsStateClient() const;
    void ComposeStateSummary(double Now);
    TSharedPtr<FRZ_ConsoleStateSampler> StateSampler;
    TWeakObjectPtr<URZ_ConsoleTransport> StateTransport;
    // The controller and world the current sampler works for.
    TWeakObjectPtr<APlayerController> StateController;
    TWeakObjectPtr<UWorld> StateWorld;
    TArray<FRZ_ConsoleStateEntry> ServerEntries;
    TOptional<FGuid> RequestId;
    TOptional<uint32> RequestMask;
    TOptional<double> NextLocalSampleTime;
    TOptional<double> NextRequestTime;
    TOptional<double> LastReplyTime;
    TOptional<double> RequestTime;
    int32 ServerOmitted = 0;
    bool bServerAvailable = false;
    bool bRequestInFlight = false;
};
