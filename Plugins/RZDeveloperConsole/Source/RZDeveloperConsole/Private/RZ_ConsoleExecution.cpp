/*
 * Runs console lines for a player and hands what they log to a sink. Execute and RunCaptured
 * resolve a line, RunResolved makes a run state current on the thread, and DispatchResolved
 * chooses between an exec function, a managed handler and an engine command. While a run is
 * current, the log capture appends each message to its buffer, and Flush sends the buffer out in
 * batches followed by a state word. Nothing is sent before the dispatch has ended. Deferred work
 * keeps PendingCount raised and flushes again when it finishes, so one run can report several
 * times.
 */
#include "RZ_ConsoleExecution.h"

#include "RZDeveloperConsoleLog.h"

#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "Misc/Guid.h"
#include "Misc/OutputDevice.h"
#include "HAL/IConsoleManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleTransport.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <cstddef>
#include <vector>

IMPLEMENT_CLASS(URZ_ConsoleExecution)
    .Function("Write", &ThisClass::Write, FUNC_BlueprintCallable, {"Text"})
    .Function("Fail", &ThisClass::Fail, FUNC_BlueprintCallable, {"Message"})
    .Function("Defer", &ThisClass::Defer, FUNC_BlueprintCallable)
    .Function("Complete", &ThisClass::Complete, FUNC_BlueprintCallable)
    .Function("IsActive", &ThisClass::IsActive, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
// One slot per thread: a message logged on another thread joins a run only if a scope made that
// run current there.
thread_local TSharedPtr<FRZ_ConsoleExecutionState> GCurrentConsoleExecution;

// Marks the run current on this thread failed (when there is one); what it logged is its output.
void FailCurrent()
{
    if (GCurrentConsoleExecution) GCurrentConsoleExecution->bFailed = true;
}

// Logs a line of an execution with the execution's run current, so that it joins the run's output.
void LogAsOutput(const TSharedPtr<FRZ_ConsoleExecutionState>& State, ELogVerbosity::Type Verbosity, const FString& Text)
{
    FRZ_ConsoleExecutionScope Scope(State);
    if (Verbosity == ELogVerbosity::Error) UE_LOG(LogTemp, Error, TEXT("%s"), *Text);
    else UE_LOG(LogTemp, Display, TEXT("%s"), *Text);
}

bool SameCategory(const FString& A, const FString& B)
{
    return A.Equals(B, ESearchCase::IgnoreCase);
}

// One handler parameter buffer, constructed and destroyed with the scope.
class FHandlerParms
{
public:
    // Elements of max_align_t give the buffer an alignment fit for ordinary parameter types, and
    // the extra one covers the remainder of the division. With 16-byte elements, 40 bytes of
    // parameters give 40 / 16 + 1 = 3 elements, or 48 bytes; a function without parameters still
    // gets one.
    explicit FHandlerParms(const UFunction& InFunction) : Function(InFunction), Storage(InFunction.ParmsSize / sizeof(std::max_align_t) + 1)
    {
        Function.InitializeParms(Get());
    }
    ~FHandlerParms() { Function.DestroyParms(Get()); }
    FHandlerParms(const FHandlerParms&) = delete;
    FHandlerParms& operator=(const FHandlerParms&) = delete;
    void* Get() { return Storage.data(); }

private:
    // Held by reference and used again in the destructor, so the function has to outlive the
    // buffer.
    const UFunction& Function;
    std::vector<std::max_align_t> Storage;
};

// Fills the handler's parameters: the execution, then each declared argument from its word. False
// (with the execution failed) when a word does not convert.
bool FillHandlerParms(URZ_ConsoleExecution& Execution, const URZ_ConsoleCommandBuilder& Command, const UFunction& Function,
                      const TArray<FString>& Words, void* Parms)
{
    for (TFieldIterator<FProperty> It(&Function); It; ++It)
    {
        FProperty* Parameter = *It;
        if (!Parameter->HasAnyPropertyFlags(CPF_Parm) || Parameter->HasAnyPropertyFlags(CPF_ReturnParm)) continue;
        void* Value = Parameter->ContainerPtrToValuePtr<void>(Parms);
        if (const FObjectPropertyBase* Object = CastField<FObjectPropertyBase>(Parameter))
        {
            // The test accepts a parameter typed as the execution class or as one of its parents,
            // so a plain UObject parameter receives the execution too.
            if (Object->PropertyClass && URZ_ConsoleExecution::StaticClass()->IsChildOf(Object->PropertyClass))
            {
                Object->SetObjectPropertyValue(Value, &Execution);
                continue;
            }
        }
        // Word 0 is the command's name, so argument 0 is word 1. With arguments A and B and the
        // words "Cmd 5", A gets 5 and B keeps the value InitializeParms gave it, as does a
        // parameter that is no declared argument.
        const int32 Position = Command.ArgumentNames.IndexOfByKey(Parameter->GetFName());
        if (Position == INDEX_NONE || !Words.IsValidIndex(Position + 1)) continue;
        const FString& Word = Words[Position + 1];
        // Strings and names take the word as it stands; other types go through the property's text
        // import, the only conversion here that can fail.
        if (CastField<FStrProperty>(Parameter)) *static_cast<FString*>(Value) = Word;
        else if (CastField<FNameProperty>(Parameter)) *static_cast<FName*>(Value) = FName(*Word);
        else if (!Parameter->ImportText_Direct(*Word, Value, nullptr, PPF_None))
        {
            Execution.Fail(TEXT("Cannot convert argument ") + Parameter->GetName());
            return false;
        }
    }
    return true;
}

// Runs a managed cheat's handler in a new execution.
void RunHandler(APlayerController* Player, const URZ_ConsoleCommandBuilder& Command, UFunction& Function, const TArray<FString>& Words)
{
    URZ_ConsoleExecution* Execution = NewObject<URZ_ConsoleExecution>(GetTransientPackage());
    Execution->Player = Player;
    // The execution is the handler's outer and also reports it to the garbage collector, so the
    // handler lives as long as the execution is reachable or until Complete lets go of it.
    Execution->Handler = NewObject<UObject>(Execution, Command.HandlerClass);
    // A handler started inside a run shares that run's state, so its output and failure count
    // there. Without one it gets a state with no sink, for which AppendOutput keeps nothing.
    Execution->State = RZ_Console::GetCurrentExecution();
    if (!Execution->State) Execution->State = MakeShared<FRZ_ConsoleExecutionState>();
    {
        // The inner block destroys the parameter buffer before the execution is completed.
        FHandlerParms Parms(Function);
        if (FillHandlerParms(*Execution, Command, Function, Words, Parms.Get())) Execution->Handler->ProcessEvent(&Function, Parms.Get());
    }
    // A handler that called Defer stays open until something calls Complete on it. If it already
    // did both, bDeferred is still set and nothing happens here.
    if (!Execution->bDeferred) Execution->Complete();
}

// Runs a declared engine console command directly, so quoted arguments stay single arguments.
bool RunEngineCommand(APlayerController* Player, const URZ_ConsoleCommandBuilder& Command, const TArray<FString>& Words)
{
    IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(*Command.TargetName, false);
    IConsoleCommand* EngineCommand = Object && !Object->TestFlags(ECVF_Unregistered) ? Object->AsCommand() : nullptr;
    // False sends the line back to the caller, which then gives it to the player's engine console.
    // That also covers names the registry itself registered.
    if (!EngineCommand || URZ_ConsoleRegistry::Get()->IsRegisteredByRegistry(Command.TargetName)) return false;
    TArray<FString> Args(Words);
    // Drops the command's name; the engine passes a command only its arguments.
    Args.RemoveAt(0);
    return EngineCommand->Execute(Args, Player->GetWorld(), *GLog);
}
}

void FRZ_ConsoleExecutionState::AppendOutput(const FString& Text, ERZ_ConsoleOutputLevel Level, const FString& Category)
{
    if (bTruncated || !Sink) return;
    // Each piece counts with its line break; the marker's room is kept back.
    const FString Marker = FString(TruncationMarker) + TEXT("\n");
    // The marker's length is subtracted up front, so it still fits within the limit whenever the
    // output is cut. With a limit of 100, a marker of 12 and 60 characters captured, the room is
    // 28: a text of 27 fits with its line break, while one of 40 is cut to 27 and the marker
    // follows.
    const int32 Room = MaxOutputCharacters - CapturedCharacters - Marker.Len();
    if (CapturedWrites < MaxOutputPieces && Room > 0)
    {
        const bool bFits = Text.Len() + 1 <= Room;
        const FString Piece = (bFits ? Text : Text.Left(Room - 1)) + TEXT("\n");
        // Neighbouring pieces of one level and category share a message, which keeps batches
        // short. CapturedWrites still counts each piece, so merging does not raise the piece
        // limit.
        if (!Buffered.IsEmpty() && Buffered.Last().Level == Level && SameCategory(Buffered.Last().Category, Category)) Buffered.Last().Text += Piece;
        else Buffered.Add({Piece, Level, Category});
        CapturedCharacters += Piece.Len();
        ++CapturedWrites;
        if (bFits) return;
    }
    // Reached when a text was cut, when no room was left or when the piece limit was hit. From
    // here on the run takes no more output, so the marker appears once.
    bTruncated = true;
    Buffered.Add({Marker, ERZ_ConsoleOutputLevel::Warning, FString()});
    CapturedCharacters += Marker.Len();
}

void FRZ_ConsoleExecutionState::Flush()
{
    // Until RunResolved marks the run dispatched, flushing does nothing and output gathers in the
    // buffer. Write and Fail can therefore flush without knowing whether the handler is still in
    // its first call.
    if (!bDispatched || !Sink) return;
    // The buffer is emptied before the sink is called, so a Flush reached from inside the sink
    // does not send the same messages twice.
    TArray<FRZ_ConsoleOutputMessage> Messages = MoveTemp(Buffered);
    Buffered.Reset();
    // What the receivers log while they take the output is not part of this run.
    TSharedPtr<FRZ_ConsoleExecutionState> Previous = MoveTemp(GCurrentConsoleExecution);
    GCurrentConsoleExecution.reset();
    TArray<FRZ_ConsoleOutputMessage> Batch;
    int32 BatchCharacters = 0;
    // Output batches go out with an empty state word; the word itself comes in a separate call
    // without messages.
    auto Deliver = [&] {
        if (Batch.IsEmpty()) return;
        Sink(Batch, FString());
        Batch.Reset();
        BatchCharacters = 0;
    };
    for (FRZ_ConsoleOutputMessage& Message : Messages)
    {
        // A message longer than a batch's room is split: its start closes the batch, the rest goes on.
        while (BatchCharacters + Message.Text.Len() > MaxBatchCharacters)
        {
            // With a batch limit of 1000 and 900 characters waiting, a message of 1250 sends its
            // first 100, then a full batch of 1000, and its last 150 open the next batch.
            const int32 Room = MaxBatchCharacters - BatchCharacters;
            Batch.Add({Message.Text.Left(Room), Message.Level, Message.Category});
            Message.Text.RightChopInline(Room);
            Deliver();
        }
        BatchCharacters += Message.Text.Len();
        Batch.Add(MoveTemp(Message));
        if (Batch.Num() >= MaxBatchLines) Deliver();
    }
    Deliver();
    // Sent even when there was no output, so each effective flush tells the receiver how the run
    // stands.
    Sink({}, GetStateWord());
    GCurrentConsoleExecution = MoveTemp(Previous);
}

FString FRZ_ConsoleExecutionState::GetStateWord() const
{
    // Failure outranks pending work: a failed run reads "Failed" even while deferrals are open.
    if (bFailed) return TEXT("Failed");
    return PendingCount > 0 ? TEXT("Pending output") : TEXT("Dispatched");
}

void URZ_ConsoleExecution::Write(const FString& Text)
{
    if (bFinished || !State) return;
    LogAsOutput(State, ELogVerbosity::Display, Text);
    State->Flush();
}

void URZ_ConsoleExecution::Fail(const FString& Message)
{
    if (bFinished || !State) return;
    // Set before the flush, so that the state word sent along with the message already says
    // "Failed".
    State->bFailed = true;
    LogAsOutput(State, ELogVerbosity::Error, Message);
    State->Flush();
}

bool URZ_ConsoleExecution::IsActive() const
{
    // Turns false as well when the player's controller is gone, which lets deferred work notice
    // that it has nobody left to serve.
    return !bFinished && IsValid(Player.Get());
}

void URZ_ConsoleExecution::Defer()
{
    if (bDeferred || bFinished || !State) return;
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    // Balanced by the decrement in Complete. The guard above makes repeated calls count once; a
    // second increment would leave the run pending for good.
    ++State->PendingCount;
    bDeferred = true;
    Registry->ActiveExecutions.Add(this);
}

void URZ_ConsoleExecution::Complete()
{
    if (bFinished) return;
    // Set first, so that a second call, even one made while the flush below is running, returns at
    // once and does not lower the count again.
    bFinished = true;
    if (bDeferred && State)
    {
        // Lowered before the flush: if this was the last open deferral and nothing failed, the
        // state word changes from "Pending output" to "Dispatched".
        --State->PendingCount;
        State->Flush();
    }
    // Only a deferred run is held by the registry (and only then is there one to ask).
    if (bDeferred) URZ_ConsoleRegistry::Get()->ActiveExecutions.Remove(this);
    Handler = nullptr;
}

APlayerController* URZ_ConsoleExecution::GetPlayerController() const
{
    return Player.Get();
}

UWorld* URZ_ConsoleExecution::GetWorld() const
{
    const APlayerController* Controller = Player.Get();
    return Controller ? Controller->GetWorld() : nullptr;
}

void URZ_ConsoleExecution::AddReferencedObjects(UObject* This, FReferenceCollector& Collector)
{
    URZ_ConsoleExecution* Execution = static_cast<URZ_ConsoleExecution*>(This);
    Collector.AddReferencedObject(Execution->Handler);
    Super::AddReferencedObjects(This, Collector);
}

FRZ_ConsoleDeferredHold& FRZ_ConsoleDeferredHold::operator=(FRZ_ConsoleDeferredHold&& Other) noexcept
{
    if (this != &Other)
    {
        // Assigning to a hold finishes the deferral it had before, which may flush that run. The
        // self-assignment check keeps a hold from releasing its own deferral here.
        Release();
        State = MoveTemp(Other.State);
        Other.State.reset();
    }
    return *this;
}

void FRZ_ConsoleDeferredHold::Release()
{
    if (!State) return;
    // Moving the state out first makes a repeated Release do nothing, so one hold lowers the count
    // once. The local pointer keeps the state alive through the flush.
    TSharedPtr<FRZ_ConsoleExecutionState> Held = MoveTemp(State);
    State.reset();
    --Held->PendingCount;
    Held->Flush();
}

// Makes the held run current again for later work, such as a callback, without touching
// PendingCount. What is logged meanwhile stays buffered until the next flush, at the latest when
// the hold is released.
FRZ_ConsoleExecutionScope::FRZ_ConsoleExecutionScope(const FRZ_ConsoleDeferredHold& Hold) : FRZ_ConsoleExecutionScope(Hold.GetState()) {}

FRZ_ConsoleExecutionScope::FRZ_ConsoleExecutionScope(TSharedPtr<FRZ_ConsoleExecutionState> State) : Previous(GCurrentConsoleExecution)
{
    // Scopes nest by each remembering the run before it, so they have to end in reverse order and
    // on the thread that opened them. An empty state is allowed and suspends capturing.
    GCurrentConsoleExecution = MoveTemp(State);
}

FRZ_ConsoleExecutionScope::~FRZ_ConsoleExecutionScope()
{
    GCurrentConsoleExecution = MoveTemp(Previous);
}

void FRZ_ConsoleLogCapture::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category)
{
    // SetColor entries change the colour of the log and carry no message. The truncation check
    // spares formatting a line that AppendOutput would drop anyway.
    if (Verbosity == ELogVerbosity::SetColor || !GCurrentConsoleExecution || GCurrentConsoleExecution->bTruncated) return;
    const FString Name = Category.ToString();
    // A message's own line terminator is not part of its text.
    int32 Length = FCString::Strlen(Text);
    while (Length > 0 && (Text[Length - 1] == '\n' || Text[Length - 1] == '\r')) --Length;
    // The precision stops the copy at the output limit, since more could not be kept. "Hello\r\n"
    // from LogTemp becomes "[LogTemp] Hello".
    const FString Line = FString::Printf(TEXT("[%s] %.*s"), *Name, FMath::Min(Length, FRZ_ConsoleExecutionState::MaxOutputCharacters), Text);
    GCurrentConsoleExecution->AppendOutput(Line, RZ_Console::OutputLevelOf(Verbosity), Name);
}

namespace RZ_Console
{
ERZ_ConsoleOutputLevel OutputLevelOf(ELogVerbosity::Type Verbosity)
{
    // The mask strips flag bits that can be combined with a verbosity, which would otherwise keep
    // the cases from matching.
    switch (Verbosity & ELogVerbosity::VerbosityMask)
    {
    case ELogVerbosity::Fatal: return ERZ_ConsoleOutputLevel::Fatal;
    case ELogVerbosity::Error: return ERZ_ConsoleOutputLevel::Error;
    case ELogVerbosity::Warning: return ERZ_ConsoleOutputLevel::Warning;
    case ELogVerbosity::Display: return ERZ_ConsoleOutputLevel::Display;
    case ELogVerbosity::Verbose: return ERZ_ConsoleOutputLevel::Verbose;
    case ELogVerbosity::VeryVerbose: return ERZ_ConsoleOutputLevel::VeryVerbose;
    default: return ERZ_ConsoleOutputLevel::Log;
    }
}

TSharedPtr<FRZ_ConsoleExecutionState> GetCurrentExecution()
{
    return GCurrentConsoleExecution;
}

FRZ_ConsoleDeferredHold DeferCurrentExecution()
{
    if (!GCurrentConsoleExecution) return FRZ_ConsoleDeferredHold();
    // The returned hold takes over this increment. Without a current run the hold is empty and
    // releasing it does nothing.
    ++GCurrentConsoleExecution->PendingCount;
    return FRZ_ConsoleDeferredHold(GCurrentConsoleExecution);
}

void CompleteDeferral(FRZ_ConsoleDeferredHold& Hold)
{
    Hold.Release();
}

// True means the line was dealt with here, even if it failed; false leaves it to the caller, which
// tries the player's engine console.
bool DispatchResolved(APlayerController* Player, const FString& Line)
{
    const TArray<FRZ_ConsoleToken> Tokens = Tokenize(Line);
    if (Tokens.IsEmpty() || !Player) return false;
    const URZ_ConsoleCommandBuilder* Command = URZ_ConsoleRegistry::Get()->FindByPublicName(Tokens[0].Text);
    if (!Command) return false;
    TArray<FString> Words;
    for (const FRZ_ConsoleToken& Token : Tokens) Words.Add(Token.Text);
    if (!Command->ExecClass && !Command->HandlerClass)
    {
        const bool bHelpQuery = Words.Num() == 2 && Words[1] == TEXT("?");
        // These forms go to the engine console instead of being run directly: a command declared
        // only for completion, one without declared arguments, and a help query such as "Name ?".
        if (Command->bCompletionOnly || Command->Arguments.IsEmpty() || bHelpQuery) return false;
        return RunEngineCommand(Player, *Command, Words);
    }
    if (Command->ExecClass)
    {
        const UFunction* Function = Command->ExecClass->FindFunctionByName(Command->ExecFunction);
        UObject* Receiver = FindReceiver(Player, Function, Command->ExecClass);
        if (!Receiver)
        {
            // Nothing ran: the run fails rather than reporting a dispatch.
            UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Console alias has no receiver: %s"), *Words[0]);
            FailCurrent();
            return true;
        }
        // Only the name is replaced; the rest of the line is kept as typed, quotes included. If
        // Alias stands for Func, the line Alias "a b" becomes Func "a b". The last argument of the
        // call lets it reach functions that are not marked exec.
        const FString Call = Command->ExecFunction.ToString() + Line.Mid(Tokens[0].End);
        Receiver->CallFunctionByNameWithArguments(*Call, *GLog, Player, true);
        return true;
    }
    UFunction* Function = Command->HandlerClass->FindFunctionByName(Command->HandlerFunction);
    if (!Function) return false;
    RunHandler(Player, *Command, *Function, Words);
    return true;
}

// Runs a resolved line here for the player with its output going to the sink: a declared command
// by the console, anything else by the player's engine console.
void RunResolved(APlayerController* Player, const FString& Resolved, FRZ_ConsoleSink Sink)
{
    if (!Player) return;
    // Shared, because deferred executions and holds can keep the state, and with it the sink,
    // after this function has returned.
    TSharedPtr<FRZ_ConsoleExecutionState> State = MakeShared<FRZ_ConsoleExecutionState>();
    State->Sink = MoveTemp(Sink);
    {
        FRZ_ConsoleExecutionScope Scope(State);
        if (!DispatchResolved(Player, Resolved))
        {
            // The second argument writes the command's output to the log, and with the scope still
            // open that output joins the run.
            const FString Result = Player->ConsoleCommand(Resolved, true);
            // An unknown name is a failure, not a run.
            if (Result.StartsWith(TEXT("Command not recognized"))) FailCurrent();
        }
    }
    // Set after the scope has closed, so the first delivery carries everything logged during the
    // dispatch together with the state it ended in.
    State->bDispatched = true;
    State->Flush();
}

APlayerController* FindLocalPlayer(UWorld* World)
{
    for (APlayerController* Candidate : World ? World->GetPlayerControllers() : TArray<APlayerController*>())
    {
        if (Candidate && IsValid(Candidate) && Candidate->IsLocalController()) return Candidate;
    }
    return nullptr;
}

bool ResolveForWorld(UWorld* World, const FString& Line, FString& OutResolved, FString& OutError)
{
    bool bServer = false;
    return RZConsole_Resolve(FindLocalPlayer(World), Line, OutResolved, bServer, OutError);
}

// Resolves the line for the player (OutServer: whether it is meant for the server); a refused line is
// logged and told to the sink ("Validation failed"), and false comes back.
static bool ResolveOrRefuse(APlayerController* Player, const FString& Line, FString& OutResolved, bool& OutServer, const FRZ_ConsoleSink& Sink)
{
    FString Error;
    if (RZConsole_Resolve(Player, Line, OutResolved, OutServer, Error)) return true;
    UE_LOG(LogRZDeveloperConsole, Error, TEXT("%s"), *Error);
    // No run state exists yet, so the sink is called directly with the message and the final word.
    if (Sink) Sink({{Error, ERZ_ConsoleOutputLevel::Error, FString()}}, TEXT("Validation failed"));
    return false;
}

void RunCaptured(APlayerController* Player, const FString& Line, FRZ_ConsoleSink Sink)
{
    if (!Player) return;
    FString Resolved;
    bool bServer = false;
    if (!ResolveOrRefuse(Player, Line, Resolved, bServer, Sink)) return;
    // The server flag is ignored on purpose of this path: the line runs on this machine whatever
    // it was meant for.
    RunResolved(Player, Resolved, MoveTemp(Sink));
}

void Execute(APlayerController* Player, const FString& Line, FRZ_ConsoleSink Sink)
{
    if (!Player) return;
    FString Resolved;
    bool bServer = false;
    if (!ResolveOrRefuse(Player, Line, Resolved, bServer, Sink)) return;
    URZ_ConsoleTransport* Transport = URZ_ConsoleTransport::ForPlayer(Player);
    // Needed even for a line that would run locally; without a transport nothing is run.
    if (!Transport)
    {
        if (Sink) Sink({{TEXT("This player has no console execution transport."), ERZ_ConsoleOutputLevel::Error, FString()}}, TEXT("Unavailable"));
        return;
    }
    // A server command of a player this machine has no authority over goes to the server.
    if (bServer && !Player->HasAuthority())
    {
        Transport->SendToServer(Resolved, MoveTemp(Sink));
        return;
    }
    // Also reached by server commands when this machine has authority over the player, as on a
    // listen server or in standalone play.
    RunResolved(Player, Resolved, MoveTemp(Sink));
}
}
