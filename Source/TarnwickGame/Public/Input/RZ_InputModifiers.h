#pragma once

#include "CoreMinimal.h"
#include "InputModifiers.h"

class UTarnwickSettingsShared;

// Applies the player's vertical look inversion from the shared settings: Y is negated while
// InvertVerticalAxis is set. The value comes back as three axes. Without a player's shared settings
// the value passes through unchanged.
class URZ_InputModifierAimInversion : public UInputModifier
{
    DECLARE_CLASS(URZ_InputModifierAimInversion, UInputModifier)

public:
    URZ_InputModifierAimInversion() = default;

    FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

// Applies the player's mouse sensitivity from the shared settings: X and Y are scaled by
// MouseSensitivityX and MouseSensitivityY, Z is kept. The value comes back as three axes. Without a
// player's shared settings the value passes through unchanged.
class URZ_InputModifierSensitivity : public UInputModifier
{
    DECLARE_CLASS(URZ_InputModifierSensitivity, UInputModifier)

public:
    URZ_InputModifierSensitivity() = default;

    FInputActionValue ModifyRaw(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

namespace RZ_InputModifiers
{
// The shared settings of the game's local player whose input this is: the player input's owning
// player controller's (or, as the engine keeps it, its input subsystem's) local player. Null when a
// link is missing or the player is not the game's local player.
UTarnwickSettingsShared* FindSharedSettings(const UEnhancedPlayerInput* PlayerInput);
}
