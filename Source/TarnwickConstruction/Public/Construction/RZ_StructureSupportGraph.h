#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Math/IntVector.h"
#include "Math/Transform.h"
#include "UObject/Object.h"

// One piece as scripts describe it to the support graph. Identifiers are the caller's own keys.
struct FRZ_StructureSupportInput
{
    DECLARE_STRUCT(FRZ_StructureSupportInput)

    int32 Id = INDEX_NONE;
    // The piece this one hangs on: links that reach this piece's body go to that piece instead.
    int32 ParentId = INDEX_NONE;
    FVector Location = FVector(0.0, 0.0, 0.0);
    TArray<FVector> Sockets;
    FTransform BodyTransform = FTransform::Identity;
    FBox BodyBounds;
    bool bHasBody = false;
    bool bReady = false;
    bool bCanCollapse = false;
    bool bGrounded = false;
    float MaxSupport = 100.0f;
    float MinSupport = 10.0f;
    // Percent of support lost per unit of distance on a level or downward step, and straight up.
    float HorizontalLoss = 0.2f;
    float VerticalLoss = 0.125f;
};

// What the graph computed for one piece.
struct FRZ_StructureSupportResult
{
    DECLARE_STRUCT(FRZ_StructureSupportResult)

    int32 Id = INDEX_NONE;
    float Support = 0.0f;
    float MinSupport = 10.0f;
    float MaxSupport = 100.0f;
    bool bFailing = false;
    bool bGrounded = false;
    FVector Location = FVector(0.0, 0.0, 0.0);
};

// The graph's state of one piece.
struct FRZ_StructureSupportNode
{
    FRZ_StructureSupportInput Input;
    FBox Bounds;
    TArray<FIntVector> Cells;
    TSet<int32> TouchingIds;
    TMap<int32, int32> LinkCounts;
    float Support = 0.0f;
    int32 SupportedBy = INDEX_NONE;
};

enum class ERZ_StructureSupportPhase : uint8
{
    Idle = 0,
    CollectComponent = 1,
    SeedSupport = 2,
    Propagate = 3,
    EmitResults = 4,
};

// Decides which structure pieces stand. Pieces that touch are linked (a socket of one within 40
// units of the other's collision body); support starts at grounded pieces and loses a share per unit
// of distance as it flows along the links; a piece left below its minimum fails. Changes mark pieces
// dirty, and Advance works through the dirty connected groups within a time budget, one piece per
// step; results wait until the caller takes them.
class URZ_StructureSupportGraph : public UObject
{
    DECLARE_CLASS(URZ_StructureSupportGraph, UObject)

public:
    URZ_StructureSupportGraph() = default;

    void UpdateRecord(const FRZ_StructureSupportInput& Input);
    void RemoveRecord(int32 Id);
    void ResetGraph();
    void Advance(double BudgetMilliseconds);
    TArray<FRZ_StructureSupportResult> TakeResults(int32 MaxResults);
    bool HasPendingWork() const;
    TArray<FRZ_StructureSupportResult> GetSupportChain(int32 Id) const;
    TArray<FVector> GetNeighborLocations(int32 Id) const;
    int32 GetRecordCount() const { return Nodes.Num(); }
    int32 GetContactCount() const { return Contacts.Num(); }

    // The step that Advance runs next; exposed for tools that show the graph's progress.
    ERZ_StructureSupportPhase GetPhase() const { return Phase; }

private:
    // The pair of two pieces, smaller identifier in the high half.
    static uint64 ContactKey(int32 A, int32 B);
    using FLink = TPair<int32, int32>;

    void CancelPendingWork();
    void LinkNode(int32 Id);
    void UnlinkNode(int32 Id);
    void TryConnect(int32 A, int32 B);
    void Disconnect(int32 A, int32 B);
    bool SocketTouchesBody(const FRZ_StructureSupportNode& A, const FRZ_StructureSupportNode& B) const;
    void AddLink(int32 From, int32 To, int32 Delta);
    int32 AnchorOf(int32 Id) const;
    void RemoveChild(int32 ParentId, int32 ChildId);

    // One step of Advance; false when there is nothing left to do.
    bool Step();
    void StepIdle();
    void StepCollect();
    void StepSeed();
    void StepPropagate();
    void StepEmit();
    FRZ_StructureSupportResult MakeResult(const FRZ_StructureSupportNode& Node, bool bFailing) const;

    TMap<int32, FRZ_StructureSupportNode> Nodes;
    TMap<int32, TSet<int32>> ChildrenByParent;
    TMap<FIntVector, TSet<int32>> CellMembers;
    TSet<int32> OversizedIds;
    TMap<uint64, TArray<FLink>> Contacts;
    TSet<int32> DirtyIds;
    TArray<int32> ComponentIds;
    TSet<int32> VisitedIds;
    TArray<int32> PropagationQueue;
    TArray<FRZ_StructureSupportResult> PendingResults;
    int32 TakenResultCount = 0;
    int32 PhaseCursor = 0;
    bool bComponentReady = false;
    ERZ_StructureSupportPhase Phase = ERZ_StructureSupportPhase::Idle;
};
