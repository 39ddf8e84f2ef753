/*
 * Turns a gameplay effect definition into the numbers and tags of one application. An
 * FGameplayEffectSpec joins a definition with a context and a level, and its
 * CalculateModifierMagnitudes asks each modifier for a value, which may come from a scalable
 * float, a captured attribute, a calculation class or a number the caller stored on the spec.
 * Those inputs, the target and the stack count therefore have to be in place before that call.
 * Components attached to the definition supply its tags, its tag requirements and the follow-up
 * effects that are applied when it starts or ends. The registrations at the top expose these types
 * to reflection.
 */
#include "GameplayEffect.h"

#include "AbilitySystemComponent.h"
#include "AbilitySystemLog.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_ENUM(EGameplayEffectDurationType)
    .Value("Instant", EGameplayEffectDurationType::Instant)
    .Value("Infinite", EGameplayEffectDurationType::Infinite)
    .Value("HasDuration", EGameplayEffectDurationType::HasDuration);

IMPLEMENT_ENUM(EGameplayEffectMagnitudeCalculation)
    .Value("ScalableFloat", EGameplayEffectMagnitudeCalculation::ScalableFloat)
    .Value("AttributeBased", EGameplayEffectMagnitudeCalculation::AttributeBased)
    .Value("CustomCalculationClass", EGameplayEffectMagnitudeCalculation::CustomCalculationClass)
    .Value("SetByCaller", EGameplayEffectMagnitudeCalculation::SetByCaller);

IMPLEMENT_ENUM(EGameplayEffectAttributeCaptureSource)
    .Value("Source", EGameplayEffectAttributeCaptureSource::Source)
    .Value("Target", EGameplayEffectAttributeCaptureSource::Target);

IMPLEMENT_ENUM(EGameplayEffectStackingType)
    .Value("None", EGameplayEffectStackingType::None)
    .Value("AggregateBySource", EGameplayEffectStackingType::AggregateBySource)
    .Value("AggregateByTarget", EGameplayEffectStackingType::AggregateByTarget);

IMPLEMENT_STRUCT(FGameplayEffectAttributeCaptureDefinition)
    .Property("AttributeToCapture", &ThisStruct::AttributeToCapture, CPF_Edit)
    .Property("AttributeSource", &ThisStruct::AttributeSource, CPF_Edit)
    .Property("bSnapshot", &ThisStruct::bSnapshot, CPF_Edit);

// The three scalable floats combine as Coefficient * (captured value + PreMultiplyAdditiveValue) +
// PostMultiplyAdditiveValue, each read at the spec's level.
IMPLEMENT_STRUCT(FAttributeBasedFloat)
    .Property("Coefficient", &ThisStruct::Coefficient, CPF_Edit)
    .Property("PreMultiplyAdditiveValue", &ThisStruct::PreMultiplyAdditiveValue, CPF_Edit)
    .Property("PostMultiplyAdditiveValue", &ThisStruct::PostMultiplyAdditiveValue, CPF_Edit)
    .Property("BackingAttribute", &ThisStruct::BackingAttribute, CPF_Edit)
    .Property("SourceTagFilter", &ThisStruct::SourceTagFilter, CPF_Edit)
    .Property("TargetTagFilter", &ThisStruct::TargetTagFilter, CPF_Edit);

// A valid DataTag wins over DataName; the name is looked up only when the tag is not valid.
IMPLEMENT_STRUCT(FSetByCallerFloat)
    .Property("DataName", &ThisStruct::DataName, CPF_Edit)
    .Property("DataTag", &ThisStruct::DataTag, CPF_Edit);

// Uses the same formula as FAttributeBasedFloat, with the result of the calculation class in place
// of the captured attribute.
IMPLEMENT_STRUCT(FCustomCalculationBasedFloat)
    .Property("CalculationClassMagnitude", &ThisStruct::CalculationClassMagnitude, CPF_Edit)
    .Property("Coefficient", &ThisStruct::Coefficient, CPF_Edit)
    .Property("PreMultiplyAdditiveValue", &ThisStruct::PreMultiplyAdditiveValue, CPF_Edit)
    .Property("PostMultiplyAdditiveValue", &ThisStruct::PostMultiplyAdditiveValue, CPF_Edit);

// MagnitudeCalculationType decides which of the four magnitude members is read; values set in the
// other three have no effect on the result.
IMPLEMENT_STRUCT(FGameplayEffectModifierMagnitude)
    .Property("MagnitudeCalculationType", &ThisStruct::MagnitudeCalculationType, CPF_Edit)
    .Property("ScalableFloatMagnitude", &ThisStruct::ScalableFloatMagnitude, CPF_Edit)
    .Property("AttributeBasedMagnitude", &ThisStruct::AttributeBasedMagnitude, CPF_Edit)
    .Property("CustomMagnitude", &ThisStruct::CustomMagnitude, CPF_Edit)
    .Property("SetByCallerMagnitude", &ThisStruct::SetByCallerMagnitude, CPF_Edit);

// A modifier's position in the effect's Modifiers array is also its index into the spec's
// ModifierMagnitudes.
IMPLEMENT_STRUCT(FGameplayModifierInfo)
    .Property("Attribute", &ThisStruct::Attribute, CPF_Edit)
    .Property("ModifierOp", &ThisStruct::ModifierOp, CPF_Edit)
    .Property("ModifierMagnitude", &ThisStruct::ModifierMagnitude, CPF_Edit);

IMPLEMENT_CLASS(UGameplayModMagnitudeCalculation);
IMPLEMENT_CLASS(UGameplayEffectExecutionCalculation);
IMPLEMENT_STRUCT(FGameplayEffectExecutionDefinition).Property("CalculationClass", &ThisStruct::CalculationClass, CPF_Edit);

// What scripts read of an application; the context, the captures and the target stay native.
IMPLEMENT_STRUCT(FGameplayEffectSpec)
    .Property("Def", &ThisStruct::Def)
    .Property("Level", &ThisStruct::Level)
    .Property("Duration", &ThisStruct::Duration)
    .Property("Period", &ThisStruct::Period)
    .Property("StackCount", &ThisStruct::StackCount)
    .Property("DynamicGrantedTags", &ThisStruct::DynamicGrantedTags)
    .Property("ModifierMagnitudes", &ThisStruct::ModifierMagnitudes);

IMPLEMENT_STRUCT(FGameplayEffectCue)
    .Property("MagnitudeAttribute", &ThisStruct::MagnitudeAttribute, CPF_Edit)
    .Property("MinLevel", &ThisStruct::MinLevel, CPF_Edit)
    .Property("MaxLevel", &ThisStruct::MaxLevel, CPF_Edit)
    .Property("GameplayCueTags", &ThisStruct::GameplayCueTags, CPF_Edit);

// An empty RequiredSourceTags means the effect is applied unconditionally, even if the context has
// no source component.
IMPLEMENT_STRUCT(FConditionalGameplayEffect)
    .Property("EffectClass", &ThisStruct::EffectClass, CPF_Edit)
    .Property("RequiredSourceTags", &ThisStruct::RequiredSourceTags, CPF_Edit);

IMPLEMENT_CLASS(UGameplayEffectComponent);
IMPLEMENT_CLASS(UGameplayEffectUIData);
IMPLEMENT_CLASS(UTargetTagsGameplayEffectComponent)
    .Property("InheritableGrantedTagsContainer", &ThisClass::InheritableGrantedTagsContainer, CPF_Edit);
IMPLEMENT_CLASS(UAssetTagsGameplayEffectComponent).Property("InheritableAssetTags", &ThisClass::InheritableAssetTags, CPF_Edit);
IMPLEMENT_CLASS(UBlockAbilityTagsGameplayEffectComponent)
    .Property("InheritableBlockedAbilityTagsContainer", &ThisClass::InheritableBlockedAbilityTagsContainer, CPF_Edit);
IMPLEMENT_CLASS(UTargetTagRequirementsGameplayEffectComponent)
    .Property("ApplicationTagRequirements", &ThisClass::ApplicationTagRequirements, CPF_Edit)
    .Property("OngoingTagRequirements", &ThisClass::OngoingTagRequirements, CPF_Edit)
    .Property("RemovalTagRequirements", &ThisClass::RemovalTagRequirements, CPF_Edit);
// The copy flag affects OnApplicationGameplayEffects alone; effects applied on completion never
// receive the set-by-caller values of the effect that ended.
IMPLEMENT_CLASS(UAdditionalEffectsGameplayEffectComponent)
    .Property("bOnApplicationCopyDataFromOriginalSpec", &ThisClass::bOnApplicationCopyDataFromOriginalSpec, CPF_Edit)
    .Property("OnApplicationGameplayEffects", &ThisClass::OnApplicationGameplayEffects, CPF_Edit)
    .Property("OnCompleteAlways", &ThisClass::OnCompleteAlways, CPF_Edit)
    .Property("OnCompleteNormal", &ThisClass::OnCompleteNormal, CPF_Edit)
    .Property("OnCompletePrematurely", &ThisClass::OnCompletePrematurely, CPF_Edit);

// GEComponents is marked as an instanced reference because its entries are objects created with
// the effect as their outer, see FindOrAddComponent.
IMPLEMENT_CLASS(UGameplayEffect)
    .Property("DurationPolicy", &ThisClass::DurationPolicy, CPF_Edit)
    .Property("DurationMagnitude", &ThisClass::DurationMagnitude, CPF_Edit)
    .Property("Period", &ThisClass::Period, CPF_Edit)
    .Property("bExecutePeriodicEffectOnApplication", &ThisClass::bExecutePeriodicEffectOnApplication, CPF_Edit)
    .Property("Modifiers", &ThisClass::Modifiers, CPF_Edit)
    .Property("Executions", &ThisClass::Executions, CPF_Edit)
    .Property("StackingType", &ThisClass::StackingType, CPF_Edit)
    .Property("StackLimitCount", &ThisClass::StackLimitCount, CPF_Edit)
    .Property("GameplayCues", &ThisClass::GameplayCues, CPF_Edit)
    .Property("GEComponents", &ThisClass::GEComponents, CPF_Edit | CPF_InstancedReference);

namespace
{
// The tag getters return references, so an effect without the matching component needs an empty
// container that outlives the call.
const FGameplayTagContainer GEmptyEffectTags;

// The magnitude of an attribute-based float: the captured attribute's current value on the source
// (the context's instigator component) or on the target.
float CalculateAttributeBasedMagnitude(const FAttributeBasedFloat& Based, const FGameplayEffectSpec& Spec)
{
    // The result of AttemptCapture is ignored on purpose of the formula: a failed capture writes 0
    // and the additive terms still count. With coefficient 2, pre 10 and post 5, a captured 50
    // gives 2 * (50 + 10) + 5 = 125, and a failed capture gives 2 * (0 + 10) + 5 = 25.
    float Captured = 0.0f;
    Based.BackingAttribute.AttemptCapture(Spec, Captured);
    const float Level = Spec.GetLevel();
    return Based.Coefficient.GetValueAtLevel(Level) * (Captured + Based.PreMultiplyAdditiveValue.GetValueAtLevel(Level)) +
           Based.PostMultiplyAdditiveValue.GetValueAtLevel(Level);
}
}

// Reads the attribute from the live component at the moment of the call. A target capture depends
// on Spec.Target having been set beforehand; a source capture goes through the effect context
// instead.
bool FGameplayEffectAttributeCaptureDefinition::AttemptCapture(const FGameplayEffectSpec& Spec, float& OutValue) const
{
    const UAbilitySystemComponent* Component =
        AttributeSource == EGameplayEffectAttributeCaptureSource::Source ? Spec.GetContext().GetInstigatorAbilitySystemComponent() : Spec.Target.Get();
    // Written before the checks so that a caller that ignores the return value still gets 0 rather
    // than an old number.
    OutValue = 0.0f;
    // False means there was no component or no attribute set for this attribute, which lets
    // callers tell a missing attribute from one whose value really is 0.
    if (!Component || !Component->HasAttributeSetForAttribute(AttributeToCapture)) return false;
    OutValue = Component->GetNumericAttribute(AttributeToCapture);
    return true;
}

bool UGameplayModMagnitudeCalculation::GetCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Definition,
                                                                     const FGameplayEffectSpec& Spec, float& OutMagnitude) const
{
    return Definition.AttemptCapture(Spec, OutMagnitude);
}

// Asks for a warning when the tag was never set and falls back to 0, so a calculation class cannot
// tell a missing value from a stored 0 by the result.
float UGameplayModMagnitudeCalculation::GetSetByCallerMagnitudeByTag(const FGameplayEffectSpec& Spec, const FGameplayTag& Tag) const
{
    return Spec.GetSetByCallerMagnitude(Tag, true, 0.0f);
}

UAbilitySystemComponent* FGameplayEffectCustomExecutionParameters::GetSourceAbilitySystemComponent() const
{
    return Spec.GetContext().GetInstigatorAbilitySystemComponent();
}

// Takes the same path as the magnitude calculations, so an execution and a modifier capturing the
// same definition read the same component.
bool FGameplayEffectCustomExecutionParameters::AttemptCalculateCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Definition,
                                                                                        float& OutMagnitude) const
{
    return Definition.AttemptCapture(Spec, OutMagnitude);
}

namespace
{
// How deep additional effects are applying additional effects now.
int32 GAdditionalEffectsDepth = 0;
// Bounds effects that apply each other in a circle. An effect that applies itself on application
// gets 16 nested applications, at depths 0 to 15; the next one finds the depth at 16 and is
// refused with a warning.
constexpr int32 MaxAdditionalEffectsDepth = 16;

// Builds a fresh spec from the class defaults and applies it to the target, keeping the context
// and level of the original. The new effect is thus credited to the same instigator. An unset
// class is skipped silently, since lists may hold empty entries.
void ApplyAdditionalEffect(UAbilitySystemComponent& Target, TSubclassOf<UGameplayEffect> EffectClass, const FGameplayEffectSpec& Original, bool bCopyData,
                           const FPredictionKey& Key)
{
    if (!EffectClass.Get()) return;
    if (GAdditionalEffectsDepth >= MaxAdditionalEffectsDepth)
    {
        UE_LOG(LogAbilitySystemComponent, Warning, TEXT("Additional effects of %s nest deeper than %d: %s is not applied."), *Original.ToSimpleString(),
               MaxAdditionalEffectsDepth, *EffectClass.Get()->GetName());
        return;
    }
    FGameplayEffectSpec Spec(GetDefault<UGameplayEffect>(EffectClass.Get()), Original.GetContext(), Original.GetLevel());
    // Only the set-by-caller values are carried over. Stack count, dynamic tags and calculated
    // magnitudes of the original are not, so the new spec works out its own.
    if (bCopyData)
    {
        Spec.SetByCallerTagMagnitudes = Original.SetByCallerTagMagnitudes;
        Spec.SetByCallerNameMagnitudes = Original.SetByCallerNameMagnitudes;
    }
    // Applying may re-enter this function through OnGameplayEffectApplied, so the depth has to be
    // raised before the call and lowered after it. An early return placed between the two lines
    // would leave the counter too high for later applications, as it is shared by all targets.
    ++GAdditionalEffectsDepth;
    Target.ApplyGameplayEffectSpecToSelf(Spec, Key);
    --GAdditionalEffectsDepth;
}
}

// Applies the follow-up effects in array order, on the authoritative side only. The prediction key
// of the original application is handed on to each of them.
void UAdditionalEffectsGameplayEffectComponent::OnGameplayEffectApplied(UAbilitySystemComponent& Target, const FGameplayEffectSpec& Spec,
                                                                        const FPredictionKey& Key) const
{
    if (!Target.IsOwnerActorAuthoritative()) return;
    const UAbilitySystemComponent* Source = Spec.GetContext().GetInstigatorAbilitySystemComponent();
    for (const FConditionalGameplayEffect& Conditional : OnApplicationGameplayEffects)
    {
        // Tags are checked on the instigator's component, not on the target. If there are required
        // tags but no source, the entry is skipped, because the requirement cannot be shown to
        // hold.
        if (!Conditional.RequiredSourceTags.IsEmpty() && !(Source && Source->HasAllMatchingGameplayTags(Conditional.RequiredSourceTags))) continue;
        ApplyAdditionalEffect(Target, Conditional.EffectClass, Spec, bOnApplicationCopyDataFromOriginalSpec, Key);
    }
}

// Runs the effects listed for the end of an active effect, again on the authoritative side only.
// They are applied with a default prediction key, since no key reaches this method.
void UAdditionalEffectsGameplayEffectComponent::OnActiveGameplayEffectRemoved(UAbilitySystemComponent& Target, const FActiveGameplayEffect& Effect,
                                                                              bool bPrematureRemoval) const
{
    if (!Target.IsOwnerActorAuthoritative()) return;
    const TArray<TSubclassOf<UGameplayEffect>>& WhenEnded = bPrematureRemoval ? OnCompletePrematurely : OnCompleteNormal;
    // OnCompleteAlways goes first, followed by the one list that fits how the effect ended. A
    // class present in both lists is applied twice.
    for (const TArray<TSubclassOf<UGameplayEffect>>* List : {&OnCompleteAlways, &WhenEnded})
    {
        for (const TSubclassOf<UGameplayEffect>& EffectClass : *List) ApplyAdditionalEffect(Target, EffectClass, Effect.Spec, false, FPredictionKey());
    }
}

// Relies on the component having been created with the effect as its outer, as FindOrAddComponent
// does; with another kind of outer the cast yields null.
UGameplayEffect* UGameplayEffectComponent::GetOwner() const
{
    return Cast<UGameplayEffect>(GetOuter());
}

// Replaces the configured tags as a whole instead of merging them with the earlier ones.
// GetGrantedTags reads CombinedTags, so the container is updated right after the copy, with no
// parent container given.
void UTargetTagsGameplayEffectComponent::SetAndApplyTargetTagChanges(const FInheritedTagContainer& TagContainerMods)
{
    InheritableGrantedTagsContainer = TagContainerMods;
    InheritableGrantedTagsContainer.UpdateInheritedTagProperties(nullptr);
}

// Works like SetAndApplyTargetTagChanges, for the container behind GetAssetTags.
void UAssetTagsGameplayEffectComponent::SetAndApplyAssetTagChanges(const FInheritedTagContainer& TagContainerMods)
{
    InheritableAssetTags = TagContainerMods;
    InheritableAssetTags.UpdateInheritedTagProperties(nullptr);
}

// Works like SetAndApplyTargetTagChanges, for the container behind GetBlockedAbilityTags.
void UBlockAbilityTagsGameplayEffectComponent::SetAndApplyBlockedAbilityTagChanges(const FInheritedTagContainer& TagContainerMods)
{
    InheritableBlockedAbilityTagsContainer = TagContainerMods;
    InheritableBlockedAbilityTagsContainer.UpdateInheritedTagProperties(nullptr);
}

// Tests the tags the target owns at this moment; the spec plays no part. Empty removal
// requirements are passed over instead of tested, so an effect without any is judged by its
// application requirements alone.
bool UTargetTagRequirementsGameplayEffectComponent::CanGameplayEffectApply(const UAbilitySystemComponent& Target, const FGameplayEffectSpec&) const
{
    const FGameplayTagContainer& Owned = Target.GetOwnedGameplayTags();
    // An effect that its removal requirements would take away at once is not applied.
    if (!RemovalTagRequirements.IsEmpty() && RemovalTagRequirements.RequirementsMet(Owned)) return false;
    return ApplicationTagRequirements.RequirementsMet(Owned);
}

// Returns the first entry that is of the given class or derives from it, so array order decides
// when several match. Null entries are skipped, and a null class finds nothing.
const UGameplayEffectComponent* UGameplayEffect::FindComponent(TSubclassOf<UGameplayEffectComponent> ComponentClass) const
{
    for (const TObjectPtr<UGameplayEffectComponent>& Component : GEComponents)
    {
        if (Component && ComponentClass.Get() && Component->IsA(ComponentClass.Get())) return Component.Get();
    }
    return nullptr;
}

// An existing component of a derived class also counts as found, in which case Name is not used.
// Repeated calls with one class therefore do not pile up components.
UGameplayEffectComponent* UGameplayEffect::FindOrAddComponent(UClass* ComponentClass, FName Name)
{
    if (!ComponentClass) return nullptr;
    for (const TObjectPtr<UGameplayEffectComponent>& Component : GEComponents)
    {
        if (Component && Component->IsA(ComponentClass)) return Component.Get();
    }
    // The effect is passed as the outer, which is what GetOwner later reads back.
    UGameplayEffectComponent* Added = NewObject<UGameplayEffectComponent>(this, ComponentClass, Name);
    GEComponents.Add(Added);
    return Added;
}

// The reference points into the component or to the shared empty container, so copy the tags if
// they must survive a change to the component.
const FGameplayTagContainer& UGameplayEffect::GetGrantedTags() const
{
    const UTargetTagsGameplayEffectComponent* Component = FindComponent<UTargetTagsGameplayEffectComponent>();
    return Component ? Component->GetConfiguredTargetTagChanges().CombinedTags : GEmptyEffectTags;
}

const FGameplayTagContainer& UGameplayEffect::GetAssetTags() const
{
    const UAssetTagsGameplayEffectComponent* Component = FindComponent<UAssetTagsGameplayEffectComponent>();
    return Component ? Component->GetConfiguredAssetTagChanges().CombinedTags : GEmptyEffectTags;
}

const FGameplayTagContainer& UGameplayEffect::GetBlockedAbilityTags() const
{
    const UBlockAbilityTagsGameplayEffectComponent* Component = FindComponent<UBlockAbilityTagsGameplayEffectComponent>();
    return Component ? Component->GetConfiguredBlockedAbilityTagChanges().CombinedTags : GEmptyEffectTags;
}

// Returns true for each of the four known calculation types, even if an attribute could not be
// captured, no class is set or the caller stored no value; those cases fall back to 0 or to the
// given default. False is left for an unknown type, and OutMagnitude is then not written.
bool FGameplayEffectModifierMagnitude::AttemptCalculateMagnitude(const FGameplayEffectSpec& Spec, float& OutMagnitude, bool bWarnIfSetByCallerFail,
                                                                 float DefaultSetbyCaller) const
{
    const float Level = Spec.GetLevel();
    switch (MagnitudeCalculationType)
    {
    case EGameplayEffectMagnitudeCalculation::ScalableFloat:
        OutMagnitude = ScalableFloatMagnitude.GetValueAtLevel(Level);
        return true;
    case EGameplayEffectMagnitudeCalculation::AttributeBased:
        OutMagnitude = CalculateAttributeBasedMagnitude(AttributeBasedMagnitude, Spec);
        return true;
    case EGameplayEffectMagnitudeCalculation::CustomCalculationClass:
    {
        // The calculation runs on the class default object, so no instance is created per spec and
        // the class should not keep per-application state. Without a class the base is 0, but the
        // additive terms still apply.
        const UGameplayModMagnitudeCalculation* Calculation =
            CustomMagnitude.CalculationClassMagnitude.Get() ? GetDefault<UGameplayModMagnitudeCalculation>(CustomMagnitude.CalculationClassMagnitude.Get()) : nullptr;
        const float Base = Calculation ? Calculation->CalculateBaseMagnitude(Spec) : 0.0f;
        OutMagnitude = CustomMagnitude.Coefficient.GetValueAtLevel(Level) * (Base + CustomMagnitude.PreMultiplyAdditiveValue.GetValueAtLevel(Level)) +
                       CustomMagnitude.PostMultiplyAdditiveValue.GetValueAtLevel(Level);
        return true;
    }
    case EGameplayEffectMagnitudeCalculation::SetByCaller:
        if (SetByCallerMagnitude.DataTag.IsValid())
        {
            OutMagnitude = Spec.GetSetByCallerMagnitude(SetByCallerMagnitude.DataTag, bWarnIfSetByCallerFail, DefaultSetbyCaller);
        }
        else
        {
            OutMagnitude = Spec.GetSetByCallerMagnitude(SetByCallerMagnitude.DataName, bWarnIfSetByCallerFail, DefaultSetbyCaller);
        }
        return true;
    }
    return false;
}

// Works without a spec, so it can answer for a scalable float only; the other types need a
// context, a target or caller data. On false OutMagnitude is left as it was.
bool FGameplayEffectModifierMagnitude::GetStaticMagnitudeIfPossible(float Level, float& OutMagnitude) const
{
    if (MagnitudeCalculationType != EGameplayEffectMagnitudeCalculation::ScalableFloat) return false;
    OutMagnitude = ScalableFloatMagnitude.GetValueAtLevel(Level);
    return true;
}

// Stores its inputs and calculates nothing. CalculateModifierMagnitudes has to run before the
// duration, period or modifier magnitudes mean anything.
FGameplayEffectSpec::FGameplayEffectSpec(const UGameplayEffect* InDef, const FGameplayEffectContextHandle& InContext, float InLevel)
    : Def(InDef), EffectContext(InContext), Level(InLevel)
{
}

// Overwrites the value of a known tag, so the array keeps one entry per tag and the getter can
// stop at its first match. An invalid tag is ignored. Magnitudes already calculated do not change;
// call CalculateModifierMagnitudes again for modifiers to see the new value.
void FGameplayEffectSpec::SetSetByCallerMagnitude(const FGameplayTag& DataTag, float Magnitude)
{
    if (!DataTag.IsValid()) return;
    for (TPair<FGameplayTag, float>& Entry : SetByCallerTagMagnitudes)
    {
        if (Entry.Key == DataTag)
        {
            Entry.Value = Magnitude;
            return;
        }
    }
    SetByCallerTagMagnitudes.Add(TPair<FGameplayTag, float>(DataTag, Magnitude));
}

// Follows the tag version but fills a separate array, so a value stored by name is not found by
// tag, nor the other way round.
void FGameplayEffectSpec::SetSetByCallerMagnitude(FName DataName, float Magnitude)
{
    if (DataName.IsNone()) return;
    for (TPair<FName, float>& Entry : SetByCallerNameMagnitudes)
    {
        if (Entry.Key == DataName)
        {
            Entry.Value = Magnitude;
            return;
        }
    }
    SetByCallerNameMagnitudes.Add(TPair<FName, float>(DataName, Magnitude));
}

// Compares for the same tag, so a value stored under a child tag is not returned for its parent. A
// stored 0 counts as found and gives no warning.
float FGameplayEffectSpec::GetSetByCallerMagnitude(const FGameplayTag& DataTag, bool bWarnIfNotFound, float DefaultIfNotFound) const
{
    for (const TPair<FGameplayTag, float>& Entry : SetByCallerTagMagnitudes)
    {
        if (Entry.Key == DataTag) return Entry.Value;
    }
    if (bWarnIfNotFound)
    {
        UE_LOG(LogAbilitySystemComponent, Warning, TEXT("FGameplayEffectSpec::GetSetByCallerMagnitude called for Data %s on Def %s when magnitude had not yet been set by caller."),
               *DataTag.ToString(), Def ? *Def->GetName() : TEXT("None"));
    }
    return DefaultIfNotFound;
}

float FGameplayEffectSpec::GetSetByCallerMagnitude(FName DataName, bool bWarnIfNotFound, float DefaultIfNotFound) const
{
    for (const TPair<FName, float>& Entry : SetByCallerNameMagnitudes)
    {
        if (Entry.Key == DataName) return Entry.Value;
    }
    if (bWarnIfNotFound)
    {
        UE_LOG(LogAbilitySystemComponent, Warning, TEXT("FGameplayEffectSpec::GetSetByCallerMagnitude called for Data %s on Def %s when magnitude had not yet been set by caller."),
               *DataName.ToString(), Def ? *Def->GetName() : TEXT("None"));
    }
    return DefaultIfNotFound;
}

// Recalculates from scratch, so it can be called again after the level, caller values or stack
// count change. Without a definition the two arrays end up empty, while Duration and Period keep
// their values.
void FGameplayEffectSpec::CalculateModifierMagnitudes()
{
    ModifierMagnitudes.Reset();
    ModifiedAttributes.Reset();
    if (!Def) return;
    // Instant effects keep this 0, as does a timed effect whose magnitude cannot be calculated. An
    // infinite effect is marked by -1, so test for it before treating Duration as a length of
    // time.
    Duration = 0.0f;
    if (Def->DurationPolicy == EGameplayEffectDurationType::HasDuration)
    {
        float Computed = 0.0f;
        if (Def->DurationMagnitude.AttemptCalculateMagnitude(*this, Computed)) Duration = Computed;
    }
    else if (Def->DurationPolicy == EGameplayEffectDurationType::Infinite)
    {
        Duration = -1.0f;
    }
    // An instant effect gets period 0 whatever its definition says.
    Period = Def->DurationPolicy == EGameplayEffectDurationType::Instant ? 0.0f : Def->Period.GetValueAtLevel(Level);
    for (const FGameplayModifierInfo& Modifier : Def->Modifiers)
    {
        float Magnitude = 0.0f;
        // If the calculation fails, Magnitude stays 0 and is still added below. Skipping it would
        // shift later entries out of step with Def->Modifiers.
        Modifier.ModifierMagnitude.AttemptCalculateMagnitude(*this, Magnitude);
        ModifierMagnitudes.Add(Magnitude);
        FGameplayEffectModifiedAttribute* Modified = nullptr;
        for (FGameplayEffectModifiedAttribute& Entry : ModifiedAttributes)
        {
            if (Entry.Attribute == Modifier.Attribute) Modified = &Entry;
        }
        if (!Modified)
        {
            Modified = &ModifiedAttributes.AddDefaulted_GetRef();
            Modified->Attribute = Modifier.Attribute;
        }
        // ModifierMagnitudes holds values for one stack, while the total per attribute includes
        // the stacks. Two modifiers of 10 and -4 on one attribute with 3 stacks store 10 and -4,
        // and the total becomes 30 - 12 = 18.
        Modified->TotalMagnitude += Magnitude * float(StackCount);
    }
}

// The stack count is read at the time of the call, unlike TotalMagnitude, which keeps the count
// from the last calculation. An index out of range gives 0, also when nothing has been calculated
// yet.
float FGameplayEffectSpec::GetModifierMagnitude(int32 ModifierIndex, bool bFactorInStackCount) const
{
    if (!ModifierMagnitudes.IsValidIndex(ModifierIndex)) return 0.0f;
    return bFactorInStackCount ? ModifierMagnitudes[ModifierIndex] * float(StackCount) : ModifierMagnitudes[ModifierIndex];
}

// Null means that no modifier of the last calculation touched the attribute. The pointer refers
// into ModifiedAttributes, which CalculateModifierMagnitudes clears and refills, so do not hold it
// across that call.
const FGameplayEffectModifiedAttribute* FGameplayEffectSpec::GetModifiedAttribute(const FGameplayAttribute& Attribute) const
{
    for (const FGameplayEffectModifiedAttribute& Entry : ModifiedAttributes)
    {
        if (Entry.Attribute == Attribute) return &Entry;
    }
    return nullptr;
}

// Appends to the container without clearing it first, so tags the caller already had there are
// kept.
void FGameplayEffectSpec::GetAllGrantedTags(FGameplayTagContainer& Container) const
{
    if (Def) Container.AppendTags(Def->GetGrantedTags());
    Container.AppendTags(DynamicGrantedTags);
}

FString FGameplayEffectSpec::ToSimpleString() const
{
    return Def ? Def->GetName() : FString(TEXT("None"));
}
