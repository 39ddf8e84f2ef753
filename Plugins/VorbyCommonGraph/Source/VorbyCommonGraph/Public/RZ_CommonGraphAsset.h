#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "Misc/Guid.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"
#include "Utils/RZ_ValidationContext.h"

#include <initializer_list>

class URZ_CommonGraphNode;

// The nodes one output of a node connects to, in connection order.
struct FRZ_OutgoingNodesList
{
    DECLARE_STRUCT(FRZ_OutgoingNodesList)

    TArray<TObjectPtr<URZ_CommonGraphNode>> OutgoingNodes;
};

// The base of every graph node: outgoing connections per output index, the nodes that connect to
// it and an id that stays the same across compilations. Written by the graph editor, read-only at
// run time.
class URZ_CommonGraphNode : public UObject
{
    DECLARE_CLASS(URZ_CommonGraphNode, UObject)

public:
    URZ_CommonGraphNode();

    // The list of that output; a shared empty list for an index out of range.
    const FRZ_OutgoingNodesList& GetOutgoingNodes(int32 OutputIndex) const;
    // Walks the ancestors depth first through IngoingNodes, offering each once to Predicate (never
    // this node itself); a node the predicate refuses is not walked through.
    void VisitIngoingNodes(const TFunctionRef<bool(URZ_CommonGraphNode*)>& Predicate);
    // Whether the editor lets a user remove the node; entry and exit nodes answer false.
    virtual bool CanUserDeleteNode() const { return true; }

    TArray<FRZ_OutgoingNodesList> OutgoingNodes;
    TArray<TObjectPtr<URZ_CommonGraphNode>> IngoingNodes;
    FGuid NodeID;
};

// The base of graph assets (quests, dialogues): the start node, every node and whether it compiled.
class URZ_CommonGraphAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_CommonGraphAsset, UPrimaryDataAsset)

public:
    URZ_CommonGraphAsset() = default;

    // The first node of AllNodes with this id; null when none has it.
    URZ_CommonGraphNode* FindNodeByID(const FGuid& NodeID) const;

    // Checks what the runtime walks, as content loads: every entry of AllNodes is a node, and every
    // connection (outgoing and ingoing) of the graph's nodes leads to one of them. The graph's nodes are
    // AllNodes, the start node and AlsoInGraph (listed or not). False at the first connection that does
    // not, with OutProblem naming its node.
    bool CheckConnections(FString& OutProblem, std::initializer_list<const URZ_CommonGraphNode*> AlsoInGraph = {}) const;
    // A node of AllNodes on a cycle of the relation Successors gives (each node's successors, appended
    // to the array; a node given no successors is on no cycle); null when there is none.
    using FSuccessors = TFunctionRef<void(const URZ_CommonGraphNode& Node, TArray<const URZ_CommonGraphNode*>& OutSuccessors)>;
    const URZ_CommonGraphNode* FindNodeOnCycle(const FSuccessors& Successors) const;
    // A node as messages name it: "Name (id)", or "None".
    static FString DescribeNode(const URZ_CommonGraphNode* Node);

    ERZ_CompilationState CompilationState = ERZ_CompilationState::Uncompiled;
    TObjectPtr<URZ_CommonGraphNode> StartNode;
    TArray<TObjectPtr<URZ_CommonGraphNode>> AllNodes;
};
