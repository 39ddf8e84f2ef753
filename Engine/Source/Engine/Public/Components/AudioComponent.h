#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"

// A sound on an actor, record-only: nothing is heard here. It keeps the trigger parameters fired at
// its sound, in order, so that code firing them can be checked.
class UAudioComponent : public USceneComponent
{
    DECLARE_CLASS(UAudioComponent, USceneComponent)

public:
    UAudioComponent() = default;

    // Fires the sound's trigger parameter of that name.
    void SetTriggerParameter(FName InName) { FiredTriggers.Add(InName); }
    const TArray<FName>& GetFiredTriggers() const { return FiredTriggers; }

private:
    TArray<FName> FiredTriggers;
};
