/*
 * Runs the developer console for one local player: it takes typed lines, resolves and routes them,
 * and keeps their output and history. SubmitInput passes a line to Execute, which adds a record
 * and hands the resolved command to Route; output comes back through a sink to AppendRecordOutput,
 * keyed by record id. Suggestions, retries and history writes are put off with tickers, each
 * guarded by its own handle. File work goes to a storage queue and returns to the game thread.
 * Once bShuttingDown is set, those callbacks do nothing and the last history is written.
 */
#include "RZ_ConsoleSubsystem.h"

#include "RZ_ConsoleViewWidget.h"
#include "RZ_ConsoleWidgetClasses.h"

#include "ProfilingDebugging/CpuProfilerTrace.h"

#include "RZDeveloperConsoleLog.h"

#include "Async/Async.h"
#include "Containers/Ticker.h"
#include "Engine/DebugCameraController.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Misc/CommandLine.h"
#include "Misc/DateTime.h"
#include "Misc/Guid.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ClassicConsole.h"
#include "RZ_ConsoleExecutionToast.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_ConsoleView.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

// The strings are the names that scripts and Blueprints use, and they can differ from the C++
// ones: "GetInput" calls GetInputText and "GetLogTail" calls GetLogTailText. Parameter names are
// listed in the order of the C++ signature. Changing a string breaks callers without a compile
// error here. Properties marked read-only, such as bVisible and Input, are changed through the
// functions instead.
IMPLEMENT_CLASS(URZ_ConsoleSubsystem)
    .Function("ForPlayer", &ThisClass::ForPlayer, FUNC_Static | FUNC_BlueprintCallable, {"Player"})
    .Function("Execute", &ThisClass::Execute, FUNC_BlueprintCallable, {"Command", "Source", "bKeepOpen"})
    .Function("Describe", &ThisClass::Describe, FUNC_BlueprintCallable, {"Command"})
    .Function("GetContext", &ThisClass::GetContext, FUNC_BlueprintCallable)
    .Function("GetCommandOrigin", &ThisClass::GetCommandOrigin, FUNC_BlueprintCallable, {"Text"})
    .Function("Save", &ThisClass::Save, FUNC_BlueprintCallable)
    .Function("SubmitInput", &ThisClass::SubmitInput, FUNC_BlueprintCallable, {"bKeepOpen"})
    .Function("SetInput", &ThisClass::SetInput, FUNC_BlueprintCallable, {"Text", "Caret"})
    .Function("GetInput", &ThisClass::GetInputText, FUNC_BlueprintCallable)
    .Function("GetHint", &ThisClass::GetHintText, FUNC_BlueprintCallable)
    .Function("OpenView", &ThisClass::OpenView, FUNC_BlueprintCallable)
    .Function("CloseView", &ThisClass::CloseView, FUNC_BlueprintCallable)
    .Function("ToggleView", &ThisClass::ToggleView, FUNC_BlueprintCallable)
    // The view's own names for opening and closing it.
    .Function("Toggle", &ThisClass::ToggleView, FUNC_BlueprintCallable)
    .Function("Close", &ThisClass::CloseView, FUNC_BlueprintCallable)
    .Function("SelectHistory", &ThisClass::SelectHistory, FUNC_BlueprintCallable, {"Id"})
    .Function("TimeAgo", &ThisClass::TimeAgo, FUNC_Static | FUNC_BlueprintCallable, {"Timestamp"})
    .Function("GetLogRevision", &ThisClass::GetLogRevision, FUNC_BlueprintCallable)
    .Function("IsViewOpen", &ThisClass::IsViewOpen, FUNC_BlueprintCallable)
    .Function("UpdateSuggestions", &ThisClass::UpdateSuggestions, FUNC_BlueprintCallable)
    .Function("Refresh", &ThisClass::Refresh, FUNC_BlueprintCallable)
    .Function("GetSuggestionCount", &ThisClass::GetSuggestionCount, FUNC_BlueprintCallable)
    .Function("Select", &ThisClass::Select, FUNC_BlueprintCallable, {"Index"})
    .Function("ApplySelectedSuggestion", &ThisClass::ApplySelectedSuggestion, FUNC_BlueprintCallable, {"bCycle"})
    .Function("UpdateStateSummary", &ThisClass::UpdateStateSummary, FUNC_BlueprintCallable)
    .Function("SetStateSummary", &ThisClass::SetStateSummary, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("GetCommandIdentity", &ThisClass::GetCommandIdentity, FUNC_BlueprintCallable, {"Command"})
    .Function("IsFavourite", &ThisClass::IsFavourite, FUNC_BlueprintCallable, {"Command"})
    .Function("ToggleFavourite", &ThisClass::ToggleFavourite, FUNC_BlueprintCallable, {"Command"})
    .Function("MoveFavourite", &ThisClass::MoveFavourite, FUNC_BlueprintCallable, {"From", "To"})
    .Function("AddGroup", &ThisClass::AddGroup, FUNC_BlueprintCallable)
    .Function("RemoveGroup", &ThisClass::RemoveGroup, FUNC_BlueprintCallable, {"Index"})
    .Function("RenameGroup", &ThisClass::RenameGroup, FUNC_BlueprintCallable, {"Index", "Name"})
    .Function("MoveGroup", &ThisClass::MoveGroup, FUNC_BlueprintCallable, {"From", "To"})
    .Function("SetGroupCommands", &ThisClass::SetGroupCommands, FUNC_BlueprintCallable, {"Index", "Commands"})
    .Function("ApplyPanelPreferences", &ThisClass::ApplyPanelPreferences, FUNC_BlueprintCallable)
    .Function("SetPanelVisible", &ThisClass::SetPanelVisible, FUNC_BlueprintCallable, {"Panel", "bEnabled"})
    .Function("SetSidePanels", &ThisClass::SetSidePanels, FUNC_BlueprintCallable, {"bShowCommon", "bShowFavourites"})
    .Function("SetMaximized", &ThisClass::SetMaximized, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("SetAutoCloseOnExecute", &ThisClass::SetAutoCloseOnExecute, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("SetAutoScrollToLatest", &ThisClass::SetAutoScrollToLatest, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("Insert", &ThisClass::Insert, FUNC_BlueprintCallable, {"Command"})
    .Function("GetLog", &ThisClass::GetLog, FUNC_BlueprintCallable)
    .Function("GetLogTail", &ThisClass::GetLogTailText, FUNC_BlueprintCallable)
    .Function("GetLogMessages", &ThisClass::GetMergedLogMessages, FUNC_BlueprintCallable)
    .Property("bVisible", &ThisClass::bVisible, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("View", &ThisClass::View, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("InputLayer", &ThisClass::InputLayer, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("InputWidget", &ThisClass::InputWidget, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("bAutoCloseOnExecute", &ThisClass::bAutoCloseOnExecute, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("Input", &ThisClass::Input, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("Hint", &ThisClass::Hint, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("bHintError", &ThisClass::bHintError, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient)
    .Property("bLibrary", &ThisClass::bLibrary, CPF_BlueprintVisible | CPF_Transient)
    .Property("bLog", &ThisClass::bLog, CPF_BlueprintVisible | CPF_Transient)
    .Property("bCommon", &ThisClass::bCommon, CPF_BlueprintVisible | CPF_Transient)
    .Property("bFavourites", &ThisClass::bFavourites, CPF_BlueprintVisible | CPF_Transient)
    .Property("bGroups", &ThisClass::bGroups, CPF_BlueprintVisible | CPF_Transient)
    .Property("bOverrideDefaultConsole", &ThisClass::bOverrideDefaultConsole, CPF_BlueprintVisible | CPF_Transient)
    .Property("bMaximized", &ThisClass::bMaximized, CPF_BlueprintVisible | CPF_Transient)
    .Property("bAutoScrollToLatest", &ThisClass::bAutoScrollToLatest, CPF_BlueprintVisible | CPF_Transient)
    .Property("PanelHeight", &ThisClass::PanelHeight, CPF_BlueprintVisible | CPF_Transient)
    .Property("SuggestionOffset", &ThisClass::SuggestionOffset, CPF_BlueprintVisible | CPF_Transient)
    .Property("SuggestionPageSize", &ThisClass::SuggestionPageSize, CPF_BlueprintVisible | CPF_Transient)
    .Property("HistoryOffset", &ThisClass::HistoryOffset, CPF_BlueprintVisible | CPF_Transient)
    .Property("HistoryPageSize", &ThisClass::HistoryPageSize, CPF_BlueprintVisible | CPF_Transient)
    .Property("HistoryLineCount", &ThisClass::HistoryLineCount, CPF_BlueprintVisible | CPF_Transient)
    .Property("BackgroundOpacity", &ThisClass::BackgroundOpacity, CPF_BlueprintVisible | CPF_Transient)
    .Property("Favourites", &ThisClass::Favourites, CPF_BlueprintVisible | CPF_Transient)
    .Property("Groups", &ThisClass::Groups, CPF_BlueprintVisible | CPF_Transient)
    .Property("bStateSummary", &ThisClass::bStateSummary, CPF_BlueprintVisible | CPF_Transient)
    .Property("StateEntries", &ThisClass::StateEntries, CPF_BlueprintVisible | CPF_Transient)
    .Property("StateStatus", &ThisClass::StateStatus, CPF_BlueprintVisible | CPF_Transient)
    .Property("StateRevision", &ThisClass::StateRevision, CPF_BlueprintVisible | CPF_Transient);

namespace
{
// Marks lines entered in this view. Execute touches the input line, the hint, the view and the
// toast just for this source, so commands run by other callers leave what the user is typing
// alone.
const TCHAR* const ConsoleSource = TEXT("Console");

// Null counts as dying, so callers need no separate null test. An actor is refused as soon as its
// destruction has begun, even while the object is still valid.
bool IsDying(const UObject* Object)
{
    if (!Object || !IsValid(Object)) return true;
    const AActor* Actor = Cast<AActor>(Object);
    return Actor && Actor->IsActorBeingDestroyed();
}

// A new GUID of 32 hex digits without punctuation. The id ties late output, the server's replies
// and failed writes back to their record.
FString NewRecordId()
{
    return FGuid::NewGuid().ToString(EGuidFormats::Digits);
}

// The typed value of a console-variable line (the rest after the name), or the argument's default.
TOptional<FString> TypedVariableValue(const FRZ_ConsoleCommandLookup& Lookup, const FString& Rest)
{
    // What was typed wins over the default. With neither, the result is unset, which Describe
    // treats as a line that writes nothing.
    const FString Typed = Rest.TrimStartAndEnd();
    if (!Typed.IsEmpty()) return RZ_Console::NormalizeVariableValue(Typed);
    const URZ_ConsoleArgumentBuilder* Builder = Lookup.Arguments.IsEmpty() ? nullptr : Lookup.Arguments[0].Builder.Get();
    if (Builder && Builder->DefaultValue.IsSet()) return Builder->DefaultValue.GetValue();
    return {};
}
}

namespace RZ_DeveloperConsole
{
// A null command line is read as an empty one, so the console stays on unless the switch is
// present.
bool IsEnabledFor(const TCHAR* CommandLine)
{
    return !FParse::Param(CommandLine ? CommandLine : TEXT(""), TEXT("NoDeveloperConsole"));
}

bool IsEnabled()
{
    // Worked out at the first call and kept for the life of the process, so a later change to the
    // setting has no effect until a restart.
    static const bool bEnabled = IsEnabledFor(FCommandLine::Get()) && URZ_ConsoleEditorSettings::Get()->bEnabled;
    return bEnabled;
}
}

namespace RZ_Console
{
// Picks the controller that commands should run on. The opposite step, from a debug camera back to
// its player, is GetOwningController.
APlayerController* GetCommandController(APlayerController* Player)
{
    if (IsDying(Player)) return nullptr;
    // A player looking through the debug camera this controller made runs commands through it.
    ADebugCameraController* Debug = Player->CheatManager ? Player->CheatManager->DebugCameraControllerRef.Get() : nullptr;
    // The cheat manager can still refer to a debug camera that is no longer in use. It counts just
    // when it was made for this player, is in the same world and is the controller its player
    // object currently points to.
    const bool bCurrent = !IsDying(Debug) && Debug->OriginalControllerRef.Get() == Player && Debug->GetWorld() == Player->GetWorld() &&
                          Debug->Player && Debug->Player->PlayerController == Debug;
    return bCurrent ? Debug : Player;
}

// Other controllers come back unchanged. A debug camera whose original is dying gives null rather
// than the camera itself.
AController* GetOwningController(AController* Controller)
{
    if (IsDying(Controller)) return nullptr;
    // A debug camera controller stands for the player controller it was made for.
    if (const ADebugCameraController* Debug = Cast<ADebugCameraController>(Controller))
    {
        APlayerController* Original = Debug->OriginalControllerRef.Get();
        return IsDying(Original) ? nullptr : Original;
    }
    return Controller;
}

// The lookup goes through the owning controller, so a player has the same transport with or
// without the debug camera. A controller that is not a player's reaches ForPlayer as null.
URZ_ConsoleTransport* FindTransport(AController* Controller)
{
    return URZ_ConsoleTransport::ForPlayer(Cast<APlayerController>(GetOwningController(Controller)));
}
}

// Goes through the command controller because the local player is attached to the debug camera
// while that is in use, and the original controller would then not lead to it.
URZ_ConsoleSubsystem* URZ_ConsoleSubsystem::ForPlayer(APlayerController* Player)
{
    if (!RZ_DeveloperConsole::IsEnabled()) return nullptr;
    APlayerController* Command = RZ_Console::GetCommandController(Player);
    ULocalPlayer* LocalPlayer = Command ? Command->GetLocalPlayer() : nullptr;
    return LocalPlayer ? LocalPlayer->GetSubsystem<URZ_ConsoleSubsystem>() : nullptr;
}

bool URZ_ConsoleSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return RZ_DeveloperConsole::IsEnabled();
}

void URZ_ConsoleSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    // Must be set before RefreshHistory below, which copies the directory into its background
    // read.
    StorageDirectory = RZ_Console::GetStorageDirectory();
    bAutoCloseOnExecute = URZ_ConsoleEditorSettings::Get()->bAutoCloseOnExecute;
    WorldTearDownHandle = FWorldDelegates::OnWorldBeginTearDown.AddUObject(this, &URZ_ConsoleSubsystem::OnWorldTearDown);
    ScriptReloadHandle = FScriptHost::OnReloadAccepted().AddUObject(this, &URZ_ConsoleSubsystem::OnScriptReload);
    FavouritesChangedHandle = URZ_ConsoleEditorSettings::OnFavouritesChanged().AddUObject(this, &URZ_ConsoleSubsystem::CopyFavourites);
    GroupsChangedHandle = URZ_ConsoleEditorSettings::OnGroupsChanged().AddUObject(this, &URZ_ConsoleSubsystem::CopyGroups);
    // The delegates report later changes, so the present favourites and groups have to be copied
    // once by hand.
    CopyFavourites();
    CopyGroups();
    RefreshHistory();
}

// These two handles are removed here because EndPlayerSession leaves them alone. It may already
// have run by now, in which case the call below returns at once.
void URZ_ConsoleSubsystem::Deinitialize()
{
    URZ_ConsoleEditorSettings::OnFavouritesChanged().Remove(FavouritesChangedHandle);
    URZ_ConsoleEditorSettings::OnGroupsChanged().Remove(GroupsChangedHandle);
    EndPlayerSession();
}

// The result is null while the player is dying or belongs to another world than this subsystem, as
// can happen during travel, so callers must test it.
APlayerController* URZ_ConsoleSubsystem::GetPlayerController() const
{
    const ULocalPlayer* LocalPlayer = GetLocalPlayer();
    APlayerController* Player = LocalPlayer ? LocalPlayer->PlayerController.Get() : nullptr;
    if (IsDying(Player)) return nullptr;
    return Player->GetWorld() == GetWorld() ? Player : nullptr;
}

URZ_ConsoleTransport* URZ_ConsoleSubsystem::GetTransport() const
{
    return RZ_Console::FindTransport(GetPlayerController());
}

// Only the first word decides. An empty line counts as Unreal.
ERZ_ConsoleOrigin URZ_ConsoleSubsystem::GetCommandOrigin(const FString& Text) const
{
    const TArray<FRZ_ConsoleToken> Words = RZ_Console::Tokenize(Text);
    if (Words.IsEmpty()) return ERZ_ConsoleOrigin::Unreal;
    return RZ_Console::LookupCommand(GetPlayerController(), Words[0].Text).Origin;
}

// The text goes into each record's context. A listen server reads the same as a dedicated one.
FString URZ_ConsoleSubsystem::GetContext() const
{
    const UWorld* World = GetWorld();
    if (!World) return TEXT("NO WORLD");
    switch (World->GetNetMode())
    {
    case NM_DedicatedServer:
    case NM_ListenServer: return TEXT("SERVER");
    case NM_Client: return TEXT("CLIENT");
    default: return TEXT("STANDALONE");
    }
}

// Tells where a line would run, without running it. Execute stores the answer as the record's
// route. The tests go from what stops any command, through what stops this one, to the route
// itself, so the first text that applies wins.
FString URZ_ConsoleSubsystem::Describe(const FString& Command) const
{
    if (!GetTransport()) return NoTransportRoute;
    const TArray<FRZ_ConsoleToken> Tokens = RZ_Console::Tokenize(Command);
    if (Tokens.IsEmpty()) return FString();
    APlayerController* Player = GetPlayerController();
    if (!Player) return TEXT("Unavailable | no player");
    const FString& Name = Tokens[0].Text;
    const FRZ_ConsoleCommandLookup Lookup = RZ_Console::LookupCommand(Player, Name);
    // ServerExec is matched by name as well, so it is reported as a server command even when its
    // lookup does not say so.
    const bool bServer = Lookup.bServer || Name.Equals(TEXT("ServerExec"), ESearchCase::IgnoreCase);
    // Cheat managers are made on the server: a client's server command leaves the test to the server.
    if (bServer && Player->HasAuthority() && !Player->CheatManager) return TEXT("Unavailable | cheats disabled");
    if (Lookup.bVariable)
    {
        IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(*Lookup.TargetName);
        const TOptional<FString> Value = TypedVariableValue(Lookup, Command.Mid(Tokens[0].End));
        // Only a line that would write is refused. For a read-only variable, "Name 1" is
        // unavailable, while "Name ?" or a bare name without a default goes on to the route below.
        if (Object && Value.IsSet() && Value.GetValue() != TEXT("?") && Object->TestFlags(ECVF_ReadOnly)) return TEXT("Unavailable | read-only variable");
    }
    if (bServer) return TEXT("Server");
    if (Lookup.bHandlerManaged) return TEXT("Command-defined | routing set by handler");
    return TEXT("Local");
}

// Adds the record before anything runs, so that even a refused line is in the history and the
// output has somewhere to go. A line that fails to resolve, or has no transport, ends with an
// error on its record.
void URZ_ConsoleSubsystem::Execute(const FString& Command, const FString& Source, bool bKeepOpen)
{
    if (bShuttingDown) return;
    APlayerController* Player = GetPlayerController();
    if (!Player) return;
    // Blank lines leave no record. The length is tested first, so an overlong line is not trimmed
    // here and goes on to be resolved.
    if (Command.Len() <= RZ_Console::MaxLineLength && Command.TrimStartAndEnd().IsEmpty()) return;
    DismissToast();
    if (Source == ConsoleSource) SelectedHistoryId.Reset();

    FRZ_ConsoleRecord Record;
    Record.Id = NewRecordId();
    // The record keeps at most MaxLineLength characters, while the whole command is what gets
    // resolved below.
    Record.Command = Command.Left(RZ_Console::MaxLineLength);
    Record.Time = FDateTime::UtcNow().ToString(TEXT("%Y-%m-%dT%H:%M:%S.%sZ"));
    Record.Context = GetContext() + TEXT(" | ") + (GetWorld() ? GetWorld()->GetName() : FString());
    Record.Source = Source;
    Record.State = TEXT("Dispatching");
    Record.Route = Describe(Command);

    FString Resolved, Error;
    bool bServer = false;
    const bool bResolved = RZConsole_Resolve(Player, Command, Resolved, bServer, Error);
    Record.ResolvedCommand = Resolved;
    // Id and the recorded text are copied now because the record is moved away two lines further
    // on.
    const FString Id = Record.Id;
    const FString Recorded = Record.Command;
    // Must come before Route: a local command can report its output during that call, and
    // AppendRecordOutput drops output for an id it cannot find.
    Records.AddRecord(MoveTemp(Record), RZ_Console::IsSensitiveLine(Player, Command));
    ForgetSelectedIfGone();

    if (!bResolved)
    {
        // The view gets the line back with the error as its hint, so the user can correct it.
        // Other sources find the error on the record alone.
        if (Source == ConsoleSource)
        {
            SetLine(Recorded);
            Hint = Error;
            bHintError = true;
        }
        // AppendRecordOutput compares this state text, and "Unavailable" below, to decide what to
        // echo. The strings must stay the same in both places.
        AppendRecordOutput(Id, {{Error, ERZ_ConsoleOutputLevel::Error, FString()}}, TEXT("Validation failed"), false);
        return;
    }
    if (!GetTransport())
    {
        AppendRecordOutput(Id, {{NoTransportSentence, ERZ_ConsoleOutputLevel::Error, FString()}}, TEXT("Unavailable"), false);
        return;
    }
    ScheduleSnapshot();
    Route(Id, Resolved, bServer);
    if (Source != ConsoleSource) return;
    SetLine(FString());
    if (bKeepOpen || !bAutoCloseOnExecute || !bVisible) return;
    // The world is remembered because closing the view can run other code. The toast is shown just
    // if the view is still closed and the world is unchanged.
    UWorld* World = GetWorld();
    CloseView();
    if (bShuttingDown || bVisible || !World || World != GetWorld()) return;
    if (!Toast) Toast = MakeShared<FRZ_ConsoleExecutionToast>();
    // A command that ran in this process may have reported already, so the record can hold output
    // by the time the toast first shows it.
    Toast->ShowFor(GetLocalPlayer(), Id, Resolved, Records.FindRecord(Id));
}

// There are three ways to run. A local command runs on the command controller, which may be the
// debug camera. A server command runs in place on the transport's owner if that has authority, as
// in standalone play. On a client it is sent to the server, and just that last route marks its
// output as remote.
void URZ_ConsoleSubsystem::Route(const FString& Id, const FString& Resolved, bool bServer)
{
    URZ_ConsoleTransport* Transport = GetTransport();
    APlayerController* Owner = Transport ? Cast<APlayerController>(Transport->GetOwner()) : nullptr;
    if (!Owner) return;
    if (!bServer)
    {
        RZ_Console::RunCaptured(RZ_Console::GetCommandController(Owner), Resolved, MakeSink(Id, false));
        return;
    }
    if (Owner->HasAuthority())
    {
        RZ_Console::RunCaptured(Owner, Resolved, MakeSink(Id, false));
        return;
    }
    Transport->SendToServer(Id, Resolved, MakeSink(Id, true));
}

// Output can arrive long after the command was sent, so the sink holds the subsystem weakly and
// finds the record by its copied id. If either has gone, the output is dropped.
FRZ_ConsoleSink URZ_ConsoleSubsystem::MakeSink(const FString& Id, bool bRemote)
{
    TWeakObjectPtr<URZ_ConsoleSubsystem> WeakThis(this);
    return [WeakThis, Id, bRemote](const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State) {
        if (URZ_ConsoleSubsystem* Console = WeakThis.Get()) Console->AppendRecordOutput(Id, Messages, State, bRemote);
    };
}

// A negative caret means the end of the text, and one past the end is pulled back: for "stat fps",
// both -1 and 20 give 8. Suggestions are not updated here, which suits callers that replace the
// line themselves.
void URZ_ConsoleSubsystem::SetLine(const FString& Text, int32 InCaret)
{
    Input = Text;
    Caret = InCaret < 0 ? Input.Len() : FMath::Min(InCaret, Input.Len());
    // The script layout's input line shows it.
    if (InputWidget) InputWidget->SetInputText(Input, Caret);
}

void URZ_ConsoleSubsystem::SetInput(const FString& Text, int32 InCaret)
{
    // Another text gets a new list, shown from its top.
    if (!Text.Equals(Input, ESearchCase::CaseSensitive)) SuggestionOffset = 0;
    SetLine(Text, InCaret);
    Suggestions.OnTyped();
    // Several changes before the next tick share one update. The ticker reads Input when it fires,
    // so the latest text is the one used.
    if (PendingSuggestionUpdate.IsValid() || bShuttingDown) return;
    TWeakObjectPtr<URZ_ConsoleSubsystem> WeakThis(this);
    PendingSuggestionUpdate = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis](float) {
        if (URZ_ConsoleSubsystem* Console = WeakThis.Get()) Console->UpdateSuggestions();
        // False makes the ticker fire once. UpdateSuggestions clears the handle itself, which lets
        // the next change schedule again.
        return false;
    }));
}

// Rebuilds the list from the current line at once. Direct callers need not cancel a waiting
// update, as this takes its place.
void URZ_ConsoleSubsystem::UpdateSuggestions()
{
    if (PendingSuggestionUpdate.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(PendingSuggestionUpdate);
        PendingSuggestionUpdate.Reset();
    }
    // Cleared before the list is built, because GetCachedAsyncOptions writes its loading text just
    // into an empty hint. Clearing later could wipe that text.
    Hint.Reset();
    bHintError = false;
    Suggestions.Update(GetPlayerController(), GetWorld(), Input, Caret, SelectedHistoryId.IsSet());
    // Keeps the last page full when the list gets shorter. With 12 suggestions and a page of 8, an
    // offset of 9 becomes 4; with fewer than 8 it becomes 0.
    SuggestionOffset = FMath::Clamp(SuggestionOffset, 0, FMath::Max(0, Suggestions.GetSuggestionCount() - SuggestionPageSize));
    // A provider still making its answer is asked again shortly.
    if (Suggestions.WasProviderPending()) ScheduleSuggestionRefresh();
}

// Lets a key act on the list for the text as it is now, instead of the list from before the last
// change.
bool URZ_ConsoleSubsystem::RunPendingSuggestionUpdate()
{
    if (!PendingSuggestionUpdate.IsValid()) return false;
    UpdateSuggestions();
    return true;
}

// An index outside the list is ignored, as the list may have changed since the caller drew it.
void URZ_ConsoleSubsystem::Select(int32 Index)
{
    if (Index < 0 || Index >= Suggestions.GetSuggestionCount()) return;
    Suggestions.Selected = Index;
    ApplySelectedSuggestion(false);
}

void URZ_ConsoleSubsystem::ApplySelectedSuggestion(bool bCycle)
{
    // Once a suggestion has been applied, the line is no longer the recalled history entry, so the
    // arrow keys start afresh.
    if (Suggestions.ApplySelected(bCycle, Input, Caret)) SelectedHistoryId.Reset();
}

void URZ_ConsoleSubsystem::Refresh()
{
    Suggestions.Invalidate();
    UpdateSuggestions();
}

// Asks for one more update after 0.05 seconds while the view is open. Requests made in the
// meantime are covered by the one already waiting.
void URZ_ConsoleSubsystem::ScheduleSuggestionRefresh()
{
    if (!bVisible || bShuttingDown || PendingSuggestionRefresh.IsValid()) return;
    TWeakObjectPtr<URZ_ConsoleSubsystem> WeakThis(this);
    PendingSuggestionRefresh = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis](float) {
        URZ_ConsoleSubsystem* Console = WeakThis.Get();
        if (!Console) return false;
        // The handle is cleared first because UpdateSuggestions below may schedule another
        // refresh, which the guard above would refuse while the handle is valid.
        Console->PendingSuggestionRefresh.Reset();
        if (!Console->bVisible || Console->bShuttingDown) return false;
        const TOptional<int32> Selected = Console->Suggestions.Selected;
        // The selection is kept by its value, not its row, since fresh answers can move rows. It
        // has to be read before the list is rebuilt. If the value has gone, the selection stays as
        // the update left it.
        const FString Kept = Selected.IsSet() ? Console->Suggestions.GetSuggestion(Selected.GetValue()).Value : FString();
        Console->Suggestions.ForgetValues();
        Console->UpdateSuggestions();
        for (int32 Row = 0; Selected.IsSet() && Row < Console->Suggestions.GetSuggestionCount(); ++Row)
        {
            if (!Console->Suggestions.GetSuggestion(Row).Value.Equals(Kept, ESearchCase::IgnoreCase)) continue;
            Console->Suggestions.Selected = Row;
            break;
        }
        return false;
    }),
                                                                    0.05f);
}

// Applies the selected suggestion, then either moves the caret, runs the line or shows why it
// cannot run. Only a line that resolves is passed to Execute, so an incomplete one leaves no
// record.
void URZ_ConsoleSubsystem::SubmitInput(bool bKeepOpen)
{
    if (!bVisible || bShuttingDown) return;
    RunPendingSuggestionUpdate();
    ApplySelectedSuggestion(false);
    // A caret before the start of a word moves to that word's end first.
    for (const FRZ_ConsoleToken& Token : RZ_Console::Tokenize(Input))
    {
        // In "slomo 2" with the caret at 5, the word "2" starts at 6, so the caret goes to 7 and
        // nothing runs. The next press finds no later word and submits the line.
        if (Caret < Token.Start)
        {
            Caret = Token.End;
            return;
        }
    }
    APlayerController* Player = GetPlayerController();
    FString Resolved, Error;
    bool bServer = false;
    // A trial run of the resolver, whose result is not passed on: Execute resolves the line again
    // for its record.
    if (RZConsole_Resolve(Player, Input, Resolved, bServer, Error) && Player)
    {
        Execute(Input, ConsoleSource, bKeepOpen);
        return;
    }
    // A failed line often lacks an argument, so a space is added ready for it: "slomo" becomes
    // "slomo ". A line that already ends with a space gets no second one.
    if (Caret == Input.Len() && !Input.EndsWith(TEXT(" ")))
    {
        Input += TEXT(" ");
        Caret = Input.Len();
    }
    Hint = Error;
    bHintError = true;
}

// True means the key was used up here, and false leaves it to the caller.
bool URZ_ConsoleSubsystem::HandleInputKey(const FRZ_ConsoleKeyEvent& Event)
{
    using enum ERZ_ConsoleInputKey;
    // Shift and Tab together do nothing but are still used up.
    if (Event.Key == Tab && Event.bShift) return true;
    // These keys act on the list, so it must first match the typed text. Escape is left out
    // because it throws the list away.
    if (Event.Key == Tab || Event.Key == Enter || Event.Key == Up || Event.Key == Down) RunPendingSuggestionUpdate();
    switch (Event.Key)
    {
    case Tab: HandleTab(); return true;
    case Enter: SubmitInput(Event.bControl); return true;
    case Escape:
        // Without this, the waiting update would bring the rows back on the next tick.
        if (PendingSuggestionUpdate.IsValid())
        {
            FTSTicker::GetCoreTicker().RemoveTicker(PendingSuggestionUpdate);
            PendingSuggestionUpdate.Reset();
        }
        // The first press drops the rows and another closes the view.
        if (Suggestions.GetSuggestionCount() == 0) CloseView();
        else Suggestions.DropRows();
        return true;
    case Up:
    case Down: HandleUpDown(Event.Key == Up); return true;
    default: return false;
    }
}

void URZ_ConsoleSubsystem::HandleTab()
{
    if (Suggestions.GetSuggestionCount() == 0) return;
    ApplySelectedSuggestion(true);
    // The line is split again because applying the suggestion may have changed it.
    const TArray<FRZ_ConsoleToken> Words = RZ_Console::Tokenize(Input);
    const FRZ_ConsoleCommandLookup* Found = Words.IsEmpty() ? nullptr : Suggestions.FindEntry(Words[0].Text);
    // Word 0 is the command, so word n fills argument n and more arguments follow while n is below
    // their number. With two arguments, Tab on word 1 moves on and Tab on word 2 stays.
    const int32 Word = Words.IndexOfByPredicate([&](const FRZ_ConsoleToken& Token) { return Token.Start == Suggestions.TokenStart; });
    // Another argument follows: the caret moves on to it.
    if (!Found || Word == INDEX_NONE || Word >= RZ_Console::AdjustLookupForSwitch(*Found, Words).Arguments.Num()) return;
    if (!Words.IsValidIndex(Word + 1))
    {
        // The next argument has no text yet, so a space opens it. If it has text, the caret goes
        // to the end of that word instead.
        Input.InsertAt(Caret, FString(TEXT(" ")));
        ++Caret;
        return;
    }
    Caret = Words[Word + 1].End;
}

// The arrows move through the suggestions while one is selected and no history entry is recalled;
// otherwise they walk the history. Recalling an entry therefore keeps them on the history until
// the line is changed or restored.
void URZ_ConsoleSubsystem::HandleUpDown(bool bUp)
{
    const int32 Rows = Suggestions.GetSuggestionCount();
    if (Suggestions.Selected.IsSet() && !SelectedHistoryId.IsSet() && Rows > 0)
    {
        // Going up adds Rows - 1 instead of subtracting one, which keeps the value from going
        // negative. With 5 rows, up from row 0 gives 4 and down from row 4 gives 0.
        Suggestions.Selected = (Suggestions.Selected.GetValue() + (bUp ? Rows - 1 : 1)) % Rows;
        return;
    }
    const TArray<FRZ_ConsoleRecord>& History = Records.GetHistory();
    if (History.IsEmpty()) return;
    // A recalled record that is no longer in the history gives INDEX_NONE, which is treated like
    // no recall: up then starts at entry 0.
    const int32 Recalled = SelectedHistoryId.IsSet()
                               ? History.IndexOfByPredicate([&](const FRZ_ConsoleRecord& R) { return R.Id.Equals(SelectedHistoryId.GetValue(), ESearchCase::IgnoreCase); })
                               : INDEX_NONE;
    // The first press takes entry 0, later ones move to higher indices, and the last entry repeats
    // at the end.
    if (bUp) SelectHistory(History[Recalled == INDEX_NONE ? 0 : FMath::Min(Recalled + 1, History.Num() - 1)].Id);
    else if (Recalled != INDEX_NONE && Recalled > 0) SelectHistory(History[Recalled - 1].Id);
    else if (SelectedHistoryId.IsSet())
    {
        // Down from entry 0 brings back the line typed before the history was entered.
        SetLine(InputBeforeRecall);
        SelectedHistoryId.Reset();
    }
    // With the rows gone, the next arrow press goes on through the history instead of moving a
    // selection.
    Suggestions.DropRows();
}

FString URZ_ConsoleSubsystem::TimeAgo(const FString& Timestamp)
{
    return RZ_Console::TimeAgo(Timestamp);
}

void URZ_ConsoleSubsystem::SelectHistory(const FString& Id)
{
    const FRZ_ConsoleRecord* Record = Records.FindRecord(Id);
    if (!Record) return;
    // Saved just on the first recall. Saving on each step would replace the typed line with an
    // earlier history entry.
    if (!SelectedHistoryId.IsSet()) InputBeforeRecall = Input;
    SelectedHistoryId = Record->Id;
    SetLine(Record->Command);
}

// The one place where output and state reach a record, both from the sinks and from Execute's own
// refusals. Output for a record that has been dropped, or that comes in after shutdown has begun,
// is ignored.
void URZ_ConsoleSubsystem::AppendRecordOutput(const FString& Id, const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State, bool bRemote)
{
    const FRZ_ConsoleRecord* Record = Records.FindRecord(Id);
    if (bShuttingDown || !Record) return;
    // What the engine console's own line did not print there already: the server's output and refusals.
    const bool bEcho = Record->Source == URZ_ClassicConsole::Source && !Messages.IsEmpty() &&
                       (bRemote || State == TEXT("Validation failed") || State == TEXT("Unavailable"));
    if (bEcho) EchoToClassicConsole(Messages);
    Records.AppendRecordOutput(Id, Messages, State);
    // The toast stands in for the view while that is closed. A change of state without any
    // messages does not update it.
    if (!bVisible && Toast && !Messages.IsEmpty()) Toast->UpdateOutput(Id, *Records.FindRecord(Id));
    ScheduleSnapshot();
}

// Without a viewport or an engine console there is nowhere to print, and the messages remain on
// the record alone.
void URZ_ConsoleSubsystem::EchoToClassicConsole(const TArray<FRZ_ConsoleOutputMessage>& Messages) const
{
    const ULocalPlayer* Player = GetLocalPlayer();
    const UGameViewportClient* Viewport = Player ? Player->ViewportClient.Get() : nullptr;
    UConsole* ClassicConsole = Viewport ? Viewport->ViewportConsole.Get() : nullptr;
    if (!ClassicConsole) return;
    for (const FRZ_ConsoleOutputMessage& Message : Messages) ClassicConsole->OutputText(Message.Text);
}

void URZ_ConsoleSubsystem::TrimHistory()
{
    Records.TrimHistory();
    ForgetSelectedIfGone();
}

// Called after steps that can remove records, so that SelectedHistoryId does not keep pointing to
// one that has gone.
void URZ_ConsoleSubsystem::ForgetSelectedIfGone()
{
    if (SelectedHistoryId.IsSet() && !Records.FindRecord(SelectedHistoryId.GetValue())) SelectedHistoryId.Reset();
}

bool URZ_ConsoleSubsystem::IsSnapshotPending() const
{
    return SnapshotTicker.IsValid();
}

// The delay runs from the first request and later ones do not extend it, so a command that prints
// without pause is still saved on time.
void URZ_ConsoleSubsystem::ScheduleSnapshot()
{
    if (bShuttingDown || SnapshotTicker.IsValid()) return;
    TWeakObjectPtr<URZ_ConsoleSubsystem> WeakThis(this);
    SnapshotTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis](float) {
                                                              if (URZ_ConsoleSubsystem* Console = WeakThis.Get())
                                                              {
                                                                  // Cleared before the snapshot, which would otherwise
                                                                  // try to remove the ticker that is calling it.
                                                                  Console->SnapshotTicker.Reset();
                                                                  Console->RZConsole_SnapshotHistory();
                                                              }
                                                              return false;
                                                          }),
                                                          static_cast<float>(SnapshotDelaySeconds));
}

void URZ_ConsoleSubsystem::Save()
{
    RZConsole_SnapshotHistory();
}

// Takes the unsaved records on the game thread and writes them on the storage queue. The worker
// gets its own copies of the directory and the records, so it does not touch the subsystem.
void URZ_ConsoleSubsystem::RZConsole_SnapshotHistory()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("RZConsole_SnapshotHistory");
    // A direct call, such as Save or closing the view, makes the waiting snapshot unnecessary.
    if (SnapshotTicker.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(SnapshotTicker);
        SnapshotTicker.Reset();
    }
    // One write runs at a time, and OnWriteFinished schedules the next if records are still
    // unsaved. Shutdown does not wait, because the finished callback does nothing by then.
    if (bHistoryWriteInFlight && !bShuttingDown) return;
    TArray<FRZ_ConsoleRecord> Taken = Records.TakeSnapshot(bShuttingDown);
    if (Taken.IsEmpty()) return;
    bHistoryWriteInFlight = true;
    TWeakObjectPtr<URZ_ConsoleSubsystem> WeakThis(this);
    FRZ_ConsoleStorageQueue::Get().Enqueue([WeakThis, Directory = StorageDirectory, Taken = MoveTemp(Taken)]() mutable {
        TArray<FString> Failed = RZConsole_WriteHistory(Directory, Taken);
        // The result goes back to the game thread, where the weak pointer is resolved. If the
        // subsystem has gone, the result is dropped.
        AsyncTask(ENamedThreads::GameThread, [WeakThis, Failed = MoveTemp(Failed)]() {
            if (URZ_ConsoleSubsystem* Console = WeakThis.Get()) Console->OnWriteFinished(Failed);
        });
    });
}

void URZ_ConsoleSubsystem::OnWriteFinished(const TArray<FString>& FailedIds)
{
    if (bShuttingDown) return;
    bHistoryWriteInFlight = false;
    Records.MarkUnsaved(FailedIds);
    // A failed write is not repeated by itself, which avoids trying an unwritable directory over
    // and over. The failed records are marked unsaved, ready for a later snapshot.
    if (FailedIds.IsEmpty() && Records.HasUnsaved()) ScheduleSnapshot();
}

// Reads the stored history in the background. A call is ignored while a read is running or if the
// last one began less than HistoryReadGuardSeconds ago, so opening the view repeatedly does not
// read the disk each time.
void URZ_ConsoleSubsystem::RefreshHistory()
{
    const double Now = FPlatformTime::Seconds();
    if (bHistoryReadInFlight || bShuttingDown) return;
    if (LastHistoryReadTime.IsSet() && Now - LastHistoryReadTime.GetValue() < HistoryReadGuardSeconds) return;
    bHistoryReadInFlight = true;
    LastHistoryReadTime = Now;
    TWeakObjectPtr<URZ_ConsoleSubsystem> WeakThis(this);
    // The known ids are gathered here, on the game thread, so the worker does not read Records
    // while it may be changing.
    FRZ_ConsoleStorageQueue::Get().Enqueue([WeakThis, Directory = StorageDirectory, Known = Records.GetKnownIds()]() {
        TArray<FRZ_ConsoleRecord> Loaded = RZConsole_ReadHistory(Directory, Known);
        AsyncTask(ENamedThreads::GameThread, [WeakThis, Loaded = MoveTemp(Loaded)]() mutable {
            if (URZ_ConsoleSubsystem* Console = WeakThis.Get()) Console->OnReadFinished(MoveTemp(Loaded));
        });
    });
}

void URZ_ConsoleSubsystem::OnReadFinished(TArray<FRZ_ConsoleRecord> Loaded)
{
    if (bShuttingDown) return;
    bHistoryReadInFlight = false;
    Records.MergeLoaded(MoveTemp(Loaded));
    // Merging can change which records are held, so the recalled entry is looked up again.
    ForgetSelectedIfGone();
}

// Returns at once with the options from the last finished scan, or an empty list before the first.
// A stale list is still returned while its replacement is being read. The cache holds one folder,
// so asking for another starts over.
TArray<FRZ_ConsoleOption> URZ_ConsoleSubsystem::GetCachedAsyncOptions(const FString& RootFolder)
{
    if (bShuttingDown) return {};
    if (!SaveSlotCache || !SaveSlotCache->Key.Equals(RootFolder, ESearchCase::IgnoreCase))
    {
        SaveSlotCache = MakeShared<FRZ_ConsoleSaveSlotCache>();
        SaveSlotCache->Key = RootFolder;
    }
    FRZ_ConsoleSaveSlotCache& Cache = *SaveSlotCache;
    const double Now = FPlatformTime::Seconds();
    // The acquire here pairs with the worker's release store, which makes Result fully visible
    // before it is moved out.
    if (Cache.PendingScan && Cache.PendingScan->bDone.load(std::memory_order_acquire))
    {
        Cache.Options = MoveTemp(Cache.PendingScan->Result);
        Cache.PendingScan.reset();
        Cache.LastScanTime = Now;
    }
    if (!Cache.PendingScan && (!Cache.LastScanTime.IsSet() || Now - Cache.LastScanTime.GetValue() > SaveSlotsFreshSeconds))
    {
        // The time is set at the start of a scan and again when its result is picked up, so the
        // list's age counts from the pickup.
        Cache.LastScanTime = Now;
        Cache.PendingScan = MakeShared<FRZ_ConsoleSaveSlotCache::FScan>();
        // The worker shares just the scan object. If the cache is replaced meanwhile, the worker
        // still has a valid place to write, and its result is simply not picked up.
        FRZ_ConsoleStorageQueue::Get().Enqueue([Scan = Cache.PendingScan, RootFolder]() {
            Scan->Result = RZConsole_ReadSaveSlotNames(RootFolder);
            Scan->bDone.store(true, std::memory_order_release);
        });
    }
    if (Cache.PendingScan)
    {
        // Shown just for the first load, and a hint already there is kept.
        if (!Cache.Options.IsSet() && Hint.IsEmpty()) Hint = TEXT("Loading save slots...");
        // The options show once the scan has finished.
        ScheduleSuggestionRefresh();
    }
    return Cache.Options.IsSet() ? Cache.Options.GetValue() : TArray<FRZ_ConsoleOption>();
}

void URZ_ConsoleSubsystem::OpenView()
{
    if (bShuttingDown || bVisible) return;
    ApplyPanelPreferences();
    // Set before UpdateSuggestions, because ScheduleSuggestionRefresh refuses to work for a closed
    // view.
    bVisible = true;
    // Remembered so that OnWorldTearDown can tell whether the world going away is the one the view
    // was opened in.
    ViewWorld = GetWorld();
    RefreshHistory();
    const ULocalPlayer* Player = GetLocalPlayer();
    FSlateUser* User = FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetUser(Player ? FMath::Max(Player->GetControllerId(), 0) : 0) : nullptr;
    // Read before the layout opens, since activating the layer can move the focus. It is held
    // weakly, so the widget may be gone when the view closes.
    FocusBeforeOpening = User ? User->GetFocusedWidget() : TSharedPtr<SWidget>();
    OpenScriptLayout();
    UpdateSuggestions();
    StartStateSummaryDriver();
}

// Builds the widgets from two script classes found by path. FindObject finds just classes already
// loaded. If one is missing or has the wrong base, View and InputLayer stay null while the console
// still counts as open.
void URZ_ConsoleSubsystem::OpenScriptLayout()
{
    ULocalPlayer* Player = GetLocalPlayer();
    APlayerController* Controller = Player ? Player->GetPlayerController(Player->GetWorld()) : nullptr;
    UClass* ViewClass = FindObject<UClass>(nullptr, *ViewClassPath);
    UClass* LayerClass = FindObject<UClass>(nullptr, *InputLayerClassPath);
    if (!Controller || !ViewClass || !LayerClass || !ViewClass->IsChildOf(URZ_ConsoleView::StaticClass()) ||
        !LayerClass->IsChildOf(URZ_ConsoleInputLayer::StaticClass()))
    {
        return;
    }
    URZ_ConsoleInputLayer* Layer = NewObject<URZ_ConsoleInputLayer>(this, LayerClass);
    URZ_ConsoleView* NewView = NewObject<URZ_ConsoleView>(Layer, ViewClass);
    if (!Layer || !NewView) return;
    Layer->SetOwningLocalPlayer(Player);
    NewView->SetOwningLocalPlayer(Player);
    Layer->Initialize();
    Layer->SetRootWidget(NewView);
    Layer->FocusTarget = NewView;
    // The view gets its console, and the layer its focus target, before the layer joins the
    // viewport, so both are in place when the widgets are built and activated.
    NewView->Console = this;
    View = NewView;
    InputLayer = Layer;
    Layer->AddToViewport(10000);
    Layer->ActivateWidget();
}

// Does nothing harmful if no layout was made, as each pointer is tested before use.
void URZ_ConsoleSubsystem::CloseScriptLayout()
{
    InputWidget = nullptr;
    URZ_ConsoleInputLayer* Layer = InputLayer;
    URZ_ConsoleView* OldView = View;
    // The members are cleared before the widgets are taken down, so code that runs during the
    // removal does not find the old layout through this subsystem.
    InputLayer = nullptr;
    View = nullptr;
    if (Layer)
    {
        Layer->DeactivateWidget();
        Layer->RemoveFromParent();
    }
    if (OldView)
    {
        OldView->ReleaseSlateResources(true);
        OldView->Console = nullptr;
        OldView->RemoveFromParent();
    }
}

// The panel height, the summary ticker and the summary are dealt with even if the view is already
// closed; the rest runs just for an open one.
void URZ_ConsoleSubsystem::CloseViewRestoringFocus(bool bRestoreFocus)
{
    FlushPanelHeight();
    StopStateSummaryDriver();
    ResetStateSummary();
    if (!bVisible) return;
    // Set before the layout is taken down, so a second close started by that removal returns at
    // the test above.
    bVisible = false;
    CloseScriptLayout();
    // The keyboard goes back where it was before the view opened, else to the game's viewport.
    const ULocalPlayer* Player = GetLocalPlayer();
    const UGameViewportClient* Viewport = Player ? Player->ViewportClient.Get() : nullptr;
    if (bRestoreFocus && !bShuttingDown && Viewport && FSlateApplication::IsInitialized())
    {
        TSharedPtr<SWidget> Back = FocusBeforeOpening.lock();
        if (!Back) Back = Viewport->GetGameViewportWidget();
        if (Back) FSlateApplication::Get().SetUserFocus(FMath::Max(Player->GetControllerId(), 0), Back, EFocusCause::SetDirectly);
    }
    FocusBeforeOpening.reset();
    // Closing the view writes the history now instead of waiting for the delay.
    RZConsole_SnapshotHistory();
}

// Returning true keeps this ticker going on each tick until StopStateSummaryDriver removes it,
// unlike the one-shot tickers above. A second start is ignored while the handle is valid.
void URZ_ConsoleSubsystem::StartStateSummaryDriver()
{
    if (StateSummaryTicker.IsValid()) return;
    TWeakObjectPtr<URZ_ConsoleSubsystem> WeakThis(this);
    StateSummaryTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis](float) {
        URZ_ConsoleSubsystem* Console = WeakThis.Get();
        if (!Console) return false;
        Console->UpdateStateSummary();
        return true;
    }));
}

void URZ_ConsoleSubsystem::StopStateSummaryDriver()
{
    if (!StateSummaryTicker.IsValid()) return;
    FTSTicker::GetCoreTicker().RemoveTicker(StateSummaryTicker);
    StateSummaryTicker.Reset();
}

// The delegate reports each world that is torn down, so the view closes just for the world it was
// opened in and the toast just for this subsystem's own.
void URZ_ConsoleSubsystem::OnWorldTearDown(UWorld* World)
{
    if (!World) return;
    if (ViewWorld.Get() == World) CloseView();
    if (Toast && GetWorld() == World) DismissToast();
}

void URZ_ConsoleSubsystem::OnScriptReload(FScriptHost& Host)
{
    // Declarations and script classes changed: the catalogue is built again.
    Suggestions.Invalidate();
    ScheduleSuggestionRefresh();
}

void URZ_ConsoleSubsystem::DismissToast()
{
    if (Toast) Toast->Dismiss();
}

void URZ_ConsoleSubsystem::ToggleView()
{
    bVisible ? CloseView() : OpenView();
}

// Ends the session once; later calls return at the flag. Focus is not given back, unlike in
// CloseViewRestoringFocus.
void URZ_ConsoleSubsystem::EndPlayerSession()
{
    if (bShuttingDown) return;
    // Set first, so nothing below can schedule new work, and so the last snapshot goes ahead even
    // if a write is in flight.
    bShuttingDown = true;
    Toast.reset();
    FWorldDelegates::OnWorldBeginTearDown.Remove(WorldTearDownHandle);
    FScriptHost::OnReloadAccepted().Remove(ScriptReloadHandle);
    // SnapshotTicker is not in this list because the snapshot at the end removes it.
    for (FTSTicker::FDelegateHandle* Handle : {&PendingSuggestionUpdate, &PendingSuggestionRefresh, &StateSummaryTicker})
    {
        if (Handle->IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(*Handle);
        Handle->Reset();
    }
    bVisible = false;
    CloseScriptLayout();
    // Comes before the last snapshot, so the records are written as EndSession leaves them.
    Records.EndSession();
    RZConsole_SnapshotHistory();
}

// Toggles the console of the first local player that uses this world's viewport and has the
// subsystem, then stops, so split screen does not toggle several at once. False means nothing was
// toggled, as with a world that is not a game world or a disabled console.
bool URZ_ConsoleSubsystem::ToggleForWorld(UWorld* World)
{
    if (!FSlateApplication::IsInitialized()) return false;
    const UGameInstance* GameInstance = World && World->IsGameWorld() ? World->GetGameInstance() : nullptr;
    const UGameViewportClient* Viewport = GameInstance ? GameInstance->GetGameViewportClient() : nullptr;
    if (!Viewport) return false;
    for (const ULocalPlayer* LocalPlayer : GameInstance->GetLocalPlayers())
    {
        if (!LocalPlayer || LocalPlayer->ViewportClient.Get() != Viewport) continue;
        if (URZ_ConsoleSubsystem* Console = LocalPlayer->GetSubsystem<URZ_ConsoleSubsystem>())
        {
            Console->ToggleView();
            return true;
        }
    }
    return false;
}
