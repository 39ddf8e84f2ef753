#include "UI/RZ_GameSettingRegistry.h"

#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "GameSettingCollection.h"
#include "Internationalization/StringTable.h"
#include "Settings/RZ_KeyBindingOrderDataAsset.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_GameSettingRegistry)
    .Property("AccessibilitySettings", &ThisClass::AccessibilitySettings, CPF_Transient)
    .Property("VideoSettings", &ThisClass::VideoSettings, CPF_Transient)
    .Property("GammaSettings", &ThisClass::GammaSettings, CPF_Transient)
    .Property("AudioSettings", &ThisClass::AudioSettings, CPF_Transient)
    .Property("ControlSettings", &ThisClass::ControlSettings, CPF_Transient)
    .Property("KeyBindingOrder", &ThisClass::KeyBindingOrder, CPF_Transient);

void URZ_GameSettingRegistry::OnInitialize(ULocalPlayer* InLocalPlayer)
{
    ControlSettings = InitializeMouseAndKeyboardSettings(InLocalPlayer);
    RegisterSetting(ControlSettings);
}

FText URZ_GameSettingRegistry::GetSettingsText(const FString& Key) const
{
    const URZ_LocalizationDeveloperSettings* Localization = URZ_LocalizationDeveloperSettings::Get();
    const UStringTable* Table = Localization ? Localization->GetReferencedStringTable(FName(TEXT("Settings"))) : nullptr;
    const FString* Text = Table ? Table->Entries.Find(Key) : nullptr;
    return FText::FromString(Text ? *Text : Key);
}
