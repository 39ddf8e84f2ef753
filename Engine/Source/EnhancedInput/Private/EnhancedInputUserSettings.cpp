#include "UserSettings/EnhancedInputUserSettings.h"

#include "Engine/LocalPlayer.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UEnhancedInputUserSettings);

const TCHAR* const UEnhancedInputUserSettings::SlotName = TEXT("EnhancedInputUserSettings");

UEnhancedInputUserSettings* UEnhancedInputUserSettings::LoadOrCreateSettings(ULocalPlayer* LocalPlayer)
{
    ULocalPlayerSaveGame* Loaded = LoadOrCreateSaveGameForLocalPlayer(StaticClass(), LocalPlayer, SlotName);
    if (UEnhancedInputUserSettings* Settings = Cast<UEnhancedInputUserSettings>(Loaded)) return Settings;
    return Cast<UEnhancedInputUserSettings>(CreateNewSaveGameForLocalPlayer(StaticClass(), LocalPlayer, SlotName));
}

void UEnhancedInputUserSettings::ApplySettings()
{
    OnSettingsApplied.Broadcast(this);
}

void UEnhancedInputUserSettings::SaveSettings()
{
    SaveGameToSlotForLocalPlayer();
}

void UEnhancedInputUserSettings::AsyncSaveSettings()
{
    AsyncSaveGameToSlotForLocalPlayer();
}
