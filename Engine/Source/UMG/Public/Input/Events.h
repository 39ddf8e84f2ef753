#pragma once

#include "CoreMinimal.h"
#include "Math/Vector2D.h"

// A pointer event: where the pointer is on the screen and which button changed (empty name for a
// move).
struct FPointerEvent
{
    FVector2D ScreenSpacePosition = FVector2D(0.0, 0.0);
    FName EffectingButton;
};
