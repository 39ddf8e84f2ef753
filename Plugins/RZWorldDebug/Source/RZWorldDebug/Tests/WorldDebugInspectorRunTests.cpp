// Run of an observation's console command goes through the player's developer console, recorded like
// a typed line, and only when the frame's origin and the command's argument allow it.

#include "ConsoleTestPlayer.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleTransport.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UI/RZ_WorldDebugInspectorPanel.h"
#include "WorldDebugTestSupport.h"

#include <optional>

// A player controller with the developer console's transport, as the game's has.
class ATwWorldDebugRunController : public APlayerController
{
    DECLARE_CLASS(ATwWorldDebugRunController, APlayerController)

public:
    // The transport is a default subobject, so a controller has it as soon as it is spawned and no
    // fixture step has to attach it.
    ATwWorldDebugRunController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
};
IMPLEMENT_CLASS(ATwWorldDebugRunController);

class ATwWorldDebugRunGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwWorldDebugRunGameMode, AGameModeBase)

public:
    // Set in the constructor, so the choice is already made when the class alone is handed to the
    // console options in SetUp.
    ATwWorldDebugRunGameMode() { PlayerControllerClass = ATwWorldDebugRunController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwWorldDebugRunGameMode);

namespace
{
constexpr const TCHAR* InspectorRunCommand = TEXT("tw.Test.WorldDebugRun.Go");
}

// Each test judges a run by two separate traces: the line the console's history gained and the
// arguments the registered command really received in Heard. A refusal must leave both untouched.
class FWorldDebugInspectorRunTest : public FTwConsolePlayerTest
{
protected:
    // The session's start applies the saved view to the live preferences; they are put back.
    FWorldDebugPreferencesSnapshot PreferencesBefore;

    void SetUp() override
    {
        FOptions Options;
        Options.FolderPrefix = "tw_worlddebug_run_";
        Options.GameMode = ATwWorldDebugRunGameMode::StaticClass();
        // A fatal failure in the helper stops SetUp here, before the lines below use LocalPlayer.
        ASSERT_NO_FATAL_FAILURE(SetUpConsole(Options));
        IConsoleManager::Get().RegisterConsoleCommand(InspectorRunCommand, TEXT("A test command."),
                                                      FConsoleCommandWithArgsDelegate::CreateLambda([this](const TArray<FString>& Args) {
                                                          // The separator shows how the line was split: one
                                                          // quoted argument is heard as "Old Ruins", two loose
                                                          // words would be heard as "Old|Ruins".
                                                          Heard.Add(FString::Join(Args, TEXT("|")));
                                                      }));
        // The permit compares the whole argument without regard to case, so "old ruins" passes and
        // "Old Ruins; quit" does not. It is held in an optional so that TearDown can end the
        // registration at a chosen point.
        Permit.emplace(GetWorldDebugCommandPermitRegistry(), InspectorRunCommand,
                       FRZ_WorldDebugCommandPermit{InspectorRunCommand, [](URZ_WorldDebugSession&, const FString& Argument) {
                                                       return Argument.Equals(TEXT("Old Ruins"), ESearchCase::IgnoreCase);
                                                   }},
                       0);
        Session = NewObject<URZ_WorldDebugSession>();
        // The fixture's raw pointer is invisible to garbage collection; the root set keeps the
        // session alive until TearDown.
        Session->AddToRoot();
        Session->Initialize(LocalPlayer->PlayerController);
        Session->CurrentFrame.bLocalCapture = true;
    }
    void TearDown() override
    {
        Session->RemoveFromRoot();
        Permit.reset();
        // The command's lambda captures this fixture, so it must be gone before the fixture is.
        IConsoleManager::Get().UnregisterConsoleObject(InspectorRunCommand, false);
        FTwConsolePlayerTest::TearDown();
    }
    // Runs the selected observation's command with that argument; the newest history line, if any new.
    std::optional<FString> Run(TArray<FString> Arguments, const FString& Argument)
    {
        FRZ_WorldDebugEntry Entry;
        Entry.Key = TEXT("loc:1");
        Entry.Command = InspectorRunCommand;
        Entry.Arguments = MoveTemp(Arguments);
        Session->CurrentFrame.Entries = {Entry};
        // The entries were replaced directly, so the index is rebuilt before the key is looked up
        // in it.
        Session->RebuildEntryIndex();
        Session->SelectKey(TEXT("loc:1"));
        Session->CommandArguments = Argument;
        const int32 Before = Console->GetHistory().Num();
        RunWorldDebugEntryCommand(*Session);
        if (Console->GetHistory().Num() == Before) return std::nullopt;
        // A non-fatal check, because the fatal ones need a function that returns void.
        EXPECT_EQ(Console->GetHistory()[0].Source, TEXT("World Debug"));
        return Console->GetHistory()[0].Command;
    }

    URZ_WorldDebugSession* Session = nullptr;
    TArray<FString> Heard;
    std::optional<TRZ_WorldDebugRegistration<FRZ_WorldDebugCommandPermit>> Permit;
};

TEST_F(FWorldDebugInspectorRunTest, ALocalCommandRunsThroughTheConsoleWithItsArgumentQuotedOnce)
{
    // The permit knows only "Old Ruins", so this also shows that a local frame's command does not
    // need its consent.
    const std::optional<FString> Line = Run({TEXT("Say \"Old\" Ruins")}, TEXT("Say \"Old\" Ruins"));
    ASSERT_TRUE(Line.has_value());
    EXPECT_EQ(*Line, FString(InspectorRunCommand) + TEXT(" \"Say Old Ruins\""));
    EXPECT_EQ(Heard, TArray<FString>{TEXT("Say Old Ruins")}) << "one argument, its quotes gone";
}

TEST_F(FWorldDebugInspectorRunTest, APeersCommandRunsOnlyWithAnArgumentKnownHere)
{
    // Run replaces the frame's entries and not the frame, so this flag holds for each case below.
    Session->CurrentFrame.bLocalCapture = false;
    struct FCase
    {
        const char* Name;
        TArray<FString> Arguments;
        FString Argument;
    };
    // In the first three cases the observation does list the argument, which leaves the permit to
    // refuse it. In the last the permit would agree, but the observation lists only "Camp".
    const TArray<FCase> Refused = {
        {"an argument this process does not know", {TEXT("Elsewhere")}, TEXT("Elsewhere")},
        {"a known name with a second command after it", {TEXT("Old Ruins; quit")}, TEXT("Old Ruins; quit")},
        {"a known name with a line break", {TEXT("Old Ruins\nquit")}, TEXT("Old Ruins\nquit")},
        {"an argument not among the observation's", {TEXT("Camp")}, TEXT("Old Ruins")},
    };
    for (const FCase& Case : Refused)
    {
        EXPECT_FALSE(Run(Case.Arguments, Case.Argument).has_value()) << Case.Name;
    }
    EXPECT_TRUE(Heard.IsEmpty());
    // The control: the known name runs.
    EXPECT_EQ(Run({TEXT("old ruins")}, TEXT("old ruins")), std::optional<FString>(FString(InspectorRunCommand) + TEXT(" \"old ruins\"")));
    EXPECT_EQ(Heard, TArray<FString>{TEXT("old ruins")});

    // Without a console object of that name nothing runs, even for a local frame.
    Session->CurrentFrame.bLocalCapture = true;
    // The permit stays registered and the argument is one it accepts, so the missing console
    // object is the only thing left to stop the run.
    IConsoleManager::Get().UnregisterConsoleObject(InspectorRunCommand, false);
    EXPECT_FALSE(Run({TEXT("Old Ruins")}, TEXT("Old Ruins")).has_value());
}
