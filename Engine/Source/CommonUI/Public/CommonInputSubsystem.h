#pragma once

#include "CommonButtonBase.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Subsystems/LocalPlayerSubsystem.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FInputMethodChangedDelegate, ECommonInputType);

// A local player's current kind of input (keyboard and mouse, gamepad, touch) and gamepad model.
// Nothing reads devices here: the host (or a test) says what the player last used.
class UCommonInputSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(UCommonInputSubsystem, ULocalPlayerSubsystem)

public:
    UCommonInputSubsystem() = default;

    static UCommonInputSubsystem* Get(const ULocalPlayer* LocalPlayer);

    ECommonInputType GetCurrentInputType() const { return CurrentInputType; }
    // Tells OnInputMethodChangedNative when the type changes.
    void SetCurrentInputType(ECommonInputType NewInputType);
    bool IsInputMethodActive(ECommonInputType InputType) const { return CurrentInputType == InputType; }

    // The gamepad model whose icons are shown ("Generic" until one is named).
    FName GetCurrentGamepadName() const { return GamepadInputType; }
    void SetGamepadInputType(FName InGamepadInputType) { GamepadInputType = InGamepadInputType; }

    FInputMethodChangedDelegate OnInputMethodChangedNative;

private:
    ECommonInputType CurrentInputType = ECommonInputType::MouseAndKeyboard;
    FName GamepadInputType = FName(TEXT("Generic"));
};
