#pragma once

#include "CoreMinimal.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/Object.h"

class UExponentialHeightFogComponent;
class UWorld;

// Switches worlds between dynamic lighting (the environment actors) and static lighting (the streamed
// level whose package name holds "StaticLight"). The choice is one flag for the whole process.
class URZ_EnvironmentFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_EnvironmentFunctionLibrary, UObject)

public:
    // Each changes the flag and applies it to the context's world; nothing when the flag already holds.
    static void SetUseStaticLighting(UObject* WorldContextObject);
    static void SetUseDynamicLighting(UObject* WorldContextObject);
    static bool IsUsingStaticLighting();
    // The fog's inscattering luminance; opaque black without a fog.
    static FLinearColor GetFogInscatteringColor(UExponentialHeightFogComponent* Fog);
    // Shows or hides the environment actors and loads or unloads the static-lighting level by the flag.
    static void ApplyLightingMode(UWorld* World);
};

// Gives every world the process's lighting mode when it begins play: a world made after a switch
// starts in the mode chosen, not as authored.
class URZ_LightingModeSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_LightingModeSubsystem, UWorldSubsystem)

public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
