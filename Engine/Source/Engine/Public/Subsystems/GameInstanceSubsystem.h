#pragma once

#include "Subsystems/Subsystem.h"

class UGameInstance;

// A subsystem that lives as long as the game instance; the game instance's collection creates it
// with the game instance as outer in UGameInstance::Init.
class UGameInstanceSubsystem : public USubsystem
{
    DECLARE_CLASS(UGameInstanceSubsystem, USubsystem)

public:
    UGameInstanceSubsystem() = default;

    UGameInstance* GetGameInstance() const;
    // The game instance's current world.
    UWorld* GetWorld() const override;
};
