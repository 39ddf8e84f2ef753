/*
 * Exercises logging from the macros through the category filter to the recorded or printed line.
 * UE_LOG, UE_CLOG and UE_LOGFMT test the category's level, and what passes reaches an FLogCapture,
 * which the tests read back. A category record enters the one FLogCategoryRegistry when it is
 * constructed and leaves it when destroyed; the registry and the Log console command change levels
 * by name. The file-scope categories are shared by the tests, so tests that change levels use
 * local records with names of their own, apart from one whose change is limited back to its
 * default.
 */
#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Logging/LogCategoryRegistry.h"
#include "Logging/LogMacros.h"
#include "Logging/StructuredLog.h"
#include "Misc/OutputDeviceRedirector.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The default level comes first, then the highest level compiled in: this category writes up to
// Log at the start and can be raised to VeryVerbose, the level that All stands for.
DECLARE_LOG_CATEGORY_EXTERN(LogTestDefault, Log, All);
DEFINE_LOG_CATEGORY(LogTestDefault);
DEFINE_LOG_CATEGORY_STATIC(LogTestDisplay, Display, VeryVerbose);
DEFINE_LOG_CATEGORY_STATIC(LogTestCompiledToLog, Log, Log);

namespace
{
struct FHolder
{
    DECLARE_LOG_CATEGORY_CLASS(LogTestMember, Warning, All);
};
DEFINE_LOG_CATEGORY_CLASS(FHolder, LogTestMember);

enum class ETestColour : uint8 { Red = 3 };

// The levels of the messages a capture recorded, in order.
TArray<ELogVerbosity::Type> WrittenLevels(const FLogCapture& Capture)
{
    TArray<ELogVerbosity::Type> Levels;
    for (const FCapturedLogMessage& Message : Capture.GetMessages())
    {
        Levels.Add(Message.Verbosity);
    }
    return Levels;
}
}

TEST(LogCategory, DefaultVerbosityDecidesWhatIsWritten)
{
    // Levels grow in number as they grow less severe, and a message is written when its level is
    // not above that of its category: Warning (3) and Display (4) pass a limit of 4, Log (5) and
    // Verbose (6) do not.
    FLogCapture Capture;
    UE_LOG(LogTestDisplay, Warning, TEXT("warning"));
    UE_LOG(LogTestDisplay, Display, TEXT("display"));
    UE_LOG(LogTestDisplay, Log, TEXT("log"));
    UE_LOG(LogTestDisplay, Verbose, TEXT("verbose"));
    EXPECT_EQ(WrittenLevels(Capture), TArray<ELogVerbosity::Type>({ELogVerbosity::Warning, ELogVerbosity::Display}))
        << "a Display category suppresses Log";

    Capture.Clear();
    UE_LOG(LogTestDefault, Error, TEXT("error"));
    UE_LOG(LogTestDefault, Log, TEXT("log"));
    UE_LOG(LogTestDefault, Verbose, TEXT("verbose"));
    EXPECT_EQ(WrittenLevels(Capture), TArray<ELogVerbosity::Type>({ELogVerbosity::Error, ELogVerbosity::Log}));

    Capture.Clear();
    UE_LOG(FHolder::LogTestMember, Display, TEXT("display"));
    UE_LOG(FHolder::LogTestMember, Warning, TEXT("warning"));
    EXPECT_EQ(WrittenLevels(Capture), TArray<ELogVerbosity::Type>({ELogVerbosity::Warning}));
}

TEST(LogCategory, RecordsKeepNameLevelsAndSuppression)
{
    EXPECT_EQ(LogTestDisplay.GetCategoryName(), FName("LogTestDisplay"));
    EXPECT_EQ(LogTestDisplay.GetDefaultVerbosity(), ELogVerbosity::Display);
    EXPECT_EQ(LogTestDisplay.GetCompileTimeVerbosity(), ELogVerbosity::VeryVerbose);
    EXPECT_EQ(LogTestDisplay.GetVerbosity(), ELogVerbosity::Display);
    EXPECT_TRUE(LogTestDisplay.IsSuppressed(ELogVerbosity::Log));
    EXPECT_FALSE(LogTestDisplay.IsSuppressed(ELogVerbosity::Display));

    // The first template argument is the default level and the second the compiled maximum.
    // ResetToDefaultVerbosity goes back to the first, here Log, after NoLogging has shut out even
    // errors.
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Silent(TEXT("LogTestSilent"));
    Silent.SetVerbosity(ELogVerbosity::NoLogging);
    EXPECT_TRUE(Silent.IsSuppressed(ELogVerbosity::Error));
    EXPECT_FALSE(Silent.IsSuppressed(ELogVerbosity::Fatal)) << "Fatal is never suppressed";
    Silent.ResetToDefaultVerbosity();
    EXPECT_EQ(Silent.GetVerbosity(), ELogVerbosity::Log);
}

TEST(LogCategory, RuntimeVerbosityIsLimitedByTheCompiledMaximum)
{
    FLogCapture Capture;
    // The request is cut down to the compiled maximum, VeryVerbose to Log, rather than refused.
    // This also leaves the shared category at its default for the tests that follow.
    LogTestCompiledToLog.SetVerbosity(ELogVerbosity::VeryVerbose);
    EXPECT_EQ(LogTestCompiledToLog.GetVerbosity(), ELogVerbosity::Log);
    UE_LOG(LogTestCompiledToLog, Verbose, TEXT("compiled out"));
    UE_LOG(LogTestCompiledToLog, Log, TEXT("kept"));
    EXPECT_EQ(Capture.Num(), 1);
    EXPECT_TRUE(Capture.ContainsExact(TEXT("kept")));
    EXPECT_FALSE(UE_LOG_ACTIVE(LogTestCompiledToLog, Verbose));
    EXPECT_TRUE(UE_LOG_ACTIVE(LogTestCompiledToLog, Log));
}

TEST(LogCategory, PrintfMessagesAndConditionalLogging)
{
    FLogCapture Capture;
    const FString Name(TEXT("Tarnwick"));
    UE_LOG(LogTestDefault, Warning, TEXT("Loaded %s in %d ms (%.1f%%)"), *Name, 12, 99.5);
    UE_CLOG(false, LogTestDefault, Warning, TEXT("never"));
    UE_CLOG(true, LogTestDefault, Display, TEXT("conditional %d"), 1);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages();
    ASSERT_EQ(Messages.Num(), 2);
    EXPECT_EQ(Messages[0].Category, FName("LogTestDefault"));
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_STREQ(*Messages[0].Message, "Loaded Tarnwick in 12 ms (99.5%)");
    EXPECT_STREQ(*Messages[1].Message, "conditional 1");
}

TEST(LogCategoryRegistry, RecordsSharingANameAreChangedTogether)
{
    // Three separate records, one name: FName ignores case, so the lower-case Third belongs to the
    // same group.
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::VeryVerbose> First(TEXT("LogTestShared"));
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::VeryVerbose> Second(TEXT("LogTestShared"));
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::VeryVerbose> Third(TEXT("logtestshared"));

    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    const TArray<FLogCategoryBase*> Records = Registry.FindAllByName(FName("LogTestShared"));
    ASSERT_EQ(Records.Num(), 3);
    EXPECT_EQ(Records[0], &First);
    EXPECT_EQ(Records[2], &Third);
    // With several matches the record created first is returned. Code that means all of them has
    // to use FindAllByName, or SetVerbosityByName, which returns the number of records it changed.
    EXPECT_EQ(Registry.FindByName(FString("LOGTESTSHARED")), &First);

    EXPECT_EQ(Registry.SetVerbosityByName(FName("LogTestShared"), ELogVerbosity::Verbose), 3);
    EXPECT_EQ(First.GetVerbosity(), ELogVerbosity::Verbose);
    EXPECT_EQ(Second.GetVerbosity(), ELogVerbosity::Verbose);
    EXPECT_EQ(Third.GetVerbosity(), ELogVerbosity::Verbose);

    // Creation order: the three come one after another, after the file's static categories.
    TArray<FLogCategoryBase*> Order;
    Registry.ForEach([&Order](FLogCategoryBase& Category) { Order.Add(&Category); });
    const int32 FirstIndex = Order.Find(&First);
    ASSERT_NE(FirstIndex, INDEX_NONE);
    EXPECT_GT(FirstIndex, Order.Find(static_cast<FLogCategoryBase*>(&LogTestDefault)));
    EXPECT_EQ(Order.Find(&Second), FirstIndex + 1);
    EXPECT_EQ(Order.Find(&Third), FirstIndex + 2);
}

TEST(LogCategoryRegistry, UnregistersRecordsWhenTheyGo)
{
    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    {
        // The inner scope destroys Temporary before the second lookup. The registry hands out
        // plain pointers, so a record left behind in it would be a dangling one.
        TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Temporary(TEXT("LogTestTemporary"));
        EXPECT_EQ(Registry.FindByName(FName("LogTestTemporary")), &Temporary);
    }
    EXPECT_EQ(Registry.FindByName(FName("LogTestTemporary")), nullptr);
}

TEST(LogCategoryRegistry, ConfigurationSettingsApplyNowAndToLaterRecords)
{
    FLogCategoryRegistry& Registry = FLogCategoryRegistry::Get();
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Existing(TEXT("LogTestConfigured"));
    EXPECT_TRUE(Registry.ApplyVerbositySetting(TEXT("LogTestConfigured"), TEXT(" verbose ")));
    EXPECT_EQ(Existing.GetVerbosity(), ELogVerbosity::Verbose);

    // No record has this name yet: the setting is kept and applied when Later is constructed, so
    // its level is Error and not its default of Log. True means that the setting was understood,
    // not that a record was found.
    EXPECT_TRUE(Registry.ApplyVerbositySetting(TEXT("LogTestConfiguredLater"), TEXT("Error")));
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Later(TEXT("LogTestConfiguredLater"));
    EXPECT_EQ(Later.GetVerbosity(), ELogVerbosity::Error);

    // A refused level is reported as a warning that quotes the setting as Name=Value, so the
    // capture has to be open before the call.
    FLogCapture Capture;
    EXPECT_FALSE(Registry.ApplyVerbositySetting(TEXT("LogTestConfigured"), TEXT("Loud")));
    EXPECT_EQ(Existing.GetVerbosity(), ELogVerbosity::Verbose) << "an unknown level changes nothing";
    EXPECT_TRUE(Capture.Contains(TEXT("LogTestConfigured=Loud"), ELogVerbosity::Warning));
    EXPECT_FALSE(Registry.ApplyVerbositySetting(TEXT("  "), TEXT("Log")));
}

TEST(LogVerbosity, NamesReadBackWithoutRegardToCase)
{
    const ELogVerbosity::Type Levels[] = {ELogVerbosity::NoLogging, ELogVerbosity::Fatal,   ELogVerbosity::Error,
                                          ELogVerbosity::Warning,   ELogVerbosity::Display, ELogVerbosity::Log,
                                          ELogVerbosity::Verbose,   ELogVerbosity::VeryVerbose};
    for (ELogVerbosity::Type Level : Levels)
    {
        EXPECT_EQ(ParseLogVerbosityFromString(FString(ToString(Level)).ToLower()), Level) << ToString(Level);
    }
    EXPECT_EQ(ParseLogVerbosityFromString(TEXT("all")), ELogVerbosity::VeryVerbose);
    EXPECT_EQ(ParseLogVerbosityFromString(TEXT("off")), ELogVerbosity::NoLogging);
    ELogVerbosity::Type Out = ELogVerbosity::Log;
    EXPECT_FALSE(TryParseLogVerbosityFromString(TEXT("Loud"), Out));
    EXPECT_FALSE(TryParseLogVerbosityFromString(TEXT(""), Out));
    EXPECT_STREQ(ToString(static_cast<ELogVerbosity::Type>(12)), "Unknown");
}

TEST(StructuredLog, FieldsAreFilledByPositionAndNamedFieldsInOrder)
{
    struct FCase
    {
        const char* Format;
        TArray<FString> Args;
        const char* Expected;
    };
    // A number picks the argument at that index; a name takes the next one in order, counted by
    // occurrence and not by name, so {Same} twice gives x and y. Numbers do not move that count:
    // in {A} {0} {B}, A takes index 0, {0} reads index 0 again and B takes index 1. A field
    // without an argument stays as written, as does a brace pair with nothing in it, and doubled
    // braces give single ones.
    const FCase Cases[] = {
        {"text {0} {1}", {"a", "b"}, "text a b"},
        {"{1} before {0}", {"a", "b"}, "b before a"},
        {"Loading '{Name}' failed with {Error}", {"Map", "7"}, "Loading 'Map' failed with 7"},
        {"{Same} and {Same}", {"x", "y"}, "x and y"},
        {"{A} {0} {B}", {"first", "second"}, "first first second"},
        {"braces {{literal}} {0}", {"v"}, "braces {literal} v"},
        {"missing {2} and {Name}", {"only"}, "missing {2} and only"},
        {"too few {A} {B}", {"one"}, "too few one {B}"},
        {"unclosed {0", {"v"}, "unclosed {0"},
        {"stray } and { {0}", {"v"}, "stray } and { v"},
        {"empty {} stays", {"v"}, "empty {} stays"},
        {"", {}, ""},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_STREQ(*TW::Logging::FormatStructuredLogMessage(Case.Format, Case.Args), Case.Expected) << Case.Format;
    }
}

TEST(StructuredLog, ArgumentsOfEachKindAreWrittenAsText)
{
    FLogCapture Capture;
    const FString Text(TEXT("str"));
    // The int64 value does not fit in 32 bits, so narrowing it on the way would change the text.
    // Floats drop needless zeros (16.0f gives 16), an enum is written as its number, and a bool as
    // a word.
    UE_LOGFMT(LogTestDefault, Warning, "{S} {N} {B} {F} {D} {I} {E} {C}", Text, FName("Name"), true, 16.0f, 0.25, int64(-5000000000),
              ETestColour::Red, "chars");
    UE_LOGFMT(LogTestDefault, Log, "no fields");
    UE_LOGFMT(LogTestDisplay, Log, "suppressed {0}", 1);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages();
    ASSERT_EQ(Messages.Num(), 2);
    EXPECT_STREQ(*Messages[0].Message, "str Name true 16 0.25 -5000000000 3 chars");
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_STREQ(*Messages[1].Message, "no fields");
}

TEST(OutputDeviceRedirector, StandardLinesNameCategoryAndLevel)
{
    struct FCase
    {
        ELogVerbosity::Type Verbosity;
        FName Category;
        const char* Expected;
    };
    // Display and Log lines carry no level name; the other levels listed here do. An empty FName
    // drops the category prefix as well and leaves the bare text.
    const FCase Cases[] = {
        {ELogVerbosity::Warning, FName("LogTemp"), "LogTemp: Warning: text"},
        {ELogVerbosity::Error, FName("LogTemp"), "LogTemp: Error: text"},
        {ELogVerbosity::Display, FName("LogTemp"), "LogTemp: text"},
        {ELogVerbosity::Log, FName("LogTemp"), "LogTemp: text"},
        {ELogVerbosity::Verbose, FName("LogTemp"), "LogTemp: Verbose: text"},
        {ELogVerbosity::Log, FName(), "text"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_STREQ(*FOutputDeviceRedirector::FormatLine(TEXT("text"), Case.Verbosity, Case.Category), Case.Expected);
    }
}

TEST(LogCategory, FatalMessagesEndTheProgram)
{
    // The threadsafe style runs the test binary again for the child process instead of only
    // forking, which matters when other threads may exist. The statement runs in that child, and
    // the expected text is matched against its stderr.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(UE_LOG(LogTestDefault, Fatal, TEXT("unrecoverable %d"), 3), "LogTestDefault: Fatal: unrecoverable 3");
}

TEST(LogCommand, ShowsSetsAndListsCategories)
{
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> First(TEXT("LogTestCommand"));
    TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Second(TEXT("LogTestCommand"));
    IConsoleManager& Console = IConsoleManager::Get();

    FStringOutputDevice Out;
    // The return value says that the command was recognised, not that it succeeded: the unknown
    // level and the unknown category below return true too and are explained in Out. A successful
    // set also prints one line, so the five commands give five lines.
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log LogTestCommand"), Out, nullptr));
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("log logtestcommand veryverbose"), Out, nullptr));
    EXPECT_EQ(First.GetVerbosity(), ELogVerbosity::VeryVerbose);
    EXPECT_EQ(Second.GetVerbosity(), ELogVerbosity::VeryVerbose);
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log LogTestCommand Loud"), Out, nullptr));
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log LogTestNoSuchCategory Log"), Out, nullptr));
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log"), Out, nullptr));
    EXPECT_EQ(Out.GetLines(), TArray<FString>({
                                  FString("LogTestCommand: Log"),
                                  FString("LogTestCommand: VeryVerbose"),
                                  FString("Unknown verbosity Loud; use one of NoLogging, Fatal, Error, Warning, Display, Log, Verbose, VeryVerbose"),
                                  FString("No log category named LogTestNoSuchCategory"),
                                  FString("Usage: Log <Category> [<Verbosity>] | Log list"),
                              }));

    FStringOutputDevice List;
    EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log list"), List, nullptr));
    const TArray<FString> Lines = List.GetLines();
    EXPECT_TRUE(Lines.Contains(FString("LogTestDisplay: Display")));
    int32 CommandLines = 0;
    for (const FString& Line : Lines)
    {
        // Both records are still alive here, so a list made per record and not per name would
        // count two.
        CommandLines += Line.StartsWith(FString("LogTestCommand:")) ? 1 : 0;
    }
    EXPECT_EQ(CommandLines, 1) << "records sharing a name are listed once";
}
