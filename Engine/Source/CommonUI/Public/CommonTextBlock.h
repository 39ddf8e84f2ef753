#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Internationalization/Text.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

// A text style: the look of a text block (font, colour); its class default is the style.
class UCommonTextStyle : public UObject
{
    DECLARE_CLASS(UCommonTextStyle, UObject)

public:
    UCommonTextStyle() = default;
};

class UCommonTextBlock : public UWidget
{
    DECLARE_CLASS(UCommonTextBlock, UWidget)

public:
    UCommonTextBlock() = default;

    void SetText(const FText& InText) { Text = InText; }
    const FText& GetText() const { return Text; }
    void SetStyle(TSubclassOf<UCommonTextStyle> InStyle) { Style = InStyle; }
    TSubclassOf<UCommonTextStyle> GetStyle() const { return Style; }

private:
    FText Text;
    TSubclassOf<UCommonTextStyle> Style;
};
