#pragma once

#include "Styling/SlateBrush.h"
#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Input/Events.h"

// A border around content; the game reads its clicks.
class UCommonBorder : public UWidget
{
    DECLARE_CLASS(UCommonBorder, UWidget)

public:
    UCommonBorder() = default;

    // A pointer button went down on the border: the bound handler answers, else it is unhandled.
    FEventReply HandleMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
    {
        return OnMouseButtonDownEvent.IsBound() ? OnMouseButtonDownEvent.Execute(MyGeometry, MouseEvent) : FEventReply::Unhandled();
    }

    void SetBrush(const FSlateBrush& InBrush) { Background = InBrush; }
    const FSlateBrush& GetBrush() const { return Background; }

    FOnPointerEvent OnMouseButtonDownEvent;
    FSlateBrush Background;
};
