#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameFramework/LocalPlayerSaveGame.h"
#include "Subtitles/SubtitleDisplaySubsystem.h"
#include "UObject/DynamicDelegates.h"

class ULocalPlayer;
class UTarnwickSettingsShared;

enum class EColorBlindMode : uint8
{
    Off,
    Deuteranope,
    Protanope,
    Tritanope,
};
DECLARE_ENUM(EColorBlindMode)

enum class ETarnwickAllowBackgroundAudioSetting : uint8
{
    Off,
    AllSounds,
};
DECLARE_ENUM(ETarnwickAllowBackgroundAudioSetting)

enum class ETarnwickGamepadSensitivity : uint8
{
    Invalid,
    Slow,
    SlowPlus,
    SlowPlusPlus,
    Normal,
    NormalPlus,
    NormalPlusPlus,
    Fast,
    FastPlus,
    FastPlusPlus,
    Insane,
};
DECLARE_ENUM(ETarnwickGamepadSensitivity)

DECLARE_MULTICAST_DELEGATE_OneParam(FOnTarnwickSharedSettingChanged, UTarnwickSettingsShared* /*Settings*/);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnTarnwickSharedSettingsApplied);

// One player's settings that follow the player rather than the machine: which HUD elements are shown,
// colour-blind correction, subtitles, mouse sensitivity and inversion, interaction feedback, audio in
// the background and a pending language change. Kept in the player's save slot "SharedGameSettings".
// A setter that changes a value marks the settings dirty and tells OnSettingChanged; nothing is
// written until SaveSettings.
class UTarnwickSettingsShared : public ULocalPlayerSaveGame
{
    DECLARE_CLASS(UTarnwickSettingsShared, ULocalPlayerSaveGame)

public:
    UTarnwickSettingsShared() = default;

    // The player's settings from its slot, or fresh ones when the slot is missing, cannot be read or
    // holds another class; applied before they are answered. Null without a player.
    static UTarnwickSettingsShared* LoadOrCreateSettings(const ULocalPlayer* LocalPlayer);
    // The settings a player keeps: those its "GetSharedSettings" hands out (the game's local player
    // loads or creates them on first use and keeps them). Null without a player or for a player that
    // keeps none.
    static UTarnwickSettingsShared* GetForLocalPlayer(const ULocalPlayer* LocalPlayer);

    int32 GetLatestDataVersion() const override { return 1; }

    // Puts the settings in force: subtitles, background audio, colour-blind correction, a pending
    // culture and the player's input settings; then raises OnSettingsApplied.
    void ApplySettings();
    // Writes the slot in the background, and the player's input user settings with it.
    void SaveSettings();

    // The HUD presets: every element on, or only the hotbar and interaction prompts.
    void ApplyDefaultMode();
    void ApplyImmersiveMode();

    EColorBlindMode GetColorBlindMode() const { return ColorBlindMode; }
    void SetColorBlindMode(EColorBlindMode InMode);
    int32 GetColorBlindStrength() const { return ColorBlindStrength; }
    // Kept between 0 and 10.
    void SetColorBlindStrength(int32 InStrength);

    bool GetInteractionFeedbackEnabled() const { return EnableInteractionFeedback; }
    void SetInteractionFeedbackEnabled(bool Value);
    bool GetStaminaMeterVisible() const { return StaminaMeterVisible; }
    void SetStaminaMeterVisible(bool Value);
    bool GetHotbarVisible() const { return HotbarVisible; }
    void SetHotbarVisible(bool Value);
    bool GetInputLegendVisible() const { return InputLegendVisible; }
    void SetInputLegendVisible(bool Value);
    bool GetToastersVisible() const { return ToastersVisible; }
    void SetToastersVisible(bool Value);
    bool GetQuestTrackerVisible() const { return QuestTrackerVisible; }
    void SetQuestTrackerVisible(bool Value);
    bool GetShortcutsVisible() const { return ShortcutsVisible; }
    void SetShortcutsVisible(bool Value);
    bool GetTimeOfDayVisible() const { return TimeOfDayVisible; }
    void SetTimeOfDayVisible(bool Value);
    bool GetWeaponInfoVisible() const { return WeaponInfoVisible; }
    void SetWeaponInfoVisible(bool Value);
    bool GetInteractionWidgetsVisible() const { return InteractionWidgetsVisible; }
    void SetInteractionWidgetsVisible(bool Value);
    bool GetFloaterWidgetsVisible() const { return FloaterWidgetsVisible; }
    void SetFloaterWidgetsVisible(bool Value);

    bool GetSubtitlesEnabled() const { return EnableSubtitles; }
    void SetSubtitlesEnabled(bool Value);
    ESubtitleDisplaySpeed GetSubtitleDisplaySpeed() const { return SubtitleDisplaySpeed; }
    void SetSubtitleDisplaySpeed(ESubtitleDisplaySpeed Value);
    ESubtitleDisplayTextSize GetSubtitlesTextSize() const { return SubtitleTextSize; }
    // Re-applies the subtitle options even when the size is unchanged.
    void SetSubtitlesTextSize(ESubtitleDisplayTextSize Value);

    ETarnwickAllowBackgroundAudioSetting GetAllowAudioInBackgroundSetting() const { return AllowAudioInBackground; }
    void SetAllowAudioInBackgroundSetting(ETarnwickAllowBackgroundAudioSetting NewValue);

    double GetMouseSensitivityX() const { return MouseSensitivityX; }
    void SetMouseSensitivityX(double NewValue);
    double GetMouseSensitivityY() const { return MouseSensitivityY; }
    void SetMouseSensitivityY(double NewValue);
    bool GetInvertVerticalAxis() const { return InvertVerticalAxis; }
    void SetInvertVerticalAxis(bool NewValue);

    bool IsDirty() const { return bIsDirty; }
    // A save of the settings clears it.
    void ClearDirtyFlag() { bIsDirty = false; }

    // The subtitle reading speed, in characters a second, of a display speed (-1 for none).
    static int32 GetSubtitleCharactersPerSecond(ESubtitleDisplaySpeed Speed);

    EColorBlindMode ColorBlindMode = EColorBlindMode::Off;
    int32 ColorBlindStrength = 1;
    bool EnableInteractionFeedback = true;
    bool StaminaMeterVisible = true;
    bool HotbarVisible = true;
    bool InputLegendVisible = true;
    bool ToastersVisible = true;
    bool QuestTrackerVisible = true;
    bool ShortcutsVisible = true;
    bool TimeOfDayVisible = true;
    bool WeaponInfoVisible = true;
    bool InteractionWidgetsVisible = true;
    bool FloaterWidgetsVisible = true;
    bool EnableSubtitles = true;
    ESubtitleDisplaySpeed SubtitleDisplaySpeed = ESubtitleDisplaySpeed::Medium;
    ESubtitleDisplayTextSize SubtitleTextSize = ESubtitleDisplayTextSize::Medium;
    ETarnwickAllowBackgroundAudioSetting AllowAudioInBackground = ETarnwickAllowBackgroundAudioSetting::Off;
    // A culture to switch to at the next apply, or a switch back to the system's; neither is saved.
    FString PendingCulture;
    bool bResetToDefaultCulture = false;
    double MouseSensitivityX = 1.0;
    double MouseSensitivityY = 1.0;
    bool InvertVerticalAxis = false;
    ETarnwickGamepadSensitivity GamepadLookSensitivityPreset = ETarnwickGamepadSensitivity::Normal;
    ETarnwickGamepadSensitivity GamepadTargetingSensitivityPreset = ETarnwickGamepadSensitivity::Normal;

    FOnTarnwickSharedSettingChanged OnSettingChanged;
    FOnTarnwickSharedSettingsApplied OnSettingsApplied;

    void PostInitProperties() override;
    void BeginDestroy() override;

private:
    template <typename T>
    bool ChangeValue(T& Stored, T NewValue);
    void ApplyHudPreset(bool bImmersive);
    void ApplySubtitleOptions();
    void ApplyBackgroundAudio();
    void ApplyColorBlindCorrection();
    void ApplyCulture();
    void ApplyInputSettings();
    void HandleCultureChanged();

    FDelegateHandle CultureChangedHandle;
    bool bIsDirty = false;
};
