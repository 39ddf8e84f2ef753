#pragma once

#include "Layout/Margin.h"
#include "Styling/SlateBrush.h"
#include "Widgets/SWidget.h"

// A tool tip: a bordered box around a content widget, shown by the application while the pointer
// rests on the widget it is attached to (SWidget::SetToolTip). OnOpening runs as it opens and
// OnClosed as it closes; an empty tool tip does not open.
class SToolTip : public SWidget
{
public:
    // True without content.
    virtual bool IsEmpty() const { return !Content; }
    virtual void OnOpening() {}
    virtual void OnClosed() {}

    void SetContentWidget(const TSharedPtr<SWidget>& InContent);
    void ResetContentWidget() { SetContentWidget(nullptr); }
    const TSharedPtr<SWidget>& GetContentWidget() const { return Content; }

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
    void ArrangeChildren(const FGeometry& AllottedGeometry, TArray<FArrangedWidget>& OutChildren) const override;
    // The border image, then the content inside the margin.
    int32 OnPaint(const FGeometry& AllottedGeometry, FSlateWindowElementList& OutDrawElements, int32 LayerId) const override;

    FMargin TextMargin = FMargin(8.0f);
    FSlateBrush BorderImage;

private:
    TSharedPtr<SWidget> Content;
};
