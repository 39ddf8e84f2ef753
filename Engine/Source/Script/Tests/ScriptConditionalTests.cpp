// Conditional sections of scripts ("#if WORD", "#else", "#endif") against the host settings' words,
// and the settings' own adding and removing of words.

#include "AngelscriptSettings.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include "Logging/LogCapture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// Each test sets the words it needs and puts the configured ones back.
class ScriptConditionalTest : public ::testing::Test
{
protected:
    // GetMutableDefault gives the one settings object the whole process shares, so a word left in
    // it would reach later tests.
    void SetUp() override { Saved = Settings()->PreprocessorFlags; }
    // gtest runs TearDown even when a failed ASSERT_ has left the test body early.
    void TearDown() override { Settings()->PreprocessorFlags = Saved; }
    static UAngelscriptSettings* Settings() { return GetMutableDefault<UAngelscriptSettings>(); }

    TArray<FString> Saved;
};

// Each section adds its own power of ten, so the result tells which ones compiled: FIRST_WORD
// alone gives 1 + 100 = 101, both words give 1 + 10 = 11. SECOND_WORD alone gives 1000, because
// its #if lies inside a section that is left out.
TEST_F(ScriptConditionalTest, SectionsCompileOnlyForTheWordsSet)
{
    const char* Source = R"(
int Run()
{
    int Result = 0;
#if FIRST_WORD
    Result += 1;
  #if SECOND_WORD
    Result += 10;
  #else
    Result += 100;
  #endif
#else
    Result += 1000;
#endif
    return Result;
}
)";
    struct FCase
    {
        TArray<FString> Flags;
        int32 Want;
    } Cases[] = {
        {{}, 1000},
        {{TEXT("FIRST_WORD")}, 101},
        {{TEXT("FIRST_WORD"), TEXT("SECOND_WORD")}, 11},
        {{TEXT("SECOND_WORD")}, 1000},
        // Words compare exactly.
        {{TEXT("first_word")}, 1000},
    };
    for (const FCase& Case : Cases)
    {
        Settings()->PreprocessorFlags = Case.Flags;
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Sections"), TEXT("Sections.as"), Source)) << Case.Want;
        // An unset optional differs from a set one, so a run without a result can't pass as 0.
        EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Sections"), "int Run()"), TOptional<int32>(Case.Want));
    }
}

// A line left out keeps its place: an error after a section names the file's own line.
TEST_F(ScriptConditionalTest, ErrorsAfterASectionNameTheFilesLine)
{
    Settings()->PreprocessorFlags = {};
    FScriptHost Host;
    FLogCapture Capture;
    EXPECT_FALSE(Host.LoadModuleSource(TEXT("Lines"), TEXT("Lines.as"), "#if MISSING\nint A;\nint B;\n#endif\nvoid main() { Unknown(); }\n"));
    EXPECT_TRUE(Capture.Contains(TEXT("Lines.as(5,"), ELogVerbosity::Error));
}

// Malformed directives refuse the module with the line; the well-formed control compiles.
TEST_F(ScriptConditionalTest, MalformedDirectivesAreRefusedWithTheirLine)
{
    Settings()->PreprocessorFlags = {TEXT("WORD")};
    struct FCase
    {
        const char* Source;
        const char* Expected;
    } Cases[] = {
        {"int A;\n#else\n", "Bad.as(2,1): error: #else without #if"},
        {"#endif\n", "Bad.as(1,1): error: #endif without #if"},
        {"int A;\n#if WORD\nint B;\n", "Bad.as(2,1): error: #if without #endif"},
        {"#if WORD\n#else\n#else\n#endif\n", "Bad.as(3,1): error: #else after #else"},
        {"#if\n#endif\n", "#if takes one word"},
        {"#if WORD || OTHER\n#endif\n", "#if takes one word, not 'WORD || OTHER'"},
        {"#if 1WORD\n#endif\n", "#if takes one word"},
        {"#if WORD\n#endif WORD\n", "#endif takes nothing after it"},
        {"#include \"Other.as\"\n", "unknown directive '#include'"},
        {"#define WORD\n", "unknown directive '#define'"},
    };
    for (const FCase& Case : Cases)
    {
        FScriptHost Host;
        // A new capture for each case keeps an earlier case's error from satisfying this one.
        FLogCapture Capture;
        EXPECT_FALSE(Host.LoadModuleSource(TEXT("Bad"), TEXT("Bad.as"), Case.Source)) << Case.Source;
        EXPECT_TRUE(Capture.Contains(Case.Expected, ELogVerbosity::Error)) << Case.Source;
        EXPECT_FALSE(Host.HasModule(TEXT("Bad"))) << Case.Source;
    }
    FScriptHost Host;
    // Indented directives and a comment after #endif are accepted, while a bare word there is
    // refused above. Run returns A, so this compiles only if the #if section was kept.
    EXPECT_TRUE(Host.LoadModuleSource(TEXT("Good"), TEXT("Good.as"), "  #if WORD\nint A;\n#else\nint B;\n  #endif // WORD\nint Run() { return A; }\n"));
}

TEST_F(ScriptConditionalTest, WordsAreAddedOnceAndRemovedIgnoringTheCaseOfLetters)
{
    Settings()->PreprocessorFlags = {TEXT("Other"), TEXT("my_word")};
    // The refused word leaves the list as it was, with the old spelling my_word.
    EXPECT_FALSE(Settings()->AddPreprocessorFlag(TEXT("MY_WORD")));
    EXPECT_TRUE(Settings()->AddPreprocessorFlag(TEXT("MY_WORD2")));
    EXPECT_EQ(Settings()->PreprocessorFlags, (TArray<FString>{TEXT("Other"), TEXT("my_word"), TEXT("MY_WORD2")}));
    // Adding to the array directly passes by the duplicate check, which gives the removal two
    // spellings to find.
    Settings()->PreprocessorFlags.Add(TEXT("My_Word"));
    // The result is the number removed. Whole words are compared, so MY_WORD2 stays.
    EXPECT_EQ(Settings()->RemovePreprocessorFlag(TEXT("MY_WORD")), 2);
    EXPECT_EQ(Settings()->PreprocessorFlags, (TArray<FString>{TEXT("Other"), TEXT("MY_WORD2")}));
    // Only A-Z fold: other characters compare exactly.
    Settings()->PreprocessorFlags = {TEXT("W\xc3\xa9")};
    // W and w match, but \xa9 and \x89 do not, so this counts as a new word.
    EXPECT_TRUE(Settings()->AddPreprocessorFlag(TEXT("w\xc3\x89")));
}
}
