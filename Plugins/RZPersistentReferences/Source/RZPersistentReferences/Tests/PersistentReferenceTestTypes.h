#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

class URZ_ReferenceSubsystem;
struct FRZ_ReferenceBinding;

class UReferenceTestComponent : public UActorComponent
{
    DECLARE_CLASS(UReferenceTestComponent, UActorComponent)
};

class UReferenceTestOtherComponent : public UActorComponent
{
    DECLARE_CLASS(UReferenceTestOtherComponent, UActorComponent)
};

// Counts the change notifications it hears; can also change a reference from inside them.
class UReferenceTestListener : public UObject
{
    DECLARE_CLASS(UReferenceTestListener, UObject)

public:
    void HandleChanged();
    // An event scripts may override; its native default does nothing.
    void Touch();
    void Touch_Implementation() {}

    int32 Heard = 0;
    // When set, every notification binds and publishes Target again under a new generation
    // (withdrawing first), which asks for another notification pass.
    URZ_ReferenceSubsystem* Churn = nullptr;
    UObject* Target = nullptr;
    FGuid Identity;
};

// What the script tests hand to scripts.
class UReferenceTestLibrary : public UObject
{
    DECLARE_CLASS(UReferenceTestLibrary, UObject)

public:
    static AActor* GetTarget() { return Target; }
    static AActor* GetContext() { return Context; }
    static AActor* GetUnbound() { return Unbound; }
    static inline AActor* Target = nullptr;
    static inline AActor* Context = nullptr;
    static inline AActor* Unbound = nullptr;
};
