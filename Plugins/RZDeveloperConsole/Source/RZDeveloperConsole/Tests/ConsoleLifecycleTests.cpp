// Rebuilding the console's definitions: at start-up and on every script reload, with the timing
// line, the report of failed declarations and the interruption of running commands.

#include "AngelscriptSettings.h"
#include "ConsoleTestRuns.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Modules/ModuleManager.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleLifecycle.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_DeveloperConsoleToggle.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// Keeps its run open until it is interrupted.
class UTwLifecycleWaitCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwLifecycleWaitCheat, URZ_ConsoleCheat)

public:
    // Local() is what makes this declaration complete. The name given to ExecuteByName is the one
    // the class registers below with Function("Run", ...), so the two strings have to change
    // together.
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.Life.Wait"))->Local()->ExecuteByName(TEXT("Run")); }
    // Defer leaves the run in "Pending output" and listed in the registry's ActiveExecutions, so
    // each later state change in the interruption test comes from outside the handler.
    void Run(URZ_ConsoleExecution* Context) { Context->Defer(); }
};
IMPLEMENT_CLASS(UTwLifecycleWaitCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

// Declares a handler without saying where it runs: a declaration error.
class UTwLifecycleBadCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwLifecycleBadCheat, URZ_ConsoleCheat)

public:
    // Apart from the command name, the missing Local() is the only difference from the waiting
    // command's declaration, so the errors this class causes come from that omission.
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.Life.Bad"))->ExecuteByName(TEXT("Run")); }
    void Run(URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwLifecycleBadCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

// Declares a command under a name the engine console already has.
class UTwLifecycleClashCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwLifecycleClashCheat, URZ_ConsoleCheat)

public:
    // Complete in itself: it is refused only while the engine console holds tw.Test.Life.Taken,
    // which the clash test arranges with a local console variable.
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.Life.Taken"))->Local()->ExecuteByName(TEXT("Run")); }
    void Run(URZ_ConsoleExecution* Context) {}
};
IMPLEMENT_CLASS(UTwLifecycleClashCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

namespace
{
// The profiling switch on for the scope.
struct FProfileValidationOn
{
    // The switch is a console variable shared by the whole process, so it has to be turned off
    // again at the end of the scope or later tests would log timing lines too.
    FProfileValidationOn() { RZ_DeveloperConsoleCVars::ProfileValidation->Set(TEXT("true")); }
    ~FProfileValidationOn()
    {
        // Sets the switch to false instead of putting an earlier value back, so these scopes must
        // not be nested: the inner one's end would stop profiling for the outer one.
        RZ_DeveloperConsoleCVars::ProfileValidation->Set(TEXT("false"));
        // Drops the definitions that the profiled rebuilds installed, so the next test does not
        // start with them.
        URZ_ConsoleRegistry::Reset();
    }
};

// Picks the timing lines out of everything captured, in logging order, so that Lines[0] belongs to
// the earlier rebuild. The space that ends the prefix keeps out longer words that merely begin the
// same way.
TArray<FString> TimingLines(const FLogCapture& Capture)
{
    TArray<FString> Lines;
    for (const FCapturedLogMessage& Message : Capture.GetMessages())
    {
        if (Message.Message.StartsWith(TEXT("ConsoleValidationTiming "))) Lines.Add(Message.Message);
    }
    return Lines;
}

using FTwRunWords = FTwConsoleRun;
}

TEST(TwConsoleLifecycle, EachRebuildLogsOneTimingLineOnlyWhenProfiling)
{
    {
        // The inner block ends this capture before profiling starts, so the second capture counts
        // only the two profiled rebuilds.
        FLogCapture Capture;
        RZConsole_RebuildDefinitions(TEXT("Startup"));
        EXPECT_TRUE(TimingLines(Capture).IsEmpty());
        URZ_ConsoleRegistry::Reset();
    }
    FProfileValidationOn Profiling;
    FLogCapture Capture;
    RZConsole_RebuildDefinitions(TEXT("Startup"));
    RZConsole_RebuildDefinitions(TEXT("SoftReload"));
    const TArray<FString> Lines = TimingLines(Capture);
    ASSERT_EQ(Lines.Num(), 2);
    // Group 1 is the reason, group 2 the status and group 3 the command count. regex_match has to
    // consume the whole line, so a field added, renamed or moved in the log needs the same change
    // here. Either status is accepted, because the test is about the line's form and not about
    // whether the declarations are valid.
    const std::regex Pattern("ConsoleValidationTiming reason=(\\w+) status=(valid|invalid) commands=(\\d+) providers=\\d+ total_ms=[0-9.]+ "
                             "validation_ms=[0-9.]+ reset_ms=[0-9.]+ classes_ms=[0-9.]+ providers_ms=[0-9.]+ declarations_ms=[0-9.]+ "
                             "states_ms=[0-9.]+ arguments_ms=[0-9.]+ names_ms=[0-9.]+ registration_ms=[0-9.]+ reporting_ms=[0-9.]+");
    std::smatch Match;
    // The match results point into the string they were made from, so the converted text needs a
    // named variable that outlives the reads of Match.
    const std::string First = TCHAR_TO_UTF8(*Lines[0]);
    ASSERT_TRUE(std::regex_match(First, Match, Pattern)) << First;
    EXPECT_EQ(Match[1].str(), "Startup");
    // The count logged by the first rebuild is compared with the registry left by the second. They
    // agree because nothing changes the set of declaring classes between the two.
    EXPECT_EQ(Match[3].str(), std::to_string(URZ_ConsoleRegistry::Get()->Commands.Num()));
    const std::string Second = TCHAR_TO_UTF8(*Lines[1]);
    ASSERT_TRUE(std::regex_match(Second, Match, Pattern)) << Second;
    EXPECT_EQ(Match[1].str(), "SoftReload");
}

// A run with no windowing application (a server, a headless run) has no console shortcuts: the
// module makes no command set when it starts, and the shortcut lookups stay empty.
TEST(TwConsoleLifecycle, WithoutAWindowingApplicationTheModuleMakesNoCommandSet)
{
    // A precondition of the test program: with Slate initialized, the empty lookup below would no
    // longer be the expected result.
    ASSERT_FALSE(FSlateApplication::IsInitialized());
    ASSERT_NE(FModuleManager::Get().LoadModule(FName(TEXT("RZDeveloperConsole"))), nullptr);
    EXPECT_EQ(FRZ_ConsoleCommands::Find(), nullptr);
}

// Once the module runs, every accepted script reload builds the definitions anew.
TEST(TwConsoleLifecycle, AScriptReloadRebuildsTheDefinitions)
{
    // Loaded before profiling and the capture begin, so that nothing logged while the module
    // starts can add to the single line expected below.
    ASSERT_NE(FModuleManager::Get().LoadModule(FName(TEXT("RZDeveloperConsole"))), nullptr);
    FProfileValidationOn Profiling;
    // Kept only to be compared with the registry after the reload. It is not dereferenced again,
    // since the rebuild replaces that registry.
    const URZ_ConsoleRegistry* Before = URZ_ConsoleRegistry::Get();
    FLogCapture Capture;
    FScriptHost Host;
    // Raising the event directly stands for a whole reload: the host has loaded no script, so the
    // rebuild comes from the event alone.
    FScriptHost::OnReloadAccepted().Broadcast(Host);
    const TArray<FString> Lines = TimingLines(Capture);
    ASSERT_EQ(Lines.Num(), 1);
    EXPECT_TRUE(Lines[0].StartsWith(TEXT("ConsoleValidationTiming reason=FullReload "))) << *Lines[0];
    EXPECT_NE(URZ_ConsoleRegistry::GetIfBuilt(), Before);
}

TEST(TwConsoleLifecycle, PhasesAddUpOnlyWhileARecordIsCurrent)
{
    // With no record current, entering a phase must do nothing: it neither fails nor creates a
    // record.
    FRZ_ConsoleValidationTiming::EnterPhase(3);
    EXPECT_EQ(FRZ_ConsoleValidationTiming::GetCurrent(), nullptr);
    FRZ_ConsoleValidationTiming Outer;
    {
        // Records nest like a stack. The newest one is current, and its destruction makes the
        // enclosing one current again.
        FRZ_ConsoleValidationTiming Inner;
        EXPECT_EQ(FRZ_ConsoleValidationTiming::GetCurrent(), &Inner);
    }
    EXPECT_EQ(FRZ_ConsoleValidationTiming::GetCurrent(), &Outer);
    // A phase lasts until the next one is entered: the loop's time goes to phase 5, entering 6
    // ends it, and Close ends the record.
    FRZ_ConsoleValidationTiming::EnterPhase(5);
    // volatile keeps the compiler from removing the loop, which has to take measurable time for
    // the check above zero.
    volatile double Sink = 0.0;
    for (int32 Index = 0; Index < 200000; ++Index) Sink = Sink + Index;
    FRZ_ConsoleValidationTiming::EnterPhase(6);
    Outer.Close();
    EXPECT_GT(Outer.GetMilliseconds(5), 0.0);
    // Phase 4 was not entered, so its total is still exactly zero and needs no tolerance.
    EXPECT_EQ(Outer.GetMilliseconds(4), 0.0);
}

TEST(TwConsoleLifecycle, ADeferredCommandIsInterruptedByItsWorldsEndOrARebuild)
{
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwLifecycleWaitCheat::StaticClass()}));
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LifecycleMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    World->InitializeActorsForPlay(FURL(TEXT("LifecycleMap")));
    World->BeginPlay();
    APlayerController* Player = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    ASSERT_NE(Player, nullptr);
    // The command is declared by a cheat class, so the player needs its cheats first; true forces
    // their creation whatever the game mode allows.
    Player->AddCheats(true);

    // Has to live as long as the execution, because the interruption further down reports through
    // the same sink after RunResolved has returned.
    FTwRunWords Run;
    RZ_Console::RunResolved(Player, TEXT("tw.Test.Life.Wait"), Run.Sink());
    EXPECT_EQ(Run.StateWords(), (TArray<FString>{TEXT("Pending output")}));
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    ASSERT_EQ(Registry->ActiveExecutions.Num(), 1);
    // Another world's end leaves it running; its own ends it.
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("LifecycleOther")));
    Registry->InterruptExecutions(Other);
    // The count is still one, so nothing has followed "Pending output".
    EXPECT_EQ(Run.StateWords().Num(), 1);
    Registry->InterruptExecutions(World);
    EXPECT_EQ(Run.StateWords().Last(), TEXT("Failed"));
    EXPECT_TRUE(Run.HasLine(TEXT("Command interrupted: world or script session ended.")));
    EXPECT_TRUE(Registry->ActiveExecutions.IsEmpty());

    // A rebuild interrupts every command still running.
    FTwRunWords Second;
    RZ_Console::RunResolved(Player, TEXT("tw.Test.Life.Wait"), Second.Sink());
    ASSERT_EQ(Registry->ActiveExecutions.Num(), 1);
    // Registry must not be used after this call, because the rebuild puts another registry in its
    // place.
    RZConsole_RebuildDefinitions(TEXT("FullReload"));
    EXPECT_EQ(Second.StateWords().Last(), TEXT("Failed"));

    // With the module running, tearing the world down ends its commands.
    ASSERT_NE(FModuleManager::Get().LoadModule(FName(TEXT("RZDeveloperConsole"))), nullptr);
    // Installs a registry that holds just the waiting command again, so the third run does not
    // depend on what the full rebuild found.
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwLifecycleWaitCheat::StaticClass()}));
    FTwRunWords Third;
    RZ_Console::RunResolved(Player, TEXT("tw.Test.Life.Wait"), Third.Sink());
    // Destroying the unrelated world first shows that the module's teardown handling tells worlds
    // apart and does not end every run.
    Other->DestroyWorld(false);
    EXPECT_EQ(Third.StateWords(), (TArray<FString>{TEXT("Pending output")}));
    // No InterruptExecutions call here: the running module has to react to the teardown by itself.
    World->DestroyWorld(false);
    EXPECT_EQ(Third.StateWords().Last(), TEXT("Failed"));
    // The registry is dropped and both worlds are destroyed before the collection, so that what
    // they held can go with it.
    URZ_ConsoleRegistry::Reset();
    CollectGarbage();
}

TEST(TwConsoleLifecycle, FailedDeclarationsAreReportedWithTheirCount)
{
    URZ_ConsoleRegistry* Registry =
        URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwLifecycleWaitCheat::StaticClass(), UTwLifecycleBadCheat::StaticClass()}));
    ASSERT_FALSE(Registry->Errors.IsEmpty());
    FLogCapture Capture;
    RZ_DeveloperConsole::ReportValidation();
    // The count is read from the registry because one bad declaration may add more than one error;
    // a fixed number would tie this test to the validation's details.
    const FString Report = FString::Printf(TEXT("Developer console declarations failed validation (%d errors). Declared commands are disabled. "
                                                "Fix the declarations and reload scripts; see the log for details."),
                                           Registry->Errors.Num());
    EXPECT_TRUE(Capture.Contains(Report, ELogVerbosity::Error));

    // The same valid class without the bad one. The capture is cleared as well, or the first
    // report would still be counted.
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwLifecycleWaitCheat::StaticClass()}));
    Capture.Clear();
    RZ_DeveloperConsole::ReportValidation();
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    URZ_ConsoleRegistry::Reset();
}

// A name the engine console already holds for something else is a declaration error, and every
// declaration is disabled with it.
TEST(TwConsoleLifecycle, ANameTheEngineConsoleAlreadyHoldsDisablesTheDeclarations)
{
    // Has to exist before the registry is built and stay in scope to the end, because the engine
    // console holds the name only as long as this object lives.
    TAutoConsoleVariable<int32> Taken(TEXT("tw.Test.Life.Taken"), 0, TEXT("Held by the engine console."));
    URZ_ConsoleRegistry* Registry =
        URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwLifecycleWaitCheat::StaticClass(), UTwLifecycleClashCheat::StaticClass()}));
    EXPECT_TRUE(Registry->Errors.ContainsByPredicate([](const FString& Error) { return Error.Contains(TEXT("Console command already registered: tw.Test.Life.Taken")); }))
        << *FString::Join(Registry->Errors, TEXT("\n"));
    EXPECT_EQ(Registry->FindByPublicName(TEXT("tw.Test.Life.Wait")), nullptr) << "the other declarations go too";
    EXPECT_EQ(IConsoleManager::Get().FindConsoleObject(TEXT("tw.Test.Life.Wait"), false), nullptr);
    EXPECT_NE(IConsoleManager::Get().FindConsoleObject(TEXT("tw.Test.Life.Taken"), false), nullptr) << "the engine's object stays";

    // Taken is still registered at this point, so leaving out the clashing class is what brings
    // the waiting command back.
    Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwLifecycleWaitCheat::StaticClass()}));
    EXPECT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    EXPECT_NE(Registry->FindByPublicName(TEXT("tw.Test.Life.Wait")), nullptr);
    EXPECT_NE(IConsoleManager::Get().FindConsoleObject(TEXT("tw.Test.Life.Wait"), false), nullptr);
    URZ_ConsoleRegistry::Reset();
}

// Once the module runs, scripts see the console's define; without the console every entry equal to
// it goes (configured ones too), and it is never added twice.
TEST(TwConsoleLifecycle, ScriptsSeeTheConsoleDefineOnlyWhileTheConsoleIsEnabled)
{
    ASSERT_NE(FModuleManager::Get().LoadModule(FName(TEXT("RZDeveloperConsole"))), nullptr);
    // These settings are the class's default object, shared by the whole process, so the flags are
    // saved here and put back at the end.
    UAngelscriptSettings* Settings = GetMutableDefault<UAngelscriptSettings>();
    const TArray<FString> Saved = Settings->PreprocessorFlags;
    EXPECT_TRUE(Saved.Contains(FString(RZ_DeveloperConsole::ScriptDefine)));
    // Each call compiles in a new host, so it sees the flags as they are at that moment: 1 with
    // the define, 2 without. A failed load gives an unset value, which equals neither.
    const auto GuardedResult = [] {
        FScriptHost Host;
        const bool bLoaded = Host.LoadModuleSource(TEXT("Guarded"), TEXT("Guarded.as"), R"(
int Run()
{
#if RZ_DEVELOPER_CONSOLE
    return 1;
#else
    return 2;
#endif
}
)");
        return bLoaded ? RunScriptIntFunction(Host, TEXT("Guarded"), "int Run()") : TOptional<int32>();
    };
    EXPECT_EQ(GuardedResult(), TOptional<int32>(1));

    // FString equality ignores letter case, so the lower-case entry already counts as the define
    // and enabling adds nothing: two entries before, two after.
    Settings->PreprocessorFlags = {TEXT("Other"), TEXT("rz_developer_console")};
    RZ_DeveloperConsole::ApplyScriptDefine(true);
    EXPECT_EQ(Settings->PreprocessorFlags, (TArray<FString>{TEXT("Other"), TEXT("rz_developer_console")}));
    // Now two entries equal the define, in different case. Disabling has to remove both and leave
    // only "Other".
    Settings->PreprocessorFlags.Add(TEXT("RZ_DEVELOPER_CONSOLE"));
    RZ_DeveloperConsole::ApplyScriptDefine(false);
    EXPECT_EQ(Settings->PreprocessorFlags, (TArray<FString>{TEXT("Other")}));
    EXPECT_EQ(GuardedResult(), TOptional<int32>(2));
    RZ_DeveloperConsole::ApplyScriptDefine(true);
    EXPECT_EQ(Settings->PreprocessorFlags, (TArray<FString>{TEXT("Other"), TEXT("RZ_DEVELOPER_CONSOLE")}));
    // Reached even when a check above fails, since the checks made after the flags change are
    // EXPECTs, which do not leave the test.
    Settings->PreprocessorFlags = Saved;
}
