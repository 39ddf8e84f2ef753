#pragma once

#include "CoreMinimal.h"
#include "InputActionValue.h"
#include "UObject/Object.h"

class UEnhancedPlayerInput;

// What happened to an action in one input pass; bindings choose one of these. None is the state
// of an action that nothing actuates (a binding for None runs on every such pass).
enum class ETriggerEvent : uint8
{
    None = 0,
    Triggered = 1 << 0,
    Started = 1 << 1,
    Ongoing = 1 << 2,
    Canceled = 1 << 3,
    Completed = 1 << 4,
};
DECLARE_ENUM(ETriggerEvent)
TW_UOBJECT_ENUM_FLAGS(ETriggerEvent)

// Where a trigger (or an action, over its triggers) stands after one pass.
enum class ETriggerState : uint8
{
    None,
    // Working toward triggering (a hold that has not lasted long enough).
    Ongoing,
    Triggered,
};
DECLARE_ENUM(ETriggerState)

// The events one pass raises when an action goes from one state to the next:
//   None -> Ongoing: Started | Ongoing       None -> Triggered: Started | Triggered
//   Ongoing -> None: Canceled                Ongoing -> Ongoing: Ongoing
//   Ongoing -> Triggered: Triggered          Triggered -> Triggered: Triggered
//   Triggered -> Ongoing: Ongoing            Triggered -> None: Completed
ETriggerEvent GetTriggerEventFromStates(ETriggerState Previous, ETriggerState Current);

// Decides from an action's value, pass by pass, whether the action triggers. A trigger keeps the
// value of its previous pass; give each action its own trigger objects.
class UInputTrigger : public UObject
{
    DECLARE_CLASS(UInputTrigger, UObject)

public:
    // How far from zero a value must be to count as actuated.
    float ActuationThreshold = 0.5f;

    bool IsActuated(const FInputActionValue& Value) const { return Value.GetMagnitudeSq() >= double(ActuationThreshold) * ActuationThreshold; }
    // The state this pass; the default triggers while actuated.
    virtual ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime);
    // Forgets what earlier passes saw (the action left every active mapping context).
    // Whether the trigger reports an action as ongoing before it triggers (it needs a hold).
    virtual bool SupportsOngoingEvents() const { return false; }
    virtual void Reset();

    FInputActionValue LastValue;
};

// Triggers on every pass while the value is actuated.
class UInputTriggerDown : public UInputTrigger
{
    DECLARE_CLASS(UInputTriggerDown, UInputTrigger)
};

// Triggers once, on the pass the value becomes actuated.
class UInputTriggerPressed : public UInputTrigger
{
    DECLARE_CLASS(UInputTriggerPressed, UInputTrigger)

public:
    ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime) override;
};

// Ongoing while actuated; triggers once, on the pass the value is let go.
class UInputTriggerReleased : public UInputTrigger
{
    DECLARE_CLASS(UInputTriggerReleased, UInputTrigger)

public:
    ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime) override;
};

// Ongoing while actuated for less than HoldTimeThreshold seconds, then triggers (once when
// bIsOneShot, else on every pass while still held). Let go before the threshold: canceled.
class UInputTriggerHold : public UInputTrigger
{
    DECLARE_CLASS(UInputTriggerHold, UInputTrigger)

public:
    float HoldTimeThreshold = 1.0f;
    bool bIsOneShot = false;

    ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, const FInputActionValue& ModifiedValue, float DeltaTime) override;
    void Reset() override;
    bool SupportsOngoingEvents() const override { return true; }

    float HeldDuration = 0.0f;

private:
    bool bTriggeredOnce = false;
};
