#pragma once

#include "CoreMinimal.h"
#include "InputActionValue.h"
#include "UObject/Object.h"

class UEnhancedPlayerInput;

// Changes a value before the triggers see it (per key mapping, then per action).
class UInputModifier : public UObject
{
    DECLARE_CLASS(UInputModifier, UObject)

public:
    virtual FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime)
    {
        return CurrentValue;
    }
};

// Turns the sign of the chosen axes.
class UInputModifierNegate : public UInputModifier
{
    DECLARE_CLASS(UInputModifierNegate, UInputModifier)

public:
    bool bX = true;
    bool bY = true;
    bool bZ = true;

    FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

enum class EInputAxisSwizzle : uint8
{
    // Y and X swap: a one-axis key drives the Y axis.
    YXZ,
    ZYX,
    XZY,
    YZX,
    ZXY,
};
DECLARE_ENUM(EInputAxisSwizzle)

// Reorders the axes (a key on the forward axis of a two-axis move action).
class UInputModifierSwizzleAxis : public UInputModifier
{
    DECLARE_CLASS(UInputModifierSwizzleAxis, UInputModifier)

public:
    EInputAxisSwizzle Order = EInputAxisSwizzle::YXZ;

    FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};
