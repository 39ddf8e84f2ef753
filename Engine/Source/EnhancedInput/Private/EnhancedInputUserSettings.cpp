#include "UserSettings/EnhancedInputUserSettings.h"

#include "Engine/LocalPlayer.h"
#include "InputMappingContext.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UEnhancedInputUserSettings).Property("RegisteredMappingContexts", &ThisClass::RegisteredMappingContexts, CPF_Transient);

const TCHAR* const UEnhancedInputUserSettings::SlotName = TEXT("EnhancedInputUserSettings");

UEnhancedInputUserSettings* UEnhancedInputUserSettings::LoadOrCreateSettings(ULocalPlayer* LocalPlayer, UClass* SettingsClass)
{
    UClass* Class = SettingsClass && SettingsClass->IsChildOf(StaticClass()) ? SettingsClass : StaticClass();
    ULocalPlayerSaveGame* Loaded = LoadOrCreateSaveGameForLocalPlayer(Class, LocalPlayer, SlotName);
    if (Loaded && Loaded->IsA(Class)) return Cast<UEnhancedInputUserSettings>(Loaded);
    return Cast<UEnhancedInputUserSettings>(CreateNewSaveGameForLocalPlayer(Class, LocalPlayer, SlotName));
}

bool UEnhancedInputUserSettings::RegisterInputMappingContext(const UInputMappingContext* Context)
{
    if (!Context || IsMappingContextRegistered(Context)) return false;
    RegisteredMappingContexts.Add(Context);
    return true;
}

bool UEnhancedInputUserSettings::IsMappingContextRegistered(const UInputMappingContext* Context) const
{
    return RegisteredMappingContexts.Contains(Context);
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
