#pragma once

#include "CoreMinimal.h"
#include "RZ_Task.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APCGVolume;
class UPCGComponent;
class URZ_WaitForAllPCGTasks_Task;

// A volume the generation task found, with the tag it was found by.
struct FRZ_PCGVolumeRecord
{
    DECLARE_STRUCT(FRZ_PCGVolumeRecord)

    TWeakObjectPtr<APCGVolume> Volume;
    FName Tag;

    // The volume's PCG component; null (with a warning) when the volume is gone.
    UPCGComponent* GetPCGComponent() const;
};

// Generates the PCG volumes that carry the given actor tags, one after another and each with the
// world seed, while the generation boost is on. Volumes generated at runtime are then waited for
// through an inner "Wait For All PCG Tasks".
//
// Volumes are deactivated when the task is made, so that nothing generates before its turn. A volume
// that is gone by its turn is skipped.
class URZ_GeneratePCG_Task : public URZ_Task
{
    DECLARE_CLASS(URZ_GeneratePCG_Task, URZ_Task)

public:
    URZ_GeneratePCG_Task() = default;

    void OnTaskCreated() override;
    void OnStartTask() override;

    void GenerateVolume(const FRZ_PCGVolumeRecord& Record);
    void OnPCGGenerationFinished(UPCGComponent* PCGComponent);
    void FinishGeneration();

    // Editable: the tags that select the volumes, in search order.
    TArray<FName> VolumeActorTags;
    // Editable: collect garbage once the inner wait has ended.
    bool ForceGarbageCollectionWhenDone = false;
    // Editable, editor-only: not read when a world is created.
    bool bShouldRunInEditorPreview = false;

    TArray<FRZ_PCGVolumeRecord> RegisteredPCGVolumes;
    TArray<TObjectPtr<UPCGComponent>> FinishedPCGComponents;
    TObjectPtr<URZ_WaitForAllPCGTasks_Task> WaitForAllPCGTasks;

private:
    // Generates the next record whose volume still exists, or ends the volume pass.
    void GenerateNextVolume();
    void OnAllVolumesGenerated();
    void OnWaitForAllPCGTasksFinished(URZ_Task* InnerTask);

    bool bGeneratedRuntimeVolume = false;
    bool bAllVolumesGenerated = false;
    // The record to generate next (records of vanished volumes are passed over).
    int32 NextRecordIndex = 0;
    // The component whose report is awaited.
    TWeakObjectPtr<UPCGComponent> PendingComponent;
};
