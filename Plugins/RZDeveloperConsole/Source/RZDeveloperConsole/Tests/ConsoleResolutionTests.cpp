#include "ConsoleTestRuns.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleArguments.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

// The console's players: a transport on every controller, and an exec function of their own.
class ATwResolveController : public APlayerController
{
    DECLARE_CLASS(ATwResolveController, APlayerController)

public:
    ATwResolveController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
    void TwTestPing(int32 Times) { Pings += Times; }
    void TwTestLocalPing() { ++Pings; }
    int32 Pings = 0;
};
IMPLEMENT_CLASS(ATwResolveController)
    .Function("TwTestPing", &ThisClass::TwTestPing, FUNC_Exec, {"Times"})
    .Function("TwTestLocalPing", &ThisClass::TwTestLocalPing, FUNC_Exec);

// An exec function no player has.
class UTwResolveAbsentReceiver : public UObject
{
    DECLARE_CLASS(UTwResolveAbsentReceiver, UObject)

public:
    void TwAbsent() {}
};
IMPLEMENT_CLASS(UTwResolveAbsentReceiver).Function("TwAbsent", &ThisClass::TwAbsent, FUNC_Exec);

class UTwResolveCountCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwResolveCountCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Count"))
            ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Range(0, 100))
            ->Arg(TEXT("Mode"), URZ_ConsoleArgs::String()->ChoiceText(TEXT("Low"))->ChoiceText(TEXT("Medium"))->ChoiceText(TEXT("High"))->DefaultText(TEXT("Low")))
            ->Local()
            ->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, int32 Count, const FString& Mode) { Context->Write(FString::Printf(TEXT("Count=%d Mode=%s"), Count, *Mode)); }
};
IMPLEMENT_CLASS(UTwResolveCountCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Count", "Mode"});

class UTwResolveEchoCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwResolveEchoCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Echo"))->Arg(TEXT("Text"), URZ_ConsoleArgs::String())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Text) { Context->Write(TEXT("Echo:") + Text); }
};
IMPLEMENT_CLASS(UTwResolveEchoCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Text"});

class UTwResolveServerCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwResolveServerCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.OnServer"))->OnServer()->ExecuteByName(TEXT("Run")); }
    void Run(URZ_ConsoleExecution* Context)
    {
        ++Runs;
        Context->Write(TEXT("Ran on the server."));
    }
    static inline int32 Runs = 0;
};
IMPLEMENT_CLASS(UTwResolveServerCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

// A number argument whose type the declaration takes from the handler.
class UTwResolveMismatchCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwResolveMismatchCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Mismatch"))->Arg(TEXT("Amount"), URZ_ConsoleArgs::Inferred())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, int32 Amount)
    {
        ++Runs;
        Context->Write(FString::Printf(TEXT("Amount=%d"), Amount));
    }
    static inline int32 Runs = 0;
};
IMPLEMENT_CLASS(UTwResolveMismatchCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Amount"});

// Runs other lines from inside its handler, as a script would.
class UTwResolveNestCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwResolveNestCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.Nest"))->Local()->ExecuteByName(TEXT("Run")); }
    void Run(URZ_ConsoleExecution* Context)
    {
        URZ_ConsoleRegistry::Execute(Context->GetPlayerController(), TEXT("tw.Test.Echo inner"));
        URZ_ConsoleRegistry::Execute(Context->GetPlayerController(), TEXT("tw.Test.Count 999"));
    }
};
IMPLEMENT_CLASS(UTwResolveNestCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

class UTwResolveDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwResolveDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        Registry->ExecByName(ATwResolveController::StaticClass(), TEXT("TwTestPing"))->Alias(TEXT("TwPing"))->OnServer();
        Registry->ExecByName(ATwResolveController::StaticClass(), TEXT("TwTestLocalPing"))->Alias(TEXT("TwLocalPing"))->Local();
        Registry->ExecByName(UTwResolveAbsentReceiver::StaticClass(), TEXT("TwAbsent"))->Alias(TEXT("TwAbsentAlias"));
        Registry->DescribeConsole(TEXT("tw.Test.ResolveFlag"))->AliasBool(TEXT("TestFlagOn"), true)->AliasBool(TEXT("TestFlagOff"), false);
        Registry->DescribeConsole(TEXT("tw.Test.ResolveLevel"))->Alias(TEXT("TestLevel"));
    }
};
IMPLEMENT_CLASS(UTwResolveDefinitions);

namespace
{
TAutoConsoleVariable<int32> CVarTwResolveLevel(TEXT("tw.Test.ResolveLevel"), 3, TEXT("A level for the resolution tests."));
TAutoConsoleVariable<bool> CVarTwResolveFlag(TEXT("tw.Test.ResolveFlag"), false, TEXT("A flag for the resolution tests."));
TAutoConsoleVariable<int32> CVarTwResolveReadOnly(TEXT("tw.Test.ResolveReadOnly"), 1, TEXT("A fixed value."), ECVF_ReadOnly);

TArray<UClass*> TestDeclarations()
{
    return {UTwResolveCountCheat::StaticClass(), UTwResolveEchoCheat::StaticClass(), UTwResolveServerCheat::StaticClass(),
            UTwResolveNestCheat::StaticClass(), UTwResolveMismatchCheat::StaticClass(), UTwResolveDefinitions::StaticClass()};
}

// A world with one player and the test declarations as the console's registry.
class FTwConsoleResolveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom(TestDeclarations()));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ResolveMap")));
        ASSERT_NE(World, nullptr);
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("ResolveMap")));
        World->BeginPlay();
        Player = World->SpawnActor<ATwResolveController>(ATwResolveController::StaticClass());
        ASSERT_NE(Player, nullptr);
        Player->AddCheats(true);
        ASSERT_NE(Player->CheatManager, nullptr);
        NoCheats = World->SpawnActor<ATwResolveController>(ATwResolveController::StaticClass());
        ASSERT_NE(NoCheats, nullptr);
        ASSERT_EQ(NoCheats->CheatManager, nullptr);
    }
    void TearDown() override
    {
        URZ_ConsoleRegistry::Reset();
        if (World && IsValid(World)) World->DestroyWorld(false);
        World = nullptr;
        CollectGarbage();
    }

    UWorld* World = nullptr;
    ATwResolveController* Player = nullptr;
    ATwResolveController* NoCheats = nullptr;
};

// A line, and what resolving it gives: the resolved line and route, or the refusal.
struct FTwResolveCase
{
    FString Line;
    bool bOk;
    // The resolved line when accepted, the sentence when refused.
    FString Expected;
    bool bServer = false;
};

FString Repeat(const TCHAR* Text, int32 Count)
{
    FString Out;
    for (int32 Index = 0; Index < Count; ++Index) Out += Text;
    return Out;
}
}

TEST(TwConsoleTokens, WordsKeepTheirPlaceQuotesAndEscapes)
{
    const TArray<FRZ_ConsoleToken> Tokens = RZ_Console::Tokenize(TEXT("  say \"a \\\"b\\\"\"x \"\" \\n \"open"));
    ASSERT_EQ(Tokens.Num(), 5);
    EXPECT_EQ(Tokens[0].Text, TEXT("say"));
    EXPECT_EQ(Tokens[0].Start, 2);
    EXPECT_EQ(Tokens[0].End, 5);
    // A quoted middle stays one word; inside quotes \" and \\ escape, any other backslash is kept.
    EXPECT_EQ(Tokens[1].Text, TEXT("a \"b\"x"));
    EXPECT_EQ(Tokens[1].Start, 6);
    EXPECT_EQ(Tokens[2].Text, TEXT(""));
    EXPECT_TRUE(Tokens[2].bClosed);
    EXPECT_EQ(Tokens[3].Text, TEXT("\\n"));
    EXPECT_EQ(Tokens[4].Text, TEXT("open"));
    EXPECT_FALSE(Tokens[4].bClosed);
    EXPECT_EQ(RZ_Console::Tokenize(TEXT("\"a\\\\b\"\\")).Last().Text, TEXT("a\\b\\"));
    const FRZ_ConsoleToken Default;
    EXPECT_TRUE(Default.bClosed);
    EXPECT_EQ(Default.End, 0);
}

TEST(TwConsoleConversion, IntegersAreParsedWithinTheirTypeAndWrittenCanonically)
{
    struct FCase
    {
        const TCHAR* Text;
        const TCHAR* Type;
        bool bOk;
        const TCHAR* Canonical;
    };
    const FCase Cases[] = {
        {TEXT("+0042"), TEXT("int32"), true, TEXT("42")},
        {TEXT("-000"), TEXT("int32"), true, TEXT("0")},
        {TEXT("2147483647"), TEXT("int32"), true, TEXT("2147483647")},
        {TEXT("2147483648"), TEXT("int32"), false, TEXT("")},
        {TEXT("-2147483648"), TEXT("int32"), true, TEXT("-2147483648")},
        {TEXT("255"), TEXT("uint8"), true, TEXT("255")},
        {TEXT("256"), TEXT("uint8"), false, TEXT("")},
        {TEXT("-1"), TEXT("uint8"), false, TEXT("")},
        {TEXT("-32768"), TEXT("int16"), true, TEXT("-32768")},
        {TEXT("18446744073709551615"), TEXT("uint64"), true, TEXT("18446744073709551615")},
        {TEXT("18446744073709551616"), TEXT("uint64"), false, TEXT("")},
        {TEXT("-9223372036854775808"), TEXT("int64"), true, TEXT("-9223372036854775808")},
        {TEXT("99999999999999999999999"), TEXT("int64"), false, TEXT("")},
        {TEXT("+"), TEXT("int32"), false, TEXT("")},
        {TEXT(""), TEXT("int32"), false, TEXT("")},
        {TEXT("1e3"), TEXT("int32"), false, TEXT("")},
        {TEXT("0x10"), TEXT("int32"), false, TEXT("")},
        {TEXT(" 7 "), TEXT("int"), true, TEXT("7")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(*FString::Printf(TEXT("%s as %s"), Case.Text, Case.Type));
        FString Canonical;
        int64 Number = 0;
        const bool bOk = RZ_Console::ParseInteger(Case.Text, Case.Type, Canonical, Number);
        EXPECT_EQ(bOk, Case.bOk);
        EXPECT_EQ(bOk ? Canonical : FString(), FString(Case.Canonical));
    }
}

namespace
{
// Refuses every value with its own sentence; its type id makes it a registered provider.
class UTwRefusingProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(UTwRefusingProvider, URZ_ConsoleValueProvider)

public:
    UTwRefusingProvider() { TypeId = TEXT("TwRefusing"); }
    FRZ_ConsoleValueResult ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const override
    {
        return {false, Value, TEXT("No value is good enough.")};
    }
};
}
IMPLEMENT_CLASS(UTwRefusingProvider);

enum class ETwResolveWeather : uint8
{
    Sunny,
    Rainy,
};
DECLARE_ENUM(ETwResolveWeather)
IMPLEMENT_ENUM(ETwResolveWeather).Value("Sunny", ETwResolveWeather::Sunny).Value("Rainy", ETwResolveWeather::Rainy);

TEST(TwConsoleConversion, ValuesAreCheckedAndConvertedByTheirArgument)
{
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwRefusingProvider::StaticClass()}));
    auto Spec = [](const TCHAR* Type, bool bNumeric, URZ_ConsoleArgumentBuilder* Builder = nullptr) {
        FRZ_ConsoleArgumentSpec Out;
        Out.Name = TEXT("Amount");
        Out.TypeName = Type;
        Out.bNumeric = bNumeric;
        Out.Builder = Builder;
        return Out;
    };
    FRZ_ConsoleArgumentSpec Weather = Spec(TEXT("ETwResolveWeather"), false);
    Weather.Enum = StaticEnum<ETwResolveWeather>();
    struct FCase
    {
        FRZ_ConsoleArgumentSpec Spec;
        const TCHAR* Value;
        bool bOk;
        // The converted value when accepted, the sentence when refused.
        const TCHAR* Expected;
        bool bCheckValues = true;
    };
    const FCase Cases[] = {
        {Spec(TEXT("int32"), true), TEXT("+0042"), true, TEXT("42")},
        {Spec(TEXT("int32"), true), TEXT("4x"), false, TEXT("Amount requires a decimal integer within the range of int32.")},
        {Spec(TEXT("uint8"), true), TEXT("256"), false, TEXT("Amount requires a decimal integer within the range of uint8.")},
        {Spec(TEXT("float"), true), TEXT("1e39"), false, TEXT("Amount requires a finite number.")},
        {Spec(TEXT("double"), true), TEXT("1e39"), true, TEXT("1e39")},
        {Spec(TEXT("double"), true), TEXT("nan"), false, TEXT("Amount requires a finite number.")},
        {Spec(TEXT("double"), true, URZ_ConsoleArgs::Float()->Range(0, 10)), TEXT("10"), true, TEXT("10")},
        {Spec(TEXT("double"), true, URZ_ConsoleArgs::Float()->Range(0, 10)), TEXT("10.5"), false, TEXT("Amount must be between 0 and 10.")},
        {Spec(TEXT("int"), true, URZ_ConsoleArgs::Int()->Range(-1.5, 2.25)), TEXT("3"), false, TEXT("Amount must be between -1.5 and 2.25.")},
        {Spec(TEXT("bool"), false), TEXT("TRUE"), true, TEXT("TRUE")},
        {Spec(TEXT("bool"), false), TEXT("yes"), false, TEXT("Amount requires true, false, 0 or 1.")},
        {Spec(TEXT("FString"), false, URZ_ConsoleArgs::String()->ChoiceText(TEXT("Low"))->ChoiceText(TEXT("Medium"))->ChoiceText(TEXT("High"))),
         TEXT("medium"), true, TEXT("Medium")},
        {Spec(TEXT("FString"), false, URZ_ConsoleArgs::String()->ChoiceText(TEXT("Low"))->ChoiceText(TEXT("Medium"))->ChoiceText(TEXT("High"))),
         TEXT("Max"), false, TEXT("Amount requires one of: Low, Medium, High.")},
        {Spec(TEXT("bool"), false, URZ_ConsoleArgs::Bool()->ChoiceText(TEXT("true"))->ChoiceText(TEXT("false"))), TEXT("1"), true, TEXT("true")},
        {Spec(TEXT("int"), true, URZ_ConsoleArgs::Int()->Choice(5)->Choice(10)), TEXT("+005"), true, TEXT("5")},
        {Weather, TEXT("Rainy"), true, TEXT("Rainy")},
        {Weather, TEXT("1"), true, TEXT("1")},
        {Weather, TEXT("Snowy"), false, TEXT("Amount requires a member of ETwResolveWeather")},
        {Weather, TEXT("7"), false, TEXT("Amount requires a member of ETwResolveWeather")},
        {Spec(TEXT("FString"), false, URZ_ConsoleArgs::Custom(UTwRefusingProvider::StaticClass())), TEXT("x"), false,
         TEXT("Amount: No value is good enough.")},
        {Spec(TEXT("FString"), false, URZ_ConsoleArgs::Custom(UTwRefusingProvider::StaticClass())), TEXT("x"), true, TEXT("x"), false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(*FString::Printf(TEXT("%s as %s"), Case.Value, *Case.Spec.TypeName));
        FString Value = Case.Value;
        FString Error;
        const bool bOk = RZ_Console::ValidateArgument(Case.Spec, FRZ_ConsoleValueContext(), Value, Error, Case.bCheckValues);
        EXPECT_EQ(bOk, Case.bOk) << *Error;
        EXPECT_EQ(bOk ? Value : Error, Case.Expected);
        // A refused value is left as it was.
        EXPECT_EQ(Value, bOk ? Case.Expected : Case.Value);
    }
    URZ_ConsoleRegistry::Reset();
}

TEST_F(FTwConsoleResolveTest, LinesResolveToTheirCanonicalFormOrToOneSentence)
{
    const FTwResolveCase Cases[] = {
        {TEXT(""), false, TEXT("Enter a command.")},
        {TEXT("   "), false, TEXT("Enter a command.")},
        {TEXT("tw.Test.Echo ") + FString::ChrN(4096 - 13, TEXT('x')), true, TEXT("tw.Test.Echo ") + FString::ChrN(4096 - 13, TEXT('x'))},
        {TEXT("tw.Test.Echo ") + FString::ChrN(4096 - 12, TEXT('x')), false, TEXT("Enter one command of at most 4096 characters.")},
        {TEXT("tw.Test.Echo a\nb"), false, TEXT("Enter one command of at most 4096 characters.")},
        {TEXT("tw.Test.Echo a\rb"), false, TEXT("Enter one command of at most 4096 characters.")},
        {TEXT("\"tw.Test.Count 1"), false, TEXT("Close the quoted command name before executing.")},
        {TEXT("ServerExec"), false, TEXT("ServerExec requires a command.")},
        {TEXT("TW.TEST.COUNT +007 medium"), true, TEXT("tw.Test.Count 7 Medium")},
        {TEXT("tw.Test.Count 7"), true, TEXT("tw.Test.Count 7 Low")},
        {TEXT("tw.Test.Count"), false, TEXT("Missing Count.")},
        {TEXT("tw.Test.Count 101"), false, TEXT("Count must be between 0 and 100.")},
        {TEXT("tw.Test.Count 1 Max"), false, TEXT("Mode requires one of: Low, Medium, High.")},
        {TEXT("tw.Test.Count 1 Low extra"), false, TEXT("tw.Test.Count accepts 2 arguments.")},
        {TEXT("tw.Test.Count 1 \"Lo"), false, TEXT("Close the quoted argument before executing.")},
        {TEXT("tw.Test.Echo \"a \\\"b\\\" c\\\\d\""), true, TEXT("tw.Test.Echo \"a \\\"b\\\" c\\\\d\"")},
        {TEXT("tw.Test.Echo \"\""), true, TEXT("tw.Test.Echo \"\"")},
        {TEXT("tw.Test.OnServer"), true, TEXT("tw.Test.OnServer"), true},
        {TEXT("twping 0003"), true, TEXT("twping 3"), true},
        {TEXT("TwTestPing 2"), true, TEXT("TwTestPing 2"), true},
        {TEXT("TwTestPing two"), false, TEXT("Times requires a decimal integer within the range of int32.")},
        {TEXT("TwLocalPing"), true, TEXT("TwLocalPing"), false},
        {TEXT("TwAbsentAlias"), false, TEXT("The command has no receiver for this player.")},
        {TEXT("ServerExec ServerExec tw.Test.Count 2 High"), true, TEXT("tw.Test.Count 2 High"), true},
        {Repeat(TEXT("ServerExec "), 7) + TEXT("tw.Test.Count 2"), true, TEXT("tw.Test.Count 2 Low"), true},
        {Repeat(TEXT("ServerExec "), 8) + TEXT("tw.Test.Count 2"), false, TEXT("Too many nested forwarding commands.")},
        {TEXT("tw.Test.ResolveLevel"), true, TEXT("tw.Test.ResolveLevel")},
        {TEXT("TestLevel =5"), true, TEXT("tw.Test.ResolveLevel =5")},
        {TEXT("tw.Test.ResolveLevel \"5\""), true, TEXT("tw.Test.ResolveLevel \"5\"")},
        {TEXT("tw.Test.ResolveLevel 007"), true, TEXT("tw.Test.ResolveLevel \"7\"")},
        {TEXT("tw.Test.ResolveLevel abc"), false, TEXT("Value requires a decimal integer within the range of int32.")},
        {TEXT("tw.Test.ResolveReadOnly 2"), false, TEXT("Read-only console variable.")},
        {TEXT("tw.Test.ResolveReadOnly ?"), true, TEXT("tw.Test.ResolveReadOnly ?")},
        {TEXT("TestFlagOn"), true, TEXT("tw.Test.ResolveFlag true")},
        {TEXT("testflagoff"), true, TEXT("tw.Test.ResolveFlag false")},
        {TEXT("TestFlagOn 1"), false, TEXT("TestFlagOn accepts no arguments.")},
        // Names nothing declares pass through to the engine untouched.
        {TEXT("tw.No.Such.Thing a  \"b c\""), true, TEXT("tw.No.Such.Thing a  \"b c\"")},
    };
    for (const FTwResolveCase& Case : Cases)
    {
        SCOPED_TRACE(*Case.Line.Left(80));
        FString Resolved, Error;
        bool bServer = false;
        const bool bOk = RZConsole_Resolve(Player, Case.Line, Resolved, bServer, Error);
        EXPECT_EQ(bOk, Case.bOk) << *Error;
        EXPECT_EQ(bOk ? Resolved : Error, Case.Expected);
        EXPECT_EQ(bOk && bServer, Case.bOk && Case.bServer);
        // A refusal is one sentence.
        EXPECT_TRUE(bOk || Error.EndsWith(TEXT("."))) << *Error;
    }
}

TEST_F(FTwConsoleResolveTest, CheatsAreRefusedToPlayersWithoutACheatManager)
{
    for (const TCHAR* Line : {TEXT("tw.Test.Count 1"), TEXT("tw.Test.OnServer"), TEXT("TestFlagOn")})
    {
        SCOPED_TRACE(Line);
        for (APlayerController* Who : {static_cast<APlayerController*>(NoCheats), static_cast<APlayerController*>(nullptr)})
        {
            FString Resolved, Error;
            bool bServer = false;
            EXPECT_FALSE(RZConsole_Resolve(Who, Line, Resolved, bServer, Error));
            EXPECT_EQ(Error, TEXT("Cheats are disabled for this player."));
        }
    }
    // A plain alias and a variable need no cheats.
    FString Resolved, Error;
    bool bServer = false;
    EXPECT_TRUE(RZConsole_Resolve(NoCheats, TEXT("TestLevel 4"), Resolved, bServer, Error)) << *Error;
}

namespace
{
using FTwRecordedRun = FTwConsoleRun;
}

TEST_F(FTwConsoleResolveTest, ExecutionRunsTheResolvedLineWithConvertedArguments)
{
    FTwRecordedRun Count;
    RZ_Console::Execute(Player, TEXT("tw.test.count 05 high"), Count.Sink());
    EXPECT_EQ(Count.StateWords(), (TArray<FString>{TEXT("Dispatched")}));
    EXPECT_TRUE(Count.HasLine(TEXT("Count=5 Mode=High"))) << *FString::Join(Count.Lines(), TEXT("|"));

    FTwRecordedRun Ping;
    RZ_Console::Execute(Player, TEXT("TwPing 4"), Ping.Sink());
    EXPECT_EQ(Ping.StateWords(), (TArray<FString>{TEXT("Dispatched")}));
    EXPECT_EQ(Player->Pings, 4);

    FTwRecordedRun Refused;
    RZ_Console::Execute(Player, TEXT("tw.Test.Count 500"), Refused.Sink());
    EXPECT_EQ(Refused.StateWords(), (TArray<FString>{TEXT("Validation failed")}));
    EXPECT_EQ(Refused.Lines(), (TArray<FString>{TEXT("Count must be between 0 and 100.")}));

    // An unknown name is not a success.
    FTwRecordedRun Unknown;
    RZ_Console::Execute(Player, TEXT("tw.No.Such.Thing"), Unknown.Sink());
    EXPECT_EQ(Unknown.StateWords(), (TArray<FString>{TEXT("Failed")}));
}

// A line that reaches its handler with a word the parameter cannot take (the word was not checked
// against it: resolution refuses such a line first) fails the run before the handler is called.
TEST_F(FTwConsoleResolveTest, AWordTheHandlerCannotTakeFailsTheRunWithoutCallingIt)
{
    UTwResolveMismatchCheat::Runs = 0;
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* State;
        const TCHAR* Line0;
        int32 Runs;
    };
    const FCase Cases[] = {
        {TEXT("tw.Test.Mismatch 12"), TEXT("Dispatched"), TEXT("Amount=12"), 1},
        {TEXT("tw.Test.Mismatch twelve"), TEXT("Failed"), TEXT("Cannot convert argument Amount"), 1},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        FTwRecordedRun Run;
        TSharedPtr<FRZ_ConsoleExecutionState> State = MakeShared<FRZ_ConsoleExecutionState>();
        State->Sink = Run.Sink();
        {
            FRZ_ConsoleExecutionScope Scope(State);
            EXPECT_TRUE(RZ_Console::DispatchResolved(Player, Case.Line));
        }
        State->bDispatched = true;
        State->Flush();
        EXPECT_EQ(Run.StateWords(), (TArray<FString>{Case.State}));
        EXPECT_TRUE(Run.HasLine(Case.Line0)) << *FString::Join(Run.Lines(), TEXT("|"));
        EXPECT_EQ(UTwResolveMismatchCheat::Runs, Case.Runs) << "the handler runs only with a word it takes";
    }
}

// A line a command runs joins the command's output, and so does the refusal of one it cannot run
// (logged while the command runs); the command itself goes on.
TEST_F(FTwConsoleResolveTest, AScriptLineInsideACommandJoinsItsOutputAndARefusedOneIsLogged)
{
    FLogCapture Capture;
    FTwRecordedRun Run;
    RZ_Console::Execute(Player, TEXT("tw.Test.Nest"), Run.Sink());
    EXPECT_EQ(Run.StateWords(), (TArray<FString>{TEXT("Dispatched")}));
    EXPECT_EQ(Run.Lines(), (TArray<FString>{TEXT("[LogTemp] Echo:inner"), TEXT("[LogRZDeveloperConsole] Count must be between 0 and 100.")}));
    EXPECT_EQ(Run.Messages().Last().Level, ERZ_ConsoleOutputLevel::Warning);
    EXPECT_TRUE(Capture.Contains(TEXT("Count must be between 0 and 100.")));
    // Outside a command the line still runs, with no output to deliver.
    URZ_ConsoleRegistry::Execute(Player, TEXT("TwPing 2"));
    EXPECT_EQ(Player->Pings, 2);
}

TEST_F(FTwConsoleResolveTest, AnExecDeclarationWithoutAReceiverFailsTheRun)
{
    // The receiver is gone by the time the line runs: nothing ran, so the run fails.
    FTwRecordedRun Run;
    TSharedPtr<FRZ_ConsoleExecutionState> State = MakeShared<FRZ_ConsoleExecutionState>();
    State->Sink = Run.Sink();
    {
        FRZ_ConsoleExecutionScope Scope(State);
        EXPECT_TRUE(RZ_Console::DispatchResolved(Player, TEXT("TwAbsentAlias")));
    }
    State->bDispatched = true;
    State->Flush();
    EXPECT_EQ(Run.StateWords(), (TArray<FString>{TEXT("Failed")}));
    EXPECT_TRUE(Run.HasLine(TEXT("Console alias has no receiver: TwAbsentAlias")));
}

// A script's line for a player without a console transport runs nothing outside a command and says why.
TEST_F(FTwConsoleResolveTest, AScriptLineForAPlayerWithoutATransportIsDroppedWithAWarning)
{
    APlayerController* Plain = World->SpawnActor<APlayerController>();
    ASSERT_NE(Plain, nullptr);
    Plain->AddCheats(true);
    ASSERT_EQ(URZ_ConsoleTransport::ForPlayer(Plain), nullptr);
    const int32 RunsBefore = UTwResolveServerCheat::Runs;
    FLogCapture Capture;
    URZ_ConsoleRegistry::Execute(Plain, TEXT("tw.Test.OnServer"));
    EXPECT_TRUE(Capture.Contains(TEXT("Console execution transport is unavailable for this player."), ELogVerbosity::Warning));
    EXPECT_EQ(UTwResolveServerCheat::Runs, RunsBefore);
}

// A host whose game mode gives clients cheat managers only when the test says so.
class ATwTransportGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwTransportGameMode, AGameModeBase)

public:
    ATwTransportGameMode() { PlayerControllerClass = ATwResolveController::StaticClass(); }
    bool AllowCheats(APlayerController* P) override { return bAllowClients; }
    static inline bool bAllowClients = false;
};
IMPLEMENT_CLASS(ATwTransportGameMode);

namespace
{
// A host and one client joined over UDP on this machine, with the test declarations.
class FTwConsoleTransportTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom(TestDeclarations()));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        ATwTransportGameMode::bAllowClients = GetParam();
        UTwResolveServerCheat::Runs = 0;
        FNetTestSession::FParams Params;
        Params.GameModeClass = ATwTransportGameMode::StaticClass();
        Params.bUseENet = true;
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        ServerController = Cast<ATwResolveController>(Session->ServerControllerOf(0));
        ClientController = Cast<ATwResolveController>(Session->ClientController(0));
        ASSERT_NE(ServerController, nullptr);
        ASSERT_NE(ClientController, nullptr);
        ASSERT_EQ(ServerController->CheatManager != nullptr, GetParam());
        ClientTransport = URZ_ConsoleTransport::ForPlayer(ClientController);
        ASSERT_NE(ClientTransport, nullptr);
    }
    void TearDown() override
    {
        Session.reset();
        ATwTransportGameMode::bAllowClients = false;
        URZ_ConsoleRegistry::Reset();
    }

    // Runs a line typed on the client until its run ends.
    FTwRecordedRun RunOnClient(const TCHAR* Line)
    {
        FTwRecordedRun Run;
        RZ_Console::Execute(ClientController, Line, Run.Sink());
        Session->TickUntil([&] { return !Run.StateWords().IsEmpty() && Run.StateWords().Last() != TEXT("Pending output"); }, 200);
        return Run;
    }
    // Sends a line to the server as a client that skips its own checks would, and waits for the answer.
    FTwRecordedRun SendRaw(const TCHAR* Line)
    {
        FTwRecordedRun Run;
        ClientTransport->SendToServer(Line, Run.Sink());
        Session->TickUntil([&] { return !Run.StateWords().IsEmpty() && Run.StateWords().Last() != TEXT("Pending output"); }, 200);
        return Run;
    }

    std::unique_ptr<FNetTestSession> Session;
    ATwResolveController* ServerController = nullptr;
    ATwResolveController* ClientController = nullptr;
    URZ_ConsoleTransport* ClientTransport = nullptr;
};
}

TEST_P(FTwConsoleTransportTest, AClientsServerCommandRunsOnceOnTheServerOnlyWhenAllowed)
{
    const bool bAllowed = GetParam();
    const FTwRecordedRun Cheat = RunOnClient(TEXT("tw.Test.OnServer"));
    EXPECT_EQ(Cheat.StateWords().Last(), bAllowed ? TEXT("Dispatched") : TEXT("Unavailable")) << *FString::Join(Cheat.Lines(), TEXT("|"));
    EXPECT_EQ(UTwResolveServerCheat::Runs, bAllowed ? 1 : 0);
    EXPECT_EQ(Cheat.HasLine(TEXT("Ran on the server.")), bAllowed);

    const FTwRecordedRun Ping = RunOnClient(TEXT("TwPing 0002"));
    EXPECT_EQ(Ping.StateWords().Last(), bAllowed ? TEXT("Dispatched") : TEXT("Unavailable"));
    EXPECT_EQ(ServerController->Pings, bAllowed ? 2 : 0);
    EXPECT_EQ(ClientController->Pings, 0);
}

TEST_P(FTwConsoleTransportTest, TheServerRefusesLinesThatAreNotItsCommands)
{
    const int32 LevelBefore = CVarTwResolveLevel.GetValueOnGameThread();
    // A local command, a variable (passed through to the engine), a local exec function and an
    // undeclared name: none of them runs on the server for a client, cheats or not.
    for (const TCHAR* Line : {TEXT("tw.Test.Count 1"), TEXT("tw.Test.ResolveLevel 9"), TEXT("TwLocalPing"), TEXT("tw.No.Such.Thing")})
    {
        SCOPED_TRACE(Line);
        const FTwRecordedRun Run = SendRaw(Line);
        ASSERT_FALSE(Run.StateWords().IsEmpty());
        EXPECT_EQ(Run.StateWords().Last(), TEXT("Unavailable")) << *FString::Join(Run.Lines(), TEXT("|"));
    }
    EXPECT_EQ(CVarTwResolveLevel.GetValueOnGameThread(), LevelBefore);
    EXPECT_EQ(ServerController->Pings, 0);
}

// A client the host keeps from cheating gets the refusal as the run's only output.
class FTwConsoleNoCheatsTest : public FTwConsoleTransportTest
{
};

TEST_P(FTwConsoleNoCheatsTest, ARefusedServerLineIsAnsweredWithItsReason)
{
    ASSERT_EQ(ServerController->CheatManager, nullptr);
    const FTwRecordedRun Run = SendRaw(TEXT("tw.Test.OnServer"));
    ASSERT_FALSE(Run.StateWords().IsEmpty());
    EXPECT_EQ(Run.StateWords().Last(), TEXT("Unavailable"));
    EXPECT_EQ(Run.Lines(), (TArray<FString>{TEXT("Server execution is unavailable or the command is too long.")}));
    ASSERT_FALSE(Run.Messages().IsEmpty());
    EXPECT_EQ(Run.Messages()[0].Level, ERZ_ConsoleOutputLevel::Error);
    EXPECT_EQ(UTwResolveServerCheat::Runs, 0);
}

// Without cheats every line is refused before the rate counts: the rate is tested with them.
class FTwConsoleRateTest : public FTwConsoleTransportTest
{
};

TEST_P(FTwConsoleRateTest, AConnectionIsHeldToItsRateOfLines)
{
    int32 Ran = 0;
    int32 Refused = 0;
    TArray<TUniquePtr<FTwRecordedRun>> Runs;
    for (int32 Index = 0; Index < URZ_ConsoleTransport::MaxLinesPerSecond + 5; ++Index)
    {
        Runs.Add(MakeUnique<FTwRecordedRun>());
        ClientTransport->SendToServer(TEXT("TwPing 1"), Runs.Last()->Sink());
    }
    Session->TickUntil([&] { return Runs.Last()->StateWords().Num() > 0; }, 200);
    for (const TUniquePtr<FTwRecordedRun>& Run : Runs)
    {
        ASSERT_FALSE(Run->StateWords().IsEmpty());
        (Run->StateWords().Last() == TEXT("Dispatched") ? Ran : Refused) += 1;
    }
    EXPECT_EQ(Ran, URZ_ConsoleTransport::MaxLinesPerSecond);
    EXPECT_EQ(Refused, 5);
    EXPECT_EQ(ServerController->Pings, URZ_ConsoleTransport::MaxLinesPerSecond);
}

INSTANTIATE_TEST_SUITE_P(ClientCheats, FTwConsoleRateTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(HostKeepsCheats, FTwConsoleNoCheatsTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Hosts, FTwConsoleTransportTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "ClientCheatsAllowed" : "HostKeepsCheats"; });

namespace
{
// Every delivery of a run, batch by batch, on a state the test drives itself.
struct FTwDeliveries : FTwConsoleRun
{
    TSharedPtr<FRZ_ConsoleExecutionState> State = MakeState();
    void Append(const FString& Text, ERZ_ConsoleOutputLevel Level = ERZ_ConsoleOutputLevel::Log, const FString& Category = FString())
    {
        State->AppendOutput(Text, Level, Category);
    }
};

void ExpectBatchesWithinLimits(const FTwDeliveries& Run)
{
    for (const TArray<FRZ_ConsoleOutputMessage>& Batch : Run.Batches)
    {
        int32 Characters = 0;
        for (const FRZ_ConsoleOutputMessage& Message : Batch) Characters += Message.Text.Len();
        EXPECT_LE(Batch.Num(), FRZ_ConsoleExecutionState::MaxBatchLines);
        EXPECT_LE(Characters, FRZ_ConsoleExecutionState::MaxBatchCharacters);
    }
    // Batches carry no state word; one last delivery carries it alone.
    ASSERT_EQ(Run.Deliveries.Num(), Run.Batches.Num() + 1);
    for (int32 Index = 0; Index + 1 < Run.Deliveries.Num(); ++Index) EXPECT_TRUE(Run.Deliveries[Index].IsEmpty());
    EXPECT_EQ(Run.Deliveries.Last(), TEXT("Dispatched"));
}
}

TEST(TwConsoleOutput, ManyLinesStopAtThePieceLimitWithTheMarker)
{
    FTwDeliveries Run;
    for (int32 Index = 0; Index < 2000; ++Index) Run.Append(FString::Printf(TEXT("line %d"), Index));
    Run.State->bDispatched = true;
    Run.State->Flush();
    const TArray<FString> Lines = Run.Lines();
    ASSERT_EQ(Lines.Num(), FRZ_ConsoleExecutionState::MaxOutputPieces + 1);
    EXPECT_EQ(Lines[1023], TEXT("line 1023"));
    EXPECT_EQ(Lines.Last(), FRZ_ConsoleExecutionState::TruncationMarker);
    // The marker is a warning of its own.
    EXPECT_EQ(Run.Messages().Last().Level, ERZ_ConsoleOutputLevel::Warning);
    ExpectBatchesWithinLimits(Run);
    // Later output of the run is dropped.
    Run.Append(TEXT("late"));
    EXPECT_TRUE(Run.State->Buffered.IsEmpty());
}

// Lines of one level and category join one message; another level, or another category (its case
// aside), starts the next.
TEST(TwConsoleOutput, LinesJoinTheLastMessageOfTheirLevelAndCategory)
{
    FTwDeliveries Run;
    Run.Append(TEXT("a"), ERZ_ConsoleOutputLevel::Log, TEXT("LogOne"));
    Run.Append(TEXT("b"), ERZ_ConsoleOutputLevel::Log, TEXT("logone"));
    Run.Append(TEXT("c"), ERZ_ConsoleOutputLevel::Warning, TEXT("LogOne"));
    Run.Append(TEXT("d"), ERZ_ConsoleOutputLevel::Warning, TEXT("LogTwo"));
    Run.Append(TEXT("e"), ERZ_ConsoleOutputLevel::Warning, TEXT("LogTwo"));
    Run.State->bDispatched = true;
    Run.State->Flush();
    const TArray<FRZ_ConsoleOutputMessage> Messages = Run.Messages();
    ASSERT_EQ(Messages.Num(), 3);
    EXPECT_EQ(Messages[0].Text, TEXT("a\nb\n"));
    EXPECT_EQ(Messages[0].Category, TEXT("LogOne"));
    EXPECT_EQ(Messages[1].Text, TEXT("c\n"));
    EXPECT_EQ(Messages[2].Text, TEXT("d\ne\n"));
    EXPECT_EQ(Run.State->CapturedWrites, 5);
}

// What is logged while a run is current is its output as "[Category] text" at the message's level;
// what is logged while its output is delivered, or with no run current, is not.
TEST(TwConsoleOutput, TheLogCaptureTakesWhatIsLoggedWhileARunIsCurrent)
{
    FTwDeliveries Run;
    UE_LOG(LogTemp, Warning, TEXT("before the run"));
    {
        FRZ_ConsoleExecutionScope Scope(Run.State);
        UE_LOG(LogTemp, Warning, TEXT("careful"));
        UE_LOG(LogTemp, Log, TEXT("plain"));
        UE_LOG(LogTemp, VeryVerbose, TEXT("whisper"));
    }
    UE_LOG(LogTemp, Error, TEXT("after the run"));
    Run.State->Sink = [Sink = Run.Sink()](const TArray<FRZ_ConsoleOutputMessage>& Messages, const FString& Word) {
        UE_LOG(LogTemp, Error, TEXT("logged by the receiver"));
        Sink(Messages, Word);
    };
    Run.State->bDispatched = true;
    Run.State->Flush();
    const TArray<FRZ_ConsoleOutputMessage> Messages = Run.Messages();
    ASSERT_EQ(Messages.Num(), 2) << *FString::Join(Run.Lines(), TEXT("|"));
    EXPECT_EQ(Messages[0].Text, TEXT("[LogTemp] careful\n"));
    EXPECT_EQ(Messages[0].Level, ERZ_ConsoleOutputLevel::Warning);
    EXPECT_EQ(Messages[0].Category, TEXT("LogTemp"));
    EXPECT_EQ(Messages[1].Level, ERZ_ConsoleOutputLevel::Log);
    // The very verbose line is below the category's level: it is not logged at all.
    EXPECT_EQ(Messages[1].Text, TEXT("[LogTemp] plain\n"));
    struct FCase
    {
        ELogVerbosity::Type Verbosity;
        ERZ_ConsoleOutputLevel Level;
    } Cases[] = {
        {ELogVerbosity::Fatal, ERZ_ConsoleOutputLevel::Fatal},     {ELogVerbosity::Error, ERZ_ConsoleOutputLevel::Error},
        {ELogVerbosity::Warning, ERZ_ConsoleOutputLevel::Warning}, {ELogVerbosity::Display, ERZ_ConsoleOutputLevel::Display},
        {ELogVerbosity::Log, ERZ_ConsoleOutputLevel::Log},         {ELogVerbosity::Verbose, ERZ_ConsoleOutputLevel::Verbose},
        {ELogVerbosity::VeryVerbose, ERZ_ConsoleOutputLevel::VeryVerbose},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(RZ_Console::OutputLevelOf(Case.Verbosity), Case.Level) << static_cast<int>(Case.Verbosity);
}

TEST(TwConsoleOutput, AHugeLineIsCutSoTheOutputWithItsMarkerFillsTheLimitExactly)
{
    FTwDeliveries Run;
    Run.Append(FString::ChrN(70000, TEXT('a')));
    Run.State->bDispatched = true;
    Run.State->Flush();
    const TArray<FString> Lines = Run.Lines();
    ASSERT_GE(Lines.Num(), 2);
    EXPECT_EQ(Lines.Last(), FRZ_ConsoleExecutionState::TruncationMarker);
    int32 Kept = 0;
    for (int32 Index = 0; Index + 1 < Lines.Num(); ++Index) Kept += Lines[Index].Len();
    // The piece, its line break and the marker with its own: the whole limit.
    EXPECT_EQ(Kept, 65508);
    EXPECT_EQ(Run.State->CapturedCharacters, FRZ_ConsoleExecutionState::MaxOutputCharacters);
    ExpectBatchesWithinLimits(Run);
}
