#pragma once

#include "CommonTextBlock.h"
#include "CoreMinimal.h"

// A text block whose shown font, outline and shadow offset are scaled by a multiplier (the
// accessibility text size); its own font and shadow properties keep their unscaled values.
class URZ_CommonTextBlock : public UCommonTextBlock
{
    DECLARE_CLASS(URZ_CommonTextBlock, UCommonTextBlock)

public:
    URZ_CommonTextBlock() = default;

    void SetFontSizeMultiplier(float InFontSizeMultiplier);
    // The multiplier that shows the font at InFontSize points.
    void SetFontSizeOverride(float InFontSize);
    float GetFontSizeMultiplier() const { return FontSizeMultiplier; }

    void SetText(const FText& InText) override;
    void SynchronizeProperties() override;

private:
    void ApplyFontSizeMultiplier();

    float FontSizeMultiplier = 1.0f;
};
