#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameFramework/LocalPlayerSaveGame.h"

class UEnhancedInputUserSettings;

DECLARE_MULTICAST_DELEGATE_OneParam(FEnhancedInputUserSettingsApplied, UEnhancedInputUserSettings* /*Settings*/);

// A local player's own input settings, kept in the player's save slot "EnhancedInputUserSettings".
class UEnhancedInputUserSettings : public ULocalPlayerSaveGame
{
    DECLARE_CLASS(UEnhancedInputUserSettings, ULocalPlayerSaveGame)

public:
    UEnhancedInputUserSettings() = default;

    static const TCHAR* const SlotName;

    // The player's settings from the slot, or new ones when the slot holds none.
    static UEnhancedInputUserSettings* LoadOrCreateSettings(ULocalPlayer* LocalPlayer);

    // Puts the settings in force and raises OnSettingsApplied.
    virtual void ApplySettings();
    // Writes the slot now.
    virtual void SaveSettings();
    // Writes the slot on a background task.
    virtual void AsyncSaveSettings();

    FEnhancedInputUserSettingsApplied OnSettingsApplied;
};
