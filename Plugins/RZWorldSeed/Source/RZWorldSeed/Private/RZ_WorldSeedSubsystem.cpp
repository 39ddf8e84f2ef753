/*
 * Tells the base subsystem which actor class to use and finds that actor again from a context
 * object. The lookup goes from object to world to subsystem to actor and gives null when a step
 * fails. The script function skips this path and reads the process-wide static, so it needs no
 * world.
 */
#include "RZ_WorldSeedSubsystem.h"

#include "Engine/World.h"
#include "RZ_WorldSeedSubsystemActor.h"

UClass* URZ_WorldSeedSubsystem::GetSubsystemActorClass() const
{
    return ARZ_WorldSeedSubsystemActor::StaticClass();
}

ARZ_WorldSeedSubsystemActor* URZ_WorldSeedSubsystem::GetWorldSeedActor(const UObject* WorldContextObject)
{
    if (!IsValid(WorldContextObject))
    {
        return nullptr;
    }
    const URZ_WorldSeedSubsystem* Subsystem = UWorld::GetSubsystem<URZ_WorldSeedSubsystem>(WorldContextObject->GetWorld());
    if (!IsValid(Subsystem))
    {
        return nullptr;
    }
    return Cast<ARZ_WorldSeedSubsystemActor>(Subsystem->GetActor());
}

int32 URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed()
{
    return ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
}

IMPLEMENT_CLASS(URZ_WorldSeedSubsystem);
IMPLEMENT_CLASS(URZ_WorldSeedBlueprintFunctionLibrary)
    .Function("GetWorldSeed", &URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed, FUNC_BlueprintCallable | FUNC_BlueprintPure);
