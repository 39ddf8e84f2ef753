#pragma once

#include "CoreMinimal.h"
#include "Dialogue/RZ_DialogueInstance.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

// A dialogue placed in the world as a scene: the camera moves to it while the player talks.
class ARZ_DialogueScene : public ARZ_DialogueInstance
{
    DECLARE_CLASS(ARZ_DialogueScene, ARZ_DialogueInstance)

public:
    ARZ_DialogueScene() = default;
};

// Dialogue settings ("Game" configuration): the widget class the player's dialogue shows.
class URZ_DialogueSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_DialogueSettings, UDeveloperSettings)

public:
    URZ_DialogueSettings() = default;

    static URZ_DialogueSettings* GetDefaultSettings();

    // Any class; the dialogue component uses it only when it is a dialogue widget class.
    TSoftClassPtr<UObject> DialogueWidgetClass;
};
