#pragma once

// Manual PCG generation for the generation preview: the preview's own generation source, and the two
// preview tasks that generate the PCG volumes of a world-creation step one at a time and wait for the
// runtime scheduler to catch up.
//
// The source is what the runtime scheduler generates around while a preview runs. In the editor it
// instead takes the engine's scheduling over (TakeScheduling): it then offers no position and pauses
// or resumes runtime generation for the whole process through "pcg.RuntimeGeneration.Enable". The
// value the variable had when the source first touched it is kept and written back on Release, so a
// finished or abandoned preview leaves the engine's scheduling as it found it.

#include "CoreMinimal.h"
#include "Generation/RZ_WorldDebugPreviewTask.h"
#include "Internationalization/Text.h"
#include "Misc/Optional.h"
#include "PCGGenSourceBase.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class UPCGComponent;
class URZ_GeneratePCG_Task;
class UWorld;

namespace RZ_ManualPCG
{
// The local components of a component: the runtime cells the world's scheduler made for it.
TArray<UPCGComponent*> GetLocalComponents(const UPCGComponent* Component);
// A component is busy while it (or one of its local components) has a generation outstanding.
// A null component is not busy.
bool IsBusy(const UPCGComponent* Component);
bool IsGeneratedAtRuntime(const UPCGComponent* Component);
}

class URZ_ManualPCGSource : public UObject, public IPCGGenSourceBase
{
    DECLARE_CLASS(URZ_ManualPCGSource, UObject)

public:
    URZ_ManualPCGSource() = default;

    // The runtime scheduler's view of the source.
    void Tick() override { ++TickCount; }
    // Unset unless the source is active and does not control scheduling.
    TOptional<FVector> GetPosition() const override;
    // Unset while the source controls scheduling, else along world X.
    TOptional<FVector> GetDirection() const override;
    TOptional<FBox> GetViewFrustum(bool bIs2DGrid) const override { return TOptional<FBox>(); }
    bool IsLocal() const override { return true; }
    uint32 GetSourceId() const override { return GetUniqueID(); }

    // The editor mode: the source controls the engine's runtime scheduling from now on, and remembers
    // the value "pcg.RuntimeGeneration.Enable" has now for Release to write back.
    void TakeScheduling();
    // Pauses (writes 0) or resumes (writes back the first value seen) the engine's runtime generation,
    // keeping the variable's set-by priority. Nothing unless the source controls scheduling and has
    // not been released.
    void SetRuntimeGenerationEnabled(bool bEnable);
    // A runtime-generated component under this source's watch, once runtime generation was resumed
    // through it.
    bool IsRuntimeComponent(const UPCGComponent* Component) const;
    // After release: whether a watched runtime component (or one of its cells) still generates.
    bool IsRuntimeBusy() const;
    // Gives the source up: pauses the runtime generation it resumed and cancels its runtime
    // components' generation, leaves it inactive, writes the saved value of
    // "pcg.RuntimeGeneration.Enable" back and removes it from World's scheduler. A second release
    // only removes it from the scheduler again.
    void Release(UWorld* World);
    bool IsReleased() const { return bReleased; }

    FVector Position = FVector::ZeroVector;
    uint64 TickCount = 0;
    bool bActive = true;
    bool bControlsScheduling = false;
    bool bSchedulingResumed = false;
    TOptional<int32> SavedRuntimeGeneration;
    TOptional<int32> RequestedRuntimeGeneration;
    TArray<TWeakObjectPtr<UPCGComponent>> RuntimeComponents;

private:
    void RestoreRuntimeGeneration();

    bool bReleased = false;
};

// One component the PCG preview task generates.
struct FRZ_ManualPCGTarget
{
    TWeakObjectPtr<UPCGComponent> Component;
    // This task asked for its generation.
    bool bRequested = false;
    // It was among the manual source's runtime components when the task released.
    bool bRuntimeOwned = false;
};

// Stands in for "Generate PCG": generates the PCG volumes carrying the task's tags one at a time.
// On-demand components are cleaned and generated here, runtime components are left to the runtime
// scheduler around the manual source; each target's result is waited for before the next starts.
class URZ_WorldDebugPreviewPCG : public URZ_WorldDebugPreviewTask
{
    DECLARE_CLASS(URZ_WorldDebugPreviewPCG, URZ_WorldDebugPreviewTask)

public:
    URZ_WorldDebugPreviewPCG() = default;

    // Collects the targets (after ConfigureFromTask, whose tags it reads).
    void OnTaskCreated() override;
    void ConfigureFromTask(const URZ_Task* SourceTask) override;
    void TickTask() override;
    FText GetStatusText() const override;
    FRZ_WorldDebugPreviewProgress GetProgress() const override;
    bool IsIdle() const override;
    void ResetStop() override;
    bool Settle() override;
    void Release() override;
    bool CleanupStep() override;

    // Bound to the components' generated and cancelled events.
    void ManualPCGGenerated(UPCGComponent* Component);
    void ManualPCGAborted(UPCGComponent* Component);

    TArray<FName> VolumeActorTags;
    bool bForceGarbageCollectionWhenDone = false;
    // The components whose cancellation is bound to ManualPCGAborted, with the binding.
    TMap<TWeakObjectPtr<UPCGComponent>, FDelegateHandle> BoundComponents;
    TArray<FRZ_ManualPCGTarget> Targets;
    int32 CurrentIndex = 0;
    uint64 RequestTick = 0;
    bool bAwaitingResult = false;
    bool bGeneratedSignal = false;
    TOptional<FText> AbortReason;
    bool bStopIssued = false;
    bool bCleanupIssued = false;

private:
    URZ_ManualPCGSource* GetManualSource() const { return GenerationSource.Get(); }
    bool IsTouched(const FRZ_ManualPCGTarget& Target) const;
    bool IsAnyTouchedBusy() const;
    void BindAbortHandler(UPCGComponent* Component);
    void UnbindAbortHandlers();
    void BindGenerated(UPCGComponent* Component);
    void UnbindComponent(UPCGComponent* Component);

    // The bindings of ManualPCGGenerated, one per component.
    TMap<TWeakObjectPtr<UPCGComponent>, FDelegateHandle> GeneratedBindings;
};

// Stands in for "Wait For All PCG Tasks": resumes runtime generation through the manual source and
// waits until the scheduler has ticked it twice and has nothing left to do around it.
class URZ_WorldDebugPreviewWaitPCG : public URZ_WorldDebugPreviewTask
{
    DECLARE_CLASS(URZ_WorldDebugPreviewWaitPCG, URZ_WorldDebugPreviewTask)

public:
    URZ_WorldDebugPreviewWaitPCG() = default;

    void OnStartTask() override;
    void TickTask() override;

    uint64 StartTick = 0;
};
