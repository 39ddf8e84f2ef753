#include "Styling/SlateTypes.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FButtonStyle)
    .Property("Normal", &ThisStruct::Normal, CPF_Edit | CPF_BlueprintVisible)
    .Property("Hovered", &ThisStruct::Hovered, CPF_Edit | CPF_BlueprintVisible)
    .Property("Pressed", &ThisStruct::Pressed, CPF_Edit | CPF_BlueprintVisible)
    .Property("Disabled", &ThisStruct::Disabled, CPF_Edit | CPF_BlueprintVisible);

namespace
{
FSlateBrush Tinted(float R, float G, float B)
{
    FSlateBrush Brush;
    Brush.TintColor = FLinearColor(R, G, B, 1.0f);
    return Brush;
}

bool SameBrush(const FSlateBrush& A, const FSlateBrush& B)
{
    return A.ResourceObject == B.ResourceObject && A.ImageSize == B.ImageSize && A.TintColor == B.TintColor;
}
}

FButtonStyle FButtonStyle::GetDefault()
{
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
           SameBrush(Disabled, Other.Disabled);
}
