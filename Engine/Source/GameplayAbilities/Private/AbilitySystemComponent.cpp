/*
 * Holds the attribute sets, owned tags and active gameplay effects of an actor and turns effect
 * specs into attribute values. A spec applied here either changes base values at once or becomes
 * an active effect, whose modifiers ApplyEffectPresence puts into aggregators;
 * UpdateAggregatorValue then writes the evaluated result to the set and tells the listeners. The
 * tick executes due periods and removes effects that have run out. Tag changes are queued and
 * answered when the outermost FTagChangeScope ends, which can inhibit or remove effects in turn.
 * Without authority, an effect is applied only under a valid prediction key.
 */
#include "AbilitySystemComponent.h"

#include "AbilitySystemLog.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameplayAbility.h"
#include "GameplayEffect.h"
#include "Math/UnrealMathUtility.h"
#include "Net/RepLayout.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <limits>

IMPLEMENT_STRUCT(FGameplayAbilitySpecRepItem)
    .Property("Handle", &ThisStruct::Handle)
    .Property("AbilityClass", &ThisStruct::AbilityClass)
    .Property("Level", &ThisStruct::Level)
    .Property("InputID", &ThisStruct::InputID)
    .Property("DynamicAbilityTags", &ThisStruct::DynamicAbilityTags)
    .Property("SourceObject", &ThisStruct::SourceObject);

IMPLEMENT_STRUCT(FActiveGameplayEffectRepItem)
    .Property("Handle", &ThisStruct::Handle)
    .Property("EffectClass", &ThisStruct::EffectClass)
    .Property("Level", &ThisStruct::Level)
    .Property("StackCount", &ThisStruct::StackCount)
    .Property("Duration", &ThisStruct::Duration)
    .Property("StartServerWorldTime", &ThisStruct::StartServerWorldTime)
    .Property("PredictionKey", &ThisStruct::PredictionKey)
    .Property("ModifierMagnitudes", &ThisStruct::ModifierMagnitudes)
    .Property("DynamicGrantedTags", &ThisStruct::DynamicGrantedTags)
    .Property("bIsInhibited", &ThisStruct::bIsInhibited);

// The ability list replicates to the owning client only, while the condition for effects and
// minimal tags can be set at run time. The Server events run on the server and the Client events
// on the owning client. All are reliable, and the names in braces follow the order of each
// function's parameters.
IMPLEMENT_CLASS(UAbilitySystemComponent)
    .Property("SpawnedAttributes", &ThisClass::SpawnedAttributes, CPF_Transient)
    .Property("ReplicatedAbilities", &ThisClass::ReplicatedAbilities, CPF_Transient)
        .Replicated(COND_OwnerOnly, &ThisClass::OnRep_ActivateAbilities)
    .Property("ReplicatedActiveEffects", &ThisClass::ReplicatedActiveEffects, CPF_Transient)
        .Replicated(COND_Dynamic, &ThisClass::OnRep_ActiveGameplayEffects)
    .Property("MinimalReplicationTags", &ThisClass::MinimalReplicationTags, CPF_Transient)
        .Replicated(COND_Dynamic, &ThisClass::OnRep_MinimalReplicationTags)
    .Property("ReplicationModeValue", &ThisClass::ReplicationModeValue, CPF_Transient)
        .Replicated()
    .Event("ServerTryActivateAbility", &ThisClass::ServerTryActivateAbility_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"AbilityHandle", "InputPressed", "PredictionKey"})
    .Event("ClientActivateAbilitySucceed", &ThisClass::ClientActivateAbilitySucceed_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"AbilityHandle", "PredictionKey"})
    .Event("ClientActivateAbilityFailed", &ThisClass::ClientActivateAbilityFailed_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"AbilityHandle", "PredictionKey"})
    .Event("ServerSetReplicatedTargetData", &ThisClass::ServerSetReplicatedTargetData_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"AbilityHandle", "AbilityOriginalPredictionKey", "ReplicatedTargetDataHandle", "ApplicationTag", "CurrentPredictionKey"})
    .Event("ServerSetReplicatedEvent", &ThisClass::ServerSetReplicatedEvent_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"EventType", "AbilityHandle", "AbilityOriginalPredictionKey"})
    .Event("ServerEndAbility", &ThisClass::ServerEndAbility_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable,
           {"AbilityHandle", "PredictionKey"})
    .Event("ClientEndAbility", &ThisClass::ClientEndAbility_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"AbilityHandle", "PredictionKey"});

namespace
{
// The value one modifier operation makes of a base value; an operation that is none leaves it.
float ExecModOnBaseValue(float BaseValue, EGameplayModOp::Type ModifierOp, float Magnitude)
{
    switch (ModifierOp)
    {
    case EGameplayModOp::Additive:
        return BaseValue + Magnitude;
    case EGameplayModOp::Multiplicitive:
        return BaseValue * Magnitude;
    case EGameplayModOp::Division:
        // A divisor near zero leaves the base as it is instead of producing an infinite value: 100
        // divided by 4 gives 25, while 100 divided by 0 stays 100.
        return FMath::IsNearlyZero(Magnitude) ? BaseValue : BaseValue / Magnitude;
    case EGameplayModOp::Override:
        return Magnitude;
    default:
        return BaseValue;
    }
}
}

UAbilitySystemComponent::UAbilitySystemComponent()
{
    // Without this flag the engine does not call InitializeComponent, where sets are gathered and
    // the actor info gets its default.
    bWantsInitializeComponent = true;
    PrimaryComponentTick.bCanEverTick = true;
    SetIsReplicatedByDefault(true);
    // Tag changes reported by the container enter the pending queue here, whether they come from
    // loose tags or from effects, so both are answered by the same code.
    GameplayTagCountContainer.OnAnyTagChangeDelegate.AddLambda([this](const FGameplayTag Tag, int32 NewCount) { OnOwnedTagCountChanged(Tag, NewCount); });
}

void UAbilitySystemComponent::OnRegister()
{
    Super::OnRegister();
    // Sets may be created between registration, initialization and play, so each of these stages
    // gathers again. Sets already known are skipped by AddSpawnedAttribute, so the repetition adds
    // nothing twice.
    GatherAttributeSubobjects();
    // The component's owner serves as both owner and avatar until someone sets other actors. The
    // test keeps this default from overwriting an InitAbilityActorInfo call made earlier with a
    // separate avatar.
    if (!ActorInfo.OwnerActor.IsValid()) InitAbilityActorInfo(GetOwner(), GetOwner());
}

void UAbilitySystemComponent::InitializeComponent()
{
    Super::InitializeComponent();
    GatherAttributeSubobjects();
    if (!ActorInfo.OwnerActor.IsValid()) InitAbilityActorInfo(GetOwner(), GetOwner());
}

void UAbilitySystemComponent::BeginPlay()
{
    Super::BeginPlay();
    GatherAttributeSubobjects();
}

void UAbilitySystemComponent::OnUnregister()
{
    // Takes the handles out of the global map, so that they no longer lead to an unregistered
    // component. The effects themselves stay in the container.
    for (const FActiveGameplayEffect& Effect : ActiveGameplayEffects.Effects) Effect.Handle.RemoveFromGlobalMap();
    Super::OnUnregister();
}

void UAbilitySystemComponent::InitAbilityActorInfo(AActor* InOwnerActor, AActor* InAvatarActor)
{
    ActorInfo.OwnerActor = InOwnerActor;
    ActorInfo.AvatarActor = InAvatarActor;
    ActorInfo.AbilitySystemComponent = this;
    // The serial grows with each call, even when the actors are the same, so a comparison with a
    // remembered number shows that the info was set again.
    ++ActorInfoSerial;
}

double UAbilitySystemComponent::GetWorldTime() const
{
    const UWorld* World = GetWorld();
    return World ? World->GetTimeSeconds() : 0.0;
}

void UAbilitySystemComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Effects are timed against absolute world time rather than DeltaTime, so a long frame is
    // caught up by comparing times and no remainder has to be carried over.
    TickActiveEffects(GetWorldTime());
}

void UAbilitySystemComponent::GatherAttributeSubobjects()
{
    // Entries of sets that were collected meanwhile are dropped.
    SpawnedAttributes.RemoveAll([](const TObjectPtr<UAttributeSet>& Set) { return !IsValid(Set.Get()); });
    TArray<UObject*> Children;
    if (AActor* Owner = GetOwner())
    {
        // Only direct children are wanted, hence the false. Both the owner and the component are
        // searched because either can be a set's outer: InitStats creates sets under the owner
        // when there is one.
        GetObjectsWithOuter(Owner, Children, false);
    }
    GetObjectsWithOuter(this, Children, false);
    for (UObject* Child : Children)
    {
        if (UAttributeSet* Set = Cast<UAttributeSet>(Child))
        {
            AddSpawnedAttribute(Set);
        }
    }
}

void UAbilitySystemComponent::AddSpawnedAttribute(UAttributeSet* Attribute)
{
    // Ignoring a set that is already listed lets the gathering run repeatedly and keeps the set
    // from being registered twice as a replicated subobject.
    if (!IsValid(Attribute) || SpawnedAttributes.Contains(Attribute))
    {
        return;
    }
    SpawnedAttributes.Add(Attribute);
    AActor* Owner = GetOwner();
    // Only the authority registers the set for replication, and only if both the actor replicates
    // and the set supports networking. Elsewhere the set is merely listed.
    if (Owner && Owner->HasAuthority() && Owner->GetIsReplicated() && Attribute->IsSupportedForNetworking())
    {
        Owner->AddReplicatedSubObject(Attribute);
    }
}

void UAbilitySystemComponent::RemoveSpawnedAttribute(UAttributeSet* Attribute)
{
    // The set has to leave the list before the aggregators are filtered, because the filter asks
    // that same list whether an attribute still has a set.
    if (SpawnedAttributes.Remove(Attribute) > 0)
    {
        if (AActor* Owner = GetOwner()) Owner->RemoveReplicatedSubObject(Attribute);
        // Aggregators of its attributes now have no set to write to.
        ActiveGameplayEffects.Aggregators.RemoveAll([this](const FAggregator& Aggregator) { return !HasAttributeSetForAttribute(Aggregator.Attribute); });
    }
}

UAttributeSet* UAbilitySystemComponent::GetAttributeSubobject(const UClass* AttributeClass) const
{
    if (!AttributeClass)
    {
        return nullptr;
    }
    for (const TObjectPtr<UAttributeSet>& Set : SpawnedAttributes)
    {
        // IsA also accepts a subclass of the class asked for, and the first match in the list
        // wins.
        if (IsValid(Set.Get()) && Set->IsA(AttributeClass))
        {
            return Set.Get();
        }
    }
    return nullptr;
}

const UAttributeSet* UAbilitySystemComponent::GetAttributeSet(TSubclassOf<UAttributeSet> AttributeSetClass) const
{
    return GetAttributeSubobject(AttributeSetClass.Get());
}

const UAttributeSet* UAbilitySystemComponent::InitStats(TSubclassOf<UAttributeSet> Attributes)
{
    if (!Attributes.Get()) return nullptr;
    // A second call for the same class returns the set already there, with its current values,
    // instead of creating another one.
    if (const UAttributeSet* Existing = GetAttributeSubobject(Attributes.Get())) return Existing;
    UObject* Outer = GetOwner() ? static_cast<UObject*>(GetOwner()) : static_cast<UObject*>(this);
    UAttributeSet* Set = NewObject<UAttributeSet>(Outer, Attributes.Get());
    AddSpawnedAttribute(Set);
    return Set;
}

bool UAbilitySystemComponent::HasAttributeSetForAttribute(const FGameplayAttribute& Attribute) const
{
    return Attribute.IsValid() && GetAttributeSubobject(Attribute.GetAttributeSetClass()) != nullptr;
}

void UAbilitySystemComponent::GetAllAttributes(TArray<FGameplayAttribute>& OutAttributes) const
{
    for (const TObjectPtr<UAttributeSet>& Set : SpawnedAttributes)
    {
        if (IsValid(Set.Get()))
        {
            UAttributeSet::GetAttributesFromSetClass(Set->GetClass(), OutAttributes);
        }
    }
}

// The base value lives in one of three places: in the attribute's data if it has any, otherwise in
// its aggregator, otherwise in the float itself. For a plain float with base 100 and a +20
// modifier, the set holds 120, so reading the set would count the modifier as part of the base. An
// attribute without a set reads as 0.
float UAbilitySystemComponent::GetNumericAttributeBase(const FGameplayAttribute& Attribute) const
{
    const UAttributeSet* Set = Attribute.IsValid() ? GetAttributeSubobject(Attribute.GetAttributeSetClass()) : nullptr;
    if (!Set)
    {
        return 0.0f;
    }
    if (const FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(Set))
    {
        return Data->GetBaseValue();
    }
    // A float attribute keeps its base in its aggregator once it has modifiers.
    if (const FAggregator* Aggregator = ActiveGameplayEffects.FindAggregator(Attribute))
    {
        return Aggregator->BaseValue;
    }
    return Attribute.GetNumericValue(Set);
}

float UAbilitySystemComponent::GetNumericAttribute(const FGameplayAttribute& Attribute) const
{
    const UAttributeSet* Set = Attribute.IsValid() ? GetAttributeSubobject(Attribute.GetAttributeSetClass()) : nullptr;
    return Set ? Attribute.GetNumericValue(Set) : 0.0f;
}

void UAbilitySystemComponent::SetNumericAttributeBase(const FGameplayAttribute& Attribute, float NewBaseValue)
{
    // An attribute with modifiers has its set and data at hand in its aggregator.
    const int32 AggregatorIndex = ActiveGameplayEffects.FindAggregatorIndex(Attribute);
    if (AggregatorIndex != INDEX_NONE && ActiveGameplayEffects.Aggregators[AggregatorIndex].OwnerSet)
    {
        FAggregator& Aggregator = ActiveGameplayEffects.Aggregators[AggregatorIndex];
        // The base is written to both places because both are read: GetNumericAttributeBase
        // prefers the data, while ExecuteModOnBase takes the aggregator's value. If they differed,
        // the next execution would start from an outdated base.
        if (Aggregator.Data) Aggregator.Data->SetBaseValue(NewBaseValue);
        Aggregator.BaseValue = NewBaseValue;
        // Inside a tick the attribute is evaluated once, after every execution of the frame.
        if (bDeferAggregatorUpdates)
        {
            // The base is already stored, so later executions in the same tick build on it and
            // only the evaluation waits. If a base goes from 100 to 90 to 80 in one tick, the
            // attribute is evaluated once, from 80.
            DirtyAggregatorsScratch.AddUnique(AggregatorIndex);
            return;
        }
        UpdateAggregatorValue(AggregatorIndex);
        return;
    }
    UAttributeSet* Set = Attribute.IsValid() ? GetAttributeSubobject(Attribute.GetAttributeSetClass()) : nullptr;
    if (!Set)
    {
        UE_LOG(LogAbilitySystemComponent, Warning,
               TEXT("UAbilitySystemComponent::SetNumericAttributeBase: No attribute set holds the attribute %s on %s."), *Attribute.GetName(),
               *GetPathName());
        return;
    }
    if (FGameplayAttributeData* Data = Attribute.GetGameplayAttributeData(Set))
    {
        Data->SetBaseValue(NewBaseValue);
    }
    // Without modifiers on the attribute its current value is its base value.
    const float Old = Attribute.GetNumericValue(Set);
    Attribute.SetNumericValueChecked(NewBaseValue, Set);
    // Listeners are told only when the number really changes; setting the same value again stays
    // silent.
    if (Old != NewBaseValue)
    {
        for (FAttributeDelegates& Entry : AttributeDelegates)
        {
            if (Entry.Attribute == Attribute) Entry.Delegate.Broadcast(NewBaseValue);
        }
    }
}

void UAbilitySystemComponent::ApplyModToAttribute(const FGameplayAttribute& Attribute, TEnumAsByte<EGameplayModOp::Type> ModifierOp,
                                                  float ModifierMagnitude)
{
    // Direct modifications are not predicted: only the authority makes them.
    if (!IsOwnerActorAuthoritative() || !HasAttributeSetForAttribute(Attribute))
    {
        return;
    }
    // The calculation starts from the base and not from the current value, so active modifiers are
    // not baked in. With a base of 100 shown as 120, an additive -30 makes the new base 70, not
    // 90.
    const float NewBase = ExecModOnBaseValue(GetNumericAttributeBase(Attribute), ModifierOp.GetValue(), ModifierMagnitude);
    SetNumericAttributeBase(Attribute, NewBase);
}

FAggregator* UAbilitySystemComponent::FindOrCreateAttributeAggregator(const FGameplayAttribute& Attribute)
{
    if (FAggregator* Existing = ActiveGameplayEffects.FindAggregator(Attribute)) return Existing;
    UAttributeSet* Set = Attribute.IsValid() ? GetAttributeSubobject(Attribute.GetAttributeSetClass()) : nullptr;
    if (!Set) return nullptr;
    // The base must be read before the aggregator is added. For a plain float attribute,
    // GetNumericAttributeBase would otherwise find the new aggregator and return its unfilled
    // BaseValue.
    const float Base = GetNumericAttributeBase(Attribute);
    FAggregator& Aggregator = ActiveGameplayEffects.Aggregators.AddDefaulted_GetRef();
    Aggregator.Attribute = Attribute;
    Aggregator.BaseValue = Base;
    Aggregator.OwnerSet = Set;
    Aggregator.Data = Attribute.GetGameplayAttributeData(Set);
    Set->OnAttributeAggregatorCreated(Attribute, &Aggregator);
    // The set's callback may have caused more aggregators to be added, which can move the array,
    // so the entry is looked up again. Callers should use the returned pointer at once for the
    // same reason.
    return ActiveGameplayEffects.FindAggregator(Attribute);
}

// Creates the entry on first request, so listeners can bind before the attribute has a set or any
// modifiers. Bind to the reference at once rather than keeping it, since it points into a list
// that grows with each new attribute.
FOnGameplayAttributeValueChange& UAbilitySystemComponent::GetGameplayAttributeValueChangeDelegate(const FGameplayAttribute& Attribute)
{
    for (FAttributeDelegates& Entry : AttributeDelegates)
    {
        if (Entry.Attribute == Attribute) return Entry.Delegate;
    }
    FAttributeDelegates& Added = AttributeDelegates.AddDefaulted_GetRef();
    Added.Attribute = Attribute;
    return Added.Delegate;
}

void UAbilitySystemComponent::UpdateAggregatorValue(int32 AggregatorIndex)
{
    FAggregator& Aggregator = ActiveGameplayEffects.Aggregators[AggregatorIndex];
    UAttributeSet* Set = Aggregator.OwnerSet;
    if (!Set) return;
    FAggregatorEvaluateParameters Parameters;
    // Predicted modifiers count towards the shown value, so a client sees the effect it has
    // predicted without waiting for the server.
    Parameters.IncludePredictiveMods = true;
    const float NewValue = Aggregator.Evaluate(Parameters);
    const float Old = Aggregator.Data ? Aggregator.Data->GetCurrentValue() : Aggregator.Attribute.GetNumericValue(Set);
    // An unchanged result ends here, so neither the set is written nor a listener called. The new
    // value is stored before the broadcast, and a listener that reads the attribute gets the same
    // number it was passed.
    if (Old == NewValue) return;
    if (Aggregator.Data)
    {
        Aggregator.Data->SetCurrentValue(NewValue);
    }
    else
    {
        Aggregator.Attribute.SetNumericValueChecked(NewValue, Set);
    }
    for (FAttributeDelegates& Entry : AttributeDelegates)
    {
        if (Entry.Attribute == Aggregator.Attribute) Entry.Delegate.Broadcast(NewValue);
    }
}

void UAbilitySystemComponent::RefreshAllAttributes()
{
    // Goes by index and rereads the count on each pass, because a listener called by the update
    // can cause an aggregator to be added.
    for (int32 Index = 0; Index < ActiveGameplayEffects.Aggregators.Num(); ++Index) UpdateAggregatorValue(Index);
}

bool UAbilitySystemComponent::IsOwnerActorAuthoritative() const
{
    const AActor* Owner = GetOwner();
    return Owner && Owner->HasAuthority();
}

// ---- Tags.

void UAbilitySystemComponent::GetOwnedGameplayTags(FGameplayTagContainer& TagContainer) const
{
    // The caller's container is emptied first, so the result replaces its contents instead of
    // adding to them.
    TagContainer.Reset();
    TagContainer.AppendTags(GameplayTagCountContainer.GetExplicitGameplayTags());
}

// Loose tags share one count per tag with the tags that effects grant. If an effect grants a tag
// and it is also added loosely, the count is 2, and removing the loose one leaves 1, so the tag is
// still owned.
void UAbilitySystemComponent::AddLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count)
{
    GameplayTagCountContainer.UpdateTagCount(GameplayTag, Count);
}

void UAbilitySystemComponent::AddLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count)
{
    GameplayTagCountContainer.UpdateTagCount(GameplayTags, Count);
}

void UAbilitySystemComponent::RemoveLooseGameplayTag(const FGameplayTag& GameplayTag, int32 Count)
{
    GameplayTagCountContainer.UpdateTagCount(GameplayTag, -Count);
}

void UAbilitySystemComponent::RemoveLooseGameplayTags(const FGameplayTagContainer& GameplayTags, int32 Count)
{
    GameplayTagCountContainer.UpdateTagCount(GameplayTags, -Count);
}

FOnGameplayEffectTagCountChanged& UAbilitySystemComponent::RegisterGameplayTagEvent(FGameplayTag Tag, EGameplayTagEventType::Type EventType)
{
    return GameplayTagCountContainer.RegisterGameplayTagEvent(Tag, EventType);
}

bool UAbilitySystemComponent::UnregisterGameplayTagEvent(FDelegateHandle DelegateHandle, FGameplayTag Tag, EGameplayTagEventType::Type EventType)
{
    return GameplayTagCountContainer.UnregisterGameplayTagEvent(DelegateHandle, Tag, EventType);
}

// Each call adds one to the count of each tag and needs a matching UnBlockAbilitiesWithTags.
// Active effects count in the same container, so a tag stays blocked until the last of its holders
// lets go.
void UAbilitySystemComponent::BlockAbilitiesWithTags(const FGameplayTagContainer& Tags)
{
    BlockedAbilityTags.UpdateTagCount(Tags, 1);
}

void UAbilitySystemComponent::UnBlockAbilitiesWithTags(const FGameplayTagContainer& Tags)
{
    BlockedAbilityTags.UpdateTagCount(Tags, -1);
}

bool UAbilitySystemComponent::AreAbilityTagsBlocked(const FGameplayTagContainer& Tags) const
{
    // An ability is blocked when one of its tags is, or lies below, a blocked tag.
    for (const FGameplayTag& Tag : Tags)
    {
        for (const FGameplayTag& Blocked : BlockedAbilityTags.GetExplicitGameplayTags())
        {
            // The direction matters: blocking Ability.Attack also stops an ability tagged
            // Ability.Attack.Melee, but blocking Ability.Attack.Melee does not stop one that is
            // tagged only Ability.Attack.
            if (Tag.MatchesTag(Blocked)) return true;
        }
    }
    return false;
}

// ---- Effects.

FGameplayEffectContextHandle UAbilitySystemComponent::MakeEffectContext() const
{
    TSharedPtr<FGameplayEffectContext> Context = MakeShared<FGameplayEffectContext>();
    // The cast is needed because this method is const while the context keeps a pointer through
    // which the instigator can be changed.
    Context->InstigatorAbilitySystemComponent = const_cast<UAbilitySystemComponent*>(this);
    Context->Instigator = ActorInfo.OwnerActor;
    Context->EffectCauser = ActorInfo.AvatarActor;
    return FGameplayEffectContextHandle(Context);
}

FGameplayEffectSpecHandle UAbilitySystemComponent::MakeOutgoingSpec(TSubclassOf<UGameplayEffect> GameplayEffectClass, float Level,
                                                                    FGameplayEffectContextHandle Context) const
{
    if (!GameplayEffectClass.Get()) return FGameplayEffectSpecHandle();
    if (!Context.IsValid()) Context = MakeEffectContext();
    // Specs made here for one class share its default object as their definition. Stacking relies
    // on this when it compares definitions by pointer.
    const UGameplayEffect* Def = GetDefault<UGameplayEffect>(GameplayEffectClass.Get());
    return FGameplayEffectSpecHandle(MakeShared<FGameplayEffectSpec>(Def, Context, Level));
}

FActiveGameplayEffectHandle UAbilitySystemComponent::ApplyGameplayEffectToSelf(const UGameplayEffect* GameplayEffect, float Level,
                                                                               const FGameplayEffectContextHandle& Context, FPredictionKey PredictionKey)
{
    if (!GameplayEffect) return FActiveGameplayEffectHandle();
    const FGameplayEffectSpec Spec(GameplayEffect, Context.IsValid() ? Context : MakeEffectContext(), Level);
    return ApplyGameplayEffectSpecToSelf(Spec, PredictionKey);
}

FActiveGameplayEffectHandle UAbilitySystemComponent::ApplyGameplayEffectSpecToTarget(const FGameplayEffectSpec& GameplayEffect,
                                                                                     UAbilitySystemComponent* Target, FPredictionKey PredictionKey)
{
    // The target applies the spec to itself, so it is the target's authority, tags and attributes
    // that decide the outcome, not those of this component.
    return Target ? Target->ApplyGameplayEffectSpecToSelf(GameplayEffect, PredictionKey) : FActiveGameplayEffectHandle();
}

void UAbilitySystemComponent::ExecuteModOnBase(const FGameplayAttribute& Attribute, EGameplayModOp::Type ModifierOp, float Magnitude)
{
    const FAggregator* Aggregator = ActiveGameplayEffects.FindAggregator(Attribute);
    // An attribute that no set holds is skipped here, before SetNumericAttributeBase could log a
    // warning about it. Unlike ApplyModToAttribute, this method does not test the authority.
    if (!(Aggregator && Aggregator->OwnerSet) && !HasAttributeSetForAttribute(Attribute)) return;
    const float Base = Aggregator && Aggregator->OwnerSet ? Aggregator->BaseValue : GetNumericAttributeBase(Attribute);
    SetNumericAttributeBase(Attribute, ExecModOnBaseValue(Base, ModifierOp, Magnitude));
}

void UAbilitySystemComponent::ExecuteEffectOnBase(const FGameplayEffectSpec& Spec)
{
    const UGameplayEffect* Def = Spec.GetDef();
    // The modifiers run in the order of the definition, and each starts from the base the previous
    // one left. With a base of 100, adding 20 and then multiplying by 0.5 gives 60, while the
    // opposite order gives 70.
    for (int32 Index = 0; Index < Def->Modifiers.Num(); ++Index)
    {
        const FGameplayModifierInfo& Modifier = Def->Modifiers[Index];
        ExecuteModOnBase(Modifier.Attribute, Modifier.ModifierOp.GetValue(), Spec.GetModifierMagnitude(Index));
    }
    // Executions are the server's: clients receive the values they make.
    if (Def->Executions.IsEmpty() || !IsOwnerActorAuthoritative()) return;
    const FGameplayEffectCustomExecutionParameters Parameters(Spec, this);
    for (const FGameplayEffectExecutionDefinition& Execution : Def->Executions)
    {
        if (!Execution.CalculationClass.Get()) continue;
        // Each execution gets a fresh output, which is applied before the next execution runs, so
        // a later one builds on the bases left by an earlier one.
        FGameplayEffectCustomExecutionOutput Output;
        GetDefault<UGameplayEffectExecutionCalculation>(Execution.CalculationClass.Get())->Execute(Parameters, Output);
        for (const FGameplayModifierEvaluatedData& Modifier : Output.GetOutputModifiers())
        {
            ExecuteModOnBase(Modifier.Attribute, Modifier.ModifierOp.GetValue(), Modifier.Magnitude);
        }
    }
}

// Adds (Sign 1) or takes back (Sign -1) what an effect contributes while it is active: granted
// tags, blocked tags and modifiers. The two calls must pair up, with the spec unchanged in
// between, or the tag counts drift. To change a stack count, callers therefore withdraw the
// effect, change it and add it again. An inhibited effect contributes nothing, so both directions
// return at once for it.
void UAbilitySystemComponent::ApplyEffectPresence(FActiveGameplayEffect& Effect, int32 Sign)
{
    if (Effect.bIsInhibited) return;
    FGameplayTagContainer Granted;
    Effect.Spec.GetAllGrantedTags(Granted);
    GameplayTagCountContainer.UpdateTagCount(Granted, Sign);
    BlockedAbilityTags.UpdateTagCount(Effect.Spec.GetDef()->GetBlockedAbilityTags(), Sign);
    // Periodic effects change base values when they execute; the others modify while active.
    if (Effect.GetPeriod() > 0.0f) return;
    const UGameplayEffect* Def = Effect.Spec.GetDef();
    for (int32 Index = 0; Index < Def->Modifiers.Num(); ++Index)
    {
        const FGameplayModifierInfo& Modifier = Def->Modifiers[Index];
        if (Sign > 0)
        {
            FAggregator* Aggregator = FindOrCreateAttributeAggregator(Modifier.Attribute);
            if (!Aggregator) continue;
            FAggregatorMod& Mod = Aggregator->Mods.AddDefaulted_GetRef();
            // The magnitude is copied when the modifier is added and does not follow later changes
            // of the spec. The handle stored with it is what the removal below searches for.
            Mod.EvaluatedMagnitude = Effect.Spec.GetModifierMagnitude(Index);
            Mod.Op = Modifier.ModifierOp;
            Mod.ActiveHandle = Effect.Handle;
            Mod.bIsPredicted = Effect.bIsPredicted;
        }
    }
    // Every aggregator that holds modifiers of this effect is re-evaluated (removal takes them out).
    for (int32 AggregatorIndex = 0; AggregatorIndex < ActiveGameplayEffects.Aggregators.Num(); ++AggregatorIndex)
    {
        // This pass starts after all modifiers are in, so an effect with two modifiers on one
        // attribute causes one evaluation and not two.
        FAggregator& Aggregator = ActiveGameplayEffects.Aggregators[AggregatorIndex];
        bool bTouched = false;
        if (Sign < 0)
        {
            bTouched = Aggregator.Mods.RemoveAll([&Effect](const FAggregatorMod& Mod) { return Mod.ActiveHandle == Effect.Handle; }) > 0;
        }
        else
        {
            for (const FAggregatorMod& Mod : Aggregator.Mods)
            {
                if (Mod.ActiveHandle == Effect.Handle) bTouched = true;
            }
        }
        if (bTouched)
        {
            UpdateAggregatorValue(AggregatorIndex);
            // The aggregator is indexed again instead of using the reference above, because
            // listeners called by the update may have made the array grow and move.
            ActiveGameplayEffects.Aggregators[AggregatorIndex].OnDirty.Broadcast(&ActiveGameplayEffects.Aggregators[AggregatorIndex]);
        }
    }
}

// Checks whether the spec may apply, then executes it, stacks it or adds it as an active effect.
// An invalid handle does not always mean a refusal, since an instant effect executed on the
// authority returns one as well. Tag answers wait for the end of the scope, so the effect behind a
// valid handle can already be inhibited or removed when the caller receives it.
FActiveGameplayEffectHandle UAbilitySystemComponent::ApplyGameplayEffectSpecToSelf(const FGameplayEffectSpec& InSpec, FPredictionKey PredictionKey)
{
    const UGameplayEffect* Def = InSpec.GetDef();
    if (!Def) return FActiveGameplayEffectHandle();
    const FTagChangeScope TagScope(*this);
    // Clients change state only under a prediction key; the server replicates the rest.
    const bool bAuthority = IsOwnerActorAuthoritative();
    if (!bAuthority && !PredictionKey.IsValidKey()) return FActiveGameplayEffectHandle();
    for (const TObjectPtr<UGameplayEffectComponent>& Component : Def->GEComponents)
    {
        if (Component && !Component->CanGameplayEffectApply(*this, InSpec)) return FActiveGameplayEffectHandle();
    }

    FGameplayEffectSpec Spec = InSpec;
    // The work is done on a copy because the incoming spec is const and may be applied to several
    // targets. The target is set before the magnitudes are calculated, so that the calculation has
    // it available.
    Spec.Target = this;
    Spec.CalculateModifierMagnitudes();

    // A predicted instant effect is held as an active one until the key is resolved, so that a
    // rejection can take it back.
    const bool bHoldPredictedInstant = !bAuthority && Def->DurationPolicy == EGameplayEffectDurationType::Instant;
    if (Def->DurationPolicy == EGameplayEffectDurationType::Instant && !bHoldPredictedInstant)
    {
        ExecuteEffectOnBase(Spec);
        OnGameplayEffectAppliedDelegateToSelf.Broadcast(this, Spec, FActiveGameplayEffectHandle());
        for (const TObjectPtr<UGameplayEffectComponent>& Component : Def->GEComponents)
        {
            if (Component) Component->OnGameplayEffectApplied(*this, Spec, PredictionKey);
        }
        return FActiveGameplayEffectHandle();
    }
    const double Now = GetWorldTime();

    // Stacking into an existing effect of the same definition.
    if (Def->StackingType != EGameplayEffectStackingType::None)
    {
        for (FActiveGameplayEffect& Existing : ActiveGameplayEffects.Effects)
        {
            if (Existing.IsPendingRemove || Existing.Spec.GetDef() != Def) continue;
            // When stacks are kept per source, the same definition from two instigators forms two
            // separate effects. With the other stacking types it joins the first match, whoever
            // applied it.
            if (Def->StackingType == EGameplayEffectStackingType::AggregateBySource &&
                Existing.Spec.GetContext().GetInstigatorAbilitySystemComponent() != Spec.GetContext().GetInstigatorAbilitySystemComponent())
            {
                continue;
            }
            const FActiveGameplayEffectHandle Handle = Existing.Handle;
            const int32 Limit = Def->StackLimitCount > 0 ? Def->StackLimitCount : std::numeric_limits<int32>::max();
            // The old contribution is taken out while the spec still has its old stack count, and
            // the new one is added after the magnitudes are recalculated.
            ApplyEffectPresence(Existing, -1);
            FActiveGameplayEffect* Again = ActiveGameplayEffects.Find(Handle);
            // The count is capped, not refused: 3 stacks plus 4 more under a limit of 5 give 5. A
            // limit of 0 or less means no cap.
            Again->Spec.StackCount = FMath::Min(Limit, Again->Spec.StackCount + Spec.StackCount);
            Again->Spec.CalculateModifierMagnitudes();
            // The duration starts over with the new stack, but NextPeriodTime is left alone, so a
            // running period keeps its rhythm.
            Again->StartWorldTime = Now;
            ApplyEffectPresence(*Again, 1);
            ++ActiveEffectsVersion;
            RebuildReplicatedEffects();
            return Handle;
        }
    }

    FActiveGameplayEffect& Added = ActiveGameplayEffects.Effects.AddDefaulted_GetRef();
    Added.Handle = FActiveGameplayEffectHandle::GenerateNewHandle(this);
    Added.Spec = Spec;
    Added.PredictionKey = PredictionKey;
    Added.bIsPredicted = !bAuthority;
    Added.StartWorldTime = Now;
    // With a duration of -1 the held effect does not run out by time and stays until it is removed
    // explicitly.
    if (bHoldPredictedInstant) Added.Spec.Duration = -1.0f;
    // The first regular period falls one full period after the application: an effect with a
    // period of 2 applied at time 10 is due at 12. An execution at the moment of application is
    // handled separately below.
    Added.NextPeriodTime = Now + Added.GetPeriod();
    // An effect whose ongoing requirements do not hold starts inhibited.
    if (const UTargetTagRequirementsGameplayEffectComponent* Requirements = Def->FindComponent<UTargetTagRequirementsGameplayEffectComponent>())
    {
        // This has to be settled before ApplyEffectPresence, which skips inhibited effects. The
        // effect's own granted tags are not counted yet, so they cannot help to meet its
        // requirements.
        Added.bIsInhibited = !bHoldPredictedInstant && !Requirements->OngoingTagRequirements.RequirementsMet(GetOwnedGameplayTags());
    }
    const FActiveGameplayEffectHandle Handle = Added.Handle;
    ApplyEffectPresence(Added, 1);
    // Adding the effect can call attribute listeners, and these may change the effect array, so
    // the effect is fetched again by its handle instead of using Added.
    FActiveGameplayEffect* Effect = ActiveGameplayEffects.Find(Handle);
    if (Effect->GetPeriod() > 0.0f && Def->bExecutePeriodicEffectOnApplication && !Effect->bIsInhibited) ExecuteEffectOnBase(Effect->Spec);
    ++ActiveEffectsVersion;
    RebuildReplicatedEffects();

    OnActiveGameplayEffectAddedDelegateToSelf.Broadcast(this, Effect->Spec, Handle);
    OnGameplayEffectAppliedDelegateToSelf.Broadcast(this, Effect->Spec, Handle);
    // The components get a copy, because one of them may change the active effects while Effect
    // points into their array.
    const FGameplayEffectSpec AppliedSpec = Effect->Spec;
    for (const TObjectPtr<UGameplayEffectComponent>& Component : Def->GEComponents)
    {
        if (Component) Component->OnGameplayEffectApplied(*this, AppliedSpec, PredictionKey);
    }
    return Handle;
}

void UAbilitySystemComponent::RemoveActiveEffectAt(int32 Index, bool bPrematureRemoval)
{
    FActiveGameplayEffect& Effect = ActiveGameplayEffects.Effects[Index];
    // The mark makes stacking, tag evaluation and a second removal pass over this effect while its
    // contribution is being withdrawn, which can already call listeners.
    Effect.IsPendingRemove = true;
    ApplyEffectPresence(Effect, -1);
    // The listeners see the effect as it was; the array keeps its order (contributions list by it).
    const FActiveGameplayEffect Removed = ActiveGameplayEffects.Effects[Index];
    // The effect leaves the array and the global map before the removal listeners run. A listener
    // that looks up the handle no longer finds it and works from the Removed copy.
    ActiveGameplayEffects.Effects.RemoveAt(Index);
    Removed.Handle.RemoveFromGlobalMap();
    ++ActiveEffectsVersion;
    RebuildReplicatedEffects();
    OnActiveGameplayEffectRemoved(Removed);
    OnAnyGameplayEffectRemoved.Broadcast(Removed);
    if (const UGameplayEffect* Def = Removed.Spec.GetDef())
    {
        for (const TObjectPtr<UGameplayEffectComponent>& Component : Def->GEComponents)
        {
            if (Component) Component->OnActiveGameplayEffectRemoved(*this, Removed, bPrematureRemoval);
        }
    }
}

bool UAbilitySystemComponent::RemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove)
{
    return InternalRemoveActiveGameplayEffect(Handle, StacksToRemove);
}

// Removes some stacks or the whole effect. With 5 stacks, removing 2 leaves 3, while removing 5 or
// more, or passing 0 or a negative number, removes the effect. It returns false when no effect
// with that handle is left to remove.
bool UAbilitySystemComponent::InternalRemoveActiveGameplayEffect(FActiveGameplayEffectHandle Handle, int32 StacksToRemove, bool bPrematureRemoval)
{
    const FTagChangeScope TagScope(*this);
    for (int32 Index = 0; Index < ActiveGameplayEffects.Effects.Num(); ++Index)
    {
        FActiveGameplayEffect& Effect = ActiveGameplayEffects.Effects[Index];
        if (Effect.Handle != Handle || Effect.IsPendingRemove) continue;
        if (StacksToRemove > 0 && Effect.Spec.StackCount > StacksToRemove)
        {
            ApplyEffectPresence(Effect, -1);
            FActiveGameplayEffect* Again = ActiveGameplayEffects.Find(Handle);
            Again->Spec.StackCount -= StacksToRemove;
            Again->Spec.CalculateModifierMagnitudes();
            ApplyEffectPresence(*Again, 1);
            ++ActiveEffectsVersion;
            RebuildReplicatedEffects();
            return true;
        }
        RemoveActiveEffectAt(Index, bPrematureRemoval);
        // Returning right after the removal matters, since the array has shifted and listeners may
        // have changed it further.
        return true;
    }
    return false;
}

int32 UAbilitySystemComponent::RemoveActiveGameplayEffectBySourceEffect(TSubclassOf<UGameplayEffect> GameplayEffect, int32 StacksToRemove)
{
    // The handles are collected first because each removal changes the array being walked. The
    // class must match exactly, so effects of a subclass are not removed.
    TArray<FActiveGameplayEffectHandle> Matching;
    for (const FActiveGameplayEffect& Effect : ActiveGameplayEffects.Effects)
    {
        if (Effect.Spec.GetDef() && GameplayEffect.Get() && Effect.Spec.GetDef()->GetClass() == GameplayEffect.Get()) Matching.Add(Effect.Handle);
    }
    int32 Removed = 0;
    for (const FActiveGameplayEffectHandle& Handle : Matching) Removed += RemoveActiveGameplayEffect(Handle, StacksToRemove) ? 1 : 0;
    return Removed;
}

// The pointer leads into the effect array and is good only until effects are added or removed.
// Keep the handle and ask again instead.
const FActiveGameplayEffect* UAbilitySystemComponent::GetActiveGameplayEffect(FActiveGameplayEffectHandle Handle) const
{
    return ActiveGameplayEffects.Find(Handle);
}

TArray<FActiveGameplayEffectHandle> UAbilitySystemComponent::GetActiveEffectHandles() const
{
    TArray<FActiveGameplayEffectHandle> Handles;
    for (const FActiveGameplayEffect& Effect : ActiveGameplayEffects.Effects) Handles.Add(Effect.Handle);
    return Handles;
}

int32 UAbilitySystemComponent::GetGameplayEffectCount(TSubclassOf<UGameplayEffect> SourceGameplayEffect) const
{
    int32 Count = 0;
    for (const FActiveGameplayEffect& Effect : ActiveGameplayEffects.Effects)
    {
        // Counts stacks and not effects: one effect with 3 stacks and another with 1 give 4.
        if (Effect.Spec.GetDef() && Effect.Spec.GetDef()->GetClass() == SourceGameplayEffect.Get()) Count += Effect.Spec.StackCount;
    }
    return Count;
}

void UAbilitySystemComponent::ModifyActiveEffectStartTime(FActiveGameplayEffectHandle Handle, float StartTimeDiff)
{
    if (FActiveGameplayEffect* Effect = ActiveGameplayEffects.Find(Handle))
    {
        // A positive difference moves the start later and a negative one earlier. The next period
        // is not moved with it.
        Effect->StartWorldTime += StartTimeDiff;
        ++ActiveEffectsVersion;
        RebuildReplicatedEffects();
    }
}

void UAbilitySystemComponent::SetActiveEffectDuration(FActiveGameplayEffectHandle Handle, float NewDuration)
{
    if (FActiveGameplayEffect* Effect = ActiveGameplayEffects.Find(Handle))
    {
        // The start time is kept, so the new duration counts from the original start and not from
        // this call.
        Effect->Spec.Duration = NewDuration;
        ++ActiveEffectsVersion;
        RebuildReplicatedEffects();
    }
}

// Runs in three steps: execute the due periods, evaluate each changed attribute once, then remove
// the effects that have run out. An effect that ends in this frame therefore still gets its last
// periods before it goes.
void UAbilitySystemComponent::TickActiveEffects(double WorldTime)
{
    const FTagChangeScope TagScope(*this);
    ExpiredScratch.Reset();
    DirtyAggregatorsScratch.Reset();
    bDeferAggregatorUpdates = true;
    const bool bAuthority = IsOwnerActorAuthoritative();
    // The timings are a compact copy of what the loop needs, with the same indices as Effects. The
    // version tells the container whether the copy is out of date, so code that changes the
    // effects must raise it.
    ActiveGameplayEffects.RefreshTimings(ActiveEffectsVersion);
    TArray<FActiveGameplayEffectsContainer::FTiming>& Timings = ActiveGameplayEffects.Timings;
    for (int32 Index = 0; Index < Timings.Num(); ++Index)
    {
        FActiveGameplayEffectsContainer::FTiming& Timing = Timings[Index];
        if (Timing.bPendingRemove) continue;
        // Periods due before the end execute first (on the authority: clients receive the values).
        if (Timing.Period > 0.0f && Timing.NextPeriodTime <= WorldTime)
        {
            FActiveGameplayEffect& Effect = ActiveGameplayEffects.Effects[Index];
            // Catches up on all periods missed in a long frame and includes one that falls exactly
            // on the end. With a period of 1, the next due at 3, the end at 5 and the time at 5.5,
            // it executes for 3, 4 and 5 and leaves 6 as the next. A negative EndTime means no
            // end.
            while (Timing.NextPeriodTime <= WorldTime && (Timing.EndTime < 0.0 || Timing.NextPeriodTime <= Timing.EndTime))
            {
                // An inhibited effect keeps its rhythm but does not execute.
                if (bAuthority && !Timing.bInhibited) ExecuteEffectOnBase(Effect.Spec);
                Timing.NextPeriodTime += Timing.Period;
            }
            // The advanced time is written back to the effect, so that timings rebuilt from it do
            // not execute the same periods again.
            Effect.NextPeriodTime = Timing.NextPeriodTime;
        }
        // A client lets only its own predicted effects run out; for the others it waits for the
        // server to remove them.
        if (Timing.EndTime >= 0.0 && WorldTime >= Timing.EndTime && (bAuthority || Timing.bPredicted))
        {
            // Removal waits until the loop is done, since taking an effect out here would shift
            // the indices that Timings and Effects share.
            ExpiredScratch.Add(ActiveGameplayEffects.Effects[Index].Handle);
        }
    }
    // The flag is cleared before the evaluation. A listener that sets a base value is then
    // evaluated at once and does not add to the list being walked.
    bDeferAggregatorUpdates = false;
    for (const int32 AggregatorIndex : DirtyAggregatorsScratch)
    {
        if (ActiveGameplayEffects.Aggregators.IsValidIndex(AggregatorIndex)) UpdateAggregatorValue(AggregatorIndex);
    }
    // The false marks the removal as a natural end, which lets the effect's components tell it
    // from one that was cut short.
    for (const FActiveGameplayEffectHandle& Handle : ExpiredScratch) InternalRemoveActiveGameplayEffect(Handle, -1, false);
}

bool UAbilitySystemComponent::IsActiveGameplayEffectInhibited(FActiveGameplayEffectHandle Handle) const
{
    const FActiveGameplayEffect* Effect = ActiveGameplayEffects.Find(Handle);
    return Effect && Effect->bIsInhibited;
}

void UAbilitySystemComponent::SetEffectInhibited(FActiveGameplayEffectHandle Handle, bool bInhibited)
{
    const FTagChangeScope TagScope(*this);
    FActiveGameplayEffect* Effect = ActiveGameplayEffects.Find(Handle);
    if (!Effect || Effect->bIsInhibited == bInhibited) return;
    if (bInhibited)
    {
        // The order differs between the two branches because ApplyEffectPresence ignores inhibited
        // effects. The contribution must be withdrawn before the flag is set, and the flag cleared
        // before the contribution is added back, or the tags and modifiers would not change.
        ApplyEffectPresence(*Effect, -1);
        Effect = ActiveGameplayEffects.Find(Handle);
        Effect->bIsInhibited = true;
    }
    else
    {
        Effect->bIsInhibited = false;
        ApplyEffectPresence(*Effect, 1);
    }
    ++ActiveEffectsVersion;
    RebuildReplicatedEffects();
}

// Scopes may nest: removing an effect during a tick opens a second one. Only the end of the
// outermost scope answers the queued changes, so the effect lists are not altered by tag answers
// in the middle of an operation.
UAbilitySystemComponent::FTagChangeScope::FTagChangeScope(UAbilitySystemComponent& InComponent) : Component(InComponent)
{
    ++Component.TagChangeScopeDepth;
}

UAbilitySystemComponent::FTagChangeScope::~FTagChangeScope()
{
    if (--Component.TagChangeScopeDepth == 0 && !Component.PendingTagChanges.IsEmpty()) Component.ProcessPendingTagChanges();
}

void UAbilitySystemComponent::OnOwnedTagCountChanged(FGameplayTag Tag, int32 NewCount)
{
    // What gets queued is whether the tag is owned at this moment, not the count. Outside a scope,
    // as with a plain loose tag, the change is answered immediately.
    PendingTagChanges.Add(TPair<FGameplayTag, bool>(Tag, NewCount > 0));
    if (TagChangeScopeDepth == 0) ProcessPendingTagChanges();
}

void UAbilitySystemComponent::ProcessPendingTagChanges()
{
    // The answers below open scopes of their own, whose ends call this method again. Those calls
    // return here, and the changes they leave in the queue are taken up by the next round.
    if (bProcessingTagChanges) return;
    bProcessingTagChanges = true;
    // Answers can change tags again (an inhibited effect takes its tags away, a triggered ability
    // adds its own); a few rounds settle any sane set of definitions, and definitions that chase
    // each other stop there.
    constexpr int32 MaxRounds = 8;
    int32 Round = 0;
    for (; Round < MaxRounds && !PendingTagChanges.IsEmpty(); ++Round)
    {
        // The swap gives this round a fixed list, while changes caused by the answers collect in
        // the other array for the next round.
        Swap(ProcessingTagChanges, PendingTagChanges);
        PendingTagChanges.Reset();
        // Effect requirements are settled before the triggers, so an ability triggered by a tag
        // starts with the effects already inhibited or removed accordingly.
        EvaluateEffectTagRequirements();
        for (const TPair<FGameplayTag, bool>& Change : ProcessingTagChanges) HandleOwnedTagTriggers(Change.Key, Change.Value);
        ProcessingTagChanges.Reset();
    }
    if (!PendingTagChanges.IsEmpty())
    {
        UE_LOG(LogAbilitySystemComponent, Warning, TEXT("%s: the answers to its owned tags (effect requirements, ability triggers) did not settle after %d rounds."), *GetPathName(), MaxRounds);
        // Whatever is still queued is dropped, so that it does not start the same chase again at
        // the next tag change.
        PendingTagChanges.Reset();
    }
    bProcessingTagChanges = false;
}

void UAbilitySystemComponent::EvaluateEffectTagRequirements()
{
    TArray<FActiveGameplayEffectHandle> ToRemove;
    for (int32 Index = 0; Index < ActiveGameplayEffects.Effects.Num(); ++Index)
    {
        const FActiveGameplayEffect& Effect = ActiveGameplayEffects.Effects[Index];
        // Copies of the server's effects follow the server's decision.
        if (Effect.IsPendingRemove || Effect.ServerHandle != INDEX_NONE || !Effect.Spec.GetDef()) continue;
        // A client judges only the effects it predicted itself.
        if (!IsOwnerActorAuthoritative() && !Effect.bIsPredicted) continue;
        const UTargetTagRequirementsGameplayEffectComponent* Requirements =
            Effect.Spec.GetDef()->FindComponent<UTargetTagRequirementsGameplayEffectComponent>();
        if (!Requirements) continue;
        // The tags are read anew for each effect, since inhibiting an earlier one in this loop may
        // already have taken some away.
        const FGameplayTagContainer& Owned = GetOwnedGameplayTags();
        // Empty requirements count as met, so without the first test an effect that defines no
        // removal condition would be removed at once. Removal is checked before inhibition because
        // an effect about to go need not be switched.
        if (!Requirements->RemovalTagRequirements.IsEmpty() && Requirements->RemovalTagRequirements.RequirementsMet(Owned))
        {
            ToRemove.Add(Effect.Handle);
            continue;
        }
        const bool bInhibit = !Requirements->OngoingTagRequirements.RequirementsMet(Owned);
        if (bInhibit != Effect.bIsInhibited) SetEffectInhibited(Effect.Handle, bInhibit);
    }
    // The removals come after the loop because they shift the array it walks by index. Their own
    // tag changes are queued and lead to another round.
    for (const FActiveGameplayEffectHandle& Handle : ToRemove) InternalRemoveActiveGameplayEffect(Handle, -1);
}
