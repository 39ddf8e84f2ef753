// The console of a local player: records made by its Execute, routes, the view's input, history
// snapshots and reads on the storage queue, and the save-slot cache.

#include "Async/TaskGraphInterfaces.h"
#include "ConsoleTestRuns.h"
#include "Engine/EngineLoop.h"
#include "Engine/NetTestSession.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/OutputDevice.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecutionToast.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleProviders.h"
#include "RZ_ConsoleValueProvider.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_DeveloperConsoleToggle.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <regex>
#include <string>
#include <unistd.h>

// Stands in for a game's own controller in these tests. It differs from a plain APlayerController
// in two ways that matter here: it carries the transport without which lines read "Unavailable |
// no execution transport", and it has an exec function whose name is also a console command.
class ATwSubsystemController : public APlayerController
{
    DECLARE_CLASS(ATwSubsystemController, APlayerController)

public:
    // The transport is a default subobject, so each controller spawned from this class has one
    // from construction and the fixture needs no step to add it. APlayerWithoutATransportHasNoRoad
    // uses a plain APlayerController to get the opposite case.
    ATwSubsystemController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
    // The body is empty because no test looks at its effect; the catalogue tests need just the
    // name.
    void TwSubShadowed() {}
};
// FUNC_Exec makes this an exec function, and the string has to equal the name of
// GTwSubsystemShadowing below. If one of them is renamed, the catalogue no longer holds two
// entries named "TwSubShadowed" and the shadowing tests fail.
IMPLEMENT_CLASS(ATwSubsystemController).Function("TwSubShadowed", &ThisClass::TwSubShadowed, FUNC_Exec);

// Commands whose names rank against a typed "twsho", and arguments with known values.
#define TW_SUBSYSTEM_NAMED_CHEAT(ClassName, CommandName)                                                                                   \
    class ClassName : public URZ_ConsoleCheat                                                                                              \
    {                                                                                                                                      \
        DECLARE_CLASS(ClassName, URZ_ConsoleCheat)                                                                                         \
                                                                                                                                           \
    public:                                                                                                                                \
        void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT(CommandName))->Local()->ExecuteByName(TEXT("Run")); } \
        void Run(URZ_ConsoleExecution* Context) {}                                                                                         \
    };                                                                                                                                     \
    IMPLEMENT_CLASS(ClassName).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});
// For a typed "twsho" the three names give one case of each rank: "TWSHO" is equal when case is
// ignored, "TwShow" starts with it, and "Zed.TwShoInside" has it further in. They are declared,
// and listed for the registry, in the reverse of the expected order, so a ranking that merely kept
// that order would be noticed.
TW_SUBSYSTEM_NAMED_CHEAT(UTwSubsystemInsideCheat, "Zed.TwShoInside")
TW_SUBSYSTEM_NAMED_CHEAT(UTwSubsystemPrefixCheat, "TwShow")
TW_SUBSYSTEM_NAMED_CHEAT(UTwSubsystemExactCheat, "TWSHO")
#undef TW_SUBSYSTEM_NAMED_CHEAT

class UTwSubsystemPickCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSubsystemPickCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // The default, 8, is deliberately neither the first choice nor the value the test types.
        // With "5" typed the rows are 5, 8, 3: the typed value, then the default, then the choice
        // that is left. Plain declaration order would give 3, 5, 8.
        Command->Name(TEXT("tw.Test.Sub.Pick"))
            ->Help(TEXT("Picks a number."))
            ->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Choice(3)->Choice(5)->Choice(8)->Default(8))
            ->Local()
            ->ExecuteByName(TEXT("Run"));
    }
    // Does nothing, since the tests that name this command read its suggestions and usage and
    // never run it.
    void Run(URZ_ConsoleExecution* Context, int32 Count) {}
};
IMPLEMENT_CLASS(UTwSubsystemPickCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Count"});

// Offers two text values that both begin with "two" when case is ignored, so "TWO" keeps both and
// "tworld" keeps one. The space in "two words" makes that value need quotes when it is put into
// the line.
class UTwSubsystemSayCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSubsystemSayCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        // The alias has no dot and shares no prefix with the full name, so a test that finds
        // "TwSubSay" has found the alias itself and not a match on "tw.Test.Sub.Say".
        Command->Name(TEXT("tw.Test.Sub.Say"))
            ->Alias(TEXT("TwSubSay"))
            ->Arg(TEXT("Text"), URZ_ConsoleArgs::String()->Choice(TEXT("two words"))->Choice(TEXT("Tworld")))
            ->Local()
            ->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Text) {}
};
IMPLEMENT_CLASS(UTwSubsystemSayCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Text"});

// Gives players of the test engine the controller with the transport. The fixture passes this
// class in the engine's start parameters, so it is in force before the local player is made.
class ATwSubsystemGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwSubsystemGameMode, AGameModeBase)

public:
    ATwSubsystemGameMode() { PlayerControllerClass = ATwSubsystemController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwSubsystemGameMode);

// Answers with its own argument behind a fixed prefix. A record whose output holds "Echo:hello"
// therefore shows both that the handler ran and that the argument reached it, and different
// arguments give different commands, which the history keeps as separate records.
class UTwSubsystemEchoCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSubsystemEchoCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Sub.Echo"))->Arg(TEXT("Text"), URZ_ConsoleArgs::String())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Text) { Context->Write(TEXT("Echo:") + Text); }
};
IMPLEMENT_CLASS(UTwSubsystemEchoCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Text"});

// Covers conversion and range checks. "007" arrives as the number 7 and is written back as "7" in
// the resolved command, while 500 lies outside 0 to 100 and is refused before Run. The argument
// has no default, so the bare command is incomplete when submitted from the view.
class UTwSubsystemCountCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSubsystemCountCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Sub.Count"))->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Range(0, 100))->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, int32 Count) { Context->Write(FString::Printf(TEXT("Count=%d"), Count)); }
};
IMPLEMENT_CLASS(UTwSubsystemCountCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Count"});

// A command that must run with authority. In a standalone game or on a host it is finished when
// Execute returns; on a client it stays at "Dispatching" until the server has answered, which the
// network test at the end of the console tests follows.
class UTwSubsystemServerCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSubsystemServerCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.Sub.OnServer"))->OnServer()->ExecuteByName(TEXT("Run")); }
    void Run(URZ_ConsoleExecution* Context) { Context->Write(TEXT("Ran with authority.")); }
};
IMPLEMENT_CLASS(UTwSubsystemServerCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

// Its Sensitive() mark is what SensitiveLinesStayInMemory depends on: the record can be found in
// the history but gets no file. The handler writes nothing, so the password could reach a file
// through the command text alone.
class UTwSubsystemSecretCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSubsystemSecretCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Sub.Login"))->Arg(TEXT("Password"), URZ_ConsoleArgs::String())->Local()->Sensitive()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Password) {}
};
IMPLEMENT_CLASS(UTwSubsystemSecretCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Password"});

// Stays open after its handler returns, until the test lets it go.
class UTwSubsystemWaitCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwSubsystemWaitCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override { Command->Name(TEXT("tw.Test.Sub.Wait"))->Local()->ExecuteByName(TEXT("Run")); }
    // The hold returned by DeferCurrentExecution keeps the run open after this function returns,
    // so its record reads "Pending output" instead of "Dispatched". Dropping the return value here
    // would leave nothing to keep the run open.
    void Run(URZ_ConsoleExecution* Context) { Held = RZ_Console::DeferCurrentExecution(); }
    // Static, so that the fixture can release it without knowing the object the handler ran on.
    // There is room for one held run, and a value left here would outlive the test, which is why
    // TearDown releases it.
    static inline FRZ_ConsoleDeferredHold Held;
};
IMPLEMENT_CLASS(UTwSubsystemWaitCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context"});

namespace
{
TAutoConsoleVariable<int32> CVarTwSubsystemFixed(TEXT("tw.Test.Sub.Fixed"), 1, TEXT("A fixed value."), ECVF_ReadOnly);
// The writable counterpart of the variable above: "tw.Test.Sub.Level 2" has the route "Local"
// where the same form on the fixed one is unavailable.
TAutoConsoleVariable<int32> CVarTwSubsystemLevel(TEXT("tw.Test.Sub.Level"), 1, TEXT("A level."));
// The empty default matters: a suggestion row for it would otherwise have no visible text, so the
// test expects the label "Default (empty)".
TAutoConsoleVariable<FString> CVarTwSubsystemLabel(TEXT("tw.Test.Sub.Label"), TEXT(""), TEXT("A label, empty at first."));
// Registers itself for the life of the process, outside the fixture's registry. Together with the
// controller's exec function of the same name it makes one name with two owners, of which the exec
// entry is expected to be the shadowed one.
FAutoConsoleCommand GTwSubsystemShadowing(TEXT("TwSubShadowed"), TEXT("A console command named like an exec function."),
                                          FConsoleCommandDelegate::CreateLambda([] {}));

// The state text of a run that has finished normally, kept in one place because the outcome,
// snapshot, earlier-run and network tests all compare with it.
const TCHAR* const Dispatched = TEXT("Dispatched");

// A running engine with one local player whose controller has a transport and cheats, the test
// declarations as the registry, and a saved-data folder of its own.
class FTwConsoleSubsystemTest : public ::testing::Test
{
protected:
    // The order of the steps counts. The saved-data folder and the registry are in place before
    // the engine starts, and BeforePlayer runs before the player exists, because the player's
    // console reads the history on disk as it starts.
    void SetUp() override
    {
        PreviousSavedDir = FPaths::ProjectSavedDir();
        const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name are both part of the folder, so tests running side by
        // side in several processes do not count each other's files.
        const std::filesystem::path Folder =
            std::filesystem::temp_directory_path() / ("tw_console_subsystem_" + std::to_string(::getpid()) + "_" + Info->name());
        SavedDir = UTF8_TO_TCHAR(Folder.string().c_str());
        // A process id can come round again, so a folder of the same name may be left from a run
        // that ended early. Its records would be read back as history and spoil the counts.
        IFileManager::Get().DeleteDirectory(*SavedDir, false, true);
        FPaths::SetProjectSavedDir(SavedDir);
        // The declarations are listed by hand, so the registry holds these ten and the tests do
        // not depend on which other cheats are linked in. A new cheat class has to be added here
        // before a test can use its name.
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom(
            {UTwSubsystemEchoCheat::StaticClass(), UTwSubsystemCountCheat::StaticClass(), UTwSubsystemServerCheat::StaticClass(),
             UTwSubsystemSecretCheat::StaticClass(), UTwSubsystemWaitCheat::StaticClass(), UTwSubsystemInsideCheat::StaticClass(),
             UTwSubsystemPrefixCheat::StaticClass(), UTwSubsystemExactCheat::StaticClass(), UTwSubsystemPickCheat::StaticClass(),
             UTwSubsystemSayCheat::StaticClass()}));
        // A faulty declaration stops the test here with the registry's own messages, instead of
        // showing up later as an unknown command.
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ATwSubsystemGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        BeforePlayer();
        MakePlayer();
    }
    // Undoes SetUp in an order that keeps late work harmless: open runs are let go, the engine
    // ends, queued writes finish, and only then do the registry and the folder go.
    void TearDown() override
    {
        // Runs for each test, also for those that never started the waiting command and so have an
        // empty hold. It comes before Loop.Exit so that no deferred run is left over from this
        // test for the next one.
        UTwSubsystemWaitCheat::Held.Release();
        Loop.Exit();
        // Ending the player's session can queue a last set of writes. They have to finish before
        // the folder is deleted, or a late write could bring the folder back or land after the
        // path has been changed.
        FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
        URZ_ConsoleRegistry::Reset();
        FPaths::SetProjectSavedDir(PreviousSavedDir);
        IFileManager::Get().DeleteDirectory(*SavedDir, false, true);
    }
    // What a test puts on disk before the player's console starts.
    virtual void BeforePlayer() {}
    // Returns void because the ASSERT macros need that. Such a macro leaves just the function it
    // stands in, so this is called as the last step of SetUp, where nothing more would run on a
    // half-made player.
    void MakePlayer()
    {
        FString Error;
        // The controller is read from the player right after this call, so the player has to be
        // created together with its controller, which the last argument asks for.
        LocalPlayer = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(LocalPlayer, nullptr) << *Error;
        Controller = LocalPlayer->PlayerController;
        ASSERT_NE(Controller, nullptr);
        // Server commands need a cheat manager: without one their route reads "Unavailable |
        // cheats disabled", as TheRouteDescriptionSaysWhereALineGoes shows by taking it away.
        Controller->AddCheats(true);
        ASSERT_NE(Controller->CheatManager, nullptr);
        // The player looks through a viewport (the toast's card goes there).
        UGameViewportClient* Viewport = NewObject<UGameViewportClient>(Loop.GetGameInstance());
        Viewport->Init(Loop.GetGameInstance());
        Viewport->AddLocalPlayer(LocalPlayer);
        // Found through the controller, but it belongs to the local player: after SwitchController
        // the same object is expected for the new controller.
        Console = URZ_ConsoleSubsystem::ForPlayer(Controller);
        ASSERT_NE(Console, nullptr);
        // Lets the read of the history that begins with the console come to its end. Without it a
        // test could start with an empty history that fills up later, and FTwConsoleEarlierRunTest
        // could not expect its two records at once.
        Settle();
    }

    // Lets the storage queue finish and its results reach the game thread.
    void Settle()
    {
        // The queue goes first because its work posts results to the game thread. In the other
        // order the tasks would be processed before they were posted, and the results would wait
        // for the next call.
        FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
        FTaskGraphInterface::Get().ProcessGameThreadTasks();
    }
    // Frames of the given length, the storage queue settled after each.
    void Advance(float Seconds, int32 Frames = 1)
    {
        // Settling after each frame, not once at the end, makes a write started in one frame
        // visible before the next begins. The file counts after each Advance rely on this.
        for (int32 Frame = 0; Frame < Frames; ++Frame)
        {
            Loop.Tick(Seconds);
            Settle();
        }
    }
    // The history is ordered newest first, so this needs at least one record. It returns a
    // reference into the history, which another Execute may change; tests that need a record later
    // copy its Id and use FindRecord.
    const FRZ_ConsoleRecord& Newest() const { return Console->GetHistory()[0]; }
    FString HistoryFolder() const { return FPaths::Combine(Console->GetStorageDirectory(), TEXT("History")); }
    // Each stored record is one file named after its Id, so the presence of a file answers whether
    // that record was written.
    bool HasFile(const FString& Id) const { return IFileManager::Get().FileExists(*FPaths::Combine(HistoryFolder(), Id + TEXT(".json"))); }
    // Counts the record files directly in the history folder. The two flags of FindFiles ask for
    // files and leave out directories.
    int32 FileCount() const
    {
        TArray<FString> Names;
        IFileManager::Get().FindFiles(Names, *FPaths::Combine(HistoryFolder(), TEXT("*.json")), true, false);
        return Names.Num();
    }

    FEngineLoop Loop;
    FString PreviousSavedDir;
    FString SavedDir;
    // This pointer and the two below are set by MakePlayer and owned by the engine, so they are
    // good until Loop.Exit in TearDown.
    ULocalPlayer* LocalPlayer = nullptr;
    APlayerController* Controller = nullptr;
    URZ_ConsoleSubsystem* Console = nullptr;
};

// regex_match has to cover the whole text, not find a part of it. The pattern "[0-9A-F]{32}"
// therefore also refuses an Id of 33 characters, with no need for anchors.
bool Matches(const FString& Text, const char* Pattern)
{
    return std::regex_match(std::string(TCHAR_TO_UTF8(*Text)), std::regex(Pattern));
}
}

TEST_F(FTwConsoleSubsystemTest, EachLineBecomesARecordWithItsOutcome)
{
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* State;
        const TCHAR* Output;
        const TCHAR* Resolved;
    };
    // The lines differ from each other on purpose, because repeating a command replaces its older
    // record and the count at the end expects one record per case. The first is typed in lower
    // case and must resolve to the declared spelling. A null Resolved marks lines refused by
    // validation, for which no resolved text is compared.
    const FCase Cases[] = {
        {TEXT("tw.test.sub.echo hello"), Dispatched, TEXT("[LogTemp] Echo:hello\n"), TEXT("tw.Test.Sub.Echo hello")},
        {TEXT("tw.Test.Sub.Count 007"), Dispatched, TEXT("[LogTemp] Count=7\n"), TEXT("tw.Test.Sub.Count 7")},
        {TEXT("tw.Test.Sub.OnServer"), Dispatched, TEXT("[LogTemp] Ran with authority.\n"), TEXT("tw.Test.Sub.OnServer")},
        {TEXT("tw.Test.Sub.Count 500"), TEXT("Validation failed"), TEXT("Count must be between 0 and 100."), nullptr},
        {TEXT("tw.Test.Sub.Fixed 3"), TEXT("Validation failed"), TEXT("Read-only console variable."), nullptr},
        {TEXT("tw.No.Such.Command"), TEXT("Failed"), TEXT("[LogPlayerController] Command not recognized"), TEXT("tw.No.Such.Command")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Line);
        // The second argument is free text saying who asked. It must come back unchanged as the
        // record's Source.
        Console->Execute(Case.Line, TEXT("Script words"));
        const FRZ_ConsoleRecord& Record = Newest();
        EXPECT_EQ(Record.Command, Case.Line);
        EXPECT_EQ(Record.State, Case.State) << *Record.Output;
        // Compares just the beginning, so a case may give the start of a longer message. The state
        // is printed with the full output if it does not match.
        EXPECT_TRUE(Record.Output.StartsWith(Case.Output)) << *Record.Output;
        if (Case.Resolved)
        {
            EXPECT_EQ(Record.ResolvedCommand, Case.Resolved);
        }
        EXPECT_EQ(Record.Source, TEXT("Script words"));
        EXPECT_EQ(Record.Context, TEXT("STANDALONE | ") + Loop.GetWorld()->GetName());
        EXPECT_TRUE(Matches(Record.Id, "[0-9A-F]{32}")) << *Record.Id;
        EXPECT_TRUE(Matches(Record.Time, "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z")) << *Record.Time;
    }
    // A refusal is one message at Error level.
    const FRZ_ConsoleRecord* Refused = Console->GetHistory().FindByPredicate([](const FRZ_ConsoleRecord& R) { return R.Command == TEXT("tw.Test.Sub.Count 500"); });
    // Checked before use, since the lambda looks the record up by its exact command text and the
    // pointer is null if that text was altered on the way in.
    ASSERT_NE(Refused, nullptr);
    ASSERT_EQ(Refused->OutputSpans.Num(), 1);
    EXPECT_EQ(Refused->OutputSpans[0].Level, ERZ_ConsoleOutputLevel::Error);
    EXPECT_EQ(Console->GetHistory().Num(), UE_ARRAY_COUNT(Cases));
    EXPECT_FALSE(Console->GetLogMessages().IsEmpty());
}

TEST_F(FTwConsoleSubsystemTest, BlankLinesAreIgnoredAndLongLinesAreCutAndRefused)
{
    // Spaces and tabs count as blank as well as the empty string, and none of them leaves a
    // record, not even a refused one.
    for (const TCHAR* Blank : {TEXT(""), TEXT("   "), TEXT("\t ")}) Console->Execute(Blank, TEXT("Console"));
    EXPECT_TRUE(Console->GetHistory().IsEmpty());

    Console->OpenView();
    // The prefix has 17 characters, so the line has 5017 and is cut to 4096. What is recorded is
    // the prefix and 4079 letters; the line is refused, not run in its shortened form.
    const FString Long = TEXT("tw.Test.Sub.Echo ") + FString::ChrN(5000, TEXT('a'));
    Console->Execute(Long, TEXT("Console"));
    ASSERT_EQ(Console->GetHistory().Num(), 1);
    EXPECT_EQ(Newest().Command, Long.Left(4096));
    EXPECT_EQ(Newest().State, TEXT("Validation failed"));
    // From the view the input comes back with the sentence under it.
    EXPECT_EQ(Console->GetInput(), Long.Left(4096));
    // The caret stands behind the last character that was kept, not at the 5017 of the line as it
    // was given.
    EXPECT_EQ(Console->GetCaret(), 4096);
    EXPECT_EQ(Console->GetHint(), TEXT("Enter one command of at most 4096 characters."));
    EXPECT_TRUE(Console->IsHintError());

    // The same command twice leaves one record, the newer.
    Console->Execute(TEXT("tw.Test.Sub.Echo x"), TEXT("Console"));
    // Copied as a string, because the next Execute removes the record it comes from.
    const FString First = Newest().Id;
    Console->Execute(TEXT("tw.Test.Sub.Echo x"), TEXT("Console"));
    // Two, not three: the refused long line and one "Echo x". The newer Id shows that the second
    // run took the place of the first instead of being dropped.
    EXPECT_EQ(Console->GetHistory().Num(), 2);
    EXPECT_NE(Newest().Id, First);
    EXPECT_EQ(Console->FindRecord(First), nullptr);
}

TEST_F(FTwConsoleSubsystemTest, TheRouteDescriptionSaysWhereALineGoes)
{
    struct FCase
    {
        const TCHAR* Line;
        const TCHAR* Route;
    };
    // The lines on the read-only variable separate setting from reading. "2" and the quoted "=2"
    // are attempts to set it and unavailable, while "?" and the bare name are reads and stay
    // local. "ServerExec" in front turns a local command into a server one, and an empty line has
    // no route text at all.
    const FCase Cases[] = {
        {TEXT(""), TEXT("")},
        {TEXT("tw.Test.Sub.Echo x"), TEXT("Local")},
        {TEXT("tw.Test.Sub.OnServer"), TEXT("Server")},
        {TEXT("ServerExec tw.Test.Sub.Echo x"), TEXT("Server")},
        {TEXT("tw.Test.Sub.Fixed 2"), TEXT("Unavailable | read-only variable")},
        {TEXT("tw.Test.Sub.Fixed \"=2\""), TEXT("Unavailable | read-only variable")},
        {TEXT("tw.Test.Sub.Fixed ?"), TEXT("Local")},
        {TEXT("tw.Test.Sub.Fixed"), TEXT("Local")},
        {TEXT("tw.Test.Sub.Level 2"), TEXT("Local")},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(Console->Describe(Case.Line), Case.Route) << Case.Line;
    EXPECT_EQ(Console->GetContext(), TEXT("STANDALONE"));

    // Without a cheat manager a server command has no road.
    UCheatManager* Cheats = Controller->CheatManager;
    // The manager is removed for one call to Describe and then put back, so teardown meets the
    // controller as MakePlayer left it.
    Controller->CheatManager = nullptr;
    EXPECT_EQ(Console->Describe(TEXT("tw.Test.Sub.OnServer")), TEXT("Unavailable | cheats disabled"));
    Controller->CheatManager = Cheats;
}

TEST_F(FTwConsoleSubsystemTest, APlayerWithoutATransportHasNoRoad)
{
    APlayerController* Plain = Loop.GetWorld()->SpawnActor<APlayerController>(APlayerController::StaticClass());
    ASSERT_NE(Plain, nullptr);
    // The player changes controllers while the console stays the same object, so the route has to
    // be worked out from the current controller and not from what was true at start-up.
    LocalPlayer->SwitchController(Plain);
    ASSERT_EQ(URZ_ConsoleSubsystem::ForPlayer(Plain), Console);
    EXPECT_EQ(Console->Describe(TEXT("tw.Test.Sub.Echo x")), TEXT("Unavailable | no execution transport"));
    // A line with no road still leaves a record, with the state, the route and a sentence as
    // output, so the user can see why nothing happened.
    Console->Execute(TEXT("help"), TEXT("Console"));
    ASSERT_EQ(Console->GetHistory().Num(), 1);
    EXPECT_EQ(Newest().State, TEXT("Unavailable"));
    EXPECT_EQ(Newest().Route, TEXT("Unavailable | no execution transport"));
    EXPECT_EQ(Newest().Output, TEXT("This player has no console execution transport.\n"));
}

TEST_F(FTwConsoleSubsystemTest, TheViewClosesAfterARunUnlessKeptOpen)
{
    // With this setting on, the argument of SubmitInput decides: true keeps the view open for one
    // run, false lets it close. Both are tried with valid commands, so a refusal cannot be what
    // keeps the view open.
    Console->SetAutoCloseOnExecute(true);
    Console->OpenView();
    Console->SetInput(TEXT("tw.Test.Sub.Echo one"));
    Console->SubmitInput(true);
    EXPECT_TRUE(Console->IsViewOpen());
    EXPECT_EQ(Newest().Source, TEXT("Console"));
    EXPECT_EQ(Console->GetInput(), TEXT(""));

    Console->SetInput(TEXT("tw.Test.Sub.Echo two"));
    Console->SubmitInput(false);
    EXPECT_FALSE(Console->IsViewOpen());
    EXPECT_EQ(Newest().Command, TEXT("tw.Test.Sub.Echo two"));

    // A refused input does not run: a space is added for the next word and the hint says why.
    Console->OpenView();
    // Count has no default, so the bare name is an incomplete command. The record count is noted
    // first to show that submitting it adds nothing to the history.
    Console->SetInput(TEXT("tw.Test.Sub.Count"));
    const int32 Records = Console->GetHistory().Num();
    Console->SubmitInput(false);
    EXPECT_EQ(Console->GetHistory().Num(), Records);
    EXPECT_EQ(Console->GetInput(), TEXT("tw.Test.Sub.Count "));
    EXPECT_TRUE(Console->IsHintError());
    EXPECT_FALSE(Console->GetHint().IsEmpty());
    // A caret before a word moves to that word's end first.
    Console->SetInput(TEXT("tw.Test.Sub.Echo  three"), 17);
    Console->SubmitInput(false);
    // "tw.Test.Sub.Echo" ends at 16 and two spaces follow, so the caret at 17 lies between them.
    // "three" takes positions 18 to 22 and its end is 23. That move is the whole effect of the
    // first submit, and no record is made.
    EXPECT_EQ(Console->GetCaret(), 23);
    EXPECT_EQ(Console->GetHistory().Num(), Records);
}

TEST_F(FTwConsoleSubsystemTest, TheViewClosesWhenItsWorldIsTornDown)
{
    Console->OpenView();
    // A second world is made and destroyed first, because the teardown delegate is global: the
    // console has to check which world is ending and ignore those that are not its own.
    UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("SubsystemOther")));
    Other->DestroyWorld(false);
    EXPECT_TRUE(Console->IsViewOpen());
    // The delegate is broadcast by hand, so the console hears that its world is ending while the
    // engine itself stays up for TearDown.
    FWorldDelegates::OnWorldBeginTearDown.Broadcast(Loop.GetWorld());
    EXPECT_FALSE(Console->IsViewOpen());
}

// Steps of 0.3 seconds fall on either side of the half second: nothing is written after the first,
// and after the second, at 0.6, the batch is out.
TEST_F(FTwConsoleSubsystemTest, ChangedRecordsAreWrittenInBatchesHalfASecondApart)
{
    Console->Execute(TEXT("tw.Test.Sub.Echo a"), TEXT("Console"));
    Console->Execute(TEXT("tw.Test.Sub.Echo b"), TEXT("Console"));
    ASSERT_TRUE(Console->IsSnapshotPending());
    Advance(0.3f);
    EXPECT_EQ(FileCount(), 0);
    Advance(0.3f);
    EXPECT_EQ(FileCount(), 2);
    for (const FRZ_ConsoleRecord& Record : Console->GetHistory()) EXPECT_TRUE(HasFile(Record.Id));

    // Ten different numbers, so no record replaces another. The batch size has to be from 5 to 10
    // for the counts here: one batch after 0.6 seconds, none after 0.3 more, and the rest, 12
    // files in all, after a further 0.3.
    for (int32 Index = 0; Index < 10; ++Index) Console->Execute(FString::Printf(TEXT("tw.Test.Sub.Count %d"), Index), TEXT("Console"));
    Advance(0.6f);
    EXPECT_EQ(FileCount(), 2 + FRZ_ConsoleHistory::SnapshotBatch);
    Advance(0.3f);
    EXPECT_EQ(FileCount(), 2 + FRZ_ConsoleHistory::SnapshotBatch);
    Advance(0.3f);
    EXPECT_EQ(FileCount(), 12);
    EXPECT_FALSE(Console->IsSnapshotPending());

    // The record on disk is the finished one.
    FString Text;
    // Reads the file of the last command, "Count 9", to show that it holds the final state and
    // output and not what was known when the run began.
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FPaths::Combine(HistoryFolder(), Newest().Id + TEXT(".json"))));
    FRZ_ConsoleRecord Read;
    ASSERT_TRUE(RZ_Console::RecordFromJson(Text, Read));
    EXPECT_EQ(Read.State, Dispatched);
    EXPECT_EQ(Read.Output, TEXT("[LogTemp] Count=9\n"));
}

TEST_F(FTwConsoleSubsystemTest, SensitiveLinesStayInMemory)
{
    Console->Execute(TEXT("tw.Test.Sub.Login hunter2"), TEXT("Console"));
    const FString Secret = Newest().Id;
    Console->Execute(TEXT("tw.Test.Sub.Echo plain"), TEXT("Console"));
    const FString Plain = Newest().Id;
    // Save does not wait for the half-second step, so no frames are advanced here. The plain
    // record proves that writing took place; without it, a missing file for the sensitive one
    // would prove nothing.
    Console->Save();
    Settle();
    EXPECT_TRUE(HasFile(Plain));
    EXPECT_FALSE(HasFile(Secret));
    EXPECT_NE(Console->FindRecord(Secret), nullptr);
}

TEST_F(FTwConsoleSubsystemTest, EndingTheSessionInterruptsOpenRunsAndWritesEverything)
{
    // Held open by UTwSubsystemWaitCheat, so this run is still unfinished when the session ends.
    // Its Id is copied because twelve newer records follow.
    Console->Execute(TEXT("tw.Test.Sub.Wait"), TEXT("Console"));
    const FString Waiting = Newest().Id;
    EXPECT_EQ(Newest().State, TEXT("Pending output"));
    for (int32 Index = 0; Index < 12; ++Index) Console->Execute(FString::Printf(TEXT("tw.Test.Sub.Echo %d"), Index), TEXT("Console"));
    Console->EndPlayerSession();
    EXPECT_TRUE(Console->IsShuttingDown());
    Settle();
    // The waiting run and the twelve echoes make 13 files. No frame is advanced between the end of
    // the session and this count, so the last write cannot depend on the timed batches.
    EXPECT_EQ(FileCount(), 13);
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FPaths::Combine(HistoryFolder(), Waiting + TEXT(".json"))));
    FRZ_ConsoleRecord Read;
    ASSERT_TRUE(RZ_Console::RecordFromJson(Text, Read));
    // The state was changed before the record was written; on disk the run is marked as
    // interrupted and no longer as "Pending output".
    EXPECT_EQ(Read.State, TEXT("Interrupted - player session ended"));
    // Nothing is recorded any more.
    Console->Execute(TEXT("tw.Test.Sub.Echo late"), TEXT("Console"));
    // After shutdown Execute leaves the history alone, so the newest record is still the last echo
    // of the loop, "Echo 11".
    EXPECT_NE(Newest().Command, TEXT("tw.Test.Sub.Echo late"));
}

namespace
{
// Two records of an earlier run are on disk when the player's console starts.
class FTwConsoleEarlierRunTest : public FTwConsoleSubsystemTest
{
protected:
    // Runs inside SetUp when the saved-data folder is set and the console does not exist yet. This
    // is why it uses the free function GetStorageDirectory and not the method of the console.
    void BeforePlayer() override
    {
        FRZ_ConsoleRecord Finished;
        Finished.Id = FGuid::NewGuid().ToString(EGuidFormats::Digits);
        Finished.Command = TEXT("tw.Test.Sub.Echo old");
        Finished.Time = TEXT("2026-01-01T10:00:00.000Z");
        Finished.State = Dispatched;
        // Copied from the finished record and then given its own Id, command, time and state. The
        // Id must differ because it names the file, and the time, one second later, makes this the
        // newer of the two.
        FRZ_ConsoleRecord Unfinished = Finished;
        Unfinished.Id = FGuid::NewGuid().ToString(EGuidFormats::Digits);
        Unfinished.Command = TEXT("tw.Test.Sub.Wait");
        Unfinished.Time = TEXT("2026-01-01T10:00:01.000Z");
        // "Dispatching" is the state of a run that has not ended. Nothing can finish it in a new
        // session, so on reading it is expected to turn into "Previous session - completion
        // unknown", while the finished one keeps its state.
        Unfinished.State = TEXT("Dispatching");
        EarlierIds = {Finished.Id, Unfinished.Id};
        ASSERT_TRUE(RZConsole_WriteHistory(RZ_Console::GetStorageDirectory(), {Finished, Unfinished}).IsEmpty());
    }
    // Oldest first, the reverse of the history's order: index 1 here is index 0 there.
    TArray<FString> EarlierIds;
};
}

TEST_F(FTwConsoleEarlierRunTest, RecordsOfEarlierRunsAreReadBackOnceWithinFiveSeconds)
{
    // The records are there without opening the view, because the console reads them at start-up
    // and MakePlayer waits for that.
    ASSERT_EQ(Console->GetHistory().Num(), 2);
    EXPECT_EQ(Newest().Id, EarlierIds[1]);
    EXPECT_EQ(Newest().State, TEXT("Previous session - completion unknown"));
    EXPECT_EQ(Console->GetHistory()[1].State, Dispatched);

    // The read at start-up was just now: opening the view does not start another.
    Console->Execute(TEXT("tw.Test.Sub.Echo new"), TEXT("Console"));
    // Opening the view can start a read of the history, but not when the last one is less than
    // five seconds old. Both openings here fall inside that time.
    Console->OpenView();
    EXPECT_FALSE(Console->IsHistoryReadInFlight());
    Console->CloseView();
    Console->OpenView();
    EXPECT_FALSE(Console->IsHistoryReadInFlight());
    // Records read back are never written again; this run's are.
    Settle();
    EXPECT_EQ(Newest().Command, TEXT("tw.Test.Sub.Echo new"));
    // The two earlier files and one for the new command.
    EXPECT_EQ(FileCount(), 3);
}

TEST_F(FTwConsoleSubsystemTest, SaveSlotsComeFromABackgroundScanKeptForTenSeconds)
{
    // Slots lie one folder below the root, so the scan has to go into subfolders. The text file
    // next to the save checks that other extensions are passed over.
    const FString Root = FPaths::Combine(SavedDir, TEXT("Slots"));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("{}"), *FPaths::Combine(Root, TEXT("One"), TEXT("Meadow.json"))));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("{}"), *FPaths::Combine(Root, TEXT("One"), TEXT("notes.txt"))));

    // The first call cannot answer at once: it returns an empty list, starts the scan and leaves a
    // hint for the user. The result is picked up by a later call, after Settle has brought it to
    // the game thread.
    EXPECT_TRUE(Console->GetCachedAsyncOptions(Root).IsEmpty());
    EXPECT_EQ(Console->GetHint(), TEXT("Loading save slots..."));
    Settle();
    const TArray<FRZ_ConsoleOption> Options = Console->GetCachedAsyncOptions(Root);
    ASSERT_EQ(Options.Num(), 1);
    // The file's name without its extension serves as both value and label.
    EXPECT_EQ(Options[0].Value, TEXT("Meadow"));
    EXPECT_EQ(Options[0].Label, TEXT("Meadow"));
    // The detail is a date and time written as year.month.day-hour.minute.second. Its value
    // changes from run to run, so just the shape is compared.
    EXPECT_TRUE(Matches(Options[0].Detail, "\\d{4}\\.\\d\\d\\.\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d")) << *Options[0].Detail;

    // Within ten seconds the cached list stands, with no new scan.
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("{}"), *FPaths::Combine(Root, TEXT("Two"), TEXT("Marsh.json"))));
    // The result is ignored on purpose. This call is the chance for a wrong second scan to start,
    // and Settle would let it finish; "Marsh" would then raise the next count to 2.
    Console->GetCachedAsyncOptions(Root);
    Settle();
    EXPECT_EQ(Console->GetCachedAsyncOptions(Root).Num(), 1);
}

TEST_F(FTwConsoleSubsystemTest, TheSaveSlotProviderAsksThePlayersCache)
{
    const URZ_ConsoleSaveProvider* Provider = GetDefault<URZ_ConsoleSaveProvider>();
    // The provider is given nothing but the controller and an empty input, so it has to find the
    // console of that player by itself. The hint appearing on that console shows that it did.
    const FRZ_ConsoleValueContext Query{Controller, FString()};
    EXPECT_TRUE(Provider->Complete(Query).IsEmpty());
    EXPECT_EQ(Console->GetHint(), TEXT("Loading save slots..."));
    Settle();
    TArray<FString> Cached;
    // The cache is kept per directory, so the same save directory the provider uses must be asked
    // for here. No save is made in this test; the two lists are compared with each other and not
    // with fixed names.
    for (const FRZ_ConsoleOption& Option : Console->GetCachedAsyncOptions(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory())) Cached.Add(Option.Value);
    TArray<FString> Offered;
    for (const FRZ_ConsoleOption& Option : Provider->Complete(Query)) Offered.Add(Option.Value);
    EXPECT_EQ(Offered, Cached);
}

// The toggle command opens the view only for a player in a game viewport while the windowing
// application runs; a headless run (no viewport, no windowing) gets the sentence and nothing opens.
TEST_F(FTwConsoleSubsystemTest, TheToggleCommandOpensThePlayersViewOnlyInAGameViewport)
{
    // The hooks and the windowing application go back as they were on every way out.
    struct FScopedToggle
    {
        // The toggle command reaches the console through two static delegates. They are bound here
        // to the real functions, so the test covers the path from the command to the view.
        FScopedToggle()
        {
            FRZ_DeveloperConsoleToggle::OnIsEnabled().BindStatic(&RZ_DeveloperConsole::IsEnabled);
            FRZ_DeveloperConsoleToggle::OnToggle().BindStatic(&URZ_ConsoleSubsystem::ToggleForWorld);
        }
        // Runs also when an ASSERT leaves the test early. The delegates and the windowing
        // application are global, and leaving them set would change the headless case for tests
        // that come later.
        ~FScopedToggle()
        {
            FSlateApplication::Shutdown();
            FRZ_DeveloperConsoleToggle::OnIsEnabled().Unbind();
            FRZ_DeveloperConsoleToggle::OnToggle().Unbind();
        }
    } const Hooks;
    const TCHAR* const NeedsViewport = TEXT("The developer console requires a local player in a game viewport.");
    // Gives back what the command printed, without the white space at its end. An empty text
    // therefore means that the toggle was carried out without complaint.
    auto Toggle = [](UWorld* World) {
        FStringOutputDevice Output;
        FRZ_DeveloperConsoleToggle::Toggle({}, World, Output);
        return FString(Output.TrimEnd());
    };

    // Headless: no viewport and no windowing application.
    EXPECT_EQ(Toggle(Loop.GetWorld()), NeedsViewport);
    EXPECT_FALSE(Console->IsViewOpen());

    UGameViewportClient* Viewport = MakePlayerViewport(Loop.GetGameInstance(), LocalPlayer, nullptr);
    EXPECT_EQ(Loop.GetGameInstance()->GetGameViewportClient(), Viewport);
    // A viewport, but the windowing application does not run.
    EXPECT_EQ(Toggle(Loop.GetWorld()), NeedsViewport);
    EXPECT_FALSE(Console->IsViewOpen());

    // The one thing changed since the last refusal, so the application not running was the reason
    // for it. The next toggle opens the view and the one after it closes it.
    FSlateApplication::Create();
    EXPECT_EQ(Toggle(Loop.GetWorld()), TEXT(""));
    EXPECT_TRUE(Console->IsViewOpen());
    EXPECT_EQ(Toggle(Loop.GetWorld()), TEXT(""));
    EXPECT_FALSE(Console->IsViewOpen());
    EXPECT_EQ(Toggle(nullptr), NeedsViewport);
    // A player who does not look through the viewport has nothing to open.
    LocalPlayer->ViewportClient = nullptr;
    // The viewport and the application are still there, but this player no longer points to the
    // viewport. The check has to look at the player and not just at the game instance.
    EXPECT_EQ(Toggle(Loop.GetWorld()), NeedsViewport);
    EXPECT_FALSE(Console->IsViewOpen());
    // An argument only prints the usage.
    LocalPlayer->ViewportClient = Viewport;
    FStringOutputDevice Usage;
    // The player's viewport is back by now, so a plain toggle would open the view; that it stays
    // closed is due to the argument alone.
    FRZ_DeveloperConsoleToggle::Toggle({TEXT("now")}, Loop.GetWorld(), Usage);
    EXPECT_EQ(Usage.TrimEnd(), TEXT("Usage: tw.Debug.Console.Toggle"));
    EXPECT_FALSE(Console->IsViewOpen());
    Viewport->RemoveFromRoot();
}

TEST(TwConsoleEnabled, TheSwitchNoDeveloperConsoleTurnsTheConsoleOff)
{
    struct FCase
    {
        const TCHAR* CommandLine;
        bool bEnabled;
    };
    // The switch is found in any case and among other words, but it must be a whole word: with one
    // letter more, as in "-NoDeveloperConsoleX", the console stays on.
    const FCase Cases[] = {
        {TEXT(""), true},
        {TEXT("Meadow -log"), true},
        {TEXT("-NoDeveloperConsole"), false},
        {TEXT("Meadow -nodeveloperconsole -log"), false},
        {TEXT("-NoDeveloperConsoleX"), true},
    };
    for (const FCase& Case : Cases) EXPECT_EQ(RZ_DeveloperConsole::IsEnabledFor(Case.CommandLine), Case.bEnabled) << Case.CommandLine;
    // Asks about the real command line of the test program, which is expected not to carry the
    // switch.
    EXPECT_TRUE(RZ_DeveloperConsole::IsEnabled());
}

// A host that lets its clients cheat.
class ATwSubsystemNetGameMode : public ATwSubsystemGameMode
{
    DECLARE_CLASS(ATwSubsystemNetGameMode, ATwSubsystemGameMode)

public:
    bool AllowCheats(APlayerController* P) override { return true; }
};
IMPLEMENT_CLASS(ATwSubsystemNetGameMode);

// Does not use the fixture, because it needs a server and a client in one process instead of one
// engine. It therefore sets the folder and the registry itself and puts them back at the end.
TEST(TwConsoleSubsystemNet, AClientsServerCommandWaitsForTheServerWhileTheHostRunsItAtOnce)
{
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / ("tw_console_subsystem_net_" + std::to_string(::getpid()));
    const FString PreviousSavedDir = FPaths::ProjectSavedDir();
    FPaths::SetProjectSavedDir(UTF8_TO_TCHAR(Folder.string().c_str()));
    URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwSubsystemServerCheat::StaticClass()}));
    {
        // The inner block ends the session before the lines below it run, so the storage queue is
        // waited for when neither console can add to it any more.
        FNetTestSession::FParams Params;
        Params.GameModeClass = ATwSubsystemNetGameMode::StaticClass();
        FNetTestSession Session(Params);
        ASSERT_TRUE(Session.IsReady());
        // Client and host each have a console of their own, with separate histories, though they
        // live in one process.
        URZ_ConsoleSubsystem* Client = URZ_ConsoleSubsystem::ForPlayer(Session.ClientController(0));
        URZ_ConsoleSubsystem* Host = URZ_ConsoleSubsystem::ForPlayer(RZ_Console::FindLocalPlayer(Session.Server()));
        ASSERT_NE(Client, nullptr);
        ASSERT_NE(Host, nullptr);
        EXPECT_EQ(Client->GetContext(), TEXT("CLIENT"));
        EXPECT_EQ(Host->GetContext(), TEXT("SERVER"));

        // The host already has authority, so the record is finished as soon as Execute returns,
        // with no tick in between. The client's record below has to pass through "Dispatching"
        // first.
        Host->Execute(TEXT("tw.Test.Sub.OnServer"), TEXT("Console"));
        EXPECT_EQ(Host->GetHistory()[0].State, Dispatched);

        Client->Execute(TEXT("tw.Test.Sub.OnServer"), TEXT("Console"));
        // Copied as a string and looked up again on each use, because the record is updated while
        // the session ticks and a pointer to it need not stay good.
        const FString Id = Client->GetHistory()[0].Id;
        EXPECT_EQ(Client->GetHistory()[0].Route, TEXT("Server"));
        EXPECT_EQ(Client->GetHistory()[0].State, TEXT("Dispatching"));
        // Ends as soon as the state changes and gives up after 200 ticks, so an answer that never
        // comes fails the test instead of hanging it.
        EXPECT_TRUE(Session.TickUntil([&] { return Client->FindRecord(Id)->State != TEXT("Dispatching"); }, 200));
        EXPECT_EQ(Client->FindRecord(Id)->State, Dispatched);
        // The text was written by the handler on the server and has come back into the client's
        // own record.
        EXPECT_EQ(Client->FindRecord(Id)->Output, TEXT("[LogTemp] Ran with authority.\n"));
    }
    FRZ_ConsoleStorageQueue::Get().WaitUntilIdle();
    URZ_ConsoleRegistry::Reset();
    FPaths::SetProjectSavedDir(PreviousSavedDir);
    std::filesystem::remove_all(Folder);
}

namespace
{
// The toast's duration for the scope.
struct FTwFeedbackDuration
{
    // The duration is a shared setting of the process, so it is changed for a scope and not just
    // assigned; the destructor sets it to 2 seconds whatever it was before.
    explicit FTwFeedbackDuration(float Seconds) { URZ_ConsoleEditorSettings::Get()->CommandFeedbackDuration = Seconds; }
    ~FTwFeedbackDuration() { URZ_ConsoleEditorSettings::Get()->CommandFeedbackDuration = 2.0f; }
};

// The lines are numbered from 1 and each is appended as a message of its own, ending in a line
// break. The number in a text therefore tells which lines the toast kept.
FRZ_ConsoleRecord RecordWithLines(int32 Count)
{
    FRZ_ConsoleRecord Record;
    for (int32 Index = 1; Index <= Count; ++Index)
    {
        Record.AppendOutput({FString::Printf(TEXT("line %d\n"), Index), ERZ_ConsoleOutputLevel::Display, TEXT("LogTest")});
    }
    return Record;
}

TArray<FString> TextsOf(const TArray<FRZ_ConsoleOutputMessage>& Lines)
{
    TArray<FString> Texts;
    for (const FRZ_ConsoleOutputMessage& Line : Lines) Texts.Add(Line.Text);
    return Texts;
}
}

TEST_F(FTwConsoleSubsystemTest, ARunThatClosesTheViewShowsTheToastUntilItFades)
{
    FTwFeedbackDuration Duration(2.0f);
    Console->SetAutoCloseOnExecute(true);
    Console->OpenView();
    // The third argument keeps the view open for this run. The output can be read in the view, so
    // no toast is wanted; either none has been made yet or it is hidden.
    Console->Execute(TEXT("tw.test.sub.echo hi"), TEXT("Console"), true);
    EXPECT_TRUE(Console->IsViewOpen());
    EXPECT_TRUE(Console->GetExecutionToast() == nullptr || !Console->GetExecutionToast()->IsShown());

    Console->Execute(TEXT("tw.test.sub.echo hi"), TEXT("Console"));
    EXPECT_FALSE(Console->IsViewOpen());
    const FRZ_ConsoleExecutionToast* Toast = Console->GetExecutionToast();
    ASSERT_NE(Toast, nullptr);
    ASSERT_TRUE(Toast->IsShown());
    // The card shows the declared spelling although the line was typed in lower case, so it takes
    // the resolved command. The line break at the end of the output is gone too.
    EXPECT_EQ(Toast->GetCommand(), TEXT("tw.Test.Sub.Echo hi"));
    EXPECT_EQ(TextsOf(Toast->GetLines()), (TArray<FString>{TEXT("[LogTemp] Echo:hi")}));
    // With 2 seconds in all, the card is still solid at 1.0. At 1.75 a quarter of a second is left
    // and the opacity is a half, which fits an even fade over the last half second. At 2.05 it is
    // gone.
    Advance(1.0f);
    EXPECT_FLOAT_EQ(Toast->GetOpacity(), 1.0f);
    Advance(0.75f);
    EXPECT_NEAR(Toast->GetOpacity(), 0.5f, 1e-4);
    Advance(0.3f);
    EXPECT_FALSE(Toast->IsShown());
}

TEST_F(FTwConsoleSubsystemTest, TheToastLastsItsDurationOfAtMostTwoSeconds)
{
    struct FCase
    {
        float Setting;
        // Shown still after 1.9 seconds.
        bool bShownLate;
    };
    // 0 turns the toast off, 1 is taken as it is, and 5 is held to 2 seconds, so it shows at 1.9
    // and not at 2.1. A value that is not a number has to behave like the 2 seconds as well, and
    // not leave a card that never ends.
    const FCase Cases[] = {{0.0f, false}, {5.0f, true}, {1.0f, false}, {std::numeric_limits<float>::quiet_NaN(), true}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Setting);
        FTwFeedbackDuration Duration(Case.Setting);
        FRZ_ConsoleExecutionToast Toast;
        // No record is given, so the card must also work with just a command and no output.
        Toast.ShowFor(LocalPlayer, TEXT("A"), TEXT("stat fps"), nullptr);
        // Not-a-number compares unequal to 0, so this expects the toast for that case too.
        EXPECT_EQ(Toast.IsShown(), Case.Setting != 0.0f);
        Advance(1.9f);
        EXPECT_EQ(Toast.IsShown(), Case.bShownLate);
        Advance(0.2f);
        EXPECT_FALSE(Toast.IsShown());
    }
}

TEST_F(FTwConsoleSubsystemTest, TheToastShowsTheLastSixLinesWithoutVerboseOutput)
{
    FRZ_ConsoleExecutionToast Toast;
    // Ten lines with room for six: the card keeps 5 to 10 and puts "..." in front to show that
    // something was left out. That marker is entry 0, so the first real line is entry 1.
    FRZ_ConsoleRecord Ten = RecordWithLines(10);
    Toast.ShowFor(LocalPlayer, TEXT("Ten"), TEXT("tw.Test.Ten"), &Ten);
    EXPECT_EQ(TextsOf(Toast.GetLines()),
              (TArray<FString>{TEXT("..."), TEXT("line 5"), TEXT("line 6"), TEXT("line 7"), TEXT("line 8"), TEXT("line 9"), TEXT("line 10")}));
    EXPECT_EQ(Toast.GetLines()[1].Level, ERZ_ConsoleOutputLevel::Display);
    EXPECT_EQ(Toast.GetLines()[1].Category, TEXT("LogTest"));

    // Growing only by trailing white space changes nothing; other output of another record neither.
    const int32 Revision = Toast.GetLinesRevision();
    Ten.AppendOutput({TEXT("  \n"), ERZ_ConsoleOutputLevel::Display, TEXT("LogTest")});
    Toast.UpdateOutput(TEXT("ten"), Ten);
    Toast.UpdateOutput(TEXT("Other"), RecordWithLines(2));
    EXPECT_EQ(Toast.GetLinesRevision(), Revision);

    // A second command replaces the card; verbose pieces never show.
    FRZ_ConsoleRecord Three = RecordWithLines(2);
    // Placed between lines that do show, so the filter has to work on each message and not on the
    // record as a whole. No "..." appears in the result: the dropped message does not count as cut
    // output.
    Three.AppendOutput({TEXT("noise\n"), ERZ_ConsoleOutputLevel::Verbose, TEXT("LogTest")});
    Three.AppendOutput({TEXT("careful\r\n"), ERZ_ConsoleOutputLevel::Warning, TEXT("LogTest")});
    Toast.ShowFor(LocalPlayer, TEXT("Three"), TEXT("tw.Test.Three"), &Three);
    EXPECT_EQ(Toast.GetCommand(), TEXT("tw.Test.Three"));
    EXPECT_EQ(TextsOf(Toast.GetLines()), (TArray<FString>{TEXT("line 1"), TEXT("line 2"), TEXT("careful")}));
    EXPECT_EQ(Toast.GetLines()[2].Level, ERZ_ConsoleOutputLevel::Warning);

    // Past 1200 characters the start is cut.
    FRZ_ConsoleRecord Long;
    // One line of 1500 characters, so the limit on lines does not apply and the limit on
    // characters does. The last 1200 stay, and the marker is an entry of its own outside that
    // count.
    Long.AppendOutput({FString::ChrN(1500, TEXT('x')), ERZ_ConsoleOutputLevel::Log, FString()});
    Toast.ShowFor(LocalPlayer, TEXT("Long"), TEXT("tw.Test.Long"), &Long);
    ASSERT_EQ(Toast.GetLines().Num(), 2);
    EXPECT_EQ(Toast.GetLines()[0].Text, TEXT("..."));
    EXPECT_EQ(Toast.GetLines()[1].Text.Len(), FRZ_ConsoleExecutionToast::MaxOutputCharacters);
}

namespace
{
// Reads the rows through the count and GetSuggestion, as the view would, so tests can compare
// values and order in one step.
TArray<FString> RowValues(const URZ_ConsoleSubsystem& Console)
{
    TArray<FString> Values;
    for (int32 Row = 0; Row < Console.GetSuggestionCount(); ++Row) Values.Add(Console.GetSuggestion(Row).Value);
    return Values;
}
}

TEST(TwConsoleSuggestionText, UsageAndQuotingFollowTheirForms)
{
    FRZ_ConsoleCommandLookup Lookup;
    // One argument of each form: required in angle brackets, one with a default in square brackets
    // with its value, and an optional one without a value. The default has a space in it, so the
    // usage text must quote it. The text starts with a space because it is put straight behind a
    // command's name.
    Lookup.Arguments.SetNum(3);
    Lookup.Arguments[0].Name = TEXT("Amount");
    Lookup.Arguments[1].Name = TEXT("Target");
    Lookup.Arguments[1].DefaultValue = FString(TEXT("the pond"));
    Lookup.Arguments[2].Name = TEXT("Note");
    Lookup.Arguments[2].bOptionalOmitted = true;
    EXPECT_EQ(RZ_Console::FormatUsage(Lookup), TEXT(" <Amount> [Target=\"the pond\"] [Note]"));
    EXPECT_EQ(RZ_Console::FormatUsage(FRZ_ConsoleCommandLookup()), TEXT(""));

    // Quotes are needed for white space and for an empty text, which would otherwise vanish from
    // the line. Inside them a quote or a backslash gets a backslash in front, while a tab stays as
    // it is.
    const TPair<const TCHAR*, const TCHAR*> Cases[] = {
        {TEXT("plain"), TEXT("plain")},         {TEXT(""), TEXT("\"\"")},
        {TEXT("two words"), TEXT("\"two words\"")}, {TEXT("tab\there"), TEXT("\"tab\there\"")},
        {TEXT("say \"hi\""), TEXT("\"say \\\"hi\\\"\"")}, {TEXT("back\\slash x"), TEXT("\"back\\\\slash x\"")},
    };
    for (const auto& [Text, Quoted] : Cases) EXPECT_EQ(RZ_Console::QuoteIfNeeded(Text), Quoted) << Text;

    // Sorted without regard to case this gives Alpha (2), alpha (3), beta (1), one (1). The two
    // alphas keep their order because the sort is stable. Removing repeated values then keeps the
    // first "1", which is beta, so sorting has to come first for the best-placed row to survive.
    TArray<FRZ_ConsoleOption> Options = {{TEXT("1"), TEXT("beta")}, {TEXT("2"), TEXT("Alpha")}, {TEXT("3"), TEXT("alpha")}, {TEXT("1"), TEXT("one")}};
    RZ_Console::StableSortOptionsByLabel(Options);
    EXPECT_EQ(Options[0].Value, TEXT("2"));
    EXPECT_EQ(Options[1].Value, TEXT("3"));
    RZ_Console::RemoveDuplicateOptionValues(Options);
    ASSERT_EQ(Options.Num(), 3);
    EXPECT_EQ(Options.Last().Label, TEXT("beta"));
}

TEST_F(FTwConsoleSubsystemTest, CommandsRankExactThenPrefixThenSubstring)
{
    Console->OpenView();
    Console->SetInput(TEXT("twsho"));
    EXPECT_EQ(Console->GetSuggestionCount(), 0) << "the update waits for the next tick";
    // A frame of no length is enough: the update depends on a tick, not on time passing. Tests
    // that call UpdateSuggestions themselves skip this wait.
    Advance(0.0f);
    const TArray<FString> Rows = RowValues(*Console);
    // At least three, since the console manager may hold other names with this text in them. The
    // order is fixed just for the first two rows.
    ASSERT_GE(Rows.Num(), 3);
    EXPECT_EQ(Rows[0], TEXT("TWSHO"));
    EXPECT_EQ(Rows[1], TEXT("TwShow"));
    EXPECT_TRUE(Rows.Contains(TEXT("Zed.TwShoInside")));
    for (const FString& Row : Rows) EXPECT_TRUE(Row.Contains(TEXT("twsho"), ESearchCase::IgnoreCase)) << *Row;
    EXPECT_EQ(Console->GetSuggestions().Selected, TOptional<int32>(0));
    EXPECT_EQ(Console->GetSuggestion(Rows.Num()).Value, TEXT("")) << "a row past the end is a default option";

    // Cycling walks the rows and always replaces the same word of the line as first typed.
    Console->SetInput(TEXT("twsho extra"), 5);
    Console->UpdateSuggestions();
    const int32 Last = Console->GetSuggestionCount() - 1;
    Console->Select(Last);
    EXPECT_EQ(Console->GetInput(), RowValues(*Console)[Last] + TEXT(" extra"));
    // Called with true this steps to the next row. From the last row it wraps to the first,
    // "TWSHO", and the next call gives "TwShow". The rows stay those found for "twsho", although
    // the line now holds another word.
    Console->ApplySelectedSuggestion(true);
    EXPECT_EQ(Console->GetInput(), TEXT("TWSHO extra"));
    EXPECT_EQ(Console->GetCaret(), 5);
    Console->ApplySelectedSuggestion(true);
    EXPECT_EQ(Console->GetInput(), TEXT("TwShow extra"));
}

TEST_F(FTwConsoleSubsystemTest, ANumericArgumentKeepsTheTypedValueThenItsDefault)
{
    Console->OpenView();
    Console->SetInput(TEXT("tw.Test.Sub.Pick 5"));
    Console->UpdateSuggestions();
    // For a number the list is not narrowed to what was typed: 8 and 3 do not contain "5" and are
    // still offered. A wrong filter would leave one row.
    EXPECT_EQ(RowValues(*Console), (TArray<FString>{TEXT("5"), TEXT("8"), TEXT("3")}));
    EXPECT_EQ(Console->GetSuggestion(0).Detail, TEXT("Keep typed value"));
    const FRZ_ConsoleSuggestions& Suggestions = Console->GetSuggestions();
    EXPECT_EQ(Suggestions.HelpCommand, TEXT("tw.Test.Sub.Pick"));
    EXPECT_EQ(Suggestions.HelpArguments, TEXT(" [Count=8]"));
    EXPECT_EQ(Suggestions.HelpDescription, TEXT("Picks a number."));
    EXPECT_EQ(Suggestions.ActiveArgument, TEXT("Count"));

    // The providers' context holds the whole word at the argument's place, not only what lies before the caret.
    Console->SetInput(TEXT("tw.Test.Sub.Pick 56"), 18);
    // "tw.Test.Sub.Pick " has 17 characters, so the caret at 18 stands between 5 and 6. The typed
    // text stops at the caret and is "5", but the context for the providers holds "56".
    Console->UpdateSuggestions();
    EXPECT_EQ(Console->GetSuggestions().TypedText, TEXT("5"));
    const FRZ_ConsoleValueContext Context = Console->GetValueContext();
    EXPECT_EQ(Context.Input, TEXT("56"));
    EXPECT_EQ(Context.Player.Get(), Controller);

    // An empty default is offered as such.
    Console->SetInput(TEXT("tw.Test.Sub.Label "));
    // The space at the end matters: it puts the caret into an empty argument. Without it the
    // command's own name would be completed.
    Console->UpdateSuggestions();
    ASSERT_GE(Console->GetSuggestionCount(), 1);
    EXPECT_EQ(Console->GetSuggestion(0).Label, TEXT("Default (empty)"));
    EXPECT_EQ(Console->GetSuggestion(0).Detail, TEXT("Default"));

    // An unknown command offers nothing; its argument goes by position.
    Console->SetInput(TEXT("tw.No.Such.Thing x"));
    Console->UpdateSuggestions();
    EXPECT_EQ(Console->GetSuggestionCount(), 0);
    // There is no declaration to take a name from, so the argument is called by its place, counted
    // from 1. No player is given either, as there is no provider to ask.
    EXPECT_EQ(Console->GetSuggestions().ActiveArgument, TEXT("1"));
    EXPECT_TRUE(Console->GetSuggestions().HelpCommand.IsEmpty());
    EXPECT_EQ(Console->GetValueContext().Player.Get(), nullptr);
}

TEST_F(FTwConsoleSubsystemTest, ValuesAreMatchedIgnoringCaseAndQuotedWhenTaken)
{
    Console->OpenView();
    Console->SetInput(TEXT("TwSubSay TWO"));
    Console->UpdateSuggestions();
    // Both values start with the typed text when case is ignored, and they keep the order in which
    // they were declared.
    EXPECT_EQ(RowValues(*Console), (TArray<FString>{TEXT("two words"), TEXT("Tworld")}));
    // Called with false this takes the selected row, here the first one, and the value is quoted
    // because an unquoted space would split it into two arguments.
    Console->ApplySelectedSuggestion(false);
    EXPECT_EQ(Console->GetInput(), TEXT("TwSubSay \"two words\""));
    Console->SetInput(TEXT("TwSubSay tworld"));
    Console->UpdateSuggestions();
    EXPECT_EQ(RowValues(*Console).Num(), 1);
    EXPECT_EQ(Console->GetSuggestion(0).Value, TEXT("Tworld"));

    // No suggestions while a history record is recalled into the line.
    Console->SetSelectedHistoryId(FString(TEXT("ABC")));
    Console->UpdateSuggestions();
    EXPECT_EQ(Console->GetSuggestionCount(), 0);
}

TEST_F(FTwConsoleSubsystemTest, TheCatalogueListsReceiversConsoleObjectsAndDeclaredNames)
{
    Console->OpenView();
    Console->SetInput(TEXT("tw"));
    Console->UpdateSuggestions();
    // A reference into the current suggestions, and the pointers below point into it. They are
    // compared by address with the result of FindEntry, so no update may come in between.
    const TArray<FRZ_ConsoleCommandLookup>& Catalogue = Console->GetSuggestions().GetCatalogue();
    const FRZ_ConsoleCommandLookup* Exec = Catalogue.FindByPredicate([](const FRZ_ConsoleCommandLookup& E) { return E.DisplayName == TEXT("TwSubShadowed") && E.bExecFunction; });
    const FRZ_ConsoleCommandLookup* Command = Catalogue.FindByPredicate([](const FRZ_ConsoleCommandLookup& E) { return E.DisplayName == TEXT("TwSubShadowed") && !E.bExecFunction; });
    ASSERT_NE(Exec, nullptr);
    ASSERT_NE(Command, nullptr);
    EXPECT_TRUE(Exec->bShadowed);
    EXPECT_FALSE(Command->bShadowed);
    EXPECT_EQ(Command->Source, TEXT("Console manager"));
    // The name is in the catalogue twice, and a lookup in lower case has to give the entry that
    // would run, not the shadowed one.
    EXPECT_EQ(Console->GetSuggestions().FindEntry(TEXT("twsubshadowed")), Command);
    // A declared alias is a name of its own.
    const FRZ_ConsoleCommandLookup* Alias = Console->GetSuggestions().FindEntry(TEXT("twsubsay"));
    ASSERT_NE(Alias, nullptr);
    EXPECT_EQ(Alias->DisplayName, TEXT("TwSubSay"));
}

// A command row says where its command comes from and how it runs: a shadowed receiver is marked so
// before anything else, a server command says Server, a declared local command is command-defined;
// its detail is the usage text.
TEST_F(FTwConsoleSubsystemTest, EachCommandRowSaysItsSourceAndHowItRuns)
{
    Console->OpenView();
    // Looks for value and status together, because two rows may share a value, as "TwSubShadowed"
    // does. The cast is needed since both returns of the lambda must have the same type and
    // INDEX_NONE is not a plain int32.
    const auto RowOf = [this](const FString& Value, const FString& StatusEnd) {
        for (int32 Row = 0; Row < Console->GetSuggestionCount(); ++Row)
        {
            const FRZ_ConsoleOption Option = Console->GetSuggestion(Row);
            if (Option.Value == Value && Option.Status.EndsWith(StatusEnd)) return Row;
        }
        return static_cast<int32>(INDEX_NONE);
    };
    Console->SetInput(TEXT("tw.Test.Sub."));
    Console->UpdateSuggestions();
    const int32 Server = RowOf(TEXT("tw.Test.Sub.OnServer"), TEXT(" | Server"));
    const int32 Local = RowOf(TEXT("tw.Test.Sub.Echo"), TEXT(" | Command-defined"));
    const int32 Pick = RowOf(TEXT("tw.Test.Sub.Pick"), TEXT(" | Command-defined"));
    ASSERT_NE(Server, INDEX_NONE);
    ASSERT_NE(Local, INDEX_NONE);
    ASSERT_NE(Pick, INDEX_NONE);
    EXPECT_EQ(Console->GetSuggestion(Pick).Detail, TEXT(" [Count=8]"));
    EXPECT_EQ(Console->GetSuggestion(Local).Detail, TEXT(" <Text>"));

    // One name, two rows: the exec function marked as shadowed and the console command with its
    // own source. Finding both shows that the shadowed one is labelled and not hidden.
    Console->SetInput(TEXT("TwSubShadowed"));
    Console->UpdateSuggestions();
    const int32 Shadowed = RowOf(TEXT("TwSubShadowed"), TEXT(" | shadowed by earlier receiver"));
    const int32 Command = RowOf(TEXT("TwSubShadowed"), TEXT("Console manager | Command-defined"));
    EXPECT_NE(Shadowed, INDEX_NONE);
    EXPECT_NE(Command, INDEX_NONE);
}

TEST_F(FTwConsoleSubsystemTest, TheConsoleKeysTakeSuggestionsRunLinesAndRecallHistory)
{
    using enum ERZ_ConsoleInputKey;
    Console->SetAutoCloseOnExecute(true);
    Console->OpenView();
    // False tells the caller that the key was not used and may go on to whatever else handles it.
    EXPECT_FALSE(Console->HandleInputKey({Other}));

    // Tab takes the command and moves on to its argument; the pending update runs first.
    Console->SetInput(TEXT("tw.Test.Sub.Pi"));
    // With its second flag set Tab is used up but leaves the line as it is. No update has run
    // since SetInput, so the plain Tab that follows has to run it itself or it would find no rows.
    EXPECT_TRUE(Console->HandleInputKey({Tab, true}));
    EXPECT_EQ(Console->GetInput(), TEXT("tw.Test.Sub.Pi"));
    EXPECT_TRUE(Console->HandleInputKey({Tab}));
    EXPECT_EQ(Console->GetInput(), TEXT("tw.Test.Sub.Pick "));
    // The 16 characters of the command and the space added because an argument follows, so the
    // next suggestions are already for Count.
    EXPECT_EQ(Console->GetCaret(), 17);

    // Down and Up move the selection, wrapping.
    Console->UpdateSuggestions();
    ASSERT_EQ(Console->GetSuggestionCount(), 3);
    // The first of three rows is selected, so Up goes round to index 2 and Down comes back to 0.
    Console->HandleInputKey({Up});
    EXPECT_EQ(Console->GetSuggestions().Selected, TOptional<int32>(2));
    Console->HandleInputKey({Down});
    EXPECT_EQ(Console->GetSuggestions().Selected, TOptional<int32>(0));

    // Escape drops the rows first, then closes the view.
    Console->HandleInputKey({Escape});
    EXPECT_EQ(Console->GetSuggestionCount(), 0);
    EXPECT_TRUE(Console->IsViewOpen());
    Console->HandleInputKey({Escape});
    EXPECT_FALSE(Console->IsViewOpen());

    // Enter with Ctrl runs and keeps the view open.
    Console->OpenView();
    Console->SetInput(TEXT("tw.Test.Sub.Echo a"));
    // The view has to stay open here although closing after a run is switched on, and each of the
    // two lines becomes a record for the recall that follows.
    Console->HandleInputKey({Enter, false, true});
    EXPECT_TRUE(Console->IsViewOpen());
    Console->SetInput(TEXT("tw.Test.Sub.Echo b"));
    Console->HandleInputKey({Enter, false, true});
    ASSERT_EQ(Console->GetHistory().Num(), 2);

    // Up recalls older records, down newer ones and at last the line typed before.
    Console->SetInput(TEXT("draft"));
    // The third Up is already at the oldest record and stays there instead of wrapping. Two Downs
    // then lead over the newer record to "draft", so the typed line must have been kept when the
    // first Up replaced it.
    const TPair<ERZ_ConsoleInputKey, const TCHAR*> Steps[] = {
        {Up, TEXT("tw.Test.Sub.Echo b")}, {Up, TEXT("tw.Test.Sub.Echo a")}, {Up, TEXT("tw.Test.Sub.Echo a")},
        {Down, TEXT("tw.Test.Sub.Echo b")}, {Down, TEXT("draft")},
    };
    for (const auto& [Key, Expected] : Steps)
    {
        Console->HandleInputKey({Key});
        EXPECT_EQ(Console->GetInput(), Expected);
        // No rows may appear during recall. If they did, the next Up or Down would move the
        // selection in them and not step through the history.
        EXPECT_EQ(Console->GetSuggestionCount(), 0);
    }
    // Back at the typed line no record is selected any more, which lets suggestions be offered
    // again.
    EXPECT_FALSE(Console->GetSelectedHistoryId().IsSet());
}
