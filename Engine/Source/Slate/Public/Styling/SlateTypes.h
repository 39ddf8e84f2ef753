#pragma once

#include "CoreMinimal.h"
#include "Layout/Margin.h"
#include "Styling/SlateBrush.h"
#include "Types/SlateEnums.h"
#include "UObject/ObjectMacros.h"

// How a button looks in each of its states: a brush each for resting, hovered, pressed and disabled.
struct FButtonStyle
{
    DECLARE_STRUCT(FButtonStyle)

    FSlateBrush Normal;
    FSlateBrush Hovered;
    FSlateBrush Pressed;
    FSlateBrush Disabled;
    // Room around the content at rest and while pressed (a press may shift the content).
    FMargin NormalPadding;
    FMargin PressedPadding;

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

// How a combo button looks: its button, the arrow beside the content, the border of the menu it opens
// and the paddings of the content, the arrow and the menu.
struct FComboButtonStyle
{
    DECLARE_STRUCT(FComboButtonStyle)

    FButtonStyle ButtonStyle;
    FSlateBrush DownArrowImage;
    FSlateBrush MenuBorderBrush;
    FMargin MenuBorderPadding;
    FMargin ContentPadding;
    FMargin DownArrowPadding;
    EVerticalAlignment DownArrowAlign = EVerticalAlignment::VAlign_Center;

    FComboButtonStyle& SetButtonStyle(const FButtonStyle& InButtonStyle)
    {
        ButtonStyle = InButtonStyle;
        return *this;
    }
    FComboButtonStyle& SetMenuBorderBrush(const FSlateBrush& InBrush)
    {
        MenuBorderBrush = InBrush;
        return *this;
    }
    FComboButtonStyle& SetContentPadding(const FMargin& InPadding)
    {
        ContentPadding = InPadding;
        return *this;
    }
    // The application style's "ComboButton": the default button, a small arrow padded 2 to its
    // left, the menu on a dark box padded 1, the content padded 4 x 2.
    static const FComboButtonStyle& GetDefault();

    bool operator==(const FComboButtonStyle& Other) const;
};
