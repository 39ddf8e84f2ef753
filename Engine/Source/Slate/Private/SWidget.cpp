#include "Widgets/SWidget.h"

#include "Framework/Application/SlateUser.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FFocusEvent);

void SWidget::AddChild(const TSharedRef<SWidget>& Child)
{
    if (const TSharedPtr<SWidget> OldParent = Child->GetParentWidget()) OldParent->RemoveChild(*Child);
    Children.Add(Child);
    Child->Parent = weak_from_this();
}

void SWidget::RemoveChild(const SWidget& Child)
{
    Children.RemoveAll([&Child](const TSharedRef<SWidget>& Entry) { return &Entry.Get() == &Child; });
}

bool SWidget::IsSelfOrAncestorOf(const SWidget& Other) const
{
    if (&Other == this) return true;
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
    const TSharedPtr<SWidget> Focused = FocusedWidget.lock();
    return Focused && Widget.IsSelfOrAncestorOf(*Focused);
}
