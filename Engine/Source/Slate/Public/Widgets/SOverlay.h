#pragma once

#include "Layout/Margin.h"
#include "Types/SlateEnums.h"
#include "Widgets/SWidget.h"

// Children on top of each other, in slot order from bottom to top. A slot fills the overlay or sits
// at its alignment with the child's desired size, inside its padding. Each slot paints above the
// highest layer of the slots below it.
class SOverlay : public SWidget
{
public:
    struct FSlot
    {
        TSharedPtr<SWidget> Widget;
        EHorizontalAlignment HAlign = EHorizontalAlignment::HAlign_Fill;
        EVerticalAlignment VAlign = EVerticalAlignment::VAlign_Fill;
        FMargin Padding;
    };

    FSlot& AddSlot(const TSharedRef<SWidget>& Widget, EHorizontalAlignment HAlign = EHorizontalAlignment::HAlign_Fill,
                   EVerticalAlignment VAlign = EVerticalAlignment::VAlign_Fill, const FMargin& Padding = FMargin());
    int32 GetNumSlots() const { return Slots.Num(); }
    const FSlot& GetSlot(int32 Index) const { return Slots[Index]; }

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const override;
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;

private:
    TArray<FSlot> Slots;
};
