/*
 * Resolves a settings class to its class default object, giving null when no class is set.
 */
#include "Engine/PlatformSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FPerPlatformSettings).Property("SettingsClass", &ThisStruct::SettingsClass, CPF_Edit);

UObject* FPerPlatformSettings::GetSettingsForPlatform() const
{
    UClass* Class = SettingsClass.Get();
    return Class ? Class->GetDefaultObject() : nullptr;
}
