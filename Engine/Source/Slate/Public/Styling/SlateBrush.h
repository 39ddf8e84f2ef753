#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Vector2D.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ObjectPtr.h"

class UObject;

// How a brush fills its box: a plain image (the resource, or white without one), or a rounded box
// with an outline.
enum class ESlateBrushDrawType : uint8
{
    NoDrawType,
    Image,
    RoundedBox,
};

// The outline and corner rounding of a rounded-box brush.
struct FSlateBrushOutlineSettings
{
    float CornerRadius = 0.0f;
    FLinearColor Color = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    float Width = 0.0f;
};

// How an image is drawn: the resource (a texture or material), the size it asks for and its tint.
struct FSlateBrush
{
    DECLARE_STRUCT(FSlateBrush)

    UObject* GetResourceObject() const { return ResourceObject.Get(); }
    void SetResourceObject(UObject* InResourceObject) { ResourceObject = InResourceObject; }

    TObjectPtr<UObject> ResourceObject;
    FVector2D ImageSize = FVector2D(32.0, 32.0);
    FLinearColor TintColor = FLinearColor::White;
    ESlateBrushDrawType DrawAs = ESlateBrushDrawType::Image;
    FSlateBrushOutlineSettings OutlineSettings;
    // The style's name for the brush ("WhiteBrush" ...); none for a brush made in place.
    FName ResourceName;
};

// A rounded box: the fill, the corner radius and an outline of a colour and width.
struct FSlateRoundedBoxBrush : FSlateBrush
{
    FSlateRoundedBoxBrush(const FLinearColor& InFill, float InCornerRadius, const FLinearColor& InOutline = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f),
                          float InOutlineWidth = 0.0f)
    {
        TintColor = InFill;
        DrawAs = ESlateBrushDrawType::RoundedBox;
        OutlineSettings.CornerRadius = InCornerRadius;
        OutlineSettings.Color = InOutline;
        OutlineSettings.Width = InOutlineWidth;
    }
};
