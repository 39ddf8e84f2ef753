// The persistent-reference registry: binding, publishing, withdrawing, removing, resolving by type
// and component, and observations with their notification passes.

#include "PersistentReferenceTestTypes.h"
#include "RZ_ReferenceConsumerLifetimeComponent.h"
#include "RZ_ReferenceObservation.h"
#include "RZ_ReferenceSubsystem.h"
#include "RZ_SaveSubsystem.h"

#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest builds a new fixture for each test, so every test starts its own engine loop and
// world and sees an empty registry. Helpers that can be called in the middle of a test use EXPECT,
// because ASSERT only works in functions that return void.
class ReferenceSubsystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If this fails, SetUp returns with World still null, and TearDown then skips Loop.Exit.
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        Subsystem = World->GetSubsystem<URZ_ReferenceSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
    }
    void TearDown() override
    {
        // Rooted objects would survive every later collection, so the roots are released before
        // the engine shuts down.
        for (UObject* Rooted : Roots) Rooted->RemoveFromRoot();
        // World doubles as the flag that the loop is running. A test that calls Loop.Exit itself
        // must set World to null first, or the loop would be shut down twice.
        if (World) Loop.Exit();
    }

    AActor* Spawn()
    {
        AActor* Actor = World->SpawnActor(AActor::StaticClass());
        EXPECT_NE(Actor, nullptr);
        return Actor;
    }
    template <typename T>
    T* AddComponent(AActor* Actor)
    {
        T* Component = NewObject<T>(Actor);
        Component->RegisterComponent();
        return Component;
    }
    // Hooks a new listener to the observation. Both are rooted, since raw pointers in a test do
    // not keep an object alive through a collection; Roots remembers them for TearDown. The
    // listener is added after Observe returned, so the observation's first answer is not counted
    // in Heard.
    UReferenceTestListener* Listen(URZ_ReferenceObservation* Observation)
    {
        UReferenceTestListener* Listener = NewObject<UReferenceTestListener>(GetTransientPackage());
        Listener->AddToRoot();
        Observation->AddToRoot();
        Roots.push_back(Listener);
        Roots.push_back(Observation);
        Observation->OnChanged.AddDynamic(Listener, &UReferenceTestListener::HandleChanged);
        return Listener;
    }
    // Asks with AActor as the expected type unless told otherwise. Tests that bind a component
    // directly have to pass that component's class.
    ERZ_ReferenceStatus StatusOf(const FGuid& Id, UClass* Expected = AActor::StaticClass(), UClass* Component = nullptr) const
    {
        return Subsystem->Resolve(Id, Expected, Component).Status;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    URZ_ReferenceSubsystem* Subsystem = nullptr;
    std::vector<UObject*> Roots;
    const FRZ_PersistentReference Id{FGuid(1, 2, 3, 4)};
    const FRZ_PersistentReference OtherId{FGuid(5, 6, 7, 8)};
};
}

TEST_F(ReferenceSubsystemTest, BindingTheSameObjectAgainKeepsItsGeneration)
{
    AActor* Actor = Spawn();
    const FRZ_ReferenceBinding First = Subsystem->BeginBinding(Actor, Id);
    EXPECT_EQ(First.Generation, 1);
    // Binding alone does not make the object available; that takes Publish.
    EXPECT_EQ(StatusOf(Id.Id), ERZ_ReferenceStatus::Initializing);
    ASSERT_TRUE(Subsystem->Publish(First));
    const FRZ_ReferenceBinding Again = Subsystem->BeginBinding(Actor, Id);
    // The same live object under the same identity is not a new binding: the generation stays 1
    // and the published status is kept, so earlier holders of First remain valid.
    EXPECT_EQ(Again.Generation, First.Generation);
    EXPECT_EQ(StatusOf(Id.Id), ERZ_ReferenceStatus::Available);
    EXPECT_EQ(Subsystem->Resolve(Id.Id, AActor::StaticClass(), nullptr).Object, Actor);
    EXPECT_EQ(Subsystem->FindIdentityByObject(Actor), Id.Id);
}

// Refusals leave an empty binding and change nothing.
TEST_F(ReferenceSubsystemTest, BindingsThatAreRefused)
{
    AActor* Bound = Spawn();
    AActor* Other = Spawn();
    // Never published in this test: an identity that is only initializing already refuses a second
    // object.
    const FRZ_ReferenceBinding Binding = Subsystem->BeginBinding(Bound, Id);
    ASSERT_GT(Binding.Generation, 0);
    // Its outer is the transient package, so no world can be found from it.
    UObject* Foreign = NewObject<UReferenceTestListener>(GetTransientPackage());
    AActor* Doomed = Spawn();
    // No collection runs before the table below, so the pointer can still be passed in while the
    // actor is marked as being destroyed.
    Doomed->Destroy();

    struct FCase
    {
        const char* What;
        UObject* Object;
        FRZ_PersistentReference Identity;
    } Cases[] = {
        {"a second object for a live identity", Other, Id},
        {"an object bound under another identity", Bound, OtherId},
        {"the all-zero identity", Other, FRZ_PersistentReference()},
        {"no object", nullptr, OtherId},
        {"an object of no world", Foreign, OtherId},
        {"an actor being destroyed", Doomed, OtherId},
    };
    // The label is printed on failure, since the assertion's line is the same for every row.
    for (const FCase& Case : Cases)
    {
        const FRZ_ReferenceBinding Refused = Subsystem->BeginBinding(Case.Object, Case.Identity);
        EXPECT_TRUE(Refused.IsEmpty()) << Case.What;
    }
    // The same generation shows that the refused attempts did not disturb the existing binding.
    EXPECT_EQ(Subsystem->Resolve(Id.Id, AActor::StaticClass(), nullptr).Generation, Binding.Generation);
    // Four of the rows tried OtherId; had one left an entry behind, the status here would be
    // Initializing.
    EXPECT_EQ(StatusOf(OtherId.Id), ERZ_ReferenceStatus::Unavailable);
}

TEST_F(ReferenceSubsystemTest, ARebindAfterTheObjectIsGoneRaisesTheGeneration)
{
    AActor* First = Spawn();
    const FRZ_ReferenceBinding Old = Subsystem->BeginBinding(First, Id);
    ASSERT_TRUE(Subsystem->Publish(Old));
    First->Destroy();
    // Its end of play made the entry unavailable; the generation stays.
    EXPECT_EQ(StatusOf(Id.Id), ERZ_ReferenceStatus::Unavailable);
    EXPECT_EQ(Subsystem->Resolve(Id.Id, AActor::StaticClass(), nullptr).Generation, Old.Generation);
    // Frees the first actor, so that the second binding meets an identity whose former object no
    // longer exists.
    CollectGarbage();

    AActor* Second = Spawn();
    const FRZ_ReferenceBinding New = Subsystem->BeginBinding(Second, Id);
    EXPECT_GT(New.Generation, Old.Generation);
    // The generation tells two bindings of one identity apart. A holder of the old one can
    // therefore no longer publish on behalf of the new object.
    EXPECT_FALSE(Subsystem->IsBindingCurrent(Old));
    EXPECT_TRUE(Subsystem->IsBindingCurrent(New));
    EXPECT_FALSE(Subsystem->Publish(Old));
    EXPECT_TRUE(Subsystem->Publish(New));
    EXPECT_EQ(Subsystem->Resolve(Id.Id, AActor::StaticClass(), nullptr).Object, Second);
}

TEST_F(ReferenceSubsystemTest, WithdrawKeepsTheBindingCurrentButUnpublishable)
{
    AActor* Actor = Spawn();
    const FRZ_ReferenceBinding Binding = Subsystem->BeginBinding(Actor, Id);
    ASSERT_TRUE(Subsystem->Publish(Binding));
    ASSERT_TRUE(Subsystem->Withdraw(Binding));
    // Current means that no newer binding has replaced this one, not that it resolves. Code that
    // withdraws first and removes permanently afterwards depends on the difference.
    EXPECT_TRUE(Subsystem->IsBindingCurrent(Binding));
    EXPECT_FALSE(Subsystem->Publish(Binding));
    EXPECT_EQ(StatusOf(Id.Id), ERZ_ReferenceStatus::Unavailable);
    // The lookup from object to identity is cleared as well, so a withdrawn actor no longer
    // reports an identity.
    EXPECT_FALSE(Subsystem->FindIdentityByObject(Actor).IsValid());
    // Offered again: a new binding, a new generation.
    const FRZ_ReferenceBinding Again = Subsystem->BeginBinding(Actor, Id);
    EXPECT_GT(Again.Generation, Binding.Generation);
    EXPECT_TRUE(Subsystem->Publish(Again));
}

TEST_F(ReferenceSubsystemTest, RemovedIsFinal)
{
    AActor* Actor = Spawn();
    const FRZ_ReferenceBinding Binding = Subsystem->BeginBinding(Actor, Id);
    ASSERT_TRUE(Subsystem->Publish(Binding));
    ASSERT_TRUE(Subsystem->RemovePermanently(Binding));
    EXPECT_EQ(StatusOf(Id.Id), ERZ_ReferenceStatus::Removed);
    // Unlike withdrawal, removal also ends the binding's currency, which is why the three calls
    // below all return false.
    EXPECT_FALSE(Subsystem->IsBindingCurrent(Binding));
    EXPECT_FALSE(Subsystem->Publish(Binding));
    EXPECT_FALSE(Subsystem->Withdraw(Binding));
    EXPECT_FALSE(Subsystem->RemovePermanently(Binding));
    // The identity itself is used up: neither the same actor nor a fresh one can take it again.
    EXPECT_TRUE(Subsystem->BeginBinding(Actor, Id).IsEmpty());
    EXPECT_TRUE(Subsystem->BeginBinding(Spawn(), Id).IsEmpty());
}

// What resolution answers by the expected type and the component asked for.
TEST_F(ReferenceSubsystemTest, ResolutionByTypeAndComponent)
{
    AActor* Actor = Spawn();
    UReferenceTestComponent* Only = AddComponent<UReferenceTestComponent>(Actor);
    AddComponent<UReferenceTestOtherComponent>(Actor);
    AddComponent<UReferenceTestOtherComponent>(Actor);
    // An observation by the actor itself gives it a marker component, which never counts.
    URZ_ReferenceObservation* Watch = Subsystem->Observe(OtherId.Id, AActor::StaticClass(), nullptr, Actor);
    ASSERT_NE(Watch, nullptr);
    // Confirms the marker is really there; otherwise the rows that count components would not show
    // that it is left out.
    ASSERT_NE(Actor->FindComponentByClass<URZ_ReferenceConsumerLifetimeComponent>(), nullptr);
    ASSERT_TRUE(Subsystem->Publish(Subsystem->BeginBinding(Actor, Id)));
    AActor* Bare = Spawn();
    // Bare goes under the identity that Watch observes, and gets a marker added by hand as its
    // only added component.
    ASSERT_TRUE(Subsystem->Publish(Subsystem->BeginBinding(Bare, OtherId)));
    URZ_ReferenceConsumerLifetimeComponent* MarkerOnBare = AddComponent<URZ_ReferenceConsumerLifetimeComponent>(Bare);
    ASSERT_NE(MarkerOnBare, nullptr);

    // Each row is one call to Resolve. A null Component asks for the bound object alone, while a
    // class asks for exactly one component of that class on it: one match is Available, two are
    // AmbiguousComponent and none is MissingComponent.
    struct FCase
    {
        const char* What;
        FGuid Identity;
        UClass* Expected;
        UClass* Component;
        ERZ_ReferenceStatus Status;
    } Cases[] = {
        {"no expected type", Id.Id, nullptr, nullptr, ERZ_ReferenceStatus::TypeMismatch},
        {"another type", Id.Id, UReferenceTestListener::StaticClass(), nullptr, ERZ_ReferenceStatus::TypeMismatch},
        {"the actor", Id.Id, AActor::StaticClass(), nullptr, ERZ_ReferenceStatus::Available},
        {"one component", Id.Id, AActor::StaticClass(), UReferenceTestComponent::StaticClass(), ERZ_ReferenceStatus::Available},
        {"two components", Id.Id, AActor::StaticClass(), UReferenceTestOtherComponent::StaticClass(), ERZ_ReferenceStatus::AmbiguousComponent},
        {"a component class that is none", Id.Id, AActor::StaticClass(), AActor::StaticClass(), ERZ_ReferenceStatus::TypeMismatch},
        {"only a marker", OtherId.Id, AActor::StaticClass(), UActorComponent::StaticClass(), ERZ_ReferenceStatus::MissingComponent},
        {"the empty identity", FGuid(), AActor::StaticClass(), nullptr, ERZ_ReferenceStatus::Empty},
        {"an unknown identity", FGuid(9, 9, 9, 9), AActor::StaticClass(), nullptr, ERZ_ReferenceStatus::Unavailable},
    };
    for (const FCase& Case : Cases)
    {
        const FRZ_ReferenceResolution Answer = Subsystem->Resolve(Case.Identity, Case.Expected, Case.Component);
        EXPECT_EQ(Answer.Status, Case.Status) << Case.What;
        // An object is handed out only with the Available status, so callers may test either one.
        EXPECT_EQ(Answer.Object != nullptr, Case.Status == ERZ_ReferenceStatus::Available) << Case.What;
    }
    // The table checks only the status and the object; this checks that the single match is the
    // component returned.
    EXPECT_EQ(Subsystem->Resolve(Id.Id, AActor::StaticClass(), UReferenceTestComponent::StaticClass()).Component, Only);

    // A component bound itself resolves through its own type; its owner ending play withdraws it.
    AActor* Holder = Spawn();
    // Here the component is the bound object, so its own class is the expected type and no
    // component class is passed.
    UReferenceTestComponent* Held = AddComponent<UReferenceTestComponent>(Holder);
    const FRZ_PersistentReference ComponentId{FGuid(11, 12, 13, 14)};
    ASSERT_TRUE(Subsystem->Publish(Subsystem->BeginBinding(Held, ComponentId)));
    EXPECT_EQ(StatusOf(ComponentId.Id, UReferenceTestComponent::StaticClass()), ERZ_ReferenceStatus::Available);
    Holder->Destroy();
    EXPECT_EQ(StatusOf(ComponentId.Id, UReferenceTestComponent::StaticClass()), ERZ_ReferenceStatus::Unavailable);
}

TEST_F(ReferenceSubsystemTest, AnActorThatEndedPlayCannotBeBoundUntilItPlaysAgain)
{
    AActor* Actor = Spawn();
    ASSERT_TRUE(Actor->HasActorBegunPlay());
    ASSERT_TRUE(Subsystem->Publish(Subsystem->BeginBinding(Actor, Id)));
    // Ends play without destroying the actor, as when its level leaves the world, so the refusals
    // below come from the play state and not from destruction.
    Actor->RouteEndPlay(EEndPlayReason::RemovedFromWorld);
    EXPECT_EQ(StatusOf(Id.Id), ERZ_ReferenceStatus::Unavailable);
    EXPECT_TRUE(Subsystem->BeginBinding(Actor, Id).IsEmpty());
    // A fresh identity is refused too, so the block lies on the actor and not on the entry it had.
    EXPECT_TRUE(Subsystem->BeginBinding(Actor, OtherId).IsEmpty());
    // Playing again lifts the block, and the earlier identity can be reused because it was
    // withdrawn, not removed.
    Actor->DispatchBeginPlay();
    ASSERT_TRUE(Actor->HasActorBegunPlay());
    const FRZ_ReferenceBinding Again = Subsystem->BeginBinding(Actor, Id);
    EXPECT_FALSE(Again.IsEmpty());
    EXPECT_TRUE(Subsystem->Publish(Again));
}

TEST_F(ReferenceSubsystemTest, ASavedBindingFollowsTheObjectsSaveGuid)
{
    URZ_SaveSubsystem* Save = URZ_SaveSubsystem::Get();
    ASSERT_NE(Save, nullptr);
    AActor* Actor = Spawn();
    // No identity is passed in: the save system's GUID for the actor becomes the identity.
    const FRZ_ReferenceBinding Binding = Subsystem->BeginSavedBinding(Actor);
    ASSERT_FALSE(Binding.IsEmpty());
    EXPECT_EQ(Binding.Id, Save->FindGuidByObject(Actor));
    ASSERT_TRUE(Subsystem->Publish(Binding));
    EXPECT_EQ(StatusOf(Binding.Id), ERZ_ReferenceStatus::Available);

    // A load gave the object another GUID: the old identity no longer leads to it.
    Save->UpdateObjectGuid(Actor, FGuid(21, 22, 23, 24));
    EXPECT_EQ(StatusOf(Binding.Id), ERZ_ReferenceStatus::Unavailable);
    // The binding was made for the old GUID, so it cannot be published back into availability
    // either.
    EXPECT_FALSE(Subsystem->Publish(Binding));
    EXPECT_TRUE(Subsystem->BeginSavedBinding(nullptr).IsEmpty());
}

TEST_F(ReferenceSubsystemTest, ObservationsHearChangesOnlyWhenTheAnswerChanges)
{
    AActor* Consumer = Spawn();
    AActor* Target = Spawn();
    URZ_ReferenceObservation* Observation = Subsystem->Observe(Id.Id, AActor::StaticClass(), nullptr, Consumer);
    ASSERT_NE(Observation, nullptr);
    UReferenceTestListener* Listener = Listen(Observation);
    // Nothing is bound yet, but the observation already has an answer.
    EXPECT_EQ(Observation->GetStatus(), ERZ_ReferenceStatus::Unavailable);

    const FRZ_ReferenceBinding Binding = Subsystem->BeginBinding(Target, Id);
    // First change: Unavailable to Initializing. It is heard during the call, without waiting for
    // a tick.
    EXPECT_EQ(Listener->Heard, 1);
    EXPECT_EQ(Observation->GetStatus(), ERZ_ReferenceStatus::Initializing);
    ASSERT_TRUE(Subsystem->Publish(Binding));
    EXPECT_EQ(Listener->Heard, 2);
    // Publishing twice succeeds but leaves the answer as it was, so Heard stays at 2 even after a
    // tick.
    ASSERT_TRUE(Subsystem->Publish(Binding));
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Listener->Heard, 2);
    EXPECT_EQ(Observation->GetStatus(), ERZ_ReferenceStatus::Available);
    // Collected without a call to the subsystem: the next tick tells.
    Target->MarkAsGarbage();
    // The tick refreshes the observations, which is how an object that vanished without notice is
    // found.
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Listener->Heard, 3);
    EXPECT_EQ(Observation->GetStatus(), ERZ_ReferenceStatus::Unavailable);

    // The consumer's end of play stops the observation; it leaves the list at the next refresh.
    EXPECT_EQ(Subsystem->GetNumObservations(), 1);
    Consumer->Destroy();
    // Inactive at once, yet still counted until the refresh in the next tick drops it.
    EXPECT_FALSE(Observation->IsActive());
    Loop.Tick(1.0f / 30.0f);
    EXPECT_EQ(Subsystem->GetNumObservations(), 0);
    // An observation needs a consumer whose lifetime bounds it, so a null consumer gets none.
    EXPECT_FALSE(Subsystem->Observe(Id.Id, AActor::StaticClass(), nullptr, nullptr));
}

TEST_F(ReferenceSubsystemTest, ListenersThatKeepChangingStopAfterEightPassesAndGoOnNextFrame)
{
    AActor* Consumer = Spawn();
    AActor* Target = Spawn();
    URZ_ReferenceObservation* Observation = Subsystem->Observe(Id.Id, AActor::StaticClass(), nullptr, Consumer);
    UReferenceTestListener* Listener = Listen(Observation);
    const FRZ_ReferenceBinding Binding = Subsystem->BeginBinding(Target, Id);
    ASSERT_TRUE(Subsystem->Publish(Binding));
    // Binding and publishing were heard already; counting restarts so that only the passes caused
    // by the churn remain.
    Listener->Heard = 0;
    Listener->Churn = Subsystem;
    Listener->Target = Target;
    Listener->Identity = Id.Id;

    // Each notification rebinds under a new generation, which is a change again.
    Subsystem->Withdraw(Subsystem->BeginBinding(Target, Id));
    // The withdrawal starts the first pass, and in each pass the listener causes another change.
    // Without a cap this one call would never return.
    EXPECT_EQ(Listener->Heard, URZ_ReferenceSubsystem::MaxNotificationPasses);
    Loop.Tick(1.0f / 30.0f);
    // The change still pending at the cap is not lost: the next tick takes it up and runs a second
    // full set of passes.
    EXPECT_EQ(Listener->Heard, 2 * URZ_ReferenceSubsystem::MaxNotificationPasses);
    // The world's end notifies observers too, so the listener must stop rebinding before TearDown.
    Listener->Churn = nullptr;
}

TEST_F(ReferenceSubsystemTest, TheWorldsEndTellsEveryObserverAndEmptiesTheRegistry)
{
    AActor* Target = Spawn();
    UObject* Consumer = Spawn();
    URZ_ReferenceObservation* Observation = Subsystem->Observe(Id.Id, AActor::StaticClass(), nullptr, Consumer);
    UReferenceTestListener* Listener = Listen(Observation);
    ASSERT_TRUE(Subsystem->Publish(Subsystem->BeginBinding(Target, Id)));
    // Binding and publishing have been heard by now; only what the shutdown adds is of interest.
    const int32 Before = Listener->Heard;
    Loop.Exit();
    // Tells TearDown that the loop has already ended.
    World = nullptr;
    // Exactly one more notification, although both the target and the consumer go away with the
    // world. The rooted observation outlives that world and can still be read.
    EXPECT_EQ(Listener->Heard, Before + 1);
    EXPECT_EQ(Observation->GetStatus(), ERZ_ReferenceStatus::Unavailable);
    EXPECT_FALSE(Observation->IsActive());
}
