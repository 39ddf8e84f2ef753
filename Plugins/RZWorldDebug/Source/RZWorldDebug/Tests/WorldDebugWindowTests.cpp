// The debugger's window: its layout rules, opening and closing through the local player's subsystem
// (focus, consoles, the input layer), the toolbar and status bar as the kit records them, clicks
// through an off-screen ImGui frame, and the camera and travel rows.

#include "Components/Button.h"
#include "Components/ComboBoxString.h"
#include "Blueprint/GameViewportSubsystem.h"
#include "Engine/Console.h"
#include "Framework/Application/SlateApplication.h"
#include "Widgets/Input/SComboButton.h"
#include "Widgets/SWidget.h"
#include "ImGuiIntegration.h"
#include "Layers/RZ_WorldDebugViewState.h"
#include "MM.h"
#include "MMWidget.h"
#include "RZ_ConsoleSubsystem.h"
#include "Session/RZ_WorldDebugSession.h"
#include "TempSavedFolder.h"
#include "UI/RZ_WorldDebugInspectorPanel.h"
#include "UI/RZ_WorldDebugMap.h"
#include "UI/RZ_WorldDebugMapView.h"
#include "UI/RZ_WorldDebugMenus.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "UI/RZ_WorldDebugWindow.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldDebugTestSupport.h"

#include <cmath>
#include <functional>

// ---- Layout rules

TEST(WorldDebugWindowLayout, TheWindowTakesTheViewportLessItsMarginWithinItsBounds)
{
    struct FCase
    {
        const char* Name;
        FVector2D Viewport;
        double DPIScale;
        bool bMaximized;
        FVector2D Expected;
    };
    // The viewport is first divided by the DPI scale and then loses 24 in each direction. At 1280
    // x 720 that leaves 1256 x 696; a restored window caps the width at 1180 and keeps 696, while
    // 1920 x 1080 meets both caps and gives 1180 x 700. For the low scale, 128 / 0.1 is 1280, so
    // the maximised window is 1256 wide. In the floor case 300 - 24 = 276 and 200 - 24 = 176 rise
    // to 320 and 240.
    const FCase Cases[] = {
        {"restored, capped in width", FVector2D(1280.0, 720.0), 1.0, false, FVector2D(1180.0, 696.0)},
        {"restored, capped both ways", FVector2D(1920.0, 1080.0), 1.0, false, FVector2D(1180.0, 700.0)},
        {"maximised: viewport - 24", FVector2D(1920.0, 1080.0), 1.0, true, FVector2D(1896.0, 1056.0)},
        {"never smaller than 320 x 240", FVector2D(300.0, 200.0), 1.0, true, FVector2D(320.0, 240.0)},
        {"DPI scale divides the viewport", FVector2D(2560.0, 1440.0), 2.0, true, FVector2D(1256.0, 696.0)},
        {"a scale under 0.1 counts as 0.1", FVector2D(128.0, 72.0), 0.0, true, FVector2D(1256.0, 696.0)},
        {"a NaN scale counts as 0.1", FVector2D(128.0, 72.0), std::nan(""), false, FVector2D(1180.0, 696.0)},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(ComputeWorldDebugWindowSize(Case.Viewport, Case.DPIScale, Case.bMaximized), Case.Expected) << Case.Name;
    }
}

TEST(WorldDebugWindowLayout, PanelsAreClampedThenScaledSoTheMapKeeps254)
{
    // A fresh object instead of the shared one that GetWorldDebugPreferences returns, so the cases
    // can write extreme and NaN widths without a guard to put them back.
    URZ_WorldDebugPreferences* Preferences = NewObject<URZ_WorldDebugPreferences>();
    struct FCase
    {
        const char* Name;
        double Width;
        bool bStats, bLegend, bInspector;
        double StatsWidth, LegendWidth, InspectorWidth;
        double Stats, Legend, Inspector;
    };
    // The saved widths 480, 240 and 260 add up to 980, and the map keeps 254. At 1180 wide the
    // panels share 926, so K is about 0.945 and they get roughly 453.6, 226.8 and 245.7. At 500
    // wide they share 246, so each takes about a quarter of its saved width.
    const double K = (1180.0 - 254.0) / 980.0;
    const double Narrow = (500.0 - 254.0) / 980.0;
    // The order matters: a width is brought into its own bounds first and scaled afterwards, so a
    // scaled panel may end up under its minimum. Statistics have a minimum of 240, yet the 500
    // wide case gives them about 120. With room to spare the bounds show directly: 100 becomes 240
    // for statistics and 140 for the legend, and 5000 becomes 1200 for the inspector, which
    // together need 1580 of the 3746 available.
    const FCase Cases[] = {
        {"room for all", 1180.0, false, true, true, 480.0, 240.0, 260.0, 0.0, 240.0, 260.0},
        {"three open share 926", 1180.0, true, true, true, 480.0, 240.0, 260.0, 480.0 * K, 240.0 * K, 260.0 * K},
        {"narrow: in proportion", 500.0, true, true, true, 480.0, 240.0, 260.0, 480.0 * Narrow, 240.0 * Narrow, 260.0 * Narrow},
        {"254 wide: no room", 254.0, true, true, true, 480.0, 240.0, 260.0, 0.0, 0.0, 0.0},
        {"narrower than the map", 200.0, true, true, true, 480.0, 240.0, 260.0, 0.0, 0.0, 0.0},
        {"saved widths outside their bounds", 4000.0, true, true, true, 100.0, 100.0, 5000.0, 240.0, 140.0, 1200.0},
        {"a NaN width is the minimum", 4000.0, true, true, false, std::nan(""), std::nan(""), 260.0, 240.0, 140.0, 0.0},
        {"closed panels take nothing", 1180.0, false, false, false, 480.0, 240.0, 260.0, 0.0, 0.0, 0.0},
    };
    for (const FCase& Case : Cases)
    {
        Preferences->bStats = Case.bStats;
        Preferences->bLegend = Case.bLegend;
        Preferences->bInspector = Case.bInspector;
        Preferences->StatsWidth = Case.StatsWidth;
        Preferences->LegendWidth = Case.LegendWidth;
        Preferences->InspectorWidth = Case.InspectorWidth;
        const FRZ_WorldDebugPanelWidths Widths = ComputeWorldDebugPanelWidths(Case.Width, *Preferences);
        EXPECT_NEAR(Widths.Stats, Case.Stats, 1e-9) << Case.Name;
        EXPECT_NEAR(Widths.Legend, Case.Legend, 1e-9) << Case.Name;
        EXPECT_NEAR(Widths.Inspector, Case.Inspector, 1e-9) << Case.Name;
        // The outer maximum covers windows narrower than the map: 200 - 254 is negative, so the
        // panels may then take nothing. The small tolerance absorbs rounding in the scaled widths,
        // whose sum is meant to hit the limit exactly.
        EXPECT_LE(Widths.Total(), std::max(Case.Width - 254.0, 0.0) + 1e-9) << Case.Name;
    }
    EXPECT_EQ(Preferences->InspectorWidth, 260.0) << "the saved value does not change";

    // The arguments are the room for all panels and the part the other panels use. 1000 - 300
    // leaves 700; 1000 - 950 leaves 50, which rises to 140; 3000 - 0 falls to 1200.
    EXPECT_EQ(GetWorldDebugResizeMaxWidth(1000.0, 300.0), 700.0);
    EXPECT_EQ(GetWorldDebugResizeMaxWidth(1000.0, 950.0), 140.0) << "at least 140";
    EXPECT_EQ(GetWorldDebugResizeMaxWidth(3000.0, 0.0), 1200.0) << "at most 1200";
}

TEST(WorldDebugWindowLayout, TheLimitAndCadenceChoicesShowTheSavedValueClampedAndAddItWhenMissing)
{
    // The fixed choices, in the order the combo box offers them. A saved value that is not among
    // them after clamping is appended at the end and not sorted in.
    const TArray<FString> Limits = {TEXT("4096"), TEXT("8192"), TEXT("12288"), TEXT("16384"), TEXT("24576"), TEXT("32768"), TEXT("65536")};
    struct FLimitCase
    {
        int32 Saved;
        const TCHAR* Shown;
        bool bAdded;
    };
    // Clamping comes before the lookup. 100000 becomes 65536, which is already a choice, so
    // nothing is added; 500 becomes 1024, which is not, so the list grows to eight. 20000 lies
    // within the bounds but between two choices, so it is added too, behind 65536.
    for (const FLimitCase& Case : {FLimitCase{100000, TEXT("65536"), false}, FLimitCase{500, TEXT("1024"), true}, FLimitCase{16384, TEXT("16384"), false},
                                   FLimitCase{20000, TEXT("20000"), true}})
    {
        EXPECT_EQ(FormatWorldDebugObservationLimit(Case.Saved), Case.Shown) << Case.Saved;
        TArray<FString> Expected = Limits;
        if (Case.bAdded) Expected.Add(Case.Shown);
        EXPECT_EQ(GetWorldDebugLimitOptions(Case.Saved), Expected) << Case.Saved;
    }
    EXPECT_EQ(GetWorldDebugCadenceOptions(0.5), TArray<FString>({TEXT("0.25 s"), TEXT("0.5 s"), TEXT("1 s"), TEXT("2 s"), TEXT("5 s")}));
    // The cadence list follows the same rule as the limits: 0.75 is no standard choice, so it
    // becomes a sixth entry at the end, whereas 0.5 above leaves the list at five.
    EXPECT_EQ(GetWorldDebugCadenceOptions(0.75).Last(), TEXT("0.75 s"));
    EXPECT_EQ(GetWorldDebugCadenceOptions(0.75).Num(), 6);
    // Parsing has to undo the formatting of the options, unit suffix included, since the text of
    // the chosen option is what has to become the interval again.
    EXPECT_EQ(ParseWorldDebugCadenceOption(TEXT("0.25 s")), 0.25);
    EXPECT_EQ(ParseWorldDebugCadenceOption(TEXT("5 s")), 5.0);
}

TEST(WorldDebugWindowLayout, TheStatusTextsShortenBelow700AndPausedPulsesRed)
{
    struct FCase
    {
        bool bPaused;
        double Width;
        const TCHAR* Capture;
        const TCHAR* Count;
    };
    // 700 itself still counts as wide, and 699 is the first width with short texts. Pausing
    // replaces the age whatever the width, while the count keeps following the width, so a narrow
    // paused window shows PAUSED next to the short count. The age of 1.54 s used below appears
    // with one decimal, as 1.5.
    const FCase Cases[] = {
        {false, 700.0, TEXT("Capture 1.5 s ago"), TEXT(" / 42 observations")},
        {false, 699.0, TEXT("1.5 s"), TEXT(" / 42 obs")},
        {true, 1180.0, TEXT("PAUSED"), TEXT(" / 42 observations")},
        {true, 320.0, TEXT("PAUSED"), TEXT(" / 42 obs")},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(FormatWorldDebugCaptureText(Case.bPaused, Case.Width, 1.54), Case.Capture) << Case.Width;
        EXPECT_EQ(FormatWorldDebugObservationCount(42, Case.Width), Case.Count) << Case.Width;
    }
    struct FColourCase
    {
        double Time;
        FLinearColor Expected;
    };
    // The samples fit a pulse that repeats after four seconds: at 0 it stands midway, at 1
    // brightest, at 3 darkest, and at 5 where it was at 1. The midpoint can be checked per
    // channel, for instance red: (0.8 + 0.2) / 2 = 0.5.
    for (const FColourCase& Case : {FColourCase{0.0, FLinearColor(0.5f, 0.025f, 0.016f, 1.0f)}, FColourCase{1.0, FLinearColor(0.8f, 0.04f, 0.024f, 1.0f)},
                                    FColourCase{3.0, FLinearColor(0.2f, 0.01f, 0.008f, 1.0f)}, FColourCase{5.0, FLinearColor(0.8f, 0.04f, 0.024f, 1.0f)}})
    {
        const FLinearColor Colour = GetWorldDebugPausedColor(Case.Time);
        EXPECT_NEAR(Colour.R, Case.Expected.R, 1e-5) << Case.Time;
        EXPECT_NEAR(Colour.G, Case.Expected.G, 1e-5) << Case.Time;
        EXPECT_NEAR(Colour.B, Case.Expected.B, 1e-5) << Case.Time;
    }
}

// ---- Opening, closing and the window's frame

namespace
{
// The preferences the window tests change, put back afterwards.
struct FWorldDebugPreferencesGuard
{
    // This reference has to stay the first member. Members are initialised in the order they are
    // declared, and the ones below copy their starting values through it.
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    bool bStats = Preferences.bStats;
    bool bLegend = Preferences.bLegend;
    bool bInspector = Preferences.bInspector;
    bool bMaximized = Preferences.bMaximized;
    int32 ObservationLimit = Preferences.ObservationLimit;
    double StatsWidth = Preferences.StatsWidth;
    double LegendWidth = Preferences.LegendWidth;
    double InspectorWidth = Preferences.InspectorWidth;
    double CaptureInterval = Preferences.CaptureInterval;
    // The flush comes last, after the old values are back in place. bPlacementRulesExpanded is not
    // among the saved fields, so a test that changes it has to restore it itself. A preference
    // that a new test changes needs a field above and a line here.
    ~FWorldDebugPreferencesGuard()
    {
        Preferences.bStats = bStats;
        Preferences.bLegend = bLegend;
        Preferences.bInspector = bInspector;
        Preferences.bMaximized = bMaximized;
        Preferences.ObservationLimit = ObservationLimit;
        Preferences.CaptureInterval = CaptureInterval;
        Preferences.StatsWidth = StatsWidth;
        Preferences.LegendWidth = LegendWidth;
        Preferences.InspectorWidth = InspectorWidth;
        Preferences.FlushPendingSave();
    }
};
}

class FWorldDebugWindowTest : public FWorldDebugWorldTest
{
public:
    void SetUp() override
    {
        // The base fixture goes first, because the lines below use its Controller and LocalPlayer.
        // The pawn's place, 500 by 700, is what the opened map is expected to centre on.
        FWorldDebugWorldTest::SetUp();
        AddPawn(FVector(500.0, 700.0, 0.0), Controller);
        Viewport = GiveGameViewport();
        Subsystem = LocalPlayer->GetSubsystem<URZ_WorldDebugSubsystem>();
        // A failed assertion here skips the test body, but gtest still runs TearDown, which
        // therefore checks Subsystem for null.
        ASSERT_NE(Subsystem, nullptr);
        // Slate's users are reset here and again in TearDown, so that the keyboard focus one test
        // sets does not carry over into the next.
        FSlateApplication::Get().ResetUsers();
        FSlateApplication::Create();
    }
    void TearDown() override
    {
        // Closed without restoring focus, and before the base fixture takes down the world that
        // the window's session looks at. A test may already have closed the window, so this call
        // also has to work with nothing open.
        if (Subsystem) Subsystem->CloseWindow(false);
        FSlateApplication::Get().ResetUsers();
        FWorldDebugWorldTest::TearDown();
    }
    void Open()
    {
        // This is a toggle, so the window must be closed when Open is called; otherwise the call
        // would close it. Window is read again at every opening because the subsystem makes its
        // pointer null on closing, while the fixture's copy keeps pointing at the closed window.
        Subsystem->ToggleWindow();
        ASSERT_TRUE(Subsystem->IsOpen());
        Window = Subsystem->Window;
        ASSERT_NE(Window, nullptr);
    }
    // One host frame with the pointer at Mouse.
    void Frame(ImVec2 Mouse = ImVec2(-100.0f, -100.0f), bool bDown = false) { FrameWith(Mouse, ImGuiMouseButton_Left, bDown); }
    // One host frame with the pointer at Mouse, only Button held when bDown, and Wheel notches.
    void FrameWith(ImVec2 Mouse, int Button, bool bDown, float Wheel = 0.0f)
    {
        // The input is written before BeginFrame because ImGui evaluates pointer, buttons and
        // wheel when a frame starts. A change made after that would count for the following frame
        // at the earliest.
        ImGuiIO& IO = Context.GetIO();
        IO.MousePos = Mouse;
        // Every button is rewritten in each frame, so at most one is held and a button used in the
        // previous frame is released without a separate step. A click therefore takes one call
        // with bDown true and another with it false at the same place.
        for (int Index = 0; Index < 3; ++Index) IO.MouseDown[Index] = Index == Button && bDown;
        // Written even when zero, so that notches given to one frame do not act again in the next.
        IO.MouseWheel = Wheel;
        Context.BeginFrame();
        View.Tick(*Subsystem, 1.0f / 60.0f);
        Context.EndFrame();
    }
    // The button holding the text, as drawn in the last frame (in the window, or in In).
    UWidget* ButtonOf(const FString& Text, const UMMWidget* In = nullptr) const
    {
        const UMMWidget* Drawn = In ? In : Window;
        const FMMDeclaration* Label = Drawn->FindText(Text);
        if (!Label) return nullptr;
        const TArray<FMMDeclaration>& Declarations = Drawn->GetDeclarations();
        // Declarations link to their parents by index, so the label found by pointer first has to
        // be turned into its index; comparing addresses works because FindText points into this
        // same array. The walk then climbs to the nearest button, and a text that stands outside
        // any button gives null.
        int32 Index = Declarations.IndexOfByPredicate([Label](const FMMDeclaration& D) { return &D == Label; });
        while (Index != INDEX_NONE && Declarations[Index].Kind != EMMDeclarationKind::Button) Index = Declarations[Index].Parent;
        return Index == INDEX_NONE ? nullptr : Declarations[Index].Widget;
    }
    // Opens the window with placement rules expanded and capture paused, and adds an observation to
    // its frame for the test to fill (the test puts the expanded flag back).
    FRZ_WorldDebugEntry& OpenWithPausedLocation()
    {
        // The flag is set before the window opens, and the window settles before capture is
        // paused, so the session has laid out and captured normally by then. With capture paused,
        // later frames do not replace CurrentFrame and drop the observation added here.
        GetWorldDebugPreferences().bPlacementRulesExpanded = true;
        Open();
        Settle();
        Window->Session->bCapturePaused = true;
        // The reference points into the Entries array and ends when another entry makes the array
        // grow, so the caller must finish filling this entry before adding a second. The caller
        // also has to rebuild the session's entry index and raise its revision before selecting
        // the entry by key.
        return Window->Session->CurrentFrame.Entries.AddDefaulted_GetRef();
    }
    // The first frames lay out from estimated sizes, the next ones from drawn ones until the places
    // stay put.
    void Settle()
    {
        for (int32 Index = 0; Index < 10; ++Index) Frame();
    }
    // A press and release on the button showing Text (in the window, or in In), then the frame in
    // which the click takes effect.
    void Click(const FString& Text, UMMWidget* In = nullptr)
    {
        // The rectangle comes from the last drawn frame, so the widget must have been drawn and
        // have settled; otherwise the press lands where the button used to be. The closing Frame
        // call also moves the pointer off the screen, which leaves nothing hovered afterwards.
        UMMWidget* Drawn = In ? In : Window;
        UWidget* Button = ButtonOf(Text, Drawn);
        ASSERT_NE(Button, nullptr) << *Text;
        const TOptional<FMMDrawnRect> Rect = Drawn->GetDrawnRect(Button);
        ASSERT_TRUE(Rect.IsSet()) << *Text;
        const ImVec2 At(float(Rect->GetCenter().X), float(Rect->GetCenter().Y));
        Frame(At, true);
        Frame(At, false);
        Frame();
    }
    bool HasText(const FString& Text) const { return Window->FindText(Text) != nullptr; }

    // Captures only when the test moves the clock.
    FWorldDebugTestClock Clock;
    // Declared before Guard and thus destroyed after it: members go in reverse order, so the
    // guard's flush of pending preferences runs while this object still exists.
    FTempSavedFolder Saved{"tw-world-debug-window"};
    FWorldDebugPreferencesGuard Guard;
    // The screen size fixes the numbers used in the tests below: 1280 x 720 gives a restored
    // window of 1180 x 696 and a maximised one of 1256 x 696, both wide enough for the long status
    // texts and a toolbar that is not stacked.
    FImGuiOffscreenContext Context{1280.0f, 720.0f};
    FRZ_WorldDebugMapView View;
    UGameViewportClient* Viewport = nullptr;
    URZ_WorldDebugSubsystem* Subsystem = nullptr;
    // Keeps its value after closing, and several tests use it to look at the closed window.
    // Whether a window is open is a question for Subsystem->IsOpen().
    URZ_WorldDebugWindow* Window = nullptr;
};

TEST_F(FWorldDebugWindowTest, OpeningMakesTheWindowTheLayersRootOnThePlayersScreenAndFocusesItOnItsFirstTick)
{
    // Stands in for whatever held focus before the debugger opened. The test keeps a strong
    // reference to the end, so the holder still exists when closing has to hand focus back.
    const TSharedPtr<SWidget> Before = std::make_shared<SWidget>();
    FSlateApplication::Get().SetUserFocus(0, Before, EFocusCause::SetDirectly);
    Open();
    URZ_WorldDebugInputLayer* Layer = Subsystem->InputLayer;
    EXPECT_EQ(Layer->GetRootWidget(), Window);
    EXPECT_EQ(Layer->FocusTarget, Window);
    EXPECT_TRUE(Layer->IsActivated());
    EXPECT_TRUE(Layer->bIsBackHandler);
    EXPECT_TRUE(Layer->bIsModal);
    UGameViewportSubsystem* Screen = UGameViewportSubsystem::Get(LocalPlayer);
    ASSERT_NE(Screen, nullptr);
    EXPECT_TRUE(Screen->IsWidgetAdded(Layer));
    // The expected order is a fixed number, so a change to the layer's place on the player's
    // screen has to be made here as well.
    EXPECT_EQ(Screen->GetWidgetZOrder(Layer), 10010);
    ASSERT_NE(Window->Session, nullptr);
    EXPECT_EQ(Window->Session->GetPlayerController(), Controller);
    EXPECT_EQ(Window->Session->ViewCenter, FVector2D(500.0, 700.0)) << "the map opens on the pawn";
    // Opening merely records that focus is wanted; taking it waits for the first tick. The check
    // after the next Frame call confirms that the flag is then cleared and the window's Slate
    // widget holds focus.
    EXPECT_TRUE(Window->bFocusPending);

    Frame();
    EXPECT_FALSE(Window->bFocusPending);
    EXPECT_EQ(FSlateApplication::Get().GetUser(0)->GetFocusedWidget(), Window->GetCachedWidget()) << "the window took focus";
    // Taken before the toggle so that the session's own flags can be read after closing. A session
    // that still counted as open or visible would be left behind by the window it belonged to.
    URZ_WorldDebugSession* Session = Window->Session;
    Subsystem->ToggleWindow();
    EXPECT_FALSE(Subsystem->IsOpen());
    EXPECT_EQ(Subsystem->Window, nullptr);
    EXPECT_FALSE(Screen->IsWidgetAdded(Layer));
    EXPECT_FALSE(Layer->IsActivated());
    EXPECT_EQ(Layer->GetRootWidget(), nullptr);
    EXPECT_EQ(Layer->FocusTarget, nullptr);
    EXPECT_FALSE(Session->bWindowOpen);
    EXPECT_FALSE(Session->bWindowVisible);
    EXPECT_EQ(FSlateApplication::Get().GetUser(0)->GetFocusedWidget(), Before) << "focus went back";
}

TEST_F(FWorldDebugWindowTest, ClosingGivesFocusToTheViewportWhenTheFormerHolderIsGoneAndLeavesItWithoutRestore)
{
    const TSharedPtr<SWidget> Game = std::make_shared<SWidget>();
    Viewport->SetGameViewportWidget(Game);
    {
        // This block makes the former focus holder disappear. The widget lives in a local pointer
        // and focus is cleared before the block ends, so neither the test nor the user's focus
        // keeps it alive. Closing with restore then has no widget to return to and falls back to
        // the game viewport's.
        TSharedPtr<SWidget> Gone = std::make_shared<SWidget>();
        FSlateApplication::Get().SetUserFocus(0, Gone, EFocusCause::SetDirectly);
        Open();
        FSlateApplication::Get().SetUserFocus(0, nullptr, EFocusCause::Cleared);
    }
    Subsystem->CloseWindow(true);
    EXPECT_EQ(FSlateApplication::Get().GetUser(0)->GetFocusedWidget(), Game);

    Open();
    // One frame is needed for the window to take focus in the first place. Closing with false must
    // then leave focus where it is, even though that widget belongs to the closed window.
    Frame();
    Subsystem->CloseWindow(false);
    EXPECT_EQ(FSlateApplication::Get().GetUser(0)->GetFocusedWidget(), Window->GetCachedWidget()) << "no restore: focus stays";
}

TEST_F(FWorldDebugWindowTest, EveryWayOfClosingEndsTheDebuggerOnTheNextTick)
{
    struct FCase
    {
        const char* Name;
        std::function<void(FWorldDebugWindowTest&)> Close;
        bool bNextTick;
    };
    // The first three ways come from within the window or its layer and just set bCloseRequested,
    // which the next tick carries out; the window is thus not torn down in the middle of handling
    // its own key or click. The last two act from outside and close it during the call.
    const FCase Cases[] = {
        {"Escape", [](FWorldDebugWindowTest& T) { EXPECT_TRUE(T.Window->NativeOnKeyDown(FGeometry(), FName(TEXT("Escape"))).IsEventHandled()); }, true},
        {"the back action", [](FWorldDebugWindowTest& T) { EXPECT_TRUE(T.Subsystem->InputLayer->NativeOnHandleBackAction()); }, true},
        {"the Close button", [](FWorldDebugWindowTest& T) { T.Click(TEXT("Close")); }, true},
        {"the platform deactivates the layer", [](FWorldDebugWindowTest& T) { T.Subsystem->InputLayer->DeactivateWidget(); }, false},
        {"the console command", [](FWorldDebugWindowTest& T) { T.Subsystem->ToggleWindow(); }, false},
    };
    for (const FCase& Case : Cases)
    {
        // Each round opens a new window by toggling, which depends on the previous round having
        // really closed its own. A way of closing that failed would make the following Open fail
        // too.
        Open();
        Settle();
        Case.Close(*this);
        if (Case.bNextTick)
        {
            // This holds for the Close button as well, although Click runs three frames: the last
            // of them registers the click and sets the request, and it takes one more tick to act
            // on it.
            EXPECT_TRUE(Subsystem->IsOpen()) << Case.Name << ": not at once";
            EXPECT_TRUE(Window->bCloseRequested) << Case.Name;
            Frame();
        }
        EXPECT_FALSE(Subsystem->IsOpen()) << Case.Name;
    }
    // Window still points at the window closed in the last round, which is enough to ask how it
    // answers a key. An unhandled reply lets the key travel on to other widgets.
    EXPECT_FALSE(Window->NativeOnKeyDown(FGeometry(), FName(TEXT("A"))).IsEventHandled()) << "other keys go on";
    // A layer made on its own has no debugger window to close. Reporting the back action as
    // handled would swallow it, so the answer has to be false.
    URZ_WorldDebugInputLayer* Lone = NewObject<URZ_WorldDebugInputLayer>();
    EXPECT_FALSE(Lone->NativeOnHandleBackAction()) << "without a window the back action is not handled";
}

TEST_F(FWorldDebugWindowTest, OpeningClosesTheDeveloperConsoleAndTheViewportConsole)
{
    Viewport->ViewportConsole = NewObject<UConsole>(Viewport);
    Viewport->ViewportConsole->FakeGotoState(UConsole::Open);
    // The player may have no console subsystem, so both the opening and the later check depend on
    // this pointer. The viewport console is tested in either case.
    URZ_ConsoleSubsystem* Console = URZ_ConsoleSubsystem::ForPlayer(Controller);
    if (Console) Console->OpenView();
    Open();
    // An unnamed state is how the engine's console says it is closed; UConsole::Open, set above,
    // is its state while shown at full height.
    EXPECT_EQ(Viewport->ViewportConsole->GetConsoleState(), NAME_None);
    if (Console)
    {
        EXPECT_FALSE(Console->IsViewOpen());
    }
}

TEST_F(FWorldDebugWindowTest, WithoutAScreenForTheLayerNothingStaysOpen)
{
    // Without a viewport client there is no screen to put the input layer on. The toggle must then
    // undo what it had prepared, so that window and layer are both null and a later toggle starts
    // afresh.
    LocalPlayer->ViewportClient = nullptr;
    Subsystem->ToggleWindow();
    EXPECT_FALSE(Subsystem->IsOpen());
    EXPECT_EQ(Subsystem->Window, nullptr);
    EXPECT_EQ(Subsystem->InputLayer, nullptr);
}

TEST_F(FWorldDebugWindowTest, TheToolbarAndStatusBarShowTheirControlsAndKeyHelp)
{
    // Closing the statistics panel is what this test relies on for the Cached label, whose tool
    // tip is checked further down. The guard puts the preference back afterwards.
    GetWorldDebugPreferences().bStats = false;
    Open();
    Settle();
    for (const TCHAR* Text : {TEXT("Legend"), TEXT("Stats"), TEXT("Cached"), TEXT("Inspector"), TEXT("Refresh"), TEXT("Cadence"), TEXT("Limit"),
                              TEXT("Maximize"), TEXT("Close"), TEXT("Esc"), TEXT("\uF04C")})
    {
        EXPECT_TRUE(HasText(Text)) << *FString(Text);
    }
    // Pairs of an action and the gesture that performs it. Both texts must be shown, and the
    // gesture is the one drawn in the accent colour.
    const TCHAR* const Chips[][2] = {{TEXT("Pan"), TEXT("RMB drag")},       {TEXT("Zoom"), TEXT("Wheel")},
                                     {TEXT("Inspect"), TEXT("LMB click")},  {TEXT("Box select"), TEXT("LMB drag")},
                                     {TEXT("Add/remove"), TEXT("Shift-click")}, {TEXT("Actions"), TEXT("RMB click")}};
    for (const auto& Chip : Chips)
    {
        ASSERT_TRUE(HasText(Chip[0])) << *FString(Chip[0]);
        EXPECT_EQ(Window->FindText(Chip[1])->Color, RZWorldDebugWindow::Accent) << *FString(Chip[1]);
    }
    EXPECT_EQ(Window->FindText(TEXT("Cached"))->ToolTip, TEXT("Retained statistics; open Stats or press Refresh to update."));
    // The count is found by its leading separator, since its number depends on what the session
    // captured. The expected text takes the number from the same frame, so the test does not fix
    // how many observations the test world yields.
    EXPECT_EQ(Window->GetDeclarations()[Window->GetDeclarations().IndexOfByPredicate([](const FMMDeclaration& D) {
                  return D.Kind == EMMDeclarationKind::Text && D.Text.StartsWith(TEXT(" / "));
              })].Text,
              FString::Printf(TEXT(" / %d observations"), Window->Session->CurrentFrame.Entries.Num()));
    const TOptional<FMMDrawnRect> Map = Window->GetMapRect();
    ASSERT_TRUE(Map.IsSet());
    // The map has to exceed the 254 that the panel layout reserves for it, which shows that it
    // gets the unused width and not just its minimum.
    EXPECT_GT(Map->GetSize().X, 254.0);
    EXPECT_GT(Map->GetSize().Y, 240.0);

    // Written straight into the captured frame. It survives the next Frame call because the test
    // clock stands still, so no new capture replaces it.
    Window->Session->CurrentFrame.Omitted = 7;
    Frame();
    ASSERT_TRUE(HasText(TEXT("7 omitted")));
    EXPECT_EQ(Window->FindText(TEXT("7 omitted"))->ToolTip, TEXT("Capture limit reached. Zoom in or filter layers."));
    EXPECT_EQ(Window->FindText(TEXT("7 omitted"))->Color, RZWorldDebugWindow::WarningText);
}

TEST_F(FWorldDebugWindowTest, ANarrowWindowStacksItsToolbarAndShortensItsStatus)
{
    Open();
    // The window's own clock is replaced by a constant, so the age shown does not depend on how
    // long the test takes.
    Window->Clock = [] { return 0.0; };
    Frame();
    Frame();
    // Counts the texts that begin with the long form's word. The count, not mere presence, is
    // checked, so a status bar that declared the text twice would fail as well.
    const auto CaptureTexts = [this] {
        int32 Long = 0;
        for (const FMMDeclaration& D : Window->GetDeclarations()) Long += D.Kind == EMMDeclarationKind::Text && D.Text.StartsWith(TEXT("Capture ")) ? 1 : 0;
        return Long;
    };
    EXPECT_EQ(CaptureTexts(), 1);
    EXPECT_TRUE(Window->GetDeclarations().ContainsByPredicate([](const FMMDeclaration& D) { return D.Text.EndsWith(TEXT(" observations")); }));

    // A 700 x 600 screen gives a window of 676 x 576 after the margin of 24. Being below 700 it
    // uses the short status texts, and being below 800 it also stacks the toolbar. The second
    // frame is there so that the layout can follow the size found in the first.
    Context.GetIO().DisplaySize = ImVec2(700.0f, 600.0f);
    Frame();
    Frame();
    EXPECT_EQ(Window->WindowSize, FVector2D(676.0, 576.0));
    EXPECT_EQ(CaptureTexts(), 0) << "below 700 no \"Capture \"";
    EXPECT_TRUE(Window->GetDeclarations().ContainsByPredicate([](const FMMDeclaration& D) { return D.Text.EndsWith(TEXT(" obs")); }));
    // The toolbar's groups: stacked in a vertical box below 800.
    const FMMDeclaration* Legend = Window->FindText(TEXT("Legend"));
    ASSERT_NE(Legend, nullptr);
    const TArray<FMMDeclaration>& Declarations = Window->GetDeclarations();
    // Climbs from the Legend label to the nearest wrap box, which is the toolbar group that holds
    // it. How the groups are arranged is then told by that box's parent.
    int32 Index = Legend->Parent;
    while (Index != INDEX_NONE && Declarations[Index].Kind != EMMDeclarationKind::WrapBox) Index = Declarations[Index].Parent;
    ASSERT_NE(Index, INDEX_NONE);
    EXPECT_EQ(Declarations[Declarations[Index].Parent].Kind, EMMDeclarationKind::VerticalBox);
}

TEST_F(FWorldDebugWindowTest, PauseDimsTheCaptureControlsAndResumingCapturesAtOnce)
{
    Open();
    Settle();
    Click(TEXT("\uF04C"));
    URZ_WorldDebugSession& Session = *Window->Session;
    ASSERT_TRUE(Session.bCapturePaused);
    Frame();
    EXPECT_TRUE(HasText(TEXT("\uF04B"))) << "the play glyph";
    ASSERT_TRUE(HasText(TEXT("PAUSED")));
    EXPECT_TRUE(Window->FindText(TEXT("PAUSED"))->bBold);
    EXPECT_EQ(Window->FindText(TEXT("PAUSED"))->ToolTip, TEXT("Capture paused"));
    EXPECT_FALSE(ButtonOf(TEXT("Refresh"))->GetIsEnabled());
    // The time of the next capture shows whether a click asked for one: Refresh moves it, so an
    // unchanged value together with the unset statistics request proves that the disabled button
    // did nothing.
    const double Next = Session.NextCaptureTime;
    Click(TEXT("Refresh"));
    EXPECT_EQ(Session.NextCaptureTime, Next) << "a disabled Refresh does nothing";
    EXPECT_FALSE(Session.bStatsRefreshRequested);

    // A time far beyond the test clock. No capture would come due by itself, so a smaller value
    // after the click can just come from the resume, and the same trick is used for Refresh below.
    Session.NextCaptureTime = 1.0e12;
    Click(TEXT("\uF04B"));
    EXPECT_FALSE(Session.bCapturePaused);
    EXPECT_LT(Session.NextCaptureTime, 1.0e12) << "resuming captured at once";
    Session.NextCaptureTime = 1.0e12;
    Click(TEXT("Refresh"));
    EXPECT_TRUE(Session.bStatsRefreshRequested);
    EXPECT_LT(Session.NextCaptureTime, 1.0e12);
}

TEST_F(FWorldDebugWindowTest, TogglesMaximiseAndTheLimitChoiceChangeThePreferencesAndNotify)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    // Fixed starting values, whatever the saved preferences hold: the legend is on so that one
    // click turns it off, the window is restored so that Maximize is the label shown, and the
    // limit lies above the largest choice.
    Preferences.bLegend = true;
    Preferences.bMaximized = false;
    Preferences.ObservationLimit = 100000;
    Open();
    Settle();
    // The revision is read after the window has settled, so the increase checked below belongs to
    // the click and not to the opening. It is what tells others that the preferences changed.
    uint64 Revision = Preferences.Revision;
    Click(TEXT("Legend"));
    EXPECT_FALSE(Preferences.bLegend);
    EXPECT_GT(Preferences.Revision, Revision);

    Click(TEXT("Maximize"));
    EXPECT_TRUE(Preferences.bMaximized);
    // The click changes the preference during a frame, and the button's label and the window's
    // size follow when the window is drawn again. 1280 - 24 gives the maximised width of 1256.
    Frame();
    EXPECT_TRUE(HasText(TEXT("Restore")));
    EXPECT_EQ(Window->GetComputedSize(), FVector2D(1256.0, 696.0));

    // The limit shows the saved 100000 clamped; a choice sets it and captures at once.
    UComboBoxString* Limit = nullptr;
    // The combo boxes carry no name to search for, so the limit's is known by its first option;
    // the cadence's list begins with 0.25 s instead. If several matched, the last would be used.
    for (const FMMDeclaration& D : Window->GetDeclarations())
    {
        UComboBoxString* Combo = Cast<UComboBoxString>(D.Widget);
        if (Combo && Combo->GetOptionCount() > 0 && Combo->GetOptionAtIndex(0) == TEXT("4096")) Limit = Combo;
    }
    ASSERT_NE(Limit, nullptr);
    EXPECT_EQ(Limit->GetSelectedOption(), TEXT("65536"));
    EXPECT_EQ(Limit->GetOptionCount(), 7);
    Revision = Preferences.Revision;
    Window->Session->NextCaptureTime = 1.0e12;
    // Index 1 is 8192. Setting the index directly skips opening the list with the pointer, and the
    // frames that follow let the window notice the new selection and apply it.
    Limit->SetSelectedIndex(1);
    Frame();
    Frame();
    EXPECT_EQ(Preferences.ObservationLimit, 8192);
    EXPECT_GT(Preferences.Revision, Revision);
    EXPECT_LT(Window->Session->NextCaptureTime, 1.0e12);
    EXPECT_EQ(Limit->GetSelectedOption(), TEXT("8192"));
}

TEST_F(FWorldDebugWindowTest, AClickOnTheMapSelectsWhatIsUnderIt)
{
    Open();
    Settle();
    URZ_WorldDebugSession& Session = *Window->Session;
    const FRZ_WorldDebugEntry* Pawn = nullptr;
    // Finds a positioned observation of the Clients layer, the last one if there are several. The
    // null check that follows matters because an empty capture would leave nothing to click.
    for (const FRZ_WorldDebugEntry& Entry : Session.CurrentFrame.Entries) Pawn = Entry.Layer == ERZ_WorldDebugLayer::Clients && Entry.bHasPosition ? &Entry : Pawn;
    ASSERT_NE(Pawn, nullptr);
    const FString Key = Pawn->Key;
    const TOptional<FMMDrawnRect> Map = Window->GetMapRect();
    ASSERT_TRUE(Map.IsSet());
    // The pawn stands at the view's centre.
    const ImVec2 Centre(float(Map->GetCenter().X), float(Map->GetCenter().Y));
    // No closing frame is needed here, unlike in Click: the map selects in the frame in which the
    // button is released.
    Frame(Centre, true);
    Frame(Centre, false);
    EXPECT_EQ(Session.SelectedKey, Key);
    // A drag is no click: it box-selects, here a box away from the pawn.
    Session.SelectKey(FString());
    Frame(ImVec2(Centre.x - 120.0f, Centre.y - 100.0f), true);
    Frame(ImVec2(Centre.x - 60.0f, Centre.y - 50.0f), true);
    Frame(ImVec2(Centre.x - 60.0f, Centre.y - 50.0f), false);
    EXPECT_TRUE(Session.SelectedKey.IsEmpty());
}


TEST_F(FWorldDebugWindowTest, ThePanelsTakeTheirScaledWidthsAndTheMapTheRest)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    Preferences.bStats = false;
    Preferences.bLegend = true;
    Preferences.bInspector = true;
    Open();
    Settle();
    const TOptional<FMMDrawnRect> Both = Window->GetMapRect();
    ASSERT_TRUE(Both.IsSet());
    // Calculated while both panels are open and kept for the comparison after the click, when the
    // inspector's share has to be known although the panel is gone.
    const FRZ_WorldDebugPanelWidths Widths = ComputeWorldDebugPanelWidths(Window->GetComputedSize().X, Preferences);
    // Each open panel has its resize handle beside it.
    EXPECT_NEAR(Both->GetSize().X, Window->GetComputedSize().X - Widths.Total() - 2.0 * RZWorldDebugWindow::ResizeHandleWidth - 2.0, 1.0);

    Click(TEXT("Inspector"));
    ASSERT_FALSE(Preferences.bInspector);
    // Closing a panel moves the others, so the layout has to come to rest again before the map's
    // rectangle is compared to within one pixel.
    Settle();
    const TOptional<FMMDrawnRect> LegendOnly = Window->GetMapRect();
    ASSERT_TRUE(LegendOnly.IsSet());
    EXPECT_NEAR(LegendOnly->GetSize().X - Both->GetSize().X, Widths.Inspector + RZWorldDebugWindow::ResizeHandleWidth, 1.0)
        << "the inspector's room and its handle's go to the map";
    EXPECT_NEAR(LegendOnly->Min.X, Both->Min.X, 1.0) << "the legend stays left of the map";
}

TEST_F(FWorldDebugWindowTest, ARightDragOnTheMapPansAndTheWheelZoomsAboutTheCursor)
{
    Open();
    Settle();
    URZ_WorldDebugSession& Session = *Window->Session;
    const TOptional<FMMDrawnRect> Map = Window->GetMapRect();
    ASSERT_TRUE(Map.IsSet());
    const FVector2D Size = Map->GetSize();
    const ImVec2 Centre(float(Map->GetCenter().X), float(Map->GetCenter().Y));
    // The world point under a window point of the map canvas as last laid out.
    ASSERT_NE(Window->Map, nullptr);
    ASSERT_NE(Window->Map->MyMap, nullptr);
    // ViewScale is world units per pixel, so the offset from the canvas centre is multiplied by it
    // and added to the view's centre. At a scale of 100, a cursor 10 pixels right of the centre
    // lies 1000 units to the right of ViewCenter. Session and geometry are read at each call,
    // which lets the same function serve before and after a pan or zoom.
    const auto WorldUnder = [&](const ImVec2& At) {
        const FGeometry Drawn = Window->Map->MyMap->GetCachedGeometry();
        return (FVector2D(At.x, At.y) - Drawn.GetAbsolutePosition() - Drawn.GetLocalSize() / 2.0) * Session.ViewScale + Session.ViewCenter;
    };

    // Pan: the world point grabbed stays under the cursor; no context point, no selection.
    Session.SelectKey(FString());
    // The world point is read before the press. Dragging 60 pixels right and 30 up must move the
    // view's centre by 60 times the scale to the left and 30 times the scale down, so that this
    // point ends up under the new cursor place.
    const FVector2D Grabbed = WorldUnder(Centre);
    const FVector2D CentreBefore = Session.ViewCenter;
    const ImVec2 To(Centre.x + 60.0f, Centre.y - 30.0f);
    // The button goes down, travels through a point on the way and is released at the end without
    // moving again. The travel is what sets a pan apart from a right click, which would open the
    // context menu and set a context point.
    FrameWith(Centre, ImGuiMouseButton_Right, true);
    FrameWith(ImVec2(Centre.x + 20.0f, Centre.y - 10.0f), ImGuiMouseButton_Right, true);
    FrameWith(To, ImGuiMouseButton_Right, true);
    FrameWith(To, ImGuiMouseButton_Right, false);
    EXPECT_NE(Session.ViewCenter, CentreBefore);
    EXPECT_TRUE(WorldUnder(To).Equals(Grabbed, 1e-6));
    EXPECT_FALSE(Session.bHasContextPoint);
    EXPECT_TRUE(Session.SelectedKey.IsEmpty());

    // Zoom: 0.82 per notch towards the map, the point under the cursor kept.
    const struct
    {
        float Notches;
        double Factor;
    } Cases[] = {{1.0f, 0.82}, {-1.0f, 1.0 / 0.82}, {2.0f, 0.82 * 0.82}};
    // Whole pixels: the frame floors the pointer's position.
    const ImVec2 Cursor(std::floor(float(Map->Min.X + Size.X * 0.25)), std::floor(float(Map->Min.Y + Size.Y * 0.7)));
    for (const auto& Case : Cases)
    {
        // The scale returns to 100 for every case so that the factors do not build up from one to
        // the next. The view's centre is left as the previous zoom put it, which is why the point
        // under the cursor is read again.
        Session.ViewScale = 100.0;
        Frame(Cursor);
        const FVector2D Before = WorldUnder(Cursor);
        FrameWith(Cursor, ImGuiMouseButton_Left, false, Case.Notches);
        EXPECT_NEAR(Session.ViewScale, 100.0 * Case.Factor, 1e-9) << Case.Notches;
        EXPECT_TRUE(WorldUnder(Cursor).Equals(Before, 1e-6)) << Case.Notches;
    }
}

TEST_F(FWorldDebugWindowTest, DraggingAPanelsHandleChangesItsWidthWithinItsLargest)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    Preferences.bStats = true;
    Preferences.bLegend = true;
    Preferences.bInspector = true;
    // Together the three widths take 660, which fits into the 926 a window of 1180 leaves beside
    // the map. No panel is scaled at the start, so a handle's travel can be compared directly with
    // the change in width.
    Preferences.StatsWidth = 240.0;
    Preferences.LegendWidth = 200.0;
    Preferences.InspectorWidth = 220.0;
    Open();
    Settle();
    struct FCase
    {
        const char* Name;
        TObjectPtr<URZ_WorldDebugResizeHandle> URZ_WorldDebugWindow::*Handle;
        double URZ_WorldDebugPreferences::*Width;
        float Travel;
        bool bInspector;
    };
    // The cases build on one another, as no width is reset in between. In a window 1180 wide,
    // statistics go from 240 to 270 and the legend from 200 to 240; a travel of -300 would take
    // the legend to -60, so it stops at 140. The inspector goes from 220 to 270 and then stops at
    // 926 - 270 - 140 = 516.
    const FCase Cases[] = {
        {"statistics widen to the right", &URZ_WorldDebugWindow::StatsHandle, &URZ_WorldDebugPreferences::StatsWidth, 30.0f, false},
        {"legend widens to the right", &URZ_WorldDebugWindow::LegendHandle, &URZ_WorldDebugPreferences::LegendWidth, 40.0f, false},
        {"legend narrows to the left, not below 140", &URZ_WorldDebugWindow::LegendHandle, &URZ_WorldDebugPreferences::LegendWidth, -300.0f, false},
        {"inspector widens to the left", &URZ_WorldDebugWindow::InspectorHandle, &URZ_WorldDebugPreferences::InspectorWidth, -50.0f, true},
        {"inspector stops at its largest", &URZ_WorldDebugWindow::InspectorHandle, &URZ_WorldDebugPreferences::InspectorWidth, -2000.0f, true},
    };
    for (const FCase& Case : Cases)
    {
        Settle();
        URZ_WorldDebugResizeHandle* Handle = Window->*Case.Handle;
        ASSERT_NE(Handle, nullptr) << Case.Name;
        // The handle follows the layout: its panel's width and the room the others leave.
        const FRZ_WorldDebugPanelWidths Widths = ComputeWorldDebugPanelWidths(Window->GetComputedSize().X, Preferences);
        // Comparing the pointers to members tells which panel the case concerns, so the shown
        // width comes from the layout and not from the saved preference, which may differ once
        // panels are scaled.
        const double Shown = Case.Width == &URZ_WorldDebugPreferences::StatsWidth  ? Widths.Stats
                             : Case.Width == &URZ_WorldDebugPreferences::LegendWidth ? Widths.Legend
                                                                                     : Widths.Inspector;
        EXPECT_NEAR(Handle->Width, Shown, 1e-9) << Case.Name;
        // The handle's limit is found from the room beside the map and from what the other panels
        // show, so it changes whenever one of them is resized. That is why it is checked anew in
        // each case.
        EXPECT_NEAR(Handle->MaxWidth, GetWorldDebugResizeMaxWidth(Window->GetComputedSize().X - 254.0, Widths.Total() - Shown), 1e-9) << Case.Name;
        const FGeometry Geometry = Handle->TakeWidget()->GetCachedGeometry();
        ASSERT_GT(Geometry.GetLocalSize().X, 0.0) << Case.Name << ": drawn";
        const FVector2D At = Geometry.GetAbsolutePosition() + Geometry.GetLocalSize() / 2.0;
        const ImVec2 Press(float(At.X), float(At.Y));
        // The inspector lies right of its handle, so moving the handle left widens it and the sign
        // of the travel is reversed. The inner maximum keeps the upper bound from falling below
        // 140, since std::clamp is undefined when its bounds are the wrong way round.
        const double Expected = std::clamp(Shown + (Case.bInspector ? -Case.Travel : Case.Travel), 140.0, std::max(Handle->MaxWidth, 140.0));
        const uint64 Revision = Preferences.Revision;
        // A frame with the pointer resting on the handle comes before the press, so that the
        // handle is already hovered when the button goes down.
        Frame(Press);
        Frame(Press, true);
        Frame(ImVec2(Press.x + Case.Travel, Press.y), true);
        Frame(ImVec2(Press.x + Case.Travel, Press.y), false);
        EXPECT_NEAR(Preferences.*Case.Width, Expected, 1e-6) << Case.Name;
        EXPECT_GT(Preferences.Revision, Revision) << Case.Name;
    }
}

// The toolbar's three menu buttons are the debugger's combo-button anchors: a click opens (on the
// combo button) a debugger menu made by the window's function, of the button's kind, drawing its
// content; a second click closes it, and closing a menu ends a layer spotlight at once.
TEST_F(FWorldDebugWindowTest, TheToolbarsMenusAreDebuggerMenusOfTheirKindThatEndTheSpotlightAsTheyClose)
{
    struct FCase
    {
        const TCHAR* Button;
        uint8 MenuKind;
        bool bQuickSelect;
        const TCHAR* Title;
    };
    // Canvas and Quick-Select share kind 0 and differ by the flag alone, so both values have to be
    // checked to know that the right menu was made.
    const FCase Cases[] = {
        {TEXT("Canvas"), 0, false, TEXT("CANVAS PREFERENCES")},
        {TEXT("Layers"), 1, false, TEXT("VISIBLE LAYERS")},
        {TEXT("Quick-Select"), 0, true, TEXT("QUICK-SELECT")},
    };
    Open();
    Settle();
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Button);
        UWidget* Button = ButtonOf(Case.Button);
        ASSERT_NE(Button, nullptr);
        const FMMDeclaration* Declared = Window->FindDeclaration(Button);
        ASSERT_NE(Declared, nullptr);
        ASSERT_NE(Declared->Parent, INDEX_NONE);
        // The anchor is found through the declarations: the parent of the toolbar button must be
        // the debugger's own anchor type, and the cast gives null for any other container.
        URZ_WorldDebugMenuAnchor* Anchor = Cast<URZ_WorldDebugMenuAnchor>(Window->GetDeclarations()[Declared->Parent].Widget);
        ASSERT_NE(Anchor, nullptr) << "the button sits in the debugger's anchor";
        ASSERT_NE(Anchor->GetComboButton(), nullptr) << "built as it was declared";
        EXPECT_EQ(Anchor->MenuClass.Get(), URZ_WorldDebugMenu::StaticClass());

        Click(Case.Button);
        ASSERT_TRUE(Anchor->GetComboButton()->IsOpen());
        URZ_WorldDebugMenu* Menu = Cast<URZ_WorldDebugMenu>(Anchor->GetMenuWidget());
        ASSERT_NE(Menu, nullptr);
        EXPECT_EQ(Menu->Window, Window);
        EXPECT_EQ(Menu->GetOuter(), Window);
        EXPECT_EQ(Menu->MenuKind, Case.MenuKind);
        EXPECT_EQ(Menu->bQuickSelect, Case.bQuickSelect);
        // Click ends with the frame that opens the menu; this further frame has the menu draw its
        // content, without which its title could not be found.
        Frame();
        EXPECT_NE(Menu->FindText(Case.Title), nullptr);

        // The spotlight is set while the menu is open, so that its disappearance after the second
        // click has to come from the closing.
        Window->Session->FocusedLayer = ERZ_WorldDebugLayer::Biomes;
        Click(Case.Button);
        EXPECT_FALSE(Anchor->IsOpen());
        EXPECT_FALSE(Anchor->GetComboButton()->IsOpen());
        EXPECT_FALSE(Window->Session->FocusedLayer.has_value()) << "the closed menu ended the spotlight";
    }
}

// ---- The map's context menu, hover card and placement inset

namespace
{
// The pawn of the window tests' local player, as the current frame holds it.
const FRZ_WorldDebugEntry* WindowTest_Pawn(const URZ_WorldDebugSession& Session)
{
    // The result points into the session's current frame and is good until that frame is replaced,
    // so callers copy what they need before running more frames. It is null when no positioned
    // client was captured.
    for (const FRZ_WorldDebugEntry& Entry : Session.CurrentFrame.Entries)
    {
        if (Entry.Layer == ERZ_WorldDebugLayer::Clients && Entry.bHasPosition) return &Entry;
    }
    return nullptr;
}

bool WindowTest_IsPushed(const UWidget* Menu)
{
    // Menus on Slate's stack are compared by their Slate content, not by their UMG object.
    // TakeWidget hands back the Slate widget already built for the menu, which makes the pointer
    // comparison meaningful; the cast is needed because it is not a const function.
    const TSharedPtr<SWidget> Content = const_cast<UWidget*>(Menu)->TakeWidget().ToSharedPtr();
    return FSlateApplication::Get().GetMenus().ContainsByPredicate([&Content](const FSlateMenu& Pushed) { return Pushed.Content == Content; });
}
}

TEST_F(FWorldDebugWindowTest, ARightClickOnTheMapOpensItsContextMenuWhoseTravelRowQueuesAndThenClosesIt)
{
    Open();
    Settle();
    URZ_WorldDebugSession& Session = *Window->Session;
    const FRZ_WorldDebugEntry* Pawn = WindowTest_Pawn(Session);
    ASSERT_NE(Pawn, nullptr);
    // A copy: the frames below may capture a new frame and let the old observations go.
    const double PawnX = Pawn->Position.X;
    const TOptional<FMMDrawnRect> Map = Window->GetMapRect();
    ASSERT_TRUE(Map.IsSet());
    // Right of the pawn, on empty map: the menu is for the clicked point.
    const ImVec2 At(float(Map->GetCenter().X) + 80.0f, float(Map->GetCenter().Y) + 40.0f);
    FrameWith(At, ImGuiMouseButton_Right, true);
    FrameWith(At, ImGuiMouseButton_Right, false);
    Frame();

    URZ_WorldDebugContextMenu* Menu = Cast<URZ_WorldDebugContextMenu>(Window->ContextMenu.Get());
    ASSERT_NE(Menu, nullptr) << "the map's right click makes the window's menu";
    EXPECT_EQ(Menu->Window, Window);
    EXPECT_TRUE(Window->bContextMenuVisible);
    EXPECT_TRUE(WindowTest_IsPushed(Menu));
    ASSERT_TRUE(Session.bHasContextPoint);
    EXPECT_NE(Session.ContextPoint.X, PawnX);
    // The menu shows the clicked point in the compact format, so the expected row is made from the
    // session's context point with the same function and does not depend on the map's scale.
    const FString Point = FormatWorldDebugCompactVector(Session.ContextPoint);
    for (const FString& Row : {FString(TEXT("WORLD POSITION")), Point, FString(TEXT("Fast travel: terrain surface")),
                               FString(TEXT("Teleport Local Player")), FString(TEXT("Teleport All Players"))})
    {
        EXPECT_NE(Menu->FindText(Row), nullptr) << *Row;
    }
    // The menu stands where it was summoned, over the map.
    ASSERT_FALSE(Menu->GetDeclarations().IsEmpty());
    const TOptional<FMMDrawnRect> Drawn = Menu->GetDrawnRect(Menu->GetDeclarations()[0].Widget);
    ASSERT_TRUE(Drawn.IsSet());
    // The menu may be shifted a little from the cursor, hence 12 pixels of tolerance. The first
    // declaration is the menu's outermost widget, so its corner is the menu's corner.
    EXPECT_NEAR(Drawn->Min.X, At.x, 12.0);
    EXPECT_NEAR(Drawn->Min.Y, At.y, 12.0);

    Click(TEXT("Teleport Local Player"), Menu);
    EXPECT_TRUE(Session.bTravelPending);
    EXPECT_EQ(Session.FeedbackText, TEXT("Fast travel: queued."));
    EXPECT_TRUE(WindowTest_IsPushed(Menu)) << "the menu stays until the travel is carried out";
    // The travel was handed to the core ticker and not run in the click, so it is carried out by
    // this tick, even one of zero length. The menu sees the finished travel in the following
    // window frame and closes itself then.
    FTSTicker::GetCoreTicker().Tick(0.0f);
    EXPECT_FALSE(Session.bTravelPending);
    Frame();
    EXPECT_FALSE(WindowTest_IsPushed(Menu));
    EXPECT_EQ(Window->ContextMenu, nullptr);
    EXPECT_FALSE(Window->bContextMenuVisible);
}

TEST_F(FWorldDebugWindowTest, APressOutsideTheContextMenuClosesItAndALaterRightClickMakesANewOne)
{
    Open();
    Settle();
    const TOptional<FMMDrawnRect> Map = Window->GetMapRect();
    ASSERT_TRUE(Map.IsSet());
    const ImVec2 At(float(Map->GetCenter().X) - 60.0f, float(Map->GetCenter().Y) + 30.0f);
    FrameWith(At, ImGuiMouseButton_Right, true);
    FrameWith(At, ImGuiMouseButton_Right, false);
    Frame();
    UMMWidget* First = Window->ContextMenu.Get();
    // Kept so that the second menu can be told from the first. It is compared as a pointer later
    // on and not used to reach the closed menu.
    ASSERT_NE(First, nullptr);
    // Away from the debugger's window and the menu (the window stands at the top right).
    Frame(ImVec2(4.0f, 700.0f), true);
    Frame(ImVec2(4.0f, 700.0f), false);
    EXPECT_EQ(Window->ContextMenu, nullptr);
    EXPECT_TRUE(FSlateApplication::Get().GetMenus().IsEmpty());

    FrameWith(At, ImGuiMouseButton_Right, true);
    FrameWith(At, ImGuiMouseButton_Right, false);
    Frame();
    ASSERT_NE(Window->ContextMenu, nullptr);
    EXPECT_NE(Window->ContextMenu.Get(), First);
    EXPECT_EQ(FSlateApplication::Get().GetMenus().Num(), 1);
    // The menu stack belongs to the application and not to this fixture's window, so the test
    // empties it before it ends.
    FSlateApplication::Get().DismissAllMenus();
}

TEST_F(FWorldDebugWindowTest, HoveringAnObservationOnTheMapShowsItsHoverCard)
{
    Open();
    Settle();
    URZ_WorldDebugSession& Session = *Window->Session;
    const FRZ_WorldDebugEntry* Pawn = WindowTest_Pawn(Session);
    ASSERT_NE(Pawn, nullptr);
    // Copies: the frames below may capture a new frame and let the old observations go.
    const FString Key = Pawn->Key;
    const FString Label = Pawn->Label;
    const FString State = DescribeWorldDebugEntryState(*Pawn);
    const TOptional<FMMDrawnRect> Map = Window->GetMapRect();
    ASSERT_TRUE(Map.IsSet());
    const ImVec2 Centre(float(Map->GetCenter().X), float(Map->GetCenter().Y));
    // The first frame places the pointer and lets the map find the observation beneath it; the
    // second gives the map a chance to show the matching tool tip.
    Frame(Centre);
    Frame(Centre);
    ASSERT_EQ(Session.HoveredKey, Key);
    ASSERT_NE(Window->Map->MyMap, nullptr);
    const TSharedPtr<SToolTip> Tip = Window->Map->MyMap->GetToolTip();
    ASSERT_NE(Tip, nullptr) << "the hovered pawn has a tool tip";
    // The cast is unchecked, so it depends on the map using this tool tip class for its hover
    // card. Card refers to the object that Tip keeps alive.
    const SEmmsTooltip& Card = static_cast<const SEmmsTooltip&>(*Tip);
    EXPECT_EQ(Card.WrapWidth, 380.0f);

    // The tip's content is the pawn's card: title, state row and the click hint.
    URZ_WorldDebugEmmsView* Drawn = NewObject<URZ_WorldDebugEmmsView>();
    // The card is drawn through a separate view, which records what the tip's callback declares
    // and so makes the texts searchable without showing the tool tip. The view is rooted against
    // garbage collection and has to be released at the end of the test.
    Drawn->AddToRoot();
    Drawn->DrawCallback = [&Card] { Card.DrawContent(); };
    Drawn->DrawFrame();
    for (const FString& Row : {Label, FString(TEXT("State")), State, FString(TEXT("Inspect")), FString(TEXT("LMB"))})
    {
        EXPECT_NE(Drawn->FindText(Row), nullptr) << *Row;
    }
    EXPECT_EQ(Drawn->FindText(TEXT("Outside capture")), nullptr);
    Drawn->RemoveFromRoot();
}

TEST_F(FWorldDebugWindowTest, ThePlacementInsetShowsOnlyForASelectionWithPlacementRules)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    // Read before OpenWithPausedLocation, which sets the flag to true; reading it afterwards would
    // lose the value to restore.
    const bool bExpanded = Preferences.bPlacementRulesExpanded;
    FRZ_WorldDebugEntry& Ruled = OpenWithPausedLocation();
    URZ_WorldDebugSession& Session = *Window->Session;
    Ruled.Key = TEXT("location:ruled");
    Ruled.Label = TEXT("Ruled");
    Ruled.Layer = ERZ_WorldDebugLayer::Locations;
    Ruled.Location.LocationRuleSummary.Add(FRZ_WorldDebugFact(TEXT("Min distance"), TEXT("1200 m")));
    FRZ_WorldDebugFact Failed(TEXT("Slope"), TEXT("Too steep"));
    Failed.Severity = ERZ_WorldDebugSeverity::Error;
    Ruled.Location.LocationRuleSummary.Add(Failed);
    // Adding this entry may move the array and end the Ruled reference, which is why the first
    // observation is completely filled in before this line.
    FRZ_WorldDebugEntry& Plain = Session.CurrentFrame.Entries.AddDefaulted_GetRef();
    Plain.Key = TEXT("location:plain");
    Plain.Layer = ERZ_WorldDebugLayer::Locations;
    // Done after both entries have their keys, because SelectKey works with keys and the index
    // would otherwise not know them. Raising the revision marks the frame's data as changed for
    // whatever draws from it.
    Session.RebuildEntryIndex();
    ++Session.Revision;

    ASSERT_NE(Window->Map, nullptr);
    // The inset is a member that may still be null before the map has made it, so both null and
    // collapsed count as not shown.
    const auto InsetShown = [&] {
        return Window->Map->PlacementInset && Window->Map->PlacementInset->GetVisibility() != ESlateVisibility::Collapsed;
    };
    Session.SelectKey(TEXT("location:plain"));
    Frame();
    EXPECT_FALSE(InsetShown()) << "no rules: collapsed";
    ASSERT_NE(Window->Map->PlacementInset, nullptr);
    // Drawn by hand because the inset is collapsed at this point. Even then it must declare
    // nothing for a selection without rules, so no earlier rules can be left in it.
    Window->Map->PlacementInset->DrawFrame();
    EXPECT_TRUE(Window->Map->PlacementInset->GetDeclarations().IsEmpty()) << "and drawing nothing";

    Session.SelectKey(TEXT("location:ruled"));
    Frame();
    EXPECT_TRUE(InsetShown());
    URZ_WorldDebugEmmsView* Inset = Window->Map->PlacementInset;
    Inset->DrawFrame();
    for (const TCHAR* Row : {TEXT("PLACEMENT RULES / current config"), TEXT("Origin ring: selected Z | No history"), TEXT("Min distance"), TEXT("1200 m"),
                             TEXT("Slope"), TEXT("Too steep")})
    {
        EXPECT_NE(Inset->FindText(Row), nullptr) << Row;
    }
    const FMMDeclaration* Value = Inset->FindText(TEXT("1200 m"));
    const FMMDeclaration* Error = Inset->FindText(TEXT("Too steep"));
    ASSERT_NE(Value, nullptr);
    ASSERT_NE(Error, nullptr);
    // The value carries no severity of its own and gets the number tone, whereas the slope rule
    // gets the error tone from the severity set on its fact above.
    EXPECT_EQ(Value->Color, GetWorldDebugValueToneColor(static_cast<uint8>(ERZ_WorldDebugValueTone::Number)));
    EXPECT_EQ(Error->Color, GetWorldDebugValueToneColor(static_cast<uint8>(ERZ_WorldDebugValueTone::Error))) << "the fact's severity is the hint";

    // Folding hides the rows and keeps the toggle.
    Preferences.bPlacementRulesExpanded = false;
    // The preference was changed directly, so the inset is redrawn to pick it up. The header has
    // to remain, since it is the way to unfold the rules again.
    Inset->DrawFrame();
    EXPECT_NE(Inset->FindText(TEXT("PLACEMENT RULES / current config")), nullptr);
    EXPECT_EQ(Inset->FindText(TEXT("Min distance")), nullptr);
    Preferences.bPlacementRulesExpanded = bExpanded;

    Session.SelectKey(FString());
    Frame();
    EXPECT_FALSE(InsetShown()) << "nothing selected: collapsed";
}

// ---- Dimming, scrolling panels and closing with menus open

namespace
{
// The nearest declaration of that kind around Index (INDEX_NONE when none).
int32 WindowTest_Enclosing(const UMMWidget& Drawn, int32 Index, EMMDeclarationKind Kind)
{
    const TArray<FMMDeclaration>& All = Drawn.GetDeclarations();
    // The search starts at the parent, so a declaration of the wanted kind does not count as
    // enclosing itself. An index of INDEX_NONE ends the loop at once, which lets a failed lookup
    // be passed straight in.
    for (int32 At = Index == INDEX_NONE ? INDEX_NONE : All[Index].Parent; At != INDEX_NONE; At = All[At].Parent)
    {
        if (All[At].Kind == Kind) return At;
    }
    return INDEX_NONE;
}

int32 WindowTest_IndexOf(const UMMWidget& Drawn, const FMMDeclaration* Declared)
{
    // Compares addresses, so the pointer must come from this widget's present declarations. A null
    // pointer matches nothing and gives INDEX_NONE.
    return Drawn.GetDeclarations().IndexOfByPredicate([Declared](const FMMDeclaration& D) { return &D == Declared; });
}
}

TEST_F(FWorldDebugWindowTest, PausingDrawsTheCaptureControlsAtReducedOpacityAndResumingRestoresThem)
{
    Open();
    Settle();
    URZ_WorldDebugSession& Session = *Window->Session;
    // Looks the controls up afresh on each call, since a redraw declares the window's contents
    // again and an older pointer or index need not fit any more.
    const auto Controls = [&]() -> const FMMDeclaration* {
        UWidget* Refresh = ButtonOf(TEXT("Refresh"));
        const int32 Wrap = WindowTest_Enclosing(*Window, WindowTest_IndexOf(*Window, Window->FindDeclaration(Refresh)), EMMDeclarationKind::WrapBox);
        return Wrap == INDEX_NONE ? nullptr : &Window->GetDeclarations()[Wrap];
    };
    for (const bool bPaused : {true, false})
    {
        SCOPED_TRACE(bPaused ? "paused" : "capturing");
        // Set on the session directly, so the test looks at the drawing alone and does not depend
        // on the pause button, whose glyph changes with the state.
        Session.bCapturePaused = bPaused;
        Frame();
        const FMMDeclaration* Wrap = Controls();
        ASSERT_NE(Wrap, nullptr);
        EXPECT_FLOAT_EQ(Wrap->RenderOpacity, bPaused ? 0.45f : 1.0f);
        ASSERT_NE(Wrap->Widget, nullptr);
        EXPECT_EQ(Wrap->Widget->GetIsEnabled(), !bPaused);
        // The opacity dims the labels; their own colour is not dimmed a second time.
        const FMMDeclaration* Cadence = Window->FindText(TEXT("Cadence"));
        ASSERT_NE(Cadence, nullptr);
        EXPECT_FLOAT_EQ(Cadence->Color.A, 1.0f);
        // The pause button beside them stays at full opacity, so it can resume.
        const FMMDeclaration* Pause = Window->FindDeclaration(ButtonOf(bPaused ? TEXT("\uF04B") : TEXT("\uF04C")));
        ASSERT_NE(Pause, nullptr);
        EXPECT_FLOAT_EQ(Pause->RenderOpacity, 1.0f);
    }
}

TEST_F(FWorldDebugWindowTest, ThePlacementInsetIsAtMost500TallAndScrollsItsRules)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    const bool bExpanded = Preferences.bPlacementRulesExpanded;
    FRZ_WorldDebugEntry& Ruled = OpenWithPausedLocation();
    URZ_WorldDebugSession& Session = *Window->Session;
    Ruled.Key = TEXT("location:many-rules");
    Ruled.Layer = ERZ_WorldDebugLayer::Locations;
    // Sixty rows are far more than 500 pixels can hold, which forces the inset to scroll. The
    // reference to the entry stays good because no further entry is added after it.
    for (int32 Index = 0; Index < 60; ++Index)
    {
        Ruled.Location.LocationRuleSummary.Add(FRZ_WorldDebugFact(FString::Printf(TEXT("Rule %d"), Index), TEXT("ok")));
    }
    Session.RebuildEntryIndex();
    ++Session.Revision;
    Session.SelectKey(Ruled.Key);
    Frame();
    ASSERT_NE(Window->Map, nullptr);
    URZ_WorldDebugEmmsView* Inset = Window->Map->PlacementInset;
    ASSERT_NE(Inset, nullptr);
    // The first drawing measures the rules whole, the next ones show what fits.
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // The inset is drawn in ImGui frames of its own, without ticking the window, so that its
        // size can settle between drawings.
        Context.BeginFrame();
        Inset->DrawFrame();
        Context.EndFrame();
    }
    ASSERT_FALSE(Inset->GetDeclarations().IsEmpty());
    const FMMDeclaration& Box = Inset->GetDeclarations()[0];
    ASSERT_EQ(Box.Kind, EMMDeclarationKind::SizeBox);
    ASSERT_TRUE(Box.MaxHeight.IsSet());
    EXPECT_EQ(*Box.MaxHeight, 500.0f);
    ASSERT_TRUE(Box.WidthOverride.IsSet());
    EXPECT_EQ(*Box.WidthOverride, 410.0f);

    const FMMDeclaration* Last = Inset->FindText(TEXT("Rule 59"));
    ASSERT_NE(Last, nullptr);
    const int32 Scroll = WindowTest_Enclosing(*Inset, WindowTest_IndexOf(*Inset, Last), EMMDeclarationKind::ScrollBox);
    ASSERT_NE(Scroll, INDEX_NONE) << "the rules are in a scroll box";
    // The header must have no scroll box around it; inside one it would scroll away with the rules
    // and the list could not be folded from further down.
    EXPECT_EQ(WindowTest_Enclosing(*Inset, WindowTest_IndexOf(*Inset, Inset->FindText(TEXT("PLACEMENT RULES / current config"))), EMMDeclarationKind::ScrollBox),
              INDEX_NONE)
        << "the toggle stays above it";
    const TOptional<FMMDrawnRect> Drawn = Inset->GetDrawnRect(Box.Widget);
    ASSERT_TRUE(Drawn.IsSet());
    // Half a pixel is allowed for rounding when the box is placed on the screen.
    EXPECT_LE(Drawn->GetSize().Y, 500.5);
    const UMMScrollBox* Rules = Cast<UMMScrollBox>(Inset->GetDeclarations()[Scroll].Widget);
    ASSERT_NE(Rules, nullptr);
    EXPECT_GT(Rules->GetScrollOffsetOfEnd(), 0.0f) << "60 rules do not fit: the rest scrolls";
    Preferences.bPlacementRulesExpanded = bExpanded;
}

TEST_F(FWorldDebugWindowTest, TheLegendAndInspectorScrollTheirContentInsideTheirPanels)
{
    URZ_WorldDebugPreferences& Preferences = GetWorldDebugPreferences();
    Preferences.bLegend = true;
    Preferences.bInspector = true;
    Preferences.bStats = false;
    Open();
    Settle();
    struct FCase
    {
        const TCHAR* Name;
        const TCHAR* HeaderText;
    };
    const FCase Cases[] = {{TEXT("legend"), TEXT("LEGEND")}, {TEXT("inspector"), TEXT("Selected")}};
    // A reference to the window's live declarations, and the lambdas below work with indices into
    // it. No frame may be drawn while they are in use, as that would declare the contents anew.
    const TArray<FMMDeclaration>& All = Window->GetDeclarations();
    // A panel's column: the vertical list in its border in its size box.
    const auto IsColumn = [&All](int32 Index) {
        // Every step checks for a missing parent before going on, so a declaration near the root
        // gives false and does not index the array with INDEX_NONE.
        const int32 Border = Index == INDEX_NONE ? INDEX_NONE : All[Index].Parent;
        const int32 Box = Border == INDEX_NONE ? INDEX_NONE : All[Border].Parent;
        return Box != INDEX_NONE && All[Index].Kind == EMMDeclarationKind::VerticalBox && All[Border].Kind == EMMDeclarationKind::Border &&
               All[Box].Kind == EMMDeclarationKind::SizeBox;
    };
    const auto Within = [&All](int32 Index, int32 Ancestor) {
        // The walk begins with the declaration itself, so it counts as lying within itself.
        for (int32 At = Index; At != INDEX_NONE; At = All[At].Parent)
        {
            if (At == Ancestor) return true;
        }
        return false;
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The scroll box of the column that holds the panel's header text outside it.
        int32 Scroll = INDEX_NONE;
        for (int32 Index = 0; Index < All.Num(); ++Index)
        {
            if (All[Index].Kind != EMMDeclarationKind::ScrollBox || !IsColumn(All[Index].Parent)) continue;
            const int32 Column = All[Index].Parent;
            for (int32 Text = 0; Text < All.Num(); ++Text)
            {
                // The header text picks out the right panel, and it has to be in the column but
                // outside the scroll box. The comparison is exact, so LEGEND finds the panel's
                // header and not the toolbar button labelled Legend.
                if (All[Text].Kind == EMMDeclarationKind::Text && All[Text].Text == Case.HeaderText && Within(Text, Column) && !Within(Text, Index)) Scroll = Index;
            }
        }
        ASSERT_NE(Scroll, INDEX_NONE) << "the content is the kit's scroll box, under the header";
        const int32 Column = All[Scroll].Parent;
        // Two steps up from the column: first its border, then the size box that sets the panel's
        // width and serves as the panel's rectangle.
        const int32 Panel = All[All[Column].Parent].Parent;
        EXPECT_GT(All[Scroll].FillWeight, 0.0f) << "filling the rest of the panel";
        EXPECT_FALSE(Window->GetChildren(Scroll).IsEmpty()) << "with the panel's content declared in it";
        for (int32 Child : Window->GetChildren(Column))
        {
            // Only the column's direct children are examined; painted parts deeper inside the
            // scrolled content are allowed.
            EXPECT_NE(All[Child].Kind, EMMDeclarationKind::Paint) << "no region of the window's own";
        }
        const TOptional<FMMDrawnRect> PanelRect = Window->GetDrawnRect(All[Panel].Widget);
        const TOptional<FMMDrawnRect> ScrollRect = Window->GetDrawnRect(All[Scroll].Widget);
        ASSERT_TRUE(PanelRect.IsSet());
        ASSERT_TRUE(ScrollRect.IsSet());
        EXPECT_LE(ScrollRect->Max.Y, PanelRect->Max.Y + 0.5) << "the content stays inside its panel";
        EXPECT_GE(ScrollRect->Min.Y, PanelRect->Min.Y);
    }
}

TEST_F(FWorldDebugWindowTest, ClosingWithAMenuOpenDestructsItAndLeavesNoMenuOnTheStack)
{
    enum class EMenu { Toolbar, Context };
    // The second round opens the debugger again after a closing with a menu open, so it also shows
    // that the first round left the subsystem fit for use.
    for (const EMenu Kind : {EMenu::Toolbar, EMenu::Context})
    {
        SCOPED_TRACE(Kind == EMenu::Toolbar ? "toolbar menu" : "context menu");
        Open();
        Settle();
        URZ_WorldDebugSession* Session = Window->Session;
        UMMWidget* Menu = nullptr;
        UMenuAnchor* Anchor = nullptr;
        if (Kind == EMenu::Toolbar)
        {
            Click(TEXT("Layers"));
            UWidget* Button = ButtonOf(TEXT("Layers"));
            ASSERT_NE(Button, nullptr);
            Anchor = Cast<UMenuAnchor>(Window->GetDeclarations()[Window->FindDeclaration(Button)->Parent].Widget);
            ASSERT_NE(Anchor, nullptr);
            Menu = Cast<UMMWidget>(Anchor->GetMenuWidget());
        }
        else
        {
            const TOptional<FMMDrawnRect> Map = Window->GetMapRect();
            ASSERT_TRUE(Map.IsSet());
            const ImVec2 At(float(Map->GetCenter().X) + 80.0f, float(Map->GetCenter().Y) + 40.0f);
            FrameWith(At, ImGuiMouseButton_Right, true);
            FrameWith(At, ImGuiMouseButton_Right, false);
            Frame();
            Menu = Window->ContextMenu.Get();
        }
        ASSERT_NE(Menu, nullptr);
        Frame();
        // The toolbar's menus open from their anchors, the map's menu on the application's stack.
        const auto IsOpen = [&] { return Anchor ? Anchor->IsOpen() : !FSlateApplication::Get().GetMenus().IsEmpty(); };
        ASSERT_TRUE(IsOpen()) << "the menu is open";
        ASSERT_FALSE(Menu->GetDeclarations().IsEmpty()) << "and drawn";
        // What a destructed menu shows: a toolbar menu has ended the layer spotlight, the map's
        // menu has let its drawn content go.
        // An open menu's spotlight ends only when the menu is destructed.
        Session->FocusedLayer = ERZ_WorldDebugLayer::Biomes;
        // Read again at each call: first it must be false while the menu is open, which proves the
        // sign is not there beforehand, and after closing it must be true.
        const auto Destructed = [&] { return Anchor ? !Session->FocusedLayer.has_value() : Menu->GetDeclarations().IsEmpty(); };
        ASSERT_FALSE(Destructed());

        URZ_WorldDebugWindow* Closing = Window;
        // Escape just requests the closing, so the Frame call after it is what closes the window
        // and, with it, the open menu.
        EXPECT_TRUE(Closing->NativeOnKeyDown(FGeometry(), FName(TEXT("Escape"))).IsEventHandled());
        Frame();
        EXPECT_FALSE(Subsystem->IsOpen());
        EXPECT_FALSE(IsOpen());
        EXPECT_TRUE(FSlateApplication::Get().GetMenus().IsEmpty()) << "no menu left on the stack";
        EXPECT_EQ(Closing->ContextMenu, nullptr);
        EXPECT_FALSE(Closing->bContextMenuVisible);
        EXPECT_TRUE(Destructed()) << "the menu was destructed";
    }
}
