#pragma once

// The foliage view: one observation per foliage removal record (each foliage partition actor's
// replicated list of removed instances) inside the map area; in the statistics capture, one row of
// the "Foliage replacement" table per original mesh instead. It tells only what the records hold:
// the original instance index, the live replacement actor and the restore deadline are not there,
// and the details say so.
//
// The world is read once per capture into a snapshot kept in the capture context under
// "game.Foliage"; its mesh list grows while the observation pass and the statistics pass use it.

#include "CoreMinimal.h"
#include "Math/Box2D.h"
#include "UObject/SoftObjectPath.h"

#include <memory>

class ARZ_FoliagePartitionActor;
class UWorld;
struct FRZ_ReplacedInstance;
struct FRZ_WorldDebugCaptureContext;
struct FRZ_WorldDebugFrame;
struct FRZ_WorldDebugStatGroup;

struct FRZ_WorldDebugFoliagePartition
{
    // Valid for the capture.
    ARZ_FoliagePartitionActor* Partition = nullptr;
    // The partition's observation key (its object path).
    FString Name;
};

struct FRZ_WorldDebugFoliageMesh
{
    // Empty when the record's mesh is unset.
    FSoftObjectPath Path;
    // The path as text, or "unassigned-mesh".
    FString Key;
    // The path's asset name, or "Unknown foliage mesh".
    FString Label;
};

struct FRZ_WorldDebugFoliageSnapshot
{
    // Partitions with records, in the capture context's actor order.
    TArray<FRZ_WorldDebugFoliagePartition> Partitions;
    TArray<FRZ_WorldDebugFoliageMesh> Meshes;
    TMap<FSoftObjectPath, int32> MeshIndex;
};

// The hook's view: observations of layer 4 inside Bounds, or, in the statistics capture, the
// frame's first table of layer 4 filled.
void CaptureFoliageView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds);
std::shared_ptr<FRZ_WorldDebugFoliageSnapshot> ReadFoliageSnapshot(FRZ_WorldDebugCaptureContext& Context);
// The index of the record's mesh in the snapshot's meshes, added when new.
int32 FindOrAddFoliageMesh(FRZ_WorldDebugFoliageSnapshot& Snapshot, const FRZ_ReplacedInstance& Record);
// One row per mesh; an assigned replication id counts once per partition.
void FillFoliageStats(FRZ_WorldDebugFoliageSnapshot& Snapshot, FRZ_WorldDebugStatGroup& Table);

// The partition's name, ":replacement:", then "id:" and the replication id, or "index:" and the
// record's place in its list while it has no id.
FString MakeFoliageObservationKey(const FString& PartitionName, int32 ReplicationID, int32 ListIndex);

// The "game.Foliage" capture hook (order 21, also in the statistics capture): the view in a game
// world when the query asks for the Foliage layer.
void GameFoliageHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame);
