#pragma once

#include "CoreMinimal.h"
#include "GameSettingRegistry.h"
#include "UObject/ObjectPtr.h"

class UGameSettingCollection;
class ULocalPlayer;
class URZ_KeyBindingOrderDataAsset;

// The player-facing settings of one local player. Of its top-level collections the mouse-and-keyboard
// one is built; the accessibility, video, gamma and audio collections come with their screens.
class URZ_GameSettingRegistry : public UGameSettingRegistry
{
    DECLARE_CLASS(URZ_GameSettingRegistry, UGameSettingRegistry)

public:
    URZ_GameSettingRegistry() = default;

    // The text under Key in the settings string table ("Settings" of the localization settings); the
    // key itself while the table is not loaded (looked for again on the next call).
    virtual FText GetSettingsText(const FString& Key) const;

    // The "MouseAndKeyboardCollection": the key-binding heading, then a collection per display
    // category of the player's rebindable keyboard rows, in the order of the key-binding order asset.
    UGameSettingCollection* InitializeMouseAndKeyboardSettings(ULocalPlayer* InLocalPlayer);

    TObjectPtr<UGameSettingCollection> AccessibilitySettings;
    TObjectPtr<UGameSettingCollection> VideoSettings;
    TObjectPtr<UGameSettingCollection> GammaSettings;
    TObjectPtr<UGameSettingCollection> AudioSettings;
    TObjectPtr<UGameSettingCollection> ControlSettings;
    // The key-binding order asset once loaded, kept while the registry lives.
    TObjectPtr<URZ_KeyBindingOrderDataAsset> KeyBindingOrder;

protected:
    void OnInitialize(ULocalPlayer* InLocalPlayer) override;
};
