#pragma once

#include "CoreTypes.h"

class FString;

// Verbosity levels of log messages, most severe first. A category shows a message when the
// message's level is at or below the category's current level.
namespace ELogVerbosity
{
enum Type : uint8
{
    NoLogging = 0,
    Fatal,
    Error,
    Warning,
    Display,
    Log,
    Verbose,
    VeryVerbose,
    All = VeryVerbose,
    NumVerbosity,
    VerbosityMask = 0xf,
    SetColor = 0x40,
    BreakOnLog = 0x80,
};
}

// "NoLogging", "Fatal", "Error", "Warning", "Display", "Log", "Verbose", "VeryVerbose";
// "Unknown" for anything else.
const TCHAR* ToString(ELogVerbosity::Type Verbosity);

// Reads a level name without regard to case ("warning", "VeryVerbose"; "All" and "Off" are
// accepted too). Unknown text yields NoLogging; use TryParseLogVerbosityFromString to tell apart.
ELogVerbosity::Type ParseLogVerbosityFromString(const FString& Text);
bool TryParseLogVerbosityFromString(const FString& Text, ELogVerbosity::Type& OutVerbosity);
