/*
 * Checks the FParse helpers on literal command lines, then how FCommandLine builds, stores and
 * extends the shared line those helpers read from. The first test uses local text and leaves no
 * state behind. The second replaces the process-wide command line, so it saves the old text first
 * and sets it back at the end.
 */
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"

#include <gtest/gtest.h>

namespace
{
TEST(ConfigCommandLineTest, ValuesSwitchesAndTokens)
{
    const TCHAR* Line = TEXT("-Seed=42 -World=\"My World\" -Time=12.5 -log -NoSteam Map=Forest,Big -Verbose=off");
    FString Text;
    EXPECT_TRUE(FParse::Value(Line, TEXT("World="), Text));
    EXPECT_TRUE(Text.Equals("My World"));
    EXPECT_TRUE(FParse::Value(Line, TEXT("-world="), Text)) << "matches ignore case";
    // An unquoted value stops at a comma by default, so Map=Forest,Big gives Forest. Passing false
    // as the last argument keeps the comma and what follows it.
    EXPECT_TRUE(FParse::Value(Line, TEXT("Map="), Text));
    EXPECT_TRUE(Text.Equals("Forest"));
    EXPECT_TRUE(FParse::Value(Line, TEXT("Map="), Text, false));
    EXPECT_TRUE(Text.Equals("Forest,Big"));
    EXPECT_FALSE(FParse::Value(Line, TEXT("eed="), Text)) << "only at the start of a word";

    int32 Seed = 0;
    float Time = 0.0f;
    bool bVerbose = true;
    EXPECT_TRUE(FParse::Value(Line, TEXT("Seed="), Seed));
    EXPECT_EQ(Seed, 42);
    EXPECT_TRUE(FParse::Value(Line, TEXT("Time="), Time));
    EXPECT_FLOAT_EQ(Time, 12.5f);
    EXPECT_TRUE(FParse::Bool(Line, TEXT("Verbose="), bVerbose));
    EXPECT_FALSE(bVerbose);
    // 9 is a marker: a missing key and a value that is not numeric must both answer false without
    // writing to the output.
    int32 Missing = 9;
    EXPECT_FALSE(FParse::Value(Line, TEXT("Missing="), Missing));
    EXPECT_FALSE(FParse::Value(Line, TEXT("World="), Missing)) << "not a number";
    EXPECT_EQ(Missing, 9);

    EXPECT_TRUE(FParse::Param(Line, TEXT("log")));
    EXPECT_TRUE(FParse::Param(Line, TEXT("nosteam")));
    EXPECT_FALSE(FParse::Param(Line, TEXT("lo")));
    EXPECT_FALSE(FParse::Param(Line, TEXT("Seed"))) << "Seed=42 is a value, not a switch";
    EXPECT_FALSE(FParse::Param(TEXT("-World=\"x -log\""), TEXT("log"))) << "quoted text is not searched";

    // Token moves Stream past what it returns, so repeating the call walks the text. Quotes hold
    // words together and are stripped from the result.
    const TCHAR* Stream = TEXT("  first \"second part\" third");
    FString Token;
    ASSERT_TRUE(FParse::Token(Stream, Token));
    EXPECT_TRUE(Token.Equals("first"));
    ASSERT_TRUE(FParse::Token(Stream, Token));
    EXPECT_TRUE(Token.Equals("second part"));
    ASSERT_TRUE(FParse::Token(Stream, Token));
    EXPECT_TRUE(Token.Equals("third"));
    EXPECT_FALSE(FParse::Token(Stream, Token));

    // A command has to match a whole word. The failed try with Lo must leave the pointer where it
    // was, or the next call could not match Log.
    const TCHAR* Command = TEXT("Log LogTemp Verbose");
    EXPECT_FALSE(FParse::Command(&Command, TEXT("Lo")));
    EXPECT_TRUE(FParse::Command(&Command, TEXT("log")));
    EXPECT_STREQ(Command, "LogTemp Verbose");
}

TEST(ConfigCommandLineTest, CommandLineIsSetFromArguments)
{
    // The program name in the first element is left out. In -World=Two Words just the value is
    // quoted, so the key stays readable to FParse; an argument without a key is quoted whole.
    const char* Args[] = {"tarnwick", "-Seed=7", "-World=Two Words", "plain arg", "-log"};
    const FString Built = FCommandLine::BuildFromArgV(5, Args);
    EXPECT_TRUE(Built.Equals("-Seed=7 -World=\"Two Words\" \"plain arg\" -log")) << *Built;

    const FString Before = FCommandLine::GetString();
    FCommandLine::Set(*Built);
    EXPECT_TRUE(FCommandLine::IsInitialized());
    FString World;
    EXPECT_TRUE(FParse::Value(FCommandLine::Get(), TEXT("World="), World));
    EXPECT_TRUE(World.Equals("Two Words"));
    FCommandLine::Append(TEXT(" -extra"));
    EXPECT_TRUE(FParse::Param(FCommandLine::Get(), TEXT("extra")));
    FCommandLine::Set(*Before);
}
}
