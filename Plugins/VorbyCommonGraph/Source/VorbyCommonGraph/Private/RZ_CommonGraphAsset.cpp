/*
 * Holds the graph that quests and other assets build on: nodes that store their connections in
 * both directions, and an asset that lists the nodes and checks them. Outgoing and ingoing lists
 * are stored separately, and nothing here derives one from the other. CheckConnections establishes
 * that each connection leads to a node of the graph, while FindNodeOnCycle looks for loops in
 * whatever relation its caller supplies. Lookups and walks only read the graph.
 */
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
    // Output 0 exists from the start, so code may index OutgoingNodes[0] on a new node.
    OutgoingNodes.AddDefaulted();
}

const FRZ_OutgoingNodesList& URZ_CommonGraphNode::GetOutgoingNodes(int32 OutputIndex) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const FRZ_OutgoingNodesList Empty;
    return OutgoingNodes.IsValidIndex(OutputIndex) ? OutgoingNodes[OutputIndex] : Empty;
}

namespace
{
// Depth-first recursion that shares one Visited list across all branches, so a node accepted on
// one path is not offered again on another.
void VisitAncestors(URZ_CommonGraphNode& Node, TArray<URZ_CommonGraphNode*>& Visited, const TFunctionRef<bool(URZ_CommonGraphNode*)>& Predicate)
{
    for (URZ_CommonGraphNode* Ingoing : Node.IngoingNodes)
    {
        if (!Ingoing || Visited.Contains(Ingoing)) continue;
        if (!Predicate(Ingoing)) continue;
        // Recorded before the recursion; in a cycle the walk then meets the node in Visited and
        // stops.
        Visited.Add(Ingoing);
        VisitAncestors(*Ingoing, Visited, Predicate);
    }
}
}

void URZ_CommonGraphNode::VisitIngoingNodes(const TFunctionRef<bool(URZ_CommonGraphNode*)>& Predicate)
{
    TArray<URZ_CommonGraphNode*> Visited;
    // Only saves reallocations; larger graphs still grow the array.
    Visited.Reserve(128);
    // The start counts as visited, which keeps it from being offered when a cycle leads back to
    // it.
    Visited.Add(this);
    VisitAncestors(*this, Visited, Predicate);
}

URZ_CommonGraphNode* URZ_CommonGraphAsset::FindNodeByID(const FGuid& NodeID) const
{
    for (URZ_CommonGraphNode* Node : AllNodes)
    {
        // Linear search in list order that skips null entries, so with duplicate ids the order of
        // AllNodes decides.
        if (Node && Node->NodeID == NodeID) return Node;
    }
    return nullptr;
}

FString URZ_CommonGraphAsset::DescribeNode(const URZ_CommonGraphNode* Node)
{
    return Node ? FString::Printf(TEXT("%s (%s)"), *Node->GetName(), *Node->NodeID.ToString()) : FString(TEXT("None"));
}

bool URZ_CommonGraphAsset::CheckConnections(FString& OutProblem, std::initializer_list<const URZ_CommonGraphNode*> AlsoInGraph) const
{
    // The graph's nodes: its list, its start node and what the caller names, whether listed or not.
    TArray<const URZ_CommonGraphNode*> Walked;
    // The set answers membership, while Walked keeps the order, so the first problem reported
    // follows the order of the lists.
    TSet<const URZ_CommonGraphNode*> Nodes;
    for (int32 Index = 0; Index < AllNodes.Num(); ++Index)
    {
        if (!AllNodes[Index])
        {
            OutProblem = FString::Printf(TEXT("entry %d of the node list is missing"), Index);
            return false;
        }
        bool bListed = false;
        // bListed becomes true when the node was already in the set, so a node listed twice is
        // walked once.
        Nodes.Add(AllNodes[Index].Get(), &bListed);
        if (!bListed) Walked.Add(AllNodes[Index].Get());
    }
    for (const URZ_CommonGraphNode* Extra : AlsoInGraph)
    {
        bool bListed = false;
        // A null extra is skipped rather than reported, so a caller may pass an optional node
        // unchecked.
        if (Extra) Nodes.Add(Extra, &bListed);
        if (Extra && !bListed) Walked.Add(Extra);
    }
    if (StartNode && !Nodes.Contains(StartNode.Get()))
    {
        Nodes.Add(StartNode.Get());
        Walked.Add(StartNode.Get());
    }
    // Starts only once the set is complete, since a node may connect to one that is listed after
    // it.
    for (const URZ_CommonGraphNode* Node : Walked)
    {
        for (int32 Output = 0; Output < Node->OutgoingNodes.Num(); ++Output)
        {
            for (const URZ_CommonGraphNode* Next : Node->OutgoingNodes[Output].OutgoingNodes)
            {
                if (Next && Nodes.Contains(Next)) continue;
                OutProblem = Next ? FString::Printf(TEXT("node %s connects output %d to %s, which is not a node of the graph"), *DescribeNode(Node),
                                                    Output, *DescribeNode(Next))
                                  : FString::Printf(TEXT("node %s connects output %d to a node that is missing"), *DescribeNode(Node), Output);
                return false;
            }
        }
        for (const URZ_CommonGraphNode* Previous : Node->IngoingNodes)
        {
            if (Previous && Nodes.Contains(Previous)) continue;
            OutProblem = Previous ? FString::Printf(TEXT("node %s names %s as an ingoing node, which is not a node of the graph"), *DescribeNode(Node),
                                                    *DescribeNode(Previous))
                                  : FString::Printf(TEXT("node %s names an ingoing node that is missing"), *DescribeNode(Node));
            return false;
        }
    }
    return true;
}

const URZ_CommonGraphNode* URZ_CommonGraphAsset::FindNodeOnCycle(const FSuccessors& Successors) const
{
    // A depth-first walk with its own stack (a graph may be deep): a successor still on the walk's
    // path closes a cycle.
    enum class EMark : uint8
    {
        OnPath,
        Done,
    };
    // One level of the walk: a node, its successors, and how many of them have been taken.
    struct FStep
    {
        const URZ_CommonGraphNode* Node = nullptr;
        TArray<const URZ_CommonGraphNode*> Next;
        int32 Taken = 0;
    };
    TMap<const URZ_CommonGraphNode*, EMark> Marks;
    TArray<FStep> Path;
    // Every listed node serves as a root, because parts of the graph may not be connected. For A
    // -> B -> A, A and B are marked OnPath, then B's successor A is found OnPath and returned.
    for (const URZ_CommonGraphNode* Root : AllNodes)
    {
        if (!Root || Marks.Contains(Root)) continue;
        Marks.Add(Root, EMark::OnPath);
        Path.Emplace();
        Path.Last().Node = Root;
        Successors(*Root, Path.Last().Next);
        while (!Path.IsEmpty())
        {
            FStep& Top = Path.Last();
            if (Top.Taken == Top.Next.Num())
            {
                // Overwrites the OnPath mark. Top refers into Path, so its node is read before the
                // pop.
                Marks.Add(Top.Node, EMark::Done);
                Path.Pop();
                continue;
            }
            // Taken advances before the descent, so the walk resumes at the following successor
            // when it returns here.
            const URZ_CommonGraphNode* Next = Top.Next[Top.Taken++];
            if (!Next) continue;
            if (const EMark* Mark = Marks.Find(Next))
            {
                // A successor marked Done was merely reached by a second route, as D is in A -> B
                // -> D and A -> C -> D, and closes no cycle.
                if (*Mark == EMark::OnPath) return Next;
                continue;
            }
            Marks.Add(Next, EMark::OnPath);
            FStep Step;
            Step.Node = Next;
            Successors(*Next, Step.Next);
            // Adding may reallocate Path and invalidate Top, which is why Top is fetched anew in
            // each round.
            Path.Add(std::move(Step));
        }
    }
    return nullptr;
}
