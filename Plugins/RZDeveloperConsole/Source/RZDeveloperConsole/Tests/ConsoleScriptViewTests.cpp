// The console's view drawn by a script layout through the immediate-mode kit: the view and its input
// layer made at opening from the script classes, the panels the layout declares for the console's
// switches, the input line binding itself, the preferences pop-up, the toggles' event, and the
// toolbar's layout; and the console's retained widgets as the layout sets them.

#include "ConsoleTestPlayer.h"
#include "Components/Button.h"
#include "Components/MenuAnchor.h"
#include "Components/Spacer.h"
#include "Components/WrapBox.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "ImGuiIntegration.h"
#include "MM.h"
#include "RZ_ConsoleEditorSettings.h"
#include "RZ_ConsoleImGuiView.h"
#include "RZ_ConsoleSubsystem.h"
#include "RZ_ConsoleTransport.h"
#include "RZ_ConsoleView.h"
#include "RZ_ConsoleViewWidget.h"
#include "RZ_ConsoleWidgetClasses.h"
#include "ScriptHost.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <string>

class ATwScriptViewController : public APlayerController
{
    DECLARE_CLASS(ATwScriptViewController, APlayerController)

public:
    ATwScriptViewController() { CreateDefaultSubobject<URZ_ConsoleTransport>(TEXT("DeveloperConsole")); }
};
IMPLEMENT_CLASS(ATwScriptViewController);

class ATwScriptViewGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwScriptViewGameMode, AGameModeBase)

public:
    ATwScriptViewGameMode() { PlayerControllerClass = ATwScriptViewController::StaticClass(); }
};
IMPLEMENT_CLASS(ATwScriptViewGameMode);

// A toolbar of fixed-size children (spacers measure without a drawing), one of them the alignment gap.
class UTwToolbarView : public URZ_ConsoleView
{
    DECLARE_CLASS(UTwToolbarView, URZ_ConsoleView)

public:
    TArray<FVector2D> Sizes;
    int32 GapIndex = INDEX_NONE;
    TArray<bool> Collapsed;
    UWrapBox* Toolbar = nullptr;
    USpacer* Gap = nullptr;
    void DrawWidget_Implementation() override
    {
        Toolbar = Cast<UWrapBox>(UMM::BeginWrapBox(TEXT("Toolbar")));
        for (int32 Index = 0; Index < Sizes.Num(); ++Index)
        {
            USpacer* Child = UMM::Spacer(float(Sizes[Index].X), float(Sizes[Index].Y));
            Child->SetVisibility(Collapsed.IsValidIndex(Index) && Collapsed[Index] ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
            if (Index == GapIndex) Gap = Child;
        }
        UMM::End();
    }
};
IMPLEMENT_CLASS(UTwToolbarView);

namespace
{
const char* const LayoutScript = R"(
class UDeveloperConsoleView : URZ_ConsoleView
{
    UPROPERTY() int Toggles = 0;
    UPROPERTY() int LastToggle = -1;
    void DrawWidget() override
    {
        URZ_ConsoleSubsystem@ C = Console;
        if (C is null) return;
        FLinearColor White;
        White.R = 1; White.G = 1; White.B = 1; White.A = 1;
        MM::BeginVerticalBox();
        MM::BeginHorizontalBox();
        UMenuAnchor@ Anchor = MM::BeginMenuAnchor("Preferences");
        UButton@ Open = MM::BeginButton("PreferencesButton");
        MM::Text("Preferences", 10, White, false, false);
        MM::End();
        MM::End();
        BindPreferences(Anchor, Open);
        MM::Text("Switch " + GetUIToggleLabel(ERZ_ConsoleUIToggle::Log), 10, White, false, false);
        MM::End();
        if (C.bLibrary) MM::Text("History", 12, White, false, true);
        if (C.bLog) MM::Text("Log", 12, White, false, true);
        if (C.bCommon)
        {
            MM::Text("Common", 12, White, false, true);
            array<FRZ_ConsoleCommonCommand>@ Commands = GetCommonCommands();
            for (uint i = 0; i < Commands.length(); ++i)
            {
                if (MM::Button(Commands[i].Label, Commands[i].Id)) C.Insert(Commands[i].Command);
            }
        }
        if (C.bFavourites) MM::Text("Favourites", 12, White, false, true);
        C.SuggestionPageSize = 2;
        MM::PaddingUniform(2);
        @SuggestionRegion = MM::BeginVerticalBox();
        for (int i = 0; i < 2; ++i) MM::Text("Suggestion " + i, 10, White, false, false);
        MM::End();
        URZ_ConsoleInput@ Line = cast<URZ_ConsoleInput>(MM::AddWidget(RZ_ConsoleInput::StaticClass(), "Input"));
        Line.BindConsole(C);
        FLinearColor Warning = GetOutputColor(ERZ_ConsoleOutputLevel::Warning);
        MM::Text(C.Hint, 10, Warning, true, false);
        MM::End();
    }
    void ToggleUI(uint8 Toggle) override
    {
        Toggles += 1;
        LastToggle = Toggle;
    }
}
class UDeveloperConsoleInputLayer : URZ_ConsoleInputLayer
{
}
)";

// A console in a running engine loop whose view is drawn by the script layout above.
class FTwConsoleScriptViewTest : public FTwConsolePlayerTest
{
protected:
    void SetUp() override
    {
        FOptions Options;
        Options.FolderPrefix = "tw_console_script_view_";
        Options.Favourites = {TEXT("help")};
        Options.GameMode = ATwScriptViewGameMode::StaticClass();
        ASSERT_NO_FATAL_FAILURE(SetUpConsole(Options));
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("DeveloperConsoleLayout"), TEXT("DeveloperConsoleLayout.as"), LayoutScript));
        ViewClass = Host.FindScriptClass(TEXT("UDeveloperConsoleView"));
        UClass* LayerClass = Host.FindScriptClass(TEXT("UDeveloperConsoleInputLayer"));
        ASSERT_NE(ViewClass, nullptr);
        ASSERT_NE(LayerClass, nullptr);
        Console->ViewClassPath = ViewClass->GetPathName();
        Console->InputLayerClassPath = LayerClass->GetPathName();
    }
    void TearDown() override
    {
        if (Console) Console->CloseView();
        FTwConsolePlayerTest::TearDown();
    }

    void Frame(ImVec2 Mouse = ImVec2(-100.0f, -100.0f), bool bDown = false)
    {
        Gui.GetIO().MousePos = Mouse;
        Gui.GetIO().MouseDown[0] = bDown;
        Gui.BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(1000.0f, 700.0f));
        ImGui::Begin("Console", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        if (Console->View) Console->View->DrawFrame();
        ImGui::End();
        Gui.EndFrame();
    }
    // A press and release over the widget, then the frame that declares the click. A frame goes
    // first, in which a keyboard focus the input line was given lands (it would take the press).
    void Click(const UWidget* Widget)
    {
        Frame();
        const TOptional<FMMDrawnRect> Rect = Console->View->GetDrawnRect(Widget);
        ASSERT_TRUE(Rect.IsSet());
        const ImVec2 At(float(Rect->GetCenter().X), float(Rect->GetCenter().Y));
        Frame(At, true);
        Frame(At, false);
        Frame();
    }
    // The button around a declared label.
    const UWidget* ButtonOf(const FString& Label) const
    {
        const FMMDeclaration* Text = Console->View->FindText(Label);
        return Text && Text->Parent != INDEX_NONE ? Console->View->GetDeclarations()[Text->Parent].Widget : nullptr;
    }
    int32 ScriptInt(const TCHAR* Name) const { return *ViewClass->FindPropertyByName(Name)->ContainerPtrToValuePtr<int32>(Console->View.Get()); }

    FScriptHost Host;
    UClass* ViewClass = nullptr;
    FImGuiOffscreenContext Gui;
};
} // namespace

// Opening makes the script's view and its modal input layer, the view the layer's root and first
// focus target; the layout declares the panels the console's switches show, and its input line binds
// itself as the console's input widget and the layer's focus target. Closing takes them down.
TEST_F(FTwConsoleScriptViewTest, OpeningMakesTheScriptLayoutWhichDeclaresThePanelsShown)
{
    Console->ToggleView();
    ASSERT_TRUE(Console->IsViewOpen());
    URZ_ConsoleView* View = Console->View;
    URZ_ConsoleInputLayer* Layer = Console->InputLayer;
    ASSERT_NE(View, nullptr);
    ASSERT_NE(Layer, nullptr);
    EXPECT_EQ(View->GetClass(), ViewClass);
    EXPECT_EQ(View->Console, Console);
    EXPECT_TRUE(Layer->IsActivated());
    EXPECT_TRUE(Layer->bIsModal);
    EXPECT_EQ(Layer->GetRootWidget(), View);
    EXPECT_EQ(Layer->GetDesiredFocusTarget(), View);

    Frame();
    // Favourites and common commands are on, history and log off.
    EXPECT_NE(View->FindText(TEXT("Favourites")), nullptr);
    EXPECT_NE(View->FindText(TEXT("Common")), nullptr);
    EXPECT_EQ(View->FindText(TEXT("History")), nullptr);
    EXPECT_EQ(View->FindText(TEXT("Log")), nullptr);
    ASSERT_NE(Console->InputWidget, nullptr);
    EXPECT_EQ(Console->InputWidget->Console, Console);
    EXPECT_EQ(Layer->GetDesiredFocusTarget(), Console->InputWidget);
    EXPECT_TRUE(View->GetDrawnRect(Console->InputWidget).IsSet()) << "the layout was drawn";

    // A switch turned on shows its panel in the next frame.
    Console->SetPanelVisible(ERZ_ConsoleUIToggle::History, true);
    Frame();
    EXPECT_NE(View->FindText(TEXT("History")), nullptr);

    Console->ToggleView();
    EXPECT_FALSE(Console->IsViewOpen());
    EXPECT_EQ(Console->View, nullptr);
    EXPECT_EQ(Console->InputLayer, nullptr);
    EXPECT_EQ(Console->InputWidget, nullptr);
    EXPECT_FALSE(Layer->IsActivated());
    EXPECT_EQ(View->Console, nullptr);

    // Each opening makes a new view.
    Console->ToggleView();
    EXPECT_NE(Console->View, View);
}

// A click on a common command's button runs the layout's handler in the next frame (the line goes
// into the input); the preferences button opens and closes the pop-up, which knows its view.
TEST_F(FTwConsoleScriptViewTest, TheLayoutsButtonsAndThePreferencesPopUpAnswerClicks)
{
    Console->ToggleView();
    ASSERT_NE(Console->View, nullptr);
    Frame();
    // The input line takes the keyboard in the frame after the layout first drew it.
    Frame();
    const TArray<FRZ_ConsoleCommonCommand> Commands = Console->View->GetCommonCommands();
    ASSERT_FALSE(Commands.IsEmpty());
    const UWidget* First = ButtonOf(Commands[0].Label);
    ASSERT_NE(First, nullptr);
    Click(First);
    EXPECT_EQ(Console->GetInput(), Commands[0].Command);

    EXPECT_FALSE(Console->View->IsPreferencesOpen());
    const UWidget* Preferences = ButtonOf(TEXT("Preferences"));
    ASSERT_NE(Preferences, nullptr);
    Click(Preferences);
    ASSERT_TRUE(Console->View->IsPreferencesOpen());
    const URZ_ConsolePreferences* PopUp = Cast<URZ_ConsolePreferences>(Console->View->Preferences->GetMenuWidget());
    ASSERT_NE(PopUp, nullptr);
    EXPECT_EQ(PopUp->GetView(), Console->View);
    EXPECT_EQ(PopUp->GetConsole(), Console);
    EXPECT_TRUE(Console->View->Preferences->IsMenuFocused());
    Click(Preferences);
    EXPECT_FALSE(Console->View->IsPreferencesOpen());

    // Closed, the view makes no pop-up.
    URZ_ConsoleView* View = Console->View;
    Console->CloseView();
    EXPECT_EQ(View->CreatePreferencesContent(), nullptr);
}

// A toggle's event reaches the script's override, which takes over from the setting's turn; the
// native view's own answer turns the setting over.
TEST_F(FTwConsoleScriptViewTest, AToggleReachesTheLayoutsEvent)
{
    Console->ToggleView();
    ASSERT_NE(Console->View, nullptr);
    const bool bLog = URZ_ConsoleEditorSettings::GetToggle(ERZ_ConsoleUIToggle::Log);
    Console->View->ToggleUI(static_cast<uint8>(ERZ_ConsoleUIToggle::Log));
    EXPECT_EQ(ScriptInt(TEXT("Toggles")), 1);
    EXPECT_EQ(ScriptInt(TEXT("LastToggle")), static_cast<int32>(ERZ_ConsoleUIToggle::Log));
    EXPECT_EQ(URZ_ConsoleEditorSettings::GetToggle(ERZ_ConsoleUIToggle::Log), bLog);

    URZ_ConsoleView* Native = NewObject<URZ_ConsoleView>();
    Native->Console = Console;
    Native->ToggleUI(static_cast<uint8>(ERZ_ConsoleUIToggle::Log));
    EXPECT_EQ(URZ_ConsoleEditorSettings::GetToggle(ERZ_ConsoleUIToggle::Log), !bLog);
    EXPECT_EQ(Console->bLog, !bLog);
}

// The input layer deactivated from outside closes the open view.
TEST_F(FTwConsoleScriptViewTest, DeactivatingTheInputLayerClosesTheView)
{
    Console->ToggleView();
    ASSERT_NE(Console->InputLayer, nullptr);
    Console->InputLayer->DeactivateWidget();
    EXPECT_FALSE(Console->IsViewOpen());
    EXPECT_EQ(Console->View, nullptr);
}

// Without the script classes the view opens with its native layout and makes no widgets.
TEST_F(FTwConsoleScriptViewTest, WithoutTheScriptClassesTheViewKeepsItsNativeLayout)
{
    Console->ViewClassPath = TEXT("/Script/Angelscript.NoSuchConsoleView");
    Console->ToggleView();
    EXPECT_TRUE(Console->IsViewOpen());
    EXPECT_EQ(Console->View, nullptr);
    EXPECT_EQ(Console->InputLayer, nullptr);
}

// The toolbar: the gap takes the room that pushes what follows it to the right edge while the row
// fits, and the answer is the height wrapping adds.
TEST(ConsoleScriptView, TheToolbarLayoutSizesTheGapAndAnswersTheWrappedHeight)
{
    struct FCase
    {
        const char* Name;
        float Width;
        TArray<FVector2D> Sizes;
        int32 GapIndex;
        TArray<bool> Collapsed;
        float GapWidth;
        float Extra;
    };
    const FCase Cases[] = {
        {"fits on one line", 300.0f, {{50, 20}, {1, 1}, {60, 30}}, 1, {}, 178.0f, 0.0f},
        {"too narrow: the gap is 0 and the row wraps", 100.0f, {{50, 20}, {1, 1}, {60, 30}}, 1, {}, 0.0f, 24.0f},
        {"width 0 counts as 1", 0.0f, {{50, 20}, {1, 1}, {60, 30}}, 1, {}, 0.0f, 28.0f},
        {"a collapsed child takes no room", 300.0f, {{50, 20}, {1, 1}, {60, 30}}, 1, {false, false, true}, 244.0f, 0.0f},
        {"only the gap: the whole width", 300.0f, {{50, 20}, {1, 1}}, 1, {true, false}, 300.0f, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        UTwToolbarView* View = NewObject<UTwToolbarView>();
        View->Sizes = Case.Sizes;
        View->GapIndex = Case.GapIndex;
        View->Collapsed = Case.Collapsed;
        View->DrawFrame();
        ASSERT_NE(View->Toolbar, nullptr) << Case.Name;
        const float Extra = View->LayoutToolbar(View->Toolbar, View->Gap, Case.Width);
        EXPECT_EQ(View->Gap->GetSize(), FVector2D(Case.GapWidth, 0.0)) << Case.Name;
        EXPECT_FLOAT_EQ(Extra, Case.Extra) << Case.Name;
        EXPECT_TRUE(View->Toolbar->bExplicitWrapSize) << Case.Name;
        EXPECT_EQ(View->Toolbar->InnerSlotPadding, FVector2D(6.0, 4.0)) << Case.Name;
    }
    EXPECT_EQ(NewObject<URZ_ConsoleView>()->LayoutToolbar(nullptr, nullptr, 300.0f), 0.0f);
}

// The retained widgets redo their work only when what they show changed: the output label's text
// compares without regard to case, the route icon repaints on a new kind or colour; a command label
// with only a description takes the "Description" style with no minimum height.
TEST(ConsoleScriptView, TheRetainedWidgetsRebuildOnlyOnChange)
{
    URZ_ConsoleOutputLabel* Output = NewObject<URZ_ConsoleOutputLabel>();
    FRZ_ConsoleOutputMessage Message;
    Message.Text = TEXT("[Net] a < b");
    Message.Category = TEXT("Net");
    Message.Level = ERZ_ConsoleOutputLevel::Warning;
    Output->SetContent(Message, false);
    EXPECT_EQ(Output->Markup, TEXT("<Category>[Net]</> a &lt; b"));
    EXPECT_EQ(Output->DefaultStyle.Color, RZ_Console::GetOutputColor(ERZ_ConsoleOutputLevel::Warning));
    EXPECT_TRUE(Output->bEllipsis);
    Message.Text = TEXT("[NET] A < B");
    Output->SetContent(Message, true);
    EXPECT_EQ(Output->Rebuilds, 1);
    EXPECT_TRUE(Output->bAutoWrap);
    EXPECT_FALSE(Output->bEllipsis);

    URZ_ConsoleCommandLabel* Label = NewObject<URZ_ConsoleCommandLabel>();
    const FLinearColor Name(0.5f, 0.5f, 1.0f, 1.0f);
    Label->SetContent(TEXT(""), TEXT(""), Name, true, TEXT("Only words"));
    EXPECT_EQ(Label->MinHeight, 0.0f);
    EXPECT_EQ(Label->Markup, TEXT("<Description>Only words</>"));
    EXPECT_EQ(Label->DefaultStyle.Size, RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, TEXT("Description"))->Size);
    Label->SetContent(TEXT("god"), TEXT(""), Name, true, TEXT("Only words"));
    EXPECT_EQ(Label->MinHeight, 20.0f);
    EXPECT_EQ(Label->DefaultStyle.Size, RZ_Console::FindTextStyle(RZ_Console::CommandLabelStyleSet, TEXT("Name"))->Size);
    EXPECT_EQ(Label->DefaultStyle.Color, Name);

    URZ_ConsoleRouteIcon* Route = NewObject<URZ_ConsoleRouteIcon>();
    const FLinearColor Blue(0.2f, 0.4f, 1.0f, 1.0f);
    Route->SetRoute(TEXT("server | authority"), Blue);
    Route->SetRoute(TEXT("Server"), Blue);
    EXPECT_EQ(Route->Kind, 1);
    EXPECT_EQ(Route->Repaints, 1);
    Route->SetRoute(TEXT("Unavailable | no execution transport"), Blue);
    EXPECT_EQ(Route->Kind, 0);
    EXPECT_EQ(Route->Repaints, 2);

    URZ_ConsoleExecuteButton* Run = NewObject<URZ_ConsoleExecuteButton>();
    Run->HandleClickedWithModifiers(false, true);
    EXPECT_TRUE(Run->bKeepOpenOnClick);
    Run->HandleClickedWithModifiers(false, false);
    EXPECT_FALSE(Run->bKeepOpenOnClick);

    URZ_ConsoleInput* Input = NewObject<URZ_ConsoleInput>();
    Input->SwallowNextCharacter();
    EXPECT_FALSE(Input->HandleCharacter(TEXT('1')));
    EXPECT_TRUE(Input->HandleCharacter(TEXT('1')));
    EXPECT_FALSE(Input->HandleCharacter(TCHAR(8)));
    EXPECT_FALSE(Input->HandleCharacter(TCHAR(127)));
    Input->SwallowNextCharacter();
    Input->HandleKeyDown();
    EXPECT_TRUE(Input->HandleCharacter(TEXT('a')));
}

// In the window's console, characters typed go into the script layout's own input line and become
// the console's input; the console's own change shows in the line and typing goes on from it.
TEST_F(FTwConsoleScriptViewTest, TypingReachesTheConsoleThroughTheScriptLayoutsInputLine)
{
    Console->ToggleView();
    ASSERT_NE(Console->View, nullptr);
    Console->PanelHeight = 700.0f;
    FRZ_ConsoleImGuiView Window;
    const auto WindowFrame = [&] {
        FTSTicker::GetCoreTicker().Tick(1.0f / 60.0f);
        Gui.BeginFrame();
        Window.Tick(*Console);
        Gui.EndFrame();
    };
    WindowFrame();
    WindowFrame();
    ASSERT_NE(Console->InputWidget, nullptr);
    EXPECT_TRUE(Console->InputWidget->IsEditing());
    for (const char Character : std::string("hel"))
    {
        Gui.GetIO().AddInputCharacter(static_cast<unsigned int>(Character));
        WindowFrame();
    }
    EXPECT_EQ(Console->GetInput(), TEXT("hel"));
    Console->Insert(TEXT("stat"));
    WindowFrame();
    Gui.GetIO().AddInputCharacter('s');
    WindowFrame();
    WindowFrame();
    EXPECT_EQ(Console->GetInput(), TEXT("stats"));
}

// In the window's console, the wheel over the layout's suggestion region moves the suggestions three
// rows a notch; elsewhere it moves nothing.
TEST_F(FTwConsoleScriptViewTest, TheWheelOverTheLayoutsSuggestionRegionScrollsTheSuggestions)
{
    Console->ToggleView();
    ASSERT_NE(Console->View, nullptr);
    // Tall enough for the whole layout: the input line taking the keyboard scrolls nothing.
    Console->PanelHeight = 700.0f;
    Console->SetInput(TEXT("t"));
    Console->UpdateSuggestions();
    ASSERT_GT(Console->GetSuggestionCount(), 5);
    FRZ_ConsoleImGuiView Window;
    auto WindowFrame = [&](ImVec2 Mouse, float Wheel) {
        Gui.GetIO().MousePos = Mouse;
        Gui.GetIO().MouseWheel = Wheel;
        Gui.BeginFrame();
        Window.Tick(*Console);
        Gui.EndFrame();
        Gui.GetIO().MouseWheel = 0.0f;
    };
    WindowFrame(ImVec2(-100.0f, -100.0f), 0.0f);
    ASSERT_NE(Console->View->SuggestionRegion, nullptr);
    const TOptional<FMMDrawnRect> Rect = Console->View->GetDrawnRect(Console->View->SuggestionRegion);
    ASSERT_TRUE(Rect.IsSet());
    const ImVec2 Over(float(Rect->GetCenter().X), float(Rect->GetCenter().Y));
    EXPECT_EQ(Console->SuggestionOffset, 0);
    WindowFrame(Over, -1.0f);
    EXPECT_EQ(Console->SuggestionOffset, 3);
    WindowFrame(ImVec2(float(Rect->Min.X) - 1.0f, float(Rect->Min.Y) - 1.0f), -1.0f);
    EXPECT_EQ(Console->SuggestionOffset, 3);
    WindowFrame(Over, 1.0f);
    EXPECT_EQ(Console->SuggestionOffset, 0);
}
