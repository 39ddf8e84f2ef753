#pragma once

#include "AbilitySystemComponent.h"
#include "Character/RZ_ActorComponent.h"
#include "Character/RZ_CharacterActorComponentInterface.h"
#include "CoreMinimal.h"
#include "GAS/TarnwickAbilityInput.h"
#include "Misc/Optional.h"
#include "Templates/Function.h"
#include "UObject/DynamicDelegates.h"

class UGameplayEffect;
class UTarnwickGameplayAbility;
enum class EGameplayAbilityTriggerSource : uint8;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnTarnwickEffectEnded, const UGameplayEffect*, EndedGameplayEffect);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnTarnwickAttributeModifiersChanged, const FGameplayAttribute&, Attribute);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnTarnwickInputConfigsChanged);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnTarnwickInputChanged, const FGameplayAbilitySpec&, Spec, const URZ_AbilityInputAction*, InInputAction);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnTarnwickTickDone, float, DeltaTime);

// One effect's share in an attribute.
struct FRZ_AttributeContribution
{
    DECLARE_STRUCT(FRZ_AttributeContribution)

    float Contribution = 0.0f;
    FGameplayEffectSpec GameplayEffectSpec;
    TOptional<FActiveGameplayEffectHandle> ActiveGameplayEffectHandle;
    bool DoesQualify = true;
};

// The ability system component of every character: initialises abilities, effects, attribute sets
// and blocked tags from its data asset on the server, binds abilities to input by input tag and
// drains the input queues once a frame, ticks abilities that ask for it, calls script functions on
// tag events, and serves attribute contributions and effect utilities.
//
// A character drives it through its component hooks: PreInitialize resolves the data asset (from
// the character's data) and follows the character's client-ready hand-shake, SetupInput binds the
// input configs on the player's input component.
class UTarnwickAbilitySystemComponent : public UAbilitySystemComponent,
                                        public IRZ_CharacterActorComponentInterface,
                                        public IRZ_ActorComponentInterface
{
    DECLARE_CLASS(UTarnwickAbilitySystemComponent, UAbilitySystemComponent)

public:
    UTarnwickAbilitySystemComponent();

    void OnRegister() override;
    void BeginPlay() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
    bool RemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove = -1) override;
    void AbilitySpecInputPressed(FGameplayAbilitySpec& Spec) override;
    void AbilitySpecInputReleased(FGameplayAbilitySpec& Spec) override;

    // ---- Initialisation.
    // Resolves the data asset (the property, else the ability-system asset of the owner's character data).
    UAbilitySystemComponentDataAsset* ResolveDataAsset();
    // Grants the data asset's sets and blocks its default tags: once, on the authority. True when it ran.
    bool InitializeAbilitySystem();
    void ReactivateOnSpawnAbilities();
    // IRZ_ActorComponentInterface.
    void PreInitialize() override;
    void PostInitialize() override {}
    // IRZ_CharacterActorComponentInterface.
    void Restart() override {}
    void SetupInput(UEnhancedInputComponent* EnhancedInputComponent) override;
    // On the authority, makes the attribute sets of the data asset's ability sets that do not exist
    // yet, so that a save applied before the owner's begin play finds them.
    void CreateDataAssetAttributeSets();

    // ---- Input.
    void SetupInput(UObject* InInputComponent);
    void RegisterInputConfigs(UObject* InInputComponent, const TArray<TObjectPtr<UTarnwickInputConfig>>& InputConfigs);
    void UnregisterInputConfigs(UObject* InInputComponent, const TArray<TObjectPtr<UTarnwickInputConfig>>& InputConfigs);
    void AddToInput(FGameplayAbilitySpecHandle InHandle, const URZ_AbilityInputAction* InInputAction);
    void RemoveFromInput(FGameplayAbilitySpecHandle InHandle, const URZ_AbilityInputAction* InInputAction);
    const URZ_AbilityInputAction* FindInputActionFromTag(const FGameplayTag& Tag) const;
    // The handlers bound actions call.
    void AbilityInputTagPressed(FGameplayTag InputTag);
    void AbilityInputTagReleased(FGameplayTag InputTag);
    // Once a frame, after the input pass.
    void ProcessAbilityInput(float DeltaTime, bool bGamePaused);
    // Script event at the end of SetupInput.
    virtual void ReceiveSetupInput_Implementation(UObject* EnhancedInputComponent) {}

    // ---- Tags.
    void BlockTag(FGameplayTag Tag) { BlockAbilitiesWithTags(FGameplayTagContainer(Tag)); }
    void BlockTags(const FGameplayTagContainer& Tags) { BlockAbilitiesWithTags(Tags); }
    void UnblockTag(FGameplayTag Tag) { UnBlockAbilitiesWithTags(FGameplayTagContainer(Tag)); }
    void UnblockTags(const FGameplayTagContainer& Tags) { UnBlockAbilitiesWithTags(Tags); }
    // Calls the object's function of that name (tag, new count) on the tag's event; a second
    // registration of the same object and function replaces the first, whatever its tag.
    void RegisterGameplayTagEventCallback(FGameplayTag InTag, EGameplayTagEventType::Type InEventType, UObject* InObject, FName InFunctionName);
    void UnregisterGameplayTagEventCallback(FGameplayTag InTag, EGameplayTagEventType::Type InEventType, UObject* InObject, FName InFunctionName);
    int32 GetGameplayTagEventRegistrationCount() const { return GameplayTagEventRegistrations.Num(); }

    // ---- Triggers.
    // The instances (of instanced abilities) that have a trigger with this tag and source; whether any.
    bool GetAbilitiesThatRespondsToTrigger(FGameplayTag TriggerTag, EGameplayAbilityTriggerSource TriggerSource,
                                           TArray<UTarnwickGameplayAbility*>& OutAbilities) const;
    // The last of those instances; null when there is none.
    UTarnwickGameplayAbility* GetAbilityInstanceThatRespondsToTrigger(FGameplayTag TriggerTag, EGameplayAbilityTriggerSource TriggerSource) const;
    // Whether a granted ability (its primary instance, else its definition) has the trigger and the
    // trigger tag is not blocked.
    bool HasAbilityThatRespondsToTrigger(FGameplayTag TriggerTag, EGameplayAbilityTriggerSource TriggerSource) const;

    // ---- Attributes and effects.
    bool IsActiveGameplayEffect(FActiveGameplayEffectHandle Handle) const;
    void SetAttributeBase(const FGameplayAttribute& Attribute, float Value) { SetNumericAttributeBase(Attribute, Value); }
    void ApplyModMagnitudeToAttribute(const FGameplayAttribute& Attribute, EGameplayModOp::Type ModifierOp, float ModifierMagnitude)
    {
        ApplyModToAttribute(Attribute, ModifierOp, ModifierMagnitude);
    }
    bool CanApplyEffectSpecAttributeModifiers(const FGameplayEffectSpecHandle& SpecHandle) const;
    void RegisterEffectAttributeSets(const UGameplayEffect* Effect);
    bool SetTimedEffectRemainingDuration(FActiveGameplayEffectHandle Handle, float RemainingSeconds);
    void SetGEReplicationMode(EGameplayEffectReplicationMode NewReplicationMode) { SetReplicationMode(NewReplicationMode); }
    TArray<FRZ_AttributeContribution> GetAttributeGameplayEffectContributions(const FGameplayAttribute& Attribute) const;
    TArray<FRZ_AttributeContribution> GetAttributeGameplayEffectContributions_PositiveBuffAttribute(const FGameplayAttribute& Attribute) const;
    TArray<FRZ_AttributeContribution> GetQualifiedAdditiveAttributeContributions(const FGameplayAttribute& Attribute) const;
    float GetGameplayAttributeBaseValue(const FGameplayAttribute& Attribute) const { return GetNumericAttributeBase(Attribute); }
    float GetGameplayAttributeCurrentValue(const FGameplayAttribute& Attribute) const { return GetNumericAttribute(Attribute); }
    // The current value, and whether a spawned set holds the attribute.
    bool TryGetGameplayAttributeValue(const FGameplayAttribute& Attribute, float& OutValue) const;
    // The level of the active effect; unset when the handle names none.
    TOptional<float> GetActiveGameplayEffectLevel(FActiveGameplayEffectHandle Handle) const;

    // Raised by the best-per-effect attribute sets when an attribute's modifiers change.
    void NotifyAttributeModifiersChanged(const FGameplayAttribute& Attribute) { OnAttributeModifiersChanged.Broadcast(Attribute); }

    // Announcements scripts bind to.
    FOnTarnwickEffectEnded OnEffectEnded;
    FOnTarnwickAttributeModifiersChanged OnAttributeModifiersChanged;
    FOnTarnwickInputConfigsChanged OnInputConfigsChanged;
    FOnTarnwickInputChanged OnInputAdded;
    FOnTarnwickInputChanged OnInputRemoved;
    FOnTarnwickTickDone OnTickDone;
    bool GrantAbilitiesOnBeginPlay = true;
    TObjectPtr<UAbilitySystemComponentDataAsset> AbilitySystemComponentDataAsset;
    TObjectPtr<UObject> InputComponent;
    bool EnableTickableAbilities = false;

    const TArray<FGameplayAbilitySpecHandle>& GetInputPressedSpecHandles() const { return InputPressedSpecHandles; }
    const TArray<FGameplayAbilitySpecHandle>& GetInputReleasedSpecHandles() const { return InputReleasedSpecHandles; }
    const TArray<FGameplayAbilitySpecHandle>& GetInputHeldSpecHandles() const { return InputHeldSpecHandles; }
    const FGameplayTagContainer& GetHeldInputTags() const { return HeldInputTags; }
    const FGameplayTagContainer& GetPressedInputTags() const { return PressedInputTags; }
    const FGameplayTagContainer& GetAppliedDefaultBlockTags() const { return AppliedDefaultBlockTags; }
    bool IsAbilitySystemInitialized() const { return bAbilitySystemInitialized; }

protected:
    void OnRemoveAbility(FGameplayAbilitySpec& Spec) override;
    void OnActiveGameplayEffectRemoved(const FActiveGameplayEffect& Effect) override;

private:
    struct FTagEventRegistration
    {
        TWeakObjectPtr<UObject> Object;
        FName FunctionName;
        FGameplayTag Tag;
        EGameplayTagEventType::Type EventType = EGameplayTagEventType::NewOrRemoved;
        FDelegateHandle Handle;
    };
    ITarnwickAbilityInputBinder* GetBinder(UObject* Object) const;
    bool SpecMatchesInputTag(const FGameplayAbilitySpec& Spec, const FGameplayTag& InputTag) const;
    void RemoveTagEventRegistrations(UObject* InObject, FName InFunctionName);
    // The character's client is ready (on the server): initialises, then the on-spawn abilities.
    void OnOwnerClientReady();

    TArray<FGameplayAbilitySpecHandle> InputPressedSpecHandles;
    TArray<FGameplayAbilitySpecHandle> InputReleasedSpecHandles;
    TArray<FGameplayAbilitySpecHandle> InputHeldSpecHandles;
    TArray<FGameplayAbilitySpecHandle> AbilitiesToActivate;
    TArray<TPair<TWeakObjectPtr<UTarnwickInputConfig>, TArray<int32>>> RegisteredInputConfigs;
    TArray<FTagEventRegistration> GameplayTagEventRegistrations;
    FGameplayTagContainer AppliedDefaultBlockTags;
    FGameplayTagContainer HeldInputTags;
    FGameplayTagContainer PressedInputTags;
    bool bAbilitySystemInitialized = false;
    FDelegateHandle ClientReadyHandle;
};
