// The engine console of a game viewport (history, echo, running lines for its player, the
// auto-complete list), the viewport's content by Z-order, and the show-flag names.

#include "Engine/Console.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/ConfigCacheIni.h"
#include "ShowFlags.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <thread>

// Adds one entry of its own to the auto-complete list, so its place in the order can be seen. It
// also serves as a class distinct from UConsole, to tell which class a viewport chose.
class UConsoleViewportTestConsole : public UConsole
{
    DECLARE_CLASS(UConsoleViewportTestConsole, UConsole)

public:
    void AugmentRuntimeAutoCompleteList(TArray<FAutoCompleteCommand>& List) override { List.Add({TEXT("Augmented"), TEXT("added last")}); }
};
IMPLEMENT_CLASS(UConsoleViewportTestConsole);

// Stands in for a class that is not a console, to be refused by the viewport.
class APlayerControllerViewportTest : public APlayerController
{
    DECLARE_CLASS(APlayerControllerViewportTest, APlayerController)

};
IMPLEMENT_CLASS(APlayerControllerViewportTest);

namespace
{
// Gives each test a started engine loop and a viewport with its own console. GoogleTest makes a
// new fixture object per test, so the members start out fresh.
class FConsoleViewportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        ASSERT_TRUE(Loop.Init(Params));
        Viewport = NewObject<UGameViewportClient>(Loop.GetGameInstance());
        // The collector does not see the fixture's plain pointer, so the root set keeps the
        // viewport alive. TearDown takes it out again before the loop exits.
        Viewport->AddToRoot();
        Viewport->Init(Loop.GetGameInstance());
        ASSERT_NE(Viewport->ViewportConsole, nullptr);
        // This is the console made by the Init call above. Tests that call Init again get another
        // console and must read Viewport->ViewportConsole instead.
        Console = Viewport->ViewportConsole;
    }
    void TearDown() override
    {
        Viewport->RemoveFromRoot();
        Loop.Exit();
    }

    FEngineLoop Loop;
    UGameViewportClient* Viewport = nullptr;
    UConsole* Console = nullptr;
};

// Keeps only the command texts, so lists can be compared by order without their descriptions and
// colours.
TArray<FString> Commands(const TArray<FAutoCompleteCommand>& List)
{
    TArray<FString> Texts;
    for (const FAutoCompleteCommand& Item : List) Texts.Add(Item.Command);
    return Texts;
}
}

TEST_F(FConsoleViewportTest, TheHistoryHoldsEachLineOnceNewestLastAndAtMostFifty)
{
    EXPECT_EQ(Console->GetClass(), UConsole::StaticClass());
    EXPECT_EQ(Console->GetViewportClient(), Viewport);
    Console->ConsoleCommand(TEXT("stat fps"));
    Console->ConsoleCommand(TEXT("stat unit"));
    Console->ConsoleCommand(TEXT("stat fps"));
    // The repeated "stat fps" gives up its first place and moves to the end instead of being
    // stored twice.
    EXPECT_EQ(Console->HistoryBuffer, (TArray<FString>{TEXT("stat unit"), TEXT("stat fps")}));
    EXPECT_EQ(Console->Scrollback[0], TEXT(">>> stat fps <<<"));

    for (int32 Index = 0; Index < 60; ++Index) Console->AddToHistory(FString::Printf(TEXT("line %d"), Index));
    ASSERT_EQ(Console->HistoryBuffer.Num(), UConsole::MaxHistoryEntries);
    EXPECT_EQ(Console->HistoryBuffer[0], TEXT("line 10"));
    EXPECT_EQ(Console->HistoryBuffer.Last(), TEXT("line 59"));
    // Saved with the input configuration.
    TArray<FString> Saved;
    // The section is the class's path name, and the saved array must match the history in memory,
    // order included.
    GConfig->GetArray(*UConsole::StaticClass()->GetPathName(), TEXT("HistoryBuffer"), Saved, GInputIni);
    EXPECT_EQ(Saved, Console->HistoryBuffer);
}

TEST_F(FConsoleViewportTest, ALineRunsForThePlayerAndItsAnswerIsPrinted)
{
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Player, nullptr) << *Error;
    Viewport->AddLocalPlayer(Player);
    EXPECT_EQ(Player->ViewportClient, Viewport);
    // Adding the player to the viewport also makes it the one the console runs its lines for.
    EXPECT_EQ(Console->ConsoleTargetPlayer, Player);

    Console->ConsoleCommand(TEXT("NoSuchViewportCommand"));
    // The echo is printed before the line is run, so the answer follows it.
    EXPECT_EQ(Console->Scrollback, (TArray<FString>{TEXT(">>> NoSuchViewportCommand <<<"), TEXT("Command not recognized: NoSuchViewportCommand")}));

    Console->OutputText(TEXT("one\r\ntwo"));
    // A carriage return with a line feed counts as one break: two lines are added, and neither
    // keeps the "\r".
    EXPECT_EQ(Console->Scrollback.Last(), TEXT("two"));
    for (int32 Index = 0; Index < UConsole::MaxScrollbackLines + 5; ++Index) Console->OutputText(TEXT("x"));
    // Four lines were there before the loop, so nine more than the limit have been printed and the
    // count still stops at the limit.
    EXPECT_EQ(Console->Scrollback.Num(), UConsole::MaxScrollbackLines);
}

TEST_F(FConsoleViewportTest, TheConsoleIsOpenOutsideItsNoneState)
{
    EXPECT_FALSE(Console->IsOpen());
    // IsOpen answers from the current state, so moving to a named state opens the console and
    // NAME_None closes it.
    Console->FakeGotoState(UConsole::Typing);
    EXPECT_TRUE(Console->IsOpen());
    Console->FakeGotoState(NAME_None);
    EXPECT_FALSE(Console->IsOpen());
}

TEST_F(FConsoleViewportTest, TheAutoCompleteListIsManualThenListenersThenTheConsoleClass)
{
    // The settings default object is shared by the whole process, so its list is saved here and
    // put back at the end.
    UConsoleSettings* Settings = GetMutableDefault<UConsoleSettings>();
    const TArray<FAutoCompleteCommand> Before = Settings->ManualAutoCompleteList;
    Settings->ManualAutoCompleteList = {{TEXT("Manual"), TEXT("by hand")}};
    // The delegate is static and outlives the test; the handle is needed to remove this listener,
    // which would otherwise add its entry to lists built by later tests.
    const FDelegateHandle Handle =
        UConsole::RegisterConsoleAutoCompleteEntries.AddLambda([](TArray<FAutoCompleteCommand>& List) { List.Add({TEXT("Listener"), TEXT("")}); });

    // A class passed to Init replaces the fixture's console with one of that class.
    Viewport->Init(Loop.GetGameInstance(), UConsoleViewportTestConsole::StaticClass());
    ASSERT_EQ(Viewport->ViewportConsole->GetClass(), UConsoleViewportTestConsole::StaticClass());
    Viewport->ViewportConsole->BuildRuntimeAutoCompleteList();
    // The single manual entry replaced whatever was configured, so the exact list can be expected:
    // settings first, then listeners, then the class's own override.
    EXPECT_EQ(Commands(Viewport->ViewportConsole->AutoCompleteList), (TArray<FString>{TEXT("Manual"), TEXT("Listener"), TEXT("Augmented")}));

    UConsole::RegisterConsoleAutoCompleteEntries.Remove(Handle);
    Settings->ManualAutoCompleteList = Before;
}

TEST_F(FConsoleViewportTest, TheConfiguredConsoleClassIsUsedUnlessOneIsGiven)
{
    const TCHAR* Section = TEXT("/Script/Engine.Engine");
    GConfig->SetString(Section, TEXT("ConsoleClassName"), *UConsoleViewportTestConsole::StaticClass()->GetPathName(), GEngineIni);
    Viewport->Init(Loop.GetGameInstance());
    EXPECT_EQ(Viewport->ViewportConsole->GetClass(), UConsoleViewportTestConsole::StaticClass());
    // A class that is no console falls back to the engine's.
    Viewport->Init(Loop.GetGameInstance(), APlayerControllerViewportTest::StaticClass());
    // The configuration still names the test console here, so an unsuitable class given to Init
    // leads to the engine's class and not to the configured one.
    EXPECT_EQ(Viewport->ViewportConsole->GetClass(), UConsole::StaticClass());
    GConfig->SetString(Section, TEXT("ConsoleClassName"), TEXT(""), GEngineIni);
    Viewport->Init(Loop.GetGameInstance());
    EXPECT_EQ(Viewport->ViewportConsole->GetClass(), UConsole::StaticClass());
}

TEST_F(FConsoleViewportTest, ContentIsOrderedByZOrderAndAddedOnce)
{
    const TSharedRef<FViewportWidgetContent> High = MakeShared<FViewportWidgetContent>();
    const TSharedRef<FViewportWidgetContent> Low = MakeShared<FViewportWidgetContent>();
    const TSharedRef<FViewportWidgetContent> AlsoLow = MakeShared<FViewportWidgetContent>();
    Viewport->AddViewportWidgetContent(High, 9999);
    Viewport->AddViewportWidgetContent(Low, 1);
    Viewport->AddViewportWidgetContent(AlsoLow, 1);
    // Adding the same content again must not make a fourth slot.
    Viewport->AddViewportWidgetContent(High, 9999);
    const TArray<UGameViewportClient::FContentSlot>& Slots = Viewport->GetViewportWidgets();
    ASSERT_EQ(Slots.Num(), 3);
    // Addresses are compared to prove which object sits in each slot. Low comes before AlsoLow
    // because equal Z-orders keep the order in which they were added.
    EXPECT_EQ(&Slots[0].Content.Get(), &Low.Get());
    EXPECT_EQ(&Slots[1].Content.Get(), &AlsoLow.Get());
    EXPECT_EQ(&Slots[2].Content.Get(), &High.Get());
    Viewport->RemoveViewportWidgetContent(Low);
    EXPECT_FALSE(Viewport->HasViewportWidgetContent(*Low));
    EXPECT_TRUE(Viewport->HasViewportWidgetContent(*High));
    EXPECT_EQ(Viewport->GetWorld(), Loop.GetWorld());
}

TEST(EngineShowFlags, BuiltInFlagsComeFirstThenCustomOnesOnceEach)
{
    EXPECT_TRUE(FEngineShowFlags::RegisterCustomShowFlag(TEXT("ViewportTestFlag"), TEXT("Viewport Test")));
    // Names are matched without regard to case, both against custom flags and, in the next line,
    // against the built-in "Bounds".
    EXPECT_FALSE(FEngineShowFlags::RegisterCustomShowFlag(TEXT("viewporttestflag"), TEXT("Again")));
    EXPECT_FALSE(FEngineShowFlags::RegisterCustomShowFlag(TEXT("bounds"), TEXT("Bounds again")));
    TArray<FString> Names;
    FEngineShowFlags::IterateAllFlags([&](const FEngineShowFlags::FFlag& Flag) {
        Names.Add(Flag.Name);
        // Returning true asks for the next flag, so the walk reaches the end of the list.
        return true;
    });
    // Registration is process-wide. The flag is removed before the checks, so a failing ASSERT
    // cannot leave it behind for other tests.
    FEngineShowFlags::UnregisterCustomShowFlag(TEXT("ViewportTestFlag"));
    ASSERT_FALSE(Names.IsEmpty());
    EXPECT_EQ(Names[0], TEXT("Bounds"));
    EXPECT_EQ(Names.Last(), TEXT("ViewportTestFlag"));
    // FString's == ignores case, so an entry added under the lower-case spelling would be counted
    // here as well.
    EXPECT_EQ(Names.FilterByPredicate([](const FString& Name) { return Name == TEXT("ViewportTestFlag"); }).Num(), 1);
}

// The manual list comes from the "Input" configuration, one struct text per entry; an entry that
// does not read is left out with a warning and the others stay.
TEST_F(FConsoleViewportTest, TheManualAutoCompleteListIsReadFromTheInputConfiguration)
{
    const FString Section = UConsoleSettings::StaticClass()->GetPathName();
    EXPECT_EQ(Section, TEXT("/Script/Engine.ConsoleSettings"));
    // The defaults are made (and read their configuration) before this test's section exists.
    GetDefault<UConsoleSettings>();
    FConfigFile* Input = GConfig->Find(GInputIni);
    ASSERT_NE(Input, nullptr);
    // The text is parsed into the loaded configuration in memory. Each leading "+" appends one
    // element to the array instead of replacing it.
    Input->ProcessInputFileContents(FString::Printf(TEXT("[%s]\n"
                                                         "+ManualAutoCompleteList=(Command=\"stat fps\",Desc=\"Shows the frame rate\")\n"
                                                         "+ManualAutoCompleteList=(Command=\"Pause\",Desc=\"Stops the game\",Color=(R=255,G=0,B=0,A=255))\n"),
                                                    *Section));
    UConsoleSettings* Settings = NewObject<UConsoleSettings>();
    Settings->LoadConfig();
    // Removed as soon as it has been read, so that objects configured later do not pick up these
    // entries.
    Input->RemoveSection(Section);

    ASSERT_EQ(Settings->ManualAutoCompleteList.Num(), 2);
    EXPECT_EQ(Settings->ManualAutoCompleteList[0].Command, TEXT("stat fps"));
    EXPECT_EQ(Settings->ManualAutoCompleteList[0].Desc, TEXT("Shows the frame rate"));
    // The first entry names no colour and so keeps the struct's default grey.
    EXPECT_EQ(Settings->ManualAutoCompleteList[0].Color, FColor(180, 180, 180));
    EXPECT_EQ(Settings->ManualAutoCompleteList[1].Command, TEXT("Pause"));
    EXPECT_EQ(Settings->ManualAutoCompleteList[1].Color, FColor(255, 0, 0));

    // Without the section the list keeps what it holds.
    UConsoleSettings* Unconfigured = NewObject<UConsoleSettings>();
    Unconfigured->ManualAutoCompleteList = {{TEXT("Kept"), TEXT("by hand")}};
    Unconfigured->LoadConfig();
    ASSERT_EQ(Unconfigured->ManualAutoCompleteList.Num(), 1);
    EXPECT_EQ(Unconfigured->ManualAutoCompleteList[0].Command, TEXT("Kept"));
}

namespace
{
// Sets "con.MinLogVerbosity" for one test and puts its value back.
struct FMinLogVerbosityScope
{
    // If the variable does not exist the pointer stays null, and both the constructor and the
    // destructor leave everything alone.
    explicit FMinLogVerbosityScope(int32 Level) : Variable(IConsoleManager::Get().FindConsoleVariable(TEXT("con.MinLogVerbosity")))
    {
        if (!Variable) return;
        Saved = Variable->GetInt();
        Variable->Set(Level, ECVF_SetByCode);
    }
    ~FMinLogVerbosityScope()
    {
        // Restores with the same priority that was used to set the value; a weaker one would be
        // ignored by the console variable.
        if (Variable) Variable->Set(Saved, ECVF_SetByCode);
    }
    // A copy would write the saved value back a second time, perhaps in the middle of another
    // test.
    FMinLogVerbosityScope(const FMinLogVerbosityScope&) = delete;
    FMinLogVerbosityScope& operator=(const FMinLogVerbosityScope&) = delete;

    IConsoleVariable* Variable = nullptr;
    int32 Saved = 0;
};
}

TEST_F(FConsoleViewportTest, LogMessagesUpToTheMinimumVerbosityJoinTheScrollback)
{
    IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("con.MinLogVerbosity"));
    ASSERT_NE(Variable, nullptr);
    EXPECT_EQ(Variable->GetDefaultValue(), TEXT("0"));
    {
        // The inner block ends this scope, restoring the old value before the next scope saves it.
        const FMinLogVerbosityScope None(0);
        UE_LOG(LogTemp, Error, TEXT("an error nobody asked to see"));
        EXPECT_TRUE(Console->Scrollback.IsEmpty()) << "by default the console shows no log";
    }
    // Lower numbers are more severe: Error is 2, Warning 3, Display 4 and Log 5. A level of 3
    // therefore lets the first two through and holds back the others, while 0 shows none of them.
    const FMinLogVerbosityScope Warnings(ELogVerbosity::Warning);
    UE_LOG(LogTemp, Warning, TEXT("low on acorns"));
    UE_LOG(LogTemp, Error, TEXT("out of acorns"));
    UE_LOG(LogTemp, Display, TEXT("acorns counted"));
    UE_LOG(LogTemp, Log, TEXT("acorn"));
    // A message logged without a category appears without the "LogTemp: " style of prefix.
    GLog->Log(ELogVerbosity::Warning, TEXT("no category"));
    // Only the game thread's messages reach the console.
    std::thread([] { UE_LOG(LogTemp, Error, TEXT("from a worker")); }).join();
    // The worker was joined first, so its message has already been logged and its absence is not a
    // matter of timing.
    EXPECT_EQ(Console->Scrollback, (TArray<FString>{TEXT("LogTemp: low on acorns"), TEXT("LogTemp: out of acorns"), TEXT("no category")}));

    // Changes the level directly; the Warnings scope still puts the original value back when the
    // test ends.
    Variable->Set(ELogVerbosity::Log, ECVF_SetByCode);
    UE_LOG(LogTemp, Log, TEXT("acorn"));
    EXPECT_EQ(Console->Scrollback.Last(), TEXT("LogTemp: acorn"));
    // The class default object is no console of a viewport and hears nothing.
    EXPECT_FALSE(GLog->IsRedirectingTo(GetMutableDefault<UConsole>()));
    EXPECT_TRUE(GLog->IsRedirectingTo(Console));
}

TEST(ConsoleLogDevice, ACollectedConsoleLeavesTheLog)
{
    const FMinLogVerbosityScope All(ELogVerbosity::All);
    // Keeps the console's address as a log device beyond the inner block. After the collection it
    // is only compared, never followed.
    const FOutputDevice* Device = nullptr;
    {
        UConsole* Console = NewObject<UConsole>();
        Device = Console;
        ASSERT_TRUE(GLog->IsRedirectingTo(Console));
        UE_LOG(LogTemp, Log, TEXT("while the console lives"));
        EXPECT_EQ(Console->Scrollback, TArray<FString>{TEXT("LogTemp: while the console lives")});
    }
    // Nothing the collector knows of refers to the console, so this frees it, and it must have
    // left the log by then.
    CollectGarbage();
    EXPECT_FALSE(GLog->IsRedirectingTo(const_cast<FOutputDevice*>(Device)));
    // Logging again must not reach the freed console.
    UE_LOG(LogTemp, Error, TEXT("after the console went"));
}
