#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleValueProvider.h"

class APlayerController;
class UClass;
class UFunction;
class UObject;
struct FRZ_ConsoleCommandLookup;

// One word of a typed line.
struct FRZ_ConsoleToken
{
    // The word with its quotes removed and its escapes applied.
    FString Text;
    // Offset of the word's first character (its opening quote, if any) and just past its end.
    int32 Start = 0;
    int32 End = 0;
    // False when the line ended inside an open quote.
    bool bClosed = true;
};

namespace RZ_Console
{
// The longest line the console takes.
inline constexpr int32 MaxLineLength = 4096;

// Splits a line into words: white space separates outside quotes, a double quote toggles quoting
// (anywhere in a word), and inside quotes a backslash escapes a double quote or a backslash.
TArray<FRZ_ConsoleToken> Tokenize(const FString& Line);
// The texts of the words of a line.
TArray<FString> TokenizeWords(const FString& Line);

// A typed console-variable value without its surrounding white space, one pair of enclosing
// quotes and one leading equals sign.
FString NormalizeVariableValue(const FString& Text);

// The first live receiver of the player that is of the declared class (or, without one, of the
// function's class) and has an exec function of that name.
UObject* FindReceiver(APlayerController* Player, const UFunction* ExecFunction, const UClass* DeclaredClass);

// The console-variable branch of resolution.
bool ResolveVariable(APlayerController* Player, const FRZ_ConsoleCommandLookup& Lookup, const FString& Rest, FString& OutResolved, FString& OutError);

// Whether a line runs a command declared sensitive (also behind "ServerExec"): its record must not
// be written to disk.
bool IsSensitiveLine(APlayerController* Player, const FString& Line);

// What a value provider is asked about argument ArgumentIndex of a line (Words, the command word
// first): the player, the argument's typed word, the class its exec parameter takes, and the value of
// the earlier argument it depends on (typed, else that argument's default; unset without one).
FRZ_ConsoleValueContext BuildValueContext(APlayerController* Player, const FRZ_ConsoleCommandLookup& Lookup, const TArray<FRZ_ConsoleToken>& Words,
                                          int32 ArgumentIndex);

// Writes a converted argument value back into a line: bare when it is not empty and holds no white
// space or double quote, else quoted with backslashes and double quotes escaped.
FString QuoteArgument(const FString& Value);
}

// Checks a typed line for a player and turns it into the line that runs (aliases, forwarding and
// defaults applied, every argument in its canonical form). bOutServer tells whether it must run on
// the server. On refusal OutError holds one sentence ending in a full stop and nothing has run.
bool RZConsole_Resolve(APlayerController* Player, const FString& Line, FString& OutResolved, bool& bOutServer, FString& OutError);
