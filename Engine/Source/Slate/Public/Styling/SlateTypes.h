#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateBrush.h"
#include "UObject/ObjectMacros.h"

// How a button looks in each of its states: a brush each for resting, hovered, pressed and disabled.
struct FButtonStyle
{
    DECLARE_STRUCT(FButtonStyle)

    FSlateBrush Normal;
    FSlateBrush Hovered;
    FSlateBrush Pressed;
    FSlateBrush Disabled;

    FButtonStyle& SetNormal(const FSlateBrush& InNormal)
    {
        Normal = InNormal;
        return *this;
    }
    FButtonStyle& SetPressed(const FSlateBrush& InPressed)
    {
        Pressed = InPressed;
        return *this;
    }
    // The engine's default look: grey at rest, lighter when hovered, blue when pressed.
    static FButtonStyle GetDefault();

    bool operator==(const FButtonStyle& Other) const;
};
