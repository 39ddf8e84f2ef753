#pragma once

#include "CoreMinimal.h"
#include "UserSettings/EnhancedInputUserSettings.h"

// The game's input user settings class (named in the game configuration for the input
// subsystem); it keeps the engine's behaviour, its configuration section in the game-user settings.
class URZ_EnhancedInputUserSettings : public UEnhancedInputUserSettings
{
    DECLARE_CLASS(URZ_EnhancedInputUserSettings, UEnhancedInputUserSettings)

public:
    URZ_EnhancedInputUserSettings() = default;
};
