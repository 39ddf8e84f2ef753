#pragma once

#include "Construction/RZ_StructureRecord.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class ARZ_StructureGridActor;
class URZ_WorldCreationSubsystem;

// Where a record lives: the grid that holds it, that grid's chunk serial and the record's parent,
// as they were when the grid registered it.
struct FRZ_StructureRecordOwner
{
    TWeakObjectPtr<ARZ_StructureGridActor> Grid;
    int32 ChunkSerial = 0;
    int32 ParentStructureId = INDEX_NONE;
};

// Scripts announce placed and destroyed structure tiles through these (a placeable structure actor).
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FRZ_OnStructureTileChanged, AActor*, StructureTile);

// The world's shared construction state: it hands out structure ids, knows which grid holds each
// record and which pieces hang on each root piece, and reports the construction switches. The
// native class is abstract: a script class derives from it and answers ReceiveShouldCreateSubsystem.
class UTarnwickConstructionSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UTarnwickConstructionSubsystem, UWorldSubsystem)

public:
    UTarnwickConstructionSubsystem() = default;

    static UTarnwickConstructionSubsystem* Get(const UWorld* World);

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    // Script event: whether the subsystem is made for a world (no when scripts do not answer).
    virtual bool ReceiveShouldCreateSubsystem_Implementation() const { return false; }
    // Script event: the world's creation has finished (a continued world's save is loaded by then,
    // its structures restored), on every machine that creates the world. Content scripts place the
    // world's first structures here.
    virtual void ReceiveWorldCreated_Implementation() {}

    // Listens for the end of the world's creation, which raises ReceiveWorldCreated once.
    void OnWorldBeginPlay(UWorld& InWorld) override;
    void Deinitialize() override;

    // Raises HighestStructureId by one and answers it.
    FStructureId AllocateStructureId();
    int32 GetHighestStructureId() const { return HighestStructureId; }
    // HighestStructureId never goes below StructureId afterwards.
    void EnsureStructureIdAtLeast(FStructureId StructureId);

    // Grids call these whenever they gain or lose a record; false when a client ignores a
    // registration from a chunk older than the one that holds the record.
    bool RegisterRecord(ARZ_StructureGridActor* Grid, const FStructureRecord& Record);
    void UnregisterRecord(ARZ_StructureGridActor* Grid, int32 StructureId);

    ARZ_StructureGridActor* FindRecordGrid(FStructureId Id) const;
    bool FindGridRecord(FStructureId Id, FStructureRecord& Record) const;
    TArray<FStructureRecord> GetAttachedGridRecords(FStructureId ParentId) const;

    static bool IsConstructionFree();
    static bool IsStabilityDisabled();
    static bool IsUsingBuildingDrone();
    static bool IsUsingInstancedStructures();
    static bool IsLoggingEnabled();
    static bool IsDebugDrawingEnabled();
    static bool IsDebugDrawingSnaptToOtherEnabled();
    static bool IsDebugDrawingTargetSocketsEnabled();
    static bool IsDebugDrawingStabilityEnabled();
    static bool IsDebugDrawingHoveredStabilityEnabled();
    static double GetSlowOperationThresholdSeconds();

    FRZ_OnStructureTileChanged OnStructureTilePlaced;
    FRZ_OnStructureTileChanged OnStructureTileDestroyed;

private:
    void HandleWorldCreated();

    TMap<int32, FRZ_StructureRecordOwner> RecordOwners;
    TMap<int32, TSet<int32>> AttachedByParent;
    int32 HighestStructureId = 0;
    FDelegateHandle WorldCreatedHandle;
    TWeakObjectPtr<URZ_WorldCreationSubsystem> WorldCreation;
};
