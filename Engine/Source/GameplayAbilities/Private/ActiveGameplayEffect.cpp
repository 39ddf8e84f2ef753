/*
 * Issues effect handles and prediction keys, and computes attribute values from the modifiers of
 * active effects. A handle finds its component through one static map shared by all components. An
 * aggregator evaluates in two passes: it marks which modifiers qualify, then folds those into the
 * base value. The marks are stored on the modifiers themselves, so each evaluation overwrites
 * those of the one before.
 */
#include "ActiveGameplayEffect.h"

#include "AbilitySystemComponent.h"
#include "Math/UnrealMathUtility.h"

#include <atomic>

IMPLEMENT_STRUCT(FActiveGameplayEffectHandle)
    .Property("Handle", &ThisStruct::Handle)
    .Property("bPassedFiltersAndWasExecuted", &ThisStruct::bPassedFiltersAndWasExecuted);

namespace
{
// Which component each live active-effect handle belongs to (game thread).
TMap<int32, TWeakObjectPtr<UAbilitySystemComponent>>& ActiveHandleOwners()
{
    static TMap<int32, TWeakObjectPtr<UAbilitySystemComponent>> Owners;
    return Owners;
}
}

FPredictionKey FPredictionKey::CreateNewPredictionKey()
{
    static std::atomic<int32> Next{0};
    int32 Value = ++Next;
    // The atomic counter wraps to a negative number after 2147483647. Numbering then restarts at
    // 1, which keeps the keys handed out here positive.
    if (Value <= 0)
    {
        Next = 1;
        Value = 1;
    }
    return FromInt(Value);
}

FActiveGameplayEffectHandle FActiveGameplayEffectHandle::GenerateNewHandle(UAbilitySystemComponent* OwningComponent)
{
    static int32 Next = 0;
    FActiveGameplayEffectHandle NewHandle(++Next);
    ActiveHandleOwners().Add(NewHandle.Handle, OwningComponent);
    return NewHandle;
}

UAbilitySystemComponent* FActiveGameplayEffectHandle::GetOwningAbilitySystemComponent() const
{
    const TWeakObjectPtr<UAbilitySystemComponent>* Found = ActiveHandleOwners().Find(Handle);
    // The map holds weak pointers, so a handle whose component has been destroyed gives null even
    // while its entry is still there. The entry itself stays until RemoveFromGlobalMap.
    return Found ? Found->Get() : nullptr;
}

void FActiveGameplayEffectHandle::RemoveFromGlobalMap() const
{
    ActiveHandleOwners().Remove(Handle);
}

void FAggregator::EvaluateQualificationForAllMods(const FAggregatorEvaluateParameters& Parameters) const
{
    for (const FAggregatorMod& Mod : Mods)
    {
        Mod.bQualified = (Parameters.IncludePredictiveMods || !Mod.bIsPredicted) && !Parameters.IgnoreHandles.Contains(Mod.ActiveHandle);
    }
    // The custom function runs last, so it sees the standard marks and has the final say over
    // them.
    if (EvaluationMetadata && EvaluationMetadata->CustomQualifyFunc)
    {
        EvaluationMetadata->CustomQualifyFunc(Parameters, this);
    }
}

// Uses the marks left by the latest qualification pass. Factors of the same kind add up as offsets
// from 1 instead of compounding. With base 100, +10, x1.5, x1.2 and a division by 2, Multiply is 1
// + 0.5 + 0.2 = 1.7, so the result is 110 * 1.7 / 2 = 93.5.
float FAggregator::EvaluateWithBase(float InBaseValue) const
{
    float Additive = 0.0f;
    float Multiply = 1.0f;
    float Divide = 1.0f;
    for (const FAggregatorMod& Mod : Mods)
    {
        if (!Mod.bQualified) continue;
        switch (Mod.Op.GetValue())
        {
        case EGameplayModOp::Additive:
            Additive += Mod.EvaluatedMagnitude;
            break;
        case EGameplayModOp::Multiplicitive:
            Multiply += Mod.EvaluatedMagnitude - 1.0f;
            break;
        case EGameplayModOp::Division:
            Divide += Mod.EvaluatedMagnitude - 1.0f;
            break;
        case EGameplayModOp::Override:
            // The first qualified override in array order wins at once; the base value and all
            // other modifiers are ignored.
            return Mod.EvaluatedMagnitude;
        default:
            break;
        }
    }
    const float Result = (InBaseValue + Additive) * Multiply;
    // Division offsets can sum to about zero, for example a single magnitude of 0 gives 1 + (0 -
    // 1) = 0. The division is then skipped.
    return FMath::IsNearlyZero(Divide) ? Result : Result / Divide;
}

float FAggregator::Evaluate(const FAggregatorEvaluateParameters& Parameters) const
{
    EvaluateQualificationForAllMods(Parameters);
    return EvaluateWithBase(BaseValue);
}

FActiveGameplayEffect* FActiveGameplayEffectsContainer::Find(FActiveGameplayEffectHandle Handle)
{
    for (FActiveGameplayEffect& Effect : Effects)
    {
        if (Effect.Handle == Handle) return &Effect;
    }
    return nullptr;
}

const FActiveGameplayEffect* FActiveGameplayEffectsContainer::Find(FActiveGameplayEffectHandle Handle) const
{
    return const_cast<FActiveGameplayEffectsContainer*>(this)->Find(Handle);
}

int32 FActiveGameplayEffectsContainer::FindAggregatorIndex(const FGameplayAttribute& Attribute) const
{
    for (int32 Index = 0; Index < Aggregators.Num(); ++Index)
    {
        if (Aggregators[Index].Attribute == Attribute) return Index;
    }
    return INDEX_NONE;
}

FAggregator* FActiveGameplayEffectsContainer::FindAggregator(const FGameplayAttribute& Attribute)
{
    const int32 Index = FindAggregatorIndex(Attribute);
    return Index == INDEX_NONE ? nullptr : &Aggregators[Index];
}

const FAggregator* FActiveGameplayEffectsContainer::FindAggregator(const FGameplayAttribute& Attribute) const
{
    const int32 Index = FindAggregatorIndex(Attribute);
    return Index == INDEX_NONE ? nullptr : &Aggregators[Index];
}

// Measures an effect as the difference between evaluating with and without it, so the answer
// includes its interplay with other modifiers. With base 100, +10 from this effect and x1.5 from
// another, it is 165 - 150 = 15, not 10. An attribute without an aggregator gives 0.
float FActiveGameplayEffectsContainer::GetEffectContribution(const FAggregatorEvaluateParameters& Parameters, FActiveGameplayEffectHandle Handle,
                                                             const FGameplayAttribute& Attribute) const
{
    const FAggregator* Aggregator = FindAggregator(Attribute);
    if (!Aggregator) return 0.0f;
    const float With = Aggregator->Evaluate(Parameters);
    FAggregatorEvaluateParameters Without = Parameters;
    Without.IgnoreHandles.Add(Handle);
    const float WithoutValue = Aggregator->Evaluate(Without);
    // Leave the qualification as the plain evaluation made it.
    Aggregator->EvaluateQualificationForAllMods(Parameters);
    return With - WithoutValue;
}

void FActiveGameplayEffectsContainer::RefreshTimings(int32 Version)
{
    // The copies are reused only if both the version and the number of effects match. A caller
    // that changes an effect's timing in place must therefore pass a new version, or the old
    // values stay.
    if (TimingsVersion == Version && Timings.Num() == Effects.Num()) return;
    Timings.SetNum(Effects.Num());
    for (int32 Index = 0; Index < Effects.Num(); ++Index)
    {
        const FActiveGameplayEffect& Effect = Effects[Index];
        Timings[Index] = FTiming{Effect.NextPeriodTime, Effect.GetEndTime(), Effect.GetPeriod(), Effect.IsPendingRemove, Effect.bIsPredicted,
                                 Effect.bIsInhibited};
    }
    TimingsVersion = Version;
}
