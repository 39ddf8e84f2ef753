/*
 * Feeds four inputs to the console and checks the verbosity of the single line each writes back:
 * Log for a set or a plain query, Error for text that is no number or a read-only target. The
 * recorder is the output device handed to the console, and both variables are read at the end to
 * show that refusals changed nothing.
 */
#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
// Keeps each line with the verbosity it was written at.
class FVerbosityRecorder : public FOutputDevice
{
public:
    void Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName&) override { Lines.emplace_back(FString(Text), Verbosity); }
    std::vector<std::pair<FString, ELogVerbosity::Type>> Lines;
};
}

// A value the console refuses is an error for whoever runs the input (a program then fails), an
// accepted one is not.
TEST(ConsoleInput, RefusedValuesAreReportedAsErrors)
{
    IConsoleManager& Console = IConsoleManager::Get();
    IConsoleVariable* Number = Console.RegisterConsoleVariable(TEXT("test.ConsoleReport.Number"), int32(1), TEXT("help"), ECVF_Default);
    IConsoleVariable* Fixed = Console.RegisterConsoleVariable(TEXT("test.ConsoleReport.Fixed"), int32(1), TEXT("help"), ECVF_ReadOnly);

    struct FCase
    {
        const TCHAR* Input;
        ELogVerbosity::Type Expected;
    };
    const FCase Cases[] = {
        {TEXT("test.ConsoleReport.Number 7"), ELogVerbosity::Log},
        {TEXT("test.ConsoleReport.Number"), ELogVerbosity::Log},
        {TEXT("test.ConsoleReport.Number banana"), ELogVerbosity::Error},
        {TEXT("test.ConsoleReport.Fixed 2"), ELogVerbosity::Error},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Input);
        FVerbosityRecorder Out;
        // A refused value still returns true, so the verbosity is what tells refusal from success.
        EXPECT_TRUE(Console.ProcessUserConsoleInput(Case.Input, Out, nullptr));
        // Stops the test on an empty list, before Lines[0] is read.
        ASSERT_EQ(Out.Lines.size(), 1u);
        EXPECT_EQ(Out.Lines[0].second, Case.Expected) << *Out.Lines[0].first;
    }
    EXPECT_EQ(Number->GetInt(), 7);
    EXPECT_EQ(Fixed->GetInt(), 1);
    Console.UnregisterConsoleObject(Number);
    Console.UnregisterConsoleObject(Fixed);
}
