#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// Where a widget sits across its slot's width.
enum class EHorizontalAlignment : uint8
{
    HAlign_Fill,
    HAlign_Left,
    HAlign_Center,
    HAlign_Right,
};
DECLARE_ENUM(EHorizontalAlignment)

// Where a widget sits across its slot's height.
enum class EVerticalAlignment : uint8
{
    VAlign_Fill,
    VAlign_Top,
    VAlign_Center,
    VAlign_Bottom,
};
DECLARE_ENUM(EVerticalAlignment)
