// The map canvas and its input, driven through the application's pointer routing: clicks select
// through picking (Shift toggles, stacked population cells cycle), a press that wanders beyond
// 4 px is a drag, left drags box-select within the canvas, right drags pan, the wheel zooms about
// the cursor within 1..20000, right clicks set the context point and target and push the menu,
// hovering follows the cursor with its tool tip; the scene is rebuilt only when its stamp is stale,
// the cached canvas repaints when invalidated, and the map draws into an ImGui draw list.

#include "Framework/Application/SlateApplication.h"
#include "HAL/IConsoleManager.h"
#include "ImGuiIntegration.h"
#include "ImGuiSlateRenderer.h"
#include "Map/RZ_WorldDebugImGuiReplay.h"
#include "Rendering/DrawElements.h"
#include "UI/RZ_WorldDebugMap.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "Widgets/SOverlay.h"
#include "WorldDebugMapTestSupport.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
using ELayer = ERZ_WorldDebugLayer;

// Holds a map widget built around the base fixture's session and sends it pointer events through
// the application. Tests give positions in canvas pixels and read the outcome from the session or
// from the canvas.
class FWorldDebugMapWidgetTest : public FWorldDebugMapTest
{
protected:
    // The canvas does not start at the screen's zero point, so code that mixed up absolute and
    // local positions would miss by (100, 50).
    static inline const FVector2D Origin = FVector2D(100.0, 50.0);

    void SetUp() override
    {
        // The base creates the session first, because the map is pointed at it below. Resetting
        // the application's users keeps capture or hover state of an earlier test out of this one.
        // The new objects are rooted because plain fixture pointers don't protect them from
        // garbage collection.
        FWorldDebugMapTest::SetUp();
        FSlateApplication::Get().ResetUsers();
        Window = NewObject<URZ_WorldDebugEmmsView>();
        Window->AddToRoot();
        Map = NewObject<URZ_WorldDebugMap>();
        Map->AddToRoot();
        Map->Window = Window;
        Map->Session = Session;
        Root = Map->TakeWidget().ToSharedPtr();
        // MyMap is filled when TakeWidget builds the widget tree, so it has to be read after that
        // call.
        Canvas = Map->MyMap;
    }
    void TearDown() override
    {
        FSlateApplication::Get().ResetUsers();
        // The map lets go of its Slate widgets while it is still rooted; the session it points at
        // goes last, in the base's TearDown.
        Map->ReleaseSlateResources(true);
        Map->RemoveFromRoot();
        Window->RemoveFromRoot();
        FWorldDebugMapTest::TearDown();
    }

    FGeometry Geometry() const { return FGeometry::MakeRoot(ViewSize, Origin); }
    FReply Route(ESlateMouseEventType Type, const FVector2D& Local, FKey Button, TArray<FKey> Pressed, bool bShift = false, float Wheel = 0.0f)
    {
        // The event carries the absolute position, Origin + Local, and the geometry turns it back
        // into canvas pixels: local (200, 200) travels as (300, 250). Pressed is the set of
        // buttons held during the event, Button the one that caused it.
        FModifierKeysState Modifiers;
        Modifiers.bIsRightShiftDown = bShift;
        return FSlateApplication::Get().RouteMouseEvent(Type, ToSharedRef(Root), Geometry(),
                                                        FPointerEvent(Origin + Local, MoveTemp(Pressed), Button, Wheel, Modifiers));
    }
    // The helpers differ in the held buttons: a press and a drag list theirs, while a release
    // lists none, since the button is already up by then. A move names no causing button, so a
    // drag and a hover differ just by that set.
    FReply Press(FKey Button, const FVector2D& Local, bool bShift = false) { return Route(ESlateMouseEventType::ButtonDown, Local, Button, {Button}, bShift); }
    FReply Drag(FKey Button, const FVector2D& Local) { return Route(ESlateMouseEventType::Move, Local, FKey(), {Button}); }
    FReply Hover(const FVector2D& Local) { return Route(ESlateMouseEventType::Move, Local, FKey(), {}); }
    FReply Release(FKey Button, const FVector2D& Local, bool bShift = false) { return Route(ESlateMouseEventType::ButtonUp, Local, Button, {}, bShift); }
    FReply Wheel(const FVector2D& Local, float Delta) { return Route(ESlateMouseEventType::Wheel, Local, FKey(), {}, false, Delta); }
    void Click(FKey Button, const FVector2D& Local, bool bShift = false)
    {
        Press(Button, Local, bShift);
        Release(Button, Local, bShift);
    }
    // Keys are joined in selection order, so a comparison with this string checks the order as
    // well as the members.
    FString Selection() const { return FString::Join(Session->SelectedKeys, TEXT(",")); }
    FSlateWindowElementList Paint() const
    {
        // Each call stands for one frame. It paints the same widget tree into a new list, so what
        // the canvas caches between frames carries over from call to call.
        FSlateWindowElementList List;
        Root->Paint(Geometry(), List, 0);
        return List;
    }
    FVector WorldUnder(const FVector2D& Local) const
    {
        // Unlike WorldAt, this follows the session's current centre and scale, so it can be
        // compared before and after a pan or zoom. With centre (1000, -500) and scale 100, pixel
        // (560, 470) gives (7000, -3500). The 500 is half the canvas size and holds for the 1,000
        // px canvas.
        return FVector((Local.X - 500.0) * Session->ViewScale + Session->ViewCenter.X, (Local.Y - 500.0) * Session->ViewScale + Session->ViewCenter.Y, 0.0);
    }

    URZ_WorldDebugEmmsView* Window = nullptr;
    URZ_WorldDebugMap* Map = nullptr;
    // The whole overlay tree, which events and paints enter; Canvas is the map widget inside it,
    // kept by its own type to read its state.
    TSharedPtr<SWidget> Root;
    TSharedPtr<SRZ_WorldDebugMap> Canvas;
};

// The map's canvas variable set for one test.
struct FMapWidgetCacheMapScope
{
    // If the console variable isn't registered, both the constructor and the destructor do
    // nothing.
    explicit FMapWidgetCacheMapScope(int32 Value) : Variable(IConsoleManager::Get().FindConsoleVariable(TEXT("tw.WorldDebug.CacheMap")))
    {
        if (Variable) Variable->Set(*FString::FromInt(Value));
    }
    ~FMapWidgetCacheMapScope()
    {
        // Puts back 1, the cached mode the other tests count on, rather than the value found at
        // construction.
        if (Variable) Variable->Set(TEXT("1"));
    }
    IConsoleVariable* Variable;
};
} // namespace

TEST_F(FWorldDebugMapWidgetTest, ClicksSelectThroughPickingAndShiftTogglesWithinTheSelection)
{
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    Add(ELayer::Spawnpoints, TEXT("b"), 600, 300);
    // The steps share one session and run in order, so each row starts from the selection the row
    // before it left. Removing a in the third step hands the primary key to b, the first key that
    // remains.
    const struct
    {
        const char* Name;
        FVector2D At;
        bool bShift;
        const TCHAR* Selected;
        const TCHAR* Primary;
    } Steps[] = {
        {"click a", FVector2D(203, 201), false, TEXT("a"), TEXT("a")},
        {"shift-click b adds it", FVector2D(600, 300), true, TEXT("a,b"), TEXT("a")},
        {"shift-click a removes it", FVector2D(200, 200), true, TEXT("b"), TEXT("b")},
        {"shift-click on empty map changes nothing", FVector2D(800, 800), true, TEXT("b"), TEXT("b")},
        {"click b alone", FVector2D(598, 302), false, TEXT("b"), TEXT("b")},
        {"click on empty map clears", FVector2D(800, 800), false, TEXT(""), TEXT("")},
    };
    for (const auto& Step : Steps)
    {
        EXPECT_TRUE(Press(EKeys::LeftMouseButton, Step.At, Step.bShift).IsEventHandled()) << Step.Name;
        // The press takes the capture and the release gives it back, on empty map too; otherwise a
        // drag that leaves the canvas could not be followed.
        EXPECT_TRUE(Canvas->HasMouseCapture()) << Step.Name;
        EXPECT_TRUE(Release(EKeys::LeftMouseButton, Step.At, Step.bShift).IsEventHandled()) << Step.Name;
        EXPECT_FALSE(Canvas->HasMouseCapture()) << Step.Name;
        EXPECT_EQ(Selection(), FString(Step.Selected)) << Step.Name;
        EXPECT_EQ(Session->SelectedKey, FString(Step.Primary)) << Step.Name;
    }
}

TEST_F(FWorldDebugMapWidgetTest, OnlyLeftAndRightButtonsPressAndOnlyThePressedButtonReleases)
{
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    // A middle press is left unhandled and takes no capture, so its release has nothing to end
    // either.
    EXPECT_FALSE(Press(EKeys::MiddleMouseButton, FVector2D(200, 200)).IsEventHandled());
    EXPECT_FALSE(Canvas->HasMouseCapture());
    EXPECT_FALSE(Release(EKeys::MiddleMouseButton, FVector2D(200, 200)).IsEventHandled());

    Press(EKeys::LeftMouseButton, FVector2D(200, 200));
    EXPECT_TRUE(Press(EKeys::RightMouseButton, FVector2D(300, 300)).IsEventHandled()) << "held capture: handled";
    EXPECT_EQ(Canvas->GetPressedButton(), EKeys::LeftMouseButton) << "and nothing changes";
    EXPECT_EQ(Canvas->GetPressPosition(), FVector2D(200, 200));
    // The right button did not start this press, so its release is refused and the left press
    // stays open. The left release then still counts as a click on a.
    EXPECT_FALSE(Release(EKeys::RightMouseButton, FVector2D(300, 300)).IsEventHandled());
    EXPECT_TRUE(Canvas->HasMouseCapture());
    EXPECT_TRUE(Release(EKeys::LeftMouseButton, FVector2D(200, 200)).IsEventHandled());
    EXPECT_EQ(Session->SelectedKey, TEXT("a"));
}

TEST_F(FWorldDebugMapWidgetTest, APressThatWentBeyondFourPixelsIsADragEvenWhenItComesBack)
{
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    Add(ELayer::Spawnpoints, TEXT("b"), 600, 300);
    Session->SelectKey(TEXT("a"));

    // Within 4 px throughout: a click, Shift adds b.
    Press(EKeys::LeftMouseButton, FVector2D(600, 300), true);
    // From (600, 300) to (603, 302) is about 3.6 px, below the limit of 4.
    Drag(EKeys::LeftMouseButton, FVector2D(603, 302));
    EXPECT_FALSE(Canvas->HasMoved());
    Release(EKeys::LeftMouseButton, FVector2D(602, 302), true);
    EXPECT_EQ(Selection(), TEXT("a,b"));

    // Out 5 px and back: a box selection of b alone, not a Shift toggle.
    Press(EKeys::LeftMouseButton, FVector2D(600, 300), true);
    // Exactly 5 px from the press, so the press becomes a drag, and with the left button held that
    // means a box selection.
    Drag(EKeys::LeftMouseButton, FVector2D(605, 300));
    EXPECT_TRUE(Canvas->HasMoved());
    EXPECT_TRUE(Canvas->IsBoxSelecting());
    // Back on the press point the distance is 0 again, but the decision is kept until the button
    // is released.
    Drag(EKeys::LeftMouseButton, FVector2D(600, 300));
    EXPECT_TRUE(Canvas->HasMoved()) << "bMoved sticks";
    Release(EKeys::LeftMouseButton, FVector2D(600, 300), true);
    // The selection was "a,b" before this press. A Shift toggle on b would have left "a"; the box
    // replaces the selection with what it touches, which is b even though the box has shrunk to a
    // point.
    EXPECT_EQ(Selection(), TEXT("b"));
    EXPECT_FALSE(Canvas->HasMoved());
    EXPECT_FALSE(Canvas->GetPressedButton().IsValid());
}

TEST_F(FWorldDebugMapWidgetTest, ABoxSelectionIsClampedToTheCanvasAndDrawnWhileDragged)
{
    // With the box clamped to 850..1000 on both axes, the first two markers lie inside it and the
    // third far outside.
    Add(ELayer::Spawnpoints, TEXT("inside"), 900, 900);
    Add(ELayer::Spawnpoints, TEXT("edge"), 995, 950);
    Add(ELayer::Spawnpoints, TEXT("elsewhere"), 100, 100);
    Session->HoveredKey = TEXT("elsewhere");
    Press(EKeys::LeftMouseButton, FVector2D(850, 850));
    Drag(EKeys::LeftMouseButton, FVector2D(1400, 1200));
    EXPECT_EQ(Session->HoveredKey, TEXT("")) << "a drag empties the hover";
    // The canvas keeps the raw cursor position, beyond its own edge; the clamping happens where
    // the rectangle is used.
    EXPECT_EQ(Canvas->GetCurrentPosition(), FVector2D(1400, 1200));

    // The rectangle drawn is clamped to the canvas: a tinted box and its closed outline above the map.
    const FSlateWindowElementList List = Paint();
    const FSlateDrawElement* Box = List.GetElements().FindByPredicate([](const FSlateDrawElement& E) { return E.Type == ESlateDrawElementType::Box; });
    const FSlateDrawElement* Outline = List.GetElements().FindByPredicate([](const FSlateDrawElement& E) { return E.Type == ESlateDrawElementType::Lines; });
    ASSERT_NE(Box, nullptr);
    ASSERT_NE(Outline, nullptr);
    EXPECT_EQ(Box->Position, Origin + FVector2D(850, 850));
    // The far corner (1400, 1200) is clamped to (1000, 1000), which leaves 1000 - 850 = 150 px
    // each way.
    EXPECT_EQ(Box->Size, FVector2D(150, 150));
    EXPECT_EQ(Box->Tint, FLinearColor(0.28f, 0.84f, 1.0f, 0.12f));
    EXPECT_EQ(Box->Brush.ResourceName, FName(TEXT("WhiteBrush")));
    // Four corners plus the first one repeated, which closes the line. Point 2 is the corner
    // opposite the press, in absolute coordinates (1100, 1050).
    EXPECT_EQ(Outline->Points.Num(), 5);
    EXPECT_EQ(Outline->Points[0], Outline->Points[4]);
    EXPECT_EQ(Outline->Points[2], Origin + FVector2D(1000, 1000));
    EXPECT_EQ(Outline->Layer, Box->Layer + 1);
    const FSlateDrawElement* MapPaint = List.GetElements().FindByPredicate([](const FSlateDrawElement& E) { return E.Type == ESlateDrawElementType::Custom; });
    ASSERT_NE(MapPaint, nullptr);
    // The map is one custom element; on a lower or equal layer the box could be hidden behind it.
    EXPECT_GT(Box->Layer, MapPaint->Layer);

    Release(EKeys::LeftMouseButton, FVector2D(1400, 1200));
    // The release selects with the same clamped box. The keys don't come in the order the entries
    // were added, in which "inside" was first.
    EXPECT_EQ(Selection(), TEXT("edge,inside"));
    EXPECT_FALSE(Paint().GetElements().ContainsByPredicate([](const FSlateDrawElement& E) { return E.Type == ESlateDrawElementType::Lines; }))
        << "no rectangle once released";
}

TEST_F(FWorldDebugMapWidgetTest, ARightDragPansSoTheWorldPointUnderTheCursorStaysAndOpensNoMenu)
{
    int32 Menus = 0;
    // Returning null pushes no menu, and the counter still shows whether one was asked for.
    Map->MakeContextMenu = [&Menus](URZ_WorldDebugMap&) -> UWidget* {
        ++Menus;
        return nullptr;
    };
    Session->ViewCenter = FVector2D(1000.0, -500.0);
    const FVector Grabbed = WorldUnder(FVector2D(500, 500));
    Press(EKeys::RightMouseButton, FVector2D(500, 500));
    Drag(EKeys::RightMouseButton, FVector2D(503, 500));
    EXPECT_EQ(Session->ViewCenter, FVector2D(1000.0, -500.0)) << "within 4 px nothing moves";
    // Two moves past the threshold, the second in another direction, show that the result depends
    // on where the cursor is and not on the path it took.
    Drag(EKeys::RightMouseButton, FVector2D(520, 510));
    Drag(EKeys::RightMouseButton, FVector2D(560, 470));
    EXPECT_TRUE(WorldUnder(FVector2D(560, 470)).Equals(Grabbed, 1e-6));
    // The cursor is (60, -30) px from the press, which is (6000, -3000) world units at scale 100,
    // and the centre moves the opposite way to (-5000, 2500). The 3 px spent below the threshold
    // are included, so the grabbed point doesn't lag behind the cursor.
    EXPECT_EQ(Session->ViewCenter, FVector2D(1000.0 - 6000.0, -500.0 + 3000.0));
    Release(EKeys::RightMouseButton, FVector2D(560, 470));
    // Once the press has become a drag, its release no longer counts as a right click, so neither
    // a context point nor a menu follows.
    EXPECT_FALSE(Session->bHasContextPoint);
    EXPECT_EQ(Menus, 0);
    EXPECT_FALSE(Canvas->HasMouseCapture());
}

TEST_F(FWorldDebugMapWidgetTest, TheWheelZoomsAboutTheCursorWithinItsLimits)
{
    // The scale is multiplied by 0.82 for each wheel step towards the user's view, to the power of
    // the delta, then clamped. So 1.1 * 0.82 = 0.902 becomes 1, and 19000 / 0.82, about 23171,
    // becomes 20000.
    const struct
    {
        double Scale;
        float Delta;
        double Expected;
    } Cases[] = {
        {100.0, 1.0f, 82.0}, {100.0, -1.0f, 100.0 / 0.82}, {100.0, 2.0f, 100.0 * 0.82 * 0.82}, {1.1, 1.0f, 1.0}, {19000.0, -1.0f, 20000.0}, {1.0, 3.0f, 1.0},
    };
    for (const auto& Case : Cases)
    {
        Session->ViewScale = Case.Scale;
        Session->ViewCenter = FVector2D(2500.0, 700.0);
        // An off-centre cursor, because at the canvas centre a zoom that forgot to move the view
        // would pass as well. In the first case the world point under it is (-34500, 32700), and
        // at scale 82 the centre has to become (-4160, 6460) to keep it there.
        const FVector2D Cursor(130.0, 820.0);
        const FVector Before = WorldUnder(Cursor);
        EXPECT_TRUE(Wheel(Cursor, Case.Delta).IsEventHandled());
        EXPECT_NEAR(Session->ViewScale, Case.Expected, 1e-9) << Case.Scale << " " << Case.Delta;
        // This holds for the clamped cases too, so the centre must be worked out from the scale
        // after clamping. With the unclamped one the point would slip at both limits.
        EXPECT_TRUE(WorldUnder(Cursor).Equals(Before, 1e-6)) << Case.Scale << " " << Case.Delta;
    }
}

TEST_F(FWorldDebugMapWidgetTest, ARightClickSetsTheContextPointAndTargetAndPushesTheWindowsMenu)
{
    // The heights of 250 and 40 tell an observation's own position from the clicked map point,
    // whose height is 0.
    const FVector MarkerPosition = WorldAt(300, 300) + FVector(0.0, 0.0, 250.0);
    const FVector ItemPosition = WorldAt(600, 700) + FVector(0.0, 0.0, 40.0);
    {
        // Add returns a reference into the frame's entry array, and a later Add may move that
        // array. The block ends the reference's life before the next entry is added.
        FRZ_WorldDebugEntry& Marker = Add(ELayer::Spawnpoints, TEXT("marker"), 300, 300);
        Marker.bHasPosition = true;
        Marker.Position = MarkerPosition;
    }
    Add(ELayer::Spawnpoints, TEXT("unplaced"), 700, 300);
    {
        FRZ_WorldDebugEntry& Component = Add(ELayer::PCG, TEXT("pcg"), 100, 800);
        Component.bHasPosition = true;
        FRZ_WorldDebugPCGOutput& Item = Component.PCG.PCGContent.AddDefaulted_GetRef();
        Item.Key = TEXT("item");
        Item.Position = ItemPosition;
    }
    // The component is selected before the clicks, since the last case picks one of its content
    // items and not the component itself.
    Session->SelectKey(TEXT("pcg"));

    UWidget* MenuWidget = NewObject<URZ_WorldDebugEmmsView>();
    MenuWidget->AddToRoot();
    int32 Menus = 0;
    Map->MakeContextMenu = [&Menus, MenuWidget](URZ_WorldDebugMap& Owner) -> UWidget* {
        ++Menus;
        return MenuWidget;
    };
    const struct
    {
        const char* Name;
        FVector2D At;
        FVector Target;
    } Cases[] = {
        {"a placed observation: its position", FVector2D(302, 301), MarkerPosition},
        {"an observation without a position: the point", FVector2D(700, 300), WorldAt(700, 300)},
        {"empty map: the point", FVector2D(900, 100), WorldAt(900, 100)},
        {"a selected content item: the item", FVector2D(603, 700), ItemPosition},
    };
    for (const auto& Case : Cases)
    {
        // Cleared before each click, so a flag left by the case before can't satisfy the check.
        Session->bHasContextPoint = false;
        Click(EKeys::RightMouseButton, Case.At);
        EXPECT_TRUE(Session->bHasContextPoint) << Case.Name;
        // The context point is the exact place clicked, even when an observation was hit. In the
        // first case it is (-19800, -19900), while the target is the marker's (-20000, -20000,
        // 250).
        EXPECT_EQ(Session->ContextPoint.X, WorldAt(Case.At.X, Case.At.Y).X) << Case.Name;
        EXPECT_EQ(Session->ContextPoint.Y, WorldAt(Case.At.X, Case.At.Y).Y) << Case.Name;
        ASSERT_TRUE(Session->ContextTarget.has_value()) << Case.Name;
        EXPECT_TRUE(Session->ContextTarget->Equals(Case.Target, 1e-9)) << Case.Name;
    }
    EXPECT_EQ(Menus, 4);
    const TArray<FSlateMenu>& Pushed = FSlateApplication::Get().GetMenus();
    // The menus pushed by all four clicks are still listed, so the last one belongs to the click
    // at (603, 700). Its summon location is absolute, (703, 750).
    ASSERT_EQ(Pushed.Num(), 4);
    EXPECT_EQ(Pushed.Last().Content, MenuWidget->TakeWidget().ToSharedPtr());
    EXPECT_EQ(Pushed.Last().Parent.lock(), std::static_pointer_cast<SWidget>(Canvas));
    EXPECT_EQ(Pushed.Last().SummonLocation, Origin + FVector2D(603, 700));
    EXPECT_TRUE(Pushed.Last().bFocusImmediately);
    EXPECT_EQ(Session->SelectedKey, TEXT("pcg")) << "a right click selects nothing";
    MenuWidget->RemoveFromRoot();
}

TEST_F(FWorldDebugMapWidgetTest, HoverFollowsTheCursorWithOneToolTipPerIdentityAndClearsOnLeave)
{
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    FRZ_WorldDebugEntry& Component = Add(ELayer::PCG, TEXT("pcg"), 100, 800);
    FRZ_WorldDebugPCGOutput& Item = Component.PCG.PCGContent.AddDefaulted_GetRef();
    Item.Key = TEXT("item");
    Item.Position = WorldAt(600, 700);
    // Selecting the component lets the hover below reach its content item, which lies far away
    // from the component's own marker.
    Session->SelectKey(TEXT("pcg"));
    TArray<FString> Cards;
    // Records which card is asked for, as the entry's key and the content item's key with a bar
    // between them.
    Map->DrawHoverCard = [&Cards](URZ_WorldDebugSession&, const FString& Key, const FString& ContentKey) { Cards.Add(Key + TEXT("|") + ContentKey); };

    EXPECT_TRUE(Hover(FVector2D(202, 200)).IsEventHandled());
    EXPECT_EQ(Session->HoveredKey, TEXT("a"));
    EXPECT_EQ(Canvas->GetHoverTooltipKey(), TEXT("a"));
    const TSharedPtr<SToolTip> First = Canvas->GetToolTip();
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(static_cast<const SEmmsTooltip&>(*First).WrapWidth, 380.0f);
    Hover(FVector2D(204, 201));
    EXPECT_EQ(Canvas->GetToolTip(), First) << "the same identity keeps its tool tip";
    ASSERT_EQ(FSlateApplication::Get().GetActiveToolTip(), First);
    // Moving the cursor has drawn no card so far; drawing the tool tip's content does. The list
    // must therefore hold exactly one call, with an empty content key because a is an entry and
    // not a content item.
    static_cast<const SEmmsHost&>(*First->GetContentWidget()).GetView()->DrawFrame();
    EXPECT_EQ(Cards, TArray<FString>({TEXT("a|")}));

    Hover(FVector2D(601, 700));
    // For a content item the hovered key stays that of its component. The item shows up just in
    // the tool tip's key, here "pcg" + "item".
    EXPECT_EQ(Session->HoveredKey, TEXT("pcg"));
    EXPECT_EQ(Canvas->GetHoverTooltipKey(), TEXT("pcgitem")) << "the key followed by the content item's";
    EXPECT_NE(Canvas->GetToolTip(), First);

    Hover(FVector2D(900, 100));
    EXPECT_EQ(Session->HoveredKey, TEXT(""));
    EXPECT_EQ(Canvas->GetToolTip(), nullptr);
    EXPECT_EQ(Canvas->GetHoverTooltipKey(), TEXT(""));

    Hover(FVector2D(200, 200));
    // A leave event carries no useful position, so the hover has to be cleared by the event itself
    // and not by picking at some point.
    FSlateApplication::Get().RouteMouseLeave(FPointerEvent());
    EXPECT_EQ(Session->HoveredKey, TEXT(""));
    EXPECT_EQ(Canvas->GetToolTip(), nullptr);

    // A press takes the tool tip away.
    Hover(FVector2D(200, 200));
    Press(EKeys::LeftMouseButton, FVector2D(200, 200));
    EXPECT_EQ(Canvas->GetToolTip(), nullptr);
}

TEST_F(FWorldDebugMapWidgetTest, RepeatedClicksOnStackedPopulationCellsCycleThroughThemInKeyOrder)
{
    // The cells are added as c, A, b, so the expected A, b, c can't come from insertion order.
    for (const TCHAR* Key : {TEXT("cell:c"), TEXT("Cell:A"), TEXT("cell:b")})
    {
        FRZ_WorldDebugEntry& Cell = Add(ELayer::Population, Key, 500, 500);
        Cell.Population.bPopulationCell = true;
        // At 100 units per pixel this is 50 px, so the three cells cover the same area and the
        // points used below hit the whole stack.
        Cell.Extent = FVector2D(5000.0, 5000.0);
    }
    TArray<FString> Picked;
    // Three clicks visit the three cells and the fourth wraps round to the first. The point stays
    // the same, so each step can only come from the selection the click before it made.
    for (int32 Round = 0; Round < 4; ++Round)
    {
        Click(EKeys::LeftMouseButton, FVector2D(520, 480));
        Picked.Add(Session->SelectedKey);
    }
    EXPECT_EQ(FString::Join(Picked, TEXT(",")), FString(TEXT("Cell:A,cell:b,cell:c,Cell:A")));
    // Hovering keeps the selected cell of the stack.
    Hover(FVector2D(530, 470));
    EXPECT_EQ(Session->HoveredKey, TEXT("Cell:A"));
}

TEST_F(FWorldDebugMapWidgetTest, ALostCaptureEndsThePressWithoutEffect)
{
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    Press(EKeys::LeftMouseButton, FVector2D(200, 200));
    // 60 px from the press, so a box selection is under way that reaches from a's marker outwards.
    Drag(EKeys::LeftMouseButton, FVector2D(260, 260));
    const int32 Invalidations = Canvas->GetInvalidationCount();
    FSlateApplication::Get().ReleaseAllPointerCapture();
    EXPECT_FALSE(Canvas->GetPressedButton().IsValid());
    EXPECT_FALSE(Canvas->HasMoved());
    // The canvas has to repaint, or the rectangle of the abandoned drag would stay in its cached
    // picture.
    EXPECT_GT(Canvas->GetInvalidationCount(), Invalidations);
    // The button is physically released later, but the press has already ended, so this does
    // nothing. Had the box still been open, it would have selected a.
    EXPECT_FALSE(Release(EKeys::LeftMouseButton, FVector2D(260, 260)).IsEventHandled());
    EXPECT_EQ(Selection(), TEXT(""));
}

TEST_F(FWorldDebugMapWidgetTest, WithoutItsWindowOrSessionTheMapTakesNoInputAndPaintsNothing)
{
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    const struct
    {
        const char* Name;
        bool bWindow;
        bool bSession;
    } Cases[] = {{"no window", false, true}, {"no session", true, false}};
    for (const auto& Case : Cases)
    {
        // One of the two pointers is taken away per case and the other put back. The fixture keeps
        // its own pointer to the session, so its state can be checked while the map doesn't have
        // it.
        Map->Window = Case.bWindow ? Window : nullptr;
        Map->Session = Case.bSession ? Session : nullptr;
        Session->ViewScale = 100.0;
        EXPECT_FALSE(Press(EKeys::LeftMouseButton, FVector2D(200, 200)).IsEventHandled()) << Case.Name;
        EXPECT_FALSE(Canvas->HasMouseCapture()) << Case.Name;
        EXPECT_FALSE(Hover(FVector2D(200, 200)).IsEventHandled()) << Case.Name;
        EXPECT_FALSE(Wheel(FVector2D(200, 200), 1.0f).IsEventHandled()) << Case.Name;
        EXPECT_EQ(Session->ViewScale, 100.0) << Case.Name;
        EXPECT_EQ(Session->HoveredKey, TEXT("")) << Case.Name;
        EXPECT_TRUE(FindWorldDebugPainterElements(Paint()).IsEmpty()) << Case.Name;
        EXPECT_EQ(Canvas->GetScene(), nullptr) << Case.Name;
    }
}

TEST_F(FWorldDebugMapWidgetTest, TheSceneIsRebuiltOnlyWhenItsStampIsStaleAndTheRebuildInvalidatesTheCanvas)
{
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    Add(ELayer::Spawnpoints, TEXT("b"), 300, 200);
    Session->SelectKey(TEXT("a"));
    // The first build happens before the table starts, so that the "nothing" case meets a scene
    // that is up to date.
    RebuildWorldDebugMapScene(*Canvas);
    ASSERT_NE(Canvas->GetScene(), nullptr);
    // Changes add up from row to row; a row is stale only against the state the row before it
    // left. That is why setting the same hovered layer twice rebuilds once, and why "A" after "a"
    // rebuilds nothing: keys are compared without regard to case.
    const struct
    {
        const char* Name;
        TFunction<void()> Change;
        bool bRebuilds;
    } Cases[] = {
        {"nothing", [] {}, false},
        {"the selected key in other case", [this] { Session->SelectedKey = TEXT("A"); }, false},
        {"the view centre", [this] { Session->ViewCenter.Y += 1.0; }, true},
        {"the view scale", [this] { Session->ViewScale *= 2.0; }, true},
        {"the selected key", [this] { Session->SelectedKey = TEXT("b"); }, true},
        {"the selection's order", [this] { Session->SelectedKeys = {TEXT("b"), TEXT("a")}; }, true},
        {"the selection's count", [this] { Session->SelectedKeys = {TEXT("b")}; }, true},
        {"the hovered key", [this] { Session->HoveredKey = TEXT("a"); }, true},
        {"the hovered key in other case", [this] { Session->HoveredKey = TEXT("A"); }, false},
        {"the focused layer", [this] { Session->FocusedLayer = ELayer::Spawnpoints; }, true},
        {"the legend revision", [this] { ++Session->LegendRevision; }, true},
        {"the hovered layer row", [this] { Session->HoveredLayer = ELayer::Foliage; }, true},
        {"the same hovered layer row", [this] { Session->HoveredLayer = ELayer::Foliage; }, false},
        {"no hovered layer row", [this] { Session->HoveredLayer.reset(); }, true},
        {"the session's revision", [this] { ++Session->Revision; }, true},
        {"the canvas size", [this] { Session->ViewSize.X += 10.0; }, false},
        {"a new frame", [this] { Session->CurrentFrame = FRZ_WorldDebugFrame(); }, true},
    };
    for (const auto& Case : Cases)
    {
        // Both counters are read just before the change, so each row checks its own effect and not
        // the running total.
        const int32 Builds = Canvas->GetSceneBuildCount();
        const int32 Invalidations = Canvas->GetInvalidationCount();
        Case.Change();
        RebuildWorldDebugMapScene(*Canvas);
        EXPECT_EQ(Canvas->GetSceneBuildCount() - Builds, Case.bRebuilds ? 1 : 0) << Case.Name;
        EXPECT_EQ(Canvas->GetInvalidationCount() > Invalidations, Case.bRebuilds) << Case.Name;
        // Also true for rows without a rebuild, because those leave the view centre as the stamp
        // already has it.
        EXPECT_EQ(Canvas->GetStamp().ViewCenter, Session->ViewCenter) << Case.Name;
    }
    EXPECT_EQ(Canvas->GetStamp().Session.Get(), Session);
}

TEST_F(FWorldDebugMapWidgetTest, TheCachedCanvasRepaintsWhenItsSceneChangesOrEveryFrameWithoutTheCache)
{
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    const FSlateWindowElementList First = Paint();
    // The count is taken after the first paint and serves as the baseline for the sums that
    // follow.
    const int32 Painted = Canvas->GetPaintCount();
    EXPECT_EQ(Canvas->GetCachedGeometry().GetLocalSize(), ViewSize);
    const TArray<const FRZ_WorldDebugDrawList*> MapPaint = FindWorldDebugPainterElements(First);
    ASSERT_EQ(MapPaint.Num(), 2) << "the map and the live overlay";
    EXPECT_FALSE(MapPaint[0]->Elements.IsEmpty());
    EXPECT_EQ(First.GetClipPushCount() > 0, true);

    Paint();
    EXPECT_EQ(Canvas->GetPaintCount(), Painted) << "an unchanged canvas comes from the cache";
    // A pan reaches only the session: the live overlay's rebuild notices it and invalidates the
    // canvas, which repaints at the next frame.
    Session->ViewCenter.X += 500.0;
    // In the first of these frames the canvas still comes from its cache while the overlay finds
    // the scene stale; the second repaints it. Two frames therefore add exactly one paint.
    Paint();
    Paint();
    EXPECT_EQ(Canvas->GetPaintCount(), Painted + 1);

    {
        const FMapWidgetCacheMapScope NoCache(0);
        // This frame switches the canvas to volatile but still uses the cached picture. The next
        // two paint it, which takes the count from Painted + 1 to Painted + 3.
        Paint();
        EXPECT_TRUE(Canvas->IsForcedVolatile());
        Paint();
        Paint();
        EXPECT_EQ(Canvas->GetPaintCount(), Painted + 3) << "volatile: every frame";
    }
    // Leaving volatile mode takes a frame as well, so the count is read after it and compared over
    // one more frame.
    Paint();
    EXPECT_FALSE(Canvas->IsForcedVolatile());
    const int32 Cached = Canvas->GetPaintCount();
    Paint();
    EXPECT_EQ(Canvas->GetPaintCount(), Cached);
}

TEST_F(FWorldDebugMapWidgetTest, ReleasingTheSlateResourcesForgetsTheCanvasAndTheInset)
{
    ASSERT_NE(Map->PlacementInset, nullptr);
    bool bInsetDrawn = false;
    Map->PlacementInsetContent = [&bInsetDrawn] { bInsetDrawn = true; };
    // The inset's content is set after the widget was built and is still called, so it is looked
    // up when the inset draws.
    Map->PlacementInset->DrawFrame();
    EXPECT_TRUE(bInsetDrawn);
    const SOverlay& Overlay = static_cast<const SOverlay&>(*Root);
    // The slots are the canvas, the live overlay above it and the placement inset on top. The
    // overlay must be invisible to hit tests, or it would catch the pointer events meant for the
    // canvas below.
    ASSERT_EQ(Overlay.GetNumSlots(), 3);
    EXPECT_EQ(Overlay.GetSlot(1).Widget->GetVisibility(), EVisibility::HitTestInvisible);
    EXPECT_TRUE(Overlay.GetSlot(1).Widget->IsVolatile());
    EXPECT_EQ(Overlay.GetSlot(2).HAlign, EHorizontalAlignment::HAlign_Left);
    EXPECT_EQ(Overlay.GetSlot(2).Padding, FMargin(10.0f, 10.0f, 0.0f, 0.0f));
    EXPECT_EQ(Canvas->GetClipping(), EWidgetClipping::ClipToBoundsAlways);

    Map->ReleaseSlateResources(true);
    EXPECT_EQ(Map->MyMap, nullptr);
    EXPECT_EQ(Map->PlacementInset, nullptr);
    // Root and Canvas still hold the old widgets here, so these nulls come from the release itself
    // and not from the widgets having been destroyed.
    EXPECT_EQ(Map->GetCachedWidget(), nullptr);
    // The fixture's own references go before the rebuild, so the old tree isn't kept alive next to
    // the new one. Canvas stays null from here on, which TearDown allows for.
    Root.reset();
    Canvas.reset();
    const TSharedRef<SWidget> Rebuilt = Map->TakeWidget();
    EXPECT_NE(Map->MyMap, nullptr);
    EXPECT_NE(Map->PlacementInset, nullptr);
    Root = Rebuilt.ToSharedPtr();
}

TEST_F(FWorldDebugMapWidgetTest, TheMapDrawsIntoAnImGuiDrawListInAWindow)
{
    FImGuiOffscreenContext Context(1400.0f, 1200.0f);
    Context.BeginFrame();
    // The map of the frame in a window of its own: the vertices it added to the window's list.
    auto DrawInWindow = [this](const char* Name) {
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(600.0f, 500.0f));
        ImGui::Begin(Name);
        // The difference of the two sizes leaves out the vertices of the window's own frame and
        // title.
        const int Before = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        const FGeometry Drawn = FImGuiSlateRenderer::DrawWidget("map", ToSharedRef(Root), ImVec2(400.0f, 300.0f));
        const int After = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        ImGui::End();
        EXPECT_EQ(Drawn.GetLocalSize(), FVector2D(400.0, 300.0));
        return After - Before;
    };
    const int Empty = DrawInWindow("Empty map");
    // Within the 400 x 300 canvas around the view centre.
    Add(ELayer::Spawnpoints, TEXT("a"), 420, 450);
    // The smaller canvas has its centre at (200, 150), so a, which is (-80, -50) px from the view
    // centre, lands at (120, 100) and b at (260, 180).
    Add(ELayer::Locations, TEXT("b"), 560, 530);
    // The live overlay notices the new frame and invalidates the cached canvas for the next paint.
    DrawInWindow("Map with markers");
    // The count of the draw before is dropped because it still showed the cached empty map; this
    // one has the repainted canvas.
    const int WithMarkers = DrawInWindow("Map with markers again");
    Context.EndFrame();
    EXPECT_GT(Empty, 0) << "the background";
    EXPECT_GT(WithMarkers, Empty + 20) << "the markers and their labels";
    // The canvas takes the size asked for by the draw call and not the 1,000 px of the fixture's
    // geometry.
    EXPECT_EQ(Canvas->GetCachedGeometry().GetLocalSize(), FVector2D(400.0, 300.0));
}

TEST_F(FWorldDebugMapWidgetTest, TheCachedCanvasKeepsItsReplayAndDrawsWhatAnUncachedOneDrawsAfterItsPaintChanges)
{
    FImGuiOffscreenContext Context(1400.0f, 1200.0f);
    Context.BeginFrame();
    Add(ELayer::Spawnpoints, TEXT("a"), 200, 200);
    Add(ELayer::Locations, TEXT("b"), 420, 380);
    // The vertices a frame's elements draw into a window's draw list.
    const auto Draw = [](const FSlateWindowElementList& Elements) {
        // A list outside any window has no texture or clip rectangle of its own, so both are
        // pushed before drawing. The offset flag lets the list grow past what 16-bit indices can
        // reach.
        ImDrawList Window(ImGui::GetDrawListSharedData());
        Window._ResetForNewFrame();
        Window.Flags |= ImDrawListFlags_AllowVtxOffset;
        Window.PushTextureID(ImGui::GetIO().Fonts->TexID);
        Window.PushClipRectFullScreen();
        FImGuiSlateRenderer::DrawElements(Window, Elements);
        // Copied out, because the draw list and its buffer end with this call.
        std::vector<ImDrawVert> Vertices(Window.VtxBuffer.begin(), Window.VtxBuffer.end());
        return Vertices;
    };
    const auto Same = [](const std::vector<ImDrawVert>& A, const std::vector<ImDrawVert>& B) {
        // Comparing bytes is stricter than comparing pictures: position, texture coordinate,
        // colour and order of the vertices all have to match.
        return A.size() == B.size() && std::memcmp(A.data(), B.data(), sizeof(ImDrawVert) * A.size()) == 0;
    };
    // What the canvas draws without its cache (painted and replayed afresh).
    const auto Uncached = [&] {
        const FMapWidgetCacheMapScope NoCache(0);
        // The first paint switches the canvas to volatile and may still show the cached picture,
        // so the elements are taken from the second.
        Paint();
        const FSlateWindowElementList Elements = Paint();
        EXPECT_EQ(FindWorldDebugKeptReplays(Elements)[0], nullptr) << "a volatile canvas keeps no replay";
        return Draw(Elements);
    };
    Paint();
    const FSlateWindowElementList First = Paint();
    const TArray<const FRZ_WorldDebugKeptReplay*> Kept = FindWorldDebugKeptReplays(First);
    ASSERT_EQ(Kept.Num(), 2);
    ASSERT_NE(Kept[0], nullptr) << "the cached canvas's paint";
    EXPECT_EQ(Kept[1], nullptr) << "the live overlay, painted every frame";
    const std::vector<ImDrawVert> Drawn = Draw(First);
    const auto& Live = static_cast<const SRZ_WorldDebugLiveMap&>(*static_cast<const SOverlay&>(*Root).GetSlot(1).Widget);
    // Read after the first draw, so the later draws of an unchanged scene must leave the count as
    // it is.
    int32 LiveWalks = Live.GetKeep().GetWalkCount();
    const FSlateWindowElementList Second = Paint();
    EXPECT_EQ(FindWorldDebugKeptReplays(Second)[0], Kept[0]) << "the cache draws the same paint again";
    EXPECT_TRUE(Same(Draw(Second), Drawn));
    EXPECT_TRUE(Same(Draw(Paint()), Drawn));
    // Three draws have happened by now, but the third appended vertices that were kept and so
    // needed no tessellation.
    EXPECT_EQ(Kept[0]->GetTessellationCount(), 2) << "kept the second time, appended the third";
    EXPECT_EQ(Live.GetKeep().GetWalkCount(), LiveWalks) << "the live overlay draws from what it kept";

    // After each change the canvas repaints, and its kept replay draws what the uncached canvas does.
    struct FCase
    {
        const char* Name;
        std::function<void()> Change;
    };
    // The changes add up as well. At the end b is still on the canvas: its world point (-8000,
    // -12000) lies (-200, -240) px from the centre at scale 50, which is pixel (300, 260).
    const FCase Cases[] = {
        {"a selection", [this] { Select({TEXT("a")}); }},
        {"a hover", [this] { Session->HoveredKey = TEXT("b"); }},
        {"a pan", [this] { Session->ViewCenter.X += 2000.0; }},
        {"a zoom", [this] { Session->ViewScale *= 0.5; }},
    };
    std::vector<ImDrawVert> Before = Drawn;
    for (const FCase& Case : Cases)
    {
        Case.Change();
        // The first frames let the overlay notice the change, the canvas return from the uncached
        // mode of the round before, and the repaint happen. The third supplies the elements to
        // compare.
        Paint();
        Paint();
        const FSlateWindowElementList Elements = Paint();
        const FRZ_WorldDebugKeptReplay* Replay = FindWorldDebugKeptReplays(Elements)[0];
        ASSERT_NE(Replay, nullptr) << Case.Name;
        const std::vector<ImDrawVert> Changed = Draw(Elements);
        // Shows that the change is visible at all; otherwise the match with the uncached canvas
        // below would say little.
        EXPECT_FALSE(Same(Changed, Before)) << Case.Name;
        EXPECT_TRUE(Same(Draw(Elements), Changed)) << Case.Name << ": kept";
        EXPECT_TRUE(Same(Draw(Elements), Changed)) << Case.Name << ": appended";
        // A repaint starts a new replay with its own count, so the three draws above again make
        // two tessellations.
        EXPECT_EQ(Replay->GetTessellationCount(), 2) << Case.Name;
        EXPECT_GT(Live.GetKeep().GetWalkCount(), LiveWalks) << Case.Name << ": the live overlay walked the new scene";
        EXPECT_TRUE(Same(Changed, Uncached())) << Case.Name;
        Before = Changed;
        // Read again at the end because the uncached paints and draws may have walked the scene
        // too, and the next round must see an increase of its own.
        LiveWalks = Live.GetKeep().GetWalkCount();
    }
    Context.EndFrame();
}
