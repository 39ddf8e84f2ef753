/*
 * Works out how much support each structure piece receives from grounded pieces through chains of
 * contacts. Updates and removals change the contact graph at once and mark the affected ids dirty.
 * Advance then spends a time budget on small steps: take a dirty id, collect the pieces connected
 * to it, seed the grounded ones, spread support outwards and queue a result for each piece. An
 * edit during that work cancels it and makes its ids dirty again. Callers fetch the queue with
 * TakeResults, and chain queries answer only once everything is settled and fetched.
 */
#include "Construction/RZ_StructureSupportGraph.h"

#include "HAL/PlatformTime.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

// Sockets and Location are in world space, while BodyBounds is local to BodyTransform. A negative
// ParentId means the piece has no parent.
IMPLEMENT_STRUCT(FRZ_StructureSupportInput)
    .Property("Id", &ThisStruct::Id, CPF_BlueprintVisible)
    .Property("ParentId", &ThisStruct::ParentId, CPF_BlueprintVisible)
    .Property("Location", &ThisStruct::Location, CPF_BlueprintVisible)
    .Property("Sockets", &ThisStruct::Sockets, CPF_BlueprintVisible)
    .Property("BodyTransform", &ThisStruct::BodyTransform, CPF_BlueprintVisible)
    .Property("BodyBounds", &ThisStruct::BodyBounds, CPF_BlueprintVisible)
    .Property("bHasBody", &ThisStruct::bHasBody, CPF_BlueprintVisible)
    .Property("bReady", &ThisStruct::bReady, CPF_BlueprintVisible)
    .Property("bCanCollapse", &ThisStruct::bCanCollapse, CPF_BlueprintVisible)
    .Property("bGrounded", &ThisStruct::bGrounded, CPF_BlueprintVisible)
    .Property("MaxSupport", &ThisStruct::MaxSupport, CPF_BlueprintVisible)
    .Property("MinSupport", &ThisStruct::MinSupport, CPF_BlueprintVisible)
    .Property("HorizontalLoss", &ThisStruct::HorizontalLoss, CPF_BlueprintVisible)
    .Property("VerticalLoss", &ThisStruct::VerticalLoss, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_StructureSupportResult)
    .Property("Id", &ThisStruct::Id, CPF_BlueprintVisible)
    .Property("Support", &ThisStruct::Support, CPF_BlueprintVisible)
    .Property("MinSupport", &ThisStruct::MinSupport, CPF_BlueprintVisible)
    .Property("MaxSupport", &ThisStruct::MaxSupport, CPF_BlueprintVisible)
    .Property("bFailing", &ThisStruct::bFailing, CPF_BlueprintVisible)
    .Property("bGrounded", &ThisStruct::bGrounded, CPF_BlueprintVisible)
    .Property("Location", &ThisStruct::Location, CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_StructureSupportGraph)
    .Function("UpdateRecord", &ThisClass::UpdateRecord, FUNC_BlueprintCallable, {"Input"})
    .Function("RemoveRecord", &ThisClass::RemoveRecord, FUNC_BlueprintCallable, {"Id"})
    .Function("ResetGraph", &ThisClass::ResetGraph, FUNC_BlueprintCallable)
    .Function("Advance", &ThisClass::Advance, FUNC_BlueprintCallable, {"BudgetMilliseconds"})
    .Function("TakeResults", &ThisClass::TakeResults, FUNC_BlueprintCallable, {"MaxResults"})
    .Function("HasPendingWork", &ThisClass::HasPendingWork, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetSupportChain", &ThisClass::GetSupportChain, FUNC_BlueprintCallable | FUNC_Const, {"Id"})
    .Function("GetNeighborLocations", &ThisClass::GetNeighborLocations, FUNC_BlueprintCallable | FUNC_Const, {"Id"})
    .Function("GetRecordCount", &ThisClass::GetRecordCount, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetContactCount", &ThisClass::GetContactCount, FUNC_BlueprintCallable | FUNC_Const);

namespace
{
// A body's box grows by this much on every side before pieces are tested for touching, and a
// socket touches a body within this distance.
constexpr double ContactMargin = 40.0;
constexpr double ContactMarginSquared = ContactMargin * ContactMargin;
// Cells are cubes of 500 units.
constexpr double CellScale = 0.002;
// A box spanning 16 cells on each axis, 4096 in all, is still entered in the cells. Beyond that it
// is kept in OversizedIds, so one huge piece cannot flood the cell map.
constexpr double MaxCellsPerPiece = 4096.0;
constexpr int32 MaxChainLength = 256;
// Scales an arc cosine between 0 and a right angle to the range 0 to 1.
constexpr double TwoOverPi = 0.6366197546520227;

// Floor gives negative coordinates their own cells: 750 is in cell 1 and -10 in cell -1.
int32 CellOf(double Coordinate) { return static_cast<int32>(std::floor(Coordinate * CellScale)); }

// Boxes that only share a face count as touching.
bool BoxesTouch(const FBox& A, const FBox& B)
{
    return A.Max.X >= B.Min.X && B.Max.X >= A.Min.X && A.Max.Y >= B.Min.Y && B.Max.Y >= A.Min.Y && A.Max.Z >= B.Min.Z && B.Max.Z >= A.Min.Z;
}

// The margin is added in the body's own space, so the body's scale applies to it as well. Sockets
// are included as bare points. With neither body nor sockets the box stays invalid and LinkNode
// gives the piece no contacts.
FBox ContactBoxOf(const FRZ_StructureSupportInput& Input)
{
    FBox Box;
    if (Input.bHasBody && Input.BodyBounds.IsValid) Box = Input.BodyBounds.ExpandBy(ContactMargin).TransformBy(Input.BodyTransform);
    for (const FVector& Socket : Input.Sockets) Box += Socket;
    return Box;
}

// The direction of a step normalised as the support rule reads it.
FVector StepDirection(const FVector& D)
{
    // A step too short to have a direction yields the zero vector instead of a division by almost
    // nothing.
    const double SizeSquared = D.SizeSquared();
    if (SizeSquared == 1.0) return D;
    if (SizeSquared < 1e-8) return FVector::ZeroVector;
    return D / std::sqrt(SizeSquared);
}
}

// Gives the same key for either order of the two ids: (7, 3) and (3, 7) both put 3 in the upper 32
// bits and 7 in the lower.
uint64 URZ_StructureSupportGraph::ContactKey(int32 A, int32 B)
{
    const uint32 Low = static_cast<uint32>(std::min(A, B));
    const uint32 High = static_cast<uint32>(std::max(A, B));
    return (static_cast<uint64>(Low) << 32) | High;
}

// Touching an attached piece counts as touching its parent. The returned parent may not be in the
// graph yet, so callers have to check.
int32 URZ_StructureSupportGraph::AnchorOf(int32 Id) const
{
    const FRZ_StructureSupportNode* Node = Nodes.Find(Id);
    return Node && Node->Input.ParentId >= 0 ? Node->Input.ParentId : Id;
}

void URZ_StructureSupportGraph::RemoveChild(int32 ParentId, int32 ChildId)
{
    TSet<int32>* Children = ChildrenByParent.Find(ParentId);
    if (!Children) return;
    Children->Remove(ChildId);
    if (Children->IsEmpty()) ChildrenByParent.Remove(ParentId);
}

// Drops a half-done run and the results not yet taken, since both describe the graph before the
// coming edit. Their ids become dirty again, so each of those pieces is worked out anew. Results
// already taken are not repeated.
void URZ_StructureSupportGraph::CancelPendingWork()
{
    for (const int32 Id : ComponentIds) DirtyIds.Add(Id);
    for (int32 Index = TakenResultCount; Index < PendingResults.Num(); ++Index) DirtyIds.Add(PendingResults[Index].Id);
    ComponentIds.Reset();
    VisitedIds.Reset();
    PropagationQueue.Reset();
    PendingResults.Reset();
    TakenResultCount = 0;
    Phase = ERZ_StructureSupportPhase::Idle;
}

// Finds the pieces that might touch this one and connects those that do. The node must be unlinked
// beforehand, because cells are appended to its list.
void URZ_StructureSupportGraph::LinkNode(int32 Id)
{
    FRZ_StructureSupportNode* Node = Nodes.Find(Id);
    if (!Node) return;
    Node->Bounds = ContactBoxOf(Node->Input);
    if (!Node->Bounds.IsValid) return;

    const FIntVector Low(CellOf(Node->Bounds.Min.X), CellOf(Node->Bounds.Min.Y), CellOf(Node->Bounds.Min.Z));
    const FIntVector High(CellOf(Node->Bounds.Max.X), CellOf(Node->Bounds.Max.Y), CellOf(Node->Bounds.Max.Z));
    // Counted in doubles so that a vast box cannot overflow an integer. Cells from (0, 0, 0) to
    // (2, 1, 0) give 3 * 2 * 1 = 6.
    const double CellCount = (double(High.X) - Low.X + 1.0) * (double(High.Y) - Low.Y + 1.0) * (double(High.Z) - Low.Z + 1.0);

    // Oversized pieces are in no cell, so every newly linked piece has to consider them.
    TSet<int32> Candidates = OversizedIds;
    if (CellCount > MaxCellsPerPiece)
    {
        // An oversized piece is compared with every node instead. Its own id gets in as well, and
        // TryConnect discards it.
        for (const auto& [OtherId, Other] : Nodes) Candidates.Add(OtherId);
        OversizedIds.Add(Id);
    }
    else
    {
        for (int32 X = Low.X; X <= High.X; ++X)
            for (int32 Y = Low.Y; Y <= High.Y; ++Y)
                for (int32 Z = Low.Z; Z <= High.Z; ++Z)
                {
                    const FIntVector Cell(X, Y, Z);
                    TSet<int32>& Members = CellMembers.FindOrAdd(Cell);
                    for (const int32 Member : Members) Candidates.Add(Member);
                    Members.Add(Id);
                    // Remembered so that UnlinkNode clears exactly these cells, even after the
                    // input has changed.
                    Node->Cells.Add(Cell);
                }
    }
    for (const int32 Candidate : Candidates) TryConnect(Id, Candidate);
}

// Removes the node's contacts, cells and bounds but keeps its input, so LinkNode can be run on it
// again.
void URZ_StructureSupportGraph::UnlinkNode(int32 Id)
{
    FRZ_StructureSupportNode* Node = Nodes.Find(Id);
    if (!Node) return;
    // A copy, because Disconnect removes entries from the node's own set during the loop.
    const TSet<int32> Touching = Node->TouchingIds;
    for (const int32 Other : Touching) Disconnect(Id, Other);
    for (const FIntVector& Cell : Node->Cells)
    {
        TSet<int32>* Members = CellMembers.Find(Cell);
        if (!Members) continue;
        Members->Remove(Id);
        if (Members->IsEmpty()) CellMembers.Remove(Cell);
    }
    Node->Cells.Reset();
    Node->Bounds = FBox();
    OversizedIds.Remove(Id);
}

// Tests one direction only, A's sockets against B's body, so TryConnect asks twice. The distance
// is measured in B's local space and is zero for a socket inside the bounds.
bool URZ_StructureSupportGraph::SocketTouchesBody(const FRZ_StructureSupportNode& A, const FRZ_StructureSupportNode& B) const
{
    if (!B.Input.bHasBody || !B.Input.BodyBounds.IsValid || A.Input.Sockets.IsEmpty()) return false;
    for (const FVector& Socket : A.Input.Sockets)
    {
        const FVector Local = B.Input.BodyTransform.InverseTransformPosition(Socket);
        if (B.Input.BodyBounds.ComputeSquaredDistanceToPoint(Local) <= ContactMarginSquared) return true;
    }
    return false;
}

// Links are counted because several contacts can produce the same one. If two pieces attached to
// one wall both touch a beam, the wall and beam have a count of 2, and losing one contact leaves
// them linked. Gaining or losing a link makes From dirty.
void URZ_StructureSupportGraph::AddLink(int32 From, int32 To, int32 Delta)
{
    FRZ_StructureSupportNode& Node = Nodes.FindChecked(From);
    int32& Count = Node.LinkCounts.FindOrAdd(To);
    Count += Delta;
    if (Count <= 0) Node.LinkCounts.Remove(To);
    DirtyIds.Add(From);
}

// Contacts are recorded between the pieces that touch, links between the pieces that pass support.
// If a socket of piece 2 touches the body of piece 9, whose parent is 4, the contact is stored
// under 2 and 9 but the link joins 2 and 4.
void URZ_StructureSupportGraph::TryConnect(int32 A, int32 B)
{
    if (A == B || Contacts.Contains(ContactKey(A, B))) return;
    const FRZ_StructureSupportNode* NodeA = Nodes.Find(A);
    const FRZ_StructureSupportNode* NodeB = Nodes.Find(B);
    if (!NodeA || !NodeB || !NodeA->Bounds.IsValid || !NodeB->Bounds.IsValid || !BoxesTouch(NodeA->Bounds, NodeB->Bounds)) return;

    TArray<FLink> Links;
    auto AddCandidate = [&](int32 From, int32 Anchor) {
        // Skips a parent touching its own attached piece, which would link it to itself, and a
        // parent that has not arrived yet. UpdateRecord links the children again when it does.
        if (From == Anchor || !Nodes.Contains(Anchor)) return;
        // Sorting the pair makes a touch found from both sides a single link, so it is counted
        // once per contact.
        const FLink Link(std::min(From, Anchor), std::max(From, Anchor));
        if (!Links.Contains(Link)) Links.Add(Link);
    };
    if (SocketTouchesBody(*NodeA, *NodeB)) AddCandidate(A, AnchorOf(B));
    if (SocketTouchesBody(*NodeB, *NodeA)) AddCandidate(B, AnchorOf(A));
    if (Links.IsEmpty()) return;

    for (const FLink& Link : Links)
    {
        AddLink(Link.Key, Link.Value, 1);
        AddLink(Link.Value, Link.Key, 1);
    }
    Nodes.FindChecked(A).TouchingIds.Add(B);
    Nodes.FindChecked(B).TouchingIds.Add(A);
    Contacts.Add(ContactKey(A, B), std::move(Links));
}

// Undoes the links stored with the contact instead of working them out again, since a parent may
// have changed in the meantime. Both ends of each link must still be in Nodes.
void URZ_StructureSupportGraph::Disconnect(int32 A, int32 B)
{
    const TArray<FLink>* Found = Contacts.Find(ContactKey(A, B));
    if (!Found) return;
    const TArray<FLink> Links = *Found;
    for (const FLink& Link : Links)
    {
        AddLink(Link.Key, Link.Value, -1);
        AddLink(Link.Value, Link.Key, -1);
    }
    if (FRZ_StructureSupportNode* NodeA = Nodes.Find(A)) NodeA->TouchingIds.Remove(B);
    if (FRZ_StructureSupportNode* NodeB = Nodes.Find(B)) NodeB->TouchingIds.Remove(A);
    Contacts.Remove(ContactKey(A, B));
}

// Adds or replaces a piece. The old parent entry and contacts are removed while the old input is
// still there, then the new input is stored and linked. Negative ids are ignored.
void URZ_StructureSupportGraph::UpdateRecord(const FRZ_StructureSupportInput& Input)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("StructureSupport_UpdateRecord");
    if (Input.Id < 0) return;
    const int32 Id = Input.Id;
    CancelPendingWork();

    const FRZ_StructureSupportNode* Existing = Nodes.Find(Id);
    const bool bExisted = Existing != nullptr;
    if (Existing && Existing->Input.ParentId >= 0) RemoveChild(Existing->Input.ParentId, Id);
    UnlinkNode(Id);

    Nodes.FindOrAdd(Id).Input = Input;
    // The parent need not exist yet; the entry waits here until it does.
    if (Input.ParentId >= 0) ChildrenByParent.FindOrAdd(Input.ParentId).Add(Id);
    DirtyIds.Add(Id);
    LinkNode(Id);

    // Children of a known piece are already linked through its id, so replacing its input leaves
    // their contacts valid. Only a new parent needs its waiting children linked again.
    if (bExisted) return;
    if (const TSet<int32>* Found = ChildrenByParent.Find(Id))
    {
        const TSet<int32> Children = *Found;
        for (const int32 Child : Children)
        {
            UnlinkNode(Child);
            LinkNode(Child);
        }
    }
}

// Takes the piece out together with the contacts of its children. The children stay in the graph,
// unlinked, until they are updated or a parent with this id is added again, which is why their
// entry in ChildrenByParent is kept.
void URZ_StructureSupportGraph::RemoveRecord(int32 Id)
{
    const FRZ_StructureSupportNode* Node = Nodes.Find(Id);
    if (!Node) return;
    CancelPendingWork();
    UnlinkNode(Id);
    if (const TSet<int32>* Found = ChildrenByParent.Find(Id))
    {
        const TSet<int32> Children = *Found;
        for (const int32 Child : Children)
        {
            // A child's contacts may hold links that end at Id, and AddLink requires both ends to
            // exist, so this has to happen before the node is removed.
            UnlinkNode(Child);
            if (Nodes.Contains(Child)) DirtyIds.Add(Child);
        }
    }
    const int32 ParentId = Nodes.FindChecked(Id).Input.ParentId;
    if (ParentId >= 0) RemoveChild(ParentId, Id);
    Nodes.Remove(Id);
    // Done last, because cancelling and unlinking may both have marked this id dirty.
    DirtyIds.Remove(Id);
}

// Forgets everything, including results not yet taken, and marks nothing dirty, so no result is
// reported for the pieces that were dropped.
void URZ_StructureSupportGraph::ResetGraph()
{
    Nodes.Reset();
    ChildrenByParent.Reset();
    CellMembers.Reset();
    OversizedIds.Reset();
    Contacts.Reset();
    DirtyIds.Reset();
    ComponentIds.Reset();
    VisitedIds.Reset();
    PropagationQueue.Reset();
    PendingResults.Reset();
    TakenResultCount = 0;
    PhaseCursor = 0;
    bComponentReady = false;
    Phase = ERZ_StructureSupportPhase::Idle;
}

// The clock is read before each step, so the last step may run slightly over the budget. A budget
// of zero or less does no work, and the loop ends early when nothing is left.
void URZ_StructureSupportGraph::Advance(double BudgetMilliseconds)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("StructureSupport_Advance");
    const double Deadline = FPlatformTime::Seconds() + std::max(BudgetMilliseconds, 0.0) * 0.001;
    while (FPlatformTime::Seconds() < Deadline)
    {
        if (!Step()) return;
    }
}

// Returns false only when idle with nothing dirty. Otherwise it does one small piece of work,
// usually a single node.
bool URZ_StructureSupportGraph::Step()
{
    switch (Phase)
    {
    case ERZ_StructureSupportPhase::Idle:
        if (DirtyIds.IsEmpty()) return false;
        StepIdle();
        break;
    case ERZ_StructureSupportPhase::CollectComponent: StepCollect(); break;
    case ERZ_StructureSupportPhase::SeedSupport: StepSeed(); break;
    case ERZ_StructureSupportPhase::Propagate: StepPropagate(); break;
    case ERZ_StructureSupportPhase::EmitResults: StepEmit(); break;
    }
    return true;
}

// Starts a run from any dirty id. If its node no longer exists the id is simply used up and the
// phase stays idle.
void URZ_StructureSupportGraph::StepIdle()
{
    const int32 Id = *DirtyIds.begin();
    DirtyIds.Remove(Id);
    if (!Nodes.Contains(Id)) return;
    ComponentIds.Reset();
    VisitedIds.Reset();
    PropagationQueue.Reset();
    ComponentIds.Add(Id);
    VisitedIds.Add(Id);
    PhaseCursor = 0;
    bComponentReady = true;
    Phase = ERZ_StructureSupportPhase::CollectComponent;
}

// ComponentIds is both the result and the queue of a breadth-first walk, with PhaseCursor as its
// head. Neighbours leave the dirty set because this run covers them: if 1, 2 and 3 are linked in a
// row and all dirty, one run settles the three.
void URZ_StructureSupportGraph::StepCollect()
{
    if (PhaseCursor == ComponentIds.Num())
    {
        PhaseCursor = 0;
        Phase = ERZ_StructureSupportPhase::SeedSupport;
        return;
    }
    const FRZ_StructureSupportNode& Node = Nodes.FindChecked(ComponentIds[PhaseCursor++]);
    for (const auto& [Neighbour, Count] : Node.LinkCounts)
    {
        if (VisitedIds.Contains(Neighbour)) continue;
        VisitedIds.Add(Neighbour);
        ComponentIds.Add(Neighbour);
        DirtyIds.Remove(Neighbour);
    }
}

void URZ_StructureSupportGraph::StepSeed()
{
    if (PhaseCursor == ComponentIds.Num())
    {
        PhaseCursor = 0;
        Phase = ERZ_StructureSupportPhase::Propagate;
        return;
    }
    const int32 Id = ComponentIds[PhaseCursor++];
    FRZ_StructureSupportNode& Node = Nodes.FindChecked(Id);
    // One piece that is not ready keeps the whole component from being reported as failing, as its
    // support may still be incomplete.
    if (!Node.Input.bReady) bComponentReady = false;
    Node.SupportedBy = INDEX_NONE;
    // Grounded pieces start at full support and are the sources of the spread; the others start
    // from zero, so support from an earlier run cannot linger.
    if (Node.Input.bGrounded)
    {
        Node.Support = Node.Input.MaxSupport;
        PropagationQueue.Add(Id);
    }
    else
    {
        Node.Support = 0.0f;
    }
}

// Offers one queued piece's support to its linked neighbours. A piece that improves is queued
// again, so it can be handled several times as better routes are found.
void URZ_StructureSupportGraph::StepPropagate()
{
    if (PhaseCursor == PropagationQueue.Num())
    {
        PhaseCursor = 0;
        Phase = ERZ_StructureSupportPhase::EmitResults;
        return;
    }
    const int32 SourceId = PropagationQueue[PhaseCursor++];
    const FRZ_StructureSupportNode& Source = Nodes.FindChecked(SourceId);
    const FVector SourceLocation = Source.Input.Location;
    const float SourceSupport = Source.Support;
    TArray<int32> Neighbours;
    Source.LinkCounts.GenerateKeyArray(Neighbours);
    for (const int32 TargetId : Neighbours)
    {
        FRZ_StructureSupportNode& Target = Nodes.FindChecked(TargetId);
        const FRZ_StructureSupportInput& In = Target.Input;
        const FVector D = SourceLocation - In.Location;
        double Loss = In.HorizontalLoss;
        // The source is below the target, so the loss shifts from horizontal towards vertical.
        // Straight above, N is 1 and Angle is 1, giving VerticalLoss; near level, Angle approaches
        // 0. At 45 degrees N is about 0.71 and Angle about 0.81. A source level with the target or
        // above it uses HorizontalLoss.
        if (D.Z < 0.0)
        {
            const double N = std::abs(StepDirection(D).Z);
            const float Angle = static_cast<float>(std::acos(std::clamp(1.0 - N, -1.0, 1.0)) * TwoOverPi);
            Loss = static_cast<double>(Angle) * (In.VerticalLoss - In.HorizontalLoss) + In.HorizontalLoss;
        }
        // Loss is a percentage per unit of distance: 200 units at a loss of 0.1 take away 20
        // percent, so a source with 100 offers 80.
        float Candidate = static_cast<float>((1.0 - D.Size() * Loss * 0.01) * SourceSupport);
        Candidate = std::max(std::min(Candidate, In.MaxSupport), 0.0f);
        // Requiring a gain above 0.01 lets the queue run dry: each requeue raises the piece
        // noticeably, and its support is capped at MaxSupport. It also stops loops of pieces from
        // feeding one another.
        if (Candidate > Target.Support + 0.01f)
        {
            Target.Support = Candidate;
            Target.SupportedBy = SourceId;
            PropagationQueue.Add(TargetId);
        }
    }
}

// Queues a result for each piece of the component, changed or not. Clearing ComponentIds at the
// end leaves only untaken results for CancelPendingWork to mark dirty.
void URZ_StructureSupportGraph::StepEmit()
{
    if (PhaseCursor == ComponentIds.Num())
    {
        ComponentIds.Reset();
        VisitedIds.Reset();
        Phase = ERZ_StructureSupportPhase::Idle;
        return;
    }
    const FRZ_StructureSupportNode& Node = Nodes.FindChecked(ComponentIds[PhaseCursor++]);
    const FRZ_StructureSupportInput& In = Node.Input;
    // Support exactly equal to MinSupport still holds; a piece fails only below it.
    const bool bFailing = bComponentReady && In.bCanCollapse && !In.bGrounded && In.MinSupport > Node.Support;
    PendingResults.Add(MakeResult(Node, bFailing));
}

FRZ_StructureSupportResult URZ_StructureSupportGraph::MakeResult(const FRZ_StructureSupportNode& Node, bool bFailing) const
{
    FRZ_StructureSupportResult Result;
    Result.Id = Node.Input.Id;
    Result.Location = Node.Input.Location;
    Result.Support = Node.Support;
    Result.MinSupport = Node.Input.MinSupport;
    Result.MaxSupport = Node.Input.MaxSupport;
    Result.bGrounded = Node.Input.bGrounded;
    Result.bFailing = bFailing;
    return Result;
}

// Hands out results in order and moves a cursor instead of shifting the array. With 10 waiting and
// a limit of 4, three calls return 4, 4 and 2, and the last one clears the array. A limit of zero
// or less takes nothing.
TArray<FRZ_StructureSupportResult> URZ_StructureSupportGraph::TakeResults(int32 MaxResults)
{
    TArray<FRZ_StructureSupportResult> Taken;
    const int32 Count = std::min(MaxResults, PendingResults.Num() - TakenResultCount);
    for (int32 Index = 0; Index < Count; ++Index) Taken.Add(PendingResults[TakenResultCount + Index]);
    if (Count > 0) TakenResultCount += Count;
    if (TakenResultCount == PendingResults.Num())
    {
        PendingResults.Reset();
        TakenResultCount = 0;
    }
    return Taken;
}

// Results not yet taken count as pending work, so this stays true until the caller has fetched
// them.
bool URZ_StructureSupportGraph::HasPendingWork() const
{
    return Phase != ERZ_StructureSupportPhase::Idle || !DirtyIds.IsEmpty() || TakenResultCount < PendingResults.Num();
}

// Follows SupportedBy from the piece towards the ground, starting with the piece itself. It
// returns nothing while work is pending, because the support values may then be half updated. The
// failing flag is not evaluated here and is false in each entry.
TArray<FRZ_StructureSupportResult> URZ_StructureSupportGraph::GetSupportChain(int32 Id) const
{
    TArray<FRZ_StructureSupportResult> Chain;
    if (HasPendingWork()) return Chain;
    TSet<int32> OnChain;
    for (int32 Current = Id; Current != INDEX_NONE && Chain.Num() < MaxChainLength;)
    {
        const FRZ_StructureSupportNode* Node = Nodes.Find(Current);
        // Ends the chain at an unknown piece, at one that is not ready or at a repeat; the length
        // limit bounds it as well.
        if (!Node || !Node->Input.bReady || OnChain.Contains(Current)) break;
        OnChain.Add(Current);
        Chain.Add(MakeResult(*Node, false));
        if (Node->Input.bGrounded) break;
        Current = Node->SupportedBy;
    }
    return Chain;
}

// Gives the locations of linked pieces, so a touched attachment shows up as its parent. Links
// change with each edit, so this answers even while support is still being worked out.
TArray<FVector> URZ_StructureSupportGraph::GetNeighborLocations(int32 Id) const
{
    TArray<FVector> Locations;
    const FRZ_StructureSupportNode* Node = Nodes.Find(Id);
    if (!Node) return Locations;
    for (const auto& [Neighbour, Count] : Node->LinkCounts) Locations.Add(Nodes.FindChecked(Neighbour).Input.Location);
    return Locations;
}
