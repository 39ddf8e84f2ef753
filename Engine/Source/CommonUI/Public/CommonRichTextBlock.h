#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Engine/DataTable.h"
#include "Fonts/SlateFontInfo.h"

#include <memory>

// The look of a run of text.
struct FTextBlockStyle
{
    FSlateFontInfo Font;
};

// A row of a rich text block's style set.
struct FRichTextStyleRow
{
    FTextBlockStyle TextStyle;
};

// What the rich text block's screen widget shows once the block has made it (nothing is drawn).
struct FSlateRichTextRecord
{
    FText Text;
    float TextBlockScale = 1.0f;
};

// A text block with styled runs from its style set (a table of FRichTextStyleRow). On small screens
// its screen widget is scaled by MobileTextScale.
class UCommonRichTextBlock : public UWidget
{
    DECLARE_CLASS(UCommonRichTextBlock, UWidget)

public:
    UCommonRichTextBlock() = default;

    virtual void SetText(const FText& InText);
    const FText& GetText() const { return Text; }
    // Makes the screen widget (once) and synchronises it.
    void TakeWidget();
    virtual void SynchronizeProperties();
    FSlateRichTextRecord* GetSlateRichText() { return MyRichTextBlock.get(); }
    const FSlateRichTextRecord* GetSlateRichText() const { return MyRichTextBlock.get(); }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

    TObjectPtr<UDataTable> TextStyleSet;
    float MobileTextScale = 1.0f;

protected:
    // Gives the screen widget the mobile scale.
    virtual void ApplyTextBlockScale();

private:
    FText Text;
    std::unique_ptr<FSlateRichTextRecord> MyRichTextBlock;
};
