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
    virtual void RestartLogic() {}
    virtual void StopLogic(const FString& Reason) {}
    virtual void Cleanup() {}
    virtual void PauseLogic(const FString& Reason) {}
    virtual void ResumeLogic(const FString& Reason) {}
    virtual bool IsRunning() const { return false; }
    virtual FString GetDebugInfoString() const { return FString(); }

    // The controller whose brain this is.
    TWeakObjectPtr<AAIController> AIOwner;
};
