#include "RZ_ConsoleExecution.h"

#include "RZDeveloperConsoleLog.h"

#include "Engine/World.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "Misc/Guid.h"
#include "Misc/OutputDevice.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleTransport.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleExecution);

namespace
{
thread_local TSharedPtr<FRZ_ConsoleExecutionState> GCurrentConsoleExecution;

// Words accepted for a boolean argument.
bool ParseConsoleBool(const FString& Text, bool& bOut)
{
    if (Text.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Text == TEXT("1")) return bOut = true, true;
    if (Text.Equals(TEXT("false"), ESearchCase::IgnoreCase) || Text == TEXT("0")) return bOut = false, true;
    return false;
}

// Resolves a line; a refused one is logged and handed to the sink, and false is returned.
bool ResolveOrRefuse(APlayerController* Player, const FString& Line, const FRZ_ConsoleSink& Sink, URZ_ConsoleCommandBuilder*& OutCommand)
{
    const FString Refusal = RZ_Console::Resolve(Player, Line, OutCommand);
    if (Refusal.IsEmpty()) return true;
    UE_LOG(LogRZDeveloperConsole, Error, TEXT("%s"), *Refusal);
    if (Sink) Sink({Refusal}, TEXT("Validation failed"));
    return false;
}

// Runs an accepted line here for the player with its output going to the sink.
void RunAccepted(APlayerController* Player, const FString& Line, FRZ_ConsoleSink Sink)
{
    TSharedPtr<FRZ_ConsoleExecutionState> State = MakeShared<FRZ_ConsoleExecutionState>();
    State->Sink = MoveTemp(Sink);
    {
        FRZ_ConsoleExecutionScope Scope(State);
        RZ_Console::DispatchResolved(Player, Line);
    }
    State->bDispatched = true;
    State->Flush();
}
}

void FRZ_ConsoleExecutionState::Flush()
{
    if (!bDispatched || !Sink) return;
    TArray<FString> Lines = MoveTemp(Buffered);
    Buffered.Reset();
    // What the receivers log while they take the output is not part of this run.
    TSharedPtr<FRZ_ConsoleExecutionState> Previous = MoveTemp(GCurrentConsoleExecution);
    GCurrentConsoleExecution.reset();
    Sink(Lines, GetStateWord());
    GCurrentConsoleExecution = MoveTemp(Previous);
}

FString FRZ_ConsoleExecutionState::GetStateWord() const
{
    if (bFailed) return TEXT("Failed");
    return PendingCount > 0 ? TEXT("Pending output") : TEXT("Dispatched");
}

void URZ_ConsoleExecution::Write(const FString& Text)
{
    if (bFinished || !State) return;
    UE_LOG(LogRZDeveloperConsole, Display, TEXT("%s"), *Text);
    State->Append(Text);
    State->Flush();
}

void URZ_ConsoleExecution::Fail(const FString& Message)
{
    if (bFinished || !State) return;
    UE_LOG(LogRZDeveloperConsole, Error, TEXT("%s"), *Message);
    State->bFailed = true;
    State->Append(Message);
    Complete();
}

void URZ_ConsoleExecution::Defer()
{
    if (bDeferred || bFinished || !State) return;
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    ++State->PendingCount;
    bDeferred = true;
    Registry->ActiveExecutions.Add(this);
}

void URZ_ConsoleExecution::Complete()
{
    if (bFinished) return;
    bFinished = true;
    if (bDeferred && State)
    {
        --State->PendingCount;
        State->Flush();
    }
    else if (State && State->bFailed)
    {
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
        Release();
        State = MoveTemp(Other.State);
        Other.State.reset();
    }
    return *this;
}

void FRZ_ConsoleDeferredHold::Release()
{
    if (!State) return;
    TSharedPtr<FRZ_ConsoleExecutionState> Held = MoveTemp(State);
    State.reset();
    --Held->PendingCount;
    Held->Flush();
}

FRZ_ConsoleExecutionScope::FRZ_ConsoleExecutionScope(const FRZ_ConsoleDeferredHold& Hold) : FRZ_ConsoleExecutionScope(Hold.GetState()) {}

FRZ_ConsoleExecutionScope::FRZ_ConsoleExecutionScope(TSharedPtr<FRZ_ConsoleExecutionState> State) : Previous(GCurrentConsoleExecution)
{
    GCurrentConsoleExecution = MoveTemp(State);
}

FRZ_ConsoleExecutionScope::~FRZ_ConsoleExecutionScope()
{
    GCurrentConsoleExecution = MoveTemp(Previous);
}

namespace RZ_Console
{
TSharedPtr<FRZ_ConsoleExecutionState> GetCurrentExecution()
{
    return GCurrentConsoleExecution;
}

FRZ_ConsoleDeferredHold DeferCurrentExecution()
{
    if (!GCurrentConsoleExecution) return FRZ_ConsoleDeferredHold();
    ++GCurrentConsoleExecution->PendingCount;
    return FRZ_ConsoleDeferredHold(GCurrentConsoleExecution);
}

void CompleteDeferral(FRZ_ConsoleDeferredHold& Hold)
{
    Hold.Release();
}

TArray<FString> Tokenize(const FString& Line)
{
    TArray<FString> Words;
    FString Word;
    bool bInQuotes = false;
    bool bHasWord = false;
    const int32 Length = Line.Len();
    for (int32 Index = 0; Index < Length; ++Index)
    {
        const TCHAR Char = Line[Index];
        if (bInQuotes)
        {
            if (Char == TEXT('\\') && Index + 1 < Length) Word.AppendChar(Line[++Index]);
            else if (Char == TEXT('"')) bInQuotes = false;
            else Word.AppendChar(Char);
        }
        else if (Char == TEXT('"'))
        {
            bInQuotes = true;
            bHasWord = true;
        }
        else if (Char == TEXT(' ') || Char == TEXT('\t'))
        {
            if (bHasWord) Words.Add(MoveTemp(Word));
            Word.Empty();
            bHasWord = false;
        }
        else
        {
            Word.AppendChar(Char);
            bHasWord = true;
        }
    }
    if (bHasWord) Words.Add(MoveTemp(Word));
    return Words;
}

FString Resolve(APlayerController* Player, const FString& Line, URZ_ConsoleCommandBuilder*& OutCommand)
{
    OutCommand = nullptr;
    const TArray<FString> Words = Tokenize(Line);
    if (Words.IsEmpty()) return TEXT("The command line is empty.");
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    URZ_ConsoleCommandBuilder* Command = Registry->FindCommand(Words[0]);
    if (!Command) return FString::Printf(TEXT("Unknown console command %s."), *Words[0]);
    OutCommand = Command;
    const int32 Given = Words.Num() - 1;
    if (Given != Command->Arguments.Num())
    {
        return FString::Printf(TEXT("%s takes %d argument(s), %d given."), *Words[0], Command->Arguments.Num(), Given);
    }
    FRZ_ConsoleValueContext Query;
    Query.Player = Player;
    for (int32 Index = 0; Index < Command->Arguments.Num(); ++Index)
    {
        const URZ_ConsoleArgumentBuilder* Argument = Command->Arguments[Index];
        const FString& Value = Words[Index + 1];
        const FString ArgumentName = Command->ArgumentNames[Index].ToString();
        if (Argument->Kind == ERZ_ConsoleArgumentKind::Boolean)
        {
            bool bIgnored = false;
            if (!ParseConsoleBool(Value, bIgnored)) return FString::Printf(TEXT("%s: \"%s\" is not true or false."), *ArgumentName, *Value);
        }
        else if (Argument->Kind == ERZ_ConsoleArgumentKind::Custom)
        {
            const URZ_ConsoleValueProvider* Provider = Registry->FindProvider(Argument->ValueProvider.Get());
            if (!Provider) return FString::Printf(TEXT("%s: no value provider."), *ArgumentName);
            Query.Input = Value;
            const FRZ_ConsoleValueResult Result = Provider->ResolveValue(Query, Value);
            if (!Result.bValid) return FString::Printf(TEXT("%s: %s"), *ArgumentName, *Result.Error);
        }
    }
    return FString();
}

bool DispatchResolved(APlayerController* Player, const FString& Line)
{
    const TArray<FString> Words = Tokenize(Line);
    if (Words.IsEmpty() || !Player) return false;
    URZ_ConsoleCommandBuilder* Command = URZ_ConsoleRegistry::Get()->FindCommand(Words[0]);
    if (!Command) return false;
    if (Command->ExecClass)
    {
        // The exec function's receiver: the player's cheat manager or the player itself.
        UObject* Receiver = nullptr;
        if (Player->CheatManager && Player->CheatManager->IsA(Command->ExecClass)) Receiver = Player->CheatManager;
        else if (Player->IsA(Command->ExecClass)) Receiver = Player;
        if (!Receiver)
        {
            UE_LOG(LogRZDeveloperConsole, Warning, TEXT("Console alias has no receiver: %s"), *Words[0]);
            if (TSharedPtr<FRZ_ConsoleExecutionState> Current = GetCurrentExecution())
            {
                Current->bFailed = true;
                Current->Append(FString::Printf(TEXT("Console alias has no receiver: %s"), *Words[0]));
            }
            return true;
        }
        FString Call = Command->ExecFunction.ToString();
        for (int32 Index = 1; Index < Words.Num(); ++Index) Call += TEXT(" ") + Words[Index];
        FStringOutputDevice Output;
        Receiver->CallFunctionByNameWithArguments(*Call, Output, Player, true);
        return true;
    }
    if (!Command->HandlerClass || !Command->HandlerClass->FindFunctionByName(Command->HandlerFunction)) return false;

    URZ_ConsoleExecution* Execution = NewObject<URZ_ConsoleExecution>(GetTransientPackage());
    Execution->Player = Player;
    Execution->Handler = NewObject<UObject>(Execution, Command->HandlerClass);
    Execution->State = GetCurrentExecution();
    if (!Execution->State) Execution->State = MakeShared<FRZ_ConsoleExecutionState>();
    TReflectedCallResult<void> Called(EReflectedCallResult::NoFunction);
    if (Command->Arguments.IsEmpty())
    {
        Called = ProcessEventWithArgs(Execution->Handler.Get(), Command->HandlerFunction, Execution);
    }
    else if (Command->Arguments[0]->Kind == ERZ_ConsoleArgumentKind::Boolean)
    {
        bool bValue = false;
        if (!ParseConsoleBool(Words[1], bValue))
        {
            Execution->Fail(TEXT("Cannot convert argument ") + Command->ArgumentNames[0].ToString());
            return true;
        }
        Called = ProcessEventWithArgs(Execution->Handler.Get(), Command->HandlerFunction, Execution, bValue);
    }
    else
    {
        Called = ProcessEventWithArgs(Execution->Handler.Get(), Command->HandlerFunction, Execution, Words[1]);
    }
    if (!Called.WasCalled())
    {
        Execution->Fail(FString::Printf(TEXT("Cannot call the handler of %s (%s)."), *Words[0], LexToString(Called.GetResult())));
        return true;
    }
    if (!Execution->bDeferred) Execution->Complete();
    return true;
}

void RunCaptured(APlayerController* Player, const FString& Line, FRZ_ConsoleSink Sink)
{
    if (!Player) return;
    URZ_ConsoleCommandBuilder* Command = nullptr;
    if (ResolveOrRefuse(Player, Line, Sink, Command)) RunAccepted(Player, Line, MoveTemp(Sink));
}

void Execute(APlayerController* Player, const FString& Line, FRZ_ConsoleSink Sink)
{
    if (!Player) return;
    URZ_ConsoleCommandBuilder* Command = nullptr;
    if (!ResolveOrRefuse(Player, Line, Sink, Command)) return;
    // Server commands of a player this machine has no authority over go to the server.
    if (Command->Route == ERZ_ConsoleRoute::Server && !Player->HasAuthority())
    {
        URZ_ConsoleTransport* Transport = URZ_ConsoleTransport::ForPlayer(Player);
        if (!Transport)
        {
            if (Sink) Sink({TEXT("Unavailable | no execution transport")}, TEXT("Unavailable"));
            return;
        }
        Transport->SendToServer(Line, MoveTemp(Sink));
        return;
    }
    // Already resolved: run it without checking it again.
    RunAccepted(Player, Line, MoveTemp(Sink));
}
}
