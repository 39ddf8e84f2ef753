#pragma once

#include "AI/AITask.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameplayInteractionTypes.h"
#include "SmartObjectTypes.h"
#include "StateTree.h"
#include "Templates/SubclassOf.h"
#include "Tickable.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class AAIController;
class URZ_ActivityContext;
class URZ_SmartObjectActivityDefinition;
struct FStateTreeExecutionContext;

DECLARE_LOG_CATEGORY_EXTERN(LogGameplayInteractions, Log, All);

// The schema of activity trees: the interaction schema's data and the required "Activity Context".
class URZ_ActivityStateTreeSchema : public UGameplayInteractionStateTreeSchema
{
    DECLARE_CLASS(URZ_ActivityStateTreeSchema, UGameplayInteractionStateTreeSchema)

public:
    URZ_ActivityStateTreeSchema();
};

// The state of one performed activity: the claim it runs on, the two actors, the activity's context
// and the run of the activity's state tree with its context data.
class FSmartObjectSlotView;

struct FActivityDefinitionContext
{
    DECLARE_STRUCT(FActivityDefinitionContext)

    // Starts the activity's tree for the activity context; false, with the reason logged, when it cannot.
    bool Activate(URZ_ActivityContext* InActivityContext);
    // Stops a running tree with Status and lets go of the slot's user.
    void Deactivate(EStateTreeRunStatus Status);
    // Ticks the running tree; Unset when its context data cannot be given.
    EStateTreeRunStatus Tick(float DeltaTime);
    bool ValidateSchema(const FStateTreeExecutionContext& Context) const;
    bool SetContextRequirements(FStateTreeExecutionContext& Context);
    // Set up enough to run: a claim and both actors.
    bool IsSetUp() const { return ClaimedHandle.IsValid() && ContextActor && SmartObjectActor; }
    const UStateTree* GetStateTree() const;
    // Names the acting actor as the user of the claimed slot in the slot's interaction user data
    // (the first record of that type or a derived one), adding a record when the slot has none.
    void MarkSlotInteractionUser(const FSmartObjectSlotView& Slot) const;

    FStateTreeInstanceData StateTreeInstanceData;
    FSmartObjectClaimHandle ClaimedHandle;
    FSmartObjectSlotEntranceHandle SlotEntranceHandle;
    FGameplayInteractionAbortContext AbortContext;
    TObjectPtr<AActor> ContextActor;
    TObjectPtr<AActor> SmartObjectActor;
    TObjectPtr<const UObject> Definition;
    EStateTreeRunStatus LastRunStatus = EStateTreeRunStatus::Unset;
    TObjectPtr<URZ_ActivityContext> ActivityContext;

private:
    // Forgets the user actor of the claimed slot's interaction user data.
    void ClearSlotInteractionUser() const;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnActivityTaskDone);

// Performs the activity of a claimed smart-object slot for an AI controller's pawn: it finds the slot's
// activity of the given class and its context, marks the context performed, runs the activity's state
// tree until it ends, and on its own end releases the context and the claim and says whether the
// activity succeeded. Runs where the AI is owned (the server); game thread only.
class URZ_UseActivityDefinitionStateTree : public UAITask, public FTickableGameObject
{
    DECLARE_CLASS(URZ_UseActivityDefinitionStateTree, UAITask)

public:
    URZ_UseActivityDefinitionStateTree() = default;

    // A task of Controller for the claim, to be activated with ReadyForActivation; null, with the
    // reason logged, without a controller or a valid claim.
    static URZ_UseActivityDefinitionStateTree* UseActivityDefinitionStateTree(AAIController* Controller, FSmartObjectClaimHandle ClaimHandle,
                                                                              TSubclassOf<URZ_SmartObjectActivityDefinition> InActivityDefinitionClass);

    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { return TStatId(); }
    bool IsTickable() const override { return IsActive() && !IsGarbage(); }
    bool IsAllowedToTick() const override { return !HasAnyFlags(RF_ClassDefaultObject); }
    UWorld* GetTickableGameObjectWorld() const override { return GetWorld(); }

    UClass* GetActivityDefinitionClass() const { return ActivityDefinitionClass; }
    bool IsInteractionCompleted() const { return bInteractionCompleted; }

    FOnActivityTaskDone OnFinished;
    FOnActivityTaskDone OnSucceeded;
    FOnActivityTaskDone OnFailed;
    FActivityDefinitionContext TaskDefinitionContext;
    FSmartObjectClaimHandle ClaimedHandle;
    TWeakObjectPtr<URZ_ActivityContext> ActivityContext;
    FGameplayInteractionAbortContext AbortContext;

protected:
    void Activate() override;
    void OnDestroy(bool bInOwnerFinished) override;

private:
    bool StartInteraction();
    void OnSlotInvalidated(const FSmartObjectClaimHandle& ClaimHandle, ESmartObjectSlotState State);
    void ReleaseActivityContext();
    void ReleaseClaim();

    UClass* ActivityDefinitionClass = nullptr;
    bool bInteractionCompleted = false;
};
