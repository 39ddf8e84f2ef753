#pragma once

#include "Styling/SlateTypes.h"
#include "Widgets/Input/SMenuAnchor.h"

// A button with a down arrow that opens a menu below itself: a menu anchor whose child is the
// button's content, drawn with a combo-button style. A left click toggles the menu.
class SComboButton : public SMenuAnchor
{
public:
    SComboButton(const FComboButtonStyle& InStyle, const TSharedRef<SWidget>& InButtonContent, FOnGetMenuContent InOnGetMenuContent,
                 FOnMenuOpenChanged InOnMenuOpenChanged);

    const FComboButtonStyle& GetStyle() const { return Style; }
    TSharedPtr<SWidget> GetButtonContent() const { return GetChildSlot(); }

    // The content inside the content padding, then the arrow inside its padding.
    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const override;
    // The button's brush for its state, the content, then the arrow.
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;
    FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
    FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;

    bool IsPressed() const { return bPressed; }

private:
    FComboButtonStyle Style;
    bool bPressed = false;
};
