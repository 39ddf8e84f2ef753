/*
 * Keeps one player's current input type and tells listeners when it changes. The type and the
 * gamepad name can also be read from Blueprint.
 */
#include "CommonInputSubsystem.h"

#include "Engine/LocalPlayer.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonInputSubsystem)
    .Function("GetCurrentInputType", &ThisClass::GetCurrentInputType, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetCurrentGamepadName", &ThisClass::GetCurrentGamepadName, FUNC_BlueprintCallable | FUNC_BlueprintPure);

UCommonInputSubsystem* UCommonInputSubsystem::Get(const ULocalPlayer* LocalPlayer)
{
    return LocalPlayer ? LocalPlayer->GetSubsystem<UCommonInputSubsystem>() : nullptr;
}

void UCommonInputSubsystem::SetCurrentInputType(ECommonInputType NewInputType)
{
    if (CurrentInputType == NewInputType) return;
    // Stored before the broadcast, so a listener that calls GetCurrentInputType sees the new type,
    // and one that sets the same type again returns at the check above.
    CurrentInputType = NewInputType;
    OnInputMethodChangedNative.Broadcast(NewInputType);
}
