/*
 * Changes the console's minimum log verbosity, either directly or for the lifetime of a scope
 * object that restores the earlier level when destroyed.
 */
#include "Debug/RZ_ConsoleLogVerbosity.h"

#include "HAL/IConsoleManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FScopedConsoleLog);

namespace
{
constexpr const TCHAR* MinLogVerbosityName = TEXT("con.MinLogVerbosity");

IConsoleVariable* FindMinLogVerbosity()
{
    // Looked up once, on first use; a failed lookup is remembered as well.
    static IConsoleVariable* const Variable = IConsoleManager::Get().FindConsoleVariable(MinLogVerbosityName);
    return Variable;
}
}

void SetMinLogVerbosity(int32 Level)
{
    if (IConsoleVariable* Variable = FindMinLogVerbosity()) Variable->Set(*FString::Printf(TEXT("%d"), Level), ECVF_SetByCode);
}

FScopedConsoleLog::FScopedConsoleLog(int32 Verbosity)
{
    const IConsoleVariable* Variable = FindMinLogVerbosity();
    SavedVerbosity = Variable ? Variable->GetInt() : 0;
    SetMinLogVerbosity(Verbosity);
}

FScopedConsoleLog::~FScopedConsoleLog()
{
    // Flushes before restoring, so that buffered lines are written out while the scope's level
    // still applies.
    GLog->Flush();
    SetMinLogVerbosity(SavedVerbosity);
}
