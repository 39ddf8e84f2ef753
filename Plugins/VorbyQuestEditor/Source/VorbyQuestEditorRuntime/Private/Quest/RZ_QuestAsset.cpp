/*
 * Implements the quest graph: how flow nodes combine the objectives before them, what a quest
 * reports about its objectives, and the graph check. Flow evaluation walks backwards through
 * IngoingNodes, settling the flow nodes first and then asking the replication actor which
 * objectives are completed. One evaluation shares its answers and its current path through
 * FEvaluation, so shared nodes are worked out once and loops end. CheckGraph looks for such loops
 * ahead of time, in the ingoing and the outgoing lists.
 */
#include "Quest/RZ_QuestAsset.h"

#include "Engine/World.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStartConditions.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "Quest/RZ_QuestVerb.h"
#include "UObject/ReflectionBuilder.h"
#include "VorbyQuestEditorRuntimeLog.h"

// Quest documents give the flow type by these names, so renaming one affects the content that uses
// it.
IMPLEMENT_ENUM(ERZ_QuestFlowType)
    .Value("And", ERZ_QuestFlowType::And)
    .Value("Or", ERZ_QuestFlowType::Or);

IMPLEMENT_STRUCT(FRZ_QuestObjective)
    .Property("Quest", &ThisStruct::Quest, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("Objective", &ThisStruct::Objective, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_QuestBaseNode).Abstract();

IMPLEMENT_CLASS(URZ_QuestStartNode)
    .Property("StartConditions", &ThisClass::StartConditions, CPF_Edit | CPF_InstancedReference)
    .Property("Triggers", &ThisClass::Triggers, CPF_Edit | CPF_InstancedReference)
    .Property("StartActions", &ThisClass::StartActions, CPF_Edit | CPF_InstancedReference)
    .Property("DebugStartActions", &ThisClass::DebugStartActions, CPF_Edit | CPF_InstancedReference);

IMPLEMENT_CLASS(URZ_QuestVerbNode)
    .Property("Verb", &ThisClass::Verb, CPF_Edit | CPF_InstancedReference)
    .Property("VerbTitle", &ThisClass::VerbTitle, CPF_Edit);

IMPLEMENT_CLASS(URZ_QuestFlowNode).Property("QuestFlowType", &ThisClass::QuestFlowType, CPF_Edit);

IMPLEMENT_CLASS(URZ_QuestEndNode).Property("CompletionActions", &ThisClass::CompletionActions, CPF_Edit | CPF_InstancedReference);

IMPLEMENT_CLASS(URZ_QuestAsset)
    .Property("QuestTag", &ThisClass::QuestTag, CPF_Edit)
    .Property("QuestType", &ThisClass::QuestType, CPF_Edit)
    .Property("QuestName", &ThisClass::QuestName, CPF_Edit)
    .Property("QuestDescription", &ThisClass::QuestDescription, CPF_Edit)
    .Property("EndNode", &ThisClass::EndNode, CPF_Edit | CPF_EditConst)
    .Property("HiddenQuest", &ThisClass::HiddenQuest, CPF_Edit)
    .Function("GetQuestTag", &ThisClass::GetQuestTag, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetQuestType", &ThisClass::GetQuestType, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetQuestName", &ThisClass::GetQuestName, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetQuestDescription", &ThisClass::GetQuestDescription, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("IsHiddenQuest", &ThisClass::IsHiddenQuest, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const)
    .Function("GetObjectiveName", &ThisClass::GetObjectiveName, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"ObjectiveID"})
    .Function("GetObjectiveState", &ThisClass::GetObjectiveState, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"WorldContext", "ObjectiveID"});

URZ_QuestAsset* FindOwningQuestAsset(const UObject* Object)
{
    // Searches the chain of outers, so it also works for objects nested deeper than the nodes;
    // null when no quest asset is among them.
    return Object ? Object->GetTypedOuter<URZ_QuestAsset>() : nullptr;
}

// Returns the first valid flow node in connection order; any further ones are ignored.
URZ_QuestFlowNode* URZ_QuestBaseNode::GetOutgoingFlowNode() const
{
    for (URZ_CommonGraphNode* Node : GetQuestOutgoingNodes())
    {
        URZ_QuestFlowNode* Flow = Cast<URZ_QuestFlowNode>(Node);
        if (IsValid(Flow)) return Flow;
    }
    return nullptr;
}

namespace
{
// Treats the pending objective as completed before the actor has recorded it, so a caller can ask
// what completing it would bring about.
bool CountsAsCompleted(const URZ_CommonGraphNode& Node, const FGuid& PendingObjective, FGameplayTag QuestTag, const ARZ_QuestReplicationActor& Actor)
{
    // A zero id means that nothing is pending. Without that test, a node whose own id is still
    // zero would match it.
    if (PendingObjective != FGuid() && Node.NodeID == PendingObjective) return true;
    return Actor.IsObjectiveCompleted(FRZ_QuestObjective(QuestTag, Node.NodeID));
}
}

bool URZ_QuestFlowNode::EvaluateFlow(const UObject* WorldContext, const FGuid& PendingObjective) const
{
    // A fresh record for each call, because the answers hold only for this pending objective and
    // the present state of the quest.
    FEvaluation Evaluation;
    return EvaluateFlowWithin(WorldContext, PendingObjective, Evaluation);
}

bool URZ_QuestFlowNode::EvaluateFlowWithin(const UObject* WorldContext, const FGuid& PendingObjective, FEvaluation& Evaluation) const
{
    // A flow node that feeds several others is evaluated once, and later paths reuse its answer.
    if (const bool* Known = Evaluation.Answers.Find(this)) return *Known;
    const URZ_QuestAsset* Quest = FindOwningQuestAsset(this);
    // Within holds the flow nodes whose evaluation is still running. Meeting one again means a
    // loop, which would otherwise recurse without end. This return comes before the Add below, so
    // it has nothing to pop.
    if (Evaluation.Within.Contains(this))
    {
        UE_LOG(LogRZQuestStateSubsystem, Warning, TEXT("Quest [%s]: flow node %s leads back to itself through its ingoing flow nodes; it is not satisfied"),
               Quest ? *Quest->GetName() : TEXT("None"), *URZ_CommonGraphAsset::DescribeNode(this));
        return false;
    }
    Evaluation.Within.Add(this);
    bool bInputsPass = true;
    for (URZ_CommonGraphNode* Ingoing : IngoingNodes)
    {
        const URZ_QuestFlowNode* Flow = Cast<URZ_QuestFlowNode>(Ingoing);
        // Ingoing flow nodes must all be satisfied, whatever this node's own type is; the And or
        // Or choice applies only in EvaluateOwnInputs.
        if (IsValid(Flow) && !Flow->EvaluateFlowWithin(WorldContext, PendingObjective, Evaluation))
        {
            bInputsPass = false;
            break;
        }
    }
    // Nested calls remove what they added, so the last entry is this node again. It must go on the
    // failing path too, or a second route to the node would pass for a loop.
    Evaluation.Within.Pop();
    // The node's own inputs are looked at only after the ingoing flow nodes pass. With objectives
    // A and B into an And, B completed and A pending, A counts through the pending id and B
    // through the actor, so the node is satisfied.
    const bool bSatisfied = bInputsPass && EvaluateOwnInputs(WorldContext, PendingObjective, Quest);
    Evaluation.Answers.Add(this, bSatisfied);
    return bSatisfied;
}

bool URZ_QuestFlowNode::EvaluateOwnInputs(const UObject* WorldContext, const FGuid& PendingObjective, const URZ_QuestAsset* Quest) const
{
    const ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(WorldContext);
    // Without the actor there is no record of completed objectives, so even an And node without
    // inputs is not satisfied.
    if (!Actor) return false;
    const FGameplayTag QuestTag = Quest ? Quest->QuestTag : FGameplayTag();
    switch (QuestFlowType)
    {
    case ERZ_QuestFlowType::And:
        for (URZ_CommonGraphNode* Ingoing : IngoingNodes)
        {
            // Only objectives are tested here, as ingoing flow nodes were settled by the caller.
            // An And without objectives therefore passes.
            if (Cast<URZ_QuestVerbNode>(Ingoing) && !CountsAsCompleted(*Ingoing, PendingObjective, QuestTag, *Actor)) return false;
        }
        return true;
    case ERZ_QuestFlowType::Or:
        for (URZ_CommonGraphNode* Ingoing : IngoingNodes)
        {
            // One completed input is enough, and an empty list gives false.
            if (Ingoing && CountsAsCompleted(*Ingoing, PendingObjective, QuestTag, *Actor)) return true;
        }
        return false;
    }
    // Reached only when the type holds a value other than the two above, which satisfies nothing.
    return false;
}

URZ_QuestStartNode* URZ_QuestAsset::GetStartNode() const
{
    // The base asset stores the start as a plain graph node, so one of another class gives null
    // here.
    URZ_QuestStartNode* Start = Cast<URZ_QuestStartNode>(StartNode.Get());
    return IsValid(Start) ? Start : nullptr;
}

FText URZ_QuestAsset::GetObjectiveName(FGuid ObjectiveID) const
{
    // The cast turns both an unknown id and the id of a node that is no objective into null, and
    // so into empty text.
    const URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(FindNodeByID(ObjectiveID));
    return Node ? Node->VerbTitle : FText::GetEmpty();
}

FText URZ_QuestAsset::GetObjectiveState(UObject* WorldContext, FGuid ObjectiveID) const
{
    const URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(FindNodeByID(ObjectiveID));
    // The verb words the state, so an objective without one has nothing to report.
    if (!Node || !IsValid(Node->Verb.Get())) return FText::GetEmpty();
    const ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(WorldContext);
    if (!Actor) return FText::GetEmpty();
    // The actor holds the progress and the verb only formats it, so the state is fetched first and
    // handed over.
    const FInstancedStruct State = Actor->GetQuestObjectiveState(FRZ_QuestObjective(QuestTag, ObjectiveID));
    return Node->Verb->GetVerbState(WorldContext ? WorldContext->GetWorld() : nullptr, State);
}

bool URZ_QuestAsset::CheckGraph(FString& OutProblem) const
{
    // Connections come first, so that the cycle searches below follow only links to nodes of the
    // graph. The end node is passed along because it may not be in AllNodes; a null one is
    // skipped.
    if (!CheckConnections(OutProblem, {EndNode.Get()})) return false;
    // Keeps only the flow nodes of a list. A loop that passes through an objective is thus not
    // reported, since evaluation does not recurse through objectives.
    const auto FlowsAmong = [](const TArray<TObjectPtr<URZ_CommonGraphNode>>& Nodes, TArray<const URZ_CommonGraphNode*>& OutFlows) {
        for (const URZ_CommonGraphNode* Node : Nodes)
        {
            if (Cast<URZ_QuestFlowNode>(Node)) OutFlows.Add(Node);
        }
    };
    // Follows the same links as EvaluateFlowWithin, so a loop found here is one that evaluation
    // would run into.
    const URZ_CommonGraphNode* ByIngoing = FindNodeOnCycle([&](const URZ_CommonGraphNode& Node, TArray<const URZ_CommonGraphNode*>& OutNext) {
        if (Cast<URZ_QuestFlowNode>(&Node)) FlowsAmong(Node.IngoingNodes, OutNext);
    });
    if (ByIngoing)
    {
        OutProblem = FString::Printf(TEXT("flow node %s leads back to itself through the flow nodes it names as ingoing"), *DescribeNode(ByIngoing));
        return false;
    }
    // Searched separately because the two directions are stored separately and a document may hold
    // a loop in just one of them. Only output 0 is followed.
    const URZ_CommonGraphNode* ByOutput = FindNodeOnCycle([&](const URZ_CommonGraphNode& Node, TArray<const URZ_CommonGraphNode*>& OutNext) {
        if (Cast<URZ_QuestFlowNode>(&Node)) FlowsAmong(Node.GetOutgoingNodes(0).OutgoingNodes, OutNext);
    });
    if (ByOutput)
    {
        OutProblem = FString::Printf(TEXT("flow node %s leads back to itself through the flow nodes its output connects to"), *DescribeNode(ByOutput));
        return false;
    }
    return true;
}

FPrimaryAssetId URZ_QuestAsset::GetPrimaryAssetId() const
{
    // The name comes from the quest tag, not the asset's own name, so quests sharing a tag get
    // equal ids and changing the tag changes the id.
    return FPrimaryAssetId(FPrimaryAssetType(TEXT("VorbyQuestAsset")), FName(*QuestTag.ToString()));
}
