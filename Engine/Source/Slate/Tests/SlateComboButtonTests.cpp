// Menu anchors and combo buttons: the menu's content made as it opens and let go as it closes,
// the open-changed handler, a click that toggles the menu, the button's size and painting from its
// style, and the application style's "ComboButton".

#include "Framework/Application/SlateApplication.h"
#include "Rendering/DrawElements.h"
#include "Styling/SlateTypes.h"
#include "Widgets/Input/SComboButton.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SNullWidget.h"

#include <gtest/gtest.h>

namespace
{
struct FSlateComboButtonTest : ::testing::Test
{
    void SetUp() override { FSlateApplication::Get().ResetUsers(); }
    void TearDown() override { FSlateApplication::Get().ResetUsers(); }
};

class SComboTestLeaf : public SLeafWidget
{
public:
    explicit SComboTestLeaf(FVector2D InSize) : Size(InSize) {}
    FVector2D ComputeDesiredSize(float) const override { return Size; }
    FVector2D Size;
};

FPointerEvent ComboTest_Mouse(double X, double Y, FKey Button)
{
    TArray<FKey> Pressed;
    if (Button.IsValid()) Pressed.Add(Button);
    return FPointerEvent(FVector2D(X, Y), Pressed, Button, 0.0f, FModifierKeysState());
}

FComboButtonStyle ComboTest_Style()
{
    FComboButtonStyle Style = FComboButtonStyle::GetDefault();
    Style.ContentPadding = FMargin(10.0f, 5.0f, 10.0f, 5.0f);
    Style.DownArrowImage.ImageSize = FVector2D(8.0, 6.0);
    Style.DownArrowPadding = FMargin(4.0f, 0.0f, 2.0f, 0.0f);
    return Style;
}
}

// The content handler runs each time the menu opens (once per opening) and the open-changed handler
// hears each change; opening an open menu or closing a closed one does nothing; a handler without a
// menu to give (the null widget) opens nothing.
TEST_F(FSlateComboButtonTest, TheMenuIsMadeAsItOpensAndLetGoAsItCloses)
{
    int32 Made = 0;
    TArray<bool> Heard;
    TSharedPtr<SWidget> Menu;
    bool bNoMenu = false;
    const TSharedRef<SComboButton> Combo = MakeShared<SComboButton>(
        ComboTest_Style(), MakeShared<SComboTestLeaf>(FVector2D(40.0, 12.0)),
        [&]() -> TSharedRef<SWidget> {
            ++Made;
            if (bNoMenu) return SNullWidget::NullWidget;
            Menu = MakeShared<SComboTestLeaf>(FVector2D(100.0, 200.0)).ToSharedPtr();
            return ToSharedRef(Menu);
        },
        [&](bool bOpen) { Heard.Add(bOpen); });
    EXPECT_FALSE(Combo->IsOpen());
    EXPECT_TRUE(Combo->ShouldOpenDueToClick());
    EXPECT_EQ(Combo->GetMenuContent(), nullptr);

    Combo->SetIsOpen(true, false);
    ASSERT_TRUE(Combo->IsOpen());
    EXPECT_EQ(Combo->GetMenuContent(), Menu);
    EXPECT_FALSE(Combo->IsMenuFocused());
    EXPECT_FALSE(Combo->ShouldOpenDueToClick());
    Combo->SetIsOpen(true, true);
    EXPECT_EQ(Made, 1) << "an open menu is not made again";

    Combo->SetIsOpen(false);
    EXPECT_FALSE(Combo->IsOpen());
    EXPECT_EQ(Combo->GetMenuContent(), nullptr);
    Combo->SetIsOpen(false);
    EXPECT_EQ(Heard, (TArray<bool>{true, false}));

    Combo->SetIsOpen(true, true);
    EXPECT_TRUE(Combo->IsMenuFocused());
    EXPECT_EQ(Made, 2);
    Combo->SetIsOpen(false);

    bNoMenu = true;
    Combo->SetIsOpen(true);
    EXPECT_FALSE(Combo->IsOpen());
    EXPECT_EQ(Heard, (TArray<bool>{true, false, true, false})) << "nothing opened, nothing heard";

    // An anchor without a content handler never opens.
    const TSharedRef<SMenuAnchor> Bare = MakeShared<SMenuAnchor>();
    Bare->SetIsOpen(true);
    EXPECT_FALSE(Bare->IsOpen());
}

// A left press and release over the button toggles the menu (routed by the application, with the
// capture held in between); a release away from it, or another button, changes nothing.
TEST_F(FSlateComboButtonTest, AClickOnTheButtonOpensAndClosesTheMenu)
{
    const TSharedRef<SComboButton> Combo =
        MakeShared<SComboButton>(ComboTest_Style(), MakeShared<SComboTestLeaf>(FVector2D(40.0, 12.0)),
                                 []() -> TSharedRef<SWidget> { return MakeShared<SComboTestLeaf>(FVector2D(10.0, 10.0)); }, nullptr);
    FSlateApplication& Slate = FSlateApplication::Get();
    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(74.0, 22.0), FVector2D(100.0, 50.0));
    const auto Click = [&](double X, double Y, FKey Button) {
        const FReply Down = Slate.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Combo, Geometry, ComboTest_Mouse(X, Y, Button));
        Slate.RouteMouseEvent(ESlateMouseEventType::ButtonUp, Combo, Geometry, ComboTest_Mouse(X, Y, Button));
        return Down.IsEventHandled();
    };

    EXPECT_TRUE(Click(120.0, 60.0, EKeys::LeftMouseButton));
    EXPECT_TRUE(Combo->IsOpen());
    EXPECT_FALSE(Combo->IsPressed());
    EXPECT_FALSE(Combo->HasMouseCapture()) << "the release gives the capture back";
    EXPECT_TRUE(Click(120.0, 60.0, EKeys::LeftMouseButton));
    EXPECT_FALSE(Combo->IsOpen());

    EXPECT_FALSE(Click(120.0, 60.0, EKeys::RightMouseButton));
    EXPECT_FALSE(Combo->IsOpen());

    // Pressed over the button, released away from it: no click.
    Slate.RouteMouseEvent(ESlateMouseEventType::ButtonDown, Combo, Geometry, ComboTest_Mouse(120.0, 60.0, EKeys::LeftMouseButton));
    EXPECT_TRUE(Combo->IsPressed());
    EXPECT_TRUE(Combo->HasMouseCapture());
    Slate.RouteMouseEvent(ESlateMouseEventType::ButtonUp, Combo, Geometry, ComboTest_Mouse(400.0, 300.0, EKeys::LeftMouseButton));
    EXPECT_FALSE(Combo->IsOpen());
    EXPECT_FALSE(Combo->IsPressed());
}

// The button asks for its content's size inside the content padding plus the padded arrow; its
// content sits inside the padding; it paints its state's brush, the content, then the arrow.
TEST_F(FSlateComboButtonTest, TheButtonIsSizedAndPaintedFromItsStyle)
{
    const FComboButtonStyle Style = ComboTest_Style();
    const TSharedRef<SBox> Content = MakeShared<SBox>();
    Content->SetContent(MakeShared<SComboTestLeaf>(FVector2D(40.0, 12.0)));
    Content->SetHeightOverride(TOptional<float>(14.0f));
    const TSharedRef<SComboButton> Combo =
        MakeShared<SComboButton>(Style, Content, []() -> TSharedRef<SWidget> { return MakeShared<SComboTestLeaf>(FVector2D(1.0, 1.0)); }, nullptr);
    EXPECT_EQ(Content->GetDesiredSize(), FVector2D(40.0, 14.0));
    EXPECT_EQ(Combo->GetDesiredSize(), FVector2D(40.0 + 20.0 + 8.0 + 6.0, 14.0 + 10.0));
    EXPECT_EQ(Combo->GetButtonContent(), Content.ToSharedPtr());
    EXPECT_EQ(Combo->GetStyle(), Style);

    const FGeometry Geometry = FGeometry::MakeRoot(FVector2D(100.0, 30.0));
    TArray<FArrangedWidget> Arranged;
    Combo->ArrangeChildren(Geometry, Arranged);
    ASSERT_EQ(Arranged.Num(), 1);
    EXPECT_EQ(Arranged[0].Geometry.GetAbsolutePosition(), FVector2D(10.0, 5.0));
    EXPECT_EQ(Arranged[0].Geometry.GetLocalSize(), FVector2D(100.0 - 20.0 - 14.0, 20.0));

    FSlateWindowElementList List;
    Combo->Paint(Geometry, List, 0);
    ASSERT_GE(List.GetElements().Num(), 2);
    EXPECT_EQ(List.GetElements()[0].Brush.TintColor, Style.ButtonStyle.Normal.TintColor);
    const FSlateDrawElement& Arrow = List.GetElements().Last();
    EXPECT_EQ(Arrow.Brush.TintColor, Style.DownArrowImage.TintColor);
    EXPECT_EQ(Arrow.Position, FVector2D(100.0 - 2.0 - 8.0, (30.0 - 6.0) * 0.5));

    // While the menu is open the button shows pressed.
    Combo->SetIsOpen(true);
    FSlateWindowElementList Open;
    Combo->Paint(Geometry, Open, 0);
    EXPECT_EQ(Open.GetElements()[0].Brush.TintColor, Style.ButtonStyle.Pressed.TintColor);
}

// The application's "ComboButton" style and the comparison of styles (paddings and brushes count).
TEST_F(FSlateComboButtonTest, TheDefaultComboButtonStyleAndStylesCompare)
{
    const FComboButtonStyle& Default = FComboButtonStyle::GetDefault();
    EXPECT_EQ(&Default, &FComboButtonStyle::GetDefault());
    EXPECT_EQ(Default.ButtonStyle, FButtonStyle::GetDefault());
    EXPECT_EQ(Default.ContentPadding, FMargin(4.0f, 2.0f));
    EXPECT_EQ(Default.MenuBorderPadding, FMargin(1.0f));
    EXPECT_EQ(Default.DownArrowAlign, EVerticalAlignment::VAlign_Center);

    FComboButtonStyle Changed = Default;
    EXPECT_EQ(Changed, Default);
    Changed.ButtonStyle.PressedPadding = FMargin(1.0f, 1.0f, -1.0f, -1.0f);
    EXPECT_FALSE(Changed == Default);
    Changed = Default;
    Changed.SetMenuBorderBrush(FSlateRoundedBoxBrush(FLinearColor(0.05f, 0.05f, 0.05f, 1.0f), 4.0f));
    EXPECT_FALSE(Changed == Default) << "a rounded box is not the plain brush of the same colour";
    Changed = Default;
    Changed.SetContentPadding(FMargin(10.0f, 5.0f));
    EXPECT_FALSE(Changed == Default);
}
