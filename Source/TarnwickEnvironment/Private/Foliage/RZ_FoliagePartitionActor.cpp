/*
 * Keeps the replicated and saved list of foliage instances removed in one cell, and passes changes
 * to that list on to the world subsystem. On the authority, records are added and removed through
 * the list's own methods, and loaded records are applied by ApplyLoadedRecords. On clients, the
 * replication callbacks apply or undo the records instead. Lookups by location go through a hash
 * index that is built on demand and has to follow each change to the array.
 */
#include "Foliage/RZ_FoliagePartitionActor.h"

#include "Components/SceneComponent.h"
#include "Engine/StaticMesh.h"
#include "Foliage/RZ_FoliageCells.h"
#include "Foliage/RZ_FoliageReplacementWorldSubsystem.h"
#include "Misc/Crc.h"
#include "UObject/ReflectionBuilder.h"

#include <bit>
#include <cmath>

IMPLEMENT_STRUCT(FRZ_ReplacedInstance)
    .Super<FFastArraySerializerItem>()
    .Property("Location", &ThisStruct::Location, CPF_SaveGame)
    .Property("Rotation", &ThisStruct::Rotation, CPF_SaveGame)
    .Property("Scale", &ThisStruct::Scale, CPF_SaveGame)
    .Property("Mesh", &ThisStruct::Mesh, CPF_SaveGame);

IMPLEMENT_STRUCT(FRZ_ReplacedInstanceList)
    .Super<FFastArraySerializer>()
    .Property("ReplacedInstanceList", &ThisStruct::ReplacedInstanceList, CPF_SaveGame);

IMPLEMENT_CLASS(ARZ_FoliagePartitionActor)
    .Property("PartitionActorRoot", &ThisClass::PartitionActorRoot, CPF_None)
    .Property("ReplacedInstances", &ThisClass::ReplacedInstances, CPF_SaveGame)
        .Replicated(COND_None);

uint32 FRZ_ReplacedInstanceList::HashLocation(const FVector& Location)
{
    static_assert(std::endian::native == std::endian::little, "the hash is defined over little-endian integers");
    const FVector Quantized = RZFoliageCells::QuantizeLocation(Location);
    // Hashing whole units after the rounding to tenths gives equal hashes to locations that
    // quantize alike. Different ones may collide: 12.3 and 12.4 both become 12 and share a bucket,
    // so lookups compare the locations again.
    const int32 Rounded[3] = {static_cast<int32>(std::floor(Quantized.X + 0.5)), static_cast<int32>(std::floor(Quantized.Y + 0.5)),
                              static_cast<int32>(std::floor(Quantized.Z + 0.5))};
    return FCrc::MemCrc_DEPRECATED(Rounded, static_cast<int32>(sizeof(Rounded)));
}

void FRZ_ReplacedInstanceList::IndexRecord(int32 Index) const
{
    LocationIndex.FindOrAdd(HashLocation(ReplacedInstanceList[Index].Location)).Add(Index);
}

void FRZ_ReplacedInstanceList::UnindexRecord(int32 Index) const
{
    // The hash is worked out from the record itself, so this has to run while the record still
    // stands at Index.
    const uint32 Hash = HashLocation(ReplacedInstanceList[Index].Location);
    TArray<int32>* Slots = LocationIndex.Find(Hash);
    if (!Slots) return;
    Slots->Remove(Index);
    if (Slots->IsEmpty()) LocationIndex.Remove(Hash);
}

void FRZ_ReplacedInstanceList::RebuildLocationIndex() const
{
    // The count check catches records added or dropped without the dirty flag, for example by
    // loading; the flag catches changes that leave the count the same.
    if (!bLocationIndexDirty && IndexedCount == ReplacedInstanceList.Num()) return;
    LocationIndex.Empty(ReplacedInstanceList.Num());
    for (int32 Index = 0; Index < ReplacedInstanceList.Num(); ++Index) IndexRecord(Index);
    bLocationIndexDirty = false;
    IndexedCount = ReplacedInstanceList.Num();
}

void FRZ_ReplacedInstanceList::AddReplacedInstance(const FTransform& WorldTransform, const UStaticMesh* StaticMesh)
{
    // The index is brought up to date before the append, because IndexedCount is set to the new
    // size below and would otherwise hide records that were not yet indexed.
    RebuildLocationIndex();
    FRZ_ReplacedInstance& Record = ReplacedInstanceList.AddDefaulted_GetRef();
    Record.Location = WorldTransform.GetTranslation();
    Record.Rotation = WorldTransform.GetRotation().Rotator();
    Record.Scale = WorldTransform.GetScale3D();
    Record.Mesh = StaticMesh;
    MarkItemDirty(Record);
    IndexRecord(ReplacedInstanceList.Num() - 1);
    IndexedCount = ReplacedInstanceList.Num();
}

int32 FRZ_ReplacedInstanceList::FindReplacedInstance(const FVector& Location) const
{
    RebuildLocationIndex();
    const TArray<int32>* Slots = LocationIndex.Find(HashLocation(Location));
    if (!Slots) return INDEX_NONE;
    // Goes from the last indexed slot back, so when several records share a location the one
    // indexed last is returned. The mesh plays no part here, unlike in ContainsInstance.
    for (int32 Slot = Slots->Num() - 1; Slot >= 0; --Slot)
    {
        const int32 Index = (*Slots)[Slot];
        if (RZFoliageCells::SameQuantizedLocation(ReplacedInstanceList[Index].Location, Location)) return Index;
    }
    return INDEX_NONE;
}

bool FRZ_ReplacedInstanceList::ContainsInstance(const FVector& Location, const TSoftObjectPtr<UStaticMesh>& StaticMesh) const
{
    RebuildLocationIndex();
    const TArray<int32>* Slots = LocationIndex.Find(HashLocation(Location));
    if (!Slots) return false;
    for (const int32 Index : *Slots)
    {
        const FRZ_ReplacedInstance& Record = ReplacedInstanceList[Index];
        if (Record.Mesh.ToSoftObjectPath() == StaticMesh.ToSoftObjectPath() && RZFoliageCells::SameQuantizedLocation(Record.Location, Location))
        {
            return true;
        }
    }
    return false;
}

// Puts the instance back into the world and then drops its record. False means either that no
// record matches or that the restore failed; after a failure the record stays, so the restore can
// be tried again. Without a subsystem the record is dropped with no restore.
bool FRZ_ReplacedInstanceList::RemoveReplacedInstance(const FVector& Location)
{
    const int32 Found = FindReplacedInstance(Location);
    if (Found == INDEX_NONE) return false;
    if (URZ_FoliageReplacementWorldSubsystem* Subsystem = GetSubsystem())
    {
        const FRZ_ReplacedInstance& Record = ReplacedInstanceList[Found];
        if (!Subsystem->RestoreInstance(Record.GetTransform(), Record.Mesh)) return false;
    }
    UnindexRecord(Found);
    const int32 Last = ReplacedInstanceList.Num() - 1;
    if (Found != Last)
    {
        // The last record is about to move into the gap, so it is unindexed under its old index
        // and indexed again under the new one. Removing index 1 of 5 moves record 4 to index 1.
        UnindexRecord(Last);
        ReplacedInstanceList.RemoveAtSwap(Found);
        IndexRecord(Found);
    }
    else
    {
        ReplacedInstanceList.RemoveAt(Found);
    }
    IndexedCount = ReplacedInstanceList.Num();
    // The fast array serializer has to be told of a removal, since there is no item left to mark
    // dirty.
    MarkArrayDirty();
    return true;
}

URZ_FoliageReplacementWorldSubsystem* FRZ_ReplacedInstanceList::GetSubsystem() const
{
    const AActor* OwnerActor = Owner.Get();
    return OwnerActor ? URZ_FoliageReplacementWorldSubsystem::Get(OwnerActor) : nullptr;
}

void FRZ_ReplacedInstanceList::ApplyRecords(const TArrayView<int32>& Indices) const
{
    URZ_FoliageReplacementWorldSubsystem* Subsystem = GetSubsystem();
    if (!Subsystem) return;
    for (const int32 Index : Indices)
    {
        if (!ReplacedInstanceList.IsValidIndex(Index)) continue;
        Subsystem->ApplyRemovedInstance(ReplacedInstanceList[Index].Location, ReplacedInstanceList[Index].Mesh);
    }
}

void FRZ_ReplacedInstanceList::PostReplicatedAdd(const TArrayView<int32>& AddedIndices, int32 FinalSize)
{
    // A replicated update can replace records without changing their number, which the count check
    // in RebuildLocationIndex would miss.
    bLocationIndexDirty = true;
    ApplyRecords(AddedIndices);
}

void FRZ_ReplacedInstanceList::PostReplicatedChange(const TArrayView<int32>& ChangedIndices, int32 FinalSize)
{
    bLocationIndexDirty = true;
    ApplyRecords(ChangedIndices);
}

// Runs while the records are still in the array, so their transform and mesh can be read to bring
// the instances back.
void FRZ_ReplacedInstanceList::PreReplicatedRemove(const TArrayView<int32>& RemovedIndices, int32 FinalSize)
{
    bLocationIndexDirty = true;
    URZ_FoliageReplacementWorldSubsystem* Subsystem = GetSubsystem();
    if (!Subsystem) return;
    for (const int32 Index : RemovedIndices)
    {
        if (!ReplacedInstanceList.IsValidIndex(Index)) continue;
        Subsystem->RestoreInstance(ReplacedInstanceList[Index].GetTransform(), ReplacedInstanceList[Index].Mesh);
    }
}

ARZ_FoliagePartitionActor::ARZ_FoliagePartitionActor()
{
    PartitionActorRoot = CreateDefaultSubobject<USceneComponent>(TEXT("PartitionActorRoot"));
    RootComponent = PartitionActorRoot;
    bReplicates = true;
    PrimaryActorTick.bCanEverTick = false;
}

void ARZ_FoliagePartitionActor::PostInitProperties()
{
    Super::PostInitProperties();
    // The list reaches the world through this owner; until it is set, GetSubsystem returns null
    // and records are neither applied nor restored.
    ReplacedInstances.Owner = this;
}

void ARZ_FoliagePartitionActor::BeginPlay()
{
    Super::BeginPlay();
    ApplyLoadedRecords();
}

// Runs at BeginPlay and again after a load. Repeating it does no harm: a cell that already has an
// actor keeps it, and a record whose instance is gone finds nothing to remove. Clients stop after
// the index is marked, because their records arrive through the replication callbacks.
void ARZ_FoliagePartitionActor::ApplyLoadedRecords()
{
    ReplacedInstances.MarkLocationIndexDirty();
    if (GetLocalRole() != ROLE_Authority) return;
    URZ_FoliageReplacementWorldSubsystem* Subsystem = URZ_FoliageReplacementWorldSubsystem::Get(this);
    if (!Subsystem) return;
    Subsystem->AdoptPartitionActor(this);
    for (const FRZ_ReplacedInstance& Record : ReplacedInstances.ReplacedInstanceList)
    {
        Subsystem->ApplyRemovedInstance(Record.Location, Record.Mesh);
    }
}

FVector ARZ_FoliagePartitionActor::GetCellLocation() const
{
    const TArray<FRZ_ReplacedInstance>& Records = ReplacedInstances.ReplacedInstanceList;
    // The subsystem files records by cell, so the first one stands for them all; the actor's own
    // position is used just when the list is empty.
    return Records.IsEmpty() ? GetActorLocation() : Records[0].Location;
}

void ARZ_FoliagePartitionActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (GetLocalRole() != ROLE_Authority)
    {
        if (URZ_FoliageReplacementWorldSubsystem* Subsystem = URZ_FoliageReplacementWorldSubsystem::Get(this))
        {
            for (const FRZ_ReplacedInstance& Record : ReplacedInstances.ReplacedInstanceList)
            {
                // Once the actor has left the client, its removals must no longer be applied to
                // components that register later. Instances already taken out are not put back
                // here.
                Subsystem->ClearPendingRemoval(Record.Location, Record.Mesh);
            }
        }
    }
    Super::EndPlay(EndPlayReason);
}
