/*
 * Links widgets into a tree, paints them and tracks which of them need a repaint. Paint wraps the
 * virtual OnPaint with the visibility check, the clip zone and the repaint flag, and a compound
 * widget passes sizing, arranging and painting on to its single child. Parents hold their children
 * by shared reference, while the way up the tree goes through the parent link. The focus and
 * capture queries compare a widget with what the Slate user or application holds.
 */
#include "Widgets/SWidget.h"

#include "Framework/Application/SlateApplication.h"
#include "Framework/Application/SlateUser.h"
#include "Rendering/DrawElements.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FFocusEvent);

void SWidget::AddChild(const TSharedRef<SWidget>& Child)
{
    // Leaving the old parent first keeps a widget from being listed under two parents. Adding a
    // child again to the same parent moves it to the end of the list.
    if (const TSharedPtr<SWidget> OldParent = Child->GetParentWidget()) OldParent->RemoveChild(*Child);
    Children.Add(Child);
    Child->Parent = weak_from_this();
}

void SWidget::RemoveChild(const SWidget& Child)
{
    // Compares addresses, so a widget that is not a child changes nothing. The list may hold the
    // last reference, so the child can be destroyed here.
    Children.RemoveAll([&Child](const TSharedRef<SWidget>& Entry) { return &Entry.Get() == &Child; });
}

bool SWidget::IsSelfOrAncestorOf(const SWidget& Other) const
{
    if (&Other == this) return true;
    // Walks up from Other, so the cost is the depth of the tree and not the size of this widget's
    // subtree.
    for (TSharedPtr<SWidget> Node = Other.GetParentWidget(); Node; Node = Node->GetParentWidget())
    {
        if (Node.get() == this) return true;
    }
    return false;
}

void SWidget::SetScreenRect(FVector2D InPosition, FVector2D InSize)
{
    ScreenPosition = InPosition;
    ScreenSize = InSize;
}

bool FSlateUser::HasFocusWithin(const SWidget& Widget) const
{
    // A focused widget that has since been destroyed locks to null and counts as no focus.
    const TSharedPtr<SWidget> Focused = FocusedWidget.lock();
    return Focused && Widget.IsSelfOrAncestorOf(*Focused);
}

IMPLEMENT_STRUCT(FGeometry)
    .Property("LocalSize", &ThisStruct::LocalSize, CPF_None)
    .Property("AbsolutePosition", &ThisStruct::AbsolutePosition, CPF_None)
    .Property("Scale", &ThisStruct::Scale, CPF_None);

IMPLEMENT_STRUCT(FPointerEvent)
    .Property("EffectingButton", &ThisStruct::EffectingButton, CPF_None)
    .Property("bIsTouchEvent", &ThisStruct::bIsTouchEvent, CPF_None)
    .Property("PressedButtons", &ThisStruct::PressedButtons, CPF_None)
    .Property("ScreenSpacePosition", &ThisStruct::ScreenSpacePosition, CPF_None)
    .Property("WheelDelta", &ThisStruct::WheelDelta, CPF_None);

int32 SWidget::Paint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    // Stored before the visibility check, so hidden widgets get it as well. Mouse events sent to a
    // captor use this geometry.
    CachedGeometry = AllottedGeometry;
    ++PaintCount;
    if (Visibility == EVisibility::Collapsed || Visibility == EVisibility::Hidden)
    {
        bNeedsRepaint = false;
        return LayerId;
    }
    // Decided once before OnPaint, so the push and the pop stay paired even if painting changes
    // the clipping mode.
    const bool bClip = Clipping == EWidgetClipping::ClipToBounds || Clipping == EWidgetClipping::ClipToBoundsAlways
                       || Clipping == EWidgetClipping::ClipToBoundsWithoutIntersecting;
    if (bClip) OutDrawElements.PushClip(AllottedGeometry.GetLayoutBoundingRect());
    const int32 Result = OnPaint(AllottedGeometry, OutDrawElements, LayerId);
    if (bClip) OutDrawElements.PopClip();
    // What the paint itself invalidated is already painted.
    bNeedsRepaint = false;
    return Result;
}

bool SWidget::HasMouseCapture() const
{
    const TSharedPtr<SWidget> Captor = FSlateApplication::Get().GetMouseCaptor();
    return Captor.get() == this;
}

void SWidget::Invalidate(EInvalidateWidgetReason Reason)
{
    ++InvalidationCount;
    // A change of volatility is counted but asks for no repaint.
    if (Reason != EInvalidateWidgetReason::Volatility) bNeedsRepaint = true;
}

void SCompoundWidget::SetChildSlot(const TSharedPtr<SWidget>& Content)
{
    // The old child leaves before the slot is overwritten, as the slot is what names it. Null
    // content just empties the slot.
    if (ChildSlot) RemoveChild(*ChildSlot);
    ChildSlot = Content;
    if (ChildSlot) AddChild(ToSharedRef(ChildSlot));
    Invalidate(EInvalidateWidgetReason::Layout);
}

FVector2D SCompoundWidget::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
    return ChildSlot ? ChildSlot->ComputeDesiredSize(LayoutScaleMultiplier) : FVector2D(0.0, 0.0);
}

void SCompoundWidget::ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const
{
    // The child gets the whole area: offset zero and the parent's full local size.
    if (ChildSlot) OutChildren.Add(FArrangedWidget{ChildSlot, AllottedGeometry.MakeChild(FVector2D(0.0, 0.0), AllottedGeometry.GetLocalSize())});
}

int32 SCompoundWidget::OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const
{
    // An empty slot draws nothing and hands the layer back unchanged.
    return ChildSlot ? ChildSlot->Paint(AllottedGeometry, OutDrawElements, LayerId) : LayerId;
}
