/*
 * Holds a text block's properties and copies them to its screen record, which TakeWidget creates.
 */
#include "CommonTextBlock.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonTextStyle);
IMPLEMENT_CLASS(UCommonTextBlock);

void UCommonTextBlock::SetText(const FText& InText)
{
    Text = InText;
    if (SlateText) SlateText->Text = Text;
}

void UCommonTextBlock::TakeWidget()
{
    if (!SlateText) SlateText = std::make_unique<FSlateTextBlockRecord>();
    SynchronizeProperties();
}

void UCommonTextBlock::SynchronizeProperties()
{
    if (!SlateText) return;
    // SetText pushes only the text; a changed Font or ShadowOffset reaches the record here.
    SlateText->Text = Text;
    SlateText->Font = Font;
    SlateText->ShadowOffset = ShadowOffset;
}
