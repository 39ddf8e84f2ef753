/*
 * Covers active effects from application to removal, and target data from writing to reading. The
 * effect tests apply effects to a holder with health 100 and mana 50, move time in steps of 0.1 s,
 * and tell the base value, changed by instant and periodic effects, from the current value that
 * infinite and timed modifiers sit on. They also cover stacking, tag counts, magnitudes set by the
 * caller, events and a custom qualification rule. The target data tests need no world: RoundTrip
 * sends a handle through a bit stream and returns what was read.
 */
#include "AbilityTestTypes.h"

#include "Logging/LogCapture.h"
#include "Net/PackageMap.h"
#include "Serialization/BitReader.h"
#include "Serialization/BitWriter.h"

#include <cmath>
#include <limits>

namespace
{
struct FModCase
{
    const char* Name;
    // Listed in the order of application, one effect per pair. Some cases rely on that order
    // making no difference.
    std::vector<std::pair<EGameplayModOp::Type, float>> Mods;
    float Expected;
};
}

// Health starts at 100; each case's modifiers come from one infinite effect each.
TEST_F(FAbilityWorldTest, AggregatedValuesFollowTheModifierOperations)
{
    // Additives are summed onto the base first. Multipliers then add up their parts above 1, so
    // 1.5 and 1.5 give 1 + 0.5 + 0.5 = 2 and a health of 200, where multiplying them would give
    // 225. In the fourth case the multiplier is applied first, yet the result is (100 + 10) * 2 =
    // 220. An override discards the rest.
    const FModCase Cases[] = {
        {"one additive", {{EGameplayModOp::Additive, 10.f}}, 110.f},
        {"additives sum", {{EGameplayModOp::Additive, 10.f}, {EGameplayModOp::Additive, -30.f}}, 80.f},
        {"multipliers add their excess", {{EGameplayModOp::Multiplicitive, 1.5f}, {EGameplayModOp::Multiplicitive, 1.5f}}, 200.f},
        {"additive before multiplier", {{EGameplayModOp::Multiplicitive, 2.f}, {EGameplayModOp::Additive, 10.f}}, 220.f},
        {"division", {{EGameplayModOp::Division, 2.f}}, 50.f},
        {"override wins", {{EGameplayModOp::Additive, 10.f}, {EGameplayModOp::Override, 7.f}}, 7.f},
    };
    for (const FModCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new holder for each case keeps modifiers from one case out of the next.
        AAbilityTestActor* Actor = SpawnHolder(TEXT("Holder"));
        UAbilitySystemComponent* Component = Actor->AbilitySystem;
        TArray<FActiveGameplayEffectHandle> Handles;
        for (const auto& [Op, Magnitude] : Case.Mods)
        {
            Handles.Add(Apply(Component, MakeEffect(EGameplayEffectDurationType::Infinite, {Mod(Health(), Op, Magnitude)})));
        }
        EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), Case.Expected);
        // Infinite modifiers act on the current value only, so the base stays at 100 whatever the
        // case.
        EXPECT_FLOAT_EQ(Component->GetNumericAttributeBase(Health()), 100.f);
        // The base moves under the modifiers.
        Component->SetNumericAttributeBase(Health(), 100.f);
        for (const FActiveGameplayEffectHandle& Handle : Handles) EXPECT_TRUE(Component->RemoveActiveGameplayEffect(Handle));
        // With the modifiers gone the current value equals the base again, so nothing was left
        // behind by the operations.
        EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 100.f);
        Actor->Destroy();
    }
}

TEST_F(FAbilityWorldTest, InstantEffectsChangeTheBaseAndLeaveNoActiveEffect)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    Apply(Component, MakeEffect(EGameplayEffectDurationType::Infinite, {Mod(Health(), EGameplayModOp::Multiplicitive, 2.f)}));
    const FActiveGameplayEffectHandle Handle = Apply(Component, MakeEffect(EGameplayEffectDurationType::Instant, {Mod(Health(), EGameplayModOp::Additive, -40.f)}));
    // An invalid handle is the normal answer for an instant effect, because nothing remains for a
    // handle to refer to.
    EXPECT_FALSE(Handle.IsValid());
    EXPECT_FLOAT_EQ(Component->GetNumericAttributeBase(Health()), 60.f);
    // The change goes under the multiplier: (100 - 40) * 2 = 120. Taking 40 off the current value
    // would have given 200 - 40 = 160.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 120.f);
    EXPECT_EQ(Component->GetActiveGameplayEffects().Num(), 1);
}

TEST_F(FAbilityWorldTest, DurationsExpireAndPeriodsExecuteOnTheBase)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    UGameplayEffect* Timed = MakeEffect(EGameplayEffectDurationType::HasDuration, {Mod(Health(), EGameplayModOp::Additive, 50.f)});
    Timed->DurationMagnitude = FScalableFloat(1.0f);
    UGameplayEffect* Regen = MakeEffect(EGameplayEffectDurationType::HasDuration, {Mod(Mana(), EGameplayModOp::Additive, 5.f)});
    // Slightly longer than four periods, so the execution at 2.0 s falls clearly before the end
    // and does not depend on which is handled first.
    Regen->DurationMagnitude = FScalableFloat(2.05f);
    Regen->Period = 0.5f;
    const FActiveGameplayEffectHandle TimedHandle = Apply(Component, Timed);
    Apply(Component, Regen);
    // Executed once on application.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 55.f);
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 150.f);

    Advance(5); // 0.5 s
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 60.f);
    EXPECT_NE(Component->GetActiveGameplayEffect(TimedHandle), nullptr);
    // Goes past the end at 1.0 s by one step, so the check does not sit exactly on the moment of
    // expiry.
    Advance(6); // 1.1 s
    EXPECT_EQ(Component->GetActiveGameplayEffect(TimedHandle), nullptr);
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 100.f);
    Advance(20); // 3.1 s: periods at 1.0, 1.5, 2.0, then the end at 2.05
    // Five executions of 5 on a base of 50: one on application and four at 0.5, 1.0, 1.5 and 2.0
    // s. They changed the base, so the gain outlasts the effect.
    EXPECT_FLOAT_EQ(Component->GetNumericAttributeBase(Mana()), 75.f);
    EXPECT_EQ(Component->GetActiveGameplayEffects().Num(), 0);
}

TEST_F(FAbilityWorldTest, StackingEffectsShareOneActiveEffectUpToTheLimit)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    UGameplayEffect* Stacking = MakeEffect(EGameplayEffectDurationType::Infinite, {Mod(Health(), EGameplayModOp::Additive, 4.f)});
    Stacking->StackingType = EGameplayEffectStackingType::AggregateByTarget;
    Stacking->StackLimitCount = 3;
    FActiveGameplayEffectHandle First;
    for (int32 Index = 0; Index < 5; ++Index)
    {
        const FActiveGameplayEffectHandle Handle = Apply(Component, Stacking);
        if (Index == 0) First = Handle;
        // The fourth and fifth applications are over the limit, yet they return the same handle
        // and do not fail.
        EXPECT_EQ(Handle, First);
    }
    ASSERT_EQ(Component->GetActiveGameplayEffects().Num(), 1);
    EXPECT_EQ(Component->GetActiveGameplayEffect(First)->Spec.StackCount, 3);
    // Three stacks of 4 on a base of 100.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 112.f);
    // A count of 1 takes off a single stack and the effect stays active with two, giving 108. The
    // call below passes no count and removes the whole effect.
    EXPECT_TRUE(Component->RemoveActiveGameplayEffect(First, 1));
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 108.f);
    EXPECT_TRUE(Component->RemoveActiveGameplayEffect(First));
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 100.f);
}

TEST_F(FAbilityWorldTest, GrantedTagsAreCountedWithTheirParentsAndAnnounced)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    TArray<int32> NewOrRemoved;
    TArray<int32> AnyChange;
    // The two listeners watch the same tag. The first is told when the tag appears or disappears,
    // the second of each change in its count.
    Component->RegisterGameplayTagEvent(AbilityTestTags::Child(), EGameplayTagEventType::NewOrRemoved)
        .AddLambda([&](const FGameplayTag, int32 Count) { NewOrRemoved.Add(Count); });
    Component->RegisterGameplayTagEvent(AbilityTestTags::Child(), EGameplayTagEventType::AnyCountChange)
        .AddLambda([&](const FGameplayTag, int32 Count) { AnyChange.Add(Count); });

    UGameplayEffect* Granting = MakeEffect(EGameplayEffectDurationType::Infinite);
    FInheritedTagContainer Tags;
    Tags.AddTag(AbilityTestTags::Child());
    Granting->FindOrAddComponent<UTargetTagsGameplayEffectComponent>(FName(TEXT("Tags"))).SetAndApplyTargetTagChanges(Tags);
    const FActiveGameplayEffectHandle A = Apply(Component, Granting);
    // This effect sets no stacking type, so the second application becomes an active effect of its
    // own and the tag is counted twice.
    const FActiveGameplayEffectHandle B = Apply(Component, Granting);
    EXPECT_TRUE(Component->HasMatchingGameplayTag(AbilityTestTags::Parent()));
    EXPECT_EQ(Component->GetTagCount(AbilityTestTags::Child()), 2);
    Component->RemoveActiveGameplayEffect(A);
    // One of the two grants remains, so the tag must still be present.
    EXPECT_TRUE(Component->HasMatchingGameplayTag(AbilityTestTags::Child()));
    Component->RemoveActiveGameplayEffect(B);
    EXPECT_FALSE(Component->HasMatchingGameplayTag(AbilityTestTags::Parent()));
    EXPECT_EQ(NewOrRemoved, (TArray<int32>{1, 0}));
    // The counts go up 1, 2 and back down 1, 0. The first listener hears only the steps from 0 to
    // 1 and from 1 to 0.
    EXPECT_EQ(AnyChange, (TArray<int32>{1, 2, 1, 0}));
}

TEST_F(FAbilityWorldTest, SetByCallerMagnitudesComeFromTheApplication)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    UGameplayEffect* Effect = MakeEffect(EGameplayEffectDurationType::Infinite);
    FGameplayModifierInfo Info;
    Info.Attribute = Health();
    FSetByCallerFloat ByCaller;
    ByCaller.DataTag = AbilityTestTags::Magnitude();
    Info.ModifierMagnitude = FGameplayEffectModifierMagnitude(ByCaller);
    Effect->Modifiers.Add(Info);

    FGameplayEffectSpec Spec(Effect, Component->MakeEffectContext(), 1.f);
    // The number is stored on the spec, not on the effect, so the same effect can be applied again
    // below without it.
    Spec.SetSetByCallerMagnitude(AbilityTestTags::Magnitude(), 25.f);
    const FActiveGameplayEffectHandle Handle = Component->ApplyGameplayEffectSpecToSelf(Spec);
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 125.f);
    // Health has to be back at 100 first, or the next check could not show that the missing
    // magnitude added nothing.
    Component->RemoveActiveGameplayEffect(Handle);

    FLogCapture Capture;
    // No magnitude is set on this spec. It counts as 0 and a warning is logged, so the effect does
    // not change health.
    Component->ApplyGameplayEffectSpecToSelf(FGameplayEffectSpec(Effect, Component->MakeEffectContext(), 1.f));
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 100.f);
    EXPECT_TRUE(Capture.Contains(TEXT("magnitude had not yet been set by caller"), ELogVerbosity::Warning));
}

TEST_F(FAbilityWorldTest, ApplicationRequirementsAndRemovalEvents)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    UGameplayEffect* Effect = MakeEffect(EGameplayEffectDurationType::Infinite, {Mod(Health(), EGameplayModOp::Additive, 1.f)});
    Effect->FindOrAddComponent<UTargetTagRequirementsGameplayEffectComponent>(FName(TEXT("Req"))).ApplicationTagRequirements.IgnoreTags.AddTag(AbilityTestTags::Block());
    Component->AddLooseGameplayTag(AbilityTestTags::Block());
    EXPECT_FALSE(Apply(Component, Effect).IsValid());
    // The block must go before the listeners are tried, as the same effect has to be accepted this
    // time.
    Component->RemoveLooseGameplayTag(AbilityTestTags::Block());

    TArray<FActiveGameplayEffectHandle> Added;
    TArray<FActiveGameplayEffectHandle> Removed;
    // Registered after the refused application, so Added is expected to hold just the one accepted
    // handle.
    Component->OnActiveGameplayEffectAddedDelegateToSelf.AddLambda(
        [&](UAbilitySystemComponent*, const FGameplayEffectSpec&, FActiveGameplayEffectHandle Handle) { Added.Add(Handle); });
    Component->OnAnyGameplayEffectRemovedDelegate().AddLambda([&](const FActiveGameplayEffect& Effect) { Removed.Add(Effect.Handle); });
    const FActiveGameplayEffectHandle Handle = Apply(Component, Effect);
    ASSERT_TRUE(Handle.IsValid());
    EXPECT_EQ(Handle.GetOwningAbilitySystemComponent(), Component);
    Component->RemoveActiveGameplayEffect(Handle);
    EXPECT_EQ(Added, TArray<FActiveGameplayEffectHandle>{Handle});
    EXPECT_EQ(Removed, TArray<FActiveGameplayEffectHandle>{Handle});
    // The component is still alive. The handle answers null because its effect is no longer
    // active.
    EXPECT_EQ(Handle.GetOwningAbilitySystemComponent(), nullptr);
}

namespace
{
// Only the largest qualified modifier counts.
void QualifyLargestOnly(const FAggregatorEvaluateParameters&, const FAggregator* Aggregator)
{
    const FAggregatorMod* Best = nullptr;
    // One pass both finds the winner and clears the flags. Qualifies() is asked before the flag is
    // cleared, so modifiers ruled out earlier are not considered. The strict comparison keeps the
    // first of two equal magnitudes.
    for (const FAggregatorMod& Mod : Aggregator->Mods)
    {
        if (Mod.Qualifies() && (!Best || Mod.EvaluatedMagnitude > Best->EvaluatedMagnitude)) Best = &Mod;
        Mod.bQualified = false;
    }
    // Only the winner is switched back on. If nothing qualified, Best is null and no modifier
    // counts.
    if (Best) Best->bQualified = true;
}
// The aggregator is given the address of this object, so it has static lifetime and outlives the
// components that use it.
const FAggregatorEvaluateMetaData GLargestOnly(&QualifyLargestOnly);
}

TEST_F(FAbilityWorldTest, AnInstalledQualificationRuleDecidesWhichModifiersCount)
{
    UAbilitySystemComponent* Component = SpawnHolder(TEXT("Holder"))->AbilitySystem;
    // Creates the aggregator before any effect touches health, so the rule is in place when the
    // first modifier arrives.
    Component->FindOrCreateAttributeAggregator(Health())->EvaluationMetadata = &GLargestOnly;
    const FActiveGameplayEffectHandle Five = Apply(Component, MakeEffect(EGameplayEffectDurationType::Infinite, {Mod(Health(), EGameplayModOp::Additive, 5.f)}));
    const FActiveGameplayEffectHandle Eight = Apply(Component, MakeEffect(EGameplayEffectDurationType::Infinite, {Mod(Health(), EGameplayModOp::Additive, 8.f)}));
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 108.f);
    FAggregatorEvaluateParameters Parameters;
    // A contribution is what the value would lose without the effect. Without Eight, Five would
    // win and health would be 105, so Eight accounts for 108 - 105 = 3. Five is already outdone,
    // so taking it away changes nothing.
    EXPECT_FLOAT_EQ(Component->GetActiveGameplayEffects().GetEffectContribution(Parameters, Eight, Health()), 3.f);
    EXPECT_FLOAT_EQ(Component->GetActiveGameplayEffects().GetEffectContribution(Parameters, Five, Health()), 0.f);
    Component->RemoveActiveGameplayEffect(Eight);
    // Five counts again as soon as Eight is gone, because the rule is applied afresh to the
    // modifiers that remain.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Health()), 105.f);
}

namespace
{
// Writes the handle and reads it back into a new one with no package map, so it suits data that
// refers to no objects. Success is judged on the reading side.
FGameplayAbilityTargetDataHandle RoundTrip(FGameplayAbilityTargetDataHandle& Source, bool& bOutSuccess)
{
    FBitWriter Writer;
    bool bWriteSuccess = true;
    Source.NetSerialize(Writer, nullptr, bWriteSuccess);
    // The length is given in bits, since the last byte may be only partly used and its padding
    // must not be read as data.
    FBitReader Reader(Writer.GetBuffer().GetData(), Writer.GetNumBits());
    FGameplayAbilityTargetDataHandle Read;
    Read.NetSerialize(Reader, nullptr, bOutSuccess);
    // A reader that ran out of bits counts as a failure even if the handle itself reported
    // success.
    bOutSuccess = bOutSuccess && !Reader.IsError();
    return Read;
}
}

TEST(GameplayAbilityTargetData, HandlesTravelByKindAndRefuseWhatTheyCannotRead)
{
    FHitResult Hit;
    Hit.bBlockingHit = true;
    Hit.Location = FVector(1, 2, 3);
    Hit.ImpactNormal = FVector(0, 0, 1);
    FGameplayAbilityTargetDataHandle Handle;
    Handle.Add(MakeShared<FGameplayAbilityTargetData_SingleTargetHit>(Hit));
    Handle.Add(MakeShared<FGameplayAbilityTargetData_ActorArray>());
    bool bSuccess = false;
    const FGameplayAbilityTargetDataHandle Read = RoundTrip(Handle, bSuccess);
    ASSERT_TRUE(bSuccess);
    // The entries are indexed and dereferenced below, so a wrong count has to stop the test here.
    ASSERT_EQ(Read.Num(), 2);
    ASSERT_TRUE(Read.Get(0)->HasHitResult());
    EXPECT_EQ(Read.Get(0)->GetHitResult()->Location, FVector(1, 2, 3));
    EXPECT_TRUE(Read.Get(0)->GetHitResult()->bBlockingHit);
    EXPECT_FALSE(Read.Get(1)->HasHitResult());
    // One entry with a hit is enough for the handle as a whole, though the second entry has none.
    EXPECT_TRUE(Read.HasHitResult());

    // More data than a handle may carry.
    FGameplayAbilityTargetDataHandle TooMany;
    // The <= is deliberate: it adds MaxNetData + 1 entries, one more than the limit.
    for (int32 Index = 0; Index <= FGameplayAbilityTargetDataHandle::MaxNetData; ++Index) TooMany.Add(MakeShared<FGameplayAbilityTargetData_ActorArray>());
    RoundTrip(TooMany, bSuccess);
    EXPECT_FALSE(bSuccess);

    // A kind nobody registered.
    FBitWriter Writer;
    uint32 Count = 1;
    // Builds the stream by hand in the order a handle is read: the number of entries, then the
    // kind's name. The claimed entry has a name that matches no registered kind.
    Writer.SerializeIntPacked(Count);
    FName Unknown(TEXT("NoSuchTargetData"));
    Writer << Unknown;
    FBitReader Reader(Writer.GetBuffer().GetData(), Writer.GetNumBits());
    FGameplayAbilityTargetDataHandle FromUnknown;
    FromUnknown.NetSerialize(Reader, nullptr, bSuccess);
    EXPECT_FALSE(bSuccess);
    // The refused entry must not be left behind as an empty slot.
    EXPECT_EQ(FromUnknown.Num(), 0);

    // Numbers that are not finite make a hit ill formed.
    Hit.Location.X = std::numeric_limits<double>::quiet_NaN();
    FGameplayAbilityTargetDataHandle Bad;
    Bad.Add(MakeShared<FGameplayAbilityTargetData_SingleTargetHit>(Hit));
    EXPECT_FALSE(Bad.IsWellFormed());
    // The first handle was built from Hit before the NaN was set and holds its own copy, so it is
    // still well formed.
    EXPECT_TRUE(Handle.IsWellFormed());
}

TEST(GameplayAbilityTargetData, LocationInfoTravelsWithItsKindAndTransforms)
{
    // The pointer is kept beside the handle, and the last check uses it to change the data the
    // handle refers to.
    auto Location = MakeShared<FGameplayAbilityTargetData_LocationInfo>();
    Location->SourceLocation.LiteralTransform.SetTranslation(FVector(1, 2, 3));
    // No actor is set for the target on purpose, while the source keeps its default type, which is
    // the literal one.
    Location->TargetLocation.LocationType = EGameplayAbilityTargetingLocationType::ActorTransform;
    Location->TargetLocation.LiteralTransform.SetTranslation(FVector(4, 5, 6));
    FGameplayAbilityTargetDataHandle Handle;
    Handle.Add(Location);
    bool bSuccess = false;
    const FGameplayAbilityTargetDataHandle Read = RoundTrip(Handle, bSuccess);
    ASSERT_TRUE(bSuccess);
    ASSERT_EQ(Read.Num(), 1);
    // The static_cast below checks nothing, so the kind has to be confirmed first.
    ASSERT_EQ(Read.Get(0)->GetTypeName(), FGameplayAbilityTargetData_LocationInfo::StaticTypeName());
    const auto& Got = static_cast<const FGameplayAbilityTargetData_LocationInfo&>(*Read.Get(0));
    EXPECT_EQ(Got.SourceLocation.LocationType, EGameplayAbilityTargetingLocationType::LiteralTransform);
    EXPECT_EQ(Got.SourceLocation.GetTargetingTransform().GetTranslation(), FVector(1, 2, 3));
    EXPECT_EQ(Got.TargetLocation.LocationType, EGameplayAbilityTargetingLocationType::ActorTransform);
    // The literal transform travels even though the target's type does not use it. The resolved
    // transform below ignores it and, with no actor to ask, gives a zero translation.
    EXPECT_EQ(Got.TargetLocation.LiteralTransform.GetTranslation(), FVector(4, 5, 6));
    EXPECT_EQ(Got.TargetLocation.GetTargetingTransform().GetTranslation(), FVector::ZeroVector) << "an actor location without its actor";

    // Changes the shared data after it was added. The handle sees the infinity because it holds
    // the same object, unlike the hit above, which was copied.
    Location->TargetLocation.LiteralTransform.SetTranslation(FVector(std::numeric_limits<double>::infinity(), 0, 0));
    EXPECT_FALSE(Handle.IsWellFormed());
}
