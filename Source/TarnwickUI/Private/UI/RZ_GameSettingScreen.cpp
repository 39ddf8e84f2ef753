#include "UI/RZ_GameSettingScreen.h"

#include "Engine/LocalPlayer.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(URZ_GameSettingScreen);

URZ_GameSettingRegistry* URZ_GameSettingScreen::CreateRegistry()
{
    ULocalPlayer* LocalPlayer = GetOwningLocalPlayer();
    UObject* Outer = LocalPlayer ? static_cast<UObject*>(LocalPlayer) : GetTransientPackage();
    URZ_GameSettingRegistry* Registry = NewObject<URZ_GameSettingRegistry>(Outer);
    if (LocalPlayer) Registry->Initialize(LocalPlayer);
    return Registry;
}
