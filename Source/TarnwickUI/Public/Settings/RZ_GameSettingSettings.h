#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "UObject/SoftObjectPtr.h"

class UInputMappingContext;
class URZ_KeyBindingOrderDataAsset;

// A mapping context whose keys the player may rebind.
struct FRZ_InputMappingContextAndPriority
{
    DECLARE_STRUCT(FRZ_InputMappingContextAndPriority)

    TSoftObjectPtr<UInputMappingContext> InputMapping;
};

// The project settings of the game's settings screens (configuration "Game").
class URZ_GameSettingSettings : public UDeveloperSettings
{
    DECLARE_CLASS(URZ_GameSettingSettings, UDeveloperSettings)

public:
    URZ_GameSettingSettings() = default;

    // The mapping contexts registered with each player's input user settings, in order.
    TArray<FRZ_InputMappingContextAndPriority> InputMappingsToRegister;
    // The order of the key bindings in the mouse-and-keyboard settings.
    TSoftObjectPtr<URZ_KeyBindingOrderDataAsset> KeyBindingOrderAsset;
};
