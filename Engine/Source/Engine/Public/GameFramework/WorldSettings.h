#pragma once

#include "GameFramework/Info.h"
#include "Templates/SubclassOf.h"

class AGameModeBase;

// Per-map settings, one actor in every world's persistent level (named "WorldSettings").
class AWorldSettings : public AInfo
{
    DECLARE_CLASS(AWorldSettings, AInfo)

public:
    AWorldSettings();

    // The game mode this map plays with; none lets the game instance choose.
    UClass* DefaultGameMode = nullptr;
    float KillZ = -1048575.0f;
    float TimeDilation = 1.0f;
    bool bEnableWorldBoundsChecks = true;

    // The world began play: the world settings begin play first, then the other actors.
    virtual void NotifyBeginPlay();
    virtual void NotifyMatchStarted() {}
    bool IsNameStableForNetworking() const override { return true; }
};
