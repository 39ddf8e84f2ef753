#pragma once

#include "CoreMinimal.h"
#include "Math/IntVector.h"
#include "PCGContext.h"
#include "Subsystems/WorldSubsystem.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

class APCGPartitionActor;
class UPCGComponent;
class IPCGGenSourceBase;
class UPCGGenSourceComponent;
class UPCGGraph;

// The world's generation scheduler. Each frame it first manages runtime cells (ticks every
// generation source while runtime generation is enabled, then creates the cells
// of runtime components around the generation sources, nearest first, at most
// "pcg.RuntimeGeneration.NumGeneratingComponents" generating at once, none while
// "pcg.RuntimeGeneration.Enable" is off; cells far from every source are cleaned up), then runs
// queued generations node step by node step until "pcg.FrameTime" milliseconds of its clock have
// passed (at least one step per frame).
class UPCGSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(UPCGSubsystem, UTickableWorldSubsystem)

public:
    static UPCGSubsystem* GetInstance(const UWorld* World);

    void Tick(float DeltaTime) override;
    TStatId GetStatId() const override { return TStatId(TEXT("UPCGSubsystem")); }
    void Deinitialize() override;

    // The clock of the frame budget (seconds); the platform clock unless a test sets another.
    void SetClock(TFunction<double()> InClock);
    double Now() const;

    FPCGTaskId ScheduleGeneration(UPCGComponent* Component);
    void CancelGeneration(UPCGComponent* Component);
    int32 GetNumQueuedTasks() const { return Tasks.Num(); }
    // Element steps run in the last frame.
    int32 GetStepsLastFrame() const { return StepsLastFrame; }

    // Components and source components register while they are registered; other sources register
    // for as long as they want generation around them (an object may register once).
    void RegisterComponent(UPCGComponent* Component);
    void UnregisterComponent(UPCGComponent* Component);
    void RegisterGenSource(IPCGGenSourceBase* Source);
    void UnregisterGenSource(IPCGGenSourceBase* Source);

    // The registered generation source components that still exist, in registration order.
    TArray<UPCGGenSourceComponent*> GetAllGenSources() const;
    // Every registered generation source whose object still exists, in registration order.
    TArray<IPCGGenSourceBase*> GetAllGenSourceInterfaces() const;
    // The registered (not local) components that still exist, in registration order.
    TArray<UPCGComponent*> GetAllRegisteredComponents() const;

    // The cells the scheduler made for a runtime component, in cell order.
    TArray<UPCGComponent*> GetRuntimeCells(const UPCGComponent* Original) const;
    // Cleans up and drops the cells of a runtime component; the ones still in range come back.
    void RefreshRuntimeGenComponent(UPCGComponent* Original);
    // True while a cell of an active runtime component near the source's position is missing or
    // generating. False for a null source or one without a position.
    bool IsRuntimeGenerationPending(const IPCGGenSourceBase* Source) const;

    static void AddReferencedObjects(UObject* InThis, class FReferenceCollector& Collector);

private:
    struct FTask;
    struct FCellSet;
    // A registered source: its object (which may die) and the interface it registered as.
    struct FGenSourceEntry
    {
        TWeakObjectPtr<UObject> Object;
        IPCGGenSourceBase* Source = nullptr;
    };

    void UpdateRuntimeCells();
    void ExecuteTasks();
    bool StepTask(FTask& Task);
    void FinishTask(int32 TaskIndex);
    TArray<FIntVector> CellsInRange(const UPCGComponent& Original, double RadiusScale) const;
    TArray<FVector> GetSourceLocations() const;
    int32 CountGeneratingCells() const;
    void DestroyCell(UPCGComponent* Cell);
    APCGPartitionActor* FindOrSpawnPartitionActor(uint32 GridSize, const FIntVector& Coords);

    TArray<TSharedPtr<FTask>> Tasks;
    TArray<TWeakObjectPtr<UPCGComponent>> RuntimeComponents;
    TArray<FGenSourceEntry> GenSources;
    TMap<const UPCGComponent*, TSharedPtr<FCellSet>> Cells;
    TArray<TWeakObjectPtr<APCGPartitionActor>> PartitionActors;
    TFunction<double()> Clock;
    FPCGTaskId NextTaskId = 1;
    int32 StepsLastFrame = 0;
};
