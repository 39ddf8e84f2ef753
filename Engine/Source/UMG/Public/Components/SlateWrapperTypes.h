#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// How a widget takes part in layout and in hit tests.
enum class ESlateVisibility : uint8
{
    Visible,
    Collapsed,
    Hidden,
    HitTestInvisible,
    SelfHitTestInvisible,
};
DECLARE_ENUM(ESlateVisibility)
