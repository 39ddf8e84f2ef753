#pragma once

#include "AbilitySystemComponent.h"
#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class UBtRuntimeNode;
class UGameplayAbility;

// Held by a behaviour-tree node while it runs: every ability that becomes active through the lease
// (by spec handle or by gameplay event) is owned by it, and cancelling the lease cancels exactly those
// abilities, acknowledging the node's cancellation once the last of them has ended when asked.
// Authority only; abilities activated by anything else are never owned.
class UBtCombatAbilityLease : public UObject
{
    DECLARE_CLASS(UBtCombatAbilityLease, UObject)

public:
    UBtCombatAbilityLease() = default;

    bool Start(UBtRuntimeNode* Node, UAbilitySystemComponent* AbilitySystem);
    // Activates a granted ability; true when the ability system activated it.
    bool Activate(FGameplayAbilitySpecHandle Handle);
    // Sends a gameplay event to the ability system; how many abilities it triggered.
    int32 SendEvent(FGameplayTag Tag, FGameplayEventData Payload);
    bool Owns(UGameplayAbility* Ability) const;
    // True when no owned ability is left running. Afterwards the lease activates nothing.
    bool Cancel(bool bAcknowledgeWhenReleased);

    void BeginDestroy() override;

    TArray<TObjectPtr<UGameplayAbility>> Owned;

private:
    void OnAbilityActivated(UGameplayAbility* Ability);
    void OnAbilityEnded(UGameplayAbility* Ability);
    void RemoveBindings();

    TWeakObjectPtr<UBtRuntimeNode> OwnerNode;
    TWeakObjectPtr<UAbilitySystemComponent> AbilitySystemComponent;
    FBtActivationToken Token;
    FDelegateHandle ActivatedHandle;
    FDelegateHandle EndedHandle;
    bool bStarted = false;
    bool bActivating = false;
    bool bInCancel = false;
    bool bWaitingForRelease = false;
    bool bCancelled = false;
};
