#include "RZ_CommonGraphAsset.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_OutgoingNodesList).Property("OutgoingNodes", &ThisStruct::OutgoingNodes, CPF_EditConst);

IMPLEMENT_CLASS(URZ_CommonGraphNode)
    .Abstract()
    .Property("OutgoingNodes", &ThisClass::OutgoingNodes, CPF_EditConst | CPF_AdvancedDisplay)
    .Property("IngoingNodes", &ThisClass::IngoingNodes, CPF_EditConst | CPF_AdvancedDisplay)
    .Property("NodeID", &ThisClass::NodeID, CPF_EditConst | CPF_AdvancedDisplay);

IMPLEMENT_CLASS(URZ_CommonGraphAsset)
    .Property("CompilationState", &ThisClass::CompilationState, CPF_EditConst | CPF_AdvancedDisplay)
    .Property("StartNode", &ThisClass::StartNode, CPF_EditConst | CPF_AdvancedDisplay)
    .Property("AllNodes", &ThisClass::AllNodes, CPF_EditConst | CPF_AdvancedDisplay);

URZ_CommonGraphNode::URZ_CommonGraphNode()
{
    OutgoingNodes.AddDefaulted();
}

const FRZ_OutgoingNodesList& URZ_CommonGraphNode::GetOutgoingNodes(int32 OutputIndex) const
{
    static const FRZ_OutgoingNodesList Empty;
    return OutgoingNodes.IsValidIndex(OutputIndex) ? OutgoingNodes[OutputIndex] : Empty;
}

namespace
{
void VisitAncestors(URZ_CommonGraphNode& Node, TArray<URZ_CommonGraphNode*>& Visited, const TFunctionRef<bool(URZ_CommonGraphNode*)>& Predicate)
{
    for (URZ_CommonGraphNode* Ingoing : Node.IngoingNodes)
    {
        if (!Ingoing || Visited.Contains(Ingoing)) continue;
        if (!Predicate(Ingoing)) continue;
        Visited.Add(Ingoing);
        VisitAncestors(*Ingoing, Visited, Predicate);
    }
}
}

void URZ_CommonGraphNode::VisitIngoingNodes(const TFunctionRef<bool(URZ_CommonGraphNode*)>& Predicate)
{
    TArray<URZ_CommonGraphNode*> Visited;
    Visited.Reserve(128);
    Visited.Add(this);
    VisitAncestors(*this, Visited, Predicate);
}

URZ_CommonGraphNode* URZ_CommonGraphAsset::FindNodeByID(const FGuid& NodeID) const
{
    for (URZ_CommonGraphNode* Node : AllNodes)
    {
        if (Node && Node->NodeID == NodeID) return Node;
    }
    return nullptr;
}
