/*
 * Extends the ability system component with setup from a data asset, tag-driven input, ticking
 * abilities, and queries on attributes and effects. On the authority, attribute sets are created
 * at registration and the full asset is granted once, at BeginPlay or when the owner's client is
 * ready. Input bindings turn action events into tags, the press and release handlers queue
 * matching spec handles, and ProcessAbilityInput turns those queues into activations, input events
 * and cancels. The input and tag callbacks hold weak pointers, so a binding that outlives its
 * target does nothing.
 */
#include "GAS/TarnwickAbilitySystemComponent.h"

#include "AbilitySystemLog.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "EnhancedInputComponent.h"
#include "Engine/World.h"
#include "GAS/TarnwickAbilitySet.h"
#include "GAS/TarnwickGameplayAbility.h"
#include "GAS/TarnwickGameplayEffect.h"
#include "GameFramework/Actor.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

// Scripts read the contribution, its application and whether it counts; the optional handle is
// reflected but no script value.
IMPLEMENT_STRUCT(FRZ_AttributeContribution)
    .Property("Contribution", &ThisStruct::Contribution)
    .Property("GameplayEffectSpec", &ThisStruct::GameplayEffectSpec)
    .Property("ActiveGameplayEffectHandle", &ThisStruct::ActiveGameplayEffectHandle)
    .Property("DoesQualify", &ThisStruct::DoesQualify);

// The strings are the names reflection uses. SetupInput calls ReceiveSetupInput by its text, so
// renaming that event means changing both places.
IMPLEMENT_CLASS(UTarnwickAbilitySystemComponent)
    .Implements<URZ_CharacterActorComponentInterface, IRZ_CharacterActorComponentInterface>()
    .Implements<URZ_ActorComponentInterface, IRZ_ActorComponentInterface>()
    .Property("OnEffectEnded", &ThisClass::OnEffectEnded, CPF_BlueprintAssignable)
    .Property("OnAttributeModifiersChanged", &ThisClass::OnAttributeModifiersChanged, CPF_BlueprintAssignable)
    .Property("OnInputConfigsChanged", &ThisClass::OnInputConfigsChanged, CPF_BlueprintAssignable)
    .Property("OnInputAdded", &ThisClass::OnInputAdded, CPF_BlueprintAssignable)
    .Property("OnInputRemoved", &ThisClass::OnInputRemoved, CPF_BlueprintAssignable)
    .Property("OnTickDone", &ThisClass::OnTickDone, CPF_BlueprintAssignable)
    .Property("GrantAbilitiesOnBeginPlay", &ThisClass::GrantAbilitiesOnBeginPlay, CPF_Edit)
    .Property("AbilitySystemComponentDataAsset", &ThisClass::AbilitySystemComponentDataAsset)
    .Property("InputComponent", &ThisClass::InputComponent, CPF_Transient)
    .Property("EnableTickableAbilities", &ThisClass::EnableTickableAbilities, CPF_Edit)
    .Event("ReceiveSetupInput", &ThisClass::ReceiveSetupInput_Implementation, FUNC_None, {"EnhancedInputComponent"})
    .Function("ReactivateOnSpawnAbilities", &ThisClass::ReactivateOnSpawnAbilities, FUNC_BlueprintCallable)
    .Function("AddToInput", &ThisClass::AddToInput, FUNC_BlueprintCallable, {"InHandle", "InInputAction"})
    .Function("RemoveFromInput", &ThisClass::RemoveFromInput, FUNC_BlueprintCallable, {"InHandle", "InInputAction"})
    .Function("RegisterInputConfigs", &ThisClass::RegisterInputConfigs, FUNC_BlueprintCallable, {"InInputComponent", "InputConfigs"})
    .Function("UnregisterInputConfigs", &ThisClass::UnregisterInputConfigs, FUNC_BlueprintCallable, {"InInputComponent", "InputConfigs"})
    .Function("FindInputActionFromTag", &ThisClass::FindInputActionFromTag, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Tag"})
    .Function("GetActiveGameplayEffectLevel", &ThisClass::GetActiveGameplayEffectLevel, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Handle"})
    .Function("BlockTag", &ThisClass::BlockTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("BlockTags", &ThisClass::BlockTags, FUNC_BlueprintCallable, {"Tags"})
    .Function("UnblockTag", &ThisClass::UnblockTag, FUNC_BlueprintCallable, {"Tag"})
    .Function("UnblockTags", &ThisClass::UnblockTags, FUNC_BlueprintCallable, {"Tags"})
    .Function("RegisterGameplayTagEventCallback", &ThisClass::RegisterGameplayTagEventCallback, FUNC_BlueprintCallable,
              {"InTag", "InEventType", "InObject", "InFunctionName"})
    .Function("UnregisterGameplayTagEventCallback", &ThisClass::UnregisterGameplayTagEventCallback, FUNC_BlueprintCallable,
              {"InTag", "InEventType", "InObject", "InFunctionName"})
    .Function("GetAbilitiesThatRespondsToTrigger", &ThisClass::GetAbilitiesThatRespondsToTrigger, FUNC_BlueprintCallable,
              {"TriggerTag", "TriggerSource", "OutAbilities"})
    .Function("GetAbilityInstanceThatRespondsToTrigger", &ThisClass::GetAbilityInstanceThatRespondsToTrigger, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"TriggerTag", "TriggerSource"})
    .Function("HasAbilityThatRespondsToTrigger", &ThisClass::HasAbilityThatRespondsToTrigger, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"TriggerTag", "TriggerSource"})
    .Function("GetGameplayAttributeBaseValue", &ThisClass::GetGameplayAttributeBaseValue, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Attribute"})
    .Function("GetGameplayAttributeCurrentValue", &ThisClass::GetGameplayAttributeCurrentValue, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Attribute"})
    .Function("TryGetGameplayAttributeValue", &ThisClass::TryGetGameplayAttributeValue, FUNC_BlueprintCallable, {"Attribute", "OutValue"})
    .Function("IsActiveGameplayEffect", &ThisClass::IsActiveGameplayEffect, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Handle"})
    .Function("SetAttributeBase", &ThisClass::SetAttributeBase, FUNC_BlueprintCallable, {"Attribute", "Value"})
    .Function("ApplyModMagnitudeToAttribute", &ThisClass::ApplyModMagnitudeToAttribute, FUNC_BlueprintCallable,
              {"Attribute", "ModifierOp", "ModifierMagnitude"})
    .Function("RegisterEffectAttributeSets", &ThisClass::RegisterEffectAttributeSets, FUNC_BlueprintCallable, {"Effect"})
    .Function("SetTimedEffectRemainingDuration", &ThisClass::SetTimedEffectRemainingDuration, FUNC_BlueprintCallable, {"Handle", "RemainingSeconds"})
    .Function("GetAttributeGameplayEffectContributions", &ThisClass::GetAttributeGameplayEffectContributions, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Attribute"})
    .Function("GetAttributeGameplayEffectContributions_PositiveBuffAttribute", &ThisClass::GetAttributeGameplayEffectContributions_PositiveBuffAttribute,
              FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Attribute"})
    .Function("GetQualifiedAdditiveAttributeContributions", &ThisClass::GetQualifiedAdditiveAttributeContributions, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Attribute"});

namespace
{
// Null covers three cases, so callers need one test: no primary instance, an ability of another
// class, and an instance that is being destroyed.
UTarnwickGameplayAbility* TarnwickPrimaryInstance(const FGameplayAbilitySpec& Spec)
{
    UTarnwickGameplayAbility* Ability = Cast<UTarnwickGameplayAbility>(Spec.GetPrimaryInstance());
    return IsValid(Ability) ? Ability : nullptr;
}

// The ability whose policy decides: the primary instance, else the definition.
const UTarnwickGameplayAbility* TarnwickAbilityOf(const FGameplayAbilitySpec& Spec)
{
    // The instance goes first because it may hold a policy of its own, while the definition is
    // shared by the specs made from it.
    if (UTarnwickGameplayAbility* Primary = TarnwickPrimaryInstance(Spec)) return Primary;
    return Cast<UTarnwickGameplayAbility>(Spec.Ability.Get());
}

// Visits the valid Tarnwick instances of a spec. A non-instanced ability has none, so the function
// is not called for it.
template <typename FunctionType>
void ForEachTarnwickInstance(const FGameplayAbilitySpec& Spec, FunctionType&& Function)
{
    for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
    {
        if (UTarnwickGameplayAbility* Ability = Cast<UTarnwickGameplayAbility>(Instance); IsValid(Ability)) Function(*Ability);
    }
}

FString OwnerNameOf(const UActorComponent& Component)
{
    return Component.GetOwner() ? Component.GetOwner()->GetName() : FString(TEXT("None"));
}
}

UTarnwickAbilitySystemComponent::UTarnwickAbilitySystemComponent()
{
    // In Mixed mode the owning client receives full gameplay effect data and other clients a
    // minimal form.
    SetReplicationMode(EGameplayEffectReplicationMode::Mixed);
}

// Caches the asset once it is found. A failed lookup is not remembered, so OnRegister,
// PreInitialize, BeginPlay and SetupInput may call this in whatever order and a later call can
// still succeed.
UAbilitySystemComponentDataAsset* UTarnwickAbilitySystemComponent::ResolveDataAsset()
{
    if (AbilitySystemComponentDataAsset) return AbilitySystemComponentDataAsset.Get();
    AbilitySystemComponentDataAsset = URZ_CharacterFunctionLibrary::GetComponentDataAssetByType<UAbilitySystemComponentDataAsset>(GetOwner());
    return AbilitySystemComponentDataAsset.Get();
}

void UTarnwickAbilitySystemComponent::PreInitialize()
{
    ResolveDataAsset();
    ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(GetOwner());
    // The handle test keeps a second PreInitialize from subscribing twice. An owner that is not an
    // ARZ_CharacterBase gets no subscription and depends on BeginPlay for its grants.
    if (!Character || ClientReadyHandle.IsValid()) return;
    TWeakObjectPtr<UTarnwickAbilitySystemComponent> WeakThis(this);
    ClientReadyHandle = Character->OnServerClientReady.AddLambda([WeakThis]() {
        if (UTarnwickAbilitySystemComponent* This = WeakThis.Get()) This->OnOwnerClientReady();
    });
}

// InitializeAbilitySystem returns true only to the call that did the setup, so a repeated ready
// signal does not activate the spawn abilities again. The same holds if BeginPlay has already done
// the setup.
void UTarnwickAbilitySystemComponent::OnOwnerClientReady()
{
    if (InitializeAbilitySystem()) ReactivateOnSpawnAbilities();
}

void UTarnwickAbilitySystemComponent::OnRegister()
{
    Super::OnRegister();
    CreateDataAssetAttributeSets();
}

// Makes the attribute sets ahead of the full setup, so that values can be loaded into them. It
// grants no abilities or effects and leaves bAbilitySystemInitialized unset, so the full setup
// still runs later.
void UTarnwickAbilitySystemComponent::CreateDataAssetAttributeSets()
{
    if (bAbilitySystemInitialized || !IsOwnerActorAuthoritative() || !GetOwner()) return;
    UAbilitySystemComponentDataAsset* DataAsset = ResolveDataAsset();
    if (!DataAsset) return;
    for (const TObjectPtr<UTarnwickAbilitySet>& Set : DataAsset->AbilitySets)
    {
        // A component can be registered more than once. The last argument keeps sets that already
        // exist, and their values, instead of adding new ones.
        if (Set) Set->GrantAttributeSets(this, nullptr, true);
    }
}

void UTarnwickAbilitySystemComponent::BeginPlay()
{
    Super::BeginPlay();
    if (GrantAbilitiesOnBeginPlay) InitializeAbilitySystem();
}

// Runs the full grant at most once, on the authority. False means that this call changed nothing:
// setup was already done, authority is missing, or no data asset was found, and in the last two
// cases a later call may still succeed.
bool UTarnwickAbilitySystemComponent::InitializeAbilitySystem()
{
    if (bAbilitySystemInitialized || !IsOwnerActorAuthoritative()) return false;
    UAbilitySystemComponentDataAsset* DataAsset = ResolveDataAsset();
    if (!DataAsset) return false;
    for (const TObjectPtr<UTarnwickAbilitySet>& Set : DataAsset->AbilitySets)
    {
        if (!Set || !IsOwnerActorAuthoritative()) continue;
        Set->GrantAbilities(this, nullptr);
        // Effects are applied before this set's attribute sets are granted. They find their
        // attributes because OnRegister has normally created them, given authority and a data
        // asset at that time.
        Set->GrantEffects(this, nullptr);
        // Sets made for an early save keep their place (and their loaded values).
        Set->GrantAttributeSets(this, nullptr, true);
    }
    AppliedDefaultBlockTags = DataAsset->DefaultBlockTags;
    // The engine counts blocks per tag. Running this twice would require two unblocks, one more
    // reason for the single-run guard.
    BlockAbilitiesWithTags(AppliedDefaultBlockTags);
    // Closes this method and CreateDataAssetAttributeSets for good, so a later re-registration
    // adds nothing.
    bAbilitySystemInitialized = true;
    return true;
}

void UTarnwickAbilitySystemComponent::ReactivateOnSpawnAbilities()
{
    // Activation can run code that removes specs. Counting down and testing the index again keeps
    // the loop inside the array when it shrinks.
    for (int32 Index = ActivatableAbilities.Num() - 1; Index >= 0; --Index)
    {
        if (!ActivatableAbilities.IsValidIndex(Index)) continue;
        const FGameplayAbilitySpec& Spec = ActivatableAbilities[Index];
        UGameplayAbility* Primary = Spec.GetPrimaryInstance();
        const UTarnwickGameplayAbility* Ability = Cast<UTarnwickGameplayAbility>(Primary);
        // The policy is read from the primary instance alone, so an ability without one is not
        // started here even if its definition says OnSpawn.
        if (IsValid(Ability) && Ability->ActivationPolicy == ETarnwickAbilityActivationPolicy::OnSpawn)
        {
            TryActivateAbility(Spec.Handle, true);
        }
    }
}

// ---- Ticking.

void UTarnwickAbilitySystemComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    const double Now = GetWorldTime();
    for (int32 Index = 0; Index < ActivatableAbilities.Num(); ++Index)
    {
        const FGameplayAbilitySpec& Spec = ActivatableAbilities[Index];
        // Non-instanced abilities run on the shared default object, where NextTickTime would be
        // mixed between all their users.
        if (!Spec.Ability || Spec.Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced) continue;
        for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
        {
            UTarnwickGameplayAbility* Ability = Cast<UTarnwickGameplayAbility>(Instance);
            if (!IsValid(Ability) || !Ability->ShouldTick) continue;
            if (!Ability->IsActive() && !Ability->ShouldTickWhileInactive) continue;
            if (Ability->NextTickTime > Now) continue;
            // The next time counts from now and not from the missed due time, so late ticks are
            // not caught up. With an interval of 0.5 an ability due at 10.5 but ticked at 10.52 is
            // next due at 11.02. It is set before TickAbility, so the ability can still override
            // it there.
            Ability->NextTickTime = Now + Ability->TickInterval;
            // DeltaTime is that of this component tick, not the time since the ability last
            // ticked, which matters to abilities with an interval.
            Ability->TickAbility(DeltaTime);
        }
    }
    OnTickDone.Broadcast(DeltaTime);
}

// ---- Input.

ITarnwickAbilityInputBinder* UTarnwickAbilitySystemComponent::GetBinder(UObject* Object) const
{
    // Null stands both for a missing or destroyed object and for one that does not implement the
    // binder, and callers treat these cases alike.
    return IsValid(Object) ? dynamic_cast<ITarnwickAbilityInputBinder*>(Object) : nullptr;
}

void UTarnwickAbilitySystemComponent::SetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
    // The cast selects the UObject overload. Without it this method would call itself without end.
    SetupInput(static_cast<UObject*>(EnhancedInputComponent));
}

// Moves input over to a new component. Without a data asset it returns at once, leaving the
// previous component and its records in place and the script event uncalled.
void UTarnwickAbilitySystemComponent::SetupInput(UObject* InInputComponent)
{
    UAbilitySystemComponentDataAsset* DataAsset = ResolveDataAsset();
    if (!DataAsset) return;
    // The old bindings belong to the previous input component.
    RegisteredInputConfigs.Reset();
    // The records were emptied first because RegisterInputConfigs skips known configs and would
    // otherwise bind nothing on the new component. An object that is no binder is stored as null,
    // so later calls to AddToInput report it as not cached.
    InputComponent = GetBinder(InInputComponent) ? InInputComponent : nullptr;
    RegisterInputConfigs(InputComponent.Get(), DataAsset->InputConfigs);
    // Scripts get the object that was passed in, even if it could not be used as a binder. By now
    // the configs are bound, so the event can build on them.
    ProcessEventWithArgs(this, TEXT("ReceiveSetupInput"), InInputComponent);
}

// Binds the ability actions of each new config and remembers the binding handles for
// UnregisterInputConfigs. Without a binder it returns early and does not broadcast. Native actions
// are not bound here.
void UTarnwickAbilitySystemComponent::RegisterInputConfigs(UObject* InInputComponent, const TArray<TObjectPtr<UTarnwickInputConfig>>& InputConfigs)
{
    ITarnwickAbilityInputBinder* Binder = GetBinder(InInputComponent);
    if (!Binder) return;
    for (const TObjectPtr<UTarnwickInputConfig>& Config : InputConfigs)
    {
        if (!Config) continue;
        // A config that is already recorded is skipped, because a second pair of bindings would
        // deliver its events twice.
        const bool bKnown = RegisteredInputConfigs.ContainsByPredicate([&Config](const auto& Entry) { return Entry.Key.Get() == Config.Get(); });
        if (bKnown) continue;
        TArray<int32> Handles;
        for (const FTarnwickInputAction& Entry : Config->AbilityInputActions)
        {
            if (!Entry.InputAction || !Entry.InputTag.IsValid()) continue;
            TWeakObjectPtr<UTarnwickAbilitySystemComponent> WeakThis(this);
            // Triggered can fire repeatedly while an action is held. The handlers add tags and
            // spec handles uniquely, so repeats between two input passes do not pile up.
            Handles.Add(Binder->BindAbilityAction(Entry.InputAction.Get(), ETarnwickInputTriggerEvent::Triggered, Entry.InputTag, [WeakThis](FGameplayTag Tag) {
                if (UTarnwickAbilitySystemComponent* Self = WeakThis.Get()) Self->AbilityInputTagPressed(Tag);
            }));
            Handles.Add(Binder->BindAbilityAction(Entry.InputAction.Get(), ETarnwickInputTriggerEvent::Completed, Entry.InputTag, [WeakThis](FGameplayTag Tag) {
                if (UTarnwickAbilitySystemComponent* Self = WeakThis.Get()) Self->AbilityInputTagReleased(Tag);
            }));
        }
        // A config is recorded even if none of its entries could be bound, which still lets
        // FindInputActionFromTag search it.
        RegisteredInputConfigs.Add(TPair<TWeakObjectPtr<UTarnwickInputConfig>, TArray<int32>>(Config.Get(), Handles));
    }
    OnInputConfigsChanged.Broadcast();
}

void UTarnwickAbilitySystemComponent::UnregisterInputConfigs(UObject* InInputComponent, const TArray<TObjectPtr<UTarnwickInputConfig>>& InputConfigs)
{
    ITarnwickAbilityInputBinder* Binder = GetBinder(InInputComponent);
    if (!Binder) return;
    for (const TObjectPtr<UTarnwickInputConfig>& Config : InputConfigs)
    {
        for (int32 Index = 0; Index < RegisteredInputConfigs.Num(); ++Index)
        {
            // Registration keeps at most one record per config, so the search can stop after the
            // first match, and the removal does not disturb a running loop.
            if (RegisteredInputConfigs[Index].Key.Get() != Config.Get()) continue;
            for (const int32 Handle : RegisteredInputConfigs[Index].Value) Binder->RemoveBindingByHandle(Handle);
            RegisteredInputConfigs.RemoveAt(Index);
            break;
        }
    }
    OnInputConfigsChanged.Broadcast();
}

const URZ_AbilityInputAction* UTarnwickAbilitySystemComponent::FindInputActionFromTag(const FGameplayTag& Tag) const
{
    for (const auto& Entry : RegisteredInputConfigs)
    {
        if (const UTarnwickInputConfig* Config = Entry.Key.Get())
        {
            // Configs are asked in the order they were registered and the first match wins.
            // Logging is off because a miss in one config is normal while others remain.
            if (const URZ_AbilityInputAction* Action = Config->FindAbilityInputActionForTag(Tag, false)) return Action;
        }
    }
    return nullptr;
}

// Binds one action for a single granted ability, next to the shared bindings from configs. The
// handles are stored on the ability's primary instance, where RemoveFromInput and OnRemoveAbility
// find them, so an ability without such an instance is refused.
void UTarnwickAbilitySystemComponent::AddToInput(FGameplayAbilitySpecHandle InHandle, const URZ_AbilityInputAction* InInputAction)
{
    static const TCHAR* FunctionName = TEXT("UTarnwickAbilitySystemComponent::AddToInput");
    if (!IsValid(InInputAction))
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s InInputAction was nullptr when trying to add an input on %s "), FunctionName, *OwnerNameOf(*this));
        return;
    }
    const FGameplayTag InputTag = InInputAction->InputTag;
    ITarnwickAbilityInputBinder* Binder = GetBinder(InputComponent.Get());
    if (!Binder)
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s InputComponent wasn't cached when trying to Input %s on %s"), FunctionName, *InputTag.ToString(),
               *OwnerNameOf(*this));
        return;
    }
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(InHandle);
    if (!Spec)
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s No AbilitySpec Found when trying to add input %s"), FunctionName, *InputTag.ToString());
        return;
    }
    UTarnwickGameplayAbility* Ability = TarnwickPrimaryInstance(*Spec);
    if (!Ability)
    {
        UGameplayAbility* Primary = Spec->GetPrimaryInstance();
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s Wrong type of gameplay ability %s when trying to add input %s, it should derive from TarnwickGameplayAbility."),
               FunctionName, Primary ? *Primary->GetName() : TEXT("None"), *InputTag.ToString());
        return;
    }
    // A second pair of bindings for the same action would run the press and release handlers twice
    // per key press.
    if (Ability->IsInputBound(InInputAction))
    {
        UE_LOG(LogTarnwickAbilitySystem, Verbose, TEXT("Input %s was already bound on: %s"), *InputTag.ToString(), *Ability->GetName());
        return;
    }
    // An action without an input tag is not bound: its handlers would carry no tag to match grants by.
    if (InputTag.IsValid())
    {
        TWeakObjectPtr<UTarnwickAbilitySystemComponent> WeakThis(this);
        // Started fires once at the beginning of a press, unlike the Triggered event used for
        // configs.
        const int32 Pressed = Binder->BindAbilityAction(InInputAction, ETarnwickInputTriggerEvent::Started, InputTag, [WeakThis](FGameplayTag Tag) {
            if (UTarnwickAbilitySystemComponent* Self = WeakThis.Get()) Self->AbilityInputTagPressed(Tag);
        });
        const int32 Released = Binder->BindAbilityAction(InInputAction, ETarnwickInputTriggerEvent::Completed, InputTag, [WeakThis](FGameplayTag Tag) {
            if (UTarnwickAbilitySystemComponent* Self = WeakThis.Get()) Self->AbilityInputTagReleased(Tag);
        });
        // Both handles are recorded under the action. A handle left out here would stay on the
        // binder after the ability is gone.
        Ability->RecordInputBinding(InInputAction, Pressed);
        Ability->RecordInputBinding(InInputAction, Released);
    }
    // Looked up again by handle because Spec points into the ability array and should not be
    // relied on after the calls above. Listeners are told even if the action had no tag and
    // nothing was bound.
    if (const FGameplayAbilitySpec* Again = FindAbilitySpecFromHandle(InHandle)) OnInputAdded.Broadcast(*Again, InInputAction);
}

// Undoes AddToInput for one action by its tag. The bindings made from configs are recorded
// elsewhere and stay.
void UTarnwickAbilitySystemComponent::RemoveFromInput(FGameplayAbilitySpecHandle InHandle, const URZ_AbilityInputAction* InInputAction)
{
    static const TCHAR* FunctionName = TEXT("UTarnwickAbilitySystemComponent::RemoveFromInput");
    if (!IsValid(InInputAction)) return;
    const FGameplayTag InputTag = InInputAction->InputTag;
    FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(InHandle);
    if (!Spec)
    {
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s No AbilitySpec Found when trying to remove from input"), FunctionName);
        return;
    }
    UTarnwickGameplayAbility* Ability = TarnwickPrimaryInstance(*Spec);
    if (!Ability)
    {
        UGameplayAbility* Primary = Spec->GetPrimaryInstance();
        UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s Wrong type of gameplay ability %s when trying to remove input %s, it should derive from TarnwickGameplayAbility."),
               FunctionName, Primary ? *Primary->GetName() : TEXT("None"), *InputTag.ToString());
        return;
    }
    if (ITarnwickAbilityInputBinder* Binder = GetBinder(InputComponent.Get()))
    {
        for (const int32 Handle : Ability->CollectInputBindings(&InputTag)) Binder->RemoveBindingByHandle(Handle);
    }
    // The records are dropped even without a binder, since the handles mean nothing to an input
    // component set later.
    Ability->ForgetInputBindings(InputTag);
    OnInputRemoved.Broadcast(*Spec, InInputAction);
    // With its release binding removed, this action can no longer clear the tag itself, and the
    // tag would go on counting as held.
    HeldInputTags.RemoveTag(InputTag);
}

void UTarnwickAbilitySystemComponent::OnRemoveAbility(FGameplayAbilitySpec& Spec)
{
    if (ITarnwickAbilityInputBinder* Binder = GetBinder(InputComponent.Get()))
    {
        if (UTarnwickGameplayAbility* Ability = TarnwickPrimaryInstance(Spec))
        {
            // This has to happen before the base class handles the removal, because the handles
            // live on the ability instance, which may be ended and discarded there.
            for (const int32 Handle : Ability->CollectInputBindings()) Binder->RemoveBindingByHandle(Handle);
        }
    }
    Super::OnRemoveAbility(Spec);
}

// A spec matches through the tag it was granted with or through a binding added later by
// AddToInput. Without a primary Tarnwick instance it does not match, even if its dynamic tags
// contain the input tag.
bool UTarnwickAbilitySystemComponent::SpecMatchesInputTag(const FGameplayAbilitySpec& Spec, const FGameplayTag& InputTag) const
{
    const UTarnwickGameplayAbility* Ability = TarnwickPrimaryInstance(Spec);
    if (!Ability) return false;
    return Spec.DynamicAbilityTags.HasTagExact(InputTag) || Ability->HasInputBindingsFor(InputTag);
}

// Only records the press. Activation waits for ProcessAbilityInput, so several events between two
// passes are handled together in a fixed order.
void UTarnwickAbilitySystemComponent::AbilityInputTagPressed(FGameplayTag InputTag)
{
    HeldInputTags.AddTag(InputTag);
    PressedInputTags.AddTag(InputTag);
    if (!InputTag.IsValid()) return;
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        // Specs waiting for removal stay in the array for a while and must not be queued again.
        if (Spec.PendingRemove || !SpecMatchesInputTag(Spec, InputTag)) continue;
        InputPressedSpecHandles.AddUnique(Spec.Handle);
        InputHeldSpecHandles.AddUnique(Spec.Handle);
    }
}

void UTarnwickAbilitySystemComponent::AbilityInputTagReleased(FGameplayTag InputTag)
{
    HeldInputTags.RemoveTag(InputTag);
    if (!InputTag.IsValid()) return;
    for (const FGameplayAbilitySpec& Spec : ActivatableAbilities)
    {
        if (Spec.PendingRemove || !SpecMatchesInputTag(Spec, InputTag)) continue;
        InputReleasedSpecHandles.AddUnique(Spec.Handle);
        // The held entry goes at once, but the pressed entry stays. A quick tap between two passes
        // is therefore still seen as a press followed by a release.
        InputHeldSpecHandles.Remove(Spec.Handle);
    }
}

// Handles the queued input in the order held, pressed, activate, released. Handles are looked up
// anew in each step, because ability code run by an earlier step may have removed a spec.
void UTarnwickAbilitySystemComponent::ProcessAbilityInput(float /*DeltaTime*/, bool /*bGamePaused*/)
{
    if (HasMatchingGameplayTag(TarnwickGameplayTags::Gameplay_AbilityInputBlocked))
    {
        // Input queued while blocked is discarded and not replayed when the block ends. As the
        // held queue is emptied too, a key that stays down needs a new press event to count again.
        InputPressedSpecHandles.Reset();
        InputReleasedSpecHandles.Reset();
        InputHeldSpecHandles.Reset();
        return;
    }
    AbilitiesToActivate.Reset();

    for (const FGameplayAbilitySpecHandle& Handle : InputHeldSpecHandles)
    {
        FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
        const UTarnwickGameplayAbility* Ability = Spec ? TarnwickAbilityOf(*Spec) : nullptr;
        if (!Ability || Ability->ActivationPolicy != ETarnwickAbilityActivationPolicy::WhileInputActive) continue;
        // On the first pass of a press InputPressed is still false, since the pressed loop below
        // sets it, so the ability is queued to start. An ability that ends while its key is still
        // down comes through here again and is restarted.
        if (!Spec->IsActive() || !Spec->InputPressed)
        {
            AbilitiesToActivate.AddUnique(Handle);
            continue;
        }
        // The copy keeps the tags the same for all instances, even if a handler calls
        // RemoveFromInput and so changes HeldInputTags.
        const FGameplayTagContainer Held = HeldInputTags;
        ForEachTarnwickInstance(*Spec, [&](UTarnwickGameplayAbility& Instance) {
            Instance.InputHeld(Handle, AbilityActorInfo(), Instance.GetCurrentActivationInfo());
            Instance.OnInputHeldByTags(Held);
        });
    }

    for (const FGameplayAbilitySpecHandle& Handle : InputPressedSpecHandles)
    {
        FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
        if (!Spec || !Spec->Ability) continue;
        // Set whether or not the ability is active, so that the held loop of the next pass sees
        // the press as already handled.
        Spec->InputPressed = true;
        if (Spec->IsActive())
        {
            AbilitySpecInputPressed(*Spec);
            continue;
        }
        const UTarnwickGameplayAbility* Ability = TarnwickAbilityOf(*Spec);
        // WhileInputActive abilities are left to the held loop. If such a key is pressed and
        // released between two passes it is no longer held, and the ability does not start.
        if (Ability && Ability->ActivationPolicy == ETarnwickAbilityActivationPolicy::OnInputTriggered) AbilitiesToActivate.AddUnique(Handle);
    }

    // Activation waits until both loops are done. An ability started by this press therefore does
    // not also get the pressed event meant for abilities that were already running, and AddUnique
    // has removed double requests.
    for (const FGameplayAbilitySpecHandle& Handle : AbilitiesToActivate) TryActivateAbility(Handle, true);

    // Releases come after activation, so a tap on an OnInputTriggered ability starts it and then
    // delivers its release in the same pass.
    for (const FGameplayAbilitySpecHandle& Handle : InputReleasedSpecHandles)
    {
        FGameplayAbilitySpec* Spec = FindAbilitySpecFromHandle(Handle);
        const UTarnwickGameplayAbility* Ability = Spec ? TarnwickAbilityOf(*Spec) : nullptr;
        if (!Ability) continue;
        // Cleared before the activity test, so an ability that has already ended is ready for its
        // next press.
        Spec->InputPressed = false;
        if (!Spec->IsActive()) continue;
        // Read before the release handlers run, because they may end the ability or change its
        // state.
        const bool bWhileInputActive = Ability->ActivationPolicy == ETarnwickAbilityActivationPolicy::WhileInputActive;
        AbilitySpecInputReleased(*Spec);
        if (bWhileInputActive) CancelAbilityHandle(Handle);
    }

    InputPressedSpecHandles.Reset();
    InputReleasedSpecHandles.Reset();
    // Tags that are no longer held are dropped only now, because AbilitySpecInputReleased needs
    // them above to tell what was let go. InputHeldSpecHandles is kept, as it must last until the
    // release.
    FGameplayTagContainer StillPressed;
    for (const FGameplayTag& Tag : PressedInputTags)
    {
        if (Tag.MatchesAny(HeldInputTags)) StillPressed.AddTag(Tag);
    }
    PressedInputTags = StillPressed;
}

void UTarnwickAbilitySystemComponent::AbilitySpecInputPressed(FGameplayAbilitySpec& Spec)
{
    Super::AbilitySpecInputPressed(Spec);
    if (!Spec.IsActive()) return;
    // Ability tasks that wait for input listen for this generic event and not for the flag on the
    // spec, so they would miss the press without it.
    InvokeReplicatedEvent(EAbilityGenericReplicatedEvent::InputPressed, Spec.Handle, Spec.ActivationInfo.GetActivationPredictionKey());
    const FGameplayTagContainer Held = HeldInputTags;
    ForEachTarnwickInstance(Spec, [&](UTarnwickGameplayAbility& Instance) { Instance.OnInputPressedByTags(Held); });
}

void UTarnwickAbilitySystemComponent::AbilitySpecInputReleased(FGameplayAbilitySpec& Spec)
{
    Super::AbilitySpecInputReleased(Spec);
    // Asked after the base call, which may have ended the ability. The tag notice below does not
    // depend on this test.
    if (Spec.IsActive())
    {
        InvokeReplicatedEvent(EAbilityGenericReplicatedEvent::InputReleased, Spec.Handle, Spec.ActivationInfo.GetActivationPredictionKey());
    }
    // What was pressed minus what is still held gives the released tags. With A and B pressed and
    // B still held, the result is A. If the key went down again before this pass, nothing is left
    // and the instances are not told.
    FGameplayTagContainer Released = PressedInputTags;
    Released.RemoveTags(HeldInputTags);
    if (Released.IsEmpty()) return;
    ForEachTarnwickInstance(Spec, [&](UTarnwickGameplayAbility& Instance) { Instance.OnInputReleasedByTags(Released); });
}

// ---- Tag events.

void UTarnwickAbilitySystemComponent::RemoveTagEventRegistrations(UObject* InObject, FName InFunctionName)
{
    // Counting down allows removal inside the loop. The engine binding is removed first, while the
    // record still holds the handle, tag and event type needed to find it.
    for (int32 Index = GameplayTagEventRegistrations.Num() - 1; Index >= 0; --Index)
    {
        const FTagEventRegistration& Record = GameplayTagEventRegistrations[Index];
        if (Record.Object.Get() != InObject || Record.FunctionName != InFunctionName) continue;
        // The binding lives on the event it was made for.
        UnregisterGameplayTagEvent(Record.Handle, Record.Tag, Record.EventType);
        GameplayTagEventRegistrations.RemoveAt(Index);
    }
}

void UTarnwickAbilitySystemComponent::RegisterGameplayTagEventCallback(FGameplayTag InTag, EGameplayTagEventType::Type InEventType, UObject* InObject,
                                                                       FName InFunctionName)
{
    if (!IsValid(InObject)) return;
    // An object and function name together identify a registration, so registering replaces the
    // old one. If the same function is registered for tag A and then for tag B, it is called for B
    // alone.
    RemoveTagEventRegistrations(InObject, InFunctionName);
    TWeakObjectPtr<UObject> WeakObject(InObject);
    // The function is called by name with the tag and its new count, so its parameters must fit
    // those two values. A destroyed object is skipped.
    const FDelegateHandle Handle = RegisterGameplayTagEvent(InTag, InEventType).AddLambda([WeakObject, InFunctionName](const FGameplayTag Tag, int32 NewCount) {
        if (UObject* Object = WeakObject.Get()) ProcessEventWithArgs(Object, InFunctionName, Tag, NewCount);
    });
    GameplayTagEventRegistrations.Add(FTagEventRegistration{WeakObject, InFunctionName, InTag, InEventType, Handle});
}

// The tag and event type are ignored, because the object and function name already identify the
// registration.
void UTarnwickAbilitySystemComponent::UnregisterGameplayTagEventCallback(FGameplayTag, EGameplayTagEventType::Type, UObject* InObject, FName InFunctionName)
{
    if (!IsValid(InObject)) return;
    RemoveTagEventRegistrations(InObject, InFunctionName);
}

// ---- Triggers.

bool UTarnwickAbilitySystemComponent::GetAbilitiesThatRespondsToTrigger(FGameplayTag TriggerTag, EGameplayAbilityTriggerSource TriggerSource,
                                                                        TArray<UTarnwickGameplayAbility*>& OutAbilities) const
{
    // Cleared first, so the result holds nothing from an earlier call, and the return value says
    // whether it has entries.
    OutAbilities.Reset();
    for (const FGameplayAbilitySpec& Spec : GetActivatableAbilities())
    {
        // Collects live instances. An instanced ability that currently has no instance adds
        // nothing, although HasAbilityThatRespondsToTrigger may still count it through its
        // definition.
        if (!Spec.Ability || Spec.Ability->GetInstancingPolicy() == EGameplayAbilityInstancingPolicy::NonInstanced) continue;
        ForEachTarnwickInstance(Spec, [&](UTarnwickGameplayAbility& Ability) {
            if (Ability.HasAbilityTrigger(TriggerTag, TriggerSource)) OutAbilities.Add(&Ability);
        });
    }
    return !OutAbilities.IsEmpty();
}

UTarnwickGameplayAbility* UTarnwickAbilitySystemComponent::GetAbilityInstanceThatRespondsToTrigger(FGameplayTag TriggerTag,
                                                                                                  EGameplayAbilityTriggerSource TriggerSource) const
{
    TArray<UTarnwickGameplayAbility*> Abilities;
    // When several abilities respond, the last one collected is returned. Blocked tags are not
    // considered here.
    return GetAbilitiesThatRespondsToTrigger(TriggerTag, TriggerSource, Abilities) ? Abilities.Last() : nullptr;
}

bool UTarnwickAbilitySystemComponent::HasAbilityThatRespondsToTrigger(FGameplayTag TriggerTag, EGameplayAbilityTriggerSource TriggerSource) const
{
    // A blocked trigger tag counts as having no responder. The test concerns the trigger tag
    // itself and not the tags of the abilities.
    if (AreAbilityTagsBlocked(FGameplayTagContainer(TriggerTag)) || BlockedAbilityTags.GetExplicitTagCount(TriggerTag) > 0) return false;
    for (const FGameplayAbilitySpec& Spec : GetActivatableAbilities())
    {
        const UTarnwickGameplayAbility* Ability = TarnwickAbilityOf(Spec);
        if (IsValid(Ability) && Ability->HasAbilityTrigger(TriggerTag, TriggerSource)) return true;
    }
    return false;
}

// ---- Attribute and effect services.

bool UTarnwickAbilitySystemComponent::TryGetGameplayAttributeValue(const FGameplayAttribute& Attribute, float& OutValue) const
{
    // OutValue is written in both cases. The return value tells a real reading from one without a
    // matching attribute set, so callers must test it.
    OutValue = GetNumericAttribute(Attribute);
    return HasAttributeSetForAttribute(Attribute);
}

// An empty result means that the effect is no longer active, which a plain number could not tell
// apart from a real level.
TOptional<float> UTarnwickAbilitySystemComponent::GetActiveGameplayEffectLevel(FActiveGameplayEffectHandle Handle) const
{
    const FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle);
    return Effect ? TOptional<float>(Effect->Spec.GetLevel()) : TOptional<float>();
}

bool UTarnwickAbilitySystemComponent::RemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove)
{
    const AActor* Owner = GetOwner();
    // Clients are refused before the base class is reached, so they cannot remove an effect
    // locally that the server still has.
    if (!Owner || Owner->GetLocalRole() != ROLE_Authority) return false;
    return Super::RemoveActiveGameplayEffect(Handle, StacksToRemove);
}

void UTarnwickAbilitySystemComponent::OnActiveGameplayEffectRemoved(const FActiveGameplayEffect& Effect)
{
    Super::OnActiveGameplayEffectRemoved(Effect);
    // Sent after the base class has done its part. Listeners get the effect definition and not the
    // handle, so two effects of one definition look alike to them.
    OnEffectEnded.Broadcast(Effect.Spec.GetDef());
}

bool UTarnwickAbilitySystemComponent::IsActiveGameplayEffect(FActiveGameplayEffectHandle Handle) const
{
    return Handle.Handle != INDEX_NONE && GetActiveGameplayEffect(Handle) != nullptr;
}

// Tells whether applying the spec would push an additive attribute below zero, as a cost check
// does. A missing spec or definition returns true because there is nothing to refuse.
bool UTarnwickAbilitySystemComponent::CanApplyEffectSpecAttributeModifiers(const FGameplayEffectSpecHandle& SpecHandle) const
{
    if (!SpecHandle.IsValid() || !SpecHandle.Data->GetDef()) return true;
    // The work is done on a copy, so setting the target and calculating the magnitudes leave the
    // caller's spec unchanged. The target must be set first for calculations that read it.
    FGameplayEffectSpec Spec = *SpecHandle.Data;
    Spec.Target = const_cast<UTarnwickAbilitySystemComponent*>(this);
    Spec.CalculateModifierMagnitudes();
    const UGameplayEffect* Def = Spec.GetDef();
    for (int32 Index = 0; Index < Def->Modifiers.Num(); ++Index)
    {
        const FGameplayModifierInfo& Modifier = Def->Modifiers[Index];
        if (Modifier.ModifierOp != EGameplayModOp::Additive || !Modifier.Attribute.GetUProperty()) continue;
        // A modifier of an attribute this component has no set for has nothing to take below zero.
        const UAttributeSet* Set = GetAttributeSet(Modifier.Attribute.GetAttributeSetClass());
        if (!Set) continue;
        const float Sum = Modifier.Attribute.GetNumericValue(Set) + Spec.GetModifierMagnitude(Index);
        // With a current value of 30, a modifier of -30 gives 0 and passes, while -40 gives -10
        // and fails. Written this way, the test also refuses a sum that is not a number.
        if (!(Sum >= 0.0f)) return false;
    }
    return true;
}

void UTarnwickAbilitySystemComponent::RegisterEffectAttributeSets(const UGameplayEffect* Effect)
{
    if (!Effect || !IsOwnerActorAuthoritative()) return;
    for (const FGameplayModifierInfo& Modifier : Effect->Modifiers)
    {
        UClass* SetClass = Modifier.Attribute.GetAttributeSetClass();
        // InitStats creates a set only if the component lacks it, so several modifiers on one set
        // do no harm. Sets from outside the UTarnwickAttributeSet family are ignored.
        if (SetClass && SetClass->IsChildOf(UTarnwickAttributeSet::StaticClass())) InitStats(SetClass);
    }
}

// Makes a running timed effect end the given number of seconds from now. Zero, negative and
// non-finite times are refused, as are effects without a positive duration, which includes
// infinite ones.
bool UTarnwickAbilitySystemComponent::SetTimedEffectRemainingDuration(FActiveGameplayEffectHandle Handle, float RemainingSeconds)
{
    if (!IsOwnerActorAuthoritative() || !std::isfinite(RemainingSeconds) || !(RemainingSeconds > 0.0f)) return false;
    const FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Handle);
    if (!Effect || Effect->IsPendingRemove || !(Effect->GetDuration() > 0.0f)) return false;
    // Duration counts from the start of the effect, so the elapsed time must be added. Started at
    // 100, with the time now 112 and 5 seconds wanted, the duration becomes 12 + 5 = 17 and the
    // effect ends at 117.
    const float NewDuration = float(GetWorldTime() - Effect->StartWorldTime) + RemainingSeconds;
    SetActiveEffectDuration(Handle, NewDuration);
    // A shift of zero leaves the start time alone, and with it the end time worked out above.
    ModifyActiveEffectStartTime(Handle, 0.0f);
    return true;
}

TArray<FRZ_AttributeContribution> UTarnwickAbilitySystemComponent::GetAttributeGameplayEffectContributions(const FGameplayAttribute& Attribute) const
{
    TArray<FRZ_AttributeContribution> Result;
    if (!Attribute.IsValid()) return Result;
    const UClass* SetClass = Attribute.GetAttributeSetClass();
    // For these sets the answer depends on which modifiers qualify, so the aggregator is read
    // directly instead of asking effect by effect.
    if (SetClass && SetClass->IsChildOf(URZ_BestPerEffectDefModifierAttributeSet::StaticClass()))
    {
        return GetQualifiedAdditiveAttributeContributions(Attribute);
    }
    FAggregatorEvaluateParameters Parameters;
    Parameters.IncludePredictiveMods = true;
    for (const FActiveGameplayEffect& Effect : GetActiveGameplayEffects().Effects)
    {
        // Periodic effects change the base value each time they execute and add no lasting
        // modifier, so they have no contribution to report.
        if (Effect.GetPeriod() != 0.0f) continue;
        const float Contribution = GetActiveGameplayEffects().GetEffectContribution(Parameters, Effect.Handle, Attribute);
        if (Contribution != 0.0f) Result.Add(FRZ_AttributeContribution{Contribution, Effect.Spec, Effect.Handle, true});
    }
    return Result;
}

// Also lists effects whose modifier currently counts for nothing. Contribution is the magnitude
// stored in the spec, and DoesQualify says whether the effect adds to the attribute at present.
TArray<FRZ_AttributeContribution> UTarnwickAbilitySystemComponent::GetAttributeGameplayEffectContributions_PositiveBuffAttribute(const FGameplayAttribute& Attribute) const
{
    TArray<FRZ_AttributeContribution> Result;
    if (!Attribute.IsValid()) return Result;
    FAggregatorEvaluateParameters Parameters;
    Parameters.IncludePredictiveMods = true;
    const FString Name = Attribute.GetName();
    for (const FActiveGameplayEffect& Effect : GetActiveGameplayEffects().Effects)
    {
        if (Effect.GetPeriod() != 0.0f || !Effect.Spec.GetDef()) continue;
        for (const FGameplayModifierInfo& Modifier : Effect.Spec.GetDef()->Modifiers)
        {
            // The match is by name, so a modifier on an attribute of the same name in another set
            // is found too. The qualification test below asks about the attribute passed in.
            if (!Modifier.Attribute.GetName().Equals(Name, ESearchCase::CaseSensitive)) continue;
            const FGameplayEffectModifiedAttribute* Modified = Effect.Spec.GetModifiedAttribute(Modifier.Attribute);
            if (!Modified)
            {
                UE_LOG(LogAbilitySystemComponent, Warning, TEXT("%s Couldn't get the modified attribute when calculating attribute contribution"), *GetName());
                continue;
            }
            if (Modified->TotalMagnitude != 0.0f)
            {
                const bool bQualifies = GetActiveGameplayEffects().GetEffectContribution(Parameters, Effect.Handle, Attribute) != 0.0f;
                Result.Add(FRZ_AttributeContribution{Modified->TotalMagnitude, Effect.Spec, Effect.Handle, bQualifies});
            }
            // TotalMagnitude belongs to the attribute and not to one modifier. Going on to a
            // second modifier of the same attribute would list the same total twice.
            break;
        }
    }
    return Result;
}

// Lists the additive modifiers that currently count, one entry per active effect. An effect with
// two qualifying modifiers of 10 and 5 on the attribute yields a single entry of 15.
TArray<FRZ_AttributeContribution> UTarnwickAbilitySystemComponent::GetQualifiedAdditiveAttributeContributions(const FGameplayAttribute& Attribute) const
{
    TArray<FRZ_AttributeContribution> Result;
    if (!Attribute.IsValid() || !HasAttributeSetForAttribute(Attribute)) return Result;
    const FAggregator* Aggregator = GetActiveGameplayEffects().FindAggregator(Attribute);
    if (!Aggregator) return Result;
    FAggregatorEvaluateParameters Parameters;
    // Predicted modifiers are included on clients, while the authority counts only its own.
    Parameters.IncludePredictiveMods = !IsOwnerActorAuthoritative();
    // Must run before the loop, because Qualifies returns the result stored on each modifier by
    // this evaluation.
    Aggregator->EvaluateQualificationForAllMods(Parameters);
    for (const FAggregatorMod& Mod : Aggregator->Mods)
    {
        if (Mod.Op != EGameplayModOp::Additive || !Mod.Qualifies()) continue;
        const FActiveGameplayEffect* Effect = GetActiveGameplayEffect(Mod.ActiveHandle);
        // A modifier may have no active effect behind it, or one that is inhibited or about to be
        // removed. None of these is reported.
        if (!Effect || Effect->bIsInhibited || Effect->IsPendingRemove) continue;
        // The handle in an entry is optional, so it is tested before its value is compared.
        FRZ_AttributeContribution* Existing = Result.FindByPredicate(
            [&Mod](const FRZ_AttributeContribution& Entry) { return Entry.ActiveGameplayEffectHandle.IsSet() && Entry.ActiveGameplayEffectHandle.GetValue() == Mod.ActiveHandle; });
        if (Existing)
        {
            Existing->Contribution += Mod.EvaluatedMagnitude;
            continue;
        }
        Result.Add(FRZ_AttributeContribution{Mod.EvaluatedMagnitude, Effect->Spec, Mod.ActiveHandle, true});
    }
    return Result;
}
