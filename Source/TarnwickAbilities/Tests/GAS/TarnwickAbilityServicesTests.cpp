/*
 * Checks the services around ability activation: item costs, replicated target data, ability sets,
 * initialisation from a data asset, attribute aggregation, effect helpers, attribute cheats and
 * the save configuration. Most tests grant an ability or effect on a spawned pawn's component and
 * then compare stacks, tags or attribute values with worked figures. Several of them change class
 * defaults to shape the instances created afterwards, so those edits come before the grant or
 * spawn and are undone again. Authority is switched through the pawn's role to show which
 * operations the component refuses.
 */
#include "TarnwickAbilityTestTypes.h"

#include "GAS/GASCheatManagerExtension.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "Logging/LogCapture.h"
#include "Misc/Paths.h"
#include "RZ_SaveLoadHandler_ASC.h"
#include "RZ_SaveSettings.h"
#include "System/TarnwickGameplayTags.h"

#include <limits>

namespace
{
// Fixture with one pawn and its component. UseAmmoCost writes to the class default of the test
// ability, which outlives a single test, so TearDown has to undo those writes.
class FTwAbilityServicesTest : public FTwAbilityTest
{
protected:
    void SetUp() override
    {
        FTwAbilityTest::SetUp();
        Pawn = SpawnPawn();
        Component = Pawn->AbilitySystem;
    }
    // Gives null when the handle has no spec or its primary instance is not a test ability. Most
    // callers dereference the result directly, so they pass a handle that was just granted.
    UTwTestAbility* InstanceOf(FGameplayAbilitySpecHandle Handle)
    {
        const FGameplayAbilitySpec* Spec = Component->FindAbilitySpecFromHandle(Handle);
        return Spec ? Cast<UTwTestAbility>(Spec->GetPrimaryInstance()) : nullptr;
    }
    // An item of the pawn with this many ammo stacks.
    URZ_InventoryItemInstance* MakeItem(float Ammo)
    {
        URZ_InventoryItemInstance* Item = NewObject<URZ_InventoryItemInstance>(Pawn);
        Item->AddStatTagStack(TwAbilityTest::Ammo(), Ammo);
        return Item;
    }
    // Makes the test ability cost Quantity ammo of its item, for the test's length.
    URZ_AbilityCost_ItemTagStack* UseAmmoCost(float Quantity, bool bOnlyOnHit = false)
    {
        // A fresh cost object per call lets a caller change it, such as its FailureTag, without
        // touching the cost of an earlier case.
        URZ_AbilityCost_ItemTagStack* Cost = NewObject<URZ_AbilityCost_ItemTagStack>(World);
        Cost->Quantity = Quantity;
        Cost->Tag = TwAbilityTest::Ammo();
        Cost->bOnlyApplyCostOnHit = bOnlyOnHit;
        // The cost goes on the class default, so call this before GiveAbility: the instance takes
        // its values from there when it is created.
        UTwTestAbility* Definition = GetMutableDefault<UTwTestAbility>();
        // Assignment replaces the list, so calling this once per case does not pile up costs.
        Definition->AdditionalCosts = {Cost};
        // Activation has to commit for the stacks to be spent; without this TryActivateAbility
        // would leave the item as it was.
        Definition->bCommitOnActivate = true;
        return Cost;
    }
    void TearDown() override
    {
        // The default is shared by the whole test run, and the cost in it was created under this
        // test's world. Both are cleared before the base class tears down.
        UTwTestAbility* Definition = GetMutableDefault<UTwTestAbility>();
        Definition->AdditionalCosts.Reset();
        Definition->bCommitOnActivate = false;
        FTwAbilityTest::TearDown();
    }

    ATwTestAbilityPawn* Pawn = nullptr;
    UTarnwickAbilitySystemComponent* Component = nullptr;
};
}

// Runs the cost check first and the real activation second on the same item, so a check that spent
// stacks itself would show up in the final count.
TEST_F(FTwAbilityServicesTest, ItemStackCostsSpendWholeStacksAndNameTheirFailure)
{
    struct FCase
    {
        const char* Name;
        float Quantity;
        float Stacks;
        bool bPasses;
        float StacksAfter;
    };
    // Fractions are cut off on both sides. A quantity of 2.7 needs 2, so 5 stacks become 3; 1.9
    // stacks count as 1, which is below 2, so the activation fails and 1 remains; 2 against 2
    // passes and leaves 0.
    const FCase Cases[] = {
        {"2.7 needs and spends 2", 2.7f, 5.0f, true, 3.0f},
        {"1.9 stacks count as 1", 2.0f, 1.9f, false, 1.0f},
        {"exactly enough", 2.0f, 2.0f, true, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        UseAmmoCost(Case.Quantity);
        URZ_InventoryItemInstance* Item = MakeItem(Case.Stacks);
        const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass(), FGameplayTag(), Item));
        FGameplayTagContainer Relevant;
        const bool bPasses = InstanceOf(Handle)->CanActivateAbility(Handle, Component->AbilityActorInfo(), nullptr, nullptr, &Relevant);
        EXPECT_EQ(bPasses, Case.bPasses);
        // The failure tag has to appear exactly when the check fails, so a passing check must
        // leave it out.
        EXPECT_EQ(Relevant.HasTagExact(TarnwickGameplayTags::Ability_ActivateFail_Cost), !Case.bPasses);
        EXPECT_EQ(Component->TryActivateAbility(Handle), Case.bPasses);
        EXPECT_FLOAT_EQ(Item->GetStatTagStackCount(TwAbilityTest::Ammo()), Case.StacksAfter);
        // Removes the grant so that the next case starts with its own ability, item and cost.
        Component->ClearAbility(Handle);
    }
    // Without a failure tag a failed check adds nothing.
    UseAmmoCost(3.0f)->FailureTag = FGameplayTag();
    // One stack against a quantity of 3 fails, but with the failure tag cleared before the grant
    // there is nothing to report.
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass(), FGameplayTag(), MakeItem(1.0f)));
    FGameplayTagContainer Relevant;
    EXPECT_FALSE(InstanceOf(Handle)->CanActivateAbility(Handle, Component->AbilityActorInfo(), nullptr, nullptr, &Relevant));
    EXPECT_TRUE(Relevant.IsEmpty());
}

TEST_F(FTwAbilityServicesTest, ItemCostDefaultsAndAMissingItem)
{
    const URZ_AbilityCost_ItemTagStack* Defaults = GetDefault<URZ_AbilityCost_ItemTagStack>();
    // Works without an ability to read a level from, and gives the default of one stack.
    EXPECT_EQ(Defaults->GetStacksNeeded(nullptr), 1);
    // Level 7 is an arbitrary probe: the default quantity is the same flat 1 there.
    EXPECT_FLOAT_EQ(Defaults->Quantity.GetValueAtLevel(7.0f), 1.0f);
    EXPECT_FALSE(Defaults->Tag.IsValid());
    EXPECT_EQ(Defaults->FailureTag, FGameplayTag(TarnwickGameplayTags::Ability_ActivateFail_Cost));

    UseAmmoCost(1.0f);
    // Granted without a source object, so there is no item to charge. The activation must fail
    // with a warning rather than go through for free.
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
    FLogCapture Capture;
    EXPECT_FALSE(Component->TryActivateAbility(Handle));
    EXPECT_TRUE(Capture.Contains(TEXT("but source object is not an inventory item instance"), ELogVerbosity::Warning));
}

// Decides who may be spared an on-hit cost. A miss is free when the server produced the target
// data itself; for a predicted activation the cost is taken whatever the client sent.
TEST_F(FTwAbilityServicesTest, CostsPaidOnlyOnHitsFollowTheServersJudgement)
{
    UseAmmoCost(1.0f, true);
    // UseAmmoCost switched committing on, but this test calls ApplyCost itself after the target
    // data is in place.
    GetMutableDefault<UTwTestAbility>()->bCommitOnActivate = false;
    FHitResult Hit;
    Hit.bBlockingHit = true;
    FGameplayAbilityTargetDataHandle WithHit;
    WithHit.Add(MakeShared<FGameplayAbilityTargetData_SingleTargetHit>(Hit));
    FGameplayAbilityTargetDataHandle WithoutHit;
    // An actor array carries no hit result, so this stands for a shot that hit nothing.
    WithoutHit.Add(MakeShared<FGameplayAbilityTargetData_ActorArray>());

    struct FCase
    {
        const char* Name;
        const FGameplayAbilityTargetDataHandle* Data;
        bool bFromClient;
        bool bPredicted;
        float StacksAfter;
    };
    // Every case starts with 5 stacks and a cost of 1, so 4 means paid and 5 means spared. Only
    // the server's own miss ends at 5.
    const FCase Cases[] = {
        {"the server's data with a hit", &WithHit, false, false, 4.0f},
        {"the server's data without a hit", &WithoutHit, false, false, 5.0f},
        // A client that leaves its hit out of the data it sends still pays.
        {"a client's data without a hit", &WithoutHit, true, true, 4.0f},
        {"a client's data with a hit", &WithHit, true, true, 4.0f},
        {"a client's activation that sent nothing", nullptr, false, true, 4.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        URZ_InventoryItemInstance* Item = MakeItem(5.0f);
        const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass(), FGameplayTag(), Item));
        FGameplayAbilityActivationInfo Activation;
        // A valid prediction key marks the activation as predicted by a client. Without one it
        // stays a server activation with the default key.
        if (Case.bPredicted) Activation.PredictionKeyWhenActivated = FPredictionKey::CreateNewPredictionKey();
        if (Case.Data && Case.bFromClient)
        {
            // Calls the receiving side directly, as if the data had arrived from a client.
            Component->ServerSetReplicatedTargetData_Implementation(Handle.Handle, Activation.PredictionKeyWhenActivated.Current, *Case.Data, FGameplayTag(),
                                                                    Activation.PredictionKeyWhenActivated.Current);
        }
        else if (Case.Data)
        {
            // The server's own data takes the local route instead. With no data at all neither
            // branch runs, and ApplyCost finds nothing stored for the activation.
            Component->CallServerSetReplicatedTargetData(Handle, Activation.PredictionKeyWhenActivated, *Case.Data, FGameplayTag(), FPredictionKey());
        }
        InstanceOf(Handle)->ApplyCost(Handle, Component->AbilityActorInfo(), Activation);
        EXPECT_FLOAT_EQ(Item->GetStatTagStackCount(TwAbilityTest::Ammo()), Case.StacksAfter);
        Component->ClearAbility(Handle);
    }
}

TEST_F(FTwAbilityServicesTest, ClientsCannotSendMalformedTargetData)
{
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbility(SpecOf(UTwTestAbility::StaticClass()));
    FHitResult Hit;
    // An infinite coordinate makes the hit unusable, while the rest of the call is well formed.
    Hit.Location.X = std::numeric_limits<double>::infinity();
    FGameplayAbilityTargetDataHandle Bad;
    Bad.Add(MakeShared<FGameplayAbilityTargetData_SingleTargetHit>(Hit));
    FLogCapture Capture;
    Component->ServerSetReplicatedTargetData_Implementation(Handle.Handle, 7, Bad, FGameplayTag(), 7);
    // Refused data must not be stored, so a lookup with the same handle and key finds nothing.
    EXPECT_EQ(Component->GetReplicatedTargetData(Handle, FPredictionKey::FromInt(7)), nullptr);
    // The data is empty and harmless this time, so the unknown handle is the reason for the
    // refusal. Together with the first call that makes two log entries.
    Component->ServerSetReplicatedTargetData_Implementation(Handle.Handle + 1000, 7, FGameplayAbilityTargetDataHandle(), FGameplayTag(), 7);
    EXPECT_EQ(Capture.Count(TEXT("refused target data")), 2);
}

TEST_F(FTwAbilityServicesTest, AbilitySetsSkipInvalidEntriesAndTakeBackWhatTheyGranted)
{
    UTarnwickAbilitySet* Set = MakeSet();
    // The middle entry has no class, so the set has to carry on past index 1 to reach the third
    // ability.
    Set->GrantedGameplayAbilities = {{UTwTestAbility::StaticClass(), 1, TwAbilityTest::InputJump()},
                                     {nullptr, 1, FGameplayTag()},
                                     {UTwTestOnGiveAbility::StaticClass(), 2, FGameplayTag()}};
    Set->GrantedGameplayEffects = {{UTwTestTagEffect::StaticClass(), 1.0f}, {nullptr, 1.0f}};
    Set->GrantedAttributes = {{UTwTestVitalsSet::StaticClass()}};
    FTarnwickAbilitySet_GrantedHandles Handles;
    FLogCapture Capture;
    Set->K2_GiveToAbilitySystem(Component, Handles, nullptr);
    // The message gives the index of the bad entry and the name of the set, so the entry can be
    // found in the asset.
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwickAbilitySystem")), ELogVerbosity::Error,
                                 FString::Printf(TEXT("GrantedGameplayAbilities[1] on ability set [%s] is not valid."), *Set->GetName())));
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("GrantedGameplayEffects[1] on ability set [%s] is not valid"), *Set->GetName())));
    // Skipped entries leave no gap in the handles: AbilitySpecHandles[1] belongs to
    // GrantedGameplayAbilities[2].
    ASSERT_EQ(Handles.AbilitySpecHandles.Num(), 2);
    ASSERT_EQ(Handles.GameplayEffectHandles.Num(), 1);
    ASSERT_EQ(Handles.GrantedAttributeSets.Num(), 1);
    // The entry's input tag ends up among the spec's dynamic tags.
    EXPECT_TRUE(Component->FindAbilitySpecFromHandle(Handles.AbilitySpecHandles[0])->DynamicAbilityTags.HasTagExact(TwAbilityTest::InputJump()));
    // This ability was never activated by the test; being granted is enough to start it.
    EXPECT_TRUE(InstanceOf(Handles.AbilitySpecHandles[1])->IsActive());
    EXPECT_TRUE(Component->HasMatchingGameplayTag(TwAbilityTest::Watched()));
    EXPECT_NE(Component->GetSet<UTwTestVitalsSet>(), nullptr);

    URZ_GrantedAbilitySetFunctionLibrary::TakeFromAbilitySystem(Handles, Component);
    EXPECT_TRUE(Component->GetActivatableAbilities().IsEmpty());
    EXPECT_FALSE(Component->HasMatchingGameplayTag(TwAbilityTest::Watched()));
    EXPECT_EQ(Component->GetSet<UTwTestVitalsSet>(), nullptr);
    EXPECT_TRUE(Handles.AbilitySpecHandles.IsEmpty());
    // The first call emptied the handles, so taking back a second time has nothing to remove and
    // must be harmless.
    URZ_GrantedAbilitySetFunctionLibrary::TakeFromAbilitySystem(Handles, Component);

    // Loading replaces the list with the cached one.
    Set->NewCachedGrantedGameplayAbilities = {{UTwTestHoldAbility::StaticClass(), 1, FGameplayTag()}};
    // PostLoad is called by hand, since an object made with NewObject does not go through loading.
    // The three old entries give way to the single cached one.
    Set->PostLoad();
    ASSERT_EQ(Set->GrantedGameplayAbilities.Num(), 1);
    EXPECT_EQ(Set->GrantedGameplayAbilities[0].Ability.Get(), UTwTestHoldAbility::StaticClass());
}

// Tries the same operations without and then with authority, to show that a refusal leaves no
// trace that would stop the later attempt.
TEST_F(FTwAbilityServicesTest, WithoutAuthorityNothingIsGrantedRemovedOrInitialised)
{
    UTarnwickAbilitySet* Set = MakeSet();
    Set->GrantedGameplayAbilities = {{UTwTestAbility::StaticClass(), 1, FGameplayTag()}};
    UAbilitySystemComponentDataAsset* Data = NewObject<UAbilitySystemComponentDataAsset>(World);
    Data->AbilitySets.Add(Set);
    Component->AbilitySystemComponentDataAsset = Data;
    // Applied while the pawn still has authority, so that there is an effect whose removal can be
    // refused.
    const FActiveGameplayEffectHandle Effect = Component->ApplyGameplayEffectToSelf(GetDefault<UTwTestTagEffect>(), 1.f, Component->MakeEffectContext());

    Pawn->SetRole(ROLE_SimulatedProxy);
    FTarnwickAbilitySet_GrantedHandles Handles;
    Set->K2_GiveToAbilitySystem(Component, Handles, nullptr);
    EXPECT_TRUE(Handles.AbilitySpecHandles.IsEmpty());
    EXPECT_FALSE(Component->InitializeAbilitySystem());
    FLogCapture Capture;
    EXPECT_FALSE(Component->RemoveActiveGameplayEffect(Effect));
    // The removal is refused quietly: a false result and no warning.
    EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 0);
    EXPECT_TRUE(Component->IsActiveGameplayEffect(Effect));

    Pawn->SetRole(ROLE_Authority);
    // The refused call above must not have marked the component as initialised, or this one would
    // fail.
    EXPECT_TRUE(Component->InitializeAbilitySystem());
    EXPECT_EQ(Component->GetActivatableAbilities().Num(), 1);
    // A second initialisation reports false and grants nothing, so the count stays at 1 instead of
    // growing to 2.
    EXPECT_FALSE(Component->InitializeAbilitySystem());
    EXPECT_EQ(Component->GetActivatableAbilities().Num(), 1);
}

TEST_F(FTwAbilityServicesTest, InitialisationGrantsTheDataAssetAndReactivatesSpawnAbilities)
{
    UTarnwickAbilitySet* Set = MakeSet();
    Set->GrantedGameplayAbilities = {{UTwTestOnSpawnAbility::StaticClass(), 1, FGameplayTag()}, {UTwTestAbility::StaticClass(), 1, FGameplayTag()}};
    Set->GrantedAttributes = {{UTwTestVitalsSet::StaticClass()}};
    UAbilitySystemComponentDataAsset* Data = NewObject<UAbilitySystemComponentDataAsset>(World);
    // The null set is skipped, and initialisation still succeeds.
    Data->AbilitySets = {Set, nullptr};
    Data->DefaultBlockTags = FGameplayTagContainer(TwAbilityTest::Blocked());
    Component->AbilitySystemComponentDataAsset = Data;
    ASSERT_TRUE(Component->InitializeAbilitySystem());
    EXPECT_TRUE(Component->AreAbilityTagsBlocked(FGameplayTagContainer(TwAbilityTest::Blocked())));
    EXPECT_EQ(Component->GetAppliedDefaultBlockTags(), Data->DefaultBlockTags);
    // Starts the abilities meant for spawning and leaves ordinary ones alone. The specs are in the
    // order of the set, so index 0 is the spawn ability and index 1 the plain one.
    Component->ReactivateOnSpawnAbilities();
    const TArray<FGameplayAbilitySpec>& Specs = Component->GetActivatableAbilities();
    ASSERT_EQ(Specs.Num(), 2);
    EXPECT_TRUE(Specs[0].IsActive());
    EXPECT_FALSE(Specs[1].IsActive());
}

// Covers a pawn whose attributes are loaded before it begins play. The set has to exist early
// enough to take the value, and the later initialisation must neither add a second set nor reset
// it.
TEST_F(FTwAbilityServicesTest, DataAssetAttributeSetsExistBeforeBeginPlay)
{
    UTarnwickAbilitySet* Set = MakeSet();
    Set->GrantedAttributes = {{UTwTestVitalsSet::StaticClass()}};
    UAbilitySystemComponentDataAsset* Data = NewObject<UAbilitySystemComponentDataAsset>(World);
    Data->AbilitySets = {Set};
    // A spawned pawn copies its component settings from the class default, so the asset is placed
    // there before the spawn.
    UTarnwickAbilitySystemComponent* Defaults = GetMutableDefault<ATwTestAbilityPawn>()->AbilitySystem;
    Defaults->AbilitySystemComponentDataAsset = Data;
    Defaults->GrantAbilitiesOnBeginPlay = true;
    // Spawning stops short of BeginPlay here, which leaves a gap for writing attributes until
    // FinishSpawning is called.
    ATwTestAbilityPawn* Respawned = SpawnPawn(true);
    // Restored before the assertion, because a failed ASSERT returns from the test and would leave
    // the changed default behind for others.
    Defaults->AbilitySystemComponentDataAsset = nullptr;
    Defaults->GrantAbilitiesOnBeginPlay = false;
    ASSERT_NE(Respawned, nullptr);
    // Before the spawn finishes (where a save is applied) the set is there and takes a loaded value.
    const UTwTestVitalsSet* Early = Respawned->AbilitySystem->GetSet<UTwTestVitalsSet>();
    ASSERT_NE(Early, nullptr);
    // Overrides the usual starting value of 100, so a set that was recreated or reset later would
    // not read 42.
    Respawned->AbilitySystem->ApplyModToAttribute(Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health")), EGameplayModOp::Override, 42.f);
    Respawned->FinishSpawning(FTransform::Identity);
    EXPECT_TRUE(Respawned->AbilitySystem->IsAbilitySystemInitialized());
    int32 VitalsSets = 0;
    // Counts by type instead of using GetSet, which returns one set and would hide a duplicate.
    // Null entries are skipped.
    for (const TObjectPtr<UAttributeSet>& Spawned : Respawned->AbilitySystem->GetSpawnedAttributes()) VitalsSets += Spawned && Spawned->IsA<UTwTestVitalsSet>() ? 1 : 0;
    EXPECT_EQ(VitalsSets, 1);
    EXPECT_FLOAT_EQ(Respawned->AbilitySystem->GetNumericAttribute(Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health"))), 42.f);
}

// Compares two ways of combining effects. Warmth takes the best positive modifier of each effect
// definition and adds these up; Speed lets the single best modifier count.
TEST_F(FTwAbilityServicesTest, BestPerDefinitionAndOnlyBestDecideTheContributions)
{
    Component->AddSpawnedAttribute(NewObject<UTwTestBestPerDefSet>(Pawn));
    Component->AddSpawnedAttribute(NewObject<UTwTestOnlyBestSet>(Pawn));
    const FGameplayAttribute Warmth = Attr(UTwTestBestPerDefSet::StaticClass(), TEXT("Warmth"));
    const FGameplayAttribute Speed = Attr(UTwTestOnlyBestSet::StaticClass(), TEXT("Speed"));
    UTwTestAnnouncementListener* Listener = NewObject<UTwTestAnnouncementListener>(Pawn);
    Component->OnAttributeModifiersChanged.AddDynamic(Listener, &UTwTestAnnouncementListener::OnModifiersChanged);
    // Counts the announcements for Warmth and ignores changes to other attributes.
    const auto ModifierChanges = [&] {
        int32 Changes = 0;
        for (const FGameplayAttribute& Changed : Listener->ChangedAttributes) Changes += Changed == Warmth ? 1 : 0;
        return Changes;
    };

    // One definition whose magnitude each application sets, and two others.
    UGameplayEffect* Shared = MakeEffect(Warmth, 0.f);
    FSetByCallerFloat ByCaller;
    ByCaller.DataTag = TwAbilityTest::Other();
    Shared->Modifiers[0].ModifierMagnitude = FGameplayEffectModifierMagnitude(ByCaller);
    // Both applications use the same definition object and differ just in the magnitude set under
    // the data tag, so they compete with each other.
    auto ApplyShared = [&](float Magnitude) {
        FGameplayEffectSpec Spec(Shared, Component->MakeEffectContext(), 1.f);
        Spec.SetSetByCallerMagnitude(TwAbilityTest::Other(), Magnitude);
        return Component->ApplyGameplayEffectSpecToSelf(Spec);
    };
    ApplyShared(5.f);
    const FActiveGameplayEffectHandle Eight = ApplyShared(8.f);
    const FActiveGameplayEffectHandle Three = Component->ApplyGameplayEffectToSelf(MakeEffect(Warmth, 3.f), 1.f, Component->MakeEffectContext());
    Component->ApplyGameplayEffectToSelf(MakeEffect(Warmth, -4.f), 1.f, Component->MakeEffectContext());

    // The shared definition offers 5 and 8, of which 8 counts. The separate 3 counts as well and
    // the -4 does not, so the value is 8 + 3 = 11.
    const TArray<FRZ_AttributeContribution> Contributions = Component->GetAttributeGameplayEffectContributions(Warmth);
    ASSERT_EQ(Contributions.Num(), 2);
    EXPECT_FLOAT_EQ(Contributions[0].Contribution, 8.f);
    EXPECT_EQ(Contributions[0].ActiveGameplayEffectHandle.GetValue(), Eight);
    EXPECT_FLOAT_EQ(Contributions[1].Contribution, 3.f);
    EXPECT_EQ(Contributions[1].ActiveGameplayEffectHandle.GetValue(), Three);
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Warmth), 11.f);
    // One announcement for each of the four applications, including those that end up contributing
    // nothing.
    EXPECT_EQ(ModifierChanges(), 4);

    const FActiveGameplayEffectHandle SpeedFive = Component->ApplyGameplayEffectToSelf(MakeEffect(Speed, 5.f), 1.f, Component->MakeEffectContext());
    const FActiveGameplayEffectHandle SpeedEight = Component->ApplyGameplayEffectToSelf(MakeEffect(Speed, 8.f), 1.f, Component->MakeEffectContext());
    Component->ApplyGameplayEffectToSelf(MakeEffect(Speed, 3.f), 1.f, Component->MakeEffectContext());
    // Adding the three up would give 16; with only the best counting the value is 8.
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Speed), 8.f);
    const FAggregator* Aggregator = Component->GetActiveGameplayEffects().FindAggregator(Speed);
    ASSERT_NE(Aggregator, nullptr);
    FAggregatorEvaluateParameters IgnoreEight;
    IgnoreEight.IgnoreHandles.Add(SpeedEight);
    // With the best one ignored, nothing counts; ignoring another leaves the best.
    EXPECT_FLOAT_EQ(Aggregator->Evaluate(IgnoreEight), 0.f);
    FAggregatorEvaluateParameters IgnoreFive;
    IgnoreFive.IgnoreHandles.Add(SpeedFive);
    EXPECT_FLOAT_EQ(Aggregator->Evaluate(IgnoreFive), 8.f);
    // So the listing gives the best its whole magnitude, the others nothing, and sums to the value shown.
    const TArray<FRZ_AttributeContribution> SpeedContributions = Component->GetAttributeGameplayEffectContributions(Speed);
    // Effects that contribute nothing are left out of the list, not shown with 0.
    ASSERT_EQ(SpeedContributions.Num(), 1);
    EXPECT_EQ(SpeedContributions[0].ActiveGameplayEffectHandle.GetValue(), SpeedEight);
    float Sum = 0.f;
    for (const FRZ_AttributeContribution& Entry : SpeedContributions) Sum += Entry.Contribution;
    EXPECT_FLOAT_EQ(Sum, Component->GetNumericAttribute(Speed));
    EXPECT_NE(SpeedFive, SpeedEight);
}

TEST_F(FTwAbilityServicesTest, EffectUtilitiesCheckTheirArguments)
{
    Component->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Pawn));
    const FGameplayAttribute Stamina = Attr(UTwTestVitalsSet::StaticClass(), TEXT("Stamina"));
    UGameplayEffect* Timed = MakeEffect(Stamina, 1.f);
    Timed->DurationPolicy = EGameplayEffectDurationType::HasDuration;
    Timed->DurationMagnitude = FScalableFloat(2.f);
    const FActiveGameplayEffectHandle Handle = Component->ApplyGameplayEffectToSelf(Timed, 1.f, Component->MakeEffectContext());
    // NaN fails ordinary comparisons, so a plain test for values at or below zero would let it
    // through; infinity passes such a test as well. All four values must be refused.
    for (const float Bad : {0.f, -1.f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        EXPECT_FALSE(Component->SetTimedEffectRemainingDuration(Handle, Bad)) << Bad;
    }
    EXPECT_FALSE(Component->SetTimedEffectRemainingDuration(FActiveGameplayEffectHandle(), 1.f));
    // Lets 1 s of the original 2 s pass, so the new duration is set on an effect already under
    // way.
    for (int32 Frame = 0; Frame < 10; ++Frame) World->Tick(LEVELTICK_All, 0.1f);
    ASSERT_TRUE(Component->SetTimedEffectRemainingDuration(Handle, 5.f));
    // Now 4 s after application, which is past the original 2 s. The effect is alive only because
    // its remaining time was set to 5 s.
    for (int32 Frame = 0; Frame < 30; ++Frame) World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_TRUE(Component->IsActiveGameplayEffect(Handle));
    // 3 s + 2.5 s = 5.5 s since the change, past the 5 s with half a second to spare for rounding
    // of the frame times.
    for (int32 Frame = 0; Frame < 25; ++Frame) World->Tick(LEVELTICK_All, 0.1f);
    EXPECT_FALSE(Component->IsActiveGameplayEffect(Handle));
    EXPECT_FALSE(Component->IsActiveGameplayEffect(FActiveGameplayEffectHandle()));

    // Stamina 10: an additive -10 may apply, -11 may not.
    UGameplayEffect* Drain = MakeEffect(Stamina, -10.f);
    // No effect class means no modifiers to check, so nothing speaks against applying it.
    EXPECT_TRUE(Component->CanApplyEffectSpecAttributeModifiers(Component->MakeOutgoingSpec(nullptr, 1.f, {})));
    FGameplayEffectSpecHandle Spec(MakeShared<FGameplayEffectSpec>(Drain, Component->MakeEffectContext(), 1.f));
    EXPECT_TRUE(Component->CanApplyEffectSpecAttributeModifiers(Spec));
    // The spec stays the same while its definition changes. The check has to work out magnitudes
    // from the definition again to notice the -11.
    Drain->Modifiers[0].ModifierMagnitude = FScalableFloat(-11.f);
    EXPECT_FALSE(Component->CanApplyEffectSpecAttributeModifiers(Spec));

    // Ended effects are announced with their definition.
    UTwTestAnnouncementListener* Listener = NewObject<UTwTestAnnouncementListener>(Pawn);
    Component->OnEffectEnded.AddDynamic(Listener, &UTwTestAnnouncementListener::OnEffectEnded);
    const FActiveGameplayEffectHandle Tag = Component->ApplyGameplayEffectToSelf(GetDefault<UTwTestTagEffect>(), 1.f, Component->MakeEffectContext());
    EXPECT_TRUE(Component->RemoveActiveGameplayEffect(Tag));
    // The announcement carries the definition itself, here the class default that was applied. The
    // listener was bound after the timed effect ended, so the list has one entry.
    EXPECT_EQ(Listener->EndedEffects, TArray<const UGameplayEffect*>{GetDefault<UTwTestTagEffect>()});
}

TEST(TwTimedAttributeEffectContract, ValidateNamesTheFirstIssue)
{
    // Builds an effect that passes validation. Each case below changes one thing on a fresh copy,
    // so the issue reported can come from nothing else.
    auto Make = [] {
        UGameplayEffect* Effect = NewObject<UGameplayEffect>();
        Effect->DurationPolicy = EGameplayEffectDurationType::HasDuration;
        FSetByCallerFloat ByCaller;
        // With false as the second argument an unregistered tag comes back empty instead of
        // raising an error, which is why the tag is asserted to be valid before any case runs.
        ByCaller.DataTag = FGameplayTag::RequestGameplayTag(FName(TEXT("Magnitudes.Effect.Duration")), false);
        Effect->DurationMagnitude = FGameplayEffectModifierMagnitude(ByCaller);
        return Effect;
    };
    UGameplayEffect* Valid = Make();
    ASSERT_TRUE(Valid->DurationMagnitude.SetByCallerMagnitude.DataTag.IsValid());
    // A null effect is reported as a duration issue; it has no value of its own.
    EXPECT_EQ(URZ_TimedAttributeEffectContract::Validate(nullptr), ERZ_TimedAttributeEffectIssue::InvalidDuration);
    UGameplayEffect* Infinite = Make();
    Infinite->DurationPolicy = EGameplayEffectDurationType::Infinite;
    EXPECT_EQ(URZ_TimedAttributeEffectContract::Validate(Infinite), ERZ_TimedAttributeEffectIssue::InvalidDuration);
    EXPECT_EQ(URZ_TimedAttributeEffectContract::Validate(Valid), ERZ_TimedAttributeEffectIssue::None);
    UGameplayEffect* Stacking = Make();
    Stacking->StackingType = EGameplayEffectStackingType::AggregateByTarget;
    EXPECT_EQ(URZ_TimedAttributeEffectContract::Validate(Stacking), ERZ_TimedAttributeEffectIssue::Stacking);
    UGameplayEffect* Periodic = Make();
    Periodic->Period = 1.f;
    EXPECT_EQ(URZ_TimedAttributeEffectContract::Validate(Periodic), ERZ_TimedAttributeEffectIssue::PeriodicOrExecutionEffect);
    UGameplayEffect* NoAttribute = Make();
    // A default modifier names no attribute, which is enough to fail. The valid effect has no
    // modifiers at all and passes.
    NoAttribute->Modifiers.AddDefaulted();
    EXPECT_EQ(URZ_TimedAttributeEffectContract::Validate(NoAttribute), ERZ_TimedAttributeEffectIssue::InvalidAttribute);
}

TEST(TwGameplayEffectLibrary, EditsComponentsByNameAndWarnsOnNull)
{
    UGameplayEffect* Effect = NewObject<UGameplayEffect>();
    URZ_GameplayEffectLibrary::AddGrantedTargetTags(Effect, FGameplayTagContainer(TwAbilityTest::Watched()), {});
    // Repeating the call finds the existing component and tag, so there is still one of each.
    URZ_GameplayEffectLibrary::AddGrantedTargetTags(Effect, FGameplayTagContainer(TwAbilityTest::Watched()), {});
    EXPECT_EQ(Effect->GetGrantedTags().Num(), 1);
    EXPECT_EQ(Effect->GEComponents.Num(), 1);
    EXPECT_EQ(Effect->GEComponents[0]->GetName(), TEXT("Tags"));
    URZ_GameplayEffectLibrary::AddApplicationMustNotHaveTag(Effect, TwAbilityTest::Blocked());
    URZ_GameplayEffectLibrary::AddBlockAbilitiesWithTag(Effect, FGameplayTagContainer(TwAbilityTest::Other()));
    EXPECT_TRUE(Effect->GetBlockedAbilityTags().HasTagExact(TwAbilityTest::Other()));
    // The must-not-have tag is stored as an ignore tag of the application requirements, in a
    // component that the library adds under a fixed name.
    const UTargetTagRequirementsGameplayEffectComponent* Requirements = Effect->FindComponent<UTargetTagRequirementsGameplayEffectComponent>();
    ASSERT_NE(Requirements, nullptr);
    EXPECT_EQ(Requirements->GetName(), TEXT("TargetTagsRequirements"));
    EXPECT_TRUE(Requirements->ApplicationTagRequirements.IgnoreTags.HasTagExact(TwAbilityTest::Blocked()));
    FLogCapture Capture;
    // A null effect leads to a warning that names the function called, and nothing is edited.
    URZ_GameplayEffectLibrary::AddApplicationMustHaveTag(nullptr, TwAbilityTest::Blocked());
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_GameplayEffectLibrary::AddApplicationMustHaveTag: GameplayEffect was null"), ELogVerbosity::Warning));
    EXPECT_FALSE(URZ_GameplayEffectLibrary::IsValidGameplayEffectHandle(FActiveGameplayEffectHandle()));
}

namespace
{
// A player with cheats and a pawn with vitals, in a world of the given game mode.
class FTwAttributeCheatsTest : public FTwAbilityTest
{
protected:
    // Does not call the base, because the world depends on a game mode that each test chooses.
    // Start has to run before the other helpers are used.
    void SetUp() override {}
    // Returns void because the ASSERT macros need that; a failure in here leaves just this
    // function.
    void Start(UClass* GameModeClass)
    {
        StartWorld(GameModeClass);
        Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        ASSERT_NE(Controller, nullptr);
        // Forced, so that a cheat manager exists even where the game mode allows no cheats. The
        // refusal then comes from the cheat itself and not from an unknown command.
        Controller->AddCheats(true);
        ASSERT_NE(Controller->CheatManager, nullptr);
        Pawn = SpawnPawn();
        Pawn->AbilitySystem->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Pawn));
        // The cheats reach the attributes through the controller's pawn, so it has to be
        // possessed.
        Controller->Possess(Pawn);
    }
    float Health() const { return Pawn->AbilitySystem->GetNumericAttribute(Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health"))); }
    void Run(const TCHAR* Line) { Controller->ConsoleCommand(Line, false); }

    APlayerController* Controller = nullptr;
    ATwTestAbilityPawn* Pawn = nullptr;
};
}

TEST_F(FTwAttributeCheatsTest, CheatsChangeAttributesWhereTheGameAllowsThem)
{
    Start(AGameModeBase::StaticClass());
    ASSERT_NE(World->GetAuthGameMode(), nullptr);
    ASSERT_NE(Controller->CheatManager->FindCheatManagerExtension(UGASCheatManagerExtension::StaticClass()), nullptr);
    // Add works on the current value, 100 + 5 = 105, whereas the Set below replaces it with 12.
    Run(TEXT("AddAttribute Health 5"));
    EXPECT_FLOAT_EQ(Health(), 105.f);
    Run(TEXT("SetAttribute Health 12"));
    EXPECT_FLOAT_EQ(Health(), 12.f);
    // An unknown attribute name changes nothing, so Health is still 12.
    Run(TEXT("SetAttribute NoSuchAttribute 1"));
    EXPECT_FLOAT_EQ(Health(), 12.f);

    // Not on a copy without authority.
    Pawn->SetRole(ROLE_SimulatedProxy);
    FLogCapture Capture;
    Run(TEXT("SetAttribute Health 99"));
    Pawn->SetRole(ROLE_Authority);
    EXPECT_FLOAT_EQ(Health(), 12.f);
    EXPECT_TRUE(Capture.Contains(TEXT("Attribute cheats are not allowed"), ELogVerbosity::Warning));

    Controller->UnPossess();
    // Drops the earlier refusal from the log, so what follows is matched against the command
    // without a pawn.
    Capture.Clear();
    Run(TEXT("AddAttribute Health 1"));
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("No Pawn found for PlayerController %s"), *Controller->GetName()), ELogVerbosity::Warning));
}

TEST_F(FTwAttributeCheatsTest, AGameThatAllowsNoCheatsChangesNothing)
{
    Start(ATwTestNoCheatsGameMode::StaticClass());
    FLogCapture Capture;
    Run(TEXT("SetAttribute Health 1"));
    // Health keeps its starting value of 100, and the warning is the same one given to a pawn
    // without authority.
    EXPECT_FLOAT_EQ(Health(), 100.f);
    EXPECT_TRUE(Capture.Contains(TEXT("Attribute cheats are not allowed"), ELogVerbosity::Warning));
}

TEST(TwSavedClassesConfiguration, AbilitySystemComponentsAreSavedByTheirHandler)
{
    // The shipped game configuration, read into fresh settings.
    URZ_SaveSettings* Settings = NewObject<URZ_SaveSettings>();
    // New settings may start with entries from the class defaults. Emptying the list makes sure
    // that the expected entry comes from the file read next.
    Settings->ClassesToSave.Empty();
    Settings->LoadConfig(nullptr, *(FPaths::ProjectConfigDir() + TEXT("DefaultGame.ini")));
    // Has to follow the read, since the lookups further down depend on a table that matches the
    // loaded classes.
    Settings->RebuildHandlerTable();
    FSaveLoadHandlerInfo Expected;
    // Built from the path names of the classes, so renaming or moving either class without
    // changing the configuration makes this fail.
    Expected.Class = TSoftClassPtr<UObject>(FSoftObjectPath(UAbilitySystemComponent::StaticClass()->GetPathName()));
    Expected.Handler = TSoftClassPtr<URZ_SaveLoadHandler>(FSoftObjectPath(URZ_SaveLoadHandler_ASC::StaticClass()->GetPathName()));
    EXPECT_TRUE(Settings->ClassesToSave.Contains(Expected));
    // The game's component is saved as the engine's is.
    EXPECT_TRUE(Settings->CanSaveClass(UTarnwickAbilitySystemComponent::StaticClass()));
    UObject* Outer = NewObject<UObject>();
    UTarnwickAbilitySystemComponent* Component = NewObject<UTarnwickAbilitySystemComponent>(Outer);
    // The cast gives null for any other handler type as well as for no handler, so both fail here.
    EXPECT_NE(Cast<URZ_SaveLoadHandler_ASC>(Settings->GetSaveLoadHandler(Outer, Component)), nullptr);
}
