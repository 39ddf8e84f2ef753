/*
 * Stores a thickness for each side and adds opposite sides into the total width and height.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"

// Space around a widget inside its slot, in layout units: left, top, right and bottom.
struct FMargin
{
    DECLARE_STRUCT(FMargin)

    float Left = 0.0f;
    float Top = 0.0f;
    float Right = 0.0f;
    float Bottom = 0.0f;

    FMargin() = default;
    explicit FMargin(float Uniform) : Left(Uniform), Top(Uniform), Right(Uniform), Bottom(Uniform) {}
    // Each value is applied in full to both of its sides, not split: FMargin(4, 2) has a total
    // width of 8 and a total height of 4.
    FMargin(float Horizontal, float Vertical) : Left(Horizontal), Top(Vertical), Right(Horizontal), Bottom(Vertical) {}
    FMargin(float InLeft, float InTop, float InRight, float InBottom) : Left(InLeft), Top(InTop), Right(InRight), Bottom(InBottom) {}

    float GetTotalWidth() const { return Left + Right; }
    float GetTotalHeight() const { return Top + Bottom; }
    bool operator==(const FMargin& Other) const = default;
};
