#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleExecution.h"

// Loads the console module once for the process: its log capture makes what a run logs its output.
void EnsureConsoleModuleLoaded();

// Builds a registry from one declaring class and checks its outcome: no error for an empty Message;
// otherwise an error that ends with the class and Message, and every command disabled (one bad
// declaration disables them all).
void ExpectRegistryOutcome(UClass* Declaring, const FString& Message);

class UGameInstance;
class UGameViewportClient;
class ULocalPlayer;
// A game viewport of the game instance with a console of that class, the player on it; kept from
// collection while a test takes it away from the player.
UGameViewportClient* MakePlayerViewport(UGameInstance* GameInstance, ULocalPlayer* Player, UClass* ConsoleClass);

// Records what a run's sink receives: each batch of messages and every delivery's state word (empty
// for a batch). The module is loaded first, so the run's log lines are captured.
struct FTwConsoleRun
{
    FTwConsoleRun();

    TArray<TArray<FRZ_ConsoleOutputMessage>> Batches;
    TArray<FString> Deliveries;

    FRZ_ConsoleSink Sink();
    // A state made for this recorder (for runs a test drives itself).
    TSharedPtr<FRZ_ConsoleExecutionState> MakeState();

    // Every message in order.
    TArray<FRZ_ConsoleOutputMessage> Messages() const;
    // The output's lines: each message's text split at its line breaks.
    TArray<FString> Lines() const;
    // The state words that were not empty.
    TArray<FString> StateWords() const;
    // The lines without the "[Category] " a captured log line starts with.
    TArray<FString> Texts() const;
    // Whether a line is Text, or a captured log line "[Category] Text".
    bool HasLine(const FString& Text) const;
};

#include <ostream>

// Lines as the tests' failure messages show them.
inline void PrintTo(const TArray<FString>& Lines, std::ostream* Out)
{
    *Out << '{';
    for (int32 Index = 0; Index < Lines.Num(); ++Index) *Out << (Index ? ", \"" : "\"") << TCHAR_TO_UTF8(*Lines[Index]) << '"';
    *Out << '}';
}
