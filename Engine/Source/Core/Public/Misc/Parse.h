#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

// Reading options out of command-line style text: "-Seed=42 -World="My World" -log".
struct FParse
{
    // Finds Match (e.g. "Seed=" or "-Seed=") in Stream without regard to case, at the start of
    // the text or after a space, '-' or '/', and reads the value after it: a "quoted text" whole,
    // otherwise up to the next space (or comma, when bShouldStopOnSeparator).
    static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator = true);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, int64& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, float& Value);
    static bool Value(const TCHAR* Stream, const TCHAR* Match, double& Value);
    // Reads "Match=true/false/on/off/yes/no/1/0"; false when Match is absent.
    static bool Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff);
    // Whether the word appears as a switch ("-log", "/log" or a bare "log"), case ignored.
    static bool Param(const TCHAR* Stream, const TCHAR* Param);
    // Reads the next word (or "quoted text") from Stream and moves past it; false at the end.
    static bool Token(const TCHAR*& Stream, FString& Arg, bool bUseEscape = false);
    // Whether Stream starts with Match (case ignored); moves past it (and following spaces) if so.
    static bool Command(const TCHAR** Stream, const TCHAR* Match, bool bParseMightTriggerExecution = true);
};
