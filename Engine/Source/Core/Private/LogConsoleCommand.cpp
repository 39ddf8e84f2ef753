/*
 * Implements the console command that shows or changes category verbosity. The static GLogCommand
 * object ties the command name to RunLogCommand, which checks the argument count, handles the list
 * form, then looks up the records and optionally sets their level through the registry. Results
 * and errors go to the output device passed in.
 */
#include "HAL/IConsoleManager.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/LogVerbosity.h"

#include <set>
#include <string>

// The console's "Log" command (texts as documented in LogCategoryRegistry.h).
namespace
{
void PrintCategory(FOutputDevice& Ar, const FLogCategoryBase& Category)
{
    Ar.Logf(TEXT("%s: %s"), *Category.GetCategoryName().ToString(), ToString(Category.GetVerbosity()));
}

void RunLogCommand(const TArray<FString>& Args, FOutputDevice& Ar)
{
    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    if (Args.Num() == 0 || Args.Num() > 2)
    {
        Ar.Log(TEXT("Usage: Log <Category> [<Verbosity>] | Log list"));
        return;
    }
    if (Args.Num() == 1 && Args[0].Equals(FString("list"), ESearchCase::IgnoreCase))
    {
        // One line per name: records sharing a name share their settings.
        std::set<std::string> Seen;
        // insert returns true in second only for a name not yet seen, compared in lower case, so
        // the first registered record is the one printed.
        Registry.ForEach([&](FLogCategoryBase& Category) {
            if (Seen.insert(Category.GetCategoryName().ToString().ToLower().ToStdString()).second)
            {
                PrintCategory(Ar, Category);
            }
        });
        return;
    }
    // FNAME_Find looks a name up without creating it, so a mistyped category does not add to the
    // name table; the lookup then gives None and an empty result.
    const TArray<FLogCategoryBase*> Records = Registry.FindAllByName(FName(*Args[0], FNAME_Find));
    if (Records.IsEmpty())
    {
        Ar.Logf(TEXT("No log category named %s"), *Args[0]);
        return;
    }
    if (Args.Num() == 2)
    {
        ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
        if (!TryParseLogVerbosityFromString(Args[1], Verbosity))
        {
            Ar.Logf(TEXT("Unknown verbosity %s; use one of NoLogging, Fatal, Error, Warning, Display, Log, Verbose, VeryVerbose"),
                    *Args[1]);
            return;
        }
        // Sets each record with this name, then falls through to the print below, which reads the
        // level back. The user therefore sees the capped level, not necessarily the one typed.
        Registry.SetVerbosityByName(Records[0]->GetCategoryName(), Verbosity);
    }
    PrintCategory(Ar, *Records[0]);
}

FAutoConsoleCommandWithArgsAndOutputDevice GLogCommand(
    TEXT("Log"),
    TEXT("Shows or sets the verbosity of a log category.\n"
         "Log <Category> shows it, Log <Category> <Verbosity> sets it, Log list lists every category."),
    FConsoleCommandWithArgsAndOutputDeviceDelegate::CreateStatic(&RunLogCommand));
}
