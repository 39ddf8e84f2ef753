#pragma once

#include "CommonRichTextBlock.h"
#include "CoreMinimal.h"

// A rich text block scaled by a multiplier (the accessibility text size) in place of the mobile
// scale.
class URZ_CommonRichTextBlock : public UCommonRichTextBlock
{
    DECLARE_CLASS(URZ_CommonRichTextBlock, UCommonRichTextBlock)

public:
    URZ_CommonRichTextBlock() = default;

    void SetFontSizeMultiplier(float InFontSizeMultiplier);
    // The multiplier that shows the style set's first style at InFontSize points; nothing without a
    // style set, and a style set without rows leaves the multiplier as it is.
    void SetFontSizeOverride(float InFontSize);
    float GetFontSizeMultiplier() const { return FontSizeMultiplier; }

    void SetText(const FText& InText) override;
    void SynchronizeProperties() override;

protected:
    void ApplyTextBlockScale() override;

private:
    void ApplyFontSizeMultiplier();

    float FontSizeMultiplier = 1.0f;
};
