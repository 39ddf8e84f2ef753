#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"

// Where a widget was laid out: its size and its top left corner on the screen.
struct FGeometry
{
    FVector2D LocalSize = FVector2D(0.0, 0.0);
    FVector2D AbsolutePosition = FVector2D(0.0, 0.0);
};
