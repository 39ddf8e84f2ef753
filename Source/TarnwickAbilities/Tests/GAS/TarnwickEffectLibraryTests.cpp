/*
 * Checks the static builders that assemble gameplay effects in code. The plain tests call a
 * builder and read the returned struct, or the effect it filled, back field by field, so they
 * spawn no pawn. The fixture test puts several builders together: it makes an infinite effect,
 * applies it from one pawn to another and moves loose tags on the target, which takes the effect
 * through refusal, inhibition, activity and removal. The steps of that test depend on each other,
 * because the tags left by one step are the starting state of the next.
 */
#include "TarnwickAbilityTestTypes.h"

#include "GameplayModMagnitudeCalculation.h"
#include "Logging/LogCapture.h"

namespace
{
class FTwEffectLibraryTest : public FTwAbilityTest
{
protected:
    // The attribute set is added by hand with the pawn as its outer. Without it the component
    // would hold neither Health nor Stamina, and the effect would have nothing to capture or to
    // modify.
    ATwTestAbilityPawn* SpawnWithVitals()
    {
        ATwTestAbilityPawn* Spawned = SpawnPawn();
        Spawned->AbilitySystem->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Spawned));
        return Spawned;
    }
    static FGameplayAttribute Health() { return Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health")); }
    static FGameplayAttribute Stamina() { return Attr(UTwTestVitalsSet::StaticClass(), TEXT("Stamina")); }
};
}

TEST(TwGameplayEffectLibraryBuilders, MagnitudesOfEachKindHoldTheirValue)
{
    // Neighbouring arguments differ, so two swapped ones would show: Watched filters the source
    // and Other the target, while 2, 3 and 4 are the coefficient, the amount added before
    // multiplying and the amount added after it.
    FAttributeBasedFloat Based = URZ_GameplayEffectLibrary::AttributeBasedFloat(
        FGameplayAttribute(UTwTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Stamina")))), EGameplayEffectAttributeCaptureSource::Target, true,
        FGameplayTagContainer(TwAbilityTest::Watched()), FGameplayTagContainer(TwAbilityTest::Other()), 2.f, 3.f, 4.f);
    EXPECT_EQ(Based.BackingAttribute.AttributeToCapture.GetName(), TEXT("Stamina"));
    EXPECT_EQ(Based.BackingAttribute.AttributeSource, EGameplayEffectAttributeCaptureSource::Target);
    EXPECT_TRUE(Based.BackingAttribute.bSnapshot);
    EXPECT_TRUE(Based.SourceTagFilter.HasTagExact(TwAbilityTest::Watched()));
    EXPECT_TRUE(Based.TargetTagFilter.HasTagExact(TwAbilityTest::Other()));
    EXPECT_FLOAT_EQ(Based.Coefficient.GetValueAtLevel(1.f), 2.f);
    EXPECT_FLOAT_EQ(Based.PreMultiplyAdditiveValue.GetValueAtLevel(1.f), 3.f);
    EXPECT_FLOAT_EQ(Based.PostMultiplyAdditiveValue.GetValueAtLevel(1.f), 4.f);

    // The short forms fix the captured side by their name and take just the snapshot flag and the
    // coefficient. The tag filters then stay empty and the amount added before multiplying stays
    // 0.
    const FAttributeBasedFloat FromSource = URZ_GameplayEffectLibrary::AttributeBasedFloat_Source(Based.BackingAttribute.AttributeToCapture, false, 5.f);
    EXPECT_EQ(FromSource.BackingAttribute.AttributeSource, EGameplayEffectAttributeCaptureSource::Source);
    EXPECT_TRUE(FromSource.SourceTagFilter.IsEmpty());
    EXPECT_FLOAT_EQ(FromSource.PreMultiplyAdditiveValue.GetValueAtLevel(1.f), 0.f);
    EXPECT_EQ(URZ_GameplayEffectLibrary::AttributeBasedFloat_Target(Based.BackingAttribute.AttributeToCapture, false, 5.f).BackingAttribute.AttributeSource,
              EGameplayEffectAttributeCaptureSource::Target);

    FCustomCalculationBasedFloat Custom;
    Custom.CalculationClassMagnitude = UGameplayModMagnitudeCalculation::StaticClass();
    // The order here is the numeric order of the magnitude type enum, because the loop below
    // compares each index with the type stored in that element. Moving an entry breaks the loop
    // and the indexed checks after it.
    const FGameplayEffectModifierMagnitude Magnitudes[] = {
        URZ_GameplayEffectLibrary::ModifierMagnitudeScalableFloat(URZ_GameplayEffectLibrary::ScalableFloatValue(7.f)),
        URZ_GameplayEffectLibrary::ModifierMagnitudeAttributeBasedFloat(Based),
        URZ_GameplayEffectLibrary::ModifierMagnitudeCustomCalculationBasedFloat(Custom),
        URZ_GameplayEffectLibrary::ModifierMagnitudeSetByCallerFloat(URZ_GameplayEffectLibrary::SetByCallerFloat(TwAbilityTest::Ammo())),
    };
    for (int32 Kind = 0; Kind < 4; ++Kind)
    {
        EXPECT_EQ(int32(Magnitudes[Kind].MagnitudeCalculationType), Kind);
    }
    EXPECT_FLOAT_EQ(Magnitudes[0].ScalableFloatMagnitude.GetValueAtLevel(1.f), 7.f);
    EXPECT_FLOAT_EQ(Magnitudes[1].AttributeBasedMagnitude.Coefficient.GetValueAtLevel(1.f), 2.f);
    EXPECT_EQ(Magnitudes[2].CustomMagnitude.CalculationClassMagnitude.Get(), UGameplayModMagnitudeCalculation::StaticClass());
    EXPECT_EQ(Magnitudes[3].SetByCallerMagnitude.DataTag, TwAbilityTest::Ammo());
    // The other kinds keep their defaults.
    EXPECT_FLOAT_EQ(Magnitudes[2].ScalableFloatMagnitude.GetValueAtLevel(1.f), 0.f);

    // The 1.5 has to land in the coefficient. The two added amounts must stay 0, or they would
    // shift the calculated result.
    const FGameplayModifierInfo Calculated = URZ_GameplayEffectLibrary::ModifyMagnitudeCustomCalculation(
        Based.BackingAttribute.AttributeToCapture, EGameplayModOp::Multiplicitive, UGameplayModMagnitudeCalculation::StaticClass(), 1.5f);
    EXPECT_EQ(Calculated.ModifierOp.GetValue(), EGameplayModOp::Multiplicitive);
    EXPECT_EQ(Calculated.ModifierMagnitude.MagnitudeCalculationType, EGameplayEffectMagnitudeCalculation::CustomCalculationClass);
    EXPECT_FLOAT_EQ(Calculated.ModifierMagnitude.CustomMagnitude.Coefficient.GetValueAtLevel(1.f), 1.5f);
    EXPECT_FLOAT_EQ(Calculated.ModifierMagnitude.CustomMagnitude.PreMultiplyAdditiveValue.GetValueAtLevel(1.f), 0.f);
    EXPECT_FLOAT_EQ(Calculated.ModifierMagnitude.CustomMagnitude.PostMultiplyAdditiveValue.GetValueAtLevel(1.f), 0.f);

    const FGameplayEffectCue Cue = URZ_GameplayEffectLibrary::GameplayEffectCue(Based.BackingAttribute.AttributeToCapture, 1.f, 5.f,
                                                                                FGameplayTagContainer(TwAbilityTest::Watched()));
    EXPECT_FLOAT_EQ(Cue.MaxLevel, 5.f);
    EXPECT_TRUE(Cue.GameplayCueTags.HasTagExact(TwAbilityTest::Watched()));
}

TEST_F(FTwEffectLibraryTest, ABuiltEffectScalesWithItsSourceAndFollowsItsRequirements)
{
    ATwTestAbilityPawn* Source = SpawnWithVitals();
    ATwTestAbilityPawn* Target = SpawnWithVitals();
    UGameplayEffect* Effect = NewObject<UTarnwickGameplayEffect>(World);
    Effect->DurationPolicy = EGameplayEffectDurationType::Infinite;
    // Health + 2 * the source's stamina, only while the target is watched; gone once it has Other.
    Effect->Modifiers.Add(URZ_GameplayEffectLibrary::AttributeModifierInfo(
        Health(), EGameplayModOp::Additive,
        URZ_GameplayEffectLibrary::ModifierMagnitudeAttributeBasedFloat(URZ_GameplayEffectLibrary::AttributeBasedFloat_Source(Stamina(), true, 2.f))));
    // The tag arguments come in pairs of required and ignored tags: for application, for staying
    // active, and for removal. Blocked therefore refuses the application, Watched is needed for
    // the modifier to count, and Other removes the effect.
    URZ_GameplayEffectLibrary::TargetTagsRequirements(Effect, {}, FGameplayTagContainer(TwAbilityTest::Blocked()), FGameplayTagContainer(TwAbilityTest::Watched()),
                                                      {}, FGameplayTagContainer(TwAbilityTest::Other()), {});
    const UTargetTagRequirementsGameplayEffectComponent* Requirements = Effect->FindComponent<UTargetTagRequirementsGameplayEffectComponent>();
    ASSERT_NE(Requirements, nullptr);
    EXPECT_EQ(Requirements->GetName(), TEXT("TargetTagsRequirements"));

    UTarnwickAbilitySystemComponent* To = Target->AbilitySystem;
    // Builds a fresh spec for each attempt, with the source's own context, so that the stamina
    // captured is the source's and not the target's.
    const auto ApplyFromSource = [&] {
        return Source->AbilitySystem->ApplyGameplayEffectSpecToTarget(FGameplayEffectSpec(Effect, Source->AbilitySystem->MakeEffectContext()), To);
    };
    // A refused application returns an invalid handle. The tag must go again before the next
    // attempt, which is meant to succeed.
    To->AddLooseGameplayTag(TwAbilityTest::Blocked());
    EXPECT_FALSE(ApplyFromSource().IsValid());
    To->RemoveLooseGameplayTag(TwAbilityTest::Blocked());

    // Watched is still missing, yet the handle is valid: the ongoing requirement does not stop the
    // application, it only inhibits the modifier, so Health stays at 100.
    const FActiveGameplayEffectHandle Handle = ApplyFromSource();
    ASSERT_TRUE(Handle.IsValid());
    EXPECT_FLOAT_EQ(To->GetNumericAttribute(Health()), 100.f);
    To->AddLooseGameplayTag(TwAbilityTest::Watched());
    // 100 + 2 * 10, where 10 is the source's stamina.
    EXPECT_FLOAT_EQ(To->GetNumericAttribute(Health()), 120.f);
    To->AddLooseGameplayTag(TwAbilityTest::Other());
    // Watched is still on the target at this point, so the return to 100 comes from the removal of
    // the effect and not from a lost ongoing requirement.
    EXPECT_FALSE(To->IsActiveGameplayEffect(Handle));
    EXPECT_FLOAT_EQ(To->GetNumericAttribute(Health()), 100.f);
}

TEST(TwGameplayEffectLibraryBuilders, ComponentBuildersFillTheirNamedComponents)
{
    UGameplayEffect* Effect = NewObject<UGameplayEffect>();
    URZ_GameplayEffectLibrary::GrantedTagsCallbackComponent(Effect);
    // The second call must find the component made by the first under its name and reuse it; a
    // builder that always added one would leave two here.
    URZ_GameplayEffectLibrary::GrantedTagsCallbackComponent(Effect);
    ASSERT_EQ(Effect->GEComponents.Num(), 1);
    EXPECT_EQ(Effect->GEComponents[0]->GetName(), TEXT("GrantedTags"));
    EXPECT_TRUE(Effect->GEComponents[0]->IsA(UTargetTagsGameplayEffectComponent::StaticClass()));

    FConditionalGameplayEffect Conditional;
    Conditional.EffectClass = UTwTestTagEffect::StaticClass();
    // The lists are, in order, the effects for application, for completion in any way and for
    // normal completion. One entry in each of the first two and none in the third shows that they
    // are not mixed up.
    URZ_GameplayEffectLibrary::AdditionalEffectsGameplayEffectComponent(Effect, true, {Conditional}, {UTwTestTagEffect::StaticClass()}, {}, {});
    const UAdditionalEffectsGameplayEffectComponent* Additional = Effect->FindComponent<UAdditionalEffectsGameplayEffectComponent>();
    ASSERT_NE(Additional, nullptr);
    EXPECT_EQ(Additional->GetName(), TEXT("AdditionalEffects"));
    EXPECT_TRUE(Additional->bOnApplicationCopyDataFromOriginalSpec);
    EXPECT_EQ(Additional->OnApplicationGameplayEffects.Num(), 1);
    EXPECT_EQ(Additional->OnCompleteAlways.Num(), 1);
    EXPECT_TRUE(Additional->OnCompleteNormal.IsEmpty());

    // The capture is created before the call so that the warning falls into its lifetime. A null
    // effect must lead to that warning and a plain return, not to a crash.
    FLogCapture Capture;
    URZ_GameplayEffectLibrary::TargetTagsRequirements(nullptr, {}, {}, {}, {}, {}, {});
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_GameplayEffectLibrary::TargetTagsRequirements: GameplayEffect was null"), ELogVerbosity::Warning));
}
