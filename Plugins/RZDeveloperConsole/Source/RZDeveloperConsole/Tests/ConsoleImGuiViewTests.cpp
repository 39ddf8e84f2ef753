// The console drawn with Dear ImGui from its model: keys and typed characters reach the console
// through an off-screen ImGui frame as the window's back end would give them.

#include "ConsoleTestPlayer.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "ImGuiIntegration.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleCommands.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleExecutionToast.h"
#include "RZ_ConsoleGroups.h"
#include "RZ_ConsoleImGuiView.h"
#include "RZ_ConsolePersistence.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_ConsoleView.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

class ATwImGuiViewController : public APlayerController
{
    DECLARE_CLASS(ATwImGuiViewController, APlayerController)

public:
    ATwImGuiViewController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
};
IMPLEMENT_CLASS(ATwImGuiViewController);

class ATwImGuiViewGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwImGuiViewGameMode, AGameModeBase)

public:
    ATwImGuiViewGameMode() { PlayerControllerClass = ATwImGuiViewController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwImGuiViewGameMode);

class UTwImGuiViewEchoCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwImGuiViewEchoCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.ImGui.Echo"))->Help(TEXT("Says <it> back."))->Arg(TEXT("Text"), URZ_ConsoleArgs::String())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Text) { Context->Write(TEXT("Echo:") + Text); }
};
IMPLEMENT_CLASS(UTwImGuiViewEchoCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Text"});

namespace
{
// The scan codes the window's back end reports these keys with.
constexpr int32 TabKey = 43;
constexpr int32 EnterKey = 40;
constexpr int32 EscapeKey = 41;
constexpr int32 TildeKey = 53;
constexpr int32 OneKey = 30;
constexpr int32 RightKey = 79;

// One local player's console (two favourites, closing after a run and on focus loss) that looks
// through a game viewport, and an off-screen ImGui context.
class FTwConsoleImGuiViewTest : public FTwConsolePlayerTest
{
protected:
    void SetUp() override
    {
        FOptions Options;
        Options.FolderPrefix = "tw_console_imgui_";
        Options.Favourites = {TEXT("tw.Test.ImGui.Echo one"), TEXT("tw.Test.ImGui.Echo two")};
        Options.Declarations = {UTwImGuiViewEchoCheat::StaticClass(), URZ_ConsoleGroupRunCheat::StaticClass(), URZ_ConsoleGroupValueProvider::StaticClass()};
        Options.GameMode = ATwImGuiViewGameMode::StaticClass();
        Options.Configure = [](URZ_ConsoleEditorSettings& Settings) {
            Settings.bAutoCloseOnExecute = true;
            Settings.CommandFeedbackDuration = 2.0f;
            Settings.bAutoCloseOnFocusLost = true;
        };
        ASSERT_NO_FATAL_FAILURE(SetUpConsole(Options));
        // The player looks through the window's viewport.
        Viewport = NewObject<UGameViewportClient>(Loop.GetGameInstance());
        Viewport->Init(Loop.GetGameInstance());
        Viewport->AddLocalPlayer(LocalPlayer);
        ImGuiIO& IO = Gui.GetIO();
        IO.KeyMap[ImGuiKey_Tab] = TabKey;
        IO.KeyMap[ImGuiKey_Enter] = EnterKey;
        IO.KeyMap[ImGuiKey_Escape] = EscapeKey;
        IO.KeyMap[ImGuiKey_Backspace] = 42;
        IO.KeyMap[ImGuiKey_UpArrow] = 82;
        IO.KeyMap[ImGuiKey_DownArrow] = 81;
        IO.KeyMap[ImGuiKey_LeftArrow] = 80;
        IO.KeyMap[ImGuiKey_RightArrow] = 79;
        Frame();
    }

    // One frame of the window: the engine's tickers (the console's next-tick work), then the view.
    void Frame()
    {
        FTSTicker::GetCoreTicker().Tick(1.0f / 60.0f);
        Gui.BeginFrame();
        View.Tick(*Console);
        Gui.EndFrame();
    }
    // A key held for one frame with the modifiers, then let go.
    void Press(int32 Key, bool bCtrl = false, bool bAlt = false) { Gui.PressKey(Key, bCtrl, bAlt, [this] { Frame(); }); }
    // Characters as a person types them, one a frame.
    void Type(const char* Text) { Gui.TypeText(Text, [this] { Frame(); }); }
    void Open()
    {
        Press(TildeKey, false, true);
        ASSERT_TRUE(Console->IsViewOpen());
        // The input line takes the keyboard in the frame after the view came up.
        Frame();
    }
    // The pointer at a place for a frame, with the left button as given.
    void PointAt(const ImVec2& At, bool bDown)
    {
        ImGuiIO& IO = Gui.GetIO();
        IO.MousePos = At;
        IO.MouseDown[0] = bDown;
        Frame();
    }
    // A press on From, a drag in steps to To, and the release there.
    void Drag(const ImVec2& From, const ImVec2& To)
    {
        PointAt(From, false);
        PointAt(From, true);
        for (int32 Step = 1; Step <= 4; ++Step)
        {
            const float T = static_cast<float>(Step) / 4.0f;
            PointAt(ImVec2(From.x + (To.x - From.x) * T, From.y + (To.y - From.y) * T), true);
        }
        PointAt(To, true);
        PointAt(To, false);
        PointAt(To, false);
    }
    void Click(const ImVec2& At)
    {
        PointAt(At, false);
        PointAt(At, true);
        PointAt(At, false);
    }
    // The wheel turned by Notches over a place, for one frame.
    void Wheel(const ImVec2& At, float Notches)
    {
        ImGuiIO& IO = Gui.GetIO();
        IO.MousePos = At;
        Frame();
        IO.MouseWheel = Notches;
        Frame();
        IO.MouseWheel = 0.0f;
        Frame();
    }
    ImVec2 GripCentre(FName List, int32 Row) const
    {
        const TOptional<FRZ_ConsoleImGuiView::FRect> Rect = View.GetGripRect(List, Row);
        return Rect ? Rect->Centre() : ImVec2(-1.0f, -1.0f);
    }
    static bool Drawn(const char* Name)
    {
        const ImGuiWindow* Window = ::ImGui::FindWindowByName(Name);
        return Window && Window->Active;
    }
    static bool ViewDrawn() { return Drawn(FRZ_ConsoleImGuiView::WindowName); }

    UGameViewportClient* Viewport = nullptr;
    FImGuiOffscreenContext Gui;
    FRZ_ConsoleImGuiView View;
};
} // namespace

TEST_F(FTwConsoleImGuiViewTest, TheConsoleChordOpensAndClosesTheDrawnView)
{
    EXPECT_FALSE(ViewDrawn());
    // Without Alt the console key does nothing (the plain key is the engine console's).
    Press(TildeKey);
    EXPECT_FALSE(Console->IsViewOpen());
    Open();
    EXPECT_TRUE(ViewDrawn());
    Press(TildeKey, false, true);
    EXPECT_FALSE(Console->IsViewOpen());
    EXPECT_FALSE(ViewDrawn());
}

TEST_F(FTwConsoleImGuiViewTest, WithoutAViewportTheConsoleKeyIsNotTheGames)
{
    Console->GetLocalPlayer()->ViewportClient = nullptr;
    Press(TildeKey, false, true);
    EXPECT_FALSE(Console->IsViewOpen());
    // The view opened otherwise (the toggle command) still routes its keys: the chord closes it.
    Console->OpenView();
    Frame();
    EXPECT_TRUE(ViewDrawn());
    Press(TildeKey, false, true);
    EXPECT_FALSE(Console->IsViewOpen());
}

TEST_F(FTwConsoleImGuiViewTest, ALineTypedAndEnteredRunsAndTheViewClosesAfterIt)
{
    Open();
    Type("tw.Test.ImGui.Echo 3");
    EXPECT_EQ(Console->GetInput(), TEXT("tw.Test.ImGui.Echo 3"));
    EXPECT_EQ(Console->GetCaret(), 20);
    Press(EnterKey);
    ASSERT_FALSE(Console->GetHistory().IsEmpty());
    EXPECT_EQ(Console->GetHistory()[0].Command, TEXT("tw.Test.ImGui.Echo 3"));
    EXPECT_EQ(Console->GetHistory()[0].Source, TEXT("Console"));
    EXPECT_TRUE(Console->GetHistory()[0].Output.Contains(TEXT("Echo:3"))) << *Console->GetHistory()[0].Output;
    EXPECT_FALSE(Console->IsViewOpen());
    // The execution toast's card shows in its place, with the command and its output.
    ASSERT_NE(Console->GetExecutionToast(), nullptr);
    ASSERT_TRUE(Console->GetExecutionToast()->IsShown());
    EXPECT_TRUE(Drawn(FRZ_ConsoleImGuiView::ToastWindowName));
    const FRZ_ConsoleToastCard* Card = Console->GetExecutionToast()->GetCard();
    ASSERT_NE(Card, nullptr);
    EXPECT_EQ(Card->Command.Text, TEXT("tw.Test.ImGui.Echo 3"));
    ASSERT_EQ(Card->Output.Num(), 1);
    EXPECT_TRUE(Card->Output[0].Label.Text.Contains(TEXT("Echo:3")));
    // Opening the view again takes the card away.
    Open();
    EXPECT_FALSE(Drawn(FRZ_ConsoleImGuiView::ToastWindowName));
}

TEST_F(FTwConsoleImGuiViewTest, CtrlEnterKeepsTheViewOpenAndTheInputLineKeepsTheKeyboard)
{
    Open();
    Type("tw.Test.ImGui.Echo first");
    // Held for a few frames, shorter than the key repeat's delay: the line runs once, and the
    // empty line after it is not submitted again.
    ImGuiIO& IO = Gui.GetIO();
    IO.KeyCtrl = true;
    IO.KeysDown[EnterKey] = true;
    for (int32 Held = 0; Held < 10; ++Held) Frame();
    IO.KeysDown[EnterKey] = false;
    IO.KeyCtrl = false;
    Frame();
    ASSERT_TRUE(Console->IsViewOpen());
    EXPECT_EQ(Console->GetHistory().Num(), 1);
    EXPECT_TRUE(Console->GetHint().IsEmpty()) << *Console->GetHint();
    EXPECT_EQ(Console->GetHistory()[0].Command, TEXT("tw.Test.ImGui.Echo first"));
    // The output is the latest output the view shows; the next line types into a cleared input line.
    ASSERT_FALSE(Console->GetLogTail().IsEmpty());
    EXPECT_TRUE(Console->GetLogTailText().Contains(TEXT("Echo:first"))) << *Console->GetLogTailText();
    EXPECT_TRUE(Console->GetInput().IsEmpty());
    Type("tw.Test.ImGui.Echo second");
    EXPECT_EQ(Console->GetInput(), TEXT("tw.Test.ImGui.Echo second")) << *Console->GetInput();
    Press(EnterKey, true);
    EXPECT_EQ(Console->GetHistory()[0].Command, TEXT("tw.Test.ImGui.Echo second"));
}

TEST_F(FTwConsoleImGuiViewTest, AFavouriteShortcutRunsItsLineWithoutTypingTheDigit)
{
    Open();
    Type("ab");
    ImGuiIO& IO = Gui.GetIO();
    IO.KeyCtrl = true;
    IO.KeysDown[OneKey] = true;
    // The key and the character it types arrive in the same frame.
    IO.AddInputCharacter('1');
    Frame();
    IO.KeysDown[OneKey] = false;
    IO.KeyCtrl = false;
    Frame();
    ASSERT_FALSE(Console->GetHistory().IsEmpty());
    EXPECT_EQ(Console->GetHistory()[0].Command, TEXT("tw.Test.ImGui.Echo one"));
    EXPECT_FALSE(Console->GetInput().Contains(TEXT("1")));
}

TEST_F(FTwConsoleImGuiViewTest, EscapeWithoutSuggestionsClosesAndTabTakesASuggestion)
{
    Open();
    Type("DumpCV");
    ASSERT_GT(Console->GetSuggestionCount(), 0);
    Press(TabKey);
    // (A command without known arguments gets no space after it.)
    EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Console->GetInput())), "DumpCVars");
    EXPECT_EQ(Console->GetCaret(), 9);
    EXPECT_TRUE(Console->IsViewOpen());
    // The line shown is the console's: typing goes on after the completed word.
    Type("x");
    EXPECT_TRUE(Console->GetInput().EndsWith(TEXT("x"))) << *Console->GetInput();
    Console->SetInput(FString());
    Frame();
    Frame();
    ASSERT_EQ(Console->GetSuggestionCount(), 0);
    Press(EscapeKey);
    EXPECT_FALSE(Console->IsViewOpen());
}

TEST_F(FTwConsoleImGuiViewTest, WithThePreferencesOpenKeysArePopUpsAndEscapeClosesOnlyIt)
{
    Open();
    View.OpenPreferences();
    Frame();
    ASSERT_TRUE(View.IsPreferencesOpen());
    // The console chord does nothing in the view; typing reaches no input line.
    Press(TildeKey, false, true);
    EXPECT_TRUE(Console->IsViewOpen());
    Type("ab");
    EXPECT_TRUE(Console->GetInput().IsEmpty()) << *Console->GetInput();
    Press(EscapeKey);
    EXPECT_FALSE(View.IsPreferencesOpen());
    EXPECT_TRUE(Console->IsViewOpen());
    // The input line has the keyboard again.
    Frame();
    Type("cd");
    EXPECT_EQ(Console->GetInput(), TEXT("cd")) << *Console->GetInput();
}

TEST_F(FTwConsoleImGuiViewTest, FocusLeavingTheViewClosesItWhenTheSettingSaysSo)
{
    // A click above the view, on the game: no window has the keyboard then.
    const auto ClickOnTheGame = [this] {
        ImGuiIO& IO = Gui.GetIO();
        IO.MousePos = ImVec2(640.0f, 100.0f);
        IO.MouseDown[0] = true;
        Frame();
        IO.MouseDown[0] = false;
        Frame();
        Frame();
    };
    URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost = false;
    Open();
    ClickOnTheGame();
    EXPECT_TRUE(Console->IsViewOpen());
    Console->CloseView();
    Frame();
    URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost = true;
    Open();
    // The preferences pop-up taking the focus leaves the view open.
    View.OpenPreferences();
    Frame();
    Frame();
    EXPECT_TRUE(Console->IsViewOpen());
    Press(EscapeKey);
    Frame();
    ASSERT_TRUE(Console->IsViewOpen());
    ClickOnTheGame();
    EXPECT_FALSE(Console->IsViewOpen());
}

TEST_F(FTwConsoleImGuiViewTest, TheInlineCompletionIsTheRestOfTheHighlightedSuggestionAndRightTakesIt)
{
    Open();
    Type("tw.Test.ImGui.Ec");
    ASSERT_GT(Console->GetSuggestionCount(), 0);
    EXPECT_EQ(Console->GetInlineCompletion(), TEXT("ho")) << *Console->GetInlineCompletion();
    // Not with the caret inside the line.
    Console->SetInput(TEXT("tw.Test.ImGui.Ec"), 3);
    Console->RunPendingSuggestionUpdate();
    EXPECT_TRUE(Console->GetInlineCompletion().IsEmpty());
    Console->SetInput(TEXT("tw.Test.ImGui.Ec"));
    Frame();
    Frame();
    ASSERT_EQ(Console->GetInlineCompletion(), TEXT("ho"));
    Press(RightKey);
    EXPECT_TRUE(Console->GetInput().StartsWith(TEXT("tw.Test.ImGui.Echo"))) << *Console->GetInput();
    EXPECT_TRUE(Console->GetInlineCompletion().IsEmpty()) << *Console->GetInlineCompletion();
}

TEST_F(FTwConsoleImGuiViewTest, TheWheelStepsTheSuggestionsThreeRowsANotchAndTheBarScrollsToTheEnd)
{
    Open();
    Type("D");
    const int32 Count = Console->GetSuggestionCount();
    const TOptional<FRZ_ConsoleImGuiView::FRect> List = View.GetListRect(ERZ_ConsoleViewList::Suggestions);
    ASSERT_TRUE(List.IsSet());
    const int32 Page = Console->SuggestionPageSize;
    ASSERT_GT(Page, 0);
    ASSERT_GE(Count - Page, 4) << "enough suggestions to scroll";
    EXPECT_EQ(Console->SuggestionOffset, 0);
    Wheel(List->Centre(), -1.0f);
    EXPECT_EQ(Console->SuggestionOffset, 3);
    Wheel(List->Centre(), 2.0f);
    EXPECT_EQ(Console->SuggestionOffset, 0);
    // The wheel elsewhere (over the game above the view) moves nothing.
    Wheel(ImVec2(640.0f, 20.0f), -1.0f);
    EXPECT_EQ(Console->SuggestionOffset, 0);
    // Holding the scroll bar at its bottom shows the last page.
    PointAt(ImVec2(List->Max.x - 3.0f, List->Min.y + static_cast<float>(Page) * 24.0f - 2.0f), false);
    PointAt(ImVec2(List->Max.x - 3.0f, List->Min.y + static_cast<float>(Page) * 24.0f - 2.0f), true);
    Gui.GetIO().MouseDown[0] = false;
    Frame();
    EXPECT_EQ(Console->SuggestionOffset, Count - Page);
}

TEST_F(FTwConsoleImGuiViewTest, TheWheelStepsTheHistoryRowsWithinTheLinesThereAre)
{
    Open();
    Console->SetPanelVisible(ERZ_ConsoleUIToggle::History, true);
    for (int32 Line = 0; Line < 12; ++Line) Console->Execute(FString::Printf(TEXT("tw.Test.ImGui.Echo %d"), Line), TEXT("Console"), true);
    Frame();
    Frame();
    const TOptional<FRZ_ConsoleImGuiView::FRect> List = View.GetListRect(ERZ_ConsoleViewList::History);
    ASSERT_TRUE(List.IsSet());
    EXPECT_EQ(Console->HistoryLineCount, 12);
    const int32 Page = Console->HistoryPageSize;
    ASSERT_GT(Page, 0);
    ASSERT_LT(Page, 12);
    Wheel(List->Centre(), -1.0f);
    EXPECT_EQ(Console->HistoryOffset, FMath::Min(3, 12 - Page));
    Wheel(List->Centre(), -10.0f);
    EXPECT_EQ(Console->HistoryOffset, 12 - Page);
    Wheel(List->Centre(), 10.0f);
    EXPECT_EQ(Console->HistoryOffset, 0);
}

TEST_F(FTwConsoleImGuiViewTest, AFavouriteDraggedByItsGripOntoAnotherRowMovesThereAndIsSaved)
{
    URZ_ConsoleEditorSettings::Get()->FavouriteCommands.Add(TEXT("tw.Test.ImGui.Echo three"));
    URZ_ConsoleEditorSettings::OnFavouritesChanged().Broadcast();
    Open();
    ASSERT_EQ(Console->Favourites.Num(), 3);
    const FName List = FRZ_ConsoleImGuiView::FavouritesList;
    struct FCase
    {
        int32 From;
        int32 To;
        TArray<FString> Order;
    };
    const FString One = TEXT("tw.Test.ImGui.Echo one");
    const FString Two = TEXT("tw.Test.ImGui.Echo two");
    const FString Three = TEXT("tw.Test.ImGui.Echo three");
    const FCase Cases[] = {
        {0, 2, {Two, Three, One}},
        // Onto its own row: nothing moves.
        {1, 1, {Two, Three, One}},
        {2, 0, {One, Two, Three}},
    };
    for (const FCase& Case : Cases)
    {
        Drag(GripCentre(List, Case.From), GripCentre(List, Case.To));
        EXPECT_EQ(Console->Favourites, Case.Order) << Case.From << " to " << Case.To;
        EXPECT_EQ(URZ_ConsoleEditorSettings::Get()->FavouriteCommands, Case.Order);
    }
    // Written to the settings file at once.
    FString File;
    ASSERT_TRUE(FFileHelper::LoadFileToString(File, *(Dir("Saved/Config") + TEXT("EditorPerProjectUserSettings.ini"))));
    EXPECT_LT(File.Find(One), File.Find(Two)) << *File;
    EXPECT_LT(File.Find(Two), File.Find(Three)) << *File;
    EXPECT_TRUE(Console->IsViewOpen());
}

TEST_F(FTwConsoleImGuiViewTest, GroupsReorderByTheirGripsAndAClickRunsTheGroup)
{
    ASSERT_EQ(Console->AddGroup(), 0);
    ASSERT_EQ(Console->AddGroup(), 1);
    ASSERT_TRUE(Console->RenameGroup(0, TEXT("Warmup")).IsEmpty());
    Console->SetGroupCommands(0, {TEXT("tw.Test.ImGui.Echo first"), TEXT("tw.Test.ImGui.Echo second")});
    // The groups in sight above the fold of the side panel.
    Console->SetSidePanels(false, false);
    Open();
    const FName List = FRZ_ConsoleImGuiView::GroupsList;
    Drag(GripCentre(List, 0), GripCentre(List, 1));
    ASSERT_EQ(Console->Groups.Num(), 2);
    EXPECT_EQ(Console->Groups[1].Name, TEXT("Warmup"));
    ASSERT_EQ(URZ_ConsoleEditorSettings::Get()->CommandGroups.Num(), 2);
    EXPECT_EQ(URZ_ConsoleEditorSettings::Get()->CommandGroups[1].Name, TEXT("Warmup"));
    // The row beside the grip runs the group.
    const ImVec2 Grip = GripCentre(List, 1);
    Click(ImVec2(Grip.x + 60.0f, Grip.y));
    ASSERT_FALSE(Console->GetHistory().IsEmpty());
    const FRZ_ConsoleRecord& Record = Console->GetHistory()[0];
    EXPECT_EQ(Record.Command, TEXT("group.run Warmup"));
    EXPECT_EQ(Record.Source, TEXT("Console"));
    EXPECT_EQ(Record.State, TEXT("Dispatched"));
    EXPECT_TRUE(Record.Output.Contains(TEXT("Echo:first"))) << *Record.Output;
    EXPECT_TRUE(Record.Output.Contains(TEXT("Echo:second"))) << *Record.Output;
}

TEST_F(FTwConsoleImGuiViewTest, TheInputLineIsBoldAtSixteenPixelsFromTheFontFile)
{
    Open();
    Frame();
    EXPECT_EQ(View.GetInputFontSize(), FRZ_ConsoleImGuiView::InputFontSize);
    // The rest of the view keeps the default font.
    EXPECT_EQ(::ImGui::GetIO().Fonts->Fonts[0]->FontSize, 13.0f);
}

TEST_F(FTwConsoleImGuiViewTest, WithoutItsFontFileTheInputLineHasTheDefaultFontAndSaysSo)
{
    const FString NotAFont = Dir("Config") + TEXT("DefaultInput.ini");
    const FString Missing = Dir("Config") + TEXT("NoSuchFont.ttf");
    for (const FString& File : {Missing, NotAFont})
    {
        FLogCapture Log;
        FRZ_ConsoleImGuiView Other;
        Other.SetInputFontFile(File);
        Console->OpenView();
        for (int32 Index = 0; Index < 3; ++Index)
        {
            FTSTicker::GetCoreTicker().Tick(1.0f / 60.0f);
            Gui.BeginFrame();
            Other.Tick(*Console);
            Gui.EndFrame();
        }
        EXPECT_EQ(Other.GetInputFontSize(), 13.0f) << *File;
        EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("the input line's font %s could not be read"), *File))) << *File;
        Console->CloseView();
    }
}

TEST_F(FTwConsoleImGuiViewTest, TheRunButtonRunsTheLineAndACtrlClickKeepsTheViewOpen)
{
    Open();
    Type("tw.Test.ImGui.Echo first");
    ASSERT_TRUE(View.GetExecuteButtonRect().IsSet());
    // Held Ctrl: the view stays open after the run.
    Gui.GetIO().KeyCtrl = true;
    Click(View.GetExecuteButtonRect()->Centre());
    Gui.GetIO().KeyCtrl = false;
    Frame();
    ASSERT_EQ(Console->GetHistory().Num(), 1);
    EXPECT_EQ(Console->GetHistory()[0].Command, TEXT("tw.Test.ImGui.Echo first"));
    EXPECT_TRUE(Console->IsViewOpen());
    // The line's output is drawn with its category in the Category style and the rest in the level's.
    const TArray<FRZ_ConsoleImGuiView::FDrawnText>& Drawn = View.GetDrawnOutput();
    const FRZ_ConsoleImGuiView::FDrawnText* Category =
        Drawn.FindByPredicate([](const FRZ_ConsoleImGuiView::FDrawnText& Piece) { return Piece.Text == TEXT("[LogTemp]"); });
    ASSERT_NE(Category, nullptr) << Drawn.Num();
    EXPECT_EQ(Category->Style.Color, RZ_Console::FindTextStyle(RZ_Console::OutputStyleSet, TEXT("Category"))->Color);
    const FRZ_ConsoleImGuiView::FDrawnText* Rest =
        Drawn.FindByPredicate([](const FRZ_ConsoleImGuiView::FDrawnText& Piece) { return Piece.Text.Contains(TEXT("Echo:first")); });
    ASSERT_NE(Rest, nullptr);
    EXPECT_EQ(Rest->Style.Color, RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Log));
    EXPECT_FALSE(Rest->Text.Contains(TEXT("[LogTemp]")));

    // A plain click: the run closes the view, as the settings ask.
    Type("tw.Test.ImGui.Echo second");
    Click(View.GetExecuteButtonRect()->Centre());
    EXPECT_EQ(Console->GetHistory()[0].Command, TEXT("tw.Test.ImGui.Echo second"));
    EXPECT_FALSE(Console->IsViewOpen());
}

TEST_F(FTwConsoleImGuiViewTest, TheUsageLineIsTheTypedCommandsLabelInItsStyles)
{
    Open();
    Type("tw.Test.ImGui.Echo ");
    const TArray<FRZ_ConsoleImGuiView::FDrawnText>& Drawn = View.GetDrawnUsage();
    const auto Find = [&](const TCHAR* Text) {
        return Drawn.FindByPredicate([Text](const FRZ_ConsoleImGuiView::FDrawnText& Piece) { return Piece.Text.Contains(Text); });
    };
    const FRZ_ConsoleImGuiView::FDrawnText* Description = Find(TEXT("Says <it> back."));
    const FRZ_ConsoleImGuiView::FDrawnText* Name = Find(TEXT("tw.Test.ImGui.Echo"));
    const FRZ_ConsoleImGuiView::FDrawnText* Arguments = Find(TEXT("<Text>"));
    ASSERT_TRUE(Description && Name && Arguments) << Drawn.Num();
    EXPECT_EQ(Description->Style.Color, RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, TEXT("Description"))->Color);
    EXPECT_EQ(Name->Style.Size, 12.0f);
    EXPECT_EQ(Arguments->Style.Color, RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, TEXT("Arguments"))->Color);
    EXPECT_FALSE(Name->Text.Contains(TEXT("<Text>"))) << "the arguments are a piece of their own";
}
