/*
 * Registers the button and combo button styles for reflection, builds their default looks and
 * compares them by value. The defaults are plain tinted brushes from one helper, and the combo
 * button's default embeds the button's. Equality follows the same nesting: the combo style
 * compares its button style, which compares its brushes through SameBrush.
 */
#include "Styling/SlateTypes.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FButtonStyle)
    .Property("Normal", &ThisStruct::Normal, CPF_Edit | CPF_BlueprintVisible)
    .Property("Hovered", &ThisStruct::Hovered, CPF_Edit | CPF_BlueprintVisible)
    .Property("Pressed", &ThisStruct::Pressed, CPF_Edit | CPF_BlueprintVisible)
    .Property("Disabled", &ThisStruct::Disabled, CPF_Edit | CPF_BlueprintVisible)
    .Property("NormalPadding", &ThisStruct::NormalPadding, CPF_Edit | CPF_BlueprintVisible)
    .Property("PressedPadding", &ThisStruct::PressedPadding, CPF_Edit | CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FComboButtonStyle)
    .Property("ButtonStyle", &ThisStruct::ButtonStyle, CPF_Edit | CPF_BlueprintVisible)
    .Property("DownArrowImage", &ThisStruct::DownArrowImage, CPF_Edit | CPF_BlueprintVisible)
    .Property("MenuBorderBrush", &ThisStruct::MenuBorderBrush, CPF_Edit | CPF_BlueprintVisible)
    .Property("MenuBorderPadding", &ThisStruct::MenuBorderPadding, CPF_Edit | CPF_BlueprintVisible)
    .Property("ContentPadding", &ThisStruct::ContentPadding, CPF_Edit | CPF_BlueprintVisible)
    .Property("DownArrowPadding", &ThisStruct::DownArrowPadding, CPF_Edit | CPF_BlueprintVisible);

namespace
{
FSlateBrush Tinted(float R, float G, float B)
{
    // Fields other than the tint keep the defaults of FSlateBrush; the tint is fully opaque.
    FSlateBrush Brush;
    Brush.TintColor = FLinearColor(R, G, B, 1.0f);
    return Brush;
}

bool SameBrush(const FSlateBrush& A, const FSlateBrush& B)
{
    // Both style comparisons rest on this list, so a brush field takes part in style equality only
    // if it is named here.
    return A.ResourceObject == B.ResourceObject && A.ImageSize == B.ImageSize && A.TintColor == B.TintColor && A.DrawAs == B.DrawAs &&
           A.OutlineSettings.CornerRadius == B.OutlineSettings.CornerRadius && A.OutlineSettings.Color == B.OutlineSettings.Color &&
           A.OutlineSettings.Width == B.OutlineSettings.Width;
}
}

FButtonStyle FButtonStyle::GetDefault()
{
    // Returned by value, so a caller can adjust its copy without touching other users. Both
    // paddings stay at the defaults of the struct.
    FButtonStyle Style;
    Style.Normal = Tinted(0.25f, 0.25f, 0.25f);
    Style.Hovered = Tinted(0.35f, 0.35f, 0.35f);
    Style.Pressed = Tinted(0.16f, 0.38f, 0.66f);
    Style.Disabled = Tinted(0.18f, 0.18f, 0.18f);
    return Style;
}

bool FButtonStyle::operator==(const FButtonStyle& Other) const
{
    return SameBrush(Normal, Other.Normal) && SameBrush(Hovered, Other.Hovered) && SameBrush(Pressed, Other.Pressed) &&
           SameBrush(Disabled, Other.Disabled) && NormalPadding == Other.NormalPadding && PressedPadding == Other.PressedPadding;
}

const FComboButtonStyle& FComboButtonStyle::GetDefault()
{
    // Built once, on the first call, and shared by reference from then on; the reference stays
    // valid until static objects are destroyed at exit.
    static const FComboButtonStyle Style = [] {
        FComboButtonStyle Built;
        Built.ButtonStyle = FButtonStyle::GetDefault();
        Built.DownArrowImage = Tinted(0.75f, 0.75f, 0.75f);
        // With the left padding of 2 set below, the arrow takes up 10 by 8 in SComboButton's
        // layout.
        Built.DownArrowImage.ImageSize = FVector2D(8.0, 8.0);
        Built.MenuBorderBrush = Tinted(0.05f, 0.05f, 0.05f);
        Built.MenuBorderPadding = FMargin(1.0f);
        // Horizontal, then vertical: 4 on the left and right, 2 above and below, adding 8 to the
        // width and 4 to the height.
        Built.ContentPadding = FMargin(4.0f, 2.0f);
        Built.DownArrowPadding = FMargin(2.0f, 0.0f, 0.0f, 0.0f);
        return Built;
    }();
    return Style;
}

bool FComboButtonStyle::operator==(const FComboButtonStyle& Other) const
{
    // The nested comparison goes first, and the chain stops at the first difference. A field added
    // to the style needs its own term here to count.
    return ButtonStyle == Other.ButtonStyle && SameBrush(DownArrowImage, Other.DownArrowImage) && SameBrush(MenuBorderBrush, Other.MenuBorderBrush) &&
           MenuBorderPadding == Other.MenuBorderPadding && ContentPadding == Other.ContentPadding && DownArrowPadding == Other.DownArrowPadding &&
           DownArrowAlign == Other.DownArrowAlign;
}
