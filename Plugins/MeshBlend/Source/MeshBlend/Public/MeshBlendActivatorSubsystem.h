#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"

// The world's mesh-blend activator. Systems that change many actors at once (a loading screen going
// away, a finished world) ask it to restart over the world on its next tick.
class UMeshBlendActivatorSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UMeshBlendActivatorSubsystem, UWorldSubsystem)

public:
    UMeshBlendActivatorSubsystem() = default;

    // The subsystem of the context's world; null without a world.
    static UMeshBlendActivatorSubsystem* GetInstance(const UObject* WorldContextObject);

    void RequestActivatorRestart() { bRestartRequested = true; }
    bool IsActivatorRestartRequested() const { return bRestartRequested; }

private:
    bool bRestartRequested = false;
};
