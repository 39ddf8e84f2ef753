/*
 * Two input modifiers that adjust raw look input by the player's shared settings: one flips the
 * vertical axis, the other scales both axes. Both read the settings on each call, so a changed
 * option applies to the next input, and both return the value untouched when no settings are
 * found.
 */
#include "Input/RZ_InputModifiers.h"

#include "EnhancedPlayerInput.h"
#include "GameFramework/PlayerController.h"
#include "Player/TarnwickLocalPlayer.h"
#include "Settings/TarnwickSettingsShared.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_InputModifierAimInversion);
IMPLEMENT_CLASS(URZ_InputModifierSensitivity);

UTarnwickSettingsShared* RZ_InputModifiers::FindSharedSettings(const UEnhancedPlayerInput* PlayerInput)
{
    if (!PlayerInput) return nullptr;
    ULocalPlayer* Player = nullptr;
    // Climbs the chain of outer objects until a local player turns up, either directly or through
    // a player controller. A controller without a local player does not stop the climb.
    for (UObject* Outer = PlayerInput->GetOuter(); Outer && !Player; Outer = Outer->GetOuter())
    {
        if (const APlayerController* Controller = Cast<APlayerController>(Outer)) Player = Controller->GetLocalPlayer();
        else Player = Cast<ULocalPlayer>(Outer);
    }
    const UTarnwickLocalPlayer* GamePlayer = Cast<UTarnwickLocalPlayer>(Player);
    return GamePlayer ? GamePlayer->GetSharedSettings() : nullptr;
}

FInputActionValue URZ_InputModifierAimInversion::ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime)
{
    const UTarnwickSettingsShared* Settings = RZ_InputModifiers::FindSharedSettings(PlayerInput);
    if (!Settings) return CurrentValue;
    FVector Value = CurrentValue.Value;
    // With inversion on, (3, 5, 0) becomes (3, -5, 0).
    if (Settings->GetInvertVerticalAxis()) Value.Y = -Value.Y;
    return FInputActionValue(Value);
}

FInputActionValue URZ_InputModifierSensitivity::ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime)
{
    const UTarnwickSettingsShared* Settings = RZ_InputModifiers::FindSharedSettings(PlayerInput);
    if (!Settings) return CurrentValue;
    const FVector& Value = CurrentValue.Value;
    // With sensitivities 1.5 and 0.5, (2, 4, 1) becomes (3, 2, 1); Z is never scaled.
    return FInputActionValue(FVector(Value.X * Settings->GetMouseSensitivityX(), Value.Y * Settings->GetMouseSensitivityY(), Value.Z));
}
