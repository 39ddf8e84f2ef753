#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GameplayAbilityTypes.h"
#include "GameplayEffect.h"
#include "GameplayTagContainer.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class UAbilitySystemComponent;
class UAbilityTask;

enum class EGameplayAbilityInstancingPolicy : uint8
{
    // Runs on its definition; keeps no state of its own.
    NonInstanced = 0,
    // One instance per grant, made when it is granted.
    InstancedPerActor = 1,
    // A new instance for each activation.
    InstancedPerExecution = 2,
};
DECLARE_ENUM(EGameplayAbilityInstancingPolicy)

enum class EGameplayAbilityNetExecutionPolicy : uint8
{
    // The owning client activates at once under a prediction key; the server confirms or rejects.
    LocalPredicted = 0,
    // Only on the machine that activates it.
    LocalOnly = 1,
    // The server activates it, then the owning client.
    ServerInitiated = 2,
    // Only on the server.
    ServerOnly = 3,
};
DECLARE_ENUM(EGameplayAbilityNetExecutionPolicy)

enum class EGameplayAbilityReplicationPolicy : uint8
{
    ReplicateNo = 0,
    ReplicateYes = 1,
};
DECLARE_ENUM(EGameplayAbilityReplicationPolicy)

enum class EGameplayAbilityTriggerSource : uint8
{
    GameplayEvent = 0,
    OwnedTagAdded = 1,
    OwnedTagPresent = 2,
};
DECLARE_ENUM(EGameplayAbilityTriggerSource)

// A tag whose event or presence activates the ability.
struct FAbilityTriggerData
{
    DECLARE_STRUCT(FAbilityTriggerData)

    FGameplayTag TriggerTag;
    EGameplayAbilityTriggerSource TriggerSource = EGameplayAbilityTriggerSource::GameplayEvent;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FGameplayAbilityEnded, class UGameplayAbility*);

// An action an actor can take: checks (tags, costs), activation, commit (costs paid), input while
// active, and its end. Abilities are granted through their class default object; instanced
// abilities run on their instances.
class UGameplayAbility : public UObject
{
    DECLARE_CLASS(UGameplayAbility, UObject)

public:
    UGameplayAbility() = default;

    // ---- Checks and activation (called by the component).
    virtual bool CanActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                                    const FGameplayTagContainer* SourceTags = nullptr, const FGameplayTagContainer* TargetTags = nullptr,
                                    FGameplayTagContainer* OptionalRelevantTags = nullptr) const;
    virtual bool CheckCost(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                           FGameplayTagContainer* OptionalRelevantTags = nullptr) const;
    virtual void ApplyCost(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                           FGameplayAbilityActivationInfo ActivationInfo) const;
    // Checks the cost again and pays it; false (nothing paid) when it no longer passes.
    virtual bool CommitAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                               FGameplayAbilityActivationInfo ActivationInfo);
    // What the ability does; the default does nothing and stays active until ended.
    virtual void ActivateAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                                 FGameplayAbilityActivationInfo ActivationInfo, const FGameplayEventData* TriggerEventData);
    // Whether an end for this handle means something (the ability is active on it).
    virtual bool IsEndAbilityValid(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo) const;
    virtual void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                            FGameplayAbilityActivationInfo ActivationInfo, bool bReplicateEndAbility, bool bWasCancelled);
    virtual void CancelAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                               FGameplayAbilityActivationInfo ActivationInfo, bool bReplicateCancelAbility);
    virtual void InputPressed(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                              FGameplayAbilityActivationInfo ActivationInfo) {}
    virtual void InputReleased(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                               FGameplayAbilityActivationInfo ActivationInfo) {}
    virtual void OnGiveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec);
    virtual void OnRemoveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec) {}

    // Ends the current activation from inside the ability.
    void K2_EndAbility();

    // ---- State.
    bool IsActive() const { return bIsActive; }
    bool IsInstantiated() const { return !HasAnyFlags(RF_ClassDefaultObject); }
    FGameplayAbilitySpecHandle GetCurrentAbilitySpecHandle() const { return CurrentSpecHandle; }
    const FGameplayAbilityActorInfo* GetCurrentActorInfo() const { return CurrentActorInfo; }
    const FGameplayAbilityActivationInfo& GetCurrentActivationInfo() const { return CurrentActivationInfo; }
    FGameplayAbilitySpec* GetCurrentAbilitySpec() const;
    UAbilitySystemComponent* GetAbilitySystemComponentFromActorInfo() const;
    AActor* GetOwningActorFromActorInfo() const;
    UObject* GetCurrentSourceObject() const;
    int32 GetAbilityLevel() const;
    EGameplayAbilityInstancingPolicy GetInstancingPolicy() const { return InstancingPolicy; }
    EGameplayAbilityNetExecutionPolicy GetNetExecutionPolicy() const { return NetExecutionPolicy; }
    EGameplayAbilityReplicationPolicy GetReplicationPolicy() const { return ReplicationPolicy; }
    const FGameplayTagContainer& GetAssetTags() const { return AbilityTags; }

    // ---- Effects from inside an activation: applied under the activation's prediction key.
    FActiveGameplayEffectHandle ApplyGameplayEffectToOwner(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                                                           FGameplayAbilityActivationInfo ActivationInfo, const UGameplayEffect* GameplayEffect,
                                                           float GameplayEffectLevel, int32 Stacks = 1) const;

    // Tasks started by this activation end with it.
    void OnGameplayTaskInitialized(UAbilityTask& Task);
    void OnGameplayTaskDeactivated(UAbilityTask& Task);

    // Raised after every end of an activation (the ability).
    FGameplayAbilityEnded OnGameplayAbilityEnded;

    FGameplayTagContainer AbilityTags;
    FGameplayTagContainer CancelAbilitiesWithTag;
    FGameplayTagContainer BlockAbilitiesWithTag;
    FGameplayTagContainer ActivationOwnedTags;
    FGameplayTagContainer ActivationRequiredTags;
    FGameplayTagContainer ActivationBlockedTags;
    FGameplayTagContainer SourceRequiredTags;
    FGameplayTagContainer SourceBlockedTags;
    FGameplayTagContainer TargetRequiredTags;
    FGameplayTagContainer TargetBlockedTags;
    TArray<FAbilityTriggerData> AbilityTriggers;
    TSubclassOf<UGameplayEffect> CostGameplayEffectClass;
    EGameplayAbilityInstancingPolicy InstancingPolicy = EGameplayAbilityInstancingPolicy::InstancedPerActor;
    EGameplayAbilityNetExecutionPolicy NetExecutionPolicy = EGameplayAbilityNetExecutionPolicy::LocalPredicted;
    EGameplayAbilityReplicationPolicy ReplicationPolicy = EGameplayAbilityReplicationPolicy::ReplicateNo;

protected:
    friend class UAbilitySystemComponent;

    // The component sets these for the activation it runs.
    void SetCurrentInfo(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                        const FGameplayAbilityActivationInfo& ActivationInfo);

    FGameplayAbilitySpecHandle CurrentSpecHandle;
    const FGameplayAbilityActorInfo* CurrentActorInfo = nullptr;
    FGameplayAbilityActivationInfo CurrentActivationInfo;
    bool bIsActive = false;
    TArray<TWeakObjectPtr<UAbilityTask>> ActiveTasks;
};
