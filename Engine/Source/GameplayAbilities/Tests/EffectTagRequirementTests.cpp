/*
 * Exercises tag requirements on effects: ongoing ones that switch an active effect off and on,
 * removal ones that end it or refuse it, and application under tags granted by other effects.
 * MakeRequirementEffect builds an effect with a health bonus of 10 and a granted Buff tag. That
 * gives two independent signs of whether it is contributing: health 110 with Buff, or 100 without
 * it. The tests fill in the requirements, apply the effect, then change the holder's tags. An
 * inhibited effect keeps its handle and its place among the active effects, while a removed one
 * can no longer be looked up.
 */
#include "AbilityTestTypes.h"

#include "Logging/LogCapture.h"

namespace
{
// An effect with Health +10 granting Buff, whose requirements the test fills in.
struct FRequirementEffect
{
    UGameplayEffect* Effect = nullptr;
    // Points at the component held by Effect, so tags added through it change the effect itself.
    UTargetTagRequirementsGameplayEffectComponent* Requirements = nullptr;
};
}

// Adds only a builder to the world fixture. The requirement sets are left untouched so that a test
// shows in its own body which rule it relies on.
class FEffectTagRequirementTest : public FAbilityWorldTest
{
protected:
    FRequirementEffect MakeRequirementEffect(EGameplayEffectDurationType Policy = EGameplayEffectDurationType::Infinite)
    {
        FRequirementEffect Made;
        Made.Effect = MakeEffect(Policy, {Mod(Health(), EGameplayModOp::Additive, 10.f)});
        // The tags and the requirements live in separate components under separate names, so
        // filling in one does not disturb the other.
        Made.Effect->FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags"))).InheritableGrantedTagsContainer.AddTag(AbilityTestTags::Buff());
        Made.Requirements = &Made.Effect->FindOrAddComponent<UTargetTagRequirementsGameplayEffectComponent>(FName(TEXT("Requirements")));
        return Made;
    }
};

TEST_F(FEffectTagRequirementTest, AnEffectWhoseOngoingRequirementsFailStopsContributingAndResumes)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    FRequirementEffect Made = MakeRequirementEffect();
    Made.Requirements->OngoingTagRequirements.RequireTags.AddTag(AbilityTestTags::Parent());
    Made.Requirements->OngoingTagRequirements.IgnoreTags.AddTag(AbilityTestTags::Block());

    // Applied without the required tag: active, yet inhibited.
    const FActiveGameplayEffectHandle Handle = Apply(Component, Made.Effect);
    // A valid handle tells inhibition apart from refusal: the effect was accepted even though its
    // requirement is not met.
    ASSERT_TRUE(Handle.IsValid());
    EXPECT_TRUE(Component->IsActiveGameplayEffectInhibited(Handle));
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 100.f);
    EXPECT_FALSE(Component->HasMatchingGameplayTag(AbilityTestTags::Buff()));

    // The steps build on one another, so their order matters. Block is added while Child is still
    // present, which shows that the ignored tag wins over a satisfied requirement; taking Block
    // away restores the effect because Child is still there.
    struct FStep
    {
        const char* Name;
        FGameplayTag Tag;
        int32 Delta;
        bool bInhibited;
    };
    // A child tag satisfies a parent requirement; an ignored tag inhibits whatever else holds.
    const FStep Steps[] = {
        {"child of the required tag added", AbilityTestTags::Child(), 1, false},
        {"ignored tag added", AbilityTestTags::Block(), 1, true},
        {"ignored tag removed", AbilityTestTags::Block(), -1, false},
        {"required tag gone", AbilityTestTags::Child(), -1, true},
    };
    for (const FStep& Step : Steps)
    {
        SCOPED_TRACE(Step.Name);
        if (Step.Delta > 0) Component->AddLooseGameplayTag(Step.Tag);
        else Component->RemoveLooseGameplayTag(Step.Tag);
        // The count stays at 1 through all four steps, because inhibition suspends the effect
        // without removing it.
        EXPECT_EQ(Component->GetActiveGameplayEffects().Num(), 1);
        EXPECT_EQ(Component->IsActiveGameplayEffectInhibited(Handle), Step.bInhibited);
        EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), Step.bInhibited ? 100.f : 110.f);
        EXPECT_EQ(Component->HasMatchingGameplayTag(AbilityTestTags::Buff()), !Step.bInhibited);
    }
    // Removing an inhibited effect takes nothing away twice.
    Component->AddLooseGameplayTag(AbilityTestTags::Buff());
    EXPECT_TRUE(Component->RemoveActiveGameplayEffect(Handle));
    // Inhibition had already withdrawn the effect's own Buff, so the only count left is the loose
    // one added just above. A second withdrawal on removal would give 0 here and a health of 90
    // below.
    EXPECT_EQ(Component->GetTagCount(AbilityTestTags::Buff()), 1);
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 100.f);
}

TEST_F(FEffectTagRequirementTest, RemovalRequirementsRemoveTheEffectAndRefuseItsApplication)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    FRequirementEffect Made = MakeRequirementEffect();
    Made.Requirements->RemovalTagRequirements.RequireTags.AddTag(AbilityTestTags::Block());

    const FActiveGameplayEffectHandle Handle = Apply(Component, Made.Effect);
    ASSERT_TRUE(Handle.IsValid());
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 110.f);
    // An unrelated tag changes nothing.
    Component->AddLooseGameplayTag(AbilityTestTags::Active());
    EXPECT_EQ(Component->GetActiveGameplayEffects().Num(), 1);

    Component->AddLooseGameplayTag(AbilityTestTags::Block());
    // A null lookup means the effect is gone, not merely inhibited, so taking Block away could not
    // bring it back.
    EXPECT_EQ(Component->GetActiveGameplayEffect(Handle), nullptr);
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 100.f);
    EXPECT_FALSE(Component->HasMatchingGameplayTag(AbilityTestTags::Buff()));

    // While the removal requirements hold, the effect is not applied at all.
    EXPECT_FALSE(Apply(Component, Made.Effect).IsValid());
    EXPECT_EQ(Component->GetActiveGameplayEffects().Num(), 0);
}

TEST_F(FEffectTagRequirementTest, AnEffectRemovedByTheTagsOfAnotherEffect)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    FRequirementEffect Removable = MakeRequirementEffect();
    Removable.Requirements->RemovalTagRequirements.RequireTags.AddTag(AbilityTestTags::Block());
    UGameplayEffect* Blocker = MakeEffect(EGameplayEffectDurationType::Infinite);
    Blocker->FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags"))).InheritableGrantedTagsContainer.AddTag(AbilityTestTags::Block());

    const FActiveGameplayEffectHandle Handle = Apply(Component, Removable.Effect);
    // The block tag arrives through another effect's grant instead of a loose tag, so the removal
    // happens while the blocker is being applied. The blocker has to survive that change to the
    // active effects and stay reachable by its handle.
    const FActiveGameplayEffectHandle BlockerHandle = Apply(Component, Blocker);
    ASSERT_TRUE(BlockerHandle.IsValid());
    EXPECT_EQ(Component->GetActiveGameplayEffect(Handle), nullptr);
    EXPECT_NE(Component->GetActiveGameplayEffect(BlockerHandle), nullptr);
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 100.f);
}

TEST_F(FEffectTagRequirementTest, AnInhibitedPeriodicEffectSkipsItsPeriods)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    UGameplayEffect* Regen = MakeEffect(EGameplayEffectDurationType::Infinite, {Mod(Mana(), EGameplayModOp::Additive, 5.f)});
    Regen->Period = 0.5f;
    Regen->FindOrAddComponent<UTargetTagRequirementsGameplayEffectComponent>(FName(TEXT("Requirements")))
        .OngoingTagRequirements.RequireTags.AddTag(AbilityTestTags::Parent());
    Apply(Component, Regen);
    // The requirement is unmet from the start, so the execution on application is skipped too.
    // Without the requirement, mana would already be 55.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 50.f);
    Advance(9); // 0.9 s: the period at 0.5 s is skipped
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 50.f);
    Component->AddLooseGameplayTag(AbilityTestTags::Parent());
    Advance(4); // 1.3 s: the period at 1 s executes
    // One execution, not two: the period missed at 0.5 s is not made up. The timing is also
    // unchanged by the inhibition, since a period counted afresh from 0.9 s would fall at 1.4 s
    // and leave mana at 50 here.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 55.f);
}

TEST_F(FEffectTagRequirementTest, RequirementsThatChaseThemselvesSettle)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    // Grants the very tag it must not have: restoring it inhibits it again, without end.
    FRequirementEffect Made = MakeRequirementEffect();
    // Applying grants Buff, Buff breaks the requirement, inhibition withdraws Buff, and the
    // requirement then holds again. The component has to give up at some point and say so in the
    // log.
    Made.Requirements->OngoingTagRequirements.IgnoreTags.AddTag(AbilityTestTags::Buff());
    FLogCapture Capture;
    const FActiveGameplayEffectHandle Handle = Apply(Component, Made.Effect);
    ASSERT_TRUE(Handle.IsValid());
    EXPECT_TRUE(Capture.Contains(TEXT("did not settle"), ELogVerbosity::Warning));
    // Whatever state it was left in, tags and modifiers agree with it.
    const bool bInhibited = Component->IsActiveGameplayEffectInhibited(Handle);
    // Either final state is accepted. What must hold is that the tag and the health bonus are both
    // present or both absent.
    EXPECT_EQ(Component->HasMatchingGameplayTag(AbilityTestTags::Buff()), !bInhibited);
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), bInhibited ? 100.f : 110.f);
}
