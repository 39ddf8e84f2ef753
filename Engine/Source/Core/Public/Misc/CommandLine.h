#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

// The program's command line as one text (arguments separated by spaces, without the program's
// own name). Set it once at start-up; any thread may read it.
struct FCommandLine
{
    static const TCHAR* Get();
    static FString GetString();
    static bool Set(const TCHAR* NewCommandLine);
    static void Append(const TCHAR* AppendString);
    // Builds the text from main's arguments (skipping argv[0]); arguments holding spaces are quoted.
    static FString BuildFromArgV(int32 ArgC, const char* const* ArgV);
    static bool IsInitialized();
};
