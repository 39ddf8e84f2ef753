/*
 * Checks how console commands are declared, and how their words, values and output are handled
 * around a run. Small cheat classes, mostly with one deliberate fault each, describe themselves in
 * Define; BuildFrom turns the listed classes into a registry, and the tests read its Errors, look
 * commands up and capture the log. Because one error disables the whole registry, a faulty class
 * is paired with the valid one to show that both disappear. Later tests use the builders, the
 * tokenizer and the save provider without a registry, then follow one run's shared state through
 * scopes, holds and completion.
 */
#include "ConsoleTestRuns.h"
#include "Logging/LogCapture.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleProviders.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleResolution.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <string>

// Declarations used by the cases below; each test builds a registry from the classes it names.
class UTwConsoleGoodCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleGoodCheat, URZ_ConsoleCheat)

public:
    UTwConsoleGoodCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // The argument name has to match a parameter name given to reflection below, here Word.
        // The alias is spelled TestGood while the tests look up testgood, so lookup has to ignore
        // case.
        Command->Name(TEXT("tw.Test.Good"))->Alias(TEXT("TestGood"))->Arg(TEXT("Word"), URZ_ConsoleArgs::String())->Local()->ExecuteByName(TEXT("Run"));
    }
    // The body is empty because the tests only inspect the declaration and do not call the
    // handler.
    void Run(URZ_ConsoleExecution* Context, const FString& Word) {}
};
// ExecuteByName finds the handler by this string, so renaming Run means changing both places. The
// names in braces follow the parameter order: Context first, then the declared arguments.
IMPLEMENT_CLASS(UTwConsoleGoodCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Word"});

class UTwConsoleNoRouteCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleNoRouteCheat, URZ_ConsoleCheat)

public:
    UTwConsoleNoRouteCheat() = default;
    // The handler exists and is reflected, so the missing Local or OnServer is the one fault.
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.NoRoute"))->ExecuteByName(TEXT("Run")); }
    void Run(URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwConsoleNoRouteCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

class UTwConsoleNoHandlerCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleNoHandlerCheat, URZ_ConsoleCheat)

public:
    UTwConsoleNoHandlerCheat() = default;
    // A route is chosen but ExecuteByName is not called, so the handler name stays None, which is
    // the name the expected error shows.
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.NoHandler"))->Local(); }
};
IMPLEMENT_CLASS(UTwConsoleNoHandlerCheat);

class UTwConsoleDuplicateAliasCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleDuplicateAliasCheat, URZ_ConsoleCheat)

public:
    UTwConsoleDuplicateAliasCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // The two aliases differ only in case, which already counts as a duplicate. The log
        // message quotes the second spelling, TWICE.
        Command->Name(TEXT("tw.Test.Twice"))->Alias(TEXT("Twice"))->Alias(TEXT("TWICE"))->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwConsoleDuplicateAliasCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

// Takes the alias of the good cheat.
class UTwConsoleAliasThiefCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleAliasThiefCheat, URZ_ConsoleCheat)

public:
    UTwConsoleAliasThiefCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // Valid on its own; it clashes only when built together with the good cheat, whose alias
        // is TestGood. The good cheat is Local and this one OnServer, so public names have to be
        // unique across routes.
        Command->Name(TEXT("tw.Test.Thief"))->Alias(TEXT("testgood"))->OnServer()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwConsoleAliasThiefCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

// Names a provider that is not registered.
class UTwConsoleUnknownProviderCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleUnknownProviderCheat, URZ_ConsoleCheat)

public:
    UTwConsoleUnknownProviderCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // The handler and its SlotName parameter are in order; only the provider cannot be
        // resolved, because BuildFrom is given the cheat classes alone.
        Command->Name(TEXT("tw.Test.Provider"))
            ->ArgProvider(TEXT("SlotName"), URZ_ConsoleSaveProvider::StaticClass())
            ->OnServer()
            ->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& SlotName) {}
};
IMPLEMENT_CLASS(UTwConsoleUnknownProviderCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "SlotName"});

// Takes the name of the good cheat.
class UTwConsoleNameThiefCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleNameThiefCheat, URZ_ConsoleCheat)

public:
    UTwConsoleNameThiefCheat() = default;
    // Repeats tw.Test.Good in upper case and declares no alias, so the command name is the only
    // thing that can conflict.
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("TW.TEST.GOOD"))->Local()->ExecuteByName(TEXT("Run")); }
    void Run(URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwConsoleNameThiefCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

// Declares one argument twice.
class UTwConsoleTwiceArgumentCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleTwiceArgumentCheat, URZ_ConsoleCheat)

public:
    UTwConsoleTwiceArgumentCheat() = default;
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // The handler takes a single Word, so the second Arg call is the fault, not a missing
        // parameter.
        Command->Name(TEXT("tw.Test.TwiceArgument"))
            ->Arg(TEXT("Word"), URZ_ConsoleArgs::String())
            ->Arg(TEXT("Word"), URZ_ConsoleArgs::String())
            ->Local()
            ->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Word) {}
};
IMPLEMENT_CLASS(UTwConsoleTwiceArgumentCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Word"});

namespace
{
// One row of the fault table: a class to build and the text its rejection has to contain.
struct FDeclarationFaultCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and limited to
    // letters, digits and underscores.
    const char* What;
    // A pointer to StaticClass rather than its result, so the class is first asked for inside the
    // test body and not while the table is built.
    UClass* (*Faulty)();
    // Compared as a part of an error, so the command name and other details around it may vary.
    const TCHAR* Error;
};

class FTwConsoleDeclarationFaults : public ::testing::TestWithParam<FDeclarationFaultCase>
{
};

// True as soon as one error contains the text; a registry without errors gives false.
bool HasErrorContaining(const URZ_ConsoleRegistry& Registry, const TCHAR* Text)
{
    return Registry.Errors.ContainsByPredicate([&](const FString& Error) { return Error.Contains(Text); });
}
}

TEST(TwConsoleRegistry, AValidDeclarationIsFoundByItsNameAndAliasInAnyCase)
{
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({UTwConsoleGoodCheat::StaticClass()});
    // Stops here on errors, since a single one would make the lookups below return null for an
    // unrelated reason. The joined list shows the reason.
    ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    URZ_ConsoleCommandBuilder* ByName = Registry->FindCommand(TEXT("TW.TEST.GOOD"));
    ASSERT_NE(ByName, nullptr);
    // Comparing pointers proves that the alias leads to the same builder and not to a second
    // declaration.
    EXPECT_EQ(Registry->FindCommand(TEXT("testgood")), ByName);
    EXPECT_EQ(ByName->Route, ERZ_ConsoleRoute::Local);
    // Only the declared argument is listed; the handler's Context parameter is not counted.
    EXPECT_EQ(ByName->ArgumentNames, (TArray<FName>{TEXT("Word")}));
    EXPECT_EQ(Registry->FindCommand(TEXT("tw.Test.Missing")), nullptr);
}

TEST_P(FTwConsoleDeclarationFaults, AFaultyDeclarationIsRejectedAndDisablesEveryCommand)
{
    // Has to exist before BuildFrom, because the declaration errors are logged while the registry
    // is being built.
    FLogCapture Capture;
    // The good cheat gives TakenAlias and TakenName something to clash with, and gives the last
    // check a valid command that must vanish.
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({UTwConsoleGoodCheat::StaticClass(), GetParam().Faulty()});
    EXPECT_TRUE(HasErrorContaining(*Registry, GetParam().Error)) << *FString::Join(Registry->Errors, TEXT("\n"));
    EXPECT_TRUE(Capture.Contains(TEXT("Console declaration: ")));
    // Any error disables all declarations, the good one too.
    EXPECT_EQ(Registry->FindCommand(TEXT("tw.Test.Good")), nullptr);
}

// Each row runs as its own test, for example one ending in /NoRoute. The leading bracket in the
// TakenName text ties the match to the end of the registry's prefix, which has the command name
// before it.
INSTANTIATE_TEST_SUITE_P(
    Faults, FTwConsoleDeclarationFaults,
    ::testing::Values(FDeclarationFaultCase{"NoRoute", &UTwConsoleNoRouteCheat::StaticClass, TEXT("Managed handlers must explicitly select Local or OnServer")},
                      FDeclarationFaultCase{"NoHandler", &UTwConsoleNoHandlerCheat::StaticClass, TEXT("Missing reflected function: None")},
                      FDeclarationFaultCase{"DuplicateAlias", &UTwConsoleDuplicateAliasCheat::StaticClass, TEXT("Definition rejected")},
                      FDeclarationFaultCase{"TakenAlias", &UTwConsoleAliasThiefCheat::StaticClass, TEXT("Invalid or conflicting public name: testgood")},
                      FDeclarationFaultCase{"UnknownProvider", &UTwConsoleUnknownProviderCheat::StaticClass,
                                            TEXT("Missing or invalid value/example provider")},
                      FDeclarationFaultCase{"TakenName", &UTwConsoleNameThiefCheat::StaticClass, TEXT("]: Duplicate command name")}),
    [](const ::testing::TestParamInfo<FDeclarationFaultCase>& Info) { return std::string(Info.param.What); });

TEST(TwConsoleRegistry, ADuplicateAliasIsLoggedOnceWhenDeclared)
{
    FLogCapture Capture;
    URZ_ConsoleRegistry::BuildFrom({UTwConsoleDuplicateAliasCheat::StaticClass()});
    // A count of exactly one shows that rejecting the definition later does not log the duplicate
    // again. Define calls Name before Alias, so the message can already carry the command's name.
    EXPECT_EQ(Capture.Count(TEXT("Console definition tw.Test.Twice: duplicate alias TWICE")), 1);
}

TEST(TwConsoleRegistry, ExecByNameGivesOneDeclarationPerClassAndFunction)
{
    // An empty class list gives a usable registry, so ExecByName can be tried without a
    // definitions class.
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({});
    URZ_ConsoleCommandBuilder* First = Registry->ExecByName(UTwConsoleGoodCheat::StaticClass(), TEXT("Run"));
    // Asking again returns the existing builder, so later calls add to one declaration. The key is
    // the pair of class and function: Run on another class gives a different builder.
    EXPECT_EQ(Registry->ExecByName(UTwConsoleGoodCheat::StaticClass(), TEXT("Run")), First);
    EXPECT_NE(Registry->ExecByName(UTwConsoleNoRouteCheat::StaticClass(), TEXT("Run")), First);
    EXPECT_EQ(First->CommandName, TEXT("Run"));
    // A null class still yields a builder, marked invalid, so chained calls have an object to work
    // on.
    EXPECT_TRUE(Registry->ExecByName(nullptr, TEXT("Run"))->bInvalid);
}

TEST(TwConsoleBuilder, ArgumentsAndStatesAreCopiesAndAMissingOneInvalidates)
{
    URZ_ConsoleCommandBuilder* Command = NewObject<URZ_ConsoleCommandBuilder>();
    URZ_ConsoleArgumentBuilder* Template = URZ_ConsoleArgs::String();
    Command->Name(TEXT("tw.Test.Copy"))->Arg(TEXT("A"), Template);
    // Changes the template after it was handed over; the command's argument must stay a String,
    // which proves that Arg stored a copy.
    Template->Kind = ERZ_ConsoleArgumentKind::Boolean;
    EXPECT_EQ(Command->Arguments[0]->Kind, ERZ_ConsoleArgumentKind::String);
    EXPECT_FALSE(Command->bInvalid);
    // A different kind does not make the name new. The second A marks the command invalid and is
    // not added, so the count stays at 1.
    Command->Arg(TEXT("A"), URZ_ConsoleArgs::Bool());
    EXPECT_TRUE(Command->bInvalid);
    EXPECT_EQ(Command->Arguments.Num(), 1);

    URZ_ConsoleCommandBuilder* WithState = NewObject<URZ_ConsoleCommandBuilder>();
    URZ_ConsoleStateBuilder* State = URZ_ConsoleState::Boolean(TEXT("Flag"));
    WithState->State(State->Label(TEXT("A flag")));
    // The same check for states: the label changed after the call must not reach the copy, which
    // keeps the earlier one.
    State->Label(TEXT("Changed"));
    ASSERT_EQ(WithState->States.Num(), 1);
    EXPECT_EQ(WithState->States[0]->DisplayLabel, TEXT("A flag"));
    // Baseline is optional, so Get needs a fallback. Boolean sets it to false without a separate
    // call.
    EXPECT_EQ(WithState->States[0]->Baseline.Get(FString()), TEXT("false"));
    WithState->State(nullptr);
    EXPECT_TRUE(WithState->bInvalid);
}

namespace
{
// A typed line and the words it has to split into, in order.
struct FTokenizeCase
{
    const TCHAR* Line;
    TArray<FString> Words;
};
}

TEST(TwConsoleTokenize, SpacesSeparateQuotesGroupAndBackslashesEscapeInQuotes)
{
    // The fourth line reads Say "a \"b\"" c once C++ has removed its own escapes. The outer quotes
    // hold a and b together across the space, and each backslash keeps an inner quote as text,
    // which gives three words: Say, a "b", and c.
    const FTokenizeCase Cases[] = {
        {TEXT("tw.Game.Save Slot1"), {TEXT("tw.Game.Save"), TEXT("Slot1")}},
        {TEXT("  God  "), {TEXT("God")}},
        {TEXT("TeleportTo \"Old Gnome\""), {TEXT("TeleportTo"), TEXT("Old Gnome")}},
        {TEXT("Say \"a \\\"b\\\"\" c"), {TEXT("Say"), TEXT("a \"b\""), TEXT("c")}},
        {TEXT("Empty \"\""), {TEXT("Empty"), TEXT("")}},
        {TEXT(""), {}},
    };
    for (const FTokenizeCase& Case : Cases)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Case.Line));
        EXPECT_EQ(RZ_Console::TokenizeWords(Case.Line), Case.Words);
    }
}

TEST(TwConsoleSaveProvider, OnlyASingleSafePathComponentIsASlotName)
{
    // The class default object is enough, and the query is left at its defaults, so the verdict
    // rests on the text alone.
    const URZ_ConsoleSaveProvider* Provider = GetDefault<URZ_ConsoleSaveProvider>();
    const FRZ_ConsoleValueContext Query;
    for (const TCHAR* Good : {TEXT("Slot1"), TEXT("My_World-2")})
    {
        EXPECT_TRUE(Provider->ResolveValue(Query, Good).bValid) << TCHAR_TO_UTF8(Good);
    }
    // Two dots contain no separator, so looking for slashes alone would let them through. Forward
    // and backward slashes are both refused, whatever the platform.
    for (const TCHAR* Bad : {TEXT(".."), TEXT("../Elsewhere"), TEXT("a/b"), TEXT("a\\b"), TEXT("")})
    {
        const FRZ_ConsoleValueResult Result = Provider->ResolveValue(Query, Bad);
        EXPECT_FALSE(Result.bValid) << TCHAR_TO_UTF8(Bad);
        EXPECT_TRUE(Result.Error.Contains(TEXT("Invalid save slot name"))) << TCHAR_TO_UTF8(Bad);
    }
}

namespace
{
// A run whose sink records every delivery.
struct FRecordedRun : FTwConsoleRun
{
    // Calling MakeState here is fine because the base part of the run is constructed before this
    // member.
    TSharedPtr<FRZ_ConsoleExecutionState> State = MakeState();
};
}

TEST(TwConsoleDeferral, AHeldRunStaysPendingUntilTheHoldIsReleased)
{
    // Outside a scope there is no current execution, so there is nothing to hold and the result is
    // empty.
    EXPECT_TRUE(RZ_Console::DeferCurrentExecution().IsEmpty());
    FRecordedRun Run;
    // Declared outside the block so that the hold outlives the scope in which it is taken.
    FRZ_ConsoleDeferredHold Hold;
    {
        FRZ_ConsoleExecutionScope Scope(Run.State);
        EXPECT_EQ(RZ_Console::GetCurrentExecution(), Run.State);
        Hold = RZ_Console::DeferCurrentExecution();
    }
    // Leaving the block ends the scope, but the hold remains and is what keeps the run open.
    EXPECT_EQ(RZ_Console::GetCurrentExecution(), nullptr);
    ASSERT_FALSE(Hold.IsEmpty());
    // Nothing dispatches this run, so the test sets the flag itself. Flush then reports Pending
    // output instead of Dispatched, because a hold is outstanding.
    Run.State->bDispatched = true;
    Run.State->Flush();
    EXPECT_EQ(Run.StateWords(), (TArray<FString>{TEXT("Pending output")}));

    // The rest of the work runs later inside the run's scope; its output joins the run.
    {
        FRZ_ConsoleExecutionScope Scope(Hold);
        UE_LOG(LogTemp, Display, TEXT("Loaded."));
    }
    // Releasing empties the caller's hold and moves the run on to Dispatched; the test does not
    // call Flush again.
    RZ_Console::CompleteDeferral(Hold);
    EXPECT_TRUE(Hold.IsEmpty());
    EXPECT_EQ(Run.Lines(), (TArray<FString>{TEXT("[LogTemp] Loaded.")}));
    EXPECT_EQ(Run.StateWords().Last(), TEXT("Dispatched"));
    // A second release changes nothing.
    RZ_Console::CompleteDeferral(Hold);
    // Counting the second release too would leave -1 here.
    EXPECT_EQ(Run.State->PendingCount, 0);
}

// Write and Fail log in LogTemp as the execution's output, each delivered at once on a dispatched run;
// Fail does not end the run, Complete does, and output after it is ignored.
TEST(TwConsoleExecution, WritesAndFailuresAreTheRunsLoggedOutputUntilItCompletes)
{
    FRecordedRun Run;
    Run.State->bDispatched = true;
    URZ_ConsoleExecution* Execution = NewObject<URZ_ConsoleExecution>();
    // Attaching the run's state by hand replaces the registry and handler, so the calls below act
    // on the recorded run directly.
    Execution->State = Run.State;
    Execution->Write(TEXT("Working."));
    Execution->Fail(TEXT("It broke."));
    EXPECT_FALSE(Execution->IsFinished());
    EXPECT_TRUE(Execution->HasFailed());
    Execution->Write(TEXT("Still here."));
    Execution->Complete();
    // Both calls come after Complete and must leave no trace, so three messages remain: Working,
    // It broke and Still here.
    Execution->Write(TEXT("Too late."));
    Execution->Fail(TEXT("Again."));
    EXPECT_EQ(Run.Lines(), (TArray<FString>{TEXT("[LogTemp] Working."), TEXT("[LogTemp] It broke."), TEXT("[LogTemp] Still here.")}));
    const TArray<FRZ_ConsoleOutputMessage> Messages = Run.Messages();
    ASSERT_EQ(Messages.Num(), 3);
    EXPECT_EQ(Messages[0].Level, ERZ_ConsoleOutputLevel::Display);
    EXPECT_EQ(Messages[1].Level, ERZ_ConsoleOutputLevel::Error);
    EXPECT_EQ(Messages[0].Category, TEXT("LogTemp"));
    // The failure sticks: neither the later Write nor Complete turns the final state back into a
    // success.
    EXPECT_EQ(Run.StateWords().Last(), TEXT("Failed"));
}

// An argument declared twice is logged at once, with the command and the argument, and rejects the command.
TEST(TwConsoleRegistry, AnArgumentDeclaredTwiceIsLoggedAndRejected)
{
    FLogCapture Capture;
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::BuildFrom({UTwConsoleTwiceArgumentCheat::StaticClass()});
    EXPECT_TRUE(Capture.Contains(TEXT("Console definition tw.Test.TwiceArgument: missing or duplicate argument Word"), ELogVerbosity::Error));
    // Two fragments are checked so that the text between the brackets stays open.
    EXPECT_TRUE(HasErrorContaining(*Registry, TEXT("tw.Test.TwiceArgument [")));
    EXPECT_TRUE(HasErrorContaining(*Registry, TEXT("]: Definition rejected")));
    EXPECT_EQ(Registry->FindCommand(TEXT("tw.Test.TwiceArgument")), nullptr);
}
