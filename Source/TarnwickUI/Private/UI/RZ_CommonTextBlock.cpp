/*
 * Scales a text block's font, outline and shadow by one multiplier, applied to the Slate record
 * and not to the widget's own Font. Setting the text or synchronizing properties runs the base
 * class first and then reapplies the scale.
 */
#include "UI/RZ_CommonTextBlock.h"

#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_CommonTextBlock)
    .Function("SetFontSizeMultiplier", &ThisClass::SetFontSizeMultiplier, FUNC_BlueprintCallable, {"InFontSizeMultiplier"})
    .Function("SetFontSizeOverride", &ThisClass::SetFontSizeOverride, FUNC_BlueprintCallable, {"InFontSize"});

void URZ_CommonTextBlock::SetFontSizeMultiplier(float InFontSizeMultiplier)
{
    FontSizeMultiplier = InFontSizeMultiplier;
    ApplyFontSizeMultiplier();
}

void URZ_CommonTextBlock::SetFontSizeOverride(float InFontSize)
{
    // A font without a size gives no multiplier; the last one stays.
    if (Font.Size <= 0.0f) return;
    SetFontSizeMultiplier(InFontSize / Font.Size);
}

void URZ_CommonTextBlock::SetText(const FText& InText)
{
    Super::SetText(InText);
    ApplyFontSizeMultiplier();
}

void URZ_CommonTextBlock::SynchronizeProperties()
{
    Super::SynchronizeProperties();
    ApplyFontSizeMultiplier();
}

void URZ_CommonTextBlock::ApplyFontSizeMultiplier()
{
    FSlateTextBlockRecord* Shown = GetSlateText();
    if (!Shown) return;
    // Starting from the unscaled Font keeps repeated calls from compounding. With size 24, outline
    // 1 and multiplier 1.5, the shown font gets size 36 and outline 2, as lround takes 1.5 up.
    FSlateFontInfo Scaled = Font;
    Scaled.Size = Font.Size * FontSizeMultiplier;
    Scaled.OutlineSettings.OutlineSize = static_cast<int32>(std::lround(Font.OutlineSettings.OutlineSize * FontSizeMultiplier));
    Shown->Font = Scaled;
    Shown->ShadowOffset = ShadowOffset * static_cast<double>(FontSizeMultiplier);
}
