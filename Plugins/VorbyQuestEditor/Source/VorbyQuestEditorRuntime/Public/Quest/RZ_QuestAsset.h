#pragma once

#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Internationalization/Text.h"
#include "Misc/Guid.h"
#include "RZ_CommonGraphAsset.h"
#include "UObject/ObjectPtr.h"

class URZ_CallbackObjectTriggerBase;
class URZ_QuestAction;
class URZ_QuestAsset;
class URZ_QuestEndNode;
class URZ_QuestFlowNode;
class URZ_QuestStartCondition;
class URZ_QuestStartNode;
class URZ_QuestVerb;

// How a flow node joins its inputs.
enum class ERZ_QuestFlowType : uint8
{
    And = 0,
    Or = 1,
};
DECLARE_ENUM(ERZ_QuestFlowType)

// One objective of one quest: the quest's tag and the id of the objective's node.
struct FRZ_QuestObjective
{
    DECLARE_STRUCT(FRZ_QuestObjective)

    FRZ_QuestObjective() = default;
    FRZ_QuestObjective(FGameplayTag InQuest, const FGuid& InObjective) : Quest(InQuest), Objective(InObjective) {}

    friend bool operator==(const FRZ_QuestObjective& A, const FRZ_QuestObjective& B) { return A.Quest == B.Quest && A.Objective == B.Objective; }
    friend uint32 GetTypeHash(const FRZ_QuestObjective& Key) { return HashCombine(GetTypeHash(Key.Quest), GetTypeHash(Key.Objective)); }

    FGameplayTag Quest;
    FGuid Objective;
};

// The base of every node of a quest graph.
class URZ_QuestBaseNode : public URZ_CommonGraphNode
{
    DECLARE_CLASS(URZ_QuestBaseNode, URZ_CommonGraphNode)

public:
    URZ_QuestBaseNode() = default;

    // The first live flow node of output 0; null when there is none. Only that one counts.
    URZ_QuestFlowNode* GetOutgoingFlowNode() const;
    // The live nodes of output 0, the only output quests walk.
    const TArray<TObjectPtr<URZ_CommonGraphNode>>& GetQuestOutgoingNodes() const { return GetOutgoingNodes(0).OutgoingNodes; }
};

// The entry of a quest: what must hold, what starts it and what runs when it starts.
class URZ_QuestStartNode : public URZ_QuestBaseNode
{
    DECLARE_CLASS(URZ_QuestStartNode, URZ_QuestBaseNode)

public:
    URZ_QuestStartNode() = default;
    bool CanUserDeleteNode() const override { return false; }

    TArray<TObjectPtr<URZ_QuestStartCondition>> StartConditions;
    TArray<TObjectPtr<URZ_CallbackObjectTriggerBase>> Triggers;
    TArray<TObjectPtr<URZ_QuestAction>> StartActions;
    TArray<TObjectPtr<URZ_QuestAction>> DebugStartActions;
};

// An objective: one verb; the node's id is the objective's id.
class URZ_QuestVerbNode : public URZ_QuestBaseNode
{
    DECLARE_CLASS(URZ_QuestVerbNode, URZ_QuestBaseNode)

public:
    URZ_QuestVerbNode() = default;

    TObjectPtr<URZ_QuestVerb> Verb;
    FText VerbTitle;
};

// Joins objectives (and other flow nodes) with And or Or.
class URZ_QuestFlowNode : public URZ_QuestBaseNode
{
    DECLARE_CLASS(URZ_QuestFlowNode, URZ_QuestBaseNode)

public:
    URZ_QuestFlowNode() = default;

    virtual bool IsFlowSatisfied(const UObject* WorldContext) const { return EvaluateFlow(WorldContext, FGuid()); }
    // Whether the flow passes in that world, counting PendingObjective (when not zero) as completed.
    // Ingoing flow nodes must pass first, for And and Or alike; And then needs every ingoing
    // objective completed (none: true), Or any ingoing node completed (none: false).
    bool EvaluateFlow(const UObject* WorldContext, const FGuid& PendingObjective) const;

    ERZ_QuestFlowType QuestFlowType = ERZ_QuestFlowType::And;

private:
    // One evaluation: the flow nodes it is inside (one met again on its own way, a cycle that got past
    // the graph's check, is not satisfied) and the answers it has (a flow that many others lead to is
    // evaluated once).
    struct FEvaluation
    {
        TArray<const URZ_QuestFlowNode*> Within;
        TMap<const URZ_QuestFlowNode*, bool> Answers;
    };
    bool EvaluateFlowWithin(const UObject* WorldContext, const FGuid& PendingObjective, FEvaluation& Evaluation) const;
    // The flow's own rule over its direct inputs, once its ingoing flows passed.
    bool EvaluateOwnInputs(const UObject* WorldContext, const FGuid& PendingObjective, const URZ_QuestAsset* Quest) const;
};

// The exit of a quest and what runs when it finishes.
class URZ_QuestEndNode : public URZ_QuestBaseNode
{
    DECLARE_CLASS(URZ_QuestEndNode, URZ_QuestBaseNode)

public:
    URZ_QuestEndNode() = default;
    bool CanUserDeleteNode() const override { return false; }

    TArray<TObjectPtr<URZ_QuestAction>> CompletionActions;
};

// A quest graph: its identity everywhere at run time (QuestTag), what it is and how it is shown.
// Found by the asset manager as "VorbyQuestAsset" under the name of its tag.
class URZ_QuestAsset : public URZ_CommonGraphAsset
{
    DECLARE_CLASS(URZ_QuestAsset, URZ_CommonGraphAsset)

public:
    URZ_QuestAsset() = default;

    FGameplayTag GetQuestTag() const { return QuestTag; }
    FGameplayTag GetQuestType() const { return QuestType; }
    FText GetQuestName() const { return QuestName; }
    FText GetQuestDescription() const { return QuestDescription; }
    bool IsHiddenQuest() const { return HiddenQuest; }
    URZ_QuestStartNode* GetStartNode() const;
    URZ_QuestEndNode* GetEndNode() const { return EndNode.Get(); }
    // The objective node's title; empty for any other node or an unknown id.
    FText GetObjectiveName(FGuid ObjectiveID) const;
    // The verb's progress text for the objective's replicated state (empty when not active).
    FText GetObjectiveState(UObject* WorldContext, FGuid ObjectiveID) const;
    FPrimaryAssetId GetPrimaryAssetId() const override;
    // Whether the runtime can walk the graph: every connection leads to a node of the graph (the common
    // graph's check, the end node counted in), and no flow node leads back to itself through flow nodes,
    // by its ingoing nodes (which a flow's evaluation follows) or by its first output (which progression
    // follows). False with OutProblem naming the node. Quests are checked as they load.
    bool CheckGraph(FString& OutProblem) const;

    FGameplayTag QuestTag;
    FGameplayTag QuestType;
    FText QuestName;
    FText QuestDescription;
    TObjectPtr<URZ_QuestEndNode> EndNode;
    bool HiddenQuest = false;
};

// The quest asset a node or verb belongs to: its nearest outer of that class.
URZ_QuestAsset* FindOwningQuestAsset(const UObject* Object);
