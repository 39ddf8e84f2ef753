/*
 * Draws the game's widget layout with ImGui. Register waits for the end of engine start-up and
 * then adds a ticker; in each frame it finds the root layout of each game world and passes it to
 * DrawLayout. That opens one centred window for the active screen of each layer, and DrawFrom
 * walks the screen's widget tree, turning text blocks into text and buttons into ImGui buttons.
 * Clicks and hover go back to the real widgets, so the game's own handlers respond.
 */
#include "UI/TarnwickLayoutImGuiView.h"

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "CommonButtonBase.h"
#include "CommonTextBlock.h"
#include "Components/PanelWidget.h"
#include "Components/TextBlock.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameUIManagerSubsystem.h"
#include "ImGuiIntegration.h"
#include "Misc/CoreDelegates.h"
#include "PrimaryGameLayout.h"
#include "UI/TarnwickButtonBase.h"
#include "Widgets/CommonActivatableWidgetContainer.h"

#include <string>

// Both handles also serve as state: a valid one means that the step was done, which keeps Register
// from adding the delegate or the ticker twice.
FDelegateHandle FTarnwickLayoutImGuiView::EngineLoopInitHandle;
FTSTicker::FDelegateHandle FTarnwickLayoutImGuiView::TickerHandle;

namespace
{
// A click does not bring a window to the front, so the windows keep the order of the layers.
constexpr ImGuiWindowFlags ScreenFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;

// Looks only at the widget's own value. Hidden parents are covered in DrawFrom, which stops at
// them and so does not reach their children.
bool IsShown(const UWidget& Widget)
{
    const ESlateVisibility Visibility = Widget.GetVisibility();
    return Visibility != ESlateVisibility::Collapsed && Visibility != ESlateVisibility::Hidden;
}

// The text a widget shows, when it is a text block.
bool TextOf(const UWidget& Widget, FString& OutText)
{
    if (const UTextBlock* Text = Cast<UTextBlock>(&Widget))
    {
        OutText = Text->GetText().ToString();
        return true;
    }
    if (const UCommonTextBlock* Text = Cast<UCommonTextBlock>(&Widget))
    {
        OutText = Text->GetText().ToString();
        return true;
    }
    return false;
}

// A button's label: the first text its own tree shows, else its own text, else its name.
FString LabelOf(const UCommonButtonBase& Button)
{
    FString Label;
    bool bFound = false;
    if (Button.WidgetTree)
    {
        // The walk cannot be stopped early, so bFound makes the remaining visits do nothing once a
        // text is found.
        Button.WidgetTree->ForEachWidget([&](UWidget& Widget) {
            if (!bFound && IsShown(Widget)) bFound = TextOf(Widget, Label);
        });
    }
    if (bFound) return Label;
    if (const UTarnwickButtonBase* Game = Cast<UTarnwickButtonBase>(&Button); Game && !Game->ButtonText.IsEmpty()) return Game->ButtonText.ToString();
    return Button.GetName();
}

void CentredText(const FString& Text)
{
    // Copied into a string because the converted buffer lives only until the end of the
    // expression.
    const std::string Utf8 = TCHAR_TO_UTF8(*Text);
    const float Width = ImGui::CalcTextSize(Utf8.c_str()).x;
    const float Available = ImGui::GetContentRegionAvail().x;
    // Half of the free space goes to the left: a text 100 wide in 300 moves the cursor by 100. A
    // text wider than the window starts at the left edge.
    if (Width < Available) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (Available - Width) * 0.5f);
    ImGui::TextUnformatted(Utf8.c_str());
}

void DrawFrom(UWidget& Widget, int32 Depth)
{
    // Trees nest through user widgets; a loop of them is cut off.
    if (Depth > 32 || !IsShown(Widget)) return;
    // The widget's address becomes part of the ImGui id, so two buttons with the same label stay
    // separate. The single PopID at the end means that no branch in between may return early.
    ImGui::PushID(&Widget);
    FString Text;
    // The order of the tests matters. A common button is itself a user widget, so it has to be
    // caught before the user widget branch, which would draw its inner text without anything to
    // click.
    if (TextOf(Widget, Text))
    {
        CentredText(Text);
    }
    else if (UCommonButtonBase* Button = Cast<UCommonButtonBase>(&Widget))
    {
        const std::string Label = TCHAR_TO_UTF8(*LabelOf(*Button));
        const ImGuiStyle& Style = ImGui::GetStyle();
        // An ImGui button is as wide as its label plus the frame padding on both sides: 100 with a
        // padding of 4 gives 108.
        const float Width = ImGui::CalcTextSize(Label.c_str()).x + Style.FramePadding.x * 2.0f;
        const float Available = ImGui::GetContentRegionAvail().x;
        if (Width < Available) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (Available - Width) * 0.5f);
        if (ImGui::Button(Label.c_str())) Button->HandleButtonClicked();
        // Sent in each frame, so the hover state also clears when the pointer leaves.
        Button->SetHovered(ImGui::IsItemHovered());
    }
    else if (const UPanelWidget* Panel = Cast<UPanelWidget>(&Widget))
    {
        // The count is read again on each pass, since a click handled further down may change the
        // children.
        for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
        {
            if (UWidget* Child = Panel->GetChildAt(Index)) DrawFrom(*Child, Depth + 1);
        }
    }
    else if (const UUserWidget* User = Cast<UUserWidget>(&Widget))
    {
        if (User->WidgetTree && User->WidgetTree->RootWidget) DrawFrom(*User->WidgetTree->RootWidget, Depth + 1);
    }
    ImGui::PopID();
}

int32 ScreenFont()
{
    // The static makes the request once, at the first call. What is kept is the request number,
    // not the font, so DrawLayout looks the font up each time and draws without it while there is
    // none.
    static const int32 Request = FImGuiIntegration::RequestFont(FTarnwickLayoutImGuiView::ScreenFontFile, FTarnwickLayoutImGuiView::ScreenFontSize);
    return Request;
}
} // namespace

FString FTarnwickLayoutImGuiView::GetWindowName(const FString& LayerTag)
{
    return TEXT("Screen ") + LayerTag;
}

void FTarnwickLayoutImGuiView::DrawWidget(UWidget& Widget)
{
    DrawFrom(Widget, 0);
}

int32 FTarnwickLayoutImGuiView::DrawLayout(const UPrimaryGameLayout& Layout)
{
    const FImGuiContextScope Scope;
    // ImGui calls are valid only inside a frame, so without one, or with the layout hidden,
    // nothing is drawn and the result is 0.
    if (!Scope.HasFrameInProgress() || !Layout.IsShown()) return 0;
    ImFont* Font = FImGuiIntegration::FindFont(ScreenFont());
    int32 Drawn = 0;
    for (const FGameplayTag& Tag : Layout.GetLayerTags())
    {
        const UCommonActivatableWidgetContainerBase* Layer = Layout.GetLayerWidget(Tag);
        UCommonActivatableWidget* Screen = Layer ? Layer->GetActiveWidget() : nullptr;
        if (!Screen || !IsShown(*Screen)) continue;
        const ImGuiViewport* Viewport = ImGui::GetMainViewport();
        const ImVec2 Centre(Viewport->WorkPos.x + Viewport->WorkSize.x * 0.5f, Viewport->WorkPos.y + Viewport->WorkSize.y * 0.5f);
        // The pivot of 0.5 puts the window's middle on the point instead of its corner. For a work
        // area of 1920 by 1080 at the origin the point is 960, 540.
        ImGui::SetNextWindowPos(Centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        // Equal minimum and maximum fix the width, while the height follows the content up to the
        // work area.
        ImGui::SetNextWindowSizeConstraints(ImVec2(ScreenWidth, 0.0f), ImVec2(ScreenWidth, Viewport->WorkSize.y));
        const std::string Name = TCHAR_TO_UTF8(*GetWindowName(Tag.ToString()));
        if (ImGui::Begin(Name.c_str(), nullptr, ScreenFlags))
        {
            if (Font) ImGui::PushFont(Font);
            ImGui::Dummy(ImVec2(0.0f, 8.0f));
            DrawWidget(*Screen);
            ImGui::Dummy(ImVec2(0.0f, 8.0f));
            if (Font) ImGui::PopFont();
            ++Drawn;
        }
        // ImGui needs End after each Begin, even when Begin returns false, so it stands outside
        // the branch. The font push and pop stay together inside it.
        ImGui::End();
    }
    return Drawn;
}

void FTarnwickLayoutImGuiView::Register()
{
    if (EngineLoopInitHandle.IsValid()) return;
    EngineLoopInitHandle = FCoreDelegates::GetOnFEngineLoopInitComplete().AddLambda([] {
        if (TickerHandle.IsValid()) return;
        TickerHandle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float) {
            // Headless frames cost one check.
            if (!FImGuiIntegration::IsFrameInProgress() || !GEngine) return true;
            for (const TUniquePtr<FWorldContext>& Context : GEngine->GetWorldContexts())
            {
                UWorld* World = Context ? Context->World() : nullptr;
                UGameInstance* GameInstance = World && World->IsGameWorld() ? World->GetGameInstance() : nullptr;
                const UGameUIManagerSubsystem* UIManager = GameInstance ? GameInstance->GetSubsystem<UGameUIManagerSubsystem>() : nullptr;
                // Only the layout of the first local player is drawn for a game instance.
                const UPrimaryGameLayout* Layout = UIManager ? UIManager->GetRootLayout(GameInstance->GetFirstGamePlayer()) : nullptr;
                if (Layout) DrawLayout(*Layout);
            }
            return true;
        }));
    });
}

void FTarnwickLayoutImGuiView::Unregister()
{
    // Also works before start-up has finished: there is no ticker to remove yet, and removing the
    // start-up delegate keeps one from being added. With both handles reset, Register can be
    // called again.
    if (TickerHandle.IsValid()) FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
    TickerHandle.Reset();
    FCoreDelegates::GetOnFEngineLoopInitComplete().Remove(EngineLoopInitHandle);
    EngineLoopInitHandle.Reset();
}
