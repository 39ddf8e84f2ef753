// The console's own widgets inside a layout drawn through the immediate-mode kit, in the window's
// console: typing into the input line, dragging the resize grip, a favourite's reorder grip and the
// suggestions' scroll bar, the labels' fitted and rich text as drawn; and the layout's view hearing
// keys, presses and the keyboard leaving it, its pop-up's Escape, and the keyboard given back on
// closing.

#include "ConsoleTestPlayer.h"
#include "Components/MenuAnchor.h"
#include "Components/TextBlock.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "Engine/Texture2D.h"
#include "ImGuiIntegration.h"
#include "ImGuiTextures.h"
#include "MM.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleImGuiView.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleThumbnail.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_ConsoleViewWidget.h"
#include "RZ_ConsoleWidgetClasses.h"
#include "UObject/ReflectionBuilder.h"
#include "Widgets/SWidget.h"

#include <gtest/gtest.h>

#include <cstring>

class ATwWidgetLayoutController : public APlayerController
{
    DECLARE_CLASS(ATwWidgetLayoutController, APlayerController)

public:
    ATwWidgetLayoutController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
};
IMPLEMENT_CLASS(ATwWidgetLayoutController);

class ATwWidgetLayoutGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwWidgetLayoutGameMode, AGameModeBase)

public:
    ATwWidgetLayoutGameMode() { PlayerControllerClass = ATwWidgetLayoutController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwWidgetLayoutGameMode);

class UTwWidgetLayoutCheat : public URZ_ConsoleCheat
{
    DECLARE_CLASS(UTwWidgetLayoutCheat, URZ_ConsoleCheat)

public:
    void Define(URZ_ConsoleCommandBuilder* Command) const override
    {
        Command->Name(TEXT("tw.Test.Widgets.Echo"))->Arg(TEXT("Text"), URZ_ConsoleArgs::String())->Local()->ExecuteByName(TEXT("Run"));
    }
    void Run(URZ_ConsoleExecution* Context, const FString& Text) {}
};
IMPLEMENT_CLASS(UTwWidgetLayoutCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "Text"});

// The layout: the resize grip, a preferences button and anchor, the favourites with their grips,
// a route icon, an output and a command label, the suggestions with their scroll bar, and the input
// line; and a button that takes the keyboard from the line.
class UTwWidgetLayoutView : public URZ_ConsoleView
{
    DECLARE_CLASS(UTwWidgetLayoutView, URZ_ConsoleView)

public:
    URZ_ConsoleResizeGrip* Resize = nullptr;
    TArray<URZ_ConsoleReorderGrip*> Grips;
    URZ_ConsoleRouteIcon* Route = nullptr;
    URZ_ConsoleOutputLabel* Output = nullptr;
    URZ_ConsoleCommandLabel* Label = nullptr;
    URZ_ConsoleSuggestionScroll* Scroll = nullptr;
    URZ_ConsoleInput* Line = nullptr;
    UButton* Other = nullptr;
    UButton* PreferencesButton = nullptr;
    FRZ_ConsoleOutputMessage Message;
    FString LabelText = TEXT("tw.Test.Widgets.Echo");
    bool bLabelWraps = false;
    int32 MovedFrom = -1;
    URZ_ConsoleThumbnail* Picture = nullptr;
    URZ_ConsoleExecuteButton* Run = nullptr;
    TArray<bool> RunClicks;
    void HandleRun() { RunClicks.Add(Run && Run->bKeepOpenOnClick); }

    void DrawWidget_Implementation() override
    {
        if (!Console) return;
        const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);
        UMM::BeginVerticalBox();
        UMM::BeginSizeBox(-1.0f, 6.0f);
        Resize = Cast<URZ_ConsoleResizeGrip>(UMM::AddWidget(URZ_ConsoleResizeGrip::StaticClass(), TEXT("Resize")));
        Resize->BindConsole(Console);
        UMM::BeginHorizontalBox();
        UMenuAnchor* Anchor = UMM::BeginMenuAnchor(TEXT("Preferences"));
        PreferencesButton = UMM::BeginButton(TEXT("PreferencesButton"));
        UMM::Text(TEXT("Preferences"), 10.0f, White, false, false);
        UMM::End();
        UMM::End();
        BindPreferences(Anchor, PreferencesButton);
        Other = UMM::BeginButton(TEXT("Other"));
        UMM::Text(TEXT("Other"), 10.0f, White, false, false);
        UMM::End();
        UMM::End();
        Grips.Reset();
        for (int32 Index = 0; Index < Console->Favourites.Num(); ++Index)
        {
            UMM::BeginHorizontalBox();
            URZ_ConsoleReorderGrip* Grip =
                Cast<URZ_ConsoleReorderGrip>(UMM::AddWidget(URZ_ConsoleReorderGrip::StaticClass(), FString::Printf(TEXT("Grip%d"), Index)));
            Grip->SetRow(TEXT("Favourites"), Index, Console->Favourites[Index]);
            Grips.Add(Grip);
            UMM::Text(Console->Favourites[Index], 10.0f, White, false, false);
            UMM::End();
        }
        // A drop lands on the row under the pointer: that row's grip takes it.
        for (int32 Index = 0; Index < Grips.Num(); ++Index)
        {
            const int32 From = Grips[Index]->TakeDrop(Console->Favourites);
            if (From < 0) continue;
            MovedFrom = From;
            Console->MoveFavourite(From, Index);
            break;
        }
        UMM::BeginSizeBox(40.0f, 40.0f);
        Picture = Cast<URZ_ConsoleThumbnail>(UMM::AddWidget(URZ_ConsoleThumbnail::StaticClass(), TEXT("Picture")));
        Route = Cast<URZ_ConsoleRouteIcon>(UMM::AddWidget(URZ_ConsoleRouteIcon::StaticClass(), TEXT("Route")));
        Route->SetRoute(TEXT("server | there"), White);
        UMM::BeginSizeBox(300.0f, -1.0f);
        Output = Cast<URZ_ConsoleOutputLabel>(UMM::AddWidget(URZ_ConsoleOutputLabel::StaticClass(), TEXT("Output")));
        Output->SetContent(Message, false);
        UMM::BeginSizeBox(300.0f, -1.0f);
        Label = Cast<URZ_ConsoleCommandLabel>(UMM::AddWidget(URZ_ConsoleCommandLabel::StaticClass(), TEXT("Label")));
        Label->SetContent(LabelText, FString(), White, bLabelWraps, FString());
        UMM::BeginHorizontalBox();
        Console->SuggestionPageSize = 3;
        SuggestionRegion = UMM::BeginVerticalBox();
        for (int32 Row = Console->SuggestionOffset; Row < Console->GetSuggestionCount() && Row < Console->SuggestionOffset + 3; ++Row)
        {
            UMM::Text(Console->GetSuggestion(Row).Value, 10.0f, White, false, false);
        }
        UMM::End();
        UMM::BeginSizeBox(-1.0f, 90.0f);
        Scroll = Cast<URZ_ConsoleSuggestionScroll>(UMM::AddWidget(URZ_ConsoleSuggestionScroll::StaticClass(), TEXT("Scroll")));
        Scroll->BindConsole(Console, false);
        UMM::End();
        UMM::BeginSizeBox(500.0f, -1.0f);
        Line = Cast<URZ_ConsoleInput>(UMM::AddWidget(URZ_ConsoleInput::StaticClass(), TEXT("Input")));
        Line->BindConsole(Console);
        Run = Cast<URZ_ConsoleExecuteButton>(UMM::AddWidget(URZ_ConsoleExecuteButton::StaticClass(), TEXT("Run")));
        if (Run) Run->OnClicked.AddUniqueDynamic(this, &UTwWidgetLayoutView::HandleRun);
        UMM::Spacer(10.0f, 40.0f);
        UMM::End();
    }
};
IMPLEMENT_CLASS(UTwWidgetLayoutView).Function("HandleRun", &ThisClass::HandleRun, FUNC_None);

namespace
{
constexpr int32 WidgetsEscapeKey = 41;
constexpr int32 WidgetsTildeKey = 53;
constexpr int32 WidgetsOneKey = 30;

// A console looking through a game viewport whose window draws the layout above; the windowing
// application is up, so the keyboard's owner is known.
class FTwConsoleWidgetLayoutTest : public FTwConsolePlayerTest
{
protected:
    void SetUp() override
    {
        FOptions Options;
        Options.FolderPrefix = "tw_console_widgets_";
        Options.Favourites = {TEXT("tw.Test.Widgets.Echo one"), TEXT("tw.Test.Widgets.Echo two"), TEXT("tw.Test.Widgets.Echo three")};
        Options.Declarations = {UTwWidgetLayoutCheat::StaticClass()};
        Options.GameMode = ATwWidgetLayoutGameMode::StaticClass();
        Options.Configure = [](URZ_ConsoleEditorSettings& Settings) {
            Settings.bAutoCloseOnFocusLost = true;
            Settings.PanelHeight = 700.0f;
        };
        ASSERT_NO_FATAL_FAILURE(SetUpConsole(Options));
        FSlateApplication::Create();
        Viewport = NewObject<UGameViewportClient>(Loop.GetGameInstance());
        Viewport->Init(Loop.GetGameInstance());
        Viewport->AddLocalPlayer(LocalPlayer);
        ViewportWidget = MakeShared<SLeafWidget>();
        Viewport->SetGameViewportWidget(ViewportWidget);
        Console->ViewClassPath = UTwWidgetLayoutView::StaticClass()->GetPathName();
        Console->InputLayerClassPath = URZ_ConsoleInputLayer::StaticClass()->GetPathName();
        ImGuiIO& IO = Gui.GetIO();
        IO.KeyMap[ImGuiKey_Tab] = 43;
        IO.KeyMap[ImGuiKey_Enter] = 40;
        IO.KeyMap[ImGuiKey_Escape] = WidgetsEscapeKey;
        IO.KeyMap[ImGuiKey_Backspace] = 42;
        IO.KeyMap[ImGuiKey_UpArrow] = 82;
        IO.KeyMap[ImGuiKey_DownArrow] = 81;
        IO.KeyMap[ImGuiKey_LeftArrow] = 80;
        IO.KeyMap[ImGuiKey_RightArrow] = 79;
        Frame();
    }
    void TearDown() override
    {
        if (Console) Console->CloseView();
        FSlateApplication::Get().ResetUsers();
        FTwConsolePlayerTest::TearDown();
    }

    void Frame()
    {
        FTSTicker::GetCoreTicker().Tick(1.0f / 60.0f);
        Gui.BeginFrame();
        Window.Tick(*Console);
        Gui.EndFrame();
    }
    void Press(int32 Key, bool bCtrl = false, bool bAlt = false) { Gui.PressKey(Key, bCtrl, bAlt, [this] { Frame(); }); }
    void Type(const char* Text) { Gui.TypeText(Text, [this] { Frame(); }); }
    // Opens the view with its layout, the input line holding the keyboard.
    UTwWidgetLayoutView* Open()
    {
        Console->ToggleView();
        Frame();
        Frame();
        Frame();
        return Cast<UTwWidgetLayoutView>(Console->View.Get());
    }
    ImVec2 CentreOf(const UWidget* Widget) const
    {
        const TOptional<FMMDrawnRect> Rect = Console->View ? Console->View->GetDrawnRect(Widget) : TOptional<FMMDrawnRect>();
        return Rect ? ImVec2(float(Rect->GetCenter().X), float(Rect->GetCenter().Y)) : ImVec2(-100.0f, -100.0f);
    }
    // The pointer pressed at From, moved to To over some frames, let go there.
    void Drag(ImVec2 From, ImVec2 To)
    {
        ImGuiIO& IO = Gui.GetIO();
        IO.MousePos = From;
        Frame();
        IO.MouseDown[0] = true;
        Frame();
        for (int32 Step = 1; Step <= 6; ++Step)
        {
            const float T = static_cast<float>(Step) / 6.0f;
            IO.MousePos = ImVec2(From.x + (To.x - From.x) * T, From.y + (To.y - From.y) * T);
            Frame();
        }
        Frame();
        IO.MouseDown[0] = false;
        Frame();
        Frame();
        IO.MousePos = ImVec2(-100.0f, -100.0f);
        Frame();
    }
    void ClickAt(ImVec2 At)
    {
        ImGuiIO& IO = Gui.GetIO();
        IO.MousePos = At;
        Frame();
        IO.MouseDown[0] = true;
        Frame();
        IO.MouseDown[0] = false;
        Frame();
        Frame();
    }

    UGameViewportClient* Viewport = nullptr;
    TSharedPtr<SWidget> ViewportWidget;
    FImGuiOffscreenContext Gui;
    FRZ_ConsoleImGuiView Window;
};
} // namespace

// Typed characters reach the console through the layout's input line; the console's own changes
// show in it and typing goes on from them; a favourite's shortcut runs without its digit reaching
// the line.
TEST_F(FTwConsoleWidgetLayoutTest, TypingIntoTheLayoutsInputLineIsTheConsolesInput)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    ASSERT_EQ(Console->InputWidget, View->Line);
    EXPECT_TRUE(View->Line->IsEditing());
    Type("tw.Test.Wid");
    EXPECT_EQ(Console->GetInput(), TEXT("tw.Test.Wid"));
    EXPECT_EQ(Console->GetCaret(), 11);

    Console->Insert(TEXT("help"));
    Frame();
    Type("x");
    EXPECT_EQ(Console->GetInput(), TEXT("helpx")) << TCHAR_TO_UTF8(*Console->GetInput());

    const int32 Records = Console->GetHistory().Num();
    ImGuiIO& IO = Gui.GetIO();
    IO.KeyCtrl = true;
    IO.KeysDown[WidgetsOneKey] = true;
    IO.AddInputCharacter('1');
    Frame();
    IO.KeysDown[WidgetsOneKey] = false;
    IO.KeyCtrl = false;
    Frame();
    ASSERT_EQ(Console->GetHistory().Num(), Records + 1) << "the first favourite ran";
    EXPECT_EQ(Console->GetHistory()[0].Command, TEXT("tw.Test.Widgets.Echo one"));
    EXPECT_FALSE(Console->GetInput().Contains(TEXT("1"))) << "the shortcut's digit was dropped: " << TCHAR_TO_UTF8(*Console->GetInput());
}

// The execute button in the layout tells its click once the layout is drawn, with whether Ctrl was
// held (the layout then keeps the view open).
TEST_F(FTwConsoleWidgetLayoutTest, TheLayoutsExecuteButtonTellsWhetherCtrlWasHeld)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    ASSERT_NE(View->Run, nullptr);
    ClickAt(CentreOf(View->Run));
    Gui.GetIO().KeyCtrl = true;
    ClickAt(CentreOf(View->Run));
    Gui.GetIO().KeyCtrl = false;
    EXPECT_EQ(View->RunClicks, (TArray<bool>{false, true}));
}

// The thumbnail in the layout draws its texture fitted into its size box, once the window can draw it.
TEST_F(FTwConsoleWidgetLayoutTest, TheLayoutsThumbnailDrawsItsTextureFittedToItsBox)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    ASSERT_NE(View->Picture, nullptr);
    EXPECT_EQ(View->Picture->DrawnSize, FVector2D::ZeroVector) << "no picture";
    UTexture2D* Texture = UTexture2D::CreateTransient(8, 4, PF_B8G8R8A8);
    Texture->AddToRoot();
    FByteBulkData& Data = Texture->GetPlatformData()->Mips[0].BulkData;
    Data.Lock(LOCK_READ_WRITE);
    std::memset(Data.Realloc(8 * 4 * 4), 0x7F, 8 * 4 * 4);
    Data.Unlock();
    Texture->UpdateResource();
    View->Picture->SetPreview(TSoftObjectPtr<UObject>(Texture));
    Frame();
    EXPECT_EQ(View->Picture->DrawnSize, FVector2D::ZeroVector) << "the window cannot upload textures yet";
    int32 Uploads = 0;
    FImGuiTextureCache::Get().SetUploader({[&Uploads](int32, int32, const TArray<uint8>&) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(++Uploads)); },
                                           [](ImTextureID) {}});
    Frame();
    EXPECT_EQ(View->Picture->DrawnSize, FVector2D(40.0, 20.0));
    EXPECT_EQ(Uploads, 1);
    FImGuiTextureCache::Get().Shutdown();
    View->Picture->SetPreview(TSoftObjectPtr<UObject>());
    Texture->RemoveFromRoot();
}

// Dragging the layout's resize grip 100 pixels up makes the panel 100 taller and writes the height
// when let go.
TEST_F(FTwConsoleWidgetLayoutTest, DraggingTheLayoutsResizeGripChangesAndSavesThePanelHeight)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    Console->PanelHeight = 400.0f;
    Frame();
    const ImVec2 Grip = CentreOf(View->Resize);
    ASSERT_GT(Grip.y, 0.0f);
    ImGuiIO& IO = Gui.GetIO();
    IO.MousePos = Grip;
    Frame();
    IO.MouseDown[0] = true;
    Frame();
    EXPECT_TRUE(View->Resize->IsDragging());
    IO.MousePos = ImVec2(Grip.x, Grip.y - 100.0f);
    Frame();
    EXPECT_FLOAT_EQ(Console->PanelHeight, 500.0f);
    IO.MouseDown[0] = false;
    Frame();
    EXPECT_FALSE(Console->IsResizingPanel());
    EXPECT_FLOAT_EQ(URZ_ConsoleEditorSettings::GetPanelHeight(), 500.0f);
}

// A favourite's grip dragged onto another row's grip moves it there; onto its own row nothing moves.
TEST_F(FTwConsoleWidgetLayoutTest, DraggingAFavouritesGripOntoAnotherRowMovesIt)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    ASSERT_EQ(View->Grips.Num(), 3);
    const TArray<FString> Before = Console->Favourites;
    Drag(CentreOf(View->Grips[0]), CentreOf(View->Grips[0]));
    EXPECT_EQ(View->MovedFrom, -1);
    EXPECT_EQ(Console->Favourites, Before);

    Drag(CentreOf(View->Grips[0]), CentreOf(View->Grips[2]));
    EXPECT_EQ(View->MovedFrom, 0);
    EXPECT_EQ(Console->Favourites, (TArray<FString>{Before[1], Before[2], Before[0]}));
}

// The suggestions' scroll bar follows the console's offset, and dragging its thumb down moves the
// list; the wheel and the bar agree.
TEST_F(FTwConsoleWidgetLayoutTest, DraggingTheLayoutsScrollBarMovesTheSuggestions)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    Type("t");
    ASSERT_GT(Console->GetSuggestionCount(), 6);
    Frame();
    const TOptional<FMMDrawnRect> Bar = View->GetDrawnRect(View->Scroll);
    ASSERT_TRUE(Bar.IsSet());
    EXPECT_NEAR(Bar->GetSize().Y, 90.0, 0.5);
    EXPECT_FLOAT_EQ(View->Scroll->State.OffsetFraction, 0.0f);
    const ImVec2 Top(float(Bar->GetCenter().X), float(Bar->Min.Y) + 2.0f);
    Drag(Top, ImVec2(Top.x, float(Bar->Max.Y) - 1.0f));
    const int32 Last = Console->GetSuggestionCount() - Console->SuggestionPageSize;
    EXPECT_EQ(Console->SuggestionOffset, Last);
    Frame();
    EXPECT_GT(View->Scroll->State.OffsetFraction, 0.5f);
}

// The labels as drawn: a command label wider than its box is shrunk to fit with wrapping off and
// wraps at the box with it on; the output label's "[Category]" prefix is drawn in its style, a
// less-than sign arrives as typed, and a line too long for the box ends with an ellipsis.
TEST_F(FTwConsoleWidgetLayoutTest, TheLabelsDrawFittedAndRichText)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    FString Wide;
    for (int32 Word = 0; Word < 60; ++Word) Wide += TEXT("echo ");
    View->LabelText = Wide.TrimEnd();
    View->bLabelWraps = false;
    View->Message.Text = TEXT("[Net] a<b\nplain");
    View->Message.Category = TEXT("Net");
    View->Message.Level = ERZ_ConsoleOutputLevel::Warning;
    Frame();
    Frame();
    URZ_ConsoleCommandLabel& Label = *View->Label;
    EXPECT_FLOAT_EQ(Label.ArrangedWidth, 300.0f);
    EXPECT_EQ(Label.WrapWidth, 0.0f);
    ASSERT_GT(Label.TextSize.X, 1000.0);
    EXPECT_NEAR(Label.Scale, 300.0 / Label.TextSize.X, 1e-4);
    ASSERT_FALSE(Label.Drawn.IsEmpty());
    EXPECT_FLOAT_EQ(Label.Drawn[0].Scale, Label.Scale);
    EXPECT_EQ(Label.Drawn.Last().Line, 0);

    View->bLabelWraps = true;
    Frame();
    EXPECT_FLOAT_EQ(Label.WrapWidth, 300.0f);
    EXPECT_FLOAT_EQ(Label.Scale, 1.0f);
    EXPECT_GT(Label.Drawn.Last().Line, 0);
    EXPECT_LE(Label.TextSize.X, 300.0);
    // One word wider than the box still shrinks.
    View->LabelText = FString::ChrN(200, TEXT('w'));
    Frame();
    EXPECT_LT(Label.Scale, 1.0f);

    const URZ_ConsoleOutputLabel& Output = *View->Output;
    ASSERT_GE(Output.Drawn.Num(), 3);
    EXPECT_EQ(Output.Drawn[0].Text, TEXT("[Net]"));
    EXPECT_EQ(Output.Drawn[0].Style, TEXT("Category"));
    EXPECT_EQ(Output.Drawn[0].Color, RZ_Console::FindTextStyle(RZ_Console::OutputStyleSet, TEXT("Category"))->Color);
    EXPECT_EQ(Output.Drawn[1].Text, TEXT(" a<b"));
    EXPECT_EQ(Output.Drawn[1].Style, TEXT(""));
    EXPECT_EQ(Output.Drawn[1].Color, RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Warning));
    EXPECT_EQ(Output.Drawn.Last().Text, TEXT("plain"));
    EXPECT_EQ(Output.Drawn.Last().Line, 1);
    EXPECT_FALSE(Output.bDrawnEllipsis);

    View->Message.Text = TEXT("[Net] ") + Wide;
    Frame();
    EXPECT_TRUE(Output.bDrawnEllipsis);
    ASSERT_FALSE(Output.Drawn.IsEmpty());
    EXPECT_TRUE(Output.Drawn.Last().Text.EndsWith(TEXT("...")));
    EXPECT_EQ(Output.Drawn.Last().Line, 0);
}

// Keys in the layout's view: with the keyboard on another of its widgets, Escape brings it back to
// the input line and closes nothing; on the line Escape closes the view. A press on the view that no
// widget takes gives the line the keyboard.
TEST_F(FTwConsoleWidgetLayoutTest, EscapeAndPressesInTheViewGiveTheInputLineTheKeyboard)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    ClickAt(CentreOf(View->Other));
    EXPECT_FALSE(View->IsInputFocused());
    Press(WidgetsEscapeKey);
    EXPECT_TRUE(Console->IsViewOpen());
    EXPECT_TRUE(View->IsInputFocused());
    Frame();
    EXPECT_TRUE(View->Line->IsEditing());

    ClickAt(CentreOf(View->Other));
    EXPECT_FALSE(View->Line->IsEditing());
    // Empty room beside the input line.
    const TOptional<FMMDrawnRect> LineRect = View->GetDrawnRect(View->Line);
    ASSERT_TRUE(LineRect.IsSet());
    ClickAt(ImVec2(float(LineRect->Max.X) + 150.0f, float(LineRect->GetCenter().Y) + 20.0f));
    Frame();
    EXPECT_TRUE(View->Line->IsEditing());

    Press(WidgetsEscapeKey);
    EXPECT_FALSE(Console->IsViewOpen());
}

// With the preferences pop-up open the toggle-console key does nothing and Escape closes only the
// pop-up, the input line taking the keyboard back.
TEST_F(FTwConsoleWidgetLayoutTest, WithThePopUpOpenEscapeClosesOnlyThePopUp)
{
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    ClickAt(CentreOf(View->PreferencesButton));
    ASSERT_TRUE(View->IsPreferencesOpen());
    Press(WidgetsTildeKey, false, true);
    EXPECT_TRUE(Console->IsViewOpen());
    EXPECT_TRUE(View->IsPreferencesOpen());
    Press(WidgetsEscapeKey);
    EXPECT_TRUE(Console->IsViewOpen());
    EXPECT_FALSE(View->IsPreferencesOpen());
    Frame();
    EXPECT_TRUE(View->Line->IsEditing());
    Press(WidgetsTildeKey, false, true);
    EXPECT_FALSE(Console->IsViewOpen());
}

// The keyboard leaving the view (a click on the game) closes it on the next tick when the setting
// says so, leaving the keyboard where it went; into the pop-up it does not; with the setting off
// nothing closes.
TEST_F(FTwConsoleWidgetLayoutTest, TheKeyboardLeavingTheViewClosesItWithoutGivingItBack)
{
    const TSharedPtr<SWidget> Game = MakeShared<SLeafWidget>();
    const auto ClickOnTheGame = [this, &Game] {
        ImGuiIO& IO = Gui.GetIO();
        IO.MousePos = ImVec2(640.0f, 5.0f);
        IO.MouseDown[0] = true;
        Frame();
        IO.MouseDown[0] = false;
        FSlateApplication::Get().SetUserFocus(0, Game, EFocusCause::Mouse);
        Frame();
        Frame();
    };
    Console->PanelHeight = 600.0f;
    UTwWidgetLayoutView* View = Open();
    ASSERT_NE(View, nullptr);
    ClickAt(CentreOf(View->PreferencesButton));
    ASSERT_TRUE(View->IsPreferencesOpen());
    Frame();
    Frame();
    EXPECT_TRUE(Console->IsViewOpen()) << "the pop-up is the view's";
    Press(WidgetsEscapeKey);
    Frame();

    URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost = false;
    ClickOnTheGame();
    EXPECT_TRUE(Console->IsViewOpen());
    EXPECT_FALSE(View->HasFocusWithin());

    URZ_ConsoleEditorSettings::Get()->bAutoCloseOnFocusLost = true;
    ClickAt(CentreOf(View->Other));
    Frame();
    ASSERT_TRUE(View->HasFocusWithin());
    ClickOnTheGame();
    EXPECT_FALSE(Console->IsViewOpen());
    EXPECT_FALSE(View->IsFocusCheckPending());
    EXPECT_EQ(FSlateApplication::Get().GetUser(0)->GetFocusedWidget(), Game) << "no focus given back";
}

// Closing gives the keyboard back to the widget that had it before the view opened, and to the
// game's viewport when that widget is gone; hiding the console for another tool gives nothing back.
TEST_F(FTwConsoleWidgetLayoutTest, ClosingGivesTheKeyboardBackToWhereItWas)
{
    FSlateApplication& Slate = FSlateApplication::Get();
    const TSharedPtr<SWidget> Before = MakeShared<SLeafWidget>();
    const TSharedPtr<SWidget> Elsewhere = MakeShared<SLeafWidget>();
    Slate.SetUserFocus(0, Before, EFocusCause::SetDirectly);
    Console->ToggleView();
    ASSERT_TRUE(Console->IsViewOpen());
    EXPECT_EQ(Console->GetFocusBeforeOpening(), Before);
    Slate.SetUserFocus(0, Elsewhere, EFocusCause::SetDirectly);
    Console->CloseView();
    EXPECT_EQ(Slate.GetUser(0)->GetFocusedWidget(), Before);

    {
        // The remembered widget goes away while the view is open: the game's viewport gets it.
        const TSharedPtr<SWidget> Gone = MakeShared<SLeafWidget>();
        Slate.SetUserFocus(0, Gone, EFocusCause::SetDirectly);
        Console->ToggleView();
        ASSERT_TRUE(Console->IsViewOpen());
        Slate.SetUserFocus(0, Elsewhere, EFocusCause::SetDirectly);
    }
    Console->CloseView();
    EXPECT_EQ(Slate.GetUser(0)->GetFocusedWidget(), ViewportWidget);

    // Hidden for another tool: the keyboard stays where that tool put it.
    Slate.SetUserFocus(0, Elsewhere, EFocusCause::SetDirectly);
    Console->ToggleView();
    const TSharedPtr<SWidget> Tool = MakeShared<SLeafWidget>();
    Slate.SetUserFocus(0, Tool, EFocusCause::SetDirectly);
    Console->HideConsole();
    EXPECT_EQ(Slate.GetUser(0)->GetFocusedWidget(), Tool);
}
