/*
 * Runs one gameplay ability on behalf of a behavior tree node and turns its end into a result for
 * that node. Start grants and activates the ability, after which the ended event, the timeout or
 * Cancel settles Result. While Start or a cancellation is still on the stack, the ended event only
 * records the outcome, and the method in progress decides what the node hears. The object serves a
 * single request and cannot be started again.
 */
#include "AISystem/Actions/BtAbilityRequest.h"

#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeNode.h"
#include "Engine/World.h"
#include "GameplayAbility.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(UBtAbilityRequest)
    .Property("OwnerNode", &ThisClass::OwnerNode)
    .Property("ASC", &ThisClass::ASC)
    .Property("Ability", &ThisClass::Ability)
    .Function("Start", &UBtAbilityRequest::Start, FUNC_BlueprintCallable, {"Node", "AbilitySystem", "AbilityClass", "Payload", "TimeoutSeconds"})
    .Function("Cancel", &UBtAbilityRequest::Cancel, FUNC_BlueprintCallable, {"bAcknowledgeWhenReleased"})
    .Function("GetResult", &UBtAbilityRequest::GetResult, FUNC_BlueprintCallable | FUNC_BlueprintPure, {})
    .Function("GetAbility", &UBtAbilityRequest::GetAbility, FUNC_BlueprintCallable | FUNC_BlueprintPure, {});

namespace
{
bool IsLiveForRequest(const UObject* Object)
{
    return IsValid(Object);
}

// Chosen for the ability system, as the closer overload: a component can be on its way out while
// the object itself still counts as valid.
bool IsLiveForRequest(const UActorComponent* Component)
{
    return IsValid(Component) && !Component->IsBeingDestroyed();
}

bool IsInstanced(EGameplayAbilityInstancingPolicy Policy)
{
    return Policy == EGameplayAbilityInstancingPolicy::InstancedPerActor || Policy == EGameplayAbilityInstancingPolicy::InstancedPerExecution;
}
}

bool UBtAbilityRequest::CanStart(const UBtRuntimeNode* Node, const UAbilitySystemComponent* AbilitySystem, TSubclassOf<UGameplayAbility> AbilityClass,
                                 double TimeoutSeconds) const
{
    if (bStarted || !IsLiveForRequest(Node) || !IsLiveForRequest(AbilitySystem) || !AbilitySystem->IsOwnerActorAuthoritative())
    {
        return false;
    }
    if (!AbilityClass || !AbilityClass->IsChildOf(UGameplayAbility::StaticClass()))
    {
        return false;
    }
    // The finite check also rejects NaN, which the comparison with zero would let through. Zero is
    // allowed and means an immediate timeout.
    if (!std::isfinite(TimeoutSeconds) || TimeoutSeconds < 0.0 || !AbilitySystem->GetWorld())
    {
        return false;
    }
    // Policies are read from the class default object, so nothing is granted or created before the
    // request is accepted.
    const UGameplayAbility* Definition = GetDefault<UGameplayAbility>(AbilityClass.Get());
    return Definition && IsInstanced(Definition->GetInstancingPolicy()) &&
           Definition->GetNetExecutionPolicy() != EGameplayAbilityNetExecutionPolicy::LocalOnly;
}

bool UBtAbilityRequest::Start(UBtRuntimeNode* Node, UAbilitySystemComponent* AbilitySystem, TSubclassOf<UGameplayAbility> AbilityClass,
                              FGameplayEventData Payload, double TimeoutSeconds)
{
    if (!CanStart(Node, AbilitySystem, AbilityClass, TimeoutSeconds))
    {
        return false;
    }
    // Stays set when activation fails, so a failed request is not retried on this object.
    bStarted = true;
    TGuardValue<bool> InStart(bInStart, true);
    OwnerNode = Node;
    Token = Node->GetActivationToken();
    ASC = AbilitySystem;

    FGameplayAbilitySpec Spec(const_cast<UGameplayAbility*>(GetDefault<UGameplayAbility>(AbilityClass.Get())), 1, INDEX_NONE, nullptr);
    Spec.Handle = FGameplayAbilitySpecHandle::GenerateNewHandle();
    SpecHandle = Spec.Handle;
    Result = EBtResult::Running;
    // Handle, Running state and binding are all in place before activation, because an ability may
    // end inside the activating call and OnAbilityEnded needs them to recognise it.
    EndedHandle = AbilitySystem->OnAbilityEnded.AddUObject(this, &UBtAbilityRequest::OnAbilityEnded);

    if (!AbilitySystem->GiveAbilityAndActivateOnce(Spec, &Payload).IsValid())
    {
        Result = EBtResult::Failure;
        ClearTimer();
        RemoveEndedBinding();
        // Comes after the binding is removed, so clearing the grant cannot call back into
        // OnAbilityEnded.
        ReleaseGrant();
        return false;
    }
    // The spec may already be gone if the ability ended at once; Ability then keeps what
    // OnAbilityEnded stored.
    if (const FGameplayAbilitySpec* Granted = AbilitySystem->FindAbilitySpecFromHandle(SpecHandle))
    {
        Ability = Granted->GetPrimaryInstance();
    }
    if (Result == EBtResult::Running)
    {
        if (TimeoutSeconds != 0.0)
        {
            AbilitySystem->GetWorld()->GetTimerManager().SetTimer(TimeoutTimer, this, &UBtAbilityRequest::OnTimeout, static_cast<float>(TimeoutSeconds), false);
        }
        else
        {
            // With a timeout of 0 the ability is cancelled here. If it obeys, Result is Failure,
            // yet Start still returns true and the node is not completed.
            OnTimeout();
        }
    }
    // True means activated, not still running: the caller has to read GetResult, because an end
    // during Start is not reported to the node.
    return true;
}

void UBtAbilityRequest::OnAbilityEnded(const FAbilityEndedData& Ended)
{
    // The event fires for every ability of the component, so others are filtered out by handle,
    // and a settled result is never overwritten here.
    if (Ended.AbilitySpecHandle != SpecHandle || Result != EBtResult::Running)
    {
        return;
    }
    Ability = Ended.AbilityThatEnded;
    // An ability cancelled by someone else (a stun, a death) did not do its work.
    Result = (bTimedOut || Ended.bWasCancelled) ? EBtResult::Failure : EBtResult::Success;
    ClearTimer();
    RemoveEndedBinding();
    // A delayed cancellation ends in an acknowledgement instead of a completion; the token ties it
    // to the activation that made the request.
    if (bAcknowledgeWhenReleased && OwnerNode.IsValid())
    {
        bAcknowledgeWhenReleased = false;
        OwnerNode->AcknowledgeCancellation(Token);
        return;
    }
    if (!bInStart && !bCancelRequested)
    {
        CompleteOwner(Result);
    }
}

// Returns true only if the ability is still active after being asked to stop. It may also end
// inside the call, in which case OnAbilityEnded has already changed Result.
bool UBtAbilityRequest::CancelRunningAbility()
{
    UAbilitySystemComponent* AbilitySystem = ASC.Get();
    if (!IsValid(AbilitySystem) || !SpecHandle.IsValid() || Result != EBtResult::Running)
    {
        return false;
    }
    AbilitySystem->CancelAbilityHandle(SpecHandle);
    const FGameplayAbilitySpec* Spec = AbilitySystem->FindAbilitySpecFromHandle(SpecHandle);
    return Spec && Spec->IsActive() && Result == EBtResult::Running;
}

// True means the ability is released now. False means it is still active, and the node is
// acknowledged on its end if the caller asked for that.
bool UBtAbilityRequest::Cancel(bool bInAcknowledgeWhenReleased)
{
    // Set before cancelling and left set, so the ended event never completes a node that is itself
    // cancelling.
    bCancelRequested = true;
    ClearTimer();
    if (CancelRunningAbility())
    {
        bAcknowledgeWhenReleased = bInAcknowledgeWhenReleased;
        return false;
    }
    bAcknowledgeWhenReleased = false;
    Result = EBtResult::Failure;
    ClearTimer();
    RemoveEndedBinding();
    ReleaseGrant();
    return true;
}

void UBtAbilityRequest::OnTimeout()
{
    // Raised only while cancelling, so that an end inside the call is reported once, by this
    // method. bTimedOut stays set, which makes a late normal end count as Failure too.
    bCancelRequested = true;
    bTimedOut = true;
    ClearTimer();
    if (CancelRunningAbility())
    {
        // The ability ignores the cancellation for now: its end completes the node with Failure.
        bAcknowledgeWhenReleased = false;
        bCancelRequested = false;
        return;
    }
    Result = EBtResult::Failure;
    RemoveEndedBinding();
    ReleaseGrant();
    bCancelRequested = false;
    if (!bInStart)
    {
        CompleteOwner(EBtResult::Failure);
    }
}

EBtResult UBtAbilityRequest::GetResult() const
{
    if (Result != EBtResult::Running)
    {
        return Result;
    }
    // Without its component no ended event can arrive, so a request still marked Running is
    // reported as failed.
    return ASC.IsValid() ? EBtResult::Running : EBtResult::Failure;
}

void UBtAbilityRequest::BeginDestroy()
{
    ClearTimer();
    RemoveEndedBinding();
    Super::BeginDestroy();
}

void UBtAbilityRequest::ClearTimer()
{
    const UAbilitySystemComponent* AbilitySystem = ASC.Get();
    if (UWorld* World = AbilitySystem ? AbilitySystem->GetWorld() : nullptr)
    {
        World->GetTimerManager().ClearTimer(TimeoutTimer);
    }
    TimeoutTimer.Invalidate();
}

void UBtAbilityRequest::RemoveEndedBinding()
{
    if (UAbilitySystemComponent* AbilitySystem = ASC.Get(); AbilitySystem && EndedHandle.IsValid())
    {
        AbilitySystem->OnAbilityEnded.Remove(EndedHandle);
    }
    EndedHandle.Reset();
}

void UBtAbilityRequest::ReleaseGrant()
{
    if (UAbilitySystemComponent* AbilitySystem = ASC.Get(); IsValid(AbilitySystem) && SpecHandle.IsValid())
    {
        AbilitySystem->ClearAbility(SpecHandle);
    }
    // Makes a second release do nothing.
    SpecHandle = FGameplayAbilitySpecHandle();
}

void UBtAbilityRequest::CompleteOwner(EBtResult InResult)
{
    if (UBtRuntimeNode* Node = OwnerNode.Get())
    {
        Node->Complete(Token, InResult);
    }
}
