// The debug menu's widgets: the page's columns and system buttons, a panel's texts and button rows,
// each kind of button's input reaching its provider, the listed entries and the refresh.

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/EditableText.h"
#include "Components/HorizontalBox.h"
#include "Components/RichTextBlock.h"
#include "Components/VerticalBox.h"
#include "Debug/TarnwickDebugMenuComponent.h"
#include "Debug/TarnwickUWDebugMenuPage.h"
#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"
#include "DebugMenu/TarnwickDebugMenuSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameplayTagsManager.h"
#include "NativeGameplayTags.h"
#include "Player/TarnwickPlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "Debug/TarnwickDebugMenuWindow.h"
#include "EngineUtils.h"
#include "HAL/IConsoleManager.h"
#include "Logging/LogCapture.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Performance/TarnwickPerformanceDisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// These native tags register themselves, and their parents exist with them, so the test can
// request the category "TwMenuTest.Weather" without defining it. Two of the three share the parent
// Snow, which gives the tag list a nested level to flatten.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwMenuTest_Weather_Rain, "TwMenuTest.Weather.Rain");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwMenuTest_Weather_Snow_Wet, "TwMenuTest.Weather.Snow.Wet");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwMenuTest_Weather_Snow_Dry, "TwMenuTest.Weather.Snow.Dry");

// A provider whose page the test writes and which records every button it hears.
class UTwMenuWidgetProvider : public UObject, public ITarnwickDebugMenu
{
    DECLARE_CLASS(UTwMenuWidgetProvider, UObject)

public:
    UTwMenuWidgetProvider() = default;
    // Counts the request, then names the headline after the object, then lets Fill add to the data
    // or overwrite it. The headline is what ties the name given to AddProvider to the panel and
    // system button that the tests look up later.
    FDebugData GetDebugData() override
    {
        ++Asked;
        FDebugData Data;
        Data.Headline = FText::FromString(GetName());
        if (Fill) Fill(Data);
        return Data;
    }
    // Keeps a copy of the button as it was at the press, so later presses of the same button can't
    // change what was recorded earlier.
    void OnDebugButtonPressed(const FDebugButtonData& Button) override { Heard.push_back(Button); }

    // Runs at each request for data, not once, so a callback that captures a test's variable by
    // reference hands out its current value. An empty one is skipped and leaves a page with just a
    // headline.
    std::function<void(FDebugData&)> Fill;
    std::vector<FDebugButtonData> Heard;
    // Counts requests for data. The refresh tests compare it before and after a tick to tell
    // whether the page asked again.
    int32 Asked = 0;
};
// Lists the interface beside the class, with the tag class and the native interface as a pair, to
// match the two bases the provider has in C++.
IMPLEMENT_CLASS(UTwMenuWidgetProvider).Implements<UTarnwickDebugMenu, ITarnwickDebugMenu>();

namespace
{
// Google Test builds a new fixture for each test, so each one starts with its own engine loop,
// player, viewport and hidden page, and no provider from another test.
struct FDebugMenuWidgets : ::testing::Test
{
    // Declared by value, while the pointers below it only refer to objects made after Init. None
    // of them is deleted here, and none should be used after TearDown has called Exit.
    FEngineLoop Loop;
    UWorld* World = nullptr;
    UTarnwickDebugMenuSubsystem* Menu = nullptr;
    ATarnwickPlayerController* Controller = nullptr;
    UTarnwickUWDebugMenuPage* Page = nullptr;

    // The order matters: the loop supplies the world and game instance, the player needs the game
    // instance, the controller needs the world and then the player, and the page is created for
    // that controller. A failed ASSERT leaves SetUp at once and the test body is skipped, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        World = Loop.GetWorld();
        UGameInstance* GameInstance = Loop.GetGameInstance();
        Menu = UTarnwickDebugMenuSubsystem::Get(GameInstance);
        ASSERT_NE(Menu, nullptr);
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(GameInstance, 0, Error, false);
        ASSERT_NE(Player, nullptr) << *Error;
        Controller = World->SpawnActor<ATarnwickPlayerController>(ATarnwickPlayerController::StaticClass());
        Controller->SetPlayer(Player);
        // The viewport client is what sets this fixture apart from the headless test at the end:
        // with the player added to it, the menu window accepts the world.
        UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GameInstance);
        Viewport->Init(GameInstance);
        Viewport->AddLocalPlayer(Player);
        Page = UTarnwickUWDebugMenuPage::CreatePage(Controller, UTarnwickUWDebugMenuPage::StaticClass());
        ASSERT_NE(Page, nullptr);
    }
    void TearDown() override { Loop.Exit(); }

    // Registers a provider under a name of the test's choice. Fill is set before the provider is
    // added, so even the first request gets the test's content. Names should differ within a test,
    // because panels and system buttons are found by them.
    UTwMenuWidgetProvider* AddProvider(const TCHAR* Name, std::function<void(FDebugData&)> Fill = nullptr)
    {
        UTwMenuWidgetProvider* Provider = NewObject<UTwMenuWidgetProvider>(Loop.GetGameInstance(), FName(Name));
        Provider->Fill = std::move(Fill);
        Menu->AddDebugMenuInterface(Provider);
        return Provider;
    }
    // Searches the page's current panels and returns the first match, or null. Showing the page
    // again rebuilds its panels, so a pointer from an earlier call has to be looked up anew.
    UTarnwickUWDebugMenuDataPanel* PanelOf(const TCHAR* Headline) const
    {
        for (UTarnwickUWDebugMenuDataPanel* Panel : Page->DebugMenuDataPanels)
        {
            if (Panel->GetPanelName() == FName(Headline)) return Panel;
        }
        return nullptr;
    }
    static FString Plain(const URichTextBlock* Text) { return Text ? Text->GetText().ToString() : FString(TEXT("<none>")); }
};

// Indexes the panel's buttons as one flat list across its rows, so with rows of four index 4 is
// the first button of the second row. An index out of range gives null.
UTarnwickUWDebugMenuButton* ButtonAt(const UTarnwickUWDebugMenuDataPanel& Panel, int32 Index)
{
    return Panel.Buttons.IsValidIndex(Index) ? Panel.Buttons[Index].Get() : nullptr;
}
}

// Panels alternate between the columns; the system buttons fill rows of eight.
TEST_F(FDebugMenuWidgets, PanelsAlternateColumnsAndSystemButtonsFillRowsOfEight)
{
    // Nine is the smallest count that overflows a row of eight, and being odd it also leaves the
    // columns uneven: indices 0, 2, 4, 6 and 8 go left, 1, 3, 5 and 7 go right.
    for (int32 Index = 0; Index < 9; ++Index) AddProvider(*FString::Printf(TEXT("P%d"), Index));
    Page->ToggleDebugMenuVisibility();
    ASSERT_TRUE(Page->IsInViewport());
    ASSERT_EQ(Page->DebugMenuDataPanels.Num(), 9);
    for (int32 Index = 0; Index < 9; ++Index)
    {
        UVerticalBox* Column = Index % 2 ? Page->RightVerticalBox : Page->LeftVerticalBox;
        EXPECT_TRUE(Column->HasChild(Page->DebugMenuDataPanels[Index])) << Index;
    }
    ASSERT_EQ(Page->SystemButtonVerticalBox->GetChildrenCount(), 2);
    EXPECT_EQ(CastChecked<UPanelWidget>(Page->SystemButtonVerticalBox->GetChildAt(0))->GetChildrenCount(), 8);
    EXPECT_EQ(CastChecked<UPanelWidget>(Page->SystemButtonVerticalBox->GetChildAt(1))->GetChildrenCount(), 1);
    // A system button is labelled with its panel's headline, and every panel starts collapsed.
    UTarnwickUWDebugSystemButton* Last = Page->FindSystemButton(TEXT("P8"));
    ASSERT_NE(Last, nullptr);
    EXPECT_EQ(Plain(Last->Text), TEXT("<SmallButton>P8</>"));
    for (UTarnwickUWDebugMenuDataPanel* Panel : Page->DebugMenuDataPanels) EXPECT_EQ(Panel->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Plain(PanelOf(TEXT("P0"))->Headline), TEXT("<Headline>P0</>"));
}

// A system button shows and collapses its panel; its state survives closing the page and reaches the
// panel built at the next showing; hide-all turns every one off.
TEST_F(FDebugMenuWidgets, SystemButtonsKeepTheirStateAcrossShowingsAndHideAllTurnsThemOff)
{
    AddProvider(TEXT("Alpha"));
    AddProvider(TEXT("Beta"));
    Page->ToggleDebugMenuVisibility();
    UTarnwickUWDebugSystemButton* Alpha = Page->FindSystemButton(TEXT("Alpha"));
    ASSERT_NE(Alpha, nullptr);
    // HandleClicked runs the click handling directly, so the test needs no mouse input or frame
    // between the press and the checks.
    Alpha->Button->HandleClicked();
    EXPECT_TRUE(Alpha->IsShowingPanel());
    EXPECT_EQ(PanelOf(TEXT("Alpha"))->GetVisibility(), ESlateVisibility::Visible);
    // While its panel is shown, the button wears its pressed tint as the normal one. DefaultStyle
    // keeps the original look to compare against.
    EXPECT_EQ(Alpha->Button->GetStyle().Normal.TintColor, Alpha->DefaultStyle.Pressed.TintColor);

    Page->CloseButton->HandleClicked();
    EXPECT_FALSE(Page->IsInViewport());
    EXPECT_FALSE(Page->GetIsEnabled());
    // Fetched before the second showing replaces the panels. From there on the pointer is only
    // compared, never followed.
    UTarnwickUWDebugMenuDataPanel* OldPanel = PanelOf(TEXT("Alpha"));
    Page->ToggleDebugMenuVisibility();
    UTarnwickUWDebugMenuDataPanel* NewPanel = PanelOf(TEXT("Alpha"));
    ASSERT_NE(NewPanel, nullptr);
    EXPECT_NE(NewPanel, OldPanel);
    // The button object is reused while the panel is new, so the page has to point the button at
    // the new panel. That link is how the remembered state makes Alpha visible again while Beta,
    // never pressed, stays collapsed.
    EXPECT_EQ(Page->FindSystemButton(TEXT("Alpha")), Alpha);
    EXPECT_EQ(Alpha->DataPanel.Get(), NewPanel);
    EXPECT_EQ(NewPanel->GetVisibility(), ESlateVisibility::Visible);
    EXPECT_EQ(PanelOf(TEXT("Beta"))->GetVisibility(), ESlateVisibility::Collapsed);
    // Two showings must not double the entries: both lists still hold one item for each provider.
    EXPECT_EQ(Page->DebugSystemButtons.Num(), 2);
    EXPECT_EQ(Page->DebugMenuDataPanels.Num(), 2);

    Page->HideAllButton->HandleClicked();
    EXPECT_FALSE(Alpha->IsShowingPanel());
    EXPECT_EQ(NewPanel->GetVisibility(), ESlateVisibility::Collapsed);
}

// A section with a title indents its paragraphs by three blanks; an untitled one does not and its
// title collapses; a fifth button starts a second row of four.
TEST_F(FDebugMenuWidgets, APanelShowsItsSectionsAndPutsItsButtonsInRowsOfFour)
{
    AddProvider(TEXT("Texts"), [](FDebugData& Data) {
        // A paragraph added before any title lands in an untitled section of its own, which
        // becomes section 0 and pushes "Grids" to section 1.
        Data.AddParagraph(FText::FromString(TEXT("loose")));
        FTitleWithParagraph& Titled = Data.AddTitle(FText::FromString(TEXT("Grids")));
        Titled.Paragraphs.Add(FText::FromString(TEXT("Active: 2")));
        Titled.Paragraphs.Add(FText::FromString(TEXT("Queued: 0")));
        for (int32 Index = 0; Index < 5; ++Index) Data.AddVoidButton(FText::FromString(FString::Printf(TEXT("B%d"), Index)));
    });
    Page->ToggleDebugMenuVisibility();
    UTarnwickUWDebugMenuDataPanel* Panel = PanelOf(TEXT("Texts"));
    ASSERT_NE(Panel, nullptr);
    ASSERT_EQ(Panel->TitleAndParagraphs.Num(), 2);
    EXPECT_EQ(Panel->TitleAndParagraphs[0].Title->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Plain(Panel->TitleAndParagraphs[0].Paragraph.Get()), TEXT("<Paragraph>loose</>"));
    EXPECT_EQ(Plain(Panel->TitleAndParagraphs[1].Title.Get()), TEXT("<Title>Grids</>"));
    // Each paragraph gets its own markup tag, with the three blanks inside it, and the paragraphs
    // are joined by a line break into a single text widget.
    EXPECT_EQ(Plain(Panel->TitleAndParagraphs[1].Paragraph.Get()), TEXT("<Paragraph>   Active: 2</>\n<Paragraph>   Queued: 0</>"));
    ASSERT_EQ(Panel->HorizontalButtonBoxes.Num(), 2);
    EXPECT_EQ(Panel->HorizontalButtonBoxes[0]->GetChildrenCount(), 4);
    EXPECT_EQ(Panel->HorizontalButtonBoxes[1]->GetChildrenCount(), 1);
    EXPECT_EQ(Plain(ButtonAt(*Panel, 4)->RichText), TEXT("<SmallButton>B4</>"));
}

// What each kind of button sends its provider when it is used.
TEST_F(FDebugMenuWidgets, EachKindOfButtonSendsItsEnteredValueToItsProvider)
{
    // The order in which the buttons are added fixes their indices 0 to 4 below, and Push, as the
    // first, is expected to send Id 0.
    UTwMenuWidgetProvider* Provider = AddProvider(TEXT("Kinds"), [](FDebugData& Data) {
        Data.AddVoidButton(FText::FromString(TEXT("Push")));
        // The toggle starts on, so its first press is expected to send false and its second true.
        Data.AddToggleButton(FText::FromString(TEXT("Fog")), true);
        UTarnwickDebugMenuFunctionLibrary::AddButtonAsInt(Data, FText::FromString(TEXT("Count")));
        UTarnwickDebugMenuFunctionLibrary::AddButtonAsFloat(Data, FText::FromString(TEXT("Scale")));
        UTarnwickDebugMenuFunctionLibrary::AddButtonAsGameplayTag(Data, FText::FromString(TEXT("Weather")),
                                                                  FGameplayTag::RequestGameplayTag(TEXT("TwMenuTest.Weather")));
    });
    Page->ToggleDebugMenuVisibility();
    UTarnwickUWDebugMenuDataPanel* Panel = PanelOf(TEXT("Kinds"));
    ASSERT_NE(Panel, nullptr);
    UTarnwickUWDebugMenuButton* Push = ButtonAt(*Panel, 0);
    UTarnwickUWDebugMenuButton* Fog = ButtonAt(*Panel, 1);
    UTarnwickUWDebugMenuButton* Count = ButtonAt(*Panel, 2);
    UTarnwickUWDebugMenuButton* Scale = ButtonAt(*Panel, 3);
    UTarnwickUWDebugMenuButton* Weather = ButtonAt(*Panel, 4);
    // Stops the test if a button is missing, since the checks and the lambdas in the table below
    // follow all five pointers.
    ASSERT_TRUE(Push && Fog && Count && Scale && Weather);
    // Fields show for the kinds that take a value; their captions point at them.
    EXPECT_EQ(Push->TagContainer->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Push->TextContainer->GetVisibility(), ESlateVisibility::Collapsed);
    EXPECT_EQ(Count->TextContainer->GetVisibility(), ESlateVisibility::Visible);
    EXPECT_EQ(Weather->TagContainer->GetVisibility(), ESlateVisibility::Visible);
    // A button that takes a value has " ->" added to its caption inside the markup.
    EXPECT_EQ(Plain(Count->RichText), TEXT("<SmallButton>Count -></>"));
    // The tag list holds the category's leaves, depth first.
    TArray<FString> Options;
    for (int32 Index = 0; Index < Weather->ComboBox->GetOptionCount(); ++Index) Options.Add(Weather->ComboBox->GetOptionAtIndex(Index));
    // The parent Snow is not offered as a choice, and Dry comes before Wet although Wet is defined
    // first. Index 1 is therefore Snow.Dry, which the "tag second" case relies on.
    EXPECT_EQ(Options, (TArray<FString>{TEXT("TwMenuTest.Weather.Rain"), TEXT("TwMenuTest.Weather.Snow.Dry"), TEXT("TwMenuTest.Weather.Snow.Wet")}));

    // One use of a button and what its provider should hear. The cases share the same widgets and
    // run in table order, so they build on each other: "toggle on" needs the press before it, and
    // "int 12abc" expects the 7 entered by "int 7".
    struct FCase
    {
        const TCHAR* Name;
        std::function<void()> Use;
        // When false, Check is not called, so that case may leave it null.
        bool bHeard;
        std::function<void(const FDebugButtonData&)> Check;
    };
    const FCase Cases[] = {
        {TEXT("push"), [&] { Push->Button->HandleClicked(); }, true, [](const FDebugButtonData& B) { EXPECT_EQ(B.Id, 0); }},
        {TEXT("toggle off"), [&] { Fog->Button->HandleClicked(); }, true, [](const FDebugButtonData& B) { EXPECT_FALSE(B.bValue); }},
        {TEXT("toggle on"), [&] { Fog->Button->HandleClicked(); }, true, [](const FDebugButtonData& B) { EXPECT_TRUE(B.bValue); }},
        {TEXT("int 7"), [&] { Count->EditText->SetText(FText::FromString(TEXT("7"))); Count->Button->HandleClicked(); }, true,
         [](const FDebugButtonData& B) {
             // A number entry fills both number fields, whichever kind of button it came from.
             EXPECT_EQ(B.IValue, 7);
             EXPECT_EQ(B.FValue, 7.0f);
         }},
        // Not a number: the values stay as they were, the provider still hears the press.
        {TEXT("int 12abc"), [&] { Count->EditText->SetText(FText::FromString(TEXT("12abc"))); Count->Button->HandleClicked(); }, true,
         [](const FDebugButtonData& B) {
             // The leading 12 is not taken: text that is only partly a number changes nothing, so
             // the 7 of the previous case is sent again.
             EXPECT_EQ(B.IValue, 7);
             EXPECT_EQ(B.FValue, 7.0f);
         }},
        {TEXT("float 2.5"), [&] { Scale->EditText->SetText(FText::FromString(TEXT("2.5"))); Scale->Button->HandleClicked(); }, true,
         [](const FDebugButtonData& B) {
             EXPECT_EQ(B.FValue, 2.5f);
             // The whole-number field gets 2 from 2.5, not 3.
             EXPECT_EQ(B.IValue, 2);
         }},
        // No tag chosen: nobody is told.
        {TEXT("tag none"), [&] { Weather->Button->HandleClicked(); }, false, nullptr},
        {TEXT("tag second"), [&] { Weather->ComboBox->SetSelectedIndex(1); Weather->Button->HandleClicked(); }, true,
         [](const FDebugButtonData& B) { EXPECT_EQ(B.TagValue, TAG_TwMenuTest_Weather_Snow_Dry.GetTag()); }},
    };
    for (const FCase& Case : Cases)
    {
        // Comparing the count before and after catches a press reported twice as well as one that
        // is lost.
        const size_t Before = Provider->Heard.size();
        Case.Use();
        // Fatal on purpose: with no new record, Heard.back() would be an older press, or nothing
        // at all if the list were empty.
        ASSERT_EQ(Provider->Heard.size(), Before + (Case.bHeard ? 1 : 0)) << Case.Name;
        if (Case.bHeard)
        {
            // Adds the case's name to any failure inside Check, which doesn't know which case it
            // belongs to.
            SCOPED_TRACE(Case.Name);
            Case.Check(Provider->Heard.back());
        }
    }
    // A toggle that is off shows the pressed look.
    Fog->Button->HandleClicked();
    // The cases left Fog on, so the press just made turned it off. The look is the reverse of the
    // listed entries, where the pressed look marks an entry that is on.
    EXPECT_EQ(Fog->Button->GetStyle(), TarnwickDebugMenuWidgets::PressedLook(Fog->DefaultStyle));
}

// Listed entries start in their provider's state; a press flips and sends it; the group's toggle
// folds the list; a refresh on the page's interval writes the fresh texts of the entries that are on.
TEST_F(FDebugMenuWidgets, ListedEntriesStartAsTheProviderHasThemAndRefreshOnTheInterval)
{
    // Captured by reference in the callback, so assigning to it changes the text that the next
    // request returns.
    FString Fresh = TEXT("1.50");
    UTwMenuWidgetProvider* Provider = AddProvider(TEXT("Timers"), [&Fresh](FDebugData& Data) {
        TArray<FListedDebugButton>& Entries = Data.ListedButtonData.Add(TEXT("Nav"));
        for (int32 Index = 0; Index < 2; ++Index)
        {
            // The reference points into the array and may dangle once another entry is added, so
            // each entry is filled completely before the loop goes on.
            FListedDebugButton& Entry = Entries.AddDefaulted_GetRef();
            Entry.Button.ButtonText = FText::FromString(Index ? TEXT("Part") : TEXT("Tile"));
            Entry.Button.bIsPerformanceButton = true;
            Entry.Button.Id = Index;
            // Tile, entry 0, starts off and Part, entry 1, starts on. The callback reports these
            // same states at each request, whatever has been pressed since.
            Entry.Button.bValue = Index == 1;
            Entry.ParagraphText = FText::FromString(Fresh);
        }
    });
    Page->ToggleDebugMenuVisibility();
    UTarnwickUWDebugMenuDataPanel* Panel = PanelOf(TEXT("Timers"));
    ASSERT_NE(Panel, nullptr);
    UTarnwickUWDebugMenuListedButtons* Listed = Panel->ListedButtons.FindRef(TEXT("Nav"));
    ASSERT_NE(Listed, nullptr);
    EXPECT_EQ(Plain(Listed->RichText), TEXT("<Title>Nav</>"));
    ASSERT_EQ(Listed->Buttons.Num(), 2);
    UTarnwickUWDebugPerformanceButton* Tile = Listed->Buttons[0];
    UTarnwickUWDebugPerformanceButton* Part = Listed->Buttons[1];
    EXPECT_FALSE(Tile->DebugButtonData.bValue);
    EXPECT_TRUE(Part->DebugButtonData.bValue);
    EXPECT_EQ(Tile->PerformanceButton->GetStyle(), Tile->DefaultStyle);
    EXPECT_EQ(Part->PerformanceButton->GetStyle(), TarnwickDebugMenuWidgets::PressedLook(Part->DefaultStyle));
    EXPECT_EQ(Plain(Tile->ButtonText), TEXT("<PerformanceButton>Tile</>"));

    Tile->PerformanceButton->HandleClicked();
    EXPECT_EQ(Tile->PerformanceButton->GetStyle(), TarnwickDebugMenuWidgets::PressedLook(Tile->DefaultStyle));
    ASSERT_EQ(Provider->Heard.size(), 1u);
    EXPECT_TRUE(Provider->Heard[0].bValue);
    EXPECT_EQ(Provider->Heard[0].ButtonText.ToString(), TEXT("Tile"));
    Listed->ToggleButton->HandleClicked();
    // Folding hides the box that holds the entries, and the second press brings it back.
    EXPECT_EQ(Listed->VerticalButtonBox->GetVisibility(), ESlateVisibility::Collapsed);
    Listed->ToggleButton->HandleClicked();
    EXPECT_EQ(Listed->VerticalButtonBox->GetVisibility(), ESlateVisibility::Visible);

    // Half an interval: no refresh. Past the interval: the texts of the entries that are on.
    const int32 AskedBefore = Provider->Asked;
    // Elapsed time adds up over ticks: 0.3 seconds is too short for a refresh, while the second
    // 0.3 makes 0.6 and passes the interval. The text changes in between, so reading 2.25
    // afterwards proves that new data was fetched.
    Page->NativeTick(0.3f);
    EXPECT_EQ(Provider->Asked, AskedBefore);
    Fresh = TEXT("2.25");
    Page->NativeTick(0.3f);
    EXPECT_EQ(Provider->Asked, AskedBefore + 1);
    EXPECT_EQ(Plain(Tile->ParagraphText), TEXT("<PerformanceText>2.25</>"));
    EXPECT_EQ(Plain(Part->ParagraphText), TEXT("<PerformanceText>2.25</>"));
    Part->PerformanceButton->HandleClicked();
    Fresh = TEXT("9.00");
    // 0.6 seconds passes the interval in a single tick, whatever time was left over from the last
    // refresh.
    Page->NativeTick(0.6f);
    // Part was just switched off, so it keeps its old text although the provider still reports it
    // as on. Tile is updated although the provider reports it as off. A refresh thus follows the
    // state held by the widgets and doesn't reset it from the provider's data.
    EXPECT_EQ(Plain(Part->ParagraphText), TEXT("<PerformanceText>2.25</>"));
    EXPECT_EQ(Plain(Tile->ParagraphText), TEXT("<PerformanceText>9.00</>"));
}

// A provider that goes while the page is shown takes its panel and system button with it on the
// next frame; the others stay.
TEST_F(FDebugMenuWidgets, APanelWhoseProviderIsGoneLeavesThePage)
{
    UTwMenuWidgetProvider* Gone = AddProvider(TEXT("Gone"));
    AddProvider(TEXT("Stays"));
    Page->ToggleDebugMenuVisibility();
    // Both pointers are taken while the provider is still registered, as a lookup by name finds
    // neither of them after the removal.
    UTarnwickUWDebugMenuDataPanel* GonePanel = PanelOf(TEXT("Gone"));
    UTarnwickUWDebugSystemButton* GoneButton = Page->FindSystemButton(TEXT("Gone"));
    ASSERT_TRUE(GonePanel && GoneButton);
    // Marks the provider as gone without waiting for garbage collection. The page isn't told at
    // this point; the engine frame that follows is what leads to the removal.
    Gone->MarkAsGarbage();
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Page->DebugMenuDataPanels.Num(), 1);
    EXPECT_EQ(Page->FindSystemButton(TEXT("Gone")), nullptr);
    EXPECT_NE(Page->FindSystemButton(TEXT("Stays")), nullptr);
    EXPECT_FALSE(Page->LeftVerticalBox->HasChild(GonePanel));
    // The remaining button is still in the first row, which now holds one child instead of two.
    EXPECT_EQ(CastChecked<UPanelWidget>(Page->SystemButtonVerticalBox->GetChildAt(0))->GetChildrenCount(), 1);
    // Hidden, the page no longer hears of removals.
    Page->ToggleDebugMenuVisibility();
    // The page was the only listener, so an unbound delegate shows that hiding it ended its
    // subscription.
    EXPECT_FALSE(Menu->OnDebugMenuInterfaceRemoved.IsBound());
}

// The component ticks the shown page: its texts refresh while it is open, not while it is closed.
TEST_F(FDebugMenuWidgets, TheMenuComponentRefreshesTheShownPageOnItsTick)
{
    int32 Frame = 0;
    UTwMenuWidgetProvider* Provider = AddProvider(TEXT("Clock"), [&Frame](FDebugData& Data) {
        Data.AddParagraph(FText::FromString(FString::Printf(TEXT("frame %d"), Frame)));
    });
    UTarnwickDebugMenuComponent* Component = NewObject<UTarnwickDebugMenuComponent>(Controller, TEXT("DebugMenu"));
    // The class is set before registration because the component's page is expected to exist as
    // soon as RegisterComponent returns.
    Component->DebugMenuPageClass = UTarnwickUWDebugMenuPage::StaticClass();
    Component->RegisterComponent();
    ASSERT_NE(Component->DebugMenuPage, nullptr);
    Component->ToggleDebugMenu();
    // This is the component's own page, not the fixture's, which stays hidden in this test. The
    // provider's count therefore comes from this page alone.
    UTarnwickUWDebugMenuPage* Shown = Component->DebugMenuPage;
    for (int32 Tick = 0; Tick < 20; ++Tick)
    {
        ++Frame;
        Loop.Tick(1.0f / 20.0f);
    }
    UTarnwickUWDebugMenuDataPanel* Panel = Shown->DebugMenuDataPanels[0];
    // One second of frames: refreshed on the interval (about twice), showing a recent frame.
    EXPECT_GE(Provider->Asked, 3);
    // The count includes the request made when the panel was built, so one build and two refreshes
    // give 3. The upper limit catches a page that asks on each of the 20 frames.
    EXPECT_LE(Provider->Asked, 5);
    // Frame is still 0 when the panel is built and is raised before each tick, so any other text
    // must have been written by a refresh.
    EXPECT_NE(Plain(Panel->TitleAndParagraphs[0].Paragraph.Get()), TEXT("<Paragraph>frame 0</>"));
    Component->ToggleDebugMenu();
    // Taken after closing, so anything the toggle itself might request isn't counted against the
    // closed page.
    const int32 Closed = Provider->Asked;
    for (int32 Tick = 0; Tick < 20; ++Tick) Loop.Tick(1.0f / 20.0f);
    EXPECT_EQ(Provider->Asked, Closed);
}

// A world whose player looks through a viewport gets the menu with the developer tools' pages and a
// performance display, once; the console's toggle shows its page.
TEST_F(FDebugMenuWidgets, AViewedPlayerGetsTheMenuWithItsPagesOnce)
{
    UTarnwickDebugMenuComponent* MenuComponent = FTarnwickDebugMenuWindow::EnsureDebugMenu(*World);
    ASSERT_NE(MenuComponent, nullptr);
    EXPECT_EQ(MenuComponent->GetOwner(), Controller);
    // A second call must return the component that is already there. The displays are counted
    // after both calls, so a total of one also shows that the repeat spawned no other.
    EXPECT_EQ(FTarnwickDebugMenuWindow::EnsureDebugMenu(*World), MenuComponent);
    int32 Displays = 0;
    for (TActorIterator<ATarnwickPerformanceDisplay> It(World); It; ++It) ++Displays;
    EXPECT_EQ(Displays, 1);
    TArray<FString> Headlines;
    // No provider is added by this test, so the headlines found here belong to the tools' own
    // pages.
    for (const TScriptInterface<ITarnwickDebugMenu>& Provider : Menu->CopyPathEntries()) Headlines.Add(Provider->GetDebugData().Headline.ToString());
    EXPECT_TRUE(Headlines.Contains(TEXT("Performance")));
    EXPECT_TRUE(Headlines.Contains(TEXT("Nullpointer Test")));

    IConsoleManager::Get().ProcessUserConsoleInput(FTarnwickDebugMenuWindow::ToggleCommandName, *GLog, World);
    ASSERT_NE(MenuComponent->DebugMenuPage, nullptr);
    EXPECT_TRUE(MenuComponent->DebugMenuPage->IsInViewport());
    EXPECT_NE(MenuComponent->DebugMenuPage->FindSystemButton(TEXT("Nullpointer Test")), nullptr);
    // Acts on the same page as the console command, so this second toggle hides it. The result
    // true means that a menu was toggled, not that it is now visible.
    EXPECT_TRUE(FTarnwickDebugMenuWindow::ToggleDebugMenu(*World));
    EXPECT_FALSE(MenuComponent->DebugMenuPage->IsInViewport());
}

// Without a viewport (a headless game) nobody gets a menu and the toggle says why.
TEST(DebugMenuWindow, AHeadlessWorldGetsNoMenu)
{
    // Uses its own loop instead of the fixture, whose SetUp would add the viewport that has to be
    // absent here.
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    UWorld* World = Loop.GetWorld();
    FString Error;
    // A local player does exist, so the refusals below are due to the absent viewport and not to
    // an absent player.
    ASSERT_NE(ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true), nullptr) << *Error;
    EXPECT_EQ(FTarnwickDebugMenuWindow::EnsureDebugMenu(*World), nullptr);
    EXPECT_FALSE(FTarnwickDebugMenuWindow::ToggleDebugMenu(*World));
    // Starts after the direct toggle above, so the message it finds comes from the console
    // command.
    FLogCapture Capture;
    IConsoleManager::Get().ProcessUserConsoleInput(FTarnwickDebugMenuWindow::ToggleCommandName, *GLog, World);
    EXPECT_TRUE(Capture.Contains(TEXT("The debug menu requires a local player in a game viewport.")));
    // There is no fixture to shut the loop down, so the test does it itself, after the last use of
    // the world.
    Loop.Exit();
}
