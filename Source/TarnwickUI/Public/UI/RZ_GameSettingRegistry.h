#pragma once

#include "CoreMinimal.h"
#include "GameSettingRegistry.h"
#include "Settings/RZ_SettingsTextTable.h"
#include "UObject/ObjectPtr.h"

class FGameSettingEditCondition;
struct FGameplayTag;
class UGameSettingCollection;
class ULocalPlayer;
class URZ_KeyBindingOrderDataAsset;

// The player-facing settings of one local player. Its values live in the player's settings objects
// (the registry keeps no copy), reached by getter and setter paths from the local player:
// "GetLocalSettings" for the machine's, "GetSharedSettings" for the per-player ones.
class URZ_GameSettingRegistry : public UGameSettingRegistry
{
    DECLARE_CLASS(URZ_GameSettingRegistry, UGameSettingRegistry)

public:
    URZ_GameSettingRegistry() = default;

    // The text under Key in the settings string table ("Settings" of the localization settings); the
    // key itself while the table is not loaded (looked for again on the next call).
    virtual FText GetSettingsText(const FString& Key) const;

    // Applies the machine's local settings and writes their file, then applies the player's shared
    // settings and saves them to its slot (loading or creating them first when the player has none
    // yet); the shared part is skipped for a player that keeps no shared settings.
    void SaveChanges() override;

    // The "AccessibilityCollection": interaction feedback, subtitles, mouse sensitivity and inversion,
    // colour-blindness correction and the HUD's visibility (a preset and the ten switches it sets).
    UGameSettingCollection* InitializeAccessibilitySettings(ULocalPlayer* InLocalPlayer);
    // The "VideoCollection": display mode and resolution, frame-rate limit, the quality presets with
    // the scalability groups, and the advanced rendering options; all the machine's.
    UGameSettingCollection* InitializeVideoSettings(ULocalPlayer* InLocalPlayer);
    // The "GammaCollection": the machine's display gamma.
    UGameSettingCollection* InitializeGammaSettings(ULocalPlayer* InLocalPlayer);
    // The "AudioCollection": the four volumes, then background audio, headphone mode and HDR audio.
    UGameSettingCollection* InitializeAudioSettings(ULocalPlayer* InLocalPlayer);
    // The "MouseAndKeyboardCollection": the key-binding heading, then a collection per display
    // category of the player's rebindable keyboard rows, in the order of the key-binding order asset.
    UGameSettingCollection* InitializeMouseAndKeyboardSettings(ULocalPlayer* InLocalPlayer);

    // Hides a setting on a platform whose input has no mouse and keyboard.
    static TSharedRef<FGameSettingEditCondition> MakeWhenPlatformSupportsMouseAndKeyboard();
    // Hides a setting, for DevReason, on a platform without the trait.
    static TSharedRef<FGameSettingEditCondition> MakeWhenPlatformHasTrait(const FGameplayTag& Trait, const FString& DevReason);

    TObjectPtr<UGameSettingCollection> AccessibilitySettings;
    TObjectPtr<UGameSettingCollection> VideoSettings;
    TObjectPtr<UGameSettingCollection> GammaSettings;
    TObjectPtr<UGameSettingCollection> AudioSettings;
    TObjectPtr<UGameSettingCollection> ControlSettings;
    // The key-binding order asset once loaded, kept while the registry lives.
    TObjectPtr<URZ_KeyBindingOrderDataAsset> KeyBindingOrder;

protected:
    void OnInitialize(ULocalPlayer* InLocalPlayer) override;

private:
    mutable FRZ_SettingsTextTable SettingsTable;
};
