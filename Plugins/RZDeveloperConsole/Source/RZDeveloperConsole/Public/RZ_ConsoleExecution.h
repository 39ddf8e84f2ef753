#pragma once

#include "CoreMinimal.h"
#include "Misc/OutputDevice.h"
#include "RZ_ConsoleRecords.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class URZ_ConsoleCommandBuilder;

// Receives a run's output messages and, at the end of each delivery, its state word ("Dispatched",
// "Pending output", "Failed", "Validation failed", "Unavailable").
using FRZ_ConsoleSink = TFunction<void(const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& State)>;

// One run of a command line, shared by the runner, the execution object and deferral holds. What is
// logged on its thread while it is current is its output (FRZ_ConsoleLogCapture), each line taken
// with a line break and joined to the last message of the same level and category. The output is
// bounded (MaxOutputCharacters in at most MaxOutputPieces pieces, the truncation marker included)
// and delivered in batches of at most MaxBatchLines messages and MaxBatchCharacters characters, each
// with an empty state word, then once more with no messages and the state word.
struct FRZ_ConsoleExecutionState
{
    static constexpr int32 MaxOutputCharacters = 65536;
    static constexpr int32 MaxOutputPieces = 1024;
    static constexpr int32 MaxBatchLines = 32;
    static constexpr int32 MaxBatchCharacters = 4096;
    // The last line of an output that reached its limit.
    static constexpr const TCHAR* TruncationMarker = TEXT("[Command output truncated]");

    FRZ_ConsoleSink Sink;
    TArray<FRZ_ConsoleOutputMessage> Buffered;
    int32 PendingCount = 0;
    // Characters (each line with its line break) and lines captured so far.
    int32 CapturedCharacters = 0;
    int32 CapturedWrites = 0;
    bool bDispatched = false;
    bool bFailed = false;
    bool bTruncated = false;

    // Adds an output line within the limits; past them, the marker ends the output.
    void AppendOutput(const FString& Text, ERZ_ConsoleOutputLevel Level, const FString& Category);
    // Hands the buffered lines and the state word to the sink (once the run is dispatched).
    void Flush();
    FString GetStateWord() const;
};

// The context a handler runs in: where its output goes, its player and world, and whether it has
// finished.
class URZ_ConsoleExecution : public UObject
{
    DECLARE_CLASS(URZ_ConsoleExecution, UObject)

public:
    URZ_ConsoleExecution() = default;

    // Logs the text (LogTemp, Display) as this run's output; ignored once finished.
    void Write(const FString& Text);
    // Marks the run failed and logs the message as an error in its output; ignored once finished.
    // It does not complete the run: a handler that did not defer completes when it returns.
    void Fail(const FString& Message);
    // Keeps the run open after the handler returns, until Complete.
    void Defer();
    void Complete();
    bool IsFinished() const { return bFinished; }
    // Not finished, and its player is still there.
    bool IsActive() const;
    bool HasFailed() const { return State && State->bFailed; }

    APlayerController* GetPlayerController() const;
    UWorld* GetWorld() const override;
    static void AddReferencedObjects(UObject* This, FReferenceCollector& Collector);

    TWeakObjectPtr<APlayerController> Player;
    TObjectPtr<UObject> Handler;
    TSharedPtr<FRZ_ConsoleExecutionState> State;
    bool bDeferred = false;
    bool bFinished = false;
};

// A shared hold on a run that keeps it open; releasing (or destroying) the hold lets it complete.
class FRZ_ConsoleDeferredHold
{
public:
    FRZ_ConsoleDeferredHold() = default;
    explicit FRZ_ConsoleDeferredHold(TSharedPtr<FRZ_ConsoleExecutionState> InState) : State(MoveTemp(InState)) {}
    FRZ_ConsoleDeferredHold(FRZ_ConsoleDeferredHold&& Other) noexcept : State(MoveTemp(Other.State)) { Other.State.reset(); }
    FRZ_ConsoleDeferredHold& operator=(FRZ_ConsoleDeferredHold&& Other) noexcept;
    FRZ_ConsoleDeferredHold(const FRZ_ConsoleDeferredHold&) = delete;
    FRZ_ConsoleDeferredHold& operator=(const FRZ_ConsoleDeferredHold&) = delete;
    ~FRZ_ConsoleDeferredHold() { Release(); }

    bool IsEmpty() const { return !State; }
    const TSharedPtr<FRZ_ConsoleExecutionState>& GetState() const { return State; }
    void Release();

private:
    TSharedPtr<FRZ_ConsoleExecutionState> State;
};

// Makes a held run the current one on this thread for the scope (its output joins that run).
class FRZ_ConsoleExecutionScope
{
public:
    explicit FRZ_ConsoleExecutionScope(const FRZ_ConsoleDeferredHold& Hold);
    explicit FRZ_ConsoleExecutionScope(TSharedPtr<FRZ_ConsoleExecutionState> State);
    ~FRZ_ConsoleExecutionScope();
    FRZ_ConsoleExecutionScope(const FRZ_ConsoleExecutionScope&) = delete;
    FRZ_ConsoleExecutionScope& operator=(const FRZ_ConsoleExecutionScope&) = delete;

private:
    TSharedPtr<FRZ_ConsoleExecutionState> Previous;
};

// The log device that copies what is logged on a thread into the output of the run current there
// (the console module adds it to the log at start-up).
class FRZ_ConsoleLogCapture : public FOutputDevice
{
public:
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName& Category) override;
    bool CanBeUsedOnAnyThread() const override { return true; }
};

namespace RZ_Console
{
// The output level of a log verbosity (Log for anything without its own level).
ERZ_ConsoleOutputLevel OutputLevelOf(ELogVerbosity::Type Verbosity);

// The run current on this thread, or null.
TSharedPtr<FRZ_ConsoleExecutionState> GetCurrentExecution();
// Holds the current run open; an empty hold when no run is current.
FRZ_ConsoleDeferredHold DeferCurrentExecution();
void CompleteDeferral(FRZ_ConsoleDeferredHold& Hold);

// Runs a resolved line here for the player: a declared engine command with arguments, an exec
// declaration on its receiver (a missing receiver fails the current run) or a managed handler.
// False when no declaration handles it (the engine's console then runs it).
bool DispatchResolved(APlayerController* Player, const FString& Line);

// Runs an already resolved line here for the player, its output going to the sink (may be null).
void RunResolved(APlayerController* Player, const FString& Resolved, FRZ_ConsoleSink Sink);

// Resolves a line again for the player and runs it here, its output going to the sink.
void RunCaptured(APlayerController* Player, const FString& Line, FRZ_ConsoleSink Sink);

// The first local player controller of a world, or null (also for a null world).
APlayerController* FindLocalPlayer(UWorld* World);

// Resolves a line for the world's local player (none without a world, so cheats are refused): a
// program's commands are checked by the console before they run. False with the refusal.
bool ResolveForWorld(UWorld* World, const FString& Line, FString& OutResolved, FString& OutError);

// Runs a line typed by a player: checked, then run here (local commands, and every command on a
// machine with authority over the player) or sent to the server through the player's transport.
// The sink receives the output and state words of the run (for a server route, as they come back).
void Execute(APlayerController* Player, const FString& Line, FRZ_ConsoleSink Sink = nullptr);
}
