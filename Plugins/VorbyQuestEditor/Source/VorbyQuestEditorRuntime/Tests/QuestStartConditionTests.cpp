// The gates in front of a quest: its start conditions (alone, combined and as debug text), the
// trigger that starts it only while they hold, and the refusals of tracking and initialization.

#include "Engine/EngineLoop.h"
#include "QuestWorldTest.h"

#include "UObject/ReflectionBuilder.h"
#include <gtest/gtest.h>

#include <memory>

// A start condition whose answer the test sets; counts how often it was asked.
class UQuestTestCondition : public URZ_QuestStartCondition
{
    DECLARE_CLASS(UQuestTestCondition, URZ_QuestStartCondition)

public:
    bool IsConditionMet(UWorld* World) const override
    {
        ++const_cast<UQuestTestCondition*>(this)->Asked;
        return bHolds;
    }
    bool bHolds = true;
    int32 Asked = 0;
};
IMPLEMENT_CLASS(UQuestTestCondition);

namespace
{
class FQuestStartConditionTest : public FQuestWorldTest
{
protected:
    // A quest of one objective that waits for many events.
    FQuestTestGraph& Quest(FGameplayTag Tag)
    {
        Graphs.push_back(std::make_unique<FQuestTestGraph>(Tag));
        FQuestTestGraph& Made = *Graphs.back();
        URZ_QuestVerbNode* Only = Made.Objective(TEXT("Only"), 100);
        FQuestTestGraph::Link(Made.Start, Only);
        FQuestTestGraph::Link(Only, Made.End);
        return Made;
    }
    template <typename T>
    static T* Condition(UObject* Outer)
    {
        return NewObject<T>(Outer);
    }
    static UQuestTestCondition* Answer(UObject* Outer, bool bHolds)
    {
        UQuestTestCondition* Made = NewObject<UQuestTestCondition>(Outer);
        Made->bHolds = bHolds;
        return Made;
    }
};
}

// And holds unless a live entry fails (an empty or all-missing list holds); Or holds at the first
// live entry that holds (an empty or all-missing list does not). Missing and destroyed entries are skipped.
TEST_F(FQuestStartConditionTest, AndAndOrSkipMissingEntries)
{
    UObject* Outer = GetTransientPackage();
    UQuestTestCondition* Gone = Answer(Outer, true);
    Gone->MarkAsGarbage();
    struct FCase
    {
        const char* Name;
        TArray<TObjectPtr<URZ_QuestStartCondition>> Entries;
        bool bAnd;
        bool bOr;
    };
    const FCase Cases[] = {
        {"empty", {}, true, false},
        {"only missing", {nullptr, Gone}, true, false},
        {"one holds", {Answer(Outer, true)}, true, true},
        {"one fails", {Answer(Outer, false)}, false, false},
        {"one of two fails", {Answer(Outer, true), Answer(Outer, false)}, false, true},
        {"a destroyed entry is not asked", {nullptr, Gone, Answer(Outer, false)}, false, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        URZ_QuestStartCondition_And* And = Condition<URZ_QuestStartCondition_And>(Outer);
        And->Conditions = Case.Entries;
        URZ_QuestStartCondition_Or* Or = Condition<URZ_QuestStartCondition_Or>(Outer);
        Or->Conditions = Case.Entries;
        EXPECT_EQ(And->IsConditionMet(World), Case.bAnd);
        EXPECT_EQ(Or->IsConditionMet(World), Case.bOr);
    }
    EXPECT_EQ(Gone->Asked, 0);
}

// Each logic condition indents its lines by "----" per logic condition among itself and its outers.
TEST_F(FQuestStartConditionTest, NestedConditionsDescribeThemselvesIndentedByTheirDepth)
{
    FQuestTestGraph& Q = Quest(QuestTestTags::QuestC);
    URZ_QuestStartCondition_And* And = Condition<URZ_QuestStartCondition_And>(Q.Start);
    URZ_QuestStartCondition_Or* Or = Condition<URZ_QuestStartCondition_Or>(And);
    for (const FGameplayTag Tag : {FGameplayTag(QuestTestTags::QuestA), FGameplayTag(QuestTestTags::QuestB)})
    {
        URZ_QuestStartCondition_CompletedQuest* Completed = Condition<URZ_QuestStartCondition_CompletedQuest>(Or);
        Completed->QuestTag = Tag;
        Or->Conditions.Add(Completed);
    }
    And->Conditions = {Or, nullptr};
    Q.Start->StartConditions.Add(And);
    EXPECT_EQ(And->GetDebugConditionContext(World).ToString(),
              TEXT("AND: \n----OR: \n--------Requires completed quest: Test.Quest.A\n--------Requires completed quest: Test.Quest.B"));
}

// A completed-quest condition reads the replicated lists: without the replication actor it fails.
TEST_F(FQuestStartConditionTest, ACompletedQuestConditionHoldsOnlyOnceThatQuestIsCompleted)
{
    FQuestTestGraph& A = Quest(QuestTestTags::QuestA);
    URZ_QuestStartCondition_CompletedQuest* NeedsA = Condition<URZ_QuestStartCondition_CompletedQuest>(GetTransientPackage());
    NeedsA->QuestTag = QuestTestTags::QuestA;
    EXPECT_FALSE(NeedsA->IsConditionMet(World)) << "no replication actor yet";
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    ASSERT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestA));
    EXPECT_FALSE(NeedsA->IsConditionMet(World)) << "active is not completed";
    QuestState->CompleteQuest(QuestTestTags::QuestA, Player);
    ASSERT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
    EXPECT_TRUE(NeedsA->IsConditionMet(World));
    (void)A;
}

// A start trigger that fires while a start condition fails starts nothing and stays registered;
// once every condition holds, the next firing starts the quest for the payload's player.
TEST_F(FQuestStartConditionTest, AStartTriggerStartsItsQuestOnlyWhileEveryStartConditionHolds)
{
    FQuestTestGraph& Q = Quest(QuestTestTags::QuestA);
    URZ_QuestStartTrigger_FinishedQuest* AfterC = NewObject<URZ_QuestStartTrigger_FinishedQuest>(Q.Start);
    AfterC->QuestTag = QuestTestTags::QuestC;
    Q.Start->Triggers.Add(AfterC);
    UQuestTestCondition* First = Answer(Q.Start, true);
    UQuestTestCondition* Second = Answer(Q.Start, false);
    Q.Start->StartConditions = {First, Second};
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    ASSERT_EQ(QuestState->NumStartTriggerCallbacks(), 1);

    FinishQuestElsewhere(QuestTestTags::QuestC);
    EXPECT_FALSE(Actor->IsQuestActive(QuestTestTags::QuestA));
    EXPECT_EQ(Second->Asked, 1);
    EXPECT_EQ(QuestState->NumStartTriggerCallbacks(), 1);

    Second->bHolds = true;
    FinishQuestElsewhere(QuestTestTags::QuestC);
    EXPECT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestA));
    EXPECT_EQ(QuestState->NumStartTriggerCallbacks(), 0);
}

// The question asked from outside: every start condition of a known quest, and nothing else.
TEST_F(FQuestStartConditionTest, StartConditionsAreMetOnlyForAKnownQuestWhoseEveryConditionHolds)
{
    FQuestTestGraph& A = Quest(QuestTestTags::QuestA);
    UQuestTestCondition* Gate = Answer(A.Start, true);
    A.Start->StartConditions = {Answer(A.Start, true), Gate};
    Quest(QuestTestTags::QuestB);
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);

    EXPECT_TRUE(QuestState->AreQuestStartConditionsMet(QuestTestTags::QuestA));
    EXPECT_TRUE(QuestState->AreQuestStartConditionsMet(QuestTestTags::QuestB)) << "no conditions";
    EXPECT_FALSE(QuestState->AreQuestStartConditionsMet(QuestTestTags::QuestC)) << "no such quest";
    Gate->bHolds = false;
    EXPECT_FALSE(QuestState->AreQuestStartConditionsMet(QuestTestTags::QuestA));
    // It does not ask whether the quest already runs.
    Gate->bHolds = true;
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    ASSERT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestA));
    EXPECT_TRUE(QuestState->AreQuestStartConditionsMet(QuestTestTags::QuestA));
}

// Only an active quest can be tracked; initializing twice keeps the one replication actor.
TEST_F(FQuestStartConditionTest, AQuestNotStartedCannotBeTrackedAndInitializingAgainKeepsTheActor)
{
    Quest(QuestTestTags::QuestA);
    Quest(QuestTestTags::QuestB);
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    ASSERT_TRUE(QuestState->IsQuestStateInitialized());
    QuestState->TryInitializeQuestState();
    EXPECT_EQ(URZ_QuestStateSubsystem::GetQuestReplicationActor(World), Actor);
    EXPECT_FALSE(Actor->IsActorBeingDestroyed());

    EXPECT_FALSE(QuestState->TrackQuest(QuestTestTags::QuestB)) << "not started";
    EXPECT_FALSE(QuestState->GetCurrentlyTrackedQuest().IsValid());
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    QuestState->StartQuest(QuestTestTags::QuestB, Player);
    ASSERT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestA);
    EXPECT_TRUE(QuestState->TrackQuest(QuestTestTags::QuestB));
    EXPECT_EQ(QuestState->GetCurrentlyTrackedQuest(), QuestTestTags::QuestB);
}

// The debug window's activation starts a quest whose start conditions fail, for the first player,
// and then runs the start node's debug actions when they all agree.
TEST_F(FQuestStartConditionTest, TheDebugActivationIgnoresTheStartConditionsAndRunsTheDebugActions)
{
    FQuestTestGraph& A = Quest(QuestTestTags::QuestA);
    A.Start->StartConditions = {Answer(A.Start, false)};
    UQuestTestAction* DebugOnly = NewObject<UQuestTestAction>(A.Start);
    A.Start->DebugStartActions.Add(DebugOnly);
    FQuestTestGraph& B = Quest(QuestTestTags::QuestB);
    UQuestTestAction* Refusing = NewObject<UQuestTestAction>(B.Start);
    Refusing->bCan = false;
    UQuestTestAction* Willing = NewObject<UQuestTestAction>(B.Start);
    B.Start->DebugStartActions = {Willing, Refusing};
    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    APlayerController* First = World->GetFirstPlayerController();
    if (!First) First = World->SpawnActor<APlayerController>();
    ASSERT_NE(First, nullptr);
    if (!First->PlayerState) First->PlayerState = Player;
    ASSERT_EQ(World->GetFirstPlayerController(), First);

    QuestState->DebugActivateQuest(QuestTestTags::QuestA);
    EXPECT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestA));
    EXPECT_EQ(DebugOnly->Runs, 1);

    // The quest starts; its debug actions run only when every one of them agrees.
    QuestState->DebugActivateQuest(QuestTestTags::QuestB);
    EXPECT_TRUE(Actor->IsQuestActive(QuestTestTags::QuestB));
    EXPECT_EQ(Willing->Runs, 0);
}
