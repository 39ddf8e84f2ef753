/*
 * Sends whole command lines to the engine's console manager and judges the lore cheats by what
 * they log. RunConsoleLine discards the text written to the output device, and each test opens its
 * log capture before running a line.
 */
#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
class FNullOutput : public FOutputDevice
{
public:
    void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
};

bool RunConsoleLine(const TCHAR* Line, UWorld* World = nullptr)
{
    FNullOutput Output;
    return IConsoleManager::Get().ProcessUserConsoleInput(Line, Output, World);
}
}

TEST(LoreCheats, ArgumentCountsOtherThanTheCommandsTakeAreRefusedWithAnError)
{
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* Message;
    };
    const FCase Cases[] = {
        {TEXT("RevealLore"), TEXT("RevealLore takes 2 arguments not 0")},
        {TEXT("RevealLore Creature"), TEXT("RevealLore takes 2 arguments not 1")},
        {TEXT("RevealLore Creature Troll Extra"), TEXT("RevealLore takes 2 arguments not 3")},
        {TEXT("RevealAllLore Everything"), TEXT("RevealAllLore does not take any arguments")},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        // A wrong argument count still returns true, because the line was handled; the refusal
        // shows only in the log.
        EXPECT_TRUE(RunConsoleLine(Case.Line));
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTemp")), ELogVerbosity::Error, Case.Message)) << Case.Line;
        // The capture is made anew for every case, so the count stays 1.
        EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 1) << Case.Line;
    }
}

TEST(LoreCheats, WithoutAWorldTheCheatsDoNothingAndSayNothing)
{
    FLogCapture Capture;
    RunConsoleLine(TEXT("RevealLore Creature Troll"));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error) + Capture.Count(ELogVerbosity::Warning), 0);
}

