/*
 * Runs small quest graphs through the state subsystem and checks what the replication actor lists,
 * which quest is tracked, and which callbacks and events remain. A test usually builds its graph
 * first, calls Begin to get the replication actor, starts a quest directly or by its trigger, and
 * then feeds payloads with Emit, which add to the progress of the objectives that are active.
 * Other tests call the actor's multicasts or edit its lists directly, to pin down one rule without
 * the progression around it. The last one compares the objective bundles built for display as
 * text.
 */
#include "Engine/EngineLoop.h"
#include "Logging/LogCapture.h"
#include "QuestWorldTest.h"

#include "UObject/ReflectionBuilder.h"
#include <gtest/gtest.h>

#include <memory>

// Writes down the quest replication actor's events it is bound to, as a script would hear them.
class UQuestTestEventRecorder : public UObject
{
    DECLARE_CLASS(UQuestTestEventRecorder, UObject)

public:
    // Quest events are stored as a word, a space and the tag, objective events as the bare word.
    // That is why callers count with a trailing space: "activated " matches quests and leaves out
    // an objective's "activated".
    void QuestActivated(FGameplayTag Quest, APlayerState* EffectingPlayer) { Events.Add(TEXT("activated ") + Quest.ToString()); }
    void QuestCompleted(FGameplayTag Quest, APlayerState* EffectingPlayer) { Events.Add(TEXT("completed ") + Quest.ToString()); }
    void ObjectiveActivated(const FRZ_QuestObjective& Objective) { Events.Add(TEXT("activated")); }
    void ObjectiveRepresentationChanged(const FRZ_QuestObjective& Objective) { Events.Add(TEXT("representation")); }
    int32 Count(const TCHAR* Prefix) const { return Events.FilterByPredicate([&](const FString& Event) { return Event.StartsWith(Prefix); }).Num(); }

    // All handlers append to this one list, so it also shows the order in which different events
    // arrived.
    TArray<FString> Events;
};
// Dynamic delegates reach their handler through its reflected name, so a handler passed to
// AddDynamic must be registered here as well, with its parameters named in order.
IMPLEMENT_CLASS(UQuestTestEventRecorder)
    .Function("QuestActivated", &ThisClass::QuestActivated, FUNC_None, {"Quest", "EffectingPlayer"})
    .Function("QuestCompleted", &ThisClass::QuestCompleted, FUNC_None, {"Quest", "EffectingPlayer"})
    .Function("ObjectiveActivated", &ThisClass::ObjectiveActivated, FUNC_None, {"Objective"})
    .Function("ObjectiveRepresentationChanged", &ThisClass::ObjectiveRepresentationChanged, FUNC_None, {"Objective"});

namespace
{
// A standalone game with the quest state initialized and one player.
class FQuestProgressionTest : public FQuestWorldTest
{
protected:
    // With bCan false the action refuses the preflight, which blocks the whole step it belongs to.
    // Tests flip bCan later to let the same step through, and read Runs to see whether the action
    // was executed.
    static UQuestTestAction* Action(UObject* Outer, bool bCan = true)
    {
        UQuestTestAction* Made = NewObject<UQuestTestAction>(Outer);
        Made->bCan = bCan;
        return Made;
    }
};
}

TEST_F(FQuestProgressionTest, FlowNodesEvaluateTheirInputsAgainstTheCompletedObjectives)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* A = Q.Objective(TEXT("A"));
    URZ_QuestVerbNode* B = Q.Objective(TEXT("B"));
    URZ_QuestFlowNode* EmptyAnd = Q.Flow(ERZ_QuestFlowType::And);
    URZ_QuestFlowNode* EmptyOr = Q.Flow(ERZ_QuestFlowType::Or);
    URZ_QuestFlowNode* And = Q.Flow(ERZ_QuestFlowType::And);
    // And and Or share the same two inputs, so the cases below can set one completed list and see
    // the two rules give different answers: with only A done the And fails and the Or passes.
    URZ_QuestFlowNode* Or = Q.Flow(ERZ_QuestFlowType::Or);
    FQuestTestGraph::Link(A, And);
    FQuestTestGraph::Link(B, And);
    FQuestTestGraph::Link(A, Or);
    FQuestTestGraph::Link(B, Or);
    // Flow inputs only: satisfied exactly when they are.
    URZ_QuestFlowNode* AndOfFlows = Q.Flow(ERZ_QuestFlowType::And);
    FQuestTestGraph::Link(And, AndOfFlows);
    FQuestTestGraph::Link(EmptyAnd, AndOfFlows);
    // An Or over two Ands needs both Ands and, besides, a direct completed input (never a flow).
    URZ_QuestFlowNode* OrOfAnds = Q.Flow(ERZ_QuestFlowType::Or);
    FQuestTestGraph::Link(And, OrOfAnds);
    FQuestTestGraph::Link(EmptyAnd, OrOfAnds);

    // Without a replication actor nothing is satisfied.
    EXPECT_FALSE(EmptyAnd->IsFlowSatisfied(World));
    // The flow that was refused just above is the one the first case expects to pass, so the
    // presence of the actor alone makes the difference.
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);

    // Pending is an objective that is being completed but is not in the completed list yet. The
    // evaluation has to count it as done, or the last input of an And could never let its own
    // completion through.
    struct FCase
    {
        const char* Name;
        URZ_QuestFlowNode* Flow;
        TArray<URZ_CommonGraphNode*> Completed;
        URZ_CommonGraphNode* Pending;
        bool bSatisfied;
    };
    // Two rows traced: "And, the other pending" has A in the list and B as pending, so both inputs
    // count and it passes. "Or of Ands, Ands passed" has both inner flows satisfied, yet the Or
    // has no objective linked to it directly and therefore fails.
    const FCase Cases[] = {
        {"And without inputs", EmptyAnd, {}, nullptr, true},
        {"Or without inputs", EmptyOr, {}, nullptr, false},
        {"And, one of two", And, {A}, nullptr, false},
        {"And, both", And, {A, B}, nullptr, true},
        {"And, the other pending", And, {A}, B, true},
        {"Or, none", Or, {}, nullptr, false},
        {"Or, pending", Or, {}, B, true},
        {"Or, one", Or, {A}, nullptr, true},
        {"And of flows, inner open", AndOfFlows, {A}, nullptr, false},
        {"And of flows, inner passed", AndOfFlows, {A, B}, nullptr, true},
        {"Or of Ands, Ands passed", OrOfAnds, {A, B}, nullptr, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The cases share one actor, so the list is emptied first; otherwise objectives completed
        // for an earlier row would satisfy a later one.
        Actor->MutableCompletedObjectives().Reset();
        for (const URZ_CommonGraphNode* Node : Case.Completed) Actor->MutableCompletedObjectives().Add(Q.Key(Node));
        EXPECT_EQ(Case.Flow->EvaluateFlow(World, Case.Pending ? Case.Pending->NodeID : FGuid()), Case.bSatisfied);
    }
}

TEST_F(FQuestProgressionTest, AQuestRunsFromItsTriggerThroughItsObjectivesToItsEnd)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* First = Q.Objective(TEXT("Gather"), 3);
    URZ_QuestVerbNode* Second = Q.Objective(TEXT("Bring"));
    FQuestTestGraph::Link(Q.Start, First);
    FQuestTestGraph::Link(First, Second);
    FQuestTestGraph::Link(Second, Q.End);
    // The trigger has to be on the start node before Begin, because that is where the start
    // callbacks are registered; the count of 1 below is this trigger.
    URZ_QuestStartTrigger_FinishedQuest* Trigger = NewObject<URZ_QuestStartTrigger_FinishedQuest>(Q.Start);
    Trigger->QuestTag = QuestTestTags::QuestC;
    Q.Start->Triggers.Add(Trigger);
    UQuestTestAction* OnStart = Action(Q.Start);
    Q.Start->StartActions.Add(OnStart);
    UQuestTestAction* OnEnd = Action(Q.End);
    Q.End->CompletionActions.Add(OnEnd);
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    EXPECT_EQ(QuestState->NumStartTriggerCallbacks(), 1);
    // The actor exists only after Begin, so the recorder is bound here, still before the quest
    // starts, and misses none of its events.
    UQuestTestEventRecorder* Recorder = NewObject<UQuestTestEventRecorder>(Actor);
    Actor->OnQuestActivated.AddDynamic(Recorder, &UQuestTestEventRecorder::QuestActivated);
    Actor->OnQuestCompleted.AddDynamic(Recorder, &UQuestTestEventRecorder::QuestCompleted);
    const TArray<FString>& Events = Recorder->Events;

    // The trigger is listening for QuestC. Finishing QuestB raises the same kind of callback with
    // another tag and must leave the quest pending.
    FinishQuestElsewhere(QuestTestTags::QuestB);
    EXPECT_TRUE(Actor->IsQuestPendingActivation(QuestTestTags::QuestA));
    FinishQuestElsewhere(QuestTestTags::QuestC);
    ASSERT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestA));
    EXPECT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA);
    // Starting the quest removes its start callback, so the trigger cannot fire for a quest that
    // is already running.
    EXPECT_EQ(QuestState->NumStartTriggerCallbacks(), 0);
    EXPECT_EQ(OnStart->Runs, 1);
    EXPECT_TRUE(Actor->IsObjectiveActive(Q.Key(First)));
    EXPECT_FALSE(Actor->IsObjectiveActive(Q.Key(Second)));

    // Progress replicates through the representation state; the sum lives in the auxiliary state.
    Emit(2);
    EXPECT_EQ(Actor->GetQuestObjectiveState(Q.Key(First)).Get<FQuestTestProgress>().Count, 2);
    EXPECT_EQ(Actor->GetQuestObjectiveAuxState(Q.Key(First)).Get<FQuestTestProgress>().Count, 2);
    // The sum reaches 2 + 1 = 3, the amount Gather needs, which completes it and activates the
    // next objective within the same call.
    Emit(1);
    EXPECT_TRUE(Actor->IsObjectiveCompleted(Q.Key(First)));
    EXPECT_EQ(FQuestTestGraph::VerbOf(First)->Removed, 1);
    // Bring needs only 1 and was activated while the payload of 1 was being handled, yet it is
    // still open: an objective does not receive the payload that activated it. Its callback is the
    // single one left.
    EXPECT_TRUE(Actor->IsObjectiveActive(Q.Key(Second)));
    EXPECT_EQ(QuestState->NumObjectiveCallbacks(), 1);

    Emit(1);
    EXPECT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
    EXPECT_FALSE(Actor->IsQuestActive(QuestTestTags::QuestA));
    EXPECT_TRUE(Actor->GetActiveObjectives().IsEmpty());
    EXPECT_EQ(OnEnd->Runs, 1);
    EXPECT_FALSE(QuestState->GetCurrentlyTrackedQuest().IsValid());
    EXPECT_EQ(QuestState->NumObjectiveCallbacks(), 0);
    // Each event is heard once, and the quests finished elsewhere do not appear, since they raise
    // the trigger without passing through this actor's quest events.
    EXPECT_EQ(Events, (TArray<FString>{TEXT("activated Test.Quest.A"), TEXT("completed Test.Quest.A")}));
    // A finished quest is not started again by its trigger.
    FinishQuestElsewhere(QuestTestTags::QuestC);
    EXPECT_EQ(OnStart->Runs, 1);
}

TEST_F(FQuestProgressionTest, AQuestWhoseFirstObjectiveIsDoneAtOnceFinishesInsideStartQuest)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* Done = Q.Objective(TEXT("Done"));
    // The verb reports itself complete on activation, so no payload is ever sent in this test and
    // the whole quest runs inside the StartQuest call.
    FQuestTestGraph::VerbOf(Done)->bCompleteAtOnce = true;
    FQuestTestGraph::Link(Q.Start, Done);
    FQuestTestGraph::Link(Done, Q.End);
    ARZ_QuestReplicationActor* Actor = Begin();
    UQuestTestEventRecorder* Recorder = NewObject<UQuestTestEventRecorder>(Actor);
    Actor->OnQuestActivated.AddDynamic(Recorder, &UQuestTestEventRecorder::QuestActivated);
    Actor->OnQuestCompleted.AddDynamic(Recorder, &UQuestTestEventRecorder::QuestCompleted);

    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    EXPECT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
    // Listeners hear the completion but no activation for such a quest. Code that pairs the two
    // events must cope with a completion that has no activation before it.
    EXPECT_EQ(Recorder->Count(TEXT("completed ")), 1);
    EXPECT_EQ(Recorder->Count(TEXT("activated ")), 0);
    EXPECT_FALSE(QuestState->GetCurrentlyTrackedQuest().IsValid());
    EXPECT_EQ(QuestState->NumObjectiveCallbacks(), 0);
}

TEST_F(FQuestProgressionTest, AnOrFlowClosesItsOtherBranchWithoutAdvancingFromIt)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* Left = Q.Objective(TEXT("Left"));
    // The 100 keeps Right from completing through the payload of 1, so only the Or can close it.
    // AfterOr gets 100 for a similar reason: it has to stay open to be seen as active.
    URZ_QuestVerbNode* Right = Q.Objective(TEXT("Right"), 100);
    URZ_QuestVerbNode* AfterRight = Q.Objective(TEXT("AfterRight"));
    URZ_QuestVerbNode* AfterOr = Q.Objective(TEXT("AfterOr"), 100);
    URZ_QuestFlowNode* Or = Q.Flow(ERZ_QuestFlowType::Or);
    FQuestTestGraph::Link(Q.Start, Left);
    FQuestTestGraph::Link(Q.Start, Right);
    FQuestTestGraph::Link(Left, Or);
    FQuestTestGraph::Link(Right, Or);
    // Right also leads to an objective of its own. Had Right been completed by the player,
    // AfterRight would start; closed by the Or, it must not.
    FQuestTestGraph::Link(Right, AfterRight);
    FQuestTestGraph::Link(Or, AfterOr);
    ARZ_QuestReplicationActor* Actor = Begin();
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    ASSERT_TRUE(Actor->IsObjectiveActive(Q.Key(Left)));
    ASSERT_TRUE(Actor->IsObjectiveActive(Q.Key(Right)));

    // One payload: Left completes (needs 1), passes the Or, which closes Right.
    Emit(1);
    EXPECT_TRUE(Actor->IsObjectiveCompleted(Q.Key(Left)));
    EXPECT_TRUE(Actor->IsObjectiveCompleted(Q.Key(Right)));
    EXPECT_TRUE(Actor->IsObjectiveActive(Q.Key(AfterOr)));
    EXPECT_FALSE(Actor->IsObjectiveActive(Q.Key(AfterRight)));
    EXPECT_FALSE(Actor->IsObjectiveCompleted(Q.Key(AfterRight)));
    // Left and Right have both given up their callbacks, and AfterOr holds the only one.
    EXPECT_EQ(QuestState->NumObjectiveCallbacks(), 1);
}

TEST_F(FQuestProgressionTest, AnAndFlowWaitsForEveryInput)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* A = Q.Objective(TEXT("A"));
    URZ_QuestVerbNode* B = Q.Objective(TEXT("B"), 2);
    URZ_QuestFlowNode* And = Q.Flow(ERZ_QuestFlowType::And);
    FQuestTestGraph::Link(Q.Start, A);
    FQuestTestGraph::Link(Q.Start, B);
    FQuestTestGraph::Link(A, And);
    FQuestTestGraph::Link(B, And);
    FQuestTestGraph::Link(And, Q.End);
    ARZ_QuestReplicationActor* Actor = Begin();
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    // The payload reaches both objectives: A needs 1 and is done, B stands at 1 of 2, so the And
    // holds the quest open. The second payload takes B to 2 and the And leads to the end.
    Emit(1);
    EXPECT_TRUE(Actor->IsObjectiveCompleted(Q.Key(A)));
    EXPECT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestA));
    Emit(1);
    EXPECT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
}

TEST_F(FQuestProgressionTest, ARefusedPreflightChangesNothingAndWarnsEachTime)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* Only = Q.Objective(TEXT("Only"));
    FQuestTestGraph::Link(Q.Start, Only);
    FQuestTestGraph::Link(Only, Q.End);
    UQuestTestAction* Refusing = Action(Q.Start, false);
    Q.Start->StartActions.Add(Refusing);
    // The end's action refuses from the beginning, but it is consulted only when the quest would
    // finish. It therefore adds no warning to the two start attempts and does not stop the later
    // start.
    UQuestTestAction* EndRefusing = Action(Q.End, false);
    Q.End->CompletionActions.Add(EndRefusing);
    ARZ_QuestReplicationActor* Actor = Begin();

    // Two attempts show that the warning is given again for the same refusal. The capture is
    // created anew each time, so every pass counts its own single warning.
    for (int32 Attempt = 0; Attempt < 2; ++Attempt)
    {
        FLogCapture Capture;
        QuestState->StartQuest(QuestTestTags::QuestA, Player);
        EXPECT_EQ(Capture.Count(ELogVerbosity::Warning), 1);
        EXPECT_TRUE(Capture.Contains(TEXT("Quest step blocked by action preflight: "), ELogVerbosity::Warning));
    }
    // The preflight comes before any change: the quest is still pending, no objective was listed
    // and the refusing action never ran.
    EXPECT_TRUE(Actor->IsQuestPendingActivation(QuestTestTags::QuestA));
    EXPECT_TRUE(Actor->GetActiveObjectives().IsEmpty());
    EXPECT_EQ(Refusing->Runs, 0);

    // Started anyway; the end's refusal keeps the last objective active.
    Refusing->bCan = true;
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    ASSERT_TRUE(Actor->IsObjectiveActive(Q.Key(Only)));
    // The payload meets the objective's need of 1, but completing it would enter the end node,
    // whose action refuses. The objective's completion is held back with it, so no finished
    // objective is left in a quest that cannot end.
    Emit(1);
    EXPECT_TRUE(Actor->IsObjectiveActive(Q.Key(Only)));
    EXPECT_FALSE(Actor->IsObjectiveCompleted(Q.Key(Only)));
    EndRefusing->bCan = true;
    // The next payload tries the completion again. The action has run once in total, so the
    // refused attempt did not execute it.
    Emit(1);
    EXPECT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
    EXPECT_EQ(EndRefusing->Runs, 1);
}

TEST_F(FQuestProgressionTest, TheFinishedQuestTriggerChainsQuestsInOneCall)
{
    FQuestTestGraph& A = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* OnlyA = A.Objective(TEXT("OnlyA"));
    FQuestTestGraph::Link(A.Start, OnlyA);
    FQuestTestGraph::Link(OnlyA, A.End);
    FQuestTestGraph& B = Graph(QuestTestTags::QuestB);
    URZ_QuestVerbNode* OnlyB = B.Objective(TEXT("OnlyB"), 100);
    FQuestTestGraph::Link(B.Start, OnlyB);
    FQuestTestGraph::Link(OnlyB, B.End);
    URZ_QuestStartTrigger_FinishedQuest* AfterA = NewObject<URZ_QuestStartTrigger_FinishedQuest>(B.Start);
    AfterA->QuestTag = QuestTestTags::QuestA;
    B.Start->Triggers.Add(AfterA);
    // The condition looks at the completed quests at the moment the trigger fires. QuestA must
    // therefore be recorded as completed before the finished callback is raised, or QuestB would
    // be refused by its own condition.
    URZ_QuestStartCondition_CompletedQuest* NeedsA = NewObject<URZ_QuestStartCondition_CompletedQuest>(B.Start);
    NeedsA->QuestTag = QuestTestTags::QuestA;
    B.Start->StartConditions.Add(NeedsA);
    ARZ_QuestReplicationActor* Actor = Begin();
    EXPECT_EQ(AfterA->DescribeCallback(World).ToString(), TEXT("Finish quest: Test.Quest.A"));

    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    // One payload drives the whole chain: OnlyA completes, QuestA ends, its finished callback
    // starts QuestB. OnlyB needs 100 and keeps QuestB open for the checks.
    Emit(1);
    EXPECT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
    EXPECT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestB));
    EXPECT_TRUE(Actor->IsObjectiveActive(B.Key(OnlyB)));
    // A was untracked when it finished; B, started after, is tracked.
    EXPECT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestB);
}

TEST_F(FQuestProgressionTest, FinishingAQuestUntracksOnlyThatQuest)
{
    FQuestTestGraph& A = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* OnlyA = A.Objective(TEXT("OnlyA"), 100);
    FQuestTestGraph::Link(A.Start, OnlyA);
    FQuestTestGraph::Link(OnlyA, A.End);
    FQuestTestGraph& B = Graph(QuestTestTags::QuestB);
    URZ_QuestVerbNode* OnlyB = B.Objective(TEXT("OnlyB"), 1);
    FQuestTestGraph::Link(B.Start, OnlyB);
    FQuestTestGraph::Link(OnlyB, B.End);
    ARZ_QuestReplicationActor* Actor = Begin();
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    // A quest started while another is tracked leaves the tracking alone.
    QuestState->StartQuest(QuestTestTags::QuestB, Player);
    ASSERT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA);
    // The objective is completed by name and not through Emit, whose payload would also reach
    // OnlyA in the tracked quest.
    QuestState->CompleteObjective(QuestTestTags::QuestB, OnlyB->NodeID, Player, ERZ_ObjectiveCompletionMode::Normal);
    ASSERT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestB));
    EXPECT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA);

    // Tracking: a completed quest cannot be tracked, the same tag changes nothing, empty untracks.
    EXPECT_FALSE(QuestState->TrackQuest(QuestTestTags::QuestB));
    // This relies on QuestA still being tracked from above; the false means that nothing changed,
    // not that the quest cannot be tracked.
    EXPECT_FALSE(QuestState->TrackQuest(QuestTestTags::QuestA));
    EXPECT_TRUE(QuestState->TrackQuest(FGameplayTag()));
    EXPECT_FALSE(QuestState->GetCurrentlyTrackedQuest().IsValid());
}

TEST_F(FQuestProgressionTest, DebugStepsDeactivateAndDecompleteQuests)
{
    FQuestTestGraph& A = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* First = A.Objective(TEXT("First"));
    URZ_QuestVerbNode* Second = A.Objective(TEXT("Second"), 100);
    FQuestTestGraph::Link(A.Start, First);
    FQuestTestGraph::Link(First, Second);
    FQuestTestGraph::Link(Second, A.End);
    URZ_QuestStartTrigger_FinishedQuest* Trigger = NewObject<URZ_QuestStartTrigger_FinishedQuest>(A.Start);
    Trigger->QuestTag = QuestTestTags::QuestC;
    A.Start->Triggers.Add(Trigger);
    ARZ_QuestReplicationActor* Actor = Begin();
    // The entry has the node id of First under another quest's tag. Clearing QuestA must compare
    // the tag as well as the id, or this entry would be lost with it.
    const FRZ_QuestObjective OtherQuest(QuestTestTags::QuestB, First->NodeID);
    Actor->MutableCompletedObjectives().Add(OtherQuest);

    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    Emit(1);
    ASSERT_TRUE(Actor->IsObjectiveActive(A.Key(Second)));
    // The mark is set only so that the deactivation has one to remove; it takes effect because the
    // quest is active at this point.
    Actor->MC_MarkQuestReadyForTurnIn(QuestTestTags::QuestA);
    ASSERT_TRUE(Actor->IsQuestReadyForTurnIn(QuestTestTags::QuestA));
    ASSERT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA);
    FGameplayTag Deactivated;
    // Deactivation is observed through the subsystem's native delegate, while activation and
    // completion elsewhere in these tests are heard from the replication actor.
    QuestState->OnQuestDeactivatedNative.AddLambda([&](FGameplayTag Quest, APlayerState*) { Deactivated = Quest; });

    QuestState->DebugDeactivateQuest(QuestTestTags::QuestA);
    EXPECT_EQ(Deactivated, QuestTestTags::QuestA);
    EXPECT_TRUE(Actor->IsQuestPendingActivation(QuestTestTags::QuestA));
    EXPECT_TRUE(Actor->GetActiveObjectives().IsEmpty());
    EXPECT_EQ(Actor->GetCompletedObjectives(), TArray<FRZ_QuestObjective>{OtherQuest});
    EXPECT_FALSE(Actor->IsQuestReadyForTurnIn(QuestTestTags::QuestA));
    EXPECT_FALSE(QuestState->GetCurrentlyTrackedQuest().IsValid());
    EXPECT_EQ(QuestState->NumObjectiveCallbacks(), 0);
    // The start trigger was dropped when the quest started and has to be registered again here,
    // otherwise a deactivated quest could never be started by it.
    EXPECT_EQ(QuestState->NumStartTriggerCallbacks(), 1);

    // Back at its start: the trigger starts it again; finished and decompleted, it may start once more.
    FinishQuestElsewhere(QuestTestTags::QuestC);
    ASSERT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestA));
    Emit(1);
    // Second needs 100, so it is completed directly instead of being fed payloads.
    QuestState->CompleteObjective(QuestTestTags::QuestA, Second->NodeID, Player, ERZ_ObjectiveCompletionMode::Normal);
    ASSERT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
    QuestState->DebugDecompleteQuest(QuestTestTags::QuestA);
    EXPECT_TRUE(Actor->IsQuestPendingActivation(QuestTestTags::QuestA));
    // Decompleting also forgets the quest's completed objectives, so the next run begins with none
    // of them done.
    EXPECT_TRUE(Actor->GetCompletedObjectivesForQuest(QuestTestTags::QuestA).IsEmpty());
    FinishQuestElsewhere(QuestTestTags::QuestC);
    EXPECT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestA));
}

TEST_F(FQuestProgressionTest, TheReplicationActorsMulticastsKeepEntriesAndAlwaysAnnounce)
{
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    // No graph exists in this test and the id belongs to no node. The multicasts work with tags
    // and ids alone and do not need the quest asset.
    const FRZ_QuestObjective Key(QuestTestTags::QuestA, FGuid(5, 0, 0, 1));
    UQuestTestEventRecorder* Recorder = NewObject<UQuestTestEventRecorder>(Actor);
    Actor->OnObjectiveActivated.AddDynamic(Recorder, &UQuestTestEventRecorder::ObjectiveActivated);
    Actor->OnObjectiveRepresentationChanged.AddDynamic(Recorder, &UQuestTestEventRecorder::ObjectiveRepresentationChanged);
    const TArray<FString>& Events = Recorder->Events;
    FQuestTestProgress One;
    One.Count = 1;
    FQuestTestProgress Two;
    Two.Count = 2;
    Actor->MC_ActivateObjective(Key, FInstancedStruct::Make(One));
    // Activating a listed objective again adds no second entry and does not overwrite its state:
    // the count stays 1 although 2 was sent. Both events are still announced, so two calls give
    // four events.
    Actor->MC_ActivateObjective(Key, FInstancedStruct::Make(Two));
    EXPECT_EQ(Actor->GetActiveObjectives().Num(), 1);
    EXPECT_EQ(Actor->GetQuestObjectiveState(Key).Get<FQuestTestProgress>().Count, 1);
    EXPECT_EQ(Events, (TArray<FString>{TEXT("activated"), TEXT("representation"), TEXT("activated"), TEXT("representation")}));

    // Ready for turn-in only while active; completing removes the mark.
    Actor->MC_MarkQuestReadyForTurnIn(QuestTestTags::QuestA);
    EXPECT_FALSE(Actor->IsQuestReadyForTurnIn(QuestTestTags::QuestA));
    Actor->MC_ActivateQuest(QuestTestTags::QuestA, Player);
    Actor->MC_MarkQuestReadyForTurnIn(QuestTestTags::QuestA);
    EXPECT_TRUE(Actor->IsQuestReadyForTurnIn(QuestTestTags::QuestA));
    Actor->MC_CompleteQuest(QuestTestTags::QuestA, Player);
    EXPECT_FALSE(Actor->IsQuestReadyForTurnIn(QuestTestTags::QuestA));
    // QuestC was never mentioned to the actor. A quest that is neither active nor completed counts
    // as pending, with no entry needed.
    EXPECT_TRUE(Actor->IsQuestPendingActivation(QuestTestTags::QuestC));
}

// Completing an objective keeps the others in their order of activation; a representation change of
// an objective not listed lists it; a client tracks a quest new to it, not one it already had.
TEST_F(FQuestProgressionTest, TheReplicationActorsListsKeepTheirOrderAndTrackOnlyNewQuests)
{
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    const FRZ_QuestObjective First(QuestTestTags::QuestA, FGuid(7, 0, 0, 1));
    const FRZ_QuestObjective Second(QuestTestTags::QuestA, FGuid(7, 0, 0, 2));
    const FRZ_QuestObjective Third(QuestTestTags::QuestA, FGuid(7, 0, 0, 3));
    for (const FRZ_QuestObjective& Objective : {First, Second, Third}) Actor->MC_ActivateObjective(Objective, FInstancedStruct());
    Actor->MC_CompleteObjective(First);
    // The second completion finds the objective already done and must not list it twice. The order
    // check below would catch a removal that swaps in the last entry, which would give Third,
    // Second.
    Actor->MC_CompleteObjective(First);
    EXPECT_EQ(Actor->GetActiveObjectivesForQuest(QuestTestTags::QuestA), (TArray<FRZ_QuestObjective>{Second, Third}));
    EXPECT_EQ(Actor->GetCompletedObjectives(), (TArray<FRZ_QuestObjective>{First}));

    UQuestTestEventRecorder* Recorder = NewObject<UQuestTestEventRecorder>(Actor);
    Actor->OnObjectiveRepresentationChanged.AddDynamic(Recorder, &UQuestTestEventRecorder::ObjectiveRepresentationChanged);
    const FRZ_QuestObjective Unlisted(QuestTestTags::QuestA, FGuid(7, 0, 0, 4));
    FQuestTestProgress Three;
    Three.Count = 3;
    // The change arrives for an objective that was never activated here. It is appended after the
    // existing entries with the state that was sent, and only the representation event is raised,
    // not an activation.
    Actor->MC_OnRepresentationChanged(Unlisted, FInstancedStruct::Make(Three));
    EXPECT_TRUE(Actor->IsObjectiveActive(Unlisted));
    ASSERT_NE(Actor->GetQuestObjectiveState(Unlisted).GetPtr<FQuestTestProgress>(), nullptr);
    EXPECT_EQ(Actor->GetQuestObjectiveState(Unlisted).Get<FQuestTestProgress>().Count, 3);
    EXPECT_EQ(Actor->GetActiveObjectivesForQuest(QuestTestTags::QuestA), (TArray<FRZ_QuestObjective>{Second, Third, Unlisted}));
    EXPECT_EQ(Recorder->Events, (TArray<FString>{TEXT("representation")}));

    Actor->MC_ActivateQuest(QuestTestTags::QuestA, Player);
    Actor->MC_ActivateQuest(QuestTestTags::QuestC, Player);
    ASSERT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA) << "the first quest started is tracked";
    // Tracking is cleared first because a quest that is already tracked would keep its place and
    // hide what the next call does.
    QuestState->TrackQuest(FGameplayTag());
    ASSERT_FALSE(QuestState->GetCurrentlyTrackedQuest().IsValid());
    // The argument is the list as it was before the update. The actor now holds QuestA and QuestC,
    // the old list has QuestA, so QuestC is the new one and gets tracked.
    Actor->OnRep_ActiveQuests({QuestTestTags::QuestA});
    EXPECT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestC);
}

// Each callback that leaves its objective open announces the representation state, changed or not.
TEST_F(FQuestProgressionTest, EveryCallbackThatLeavesAnObjectiveOpenAnnouncesItsRepresentation)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* Gather = Q.Objective(TEXT("Gather"), 5);
    FQuestTestGraph::Link(Q.Start, Gather);
    FQuestTestGraph::Link(Gather, Q.End);
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    ASSERT_TRUE(Actor->IsObjectiveActive(Q.Key(Gather)));
    // The recorder is bound only after the quest has started, because activating an objective
    // announces its representation too and would add to the count.
    UQuestTestEventRecorder* Recorder = NewObject<UQuestTestEventRecorder>(Actor);
    Actor->OnObjectiveRepresentationChanged.AddDynamic(Recorder, &UQuestTestEventRecorder::ObjectiveRepresentationChanged);
    Emit(2);
    Emit(0);
    Emit(0);
    EXPECT_EQ(Recorder->Events.Num(), 3) << "the two callbacks that changed nothing are announced too";
    EXPECT_EQ(Actor->GetQuestObjectiveState(Q.Key(Gather)).Get<FQuestTestProgress>().Count, 2);
    // The sum goes from 2 to 5, which is what Gather needs. Completion takes the place of the
    // representation announcement, so the count of events stays at 3.
    Emit(3);
    EXPECT_TRUE(Actor->IsObjectiveCompleted(Q.Key(Gather)));
    EXPECT_EQ(Recorder->Events.Num(), 3) << "the completing callback announces no representation";
}

namespace
{
// Turns bundles into one line of text so a whole result fits one comparison. An And group with A
// active and B locked reads like "[And A_4:A B_5:L]": the kind of bundle, then each node's name
// and its state letter.
FString Describe(const TArray<FRZ_ActiveObjectiveBundle>& Bundles, const URZ_QuestAsset& Quest)
{
    // The letters are picked by the numeric value of the display type, so they must stay in the
    // order of that enum; a new value there needs a letter here.
    static const TCHAR* const Types[] = {TEXT("C"), TEXT("A"), TEXT("L")};
    FString Text;
    for (const FRZ_ActiveObjectiveBundle& Bundle : Bundles)
    {
        // The flow type is read only when the bundle uses a flow; without one the bundle is
        // printed as loose whatever the type says.
        Text += Bundle.bUsesFlow ? (Bundle.FlowType == ERZ_QuestFlowType::And ? TEXT("[And") : TEXT("[Or")) : TEXT("[Loose");
        for (const FRZ_ActiveObjectiveBundleEntry& Entry : Bundle.ObjectiveBundle)
        {
            const URZ_CommonGraphNode* Node = Quest.FindNodeByID(Entry.NodeID);
            Text += FString::Printf(TEXT(" %s:%s"), Node ? *Node->GetName() : TEXT("?"), Types[int32(Entry.DisplayType)]);
        }
        Text += TEXT("]");
    }
    return Text;
}
}

TEST_F(FQuestProgressionTest, ObjectiveBundlesGroupTheObjectivesAsTheGraphJoinsThem)
{
    // Start -> Loose, Start -> A -> And(A, B, Inner) ; A -> B (B only after A) ; Or(X, Y) feeds And.
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* Loose = Q.Objective(TEXT("Loose"), 100);
    URZ_QuestVerbNode* A = Q.Objective(TEXT("A"));
    URZ_QuestVerbNode* B = Q.Objective(TEXT("B"), 100);
    URZ_QuestFlowNode* And = Q.Flow(ERZ_QuestFlowType::And);
    URZ_QuestFlowNode* Inner = Q.Flow(ERZ_QuestFlowType::Or);
    FQuestTestGraph::Link(Q.Start, Loose);
    FQuestTestGraph::Link(Q.Start, A);
    FQuestTestGraph::Link(A, And);
    FQuestTestGraph::Link(A, B);
    FQuestTestGraph::Link(B, And);
    // Inner has no inputs, and an Or without inputs is not satisfied. It stays locked for as long
    // as the group is open and is listed there as an entry of its own, though it is a flow and not
    // an objective.
    FQuestTestGraph::Link(Inner, And);
    FQuestTestGraph::Link(And, Q.End);
    ARZ_QuestReplicationActor* Actor = Begin();
    EXPECT_TRUE(URZ_QuestFunctionLibrary::GetActiveObjectivesBundleFromQuest(World, nullptr).IsEmpty());

    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    // A is active and feeds the And: the group lists A active, the others locked after it.
    EXPECT_EQ(Describe(URZ_QuestFunctionLibrary::GetActiveObjectivesBundleFromQuest(World, Q.Asset), *Q.Asset),
              TEXT("[Loose Loose_3:A][And A_4:A B_5:L Or_7:L]"));
    EXPECT_TRUE(URZ_QuestFunctionLibrary::GetCompletedObjectivesBundleFromQuest(World, Q.Asset).IsEmpty());

    // A completed, B running: the group is still open and not in the completed bundle.
    QuestState->CompleteObjective(QuestTestTags::QuestA, A->NodeID, Player, ERZ_ObjectiveCompletionMode::Normal);
    const TArray<FRZ_ActiveObjectiveBundle> Open = URZ_QuestFunctionLibrary::GetActiveObjectivesBundleFromQuest(World, Q.Asset);
    ASSERT_EQ(Open.Num(), 2);
    EXPECT_EQ(Open[1].ObjectiveBundle.Last().DisplayType, ERZ_QuestObjectiveEntryDisplayType::Locked);
    // These checks look for single entries, so the order of A and B inside the open group is not
    // fixed by this test.
    EXPECT_TRUE(Describe(Open, *Q.Asset).Contains(TEXT("A_4:C")));
    EXPECT_TRUE(Describe(Open, *Q.Asset).Contains(TEXT("B_5:A")));
    EXPECT_TRUE(URZ_QuestFunctionLibrary::GetCompletedObjectivesBundleFromQuest(World, Q.Asset).IsEmpty());

    // Both inputs done: the group leaves the active bundles for the completed one; the loose
    // objective, completed, joins it alone.
    Actor->MutableCompletedObjectives().Add(Q.Key(B));
    Actor->MutableActiveObjectives().RemoveAll([&](const FRZ_ActiveQuestObjective& Entry) { return Entry.QuestObjective == Q.Key(B); });
    Actor->MutableCompletedObjectives().Add(Q.Key(Loose));
    Actor->MutableActiveObjectives().RemoveAll([&](const FRZ_ActiveQuestObjective& Entry) { return Entry.QuestObjective == Q.Key(Loose); });
    EXPECT_EQ(Describe(URZ_QuestFunctionLibrary::GetActiveObjectivesBundleFromQuest(World, Q.Asset), *Q.Asset), TEXT(""));
    // Completed objectives come back in a single bundle without a flow: the And is no longer
    // shown, Inner is gone, and Loose stands last although it was created first.
    EXPECT_EQ(Describe(URZ_QuestFunctionLibrary::GetCompletedObjectivesBundleFromQuest(World, Q.Asset), *Q.Asset),
              TEXT("[Loose A_4:C B_5:C Loose_3:C]"));
}
