#pragma once

// Pointer input as widgets receive it: where the widget is, what the pointer did, and whether the
// widget took the event.

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "InputCoreTypes.h"
#include "UObject/ObjectMacros.h"

// The place and size of a widget on the screen (nothing is laid out here; the record is empty).
struct FGeometry
{
    DECLARE_STRUCT(FGeometry)
};

// A pointer press, release or move: the button that caused it, and whether a finger made it.
struct FPointerEvent
{
    DECLARE_STRUCT(FPointerEvent)

    FPointerEvent() = default;
    FPointerEvent(FKey InEffectingButton, bool bInTouch) : EffectingButton(InEffectingButton), bIsTouchEvent(bInTouch) {}
    // Buttons held while the event happened (for a press, the pressed button among them).
    FPointerEvent(FKey InEffectingButton, TArray<FKey> InPressedButtons) : EffectingButton(InEffectingButton), PressedButtons(MoveTemp(InPressedButtons)) {}

    FKey GetEffectingButton() const { return EffectingButton; }
    bool IsTouchEvent() const { return bIsTouchEvent; }
    bool IsMouseButtonDown(const FKey& MouseButton) const { return PressedButtons.Contains(MouseButton); }

    FKey EffectingButton;
    bool bIsTouchEvent = false;
    TArray<FKey> PressedButtons;
};

// A widget's answer to an input event: handled stops the event there.
struct FEventReply
{
    DECLARE_STRUCT(FEventReply)

    static FEventReply Handled() { return FEventReply{true}; }
    static FEventReply Unhandled() { return FEventReply{false}; }
    bool IsEventHandled() const { return bHandled; }

    bool bHandled = false;
};

DECLARE_DELEGATE_RetVal_TwoParams(FEventReply, FOnPointerEvent, FGeometry /*MyGeometry*/, const FPointerEvent& /*MouseEvent*/);
