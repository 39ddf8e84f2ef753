/*
 * Runs the navigation component's debug page inside a started game loop and checks it from both
 * sides: what GetDebugData lists, and what OnDebugButtonPressed changes. The page mixes three
 * sources: the global switches of PurroNavigationDebug, the worker counts, and the grid
 * controllers owned by the component's system controller. Because the switches are global, the
 * fixture saves them before a test and puts them back afterwards. A page is a snapshot, so a test
 * has to ask for a new one to see a change.
 */
#include "Navigation/NavGenerationData.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickNavGridSystemController.h"
#include "Navigation/TarnwickPurroNavigation.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"
#include "DebugMenu/TarnwickDebugMenuSubsystem.h"

#include "Containers/StringConv.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A running game with its debug menu; the navigation component is added to an actor of its world.
struct NavigationDebugPage : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    UTarnwickDebugMenuSubsystem* Menu = nullptr;
    bool Saved[3] = {};

    void SetUp() override
    {
        // Saved before the first ASSERT, because TearDown runs even when SetUp fails and would
        // otherwise write back the initial false values.
        Saved[0] = PurroNavigationDebug::bDrawNavigationState;
        Saved[1] = PurroNavigationDebug::bAllowedToMove;
        Saved[2] = PurroNavigationDebug::bGenerate;
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        Menu = UTarnwickDebugMenuSubsystem::Get(Loop.GetGameInstance());
        ASSERT_NE(Menu, nullptr);
    }
    void TearDown() override
    {
        Loop.Exit();
        PurroNavigationDebug::bDrawNavigationState = Saved[0];
        PurroNavigationDebug::bAllowedToMove = Saved[1];
        PurroNavigationDebug::bGenerate = Saved[2];
    }

    // The world is already playing, so registering the component also begins its play, and that is
    // what puts it in the debug menu.
    UTarnwickPurroNavigation* AddNavigation()
    {
        AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
        UTarnwickPurroNavigation* Navigation = NewObject<UTarnwickPurroNavigation>(Holder, TEXT("PurroNavigation"));
        Navigation->RegisterComponent();
        return Navigation;
    }

    static std::vector<FString> Texts(const TArray<FText>& Lines)
    {
        std::vector<FString> Result;
        for (const FText& Line : Lines) Result.push_back(Line.ToString());
        return Result;
    }
};
}

TEST_F(NavigationDebugPage, TheComponentIsAPageWhileItPlays)
{
    UTarnwickPurroNavigation* Navigation = AddNavigation();
    ASSERT_TRUE(Navigation->HasBegunPlay());
    TArray<TScriptInterface<ITarnwickDebugMenu>> Entries = Menu->CopyPathEntries();
    ASSERT_EQ(Entries.Num(), 1);
    EXPECT_EQ(Entries[0].GetObject(), Navigation);
    EXPECT_EQ(Entries[0]->GetDebugData().Headline.ToString(), TEXT("Purro Navigation"));

    // Ends play directly while the object stays alive, which shows that the entry goes with
    // EndPlay and not with the object's destruction.
    Navigation->EndPlay(EEndPlayReason::Destroyed);
    EXPECT_TRUE(Menu->CopyPathEntries().IsEmpty());
}

TEST_F(NavigationDebugPage, ThePageListsTheSwitchesTheWorkersAndOneSectionPerController)
{
    // One switch differs from the other two, so a page that read "Allowed To Move" from either of
    // them would fail.
    PurroNavigationDebug::bDrawNavigationState = true;
    PurroNavigationDebug::bAllowedToMove = false;
    PurroNavigationDebug::bGenerate = true;
    UTarnwickPurroNavigation* Navigation = AddNavigation();
    UTarnwickNavGridSystemController* System = Navigation->GetNavGridSystemController();
    ASSERT_NE(System, nullptr);
    // Small keeps the default collision profile, whose name is expected as the first section's
    // title below; only Large is given another.
    UNavGenerationDataAsset* Small = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
    UNavGenerationDataAsset* Large = NewObject<UNavGenerationDataAsset>(GetTransientPackage());
    Large->EditNavGenerationData().CollisionProfile = FName(TEXT("Nav_LargeCharacter"));
    URZ_WorldGridController* SmallGrids = System->GetOrCreateWorldGridController(Small);
    ASSERT_NE(SmallGrids, nullptr);
    ASSERT_NE(System->GetOrCreateWorldGridController(Large), nullptr);
    for (int32 X = 0; X < 3; ++X) SmallGrids->GetOrCreateNavGridByTile(FTarnwickTile(X, 0, 0), 0);
    ASSERT_EQ(SmallGrids->GetGrids().Num(), 3);
    // Some of them wait in the queue: a count apart from the partitions' one.
    const int32 Queued = SmallGrids->GetQueuedTilesPriority().Num();
    // One or two tiles must be waiting, so neither 0 nor the partition count can pass for the
    // queue's line. The page is compared with this number later, so nothing that starts or
    // finishes an analysis belongs between here and GetDebugData.
    ASSERT_GT(Queued, 0);
    ASSERT_LT(Queued, 3);

    const FDebugData Page = Navigation->GetDebugData();
    EXPECT_EQ(Page.Headline.ToString(), TEXT("Purro Navigation"));

    struct FButton
    {
        const TCHAR* Text;
        bool bToggle;
        bool bValue;
    };
    // A button's position in this table is also its expected Id. The two plain buttons stand for
    // no switch and are expected to carry true whatever the switches say.
    const FButton Buttons[] = {
        {TEXT("Draw Navigation State"), true, true}, {TEXT("Force All Movement As Blocked"), false, true},
        {TEXT("Allowed To Move"), true, false},      {TEXT("Teleport"), false, true},
        {TEXT("Generate"), true, true},
    };
    ASSERT_EQ(Page.DebugButtons.Num(), 5);
    for (int32 I = 0; I < 5; ++I)
    {
        const FDebugButtonData& Button = Page.DebugButtons[I];
        EXPECT_EQ(Button.ButtonText.ToString(), Buttons[I].Text) << I;
        EXPECT_EQ(Button.Id, I) << I;
        EXPECT_EQ(Button.bIsToggleButton, Buttons[I].bToggle) << I;
        EXPECT_EQ(Button.bIsVoidButton, !Buttons[I].bToggle) << I;
        EXPECT_EQ(Button.bValue, Buttons[I].bValue) << I;
    }

    // One untitled section for the workers plus one for each of the two controllers; the checks
    // below index all three.
    ASSERT_EQ(Page.TitlesWithParagraphs.Num(), 3);
    EXPECT_TRUE(Page.TitlesWithParagraphs[0].Title.ToString().IsEmpty());
    // The counts move while the queued analyses run, so each line is checked for its label and a
    // decimal count.
    const TCHAR* const WorkerLabels[] = {TEXT("SurfaceAnalyzerWorker Alive: "), TEXT("SurfaceAnalyzerWorker Working: "),
                                         TEXT("WorldGridTaskWorker Alive: "), TEXT("WorldGridTaskWorker Working: ")};
    const std::vector<FString> Lines = Texts(Page.TitlesWithParagraphs[0].Paragraphs);
    ASSERT_EQ(Lines.size(), 5u);
    EXPECT_EQ(Lines[0], TEXT("ENABLE DRAW DEBUG Not Enabled"));
    for (int32 I = 0; I < 4; ++I)
    {
        const FString Label(WorkerLabels[I]);
        // The converted text lives only until the end of the statement, so it is copied into a
        // std::string.
        const std::string Line = TCHAR_TO_UTF8(*Lines[I + 1]);
        const std::string Prefix = TCHAR_TO_UTF8(*Label);
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix. For "WorldGridTaskWorker Alive: 12" the prefix is 27 characters long and "12"
        // remains. The empty check is needed on its own, since an empty count has no non-digit
        // either.
        ASSERT_EQ(Line.rfind(Prefix, 0), 0u) << Line;
        const std::string Count = Line.substr(Prefix.size());
        EXPECT_FALSE(Count.empty()) << Line;
        EXPECT_EQ(Count.find_first_not_of("0123456789"), std::string::npos) << Line;
    }
    // The controllers in the order they were made, titled by their collision profile.
    EXPECT_EQ(Page.TitlesWithParagraphs[1].Title.ToString(), TEXT("Nav_SmallCharacter"));
    EXPECT_EQ(Texts(Page.TitlesWithParagraphs[1].Paragraphs),
              (std::vector<FString>{TEXT("Active Grids: 3"), FString::Printf(TEXT("Queued Grids: %d"), Queued)}));
    EXPECT_EQ(Page.TitlesWithParagraphs[2].Title.ToString(), TEXT("Nav_LargeCharacter"));
    EXPECT_EQ(Texts(Page.TitlesWithParagraphs[2].Paragraphs), (std::vector<FString>{TEXT("Active Grids: 0"), TEXT("Queued Grids: 0")}));

    // Without a live system controller the page ends with the workers' counts.
    System->MarkAsGarbage();
    EXPECT_EQ(Navigation->GetDebugData().TitlesWithParagraphs.Num(), 1);
}

TEST_F(NavigationDebugPage, ThePagesButtonsSetTheSwitchesByName)
{
    UTarnwickPurroNavigation* Navigation = AddNavigation();
    // Each switch starts opposite to what its press should leave, so every check below proves a
    // change.
    PurroNavigationDebug::bDrawNavigationState = false;
    PurroNavigationDebug::bAllowedToMove = true;
    PurroNavigationDebug::bGenerate = true;
    FDebugData Page = Navigation->GetDebugData();
    ASSERT_EQ(Page.DebugButtons.Num(), 5);

    // The menu hands back the pressed button with its toggled value.
    FDebugButtonData Draw = Page.DebugButtons[0];
    // Only the copy is toggled; Page keeps the values it was built with.
    Draw.bValue = true;
    Navigation->OnDebugButtonPressed(Draw);
    EXPECT_TRUE(PurroNavigationDebug::bDrawNavigationState);
    FDebugButtonData Generate = Page.DebugButtons[4];
    Generate.bValue = false;
    Navigation->OnDebugButtonPressed(Generate);
    EXPECT_FALSE(PurroNavigationDebug::bGenerate);
    Navigation->OnDebugButtonPressed(Page.DebugButtons[3]); // "Teleport": nothing
    // Has to be checked before the next press, which turns this switch off.
    EXPECT_TRUE(PurroNavigationDebug::bAllowedToMove);
    // This button arrives with bValue true and still switches movement off, so its value is not
    // simply copied into the switch.
    Navigation->OnDebugButtonPressed(Page.DebugButtons[1]); // "Force All Movement As Blocked"
    EXPECT_FALSE(PurroNavigationDebug::bAllowedToMove);

    // The next page shows the switches as they now stand.
    Page = Navigation->GetDebugData();
    // Button 2 was never pressed; it reads false because button 1 changed the switch that both act
    // on.
    EXPECT_TRUE(Page.DebugButtons[0].bValue);
    EXPECT_FALSE(Page.DebugButtons[2].bValue);
    EXPECT_FALSE(Page.DebugButtons[4].bValue);
}
