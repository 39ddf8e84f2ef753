/*
 * Checks the command that opens and closes the developer console: first its registration against a
 * table of expected rows, then what it does when typed. The fixture binds both static delegates of
 * the toggle class to lambdas over its own fields, so a test picks the answers by setting a flag
 * and needs no real console or player. Typed lines go through the console manager, and the tests
 * compare the toggle count and the printed lines.
 */
#include "CoreMinimal.h"
#include "RZ_DeveloperConsoleToggle.h"
#include "TarnwickRecordTesting.h"

#include <gtest/gtest.h>

using namespace TarnwickRecordTesting;

namespace
{
const FConsoleRow GRZDeveloperConsoleRows[] = {
    {"tw.Debug.Console.ProfileValidation", EConsoleKind::Bool, "false", ECVF_Default, false,
     "Log phase timings for console declaration validation on startup and each script reload."},
    {"tw.Debug.Console.Toggle", EConsoleKind::Command, "", ECVF_Default, false,
     "Open or close the developer console for the local player, even when its shortcut is unassigned."},
};

class FDeveloperConsoleToggle : public ::testing::Test
{
protected:
    // Counts each call of the bound toggle delegate, including calls that then report no player.
    int32 Toggles = 0;
    bool bEnabled = true;
    bool bHasPlayer = true;
    FConsoleOutput Output;

    void SetUp() override
    {
        // Both lambdas capture this fixture, so TearDown has to unbind them: the delegates are
        // reached through static functions and would otherwise keep a pointer to a destroyed
        // object.
        FRZ_DeveloperConsoleToggle::OnIsEnabled().BindLambda([this]() { return bEnabled; });
        FRZ_DeveloperConsoleToggle::OnToggle().BindLambda([this](UWorld*) {
            ++Toggles;
            return bHasPlayer;
        });
    }
    void TearDown() override
    {
        FRZ_DeveloperConsoleToggle::OnIsEnabled().Unbind();
        FRZ_DeveloperConsoleToggle::OnToggle().Unbind();
    }
    bool Type(const TCHAR* Line) { return IConsoleManager::Get().ProcessUserConsoleInput(Line, Output, nullptr); }
};
}

TW_CONSOLE_RECORD_TABLE_TESTS(RZDeveloperConsole, RZDeveloperConsoleConsoleRecords, GRZDeveloperConsoleRows)

TEST_F(FDeveloperConsoleToggle, TogglesTheConsoleEachTimeItIsTyped)
{
    EXPECT_TRUE(Type(TEXT("tw.Debug.Console.Toggle")));
    EXPECT_TRUE(Type(TEXT("tw.Debug.Console.Toggle")));
    EXPECT_EQ(Toggles, 2);
    EXPECT_TRUE(Output.Lines.IsEmpty());
}

TEST_F(FDeveloperConsoleToggle, AnyArgumentOnlyPrintsTheUsage)
{
    for (const TCHAR* Line : {TEXT("tw.Debug.Console.Toggle 1"), TEXT("tw.Debug.Console.Toggle open now")})
    {
        // Emptied each round so that the count of one line holds for each input by itself.
        Output.Lines.Empty();
        Type(Line);
        ASSERT_EQ(Output.Lines.Num(), 1) << Line;
        EXPECT_STREQ(*Output.Lines[0], "Usage: tw.Debug.Console.Toggle");
    }
    EXPECT_EQ(Toggles, 0);
}

TEST_F(FDeveloperConsoleToggle, DisabledOrMissingConsoleSaysSo)
{
    bEnabled = false;
    Type(TEXT("tw.Debug.Console.Toggle"));
    // A bound delegate that answers false and delegates with nothing bound must print the same
    // message, hence two equal lines.
    FRZ_DeveloperConsoleToggle::OnIsEnabled().Unbind();
    FRZ_DeveloperConsoleToggle::OnToggle().Unbind();
    Type(TEXT("tw.Debug.Console.Toggle"));
    EXPECT_EQ(Toggles, 0);
    ASSERT_EQ(Output.Lines.Num(), 2);
    for (const FString& Line : Output.Lines)
    {
        EXPECT_STREQ(*Line, "The developer console is disabled. Enable it in preferences and restart.");
    }
}

TEST_F(FDeveloperConsoleToggle, AWorldWithoutAConsolePlayerSaysSo)
{
    bHasPlayer = false;
    Type(TEXT("tw.Debug.Console.Toggle"));
    ASSERT_EQ(Output.Lines.Num(), 1);
    EXPECT_STREQ(*Output.Lines[0], "The developer console requires a local player in a game viewport.");
}
