/*
 * Keeps the one text a widget shows; setting it only replaces the stored value and draws nothing.
 */
#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Internationalization/Text.h"

// A widget that shows one text.
class UTextBlock : public UWidget
{
    DECLARE_CLASS(UTextBlock, UWidget)

public:
    UTextBlock() = default;

    void SetText(const FText& InText) { Text = InText; }
    const FText& GetText() const { return Text; }

    FText Text;
};
