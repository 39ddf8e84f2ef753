#pragma once

#include "CoreMinimal.h"
#include "GameSettingValue.h"
#include "InputCoreTypes.h"
#include "UserSettings/EnhancedInputUserSettings.h"

// One rebindable keyboard row of the mouse-and-keyboard settings: the mapping name of the row in the
// player's key profile and the keys it had when it was made or last stored.
class URZ_SettingKeyboardInput : public UGameSettingValue
{
    DECLARE_CLASS(URZ_SettingKeyboardInput, UGameSettingValue)

public:
    URZ_SettingKeyboardInput() = default;

    // Reads the row's mappings that pass the options: the mapping name, the initial keys, the
    // display name (the last non-empty one) and the dev name "KBM_Input_<mapping name>".
    void InitializeInputData(const UEnhancedPlayerMappableKeyProfile* KeyProfile, const FKeyMappingRow& MappingData,
                             const FPlayerMappableKeyQueryOptions& InQueryOptions);

    // Binds Key to the slot. False for a gamepad key or when the player's settings refuse the key
    // (nothing changes and no change is told).
    bool ChangeBinding(int32 InKeyBindSlot, FKey NewKey);
    // The mapping names of the profile that have the key in any slot.
    void GetAllMappedActionsFromKey(int32 InKeyBindSlot, FKey Key, TArray<FName>& OutActionNames) const;
    // The display name of the slot's current key (of the invalid key when the slot has none).
    FText GetKeyTextFromSlot(int32 InSlot) const;

    void StoreInitial() override;
    void ResetToDefault() override;
    void RestoreToInitial() override;

    FName ActionMappingName;
    FPlayerMappableKeyQueryOptions QueryOptions;
    FString ProfileIdentifier;
    TMap<EPlayerMappableKeySlot, FKey> InitialKeyMappings;

protected:
    void OnInitialized() override;

private:
    UEnhancedInputUserSettings* FindUserSettings() const;
    UEnhancedPlayerMappableKeyProfile* FindProfile() const;
    const FKeyMappingRow* FindRow() const;
};
