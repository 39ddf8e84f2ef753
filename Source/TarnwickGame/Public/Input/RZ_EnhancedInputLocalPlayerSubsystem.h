#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Subsystems/LocalPlayerSubsystem.h"

class UEnhancedInputUserSettings;

// Registers the mapping contexts the settings name (URZ_GameSettingSettings::InputMappingsToRegister)
// with the local player's input user settings, at initialisation and whenever those settings are
// made, then asks for the player's mappings to be rebuilt.
class URZ_EnhancedInputLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(URZ_EnhancedInputLocalPlayerSubsystem, ULocalPlayerSubsystem)

public:
    URZ_EnhancedInputLocalPlayerSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    void HandleUserSettingsInitialized(UEnhancedInputUserSettings* Settings);

private:
    void RegisterMappingContexts();

    FDelegateHandle UserSettingsInitializedHandle;
};
