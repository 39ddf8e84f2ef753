/*
 * Converts log verbosity levels to names and back. Printing masks off extra flag bits, while
 * parsing goes through one table that also accepts the aliases Off and All.
 */
#include "Logging/LogVerbosity.h"

#include "Containers/UnrealString.h"

const TCHAR* ToString(ELogVerbosity::Type Verbosity)
{
    switch (Verbosity & ELogVerbosity::VerbosityMask)
    {
    case ELogVerbosity::NoLogging: return TEXT("NoLogging");
    case ELogVerbosity::Fatal: return TEXT("Fatal");
    case ELogVerbosity::Error: return TEXT("Error");
    case ELogVerbosity::Warning: return TEXT("Warning");
    case ELogVerbosity::Display: return TEXT("Display");
    case ELogVerbosity::Log: return TEXT("Log");
    case ELogVerbosity::Verbose: return TEXT("Verbose");
    case ELogVerbosity::VeryVerbose: return TEXT("VeryVerbose");
    // Reached only by masked values without a case above. The returned strings are literals, so
    // callers need not free or copy them.
    default: return TEXT("Unknown");
    }
}

// Ignores case and surrounding spaces, so " warning " parses as Warning. On failure OutVerbosity
// is left untouched, which lets callers preset a default.
bool TryParseLogVerbosityFromString(const FString& Text, ELogVerbosity::Type& OutVerbosity)
{
    static constexpr struct
    {
        const TCHAR* Name;
        ELogVerbosity::Type Verbosity;
    } Names[] = {
        {TEXT("NoLogging"), ELogVerbosity::NoLogging}, {TEXT("Off"), ELogVerbosity::NoLogging},
        {TEXT("Fatal"), ELogVerbosity::Fatal},         {TEXT("Error"), ELogVerbosity::Error},
        {TEXT("Warning"), ELogVerbosity::Warning},     {TEXT("Display"), ELogVerbosity::Display},
        {TEXT("Log"), ELogVerbosity::Log},             {TEXT("Verbose"), ELogVerbosity::Verbose},
        {TEXT("VeryVerbose"), ELogVerbosity::VeryVerbose}, {TEXT("All"), ELogVerbosity::All},
    };
    const FString Trimmed = Text.TrimStartAndEnd();
    for (const auto& Entry : Names)
    {
        if (Trimmed.Equals(FString(Entry.Name), ESearchCase::IgnoreCase))
        {
            OutVerbosity = Entry.Verbosity;
            return true;
        }
    }
    return false;
}

// Unknown text gives NoLogging, the same result as "Off"; callers that must tell the two apart
// need TryParseLogVerbosityFromString.
ELogVerbosity::Type ParseLogVerbosityFromString(const FString& Text)
{
    ELogVerbosity::Type Result = ELogVerbosity::NoLogging;
    return TryParseLogVerbosityFromString(Text, Result) ? Result : ELogVerbosity::NoLogging;
}
