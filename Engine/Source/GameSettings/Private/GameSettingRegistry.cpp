/*
 * Turns the setting trees handed to RegisterSetting into one flat list that can be searched by dev
 * name. Registration walks a tree depth first, a parent before its children, and lookup scans the
 * list in that order.
 */
#include "GameSettingRegistry.h"

#include "Engine/LocalPlayer.h"
#include "GameSetting.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UGameSettingRegistry)
    .Property("TopLevelSettings", &ThisClass::TopLevelSettings, CPF_Transient)
    .Property("RegisteredSettings", &ThisClass::RegisteredSettings, CPF_Transient)
    // Scripts make a registry for a player as the settings screen does (NewObject, then Initialize).
    .Function("Initialize", &ThisClass::Initialize, FUNC_None, {"InLocalPlayer"})
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("FindSettingByDevName", &ThisClass::FindSettingByDevName, FUNC_BlueprintCallable, {"DevName"})
    .Function("SaveChanges", &ThisClass::SaveChanges, FUNC_BlueprintCallable);

void UGameSettingRegistry::Initialize(ULocalPlayer* InLocalPlayer)
{
    // A null player leaves the registry uninitialized, so a later call can still succeed; after
    // that, further calls do nothing, even for another player.
    if (!InLocalPlayer || bInitialized) return;
    OwningLocalPlayer = InLocalPlayer;
    bInitialized = true;
    OnInitialize(InLocalPlayer);
}

void UGameSettingRegistry::RegisterSetting(UGameSetting* Setting)
{
    if (!Setting || TopLevelSettings.Contains(Setting)) return;
    TopLevelSettings.Add(Setting);
    RegisterInnerSettings(Setting);
}

void UGameSettingRegistry::RegisterInnerSettings(UGameSetting* Setting)
{
    // The first setting to use a dev name keeps it. A later one with the same name stays out of
    // the flat list, but its children are still visited.
    if (!FindSettingByDevName(Setting->GetDevName())) RegisteredSettings.Add(Setting);
    for (UGameSetting* Child : Setting->GetChildSettings())
    {
        if (Child) RegisterInnerSettings(Child);
    }
}

UGameSetting* UGameSettingRegistry::FindSettingByDevName(FName DevName) const
{
    for (const TObjectPtr<UGameSetting>& Setting : RegisteredSettings)
    {
        if (Setting && Setting->GetDevName() == DevName) return Setting.Get();
    }
    return nullptr;
}
