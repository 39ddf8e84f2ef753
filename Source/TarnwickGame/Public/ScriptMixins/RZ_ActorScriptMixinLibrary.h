#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "UObject/Object.h"

class AActor;
class UTarnwickAbilitySystemComponent;

// Methods of actors in scripts: each takes the actor it acts on first.
class URZ_ActorScriptMixinLibrary : public UObject
{
    DECLARE_CLASS(URZ_ActorScriptMixinLibrary, UObject)

public:
    URZ_ActorScriptMixinLibrary() = default;

    static FBox GetCapsuleBoundingBox(const AActor* InActor);
    static FBox GetVisibleBoundingBox(const AActor* InActor);
    // The actor's ability system component when it is the game's own kind; else null.
    static UTarnwickAbilitySystemComponent* GetTarnwickAbilitySystemComponent(const AActor* InActor);
};
