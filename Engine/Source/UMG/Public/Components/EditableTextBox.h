#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"
#include "Internationalization/Text.h"
#include "Layout/Margin.h"
#include "Math/Color.h"
#include "Styling/SlateBrush.h"
#include "Templates/Function.h"

// How an editable text box looks: its background at rest, hovered, focused and read-only, the
// padding around its text, the text's font and colour.
struct FEditableTextBoxStyle
{
    FSlateBrush BackgroundImageNormal;
    FSlateBrush BackgroundImageHovered;
    FSlateBrush BackgroundImageFocused;
    FSlateBrush BackgroundImageReadOnly;
    FMargin Padding = FMargin(8.0f, 3.0f, 8.0f, 3.0f);
    FSlateFontInfo Font;
    FLinearColor ForegroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);

    // The engine's look: white rounded boxes (lighter outlines hovered and focused), black text of
    // the regular face at 9 points.
    static const FEditableTextBoxStyle& GetDefault();

    bool operator==(const FEditableTextBoxStyle& Other) const;
};

// A one-line field of text in a box, with a hint shown while it holds no text.
class UEditableTextBox : public UWidget
{
    DECLARE_CLASS(UEditableTextBox, UWidget)

public:
    UEditableTextBox() = default;

    void SetText(const FText& InText) { Text = InText; }
    FText GetText() const { return Text; }
    void SetHintText(const FText& InHintText) { HintText = InHintText; }
    FText GetHintText() const { return HintText; }
    void SetWidgetStyle(const FEditableTextBoxStyle& InStyle) { WidgetStyle = InStyle; }
    // Whether the box shows its hint now: it holds no text and has a hint.
    bool IsShowingHint() const { return Text.IsEmpty() && !HintText.IsEmpty(); }
    // What the user typed: the text takes it, then OnTextChanged hears it.
    void HandleUserText(const FText& Typed);

    FText Text;
    FText HintText;
    FEditableTextBoxStyle WidgetStyle = FEditableTextBoxStyle::GetDefault();
    // The box is at least this wide.
    float MinimumDesiredWidth = 0.0f;
    TFunction<void(const FText&)> OnTextChanged;
};
