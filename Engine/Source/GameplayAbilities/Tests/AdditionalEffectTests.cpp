/*
 * Checks effects that bring further effects with them: when they are applied, when they end, and
 * when an effect names itself. Most are built at run time with MakeEffect and an
 * additional-effects component. The results are read from the target: the buff shows as Health +10
 * and a tag, the mana cost as 20 less Mana, and one echo as 1 less.
 */
#include "AbilityTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/ReflectionBuilder.h"

// An instant Mana -1 that applies itself again as its additional effect.
class UAbilityTestEchoEffect : public UGameplayEffect
{
    DECLARE_CLASS(UAbilityTestEchoEffect, UGameplayEffect)

public:
    UAbilityTestEchoEffect()
    {
        FGameplayModifierInfo Info;
        Info.Attribute = FGameplayAttribute(UAbilityTestVitalsSet::StaticClass()->FindPropertyByName(FName(TEXT("Mana"))));
        Info.ModifierMagnitude = FScalableFloat(-1.0f);
        Modifiers.Add(Info);
        UAdditionalEffectsGameplayEffectComponent* Additional = CreateDefaultSubobject<UAdditionalEffectsGameplayEffectComponent>(TEXT("AdditionalEffects"));
        // Naming the class and not an object lets the effect refer to itself while its own default
        // object is still being constructed.
        Additional->OnApplicationGameplayEffects.AddDefaulted_GetRef().EffectClass = UAbilityTestEchoEffect::StaticClass();
        GEComponents.Add(Additional);
    }
};
IMPLEMENT_CLASS(UAbilityTestEchoEffect);

TEST_F(FAbilityWorldTest, AdditionalEffectsComeWithTheApplicationWhenTheSourceQualifies)
{
    AAbilityTestActor* Source = SpawnHolder(TEXT("Source"));
    AAbilityTestActor* Target = SpawnHolder(TEXT("Target"));
    UGameplayEffect* Main = MakeEffect(EGameplayEffectDurationType::Infinite);
    UAdditionalEffectsGameplayEffectComponent& Additional = Main->FindOrAddComponent<UAdditionalEffectsGameplayEffectComponent>(FName(TEXT("AdditionalEffects")));
    Additional.OnApplicationGameplayEffects.AddDefaulted_GetRef().EffectClass = UAbilityTestBuffEffect::StaticClass();
    // The reference points into the array, so no further entry may be added while it is in use:
    // growing the array could move the elements.
    FConditionalGameplayEffect& Conditional = Additional.OnApplicationGameplayEffects.AddDefaulted_GetRef();
    Conditional.EffectClass = UAbilityTestManaCost::StaticClass();
    Conditional.RequiredSourceTags.AddTag(AbilityTestTags::Block());
    // Each call makes a new spec whose context comes from the source's component, which is how the
    // source's tags come into the decision even though the effect lands on the target.
    const auto ApplyFromSource = [&] {
        Source->AbilitySystem->ApplyGameplayEffectSpecToTarget(FGameplayEffectSpec(Main, Source->AbilitySystem->MakeEffectContext()), Target->AbilitySystem);
    };

    ApplyFromSource();
    UAbilitySystemComponent* On = Target->AbilitySystem;
    EXPECT_EQ(On->GetGameplayEffectCount(UAbilityTestBuffEffect::StaticClass()), 1);
    EXPECT_FLOAT_EQ(On->GetNumericAttribute(Health()), 110.f);
    EXPECT_FLOAT_EQ(On->GetNumericAttribute(Mana()), 50.f);
    // The conditional one needs the source's tag, not the target's.
    On->AddLooseGameplayTag(AbilityTestTags::Block());
    ApplyFromSource();
    EXPECT_FLOAT_EQ(On->GetNumericAttribute(Mana()), 50.f);
    Source->AbilitySystem->AddLooseGameplayTag(AbilityTestTags::Block());
    ApplyFromSource();
    // The third application is the first to pay the cost: 50 - 20 = 30. Had either of the earlier
    // two paid as well, the value would be lower.
    EXPECT_FLOAT_EQ(On->GetNumericAttribute(Mana()), 30.f);
}

TEST_F(FAbilityWorldTest, CompletionEffectsFollowHowTheEffectEnded)
{
    struct FEndCase
    {
        const char* Name;
        bool bRemovedEarly;
        bool bBuffExpected;
    };
    // Always: the mana cost; on a normal end: the buff; on an early end: nothing more.
    const FEndCase Cases[] = {{"ran out", false, true}, {"removed early", true, false}};
    for (const FEndCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        AAbilityTestActor* Actor = SpawnHolder(TEXT("Holder"));
        UAbilitySystemComponent* Component = Actor->AbilitySystem;
        UGameplayEffect* Timed = MakeEffect(EGameplayEffectDurationType::HasDuration);
        Timed->DurationMagnitude = FScalableFloat(0.5f);
        UAdditionalEffectsGameplayEffectComponent& Additional =
            Timed->FindOrAddComponent<UAdditionalEffectsGameplayEffectComponent>(FName(TEXT("AdditionalEffects")));
        Additional.OnCompleteAlways.Add(UAbilityTestManaCost::StaticClass());
        Additional.OnCompleteNormal.Add(UAbilityTestBuffEffect::StaticClass());
        const FActiveGameplayEffectHandle Handle = Apply(Component, Timed);
        // Applying the effect must not start its completion effects yet.
        EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 50.f);
        // The removal is attempted only in the early case. The next check thus demands that it
        // succeeded there, and compares false with false in the other.
        const bool bRemoved = Case.bRemovedEarly && Component->RemoveActiveGameplayEffect(Handle);
        EXPECT_EQ(bRemoved, Case.bRemovedEarly);
        // Eight frames of 0.1 s make 0.8 s, well past the duration of 0.5 s, so the untouched
        // effect runs out. In the early case the same wait shows that the cost is not paid a
        // second time: Mana is 50 - 20 = 30 either way.
        Advance(8);
        EXPECT_EQ(Component->GetActiveGameplayEffect(Handle), nullptr);
        EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 30.f);
        // The buff is infinite, so if it was applied at the end, its tag is still there now.
        EXPECT_EQ(Component->HasMatchingGameplayTag(AbilityTestTags::Buff()), Case.bBuffExpected);
        Actor->Destroy();
    }
}

TEST_F(FAbilityWorldTest, AnEffectThatAppliesItselfStopsAtTheDepthLimit)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    FLogCapture Capture;
    // Each application takes 1 Mana and then applies the effect again. With 1 + 16 = 17 of them
    // Mana goes from 50 to 33, and the next one is refused with a warning, which is what ends the
    // recursion.
    Apply(Component, GetDefault<UGameplayEffect>(UAbilityTestEchoEffect::StaticClass()));
    // The application and sixteen nested ones.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 33.f);
    EXPECT_TRUE(Capture.Contains(TEXT("nest deeper than 16"), ELogVerbosity::Warning));
    // The limit is per chain: the next application runs again.
    Apply(Component, GetDefault<UGameplayEffect>(UAbilityTestEchoEffect::StaticClass()));
    // Again 17 applications, 33 - 17 = 16. If the depth were not counted down once a chain
    // unwinds, this one would be cut short and leave more Mana.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 16.f);
}
