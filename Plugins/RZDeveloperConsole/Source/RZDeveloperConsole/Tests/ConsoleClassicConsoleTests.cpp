// The engine console of the player's viewport: its lines go through the developer console (history
// held once, ">>> line", records from "Original console"), refusals and the server's output are
// echoed there, and the execution toast's card on the viewport.

#include "ConsoleTestRuns.h"
#include "Engine/Console.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "Misc/ConfigCacheIni.h"
#include "RZ_ClassicConsole.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleExecutionToast.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_ConsoleView.h"
#include "TempSavedFolder.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// The one command these tests register. Its range gives them a line that runs, such as "Say 4",
// and one that is refused, such as "Say 12".
class UTwClassicSayCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwClassicSayCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Classic.Say"))->Arg(TEXT("Count"), URZ_ConsoleArgs::Int()->Range(0, 9))->Local()->ExecuteByName(TEXT("Run"));
    }
    // The text goes into the record's output through the execution context, where the tests look
    // for "Said 4".
    void Run(URZ_ConsoleExecution* Context, int32 Count) { Context->Write(FString::Printf(TEXT("Said %d"), Count)); }
};
// ExecuteByName finds the method by the name registered here, so "Run" must stay the same in both
// places.
IMPLEMENT_CLASS(UTwClassicSayCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Count"});

class ATwClassicController : public APlayerController
{
    DECLARE_CLASS(ATwClassicController, APlayerController)

public:
    // This transport component is what separates the two controllers in these tests: with it a
    // typed line goes through the developer console, without it the engine handles the line.
    ATwClassicController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
};
IMPLEMENT_CLASS(ATwClassicController);

class ATwClassicGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwClassicGameMode, AGameModeBase)

public:
    ATwClassicGameMode() { PlayerControllerClass = ATwClassicController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwClassicGameMode);

// A player whose controller has no console transport.
class ATwClassicBareGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwClassicBareGameMode, AGameModeBase)

public:
    ATwClassicBareGameMode() { PlayerControllerClass = APlayerController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwClassicBareGameMode);

namespace
{
// A running engine with one local player looking through a viewport whose engine console is the
// game's, and the test cheat as the registry.
class FTwClassicConsoleTest : public ::testing::Test
{
protected:
    // The console keeps its history in the saved-data folder: one of the test's own.
    FTempSavedFolder Saved{"tw-classic-console"};
    // Virtual so that a derived fixture can change the player's controller while keeping the rest
    // of the setup. SetUp runs after construction, so the override is the one called.
    virtual UClass* GameModeClass() const { return ATwClassicGameMode::StaticClass(); }
    void SetUp() override
    {
        // Installed before the engine loop starts, so the command is already known when the player
        // and its console subsystem are created.
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwClassicSayCheat::StaticClass()}));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = GameModeClass();
        ASSERT_TRUE(Loop.Init(Params));
        FString Error;
        // Needs the game instance that Loop.Init creates, and must give the player a controller,
        // which is read just below.
        LocalPlayer = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(LocalPlayer, nullptr) << *Error;
        Controller = LocalPlayer->PlayerController;
        ASSERT_NE(Controller, nullptr);
        Viewport = MakePlayerViewport(Loop.GetGameInstance(), LocalPlayer, URZ_ClassicConsole::StaticClass());
        Classic = Viewport->ViewportConsole;
        Console = LocalPlayer->GetSubsystem<URZ_ConsoleSubsystem>();
        ASSERT_NE(Console, nullptr);
        // The settings object is shared by the whole process, so the old duration is kept and put
        // back in TearDown; otherwise two seconds would leak into later tests.
        DurationBefore = URZ_ConsoleEditorSettings::Get()->CommandFeedbackDuration;
        URZ_ConsoleEditorSettings::Get()->SetCommandFeedbackDuration(2.0f);
    }
    void TearDown() override
    {
        URZ_ConsoleEditorSettings::Get()->CommandFeedbackDuration = DurationBefore;
        // Done while the loop is still running, so the viewport is no longer held by the root set
        // when the engine shuts down.
        Viewport->RemoveFromRoot();
        Loop.Exit();
        URZ_ConsoleRegistry::Reset();
    }
    // The history runs from newest to oldest, so index 0 is the latest record. It must not be
    // empty when this is called.
    const FRZ_ConsoleRecord& Newest() const { return Console->GetHistory()[0]; }

    FEngineLoop Loop;
    ULocalPlayer* LocalPlayer = nullptr;
    APlayerController* Controller = nullptr;
    UGameViewportClient* Viewport = nullptr;
    UConsole* Classic = nullptr;
    URZ_ConsoleSubsystem* Console = nullptr;
    float DurationBefore = 0.0f;
};

// Runs the same setup with the bare game mode, so the missing transport is the only difference
// from the base fixture.
class FTwClassicWithoutTransportTest : public FTwClassicConsoleTest
{
protected:
    UClass* GameModeClass() const override { return ATwClassicBareGameMode::StaticClass(); }
};

FRZ_ConsoleRecord RecordWithLines(int32 Count)
{
    FRZ_ConsoleRecord Record;
    for (int32 Line = 1; Line <= Count; ++Line)
    {
        Record.AppendOutput({FString::Printf(TEXT("line %d\n"), Line), Line == Count ? ERZ_ConsoleOutputLevel::Warning : ERZ_ConsoleOutputLevel::Log, FString()});
    }
    return Record;
}
}

TEST_F(FTwClassicConsoleTest, ALineTypedThereRunsThroughTheDeveloperConsoleAndIsHeldOnce)
{
    ASSERT_EQ(Classic->GetClass(), URZ_ClassicConsole::StaticClass());
    // A repeated line moves to the end and is not added again. The buffer is [4] after these
    // three, [4, 5] after the next line and [5, 4] after the last.
    for (int32 Time = 0; Time < 3; ++Time) Classic->ConsoleCommand(TEXT("tw.Test.Classic.Say 4"));
    Classic->ConsoleCommand(TEXT("tw.Test.Classic.Say 5"));
    Classic->ConsoleCommand(TEXT("tw.Test.Classic.Say 4"));
    EXPECT_EQ(Classic->HistoryBuffer, (TArray<FString>{TEXT("tw.Test.Classic.Say 5"), TEXT("tw.Test.Classic.Say 4")}));
    TArray<FString> Saved;
    // The history is also written to the input configuration, under the console class's path name;
    // the saved copy must match the one in memory.
    GConfig->GetArray(*URZ_ClassicConsole::StaticClass()->GetPathName(), TEXT("HistoryBuffer"), Saved, GInputIni);
    EXPECT_EQ(Saved, Classic->HistoryBuffer);

    // Five lines were entered but two distinct ones remain, so the developer console's history
    // drops repeats as well.
    ASSERT_EQ(Console->GetHistory().Num(), 2);
    EXPECT_EQ(Newest().Command, TEXT("tw.Test.Classic.Say 4"));
    EXPECT_EQ(Newest().Source, TEXT("Original console"));
    EXPECT_EQ(Newest().State, TEXT("Dispatched"));
    EXPECT_TRUE(Newest().Output.Contains(TEXT("Said 4")));
    // Only the echo of the line: output produced here is not printed there again.
    EXPECT_EQ(Classic->Scrollback.Last(), TEXT(">>> tw.Test.Classic.Say 4"));
    EXPECT_FALSE(Classic->Scrollback.ContainsByPredicate([](const FString& Line) { return Line.Contains(TEXT("Said")); }));
}

TEST_F(FTwClassicConsoleTest, RefusalsAndTheServersOutputAreEchoedIntoTheEngineConsole)
{
    Classic->ConsoleCommand(TEXT("tw.Test.Classic.Say 12"));
    EXPECT_EQ(Newest().State, TEXT("Validation failed"));
    // One entry for the echoed line and one for the refusal, which comes last.
    ASSERT_GE(Classic->Scrollback.Num(), 2);
    EXPECT_EQ(Classic->Scrollback.Last(), TEXT("Count must be between 0 and 9."));

    // Output from the server for a line of the engine console is printed there.
    Classic->ConsoleCommand(TEXT("tw.Test.Classic.Say 1"));
    // Later output is matched to its record by this id, which is how text arriving after the
    // command finds the line that caused it.
    const FString Id = Newest().Id;
    Console->AppendRecordOutput(Id, {{TEXT("From the server"), ERZ_ConsoleOutputLevel::Display, TEXT("LogTest")}}, TEXT("Dispatched"), true);
    EXPECT_EQ(Classic->Scrollback.Last(), TEXT("From the server"));

    // Lines from elsewhere never print there.
    Console->Execute(TEXT("tw.Test.Classic.Say 99"), TEXT("Console"));
    Console->AppendRecordOutput(Newest().Id, {{TEXT("Remote, for the view"), ERZ_ConsoleOutputLevel::Log, FString()}}, TEXT("Dispatched"), true);
    EXPECT_EQ(Classic->Scrollback.Last(), TEXT("From the server"));
}

TEST_F(FTwClassicWithoutTransportTest, WithoutATransportTheEnginesOwnHandlingRuns)
{
    Classic->ConsoleCommand(TEXT("tw.Test.Classic.Say 3"));
    // An empty history shows that the line never reached the developer console.
    EXPECT_TRUE(Console->GetHistory().IsEmpty());
    EXPECT_EQ(Classic->HistoryBuffer, (TArray<FString>{TEXT("tw.Test.Classic.Say 3")}));
    ASSERT_FALSE(Classic->Scrollback.IsEmpty());
    // The closing "<<<" belongs to the engine's own echo; the developer console's path prints ">>>
    // line" without it, so the format tells which path ran.
    EXPECT_EQ(Classic->Scrollback[0], TEXT(">>> tw.Test.Classic.Say 3 <<<"));
}

TEST_F(FTwClassicConsoleTest, TheCardGoesOnThePlayersViewportAboveItsOtherContent)
{
    // Gives the card something to lie above: this content sits at 10 and the card is expected at
    // 9999, last in the list.
    const TSharedRef<FViewportWidgetContent> Other = MakeShared<FViewportWidgetContent>();
    Viewport->AddViewportWidgetContent(Other, 10);
    FRZ_ConsoleExecutionToast Toast;
    const FRZ_ConsoleRecord Three = RecordWithLines(3);
    Toast.ShowFor(LocalPlayer, TEXT("Three"), TEXT("tw.Test.Classic.Say 3"), &Three);
    ASSERT_TRUE(Toast.IsShown());
    const FRZ_ConsoleToastCard* Card = Toast.GetCard();
    ASSERT_NE(Card, nullptr);
    ASSERT_EQ(Viewport->GetViewportWidgets().Num(), 2);
    // Compares addresses, so the widget on the viewport has to be the very card the toast reports,
    // not one that looks alike.
    EXPECT_EQ(&Viewport->GetViewportWidgets().Last().Content.Get(), Card);
    EXPECT_EQ(Viewport->GetViewportWidgets().Last().ZOrder, 9999);

    EXPECT_EQ(Card->Title.Text, TEXT("COMMAND ISSUED"));
    EXPECT_EQ(Card->Title.Face, TEXT("Regular"));
    EXPECT_EQ(Card->Title.Size, 9);
    EXPECT_EQ(Card->Command.Text, TEXT("tw.Test.Classic.Say 3"));
    EXPECT_EQ(Card->Command.Face, TEXT("Bold"));
    EXPECT_EQ(Card->Command.Size, 14);
    EXPECT_FALSE(Card->IsCollapsed());
    ASSERT_TRUE(Card->bOutputVisible);
    ASSERT_EQ(Card->Output.Num(), 3);
    // The record's text ends in a newline that the label must not show.
    EXPECT_EQ(Card->Output[2].Label.Text, TEXT("line 3"));
    EXPECT_EQ(Card->Output[2].Label.Color, RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Warning));
    EXPECT_EQ(Card->Output[0].TopPadding, 2.0f);

    // Ten lines: "..." in the Log colour, then the last six.
    const FRZ_ConsoleRecord Ten = RecordWithLines(10);
    Toast.ShowFor(LocalPlayer, TEXT("Ten"), TEXT("tw.Test.Classic.Say 9"), &Ten);
    // ShowFor replaced the card, so the old pointer must not be used after that call and is
    // fetched again.
    Card = Toast.GetCard();
    ASSERT_NE(Card, nullptr);
    ASSERT_EQ(Card->Output.Num(), 7);
    EXPECT_EQ(Card->Output[0].Label.Text, TEXT("..."));
    EXPECT_EQ(Card->Output[0].Label.Size, 11);
    EXPECT_EQ(Card->Output[0].Label.Color, RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Log));
    EXPECT_EQ(Card->Output[1].Label.Text, TEXT("line 5"));
    // The replaced card left the viewport.
    EXPECT_EQ(Viewport->GetViewportWidgets().Num(), 2);

    Toast.Dismiss();
    EXPECT_EQ(Toast.GetCard(), nullptr);
    ASSERT_EQ(Viewport->GetViewportWidgets().Num(), 1);
    // Dismissing must take away the card alone and leave the other content in place.
    EXPECT_EQ(&Viewport->GetViewportWidgets()[0].Content.Get(), &Other.Get());
}

TEST_F(FTwClassicConsoleTest, OpeningTheEngineConsoleDismissesTheCardOnTheNextFrame)
{
    FRZ_ConsoleExecutionToast Toast;
    Toast.ShowFor(LocalPlayer, TEXT("A"), TEXT("stat fps"), nullptr);
    ASSERT_TRUE(Toast.IsShown());
    // Both ticks together come to 0.2 seconds, far below the two-second duration, so when the card
    // goes it is because of the console and not because its time ran out.
    Loop.Tick(0.1f);
    EXPECT_TRUE(Toast.IsShown());
    Classic->FakeGotoState(UConsole::Typing);
    ASSERT_NE(Toast.GetCard(), nullptr);
    // Removal happens in two steps: the card collapses as soon as the console opens, while the
    // toast still holds it, and the next tick takes it off the viewport.
    EXPECT_TRUE(Toast.GetCard()->IsCollapsed());
    EXPECT_FALSE(Toast.IsValid());
    Loop.Tick(0.1f);
    EXPECT_FALSE(Toast.IsShown());
    EXPECT_TRUE(Viewport->GetViewportWidgets().IsEmpty());

    // With the engine console open no card is shown at all.
    Toast.ShowFor(LocalPlayer, TEXT("B"), TEXT("stat fps"), nullptr);
    EXPECT_FALSE(Toast.IsShown());
    EXPECT_TRUE(Viewport->GetViewportWidgets().IsEmpty());
}

TEST_F(FTwClassicConsoleTest, TheCardNeedsThePlayersOwnViewport)
{
    struct FCase
    {
        const char* What;
        // A plain function pointer is enough because the lambdas capture nothing; all they need is
        // passed in.
        void (*Change)(ULocalPlayer* Player, UGameViewportClient* Viewport);
    };
    const FCase Cases[] = {
        {"headless", [](ULocalPlayer* Player, UGameViewportClient*) { Player->ViewportClient = nullptr; }},
        {"another viewport", [](ULocalPlayer* Player, UGameViewportClient* Viewport) {
             // Belongs to the same game instance, so the viewport itself is the only thing that
             // changes for the player.
             UGameViewportClient* Other = NewObject<UGameViewportClient>(Player);
             Other->Init(Viewport->GetGameInstance());
             Player->ViewportClient = Other;
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        // Puts the player back on the fixture's viewport, since the case before has changed its
        // ViewportClient; without this the first ShowFor of the next round would not use that
        // viewport.
        Viewport->AddLocalPlayer(LocalPlayer);
        FRZ_ConsoleExecutionToast Toast;
        Toast.ShowFor(LocalPlayer, TEXT("A"), TEXT("stat fps"), nullptr);
        ASSERT_TRUE(Toast.IsShown());
        Case.Change(LocalPlayer, Viewport);
        // The toast turns invalid as soon as the player's viewport changes, but the card stays
        // until the tick below removes it.
        EXPECT_FALSE(Toast.IsValid());
        Loop.Tick(0.1f);
        EXPECT_FALSE(Toast.IsShown());
        EXPECT_TRUE(Viewport->GetViewportWidgets().IsEmpty());
        Toast.ShowFor(LocalPlayer, TEXT("B"), TEXT("stat fps"), nullptr);
        // Without a viewport nothing can be shown; with another viewport a new card is shown on
        // that one, so the expected result depends on the case.
        EXPECT_EQ(Toast.IsShown(), LocalPlayer->ViewportClient != nullptr) << "a card goes on the player's current viewport";
    }
}

// The configuration names the class by a string that is resolved at run time, so renaming the
// class or its module breaks the lookup without any build error.
TEST(FTwClassicConsoleClass, TheConfiguredNameIsTheGamesConsoleClass)
{
    // The name "ConsoleClassName" holds in the project's engine configuration.
    EXPECT_EQ(StaticLoadClass(UConsole::StaticClass(), nullptr, TEXT("/Script/RZDeveloperConsole.RZ_ClassicConsole")), URZ_ClassicConsole::StaticClass());
}
