#pragma once

#include "Containers/Array.h"
#include "CoreTypes.h"
#include "Math/Vector2D.h"
#include "Templates/SharedPointer.h"

// A node of the windowing layer's widget tree. Nothing is laid out or drawn: a widget knows its
// children, its parent and the screen rectangle that its host gives it.
struct FFocusEvent;

class SWidget : public TSharedFromThis<SWidget>
{
public:
    virtual ~SWidget() = default;

    // The application gave this widget a user's focus (it did not have it before). Nothing by
    // default.
    virtual void OnFocusReceived(const FFocusEvent& InFocusEvent) {}

    // Makes Child one of this widget's children (taking it from a parent it had).
    void AddChild(const TSharedRef<SWidget>& Child);
    void RemoveChild(const SWidget& Child);
    const TArray<TSharedRef<SWidget>>& GetChildren() const { return Children; }
    TSharedPtr<SWidget> GetParentWidget() const { return Parent.lock(); }
    // True when Other is this widget or lies under it.
    bool IsSelfOrAncestorOf(const SWidget& Other) const;

    // The widget's rectangle on the screen, in screen pixels.
    void SetScreenRect(FVector2D InPosition, FVector2D InSize);
    FVector2D GetScreenPosition() const { return ScreenPosition; }
    FVector2D GetScreenSize() const { return ScreenSize; }
    FVector2D GetScreenCenter() const { return ScreenPosition + ScreenSize * 0.5; }

private:
    TArray<TSharedRef<SWidget>> Children;
    TWeakPtr<SWidget> Parent;
    FVector2D ScreenPosition = FVector2D::ZeroVector;
    FVector2D ScreenSize = FVector2D::ZeroVector;
};
