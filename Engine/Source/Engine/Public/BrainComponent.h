#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

class AAIController;

// What an AI controller thinks with: a component it holds in its brain slot. The base runs nothing;
// subclasses start and stop their logic.
class UBrainComponent : public UActorComponent
{
    DECLARE_CLASS(UBrainComponent, UActorComponent)

public:
    UBrainComponent() = default;

    virtual void StartLogic() {}
    virtual void StopLogic(const FString& Reason) {}
    virtual bool IsRunning() const { return false; }

    // The controller whose brain this is.
    TWeakObjectPtr<AAIController> AIOwner;
};
