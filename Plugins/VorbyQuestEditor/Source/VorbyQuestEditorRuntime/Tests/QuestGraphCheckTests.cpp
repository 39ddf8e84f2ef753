// Quest graphs are content: one whose walkers could not finish (a flow node that leads back to itself,
// a connection to a node that is not there) is refused when it loads, with the node named; and the
// walkers themselves stop at a flow they are already inside, should a cycle get past the check.

#include "Engine/EngineLoop.h"
#include "Logging/LogCapture.h"
#include "QuestWorldTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
class FQuestGraphCheckTest : public FQuestWorldTest
{
protected:
    // Start -> A, B -> And -> End: a quest that finishes once A and B are done.
    struct FQuest
    {
        FQuestTestGraph* Graph = nullptr;
        URZ_QuestVerbNode* A = nullptr;
        URZ_QuestVerbNode* B = nullptr;
        URZ_QuestFlowNode* And = nullptr;
    };
    FQuest MakeQuest(FGameplayTag Tag)
    {
        Graphs.push_back(std::make_unique<FQuestTestGraph>(Tag));
        FQuest Quest;
        Quest.Graph = Graphs.back().get();
        Quest.A = Quest.Graph->Objective(TEXT("A"));
        Quest.B = Quest.Graph->Objective(TEXT("B"));
        Quest.And = Quest.Graph->Flow(ERZ_QuestFlowType::And);
        FQuestTestGraph::Link(Quest.Graph->Start, Quest.A);
        FQuestTestGraph::Link(Quest.Graph->Start, Quest.B);
        FQuestTestGraph::Link(Quest.A, Quest.And);
        FQuestTestGraph::Link(Quest.B, Quest.And);
        FQuestTestGraph::Link(Quest.And, Quest.Graph->End);
        return Quest;
    }
};
}

TEST_F(FQuestGraphCheckTest, AGraphItsWalkersCannotFinishIsRefusedWithTheNodeNamed)
{
    FQuestTestGraph& Elsewhere = *Graphs.emplace_back(std::make_unique<FQuestTestGraph>(QuestTestTags::QuestC));
    URZ_QuestFlowNode* Foreign = Elsewhere.Flow(ERZ_QuestFlowType::Or);
    struct FCase
    {
        const char* Name;
        // Breaks the quest; returns the node the refusal names (null when it names an entry of the list).
        std::function<const URZ_CommonGraphNode*(FQuest&)> Break;
        const TCHAR* Problem;
    };
    const FCase Cases[] = {
        {"a flow node linked to itself",
         [](FQuest& Q) {
             FQuestTestGraph::Link(Q.And, Q.And);
             return Q.And;
         },
         TEXT("leads back to itself")},
        {"two flow nodes linked to each other",
         [](FQuest& Q) {
             URZ_QuestFlowNode* Or = Q.Graph->Flow(ERZ_QuestFlowType::Or);
             FQuestTestGraph::Link(Q.And, Or);
             FQuestTestGraph::Link(Or, Q.And);
             return Q.And;
         },
         TEXT("leads back to itself")},
        {"a flow node naming itself as its input",
         [](FQuest& Q) {
             Q.And->IngoingNodes.Add(Q.And);
             return Q.And;
         },
         TEXT("through the flow nodes it names as ingoing")},
        {"flow nodes whose outputs lead round",
         [](FQuest& Q) {
             URZ_QuestFlowNode* Or = Q.Graph->Flow(ERZ_QuestFlowType::Or);
             Q.And->OutgoingNodes[0].OutgoingNodes.Add(Or);
             Or->OutgoingNodes[0].OutgoingNodes.Add(Q.And);
             return Q.And;
         },
         TEXT("through the flow nodes its output connects to")},
        {"a connection to a missing node",
         [](FQuest& Q) {
             Q.A->OutgoingNodes[0].OutgoingNodes.Add(nullptr);
             return Q.A;
         },
         TEXT("connects output 0 to a node that is missing")},
        {"a connection to another quest's node",
         [Foreign](FQuest& Q) {
             Q.B->OutgoingNodes[0].OutgoingNodes.Add(Foreign);
             return Q.B;
         },
         TEXT("which is not a node of the graph")},
        {"a missing ingoing node",
         [](FQuest& Q) {
             Q.Graph->End->IngoingNodes.Add(nullptr);
             return Q.Graph->End;
         },
         TEXT("names an ingoing node that is missing")},
        {"a missing entry of the node list",
         [](FQuest& Q) {
             Q.Graph->Asset->AllNodes.Add(nullptr);
             return nullptr;
         },
         TEXT("entry 5 of the node list is missing")},
        {"a connection to another quest's end node",
         [&Elsewhere](FQuest& Q) {
             Q.And->OutgoingNodes[0].OutgoingNodes.Add(Elsewhere.End);
             return Q.And;
         },
         TEXT("which is not a node of the graph")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FQuest Quest = MakeQuest(QuestTestTags::QuestA);
        const URZ_CommonGraphNode* Named = Case.Break(Quest);
        FLogCapture Capture;
        EXPECT_FALSE(QuestState->RegisterQuest(Quest.Graph->Asset));
        EXPECT_TRUE(Capture.Contains(TEXT("Cannot initiate quest [") + Quest.Graph->Asset->GetName() + TEXT("] because its graph is not valid: "),
                                     ELogVerbosity::Error));
        EXPECT_TRUE(Capture.Contains(Case.Problem, ELogVerbosity::Error));
        // The node list's own entry has no node to name: its index is the name.
        EXPECT_TRUE(Capture.Contains(Named ? URZ_CommonGraphAsset::DescribeNode(Named) : FString(Case.Problem), ELogVerbosity::Error));
        EXPECT_EQ(QuestState->GetQuestAssetByTag(QuestTestTags::QuestA), nullptr);
        // The next case's quest takes the name.
        Quest.Graph->Asset->Rename(*MakeUniqueObjectName(GetTransientPackage(), URZ_QuestAsset::StaticClass()).ToString());
    }

    // The controls: the quest as made, and one whose objectives lead to each other (their loop ends
    // at objectives that are active or done), load and run to their end.
    FQuest Plain = MakeQuest(QuestTestTags::QuestA);
    FQuest Looping = MakeQuest(QuestTestTags::QuestB);
    FQuestTestGraph::Link(Looping.A, Looping.B);
    FQuestTestGraph::Link(Looping.B, Looping.A);
    FLogCapture Capture;
    ASSERT_TRUE(QuestState->RegisterQuest(Plain.Graph->Asset));
    ASSERT_TRUE(QuestState->RegisterQuest(Looping.Graph->Asset));
    QuestState->TryInitializeQuestState();
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    ASSERT_NE(Actor, nullptr);
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    QuestState->StartQuest(QuestTestTags::QuestB, Player);
    Emit(1);
    EXPECT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestA));
    EXPECT_TRUE(Actor->IsQuestCompleted(QuestTestTags::QuestB));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
}

// A cycle that gets past the check (a graph changed after it loaded) ends where the walk meets a flow
// it is already inside, with a warning, instead of overflowing the stack.
TEST_F(FQuestGraphCheckTest, TheWalkersStopAtAFlowTheyAreAlreadyInside)
{
    FQuest Quest = MakeQuest(QuestTestTags::QuestA);
    URZ_QuestFlowNode* Or = Quest.Graph->Flow(ERZ_QuestFlowType::Or);
    FQuestTestGraph::Link(Quest.A, Or);
    ASSERT_TRUE(QuestState->RegisterQuest(Quest.Graph->Asset));
    QuestState->TryInitializeQuestState();
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(World);
    ASSERT_NE(Actor, nullptr);

    // The evaluation of a flow that names itself as an input.
    Quest.And->IngoingNodes.Add(Quest.And);
    {
        FLogCapture Capture;
        EXPECT_FALSE(Quest.And->IsFlowSatisfied(World));
        EXPECT_TRUE(Capture.Contains(TEXT("leads back to itself through its ingoing flow nodes"), ELogVerbosity::Warning));
    }
    Quest.And->IngoingNodes.RemoveSingle(Quest.And);

    // Progression through two flows whose outputs lead to each other: A's completion passes the Or,
    // which enters the And's successors and comes back to the Or once.
    Or->OutgoingNodes[0].OutgoingNodes.Add(Quest.And);
    Quest.And->OutgoingNodes[0].OutgoingNodes.Insert(Or, 0);
    QuestState->StartQuest(QuestTestTags::QuestA, Player);
    ASSERT_TRUE(Actor->IsObjectiveActive(Quest.Graph->Key(Quest.A)));
    FLogCapture Capture;
    Emit(1);
    EXPECT_TRUE(Actor->IsObjectiveCompleted(Quest.Graph->Key(Quest.A)));
    EXPECT_TRUE(Capture.Contains(TEXT("is entered again from its own successors; ignored"), ELogVerbosity::Warning));
}
