/*
 * Runs the debug window: computes its layout, declares toolbar, side panels, map and status bar,
 * and looks after its menus until they are torn down. NativeTick leads each frame: it handles a
 * requested close, takes over the size DrawWindow computed last, draws, then follows the context
 * menu on the application's menu stack. DrawWindow ticks the session first; the parts it declares
 * then read that session and the shared preferences. Bar heights are known only once drawn, so the
 * body is laid out with earlier measurements. Map, statistics panel and resize handles are kept
 * across draws and painted through callbacks that hold them weakly.
 */
#include "UI/RZ_WorldDebugWindow.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Components/WrapBox.h"
#include "Engine/LocalPlayer.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "ImGuiIntegration.h"
#include "ImGuiSlateRenderer.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "MM.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "Session/RZ_WorldDebugSession.h"
#include "UObject/ReflectionBuilder.h"
#include "Components/MenuAnchor.h"
#include "UI/RZ_WorldDebugHealthBadges.h"
#include "UI/RZ_WorldDebugInspectorPanel.h"
#include "UI/RZ_WorldDebugLegend.h"
#include "UI/RZ_WorldDebugMap.h"
#include "UI/RZ_WorldDebugMenus.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugQuickSelect.h"
#include "UI/RZ_WorldDebugStatsPanel.h"
#include "UI/RZ_WorldDebugViewSelector.h"

#include <algorithm>
#include <imgui.h>
#include <string>
#include <cmath>

// DrawMenuButton binds the three menu makers by name, so each function name here must match the
// FName given in DrawToolbar.
IMPLEMENT_CLASS(URZ_WorldDebugWindow)
    .Property("Session", &ThisClass::Session, CPF_Transient)
    .Property("ContextMenu", &ThisClass::ContextMenu, CPF_None)
    .Property("Map", &ThisClass::Map, CPF_Transient)
    .Property("StatsHandle", &ThisClass::StatsHandle, CPF_Transient)
    .Property("LegendHandle", &ThisClass::LegendHandle, CPF_Transient)
    .Property("InspectorHandle", &ThisClass::InspectorHandle, CPF_Transient)
    .Property("StatsPanel", &ThisClass::StatsPanel, CPF_Transient)
    .Function("CreateCanvasMenu", &ThisClass::CreateCanvasMenu, FUNC_None)
    .Function("CreateLayersMenu", &ThisClass::CreateLayersMenu, FUNC_None)
    .Function("CreateQuickSelectMenu", &ThisClass::CreateQuickSelectMenu, FUNC_None);

using namespace RZWorldDebugWindow;

// ---- Layout rules

FVector2D ComputeWorldDebugWindowSize(const FVector2D& ViewportPixels, double DPIScale, bool bMaximized)
{
    // A NaN scale is taken as the smallest.
    const double Scale = DPIScale >= 0.1 ? DPIScale : 0.1;
    // Pixels become layout units before the margin comes off: 1920 pixels at a scale of 1.5 are
    // 1280 units. The minimum below is applied with a >= test so that a NaN, which fails it, also
    // ends at the minimum.
    double Width = ViewportPixels.X / Scale - Margin;
    double Height = ViewportPixels.Y / Scale - Margin;
    Width = Width >= MinWidth ? Width : MinWidth;
    Height = Height >= MinHeight ? Height : MinHeight;
    if (!bMaximized)
    {
        // Only the restored size is capped; when maximized, the window follows the viewport
        // however large it is.
        Width = std::min(Width, RestoredMaxWidth);
        Height = std::min(Height, RestoredMaxHeight);
    }
    return FVector2D(Width, Height);
}

FRZ_WorldDebugPanelWidths ComputeWorldDebugPanelWidths(double WindowWidth, const URZ_WorldDebugPreferences& Preferences)
{
    // Limits a stored width to the range from Min to PanelMaxWidth. A NaN fails the comparison and
    // gives Min.
    const auto Clamped = [](double Value, double Min) { return Value >= Min ? std::min(Value, PanelMaxWidth) : Min; };
    FRZ_WorldDebugPanelWidths Widths;
    if (Preferences.bStats) Widths.Stats = Clamped(Preferences.StatsWidth, StatsPanelMinWidth);
    if (Preferences.bLegend) Widths.Legend = Clamped(Preferences.LegendWidth, PanelMinWidth);
    if (Preferences.bInspector) Widths.Inspector = Clamped(Preferences.InspectorWidth, PanelMinWidth);
    // The map's minimum comes off first and the panels share the rest. If 600 units are left and
    // the panels ask for 800, the scale is 0.75 and a panel of 400 gets 300. The scale never
    // exceeds 1, so panels are not stretched, and the floor of 1.0 under the total avoids a
    // division by zero when no panel is shown. Scaled widths may fall below the panel minimums,
    // down to 0 in a window no wider than the map's minimum.
    const double Space = std::max(WindowWidth - MapMinWidth, 0.0);
    const double Scale = std::min(1.0, Space / std::max(Widths.Total(), 1.0));
    Widths.Stats *= Scale;
    Widths.Legend *= Scale;
    Widths.Inspector *= Scale;
    return Widths;
}

double GetWorldDebugResizeMaxWidth(double AvailableWidth, double OtherPanelsWidth)
{
    // The largest width a drag may reach is what the other panels leave, capped at PanelMaxWidth.
    // With 900 available and 300 taken that is 600, or the cap if it is lower. When less than
    // PanelMinWidth is left, the minimum is returned instead.
    const double Room = std::min(AvailableWidth - OtherPanelsWidth, PanelMaxWidth);
    return Room >= PanelMinWidth ? Room : PanelMinWidth;
}

FString FormatWorldDebugCadence(double Seconds)
{
    // %g drops trailing zeros, so 1.0 becomes "1 s" and 0.5 becomes "0.5 s", spelled like the
    // entries of GetWorldDebugCadenceOptions. The texts are compared there, so another format
    // would list the same value twice.
    return FString::Printf(TEXT("%g s"), Seconds);
}

FString FormatWorldDebugObservationLimit(int32 Limit)
{
    // Only the text is clamped, not the stored preference: 500 is shown as 1024 and 100000 as
    // 65536.
    return FString::Printf(TEXT("%d"), FMath::Clamp(Limit, 1024, 65536));
}

namespace
{
TArray<FString> Window_WithShown(TArray<FString> Options, const FString& Shown)
{
    // A value outside the fixed list goes to its end, so the combo box has an entry for what is in
    // effect: a cadence of 0.75 adds "0.75 s" after "5 s".
    if (!Options.Contains(Shown)) Options.Add(Shown);
    return Options;
}
}

TArray<FString> GetWorldDebugCadenceOptions(double Seconds)
{
    return Window_WithShown({TEXT("0.25 s"), TEXT("0.5 s"), TEXT("1 s"), TEXT("2 s"), TEXT("5 s")}, FormatWorldDebugCadence(Seconds));
}

TArray<FString> GetWorldDebugLimitOptions(int32 Limit)
{
    return Window_WithShown({TEXT("4096"), TEXT("8192"), TEXT("12288"), TEXT("16384"), TEXT("24576"), TEXT("32768"), TEXT("65536")},
                            FormatWorldDebugObservationLimit(Limit));
}

double ParseWorldDebugCadenceOption(const FString& Option)
{
    // Atod reads the leading number and stops at the unit, so "0.25 s" gives 0.25. A text that
    // does not start with a number gives 0.
    return FCString::Atod(*Option);
}

FString FormatWorldDebugCaptureText(bool bPaused, double WindowWidth, double AgeSeconds)
{
    if (bPaused) return TEXT("PAUSED");
    // An age of 2.34 gives "Capture 2.3 s ago" in a wide window and "2.3 s" in one narrower than
    // StatusShortWidth.
    const bool bLong = WindowWidth >= StatusShortWidth;
    return FString::Printf(TEXT("%s%.1f s%s"), bLong ? TEXT("Capture ") : TEXT(""), AgeSeconds, bLong ? TEXT(" ago") : TEXT(""));
}

FString FormatWorldDebugObservationCount(int32 Count, double WindowWidth)
{
    // The leading separator continues the capture text drawn before it, as in "2.3 s / 512 obs" in
    // a narrow window.
    return FString::Printf(TEXT(" / %d %s"), Count, WindowWidth >= StatusShortWidth ? TEXT("observations") : TEXT("obs"));
}

FLinearColor GetWorldDebugPausedColor(double Seconds)
{
    // The sine is moved from -1..1 to 0..1 and repeats every 4 seconds: T is 0.5 at 0 s, 1 at 1 s
    // and 0 at 3 s. Red swings between 0.2 and 0.8 with it, while green and blue stay close to
    // zero.
    const float T = float((std::sin(Seconds * 3.14159265358979323846 / 2.0) + 1.0) / 2.0);
    return FLinearColor(0.2f + 0.6f * T, 0.01f + 0.03f * T, 0.008f + 0.016f * T, 1.0f);
}

// ---- Building blocks

namespace
{
// The button declared last in the widget being drawn.
FMMDeclaration* Window_LastButton()
{
    UMMWidget* Widget = UMM::GetCurrentWidget();
    if (!Widget) return nullptr;
    const TArray<FMMDeclaration>& Declarations = Widget->GetDeclarations();
    // Searching from the end skips the texts and borders declared inside the button. Call this
    // before another button is declared, as that one would be found instead. The entry is looked
    // up again because the list itself is read-only.
    for (int32 Index = Declarations.Num() - 1; Index >= 0; --Index)
    {
        if (Declarations[Index].Kind == EMMDeclarationKind::Button) return Widget->FindDeclarationMutable(Declarations[Index].Widget);
    }
    return nullptr;
}

// A keyed button showing Label (font size 10, idle) and, when given, a key badge; its tooltip.
bool Window_Button(const FString& Label, const FString& Key, const FString& Badge, const FString& ToolTip, bool bEnabled = true)
{
    UButton* Button = UMM::BeginButton(Key);
    // Set on each call, as the same button can change between draws: Refresh is enabled only while
    // capture is not paused.
    if (Button) Button->SetIsEnabled(bEnabled);
    UMM::BeginHorizontalBox();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Text(Label, 10.0f, IdleText, false, false);
    if (!Badge.IsEmpty())
    {
        UMM::Padding(5.0f, 0.0f, 0.0f, 0.0f);
        UMM::BeginBorder(DarkestBackground);
        UMM::PaddingHV(3.0f, 1.0f);
        UMM::Text(Badge, 8.0f, KeyText, false, false);
    }
    UMM::End();
    UMM::End();
    // An empty tooltip falls back to the label.
    if (FMMDeclaration* Declared = Window_LastButton()) Declared->ToolTip = ToolTip.IsEmpty() ? Label : ToolTip;
    // A click counts only when the button is enabled in this pass, whatever WasClicked reports.
    return bEnabled && UMM::WasClicked(Button);
}
}

bool DrawWorldDebugToggle(bool& bValue, const FString& Label, const FString& Key)
{
    // The chip: accent when on, the darkest background with a muted outline when off.
    UButton* Button = UMM::BeginButton(Key);
    UMM::BeginRoundedBorder(bValue ? Accent : DarkestBackground, 3.0f, bValue ? Accent : MutedText, 1.0f);
    UMM::Padding(7.0f, 3.0f, 7.0f, 3.0f);
    UMM::Text(Label, 10.0f, bValue ? DarkestBackground : IdleText, false, false);
    UMM::End();
    // The click is read after the chip is declared, so this pass still shows the old state and the
    // next one the new. The value is flipped here, but notifying the preferences is left to the
    // caller.
    if (!UMM::WasClicked(Button)) return false;
    bValue = !bValue;
    return true;
}

bool DrawWorldDebugPanelHeader(const FString& Title, bool& bPreference)
{
    UMM::Padding(0.0f, 0.0f, 0.0f, 8.0f);
    UMM::BeginSizeBox(-1.0f, 28.0f);
    UMM::BeginHorizontalBox();
    UMM::Fill(1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Text(Title, 10.0f, Accent, false, true);
    UMM::BeginSizeBox(26.0f, 26.0f);
    UButton* Close = UMM::BeginButton(TEXT("panel.close"));
    UMM::PaddingUniform(0.0f);
    UMM::HAlign(EHorizontalAlignment::HAlign_Center);
    UMM::Text(TEXT("X"), 10.0f, IdleText, false, true);
    UMM::End();
    // No other button has been declared since this one, so the last button is still the close
    // button.
    if (FMMDeclaration* Declared = Window_LastButton()) Declared->ToolTip = TEXT("Close panel");
    UMM::End();
    // Unlike DrawWorldDebugToggle, a click here also notifies the preferences. The caller only has
    // to handle what else depends on the panel; true means it was closed in this pass.
    if (!UMM::WasClicked(Close)) return false;
    bPreference = false;
    GetWorldDebugPreferences().NotifyChanged(false);
    return true;
}

void DrawWorldDebugInspectorFilterFooter(URZ_WorldDebugSession& Session)
{
    // A filter made of spaces alone counts as none, and the footer then takes no height.
    if (Session.FilterText.TrimStartAndEnd().IsEmpty()) return;
    UMM::Padding(0.0f, 8.0f, 0.0f, 0.0f);
    UMM::BeginHorizontalBox();
    UMM::Fill(1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Text(FString::Printf(TEXT("%d filtered out"), Session.FilteredOutCount), 9.0f, MutedText, false, false);
    if (Window_Button(TEXT("Clear filter"), TEXT("clear-inspector-filter"), FString(), TEXT("Clear filter"))) Session.FilterText.Reset();
    UMM::End();
}

bool ShowsWorldDebugPlacementInset(const URZ_WorldDebugSession& Session)
{
    const FRZ_WorldDebugEntry* Entry = Session.GetSelectedEntry();
    // DrawMap uses this test to show or collapse the inset and DrawWorldDebugPlacementInset uses
    // it to draw one, so the two agree. No selection and a selection without rules both give
    // false.
    return Entry && !Entry->Location.LocationRuleSummary.IsEmpty();
}

void DrawWorldDebugPlacementInset(URZ_WorldDebugSession* Session)
{
    const FRZ_WorldDebugEntry* Entry = Session ? Session->GetSelectedEntry() : nullptr;
    // A collapsed inset draws nothing either, whoever paints it.
    if (!Entry || !ShowsWorldDebugPlacementInset(*Session)) return;
    // A copy: the toggle's notification may not change the frame, but the rows must not depend on it.
    const TArray<FRZ_WorldDebugFact> Rules = Entry->Location.LocationRuleSummary;
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    UMM::BeginSizeBox(410.0f, -1.0f);
    UMM::MaxHeight(500.0f);
    UMM::BeginRoundedBorder(FLinearColor(0.012f, 0.022f, 0.035f, 0.95f), 3.0f, FLinearColor(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    UMM::PaddingUniform(10.0f);
    UMM::BeginVerticalBox();
    // The toggle flips the preference before the test below it, so the rule list opens or closes
    // in the same pass as the click.
    if (DrawWorldDebugToggle(Preferences.bPlacementRulesExpanded, TEXT("PLACEMENT RULES / current config"), TEXT("placement.expanded")))
    {
        Preferences.NotifyChanged(false);
    }
    if (Preferences.bPlacementRulesExpanded)
    {
        UMM::BeginScrollBox(TEXT("placement.rules"));
        UMM::PaddingHV(0.0f, 6.0f);
        UMM::Text(TEXT("Origin ring: selected Z | No history"), 9.0f, FLinearColor(0.5f, 0.6f, 0.68f, 1.0f), false, false);
        for (const FRZ_WorldDebugFact& Rule : Rules)
        {
            const uint8 Severity = static_cast<uint8>(Rule.Severity);
            // The tone depends on the value and on the rule's severity together, so equal values
            // may be coloured differently in two rules.
            const FLinearColor Tone = GetWorldDebugValueToneColor(static_cast<uint8>(ClassifyWorldDebugValue(Rule.Value, Severity)));
            UMM::PaddingHV(0.0f, 2.0f);
            UMM::BeginHorizontalBox();
            // Label and value share the row in the ratio 34 to 66, which keeps the columns lined
            // up from rule to rule.
            UMM::Fill(0.34f);
            UMM::Padding(0.0f, 0.0f, 8.0f, 0.0f);
            DrawWorldDebugLabelRow(Rule.Label, 9.0f, FLinearColor(0.65f, 0.8f, 0.75f, 1.0f));
            UMM::Fill(0.66f);
            DrawWorldDebugLabelRow(Rule.Value, 9.0f, Tone);
            UMM::End();
        }
        UMM::End();
    }
    UMM::End();
}

// ---- The window

URZ_WorldDebugWindow::URZ_WorldDebugWindow() = default;

double URZ_WorldDebugWindow::Now() const
{
    // Clock, when set, replaces the platform time for the window's own animation: the pulse while
    // paused and the easing of the view selector.
    return Clock ? Clock() : FPlatformTime::Seconds();
}

void URZ_WorldDebugWindow::NativeConstruct()
{
    // Runs only while there is no session, so constructing the widget again keeps the one it has.
    // Without a local player the session is initialized with a null controller.
    if (!Session)
    {
        Session = NewObject<URZ_WorldDebugSession>(this);
        ULocalPlayer* Player = GetOwningLocalPlayer();
        Session->Initialize(Player ? Player->GetPlayerController(Player->GetWorld()) : nullptr);
    }
}

void URZ_WorldDebugWindow::NativeDestruct()
{
    // Preference changes that still wait to be saved are written out before anything is torn down.
    GetWorldDebugPreferences().FlushPendingSave();
    // An open toolbar menu closes with the window: its anchor lets it go and destructs it.
    for (const FMMDeclaration& Declared : GetDeclarations())
    {
        UMenuAnchor* Anchor = Cast<UMenuAnchor>(Declared.Widget);
        if (Anchor && Anchor->IsOpen()) Anchor->Close();
    }
    // So does the map's context menu, taken off the menu stack first.
    if (UMMWidget* Menu = ContextMenu.Get())
    {
        // Forgotten first, with Menu keeping the pointer for the rest of the block, so code
        // reached through the dismissal finds no context menu on the window.
        ContextMenu = nullptr;
        if (FSlateApplication::IsInitialized())
        {
            const TSharedPtr<SWidget> Content = Menu->TakeWidget().ToSharedPtr();
            // Dismissing closes the whole stack, so it is done only when this menu's content is on
            // it. Otherwise menus opened elsewhere would be closed for no reason.
            if (FSlateApplication::Get().GetMenus().ContainsByPredicate([&Content](const FSlateMenu& Pushed) { return Pushed.Content == Content; }))
            {
                FSlateApplication::Get().DismissAllMenus();
            }
        }
        // The teardown runs whether or not the menu was still on the stack. It has to follow the
        // search above, which needs the Slate widget that is released here.
        Menu->NativeDestruct();
        Menu->ReleaseSlateResources(true);
    }
    ContextMenu = nullptr;
    bContextMenuVisible = false;
}

FReply URZ_WorldDebugWindow::NativeOnKeyDown(const FGeometry&, FName Key)
{
    // Escape is the only key handled here; others are passed on. The window is not closed inside
    // the key event: the flag is acted on in the next NativeTick, as it is for the Close button.
    if (Key != FName(TEXT("Escape"))) return FReply::Unhandled();
    bCloseRequested = true;
    return FReply::Handled();
}

void URZ_WorldDebugWindow::NativeTick(float)
{
    if (bCloseRequested)
    {
        // The request is handled before any drawing, and the tick ends here even if no subsystem
        // is found.
        const ULocalPlayer* Player = GetOwningLocalPlayer();
        if (URZ_WorldDebugSubsystem* Subsystem = Player ? Player->GetSubsystem<URZ_WorldDebugSubsystem>() : nullptr) Subsystem->CloseWindow(true);
        return;
    }
    // The session is told about visibility before the early return, so it also learns that the
    // window is hidden.
    bShown = bOnScreen;
    if (Session) Session->bWindowVisible = bShown;
    if (!bShown) return;
    // Taken once per tick, so toolbar and status bar lay out with the size from the last drawing
    // while DrawWindow computes the next one.
    WindowSize = ComputedSize;
    // A travel carried out since the last tick closes the open menus.
    if (bTravelWasPending && !(Session && Session->bTravelPending) && FSlateApplication::IsInitialized()) FSlateApplication::Get().DismissAllMenus();
    DrawFrame();
    DrawContextMenu();
    // Recorded after both draws, so a travel requested during them counts as pending and the check
    // above can notice its end at a later tick.
    bTravelWasPending = Session && Session->bTravelPending;
    if (bFocusPending)
    {
        // The focus is given once, after the window has been drawn. The request is cleared even
        // when Slate is not running.
        bFocusPending = false;
        if (FSlateApplication::IsInitialized()) FSlateApplication::Get().SetUserFocus(0, TakeWidget(), EFocusCause::SetDirectly);
    }
}

TOptional<FMMDrawnRect> URZ_WorldDebugWindow::GetMapRect() const
{
    const UWidget* Canvas = MapCanvas.Get();
    // Empty as long as DrawMap has not set a canvas.
    if (!Canvas) return {};
    return GetDrawnRect(Canvas);
}

void URZ_WorldDebugWindow::RebuildMapScene(const SRZ_WorldDebugMap& Canvas)
{
    RebuildWorldDebugMapScene(Canvas);
}

void URZ_WorldDebugWindow::DrawWindow()
{
    if (!Session) return;
    TRACE_CPUPROFILER_EVENT_SCOPE(WorldDebug_Window);
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    // Ticked before anything is declared, so toolbar, panels, map and status bar start from the
    // same session state.
    Session->Tick();
    // With the legend hidden there is no row left to end a highlight, so it is cleared on each
    // draw.
    if (!Preferences.bLegend) Session->ClearLegendHighlight();

    ComputedSize = ComputeWorldDebugWindowSize(ViewportPixels, DPIScale, Preferences.bMaximized);
    const float Width = float(ComputedSize.X);
    const float Height = float(ComputedSize.Y);

    UMM::Padding(0.0f, 12.0f, 12.0f, 0.0f);
    UMM::HAlign(EHorizontalAlignment::HAlign_Right);
    UMM::VAlign(EVerticalAlignment::VAlign_Top);
    UMM::BeginSizeBox(Width, Height);
    UMM::BeginRoundedBorder(DarkestBackground, 5.0f, FLinearColor(0.34f, 0.43f, 0.52f, 0.25f), 1.0f);
    UMM::BeginVerticalBox();

    UPanelWidget* Toolbar = UMM::BeginVerticalBox();
    DrawToolbar(*Session);
    UMM::End();

    // The body: the side panels scaled so the map keeps its 254, the map in what is left.
    const FRZ_WorldDebugPanelWidths Panels = ComputeWorldDebugPanelWidths(Width, Preferences);
    // Uses the bar heights measured in earlier draws. With a height of 800, a toolbar of 60 and a
    // status bar of 30, the body gets 800 - 60 - 30 - 2 = 708. It never gets less than 40, however
    // tall the bars are.
    const float BodyHeight = std::max(40.0f, Height - float(ToolbarHeight) - float(StatusBarHeight) - 2.0f);
    // The width the side panels may share. DrawResizeHandle takes its drag limits from it, so it
    // must be set before the first DrawPanels call.
    LayoutWidth = std::max(double(Width) - MapMinWidth, 0.0);
    UMM::BeginSizeBox(Width, BodyHeight);
    UMM::BeginHorizontalBox();
    // DrawPanels is called twice because the row is declared from left to right: statistics and
    // legend, then the map, then the inspector.
    DrawPanels(*Session, Panels, BodyHeight, true);
    // The map takes what the panels and their handles leave.
    const int32 Handles = (Panels.Stats > 0.0 ? 1 : 0) + (Panels.Legend > 0.0 ? 1 : 0) + (Panels.Inspector > 0.0 ? 1 : 0);
    // With a width of 1200, panels of 500 in total and handles taking 12 together, the map gets
    // 1200 - 500 - 12 - 2 = 686. The floor of 1 keeps the size positive in a tiny window.
    const float MapWidth = std::max(1.0f, Width - float(Panels.Total()) - float(Handles * ResizeHandleWidth) - 2.0f);
    UMM::Fill(1.0f);
    UMM::BeginSizeBox(MapWidth, BodyHeight);
    DrawMap(*Session, MapWidth, BodyHeight);
    DrawPanels(*Session, Panels, BodyHeight, false);
    UMM::End();

    UPanelWidget* Status = UMM::BeginVerticalBox();
    DrawStatusBar(*Session);
    UMM::End();

    UMM::End();
    // Heights as drawn, for the next frame's body.
    // The wrapping of the toolbar and the status bar may alternate while sizes settle: the body keeps
    // room for their tallest line-up at this size, so the map stays put.
    if (LayoutSize != ComputedSize)
    {
        // A new size starts the measurement over; otherwise the tall toolbar of a narrow window
        // would go on taking room in a wide one. At an unchanged size the heights only grow: a bar
        // drawn at 60, 90 and 60 is kept as 90.
        ToolbarHeight = 0.0;
        StatusBarHeight = 0.0;
    }
    LayoutSize = ComputedSize;
    if (const TOptional<FMMDrawnRect> Rect = GetDrawnRect(Toolbar)) ToolbarHeight = std::max(ToolbarHeight, Rect->GetSize().Y);
    if (const TOptional<FMMDrawnRect> Rect = GetDrawnRect(Status)) StatusBarHeight = std::max(StatusBarHeight, Rect->GetSize().Y);
}

void URZ_WorldDebugWindow::DrawToolbar(URZ_WorldDebugSession& InSession)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    // In a narrow window the buttons go below the wrapping groups instead of to their right.
    const bool bStacked = WindowSize.X < ToolbarStackWidth;
    UMM::PaddingUniform(8.0f);
    if (bStacked) UMM::BeginVerticalBox();
    else UMM::BeginHorizontalBox();

    if (!bStacked) UMM::Fill(1.0f);
    if (UWrapBox* Groups = Cast<UWrapBox>(UMM::BeginWrapBox(TEXT("toolbar.groups")))) Groups->SetInnerSlotPadding(FVector2D(16.0, 6.0));
    // View and menus.
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::BeginHorizontalBox();
    const double Time = Now();
    // The first draw passes 0, as there is no earlier time to measure from. Later gaps are held
    // between 0 and 0.25 s, so neither a clock that steps back nor a long stall reaches the
    // easing: after 2 s it is given 0.25.
    DrawWorldDebugViewSelector(float(LastDrawTime > 0.0 ? std::clamp(Time - LastDrawTime, 0.0, 0.25) : 0.0));
    LastDrawTime = Time;
    UMM::Padding(5.0f, 0.0f, 0.0f, 0.0f);
    DrawMenuButton(TEXT("Canvas"), TEXT("menu.canvas"), FName(TEXT("CreateCanvasMenu")));
    UMM::Padding(5.0f, 0.0f, 0.0f, 0.0f);
    DrawMenuButton(TEXT("Layers"), TEXT("menu.layers"), FName(TEXT("CreateLayersMenu")));
    UMM::End();
    // Panels.
    UMM::BeginHorizontalBox();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    if (DrawWorldDebugToggle(Preferences.bLegend, TEXT("Legend"), TEXT("preference.bLegend"))) Preferences.NotifyChanged(false);
    UMM::Padding(6.0f, 0.0f, 0.0f, 0.0f);
    UMM::BeginRoundedBorder(PanelBackground, 4.0f, FLinearColor(0.34f, 0.43f, 0.52f, 0.35f), 1.0f);
    UMM::PaddingHV(4.0f, 2.0f);
    UMM::BeginHorizontalBox();
    if (DrawWorldDebugToggle(Preferences.bStats, TEXT("Stats"), TEXT("preference.bStats"))) Preferences.NotifyChanged(false);
    UMM::Padding(4.0f, 0.0f, 3.0f, 0.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    if (URZ_WorldDebugStatsTotals* Totals = Cast<URZ_WorldDebugStatsTotals>(UMM::AddWidget(URZ_WorldDebugStatsTotals::StaticClass(), TEXT("stats.totals"))))
    {
        // Refreshed on each draw, also with the statistics panel closed, since the totals stay in
        // the toolbar.
        Totals->Refresh(&InSession);
    }
    // The Stats toggle above may just have changed the preference, so this note appears or goes in
    // the same pass as the click.
    if (!Preferences.bStats)
    {
        UMM::Padding(4.0f, 0.0f, 3.0f, 0.0f);
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Text(TEXT("Cached"), 9.0f, MutedText, false, false);
        UMM::ToolTip(TEXT("Retained statistics; open Stats or press Refresh to update."));
    }
    UMM::End();
    UMM::Padding(6.0f, 0.0f, 0.0f, 0.0f);
    if (DrawWorldDebugToggle(Preferences.bInspector, TEXT("Inspector"), TEXT("preference.bInspector"))) Preferences.NotifyChanged(false);
    UMM::End();
    DrawCaptureControls(InSession);
    UMM::End();

    // Window buttons.
    UMM::Padding(12.0f, bStacked ? 6.0f : 0.0f, 0.0f, 0.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Top);
    if (bStacked) UMM::HAlign(EHorizontalAlignment::HAlign_Right);
    UMM::BeginHorizontalBox();
    const FString Size = Preferences.bMaximized ? TEXT("Restore") : TEXT("Maximize");
    if (Window_Button(Size, TEXT("window.maximize"), FString(), Size))
    {
        Preferences.bMaximized = !Preferences.bMaximized;
        Preferences.NotifyChanged(false);
    }
    UMM::Padding(6.0f, 0.0f, 0.0f, 0.0f);
    DrawMenuButton(TEXT("Quick-Select"), TEXT("menu.quick-select"), FName(TEXT("CreateQuickSelectMenu")));
    UMM::Padding(6.0f, 0.0f, 0.0f, 0.0f);
    // Only the flag is set, so this drawing runs to its end and the open boxes are still closed in
    // order.
    if (Window_Button(TEXT("Close"), TEXT("window.close"), TEXT("Esc"), TEXT("Close"))) bCloseRequested = true;
    UMM::End();

    UMM::End();
}

// Detects a choice by comparing two draws. ChoicesShown holds the text this window selected last
// time, so a different selection now came from the user. If "1 s" was given and "2 s" is found, "2
// s" is returned and the list is rebuilt with Shown selected. Once the caller has stored the
// choice, the next draw passes "2 s" as Shown; a choice the caller drops falls back to the old
// text. On the first call for a key nothing is remembered, so nothing is reported.
std::optional<FString> URZ_WorldDebugWindow::DrawChoice(const FString& Key, const TArray<FString>& Options, const FString& Shown)
{
    UComboBoxString* Combo = Cast<UComboBoxString>(UMM::AddWidget(UComboBoxString::StaticClass(), Key));
    if (!Combo) return std::nullopt;
    std::optional<FString> Chosen;
    // A selection other than the one the window gave is the user's choice.
    if (const FString* Given = ChoicesShown.Find(Key); Given && Combo->GetSelectedIndex() != INDEX_NONE && Combo->GetSelectedOption() != *Given)
    {
        Chosen = Combo->GetSelectedOption();
    }
    // The user's selection has to be read before this, since rebuilding the list replaces it.
    Combo->ClearOptions();
    for (const FString& Option : Options) Combo->AddOption(Option);
    // Shown has to be among the options, or there is no index to select. The functions that build
    // the option lists add it when it is missing.
    Combo->SetSelectedIndex(Options.IndexOfByKey(Shown));
    ChoicesShown.Add(Key, Shown);
    return Chosen;
}

void URZ_WorldDebugWindow::DrawCaptureControls(URZ_WorldDebugSession& InSession)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    // Read once, before the pause button, so the controls in this pass agree with each other even
    // if the click below flips the session's flag.
    const bool bPaused = InSession.bCapturePaused;
    const double Time = Now();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::BeginBorder(bPaused ? GetWorldDebugPausedColor(Time) : FLinearColor(0.34f, 0.43f, 0.52f, 0.3f));
    UMM::PaddingUniform(2.0f);
    UMM::BeginBorder(bPaused ? FLinearColor(0.025f, 0.025f, 0.025f, 1.0f) : PanelBackground);
    UMM::PaddingHV(5.0f, 3.0f);
    UMM::BeginHorizontalBox();

    // Pause and resume: the play and pause glyphs of the icon font.
    UMM::Padding(0.0f, 0.0f, 6.0f, 0.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UButton* Pause = UMM::BeginButton(TEXT("capture-pause"));
    UMM::PaddingHV(2.0f, 1.0f);
    UMM::Text(bPaused ? FString(TEXT("\uF04B")) : FString(TEXT("\uF04C")), 12.0f, bPaused ? Accent : IdleText, false, false);
    UMM::End();
    if (FMMDeclaration* Declared = Window_LastButton()) Declared->ToolTip = bPaused ? TEXT("Resume capture") : TEXT("Pause capture (generation continues)");
    if (UMM::WasClicked(Pause))
    {
        InSession.bCapturePaused = !InSession.bCapturePaused;
        // Resetting the due time lets capture start again without waiting out the rest of the old
        // interval.
        if (!InSession.bCapturePaused) InSession.NextCaptureTime = 0.0;
    }

    // Refresh, cadence and limit: dimmed and disabled while paused.
    const FLinearColor Label = MutedText;
    UMM::RenderOpacity(bPaused ? 0.45f : 1.0f);
    if (UWrapBox* Controls = Cast<UWrapBox>(UMM::BeginWrapBox(TEXT("capture.controls"))))
    {
        Controls->SetInnerSlotPadding(FVector2D(8.0, 4.0));
        Controls->SetExplicitWrapSize(true);
        // The wrap width follows the window between two limits: 400 gives 305, 600 would give 505
        // and is held at 430, and 250 would give 155 and is raised to 180.
        Controls->SetWrapSize(float(std::min(std::max(WindowSize.X - 95.0, 180.0), 430.0)));
        Controls->SetIsEnabled(!bPaused);
    }
    if (Window_Button(TEXT("Refresh"), TEXT("refresh-now"), FString(), TEXT("Update the map and cached statistics"), !bPaused))
    {
        // Asks for a new capture and for new statistics, which the closed panel would otherwise
        // leave as they are. The capture time of the present statistics is stored with the
        // request, so newer ones can be told from them.
        InSession.NextCaptureTime = 0.0;
        InSession.bStatsRefreshRequested = true;
        InSession.StatsRefreshBaseline = InSession.CurrentFrame.StatsCapturedAt;
    }
    UMM::BeginHorizontalBox();
    UMM::Padding(0.0f, 0.0f, 4.0f, 0.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Text(TEXT("Cadence"), 9.0f, Label, false, false);
    const std::optional<FString> Cadence =
        DrawChoice(TEXT("capture.cadence"), GetWorldDebugCadenceOptions(Preferences.CaptureInterval), FormatWorldDebugCadence(Preferences.CaptureInterval));
    // DrawChoice returns the choice and not the widget, so the combo box is reached as the last
    // thing declared. This must come before the next declaration.
    if (UWidget* Combo = GetLastDeclaration() ? GetLastDeclaration()->Widget : nullptr) Combo->SetIsEnabled(!bPaused);
    UMM::End();
    UMM::BeginHorizontalBox();
    UMM::Padding(0.0f, 0.0f, 4.0f, 0.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Text(TEXT("Limit"), 9.0f, Label, false, false);
    const std::optional<FString> Limit = DrawChoice(TEXT("capture.limit"), GetWorldDebugLimitOptions(Preferences.ObservationLimit),
                                                    FormatWorldDebugObservationLimit(Preferences.ObservationLimit));
    if (UWidget* Combo = GetLastDeclaration() ? GetLastDeclaration()->Widget : nullptr) Combo->SetIsEnabled(!bPaused);
    UMM::End();
    UMM::End();

    UMM::End();
    // Applied once the controls are declared, and dropped while paused. Only a value that was
    // chosen is written; a change to both still sends one notification, and the next capture is
    // made due so it can use the new settings.
    if (!bPaused && (Cadence || Limit))
    {
        if (Cadence) Preferences.CaptureInterval = ParseWorldDebugCadenceOption(*Cadence);
        if (Limit) Preferences.ObservationLimit = FCString::Atoi(**Limit);
        Preferences.NotifyChanged(false);
        InSession.NextCaptureTime = 0.0;
    }
}

void URZ_WorldDebugWindow::DrawStatusBar(URZ_WorldDebugSession& InSession)
{
    const double Width = WindowSize.X;
    UMM::PaddingHV(12.0f, 5.0f);
    UMM::BeginHorizontalBox();

    UMM::Fill(1.0f);
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::Padding(0.0f, 0.0f, 12.0f, 0.0f);
    // The key hints wrap onto more lines when the width is short. That makes the status bar
    // taller, which DrawWindow measures for the body.
    if (UWrapBox* Help = Cast<UWrapBox>(UMM::BeginWrapBox(TEXT("status.keys")))) Help->SetInnerSlotPadding(FVector2D(12.0, 4.0));
    static const TCHAR* const Chips[][2] = {{TEXT("Pan"), TEXT("RMB drag")},       {TEXT("Zoom"), TEXT("Wheel")},
                                            {TEXT("Inspect"), TEXT("LMB click")},  {TEXT("Box select"), TEXT("LMB drag")},
                                            {TEXT("Add/remove"), TEXT("Shift-click")}, {TEXT("Actions"), TEXT("RMB click")}};
    for (const auto& Chip : Chips)
    {
        UMM::BeginHorizontalBox();
        UMM::VAlign(EVerticalAlignment::VAlign_Center);
        UMM::Text(Chip[0], 9.0f, MutedText, false, false);
        UMM::Padding(3.0f, 0.0f, 0.0f, 0.0f);
        UMM::BeginBorder(DarkestBackground);
        UMM::PaddingHV(3.0f, 2.0f);
        UMM::Text(Chip[1], 9.0f, Accent, false, false);
        UMM::End();
    }
    UMM::End();

    // The capture group keeps its own size, and the key hints get what is left of the row.
    UMM::AutoSize();
    UMM::VAlign(EVerticalAlignment::VAlign_Center);
    UMM::BeginHorizontalBox();
    UMM::Text(InSession.StatusText, 9.0f, Accent, false, false);
    const bool bPaused = InSession.bCapturePaused;
    // The age is taken with WorldDebugNow and not with the window's Now, whose Clock may be
    // replaced. The time used here has to share its base with CapturedAt, or the difference means
    // nothing.
    const FString Capture = FormatWorldDebugCaptureText(bPaused, Width, WorldDebugNow() - InSession.CurrentFrame.CapturedAt);
    UMM::Padding(8.0f, 0.0f, 0.0f, 0.0f);
    UMM::Text(Capture, 9.0f, bPaused ? GetWorldDebugPausedColor(Now()) : MutedText, false, bPaused);
    UMM::ToolTip(bPaused ? FString(TEXT("Capture paused")) : Capture);
    UMM::Text(FormatWorldDebugObservationCount(InSession.CurrentFrame.Entries.Num(), Width), 9.0f, MutedText, false, false);
    // Appears only when the capture left entries out, so that the count before it is not taken for
    // the full number.
    if (InSession.CurrentFrame.Omitted > 0)
    {
        UMM::Padding(8.0f, 0.0f, 0.0f, 0.0f);
        UMM::Text(FString::Printf(TEXT("%d omitted"), InSession.CurrentFrame.Omitted), 9.0f, WarningText, false, false);
        UMM::ToolTip(TEXT("Capture limit reached. Zoom in or filter layers."));
    }
    UMM::End();

    UMM::End();
}

// ---- Menus and panels

void URZ_WorldDebugWindow::DrawMenuButton(const FString& Label, const FString& Key, FName MakeFunction)
{
    URZ_WorldDebugMenuAnchor* Anchor = BeginWorldDebugMenuAnchor(URZ_WorldDebugMenuAnchor::StaticClass(), Key);
    // The anchor under this key is reused between draws, so class and maker are set only while it
    // has no binding.
    if (Anchor && !Anchor->OnGetUserMenuContent)
    {
        Anchor->MenuClass = URZ_WorldDebugMenu::StaticClass();
        Anchor->BindMenuContent(this, MakeFunction);
    }
    // Window_Button stands first in the condition because it also declares the button. With Anchor
    // tested first, a missing anchor would leave the button out of the toolbar.
    if (Window_Button(Label, Key + TEXT(".button"), FString(), Label) && Anchor) Anchor->ToggleOpen(true);
    UMM::End();
}

namespace
{
URZ_WorldDebugMenu* Window_MakeMenu(URZ_WorldDebugWindow& Window, uint8 MenuKind, bool bQuickSelect)
{
    // A new menu is made on each call, with the window as its outer. Canvas and quick-select both
    // pass kind 0, so only bQuickSelect tells those two apart.
    URZ_WorldDebugMenu* Menu = NewObject<URZ_WorldDebugMenu>(&Window);
    Menu->SetOwningLocalPlayer(Window.GetOwningLocalPlayer());
    Menu->Window = &Window;
    Menu->MenuKind = MenuKind;
    Menu->bQuickSelect = bQuickSelect;
    return Menu;
}
}

URZ_WorldDebugMenu* URZ_WorldDebugWindow::CreateCanvasMenu()
{
    return Window_MakeMenu(*this, 0, false);
}

URZ_WorldDebugMenu* URZ_WorldDebugWindow::CreateLayersMenu()
{
    return Window_MakeMenu(*this, 1, false);
}

URZ_WorldDebugMenu* URZ_WorldDebugWindow::CreateQuickSelectMenu()
{
    return Window_MakeMenu(*this, 0, true);
}

namespace
{
// The statistics panel, a widget of its own, drawn in a region of Width x Height (its list of rows
// scrolls in it when taller).
void Window_StatsRegion(const FString& Key, float Width, float Height, UMMWidget* Panel)
{
    // The paint callback is stored, so it holds the panel weakly and draws nothing once the panel
    // is gone. The key is copied into a std::string that the callback owns, because ImGui needs a
    // char pointer that is still valid when the callback runs.
    TWeakObjectPtr<UMMWidget> Weak(Panel);
    const std::string Id = TCHAR_TO_UTF8(*Key);
    UMM::Paint(Key, std::max(1.0f, Width), std::max(1.0f, Height), [Weak, Id](const FMMDrawnRect& Rect) {
        UMMWidget* Content = Weak.Get();
        if (!Content) return;
        ImGui::SetCursorScreenPos(ImVec2(float(Rect.Min.X), float(Rect.Min.Y)));
        ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.f, 0.f, 0.f, 0.f));
        // The content is drawn only when the child region is visible, but EndChild and
        // PopStyleColor have to run either way to keep ImGui's stacks balanced.
        if (ImGui::BeginChild(Id.c_str(), ImVec2(float(Rect.GetSize().X), float(Rect.GetSize().Y)), false)) Content->DrawFrame();
        ImGui::EndChild();
        ImGui::PopStyleColor();
    });
}
}

void URZ_WorldDebugWindow::DrawPanels(URZ_WorldDebugSession& InSession, const FRZ_WorldDebugPanelWidths& Widths, float Height, bool bBeforeMap)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    if (!bBeforeMap)
    {
        // A panel that is switched on can still have a width of 0 when the window has no room
        // beside the map. It is then left out together with its handle.
        if (!Preferences.bInspector || Widths.Inspector <= 0.0) return;
        // The inspector lies to the right of the map, so its handle is declared before it, on the
        // edge facing the map. The statistics and legend panels declare theirs after their content
        // for the same reason.
        DrawResizeHandle(InspectorHandle, false, false, Widths.Inspector, Widths.Stats + Widths.Legend, Height);
        const float PanelWidth = float(Widths.Inspector);
        UMM::BeginSizeBox(PanelWidth, Height);
        UMM::BeginBorder(InSession.SelectedKeys.Num() > 1 ? FLinearColor(0.02f, 0.045f, 0.062f, 1.0f) : PanelBackground);
        UMM::PaddingUniform(10.0f);
        UMM::BeginVerticalBox();
        UMM::BeginVerticalBox();
        DrawWorldDebugInspectorHeader(InSession);
        UMM::End();
        // The content scrolls in what the header and the footer leave of the panel's height.
        UMM::Fill(1.0f);
        UMM::BeginScrollBox(TEXT("inspector.content"));
        DrawWorldDebugInspectorDetails(InSession);
        UMM::End();
        DrawWorldDebugInspectorFilterFooter(InSession);
        UMM::End();
        return;
    }
    if (Preferences.bStats && Widths.Stats > 0.0)
    {
        // Panel and state are made on first use and then kept, so hiding the panel and showing it
        // again does not lose them.
        if (!StatsPanel) StatsPanel = NewObject<URZ_WorldDebugStatsPanel>(this);
        if (!StatsPanel->State) StatsPanel->State = NewObject<URZ_WorldDebugStatsState>(StatsPanel);
        StatsPanel->State->Sync(&InSession);
        UMM::BeginSizeBox(float(Widths.Stats), Height);
        UMM::BeginBorder(PanelBackground);
        UMM::PaddingUniform(10.0f);
        // The 20 is the padding of 10 on both sides: a panel 300 wide leaves a region of 280.
        Window_StatsRegion(TEXT("stats.panel"), float(Widths.Stats) - 20.0f, Height - 20.0f, StatsPanel);
        DrawResizeHandle(StatsHandle, false, true, Widths.Stats, Widths.Inspector + Widths.Legend, Height);
    }
    if (Preferences.bLegend && Widths.Legend > 0.0)
    {
        UMM::BeginSizeBox(float(Widths.Legend), Height);
        UMM::BeginRoundedBorder(PanelBackground, 0.0f, FLinearColor(0.34f, 0.43f, 0.52f, 0.15f), 1.0f);
        UMM::PaddingUniform(10.0f);
        UMM::BeginVerticalBox();
        // Closing drops the highlight at once, but the legend is still declared to its end in this
        // pass, as its width was fixed before the click was read.
        if (DrawWorldDebugPanelHeader(TEXT("LEGEND"), Preferences.bLegend)) InSession.ClearLegendHighlight();
        UMM::Fill(1.0f);
        UMM::BeginScrollBox(TEXT("legend.content"));
        DrawWorldDebugLegend(InSession);
        UMM::End();
        UMM::End();
        DrawResizeHandle(LegendHandle, true, false, Widths.Legend, Widths.Stats + Widths.Inspector, Height);
    }
}

namespace
{
// Draws a Slate widget in the rect with the frame's mouse input routed to it.
void Window_HostWidget(const char* Id, UWidget& Widget, const FMMDrawnRect& Rect)
{
    ImGui::SetCursorScreenPos(ImVec2(float(Rect.Min.X), float(Rect.Min.Y)));
    FImGuiSlateRenderer::DrawWidget(Id, Widget.TakeWidget(), ImVec2(float(Rect.GetSize().X), float(Rect.GetSize().Y)));
}
}

void URZ_WorldDebugWindow::DrawMap(URZ_WorldDebugSession& InSession, float Width, float Height)
{
    // The map widget is kept across draws, while the window and the session are handed to it again
    // each time.
    if (!Map) Map = NewObject<URZ_WorldDebugMap>(this);
    Map->Window = this;
    Map->Session = &InSession;
    // The callbacks are stored in the map and used after this call returns, so they hold window
    // and session weakly and do nothing once those are gone.
    const TWeakObjectPtr<URZ_WorldDebugWindow> WeakThis(this);
    const TWeakObjectPtr<URZ_WorldDebugSession> WeakSession(&InSession);
    if (!Map->MakeContextMenu)
    {
        // A right click makes a new menu for its point; the map pushes it at the cursor.
        Map->MakeContextMenu = [WeakThis](URZ_WorldDebugMap&) -> UWidget* {
            URZ_WorldDebugWindow* Self = WeakThis.Get();
            if (!Self) return nullptr;
            URZ_WorldDebugContextMenu* Menu = NewObject<URZ_WorldDebugContextMenu>(Self);
            Menu->Window = Self;
            // DrawContextMenu draws and follows the menu through this pointer. Another right click
            // replaces it, and the focus flag is reset so that the new menu can take the focus.
            Self->ContextMenu = Menu;
            Self->bContextMenuFocused = false;
            return Menu;
        };
    }
    if (!Map->DrawHoverCard)
    {
        Map->DrawHoverCard = [](URZ_WorldDebugSession& Hovered, const FString& Key, const FString& ContentKey) {
            DrawWorldDebugHoverCard(&Hovered, Key, ContentKey);
        };
    }
    // Set on each draw, unlike the two callbacks above, so it refers to the session passed in this
    // time.
    Map->PlacementInsetContent = [WeakSession] { DrawWorldDebugPlacementInset(WeakSession.Get()); };
    if (Map->PlacementInset)
    {
        // When shown, the inset itself lets the mouse through while the widgets inside it still
        // receive input. When collapsed it takes no room.
        Map->PlacementInset->SetVisibility(ShowsWorldDebugPlacementInset(InSession) ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
    }
    // The scene is rebuilt before the map is painted, and only once MyMap exists.
    if (Map->MyMap) RebuildMapScene(*Map->MyMap);
    TWeakObjectPtr<URZ_WorldDebugMap> WeakMap(Map.Get());
    MapCanvas = UMM::Paint(MapSlotKey, Width, Height, [WeakMap](const FMMDrawnRect& Rect) {
        if (URZ_WorldDebugMap* Live = WeakMap.Get()) Window_HostWidget("##world-debug-map", *Live, Rect);
    });
}

void URZ_WorldDebugWindow::DrawResizeHandle(TObjectPtr<URZ_WorldDebugResizeHandle>& Handle, bool bLegend, bool bStats, double PanelWidth,
                                            double OtherPanelsWidth, float Height)
{
    // The handle is passed as a reference to one of the window's members, so the widget made here
    // is stored there and reused by later draws.
    if (!Handle) Handle = NewObject<URZ_WorldDebugResizeHandle>(this);
    Handle->bLegend = bLegend;
    Handle->bStats = bStats;
    Handle->Width = PanelWidth;
    // LayoutWidth already has the map's minimum taken off, so the drag limit takes the map into
    // account as well as the other panels.
    Handle->MaxWidth = GetWorldDebugResizeMaxWidth(LayoutWidth, OtherPanelsWidth);
    // With neither flag set the handle belongs to the inspector. The ids are string literals,
    // which live as long as the program, so the callback can keep the bare pointer.
    const char* Id = bStats ? "##resize.stats" : bLegend ? "##resize.legend" : "##resize.inspector";
    const FString Key = bStats ? TEXT("resize.stats") : bLegend ? TEXT("resize.legend") : TEXT("resize.inspector");
    TWeakObjectPtr<URZ_WorldDebugResizeHandle> WeakHandle(Handle.Get());
    UMM::Paint(Key, float(ResizeHandleWidth), Height, [WeakHandle, Id](const FMMDrawnRect& Rect) {
        if (URZ_WorldDebugResizeHandle* Live = WeakHandle.Get()) Window_HostWidget(Id, *Live, Rect);
    });
}

void URZ_WorldDebugWindow::DrawContextMenu()
{
    bContextMenuVisible = false;
    if (!ContextMenu || !FSlateApplication::IsInitialized()) return;
    FSlateApplication& Application = FSlateApplication::Get();
    // The application's menu stack decides whether the menu is still open, so it is searched for
    // this widget on each call. A menu dismissed from elsewhere is noticed this way.
    const TSharedPtr<SWidget> Content = ContextMenu->TakeWidget().ToSharedPtr();
    const FSlateMenu* Pushed = Application.GetMenus().FindByPredicate([&Content](const FSlateMenu& Menu) { return Menu.Content == Content; });
    if (!Pushed)
    {
        // Dismissed: the menu is let go.
        ContextMenu = nullptr;
        return;
    }
    bContextMenuVisible = true;
    // The menu still counts as visible when there is no ImGui frame to draw it in.
    if (!FImGuiIntegration::IsFrameInProgress() || !ImGui::GetCurrentContext()) return;
    ImGui::SetNextWindowPos(ImVec2(float(Pushed->SummonLocation.X), float(Pushed->SummonLocation.Y)));
    // The menu takes the focus once, as it opens.
    if (Pushed->bFocusImmediately && !bContextMenuFocused) ImGui::SetNextWindowFocus();
    // Set on the first draw whether or not focus was asked for, so the menu cannot pull the focus
    // back later.
    bContextMenuFocused = true;
    bool bHovered = false;
    if (ImGui::Begin("##world-debug-context-menu", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings))
    {
        ContextMenu->DrawFrame();
        // Child windows belong to the menu, and an item being held does not hide the hover, so a
        // press or drag inside is not taken for one outside.
        bHovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    }
    // ImGui requires End even when Begin returned false. bHovered is then still false, so a press
    // dismisses the menu.
    ImGui::End();
    // A press anywhere else closes it.
    if (!bHovered && (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)))
    {
        // The pointer and the visible flag are reset right away, so the window does not report a
        // dismissed menu until the next tick.
        Application.DismissAllMenus();
        ContextMenu = nullptr;
        bContextMenuVisible = false;
    }
}
