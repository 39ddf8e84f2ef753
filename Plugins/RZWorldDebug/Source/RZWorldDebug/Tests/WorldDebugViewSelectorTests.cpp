// The toolbar's view selector and its preset menu, drawn by the kit into an off-screen ImGui context:
// what they show for the current view, and what a click on a preset does.

#include "ImGuiIntegration.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "MMWidget.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugViewSelector.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "WorldDebugPreferencesTestSupport.h"

#include "WorldDebugScrollTestSupport.h"

#include <gtest/gtest.h>

#include <imgui.h>

// A toolbar holding only the view selector.
class UTwWorldDebugViewSelectorHost : public UMMWidget
{
    DECLARE_CLASS(UTwWorldDebugViewSelectorHost, UMMWidget)

public:
    // The frame time handed to the selector, separate from ImGui's own, so a test can choose the
    // exact size of an easing step.
    float DeltaSeconds = 1.0f / 60.0f;
    // Set again by each draw; null until the first frame has been drawn.
    URZ_WorldDebugViewSelector* Selector = nullptr;
    void DrawWidget_Implementation() override { Selector = DrawWorldDebugViewSelector(DeltaSeconds); }
};
IMPLEMENT_CLASS(UTwWorldDebugViewSelectorHost);

namespace
{
class FWorldDebugViewSelectorTest : public FWorldDebugPreferencesTest
{
protected:
    // ImGui works out hovering and clicks from the mouse state it finds when a frame begins, so
    // the state is written before BeginFrame. The default position lies outside the window, so
    // nothing is hovered.
    void DrawFrame(UMMWidget& Widget, ImVec2 Mouse = ImVec2(-100.0f, -100.0f), bool bMouseDown = false)
    {
        Context.GetIO().MousePos = Mouse;
        Context.GetIO().MouseDown[0] = bMouseDown;
        Context.BeginFrame();
        // The same place and size in each frame keep the rectangles of one frame valid as mouse
        // targets in the next.
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(600.0f, 980.0f));
        ImGui::Begin("Toolbar", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        Widget.DrawFrame();
        ImGui::End();
        Context.EndFrame();
    }
    // Press and release over a widget, then the frame that reports the click.
    void Click(UMMWidget& Widget, const UWidget* Target)
    {
        // The rectangle comes from the last frame drawn, so the target must already have been
        // drawn at its final place before the click.
        const TOptional<FMMDrawnRect> Rect = Widget.GetDrawnRect(Target);
        // A failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(Rect.IsSet());
        const ImVec2 At(float(Rect->GetCenter().X), float(Rect->GetCenter().Y));
        DrawFrame(Widget, At, true);
        DrawFrame(Widget, At, false);
        DrawFrame(Widget, At, false);
    }
    // The button a text is drawn in.
    static const UWidget* ButtonOf(const UMMWidget& Widget, const FString& Text)
    {
        // Climbs the Parent indices from the text to the nearest Button, so two texts of one row
        // give the same pointer. Null when the text is not drawn or lies in no button.
        const FMMDeclaration* Declaration = Widget.FindText(Text);
        const TArray<FMMDeclaration>& All = Widget.GetDeclarations();
        // The index is the distance from the array's start, which holds only while FindText
        // returns a pointer into the array that GetDeclarations returns.
        int32 Index = Declaration ? static_cast<int32>(Declaration - All.GetData()) : INDEX_NONE;
        while (Index != INDEX_NONE && All[Index].Kind != EMMDeclarationKind::Button) Index = All[Index].Parent;
        return Index == INDEX_NONE ? nullptr : All[Index].Widget;
    }
    static int32 CountTexts(const UMMWidget& Widget, const FString& Text)
    {
        int32 Count = 0;
        for (const FMMDeclaration& Declaration : Widget.GetDeclarations())
        {
            if (Declaration.Kind == EMMDeclarationKind::Text && Declaration.Text == Text) ++Count;
        }
        return Count;
    }

    // One context serves the whole test: a press in one frame and its release in the next must
    // meet the same ImGui state.
    FImGuiOffscreenContext Context{1280.0f, 1000.0f};
};
} // namespace

TEST_F(FWorldDebugViewSelectorTest, TheMenuListsThePresetsMarksTheActiveOneAndAppliesAClickedOne)
{
    ApplyWorldDebugViewPreset(Preferences(), TEXT("streaming"));
    URZ_WorldDebugEmmsView* Menu = NewObject<URZ_WorldDebugEmmsView>();
    Menu->DrawCallback = [] { DrawWorldDebugViewPresetMenu(nullptr); };
    // Only a raw local pointer holds the menu, so it is rooted against garbage collection until
    // RemoveFromRoot at the end.
    Menu->AddToRoot();
    DrawFrame(*Menu);

    ASSERT_NE(Menu->FindText(TEXT("VIEW PRESETS")), nullptr);
    EXPECT_EQ(Menu->FindText(TEXT("VIEW PRESETS"))->ToolTip, TEXT("View presets"));
    for (const FRZ_WorldDebugViewPreset& Preset : GetWorldDebugViewPresetRegistry().GetSorted())
    {
        EXPECT_NE(ButtonOf(*Menu, Preset.Label), nullptr) << *Preset.Label;
    }
    EXPECT_EQ(CountTexts(*Menu, TEXT("Active")), 1);
    EXPECT_EQ(ButtonOf(*Menu, TEXT("Active")), ButtonOf(*Menu, TEXT("Spatial streaming"))) << "the active row is the current preset's";

    // Tweaks are lost when a preset is chosen, the active one too.
    Preferences().MarkerSize = 3.0;
    // Taken after the tweak, so the check for Before + 1 below counts the click's notification
    // alone.
    const uint64 Before = Preferences().Revision;
    // The list scrolls within the menu's largest height: the row is brought into view first.
    ASSERT_TRUE(WorldDebugTest::ScrollRowToTop(*Menu, ButtonOf(*Menu, TEXT("Micro-biomes"))));
    // The scrolled position has to be drawn before Click reads the row's rectangle, or the mouse
    // would aim at the old place.
    DrawFrame(*Menu);
    DrawFrame(*Menu);
    Click(*Menu, ButtonOf(*Menu, TEXT("Micro-biomes")));
    EXPECT_EQ(Preferences().View, TEXT("biomes"));
    // The biomes preset has no MarkerSize of its own, so the tweak of 3.0 falls back to the
    // default of 1.0.
    EXPECT_EQ(Preferences().MarkerSize, 1.0);
    EXPECT_EQ(Preferences().Revision, Before + 1);
    DrawFrame(*Menu);
    EXPECT_EQ(ButtonOf(*Menu, TEXT("Active")), ButtonOf(*Menu, TEXT("Micro-biomes")));
    Menu->RemoveFromRoot();
}

TEST_F(FWorldDebugViewSelectorTest, TheSelectorShowsTheCurrentPresetAndOpensItsMenu)
{
    UTwWorldDebugViewSelectorHost* Toolbar = NewObject<UTwWorldDebugViewSelectorHost>();
    Toolbar->AddToRoot();
    struct FCase
    {
        const TCHAR* View;
        const TCHAR* Shown;
    };
    // A view is recognised by its Id or by its label; "custom" and a name no preset has both read
    // as customized.
    const FCase Cases[] = {
        {TEXT("pcg"), TEXT("PCG generation")},
        {TEXT("Micro-biomes"), TEXT("Micro-biomes")},
        {TEXT("custom"), TEXT("Customized")},
        {TEXT("retired"), TEXT("Customized")},
    };
    for (const FCase& Case : Cases)
    {
        // Only the name is set and no preset is applied: the shown text must follow from View
        // alone.
        Preferences().View = Case.View;
        DrawFrame(*Toolbar);
        EXPECT_NE(Toolbar->FindText(Case.Shown), nullptr) << Case.View;
    }
    ASSERT_NE(Toolbar->Selector, nullptr);
    EXPECT_EQ(Toolbar->FindDeclaration(Toolbar->Selector)->ToolTip, TEXT("Choose a view preset. Choosing it again restores its defaults."));
    EXPECT_EQ(Toolbar->Selector->HoverBlend, 0.0f);

    // A click opens the menu; the highlight eases in by 14 x the frame time, and arrives.
    Toolbar->DeltaSeconds = 0.05f;
    // "Customized" is the text the last case of the table left on the toolbar; with a preset's
    // case last, it would not be found here.
    Click(*Toolbar, ButtonOf(*Toolbar, TEXT("Customized")));
    URZ_WorldDebugViewSelector* Selector = Toolbar->Selector;
    EXPECT_TRUE(Selector->IsOpen());
    const URZ_WorldDebugEmmsView* Opened = Cast<URZ_WorldDebugEmmsView>(Selector->GetMenuWidget());
    ASSERT_NE(Opened, nullptr);
    EXPECT_EQ(Opened->GetOuter(), Selector);
    EXPECT_NE(Opened->FindText(TEXT("VIEW PRESETS")), nullptr) << "the menu draws the presets";
    // The frames of the click have already moved the blend, so it starts again from 0. One frame
    // of 0.05 s then gives 14 x 0.05 = 0.7.
    Selector->HoverBlend = 0.0f;
    // The mouse is outside the window again, so it is the open menu that raises the highlight
    // here, not hovering.
    DrawFrame(*Toolbar);
    EXPECT_NEAR(Selector->HoverBlend, 0.7f, 1e-6f);
    // 14 x 1.0 s would be 14, so this frame shows that the blend stops at 1.
    Toolbar->DeltaSeconds = 1.0f;
    DrawFrame(*Toolbar);
    EXPECT_EQ(Selector->HoverBlend, 1.0f);
    // With the menu closed and the mouse away, a single frame of 1 s brings the blend all the way
    // back to 0.
    Selector->Close();
    DrawFrame(*Toolbar);
    EXPECT_EQ(Selector->HoverBlend, 0.0f);
    Toolbar->RemoveFromRoot();
}

// The preset menu is 290 wide and at most 460 high: the presets scroll inside it, and the menu's
// scroll box shows the cap less the padding of 4 above and below.
TEST_F(FWorldDebugViewSelectorTest, ThePresetMenuIsAtMost460HighAndScrollsItsPresets)
{
    URZ_WorldDebugEmmsView* Menu = NewObject<URZ_WorldDebugEmmsView>();
    Menu->DrawCallback = [] { DrawWorldDebugViewPresetMenu(nullptr); };
    Menu->AddToRoot();
    for (int32 Frame = 0; Frame < 4; ++Frame) DrawFrame(*Menu);
    const TArray<FMMDeclaration>& Declarations = Menu->GetDeclarations();
    ASSERT_FALSE(Declarations.IsEmpty());
    EXPECT_EQ(Declarations[0].Kind, EMMDeclarationKind::SizeBox);
    EXPECT_EQ(Declarations[0].WidthOverride, TOptional<float>(290.0f));
    EXPECT_EQ(Declarations[0].MaxHeight, TOptional<float>(460.0f));
    // There is a cap but no fixed height, so the height is left to the content below 460.
    EXPECT_FALSE(Declarations[0].HeightOverride.IsSet());
    const int32 ScrollIndex = Declarations.IndexOfByPredicate([](const FMMDeclaration& D) { return D.Kind == EMMDeclarationKind::ScrollBox; });
    ASSERT_NE(ScrollIndex, INDEX_NONE);
    const UMMScrollBox* Box = Cast<UMMScrollBox>(Declarations[ScrollIndex].Widget);
    ASSERT_NE(Box, nullptr);
    const TOptional<FMMDrawnRect> Shown = Menu->GetDrawnRect(Box);
    ASSERT_TRUE(Shown.IsSet());
    // With an item spacing of 4, for example, this is 460 - 8 - 8 = 444. The half pixel of
    // tolerance absorbs rounding.
    EXPECT_NEAR(Shown->GetSize().Y, 460.0 - 8.0 - 2.0 * ImGui::GetStyle().ItemSpacing.y, 0.5);
    EXPECT_GT(Box->GetScrollOffsetOfEnd(), 0.0f) << "twelve presets are taller than the cap";
    // The content overflows, so the outer box must sit at its cap, neither shorter nor stretched
    // by the list.
    EXPECT_NEAR(Menu->GetDrawnRect(Declarations[0].Widget)->GetSize().Y, 460.0, 0.5);
    Menu->RemoveFromRoot();
}
