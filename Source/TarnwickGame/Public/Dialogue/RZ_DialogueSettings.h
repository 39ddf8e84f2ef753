#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

class URZ_DialogueWidget;

// Project-wide dialogue settings ("Game" configuration).
class URZ_DialogueSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_DialogueSettings, UDeveloperSettings)

public:
    URZ_DialogueSettings() = default;

    // The settings' default object.
    static URZ_DialogueSettings* GetDefaultSettings();

    // The widget class the player's dialogue component shows. Any class may be configured; the
    // component uses it only when it is a dialogue widget class.
    TSoftClassPtr<UObject> DialogueWidget;
};
