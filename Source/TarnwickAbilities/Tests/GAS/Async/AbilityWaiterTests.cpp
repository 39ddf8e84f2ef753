/*
 * Exercises the one-shot and repeating waiters that listen to an ability system component for
 * grants, activations, ends, failures, effects, attribute changes and tag changes. A test builds a
 * waiter through its static factory, attaches a lambda to the waiter's delegate, activates it,
 * then drives the component and counts what arrives. Creating a waiter does not start it: the
 * delegate is attached before activation because some waiters broadcast while activating. The last
 * test goes through the asynchronous library instead, which binds a reflected function by name and
 * activates the waiter in one call. Waiters still listening at the end of a test are ended by
 * hand.
 */
#include "AbilityTaskTestTypes.h"
#include "GAS/Async/AbilityAsyncSingleWaiters.h"
#include "GAS/Async/TarnwickAbilityWaiters.h"
#include "GAS/Async/TarnwickAsyncLibrary.h"
#include "Logging/LogCapture.h"
#include "NativeGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

#include <functional>

// Receives the functions the asynchronous library binds by name.
class UTwWaiterListener : public UObject
{
    DECLARE_CLASS(UTwWaiterListener, UObject)

public:
    // The two arrays are the whole record of what the library delivered, in arrival order, so
    // tests check both the number of calls and their arguments.
    UTwWaiterListener() = default;
    void OnCount(int32 TagCount) { Counts.Add(TagCount); }
    // Leaves out the attribute and stores the new value as Key and the old one as Value, so a
    // change from 100 to 40 is kept as (40, 100).
    void OnAttribute(FGameplayAttribute Attribute, float NewValue, float OldValue) { Values.Add(TPair<float, float>(NewValue, OldValue)); }
    TArray<int32> Counts;
    TArray<TPair<float, float>> Values;
};

// The strings given here are what the library looks a function up by, so they have to stay equal
// to the names the library test passes. The parameter names follow the order of the C++ signature.
IMPLEMENT_CLASS(UTwWaiterListener)
    .Function("OnCount", &ThisClass::OnCount, FUNC_None, {"TagCount"})
    .Function("OnAttribute", &ThisClass::OnAttribute, FUNC_None, {"Attribute", "NewValue", "OldValue"});

namespace
{
// Registers the name before requesting it, because a request only resolves tags the manager
// already knows. A test can then invent a tag without any configuration.
FGameplayTag WaiterTag(const char* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}
}

// Builds on the avatar fixture, which supplies Owner, Character, World and an Ability that is
// granted and already active when a test body starts. The attribute getters only name an
// attribute; the component has no values for them until a test adds a vitals set.
class FAbilityWaiterTest : public FTwAvatarAbilityTest
{
protected:
    FGameplayAttribute Health() const { return Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health")); }
    FGameplayAttribute Stamina() const { return Attr(UTwTestVitalsSet::StaticClass(), TEXT("Stamina")); }
    UTarnwickAbilitySystemComponent* Asc() const { return Owner->AbilitySystem; }
};

// Runs ten kinds of waiter against an actor without an ability system component. Each factory must
// still return an object, and activation must end it instead of leaving it waiting for events that
// cannot come.
TEST_F(FAbilityWaiterTest, AWaiterWhoseTargetHasNoComponentEndsOnActivation)
{
    AActor* Bare = World->SpawnActor<AActor>();
    ASSERT_NE(Bare, nullptr);
    const FGameplayTagContainer Tags(WaiterTag("WaiterTest.Bare"));
    // Opened before any waiter is made, so the message count at the end covers the activations of
    // the whole table.
    FLogCapture Capture;
    // Factories are stored as lambdas so that each waiter is made just before it is activated.
    // They capture by reference, so Bare and Tags must outlive the loop. The shared return type
    // lets one loop handle ten classes.
    const std::function<UAbilityAsync*()> Makers[] = {
        [&] { return UAbilityAsync_WaitAbilityAdded::WaitAbilityAddedToActor(Bare, UTwTestAbility::StaticClass(), false, true); },
        [&] { return UAbilityAsync_WaitAbilityInstanceActivated::WaitAbilityActivatedActivated(Bare, Ability, false, true); },
        [&] { return UAbilityAsync_WaitAbilityInstanceEnded::WaitAbilityEndedEnded(Bare, Ability, false); },
        [&] { return UAbilityAsync_WaitAbilityInstanceFailed::WaitAbilityFailedFailed(Bare, Ability, false); },
        [&] { return UAbilityAsync_WaitActiveGameplayEffectAdded::WaitActiveGameplayEffectAddedToActor(Bare, false); },
        [&] { return UAbilityAsync_WaitActiveGameplayEffectRemoved::WaitActiveGameplayEffectRemovedFromActor(Bare, FActiveGameplayEffectHandle(1)); },
        [&] { return UAbilityAsync_WaitAttributesChanged::WaitForAttributesChanged(Bare, {Health()}, EWaitAttributeTrigger::Always); },
        [&] { return UAbilityAsync_WaitGameplayTagContainerChanged::WaitGameplayTagContainerChanged(Bare, Tags); },
        [&] { return UAbilityAsync_WaitAttributeChanged::WaitForAttributeChanged(Bare, Health(), false); },
        [&] { return UAbilityAsync_WaitGameplayTagCountChanged::WaitGameplayTagCountChangedOnActor(Bare, Tags.First()); },
    };
    for (const auto& Make : Makers)
    {
        UAbilityAsync* Waiter = Make();
        ASSERT_NE(Waiter, nullptr);
        SCOPED_TRACE(*Waiter->GetClass()->GetName());
        // The library returns true although the waiter is over by the next line: the result says
        // that there was an action to activate, not that it is now listening.
        EXPECT_TRUE(UTarnwickAsyncLibrary::ActivateAsyncAction(Waiter));
        EXPECT_TRUE(Waiter->IsEnded());
    }
    // Only the tag-container waiter says why.
    EXPECT_EQ(Capture.GetMessages(FName(TEXT("LogAbilitySystemComponent"))).Num(), 1);
    EXPECT_TRUE(Capture.Contains(TEXT(": AbilitySystemComponent is nullptr! Could not register for gameplay container"), ELogVerbosity::Warning));
}

TEST_F(FAbilityWaiterTest, AbilityAddedReportsOwnedGrantsOnceAndDropsReentry)
{
    // Already owned, triggered once: one broadcast during activation, then no binding.
    TArray<FGameplayAbilitySpecHandle> Seen;
    // The fixture's ability is the one matching grant at this point, so exactly one broadcast is
    // expected, and it carries that ability's own handle.
    UAbilityAsync_WaitAbilityAdded* Once = UAbilityAsync_WaitAbilityAdded::WaitAbilityAddedToActor(Owner, UTwTestAbility::StaticClass(), true, true);
    Once->OnAdded.AddLambda([&Seen](const FGameplayAbilitySpec& Spec) { Seen.Add(Spec.Handle); });
    Once->Activate();
    ASSERT_EQ(Seen.Num(), 1);
    EXPECT_EQ(Seen[0], Ability->GetCurrentAbilitySpecHandle());
    EXPECT_TRUE(Once->IsEnded());
    // The hold ability passes the same class filter, as the listening waiter below shows by
    // reporting it. The silence here therefore comes from the waiter having ended, not from the
    // filter.
    Asc()->GiveAbility(SpecOf(UTwTestHoldAbility::StaticClass()));
    EXPECT_EQ(Seen.Num(), 1);

    // Listening: a grant made from inside its own broadcast is dropped with an error, and the
    // waiter keeps listening.
    FLogCapture Capture;
    UAbilityAsync_WaitAbilityAdded* Listening = UAbilityAsync_WaitAbilityAdded::WaitAbilityAddedToActor(Owner, UTwTestAbility::StaticClass(), false, false);
    TArray<FGameplayAbilitySpecHandle> Added;
    // Cleared before the nested grant, so the lambda grants at most once. Without it, a waiter
    // that did pass on the nested grant would send this lambda into endless recursion.
    bool bGrantAgain = true;
    Listening->OnAdded.AddLambda([&](const FGameplayAbilitySpec& Spec) {
        Added.Add(Spec.Handle);
        if (bGrantAgain)
        {
            bGrantAgain = false;
            Asc()->GiveAbility(SpecOf(UTwTestOnGiveAbility::StaticClass()));
        }
    });
    Listening->Activate();
    EXPECT_TRUE(Added.IsEmpty()) << "not triggered by what is owned";
    // Two abilities are granted here, the hold ability and, from inside its broadcast, the on-give
    // ability. Only the first is recorded, so the count is 1 and the second leaves the error
    // checked below.
    Asc()->GiveAbility(SpecOf(UTwTestHoldAbility::StaticClass()));
    EXPECT_EQ(Added.Num(), 1);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogAbilitySystemComponent")), ELogVerbosity::Error,
                                 TEXT("UAbilityAsync_WaitAbilityAdded recursion detected. Action: ")));
    EXPECT_TRUE(Capture.Contains(TEXT("This could cause an infinite loop! Ignoring")));
    EXPECT_FALSE(Listening->IsEnded());
    // With bGrantAgain now false this is a plain grant. Counting it as the second shows that the
    // recursion guard is released once the outer broadcast is over.
    Asc()->GiveAbility(SpecOf(UTwTestHoldAbility::StaticClass()));
    EXPECT_EQ(Added.Num(), 2);
    Listening->EndAction();
    Asc()->GiveAbility(SpecOf(UTwTestHoldAbility::StaticClass()));
    EXPECT_EQ(Added.Num(), 2) << "an ended waiter hears nothing";
}

// Puts two abilities on one component and checks that the activated, ended and failed waiters
// react only to the instance they were given.
TEST_F(FAbilityWaiterTest, InstanceWaitersFollowTheirOwnAbilityOnly)
{
    // A second grant with its own primary instance, so events from the same component can be told
    // apart by ability.
    const FGameplayAbilitySpecHandle OtherHandle = Asc()->GiveAbility(SpecOf(UTwTestHoldAbility::StaticClass()));
    UGameplayAbility* Other = Asc()->FindAbilitySpecFromHandle(OtherHandle)->GetPrimaryInstance();
    ASSERT_NE(Other, nullptr);

    int32 Activated = 0, Ended = 0;
    TArray<FGameplayTagContainer> Failed;
    // Already active and asked to say so: reports at once and keeps listening.
    UAbilityAsync_WaitAbilityInstanceActivated* OnActivated =
        UAbilityAsync_WaitAbilityInstanceActivated::WaitAbilityActivatedActivated(Owner, Ability, false, true);
    OnActivated->OnInstanceActivated.AddLambda([&](UGameplayAbility*) { ++Activated; });
    OnActivated->Activate();
    // The count starts at 1 from the report made during activation; later checks build on that.
    EXPECT_EQ(Activated, 1);
    EXPECT_FALSE(OnActivated->IsEnded());

    UAbilityAsync_WaitAbilityInstanceEnded* OnEnded = UAbilityAsync_WaitAbilityInstanceEnded::WaitAbilityEndedEnded(Owner, Ability, true);
    OnEnded->OnInstanceEnded.AddLambda([&](UGameplayAbility*) { ++Ended; });
    OnEnded->Activate();
    UAbilityAsync_WaitAbilityInstanceFailed* OnFailed = UAbilityAsync_WaitAbilityInstanceFailed::WaitAbilityFailedFailed(Owner, Ability, false);
    OnFailed->OnInstanceFailed.AddLambda([&](UGameplayAbility*, const FGameplayTagContainer& Tags) { Failed.Add(Tags); });
    OnFailed->Activate();

    // The other ability's life is not theirs.
    ASSERT_TRUE(Asc()->TryActivateAbility(OtherHandle));
    Other->K2_EndAbility();
    EXPECT_EQ(Activated, 1);
    EXPECT_EQ(Ended, 0);

    Ability->K2_EndAbility();
    EXPECT_EQ(Ended, 1);
    EXPECT_TRUE(OnEnded->IsEnded()) << "triggered once";
    // Starts the watched ability again: the repeating activation waiter goes from 1 to 2, while
    // the once-only end waiter stays at 1 after the second end below.
    ASSERT_TRUE(Asc()->TryActivateAbility(Ability->GetCurrentAbilitySpecHandle()));
    EXPECT_EQ(Activated, 2);
    Ability->K2_EndAbility();
    EXPECT_EQ(Ended, 1);

    // Refused by its own checks.
    const FGameplayTag Blocker = WaiterTag("WaiterTest.Blocker");
    // The ability was ended just above, and the same tag is put on its blocked list and on the
    // component, so the refusal comes from the tag check. The attempt returns false and produces
    // one failure report.
    Ability->ActivationBlockedTags.AddTag(Blocker);
    Asc()->AddLooseGameplayTag(Blocker);
    EXPECT_FALSE(Asc()->TryActivateAbility(Ability->GetCurrentAbilitySpecHandle()));
    EXPECT_EQ(Failed.Num(), 1);
    EXPECT_FALSE(OnFailed->IsEnded());
    // These two are still listening, and their lambdas hold references to locals of this test.
    // Ending them keeps a later event from writing to variables that are gone.
    OnActivated->EndAction();
    OnFailed->EndAction();
}

TEST_F(FAbilityWaiterTest, EffectWaitersReportAdditionAndTheirOwnRemoval)
{
    // The effect modifies Health, so the component needs the set that holds it before the effect
    // is applied.
    Asc()->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Owner));
    UGameplayEffect* Effect = MakeEffect(Health(), 5.0f);
    TArray<FActiveGameplayEffectHandle> Added;
    TArray<AActor*> Sources;
    UAbilityAsync_WaitActiveGameplayEffectAdded* OnAdded = UAbilityAsync_WaitActiveGameplayEffectAdded::WaitActiveGameplayEffectAddedToActor(Owner, false);
    OnAdded->OnAdded.AddLambda([&](AActor* Source, const FGameplayEffectSpecHandle& Spec, FActiveGameplayEffectHandle Handle) {
        Added.Add(Handle);
        Sources.Add(Source);
        EXPECT_TRUE(Spec.IsValid());
    });
    OnAdded->Activate();
    // Applying one definition twice gives two separate active effects, and the waiter reports both
    // handles in the order of application.
    const FActiveGameplayEffectHandle First = Asc()->ApplyGameplayEffectToSelf(Effect, 1.0f, Asc()->MakeEffectContext());
    const FActiveGameplayEffectHandle Second = Asc()->ApplyGameplayEffectToSelf(Effect, 1.0f, Asc()->MakeEffectContext());
    ASSERT_TRUE(First.IsValid());
    EXPECT_EQ(Added, (TArray<FActiveGameplayEffectHandle>{First, Second}));
    EXPECT_EQ(Sources[0], Character) << "the component's avatar";

    int32 Removed = 0;
    // Watches the second handle only. Removing the first must leave the count at 0, and removing
    // the second both reports and ends the waiter, since one handle can be removed only once.
    UAbilityAsync_WaitActiveGameplayEffectRemoved* OnRemoved =
        UAbilityAsync_WaitActiveGameplayEffectRemoved::WaitActiveGameplayEffectRemovedFromActor(Owner, Second);
    OnRemoved->OnRemoved.AddLambda([&](const FGameplayEffectRemovalInfo& Info) {
        ++Removed;
        EXPECT_EQ(Info.ActiveHandle, Second);
    });
    OnRemoved->Activate();
    EXPECT_FALSE(OnRemoved->IsEnded());
    Asc()->RemoveActiveGameplayEffect(First);
    EXPECT_EQ(Removed, 0);
    Asc()->RemoveActiveGameplayEffect(Second);
    EXPECT_EQ(Removed, 1);
    EXPECT_TRUE(OnRemoved->IsEnded());

    // A handle that is not active: nothing to wait for.
    UAbilityAsync_WaitActiveGameplayEffectRemoved* Stale = UAbilityAsync_WaitActiveGameplayEffectRemoved::WaitActiveGameplayEffectRemovedFromActor(Owner, First);
    // The first effect was removed above, so its handle no longer names an active effect and
    // activation ends the waiter at once.
    Stale->Activate();
    EXPECT_TRUE(Stale->IsEnded());
    OnAdded->EndAction();
}

TEST_F(FAbilityWaiterTest, AttributeWaitersTriggerAsTheirModeSays)
{
    Asc()->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Owner));
    // One row: a trigger mode, a sequence of attribute changes and the state expected after them.
    struct FCase
    {
        EWaitAttributeTrigger Trigger;
        // Changes: true for Health, false for Stamina.
        TArray<bool> Changes;
        int32 WantBroadcasts;
        // Whether the waiter ended after the last change.
        bool bWantEnded;
    };
    // In the third row Health changes twice but is reported once, and the waiter stays open
    // because Stamina has not changed yet. In the fourth the first Stamina change is the second
    // report and ends the waiter, so the last change goes unheard.
    const FCase Cases[] = {
        {EWaitAttributeTrigger::Always, {true, true, false}, 3, false},
        {EWaitAttributeTrigger::TriggerOnceInTotal, {true, false}, 1, true},
        {EWaitAttributeTrigger::TriggerOncePerAttribute, {true, true}, 1, false},
        {EWaitAttributeTrigger::TriggerOncePerAttribute, {true, true, false, false}, 2, true},
    };
    // Raised before each write and never reset between rows, so the eleven changes write 201 to
    // 211 and no write repeats the value already there.
    float Next = 200.0f;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(static_cast<int32>(Case.Trigger));
        UAbilityAsync_WaitAttributesChanged* Waiter =
            UAbilityAsync_WaitAttributesChanged::WaitForAttributesChanged(Owner, {Health(), Stamina()}, Case.Trigger);
        TArray<TPair<float, float>> Values;
        Waiter->Changed.AddLambda([&Values](const FGameplayAttribute&, float NewValue, float OldValue) { Values.Add(TPair<float, float>(NewValue, OldValue)); });
        Waiter->Activate();
        for (bool bHealth : Case.Changes) Asc()->SetNumericAttributeBase(bHealth ? Health() : Stamina(), Next += 1.0f);
        EXPECT_EQ(Values.Num(), Case.WantBroadcasts);
        EXPECT_EQ(Waiter->IsEnded(), Case.bWantEnded);
        // Rows that are still listening must stop before the next row changes the same attributes,
        // because their lambda refers to this row's Values. For rows that already ended, the call
        // also checks that ending twice is accepted.
        Waiter->EndAction();
    }

    // New and old values.
    UAbilityAsync_WaitAttributesChanged* Waiter = UAbilityAsync_WaitAttributesChanged::WaitForAttributesChanged(Owner, {Health()}, EWaitAttributeTrigger::Always);
    TArray<TPair<float, float>> Values;
    Waiter->Changed.AddLambda([&Values](const FGameplayAttribute&, float NewValue, float OldValue) { Values.Add(TPair<float, float>(NewValue, OldValue)); });
    // Written before activation, so it is not reported but becomes the old value of the next
    // change. The loop left Health at 209; the one report is therefore 25 from 10.
    Asc()->SetNumericAttributeBase(Health(), 10.0f);
    Waiter->Activate();
    Asc()->SetNumericAttributeBase(Health(), 25.0f);
    ASSERT_EQ(Values.Num(), 1);
    EXPECT_EQ(Values[0].Key, 25.0f);
    EXPECT_EQ(Values[0].Value, 10.0f);
    Waiter->EndAction();
}

// Checks that a container waiter registers once per distinct tag and fires when a tag appears or
// disappears, not on each change of its count.
TEST_F(FAbilityWaiterTest, TagContainerWaiterRegistersEachTagOnce)
{
    const FGameplayTag A = WaiterTag("WaiterTest.Container.A");
    const FGameplayTag B = WaiterTag("WaiterTest.Container.B");
    FGameplayTagContainer Tags;
    Tags.AddTag(A);
    Tags.AddTag(B);
    Tags.AddTag(A);  // listed twice
    UAbilityAsync_WaitGameplayTagContainerChanged* Waiter = UAbilityAsync_WaitGameplayTagContainerChanged::WaitGameplayTagContainerChanged(Owner, Tags);
    int32 Changed = 0;
    TArray<FGameplayTagContainer> Seen;
    // The waiter has two delegates for the same event, one bare and one with the component and its
    // owned tags. Both are attached so their counts can be compared.
    Waiter->TagContainerChanged.AddLambda([&Changed] { ++Changed; });
    Waiter->TagContainerWithArgsChanged.AddLambda([&Seen](UAbilitySystemComponent*, const FGameplayTagContainer& Owned) { Seen.Add(Owned); });
    Waiter->Activate();
    EXPECT_EQ(Waiter->GetRegisteredTagCount(), 2);

    // Tag A goes 0, 1, 2, 1 and has fired once, on its appearance. Dropping to 0 below is the
    // second event and the appearance of B the third.
    Asc()->AddLooseGameplayTag(A);
    Asc()->AddLooseGameplayTag(A);  // no new-or-removed event
    Asc()->RemoveLooseGameplayTag(A);
    EXPECT_EQ(Changed, 1) << "fired once per appearance";
    Asc()->RemoveLooseGameplayTag(A);
    Asc()->AddLooseGameplayTag(B);
    EXPECT_EQ(Changed, 3);
    ASSERT_EQ(Seen.Num(), 3);
    // The container passed along holds the component's tags at the time of the event, so the third
    // one already contains B.
    EXPECT_TRUE(Seen[2].HasTagExact(B));

    Waiter->EndAction();
    EXPECT_EQ(Waiter->GetRegisteredTagCount(), 0);
    // This takes B from 1 to 0, which would be a fourth event if ending had left the registration
    // in place.
    Asc()->RemoveLooseGameplayTag(B);
    EXPECT_EQ(Changed, 3);
}

TEST_F(FAbilityWaiterTest, TheLibraryActivatesWaitersWithAFunctionBoundByName)
{
    Asc()->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Owner));
    // A UObject with reflected functions is needed here, because the library finds its target by
    // object and function name.
    UTwWaiterListener* Listener = NewObject<UTwWaiterListener>(World);
    const FGameplayTag Tag = WaiterTag("WaiterTest.Count");

    // One row of wrong input with the error expected from each of the two calls. Each row leaves
    // out just one of target and bound object, so the message can be tied to it.
    struct FMisuse
    {
        AActor* Target;
        UObject* Bound;
        const TCHAR* AttributeMessage;
        const TCHAR* TagMessage;
    };
    const FMisuse Misuses[] = {
        {nullptr, Listener, TEXT("Trying to activate a WaitAttributeChanged async action with a null target actor"),
         TEXT("Trying to activate a WaitGameplayTagCountChanged async action with a null target actor")},
        {Owner, nullptr, TEXT("Trying to activate a WaitAttributeChanged async action with a null object to bind to"),
         TEXT("Trying to activate a WaitGameplayTagCountChanged async action with a null object to bind to")},
    };
    for (const FMisuse& Misuse : Misuses)
    {
        // A new capture per row, so a message logged for the previous row cannot satisfy this one.
        FLogCapture Capture;
        UAbilityAsync_WaitAttributeChanged* AttributeAction = nullptr;
        UAbilityAsync_WaitGameplayTagCountChanged* TagAction = nullptr;
        EXPECT_FALSE(UTarnwickAsyncLibrary::ActivateWaitForAttributeChanged(Misuse.Target, Health(), false, Misuse.Bound, FName(TEXT("OnAttribute")),
                                                                            AttributeAction));
        EXPECT_FALSE(UTarnwickAsyncLibrary::ActivateWaitGameplayTagCountChanged(Misuse.Target, Tag, Misuse.Bound, FName(TEXT("OnCount")), TagAction));
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Error, Misuse.AttributeMessage));
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Error, Misuse.TagMessage));
        // The out pointers started as null and must still be null, so a caller is not handed an
        // action that was refused.
        EXPECT_EQ(AttributeAction, nullptr);
        EXPECT_EQ(TagAction, nullptr);
    }
    {
        FLogCapture Capture;
        EXPECT_FALSE(UTarnwickAsyncLibrary::ActivateAsyncAction(nullptr));
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTarnwick")), ELogVerbosity::Error, TEXT("Trying to activate a null async action")));
    }

    UAbilityAsync_WaitAttributeChanged* AttributeAction = nullptr;
    // Asked to trigger once. Health goes from its default of 100 to 40, which is delivered and
    // ends the action; the change to 50 finds no listener.
    ASSERT_TRUE(UTarnwickAsyncLibrary::ActivateWaitForAttributeChanged(Owner, Health(), true, Listener, FName(TEXT("OnAttribute")), AttributeAction));
    ASSERT_NE(AttributeAction, nullptr);
    UAbilityAsync_WaitGameplayTagCountChanged* TagAction = nullptr;
    ASSERT_TRUE(UTarnwickAsyncLibrary::ActivateWaitGameplayTagCountChanged(Owner, Tag, Listener, FName(TEXT("OnCount")), TagAction));
    ASSERT_NE(TagAction, nullptr);

    Asc()->SetNumericAttributeBase(Health(), 40.0f);
    Asc()->SetNumericAttributeBase(Health(), 50.0f);
    ASSERT_EQ(Listener->Values.Num(), 1) << "only once";
    EXPECT_EQ(Listener->Values[0].Key, 40.0f);
    EXPECT_EQ(Listener->Values[0].Value, 100.0f);
    EXPECT_TRUE(AttributeAction->IsEnded());

    // Unlike the container waiter, this one reports each new count: 1, then 2. Removing two at
    // once is a single change, so it delivers 0 without a 1 in between.
    Asc()->AddLooseGameplayTag(Tag);
    Asc()->AddLooseGameplayTag(Tag);
    Asc()->RemoveLooseGameplayTag(Tag, 2);
    EXPECT_EQ(Listener->Counts, (TArray<int32>{1, 2, 0}));
    TagAction->EndAction();
}
