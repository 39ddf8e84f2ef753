#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UAbilitySystemComponent;

// A waiter that listens to an ability system component outside any ability (scripts wait on an
// actor's tags, attributes or events). Activate starts it; EndAction stops it for good. It keeps
// itself alive while it runs.
class UAbilityAsync : public UObject
{
    DECLARE_CLASS(UAbilityAsync, UObject)

public:
    UAbilityAsync() = default;

    // Sets the component from an actor that has one; false when it has none.
    bool SetAbilityActor(AActor* InActor);
    void SetAbilitySystemComponent(UAbilitySystemComponent* InComponent) { AbilitySystemComponent = InComponent; }
    UAbilitySystemComponent* GetAbilitySystemComponent() const { return AbilitySystemComponent.Get(); }

    virtual void Activate();
    // Stops the waiter: once, and nothing fires afterwards.
    virtual void EndAction();
    // Whether the waiter may still report (it runs and its component is alive).
    virtual bool ShouldBroadcastDelegates() const;
    bool IsEnded() const { return bEnded; }

private:
    TWeakObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;
    bool bActivated = false;
    bool bEnded = false;
};
