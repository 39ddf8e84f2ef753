/*
 * Implements a box with optional fixed sizes, the opening and closing of a menu anchor, and a
 * combo button built on that anchor which paints its own background and arrow. A left press marks
 * the button and captures the mouse; the release that follows calls SetIsOpen when it lands on the
 * button. SetIsOpen asks the content handler for a menu, stores it, and reports the change last.
 * Measuring and arranging use the same arrow size and padding, so a button given its desired size
 * hands its content exactly the size the content asked for.
 */
#include "Rendering/DrawElements.h"
#include "Widgets/Input/SComboButton.h"
#include "Widgets/Input/SMenuAnchor.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SNullWidget.h"

#include <algorithm>

namespace
{
class SMenuWidgets_Null : public SLeafWidget
{
};
}

// One shared instance stands for "no widget". SetIsOpen compares against it by identity, so
// another SMenuWidgets_Null object would count as real content.
const TSharedRef<SWidget> SNullWidget::NullWidget = MakeShared<SMenuWidgets_Null>();

// ---- SBox

FVector2D SBox::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    FVector2D Size = SCompoundWidget::ComputeDesiredSize(LayoutScaleMultiplier);
    // Each override replaces its own axis alone: a base size of 50 by 20 with a WidthOverride of
    // 200 becomes 200 by 20.
    if (WidthOverride) Size.X = *WidthOverride;
    if (HeightOverride) Size.Y = *HeightOverride;
    return Size;
}

// ---- SMenuAnchor

void SMenuAnchor::SetIsOpen(bool bInIsOpen, bool bFocusMenu)
{
    // Asking for the state already in force ends here, so the content is not built twice and
    // OnMenuOpenChanged hears real changes only.
    if (bInIsOpen == IsOpen()) return;
    if (bInIsOpen)
    {
        if (!OnGetMenuContent) return;
        // A handler that has no menu to give answers the null widget: nothing opens.
        const TSharedRef<SWidget> Content = OnGetMenuContent();
        if (Content == SNullWidget::NullWidget) return;
        // Past both early returns the opening is certain; a refusal leaves the menu closed with no
        // repaint and no event.
        MenuContent = Content.ToSharedPtr();
        bMenuFocused = bFocusMenu;
    }
    else
    {
        MenuContent.reset();
        bMenuFocused = false;
    }
    Invalidate(EInvalidateWidgetReason::Paint);
    // The handler may close or reopen the menu: it runs last.
    if (OnMenuOpenChanged) OnMenuOpenChanged(bInIsOpen);
}

// ---- SComboButton

SComboButton::SComboButton(const FComboButtonStyle& InStyle, const TSharedRef<SWidget>& InButtonContent, FOnGetMenuContent InOnGetMenuContent,
                           FOnMenuOpenChanged InOnMenuOpenChanged)
    : Style(InStyle)
{
    SetChildSlot(InButtonContent.ToSharedPtr());
    SetOnGetMenuContent(MoveTemp(InOnGetMenuContent));
    SetOnMenuOpenChanged(MoveTemp(InOnMenuOpenChanged));
}

namespace
{
FVector2D ComboButton_ArrowSize(const FComboButtonStyle& Style)
{
    return Style.DownArrowImage.ImageSize + FVector2D(Style.DownArrowPadding.GetTotalWidth(), Style.DownArrowPadding.GetTotalHeight());
}
}

FVector2D SComboButton::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    const TSharedPtr<SWidget>& Content = GetChildSlot();
    const FVector2D Inner = Content ? Content->ComputeDesiredSize(LayoutScaleMultiplier) : FVector2D(0.0, 0.0);
    const FVector2D Arrow = ComboButton_ArrowSize(Style);
    // With the default style and content of 50 by 16, the width is 50 + 8 + 10 = 68 and the height
    // is max(16 + 4, 8) = 20.
    return FVector2D(Inner.X + Style.ContentPadding.GetTotalWidth() + Arrow.X,
                     std::max(Inner.Y + Style.ContentPadding.GetTotalHeight(), Arrow.Y));
}

void SComboButton::ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const
{
    const TSharedPtr<SWidget>& Content = GetChildSlot();
    if (!Content) return;
    const FVector2D Room = AllottedGeometry.GetLocalSize();
    // The reverse of ComputeDesiredSize: 68 by 20 gives the content 50 by 16 at (4, 2). A button
    // too small for its padding and arrow yields zero, not a negative size.
    const double Width = std::max(0.0, Room.X - Style.ContentPadding.GetTotalWidth() - ComboButton_ArrowSize(Style).X);
    const double Height = std::max(0.0, Room.Y - Style.ContentPadding.GetTotalHeight());
    OutChildren.Add(FArrangedWidget{Content, AllottedGeometry.MakeChild(FVector2D(Style.ContentPadding.Left, Style.ContentPadding.Top), FVector2D(Width, Height))});
}

int32 SComboButton::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    const FButtonStyle& Button = Style.ButtonStyle;
    // An open menu keeps the pressed look after the mouse is released, and that look outranks
    // hover.
    const FSlateBrush* Brush = bPressed || IsOpen() ? &Button.Pressed : IsHovered() ? &Button.Hovered : &Button.Normal;
    FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry.ToPaintGeometry(), Brush);
    int32 Layer = LayerId;
    TArray<FArrangedWidget> Arranged;
    ArrangeChildren(AllottedGeometry, Arranged);
    for (const FArrangedWidget& Child : Arranged) Layer = std::max(Layer, Child.Widget->Paint(Child.Geometry, OutDrawElements, LayerId + 1));
    // The arrow at the right end, aligned as the style says.
    const FVector2D Room = AllottedGeometry.GetLocalSize();
    const FVector2D Image = Style.DownArrowImage.ImageSize;
    const double X = Room.X - Style.DownArrowPadding.Right - Image.X;
    // Height left over for placing the arrow: 20 high with an 8 high image and no vertical padding
    // leaves 12, so Y is 0 at the top, 12 at the bottom and 6 otherwise; fill centres too.
    const double Free = Room.Y - Style.DownArrowPadding.GetTotalHeight() - Image.Y;
    const double Y = Style.DownArrowPadding.Top + (Style.DownArrowAlign == EVerticalAlignment::VAlign_Top      ? 0.0
                                                   : Style.DownArrowAlign == EVerticalAlignment::VAlign_Bottom ? Free
                                                                                                               : Free * 0.5);
    FSlateDrawElement::MakeBox(OutDrawElements, Layer + 1, AllottedGeometry.ToPaintGeometry(FVector2D(X, Y), Image), &Style.DownArrowImage);
    return Layer + 1;
}

FReply SComboButton::OnMouseButtonDown(const FGeometry&, const FPointerEvent& MouseEvent)
{
    if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton) return FReply::Unhandled();
    bPressed = true;
    // The capture brings the release back here even if the cursor has left the button. The widget
    // must already be owned by a shared pointer for shared_from_this to work.
    return FReply::Handled().CaptureMouse(ToSharedRef(shared_from_this()));
}

FReply SComboButton::OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
    // Without bPressed the press began elsewhere, so its release is not a click on this button.
    if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton || !bPressed) return FReply::Unhandled();
    bPressed = false;
    // A release over the button is a click: it opens a closed menu and closes an open one.
    if (MyGeometry.IsUnderLocation(MouseEvent.GetScreenSpacePosition())) SetIsOpen(ShouldOpenDueToClick(), true);
    return FReply::Handled().ReleaseMouseCapture();
}
