#pragma once

// What the registry's collection builders share: the registry's texts, collections made for one player,
// values named after their text key and bound by getter and setter paths, on/off switches, and the
// player's initialisation of each finished setting.

#include "GameSettingCollection.h"
#include "GameSettingValueDiscreteDynamic.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/UObjectGlobals.h"

class FRZ_SettingTreeBuilder
{
public:
    FRZ_SettingTreeBuilder(URZ_GameSettingRegistry& InRegistry, ULocalPlayer* InLocalPlayer) : Registry(InRegistry), LocalPlayer(InLocalPlayer) {}

protected:
    FText Text(const FString& Key) const { return Registry.GetSettingsText(Key); }

    UGameSettingCollection* Collection(const TCHAR* DevName, const TCHAR* NameKey)
    {
        UGameSettingCollection* Made = NewObject<UGameSettingCollection>(&Registry);
        Made->SetDevName(FName(DevName));
        Made->SetDisplayName(Text(NameKey));
        Made->Initialize(LocalPlayer);
        return Made;
    }

    // Names a value "MENU_Settings_Option_<Key>" with its "_Description" and binds it to the getter and
    // setter of the settings object the player's Object function gives ("GetSharedSettings",
    // "GetLocalSettings").
    template <typename T>
    T* Value(const TCHAR* DevName, const FString& Key, const TCHAR* Object, const TCHAR* Getter, const TCHAR* Setter)
    {
        T* Made = NewObject<T>(&Registry);
        Made->SetDevName(FName(DevName));
        Made->SetDisplayName(Text(TEXT("MENU_Settings_Option_") + Key));
        Made->SetDescriptionRich(Text(TEXT("MENU_Settings_Option_") + Key + TEXT("_Description")));
        Made->SetDynamicGetter(MakeSettingPath({Object, Getter}));
        Made->SetDynamicSetter(MakeSettingPath({Object, Setter}));
        return Made;
    }

    UGameSettingValueDiscreteDynamic_Bool* Switch(const TCHAR* DevName, const FString& Key, const TCHAR* Object, const TCHAR* Getter,
                                                  const TCHAR* Setter, bool bDefault)
    {
        UGameSettingValueDiscreteDynamic_Bool* Made = Value<UGameSettingValueDiscreteDynamic_Bool>(DevName, Key, Object, Getter, Setter);
        Made->SetTrueText(Text(TEXT("MENU_Settings_Selection_On")));
        Made->SetFalseText(Text(TEXT("MENU_Settings_Selection_Off")));
        Made->SetDefaultValue(bDefault);
        return Made;
    }

    template <typename T>
    T* Finish(T* Setting)
    {
        Setting->Initialize(LocalPlayer);
        return Setting;
    }

    URZ_GameSettingRegistry& Registry;
    ULocalPlayer* LocalPlayer;
};
