// The native widget pairs: the health icon and the glyph read their owner's fields at paint time
// (and paint safely once it is gone), the immediate-mode host keeps its view rooted exactly while
// it lives, and the debugger's tool tip draws its content only while open, under the process-wide
// flag, in a box of its wrap width.

#include "Framework/Application/SlateApplication.h"
#include "MM.h"
#include "Rendering/DrawElements.h"
#include "UI/RZ_WorldDebugNativeWidgets.h"
#include "WorldDebugPreferencesTestSupport.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

#include <gtest/gtest.h>

namespace
{
// Views rooted elsewhere in the process are counted too, so a test takes a count first and
// compares later counts with it (Before, Before + 1), not with fixed numbers.
int32 CountRootedViews()
{
    int32 Count = 0;
    for (TObjectIterator<URZ_WorldDebugEmmsView> It; It; ++It)
    {
        if (It->IsRooted()) ++Count;
    }
    return Count;
}

// Layer 7 is passed to every paint made here, and the health icon test checks that its elements
// carry that number. The list comes back by value: keep it in a named variable while elements or
// draw lists found through it are still in use.
FSlateWindowElementList PaintAt(SWidget& Widget, const FVector2D& Size, const FVector2D& Position = FVector2D(0.0, 0.0))
{
    FSlateWindowElementList List;
    Widget.Paint(FGeometry::MakeRoot(Size, Position), List, 7);
    return List;
}
} // namespace

// The Slate widget is taken once and only the owner's Level changes between paints, so a widget
// that copied the level when it was built would fail from the second case on.
TEST(WorldDebugNativeWidgets, TheHealthIconDrawsItsOwnersLevelAtEveryPaintAndTheQuestionMarkOnceTheOwnerIsGone)
{
    URZ_WorldDebugHealthIcon* Icon = NewObject<URZ_WorldDebugHealthIcon>();
    // The test holds only a raw pointer, which does not keep the object from garbage collection;
    // the root does.
    Icon->AddToRoot();
    const TSharedRef<SWidget> Slate = Icon->TakeWidget();
    EXPECT_EQ(Slate->GetDesiredSize(), FVector2D(14.0, 14.0));
    // Level 9 has no look of its own and expects the same values as level 0: grey, two shapes, the
    // first with six points. An unknown level thus falls back to the question mark.
    const struct
    {
        uint8 Level;
        FLinearColor Tint;
        int32 Shapes;
        int32 FirstShapePoints;
    } Cases[] = {
        {0, FLinearColor(0.48f, 0.48f, 0.48f, 1.0f), 2, 6},  {1, FLinearColor(0.28f, 0.90f, 0.53f, 1.0f), 1, 3},
        {2, FLinearColor(1.0f, 0.70f, 0.16f, 1.0f), 3, 4},   {3, FLinearColor(1.0f, 0.25f, 0.30f, 1.0f), 3, 13},
        {4, FLinearColor(0.25f, 0.72f, 1.0f, 1.0f), 3, 13},  {9, FLinearColor(0.48f, 0.48f, 0.48f, 1.0f), 2, 6},
    };
    for (const auto& Case : Cases)
    {
        Icon->Level = Case.Level;
        const FSlateWindowElementList List = PaintAt(*Slate, FVector2D(14.0, 14.0), FVector2D(100.0, 50.0));
        // This must stop the test on a mismatch, as element 0 is read next and would be out of
        // range in an empty list.
        ASSERT_EQ(List.GetElements().Num(), Case.Shapes) << int32(Case.Level);
        const FSlateDrawElement& First = List.GetElements()[0];
        EXPECT_EQ(First.Type, ESlateDrawElementType::Lines);
        EXPECT_EQ(First.Tint, Case.Tint) << int32(Case.Level);
        EXPECT_EQ(First.Points.Num(), Case.FirstShapePoints) << int32(Case.Level);
        EXPECT_FLOAT_EQ(First.Thickness, 1.4f);
        EXPECT_TRUE(First.bAntialias);
        EXPECT_EQ(First.Layer, 7) << "everything on the given layer";
    }
    // The check mark's points, radius 6 around the centre (7, 7) of the box at (100, 50).
    Icon->Level = 1;
    const FSlateWindowElementList Check = PaintAt(*Slate, FVector2D(14.0, 14.0), FVector2D(100.0, 50.0));
    // The centre is at 100 + 7 = 107 and 50 + 7 = 57. The stroke starts 4.2 left of it, 0.7 of the
    // radius 6, and ends 4.8 right (0.8) and 3.9 up (0.65). Y grows downwards, so up is a
    // subtraction.
    EXPECT_TRUE(Check.GetElements()[0].Points[0].Equals(FVector2D(107.0 - 4.2, 57.0), 1e-9));
    EXPECT_TRUE(Check.GetElements()[0].Points[2].Equals(FVector2D(107.0 + 4.8, 57.0 - 3.9), 1e-9));

    // Marked as garbage, the object counts as gone at once, without waiting for a collection. The
    // shared reference in Slate keeps the widget itself alive, so the next paint meets a missing
    // owner.
    Icon->MarkAsGarbage();
    Icon->RemoveFromRoot();
    const FSlateWindowElementList Gone = PaintAt(*Slate, FVector2D(14.0, 14.0));
    // The last level set was 1, which draws a single shape. Two shapes show that the level of the
    // lost owner is no longer used.
    ASSERT_EQ(Gone.GetElements().Num(), 2);
    EXPECT_EQ(Gone.GetElements()[0].Tint, FLinearColor(0.48f, 0.48f, 0.48f, 1.0f)) << "the grey question mark of level 0";
}

TEST(WorldDebugNativeWidgets, TheGlyphPaintsItsOwnersSettingsAndNothingOnceTheOwnerIsGone)
{
    URZ_WorldDebugGlyph* Glyph = NewObject<URZ_WorldDebugGlyph>();
    Glyph->AddToRoot();
    // These are the defaults of a new glyph; the first paint below relies on the default colour,
    // as the test sets none.
    EXPECT_EQ(Glyph->Kind, 2);
    EXPECT_EQ(Glyph->Color, FLinearColor(0.28f, 0.84f, 1.0f, 1.0f));
    const TSharedRef<SWidget> Slate = Glyph->TakeWidget();
    EXPECT_EQ(Slate->GetDesiredSize(), FVector2D(24.0, 24.0));

    const FSlateWindowElementList First = PaintAt(*Slate, FVector2D(24.0, 24.0), FVector2D(30.0, 40.0));
    // The glyph's shapes sit in a draw list of their own inside one painter element, not directly
    // among the window's elements, so they have to be looked up before their tints can be read.
    const TArray<const FRZ_WorldDebugDrawList*> Painted = FindWorldDebugPainterElements(First);
    ASSERT_EQ(Painted.Num(), 1);
    ASSERT_FALSE(Painted[0]->Elements.IsEmpty());
    // One element in the accent colour is enough; parts of the glyph in other tints do not fail
    // the check.
    EXPECT_TRUE(Painted[0]->Elements.ContainsByPredicate([](const FRZ_WorldDebugDrawElement& E) { return E.Tint == FLinearColor(0.28f, 0.84f, 1.0f, 1.0f); }))
        << "the accent colour";

    // A change of a field shows at the next paint, without a rebuild.
    Glyph->Color = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    const FSlateWindowElementList Second = PaintAt(*Slate, FVector2D(24.0, 24.0), FVector2D(30.0, 40.0));
    // The same widget comes back, so the new colour in the second paint cannot come from a rebuilt
    // one.
    EXPECT_EQ(Slate, Glyph->TakeWidget());
    const TArray<const FRZ_WorldDebugDrawList*> Recoloured = FindWorldDebugPainterElements(Second);
    ASSERT_EQ(Recoloured.Num(), 1);
    EXPECT_TRUE(Recoloured[0]->Elements.ContainsByPredicate([](const FRZ_WorldDebugDrawElement& E) { return E.Tint.R == 1.0f && E.Tint.G == 0.0f; }));

    Glyph->MarkAsGarbage();
    Glyph->RemoveFromRoot();
    EXPECT_TRUE(PaintAt(*Slate, FVector2D(24.0, 24.0)).GetElements().IsEmpty());
}

// The inner block sets the host's lifetime. The host is a plain local, so its destructor runs at
// the closing brace, and the count after the block shows that its view was released with it.
TEST(WorldDebugNativeWidgets, AHostKeepsItsViewRootedWhileItLivesAndRunsItsCallbackAsTheViewsContent)
{
    const int32 Before = CountRootedViews();
    int32 Runs = 0;
    URZ_WorldDebugEmmsView* First = nullptr;
    {
        SEmmsHost Host([&Runs] {
            ++Runs;
            UMM::Text(TEXT("hosted"), 10.0f, FLinearColor::White, false, false);
        });
        First = Host.GetView();
        ASSERT_NE(First, nullptr);
        EXPECT_TRUE(First->IsRooted());
        // The host shows the view's own Slate widget as its child, the very one TakeWidget
        // returns, not a second widget built for it.
        EXPECT_EQ(Host.GetChildSlot(), First->TakeWidget().ToSharedPtr());
        First->DrawFrame();
        // One frame gives exactly one run, so neither building the host nor taking the view's
        // widget ran the callback.
        EXPECT_EQ(Runs, 1);
        EXPECT_NE(First->FindText(TEXT("hosted")), nullptr);

        // A new content makes a new view and lets the old one go.
        Host.Construct([] {});
        EXPECT_NE(Host.GetView(), First);
        // Dropping the root only makes the old view collectable. A host that forgot this step
        // would leave one more rooted view behind with each new content, and the next count would
        // be Before + 2.
        EXPECT_FALSE(First->IsRooted());
        EXPECT_EQ(CountRootedViews(), Before + 1);
    }
    EXPECT_EQ(CountRootedViews(), Before);

    // No DrawCallback is set on this view, so drawing a frame has to cope with an unset function.
    URZ_WorldDebugEmmsView* Empty = NewObject<URZ_WorldDebugEmmsView>();
    Empty->DrawFrame();
    EXPECT_TRUE(Empty->GetDeclarations().IsEmpty()) << "an empty callback draws nothing";
}

TEST(WorldDebugNativeWidgets, ATooltipMakesOneHostAndViewPerOpeningAndKeepsNoneAfterClosing)
{
    // The Slate application is shared by the tests of the process. Resetting its users at both
    // ends keeps tool tip state from passing from one test to another.
    FSlateApplication::Get().ResetUsers();
    const int32 Before = CountRootedViews();
    int32 Draws = 0;
    const TSharedPtr<SEmmsTooltip> ToolTip = MakeEmmsTooltip([&Draws] { ++Draws; }, 380.0f);
    // The tool tip reports content although no widget exists yet. Slate does not show a tool tip
    // that calls itself empty, so answering by the missing widget would keep it from ever opening.
    EXPECT_FALSE(ToolTip->IsEmpty());
    EXPECT_EQ(ToolTip->WrapWidth, 380.0f);
    EXPECT_EQ(ToolTip->TextMargin, FMargin(10.0f));
    EXPECT_EQ(ToolTip->BorderImage.DrawAs, ESlateBrushDrawType::RoundedBox);
    EXPECT_EQ(ToolTip->BorderImage.OutlineSettings.CornerRadius, 4.0f);
    EXPECT_EQ(ToolTip->GetContentWidget(), nullptr) << "no content before it opens";

    TArray<URZ_WorldDebugEmmsView*> Views;
    for (int32 Round = 0; Round < 3; ++Round)
    {
        FSlateApplication::Get().UpdateToolTip(ToolTip);
        // The cast relies on the tool tip's content being an SEmmsHost. The raw pointer is good
        // only until CloseToolTip below, which drops the content.
        const SEmmsHost* Host = static_cast<const SEmmsHost*>(ToolTip->GetContentWidget().get());
        ASSERT_NE(Host, nullptr);
        // AddUnique ignores a pointer it already holds, so three entries after three rounds mean
        // that no opening reused an earlier view.
        Views.AddUnique(Host->GetView());
        EXPECT_EQ(CountRootedViews(), Before + 1) << Round;
        FSlateApplication::Get().CloseToolTip();
        EXPECT_EQ(ToolTip->GetContentWidget(), nullptr);
        EXPECT_EQ(CountRootedViews(), Before) << Round;
    }
    EXPECT_EQ(Views.Num(), 3) << "a new view each opening";
    EXPECT_EQ(Draws, 0) << "the content is drawn only by the open tool tip's frames";
    FSlateApplication::Get().ResetUsers();
}

TEST(WorldDebugNativeWidgets, TooltipContentIsDrawnInAWrapWidthBoxWithTheFlagRaisedOnlyMeanwhile)
{
    FSlateApplication::Get().ResetUsers();
    // An array rather than a single bool: comparing it with {true} checks both the flag's value
    // and that the content ran exactly once.
    TArray<bool> FlagSeen;
    const TSharedPtr<SEmmsTooltip> ToolTip = MakeEmmsTooltip(
        [&FlagSeen] {
            FlagSeen.Add(IsDrawingWorldDebugTooltipContent());
            UMM::Text(TEXT("body"), 10.0f, FLinearColor::White, true, false);
        },
        440.0f);
    EXPECT_FALSE(IsDrawingWorldDebugTooltipContent());
    FSlateApplication::Get().UpdateToolTip(ToolTip);
    URZ_WorldDebugEmmsView* View = static_cast<const SEmmsHost*>(ToolTip->GetContentWidget().get())->GetView();
    // The frame is drawn by hand, as opening the tool tip does not run its content.
    View->DrawFrame();
    EXPECT_EQ(FlagSeen, TArray<bool>({true}));
    EXPECT_FALSE(IsDrawingWorldDebugTooltipContent()) << "restored after the content";

    // A size box of the wrap width around a vertical box around the content.
    const TArray<FMMDeclaration>& Declarations = View->GetDeclarations();
    // The wrapping takes the first two declarations, the size box and the vertical box, and the
    // content follows, which makes three the least number.
    ASSERT_GE(Declarations.Num(), 3);
    EXPECT_EQ(Declarations[0].Kind, EMMDeclarationKind::SizeBox);
    ASSERT_TRUE(Declarations[0].WidthOverride.IsSet());
    EXPECT_EQ(Declarations[0].WidthOverride.GetValue(), 440.0f);
    // Only the width is fixed; the height is left for the content to decide.
    EXPECT_FALSE(Declarations[0].HeightOverride.IsSet());
    EXPECT_EQ(Declarations[1].Kind, EMMDeclarationKind::VerticalBox);
    // Parent is an index into the declarations: 0 is the size box, and the text's parent 1 is the
    // vertical box.
    EXPECT_EQ(Declarations[1].Parent, 0);
    const FMMDeclaration* Body = View->FindText(TEXT("body"));
    ASSERT_NE(Body, nullptr);
    EXPECT_EQ(Body->Parent, 1);

    // Nested: the flag stays raised until the outer content ends.
    bool bInnerSeen = false;
    bool bAfterInner = false;
    const TSharedPtr<SEmmsTooltip> Inner = MakeEmmsTooltip([&bInnerSeen] { bInnerSeen = IsDrawingWorldDebugTooltipContent(); }, 100.0f);
    const TSharedPtr<SEmmsTooltip> Outer = MakeEmmsTooltip(
        [&] {
            Inner->DrawContent();
            // Read after the inner content has ended. Code that simply cleared the flag at its
            // end, instead of putting back the earlier value, would give false here.
            bAfterInner = IsDrawingWorldDebugTooltipContent();
        },
        200.0f);
    // No tool tip is opened for this part. DrawContent runs straight inside the frame of a plain
    // view, so the flag is raised by DrawContent itself and not by the opening.
    URZ_WorldDebugEmmsView* Holder = NewObject<URZ_WorldDebugEmmsView>();
    Holder->DrawCallback = [&Outer] { Outer->DrawContent(); };
    Holder->DrawFrame();
    EXPECT_TRUE(bInnerSeen);
    EXPECT_TRUE(bAfterInner);
    EXPECT_FALSE(IsDrawingWorldDebugTooltipContent());
    FSlateApplication::Get().ResetUsers();
}

TEST(WorldDebugNativeWidgets, AResizeDragWidensOrNarrowsByPanelSideAndKeepsTheWidthWithinItsLimits)
{
    // The inspector subtracts the drag: 260 - 30 = 230. The floor of 140 beats the maximum: with a
    // maximum of 90, 150 + 40 = 190 still gives 140, not 90.
    const struct
    {
        const char* Name;
        double Start;
        double Delta;
        double Max;
        bool bInspector;
        double Expected;
    } Cases[] = {
        {"legend dragged right widens", 240.0, 30.0, 600.0, false, 270.0},
        {"inspector dragged right narrows", 260.0, 30.0, 600.0, true, 230.0},
        {"inspector dragged left widens", 260.0, -30.0, 600.0, true, 290.0},
        {"never above the maximum", 500.0, 300.0, 600.0, false, 600.0},
        {"never below 140", 200.0, -500.0, 600.0, false, 140.0},
        {"a maximum below 140 still allows 140", 150.0, 40.0, 90.0, false, 140.0},
        {"a maximum below 140 holds a shrink at 140", 150.0, -40.0, 90.0, false, 140.0},
    };
    for (const auto& Case : Cases)
    {
        EXPECT_EQ(ComputeWorldDebugResizedWidth(Case.Start, Case.Delta, Case.Max, Case.bInspector), Case.Expected) << Case.Name;
    }
    // The last argument raises the floor from 140 to 240: 300 - 500 = -200 ends at 240, while 300
    // + 30 = 330 lies between the limits and is kept.
    EXPECT_EQ(ComputeWorldDebugResizedWidth(300.0, -500.0, 600.0, false, true), 240.0) << "the statistics panel keeps 240";
    EXPECT_EQ(ComputeWorldDebugResizedWidth(300.0, 30.0, 600.0, false, true), 330.0);
}

// The handle writes the dragged width into the live preferences: the test puts them back.
class FWorldDebugResizeHandleTest : public FWorldDebugPreferencesTest
{
};

TEST_F(FWorldDebugResizeHandleTest, TheResizeHandleDragsWithTheLeftButtonOnlyWhileItsOwnerExistsAndKeepsTheWidth)
{
    FSlateApplication::Get().ResetUsers();
    URZ_WorldDebugResizeHandle* Owner = NewObject<URZ_WorldDebugResizeHandle>();
    Owner->AddToRoot();
    // This flag decides which preference the drag ends in: LegendWidth, read near the end of the
    // test.
    Owner->bLegend = true;
    Owner->Width = 250.0;
    Owner->MaxWidth = 700.0;
    const TSharedRef<SWidget> Slate = Owner->TakeWidget();
    SRZ_WorldDebugResizeHandle& Handle = static_cast<SRZ_WorldDebugResizeHandle&>(Slate.Get());
    EXPECT_EQ(Handle.GetDesiredSize(), FVector2D(7.0, 24.0));
    EXPECT_EQ(Handle.GetCursor(), EMouseCursor::ResizeLeftRight);
    EXPECT_FALSE(Handle.GetCanTick());
    // The handle covers x 300 to 307, so a press at 303 hits it, while moves to 340 and 900 lie
    // outside.
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(7.0, 400.0), FVector2D(300.0, 0.0));
    auto Event = [](double X, FKey Button) { return FPointerEvent(FVector2D(X, 100.0), {Button}, Button, 0.0f, FModifierKeysState()); };
    FSlateApplication& Application = FSlateApplication::Get();

    // The right button must not start a drag; the move after it is unhandled for that reason.
    EXPECT_FALSE(Application.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Slate, Geometry, Event(303.0, EKeys::RightMouseButton)).IsEventHandled());
    EXPECT_FALSE(Application.RouteMouseEvent(ESlateMouseEventType::Move, Slate, Geometry, Event(340.0, FKey())).IsEventHandled()) << "no drag";
    EXPECT_TRUE(Application.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Slate, Geometry, Event(303.0, EKeys::LeftMouseButton)).IsEventHandled());
    EXPECT_TRUE(Handle.HasMouseCapture());
    EXPECT_EQ(Handle.GetPressX(), 303.0);
    EXPECT_EQ(Handle.GetStartWidth(), 250.0);
    // Mouse capture brings the move to the handle although x 900 is far off it. Without capture, a
    // quick drag would lose the handle.
    EXPECT_TRUE(Application.RouteMouseEvent(ESlateMouseEventType::Move, Slate, Geometry, Event(900.0, FKey())).IsEventHandled()) << "the captor, off the handle";

    // Accent while dragged.
    FSlateWindowElementList Dragged;
    Handle.Paint(Geometry, Dragged, 3);
    ASSERT_EQ(Dragged.GetElements().Num(), 1);
    EXPECT_EQ(Dragged.GetElements()[0].Tint, FLinearColor(0.28f, 0.84f, 1.0f, 1.0f));
    // The painted bar is narrower than the area that takes the mouse: 2 of the 7 units, from x 302
    // to 304, over the full height.
    EXPECT_EQ(Dragged.GetElements()[0].Position, FVector2D(302.0, 0.0));
    EXPECT_EQ(Dragged.GetElements()[0].Size, FVector2D(2.0, 400.0));

    // Releasing another button leaves the drag running; only the left button's release ends it and
    // frees the capture.
    EXPECT_FALSE(Application.RouteMouseEvent(ESlateMouseEventType::ButtonUp, Slate, Geometry, Event(900.0, EKeys::RightMouseButton)).IsEventHandled());
    EXPECT_TRUE(Application.RouteMouseEvent(ESlateMouseEventType::ButtonUp, Slate, Geometry, Event(900.0, EKeys::LeftMouseButton)).IsEventHandled());
    EXPECT_FALSE(Handle.HasMouseCapture());
    // The pointer moved 900 - 303 = 597, and 250 + 597 = 847 is above MaxWidth, so 700 is stored.
    EXPECT_EQ(Preferences().LegendWidth, 700.0) << "the legend's width, held at its limit";
    // The pointer leaves before the next paint, so the darker tint is that of a handle neither
    // dragged nor hovered.
    Application.RouteMouseLeave(FPointerEvent());
    FSlateWindowElementList Resting;
    Handle.Paint(Geometry, Resting, 3);
    EXPECT_EQ(Resting.GetElements()[0].Tint, FLinearColor(0.08f, 0.15f, 0.20f, 1.0f));

    Owner->MarkAsGarbage();
    Owner->RemoveFromRoot();
    // The same press at 303 was handled while the owner existed, so only the owner's loss can
    // explain the different answer.
    EXPECT_FALSE(Application.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Slate, Geometry, Event(303.0, EKeys::LeftMouseButton)).IsEventHandled())
        << "without its owner the handle ignores presses";
    FSlateApplication::Get().ResetUsers();
}
