#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "SmartObjectComponent.h"
#include "SmartObjectTypes.h"
#include "StateTree.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"

class URZ_ActivityContext;
class USmartObjectSlotValidationFilter;

// An activity a smart-object slot offers: what it is (its tag), the state tree that performs it, and
// the user capsule and validation filter its entrances are checked with. Scripts subclass it.
class URZ_SmartObjectActivityDefinition : public USmartObjectBehaviorDefinition
{
    DECLARE_CLASS(URZ_SmartObjectActivityDefinition, USmartObjectBehaviorDefinition)

public:
    URZ_SmartObjectActivityDefinition() = default;

    // The engine object's world when it is a live one, so that script code here can use world
    // functions; else the usual answer.
    UWorld* GetWorld() const override;

    FGameplayTag GetActivityTag() const { return ActivityTag; }
    FStateTreeReference GetStateTree() const { return StateTree; }
    FSmartObjectUserCapsuleParams GetSmartObjectUserCapsuleParams() const { return SmartObjectUserCapsuleParams; }
    TSubclassOf<USmartObjectSlotValidationFilter> GetSmartObjectSlotValidationFilter() const { return SmartObjectSlotValidationFilter; }

    // Makes the context of this activity for a slot of InOwner (a plain one, outer InOwner, unless a
    // script says otherwise).
    URZ_ActivityContext* OnCreateActivityContext(UObject* InOwner);
    virtual URZ_ActivityContext* OnCreateActivityContext_Implementation(UObject* InOwner);
    // Content validation: implemented by scripts only.
    bool VerifySetup(TSoftClassPtr<AActor> InClassActorPtr);
    bool VerifySetup_Implementation(TSoftClassPtr<AActor>) { return false; }

    FGameplayTag ActivityTag;
    FStateTreeReference StateTree;
    FSmartObjectUserCapsuleParams SmartObjectUserCapsuleParams;
    TSubclassOf<USmartObjectSlotValidationFilter> SmartObjectSlotValidationFilter;
};
