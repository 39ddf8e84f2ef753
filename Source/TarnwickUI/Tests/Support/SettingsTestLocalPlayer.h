#pragma once

#include "Engine/LocalPlayer.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "Settings/TarnwickSettingsShared.h"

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
