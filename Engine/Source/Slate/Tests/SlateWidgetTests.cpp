// Widgets that paint and take the pointer: geometry, the draw element list and its clips, the
// application's routing (capture, bubbling, hover, hit-test visibility), tool tips, the overlay's
// arrangement and the invalidation panel's cache.

#include "Framework/Application/SlateApplication.h"
#include "Rendering/DrawElements.h"
#include "Styling/AppStyle.h"
#include "Widgets/SInvalidationPanel.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SToolTip.h"
#include "Widgets/SWidget.h"

#include <gtest/gtest.h>

namespace
{
// Hover, capture and the open tool tip belong to the application's users, so leftovers from one
// test would change the enter and leave events of the next. Tests of plain geometry and element
// lists touch no user and do without this fixture.
struct FSlateWidgetTest : ::testing::Test
{
    void SetUp() override { FSlateApplication::Get().ResetUsers(); }
    void TearDown() override { FSlateApplication::Get().ResetUsers(); }
};

// Records what reached it; handles presses (taking the capture when asked) and releases.
class SProbe : public SLeafWidget
{
public:
    // The log is held by reference and shared between probes, so one list shows the order across
    // widgets. It has to outlive them: the tests declare it before the probes.
    explicit SProbe(FString InName, TArray<FString>& InLog, bool bInHandles = true) : Name(MoveTemp(InName)), Log(InLog), bHandles(bInHandles) {}

    FVector2D ComputeDesiredSize(float) const override { return FVector2D(20.0, 10.0); }
    FReply OnMouseButtonDown(const FGeometry& Geometry, const FPointerEvent& Event) override
    {
        Log.Add(Name + TEXT(":down"));
        LastLocal = Geometry.AbsoluteToLocal(Event.GetScreenSpacePosition());
        if (!bHandles) return FReply::Unhandled();
        // The capture is only requested here; the application applies it from the reply while
        // routing. shared_from_this needs the probe to be owned by a shared pointer, so create
        // probes with MakeShared, not on the stack.
        return bCaptures ? FReply::Handled().CaptureMouse(ToSharedRef(shared_from_this())) : FReply::Handled();
    }
    FReply OnMouseButtonUp(const FGeometry&, const FPointerEvent&) override
    {
        Log.Add(Name + TEXT(":up"));
        // A handling probe asks for the release on every button up, whether or not it took the
        // capture on the press.
        return bHandles ? FReply::Handled().ReleaseMouseCapture() : FReply::Unhandled();
    }
    FReply OnMouseMove(const FGeometry& Geometry, const FPointerEvent& Event) override
    {
        // Moves record their position but add no log entry, so the expected logs hold only enters,
        // leaves, presses, releases and losses.
        LastLocal = Geometry.AbsoluteToLocal(Event.GetScreenSpacePosition());
        return FReply::Unhandled();
    }
    void OnMouseEnter(const FGeometry& Geometry, const FPointerEvent& Event) override
    {
        // The base call sets the hovered flag; without it IsHovered would stay false.
        SLeafWidget::OnMouseEnter(Geometry, Event);
        Log.Add(Name + TEXT(":enter"));
    }
    void OnMouseLeave(const FPointerEvent& Event) override
    {
        SLeafWidget::OnMouseLeave(Event);
        Log.Add(Name + TEXT(":leave"));
    }
    void OnMouseCaptureLost() override { Log.Add(Name + TEXT(":lost")); }
    int32 OnPaint(const FGeometry& Geometry, FSlateWindowElementList& Out, int32 LayerId) const override
    {
        // Exactly one box on the layer passed in, so the number of elements equals the number of
        // probes drawn and the layers show how the parent stacked them.
        FSlateDrawElement::MakeBox(Out, LayerId, Geometry.ToPaintGeometry(), FAppStyle::GetBrush(FName(TEXT("WhiteBrush"))));
        return LayerId;
    }

    FString Name;
    TArray<FString>& Log;
    bool bHandles = true;
    bool bCaptures = false;
    FVector2D LastLocal = FVector2D(0.0, 0.0);
};

class SCountingToolTip : public SToolTip
{
public:
    // The base reports empty while there is no content widget, and these tests set none, so
    // without this override the tool tip would not open.
    bool IsEmpty() const override { return bEmpty; }
    void OnOpening() override { ++Openings; }
    void OnClosed() override { ++Closings; }
    bool bEmpty = false;
    int32 Openings = 0;
    int32 Closings = 0;
};

// The button is passed both as the one that caused the event and as the pressed set, for releases
// too. Without a button the set stays empty, which suits moves.
FPointerEvent MouseAt(double X, double Y, FKey Button = FKey())
{
    TArray<FKey> Pressed;
    if (Button.IsValid()) Pressed.Add(Button);
    return FPointerEvent(FVector2D(X, Y), Pressed, Button, 0.0f, FModifierKeysState());
}
} // namespace

TEST(SlateGeometry, LocalAndAbsolutePointsFollowTheAccumulatedTransform)
{
    const FGeometry Root = FGeometry::MakeRoot(FVector2D(200.0, 100.0), FVector2D(40.0, 30.0), 2.0f);
    // Scale first, then offset: (10, 5) * 2 + (40, 30) = (60, 40).
    EXPECT_EQ(Root.LocalToAbsolute(FVector2D(10.0, 5.0)), FVector2D(60.0, 40.0));
    EXPECT_EQ(Root.AbsoluteToLocal(FVector2D(60.0, 40.0)), FVector2D(10.0, 5.0));
    EXPECT_EQ(Root.GetAbsoluteSize(), FVector2D(400.0, 200.0));
    const FGeometry Child = Root.MakeChild(FVector2D(10.0, 10.0), FVector2D(20.0, 20.0));
    // The child's offset is in the parent's local units: (10, 10) * 2 + (40, 30) = (60, 50). Its
    // size of 20 scales to 40, so it ends at (100, 90), the corner tested below.
    EXPECT_EQ(Child.GetAbsolutePosition(), FVector2D(60.0, 50.0));
    EXPECT_EQ(Child.GetScale(), 2.0f);
    EXPECT_TRUE(Child.IsUnderLocation(FVector2D(100.0, 90.0))) << "edges included";
    EXPECT_FALSE(Child.IsUnderLocation(FVector2D(100.1, 90.0)));
    const FPaintGeometry Box = Root.ToPaintGeometry(FVector2D(5.0, 5.0), FVector2D(10.0, 4.0));
    // A sub-box goes through the same transform: (5, 5) * 2 + (40, 30) = (50, 40), and its size
    // (10, 4) doubles.
    EXPECT_EQ(Box.AbsolutePosition, FVector2D(50.0, 40.0));
    EXPECT_EQ(Box.AbsoluteSize, FVector2D(20.0, 8.0));
}

TEST(SlateDrawElements, ElementsKeepTheClipInForceCutToTheEnclosingZones)
{
    FSlateWindowElementList List;
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(100.0, 100.0), FVector2D(10.0, 10.0));
    // Added before any clip is pushed, so it must stay unclipped whatever is pushed later.
    FSlateDrawElement::MakeBox(List, 1, Geometry.ToPaintGeometry(), nullptr);
    List.PushClip(FSlateRect(0.0f, 0.0f, 50.0f, 50.0f));
    // Reaches past the first zone on the right and bottom, so the clip in force is the overlap:
    // left and top from this one (20, 30), right and bottom from the outer one (50, 50).
    List.PushClip(FSlateRect(20.0f, 30.0f, 80.0f, 90.0f));
    FSlateDrawElement::MakeLines(List, 2, Geometry.ToPaintGeometry(), {FVector2D(0.0, 0.0), FVector2D(5.0, 5.0)});
    List.PopClip();
    // One pop restores the outer zone as it was pushed, not the overlap.
    FSlateDrawElement::MakeText(List, 3, Geometry.ToPaintGeometry(), TEXT("x"), 9.0f);
    List.PopClip();

    const TArray<FSlateDrawElement>& Elements = List.GetElements();
    ASSERT_EQ(Elements.Num(), 3);
    EXPECT_FALSE(Elements[0].bClipped);
    EXPECT_TRUE(Elements[1].bClipped);
    EXPECT_EQ(Elements[1].Clip, FSlateRect(20.0f, 30.0f, 50.0f, 50.0f));
    // The second point (5, 5) is local; adding the geometry's origin (10, 10) gives (15, 15).
    EXPECT_EQ(Elements[1].Points[1], FVector2D(15.0, 15.0)) << "line points become absolute";
    EXPECT_EQ(Elements[2].Clip, FSlateRect(0.0f, 0.0f, 50.0f, 50.0f));
    EXPECT_EQ(List.GetClipDepth(), 0);
    // Pops lower the depth but not the push count.
    EXPECT_EQ(List.GetClipPushCount(), 2);
}

TEST_F(FSlateWidgetTest, PointerEventsGoToTheTopmostHitWidgetAndItsParentsAndSkipHitTestInvisibleOnes)
{
    TArray<FString> Log;
    const TSharedRef<SOverlay> Root = MakeShared<SOverlay>();
    const TSharedRef<SProbe> Bottom = MakeShared<SProbe>(TEXT("bottom"), Log);
    const TSharedRef<SProbe> Top = MakeShared<SProbe>(TEXT("top"), Log, false);
    Root->AddSlot(Bottom);
    Root->AddSlot(Top);
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(100.0, 100.0), FVector2D(50.0, 50.0));
    FSlateApplication& Slate = FSlateApplication::Get();

    // The top one does not handle the press: it goes up to the overlay, not to the sibling below.
    EXPECT_FALSE(Slate.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Root, Geometry, MouseAt(60.0, 70.0, EKeys::LeftMouseButton)).IsEventHandled());
    // The enter comes before the press of the same event, and the sibling underneath gets neither.
    EXPECT_EQ(FString::Join(Log, TEXT(",")), FString(TEXT("top:enter,top:down")));

    Log.Reset();
    // This value rules out the widget and its children for hit tests, so the same point now finds
    // the probe below.
    Top->SetVisibility(EVisibility::HitTestInvisible);
    EXPECT_TRUE(Slate.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Root, Geometry, MouseAt(60.0, 70.0, EKeys::LeftMouseButton)).IsEventHandled());
    // One event brings the hover up to date, leave before enter, and only then delivers the press.
    EXPECT_EQ(FString::Join(Log, TEXT(",")), FString(TEXT("top:leave,bottom:enter,bottom:down")));
    // The press at (60, 70) less the root's origin (50, 50).
    EXPECT_EQ(Bottom->LastLocal, FVector2D(10.0, 20.0));

    Log.Reset();
    // The root starts at (50, 50), so this point hits nothing and the hover has to end without a
    // new widget to enter.
    Slate.RouteMouseEvent(ESlateMouseEventType::Move, Root, Geometry, MouseAt(10.0, 10.0));
    EXPECT_EQ(FString::Join(Log, TEXT(",")), FString(TEXT("bottom:leave")));
    EXPECT_FALSE(Bottom->IsHovered());
}

TEST_F(FSlateWidgetTest, TheMouseCaptorGetsEveryEventUntilItReleasesOrLosesTheCapture)
{
    TArray<FString> Log;
    const TSharedRef<SOverlay> Root = MakeShared<SOverlay>();
    const TSharedRef<SProbe> Probe = MakeShared<SProbe>(TEXT("probe"), Log);
    Probe->bCaptures = true;
    // With left and top alignment the probe keeps its desired 20 x 10 at the root's origin, so (5,
    // 5) hits it. The default fill would cover the whole root and leave no spot in it outside the
    // probe.
    Root->AddSlot(Probe, EHorizontalAlignment::HAlign_Left, EVerticalAlignment::VAlign_Top);
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(100.0, 100.0));
    FSlateApplication& Slate = FSlateApplication::Get();

    Slate.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Root, Geometry, MouseAt(5.0, 5.0, EKeys::LeftMouseButton));
    EXPECT_TRUE(Probe->HasMouseCapture());
    // Far outside the probe's 20 x 10 box, and outside the root: still the captor's.
    Slate.RouteMouseEvent(ESlateMouseEventType::Move, Root, Geometry, MouseAt(300.0, 300.0));
    // The captor is still given a usable geometry; with the origin at zero and scale 1, local and
    // absolute points are equal.
    EXPECT_EQ(Probe->LastLocal, FVector2D(300.0, 300.0));
    Slate.RouteMouseEvent(ESlateMouseEventType::ButtonUp, Root, Geometry, MouseAt(300.0, 300.0, EKeys::LeftMouseButton));
    EXPECT_FALSE(Probe->HasMouseCapture());
    EXPECT_FALSE(Log.Contains(TEXT("probe:lost"))) << "its own release is no loss";

    Slate.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Root, Geometry, MouseAt(5.0, 5.0, EKeys::LeftMouseButton));
    // The capture is taken from outside here, not by the probe's own reply, so OnMouseCaptureLost
    // has to run.
    Slate.ReleaseAllPointerCapture();
    EXPECT_FALSE(Probe->HasMouseCapture());
    EXPECT_EQ(Log.Last(), FString(TEXT("probe:lost")));
}

TEST_F(FSlateWidgetTest, AToolTipOpensWhileItsWidgetIsHoveredAndClosesWhenLeftOrDuringACapture)
{
    TArray<FString> Log;
    const TSharedRef<SOverlay> Root = MakeShared<SOverlay>();
    const TSharedRef<SProbe> Probe = MakeShared<SProbe>(TEXT("probe"), Log);
    Probe->bCaptures = true;
    Root->AddSlot(Probe, EHorizontalAlignment::HAlign_Left, EVerticalAlignment::VAlign_Top);
    const TSharedRef<SCountingToolTip> ToolTip = MakeShared<SCountingToolTip>();
    Probe->SetToolTip(ToolTip.ToSharedPtr());
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(100.0, 100.0));
    FSlateApplication& Slate = FSlateApplication::Get();

    Slate.RouteMouseEvent(ESlateMouseEventType::Move, Root, Geometry, MouseAt(5.0, 5.0));
    // A second move within the probe must not open the tool tip again.
    Slate.RouteMouseEvent(ESlateMouseEventType::Move, Root, Geometry, MouseAt(6.0, 5.0));
    EXPECT_EQ(Slate.GetActiveToolTip(), ToolTip.ToSharedPtr());
    EXPECT_EQ(ToolTip->Openings, 1) << "open once while it stays";
    Slate.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Root, Geometry, MouseAt(6.0, 5.0, EKeys::LeftMouseButton));
    // The probe's press takes the capture, which closes the tool tip although the pointer has not
    // left.
    EXPECT_EQ(Slate.GetActiveToolTip(), nullptr);
    EXPECT_EQ(ToolTip->Closings, 1);
    Slate.RouteMouseEvent(ESlateMouseEventType::ButtonUp, Root, Geometry, MouseAt(6.0, 5.0, EKeys::LeftMouseButton));
    // The release ends the capture with the pointer still over the probe, so this event alone
    // opens the tool tip again, without a further move.
    EXPECT_EQ(ToolTip->Openings, 2);
    // Inside the root but outside the 20 x 10 probe, so the hover ends.
    Slate.RouteMouseEvent(ESlateMouseEventType::Move, Root, Geometry, MouseAt(80.0, 80.0));
    EXPECT_EQ(ToolTip->Closings, 2);

    // Changed while the tool tip is closed: emptiness is asked at the next hover, and neither an
    // opening nor an active tool tip may result.
    ToolTip->bEmpty = true;
    Slate.RouteMouseEvent(ESlateMouseEventType::Move, Root, Geometry, MouseAt(5.0, 5.0));
    EXPECT_EQ(Slate.GetActiveToolTip(), nullptr) << "an empty tool tip does not open";
    EXPECT_EQ(ToolTip->Openings, 2);
}

TEST_F(FSlateWidgetTest, AnOverlayPlacesItsSlotsByAlignmentAndPaddingAndPaintsThemUpward)
{
    TArray<FString> Log;
    const TSharedRef<SOverlay> Root = MakeShared<SOverlay>();
    const TSharedRef<SProbe> Fill = MakeShared<SProbe>(TEXT("fill"), Log);
    const TSharedRef<SProbe> Corner = MakeShared<SProbe>(TEXT("corner"), Log);
    const TSharedRef<SProbe> Centre = MakeShared<SProbe>(TEXT("centre"), Log);
    Root->AddSlot(Fill);
    Root->AddSlot(Corner, EHorizontalAlignment::HAlign_Left, EVerticalAlignment::VAlign_Top, FMargin(10.0f, 10.0f, 0.0f, 0.0f));
    Root->AddSlot(Centre, EHorizontalAlignment::HAlign_Center, EVerticalAlignment::VAlign_Bottom);
    TArray<FArrangedWidget> Arranged;
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(100.0, 60.0), FVector2D(0.0, 0.0));
    Root->ArrangeChildren(Geometry, Arranged);
    ASSERT_EQ(Arranged.Num(), 3);
    EXPECT_EQ(Arranged[0].Geometry.GetLocalSize(), FVector2D(100.0, 60.0));
    EXPECT_EQ(Arranged[1].Geometry.GetAbsolutePosition(), FVector2D(10.0, 10.0));
    // The padding moves the slot to (10, 10), but an aligned child keeps its desired size; only a
    // filling one stretches.
    EXPECT_EQ(Arranged[1].Geometry.GetLocalSize(), FVector2D(20.0, 10.0));
    // Centred across: (100 - 20) / 2 = 40. At the bottom: 60 - 10 = 50.
    EXPECT_EQ(Arranged[2].Geometry.GetAbsolutePosition(), FVector2D(40.0, 50.0));

    FSlateWindowElementList List;
    // Painting starts from layer 0 and the slots go to layers 1, 2 and 3, as each probe uses a
    // single layer; the result is the highest one used.
    EXPECT_EQ(Root->Paint(Geometry, List, 0), 3);
    ASSERT_EQ(List.GetElements().Num(), 3);
    EXPECT_EQ(List.GetElements()[0].Layer, 1);
    EXPECT_EQ(List.GetElements()[2].Layer, 3);
}

TEST_F(FSlateWidgetTest, AnInvalidationPanelRepaintsItsChildOnlyWhenInvalidatedVolatileOrMoved)
{
    TArray<FString> Log;
    const TSharedRef<SProbe> Probe = MakeShared<SProbe>(TEXT("probe"), Log);
    const TSharedRef<SInvalidationPanel> Panel = MakeShared<SInvalidationPanel>(Probe.ToSharedPtr());
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(50.0, 50.0));
    auto PaintOnce = [&](const FGeometry& At) {
        // A fresh list for each paint, so the count covers this paint alone, whether its elements
        // were just painted or came from the cache.
        FSlateWindowElementList List;
        Panel->Paint(At, List, 0);
        return List.GetElements().Num();
    };
    // The cases run in order on the same probe and panel, and each starts from the state the one
    // before left. "still volatile", for example, relies on the flag set one case earlier, so they
    // can't be reordered or run alone.
    const struct
    {
        const char* Name;
        TFunction<void()> Change;
        bool bRepaints;
    } Cases[] = {
        {"first paint", [] {}, true},
        {"nothing changed", [] {}, false},
        {"invalidated", [&] { Probe->Invalidate(EInvalidateWidgetReason::Paint); }, true},
        {"volatility looked at", [&] { Probe->Invalidate(EInvalidateWidgetReason::Volatility); }, false},
        {"volatile", [&] { Probe->ForceVolatile(true); }, true},
        {"still volatile", [] {}, true},
        {"cached again", [&] { Probe->ForceVolatile(false); }, false},
    };
    for (const auto& Case : Cases)
    {
        Case.Change();
        // The probe's count keeps growing over the cases, so each one measures the difference. It
        // shows whether the child was really painted, which the number of elements can't tell.
        const int32 Before = Probe->GetPaintCount();
        EXPECT_EQ(PaintOnce(Geometry), 1) << Case.Name << ": the cached elements are drawn either way";
        EXPECT_EQ(Probe->GetPaintCount() - Before, Case.bRepaints ? 1 : 0) << Case.Name;
    }
    const int32 Before = Probe->GetPaintCount();
    // Same size and an otherwise unchanged probe, shifted by 5 pixels: the cached elements hold
    // absolute positions, so they can't be drawn again for the new place.
    PaintOnce(FGeometry::MakeRoot(FVector2D(50.0, 50.0), FVector2D(5.0, 0.0)));
    EXPECT_EQ(Probe->GetPaintCount() - Before, 1) << "moved";
}
