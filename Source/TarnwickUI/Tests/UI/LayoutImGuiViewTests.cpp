// The players' screens drawn with Dear ImGui (off screen here): each layer's displayed screen as a
// panel named after its layer, drawn from its widget tree; a click on a drawn button clicks the
// widget; hidden widgets and collapsed layouts are not drawn.

#include "Blueprint/WidgetTree.h"
#include "CommonActivatableWidget.h"
#include "CommonButtonBase.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GameplayTagsManager.h"
#include "ImGuiIntegration.h"
#include "PrimaryGameLayout.h"
#include "UI/TarnwickLayoutImGuiView.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

// A button whose own tree shows its label.
class UTwViewTestButton : public UCommonButtonBase
{
    DECLARE_CLASS(UTwViewTestButton, UCommonButtonBase)

public:
    UTwViewTestButton() = default;
    void OnInitialized_Implementation() override
    {
        UTextBlock* Label = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(TEXT("Label")));
        Label->SetText(FText::FromString(TEXT("Go")));
        WidgetTree->RootWidget = Label;
    }
};
IMPLEMENT_CLASS(UTwViewTestButton);

// A screen of a title and a button, as content builds one.
class UTwViewTestScreen : public UCommonActivatableWidget
{
    DECLARE_CLASS(UTwViewTestScreen, UCommonActivatableWidget)

public:
    UTwViewTestScreen() = default;
    void OnInitialized_Implementation() override
    {
        UVerticalBox* Column = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), FName(TEXT("Column")));
        WidgetTree->RootWidget = Column;
        UTextBlock* Title = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(TEXT("Title")));
        Title->SetText(FText::FromString(TEXT("A screen")));
        Column->AddChild(Title);
        Button = WidgetTree->ConstructWidget<UTwViewTestButton>(UTwViewTestButton::StaticClass(), FName(TEXT("Button")));
        Column->AddChild(Button);
    }
    UTwViewTestButton* Button = nullptr;
};
IMPLEMENT_CLASS(UTwViewTestScreen);

namespace
{
FGameplayTag ViewTestLayer()
{
    return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("UI.Layer.ViewTest")));
}

struct FTwLayoutImGuiView : ::testing::Test
{
    void SetUp() override
    {
        Layout = NewObject<UPrimaryGameLayout>();
        Layout->AddToRoot();
        Layout->RegisterLayer(ViewTestLayer());
        Screen = Cast<UTwViewTestScreen>(Layout->PushWidgetToLayerStack(ViewTestLayer(), UTwViewTestScreen::StaticClass()));
        ASSERT_NE(Screen, nullptr);
        ASSERT_NE(Screen->Button, nullptr);
        Screen->Button->OnClicked().AddLambda([this] { ++Clicks; });
        Frame();
    }
    void TearDown() override
    {
        Layout->RemoveFromRoot();
        CollectGarbage();
    }
    int32 Frame()
    {
        ImGuiContext.BeginFrame();
        const int32 Drawn = FTarnwickLayoutImGuiView::DrawLayout(*Layout);
        ImGuiContext.EndFrame();
        return Drawn;
    }
    const ImGuiWindow* ScreenWindow() const
    {
        const std::string Name = TCHAR_TO_UTF8(*FTarnwickLayoutImGuiView::GetWindowName(ViewTestLayer().ToString()));
        return ImGui::FindWindowByName(Name.c_str());
    }
    // Where, down the middle of the screen's panel, the mouse hovers an item (the button); none
    // when nothing there can be hovered.
    TOptional<ImVec2> FindButton()
    {
        const ImGuiWindow* Window = ScreenWindow();
        if (!Window) return {};
        const ImVec2 Pos = Window->Pos;
        const ImVec2 Size = Window->Size;
        for (float Y = 2.0f; Y < Size.y; Y += 2.0f)
        {
            ImGuiContext.GetIO().MousePos = ImVec2(Pos.x + Size.x * 0.5f, Pos.y + Y);
            Frame();
            if (GImGui->HoveredId != 0) return ImGuiContext.GetIO().MousePos;
        }
        return {};
    }
    void Click(const ImVec2& At)
    {
        ImGuiIO& IO = ImGuiContext.GetIO();
        IO.MousePos = At;
        Frame();
        IO.MouseDown[0] = true;
        Frame();
        IO.MouseDown[0] = false;
        Frame();
    }

    FImGuiOffscreenContext ImGuiContext;
    UPrimaryGameLayout* Layout = nullptr;
    UTwViewTestScreen* Screen = nullptr;
    int32 Clicks = 0;
};

TEST_F(FTwLayoutImGuiView, TheDisplayedScreenIsAPanelInTheMiddleWhoseButtonClicksTheWidget)
{
    EXPECT_EQ(Frame(), 1);
    const ImGuiWindow* Window = ScreenWindow();
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(Window->Active);
    const ImVec2 Display = ImGuiContext.GetIO().DisplaySize;
    EXPECT_NEAR(Window->Pos.x + Window->Size.x * 0.5f, Display.x * 0.5f, 1.0f);
    EXPECT_NEAR(Window->Pos.y + Window->Size.y * 0.5f, Display.y * 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(Window->Size.x, FTarnwickLayoutImGuiView::ScreenWidth);

    const TOptional<ImVec2> Button = FindButton();
    ASSERT_TRUE(Button.IsSet()) << "the button is drawn";
    EXPECT_EQ(Clicks, 0) << "hovering is no click";
    EXPECT_TRUE(Screen->Button->IsHovered());
    Click(*Button);
    EXPECT_EQ(Clicks, 1);
}

// What is not shown is not drawn: a collapsed button leaves nothing to click; a collapsed layout, and
// a layer with no screen on it, draw no panel.
TEST_F(FTwLayoutImGuiView, HiddenWidgetsCollapsedLayoutsAndEmptyLayersDrawNothing)
{
    Screen->Button->SetVisibility(ESlateVisibility::Collapsed);
    EXPECT_EQ(Frame(), 1);
    EXPECT_FALSE(FindButton().IsSet());

    Screen->Button->SetVisibility(ESlateVisibility::Visible);
    Layout->SetShown(false);
    EXPECT_EQ(Frame(), 0);
    const ImGuiWindow* Window = ScreenWindow();
    EXPECT_TRUE(Window == nullptr || !Window->Active);

    Layout->SetShown(true);
    Screen->DeactivateWidget();
    EXPECT_EQ(Layout->GetLayerWidgets(ViewTestLayer()).Num(), 0);
    EXPECT_EQ(Frame(), 0) << "the layer shows no screen";
    EXPECT_FALSE(ScreenWindow()->Active);
}

// Without an ImGui frame in progress nothing is drawn.
TEST(TwLayoutImGuiViewHeadless, NothingIsDrawnWithoutAFrame)
{
    UPrimaryGameLayout* Layout = NewObject<UPrimaryGameLayout>();
    Layout->RegisterLayer(ViewTestLayer());
    ASSERT_NE(Layout->PushWidgetToLayerStack(ViewTestLayer(), UTwViewTestScreen::StaticClass()), nullptr);
    EXPECT_EQ(FTarnwickLayoutImGuiView::DrawLayout(*Layout), 0);
}
}
