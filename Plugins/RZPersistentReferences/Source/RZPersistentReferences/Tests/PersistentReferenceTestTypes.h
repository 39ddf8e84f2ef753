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

    int32 Heard = 0;
    // When set, every notification binds and publishes Target again under a new generation
    // (withdrawing first), which asks for another notification pass.
    URZ_ReferenceSubsystem* Churn = nullptr;
    UObject* Target = nullptr;
    FGuid Identity;
};
