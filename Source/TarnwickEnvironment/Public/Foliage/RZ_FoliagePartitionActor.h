#pragma once

#include "Containers/ArrayView.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class UStaticMesh;
class USceneComponent;
class URZ_FoliageReplacementWorldSubsystem;

// One removed foliage instance: its world transform and the mesh of the component it came from.
// Location travels quantized to a tenth of a unit, so every comparison uses the quantized form.
struct FRZ_ReplacedInstance : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZ_ReplacedInstance)

    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    FVector Scale = FVector::OneVector;
    TSoftObjectPtr<UStaticMesh> Mesh;

    FTransform GetTransform() const { return FTransform(Rotation.Quaternion(), Location, Scale); }
};

// The removal records of one world cell, replicated item by item. The server finds records by
// location through an index from a hash of the rounded location to every record with that hash;
// a lookup then checks each candidate's quantized location, so records whose rounded locations
// collide stay apart.
struct FRZ_ReplacedInstanceList : public FFastArraySerializer
{
    DECLARE_STRUCT(FRZ_ReplacedInstanceList)

    // The hash of a location: CRC-32/BZIP2 over the three int32 floor(c + 0.5) of its quantized
    // components, little-endian, X first.
    static uint32 HashLocation(const FVector& Location);

    // Appends a record of the world transform and mesh.
    void AddReplacedInstance(const FTransform& WorldTransform, const UStaticMesh* StaticMesh);
    // Restores the instance of the record at Location through the world's foliage replacement and
    // removes the record. A restore that fails keeps the record (and answers false), so that the
    // instance can come back later. False when no record is there.
    bool RemoveReplacedInstance(const FVector& Location);
    // The index of the record at Location (the last added of several), or INDEX_NONE.
    int32 FindReplacedInstance(const FVector& Location) const;
    // True when a record of that mesh (by path) lies at Location.
    bool ContainsInstance(const FVector& Location, const TSoftObjectPtr<UStaticMesh>& StaticMesh) const;
    // Rebuilds the index when it is out of date.
    void RebuildLocationIndex() const;
    // After the records changed from outside (a load): the next lookup rebuilds the index.
    void MarkLocationIndexDirty() { bLocationIndexDirty = true; }

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FRZ_ReplacedInstance, FRZ_ReplacedInstanceList>(ReplacedInstanceList, Parms, *this);
    }
    // Receiving side: removals restore their instances, additions and changes remove them.
    void PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize);
    void PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize);
    void PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize);

    TArray<FRZ_ReplacedInstance> ReplacedInstanceList;
    TWeakObjectPtr<AActor> Owner;

private:
    URZ_FoliageReplacementWorldSubsystem* GetSubsystem() const;
    void IndexRecord(int32 Index) const;
    void UnindexRecord(int32 Index) const;
    void ApplyRecords(const TArrayView<int32>& Indices) const;

    // Hash -> indices of the records with that hash, in the order they were entered.
    mutable TMap<uint32, TArray<int32>> LocationIndex;
    mutable bool bLocationIndexDirty = true;
    // The record count the index was built for; another count (a list replaced by a load, say)
    // means the index is out of date.
    mutable int32 IndexedCount = 0;
};

// Holds the removal records of one world cell of the foliage replacement. The server spawns one at
// the cell's snapped location on the first removal there and keeps it; its list replicates so that
// clients remove, remember and restore the same instances.
class ARZ_FoliagePartitionActor : public AActor
{
    DECLARE_CLASS(ARZ_FoliagePartitionActor, AActor)

public:
    ARZ_FoliagePartitionActor();

    void PostInitProperties() override;
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // With authority: enters the actor with the world's foliage replacement and removes the
    // recorded instances from the foliage that is there (at begin play, and again once a load has
    // filled the list).
    void ApplyLoadedRecords();
    // The cell the actor holds: that of its records (a load may leave the actor's own location
    // unset), else that of its location.
    FVector GetCellLocation() const;

    TObjectPtr<USceneComponent> PartitionActorRoot;
    FRZ_ReplacedInstanceList ReplacedInstances;
};
