/*
 * Stores the size of an empty gap between widgets, 1 by 1 until SetSize replaces it.
 */
#pragma once

#include "Components/Widget.h"
#include "CoreMinimal.h"
#include "Math/Vector2D.h"

// Empty room of a given size.
class USpacer : public UWidget
{
    DECLARE_CLASS(USpacer, UWidget)

public:
    USpacer() = default;

    void SetSize(FVector2D InSize) { Size = InSize; }
    FVector2D GetSize() const { return Size; }

    FVector2D Size = FVector2D(1.0, 1.0);
};
