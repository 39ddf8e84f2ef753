// The engine's auto-complete lines in a player's catalogue: where they come from and in which
// order, the show flags, the lines that are skipped or dropped, and what a line adds to its entry.

#include "ConsoleTestRuns.h"
#include "Engine/Console.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleValueProvider.h"
#include "ShowFlags.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Exec functions of the cheat manager's extension: only a player with cheats reaches them.
class UTwAutoCompleteCheats : public UCheatManagerExtension
{
    DECLARE_CLASS(UTwAutoCompleteCheats, UCheatManagerExtension)

public:
    // Only the signature matters: it gives the catalogue entry its one argument, to which the line
    // "TwAutoDig 3" adds a value.
    void TwAutoDig(int32 Depth) {}
};
IMPLEMENT_CLASS(UTwAutoCompleteCheats).Function("TwAutoDig", &ThisClass::TwAutoDig, FUNC_Exec, {"Depth"});

// Declares the extension's function to the registry although a player may not reach it.
// TwAutoManual, which nothing declares, gets an entry from its line alone; TwAutoDig gets none
// until the player's cheat manager has the extension.
class UTwAutoCompleteDefinitions : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwAutoCompleteDefinitions, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override { Registry->ExecByName(UTwAutoCompleteCheats::StaticClass(), TEXT("TwAutoDig")); }
};
IMPLEMENT_CLASS(UTwAutoCompleteDefinitions);

// A console class that adds a line of its own to every list.
class UTwAutoCompleteConsole : public UConsole
{
    DECLARE_CLASS(UTwAutoCompleteConsole, UConsole)

public:
    // Adds to the list it is handed and leaves the existing lines alone. Its entry comes after the
    // viewport console's own lines, which the order test relies on.
    void AugmentRuntimeAutoCompleteList(TArray<FAutoCompleteCommand>& List) override { List.Add({TEXT("TwAutoAugmented"), TEXT("Added by the console class")}); }
};
IMPLEMENT_CLASS(UTwAutoCompleteConsole);

namespace
{
// The help text and the default of 1 are both checked: a line with a description must not replace
// the first, and a line offering the second must still become an option.
TAutoConsoleVariable<int32> CVarTwAutoLevel(TEXT("tw.Test.Auto.Level"), 1, TEXT("A level with known values."));

// A running engine with one local player looking through a viewport with the test console, the
// manual list, a listener and the viewport console's list set for the test.
class FTwAutoCompleteTest : public ::testing::Test
{
protected:
    // The registry is installed before the engine starts, and the viewport is made last because it
    // needs both the game instance and the local player.
    void SetUp() override
    {
        URZ_ConsoleRegistry* Registry = URZ_ConsoleRegistry::Install(URZ_ConsoleRegistry::BuildFrom({UTwAutoCompleteDefinitions::StaticClass()}));
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        FEngineLoop::FInitParams Params;
        ASSERT_TRUE(Loop.Init(Params));
        FString Error;
        LocalPlayer = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(LocalPlayer, nullptr) << *Error;
        Controller = LocalPlayer->PlayerController;
        ASSERT_NE(Controller, nullptr);
        Viewport = MakePlayerViewport(Loop.GetGameInstance(), LocalPlayer, UTwAutoCompleteConsole::StaticClass());

        // The settings are the class's default object, shared by the whole process, so the list is
        // saved here and put back in TearDown.
        ManualBefore = GetMutableDefault<UConsoleSettings>()->ManualAutoCompleteList;
        // Each line has its own outcome. A description of ">" skips the line, an unclosed quote or
        // a blank command yields no entry, and "TwAutoDig 3" depends on the player's cheats. The
        // three lines for tw.Test.Auto.Level add two values but no help, and their order matters:
        // 5 comes before 1 in the options the test expects.
        GetMutableDefault<UConsoleSettings>()->ManualAutoCompleteList = {
            {TEXT("TwAutoManual"), TEXT("From the manual list")},
            {TEXT("TwAutoSkipped"), TEXT(">")},
            {TEXT("\"TwAutoOpen"), TEXT("An open quote")},
            {TEXT("   "), TEXT("No words")},
            {TEXT("TwAutoDig 3"), TEXT("Dig three deep")},
            {TEXT("tw.Test.Auto.Level 5"), TEXT("Level five")},
            {TEXT("tw.Test.Auto.Level 1"), TEXT("Already an option? no: the default is not an option")},
            {TEXT("tw.Test.Auto.Level"), TEXT("Not the variable's help")},
        };
        // The delegate is static and outlives the test, so the handle is kept for removing the
        // listener again.
        Listener = UConsole::RegisterConsoleAutoCompleteEntries.AddLambda(
            [](TArray<FAutoCompleteCommand>& List) { List.Add({TEXT("TwAutoListener go"), TEXT("From a listener")}); });
        // "SHOW bounds" repeats a built-in flag in other letters and must merge with it, while
        // TwAutoViewport occurs nowhere else and so proves that this list is read.
        Viewport->ViewportConsole->AutoCompleteList = {{TEXT("SHOW bounds"), TEXT("Again, in other letter case")}, {TEXT("TwAutoViewport"), TEXT("")}};
    }
    // The listener and the manual list are process-wide and would leak into later tests if they
    // stayed. The viewport leaves the root set before the engine exits, as a rooted object is
    // never garbage collected.
    void TearDown() override
    {
        UConsole::RegisterConsoleAutoCompleteEntries.Remove(Listener);
        GetMutableDefault<UConsoleSettings>()->ManualAutoCompleteList = ManualBefore;
        Viewport->RemoveFromRoot();
        Loop.Exit();
        URZ_ConsoleRegistry::Reset();
    }
    // Builds a fresh catalogue on each call, so a test can change the player or the settings and
    // compare the result with an earlier one.
    TArray<FRZ_ConsoleCommandLookup> Build() const
    {
        TArray<FRZ_ConsoleCommandLookup> Catalogue;
        RZConsole_BuildCatalogue(Controller, Catalogue);
        return Catalogue;
    }
    // The result points into Catalogue, so the caller has to keep that array in a variable for as
    // long as it uses the entry; null means there is no such entry.
    static const FRZ_ConsoleCommandLookup* Find(const TArray<FRZ_ConsoleCommandLookup>& Catalogue, const TCHAR* Name)
    {
        return Catalogue.FindByPredicate([&](const FRZ_ConsoleCommandLookup& Entry) { return Entry.DisplayName.Equals(Name, ESearchCase::IgnoreCase); });
    }
    // Gives INDEX_NONE for a missing entry. As that is -1, it would pass as coming before any real
    // position, so a test has to rule it out before comparing.
    static int32 PositionOf(const TArray<FRZ_ConsoleCommandLookup>& Catalogue, const TCHAR* Name)
    {
        return Catalogue.IndexOfByPredicate([&](const FRZ_ConsoleCommandLookup& Entry) { return Entry.DisplayName == Name; });
    }

    FEngineLoop Loop;
    ULocalPlayer* LocalPlayer = nullptr;
    APlayerController* Controller = nullptr;
    UGameViewportClient* Viewport = nullptr;
    TArray<FAutoCompleteCommand> ManualBefore;
    FDelegateHandle Listener;
};

// Keeps the options' order, so comparing the result with a list checks the order as well as the
// values.
TArray<FString> Values(const FRZ_ConsoleArgumentSpec& Spec)
{
    TArray<FString> Texts;
    for (const FRZ_ConsoleOption& Option : Spec.Options) Texts.Add(Option.Value);
    return Texts;
}
}

TEST_F(FTwAutoCompleteTest, LinesComeFromTheManualListListenersShowFlagsAndTheViewportConsoleInThatOrder)
{
    const TArray<FRZ_ConsoleCommandLookup> Catalogue = Build();
    const int32 Manual = PositionOf(Catalogue, TEXT("TwAutoManual"));
    const int32 Listened = PositionOf(Catalogue, TEXT("TwAutoListener"));
    const int32 Show = PositionOf(Catalogue, TEXT("Show"));
    const int32 FromViewport = PositionOf(Catalogue, TEXT("TwAutoViewport"));
    const int32 Augmented = PositionOf(Catalogue, TEXT("TwAutoAugmented"));
    // One check is enough for all five: with Manual at 0 or above, each position that must be
    // greater than the one before it cannot be -1 either.
    ASSERT_NE(Manual, INDEX_NONE);
    EXPECT_LT(Manual, Listened);
    EXPECT_LT(Listened, Show);
    EXPECT_LT(Show, FromViewport);
    EXPECT_LT(FromViewport, Augmented);
    // A line's single word gives a command without help its description.
    EXPECT_EQ(Catalogue[Manual].HelpText, TEXT("From the manual list"));
    EXPECT_EQ(Catalogue[Augmented].HelpText, TEXT("Added by the console class"));
    // Lines after the first word take the rest of the line.
    ASSERT_EQ(Catalogue[Listened].Arguments.Num(), 1);
    // The listener's line was "TwAutoListener go". Its first word named the entry, and "go" became
    // a value of an argument that takes everything after the name.
    EXPECT_TRUE(Catalogue[Listened].Arguments[0].bRestOfLine);
    EXPECT_EQ(Values(Catalogue[Listened].Arguments[0]), (TArray<FString>{TEXT("go")}));

    // Without a viewport only the lines of the engine lists remain.
    LocalPlayer->ViewportClient = nullptr;
    // The first catalogue is left as it was; this one is built after the player lost its viewport
    // client. The fixture's own Viewport pointer still lets TearDown release the viewport.
    const TArray<FRZ_ConsoleCommandLookup> Headless = Build();
    EXPECT_NE(PositionOf(Headless, TEXT("TwAutoManual")), INDEX_NONE);
    EXPECT_EQ(PositionOf(Headless, TEXT("TwAutoViewport")), INDEX_NONE);
    EXPECT_EQ(PositionOf(Headless, TEXT("TwAutoAugmented")), INDEX_NONE);
}

// The project lists its manual lines in the "Input" configuration; the engine's settings read them.
TEST_F(FTwAutoCompleteTest, ManualLinesWrittenInTheInputConfigurationReachTheCatalogue)
{
    // A class's settings are stored under its path name, so the section is taken from the class
    // instead of being spelled out.
    const FString Section = UConsoleSettings::StaticClass()->GetPathName();
    FConfigFile* Input = GConfig->Find(GInputIni);
    ASSERT_NE(Input, nullptr);
    // The leading "+" adds an element to the array, so both lines survive. They name the same
    // command: one brings the value 4, the other the description, and the checks below expect a
    // single entry with both.
    Input->ProcessInputFileContents(FString::Printf(TEXT("[%s]\n+ManualAutoCompleteList=(Command=\"TwAutoConfigured 4\",Desc=\"Four from the file\")\n"
                                                         "+ManualAutoCompleteList=(Command=\"TwAutoConfigured\",Desc=\"Configured by the project\")\n"),
                                                    *Section));
    // Reads the section into the shared settings object. After that the text is no longer needed,
    // so it is removed from the cached file at once and later tests don't load it.
    GetMutableDefault<UConsoleSettings>()->LoadConfig();
    Input->RemoveSection(Section);
    const TArray<FRZ_ConsoleCommandLookup> Catalogue = Build();

    const FRZ_ConsoleCommandLookup* Configured = Find(Catalogue, TEXT("TwAutoConfigured"));
    ASSERT_NE(Configured, nullptr);
    EXPECT_EQ(Configured->HelpText, TEXT("Configured by the project"));
    // The single argument shows that the line without a value gave the entry help only, not a
    // second argument.
    ASSERT_EQ(Configured->Arguments.Num(), 1);
    EXPECT_EQ(Values(Configured->Arguments[0]), (TArray<FString>{TEXT("4")}));
    EXPECT_EQ(Configured->Arguments[0].Options[0].Detail, TEXT("Four from the file"));
    // The configuration replaced the list the fixture set by hand.
    EXPECT_EQ(Find(Catalogue, TEXT("TwAutoManual")), nullptr);
}

TEST_F(FTwAutoCompleteTest, EachShowFlagIsAValueOfOneShowCommand)
{
    // The flag has to be registered before the catalogue is built. It is unregistered straight
    // after the build, ahead of the first check that could end the test, so a failure cannot leave
    // it behind for other tests.
    ASSERT_TRUE(FEngineShowFlags::RegisterCustomShowFlag(TEXT("TwAutoFlag"), TEXT("Tw Auto Flag")));
    const TArray<FRZ_ConsoleCommandLookup> Catalogue = Build();
    FEngineShowFlags::UnregisterCustomShowFlag(TEXT("TwAutoFlag"));
    // Counts without regard to case, so a separate entry for the viewport console's "SHOW" would
    // make this 2.
    EXPECT_EQ(Catalogue.FilterByPredicate([](const FRZ_ConsoleCommandLookup& Entry) { return Entry.DisplayName.Equals(TEXT("Show"), ESearchCase::IgnoreCase); }).Num(), 1);
    const FRZ_ConsoleCommandLookup* Show = Find(Catalogue, TEXT("Show"));
    ASSERT_NE(Show, nullptr);
    EXPECT_EQ(Show->DisplayName, TEXT("Show"));
    ASSERT_EQ(Show->Arguments.Num(), 1);
    EXPECT_EQ(Show->Arguments[0].Name, TEXT("Arguments"));
    EXPECT_EQ(Show->Arguments[0].TypeName, TEXT("FString"));
    EXPECT_TRUE(Show->Arguments[0].bRestOfLine);
    const TArray<FRZ_ConsoleOption>& Options = Show->Arguments[0].Options;
    const FRZ_ConsoleOption* Bounds = Options.FindByPredicate([](const FRZ_ConsoleOption& Option) { return Option.Value == TEXT("Bounds"); });
    ASSERT_NE(Bounds, nullptr);
    EXPECT_EQ(Bounds->Detail, TEXT("Toggle show flag: Bounds"));
    // The viewport console's "SHOW bounds" adds no second option; custom flags follow the built-in ones.
    EXPECT_EQ(Options.FilterByPredicate([](const FRZ_ConsoleOption& Option) { return Option.Value.Equals(TEXT("bounds"), ESearchCase::IgnoreCase); }).Num(), 1);
    // Guards the calls to Last below, which need at least one element.
    ASSERT_FALSE(Options.IsEmpty());
    EXPECT_EQ(Options.Last().Value, TEXT("TwAutoFlag"));
    // The value is the flag's name, "TwAutoFlag", as it has to be typed, while the detail uses its
    // display text, "Tw Auto Flag".
    EXPECT_EQ(Options.Last().Detail, TEXT("Toggle show flag: Tw Auto Flag"));
}

TEST_F(FTwAutoCompleteTest, SkippedLinesAndUnreachableFunctionsAddNothing)
{
    const TArray<FRZ_ConsoleCommandLookup> Catalogue = Build();
    // The open quote is tried with and without the quote character, so the line may not come
    // through in either form.
    for (const TCHAR* Name : {TEXT("TwAutoSkipped"), TEXT("TwAutoOpen"), TEXT("\"TwAutoOpen")})
    {
        EXPECT_EQ(Find(Catalogue, Name), nullptr) << TCHAR_TO_UTF8(Name);
    }
    // The line naming the extension's function is dropped while no receiver of the player has it.
    ASSERT_NE(Controller->CheatManager, nullptr);
    // If the extension were already present, the missing entry checked next would say nothing
    // about reachability.
    ASSERT_EQ(Controller->CheatManager->FindCheatManagerExtension(UTwAutoCompleteCheats::StaticClass()), nullptr);
    EXPECT_EQ(Find(Catalogue, TEXT("TwAutoDig")), nullptr);
    // The cheat manager is the extension's outer as well as its holder. The catalogue built next
    // differs from the first only by this call.
    Controller->CheatManager->AddCheatManagerExtension(NewObject<UTwAutoCompleteCheats>(Controller->CheatManager));
    const TArray<FRZ_ConsoleCommandLookup> WithCheats = Build();
    const FRZ_ConsoleCommandLookup* Dig = Find(WithCheats, TEXT("TwAutoDig"));
    ASSERT_NE(Dig, nullptr);
    // The line's "3" joined the function's own Depth parameter as a value; it did not append an
    // argument of its own.
    ASSERT_EQ(Dig->Arguments.Num(), 1);
    EXPECT_EQ(Values(Dig->Arguments[0]), (TArray<FString>{TEXT("3")}));
    EXPECT_EQ(Dig->Arguments[0].Options[0].Detail, TEXT("Dig three deep"));
}

TEST_F(FTwAutoCompleteTest, ATwoWordLineOffersItsValueForAVariableWithoutTakingItsHelp)
{
    const TArray<FRZ_ConsoleCommandLookup> Catalogue = Build();
    const FRZ_ConsoleCommandLookup* Level = Find(Catalogue, TEXT("tw.Test.Auto.Level"));
    ASSERT_NE(Level, nullptr);
    // The variable's own help wins over the manual line that has only its name and another
    // description. Such a line describes a command only when it has no help yet, as with
    // TwAutoManual.
    EXPECT_EQ(Level->HelpText, TEXT("A level with known values."));
    ASSERT_EQ(Level->Arguments.Num(), 1);
    EXPECT_EQ(Level->Arguments[0].Name, TEXT("Value"));
    // The values come in the order of the lines, 5 and then 1. The variable's current value of 1
    // was not an option before, so the line that offers it is not dropped as a duplicate.
    EXPECT_EQ(Values(Level->Arguments[0]), (TArray<FString>{TEXT("5"), TEXT("1")}));
    EXPECT_EQ(Level->Arguments[0].Options[0].Detail, TEXT("Level five"));
    // Three manual lines and the variable itself share this name and must still end up as one
    // entry.
    EXPECT_EQ(Catalogue.FilterByPredicate([](const FRZ_ConsoleCommandLookup& Entry) { return Entry.DisplayName == TEXT("tw.Test.Auto.Level"); }).Num(), 1);
}
