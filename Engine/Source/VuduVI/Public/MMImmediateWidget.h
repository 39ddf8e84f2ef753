#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"

class UMMWidget;

// The room a self-drawn widget gets in an immediate-mode layout: its slot's width, the height a size
// box around it fixes (unset: the widget's own), and the kit widget drawing it (for handlers that
// must wait until the whole layout is drawn).
struct FMMImmediateArea
{
    UMMWidget* Owner = nullptr;
    float Width = 0.0f;
    TOptional<float> Height;
};

// A widget of the widget layer that draws itself and takes its own input when a layout places it
// (UMM::AddWidget): while the layout is drawn into the current ImGui window, the kit hands it its
// area instead of drawing it as a plain widget. What it draws is one item at the cursor. A handler
// that may change the layout (close a view, remove widgets) goes through
// UMMWidget::DeliverAfterDraw. Game thread only.
class IMMImmediateWidget
{
public:
    virtual ~IMMImmediateWidget() = default;
    virtual void DrawImmediate(const FMMImmediateArea& Area) = 0;
};
