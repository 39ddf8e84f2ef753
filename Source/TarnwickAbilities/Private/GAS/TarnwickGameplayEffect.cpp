/*
 * Supplies rules for which modifiers of an attribute count, a validator for timed attribute
 * effects, and a script library that builds effect configuration. The two attribute sets install
 * their rule when an aggregator is created, and the aggregator then runs it through its evaluation
 * metadata to switch modifiers on or off. The library functions that edit an effect first check
 * it, then find or add the component that holds the setting. The remaining library functions only
 * fill and return value structs, which scripts can nest into a finished modifier.
 */
#include "GAS/TarnwickGameplayEffect.h"

#include "ActiveGameplayEffect.h"
#include "AbilitySystemComponent.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <cfloat>

// OnTryGetSpecDisplayName must keep this name, because TryGetSpecDisplayName raises it by that
// string.
IMPLEMENT_CLASS(UTarnwickGameplayEffect)
    .Function("AddGEComponent", &ThisClass::AddGEComponent, FUNC_BlueprintCallable, {"GameplayEffectComponent"})
    .Function("GetExecutions", &ThisClass::GetExecutions, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("TryGetSpecDisplayName", &ThisClass::TryGetSpecDisplayName, FUNC_BlueprintCallable, {"Spec", "OutText"})
    .Event("OnTryGetSpecDisplayName", &ThisClass::OnTryGetSpecDisplayName_Implementation, FUNC_BlueprintEvent, {"Spec", "Text"});
IMPLEMENT_CLASS(UTarnwickTargetTagsGameplayEffectComponent);
IMPLEMENT_CLASS(UTarnwickAttributeSet);
IMPLEMENT_CLASS(URZ_BestPerEffectDefModifierAttributeSet);
IMPLEMENT_CLASS(URZ_OnlyBestModifierAttributeSet);

bool UTarnwickGameplayEffect::TryGetSpecDisplayName(const FGameplayEffectSpec& Spec, FText& OutText) const
{
    // Through the reflection, so that a script class's override answers.
    return ProcessEventWithArgs<bool>(const_cast<UTarnwickGameplayEffect*>(this), TEXT("OnTryGetSpecDisplayName"), Spec, OutText);
}
IMPLEMENT_CLASS(URZ_TimedAttributeEffectContract);
IMPLEMENT_CLASS(URZ_GameplayEffectLibrary)
    .Function("AddApplicationMustHaveTag", &URZ_GameplayEffectLibrary::AddApplicationMustHaveTag, FUNC_BlueprintCallable, {"GameplayEffect", "MustHaveTag"})
    .Function("AddApplicationMustNotHaveTag", &URZ_GameplayEffectLibrary::AddApplicationMustNotHaveTag, FUNC_BlueprintCallable, {"GameplayEffect", "MustNotHaveTag"})
    .Function("AddOngoingMustHaveTag", &URZ_GameplayEffectLibrary::AddOngoingMustHaveTag, FUNC_BlueprintCallable, {"GameplayEffect", "MustHaveTag"})
    .Function("AddOngoingMustNotHaveTag", &URZ_GameplayEffectLibrary::AddOngoingMustNotHaveTag, FUNC_BlueprintCallable, {"GameplayEffect", "MustNotHaveTag"})
    .Function("AddRemovalMustHaveTag", &URZ_GameplayEffectLibrary::AddRemovalMustHaveTag, FUNC_BlueprintCallable, {"GameplayEffect", "MustHaveTag"})
    .Function("AddRemovalMustNotHaveTag", &URZ_GameplayEffectLibrary::AddRemovalMustNotHaveTag, FUNC_BlueprintCallable, {"GameplayEffect", "MustNotHaveTag"})
    .Function("TargetTagsRequirements", &URZ_GameplayEffectLibrary::TargetTagsRequirements, FUNC_BlueprintCallable, {"GameplayEffect", "ApplicationTagReq_MustHave", "ApplicationTagReq_MustNotHave", "OngoingTagReq_MustHave", "OngoingTagReq_MustNotHave", "RemovalTagReq_MustHave", "RemovalTagReq_MustNotHave"})
    .Function("AddBlockAbilitiesWithTag", &URZ_GameplayEffectLibrary::AddBlockAbilitiesWithTag, FUNC_BlueprintCallable, {"GameplayEffect", "AbilitiesTagToBlock"})
    .Function("AddGrantedTargetTags", &URZ_GameplayEffectLibrary::AddGrantedTargetTags, FUNC_BlueprintCallable, {"GameplayEffect", "AppendToAdded", "AppendToRemoved"})
    .Function("SetGrantedTargetTags", &URZ_GameplayEffectLibrary::SetGrantedTargetTags, FUNC_BlueprintCallable, {"GameplayEffect", "Added", "Removed"})
    .Function("AddTagsThisEffectHas", &URZ_GameplayEffectLibrary::AddTagsThisEffectHas, FUNC_BlueprintCallable, {"GameplayEffect", "AppendToAdded", "AppendToRemoved"})
    .Function("SetTagsThisEffectHas", &URZ_GameplayEffectLibrary::SetTagsThisEffectHas, FUNC_BlueprintCallable, {"GameplayEffect", "Added", "Removed"})
    .Function("GrantedTagsCallbackComponent", &URZ_GameplayEffectLibrary::GrantedTagsCallbackComponent, FUNC_BlueprintCallable, {"GameplayEffect"})
    .Function("AdditionalEffectsGameplayEffectComponent", &URZ_GameplayEffectLibrary::AdditionalEffectsGameplayEffectComponent, FUNC_BlueprintCallable, {"GameplayEffect", "bOnApplicationCopyDataFromOriginalSpec", "OnApplicationGameplayEffects", "OnCompleteAlways", "OnCompleteNormal", "OnCompletePrematurely"})
    .Function("AttributeBasedFloat", &URZ_GameplayEffectLibrary::AttributeBasedFloat, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Attribute", "AttributeSource", "bSnapshot", "SourceTagFilter", "TargetTagFilter", "Coefficient", "PreMultiplyAdditiveValue", "PostMultiplyAdditiveValue"})
    .Function("AttributeBasedFloat_Source", &URZ_GameplayEffectLibrary::AttributeBasedFloat_Source, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Attribute", "bSnapshot", "Coefficient"})
    .Function("AttributeBasedFloat_Target", &URZ_GameplayEffectLibrary::AttributeBasedFloat_Target, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Attribute", "bSnapshot", "Coefficient"})
    .Function("ModifyMagnitudeCustomCalculation", &URZ_GameplayEffectLibrary::ModifyMagnitudeCustomCalculation, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Attribute", "ModifierOp", "InCalculationClass", "Coefficient"})
    .Function("AttributeModifierInfo", &URZ_GameplayEffectLibrary::AttributeModifierInfo, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Attribute", "Operation", "Modifier"})
    .Function("ModifierMagnitudeScalableFloat", &URZ_GameplayEffectLibrary::ModifierMagnitudeScalableFloat, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Value"})
    .Function("ModifierMagnitudeAttributeBasedFloat", &URZ_GameplayEffectLibrary::ModifierMagnitudeAttributeBasedFloat, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Value"})
    .Function("ModifierMagnitudeCustomCalculationBasedFloat", &URZ_GameplayEffectLibrary::ModifierMagnitudeCustomCalculationBasedFloat, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Value"})
    .Function("ModifierMagnitudeSetByCallerFloat", &URZ_GameplayEffectLibrary::ModifierMagnitudeSetByCallerFloat, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Value"})
    .Function("ScalableFloatValue", &URZ_GameplayEffectLibrary::ScalableFloatValue, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"value"})
    .Function("SetByCallerFloat", &URZ_GameplayEffectLibrary::SetByCallerFloat, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"tag"})
    .Function("GameplayEffectCue", &URZ_GameplayEffectLibrary::GameplayEffectCue, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"MagnitudeAttribute", "MinLevel", "MaxLevel", "GameplayCueTags"})
    .Function("IsValidGameplayEffectHandle", &URZ_GameplayEffectLibrary::IsValidGameplayEffectHandle, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Handle"});

// None is the answer for an effect that passes. Validate returns a single value, so an effect that
// breaks several rules reports only the first one checked.
IMPLEMENT_ENUM(ERZ_TimedAttributeEffectIssue)
    .Value("None", ERZ_TimedAttributeEffectIssue::None)
    .Value("MissingScriptParent", ERZ_TimedAttributeEffectIssue::MissingScriptParent)
    .Value("InvalidDuration", ERZ_TimedAttributeEffectIssue::InvalidDuration)
    .Value("Stacking", ERZ_TimedAttributeEffectIssue::Stacking)
    .Value("PeriodicOrExecutionEffect", ERZ_TimedAttributeEffectIssue::PeriodicOrExecutionEffect)
    .Value("InvalidAttribute", ERZ_TimedAttributeEffectIssue::InvalidAttribute)
    .Value("BlueprintMechanicsOverride", ERZ_TimedAttributeEffectIssue::BlueprintMechanicsOverride);

namespace
{
// The running best of the qualification rules starts at the smallest positive normal float, so
// that zero and negative modifiers never win.
constexpr float SmallestPositiveNormal = FLT_MIN;

// Follows a modifier to the effect asset behind it: active handle, owning component, active
// effect, definition. Null comes back when any link is missing, for instance when the effect is no
// longer active on its component.
const UGameplayEffect* DefinitionOfModifier(const FAggregatorMod& Mod)
{
    const UAbilitySystemComponent* Component = Mod.ActiveHandle.GetOwningAbilitySystemComponent();
    if (!IsValid(Component)) return nullptr;
    const FActiveGameplayEffect* Effect = Component->GetActiveGameplayEffect(Mod.ActiveHandle);
    return Effect ? Effect->Spec.GetDef() : nullptr;
}

// Leaves at most one modifier qualified per effect definition, the one with the largest magnitude.
// With magnitudes 10 and 15 from definition A and 5 from definition B, the 15 and the 5 stay on
// and the 10 is switched off. Only magnitudes are compared; the operation of a modifier plays no
// part.
void QualifyBestPerEffectDefinition(const FAggregatorEvaluateParameters&, const FAggregator* Aggregator)
{
    struct FBest
    {
        const UGameplayEffect* Definition = nullptr;
        float Magnitude = SmallestPositiveNormal;
        const FAggregatorMod* Mod = nullptr;
    };
    // Kept between evaluations so that steady evaluations allocate nothing.
    static thread_local TArray<FBest> Bests;
    // Drops the entries of the previous evaluation, whose pointers belong to other modifiers, but
    // keeps the memory. Being thread_local, the array is not shared between threads that evaluate
    // at the same time.
    Bests.Reset();
    for (const FAggregatorMod& Mod : Aggregator->Mods)
    {
        // A modifier that was already ruled out stays out and cannot hide a weaker one that still
        // counts.
        if (!Mod.bQualified) continue;
        // Each candidate is switched off first and the winners are switched on at the end. This
        // also means that a modifier whose definition cannot be found stops counting.
        Mod.bQualified = false;
        const UGameplayEffect* Definition = DefinitionOfModifier(Mod);
        if (!Definition) continue;
        // Looked up again for each modifier, because adding an entry may move the array and leave
        // earlier entry pointers dangling.
        FBest* Entry = Bests.FindByPredicate([Definition](const FBest& Best) { return Best.Definition == Definition; });
        if (!Entry)
        {
            Entry = &Bests.AddDefaulted_GetRef();
            Entry->Definition = Definition;
        }
        // The comparison is strict, so among equal magnitudes the first in the list wins and only
        // one of them counts.
        if (Mod.EvaluatedMagnitude > Entry->Magnitude)
        {
            Entry->Magnitude = Mod.EvaluatedMagnitude;
            Entry->Mod = &Mod;
        }
    }
    for (const FBest& Best : Bests)
    {
        // Mod is still null when a definition had only zero or negative magnitudes; none of its
        // modifiers then counts.
        if (Best.Mod) Best.Mod->bQualified = true;
    }
}

// Leaves at most one modifier qualified for the whole attribute. With magnitudes 10 and 25, only
// the 25 counts. Ignoring the effect behind the 25 leaves nothing, so its contribution is 25;
// ignoring the one behind the 10 still leaves 25, so its contribution is 0. The two contributions
// add up to the 25 that the attribute really receives.
void QualifyOnlyBest(const FAggregatorEvaluateParameters& Parameters, const FAggregator* Aggregator)
{
    const FAggregatorMod* BestMod = nullptr;
    float Best = SmallestPositiveNormal;
    // The best is chosen among the modifiers the evaluation takes (a prediction it leaves out neither
    // counts nor hides the next best) and the ignored ones: an ignored best counts for nothing and
    // the next best does not take its place, so that what an effect contributes (the value with it
    // less the value without it) is its whole magnitude when it is the best and nothing otherwise,
    // and the contributions of an attribute add up to its value.
    for (const FAggregatorMod& Mod : Aggregator->Mods)
    {
        const bool bIgnored = Parameters.IgnoreHandles.Contains(Mod.ActiveHandle);
        // An ignored modifier may arrive already unqualified, so it has to be let in explicitly to
        // compete for the best place.
        const bool bCandidate = Mod.bQualified || bIgnored;
        Mod.bQualified = false;
        // Equal magnitudes keep the earlier modifier, and zero or negative ones never pass the
        // starting value.
        if (bCandidate && Mod.EvaluatedMagnitude > Best)
        {
            Best = Mod.EvaluatedMagnitude;
            BestMod = &Mod;
        }
    }
    // An ignored winner is left off, and no other modifier is switched on in its place.
    if (BestMod && !Parameters.IgnoreHandles.Contains(BestMod->ActiveHandle)) BestMod->bQualified = true;
}

const FAggregatorEvaluateMetaData& BestPerEffectDefinitionMetaData()
{
    // Built on first use and kept until the program ends. Aggregators store its address, so a
    // local or temporary object would leave them with a dangling pointer.
    static const FAggregatorEvaluateMetaData MetaData(&QualifyBestPerEffectDefinition);
    return MetaData;
}

const FAggregatorEvaluateMetaData& OnlyBestMetaData()
{
    static const FAggregatorEvaluateMetaData MetaData(&QualifyOnlyBest);
    return MetaData;
}

// Guards the library functions that edit an effect. A bad effect turns the call into a logged
// no-op, with FunctionName telling which call it was. IsValid also rejects an object that is
// marked for destruction, not only null.
bool CheckEffect(const UGameplayEffect* GameplayEffect, const TCHAR* FunctionName)
{
    if (IsValid(GameplayEffect)) return true;
    UE_LOG(LogTarnwickAbilitySystem, Warning, TEXT("%s: GameplayEffect was null"), FunctionName);
    return false;
}

// Tags with each tag of Added added (once) and each tag of Removed marked removed (once).
FInheritedTagContainer WithAppendedTags(FInheritedTagContainer Tags, const FGameplayTagContainer& Added, const FGameplayTagContainer& Removed)
{
    for (const FGameplayTag& Tag : Added)
    {
        // The exact test matters: HasTag would report A.B as present when only its child A.B.C is,
        // and the parent tag would then not be added.
        if (!Tags.Added.HasTagExact(Tag)) Tags.AddTag(Tag);
    }
    // Works on the result of the additions. Tags is a by-value copy, so callers must hand the
    // returned container back to the component for the change to take effect.
    for (const FGameplayTag& Tag : Removed)
    {
        if (!Tags.Removed.HasTagExact(Tag)) Tags.RemoveTag(Tag);
    }
    return Tags;
}

// Gives the functions that edit tag requirements the same component, so that their settings build
// on each other. Effect is dereferenced without a test, so CheckEffect has to come first.
UTargetTagRequirementsGameplayEffectComponent& RequirementsOf(UGameplayEffect* Effect)
{
    return Effect->FindOrAddComponent<UTargetTagRequirementsGameplayEffectComponent>(FName(TEXT("TargetTagsRequirements")));
}
}

// Installs the rule that keeps the best modifier per effect definition and reports modifier
// changes to the owning component. With an owner of another class the rule still applies, but
// nobody is notified.
void URZ_BestPerEffectDefModifierAttributeSet::OnAttributeAggregatorCreated(const FGameplayAttribute& Attribute, FAggregator* NewAggregator) const
{
    if (!NewAggregator) return;
    NewAggregator->EvaluationMetadata = &BestPerEffectDefinitionMetaData();
    if (UTarnwickAbilitySystemComponent* Component = Cast<UTarnwickAbilitySystemComponent>(GetOwningAbilitySystemComponent()))
    {
        // The delegate belongs to the aggregator and may fire after the component is gone, so the
        // component is held weakly. The attribute is captured by value, because the reference is
        // only good for the length of this call.
        TWeakObjectPtr<UTarnwickAbilitySystemComponent> WeakComponent(Component);
        NewAggregator->OnDirty.AddLambda([WeakComponent, Attribute](FAggregator*) {
            if (UTarnwickAbilitySystemComponent* Alive = WeakComponent.Get()) Alive->NotifyAttributeModifiersChanged(Attribute);
        });
    }
}

// Installs the rule that keeps a single best modifier for the attribute. Unlike the per-definition
// set above, it does not subscribe to changes.
void URZ_OnlyBestModifierAttributeSet::OnAttributeAggregatorCreated(const FGameplayAttribute&, FAggregator* NewAggregator) const
{
    if (NewAggregator) NewAggregator->EvaluationMetadata = &OnlyBestMetaData();
}

// Checks that an effect is a plain timed attribute change: a duration set by the caller, no
// stacking, no executions, no period, and modifiers that name real attributes. Checks run in that
// order and the first failure is returned. A null or destroyed effect is reported as
// InvalidDuration.
ERZ_TimedAttributeEffectIssue URZ_TimedAttributeEffectContract::Validate(const UGameplayEffect* Effect)
{
    if (!IsValid(Effect)) return ERZ_TimedAttributeEffectIssue::InvalidDuration;
    const FGameplayEffectModifierMagnitude& Duration = Effect->DurationMagnitude;
    // All three conditions must hold. A fixed duration of 5 seconds fails, because the code that
    // applies the effect is expected to supply the time under this very tag.
    if (Effect->DurationPolicy != EGameplayEffectDurationType::HasDuration ||
        Duration.MagnitudeCalculationType != EGameplayEffectMagnitudeCalculation::SetByCaller ||
        Duration.SetByCallerMagnitude.DataTag.GetTagName() != FName(TEXT("Magnitudes.Effect.Duration")))
    {
        return ERZ_TimedAttributeEffectIssue::InvalidDuration;
    }
    if (Effect->StackingType != EGameplayEffectStackingType::None) return ERZ_TimedAttributeEffectIssue::Stacking;
    // The period is read at level 1 and must be exactly zero. A periodic effect would run its
    // modifiers repeatedly instead of holding them for the duration.
    if (!Effect->Executions.IsEmpty() || Effect->Period.GetValueAtLevel(1.0f) != 0.0f) return ERZ_TimedAttributeEffectIssue::PeriodicOrExecutionEffect;
    for (const FGameplayModifierInfo& Modifier : Effect->Modifiers)
    {
        // An attribute that resolves to no property would change nothing. An effect without
        // modifiers skips this loop and passes.
        if (!Modifier.Attribute.GetUProperty()) return ERZ_TimedAttributeEffectIssue::InvalidAttribute;
    }
    return ERZ_TimedAttributeEffectIssue::None;
}

// Application requirements are tested when the effect is about to be applied. The target must own
// all the required tags, so each call makes the condition stricter. Adding a tag that is already
// listed changes nothing.
void URZ_GameplayEffectLibrary::AddApplicationMustHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustHaveTag)
{
    if (CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddApplicationMustHaveTag")))
        RequirementsOf(GameplayEffect).ApplicationTagRequirements.RequireTags.AddTag(MustHaveTag);
}

// IgnoreTags works the other way round: a single listed tag on the target is enough to refuse the
// effect.
void URZ_GameplayEffectLibrary::AddApplicationMustNotHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustNotHaveTag)
{
    if (CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddApplicationMustNotHaveTag")))
        RequirementsOf(GameplayEffect).ApplicationTagRequirements.IgnoreTags.AddTag(MustNotHaveTag);
}

// Ongoing requirements are tested while the effect is active. When they fail, the effect is
// switched off but stays on the target, and it resumes once they hold again.
void URZ_GameplayEffectLibrary::AddOngoingMustHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustHaveTag)
{
    if (CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddOngoingMustHaveTag")))
        RequirementsOf(GameplayEffect).OngoingTagRequirements.RequireTags.AddTag(MustHaveTag);
}

void URZ_GameplayEffectLibrary::AddOngoingMustNotHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustNotHaveTag)
{
    if (CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddOngoingMustNotHaveTag")))
        RequirementsOf(GameplayEffect).OngoingTagRequirements.IgnoreTags.AddTag(MustNotHaveTag);
}

// Removal requirements work in reverse: meeting them removes the effect. Each required tag added
// here therefore makes removal harder to reach.
void URZ_GameplayEffectLibrary::AddRemovalMustHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustHaveTag)
{
    if (CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddRemovalMustHaveTag")))
        RequirementsOf(GameplayEffect).RemovalTagRequirements.RequireTags.AddTag(MustHaveTag);
}

// As long as the target owns this tag, the removal condition is not met.
void URZ_GameplayEffectLibrary::AddRemovalMustNotHaveTag(UGameplayEffect* GameplayEffect, FGameplayTag MustNotHaveTag)
{
    if (CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddRemovalMustNotHaveTag")))
        RequirementsOf(GameplayEffect).RemovalTagRequirements.IgnoreTags.AddTag(MustNotHaveTag);
}

// Sets all six tag lists in one go. The lists are replaced, not extended, so an empty argument
// clears what the single-tag functions added before. Call this first and add single tags
// afterwards.
void URZ_GameplayEffectLibrary::TargetTagsRequirements(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& ApplicationTagReq_MustHave,
                                                       const FGameplayTagContainer& ApplicationTagReq_MustNotHave,
                                                       const FGameplayTagContainer& OngoingTagReq_MustHave, const FGameplayTagContainer& OngoingTagReq_MustNotHave,
                                                       const FGameplayTagContainer& RemovalTagReq_MustHave, const FGameplayTagContainer& RemovalTagReq_MustNotHave)
{
    if (!CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::TargetTagsRequirements"))) return;
    UTargetTagRequirementsGameplayEffectComponent& Component = RequirementsOf(GameplayEffect);
    Component.ApplicationTagRequirements.RequireTags = ApplicationTagReq_MustHave;
    Component.ApplicationTagRequirements.IgnoreTags = ApplicationTagReq_MustNotHave;
    Component.OngoingTagRequirements.RequireTags = OngoingTagReq_MustHave;
    Component.OngoingTagRequirements.IgnoreTags = OngoingTagReq_MustNotHave;
    Component.RemovalTagRequirements.RequireTags = RemovalTagReq_MustHave;
    Component.RemovalTagRequirements.IgnoreTags = RemovalTagReq_MustNotHave;
}

// Only makes sure that a component for granted tags exists on the effect; it sets no tags.
void URZ_GameplayEffectLibrary::GrantedTagsCallbackComponent(UGameplayEffect* GameplayEffect)
{
    if (CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::GrantedTagsCallbackComponent")))
        GameplayEffect->FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("GrantedTags")));
}

// Configures the effects that follow from this one: some on application, others when it ends in
// any way, ends normally or is cut short. The flag and the four lists overwrite earlier settings,
// so a second call does not add to the first.
void URZ_GameplayEffectLibrary::AdditionalEffectsGameplayEffectComponent(UGameplayEffect* GameplayEffect, bool bOnApplicationCopyDataFromOriginalSpec,
                                                                         const TArray<FConditionalGameplayEffect>& OnApplicationGameplayEffects,
                                                                         const TArray<TSubclassOf<UGameplayEffect>>& OnCompleteAlways,
                                                                         const TArray<TSubclassOf<UGameplayEffect>>& OnCompleteNormal,
                                                                         const TArray<TSubclassOf<UGameplayEffect>>& OnCompletePrematurely)
{
    if (!CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AdditionalEffectsGameplayEffectComponent"))) return;
    UAdditionalEffectsGameplayEffectComponent& Component =
        GameplayEffect->FindOrAddComponent<UAdditionalEffectsGameplayEffectComponent>(FName(TEXT("AdditionalEffects")));
    Component.bOnApplicationCopyDataFromOriginalSpec = bOnApplicationCopyDataFromOriginalSpec;
    Component.OnApplicationGameplayEffects = OnApplicationGameplayEffects;
    Component.OnCompleteAlways = OnCompleteAlways;
    Component.OnCompleteNormal = OnCompleteNormal;
    Component.OnCompletePrematurely = OnCompletePrematurely;
}

void URZ_GameplayEffectLibrary::AddBlockAbilitiesWithTag(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& AbilitiesTagToBlock)
{
    if (!CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddBlockAbilitiesWithTag"))) return;
    UBlockAbilityTagsGameplayEffectComponent& Component =
        GameplayEffect->FindOrAddComponent<UBlockAbilityTagsGameplayEffectComponent>(FName(TEXT("BlockAbilityTagsGameplayEffectComponent")));
    // Works on a copy of the configured tags, so tags that were blocked earlier are kept. The copy
    // has to go back through the apply call below; changing it alone has no effect on the
    // component.
    FInheritedTagContainer Tags = Component.GetConfiguredBlockedAbilityTagChanges();
    Tags.Added.AppendTags(AbilitiesTagToBlock);
    Component.SetAndApplyBlockedAbilityTagChanges(Tags);
}

// Extends the tags that the effect grants to its target. With A already added, appending A and B
// gives A and B, since tags that are present are not added twice.
void URZ_GameplayEffectLibrary::AddGrantedTargetTags(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& AppendToAdded, const FGameplayTagContainer& AppendToRemoved)
{
    if (!CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddGrantedTargetTags"))) return;
    UTargetTagsGameplayEffectComponent& Component = GameplayEffect->FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags")));
    Component.SetAndApplyTargetTagChanges(WithAppendedTags(Component.GetConfiguredTargetTagChanges(), AppendToAdded, AppendToRemoved));
}

// Starts from an empty container, so tags configured earlier on this component are dropped. Use
// AddGrantedTargetTags to keep them.
void URZ_GameplayEffectLibrary::SetGrantedTargetTags(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& Added, const FGameplayTagContainer& Removed)
{
    if (!CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::SetGrantedTargetTags"))) return;
    GameplayEffect->FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags")))
        .SetAndApplyTargetTagChanges(WithAppendedTags(FInheritedTagContainer(), Added, Removed));
}

// Extends the tags that describe the effect itself. They are not granted to the target; they serve
// to identify the effect, for example in queries.
void URZ_GameplayEffectLibrary::AddTagsThisEffectHas(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& AppendToAdded, const FGameplayTagContainer& AppendToRemoved)
{
    if (!CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::AddTagsThisEffectHas"))) return;
    UAssetTagsGameplayEffectComponent& Component = GameplayEffect->FindOrAddComponent<UAssetTagsGameplayEffectComponent>(FName(TEXT("TagsThisEffectHas")));
    Component.SetAndApplyAssetTagChanges(WithAppendedTags(Component.GetConfiguredAssetTagChanges(), AppendToAdded, AppendToRemoved));
}

// Replaces the effect's own tags by starting from an empty container, just as SetGrantedTargetTags
// does for the target's tags.
void URZ_GameplayEffectLibrary::SetTagsThisEffectHas(UGameplayEffect* GameplayEffect, const FGameplayTagContainer& Added, const FGameplayTagContainer& Removed)
{
    if (!CheckEffect(GameplayEffect, TEXT("URZ_GameplayEffectLibrary::SetTagsThisEffectHas"))) return;
    GameplayEffect->FindOrAddComponent<UAssetTagsGameplayEffectComponent>(FName(TEXT("TagsThisEffectHas")))
        .SetAndApplyAssetTagChanges(WithAppendedTags(FInheritedTagContainer(), Added, Removed));
}

// Joins an attribute, an operation and a magnitude into one modifier. The other fields of the
// struct keep their defaults. The magnitude usually comes from one of the ModifierMagnitude
// functions here.
FGameplayModifierInfo URZ_GameplayEffectLibrary::AttributeModifierInfo(FGameplayAttribute Attribute, EGameplayModOp::Type Operation,
                                                                       const FGameplayEffectModifierMagnitude& Modifier)
{
    FGameplayModifierInfo Info;
    Info.Attribute = Attribute;
    Info.ModifierOp = Operation;
    Info.ModifierMagnitude = Modifier;
    return Info;
}

FGameplayEffectModifierMagnitude URZ_GameplayEffectLibrary::ModifierMagnitudeScalableFloat(const FScalableFloat& Value)
{
    // The constructor picks the calculation type that matches its argument, so the type does not
    // have to be set by hand.
    return FGameplayEffectModifierMagnitude(Value);
}

// Describes a magnitude computed from another attribute: the pre-multiply value is added to the
// attribute, the sum is multiplied by the coefficient, and the post-multiply value is added last.
// With an attribute of 100, a coefficient of 0.5, a pre value of 10 and a post value of 3, the
// result is 0.5 * (100 + 10) + 3 = 58.
FAttributeBasedFloat URZ_GameplayEffectLibrary::AttributeBasedFloat(FGameplayAttribute Attribute, EGameplayEffectAttributeCaptureSource AttributeSource,
                                                                   bool bSnapshot, const FGameplayTagContainer& SourceTagFilter,
                                                                   const FGameplayTagContainer& TargetTagFilter, float Coefficient,
                                                                   float PreMultiplyAdditiveValue, float PostMultiplyAdditiveValue)
{
    FAttributeBasedFloat Value;
    // With bSnapshot the attribute is captured when the spec is created; without it, when the
    // effect is applied.
    Value.BackingAttribute = FGameplayEffectAttributeCaptureDefinition(Attribute, AttributeSource, bSnapshot);
    Value.SourceTagFilter = SourceTagFilter;
    Value.TargetTagFilter = TargetTagFilter;
    Value.Coefficient = Coefficient;
    Value.PreMultiplyAdditiveValue = PreMultiplyAdditiveValue;
    Value.PostMultiplyAdditiveValue = PostMultiplyAdditiveValue;
    return Value;
}

// Short form that reads the attribute from the source of the effect. With no tag filters and both
// additive values at zero, the magnitude is just coefficient times attribute: 0.25 with 200 gives
// 50.
FAttributeBasedFloat URZ_GameplayEffectLibrary::AttributeBasedFloat_Source(FGameplayAttribute Attribute, bool bSnapshot, float Coefficient)
{
    return AttributeBasedFloat(Attribute, EGameplayEffectAttributeCaptureSource::Source, bSnapshot, {}, {}, Coefficient, 0.0f, 0.0f);
}

// The same short form, but the attribute is read from the target that receives the effect.
FAttributeBasedFloat URZ_GameplayEffectLibrary::AttributeBasedFloat_Target(FGameplayAttribute Attribute, bool bSnapshot, float Coefficient)
{
    return AttributeBasedFloat(Attribute, EGameplayEffectAttributeCaptureSource::Target, bSnapshot, {}, {}, Coefficient, 0.0f, 0.0f);
}

// Builds a whole modifier whose magnitude comes from a calculation class, by chaining the two
// helpers for custom magnitudes and modifiers. Additive values are not exposed here and keep their
// defaults.
FGameplayModifierInfo URZ_GameplayEffectLibrary::ModifyMagnitudeCustomCalculation(FGameplayAttribute Attribute, EGameplayModOp::Type ModifierOp,
                                                                                  TSubclassOf<UGameplayModMagnitudeCalculation> InCalculationClass,
                                                                                  float Coefficient)
{
    FCustomCalculationBasedFloat Custom;
    Custom.CalculationClassMagnitude = InCalculationClass;
    Custom.Coefficient = Coefficient;
    return AttributeModifierInfo(Attribute, ModifierOp, ModifierMagnitudeCustomCalculationBasedFloat(Custom));
}

FGameplayEffectModifierMagnitude URZ_GameplayEffectLibrary::ModifierMagnitudeAttributeBasedFloat(const FAttributeBasedFloat& Value)
{
    return FGameplayEffectModifierMagnitude(Value);
}

FGameplayEffectModifierMagnitude URZ_GameplayEffectLibrary::ModifierMagnitudeCustomCalculationBasedFloat(const FCustomCalculationBasedFloat& Value)
{
    FGameplayEffectModifierMagnitude Magnitude;
    // The type selects which member of the magnitude is read, so it must be set along with
    // CustomMagnitude. Otherwise the calculation class would be left unused.
    Magnitude.MagnitudeCalculationType = EGameplayEffectMagnitudeCalculation::CustomCalculationClass;
    Magnitude.CustomMagnitude = Value;
    return Magnitude;
}

// The number itself is not part of the effect. Whoever creates the spec has to set a value for the
// tag before applying it.
FGameplayEffectModifierMagnitude URZ_GameplayEffectLibrary::ModifierMagnitudeSetByCallerFloat(const FSetByCallerFloat& Value)
{
    return FGameplayEffectModifierMagnitude(Value);
}

// Describes a cue with the range used to normalize the effect level. Between a MinLevel of 1 and a
// MaxLevel of 5, level 3 lies halfway and gives 0.5.
FGameplayEffectCue URZ_GameplayEffectLibrary::GameplayEffectCue(FGameplayAttribute MagnitudeAttribute, float MinLevel, float MaxLevel,
                                                               const FGameplayTagContainer& GameplayCueTags)
{
    FGameplayEffectCue Cue;
    Cue.MagnitudeAttribute = MagnitudeAttribute;
    Cue.MinLevel = MinLevel;
    Cue.MaxLevel = MaxLevel;
    Cue.GameplayCueTags = GameplayCueTags;
    return Cue;
}

// Names the tag under which the caller supplies the value. Wrapped by
// ModifierMagnitudeSetByCallerFloat, it gives the kind of duration that Validate accepts, provided
// the tag is Magnitudes.Effect.Duration.
FSetByCallerFloat URZ_GameplayEffectLibrary::SetByCallerFloat(FGameplayTag Tag)
{
    FSetByCallerFloat Value;
    Value.DataTag = Tag;
    return Value;
}
