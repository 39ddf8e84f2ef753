// Scripts build effect definitions through the effect library.

#include "ScriptHost.h"
#include "TarnwickAbilityTestTypes.h"
#include "UObject/ReflectionBuilder.h"

// What the script reaches: the effect it edits, a tag, an attribute, and a sink for magnitudes.
class UTwEffectScriptTestLibrary : public UObject
{
    DECLARE_CLASS(UTwEffectScriptTestLibrary, UObject)

public:
    // The accessors are static because the script calls them by class name, without an object.
    static UGameplayEffect* GetEffect() { return Effect; }
    static FGameplayTagContainer GetWatched() { return FGameplayTagContainer(TwAbilityTest::Watched()); }
    // The attribute is found by its reflected name, so the text has to match the property's name
    // in UTwTestVitalsSet.
    static FGameplayAttribute GetStamina() { return FGameplayAttribute(UTwTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Stamina")))); }
    static void Take(const FGameplayEffectModifierMagnitude& Magnitude) { Taken.Add(Magnitude); }

    // Set by the test before main() runs, so that the script and the checks afterwards work on the
    // same object.
    static inline UGameplayEffect* Effect = nullptr;
    // Magnitudes stay in the order of the script's Take calls: index 0 is the attribute based one,
    // index 1 the scalable one.
    static inline TArray<FGameplayEffectModifierMagnitude> Taken;
};

IMPLEMENT_CLASS(UTwEffectScriptTestLibrary)
    .Function("GetEffect", &UTwEffectScriptTestLibrary::GetEffect, FUNC_BlueprintCallable)
    .Function("GetWatched", &UTwEffectScriptTestLibrary::GetWatched, FUNC_BlueprintCallable)
    .Function("GetStamina", &UTwEffectScriptTestLibrary::GetStamina, FUNC_BlueprintCallable)
    .Function("Take", &UTwEffectScriptTestLibrary::Take, FUNC_BlueprintCallable, {"Magnitude"});

TEST_F(FTwAbilityTest, ScriptsBuildEffectsThroughTheLibrary)
{
    UTwEffectScriptTestLibrary::Effect = NewObject<UTarnwickGameplayEffect>(World);
    // The array is static and outlives a run; leftovers would break the count of two and shift the
    // indices checked below.
    UTwEffectScriptTestLibrary::Taken.Empty();
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Effects"), TEXT("Effects.as"), R"(
        void main()
        {
            UGameplayEffect@ Effect = TwEffectScriptTestLibrary::GetEffect();
            FGameplayTagContainer Watched = TwEffectScriptTestLibrary::GetWatched();
            FGameplayTagContainer None;
            RZ_GameplayEffectLibrary::AddGrantedTargetTags(Effect, Watched, None);
            RZ_GameplayEffectLibrary::TargetTagsRequirements(Effect, None, None, Watched, None, None, None);
            FAttributeBasedFloat Based = RZ_GameplayEffectLibrary::AttributeBasedFloat_Source(TwEffectScriptTestLibrary::GetStamina(), true, 2.0);
            TwEffectScriptTestLibrary::Take(RZ_GameplayEffectLibrary::ModifierMagnitudeAttributeBasedFloat(Based));
            TwEffectScriptTestLibrary::Take(RZ_GameplayEffectLibrary::ModifierMagnitudeScalableFloat(RZ_GameplayEffectLibrary::ScalableFloatValue(5.0)));
        }
    )"));
    // Fatal on failure, because the checks below read what main() wrote into the effect and the
    // array.
    ASSERT_TRUE(Host.CallFunction(TEXT("Effects"), TEXT("void main()")));

    const UGameplayEffect* Effect = UTwEffectScriptTestLibrary::Effect;
    EXPECT_TRUE(Effect->GetGrantedTags().HasTagExact(TwAbilityTest::Watched()));
    const UTargetTagRequirementsGameplayEffectComponent* Requirements = Effect->FindComponent<UTargetTagRequirementsGameplayEffectComponent>();
    ASSERT_NE(Requirements, nullptr);
    // The script passes Watched as the fourth argument, after the effect and two empty containers;
    // that position ends up as the tags required while the effect is ongoing.
    EXPECT_TRUE(Requirements->OngoingTagRequirements.RequireTags.HasTagExact(TwAbilityTest::Watched()));
    // Fatal, since the lines below index both elements.
    ASSERT_EQ(UTwEffectScriptTestLibrary::Taken.Num(), 2);
    EXPECT_EQ(UTwEffectScriptTestLibrary::Taken[0].MagnitudeCalculationType, EGameplayEffectMagnitudeCalculation::AttributeBased);
    // The 2.0 the script gave as its last argument comes back as the coefficient.
    EXPECT_FLOAT_EQ(UTwEffectScriptTestLibrary::Taken[0].AttributeBasedMagnitude.Coefficient.GetValueAtLevel(1.f), 2.f);
    EXPECT_EQ(UTwEffectScriptTestLibrary::Taken[0].AttributeBasedMagnitude.BackingAttribute.AttributeToCapture.GetName(), TEXT("Stamina"));
    EXPECT_FLOAT_EQ(UTwEffectScriptTestLibrary::Taken[1].ScalableFloatMagnitude.GetValueAtLevel(1.f), 5.f);
    // The static pointer is dropped so that it does not outlast the effect made for this test.
    UTwEffectScriptTestLibrary::Effect = nullptr;
}
