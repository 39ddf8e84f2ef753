#include "Blueprint/UserWidget.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/RichTextBlock.h"
#include "Components/VerticalBox.h"
#include "DrawDebugHelpers.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/HUD.h"
#include "ImGuiIntegration.h"
#include "ImGuiWidgetDrawer.h"
#include "ImGuiWorldView.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Counts clicks of the button it hears.
class UTwWidgetDrawerCounter : public UObject
{
    DECLARE_CLASS(UTwWidgetDrawerCounter, UObject)

public:
    UTwWidgetDrawerCounter() = default;
    void OnClicked() { ++Clicks; }
    int32 Clicks = 0;
};
IMPLEMENT_CLASS(UTwWidgetDrawerCounter).Function("OnClicked", &ThisClass::OnClicked, FUNC_None);

namespace
{
// A viewer at the origin looking along X with a 90 degree view over 1280 x 720 pixels: one unit to
// the side at depth d is 640 / d pixels from the centre.
FImGuiViewProjection StraightAhead()
{
    return FImGuiViewProjection::Make(FVector::ZeroVector, FRotator::ZeroRotator, 90.0f, FVector2D(1280.0, 720.0));
}

TEST(ImGuiWorldView, PointsInFrontProjectOntoTheViewportAndOthersDoNot)
{
    const FImGuiViewProjection View = StraightAhead();
    struct FCase
    {
        FVector World;
        bool bSeen;
        float X, Y;
    };
    const FCase Cases[] = {
        {FVector(100.0, 0.0, 0.0), true, 640.0f, 360.0f},
        {FVector(100.0, 100.0, 0.0), true, 1280.0f, 360.0f}, // right edge at 45 degrees
        {FVector(100.0, 0.0, 50.0), true, 640.0f, 40.0f},    // up is up the screen
        {FVector(200.0, -50.0, -25.0), true, 480.0f, 440.0f},
        {FVector(0.5, 0.0, 0.0), false, 0.0f, 0.0f},         // nearer than the near plane
        {FVector(-100.0, 0.0, 0.0), false, 0.0f, 0.0f},      // behind
    };
    for (const FCase& Case : Cases)
    {
        ImVec2 At(-1.0f, -1.0f);
        ASSERT_EQ(View.Project(Case.World, At), Case.bSeen) << *Case.World.ToString();
        if (!Case.bSeen) continue;
        EXPECT_NEAR(At.x, Case.X, 1e-3) << *Case.World.ToString();
        EXPECT_NEAR(At.y, Case.Y, 1e-3) << *Case.World.ToString();
    }
    // Turned to look along Y, the point ahead is a point along Y.
    const FImGuiViewProjection Turned = FImGuiViewProjection::Make(FVector(0.0), FRotator(0.0, 90.0, 0.0), 90.0f, FVector2D(1280.0, 720.0));
    ImVec2 At;
    ASSERT_TRUE(Turned.Project(FVector(0.0, 100.0, 0.0), At));
    EXPECT_NEAR(At.x, 640.0f, 1e-3);
}

TEST(ImGuiWorldView, SegmentsAreCutAtTheNearPlane)
{
    const FImGuiViewProjection View = StraightAhead();
    FVector A(-100.0, 0.0, 0.0), B(101.0, 0.0, 0.0);
    ASSERT_TRUE(View.ClipToNearPlane(A, B));
    EXPECT_NEAR(A.X, View.NearPlane, 1e-9);
    EXPECT_EQ(B.X, 101.0);
    FVector C(-5.0, 0.0, 0.0), D(-1.0, 1.0, 0.0);
    EXPECT_FALSE(View.ClipToNearPlane(C, D));
}

// The world's shapes and its HUD's texts reach the draw list of the frame; what lies behind the
// viewer draws nothing.
TEST(ImGuiWorldView, ShapesAndTextsOfTheWorldReachTheDrawList)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    UWorld* World = Loop.GetWorld();
    Loop.Tick(1.0f / 30.0f);
    const UDebugDrawSubsystem* Shapes = World->GetSubsystem<UDebugDrawSubsystem>();
    ASSERT_NE(Shapes, nullptr);
    FImGuiOffscreenContext Context;
    // Plain lines and fills: four vertices a line, a rectangle or a glyph.
    ImGui::SetCurrentContext(Context.Get());
    ImGui::GetStyle().AntiAliasedLines = false;
    ImGui::GetStyle().AntiAliasedFill = false;
    const FImGuiViewProjection View = StraightAhead();
    auto VerticesDrawn = [&](auto&& Draw) {
        Context.BeginFrame();
        ImDrawList* List = ImGui::GetBackgroundDrawList();
        const int32 Before = List->VtxBuffer.Size;
        Draw(*List);
        const int32 After = List->VtxBuffer.Size;
        Context.EndFrame();
        return After - Before;
    };
    EXPECT_EQ(VerticesDrawn([&](ImDrawList& List) { FImGuiWorldView::DrawDebugShapes(List, *Shapes, View); }), 0);
    DrawDebugLine(World, FVector(-500.0, 0.0, 0.0), FVector(-100.0, 0.0, 0.0), FColor::Red);
    EXPECT_EQ(VerticesDrawn([&](ImDrawList& List) { FImGuiWorldView::DrawDebugShapes(List, *Shapes, View); }), 0);
    DrawDebugLine(World, FVector(100.0, -10.0, 0.0), FVector(100.0, 10.0, 0.0), FColor::Red);
    DrawDebugBox(World, FVector(300.0, 0.0, 0.0), FVector(20.0), FColor::Green);
    DrawDebugPoint(World, FVector(200.0, 0.0, 0.0), 6.0f, FColor::Yellow);
    // One line, the box's twelve edges and the point: four vertices each.
    EXPECT_EQ(VerticesDrawn([&](ImDrawList& List) { FImGuiWorldView::DrawDebugShapes(List, *Shapes, View); }), 14 * 4);

    AHUD* HUD = World->SpawnActor<AHUD>(AHUD::StaticClass());
    AActor* Holder = World->SpawnActor<AActor>(AActor::StaticClass());
    HUD->AddDebugText(TEXT("ahead"), nullptr, 1.0f, FVector(100.0, 0.0, 0.0), FVector(100.0, 0.0, 0.0), FColor::White, true, true, false, 1.0f, true);
    HUD->AddDebugText(TEXT("behind"), nullptr, 1.0f, FVector(-100.0, 0.0, 0.0), FVector(-100.0, 0.0, 0.0), FColor::White, true, true, false, 1.0f,
                      false);
    HUD->AddDebugText(TEXT("gone"), Holder, 1.0f, FVector(100.0, 0.0, 0.0), FVector::ZeroVector, FColor::White, true, false, true, 1.0f, false);
    Holder->Destroy();
    // "ahead" with its shadow; nothing of the text behind the viewer or of the one whose actor went.
    EXPECT_EQ(VerticesDrawn([&](ImDrawList& List) { FImGuiWorldView::DrawDebugTexts(List, *HUD, View); }), 2 * 5 * 4);
    Loop.Exit();
}

// A page of widgets drawn in a window: the button the mouse clicks tells its listeners once the
// frame is drawn; a disabled one does not.
TEST(ImGuiWidgetDrawer, AClickedButtonIsToldAfterTheTreeIsDrawn)
{
    FImGuiOffscreenContext Context;
    UVerticalBox* Root = NewObject<UVerticalBox>();
    UButton* Button = NewObject<UButton>();
    URichTextBlock* Caption = NewObject<URichTextBlock>();
    Caption->SetText(FText::FromString(TEXT("<SmallButton>Force GC</>")));
    Button->SetContent(Caption);
    Root->AddChild(Button);
    UHorizontalBox* Columns = NewObject<UHorizontalBox>();
    Columns->AddChildToHorizontalBox(NewObject<UVerticalBox>())->SetSizeRule(ESlateSizeRule::Fill);
    Columns->AddChildToHorizontalBox(NewObject<UComboBoxString>())->SetSizeRule(ESlateSizeRule::Fill);
    Root->AddChild(Columns);
    UTwWidgetDrawerCounter* Counter = NewObject<UTwWidgetDrawerCounter>();
    Button->OnClicked.AddDynamic(Counter, &UTwWidgetDrawerCounter::OnClicked);

    auto Frame = [&](bool bMouseDown) {
        Context.GetIO().MousePos = ImVec2(20.0f, 15.0f);
        Context.GetIO().MouseDown[0] = bMouseDown;
        Context.BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 200.0f));
        ImGui::Begin("Page", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        FImGuiWidgetDrawer::Draw(Root);
        ImGui::End();
        Context.EndFrame();
    };
    Frame(false);
    Frame(true);
    EXPECT_EQ(Counter->Clicks, 0);
    Frame(false);
    EXPECT_EQ(Counter->Clicks, 1);
    Button->SetIsEnabled(false);
    Frame(true);
    Frame(false);
    EXPECT_EQ(Counter->Clicks, 1);
    // Collapsed, it is not drawn: nothing there to click.
    Button->SetIsEnabled(true);
    Button->SetVisibility(ESlateVisibility::Collapsed);
    Frame(true);
    Frame(false);
    EXPECT_EQ(Counter->Clicks, 1);
}

// A text box in its style: its background and outline, its hint drawn (at half the text colour's
// strength) only while it holds no text, and typing that reaches the box and its listener.
TEST(ImGuiWidgetDrawer, ATextBoxShowsItsHintOnlyWhileEmptyAndTellsWhatIsTyped)
{
    FImGuiOffscreenContext Context;
    UEditableTextBox* Box = NewObject<UEditableTextBox>();
    FEditableTextBoxStyle Style = FEditableTextBoxStyle::GetDefault();
    Style.BackgroundImageNormal = FSlateRoundedBoxBrush(FLinearColor(0.0f, 0.0f, 1.0f, 1.0f), 3.0f, FLinearColor(1.0f, 0.0f, 0.0f, 1.0f), 1.0f);
    Style.ForegroundColor = FLinearColor(0.0f, 1.0f, 0.0f, 1.0f);
    Style.Font.Size = 10.0f;
    Box->SetWidgetStyle(Style);
    Box->SetHintText(FText::FromString(TEXT("Filter...")));
    Box->MinimumDesiredWidth = 200.0f;
    TArray<FString> Heard;
    Box->OnTextChanged = [&Heard](const FText& Text) { Heard.Add(Text.ToString()); };

    // The vertices of the frame's window in a colour.
    int32 HintVertices = 0;
    int32 FillVertices = 0;
    auto Frame = [&](ImVec2 Mouse, bool bMouseDown) {
        Context.GetIO().MousePos = Mouse;
        Context.GetIO().MouseDown[0] = bMouseDown;
        Context.BeginFrame();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 200.0f));
        ImGui::Begin("Page", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        FImGuiWidgetDrawer::Draw(Box);
        const ImU32 Hint = ImGui::GetColorU32(ImVec4(0.0f, 1.0f, 0.0f, 0.5f));
        const ImU32 Fill = ImGui::GetColorU32(ImVec4(0.0f, 0.0f, 1.0f, 1.0f));
        HintVertices = FillVertices = 0;
        for (const ImDrawVert& Vertex : ImGui::GetWindowDrawList()->VtxBuffer)
        {
            HintVertices += Vertex.col == Hint ? 1 : 0;
            FillVertices += Vertex.col == Fill ? 1 : 0;
        }
        ImGui::End();
        Context.EndFrame();
    };
    const ImVec2 Away(390.0f, 190.0f);
    Frame(Away, false);
    EXPECT_GT(HintVertices, 0) << "empty: the hint shows";
    EXPECT_GT(FillVertices, 0) << "the resting background";

    Box->SetText(FText::FromString(TEXT("set")));
    Frame(Away, false);
    EXPECT_EQ(HintVertices, 0) << "with text no hint";
    EXPECT_TRUE(Heard.IsEmpty()) << "a text set by the program is not the user's";

    Box->SetText(FText::GetEmpty());
    const ImVec2 In(40.0f, 14.0f);
    Frame(In, true);
    Frame(In, false);
    Context.GetIO().AddInputCharacter('a');
    Frame(In, false);
    EXPECT_EQ(Box->GetText().ToString(), TEXT("a"));
    EXPECT_EQ(Heard, (TArray<FString>{TEXT("a")}));
    Frame(Away, false);
    EXPECT_EQ(HintVertices, 0);
}

TEST(ImGuiWidgetDrawer, RichTextStylesHaveTheirOwnLookAndUnknownOnesThePlainOne)
{
    EXPECT_GT(FImGuiWidgetDrawer::GetTextStyle(TEXT("Headline")).Scale, 1.0f);
    EXPECT_NE(FImGuiWidgetDrawer::GetTextStyle(TEXT("Title")).Color, FImGuiWidgetDrawer::GetTextStyle(TEXT("")).Color);
    EXPECT_EQ(FImGuiWidgetDrawer::GetTextStyle(TEXT("NoSuchStyle")).Color, FImGuiWidgetDrawer::GetTextStyle(TEXT("")).Color);
    EXPECT_EQ(FImGuiWidgetDrawer::GetTextStyle(TEXT("headline")).Scale, FImGuiWidgetDrawer::GetTextStyle(TEXT("Headline")).Scale);
}
}
