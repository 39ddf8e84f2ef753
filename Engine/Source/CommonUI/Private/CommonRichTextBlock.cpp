/*
 * Keeps text and scale on the block and copies them to a screen record that exists only after
 * TakeWidget. Text set earlier is not lost, since TakeWidget synchronises at once.
 */
#include "CommonRichTextBlock.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonRichTextBlock);

void UCommonRichTextBlock::SetText(const FText& InText)
{
    Text = InText;
    if (MyRichTextBlock) MyRichTextBlock->Text = Text;
}

void UCommonRichTextBlock::TakeWidget()
{
    // A second call keeps the existing record, so pointers from GetSlateRichText stay valid.
    if (!MyRichTextBlock) MyRichTextBlock = std::make_unique<FSlateRichTextRecord>();
    SynchronizeProperties();
}

void UCommonRichTextBlock::SynchronizeProperties()
{
    if (!MyRichTextBlock) return;
    MyRichTextBlock->Text = Text;
    ApplyTextBlockScale();
}

void UCommonRichTextBlock::ApplyTextBlockScale()
{
    if (MyRichTextBlock) MyRichTextBlock->TextBlockScale = MobileTextScale;
}

void UCommonRichTextBlock::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UCommonRichTextBlock* This = static_cast<UCommonRichTextBlock*>(InThis);
    // Reports the style table to the collector so that it stays alive while the block does.
    Collector.AddReferencedObject(This->TextStyleSet, This);
    Super::AddReferencedObjects(InThis, Collector);
}
