#pragma once

#include "AttributeSet.h"
#include "CoreMinimal.h"
#include "GameplayEffectAttributeCaptureDefinition.h"
#include "GameplayEffectTypes.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

class UAbilitySystemComponent;
struct FGameplayEffectSpec;

// One change an execution makes: an operation on an attribute's base value.
struct FGameplayModifierEvaluatedData
{
    FGameplayModifierEvaluatedData() = default;
    FGameplayModifierEvaluatedData(const FGameplayAttribute& InAttribute, EGameplayModOp::Type InOp, float InMagnitude)
        : Attribute(InAttribute), ModifierOp(InOp), Magnitude(InMagnitude)
    {
    }

    FGameplayAttribute Attribute;
    TEnumAsByte<EGameplayModOp::Type> ModifierOp = EGameplayModOp::Additive;
    float Magnitude = 0.0f;
};

// What an execution is given: the application, its target and its source.
struct FGameplayEffectCustomExecutionParameters
{
    FGameplayEffectCustomExecutionParameters(const FGameplayEffectSpec& InSpec, UAbilitySystemComponent* InTarget)
        : Spec(InSpec), Target(InTarget)
    {
    }

    const FGameplayEffectSpec& GetOwningSpec() const { return Spec; }
    UAbilitySystemComponent* GetTargetAbilitySystemComponent() const { return Target; }
    UAbilitySystemComponent* GetSourceAbilitySystemComponent() const;
    // The captured attribute's current value on the source or target; false when that component lacks it.
    bool AttemptCalculateCapturedAttributeMagnitude(const FGameplayEffectAttributeCaptureDefinition& Definition, float& OutMagnitude) const;

private:
    const FGameplayEffectSpec& Spec;
    UAbilitySystemComponent* Target = nullptr;
};

// What an execution hands back: the changes to make to the target.
struct FGameplayEffectCustomExecutionOutput
{
    void AddOutputModifier(const FGameplayModifierEvaluatedData& Modifier) { Modifiers.Add(Modifier); }
    const TArray<FGameplayModifierEvaluatedData>& GetOutputModifiers() const { return Modifiers; }

private:
    TArray<FGameplayModifierEvaluatedData> Modifiers;
};

// Code run each time an effect executes (an instant application or a period, on the authority):
// it reads what it needs and outputs changes to the target's base values. A definition names the
// subclass in its Executions; the subclass's default object runs.
class UGameplayEffectExecutionCalculation : public UObject
{
    DECLARE_CLASS(UGameplayEffectExecutionCalculation, UObject)

public:
    UGameplayEffectExecutionCalculation() = default;

    virtual void Execute(const FGameplayEffectCustomExecutionParameters& ExecutionParams, FGameplayEffectCustomExecutionOutput& OutExecutionOutput) const {}
};

// One execution of a definition.
struct FGameplayEffectExecutionDefinition
{
    DECLARE_STRUCT(FGameplayEffectExecutionDefinition)

    TSubclassOf<UGameplayEffectExecutionCalculation> CalculationClass;
};
