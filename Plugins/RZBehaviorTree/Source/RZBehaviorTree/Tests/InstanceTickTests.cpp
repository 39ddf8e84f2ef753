/*
 * Drives small behavior trees tick by tick and compares the returned result, the instance state,
 * the error text, the trace and the counters that the scripted tasks keep. Tests usually take a
 * running tree from StartTree, change a flag on a task between ticks and look at the effect after
 * the next one. Order matters throughout: a first tick enters the root, a later one ticks it, and
 * completions or late acknowledgements sent from outside take effect at the tick that follows. The
 * last test builds its instance by hand because its context needs an owner before initialization.
 */
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"
#include "StructUtils/InstancedStruct.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <gtest/gtest.h>

#include <limits>

using BtTest::ScriptedTask;
using BtTest::StartTree;

// An event payload that holds an object.
struct FBtTestObjectPayload
{
    DECLARE_STRUCT(FBtTestObjectPayload)

    TObjectPtr<UObject> Held;
};
// Registering Held as a property makes the object visible to reflection, and so to the garbage
// collector while the payload sits in a queue.
IMPLEMENT_STRUCT(FBtTestObjectPayload).Property("Held", &ThisStruct::Held);

// Remembers whether the object of each event's payload was still alive when the event came.
class UBtTestPayloadTask : public UBtTask
{
    DECLARE_CLASS(UBtTestPayloadTask, UBtTask)

public:
    UBtTestPayloadTask() = default;
    // Adds one entry per event, so the length of SeenAlive also tells how many events arrived. A
    // payload of another type, or a null object, is noted as false and not skipped.
    void OnEvent_Implementation(const FBtEvent& Event) override
    {
        const FBtTestObjectPayload* Payload = Event.Payload.GetPtr<FBtTestObjectPayload>();
        const UObject* Held = Payload ? Payload->Held.Get() : nullptr;
        // IsValid comes first and guards the call on a null Held. The flags catch an object whose
        // destruction has begun while its memory can still be read.
        SeenAlive.Add(IsValid(Held) && !Held->HasAnyFlags(RF_BeginDestroyed | RF_FinishDestroyed));
    }
    TArray<bool> SeenAlive;
};
IMPLEMENT_CLASS(UBtTestPayloadTask);

// A tick's trace names each decision's own occurrence and activation, past the first 256 occurrences of
// the tree too: here the only running task besides the sequence's first one is occurrence 302.
TEST(BtInstanceTick, TheTraceNamesOccurrencesFarIntoALargeTree)
{
    UBtNodeDefinition* Sequence = UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("S"));
    // Occurrences are numbered parent first, then each child's subtree: the parallel is 0, the
    // sequence 1, its tasks 2 to 301, and Far 302, which makes 303 nodes.
    for (int32 Index = 0; Index < 300; ++Index) Sequence->AddChild(ScriptedTask(TEXT("Waiting")));
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::ParallelAll, TEXT("P"));
    Root->AddChild(Sequence)->AddChild(ScriptedTask(TEXT("Far")));
    BtTest::FRunningTree Tree = StartTree(Root);
    constexpr int32 Far = 302;
    ASSERT_EQ(Tree.Instance->GetNodeCount(), Far + 1);
    for (int32 Tick = 0; Tick < 2; ++Tick)
    {
        Tree.Instance->Tick(0.1);
        const TArray<FBtTraceEvent>& Events = Tree.Instance->GetTraceEvents();
        // With 300 tasks in the sequence, a trace this short shows that the waiting ones leave no
        // entries.
        ASSERT_LT(Events.Num(), 64) << Tick;
        int32 FarEvents = 0;
        for (const FBtTraceEvent& Event : Events)
        {
            const int32 Occurrence = Event.Token.Occurrence;
            // The sequence stays on its first child, occurrence 2, so occurrences 3 to 301 must
            // not appear in either tick.
            EXPECT_TRUE(Occurrence == 0 || Occurrence == 1 || Occurrence == 2 || Occurrence == Far) << Tick << " " << Occurrence;
            // An entry check is recorded before the occurrence is activated.
            const int64 Activation = Event.Kind == EBtTraceKind::CanEnter ? 0 : Tree.Instance->GetActivationToken(Occurrence).Activation;
            // The expected activation is read after the tick. That works because no node exits
            // during these two ticks, so each token is still the one its events were recorded
            // with.
            EXPECT_EQ(Event.Token.Activation, Activation) << Tick << " " << Occurrence;
            FarEvents += Occurrence == Far ? 1 : 0;
        }
        EXPECT_EQ(Tree.Node(Far)->Enters, 1);
        EXPECT_GE(FarEvents, 1) << Tick;
        // A node is not ticked in the tick that enters it, so Far shows Enter in the first round
        // and Tick in the second.
        EXPECT_TRUE(Events.ContainsByPredicate([&](const FBtTraceEvent& Event) {
            return Event.Token.Occurrence == Far && Event.Kind == (Tick == 0 ? EBtTraceKind::Enter : EBtTraceKind::Tick);
        })) << Tick;
    }
}

// Checks the clamp by itself, then the fault a running instance reports once its budget is spent.
TEST(BtInstanceTick, TheWorkBudgetIsClampedPerTick)
{
    struct FCase
    {
        int32 Setting;
        int32 Budget;
    };
    // The result stays within 1 to 1048576: -5 is raised to 1, 2000000 is cut to 1048576, and
    // values in between, such as 32768, pass unchanged.
    const FCase Cases[] = {{0, 1}, {-5, 1}, {1, 1}, {32768, 32768}, {1048576, 1048576}, {2000000, 1048576}};
    for (const FCase& Case : Cases) EXPECT_EQ(UBtInstance::ClampWorkBudget(Case.Setting), Case.Budget) << Case.Setting;

    // A budget of one unit is spent on the root's evaluation; its entry check then faults.
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    // The setting is clamped when used, so 0 acts as a budget of one unit and not as no limit.
    Tree.Instance->MaxWorkPerTick = 0;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Faulted);
    EXPECT_EQ(Tree.Instance->GetLastError(), TEXT("Root: Traversal/check work budget exhausted."));
    // The fault comes from the entry check, before Enter, so the task has nothing to exit or
    // cancel.
    EXPECT_EQ(Tree.Node(0)->Enters, 0);
}

TEST(BtInstanceTick, ARootThatSucceedsOnEntryCompletesExitsAndStartsOverNextTick)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    UBtTestScriptedTask* Root = Tree.Node(0);
    // Set before the first tick, so the task finishes inside its entry and never reaches a running
    // state.
    Root->EnterResult = EBtResult::Success;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success);
    EXPECT_EQ(Root->Enters, 1);
    EXPECT_EQ(Root->Exits, 1);
    // Finishing by itself is an exit but not a cancellation, so the cancel counter stays at zero.
    EXPECT_EQ(Root->Cancels, 0);
    EXPECT_EQ(Root->LastExitReason, EBtExitReason::Succeeded);
    // The phase remains Complete between ticks; the next tick is what enters the root afresh.
    EXPECT_EQ(Tree.Instance->GetPhase(0), EBtPhase::Complete);
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Success);
    EXPECT_EQ(Root->Enters, 2);
}

TEST(BtInstanceTick, ARunningNodeIsTickedWithTheTimeSinceItsLastCall)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    UBtTestScriptedTask* Root = Tree.Node(0);
    // This tick enters the root without ticking it, so its 0.25 reaches the clock but not the
    // task.
    EXPECT_EQ(Tree.Instance->Tick(0.25), EBtResult::Running);
    EXPECT_EQ(Tree.Instance->Tick(0.5), EBtResult::Running);
    EXPECT_EQ(Root->Ticks, 1);
    // The task receives 0.5, the time since it was entered, and not the total: the instance clock
    // holds 0.25 + 0.5 = 0.75.
    EXPECT_DOUBLE_EQ(Root->LastTickTime, 0.5);
    EXPECT_DOUBLE_EQ(Tree.Instance->GetGameTime(), 0.75);
    Root->TickResult = EBtResult::Failure;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Root->LastExitReason, EBtExitReason::Failed);
}

TEST(BtInstanceTick, TickWithNaNFaultsYetStopsTheRunningNodes)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    // Each ordered comparison with NaN is false, so a test for negative time alone would let it
    // through; finiteness needs a check of its own.
    EXPECT_EQ(Tree.Instance->Tick(std::numeric_limits<double>::quiet_NaN()), EBtResult::Failure);
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Faulted);
    EXPECT_EQ(Tree.Instance->GetLastError(), TEXT("Root: Tick requires finite, nonnegative elapsed game time."));
    // The refused time is not added. Adding NaN would turn the clock into NaN for good.
    EXPECT_DOUBLE_EQ(Tree.Instance->GetGameTime(), 0.1);
    UBtTestScriptedTask* Root = Tree.Node(0);
    EXPECT_EQ(Root->Cancels, 1);
    EXPECT_EQ(Root->LastCancelReason, EBtExitReason::Faulted);
    EXPECT_EQ(Root->Exits, 1);
    EXPECT_FALSE(Tree.Instance->HasActiveWork());
    // The first fault stays.
    EXPECT_EQ(Tree.Instance->Tick(-1.0), EBtResult::Failure);
    EXPECT_EQ(Tree.Instance->GetLastError(), TEXT("Root: Tick requires finite, nonnegative elapsed game time."));
}

TEST(BtInstanceTick, TheSameSeedGivesTheSameDraws)
{
    // Each call starts a new tree, so equal draws can come from the seed alone and not from a
    // shared generator.
    auto Draws = [](int32 Seed) {
        BtTest::FRunningTree Tree = StartTree(ScriptedTask(), {}, Seed);
        TArray<double> Values;
        for (int32 Index = 0; Index < 8; ++Index) Values.Add(Tree.Instance->DrawRandomUnit());
        return TPair<int32, TArray<double>>(Tree.Instance->GetInitialSeed(), Values);
    };
    const auto First = Draws(42);
    const auto Second = Draws(42);
    EXPECT_EQ(First.Key, 42);
    EXPECT_EQ(First.Value, Second.Value);
    // Draws lie in a half-open range: 0.0 may occur, 1.0 may not.
    for (double Value : First.Value)
    {
        EXPECT_GE(Value, 0.0);
        EXPECT_LT(Value, 1.0);
    }
    // Seed 0 takes the seed from the new identity of each initialization.
    EXPECT_NE(Draws(0).Key, Draws(0).Key);
}

TEST(BtInstanceTick, AGlobalTaskThatFailsFaultsAndOneThatSucceedsIsNotRunAgain)
{
    // The second argument lists the global tasks. Their occurrences follow those of the main tree,
    // so with a single root the global is node 1.
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")), {ScriptedTask(TEXT("G"))});
    UBtTestScriptedTask* Global = Tree.Node(1);
    Global->EnterResult = EBtResult::Success;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    // A succeeded global stays finished across ticks, unlike a root, which is entered again after
    // it completes.
    EXPECT_EQ(Global->Enters, 1);

    BtTest::FRunningTree Failing = StartTree(ScriptedTask(TEXT("Root")), {ScriptedTask(TEXT("G"))});
    Failing.Node(1)->EnterResult = EBtResult::Failure;
    EXPECT_EQ(Failing.Instance->Tick(0.1), EBtResult::Failure);
    // The path gives the global's position in its list, not its name G.
    EXPECT_EQ(Failing.Instance->GetLastError(), TEXT("Globals/0: Global task failed."));
    // Globals are evaluated ahead of the root, so a failing one faults the instance before the
    // root is entered.
    EXPECT_EQ(Failing.Node(0)->Enters, 0);
}

// Walks one instance through refused and accepted calls. A refused Initialize or Reset sets the
// last error but does not fault: the instance still ticks as Running afterwards.
TEST(BtInstanceLifecycle, InitializeAndResetGuardTheirPreconditions)
{
    UBtDefinition* Uncompiled = NewObject<UBtDefinition>();
    UBtContext* Context = NewObject<UBtContext>();
    UBtInstance* Instance = NewObject<UBtInstance>();
    EXPECT_FALSE(Instance->Initialize(Uncompiled, Context));
    EXPECT_EQ(Instance->GetLastError(), TEXT("Initialization requires a compiled definition and a valid context."));

    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    UBtInstance* Second = NewObject<UBtInstance>();
    EXPECT_FALSE(Second->Initialize(Tree.Definition, Tree.Context));
    EXPECT_EQ(Second->GetLastError(), TEXT("Context already belongs to another instance; share definitions, not mutable context."));
    // A fresh context is passed so that the refusal can come only from the instance being
    // initialized already, not from a context in use.
    EXPECT_FALSE(Tree.Instance->Initialize(Tree.Definition, NewObject<UBtContext>()));
    EXPECT_EQ(Tree.Instance->GetLastError(), TEXT("Reset the instance before initialization; reentrant initialization is not allowed."));

    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    UBtTestScriptedTask* Root = Tree.Node(0);
    Tree.Instance->Reset();
    EXPECT_EQ(Tree.Instance->GetLastError(), TEXT("Cannot reset during callbacks or while work is owned; stop and await cleanup first."));
    // The scripted task finishes its cancellation at once here, so Stop reaches Stopped without a
    // further tick, and Reset is then allowed.
    Tree.Instance->Stop(EBtExitReason::Shutdown);
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Stopped);
    EXPECT_EQ(Root->LastCancelReason, EBtExitReason::Shutdown);
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    Tree.Instance->Reset();
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Uninitialized);
    // Root was fetched before the reset. Its occurrence and token are cleared, so a callback it
    // still sends cannot pass for one of a live activation.
    EXPECT_EQ(Root->GetOccurrenceId(), -1);
    EXPECT_FALSE(Root->GetActivationToken().Instance.IsValid());
    // The same context that was refused above is accepted now, because the reset gave it up. A
    // failed Initialize does not spoil the instance for a later try.
    EXPECT_TRUE(Second->Initialize(Tree.Definition, Tree.Context)) << *Second->GetLastError();
}

TEST(BtInstanceCallbacks, StaleDoubleAndEarlyCallbacksAreRejected)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    UBtTestScriptedTask* Root = Tree.Node(0);
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    // Kept by value on purpose: after the root restarts, this copy stands for an activation that
    // is over.
    const FBtActivationToken First = Root->GetActivationToken();
    EXPECT_EQ(First.Occurrence, 0);
    EXPECT_NE(First.Activation, 0);

    // Running is no outcome, so it cannot complete a node. The acknowledgement below is refused
    // too, since no cancellation was requested.
    EXPECT_FALSE(Root->Complete(First, EBtResult::Running));
    EXPECT_FALSE(Root->AcknowledgeCancellation(First));
    EXPECT_TRUE(Root->Complete(First, EBtResult::Failure));
    // The first accepted result wins; a second one, even with the same valid token, cannot replace
    // Failure with Success.
    EXPECT_FALSE(Root->Complete(First, EBtResult::Success));
    // Complete records the result without calling the node, so the exit waits for the next tick.
    EXPECT_EQ(Root->Exits, 0);
    // Applied at the next tick; the root starts over in the tick after.
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Root->Exits, 1);
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Root->Enters, 2);
    // A token of the earlier activation no longer counts.
    EXPECT_FALSE(Root->Complete(First, EBtResult::Success));
    int32 Rejected = 0;
    for (const FBtTraceEvent& Event : Tree.Instance->GetTraceEvents()) Rejected += Event.Kind == EBtTraceKind::RejectedCallback;
    // The one entry is the stale token just refused; the refusals made before the two ticks do not
    // add to it.
    EXPECT_EQ(Rejected, 1);
}

TEST(BtInstanceCallbacks, TheEventsOfOneTickAreCappedAndDeliveredToRunningNodes)
{
    const FGameplayTag Tag = BtTest::TestTag(TEXT("Test.BehaviorTree.Ping"));
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    FBtEvent Event;
    Event.Tag = Tag;
    // An event without a tag is refused.
    EXPECT_FALSE(Tree.Instance->SendEvent(FBtEvent()));
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    // The queue takes 256 events between two ticks; the 257th is refused, not swapped for an older
    // one.
    for (int32 Index = 0; Index < 256; ++Index) ASSERT_TRUE(Tree.Instance->SendEvent(Event)) << Index;
    EXPECT_FALSE(Tree.Instance->SendEvent(Event));
    // Raised far above the 256 deliveries, so that the event cap is what is measured and not the
    // work budget.
    Tree.Instance->MaxWorkPerTick = 100000;
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    EXPECT_EQ(Tree.Node(0)->Events, 256);
    // The tick emptied the queue, so there is room again. A stopped instance, below, takes no
    // events whatever the room.
    EXPECT_TRUE(Tree.Instance->SendEvent(Event));

    Tree.Instance->Stop(EBtExitReason::Shutdown);
    EXPECT_FALSE(Tree.Instance->SendEvent(Event));
}

TEST(BtInstanceCallbacks, AMissingAcknowledgementFaultsAfterTheTimeout)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    UBtTestScriptedTask* Root = Tree.Node(0);
    // Leaves the cancellation open: the task is asked to stop but does not report that it is done
    // until the test acknowledges for it.
    Root->bCancelDone = false;
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    const FBtActivationToken Token = Root->GetActivationToken();
    Tree.Instance->Stop(EBtExitReason::Shutdown);
    EXPECT_EQ(Root->Cancels, 1);
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Stopping);
    // The timeout runs on the time passed to Tick. After four ticks of 1.0 the instance still
    // waits; the fifth brings the total to 5.0 and faults it.
    for (int32 Second = 1; Second < 5; ++Second)
    {
        EXPECT_EQ(Tree.Instance->Tick(1.0), EBtResult::Failure);
        EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Stopping) << Second;
    }
    EXPECT_EQ(Tree.Instance->Tick(1.0), EBtResult::Failure);
    EXPECT_EQ(Tree.Instance->GetState(), EBtInstanceState::Faulted);
    EXPECT_EQ(Tree.Instance->GetLastError(), TEXT("Root: Cancellation timed out; owned work remains retained pending acknowledgement."));
    // The timeout does not force an exit, because the task's work may still be going on; the node
    // is kept until it acknowledges.
    EXPECT_EQ(Root->Exits, 0);
    // The late acknowledgement still lets the node exit.
    EXPECT_TRUE(Root->AcknowledgeCancellation(Token));
    // A faulted instance must still be ticked for this: the tick returns no progress of the tree
    // but carries out the pending exit.
    Tree.Instance->Tick(0.1);
    EXPECT_EQ(Root->Exits, 1);
    // The fault's own stop request is the newer one.
    EXPECT_EQ(Root->LastExitReason, EBtExitReason::Faulted);
    EXPECT_FALSE(Tree.Instance->HasActiveWork());
}

TEST(BtInstanceTick, AFailedContinuationStopsTheNode)
{
    BtTest::FRunningTree Tree = StartTree(ScriptedTask(TEXT("Root")));
    UBtTestScriptedTask* Root = Tree.Node(0);
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    Root->bCanContinue = false;
    // The failed check cancels and exits the node within this same tick.
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Root->LastCancelReason, EBtExitReason::ContinuationFailed);
    EXPECT_EQ(Root->Exits, 1);
    // With entry refused as well, the root fails without being entered, so Enters stays at 1 from
    // the first run.
    Root->bCanEnter = false;
    EXPECT_EQ(Tree.Instance->Tick(0.1), EBtResult::Failure);
    EXPECT_EQ(Root->Enters, 1);
}

// An object held only by a queued event's payload survives a collection between ticks and reaches
// the node alive.
TEST(BtInstanceCallbacks, TheCollectorFollowsTheObjectsOfQueuedEvents)
{
    const FGameplayTag Tag = BtTest::TestTag(TEXT("Test.BehaviorTree.Carry"));
    BtTest::FRunningTree Tree = StartTree(UBtNodeDefinition::MakeNode(UBtTestPayloadTask::StaticClass(), FName(TEXT("Root"))));
    // Rooted because the test runs the collector twice; the instance and what it references must
    // outlive both runs.
    Tree.Instance->AddToRoot();
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);

    FBtEvent Event;
    Event.Tag = Tag;
    FBtTestObjectPayload Payload;
    Payload.Held = NewObject<UBtTestTask>();
    // A weak pointer watches the object without keeping it alive.
    const TWeakObjectPtr<UObject> Held = Payload.Held.Get();
    Event.Payload.InitializeAs(FBtTestObjectPayload::StaticStruct(), reinterpret_cast<const uint8*>(&Payload));
    // The event has its own copy of the payload, so clearing this one, and resetting the event's
    // after sending, leaves the queue as the object's last holder.
    Payload.Held = nullptr;
    ASSERT_TRUE(Tree.Instance->SendEvent(Event));
    Event.Payload.Reset();

    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
    EXPECT_TRUE(Held.IsValid()) << "an object held by a queued event was collected";
    ASSERT_EQ(Tree.Instance->Tick(0.1), EBtResult::Running);
    UBtTestPayloadTask* Root = Tree.Node<UBtTestPayloadTask>(0);
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->SeenAlive, TArray<bool>({true}));

    // Delivered, the event is let go of, and so is its object.
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
    EXPECT_FALSE(Held.IsValid());
    Tree.Instance->Stop(EBtExitReason::Shutdown);
    Tree.Instance->RemoveFromRoot();
}

// An instance whose context had an owner stops with OwnerInvalidated once that owner is gone (marked as
// garbage, unreachable, or freed with a new object in its slot that the context names) or the context
// names another one; an instance whose owner stays, or is marked and cleared again between ticks, runs on.
TEST(BtInstanceTick, AnInstanceStopsWhenItsOwnerIsGone)
{
    enum class EChange : uint8
    {
        // The control case: it shows that the tick alone does not stop an instance that has an
        // owner.
        None,
        Collected,
        Replaced,
        Unreachable,
        FreedAndItsSlotTaken,
        MarkedAndCleared,
    };
    struct FCase
    {
        const char* What;
        EChange Change;
        EBtInstanceState State;
    };
    const FCase Cases[] = {
        {"owner stays (control)", EChange::None, EBtInstanceState::Running},
        {"owner gone", EChange::Collected, EBtInstanceState::Stopped},
        {"context names another owner", EChange::Replaced, EBtInstanceState::Stopped},
        {"owner unreachable", EChange::Unreachable, EBtInstanceState::Stopped},
        {"owner freed, the context naming the object in its slot", EChange::FreedAndItsSlotTaken, EBtInstanceState::Stopped},
        {"owner marked as garbage and cleared between ticks", EChange::MarkedAndCleared, EBtInstanceState::Running},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        UBtDefinition* Definition = NewObject<UBtDefinition>();
        ASSERT_TRUE(Definition->Compile(ScriptedTask(TEXT("Root"))));
        UBtContext* Context = NewObject<UBtContext>();
        UObject* Owner = NewObject<UBtTestTask>();
        // Set before Initialize, since the rule covers instances whose context had an owner by
        // then.
        Context->Owner = Owner;
        UBtInstance* Instance = NewObject<UBtInstance>();
        ASSERT_TRUE(Instance->Initialize(Definition, Context));
        ASSERT_TRUE(Instance->Start());
        ASSERT_EQ(Instance->Tick(0.1), EBtResult::Running);
        // The mark is enough; no collection runs in this case.
        if (Case.Change == EChange::Collected) Owner->MarkAsGarbage();
        // The former owner stays valid here, so what stops the instance is the change of identity.
        if (Case.Change == EChange::Replaced) Context->Owner = NewObject<UBtTestTask>();
        if (Case.Change == EChange::Unreachable) Owner->SetInternalFlags(EInternalObjectFlags::Unreachable);
        if (Case.Change == EChange::MarkedAndCleared)
        {
            // Both calls fall between two ticks, so the next tick finds an owner that looks
            // untouched.
            Owner->MarkAsGarbage();
            Owner->ClearGarbage();
        }
        if (Case.Change == EChange::FreedAndItsSlotTaken)
        {
            // Read now, because Owner points to freed memory after the collection below.
            const int32 Slot = Owner->GetInternalIndex();
            // Keeps the instance, and the context used further down, alive through the collection
            // that frees the owner.
            Instance->AddToRoot();
            Owner->MarkAsGarbage();
            CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
            Instance->RemoveFromRoot();
            // Freed slots are taken again before new ones: one of the next objects made takes the owner's.
            UObject* Taker = nullptr;
            // The count bounds the search, so if the slot is never reused the assertion below
            // fails instead of the loop running forever.
            for (int32 Made = 0; Made < 100000 && (!Taker || Taker->GetInternalIndex() != Slot); ++Made) Taker = NewObject<UBtTestTask>();
            ASSERT_EQ(Taker->GetInternalIndex(), Slot);
            // The new owner has the old one's slot index, so a comparison by index alone would
            // take it for the same object.
            Context->Owner = Taker;
        }
        Instance->Tick(0.1);
        // The flag was set by hand on a live object; it is cleared once the tick has seen it so
        // that it cannot disturb the collection of a later case.
        if (Case.Change == EChange::Unreachable) Owner->ClearInternalFlags(EInternalObjectFlags::Unreachable);
        EXPECT_EQ(Instance->GetState(), Case.State);
        UBtTestScriptedTask* Root = Cast<UBtTestScriptedTask>(Instance->GetNode(0));
        ASSERT_NE(Root, nullptr);
        const bool bRunsOn = Case.State == EBtInstanceState::Running;
        EXPECT_EQ(Root->Exits, bRunsOn ? 0 : 1);
        // A node that never exited keeps the initial reason.
        EXPECT_EQ(Root->LastExitReason, bRunsOn ? EBtExitReason::Succeeded : EBtExitReason::OwnerInvalidated);
    }
}
