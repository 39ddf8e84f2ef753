#pragma once

// Pointer input as widgets receive it: the button that caused the event, the buttons held, where the
// cursor is on the screen, the wheel's turn and the modifier keys.

#include "Containers/Array.h"
#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Math/Vector2D.h"
#include "UObject/ObjectMacros.h"

// Which modifier keys were held.
struct FModifierKeysState
{
    bool bIsLeftShiftDown = false;
    bool bIsRightShiftDown = false;
    bool bIsLeftControlDown = false;
    bool bIsRightControlDown = false;
    bool bIsLeftAltDown = false;
    bool bIsRightAltDown = false;

    bool IsShiftDown() const { return bIsLeftShiftDown || bIsRightShiftDown; }
    bool IsControlDown() const { return bIsLeftControlDown || bIsRightControlDown; }
    bool IsAltDown() const { return bIsLeftAltDown || bIsRightAltDown; }
};

// A pointer press, release, move or wheel turn.
struct FPointerEvent
{
    DECLARE_STRUCT(FPointerEvent)

    FPointerEvent() = default;
    FPointerEvent(FKey InEffectingButton, bool bInTouch) : EffectingButton(InEffectingButton), bIsTouchEvent(bInTouch) {}
    // Buttons held while the event happened (for a press, the pressed button among them).
    FPointerEvent(FKey InEffectingButton, TArray<FKey> InPressedButtons) : EffectingButton(InEffectingButton), PressedButtons(MoveTemp(InPressedButtons)) {}
    // A mouse event at a screen position.
    FPointerEvent(const FVector2D& InScreenSpacePosition, TArray<FKey> InPressedButtons, FKey InEffectingButton, float InWheelDelta,
                  const FModifierKeysState& InModifierKeys)
        : EffectingButton(InEffectingButton), PressedButtons(MoveTemp(InPressedButtons)), ScreenSpacePosition(InScreenSpacePosition),
          WheelDelta(InWheelDelta), ModifierKeys(InModifierKeys)
    {
    }

    FKey GetEffectingButton() const { return EffectingButton; }
    bool IsTouchEvent() const { return bIsTouchEvent; }
    bool IsMouseButtonDown(const FKey& MouseButton) const { return PressedButtons.Contains(MouseButton); }
    const FVector2D& GetScreenSpacePosition() const { return ScreenSpacePosition; }
    // Notches turned: positive forward (away from the user).
    float GetWheelDelta() const { return WheelDelta; }
    const FModifierKeysState& GetModifierKeys() const { return ModifierKeys; }
    bool IsShiftDown() const { return ModifierKeys.IsShiftDown(); }

    FKey EffectingButton;
    bool bIsTouchEvent = false;
    TArray<FKey> PressedButtons;
    FVector2D ScreenSpacePosition = FVector2D(0.0, 0.0);
    float WheelDelta = 0.0f;
    FModifierKeysState ModifierKeys;
};
