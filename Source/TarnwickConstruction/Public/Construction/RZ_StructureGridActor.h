#pragma once

#include "Construction/RZ_StructureRecord.h"
#include "Construction/RZ_StructureSupportVisual.h"
#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/SoftObjectPtr.h"

class UInstancedStaticMeshComponent;
class UStaticMesh;
class URZ_StructureAsset;
class UTarnwickConstructionSubsystem;

// Holds structure records in the world and replicates them. The server adds, removes and grounds
// records; clients receive the changed items of a runtime chunk's list, compare the whole list with
// what they saw before and raise the added and removed events for what changed.
//
// Roles: a runtime chunk (bIsRuntimeChunk) holds a bounded share of the pieces near one place and is
// the only kind that replicates its lists; an inline grid carries records authored on it in a
// level; a template grid realizes a structure template (Template); the primary grid is the one
// through which pieces are placed freely.
class ARZ_StructureGridActor : public AActor
{
    DECLARE_CLASS(ARZ_StructureGridActor, AActor)

public:
    ARZ_StructureGridActor();

    static constexpr int32 MaxChunkRecords = 128;
    static constexpr int32 MaxChunkBytes = 24576;

    // ---- Script-callable operations (the mutating ones act only with authority).
    FStructureId AddStructureRecord(const FPrimaryAssetId& AssetId, const FTransform& Transform, FGameplayTag ArtMeshOverrideType, FGuid CompoundId,
                                    bool bGrounded, bool bGroundedOnActor, FStructureId ParentStructureId, FGameplayTag SocketTag);
    bool RemoveStructureRecord(FStructureId StructureId);
    bool FindStructureRecord(FStructureId StructureId, FStructureRecord& OutRecord) const;
    TArray<FStructureRecord> GetStructureRecords() const { return StructureRecords.Items; }
    int32 GetStructureRecordCount() const { return StructureRecords.Items.Num(); }
    void SetRecordGrounding(FStructureId StructureId, bool bInGrounded, bool bInGroundedOnActor);
    void MarkAllRecordsDirty();
    bool HasReceivedInitialRecords() const;
    bool IsCurrentRecordOwner(FStructureId Id) const;
    int32 GetEstimatedRecordBytes() const;
    bool HasTemplate() const { return !Template.IsNull(); }
    void ClearEditorPreviewComponents() {}

    // ---- Records authored on a level's grid (script-callable).
    // Appends an authored record (grounding not yet decided) with an identifier one above the
    // actor's own largest; no authority needed (the editor authors them).
    FStructureId AuthorRecord(const FPrimaryAssetId& AssetId, const FTransform& Transform, FGameplayTag ArtMeshOverrideType, FGuid CompoundId,
                              FStructureId ParentStructureId, FGameplayTag SocketTag);
    // Where an authored record's transform stands in the world now (authored records follow the actor).
    FTransform GetAuthoredRecordWorldTransform(const FTransform& Transform) const;
    void RebaseAuthoredRecords();
    void ReassignAuthoredRecordIds();
    void RepairInvalidRecordIds();
    TArray<FStructureRecord> GetEditorRecords() const;
    void InitializeTemplate();
    // Around the save of a migrated inline grid: its list holds all of its records meanwhile.
    void PrepareLegacyRecordsForSave();
    void FinishLegacyRecordsSave();
    // The identity of a quarantined record: a digest of all of its fields.
    static FString MakeQuarantineKey(const FStructureRecord& Record);
    // The instance identity of the template this grid realizes: stable for one placement in one level.
    FGuid MakeTemplateInstanceId() const;
    // A name-based identity of Text (version 3 layout) from its BLAKE3 digest.
    static FGuid MakeNameBasedGuid(const FString& Text);
    bool HasMigratedInlineRecords() const { return bInlineRecordsMigrated; }

    // ---- Support values for display (script-callable).
    // Server, runtime chunk holding the piece: publishes its support (a cladding piece shows its root's).
    void PublishStructureSupportVisual(FStructureId StructureId, float Support);
    // Server: a cladding piece takes its root piece's current support visual.
    void CopyStructureSupportVisual(FStructureId StructureId);
    // The piece's support while its visual is active (the second after the server changed it).
    bool GetActiveStructureSupportVisual(FStructureId StructureId, float& OutSupport, float& OutLocalStartTime) const;
    // Writes highlight (float 11), the visual's local start time (29), support (30) and whether it is
    // active (31) into one instance's custom data, when they differ.
    void WriteStructureInstanceVisuals(UInstancedStaticMeshComponent* Component, int32 InstanceIndex, float Highlight, float Support,
                                       float LocalStartTime, bool bActive) const;
    const FStructureSupportVisual* FindSupportVisual(FStructureId StructureId) const;
    // A layer component for one mesh, "StructureMesh_" and the MD5 of the mesh's path name in
    // lowercase hexadecimal, attached to the root and registered; none when the actor has one for
    // that mesh already. The caller sets the mesh.
    UInstancedStaticMeshComponent* CreateStructureMeshLayerComponent(UStaticMesh* Mesh);
    // Before a layer's first instance (not on a dedicated server): each material slot gets a dynamic
    // instance of its material with "RZ_StructureInstanceVisualsV1" set to 1, and the layer carries
    // at least 32 custom data floats. False, with nothing changed, when the layer has instances or no
    // slots, or a slot's material is missing or does not expose that parameter.
    bool InitializeStructureInstanceMaterials(UInstancedStaticMeshComponent* Component) const;
    // Whether the component can ever affect navigation (a registered one joins or leaves the
    // navigation data at once).
    void SetComponentAffectsNavigation(UActorComponent* Component, bool bCanAffect);

    // Appends a record placed on this grid: registers it, widens the cull distance, announces it.
    // A runtime chunk takes it only while it has room.
    void RecordAdded(const FStructureRecord& Record);
    // Whether a runtime chunk has room for that many more records of that many more bytes.
    bool CanAcceptRecords(int32 AdditionalCount, int32 AdditionalBytes) const;
    // A runtime chunk's cull distance grows to reach Radius around Center (and its owner chunk's too).
    void UpdateNetCullDistance(const FVector& Center, double Radius);
    // Server, runtime chunk: the cull distance grows to reach the box around all of the chunk's
    // components (those without collision too).
    void RefreshChunkRelevance();
    bool IsEndingPlay() const { return bEndingPlay; }

    // ---- Script events.
    virtual void ReceiveStructureRecordAdded_Implementation(const FStructureRecord& Record) {}
    virtual void ReceiveStructureRecordRemoved_Implementation(const FStructureRecord& Record) {}
    virtual void ReceiveStructureSupportVisualChanged_Implementation(FStructureId StructureId) {}
    virtual void ReceiveRebuildStructureInstances_Implementation() {}
    // Raise the events above with a copy of the record (no replication identity).
    void NotifyRecordAdded(const FStructureRecord& Record);
    void NotifyRecordRemoved(const FStructureRecord& Record);
    void NotifySupportVisualChanged(FStructureId StructureId);

    // Client: the replicated lists or the ready flag changed; compares them with what was seen.
    void OnRep_ReplicatedRecords();

    void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) override;

    // ---- Reflected state.
    bool bIsPrimaryGridActor = false;
    TSoftObjectPtr<URZ_StructureAsset> Template;
    FGuid PlacementId;
    FGuid TemplateInstanceId;
    int32 RealizedTemplateVersion = 0;
    bool bIsRuntimeChunk = false;
    int32 ChunkSerial = 0;
    TObjectPtr<ARZ_StructureGridActor> ChunkSaveOwner;
    FStructureRecordArray StructureRecords;
    FStructureSupportVisualArray SupportVisuals;
    bool bChunkReady = false;
    TArray<FStructureRecord> UnloadedChunkRecords;
    TArray<FStructureRecord> QuarantinedInlineRecords;
    FTransform AuthoredActorTransform = FTransform::Identity;
    bool bAuthoredRecordsRebased = false;

protected:
    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
    // What a client last saw of an item: its replication identifier and the keys that move when it
    // changes (its own key, and the list's key of the update that last brought it).
    struct FRecordKey
    {
        int32 ReplicationID = INDEX_NONE;
        int32 ReplicationKey = INDEX_NONE;
        int32 ArrayReplicationKey = INDEX_NONE;
        bool operator==(const FRecordKey&) const = default;
    };
    template <typename ItemType>
    static TMap<int32, FRecordKey> KeysOf(const TArray<ItemType>& Items);

    UTarnwickConstructionSubsystem* GetConstructionSubsystem() const;
    FTransform GetRootWorldTransform() const;
    void MigrateInlineRecordsToChunks();
    void WriteSupportVisual(FStructureId StructureId, float Support, float ServerChangeTime);
    bool CanPublishSupport(FStructureId StructureId) const;
    FStructureRecord* FindRecord(FStructureId StructureId);
    void ReconcileRecords();
    void ReconcileSupportVisuals();
    void RefreshReplication();

    TMap<int32, FRecordKey> LastRecordKeys;
    TMap<int32, FStructureRecord> LastRecordSnapshots;
    TMap<int32, FRecordKey> LastSupportVisualKeys;
    bool bInlineRecordsMigrated = false;
    bool bEndingPlay = false;
};
