#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"
#include "Math/Vector2D.h"
#include "Internationalization/Text.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

#include <memory>

// A text style: the look of a text block (font, colour); its class default is the style.
class UCommonTextStyle : public UObject
{
    DECLARE_CLASS(UCommonTextStyle, UObject)

public:
    UCommonTextStyle() = default;
};

// What the text block's screen widget shows, once the block has made it (nothing is drawn).
struct FSlateTextBlockRecord
{
    FText Text;
    FSlateFontInfo Font;
    FVector2D ShadowOffset = FVector2D(1.0, 1.0);
};

// A text block: its text, style, font and shadow offset. Its screen widget exists from TakeWidget
// on and takes the properties at each property synchronisation.
class UCommonTextBlock : public UWidget
{
    DECLARE_CLASS(UCommonTextBlock, UWidget)

public:
    UCommonTextBlock() = default;

    // Stores the text and hands it to the screen widget when there is one.
    virtual void SetText(const FText& InText);
    const FText& GetText() const { return Text; }
    void SetStyle(TSubclassOf<UCommonTextStyle> InStyle) { Style = InStyle; }
    TSubclassOf<UCommonTextStyle> GetStyle() const { return Style; }

    // Makes the screen widget (once) and synchronises it.
    void TakeWidget();
    // Hands the properties to the screen widget when there is one.
    virtual void SynchronizeProperties();
    FSlateTextBlockRecord* GetSlateText() { return SlateText.get(); }
    const FSlateTextBlockRecord* GetSlateText() const { return SlateText.get(); }

    FSlateFontInfo Font;
    FVector2D ShadowOffset = FVector2D(1.0, 1.0);

private:
    FText Text;
    TSubclassOf<UCommonTextStyle> Style;
    std::unique_ptr<FSlateTextBlockRecord> SlateText;
};
