/*
 * Runs console lines through `RZ_Console::Execute` and the engine console, and checks the state
 * words and output lines that come back, along with the effect on the game. Three setups share
 * this pattern: a listen host's own player, one client of a host that does or does not allow
 * client cheats, and two joined clients for teleports. The host tests read the outcome as soon as
 * `Execute` returns, while the client tests tick the session until an answer has crossed it. The
 * console registry is shared by the tests, so one that alters a declared command has to put it
 * back.
 */
#include "ConsoleTestRuns.h"
#include "CheatTestFixture.h"
#include "Cheats/RZ_ConsoleCheats.h"
#include "Containers/ArrayView.h"
#include "Engine/EngineLoop.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/PlayerState.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Misc/OutputDevice.h"
#include "Player/RZ_PlayerCheatComponent.h"
#include "Player/TarnwickCheatManager.h"
#include "Player/TarnwickPlayerController.h"
#include "RZCallbackTags.h"
#include "RZ_CallbackSubsystem.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_FogOfWarGenSource.h"
#include "RZ_FogOfWarSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A cheat with a boolean argument, run where it is typed.
class UTwConsoleFlagCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwConsoleFlagCheat, URZ_ConsoleCheat)

public:
    UTwConsoleFlagCheat() = default;
    // Declares the command with one boolean argument. The handler is given by name, so the text
    // "Run" has to match the function name registered with the class below.
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Flag"))->Help(TEXT("Says the flag."))->Arg(TEXT("bOn"), URZ_ConsoleArgs::Bool())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, bool bOn) { Context->Write(bOn ? TEXT("Flag on") : TEXT("Flag off")); }
};
IMPLEMENT_CLASS(UTwConsoleFlagCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "bOn"});

namespace
{
// What a console run delivered.
struct FTwConsoleOutcome : FTwConsoleRun
{
    // An empty string stands for a run that delivered no state word, so a comparison with an
    // expected word fails cleanly instead of `Last` being called on an empty array.
    FString LastState() const { return StateWords().IsEmpty() ? FString() : StateWords().Last(); }
    bool Says(const TCHAR* Text) const
    {
        // One line holding the text anywhere is enough, and `Contains` disregards case by default.
        // A negative check with this method therefore rules the text out in any spelling.
        return Lines().ContainsByPredicate([&](const FString& Line) { return Line.Contains(Text); });
    }
    // Used as the failure message: lines joined by bars, then a slash and the state words joined
    // by commas, as in "first | second / Dispatching,Dispatched".
    FString All() const { return FString::Join(Lines(), TEXT(" | ")) + TEXT(" / ") + FString::Join(StateWords(), TEXT(",")); }
};

// What the registry must hold for one cheat: the name and alias that find it, where it runs, and
// how many arguments it declares.
struct FTwDeclaredCheat
{
    const TCHAR* Name;
    const TCHAR* Alias;
    ERZ_ConsoleRoute Route;
    int32 Arguments;
};
}

TEST(TwGameConsoleCheats, TheGameDeclaresItsCheatsWithoutErrorsUnderTheirNamesAndAliases)
{
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    // Checked before any lookup, since a declaration error would explain a command that is missing
    // further down. The failure prints the errors one per line.
    ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
    const FTwDeclaredCheat Cheats[] = {
        {TEXT("tw.Debug.StartTime"), TEXT("DebugStartTime"), ERZ_ConsoleRoute::Server, 0},
        {TEXT("tw.Debug.ListCheats"), TEXT("DisplayAllCheats"), ERZ_ConsoleRoute::Local, 0},
        {TEXT("tw.Game.Load"), TEXT("LoadGame"), ERZ_ConsoleRoute::Server, 1},
        {TEXT("tw.Game.Save"), TEXT("SaveGame"), ERZ_ConsoleRoute::Server, 1},
        {TEXT("tw.Teleport.TeleportTo"), TEXT("TeleportTo"), ERZ_ConsoleRoute::Server, 1},
        {TEXT("tw.Debug.Trigger"), TEXT("CheatDebugTrigger"), ERZ_ConsoleRoute::Local, 1},
        {TEXT("tw.Debug.VisualLogger.ToggleRecording"), TEXT("ToggleVisLoggerRecording"), ERZ_ConsoleRoute::Server, 1},
    };
    for (const FTwDeclaredCheat& Cheat : Cheats)
    {
        SCOPED_TRACE(TCHAR_TO_UTF8(Cheat.Name));
        const URZ_ConsoleCommandBuilder* Command = Registry->FindCommand(Cheat.Name);
        ASSERT_NE(Command, nullptr);
        // Compares pointers: the alias has to lead to the very same command object, not to a
        // second one with equal settings.
        EXPECT_EQ(Registry->FindCommand(Cheat.Alias), Command);
        EXPECT_EQ(Command->Route, Cheat.Route);
        EXPECT_EQ(Command->Arguments.Num(), Cheat.Arguments);
        EXPECT_FALSE(Command->HelpText.IsEmpty());
        // The engine console knows the name too (for -exec).
        EXPECT_TRUE(IConsoleManager::Get().IsNameRegistered(Cheat.Name));
    }
    // Asked for in small letters although other tests ask for "God", so the lookup must not depend
    // on case. This command is tied to a class, the cheat manager, through `ExecClass`.
    const URZ_ConsoleCommandBuilder* God = Registry->FindCommand(TEXT("god"));
    ASSERT_NE(God, nullptr);
    EXPECT_EQ(God->ExecClass, UTarnwickCheatManager::StaticClass());
    EXPECT_EQ(God->Route, ERZ_ConsoleRoute::Server);
    // Has to be an assertion, because the next line indexes the first state.
    ASSERT_EQ(God->States.Num(), 1);
    EXPECT_EQ(God->States[0]->DisplayLabel, TEXT("All God features"));
}

namespace
{
// A line, the state word its run ends with and a text its output contains.
struct FTwRefusedLine
{
    const TCHAR* Line;
    const TCHAR* State;
    const TCHAR* Says;
};

// A listen server whose own player plays.
struct FTwHostConsoleTest : FTwListenHostCheatTest
{
    void SetUp() override
    {
        FTwListenHostCheatTest::SetUp();
        // A failed assertion in the base `SetUp` only returns from that function. Without this
        // check the next line would read through a controller that may not have been set.
        if (HasFatalFailure()) return;
        ASSERT_NE(Cast<UTarnwickCheatManager>(Controller->CheatManager), nullptr);
    }

    // No frame is ticked between `Execute` and the return, so on the host even a server-routed
    // command must have reached its final state word by then.
    FTwConsoleOutcome Run(const TCHAR* Line)
    {
        FTwConsoleOutcome Outcome;
        RZ_Console::Execute(Controller, Line, Outcome.Sink());
        return Outcome;
    }

    // Runs each line and expects its last state word and a line of output containing its text.
    void ExpectOutcomes(TArrayView<const FTwRefusedLine> Cases)
    {
        for (const FTwRefusedLine& Case : Cases)
        {
            // Adds the typed line to any failure inside the loop, since the expectations below are
            // the same source lines for every case.
            SCOPED_TRACE(TCHAR_TO_UTF8(Case.Line));
            const FTwConsoleOutcome Outcome = Run(Case.Line);
            EXPECT_EQ(Outcome.LastState(), Case.State) << *Outcome.All();
            EXPECT_TRUE(Outcome.Says(Case.Says)) << *Outcome.All();
        }
    }
};
}

TEST_F(FTwHostConsoleTest, LinesAreCheckedBeforeTheyRunAndHandlersReportTheirFailures)
{
    // The first four lines are stopped by the argument checks: two bad slot names, one missing
    // argument, and two arguments where one is taken. The fifth names no command. The last is well
    // formed and gets as far as its handler, which then fails for want of a pawn.
    const FTwRefusedLine Cases[] = {
        {TEXT("tw.Game.Save ../Elsewhere"), TEXT("Validation failed"), TEXT("SlotName: Invalid save slot name")},
        {TEXT("LoadGame a/b"), TEXT("Validation failed"), TEXT("Invalid save slot name")},
        {TEXT("tw.Game.Save"), TEXT("Validation failed"), TEXT("Missing SlotName.")},
        {TEXT("tw.Game.Save One Two"), TEXT("Validation failed"), TEXT("tw.Game.Save accepts 1 arguments.")},
        {TEXT("tw.No.Such.Command"), TEXT("Failed"), TEXT("Command not recognized: tw.No.Such.Command")},
        {TEXT("tw.Teleport.TeleportTo Nobody"), TEXT("Failed"), TEXT("No controlled pawn to teleport.")},
    };
    // Must run before the pawn below is possessed, because the last case expects that the player
    // controls none.
    ExpectOutcomes(Cases);
    APawn* Pawn = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), FVector(100.0, 0.0, 0.0), FRotator::ZeroRotator);
    Controller->Possess(Pawn);
    const FTwConsoleOutcome Nobody = Run(TEXT("TeleportTo Nobody"));
    EXPECT_TRUE(Nobody.Says(TEXT("No player named Nobody."))) << *Nobody.All();
    // The name is quoted so that one containing blanks stays a single argument. Unquoted, a player
    // called "A B" would count as two arguments and be refused.
    const FString Own = FString::Printf(TEXT("TeleportTo \"%s\""), *Controller->PlayerState->GetPlayerName());
    const FTwConsoleOutcome Self = Run(*Own);
    EXPECT_EQ(Self.LastState(), TEXT("Dispatched")) << *Self.All();
    EXPECT_TRUE(Self.Says(TEXT("Teleporting to"))) << *Self.All();
}

TEST_F(FTwHostConsoleTest, ABooleanArgumentTakesTrueFalseOneOrZeroOnly)
{
    // "FALSE" shows that the case of the letters does not matter. "maybe" must be stopped before
    // `Run` is called, with a message that names the argument.
    const FTwRefusedLine Cases[] = {
        {TEXT("tw.Test.Flag true"), TEXT("Dispatched"), TEXT("Flag on")},
        {TEXT("tw.Test.Flag FALSE"), TEXT("Dispatched"), TEXT("Flag off")},
        {TEXT("tw.Test.Flag 1"), TEXT("Dispatched"), TEXT("Flag on")},
        {TEXT("tw.Test.Flag maybe"), TEXT("Validation failed"), TEXT("bOn requires true, false, 0 or 1.")},
    };
    ExpectOutcomes(Cases);
}

TEST_F(FTwHostConsoleTest, GodTogglesAllFeaturesAndItsStateFollows)
{
    URZ_PlayerCheatComponent* Cheats = Controller->GetCheatComponent();
    ASSERT_NE(Cheats, nullptr);
    const URZ_ConsoleStateBuilder* State = URZ_ConsoleRegistry::Get()->FindCommand(TEXT("God"))->States[0];
    // The starting point matters: God turns everything on only when some feature is off, so the
    // first run below enables all and the second disables all. The state reads "false", "true",
    // "false" along the way.
    EXPECT_EQ(State->Read(Controller)->Value, TEXT("false"));

    EXPECT_EQ(Run(TEXT("God")).LastState(), TEXT("Dispatched"));
    EXPECT_TRUE(Cheats->AreAllGodFeaturesEnabled());
    const URZ_ConsoleStateContext* On = State->Read(Controller);
    EXPECT_TRUE(On->bAvailable);
    EXPECT_EQ(On->Value, TEXT("true"));

    Run(TEXT("God"));
    // Stricter than asking whether all features are on: with a single feature left enabled that
    // answer would already be no, but this list would not be empty.
    EXPECT_TRUE(Cheats->GetEnabledGodFeatures().IsEmpty());
    EXPECT_EQ(State->Read(Controller)->Value, TEXT("false"));
}

TEST_F(FTwHostConsoleTest, TheDebugTriggerEmitsTheDebugCallbackWithItsMessage)
{
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(World);
    ASSERT_NE(Callbacks, nullptr);
    TArray<FString> Messages;
    // The callback writes into the local `Messages` by reference, so it must not stay registered
    // after this test returns.
    const TOptional<FDelegateHandle> Handle = Callbacks->RegisterNativeCallback(
        RZCallbackTags::RZ_Callback_DebugCallback, StaticStruct<FRZ_CallbackSubsystemDebugPayloadType>(),
        FRZ_NativeCallbackDelegate::CreateLambda([&](UWorld*, const FInstancedStruct& Payload) {
            const FRZ_CallbackSubsystemDebugPayloadType* Debug = Payload.GetPtr<FRZ_CallbackSubsystemDebugPayloadType>();
            // A payload of another type gives a null pointer here. It is recorded under a marker
            // text, so the comparison at the end fails with a readable value instead of a crash.
            Messages.Add(Debug ? Debug->Message : FString(TEXT("<another payload>")));
        }));
    ASSERT_TRUE(Handle.IsSet());
    const FTwConsoleOutcome Outcome = Run(TEXT("CheatDebugTrigger \"hello there\""));
    // Unregistered before the expectations, and only reached when the handle is set, as asserted
    // above; `GetValue` needs that.
    Callbacks->UnregisterNativeCallback(RZCallbackTags::RZ_Callback_DebugCallback, Handle.GetValue());
    EXPECT_EQ(Outcome.LastState(), TEXT("Dispatched")) << *Outcome.All();
    // Comparing the whole array also checks the count: exactly one callback for one command. The
    // quotes around the typed argument must not be part of the message.
    EXPECT_EQ(Messages, TArray<FString>{TEXT("hello there")});
}

TEST_F(FTwHostConsoleTest, VisualLoggerRecordingIsNeverOnWithoutAVisualLogger)
{
    const URZ_ConsoleCommandBuilder* Command = URZ_ConsoleRegistry::Get()->FindCommand(TEXT("ToggleVisLoggerRecording"));
    ASSERT_NE(Command, nullptr);
    ASSERT_EQ(Command->States.Num(), 1);
    const URZ_ConsoleStateBuilder* State = Command->States[0];
    EXPECT_EQ(State->DisplayLabel, TEXT("Visual Logger recording to file"));
    EXPECT_EQ(State->StateCategory, ERZ_ConsoleStateCategory::DebugTools);
    // The command itself succeeds, yet the state below must still read "false" while being
    // available. The state reports whether recording is really on, not what was last asked for.
    EXPECT_EQ(Run(TEXT("ToggleVisLoggerRecording true")).LastState(), TEXT("Dispatched"));
    const URZ_ConsoleStateContext* Read = State->Read(Controller);
    EXPECT_TRUE(Read->bAvailable);
    EXPECT_EQ(Read->Value, TEXT("false"));
}

TEST_F(FTwHostConsoleTest, GodStateIsUnavailableWithoutACheatManager)
{
    const URZ_ConsoleStateBuilder* State = URZ_ConsoleRegistry::Get()->FindCommand(TEXT("God"))->States[0];
    // A plain engine controller, spawned directly, has no cheat manager. The state must then say
    // that it is unavailable and why, rather than answer "false".
    APlayerController* Plain = World->SpawnActor<APlayerController>();
    const URZ_ConsoleStateContext* Read = State->Read(Plain);
    EXPECT_FALSE(Read->bAvailable);
    EXPECT_EQ(Read->Detail, TEXT("No cheat manager for this player."));
}

TEST_F(FTwHostConsoleTest, ListCheatsWritesEveryCommandWithItsHelpThenTheExecFunctionsOnce)
{
    const FTwConsoleOutcome Outcome = Run(TEXT("DisplayAllCheats"));
    EXPECT_EQ(Outcome.LastState(), TEXT("Dispatched"));
    // A declared command is written as its name, a colon and its help. An exec function, such as
    // "DebugStartTime" below, is written as its bare name.
    EXPECT_TRUE(Outcome.HasLine(TEXT("tw.Game.Save: Save the current level to the named slot.")));
    EXPECT_TRUE(Outcome.HasLine(TEXT("God: Toggle all God features for your player: any off enables all; all on disables all.")));
    EXPECT_TRUE(Outcome.HasLine(TEXT("DebugStartTime")));
    // "God" is both a declared command and an exec function: written once.
    const int32 GodLines = Outcome.Texts().FilterByPredicate([](const FString& Line) { return Line.StartsWith(TEXT("God")); }).Num();
    // Counts lines that begin with "God", so a new command or exec function whose name merely
    // starts with those letters would raise the count too.
    EXPECT_EQ(GodLines, 1) << *Outcome.All();
}

namespace
{
// Changes a declared command for one test and puts it back however the test ends.
struct FTwCommandChange
{
    // Takes the old values at construction, so it has to be made before the command is changed.
    // Made afterwards, it would keep the changed values and restore those.
    explicit FTwCommandChange(URZ_ConsoleCommandBuilder* InCommand)
        : Command(InCommand), Name(InCommand->CommandName), bInvalid(InCommand->bInvalid), bHidden(InCommand->bHidden)
    {
    }
    // Runs on an early return from a failed assertion as well. Without it the change would stay in
    // the shared registry and reach later tests.
    ~FTwCommandChange()
    {
        Command->CommandName = Name;
        Command->bInvalid = bInvalid;
        Command->bHidden = bHidden;
    }
    // A copy would restore the command when it went out of scope, possibly while the test still
    // relies on the change.
    FTwCommandChange(const FTwCommandChange&) = delete;
    FTwCommandChange& operator=(const FTwCommandChange&) = delete;

    // Not owned. The command belongs to the registry and must outlive this object, whose
    // destructor writes to it.
    URZ_ConsoleCommandBuilder* Command;
    FString Name;
    bool bInvalid;
    bool bHidden;
};
}

TEST_F(FTwHostConsoleTest, ListCheatsSkipsOnlyInvalidCommandsAndWritesACaseTwinOfAnExecFunctionOnce)
{
    URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Get();
    URZ_ConsoleCommandBuilder* Save = Registry->FindCommand(TEXT("tw.Game.Save"));
    URZ_ConsoleCommandBuilder* Load = Registry->FindCommand(TEXT("tw.Game.Load"));
    URZ_ConsoleCommandBuilder* StartTime = Registry->FindCommand(TEXT("tw.Debug.StartTime"));
    // Found under their declared names before one is renamed below, and asserted because the
    // guards read through the pointers at once.
    ASSERT_TRUE(Save && Load && StartTime);
    const FTwCommandChange HiddenSave(Save);
    const FTwCommandChange InvalidLoad(Load);
    const FTwCommandChange RenamedStartTime(StartTime);
    Save->bHidden = true;
    Load->bInvalid = true;
    // The exec function "DebugStartTime" of the cheat manager, in other letters.
    StartTime->CommandName = TEXT("debugstarttime");

    const FTwConsoleOutcome Outcome = Run(TEXT("DisplayAllCheats"));
    EXPECT_EQ(Outcome.LastState(), TEXT("Dispatched"));
    EXPECT_TRUE(Outcome.HasLine(TEXT("tw.Game.Save: Save the current level to the named slot."))) << "a hidden command is listed";
    EXPECT_FALSE(Outcome.Says(TEXT("tw.Game.Load"))) << "an invalid command is not";
    EXPECT_TRUE(Outcome.HasLine(TEXT("LoadGame"))) << "its exec function still is";
    EXPECT_TRUE(Outcome.HasLine(TEXT("debugstarttime: Start the day/night clock.")));
    // Ignores case on purpose: if the exec function were listed beside the renamed command, its
    // line "DebugStartTime" would count as the second one.
    const int32 StartTimeLines =
        Outcome.Texts().FilterByPredicate([](const FString& Line) { return Line.StartsWith(TEXT("debugstarttime"), ESearchCase::IgnoreCase); }).Num();
    EXPECT_EQ(StartTimeLines, 1) << *Outcome.All();
}

TEST_F(FTwHostConsoleTest, TheEngineConsoleRunsADeclaredCommandForTheWorldsPlayer)
{
    URZ_ConsoleRegistry::Get();
    FStringOutputDevice Output;
    // True means that the console recognized the command, not that it succeeded. Both lines here
    // are refused, and that shows only in the output text.
    EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("tw.Teleport.TeleportTo Nobody"), Output, World));
    const FString Text = Output;
    EXPECT_TRUE(Text.Contains(TEXT("No controlled pawn to teleport."))) << *Text;
    FStringOutputDevice Refused;
    EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("tw.Game.Save ../../etc"), Refused, World));
    const FString RefusedText = Refused;
    EXPECT_TRUE(RefusedText.Contains(TEXT("Invalid save slot name"))) << *RefusedText;
}

TEST_F(FTwHostConsoleTest, TheFogOfWarRevealsAroundThePlayersPawn)
{
    URZ_FogOfWarSubsystem* Fog = UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World);
    ASSERT_NE(Fog, nullptr);
    Fog->InitializeFogOfWar(6400, 64, 400);
    ASSERT_NE(Controller->FogOfWarGenSource, nullptr);
    const FVector Place(1000.0, 1200.0, 0.0);
    // Establishes that the place starts hidden, so that finding it revealed later can be put down
    // to the pawn.
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(Place));
    APawn* Pawn = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), Place, FRotator::ZeroRotator);
    Controller->Possess(Pawn);
    // Holds right after `Possess`, before any frame has run. The source gives a flat position, so
    // the pawn's height is dropped.
    EXPECT_EQ(Controller->FogOfWarGenSource->GetPosition(), FVector2D(1000.0, 1200.0));
    // Forty frames of 1/30 second are about 1.33 seconds of game time in which the fog can catch
    // up with the pawn.
    for (int32 Frame = 0; Frame < 40; ++Frame) Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(Fog->IsWorldPositionRevealed(Place));
    // A spot about 5800 units from the pawn must stay hidden, otherwise revealing the whole map
    // would pass too.
    EXPECT_FALSE(Fog->IsWorldPositionRevealed(FVector(-3000.0, -3000.0, 0.0)));

    // A new pawn takes the fog with it.
    APawn* Other = World->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), FVector(-2000.0, -2000.0, 0.0), FRotator::ZeroRotator);
    Controller->UnPossess();
    Controller->Possess(Other);
    EXPECT_EQ(Controller->FogOfWarGenSource->GetPosition(), FVector2D(-2000.0, -2000.0));
    for (int32 Frame = 0; Frame < 40; ++Frame) Loop.Tick(1.0f / 30.0f);
    EXPECT_TRUE(Fog->IsWorldPositionRevealed(FVector(-2000.0, -2000.0, 0.0)));
}

namespace
{
struct FTwClientConsoleCase
{
    const char* What;
    // A function rather than a class, so the class is asked for only when `SetUp` calls it, not
    // when the table of cases is built.
    UClass* (*GameMode)();
    bool bAllowed;
    // What the client hears back for a teleport to nobody.
    const TCHAR* TeleportState;
    const TCHAR* TeleportSays;
};

class FTwClientConsoleTest : public TTwClientCheatTest<FTwClientConsoleCase>
{
protected:
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.GameModeClass = GetParam().GameMode();
        StartSession(Params);
        // Stops after a failed session start, since the next line reads through the server's
        // controller.
        if (HasFatalFailure()) return;
        // Checks the premise of the case: the host's game mode decides whether the joined client's
        // controller on the server has a cheat manager.
        ASSERT_EQ(ServerController->CheatManager != nullptr, GetParam().bAllowed);
        Transport = URZ_ConsoleTransport::ForPlayer(ClientController);
        ASSERT_NE(Transport, nullptr);
    }

    FTwConsoleOutcome RunOnClient(const TCHAR* Line)
    {
        FTwConsoleOutcome Outcome;
        RZ_Console::Execute(ClientController, Line, Outcome.Sink());
        // The answer has to come back from the server, so the session is ticked until a state word
        // arrives. After 120 ticks without one the last state is empty and the caller's
        // expectation fails.
        Session->TickUntil([&] { return !Outcome.StateWords().IsEmpty(); }, 120);
        return Outcome;
    }

    URZ_ConsoleTransport* Transport = nullptr;
};
}

TEST_P(FTwClientConsoleTest, AClientsServerCommandRunsOnlyWhenTheHostAllowsClientCheats)
{
    const bool bAllowed = GetParam().bAllowed;
    // On the host that allows cheats the expected word is "Failed", because no pawn is controlled.
    // That message comes from the handler and so proves that the command got past the permission
    // check.
    const FTwConsoleOutcome Teleport = RunOnClient(TEXT("tw.Teleport.TeleportTo Nobody"));
    EXPECT_EQ(Teleport.LastState(), GetParam().TeleportState) << *Teleport.All();
    EXPECT_TRUE(Teleport.Says(GetParam().TeleportSays)) << *Teleport.All();

    URZ_PlayerCheatComponent* ServerCheats = ServerController->GetCheatComponent();
    ASSERT_NE(ServerCheats, nullptr);
    const FTwConsoleOutcome God = RunOnClient(TEXT("God"));
    EXPECT_EQ(God.LastState(), bAllowed ? TEXT("Dispatched") : TEXT("Unavailable")) << *God.All();
    // Looks at the server's cheat component, so that a refused command is shown to have had no
    // effect there, whatever the client was told.
    EXPECT_EQ(ServerCheats->AreAllGodFeaturesEnabled(), bAllowed);
}

TEST_P(FTwClientConsoleTest, TheServerChecksWhatAClientSendsAgain)
{
    const bool bAllowed = GetParam().bAllowed;
    // A client that skips its own checks: the server resolves the line again.
    {
        // Each block has its own capture, so the "Console [" line it waits for cannot be one left
        // from the block before.
        FLogCapture Capture;
        Transport->ServerRun(TEXT("0123456789abcdef0123456789abcdef"), TEXT("tw.Game.Save ../Outside"));
        Session->TickUntil([&] { return Capture.Contains(TEXT("Console [")); }, 120);
        // Exactly one of the two messages may appear. A host without client cheats refuses before
        // it looks at the slot name, so it reports "Unavailable" and not a validation error.
        EXPECT_EQ(Capture.Contains(TEXT("Console [Validation failed]: SlotName: Invalid save slot name")), bAllowed);
        EXPECT_EQ(Capture.Contains(TEXT("Console [Unavailable]: Server execution is unavailable")), !bAllowed);
    }
    // An over-long command sent by a client that skips its own limit is refused by the server,
    // and the client hears so.
    {
        FLogCapture Capture;
        // "God " adds four characters to a filler of the maximum length, so the command is four
        // over the limit.
        Transport->ServerRun(TEXT("00112233445566778899aabbccddeeff"), TEXT("God ") + FString::ChrN(URZ_ConsoleTransport::MaxCommandLength, TEXT('x')));
        Session->TickUntil([&] { return Capture.Contains(TEXT("Console [")); }, 120);
        EXPECT_TRUE(Capture.Contains(TEXT("Console [Unavailable]: Server execution is unavailable or the command is too long.")));
        EXPECT_FALSE(ServerController->GetCheatComponent()->AreAllGodFeaturesEnabled());
    }
    // The server's own check, run there directly; and an over-long id is refused without an answer.
    {
        FLogCapture Capture;
        URZ_ConsoleTransport* ServerTransport = URZ_ConsoleTransport::ForPlayer(ServerController);
        ASSERT_NE(ServerTransport, nullptr);
        // Calling the `_Implementation` body directly sends nothing from the client, so the
        // refusal must come from the length check on the server's side.
        ServerTransport->ServerRun_Implementation(TEXT("fedcba9876543210fedcba9876543210"),
                                                  TEXT("God ") + FString::ChrN(URZ_ConsoleTransport::MaxCommandLength, TEXT('x')));
        Session->TickUntil([&] { return Capture.Contains(TEXT("Console [")); }, 120);
        EXPECT_TRUE(Capture.Contains(TEXT("Console [Unavailable]: Server execution is unavailable or the command is too long.")));
        EXPECT_FALSE(ServerController->GetCheatComponent()->AreAllGodFeaturesEnabled());
    }
    {
        FLogCapture Capture;
        // Six characters over the id limit, with a command that is otherwise fine. On the host
        // that allows cheats, only the id can be the reason that God stays off.
        Transport->ServerRun(FString::ChrN(URZ_ConsoleTransport::MaxIdLength + 6, TEXT('a')), TEXT("God"));
        // There is no answer to wait for, so a fixed number of ticks gives a wrong one time to
        // show up.
        Session->Tick(30);
        EXPECT_FALSE(Capture.Contains(TEXT("Console [")));
        EXPECT_FALSE(ServerController->GetCheatComponent()->AreAllGodFeaturesEnabled());
    }
}

// Both tests run once per host. The first field becomes part of the test name, so it must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Hosts, FTwClientConsoleTest,
                         ::testing::Values(FTwClientConsoleCase{"HostKeepsCheats", &ATarnwickGameMode::StaticClass, false, TEXT("Unavailable"),
                                                                TEXT("Server execution is unavailable or the command is too long.")},
                                           FTwClientConsoleCase{"HostAllowsClients", &ATwClientCheatsGameMode::StaticClass, true, TEXT("Failed"),
                                                                TEXT("No controlled pawn to teleport.")}),
                         [](const ::testing::TestParamInfo<FTwClientConsoleCase>& Info) { return std::string(Info.param.What); });

namespace
{
// A teleport typed by the first of two joined clients; the names are "Ada" (the one typing) and
// "Bryn". What the typing client hears back and where both pawns stand afterwards.
struct FTwTeleportCase
{
    const char* What;
    const TCHAR* Line;
    bool bTargetHasPawn;
    const TCHAR* State;
    const TCHAR* Says;
    // Also false for a teleport to oneself, which is dispatched but leaves the pawn where it was.
    bool bMovesOntoBryn;
};

class FTwTeleportNetTest : public ::testing::TestWithParam<FTwTeleportCase>
{
protected:
    // The two places differ on every axis, and the pawns get different rotations too, so a pawn
    // that moved or turned wrongly cannot be mistaken for one left alone.
    static inline const FVector AdaPlace{100.0, 200.0, 0.0};
    static inline const FVector BrynPlace{-3000.0, 4500.0, 50.0};

    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.NumClients = 2;
        Params.GameModeClass = ATwClientCheatsGameMode::StaticClass();
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        UWorld* Server = Session->Server();
        AdaOnServer = Session->ServerControllerOf(0);
        BrynOnServer = Session->ServerControllerOf(1);
        AdaOnClient = Session->ClientController(0);
        ASSERT_NE(AdaOnServer, nullptr);
        ASSERT_NE(BrynOnServer, nullptr);
        ASSERT_NE(AdaOnClient, nullptr);
        ASSERT_NE(AdaOnServer->CheatManager, nullptr);
        ASSERT_NE(AdaOnServer->PlayerState, nullptr);
        ASSERT_NE(BrynOnServer->PlayerState, nullptr);
        // Set on the server's player states, because teleport is a server-routed command and its
        // target is looked up there.
        AdaOnServer->PlayerState->SetPlayerName(TEXT("Ada"));
        BrynOnServer->PlayerState->SetPlayerName(TEXT("Bryn"));
        AdaPawn = Server->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), AdaPlace, FRotator(0.0, 90.0, 0.0));
        ASSERT_NE(AdaPawn, nullptr);
        AdaOnServer->Possess(AdaPawn);
        // Without a pawn for the target, `BrynPawn` stays null, which the test checks before
        // reading it.
        if (GetParam().bTargetHasPawn)
        {
            BrynPawn = Server->SpawnActor<ADefaultPawn>(ADefaultPawn::StaticClass(), BrynPlace, FRotator(0.0, -45.0, 0.0));
            ASSERT_NE(BrynPawn, nullptr);
            BrynOnServer->Possess(BrynPawn);
        }
        Session->Tick(10);
    }
    // Ends the session; the raw controller and pawn pointers below point into its worlds and must
    // not be used afterwards.
    void TearDown() override { Session.reset(); }

    std::unique_ptr<FNetTestSession> Session;
    APlayerController* AdaOnServer = nullptr;
    APlayerController* BrynOnServer = nullptr;
    APlayerController* AdaOnClient = nullptr;
    APawn* AdaPawn = nullptr;
    APawn* BrynPawn = nullptr;
};
}

TEST_P(FTwTeleportNetTest, AClientsTeleportMovesOnlyItsOwnPawn)
{
    const FTwTeleportCase& Case = GetParam();
    FTwConsoleOutcome Outcome;
    RZ_Console::Execute(AdaOnClient, Case.Line, Outcome.Sink());
    // "Dispatching" is only an interim word on the client, so waiting goes on until another one
    // follows it or 120 ticks have passed.
    Session->TickUntil([&] { return !Outcome.StateWords().IsEmpty() && Outcome.LastState() != TEXT("Dispatching"); }, 120);
    EXPECT_EQ(Outcome.LastState(), Case.State) << *Outcome.All();
    EXPECT_TRUE(Outcome.HasLine(Case.Says)) << *Outcome.All();

    // Exact equality: a successful teleport puts the pawn on the target's very location, height
    // included, with no offset beside it.
    EXPECT_EQ(AdaPawn->GetActorLocation(), Case.bMovesOntoBryn ? BrynPlace : AdaPlace);
    // The own rotation is kept.
    EXPECT_TRUE(AdaPawn->GetActorRotation().Equals(FRotator(0.0, 90.0, 0.0), 1e-3)) << *AdaPawn->GetActorRotation().ToString();
    if (BrynPawn)
    {
        EXPECT_EQ(BrynPawn->GetActorLocation(), BrynPlace);
        EXPECT_TRUE(BrynPawn->GetActorRotation().Equals(FRotator(0.0, -45.0, 0.0), 1e-3)) << *BrynPawn->GetActorRotation().ToString();
    }
}

// "NameInAnotherCase" types "bRYN" but expects "Teleporting to Bryn": the match ignores case, and
// the reply uses the player's own spelling.
INSTANTIATE_TEST_SUITE_P(
    Lines, FTwTeleportNetTest,
    ::testing::Values(FTwTeleportCase{"ToAnotherPlayer", TEXT("tw.Teleport.TeleportTo Bryn"), true, TEXT("Dispatched"), TEXT("Teleporting to Bryn"), true},
                      FTwTeleportCase{"NameInAnotherCase", TEXT("TeleportTo bRYN"), true, TEXT("Dispatched"), TEXT("Teleporting to Bryn"), true},
                      FTwTeleportCase{"ToOneself", TEXT("TeleportTo Ada"), true, TEXT("Dispatched"), TEXT("Teleporting to Ada"), false},
                      FTwTeleportCase{"NobodyOfThatName", TEXT("TeleportTo Nobody"), true, TEXT("Failed"), TEXT("No player named Nobody."), false},
                      FTwTeleportCase{"TargetWithoutPawn", TEXT("TeleportTo Bryn"), false, TEXT("Failed"), TEXT("The target player has no pawn."), false}),
    [](const ::testing::TestParamInfo<FTwTeleportCase>& Info) { return std::string(Info.param.What); });
