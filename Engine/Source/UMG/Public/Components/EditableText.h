#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Internationalization/Text.h"

// A one-line field of text the user types into.
class UEditableText : public UWidget
{
    DECLARE_CLASS(UEditableText, UWidget)

public:
    UEditableText() = default;

    void SetText(const FText& InText) { Text = InText; }
    FText GetText() const { return Text; }

    FText Text;
};
