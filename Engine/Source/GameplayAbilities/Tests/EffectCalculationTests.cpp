/*
 * Tests the ways an effect's magnitude can be worked out: a curve row read at a level, a custom
 * calculation class, and an execution that emits its own modifiers. The two helper classes read
 * the source's captured mana, which starts at 50, and turn it into numbers the tests can trace on
 * the target's health. Tests set up a modifier or execution on an effect, apply it from a source
 * or directly, and then read the base or current attribute. Base values show instant and periodic
 * changes, while current values also include the infinite effects still active.
 */
#include "AbilityTestTypes.h"

#include "CurveTable.h"
#include "GameplayEffectExecutionCalculation.h"
#include "GameplayModMagnitudeCalculation.h"
#include "Logging/LogCapture.h"
#include "UObject/ReflectionBuilder.h"

// Twice the source's mana.
class UAbilityTestTwiceManaCalculation : public UGameplayModMagnitudeCalculation
{
    DECLARE_CLASS(UAbilityTestTwiceManaCalculation, UGameplayModMagnitudeCalculation)

public:
    UAbilityTestTwiceManaCalculation()
    {
        // CalculateBaseMagnitude refers to this definition by index 0, so it has to stay the first
        // entry.
        RelevantAttributesToCapture.Add(FGameplayEffectAttributeCaptureDefinition(
            FGameplayAttribute(UAbilityTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Mana")))), EGameplayEffectAttributeCaptureSource::Source,
            true));
    }
    float CalculateBaseMagnitude(const FGameplayEffectSpec& Spec) const override
    {
        float Mana = 0.0f;
        // With mana 50 this returns 100. A failed capture returns -1 instead of 0, so it cannot be
        // confused with a source that has no mana.
        return GetCapturedAttributeMagnitude(RelevantAttributesToCapture[0], Spec, Mana) ? 2.0f * Mana : -1.0f;
    }
};
IMPLEMENT_CLASS(UAbilityTestTwiceManaCalculation);

// Takes from the target's health half the source's mana, and counts its runs.
class UAbilityTestDrainExecution : public UGameplayEffectExecutionCalculation
{
    DECLARE_CLASS(UAbilityTestDrainExecution, UGameplayEffectExecutionCalculation)

public:
    UAbilityTestDrainExecution() = default;
    void Execute(const FGameplayEffectCustomExecutionParameters& Parameters, FGameplayEffectCustomExecutionOutput& Output) const override
    {
        // Counted before the capture is attempted, so a run that returns early without output
        // still shows up in Runs.
        ++Runs;
        const FGameplayAttribute Mana(UAbilityTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Mana"))));
        const FGameplayAttribute Health(UAbilityTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Health"))));
        float SourceMana = 0.0f;
        if (!Parameters.AttemptCalculateCapturedAttributeMagnitude(
                FGameplayEffectAttributeCaptureDefinition(Mana, EGameplayEffectAttributeCaptureSource::Source, true), SourceMana))
        {
            return;
        }
        // With a source mana of 50 the output is an additive -25 on health.
        Output.AddOutputModifier(FGameplayModifierEvaluatedData(Health, EGameplayModOp::Additive, -0.5f * SourceMana));
    }
    // Static because Execute is const and the tests have no instance in hand. The count outlives a
    // test, so it must be set to 0 before it is relied on.
    static inline int32 Runs = 0;
};
IMPLEMENT_CLASS(UAbilityTestDrainExecution);

namespace
{
UCurveTable* MakeDamageTable(UObject* Outer)
{
    UCurveTable* Table = NewObject<UCurveTable>(Outer);
    // The keys are (1, 1), (3, 2) and (5, 4), so the slope differs between the two segments and a
    // lookup in the wrong one would show.
    Table->AddRow(FName(TEXT("Damage")), {FRichCurveKey(1.f, 1.f), FRichCurveKey(3.f, 2.f), FRichCurveKey(5.f, 4.f)});
    Table->AddRow(FName(TEXT("Empty")), {});
    return Table;
}
}

TEST_F(FAbilityWorldTest, ScalableFloatsFollowTheirCurveRowByLevel)
{
    UCurveTable* Table = MakeDamageTable(World);
    FCurveTableRowHandle Row;
    Row.CurveTable = Table;
    Row.RowName = FName(TEXT("Damage"));
    const FScalableFloat Scaled(10.f, Row);
    struct FLevelCase
    {
        float Level;
        float Expected;
    };
    // Linear between keys, flat beyond the ends, times the constant.
    const FLevelCase Cases[] = {{0.f, 10.f}, {1.f, 10.f}, {2.f, 15.f}, {4.f, 30.f}, {5.f, 40.f}, {9.f, 40.f}};
    // Level 2 lies halfway between the keys at 1 and 3, giving 1.5 * 10 = 15. Level 4 lies halfway
    // between 3 and 5, giving 3 * 10 = 30. Levels 0 and 9 fall outside the keys and take the end
    // values 1 and 4.
    for (const FLevelCase& Case : Cases)
    {
        EXPECT_FLOAT_EQ(Scaled.GetValueAtLevel(Case.Level), Case.Expected) << Case.Level;
    }
    EXPECT_FALSE(Scaled.IsStatic());
    // With no row attached the level plays no part.
    EXPECT_FLOAT_EQ(FScalableFloat(3.f).GetValueAtLevel(7.f), 3.f);

    // A row without keys scales by 1; a missing row leaves the constant and says so.
    Row.RowName = FName(TEXT("Empty"));
    EXPECT_FLOAT_EQ(FScalableFloat(6.f, Row).GetValueAtLevel(4.f), 6.f);
    Row.RowName = FName(TEXT("Missing"));
    // The capture has to exist before the lookup that logs the warning.
    FLogCapture Capture;
    EXPECT_FLOAT_EQ(FScalableFloat(6.f, Row).GetValueAtLevel(4.f), 6.f);
    EXPECT_TRUE(Capture.Contains(TEXT("Row 'Missing' not found"), ELogVerbosity::Warning));

    // An effect's modifier scales with the application's level.
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    // Row still names the missing row from the check above and must be set back before it is used
    // again.
    Row.RowName = FName(TEXT("Damage"));
    FGameplayModifierInfo Scaling = Mod(Health(), EGameplayModOp::Additive, 0.f);
    Scaling.ModifierMagnitude = FScalableFloat(-10.f, Row);
    UGameplayEffect* Hit = MakeEffect(EGameplayEffectDurationType::Instant, {Scaling});
    // At level 4 the curve gives 3, so the hit is -10 * 3 = -30 and the base health falls from 100
    // to 70.
    Apply(Component, Hit, 4.f);
    EXPECT_FLOAT_EQ(Component->GetNumericAttributeBase(Health()), 70.f);
}

TEST_F(FAbilityWorldTest, CustomCalculationsComputeTheBaseMagnitudeOfAModifier)
{
    AAbilityTestActor* Source = SpawnHolder(TEXT("Source"));
    AAbilityTestActor* Target = SpawnHolder(TEXT("Target"));
    FGameplayModifierInfo Calculated = Mod(Health(), EGameplayModOp::Additive, 0.f);
    // Switching the type makes the custom class supply the magnitude; the 0 passed to Mod above is
    // not what gets applied.
    Calculated.ModifierMagnitude.MagnitudeCalculationType = EGameplayEffectMagnitudeCalculation::CustomCalculationClass;
    Calculated.ModifierMagnitude.CustomMagnitude.CalculationClassMagnitude = UAbilityTestTwiceManaCalculation::StaticClass();
    Calculated.ModifierMagnitude.CustomMagnitude.Coefficient = 0.5f;
    Calculated.ModifierMagnitude.CustomMagnitude.PreMultiplyAdditiveValue = 10.f;
    Calculated.ModifierMagnitude.CustomMagnitude.PostMultiplyAdditiveValue = 1.f;
    UGameplayEffect* Buff = MakeEffect(EGameplayEffectDurationType::Infinite, {Calculated});

    // 0.5 * (2 * 50 + 10) + 1 = 56, from the source's mana.
    Source->AbilitySystem->ApplyGameplayEffectSpecToTarget(FGameplayEffectSpec(Buff, Source->AbilitySystem->MakeEffectContext()), Target->AbilitySystem);
    EXPECT_FLOAT_EQ(Target->AbilitySystem->GetNumericAttribute(Health()), 156.f);

    // Without a class the base magnitude is 0.
    Calculated.ModifierMagnitude.CustomMagnitude.CalculationClassMagnitude = nullptr;
    // The first buff is still active, so the results add up. This one gives 0.5 * (0 + 10) + 1 =
    // 6, and 156 + 6 = 162.
    Apply(Target->AbilitySystem, MakeEffect(EGameplayEffectDurationType::Infinite, {Calculated}));
    EXPECT_FLOAT_EQ(Target->AbilitySystem->GetNumericAttribute(Health()), 162.f);
}

TEST_F(FAbilityWorldTest, ExecutionsRunWhenTheEffectExecutesOnTheAuthority)
{
    AAbilityTestActor* Source = SpawnHolder(TEXT("Source"));
    AAbilityTestActor* Target = SpawnHolder(TEXT("Target"));
    UGameplayEffect* Drain = MakeEffect(EGameplayEffectDurationType::Instant, {Mod(Mana(), EGameplayModOp::Additive, -5.f)});
    Drain->Executions.AddDefaulted_GetRef().CalculationClass = UAbilityTestDrainExecution::StaticClass();
    // Starts the shared counter afresh, whatever earlier tests did to it.
    UAbilityTestDrainExecution::Runs = 0;

    // The modifier and the execution's output both change the target's base values.
    Source->AbilitySystem->ApplyGameplayEffectSpecToTarget(FGameplayEffectSpec(Drain, Source->AbilitySystem->MakeEffectContext()), Target->AbilitySystem);
    EXPECT_EQ(UAbilityTestDrainExecution::Runs, 1);
    // The drain takes half of the source's 50, so 100 - 25 = 75. Reading the target's mana after
    // the -5 modifier would have given 100 - 22.5 = 77.5 instead.
    EXPECT_FLOAT_EQ(Target->AbilitySystem->GetNumericAttributeBase(Health()), 75.f);
    EXPECT_FLOAT_EQ(Target->AbilitySystem->GetNumericAttributeBase(Mana()), 45.f);

    // A periodic effect runs its execution on every period, and not while it only sits active.
    UGameplayEffect* Periodic = MakeEffect(EGameplayEffectDurationType::Infinite);
    Periodic->Period = 0.5f;
    // Keeps the application itself from running the execution, so the counter must still read 1
    // until the first period comes round.
    Periodic->bExecutePeriodicEffectOnApplication = false;
    Periodic->Executions.AddDefaulted_GetRef().CalculationClass = UAbilityTestDrainExecution::StaticClass();
    Source->AbilitySystem->ApplyGameplayEffectSpecToTarget(FGameplayEffectSpec(Periodic, Source->AbilitySystem->MakeEffectContext()), Target->AbilitySystem);
    EXPECT_EQ(UAbilityTestDrainExecution::Runs, 1);
    Advance(12); // 1.2 s: two periods
    EXPECT_EQ(UAbilityTestDrainExecution::Runs, 3);
    // Two periods take 25 each from 75. The source's mana is not spent by the drain, so the amount
    // stays the same.
    EXPECT_FLOAT_EQ(Target->AbilitySystem->GetNumericAttributeBase(Health()), 25.f);
}
