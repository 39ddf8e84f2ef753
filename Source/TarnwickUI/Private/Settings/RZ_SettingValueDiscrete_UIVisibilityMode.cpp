/*
 * Presents the interface visibility settings as three modes: Default, Immersive and Custom. No
 * mode is stored here: choosing one applies a set of switches in the player's shared settings, and
 * the current mode is worked out again from those switches. Changing a single switch elsewhere can
 * therefore turn the result into Custom.
 */
#include "Settings/RZ_SettingValueDiscrete_UIVisibilityMode.h"

#include "Settings/RZ_SettingsTextTable.h"
#include "Settings/TarnwickSettingsShared.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_SettingValueDiscrete_UIVisibilityMode);

void URZ_SettingValueDiscrete_UIVisibilityMode::OnInitialized()
{
    Super::OnInitialized();
    FRZ_SettingsTextTable Texts;
    // The order of the texts has to match DefaultIndex, ImmersiveIndex and CustomIndex.
    Options = {Texts.GetText(TEXT("MENU_Settings_Selection_Default")), Texts.GetText(TEXT("MENU_Settings_Selection_Immersive")),
               Texts.GetText(TEXT("MENU_Settings_Selection_Custom"))};
}

void URZ_SettingValueDiscrete_UIVisibilityMode::SetDiscreteOptionByIndex(int32 Index)
{
    if (Index < DefaultIndex || Index > CustomIndex) return;
    UTarnwickSettingsShared* Shared = UTarnwickSettingsShared::GetForLocalPlayer(GetOwningLocalPlayer());
    if (Shared && Index == DefaultIndex) Shared->ApplyDefaultMode();
    if (Shared && Index == ImmersiveIndex) Shared->ApplyImmersiveMode();
    // Custom, or a player without shared settings, changes no switch but is still announced.
    NotifySettingChanged(EGameSettingChangeReason::Change);
}

int32 URZ_SettingValueDiscrete_UIVisibilityMode::GetDiscreteOptionIndex() const
{
    const UTarnwickSettingsShared* Shared = UTarnwickSettingsShared::GetForLocalPlayer(GetOwningLocalPlayer());
    if (!Shared) return CustomIndex;
    const bool bOthersOn = Shared->GetInputLegendVisible() && Shared->GetToastersVisible() && Shared->GetQuestTrackerVisible() &&
                           Shared->GetShortcutsVisible() && Shared->GetTimeOfDayVisible() && Shared->GetWeaponInfoVisible() &&
                           Shared->GetFloaterWidgetsVisible();
    const bool bOthersOff = !Shared->GetInputLegendVisible() && !Shared->GetToastersVisible() && !Shared->GetQuestTrackerVisible() &&
                            !Shared->GetShortcutsVisible() && !Shared->GetTimeOfDayVisible() && !Shared->GetWeaponInfoVisible() &&
                            !Shared->GetFloaterWidgetsVisible();
    const bool bImmersiveShown = Shared->GetHotbarVisible() && Shared->GetInteractionWidgetsVisible();
    // The stamina meter separates the two presets. Default needs all ten elements shown; Immersive
    // needs the meter and the seven others hidden while the hotbar and interaction widgets stay.
    // If just one of the seven differs, both flags are false and the result is Custom.
    if (Shared->GetStaminaMeterVisible()) return bImmersiveShown && bOthersOn ? DefaultIndex : CustomIndex;
    return bImmersiveShown && bOthersOff ? ImmersiveIndex : CustomIndex;
}
