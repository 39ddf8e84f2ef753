#pragma once

// The debugger's main window: a frame at the top right of the player's screen with the toolbar, the
// side panels (statistics, legend, inspector), the map and the status bar, drawn in immediate mode
// every shown tick through the kit. The window owns the debugger's session. The layout rules are
// plain functions so the sizes can be checked without a window. Game thread only.

#include "CoreMinimal.h"
#include "UI/RZ_WorldDebugPanelBlocks.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "MMWidget.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

#include <optional>

class SRZ_WorldDebugMap;
class UComboBoxString;
class URZ_WorldDebugMap;
class URZ_WorldDebugResizeHandle;
class URZ_WorldDebugPreferences;
class URZ_WorldDebugSession;
struct FGeometry;

namespace RZWorldDebugWindow
{
// Colours of the frame (linear RGBA).
inline const FLinearColor& DarkestBackground = FRZ_WorldDebugPalette::DarkFill;
inline const FLinearColor& PanelBackground = FRZ_WorldDebugPalette::PopupFill;
inline const FLinearColor& MutedText = FRZ_WorldDebugPalette::Muted;
inline const FLinearColor& Accent = FRZ_WorldDebugPalette::Accent;
inline const FLinearColor& IdleText = FRZ_WorldDebugPalette::Text;
inline const FLinearColor& KeyText = FRZ_WorldDebugPalette::BadgeText;
inline const FLinearColor WarningText(1.0f, 0.66f, 0.16f, 1.0f);

// The map keeps at least this width; the side panels share the rest.
inline constexpr double MapMinWidth = 254.0;
inline constexpr double Margin = 24.0;
inline constexpr double RestoredMaxWidth = 1180.0;
inline constexpr double RestoredMaxHeight = 700.0;
inline constexpr double MinWidth = 320.0;
inline constexpr double MinHeight = 240.0;
inline constexpr double PanelMinWidth = 140.0;
inline constexpr double StatsPanelMinWidth = 240.0;
inline constexpr double PanelMaxWidth = 1200.0;
// The width of a panel's resize handle beside it.
inline constexpr double ResizeHandleWidth = 7.0;
// Below this width the toolbar's groups stack; below the other the status bar is short.
inline constexpr double ToolbarStackWidth = 800.0;
inline constexpr double StatusShortWidth = 700.0;
} // namespace RZWorldDebugWindow

// The window's size for a viewport (pixels) at a DPI scale (taken as at least 0.1): the viewport
// less the 24 margin, at least 320 x 240; unless maximised at most 1180 x 700.
FVector2D ComputeWorldDebugWindowSize(const FVector2D& ViewportPixels, double DPIScale, bool bMaximized);

// The side panels' widths in a window of that width: each open panel's saved width clamped
// (statistics to [240, 1200], legend and inspector to [140, 1200]), all scaled down together so they
// never take more than width - 254 (the map keeps 254). A closed panel gets 0.
struct FRZ_WorldDebugPanelWidths
{
    double Stats = 0.0;
    double Legend = 0.0;
    double Inspector = 0.0;
    double Total() const { return Stats + Legend + Inspector; }
};
FRZ_WorldDebugPanelWidths ComputeWorldDebugPanelWidths(double WindowWidth, const URZ_WorldDebugPreferences& Preferences);

// The largest width a resized panel may take: the available width less the other panels', at
// most 1200 and at least 140.
double GetWorldDebugResizeMaxWidth(double AvailableWidth, double OtherPanelsWidth);

// The toolbar's cadence and limit choices: the fixed options plus the shown value when it is not
// among them. The limit is shown clamped to [1024, 65536]; the cadence formatted "%g s".
FString FormatWorldDebugCadence(double Seconds);
FString FormatWorldDebugObservationLimit(int32 Limit);
TArray<FString> GetWorldDebugCadenceOptions(double Seconds);
TArray<FString> GetWorldDebugLimitOptions(int32 Limit);
// The number a chosen option starts with (0 for none).
double ParseWorldDebugCadenceOption(const FString& Option);

// The status bar's capture text: "PAUSED", or "Capture 1.5 s ago" (at least 700 wide) / "1.5 s".
FString FormatWorldDebugCaptureText(bool bPaused, double WindowWidth, double AgeSeconds);
// " / 42 observations" (at least 700 wide) or " / 42 obs".
FString FormatWorldDebugObservationCount(int32 Count, double WindowWidth);

// The paused state's red, pulsing with a period of 4 s at application time Seconds.
FLinearColor GetWorldDebugPausedColor(double Seconds);

// Building blocks the window and its panels draw with, inside a drawing pass.
// A header row: the title, then a close button (key "panel.close") that turns the preference off
// and notifies. True when it was clicked.
bool DrawWorldDebugPanelHeader(const FString& Title, bool& bPreference);
// A toggle chip bound to the bool: a click since the previous frame flips it. True when it changed.
bool DrawWorldDebugToggle(bool& bValue, const FString& Label, const FString& Key);
// Under the inspector while its filter is set: "%d filtered out" and "Clear filter".
void DrawWorldDebugInspectorFilterFooter(URZ_WorldDebugSession& Session);

class URZ_WorldDebugEmmsView;
class URZ_WorldDebugMenu;
// Whether the map's placement inset shows: the session's selected key names an observation of the
// current frame whose placement rule summary is not empty.
bool ShowsWorldDebugPlacementInset(const URZ_WorldDebugSession& Session);
// The inset over the map's top-left corner with the selected observation's placement rules: a
// 410-wide card whose "PLACEMENT RULES / current config" toggle (key "placement.expanded") folds the
// rule rows, each its label and its value in the value's tone. Nothing while it is not shown.
void DrawWorldDebugPlacementInset(URZ_WorldDebugSession* Session);

class URZ_WorldDebugStatsPanel;
class URZ_WorldDebugStatsTotals;

class URZ_WorldDebugWindow : public UMMWidget
{
    DECLARE_CLASS(URZ_WorldDebugWindow, UMMWidget)

public:
    // The key of the map's place in the layout, where the map widget is drawn with its input.
    static constexpr const TCHAR* MapSlotKey = TEXT("map");

    URZ_WorldDebugWindow();

    // Makes the session (outer: the window) and binds it to the owning player.
    virtual void NativeConstruct();
    // Flushes the preferences' pending save and forgets the context menu.
    virtual void NativeDestruct();
    // A close request closes the debugger; otherwise, when shown, the frame is drawn and a pending
    // focus is taken.
    virtual void NativeTick(float DeltaTime);
    // Escape raises the close request.
    virtual FReply NativeOnKeyDown(const FGeometry& Geometry, FName Key);

    void DrawWidget_Implementation() override { DrawWindow(); }
    // The frame: session tick, size, toolbar, body (panels and map) and status bar.
    void DrawWindow();
    void DrawToolbar(URZ_WorldDebugSession& InSession);
    void DrawStatusBar(URZ_WorldDebugSession& InSession);

    // The toolbar's drop-down menus (owned by the window, their Window set): the canvas menu
    // (MenuKind 0), the layers menu (MenuKind 1) and Quick-Select.
    URZ_WorldDebugMenu* CreateCanvasMenu();
    URZ_WorldDebugMenu* CreateLayersMenu();
    URZ_WorldDebugMenu* CreateQuickSelectMenu();

    // The window's size and offset (top right, 12 from the top and right) on the viewport.
    FVector2D GetComputedSize() const { return ComputedSize; }
    // Where the map was drawn in the last frame (screen coordinates), if it was.
    TOptional<FMMDrawnRect> GetMapRect() const;
    // Brings the map canvas's scene up to date (see RebuildWorldDebugMapScene).
    static void RebuildMapScene(const SRZ_WorldDebugMap& Canvas);

    TObjectPtr<URZ_WorldDebugSession> Session;
    // The map widget in the body: its Window and Session are set every frame.
    TObjectPtr<URZ_WorldDebugMap> Map;
    // The resize handles beside the statistics panel, the legend and the inspector; their Width
    // and MaxWidth follow the layout every frame.
    TObjectPtr<URZ_WorldDebugResizeHandle> StatsHandle;
    TObjectPtr<URZ_WorldDebugResizeHandle> LegendHandle;
    TObjectPtr<URZ_WorldDebugResizeHandle> InspectorHandle;
    // The map's open context menu, if any: drawn at the place it was summoned while the menu stack
    // holds it; a press outside it or a carried-out travel closes it.
    TObjectPtr<UMMWidget> ContextMenu;
    bool bContextMenuVisible = false;
    // The window's size in its own units; starts at 1180 x 700 and follows the shown size.
    FVector2D WindowSize = FVector2D(1180.0, 700.0);
    bool bCloseRequested = false;
    bool bFocusPending = false;
    // Whether the window was on screen at its last tick.
    bool bShown = false;
    // The viewport in pixels and its DPI scale, given by whoever shows the window.
    FVector2D ViewportPixels = FVector2D(1280.0, 720.0);
    double DPIScale = 1.0;
    // Visible on screen: set by the host; a hidden window neither draws nor captures.
    bool bOnScreen = true;
    // The application time (seconds) the frame reads; the platform clock when unset.
    TFunction<double()> Clock;

private:
    double Now() const;
    void DrawCaptureControls(URZ_WorldDebugSession& InSession);
    void DrawPanels(URZ_WorldDebugSession& InSession, const struct FRZ_WorldDebugPanelWidths& Widths, float Height, bool bBeforeMap);
    // The map widget in its place, Width x Height, drawn with its mouse input; its context menu,
    // hover card and placement inset are the window's.
    void DrawMap(URZ_WorldDebugSession& InSession, float Width, float Height);
    // The open context menu in a window of its own at its summoning point (an ImGui frame in
    // progress), or forgotten once the menu stack no longer holds it.
    void DrawContextMenu();
    // The resize handle of one panel (which the flags name), Height tall, with its width and the
    // largest width it may take given the other panels' widths.
    void DrawResizeHandle(TObjectPtr<URZ_WorldDebugResizeHandle>& Handle, bool bLegend, bool bStats, double PanelWidth, double OtherPanelsWidth,
                          float Height);
    // A menu anchor labelled Label whose menu (of the debugger's menu class) the window's function
    // of that name creates.
    void DrawMenuButton(const FString& Label, const FString& Key, FName MakeFunction);
    // The combo box of Key showing Shown among Options; the option the user chose since the
    // previous frame, if any.
    std::optional<FString> DrawChoice(const FString& Key, const TArray<FString>& Options, const FString& Shown);

    FVector2D ComputedSize = FVector2D(1180.0, 700.0);
    // Heights of the toolbar and the status bar as drawn in the last frame.
    double ToolbarHeight = 48.0;
    double StatusBarHeight = 28.0;
    FVector2D LayoutSize = FVector2D::ZeroVector;
    TMap<FString, FString> ChoicesShown;
    double LastDrawTime = 0.0;
    // Panels drawn in scrolling regions of their own (the legend's content, the statistics panel).
    TObjectPtr<URZ_WorldDebugStatsPanel> StatsPanel;
    // The map's place in the layout (kept by the kit between frames).
    TWeakObjectPtr<UWidget> MapCanvas;
    // The window's width as laid out this frame, for the handles' largest widths.
    double LayoutWidth = 0.0;
    // The context menu took the focus when it opened; a travel was pending at the last tick.
    bool bContextMenuFocused = false;
    bool bTravelWasPending = false;
};
