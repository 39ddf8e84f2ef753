/*
 * Scales the text of a rich text block through one multiplier, written straight to the Slate
 * record. The base class calls that can refresh that record are each followed by a reapply, so the
 * multiplier outlasts them.
 */
#include "UI/RZ_CommonRichTextBlock.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CommonRichTextBlock)
    .Function("SetFontSizeMultiplier", &ThisClass::SetFontSizeMultiplier, FUNC_BlueprintCallable, {"InFontSizeMultiplier"})
    .Function("SetFontSizeOverride", &ThisClass::SetFontSizeOverride, FUNC_BlueprintCallable, {"InFontSize"});

void URZ_CommonRichTextBlock::SetFontSizeMultiplier(float InFontSizeMultiplier)
{
    FontSizeMultiplier = InFontSizeMultiplier;
    ApplyFontSizeMultiplier();
}

void URZ_CommonRichTextBlock::SetFontSizeOverride(float InFontSize)
{
    if (!TextStyleSet) return;
    const TArray<const FRichTextStyleRow*> Rows = TextStyleSet->GetAllRows<FRichTextStyleRow>();
    if (Rows.IsEmpty() || Rows[0]->TextStyle.Font.Size <= 0.0f) return;
    // The first style row is the reference: if its size is 20, asking for 30 gives a multiplier of
    // 1.5, which scales the other rows too.
    SetFontSizeMultiplier(InFontSize / Rows[0]->TextStyle.Font.Size);
}

void URZ_CommonRichTextBlock::SetText(const FText& InText)
{
    Super::SetText(InText);
    ApplyFontSizeMultiplier();
}

void URZ_CommonRichTextBlock::SynchronizeProperties()
{
    Super::SynchronizeProperties();
    ApplyFontSizeMultiplier();
}

void URZ_CommonRichTextBlock::ApplyTextBlockScale()
{
    Super::ApplyTextBlockScale();
    ApplyFontSizeMultiplier();
}

void URZ_CommonRichTextBlock::ApplyFontSizeMultiplier()
{
    // Assigned rather than multiplied, so repeated calls don't compound.
    if (FSlateRichTextRecord* Shown = GetSlateRichText()) Shown->TextBlockScale = FontSizeMultiplier;
}
