#pragma once

#include "CoreMinimal.h"
#include "Logging/LogVerbosity.h"

// Sets the most verbose log messages the in-game console shows ("con.MinLogVerbosity", set by code):
// 0 shows none, 5 shows Log and everything more severe. Game thread.
void SetMinLogVerbosity(int32 Level);

// While it lives the in-game console shows log messages up to Verbosity (Log by default). It keeps
// the value "con.MinLogVerbosity" had when it was made; when it ends it flushes the log and puts that
// value back. Scripts can hold one (it has no properties).
struct FScopedConsoleLog
{
    DECLARE_STRUCT(FScopedConsoleLog)

    FScopedConsoleLog() : FScopedConsoleLog(ELogVerbosity::Log) {}
    explicit FScopedConsoleLog(int32 Verbosity);
    ~FScopedConsoleLog();
    FScopedConsoleLog(const FScopedConsoleLog&) = default;
    FScopedConsoleLog& operator=(const FScopedConsoleLog&) = default;

    // The value to put back.
    int32 SavedVerbosity = 0;
};
