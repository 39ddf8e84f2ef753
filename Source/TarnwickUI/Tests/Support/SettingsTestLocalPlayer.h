#pragma once

#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "GameSetting.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Settings/TarnwickSettingsShared.h"
#include "UI/RZ_GameSettingRegistry.h"

#include <gtest/gtest.h>

// A local player that hands out the machine's settings and keeps its own shared ones, as the game's does:
// the settings registry and screen reach both by name through it.
class USettingsTestLocalPlayer : public ULocalPlayer
{
    DECLARE_CLASS(USettingsTestLocalPlayer, ULocalPlayer)

public:
    USettingsTestLocalPlayer() = default;
    UTarnwickSettingsLocal* GetLocalSettings() const { return UTarnwickSettingsLocal::Get(); }
    UTarnwickSettingsShared* GetSharedSettings() const
    {
        if (!Shared) Shared = UTarnwickSettingsShared::LoadOrCreateSettings(this);
        return Shared;
    }
    mutable TObjectPtr<UTarnwickSettingsShared> Shared;
};

// What the settings tree tests ask of a registry and its players.
namespace SettingsTest
{
// While it lives the game's configuration names no settings string table, so every text of the tree
// reads as its key: the tree tests name options and labels by their keys, whatever the content's
// wording.
class FKeysAsTexts
{
public:
    FKeysAsTexts() { GetMutableDefault<URZ_LocalizationDeveloperSettings>()->StringTableReferences.Remove(FName(TEXT("Settings"))); }
    ~FKeysAsTexts() { GetMutableDefault<URZ_LocalizationDeveloperSettings>()->StringTableReferences = Saved; }
    FKeysAsTexts(const FKeysAsTexts&) = delete;
    FKeysAsTexts& operator=(const FKeysAsTexts&) = delete;

private:
    const TMap<FName, FReferencedStringTableData> Saved = GetDefault<URZ_LocalizationDeveloperSettings>()->StringTableReferences;
};

// A local player of the class given (the settings test player by default), added to the game instance.
inline ULocalPlayer* AddPlayer(UGameInstance* GameInstance, int32 ControllerId, UClass* Class = USettingsTestLocalPlayer::StaticClass())
{
    FString Error;
    ULocalPlayer* Added = ULocalPlayer::CreateLocalPlayer(GameInstance, ControllerId, Error, true, Class);
    EXPECT_NE(Added, nullptr) << *Error;
    return Added;
}

inline TArray<FString> DevNames(const TArray<UGameSetting*>& Settings)
{
    TArray<FString> Names;
    for (const UGameSetting* Setting : Settings) Names.Add(Setting->GetDevName().ToString());
    return Names;
}

// The registry's setting of that dev name as T; a failed expectation when there is none.
template <typename T>
T* Find(URZ_GameSettingRegistry* Registry, const FString& DevName)
{
    T* Found = Cast<T>(Registry->FindSettingByDevName(FName(*DevName)));
    EXPECT_NE(Found, nullptr) << TCHAR_TO_UTF8(*DevName);
    return Found;
}
} // namespace SettingsTest
