/*
 * Keeps the instance indices wanted for an instanced mesh in step with the pooled foliage actors
 * that stand for them. The index list and the actor map are held apart: the removal methods drop
 * an index and hand its actor back to the pool, normalizing and appending touch only the list, and
 * EnsureFoliageActorToAllIndices then fills gaps in the map. The merging methods walk two lists
 * side by side, so both must be ascending.
 */
#include "Components/InstancedStaticMeshComponent.h"
#include "InteractionLiveness.h"
#include "InteractionTraceScope.h"
#include "RZ_InteractableFoliage.h"
#include "RZ_InteractableObjectPool.h"
#include "RZ_InteractionSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>

using RZInteraction::IsAlive;

IMPLEMENT_STRUCT(FMeshInstancedSnapshots)
    .Property("Indices", &ThisStruct::Indices, CPF_Edit | CPF_BlueprintVisible)
    .Property("InteractableFoliage", &ThisStruct::InteractableFoliage, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FInstancedMeshInteractableData)
    .Property("Actor", &ThisStruct::Actor, CPF_Edit | CPF_BlueprintVisible)
    .Property("MeshInstancedSnapshots", &ThisStruct::MeshInstancedSnapshots, CPF_Edit | CPF_BlueprintVisible);

namespace
{
auto CountedScope(const TCHAR* Step, int32 Count)
{
    return [Step, Count] { return FString::Printf(TEXT("%s Count: %d"), Step, Count); };
}

bool IsAscending(const TArray<int32>& Indices)
{
    return std::is_sorted(Indices.GetData(), Indices.GetData() + Indices.Num());
}

void SortAscending(TArray<int32>& Indices)
{
    std::sort(Indices.GetData(), Indices.GetData() + Indices.Num());
}
}

void FMeshInstancedSnapshots::NormalizeAndClampIndices(int32 InstanceCount)
{
    const FInteractionTraceScope Scope(CountedScope(TEXT("FMeshInstancedSnapshots::NormalizeAndClampIndices"), Indices.Num()));
    // Swap removal can lose the order, and std::unique drops only adjacent repeats, so the sort
    // has to sit between them. With 8 instances, {5, 2, 5, -1, 9} loses -1 and 9, is sorted to {2,
    // 5, 5} and ends as {2, 5}.
    Indices.RemoveAllSwap([InstanceCount](int32 Index) { return Index < 0 || Index >= InstanceCount; });
    if (!IsAscending(Indices)) SortAscending(Indices);
    int32* const First = Indices.GetData();
    const int32 Kept = static_cast<int32>(std::unique(First, First + Indices.Num()) - First);
    Indices.SetNum(Kept);
}

// Needs both lists ascending, since Wanted only moves forward. With Indices {1, 3, 5} and Desired
// {3, 4, 5}, the actor of 1 goes to the pool, 3 and 5 move down to slots 0 and 1, and the result
// is true.
bool FMeshInstancedSnapshots::RemoveNoLongerDesiredAndReturnActorToPool(const TArray<int32>& Desired, URZ_InteractableFoliageActorPool* Pool)
{
    const FInteractionTraceScope Scope(CountedScope(TEXT("FMeshInstancedSnapshots::RemoveNoLongerDesiredAndReturnActorToPool"), Indices.Num()));
    int32 Kept = 0;
    int32 Wanted = 0;
    for (int32 Current = 0; Current < Indices.Num(); ++Current)
    {
        const int32 Index = Indices[Current];
        while (Wanted < Desired.Num() && Desired[Wanted] < Index) ++Wanted;
        if (Wanted < Desired.Num() && Desired[Wanted] == Index)
        {
            Indices[Kept++] = Index;
            continue;
        }
        RemoveInteractableFoliageActorAndAddToPoolByIndex(Index, Pool);
    }
    // Compared before SetNum, after which the two counts would be equal every time.
    const bool bRemoved = Kept != Indices.Num();
    Indices.SetNum(Kept);
    return bRemoved;
}

void FMeshInstancedSnapshots::RemoveOutOfRangeIndices(const UInstancedStaticMeshComponent* Component, URZ_InteractableFoliageActorPool* Pool)
{
    const FInteractionTraceScope Scope(CountedScope(TEXT("FMeshInstancedSnapshots::RemoveOutOfRangeIndices"), Indices.Num()));
    // A null component counts as having no instances, so every index is dropped and its actor
    // handed back.
    const int32 InstanceCount = Component ? Component->GetInstanceCount() : 0;
    const int32 Removed = Indices.RemoveAllSwap([this, InstanceCount, Pool](int32 Index) {
        if (Index >= 0 && Index < InstanceCount) return false;
        RemoveInteractableFoliageActorAndAddToPoolByIndex(Index, Pool);
        return true;
    });
    // Moving the last index into a removed one's place breaks the order the merge relies on.
    if (Removed > 0) SortAscending(Indices);
}

void FMeshInstancedSnapshots::AppendIndicesSorted(const TArray<int32>& Sorted)
{
    const FInteractionTraceScope Scope(CountedScope(TEXT("FMeshInstancedSnapshots::AppendIndicesSorted"), Sorted.Num()));
    // Most frames nothing joins, and a fresh entry takes the list whole.
    if (Indices == Sorted) return;
    if (Indices.IsEmpty())
    {
        Indices = Sorted;
        return;
    }
    // A value found in both lists is taken once and both cursors advance. {1, 4} with {2, 4, 4}
    // gives {1, 2, 4}; the last 4 is stopped by the check against Union.Last().
    TArray<int32> Union;
    Union.Reserve(Indices.Num() + Sorted.Num());
    int32 Mine = 0;
    int32 Theirs = 0;
    while (Mine < Indices.Num() || Theirs < Sorted.Num())
    {
        int32 Next;
        if (Theirs >= Sorted.Num() || (Mine < Indices.Num() && Indices[Mine] < Sorted[Theirs])) Next = Indices[Mine++];
        else if (Mine >= Indices.Num() || Sorted[Theirs] < Indices[Mine]) Next = Sorted[Theirs++];
        else
        {
            Next = Indices[Mine++];
            ++Theirs;
        }
        if (Union.IsEmpty() || Union.Last() != Next) Union.Add(Next);
    }
    Indices = MoveTemp(Union);
}

void FMeshInstancedSnapshots::EnsureFoliageActorToAllIndices(UInstancedStaticMeshComponent* Component, URZ_InteractableFoliageActorPool* Pool)
{
    const FInteractionTraceScope Scope([this, Component] {
        const UStaticMesh* Mesh = Component ? Component->GetStaticMesh() : nullptr;
        return FString::Printf(TEXT("FMeshInstancedSnapshots::EnsureFoliageActorToAllIndices Count: %d Mesh: %s"), Indices.Num(),
                               Mesh ? *Mesh->GetName() : TEXT("None"));
    });
    InteractableFoliage.Reserve(Indices.Num());
    for (const int32 Index : Indices)
    {
        if (const TObjectPtr<ARZ_InteractableFoliage>* Held = InteractableFoliage.Find(Index))
        {
            if (IsAlive(Held->Get())) continue;
            // A dead actor's entry goes first so that a replacement can be fetched below; without
            // a pool the index is left with no entry.
            InteractableFoliage.Remove(Index);
        }
        if (!Pool) continue;
        FTransform Transform = FTransform::Identity;
        if (Component) Component->GetInstanceTransform(Index, Transform, true);
        ARZ_InteractableFoliage* Actor = Pool->DequeueActor(Component, Index, Transform);
        // An index that got no live actor stays out of the map, so the next call tries it again.
        if (IsAlive(Actor)) InteractableFoliage.Add(Index, Actor);
    }
}

// Forgets the entry even when its actor is already dead, but answers true only for a live one.
// Indices is left to the caller.
bool FMeshInstancedSnapshots::RemoveInteractableFoliageActorAndAddToPoolByIndex(int32 Index, URZ_InteractableFoliageActorPool* Pool)
{
    TObjectPtr<ARZ_InteractableFoliage> Actor;
    if (!InteractableFoliage.RemoveAndCopyValue(Index, Actor) || !IsAlive(Actor.Get())) return false;
    if (Pool) Pool->EnqueueActor(Actor.Get());
    return true;
}

// Clears only the map. Indices stays, so a later EnsureFoliageActorToAllIndices with a pool asks
// for actors again.
void FMeshInstancedSnapshots::ReturnAllActorsToPool(URZ_InteractableFoliageActorPool* Pool)
{
    for (TPair<int32, TObjectPtr<ARZ_InteractableFoliage>>& Entry : InteractableFoliage)
    {
        if (Pool) Pool->EnqueueActor(Entry.Value.Get());
    }
    InteractableFoliage.Empty();
}
