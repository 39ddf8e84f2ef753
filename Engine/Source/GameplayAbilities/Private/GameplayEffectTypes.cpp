/*
 * Registers the basic effect types with reflection, evaluates level-scaled floats and gives access
 * to the instigator held by an effect context.
 */
#include "GameplayEffectTypes.h"

#include "AbilitySystemComponent.h"
#include "GameFramework/Actor.h"

IMPLEMENT_ENUM(EGameplayModOp::Type)
    .Value("Additive", EGameplayModOp::Additive)
    .Value("Multiplicitive", EGameplayModOp::Multiplicitive)
    .Value("Division", EGameplayModOp::Division)
    .Value("Override", EGameplayModOp::Override)
    .Value("Max", EGameplayModOp::Max);

IMPLEMENT_ENUM(EGameplayTagEventType::Type)
    .Value("NewOrRemoved", EGameplayTagEventType::NewOrRemoved)
    .Value("AnyCountChange", EGameplayTagEventType::AnyCountChange);

IMPLEMENT_STRUCT(FScalableFloat).Property("Value", &ThisStruct::Value, CPF_Edit).Property("Curve", &ThisStruct::Curve, CPF_Edit);

// The curve is a multiplier on Value, not a replacement for it: Value 10 with a curve that reads
// 1.5 at level 3 gives 15. With no curve set, or a row that cannot be found, the plain Value is
// returned at any level.
float FScalableFloat::GetValueAtLevel(float Level, const FString* ContextString) const
{
    if (Curve.IsNull()) return Value;
    static const FString NoContext(TEXT("FScalableFloat::GetValueAtLevel"));
    const FCurveTableRow* Row = Curve.GetCurve(ContextString ? *ContextString : NoContext);
    return Row ? Value * Row->Eval(Level, 1.0f) : Value;
}
IMPLEMENT_STRUCT(FGameplayTagRequirements)
    .Property("RequireTags", &ThisStruct::RequireTags, CPF_Edit)
    .Property("IgnoreTags", &ThisStruct::IgnoreTags, CPF_Edit);
IMPLEMENT_STRUCT(FInheritedTagContainer)
    .Property("CombinedTags", &ThisStruct::CombinedTags, CPF_Edit)
    .Property("Added", &ThisStruct::Added, CPF_Edit)
    .Property("Removed", &ThisStruct::Removed, CPF_Edit);

// May return null, so callers check the result before using it, as AttemptCapture does.
UAbilitySystemComponent* FGameplayEffectContext::GetInstigatorAbilitySystemComponent() const
{
    return InstigatorAbilitySystemComponent.Get();
}

AActor* FGameplayEffectContext::GetInstigator() const
{
    return Instigator.Get();
}
