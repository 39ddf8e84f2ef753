#pragma once

#include "Subsystems/Subsystem.h"
#include "Templates/Casts.h"

class ULocalPlayer;

// A subsystem that lives as long as a local player; the player's collection creates it with the
// local player as outer when the player is made.
class ULocalPlayerSubsystem : public USubsystem
{
    DECLARE_CLASS(ULocalPlayerSubsystem, USubsystem)

public:
    ULocalPlayerSubsystem() = default;

    ULocalPlayer* GetLocalPlayer() const;
    template <typename T>
    T* GetLocalPlayer() const
    {
        return Cast<T>(GetOuter());
    }
    // The local player's world.
    UWorld* GetWorld() const override;

    // Called when the player's controller changes (set or replaced).
    virtual void PlayerControllerChanged(class APlayerController* NewPlayerController) {}
};
