#pragma once

// The mesh blend processor gives the blending mesh components of an actor their blend ids: a number
// from 7 to 252 written as id / 255 into the component's custom primitive data (or each instance's
// custom data) at the index that its material's "AutoBlendID" parameter reads. Meshes of one size
// class whose world boxes meet get different ids; the band an id lies in names its size class:
//
//   size class    band (counter)   reserve ids
//   Small         7 .. 59          61 62 63
//   Medium        70 .. 122        124 125 126
//   Large         133 .. 185       187 188 189
//   Extra_Large   196 .. 248       250 251 252
//
// Each band's counter steps by two and wraps, so it hands out S, S + 2, ..., S + 52, S + 1, ...,
// S + 51 and then S again. The boxes given each id are kept on a grid of 10000 x 10000 cells of the
// world's X-Y plane. Game thread only, within the activator's time budget: the processor can stop
// inside an actor when the deadline passes and go on with it at the next call.

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Math/IntPoint.h"
#include "MeshBlendOptions.h"
#include "MeshBlendPrimitiveDataIndexHelper.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "WorldPartition/WorldPartitionRuntimeCellTransformer.h"

class AActor;
class UMeshComponent;

// The boxes kept in one grid cell, in the order they were added, in chunks of 18.
struct FGridCell
{
    DECLARE_STRUCT(FGridCell)

    static constexpr int32 BoxesPerChunk = 18;

    void Add(const FBox& Box);
    // Removes one box equal to Box (the last box takes its place); false when the cell has none.
    bool RemoveOne(const FBox& Box);
    int32 Num() const { return NumBoxes; }
    // Whether a box of the cell, in order, satisfies the predicate (the first one that does ends it).
    template <typename PredicateType>
    bool AnyOf(PredicateType&& Predicate) const
    {
        for (const TArray<FBox>& Chunk : Boxes)
        {
            for (const FBox& Box : Chunk)
            {
                if (Predicate(Box)) return true;
            }
        }
        return false;
    }

    TArray<TArray<FBox>> Boxes;
    int32 NumBoxes = 0;
};

// The world boxes that carry one blend id, by the cells they cover (height is not part of a cell).
struct FBlendValueBucket
{
    DECLARE_STRUCT(FBlendValueBucket)

    static constexpr double CellsPerUnit = 0.0001;

    // The cell of a coordinate: floor(Coordinate x 0.0001).
    static int32 CellOf(double Coordinate);
    // Whether a kept box meets Box on X, Y and Z (touching faces count).
    bool Overlaps(const FBox& Box) const;
    // Keeps Box in every cell it covers.
    void AddBox(const FBox& Box);
    // Takes one box equal to Box out of every cell it covers (cells left empty go).
    void RemoveBox(const FBox& Box);

    TMap<FIntPoint, FGridCell> GridCells;
};

class UMeshBlendProcessor : public UObject
{
    DECLARE_CLASS(UMeshBlendProcessor, UObject)

public:
    UMeshBlendProcessor() = default;

    // Gives the actor's blending mesh components their ids and marks each one, then the actor, with
    // "AutoBlend_HasPrimitiveData" (once). False when the deadline passed first: the position is
    // kept, and the next call with the same actor goes on there (a call with another actor starts
    // that one afresh). Actor must be valid.
    bool ActivateActor(AActor* Actor, double Deadline);
    // The id for a world box of a size class: the first of 21 counter values, then of the class's
    // three reserve ids, whose boxes do not meet it (the box is kept under it); when all conflict,
    // the next counter value (the box is not kept). 0 for Disabled or no size class.
    uint8 AssignAutoBlendId(const FBox& WorldBox, EAutoBlendOption Option);
    // The size class's counter value; the counter moves on. 0 (nothing moves) for any other option.
    uint8 GetNextBlendId(EAutoBlendOption Option);
    // Forgets every kept box and cached index and any actor under way; the counters stay.
    void Reset();
    // Forgets the boxes kept for the component's ids (its ids are being replaced or taken away).
    void ForgetComponent(const UMeshComponent* Component);
    // Forgets the boxes kept for the ids of every mesh component of the actor.
    void ForgetActor(const AActor* Actor);
    // How many boxes are kept for the component's ids.
    int32 NumKeptBoxesOf(const UMeshComponent* Component) const;

    // The float written for an id: id x 1/255 in double precision, stored as a float.
    static float BlendIdToFloat(uint8 Id) { return static_cast<float>(static_cast<double>(Id) * (1.0 / 255.0)); }

    int32 NextSmallId = 7;
    int32 NextMediumId = 70;
    int32 NextLargeId = 133;
    int32 NextExtraLargeId = 196;
    int32 NextComponentIndex = 0;
    int32 NextInstanceIndex = 0;
    TWeakObjectPtr<AActor> ActiveActor;
    TMap<uint8, FBlendValueBucket> BlendValueBucket;
    FMeshBlendPrimitiveDataIndexHelper PrimitiveDataIndexHelper;

private:
    struct FKeptBox
    {
        uint8 Id = 0;
        FBox Box;
    };

    uint8 AssignAutoBlendIdInternal(const FBox& WorldBox, EAutoBlendOption Option, bool& bOutKept);
    uint8 AssignAutoBlendIdFor(const FBox& WorldBox, EAutoBlendOption Option, const UMeshComponent* Component);
    bool TryKeep(uint8 Id, const FBox& WorldBox);
    void WatchActor(AActor* Actor);
    void HandleActorDestroyed(AActor* Actor);
    void ForgetDestroyedComponents();

    // The boxes kept for each component's ids, so they leave the buckets when the ids do.
    TMap<TWeakObjectPtr<const UMeshComponent>, TArray<FKeptBox>> KeptBoxes;
    // Actors whose destruction the processor hears of.
    TSet<TWeakObjectPtr<AActor>> WatchedActors;
    // Once KeptBoxes reaches this many components, those destroyed without their actor are forgotten.
    int32 ForgetDestroyedThreshold = 1024;
};

// Transforms world-partition cells for mesh blending; it holds a processor of its own and adds
// nothing to the engine's transformer.
class UMeshBlendWorldPartitionRuntimeCellTransformer : public UWorldPartitionRuntimeCellTransformer
{
    DECLARE_CLASS(UMeshBlendWorldPartitionRuntimeCellTransformer, UWorldPartitionRuntimeCellTransformer)

public:
    UMeshBlendWorldPartitionRuntimeCellTransformer();

    TObjectPtr<UMeshBlendProcessor> MeshBlendProcessor;
};
