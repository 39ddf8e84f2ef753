#pragma once

#include "AbilitySystemComponent.h"
#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UBtRuntimeNode;
class UGameplayAbility;
struct FAbilityEndedData;

// Runs one gameplay ability for a behaviour-tree node: grants the class to the ability system,
// activates it once and completes the node when the ability ends (Success, or Failure when it was
// cancelled or timed out), fails to start or times out. Authority only. Reports always carry the
// node's activation token of Start, so a report after that activation ended is ignored by the node.
class UBtAbilityRequest : public UObject
{
    DECLARE_CLASS(UBtAbilityRequest, UObject)

public:
    UBtAbilityRequest() = default;

    // True when the ability was granted and activated; false, changing nothing, when refused.
    bool Start(UBtRuntimeNode* Node, UAbilitySystemComponent* AbilitySystem, TSubclassOf<UGameplayAbility> AbilityClass,
               FGameplayEventData Payload, double TimeoutSeconds);
    // True when finished at once; false while the ability still runs and the request waits for its
    // end (acknowledging the cancellation then when asked). Never completes the node.
    bool Cancel(bool bAcknowledgeWhenReleased);
    // The result; while running, Failure once the ability system is gone.
    EBtResult GetResult() const;
    UGameplayAbility* GetAbility() const { return Ability.Get(); }

    void BeginDestroy() override;

    TWeakObjectPtr<UBtRuntimeNode> OwnerNode;
    TWeakObjectPtr<UAbilitySystemComponent> ASC;
    TObjectPtr<UGameplayAbility> Ability;

private:
    bool CanStart(const UBtRuntimeNode* Node, const UAbilitySystemComponent* AbilitySystem, TSubclassOf<UGameplayAbility> AbilityClass,
                  double TimeoutSeconds) const;
    void OnAbilityEnded(const FAbilityEndedData& Ended);
    void OnTimeout();
    // Cancels the running ability; true when it is still active afterwards (its end finishes us).
    bool CancelRunningAbility();
    void ClearTimer();
    void RemoveEndedBinding();
    void ReleaseGrant();
    void CompleteOwner(EBtResult Result);

    FGameplayAbilitySpecHandle SpecHandle;
    FDelegateHandle EndedHandle;
    FTimerHandle TimeoutTimer;
    FBtActivationToken Token;
    EBtResult Result = EBtResult::Running;
    bool bStarted = false;
    bool bAcknowledgeWhenReleased = false;
    bool bInStart = false;
    bool bCancelRequested = false;
    bool bTimedOut = false;
};
