// What a quest asset answers about its objectives, its id with the asset manager, and which flow
// node an objective feeds.

#include "QuestWorldTest.h"

#include "UObject/ReflectionBuilder.h"

// Describes the representation state it is handed: "none" for an empty one, "count N" otherwise.
class UQuestTestDescribedVerb : public UQuestTestVerb
{
    DECLARE_CLASS(UQuestTestDescribedVerb, UQuestTestVerb)

public:
    // The test double only turns the struct it is handed into text and ignores the world, so a
    // test can tell from the returned string which representation the asset passed in.
    FText GetVerbState(UWorld* World, const FInstancedStruct& RepresentationState) const override
    {
        // GetPtr gives null for an empty struct, where Get would assert; that null is what
        // produces "none" for an objective that is not active.
        const FQuestTestProgress* Progress = RepresentationState.GetPtr<FQuestTestProgress>();
        return FText::FromString(Progress ? FString::Printf(TEXT("count %d"), Progress->Count) : FString(TEXT("none")));
    }
};
IMPLEMENT_CLASS(UQuestTestDescribedVerb);

namespace
{
using FQuestAssetTest = FQuestWorldTest;
}

TEST_F(FQuestAssetTest, OnlyAnObjectiveNodeHasAName)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* Gather = Q.Objective(TEXT("Gather"));
    URZ_QuestFlowNode* Flow = Q.Flow(ERZ_QuestFlowType::And);
    EXPECT_EQ(Q.Asset->GetObjectiveName(Gather->NodeID).ToString(), FString(TEXT("Gather")));
    // Every id that does not belong to an objective must give an empty name: the two fixed nodes,
    // a flow node, and an id that was given to no node here.
    const struct
    {
        const char* Name;
        FGuid Id;
    } Cases[] = {{"start", Q.Start->NodeID}, {"end", Q.End->NodeID}, {"flow", Flow->NodeID}, {"unknown", FGuid(99, 0, 0, 1)}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_TRUE(Q.Asset->GetObjectiveName(Case.Id).IsEmpty());
    }
}

TEST_F(FQuestAssetTest, AnObjectivesStateIsWhatItsVerbMakesOfTheReplicatedRepresentation)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* Active = Q.Objective(TEXT("Active"));
    URZ_QuestVerbNode* Idle = Q.Objective(TEXT("Idle"));
    URZ_QuestVerbNode* Verbless = Q.Objective(TEXT("Verbless"));
    Active->Verb = NewObject<UQuestTestDescribedVerb>(Active);
    Idle->Verb = NewObject<UQuestTestDescribedVerb>(Idle);
    Verbless->Verb = nullptr;
    // Without a replication actor there is nothing to describe.
    EXPECT_TRUE(Q.Asset->GetObjectiveState(World, Active->NodeID).IsEmpty());

    ARZ_QuestReplicationActor* Actor = Begin();
    ASSERT_NE(Actor, nullptr);
    // The entry goes straight into the actor's list, with no quest started and no verb run. The
    // lookup therefore depends only on the key, which is the quest tag plus the node id, and the 3
    // can only come from this entry.
    FRZ_ActiveQuestObjective Entry;
    Entry.QuestObjective = Q.Key(Active);
    FQuestTestProgress Progress;
    Progress.Count = 3;
    Entry.RepresentationState = FInstancedStruct::Make(Progress);
    Actor->MutableActiveObjectives().Add(Entry);

    EXPECT_EQ(Q.Asset->GetObjectiveState(World, Active->NodeID).ToString(), FString(TEXT("count 3")));
    // Not active: the verb is asked with an empty representation and decides the text.
    EXPECT_EQ(Q.Asset->GetObjectiveState(World, Idle->NodeID).ToString(), FString(TEXT("none")));
    EXPECT_TRUE(Q.Asset->GetObjectiveState(World, Verbless->NodeID).IsEmpty());
    EXPECT_TRUE(Q.Asset->GetObjectiveState(World, Q.Start->NodeID).IsEmpty());
}

TEST_F(FQuestAssetTest, AQuestAssetIsKnownToTheAssetManagerByItsQuestTag)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    const FPrimaryAssetId Id = Q.Asset->GetPrimaryAssetId();
    EXPECT_EQ(Id.PrimaryAssetType, FPrimaryAssetType(TEXT("VorbyQuestAsset")));
    // The asset name is the full dotted tag, not its last part, so renaming the tag changes the id
    // under which the quest is found.
    EXPECT_EQ(Id.PrimaryAssetName, FName(*QuestTestTags::QuestA.GetTag().ToString()));
}

TEST_F(FQuestAssetTest, AnObjectiveFeedsTheFirstLiveFlowNodeOfItsFirstOutput)
{
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* From = Q.Objective(TEXT("From"));
    URZ_QuestVerbNode* Next = Q.Objective(TEXT("Next"));
    URZ_QuestFlowNode* Dying = Q.Flow(ERZ_QuestFlowType::Or);
    URZ_QuestFlowNode* First = Q.Flow(ERZ_QuestFlowType::And);
    URZ_QuestFlowNode* Second = Q.Flow(ERZ_QuestFlowType::Or);
    URZ_QuestFlowNode* OnOutputOne = Q.Flow(ERZ_QuestFlowType::Or);
    EXPECT_EQ(From->GetOutgoingFlowNode(), nullptr);
    // This adds a second output beside the one the node already has, and index 1 on the next line
    // relies on that. A flow node there must not be found, even while output 0 is still empty.
    From->OutgoingNodes.AddDefaulted();
    From->OutgoingNodes[1].OutgoingNodes.Add(OnOutputOne);
    EXPECT_EQ(From->GetOutgoingFlowNode(), nullptr) << "only the first output is read";
    // The order of these links is the test: output 0 holds Next, Dying, First, Second. Next is
    // skipped because it is an objective, Dying because it is garbage, and Second loses to First
    // by position.
    FQuestTestGraph::Link(From, Next);
    FQuestTestGraph::Link(From, Dying);
    FQuestTestGraph::Link(From, First);
    FQuestTestGraph::Link(From, Second);
    // The pointer stays in the output list and is not null, so a plain null check would still
    // return Dying. Only a validity check passes over it.
    Dying->MarkAsGarbage();
    EXPECT_EQ(From->GetOutgoingFlowNode(), First);
}

TEST_F(FQuestAssetTest, AnObjectiveWithAZeroIdIsNotTakenForTheMissingPendingOne)
{
    // The all-zero id means "no pending objective"; it never completes a node that carries it.
    FQuestTestGraph& Q = Graph(QuestTestTags::QuestA);
    URZ_QuestVerbNode* Unnumbered = Q.Objective(TEXT("Unnumbered"));
    Unnumbered->NodeID = FGuid();
    URZ_QuestFlowNode* And = Q.Flow(ERZ_QuestFlowType::And);
    URZ_QuestFlowNode* Or = Q.Flow(ERZ_QuestFlowType::Or);
    FQuestTestGraph::Link(Unnumbered, And);
    FQuestTestGraph::Link(Unnumbered, Or);
    ASSERT_NE(Begin(), nullptr);
    // Unnumbered is the sole input of both flows, so if the absent pending id were matched against
    // node ids, each flow would count as satisfied here.
    EXPECT_FALSE(And->EvaluateFlow(World, FGuid()));
    EXPECT_FALSE(Or->EvaluateFlow(World, FGuid()));
    EXPECT_FALSE(Or->IsFlowSatisfied(World));
}
