#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "GAS/TarnwickAbilityInput.h"
#include "GameplayAbility.h"
#include "GameplayAbilityTargetTypes.h"
#include "GameplayEffectTypes.h"
#include "Internationalization/Text.h"

class AController;
class APawn;
class URZ_AbilityCost;
class URZ_InventoryItemInstance;
class UTarnwickAbilitySystemComponent;
class UTarnwickGameplayAbility;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnPostGameplayAbilityEnded, UTarnwickGameplayAbility*);

// The base of the game's abilities: an activation policy and input events, additional costs paid
// with the engine's cost, the inventory item the ability was granted from, target data sent to the
// server, and ticking at an interval.
class UTarnwickGameplayAbility : public UGameplayAbility
{
    DECLARE_CLASS(UTarnwickGameplayAbility, UGameplayAbility)

public:
    UTarnwickGameplayAbility();

    // ---- Engine hooks.
    bool CheckCost(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                   FGameplayTagContainer* OptionalRelevantTags = nullptr) const override;
    void ApplyCost(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo) const override;
    void InputPressed(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo) override;
    void InputReleased(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo) override;
    void OnGiveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec) override;
    void OnRemoveAbility(const FGameplayAbilityActorInfo* ActorInfo, const FGameplayAbilitySpec& Spec) override;
    void EndAbility(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo,
                    bool bReplicateEndAbility, bool bWasCancelled) override;
    // Called by the component each frame for an active WhileInputActive ability whose input is held.
    virtual void InputHeld(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo);

    // ---- Script events (native defaults; scripts override them).
    virtual void OnInputPressed_Implementation() {}
    virtual void OnInputReleased_Implementation() {}
    virtual void OnInputHeld_Implementation() {}
    virtual void OnInputPressedByTags_Implementation(const FGameplayTagContainer& InInputTagContainer) {}
    virtual void OnInputReleasedByTags_Implementation(const FGameplayTagContainer& InInputTagContainer) {}
    virtual void OnInputHeldByTags_Implementation(const FGameplayTagContainer& InInputTagContainer) {}
    virtual void ReceiveOnTargetDataReady_Implementation(const FGameplayAbilityTargetDataHandle& Data, FGameplayTag ApplicationTag) {}
    virtual void ReceiveTickAbility_Implementation(float DeltaTime) {}
    // Script event: would this ability cause the trigger (a script class's override answers; false
    // otherwise).
    bool GetWouldActivateTrigger(const FAbilityTriggerData& Trigger) const;
    virtual bool GetWouldActivateTrigger_Implementation(const FAbilityTriggerData& Tag) const { return false; }
    // Whether target data a client sent holds a hit, as the server judges it: a client's data
    // proves nothing (it may leave out the hit it made), so by default it counts as a hit and costs
    // paid only on a hit are charged. An ability that can check the client's claim overrides this.
    virtual bool ServerJudgesClientHit(const FGameplayAbilityTargetDataHandle& ClientData) const { return true; }

    void OnInputPressedByTags(const FGameplayTagContainer& Tags);
    void OnInputReleasedByTags(const FGameplayTagContainer& Tags);
    void OnInputHeldByTags(const FGameplayTagContainer& Tags);

    // ---- Script-callable operations.
    void AddAbilityTrigger(FGameplayTag Tag, EGameplayAbilityTriggerSource SourceType);
    bool HasAbilityTrigger(FGameplayTag Tag, EGameplayAbilityTriggerSource SourceType) const;
    void AddActivationBlockedTag(FGameplayTag Tag) { ActivationBlockedTags.AddTag(Tag); }
    void AddActivationOwnedTag(FGameplayTag Tag) { ActivationOwnedTags.AddTag(Tag); }
    void AddActivationRequiredTag(FGameplayTag Tag) { ActivationRequiredTags.AddTag(Tag); }
    void AddCancelAbilitiesWithTag(FGameplayTag Tag) { CancelAbilitiesWithTag.AddTag(Tag); }
    void AddSourceBlockedTag(FGameplayTag Tag) { SourceBlockedTags.AddTag(Tag); }
    void AddSourceRequiredTag(FGameplayTag Tag) { SourceRequiredTags.AddTag(Tag); }
    void AddTargetBlockedTag(FGameplayTag Tag) { TargetBlockedTags.AddTag(Tag); }
    void AddTargetRequiredTag(FGameplayTag Tag) { TargetRequiredTags.AddTag(Tag); }
    FGameplayTagContainer GetAbilityTagsContainer() const { return AbilityTags; }
    TOptional<FGameplayAbilitySpec> GetAbilitySpec() const;
    int32 GetCurrentPredictionKey() const { return CurrentActivationInfo.PredictionKeyWhenActivated.Current; }
    const FText& GetDisplayName() const { return DisplayName; }
    bool GetIsActive() const { return IsActive(); }
    float GetTickInterval() const { return TickInterval; }
    EGameplayAbilityInstancingPolicy K2_GetInstancingPolicy() const { return GetInstancingPolicy(); }
    EGameplayAbilityNetExecutionPolicy K2_GetNetExecutionPolicy() const { return GetNetExecutionPolicy(); }
    EGameplayAbilityReplicationPolicy K2_GetReplicationPolicy() const { return GetReplicationPolicy(); }
    // Bound to a pawn's controller change: a spawn ability of a locally controlled avatar is tried
    // again when the pawn gets a controller.
    void OnControllerChanged_Response(APawn* Pawn, AController* OldController, AController* NewController);
    // The input action found through the grant's tags, the recorded bindings or the triggers.
    const URZ_AbilityInputAction* FindInputAction() const;
    bool IsInputBound(const URZ_AbilityInputAction* InInputAction) const;
    // The inventory item the ability was granted from; null (with a warning) when its source is none.
    URZ_InventoryItemInstance* TryGetAssociatedItem() const;
    float GetStatTagStackCount(FGameplayTag Tag) const;
    void AddStatTagStack(FGameplayTag Tag, float StackCount);
    void RemoveStatTagStack(FGameplayTag Tag, float StackCount);
    void BindToAbilityTargetDelegate();
    void SendTargetDataToServer(const FGameplayAbilityTargetDataHandle& InData, FGameplayTag InEventTag);
    // Binds a function of the object, by name, to this ability's end (called with the ability).
    void BindToEndAbility(UObject* Object, FName FunctionName);

    // ---- Used by the component.
    void TickAbility(float DeltaTime);
    double NextTickTime = 0.0;
    // Records a binding the component made for this ability (warns for an action that is gone).
    void RecordInputBinding(const URZ_AbilityInputAction* Action, int32 BindingHandle);
    // The bindings recorded under a tag; every tag's when none is given.
    TArray<int32> CollectInputBindings(const FGameplayTag* Tag = nullptr) const;
    void ForgetInputBindings(const FGameplayTag& Tag) { InputBindings.Remove(Tag); }
    bool HasInputBindingsFor(const FGameplayTag& Tag) const { return InputBindings.Contains(Tag); }

    FOnPostGameplayAbilityEnded OnPostGameplayAbilityEnded;
    float TickInterval = 0.0f;
    TObjectPtr<URZ_AbilityInputAction> AbilityInputAction;
    ETarnwickAbilityActivationPolicy ActivationPolicy = ETarnwickAbilityActivationPolicy::OnInputTriggered;
    TArray<TObjectPtr<URZ_AbilityCost>> AdditionalCosts;
    bool ShouldTick = false;
    bool ShouldTickWhileInactive = false;
    FText DisplayName;
    FGameplayTag ShownUITag;

private:
    struct FInputBindingRecord
    {
        TWeakObjectPtr<const URZ_AbilityInputAction> Action;
        int32 Handle = INDEX_NONE;
    };
    UTarnwickAbilitySystemComponent* GetTarnwickComponent() const;
    void HandleTargetData(const FGameplayAbilityTargetDataHandle& Data, FGameplayTag ApplicationTag);
    // Whether the activation's target data holds a hit, as the server decides it.
    bool HasServerHit(FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo, FGameplayAbilityActivationInfo ActivationInfo) const;

    FDelegateHandle TargetDataDelegateHandle;
    FGameplayAbilitySpecHandle TargetDataSpecHandle;
    FPredictionKey TargetDataKey;
    TMap<FGameplayTag, TArray<FInputBindingRecord>> InputBindings;
};

// A cost beyond the engine's cost effect, owned by an ability.
class URZ_AbilityCost : public UObject
{
    DECLARE_CLASS(URZ_AbilityCost, UObject)

public:
    URZ_AbilityCost() = default;

    virtual bool CheckCost(const UTarnwickGameplayAbility* Ability, FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                           FGameplayTagContainer* OptionalRelevantTags) const
    {
        return true;
    }
    virtual void ApplyCost(const UTarnwickGameplayAbility* Ability, FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                           FGameplayAbilityActivationInfo ActivationInfo) const
    {
    }
    // Script events: a check no script overrides passes.
    virtual bool ReceiveCheckCost_Implementation(const UTarnwickGameplayAbility* Ability, FGameplayAbilitySpecHandle Handle) const { return true; }
    virtual void ReceiveApplyCost_Implementation(const UTarnwickGameplayAbility* Ability, FGameplayAbilitySpecHandle Handle) const {}

    // Paid only when the activation's target data holds a hit, as the server decides it.
    bool bOnlyApplyCostOnHit = false;
};

// Spends stat tag stacks of the item the ability was granted from.
class URZ_AbilityCost_ItemTagStack : public URZ_AbilityCost
{
    DECLARE_CLASS(URZ_AbilityCost_ItemTagStack, URZ_AbilityCost)

public:
    URZ_AbilityCost_ItemTagStack();

    bool CheckCost(const UTarnwickGameplayAbility* Ability, FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                   FGameplayTagContainer* OptionalRelevantTags) const override;
    void ApplyCost(const UTarnwickGameplayAbility* Ability, FGameplayAbilitySpecHandle Handle, const FGameplayAbilityActorInfo* ActorInfo,
                   FGameplayAbilityActivationInfo ActivationInfo) const override;

    // The whole stacks needed: Quantity at the ability's level, truncated toward zero.
    int32 GetStacksNeeded(const UTarnwickGameplayAbility* Ability) const;

    FScalableFloat Quantity = 1.0f;
    FGameplayTag Tag;
    FGameplayTag FailureTag;
};
