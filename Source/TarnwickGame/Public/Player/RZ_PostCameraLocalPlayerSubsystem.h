#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Engine/EngineBaseTypes.h"
#include "Subsystems/LocalPlayerSubsystem.h"

class UWorld;

// Gives scripts a per-frame hook of a local player that runs once the world's actors, and so the
// player's camera, have ticked. Scripts subclass it and implement PostCameraTick.
class URZ_PostCameraLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(URZ_PostCameraLocalPlayerSubsystem, ULocalPlayerSubsystem)

public:
    URZ_PostCameraLocalPlayerSubsystem() = default;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // Raised once per tick of the player's game world that updated its actors, while the player
    // has a controller there with a camera manager.
    void PostCameraTick(float DeltaTime);

protected:
    virtual void PostCameraTick_Implementation(float DeltaTime) {}

private:
    void HandleWorldPostActorTick(UWorld* World, ELevelTick TickType, float DeltaSeconds);

    FDelegateHandle PostActorTickHandle;
    bool bDeinitialized = false;
};
