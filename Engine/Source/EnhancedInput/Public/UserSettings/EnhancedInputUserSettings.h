#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameFramework/LocalPlayerSaveGame.h"

class UEnhancedInputUserSettings;
class UInputMappingContext;

DECLARE_MULTICAST_DELEGATE_OneParam(FEnhancedInputUserSettingsApplied, UEnhancedInputUserSettings* /*Settings*/);

// A local player's own input settings, kept in the player's save slot "EnhancedInputUserSettings".
class UEnhancedInputUserSettings : public ULocalPlayerSaveGame
{
    DECLARE_CLASS(UEnhancedInputUserSettings, ULocalPlayerSaveGame)

public:
    UEnhancedInputUserSettings() = default;

    static const TCHAR* const SlotName;

    // The player's settings from the slot, or new ones of SettingsClass (this class when null or not
    // a subclass) when the slot holds none of that class.
    static UEnhancedInputUserSettings* LoadOrCreateSettings(ULocalPlayer* LocalPlayer, UClass* SettingsClass = nullptr);

    // Adds a context whose mappings the player may change. False for a null context or one that is
    // registered already.
    bool RegisterInputMappingContext(const UInputMappingContext* Context);
    bool IsMappingContextRegistered(const UInputMappingContext* Context) const;
    const TArray<TObjectPtr<const UInputMappingContext>>& GetRegisteredInputMappingContexts() const { return RegisteredMappingContexts; }

    // Puts the settings in force and raises OnSettingsApplied.
    virtual void ApplySettings();
    // Writes the slot now.
    virtual void SaveSettings();
    // Writes the slot on a background task.
    virtual void AsyncSaveSettings();

    FEnhancedInputUserSettingsApplied OnSettingsApplied;

private:
    TArray<TObjectPtr<const UInputMappingContext>> RegisteredMappingContexts;
};
