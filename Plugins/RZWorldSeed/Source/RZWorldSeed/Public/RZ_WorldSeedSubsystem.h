#pragma once

#include "RZ_SubsystemBackedByRepActor.h"

class ARZ_WorldSeedSubsystemActor;

// Spawns the world seed actor in every world.
class URZ_WorldSeedSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZ_WorldSeedSubsystem, URZ_SubsystemBackedByRepActor)

public:
    URZ_WorldSeedSubsystem() = default;

    bool ShouldCreateSubsystem(UObject* Outer) const override { return true; }
    UClass* GetSubsystemActorClass() const override;

    // The seed actor of the context object's world, or null.
    static ARZ_WorldSeedSubsystemActor* GetWorldSeedActor(const UObject* WorldContextObject);
};

// Script access to the process-wide seed.
class URZ_WorldSeedBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_WorldSeedBlueprintFunctionLibrary, UObject)

public:
    static int32 GetWorldSeed();
};
