#pragma once

#include "Widgets/SWidget.h"

// A slot for one child, which it gives all of its room; a width or height override replaces what
// the child asks for.
class SBox : public SCompoundWidget
{
public:
    void SetContent(const TSharedRef<SWidget>& Content) { SetChildSlot(Content.ToSharedPtr()); }
    void SetWidthOverride(TOptional<float> InWidth) { WidthOverride = InWidth; }
    void SetHeightOverride(TOptional<float> InHeight) { HeightOverride = InHeight; }

    FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;

private:
    TOptional<float> WidthOverride;
    TOptional<float> HeightOverride;
};
