#pragma once

#include "CommonActivatableWidget.h"
#include "CoreMinimal.h"

class URZ_GameSettingRegistry;

// The settings screen. Only the creation of its registry is built.
class URZ_GameSettingScreen : public UCommonActivatableWidget
{
    DECLARE_CLASS(URZ_GameSettingScreen, UCommonActivatableWidget)

public:
    URZ_GameSettingScreen() = default;

    // A new registry; when the screen has an owning local player, the registry is owned by that
    // player and initialised for it.
    virtual URZ_GameSettingRegistry* CreateRegistry();
};
