/*
 * Follows abilities through grant, activation, commit, cancellation and end, then the tasks and
 * waiters that run beside them. The fixture spawns one holder, Give grants a class's default
 * object to it, and InstanceOf fetches the running instance whose counters the tests read.
 * Behaviour is configured on the class default object before granting. That object is shared by
 * the whole process, so tests that change it set the fields back at the end.
 */
#include "AbilityAsync.h"
#include "AbilityTask.h"
#include "AbilityTestTypes.h"

namespace
{
// Actor and Component refer to the same holder, spawned afresh for each test; Component is only a
// shorthand for the actor's ability system.
class FAbilityActivationTest : public FAbilityWorldTest
{
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so gtest will not run that one by itself. It is
        // called here before the holder is spawned.
        FAbilityWorldTest::SetUp();
        Actor = SpawnHolder(TEXT("Holder"));
        Component = Actor->AbilitySystem;
    }
    FGameplayAbilitySpecHandle Give(TSubclassOf<UGameplayAbility> AbilityClass = UAbilityTestAbility::StaticClass())
    {
        // GetDefault returns a const object while the spec takes a mutable one, hence the cast.
        // The spec is built on the class default object itself, the same one the tests configure.
        return Component->GiveAbility(FGameplayAbilitySpec(const_cast<UGameplayAbility*>(GetDefault<UGameplayAbility>(AbilityClass.Get()))));
    }
    UAbilityTestAbility* InstanceOf(FGameplayAbilitySpecHandle Handle)
    {
        const FGameplayAbilitySpec* Spec = Component->FindAbilitySpecFromHandle(Handle);
        // Gives null for an unknown handle, for a grant with no instance, and for an instance of
        // an unrelated class. Tests that cannot be sure of the instance assert on it before use.
        return Spec ? Cast<UAbilityTestAbility>(Spec->GetPrimaryInstance()) : nullptr;
    }
    AAbilityTestActor* Actor = nullptr;
    UAbilitySystemComponent* Component = nullptr;
};
}

TEST_F(FAbilityActivationTest, AnActivationOwnsItsTagsUntilItEnds)
{
    UAbilityTestAbility* Definition = GetMutableDefault<UAbilityTestAbility>();
    Definition->ActivationOwnedTags = FGameplayTagContainer(AbilityTestTags::Active());
    const FGameplayAbilitySpecHandle Handle = Give();
    UAbilityTestAbility* Instance = InstanceOf(Handle);
    ASSERT_NE(Instance, nullptr);
    ASSERT_TRUE(Component->TryActivateAbility(Handle));
    EXPECT_TRUE(Instance->IsActive());
    EXPECT_TRUE(Component->FindAbilitySpecFromHandle(Handle)->IsActive());
    EXPECT_TRUE(Component->HasMatchingGameplayTag(AbilityTestTags::Active()));
    // An instanced-per-actor ability does not run twice at once.
    EXPECT_FALSE(Component->TryActivateAbility(Handle));
    Instance->K2_EndAbility();
    EXPECT_FALSE(Instance->IsActive());
    EXPECT_FALSE(Component->HasMatchingGameplayTag(AbilityTestTags::Active()));
    // The refused second attempt must not have reached the instance, so one activation is matched
    // by one end.
    EXPECT_EQ(Instance->Activations, 1);
    EXPECT_EQ(Instance->Ends, 1);
    // Restores the shared default object, so later tests do not inherit the tag.
    Definition->ActivationOwnedTags.Reset();
}

TEST_F(FAbilityActivationTest, TagsAndBlocksDecideWhetherAnAbilityMayActivate)
{
    UAbilityTestAbility* Definition = GetMutableDefault<UAbilityTestAbility>();
    Definition->AbilityTags = FGameplayTagContainer(AbilityTestTags::Child());
    Definition->ActivationBlockedTags = FGameplayTagContainer(AbilityTestTags::Block());
    const FGameplayAbilitySpecHandle Handle = Give();
    struct FCase
    {
        const char* Name;
        TFunction<void()> Setup;
        TFunction<void()> Undo;
    };
    // The second case blocks Parent while the ability carries only Child, so a block has to cover
    // the tags beneath the one it names.
    const FCase Cases[] = {
        {"an owned blocking tag", [&] { Component->AddLooseGameplayTag(AbilityTestTags::Block()); },
         [&] { Component->RemoveLooseGameplayTag(AbilityTestTags::Block()); }},
        {"a blocked parent of its tag", [&] { Component->BlockAbilitiesWithTags(FGameplayTagContainer(AbilityTestTags::Parent())); },
         [&] { Component->UnBlockAbilitiesWithTags(FGameplayTagContainer(AbilityTestTags::Parent())); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Case.Setup();
        EXPECT_FALSE(Component->TryActivateAbility(Handle));
        Case.Undo();
        // Succeeding straight after the undo shows that the refusal came from this case's setup
        // and not from some other condition.
        ASSERT_TRUE(Component->TryActivateAbility(Handle));
        // The ability would otherwise stay active, and an active instance refuses another
        // activation, which would spoil the next case.
        Component->CancelAbilityHandle(Handle);
    }
    // One cancellation for each of the two cases.
    EXPECT_EQ(InstanceOf(Handle)->Cancels, 2);
    Definition->AbilityTags.Reset();
    Definition->ActivationBlockedTags.Reset();
}

TEST_F(FAbilityActivationTest, CostsAreCheckedThenPaidOnCommit)
{
    UAbilityTestAbility* Definition = GetMutableDefault<UAbilityTestAbility>();
    Definition->CostGameplayEffectClass = UAbilityTestManaCost::StaticClass();
    Definition->bCommitOnActivate = true;
    // With commit and end both inside the activation, a cast is complete when TryActivateAbility
    // returns, so the next can follow at once without being refused as already active.
    Definition->bEndOnActivate = true;
    const FGameplayAbilitySpecHandle Handle = Give();
    // Mana 50: two casts of 20, then the third would go below zero.
    EXPECT_TRUE(Component->TryActivateAbility(Handle));
    EXPECT_TRUE(Component->TryActivateAbility(Handle));
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 10.f);
    // The cost of 20 against the remaining 10 would leave -10. The check comes before activation,
    // so mana stays at 10 and the activation count stays at 2.
    EXPECT_FALSE(Component->TryActivateAbility(Handle));
    EXPECT_FLOAT_EQ(Component->GetNumericAttribute(Mana()), 10.f);
    EXPECT_EQ(InstanceOf(Handle)->Activations, 2);
    Definition->CostGameplayEffectClass = nullptr;
    Definition->bCommitOnActivate = false;
    Definition->bEndOnActivate = false;
}

TEST_F(FAbilityActivationTest, GrantingOnceRemovesTheGrantWhenItEnds)
{
    FGameplayAbilitySpec Spec(GetMutableDefault<UAbilityTestAbility>());
    const FGameplayAbilitySpecHandle Handle = Component->GiveAbilityAndActivateOnce(Spec);
    ASSERT_TRUE(Handle.IsValid());
    UAbilityTestAbility* Instance = InstanceOf(Handle);
    ASSERT_NE(Instance, nullptr);
    EXPECT_TRUE(Instance->IsActive());
    // Until this call both the grant and the instance exist; ending the ability is what makes the
    // handle stop resolving.
    Instance->K2_EndAbility();
    EXPECT_EQ(Component->FindAbilitySpecFromHandle(Handle), nullptr);
}

TEST_F(FAbilityActivationTest, CancelWithTagsAndInputReachActiveAbilities)
{
    UAbilityTestAbility* First = GetMutableDefault<UAbilityTestAbility>();
    First->AbilityTags = FGameplayTagContainer(AbilityTestTags::Child());
    UAbilityTestOtherAbility* Second = GetMutableDefault<UAbilityTestOtherAbility>();
    // The two classes have separate default objects, so First carries Child and Second cancels
    // Child without Second matching its own rule.
    Second->CancelAbilitiesWithTag = FGameplayTagContainer(AbilityTestTags::Child());
    const FGameplayAbilitySpecHandle FirstHandle = Give();
    const FGameplayAbilitySpecHandle SecondHandle = Give(UAbilityTestOtherAbility::StaticClass());
    ASSERT_TRUE(Component->TryActivateAbility(FirstHandle));
    // Input is sent while First is still active, before Second's activation cancels it.
    Component->AbilitySpecInputPressed(*Component->FindAbilitySpecFromHandle(FirstHandle));
    Component->AbilitySpecInputReleased(*Component->FindAbilitySpecFromHandle(FirstHandle));
    EXPECT_EQ(InstanceOf(FirstHandle)->Pressed, 1);
    EXPECT_EQ(InstanceOf(FirstHandle)->Released, 1);
    ASSERT_TRUE(Component->TryActivateAbility(SecondHandle));
    EXPECT_FALSE(InstanceOf(FirstHandle)->IsActive());
    EXPECT_EQ(InstanceOf(FirstHandle)->Cancels, 1);
    EXPECT_TRUE(InstanceOf(SecondHandle)->IsActive());
    // Clearing an active grant ends it.
    Component->ClearAbility(SecondHandle);
    EXPECT_EQ(Component->FindAbilitySpecFromHandle(SecondHandle), nullptr);
    First->AbilityTags.Reset();
    Second->CancelAbilitiesWithTag.Reset();
}

namespace
{
// Records the calls a task receives in its life. The counters are public so a test can read them
// after the task has ended, and bOwnerFinished keeps the reason passed to the last OnDestroy.
class UAbilityTestCountingTask : public UAbilityTask
{
    DECLARE_CLASS(UAbilityTestCountingTask, UAbilityTask)

public:
    UAbilityTestCountingTask() = default;
    int32 Activated = 0;
    int32 Destroyed = 0;
    bool bOwnerFinished = false;

protected:
    void Activate() override { ++Activated; }
    void OnDestroy(bool bInOwnerFinished) override
    {
        ++Destroyed;
        bOwnerFinished = bInOwnerFinished;
    }
};
IMPLEMENT_CLASS(UAbilityTestCountingTask);
}

TEST_F(FAbilityActivationTest, TasksEndWithTheirAbilityAndWaitersEndOnce)
{
    const FGameplayAbilitySpecHandle Handle = Give();
    ASSERT_TRUE(Component->TryActivateAbility(Handle));
    UAbilityTestAbility* Instance = InstanceOf(Handle);
    UAbilityTestCountingTask* Task = UAbilityTask::NewAbilityTask<UAbilityTestCountingTask>(Instance);
    // The task has to be made ready while its ability is active. This is what leads to the single
    // Activate call counted below.
    Task->ReadyForActivation();
    EXPECT_TRUE(Task->ShouldBroadcastAbilityTaskDelegates());
    Instance->K2_EndAbility();
    EXPECT_EQ(Task->Activated, 1);
    EXPECT_EQ(Task->Destroyed, 1);
    // True because the task was ended by its ability and not by its own EndTask.
    EXPECT_TRUE(Task->bOwnerFinished);
    EXPECT_FALSE(Task->ShouldBroadcastAbilityTaskDelegates());
    // Ending a task that is already finished must not reach OnDestroy again, so the count stays at
    // 1.
    Task->EndTask();
    EXPECT_EQ(Task->Destroyed, 1);

    // The waiter belongs to no ability. It is bound to an actor instead, and lives until EndAction
    // is called on it.
    UAbilityAsync* Waiter = NewObject<UAbilityAsync>();
    EXPECT_TRUE(Waiter->SetAbilityActor(Actor));
    Waiter->Activate();
    EXPECT_TRUE(Waiter->ShouldBroadcastDelegates());
    Waiter->EndAction();
    // The repeated call must be harmless and leave the waiter silent.
    Waiter->EndAction();
    EXPECT_FALSE(Waiter->ShouldBroadcastDelegates());
}
