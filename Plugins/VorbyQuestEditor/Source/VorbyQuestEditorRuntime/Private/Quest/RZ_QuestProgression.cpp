// The steps that move a quest through its graph on the server.

#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStartConditions.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "Quest/RZ_QuestVerb.h"
#include "QuestTriggerTags.h"
#include "RZ_CallbackSubsystem.h"
#include "VorbyQuestEditorRuntimeLog.h"

// All or nothing: one action that refuses, or a null entry, blocks the step, while an empty list
// passes. Nothing is executed here. The loops that later run the actions dereference them without
// a null check, so this has to come before them.
bool URZ_QuestStateSubsystem::CanExecuteQuestActions(UWorld* World, APlayerState* Player, const TArray<TObjectPtr<URZ_QuestAction>>& Actions) const
{
    for (const URZ_QuestAction* Action : Actions)
    {
        if (Action && Action->CanExecute(World, Player)) continue;
        UE_LOG(LogRZQuestStateSubsystem, Warning, TEXT("Quest step blocked by action preflight: %s"), Action ? *Action->GetPathName() : TEXT("None"));
        return false;
    }
    return true;
}

void URZ_QuestStateSubsystem::StartQuest(FGameplayTag QuestTag, APlayerState* Player)
{
    ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
    // A quest that is active or completed cannot be started again until one of the debug resets
    // takes it out of those lists.
    if (!Actor || Actor->IsQuestCompleted(QuestTag) || Actor->IsQuestActive(QuestTag) || !IsValid(Player)) return;
    URZ_QuestAsset* Quest = GetQuestAssetByTag(QuestTag);
    URZ_QuestStartNode* Start = Quest ? Quest->GetStartNode() : nullptr;
    if (!Start) return;
    // Checked before anything changes, so a blocked quest stays unstarted and keeps its start
    // triggers.
    if (!CanExecuteQuestActions(GetWorld(), Player, Start->StartActions)) return;
    // Recorded before the actions and objectives run, so a nested StartQuest for the same tag
    // stops at the check above.
    Actor->MutableActiveQuests().Add(QuestTag);
    UnregisterStartTriggers(Quest);
    for (const URZ_QuestAction* Action : Start->StartActions) Action->ExecuteAction(GetWorld(), Player);
    // The loop walks a copy of the array, because activating an objective can complete it and run
    // further quest steps before the loop goes on.
    const TArray<TObjectPtr<URZ_CommonGraphNode>> Followers = Start->GetQuestOutgoingNodes();
    for (const URZ_CommonGraphNode* Node : Followers)
    {
        if (!Node) continue;
        ActivateObjective(QuestTag, Node->NodeID, Player);
        // An objective that is already fulfilled completes during activation and may finish the
        // quest. Going on would start more objectives and send MC_ActivateQuest, which adds the
        // quest to ActiveQuests again.
        if (Actor->IsQuestCompleted(QuestTag)) return;
    }
    Actor->MC_ActivateQuest(QuestTag, Player);
    if (!CurrentlyTrackedQuest.IsValid() && Actor->IsQuestActive(QuestTag)) TrackQuest(QuestTag);
}

// Sets up the verb's state, records the objective as active and announces it, then either
// completes it at once or registers the callback it waits on. Objectives already active or
// completed are ignored, as are nodes without a valid verb.
void URZ_QuestStateSubsystem::ActivateObjective(FGameplayTag QuestTag, const FGuid& ObjectiveID, APlayerState* Player)
{
    ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
    const FRZ_QuestObjective Key(QuestTag, ObjectiveID);
    if (!Actor || Actor->IsObjectiveCompleted(Key) || Actor->IsObjectiveActive(Key)) return;
    const URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(FindQuestNode(Key));
    if (!IsValid(Node) || !IsValid(Node->Verb.Get())) return;
    const URZ_QuestVerb* Verb = Node->Verb.Get();
    UWorld* World = GetWorld();
    FRZ_ActiveQuestObjective Entry;
    Entry.QuestObjective = Key;
    Entry.RepresentationState = Verb->GetToReplicateVerbRepresentationState(World);
    Entry.AuxState = Verb->SetupAuxState(World);
    Verb->SetupWorldState(World, GetQuestAssetByTag(QuestTag));
    // Copied before the move below, which leaves Entry's own state unusable for the multicast.
    const FInstancedStruct Representation = Entry.RepresentationState;
    // Must come before the multicast. Its local implementation looks for the entry and would
    // otherwise add one of its own without the AuxState.
    Actor->MutableActiveObjectives().Add(std::move(Entry));
    Actor->MC_ActivateObjective(Key, Representation);
    // The condition may hold already, for which no callback is needed.
    if (Verb->ShouldComplete(World)) CompleteObjective(QuestTag, ObjectiveID, Player, ERZ_ObjectiveCompletionMode::Normal);
    else RegisterObjectiveCallback(Key);
}

// Moves an objective from active to completed. Normal mode then advances the graph from its node;
// Closing, used for inputs left running when their flow is passed, records the completion and
// cleans up without starting successors.
void URZ_QuestStateSubsystem::CompleteObjective(FGameplayTag QuestTag, const FGuid& ObjectiveID, APlayerState* Player, ERZ_ObjectiveCompletionMode Mode)
{
    ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
    const FRZ_QuestObjective Key(QuestTag, ObjectiveID);
    // The set holds the objectives being completed right now. Cleanup, delegates or successors can
    // call back into this method for the same objective, and that inner call ends here.
    if (!Actor || !IsValid(Player) || ProcessedCompletionQuests.Contains(Key)) return;
    URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(FindQuestNode(Key));
    if (!Node) return;
    const bool bNormal = Mode == ERZ_ObjectiveCompletionMode::Normal;
    // Looks ahead while nothing has changed yet. If a quest end reached by this completion would
    // refuse its actions, the objective stays as it is instead of being completed with the quest
    // unable to finish.
    if (bNormal && !CanAdvanceFromNode(Node, ObjectiveID, Player)) return;
    ProcessedCompletionQuests.Add(Key);
    if (Actor->IsObjectiveCompleted(Key))
    {
        // The key has to come out on this path too, or later calls for the objective would be
        // turned away as still in progress.
        ProcessedCompletionQuests.Remove(Key);
        return;
    }
    // The lists are updated before AdvanceFromObjective, so flow checks made during the advance
    // already find this objective completed.
    Actor->MutableActiveObjectives().RemoveAll([&Key](const FRZ_ActiveQuestObjective& Entry) { return Entry.QuestObjective == Key; });
    Actor->MutableCompletedObjectives().Add(Key);
    Actor->MC_CompleteObjective(Key);
    // The multicast runs delegate handlers, so the node is looked up again instead of relying on
    // the earlier pointer.
    if (URZ_QuestVerbNode* Still = Cast<URZ_QuestVerbNode>(FindQuestNode(Key)))
    {
        RemoveObjectiveWorldState(Key);
        if (bNormal) AdvanceFromObjective(QuestTag, Still, Player);
    }
    ProcessedCompletionQuests.Remove(Key);
}

bool URZ_QuestStateSubsystem::CanAdvanceFromNode(URZ_QuestBaseNode* Node, const FGuid& PendingObjective, APlayerState* Player) const
{
    TSet<const URZ_QuestBaseNode*> Checked;
    return CanAdvanceFromNodeWithin(Node, PendingObjective, Player, Checked);
}

// Dry run of the advance, following only what would be passed in the same step. End nodes must
// accept their completion actions, satisfied flows are followed further, and verb nodes end the
// search because the advance only activates them. For an objective leading through a flow to the
// end, the end's actions are thus tested before the objective is recorded as completed.
bool URZ_QuestStateSubsystem::CanAdvanceFromNodeWithin(URZ_QuestBaseNode* Node, const FGuid& PendingObjective, APlayerState* Player,
                                                       TSet<const URZ_QuestBaseNode*>& Checked) const
{
    // Each node is checked once: met again (through another way, or a cycle past the graph's check)
    // it adds nothing, as its failure would have ended the check already.
    bool bCheckedBefore = false;
    Checked.Add(Node, &bCheckedBefore);
    if (bCheckedBefore) return true;
    for (URZ_CommonGraphNode* Next : Node->GetQuestOutgoingNodes())
    {
        if (const URZ_QuestEndNode* End = Cast<URZ_QuestEndNode>(Next))
        {
            if (!CanExecuteQuestActions(GetWorld(), Player, End->CompletionActions)) return false;
        }
        else if (URZ_QuestFlowNode* Flow = Cast<URZ_QuestFlowNode>(Next))
        {
            // The pending objective is not in the completed list yet, so it is handed to the flow
            // separately. An unsatisfied flow cannot block anything, as the advance would stop
            // there.
            if (Flow->EvaluateFlow(this, PendingObjective) && !CanAdvanceFromNodeWithin(Flow, PendingObjective, Player, Checked)) return false;
        }
    }
    return true;
}

void URZ_QuestStateSubsystem::RemoveObjectiveWorldState(const FRZ_QuestObjective& Key)
{
    const URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(FindQuestNode(Key));
    if (!Node || !IsValid(Node->Verb.Get())) return;
    Node->Verb->RemoveWorldState(GetWorld());
    UnregisterObjectiveCallback(Key);
    if (ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this))
    {
        // CompleteObjective has already removed the entry by now. For CompleteQuest and
        // DebugDeactivateQuest this is the step that clears it.
        Actor->MutableActiveObjectives().RemoveAll([&Key](const FRZ_ActiveQuestObjective& Entry) { return Entry.QuestObjective == Key; });
    }
}

// Looks at the first successor only. True tells the caller that an end node was reached and that
// no followers should be activated.
bool URZ_QuestStateSubsystem::TryFinishQuestAfterNode(FGameplayTag QuestTag, URZ_QuestBaseNode* Node, APlayerState* Player)
{
    const TArray<TObjectPtr<URZ_CommonGraphNode>>& Next = Node->GetQuestOutgoingNodes();
    if (Next.IsEmpty() || !IsValid(Cast<URZ_QuestEndNode>(Next[0].Get()))) return false;
    CompleteQuest(QuestTag, Player);
    return true;
}

// Activates verb nodes and enters flow nodes, skipping other kinds. Together with EnterFlowNode
// this recurses through chains of flows until it meets objectives or unsatisfied flows.
void URZ_QuestStateSubsystem::ActivateFollowers(FGameplayTag QuestTag, URZ_QuestBaseNode* Node, APlayerState* Player)
{
    const TArray<TObjectPtr<URZ_CommonGraphNode>> Followers = Node->GetQuestOutgoingNodes();
    for (URZ_CommonGraphNode* Next : Followers)
    {
        if (Cast<URZ_QuestVerbNode>(Next)) ActivateObjective(QuestTag, Next->NodeID, Player);
        else if (URZ_QuestFlowNode* Flow = Cast<URZ_QuestFlowNode>(Next); IsValid(Flow)) EnterFlowNode(QuestTag, Flow, Player);
    }
}

void URZ_QuestStateSubsystem::AdvanceFromObjective(FGameplayTag QuestTag, URZ_QuestBaseNode* Node, APlayerState* Player)
{
    if (TryFinishQuestAfterNode(QuestTag, Node, Player)) return;
    ActivateFollowers(QuestTag, Node, Player);
}

void URZ_QuestStateSubsystem::EnterFlowNode(FGameplayTag QuestTag, URZ_QuestFlowNode* Flow, APlayerState* Player)
{
    // A flow its own successors lead back to (a cycle past the graph's check) is entered once.
    if (FlowsBeingEntered.Contains(Flow))
    {
        UE_LOG(LogRZQuestStateSubsystem, Warning, TEXT("Quest [%s]: flow node %s is entered again from its own successors; ignored"),
               *QuestTag.ToString(), *URZ_CommonGraphAsset::DescribeNode(Flow));
        return;
    }
    // A flow passed once in this step (reached again through another of its inputs) has nothing left
    // to do: its successors are active or done and its inputs closed.
    if (FlowsPassed.Contains(Flow)) return;
    // The destructor runs on every return below, so no path leaves the flow marked as being
    // entered. If flow A enters flow B, leaving B keeps A in the list and FlowsPassed intact;
    // leaving A empties the list and clears FlowsPassed for the next step.
    struct FEntering
    {
        URZ_QuestStateSubsystem& Subsystem;
        const URZ_QuestFlowNode* Flow;
        ~FEntering()
        {
            Subsystem.FlowsBeingEntered.RemoveSingle(Flow);
            // The step is over once the first flow it entered is done with.
            if (Subsystem.FlowsBeingEntered.IsEmpty()) Subsystem.FlowsPassed.Empty();
        }
    };
    FlowsBeingEntered.Add(Flow);
    const FEntering Entering{*this, Flow};
    // An unsatisfied flow is not marked as passed, so completing another of its inputs can try it
    // again.
    if (!Flow->IsFlowSatisfied(this)) return;
    // FlowsBeingEntered covers the flow only while this call runs. This mark lasts until the
    // outermost flow is left.
    FlowsPassed.Add(Flow);
    // No inputs need closing after this return, since CompleteQuest cleans up the objectives of
    // the whole quest.
    if (TryFinishQuestAfterNode(QuestTag, Flow, Player)) return;
    ActivateFollowers(QuestTag, Flow, Player);
    // Close the inputs still running: every objective upstream of the passed flow.
    TArray<FGuid> ToClose;
    // Ids are gathered first and completed after the walk, because completing changes the active
    // list. If the flow is satisfied with A done while B still runs, B is moved to completed here
    // without advancing the graph again.
    const ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
    Flow->VisitIngoingNodes([&](URZ_CommonGraphNode* Node) {
        if (Actor && Cast<URZ_QuestVerbNode>(Node) && Actor->IsObjectiveActive(FRZ_QuestObjective(QuestTag, Node->NodeID))) ToClose.Add(Node->NodeID);
        return true;
    });
    for (const FGuid& Objective : ToClose) CompleteObjective(QuestTag, Objective, Player, ERZ_ObjectiveCompletionMode::Closing);
}

// Does not test the completion actions itself. DebugFinishQuest does so just before the call, and
// a normal objective completion does so through CanAdvanceFromNode.
void URZ_QuestStateSubsystem::CompleteQuest(FGameplayTag QuestTag, APlayerState* Player)
{
    ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
    URZ_QuestAsset* Quest = GetQuestAssetByTag(QuestTag);
    const URZ_QuestEndNode* End = Quest ? Quest->GetEndNode() : nullptr;
    if (!Actor || !IsValid(Player) || !End || Actor->IsQuestCompleted(QuestTag)) return;
    // Recorded first, so a nested call from tracking, cleanup or an action stops at the check
    // above, and the actions already see the quest as completed.
    Actor->MutableCompletedQuests().Add(QuestTag);
    Actor->MutableActiveQuests().Remove(QuestTag);
    // Only the finished quest loses its tracking; another tracked quest stays tracked.
    if (CurrentlyTrackedQuest == QuestTag) TrackQuest(FGameplayTag());
    for (const URZ_CommonGraphNode* Node : Quest->AllNodes)
    {
        // Covers every objective of the quest, including branches still running. Those are dropped
        // from the active list without being recorded as completed.
        if (Cast<URZ_QuestVerbNode>(Node)) RemoveObjectiveWorldState(FRZ_QuestObjective(QuestTag, Node->NodeID));
    }
    for (const URZ_QuestAction* Action : End->CompletionActions) Action->ExecuteAction(GetWorld(), Player);
    if (URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(this))
    {
        FRZ_QuestTrigger_FinishedQuest Finished;
        Finished.PlayerContext = Player;
        Finished.QuestTag = QuestTag;
        // Sent after the lists, cleanup and actions are done, so listeners find the quest in its
        // finished state.
        Callbacks->EmitCallback(QuestTriggerTags::Triggers_FinishedQuest, FInstancedStruct::Make(Finished));
    }
    Actor->MC_CompleteQuest(QuestTag, Player);
}

void URZ_QuestStateSubsystem::DebugActivateQuest(FGameplayTag QuestTag)
{
    APlayerState* Player = GetFirstPlayerState();
    if (!Player) return;
    StartQuest(QuestTag, Player);
    const ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
    const URZ_QuestAsset* Quest = GetQuestAssetByTag(QuestTag);
    const URZ_QuestStartNode* Start = Quest ? Quest->GetStartNode() : nullptr;
    // StartQuest returns no result, so the actor is asked afterwards, and a quest still pending
    // gets no debug actions.
    if (!Actor || !Start || Actor->IsQuestPendingActivation(QuestTag)) return;
    if (!CanExecuteQuestActions(GetWorld(), Player, Start->DebugStartActions)) return;
    for (const URZ_QuestAction* Action : Start->DebugStartActions) Action->ExecuteAction(GetWorld(), Player);
}

// Puts an active quest back to its start: running objectives are torn down, completed ones
// forgotten, and the start triggers that StartQuest removed are registered again.
void URZ_QuestStateSubsystem::DebugDeactivateQuest(FGameplayTag QuestTag)
{
    ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
    URZ_QuestAsset* Quest = GetQuestAssetByTag(QuestTag);
    if (!Actor || !Quest || !Actor->IsQuestActive(QuestTag)) return;
    Actor->MutableActiveQuests().Remove(QuestTag);
    for (const URZ_CommonGraphNode* Node : Quest->AllNodes)
    {
        if (!Node) continue;
        const FRZ_QuestObjective Key(QuestTag, Node->NodeID);
        if (Actor->IsObjectiveActive(Key)) RemoveObjectiveWorldState(Key);
        else Actor->MutableCompletedObjectives().Remove(Key);
    }
    // A quest back at its start is neither tracked nor ready to be turned in.
    Actor->MutableQuestsReadyForTurnIn().Remove(QuestTag);
    if (CurrentlyTrackedQuest == QuestTag) TrackQuest(FGameplayTag());
    APlayerState* Player = GetFirstPlayerState();
    OnQuestDeactivated.Broadcast(QuestTag, Player);
    OnQuestDeactivatedNative.Broadcast(QuestTag, Player);
    RegisterStartTriggers(Quest);
}

void URZ_QuestStateSubsystem::DebugFinishQuest(FGameplayTag QuestTag)
{
    APlayerState* Player = GetFirstPlayerState();
    const URZ_QuestAsset* Quest = GetQuestAssetByTag(QuestTag);
    if (!Player || !Quest || !Quest->EndNode) return;
    // Ends the quest whatever its objectives' state, but the completion actions must still accept.
    if (CanExecuteQuestActions(GetWorld(), Player, Quest->EndNode->CompletionActions)) CompleteQuest(QuestTag, Player);
}

void URZ_QuestStateSubsystem::DebugCompleteObjective(FGameplayTag QuestTag, const FGuid& ObjectiveID)
{
    // Uses the normal route, so the look-ahead applies and the graph advances. Without a player,
    // CompleteObjective does nothing.
    CompleteObjective(QuestTag, ObjectiveID, GetFirstPlayerState(), ERZ_ObjectiveCompletionMode::Normal);
}

void URZ_QuestStateSubsystem::DebugDecompleteQuest(FGameplayTag QuestTag)
{
    ARZ_QuestReplicationActor* Actor = GetQuestReplicationActor(this);
    URZ_QuestAsset* Quest = GetQuestAssetByTag(QuestTag);
    if (!Actor || !Quest || !Actor->IsQuestCompleted(QuestTag)) return;
    Actor->MutableCompletedQuests().Remove(QuestTag);
    for (const URZ_CommonGraphNode* Node : Quest->AllNodes)
    {
        // ActivateObjective refuses completed objectives, so leaving these records would keep a
        // restarted quest from activating them.
        if (Node) Actor->MutableCompletedObjectives().Remove(FRZ_QuestObjective(QuestTag, Node->NodeID));
    }
    RegisterStartTriggers(Quest);
}
