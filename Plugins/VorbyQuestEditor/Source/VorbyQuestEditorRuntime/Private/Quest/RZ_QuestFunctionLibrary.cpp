/*
 * Builds the lists of objectives that Blueprint shows for a quest, one for the active view and one
 * for the completed view. Both functions read the quest's objectives from the replication actor,
 * look each id up in the quest asset, and group it by the flow node it leads into. A flow that
 * still has an open objective belongs to the active view as a whole, with its finished inputs
 * included. The completed view lists a flow's objectives only once none of them is open. Nothing
 * is kept between calls.
 */
#include "Quest/RZ_QuestFunctionLibrary.h"

#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_QuestObjectiveEntryDisplayType)
    .Value("Completed", ERZ_QuestObjectiveEntryDisplayType::Completed)
    .Value("Active", ERZ_QuestObjectiveEntryDisplayType::Active)
    .Value("Locked", ERZ_QuestObjectiveEntryDisplayType::Locked);

IMPLEMENT_STRUCT(FRZ_ActiveObjectiveBundleEntry)
    .Property("DisplayType", &ThisStruct::DisplayType, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("NodeID", &ThisStruct::NodeID, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_STRUCT(FRZ_ActiveObjectiveBundle)
    .Property("bUsesFlow", &ThisStruct::bUsesFlow, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("FlowType", &ThisStruct::FlowType, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("ObjectiveBundle", &ThisStruct::ObjectiveBundle, CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(URZ_QuestFunctionLibrary)
    .Function("GetActiveObjectivesBundleFromQuest", &URZ_QuestFunctionLibrary::GetActiveObjectivesBundleFromQuest, FUNC_BlueprintCallable,
              {"WorldContext", "QuestAsset"})
    .Function("GetCompletedObjectivesBundleFromQuest", &URZ_QuestFunctionLibrary::GetCompletedObjectivesBundleFromQuest, FUNC_BlueprintCallable,
              {"WorldContext", "QuestAsset"});

namespace
{
// Compares the node id alone, not the quest tag, so the list passed in must already be limited to
// one quest.
bool HasIdIn(const TArray<FRZ_QuestObjective>& Objectives, const FGuid& Id)
{
    return Objectives.ContainsByPredicate([&Id](const FRZ_QuestObjective& Objective) { return Objective.Objective == Id; });
}

// Some ingoing objective of the flow is not completed yet.
bool HasOpenObjectiveInput(const URZ_QuestFlowNode& Flow, const TArray<FRZ_QuestObjective>& Completed)
{
    for (const URZ_CommonGraphNode* Ingoing : Flow.IngoingNodes)
    {
        // Only verb nodes count as objectives here. A null input or another flow node feeding this
        // one fails the cast and never keeps the flow open.
        if (Cast<URZ_QuestVerbNode>(Ingoing) && !HasIdIn(Completed, Ingoing->NodeID)) return true;
    }
    return false;
}

// Gives null both for an id that does not resolve to a quest node and for a node without a flow
// behind it. Callers that must tell the two apart check the node first.
URZ_QuestFlowNode* FlowOf(const URZ_QuestAsset& Quest, const FGuid& Id)
{
    const URZ_QuestBaseNode* Node = Cast<URZ_QuestBaseNode>(Quest.FindNodeByID(Id));
    return Node ? Node->GetOutgoingFlowNode() : nullptr;
}

FRZ_ActiveObjectiveBundle GroupBundle(const URZ_QuestFlowNode& Flow, const TArray<FRZ_QuestObjective>& Active, const TArray<FRZ_QuestObjective>& Completed)
{
    FRZ_ActiveObjectiveBundle Bundle;
    Bundle.bUsesFlow = true;
    Bundle.FlowType = Flow.QuestFlowType;
    for (const URZ_CommonGraphNode* Ingoing : Flow.IngoingNodes)
    {
        if (!Ingoing) continue;
        FRZ_ActiveObjectiveBundleEntry& Entry = Bundle.ObjectiveBundle.AddDefaulted_GetRef();
        Entry.NodeID = Ingoing->NodeID;
        // The active list is asked first, so an id found in both lists shows as Active. An id in
        // neither is Locked.
        Entry.DisplayType = HasIdIn(Active, Ingoing->NodeID)      ? ERZ_QuestObjectiveEntryDisplayType::Active
                            : HasIdIn(Completed, Ingoing->NodeID) ? ERZ_QuestObjectiveEntryDisplayType::Completed
                                                                  : ERZ_QuestObjectiveEntryDisplayType::Locked;
    }
    // Only Locked against not Locked matters to the order; Active and Completed count as equal and
    // keep their graph order. Locked, Completed, Active becomes Completed, Active, Locked.
    Bundle.ObjectiveBundle.StableSort([](const FRZ_ActiveObjectiveBundleEntry& A, const FRZ_ActiveObjectiveBundleEntry& B) {
        return (A.DisplayType != ERZ_QuestObjectiveEntryDisplayType::Locked) && (B.DisplayType == ERZ_QuestObjectiveEntryDisplayType::Locked);
    });
    return Bundle;
}
}

TArray<FRZ_ActiveObjectiveBundle> URZ_QuestFunctionLibrary::GetActiveObjectivesBundleFromQuest(UObject* WorldContext, URZ_QuestAsset* QuestAsset)
{
    TArray<FRZ_ActiveObjectiveBundle> Bundles;
    const ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(WorldContext);
    if (!IsValid(QuestAsset) || !Actor) return Bundles;
    const TArray<FRZ_QuestObjective> Active = Actor->GetActiveObjectivesForQuest(QuestAsset->QuestTag);
    const TArray<FRZ_QuestObjective> Completed = Actor->GetCompletedObjectivesForQuest(QuestAsset->QuestTag);
    TArray<FRZ_ActiveObjectiveBundleEntry> Loose;
    TArray<URZ_QuestFlowNode*> Groups;
    for (const FRZ_QuestObjective& Objective : Active)
    {
        // Without this check an id the asset cannot resolve would get null from FlowOf and land
        // among the loose objectives.
        if (!Cast<URZ_QuestBaseNode>(QuestAsset->FindNodeByID(Objective.Objective))) continue;
        // Two active objectives leading into the same flow give one group, placed where the first
        // was met.
        if (URZ_QuestFlowNode* Flow = FlowOf(*QuestAsset, Objective.Objective)) Groups.AddUnique(Flow);
        else Loose.Add({ERZ_QuestObjectiveEntryDisplayType::Active, Objective.Objective});
    }
    TArray<URZ_QuestFlowNode*> Met;
    for (const FRZ_QuestObjective& Objective : Completed)
    {
        URZ_QuestFlowNode* Flow = FlowOf(*QuestAsset, Objective.Objective);
        if (!Flow || Met.Contains(Flow)) continue;
        Met.Add(Flow);
        // Catches a flow that has a finished input but no active one: with A completed and B still
        // locked, the loop above never sees it. If B is active the flow is already in Groups and
        // is not added twice.
        if (HasOpenObjectiveInput(*Flow, Completed)) Groups.AddUnique(Flow);
    }
    if (!Loose.IsEmpty())
    {
        // Objectives without a flow share a single bundle, which comes before the flow bundles.
        FRZ_ActiveObjectiveBundle& Bundle = Bundles.AddDefaulted_GetRef();
        Bundle.ObjectiveBundle = Loose;
    }
    for (const URZ_QuestFlowNode* Flow : Groups) Bundles.Add(GroupBundle(*Flow, Active, Completed));
    return Bundles;
}

TArray<FRZ_ActiveObjectiveBundle> URZ_QuestFunctionLibrary::GetCompletedObjectivesBundleFromQuest(UObject* WorldContext, URZ_QuestAsset* QuestAsset)
{
    TArray<FRZ_ActiveObjectiveBundle> Bundles;
    const ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(WorldContext);
    if (!IsValid(QuestAsset) || !Actor) return Bundles;
    const TArray<FRZ_QuestObjective> Completed = Actor->GetCompletedObjectivesForQuest(QuestAsset->QuestTag);
    TArray<FRZ_ActiveObjectiveBundleEntry> Entries;
    TArray<URZ_QuestFlowNode*> Met;
    for (const FRZ_QuestObjective& Objective : Completed)
    {
        if (!Cast<URZ_QuestBaseNode>(QuestAsset->FindNodeByID(Objective.Objective))) continue;
        URZ_QuestFlowNode* Flow = FlowOf(*QuestAsset, Objective.Objective);
        // With no flow to wait for, a completed objective is listed on its own.
        if (!Flow)
        {
            Entries.Add({ERZ_QuestObjectiveEntryDisplayType::Completed, Objective.Objective});
            continue;
        }
        if (Met.Contains(Flow)) continue;
        // Marked before the open check, so each flow is handled once. Otherwise three completed
        // inputs would each add all three entries.
        Met.Add(Flow);
        // With A completed and B open, neither is listed here; the active view shows them
        // together. Once B completes, both are added in the order of the flow's inputs.
        if (HasOpenObjectiveInput(*Flow, Completed)) continue;
        for (const URZ_CommonGraphNode* Ingoing : Flow->IngoingNodes)
        {
            if (Cast<URZ_QuestVerbNode>(Ingoing)) Entries.Add({ERZ_QuestObjectiveEntryDisplayType::Completed, Ingoing->NodeID});
        }
    }
    if (!Entries.IsEmpty())
    {
        FRZ_ActiveObjectiveBundle& Bundle = Bundles.AddDefaulted_GetRef();
        Bundle.ObjectiveBundle = Entries;
    }
    return Bundles;
}
