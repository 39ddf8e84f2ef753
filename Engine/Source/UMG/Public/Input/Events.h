#pragma once

// Pointer input as widgets receive it: where the widget is, what the pointer did, and whether the
// widget took the event.

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Input/PointerEvent.h"
#include "InputCoreTypes.h"
#include "Layout/Geometry.h"
#include "UObject/ObjectMacros.h"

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
