/*
 * Registers the editable text box with reflection, supplies its default style and compares styles,
 * and takes in the text a user types. Styles are compared field by field through a brush helper,
 * so the equality operators have to grow along with the structures they compare.
 */
#include "Components/EditableTextBox.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UEditableTextBox)
    .Property("Text", &ThisClass::Text, CPF_Edit | CPF_BlueprintVisible)
    .Property("HintText", &ThisClass::HintText, CPF_Edit | CPF_BlueprintVisible)
    .Property("MinimumDesiredWidth", &ThisClass::MinimumDesiredWidth, CPF_Edit | CPF_BlueprintVisible)
    .Function("SetText", &ThisClass::SetText, FUNC_BlueprintCallable, {"InText"})
    .Function("GetText", &ThisClass::GetText, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetHintText", &ThisClass::SetHintText, FUNC_BlueprintCallable, {"InHintText"})
    .Function("GetHintText", &ThisClass::GetHintText, FUNC_BlueprintCallable | FUNC_BlueprintPure);

namespace
{
// Two brushes are the same when they match in the fields listed here. A brush field that should
// count as a difference must be added to this list, or a style change that touches only that field
// goes unnoticed.
bool EditableTextBox_SameBrush(const FSlateBrush& A, const FSlateBrush& B)
{
    return A.ResourceObject == B.ResourceObject && A.ImageSize == B.ImageSize && A.TintColor == B.TintColor && A.DrawAs == B.DrawAs &&
           A.OutlineSettings.CornerRadius == B.OutlineSettings.CornerRadius && A.OutlineSettings.Color == B.OutlineSettings.Color &&
           A.OutlineSettings.Width == B.OutlineSettings.Width && A.ResourceName == B.ResourceName;
}
}

const FEditableTextBoxStyle& FEditableTextBoxStyle::GetDefault()
{
    // Built on the first call and only once, even if several threads call at the same time; every
    // caller shares this one constant object.
    static const FEditableTextBoxStyle Default = [] {
        FEditableTextBoxStyle Style;
        // The normal, hovered and focused boxes are all white and differ only in their outline:
        // grey at 0.6, lighter grey at 0.8, and blue. The read-only box instead has a grey fill
        // and keeps the normal outline.
        Style.BackgroundImageNormal = FSlateRoundedBoxBrush(FLinearColor::White, 2.0f, FLinearColor(0.6f, 0.6f, 0.6f, 1.0f), 1.0f);
        Style.BackgroundImageHovered = FSlateRoundedBoxBrush(FLinearColor::White, 2.0f, FLinearColor(0.8f, 0.8f, 0.8f, 1.0f), 1.0f);
        Style.BackgroundImageFocused = FSlateRoundedBoxBrush(FLinearColor::White, 2.0f, FLinearColor(0.2f, 0.45f, 0.9f, 1.0f), 1.0f);
        Style.BackgroundImageReadOnly = FSlateRoundedBoxBrush(FLinearColor(0.8f, 0.8f, 0.8f, 1.0f), 2.0f, FLinearColor(0.6f, 0.6f, 0.6f, 1.0f), 1.0f);
        Style.Font.TypefaceFontName = FName(TEXT("Regular"));
        Style.Font.Size = 9.0f;
        return Style;
    }();
    return Default;
}

// Fonts are compared by typeface name, size and outline size alone, so styles that differ only in
// another font field count as equal. Sizes are compared exactly, without a tolerance.
bool FEditableTextBoxStyle::operator==(const FEditableTextBoxStyle& Other) const
{
    return EditableTextBox_SameBrush(BackgroundImageNormal, Other.BackgroundImageNormal) &&
           EditableTextBox_SameBrush(BackgroundImageHovered, Other.BackgroundImageHovered) &&
           EditableTextBox_SameBrush(BackgroundImageFocused, Other.BackgroundImageFocused) &&
           EditableTextBox_SameBrush(BackgroundImageReadOnly, Other.BackgroundImageReadOnly) && Padding == Other.Padding &&
           Font.TypefaceFontName == Other.Font.TypefaceFontName && Font.Size == Other.Font.Size &&
           Font.OutlineSettings.OutlineSize == Other.Font.OutlineSettings.OutlineSize && ForegroundColor == Other.ForegroundColor;
}

void UEditableTextBox::HandleUserText(const FText& Typed)
{
    // Stored before the callback runs, so a listener that reads the widget's text already sees
    // what was typed. The callback is optional.
    Text = Typed;
    if (OnTextChanged) OnTextChanged(Text);
}
