#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Math/IntVector.h"
#include "PCGData.h"
#include "Templates/Function.h"
#include "UObject/ObjectPtr.h"

class AActor;
class UPCGComponent;
class UPCGGraph;
class UPCGManagedResource;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnPCGGraphGenerated, UPCGComponent* /*Component*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnPCGGraphCleaned, UPCGComponent* /*Component*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnPCGGraphStartGenerating, UPCGComponent* /*Component*/);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnPCGGraphCancelled, UPCGComponent* /*Component*/);

namespace PCGHelpers
{
// The box a component of that actor generates in, worked out from the actor as it stands now: a
// partition actor's cell, a PCG volume's box, a volume's brush, else the actor's location.
FBox GetGridBounds(const AActor* Actor, const UPCGComponent* Component);
}

// Runs a graph for its owner. On-load components generate when play begins, on-demand components
// when asked, runtime components in cells that the world's scheduler creates around generation
// sources. Generation runs over frames in the scheduler; OnPCGGraphGeneratedExternal reports the end.
class UPCGComponent : public UActorComponent
{
    DECLARE_CLASS(UPCGComponent, UActorComponent)

public:
    UPCGComponent();

    TObjectPtr<UPCGGraph> Graph;
    int32 Seed = 42;
    // Deactivated components do not generate; the scheduler skips them.
    bool bActivated = true;
    EPCGComponentGenerationTrigger GenerationTrigger = EPCGComponentGenerationTrigger::GenerateOnLoad;
    // Runtime generation: the side of a cell, and how far from a source cells are generated.
    uint32 GenerationGridSize = 25600;
    float RuntimeGenerationRadius = 51200.0f;

    UPCGGraph* GetGraph() const { return Graph; }
    void SetGraph(UPCGGraph* InGraph) { Graph = InGraph; }

    // Queues a generation. Refused (false) without graph or world, when deactivated, or when one is
    // running and bForce is false; bForce restarts a running one.
    bool Generate(bool bForce = false);
    bool GenerateLocal(bool bForce = false) { return Generate(bForce); }
    // Stops a running generation and forgets the output; runtime components also drop their cells.
    void Cleanup(bool bRemoveComponents = true);
    void CleanupLocal(bool bRemoveComponents = true) { Cleanup(bRemoveComponents); }
    void CancelGeneration();

    // What generations made in the world; released when the component cleans up or generates again.
    void AddToManagedResources(UPCGManagedResource* Resource);
    const TArray<TObjectPtr<UPCGManagedResource>>& GetManagedResources() const { return GeneratedResources; }
    void ForEachManagedResource(TFunctionRef<void(UPCGManagedResource*)> Function) const;

    bool IsGenerating() const { return CurrentGenerationTask != InvalidPCGTaskId; }
    FPCGTaskId GetGenerationTaskId() const { return CurrentGenerationTask; }
    bool IsGenerated() const { return bGenerated; }
    const FPCGDataCollection& GetGeneratedGraphOutput() const { return GeneratedGraphOutput; }
    bool IsPartitioned() const { return GenerationTrigger == EPCGComponentGenerationTrigger::GenerateAtRuntime; }

    // A runtime cell made by the scheduler for OriginalComponent, owned by the cell's partition actor.
    bool IsLocalComponent() const { return bIsComponentLocal; }
    UPCGComponent* GetOriginalComponent() const { return OriginalComponent; }
    FIntVector GetCellCoordinates() const { return CellCoordinates; }
    uint32 GetGenerationGridSize() const { return GenerationGridSize; }
    // Runtime generation: the side of the scheduler's cells (GenerationGridSize, at least 100 cm),
    // how far from a source a cell of that grid is generated, and how far it must be before it is
    // cleaned up again (a quarter further, so that a source on a border does not make cells flicker).
    // The scheduler's cells are XY columns: height does not count.
    uint32 GetRuntimeGridSize() const;
    double GetGenerationRadiusFromGrid(uint32 GridSize) const;
    double GetCleanupRadiusFromGrid(uint32 GridSize) const;
    static constexpr double CleanupRadiusScale = 1.25;

    // The region generated: a cell's box, the owner volume's box, or the owner's location.
    FBox GetGridBounds() const;

    // Set when a generation finished, cleared by clean-up.
    bool bGenerated = false;
    bool bIsComponentLocal = false;

    // A generation was queued (it runs over the next frames); it ends with Generated or Cancelled.
    FOnPCGGraphStartGenerating OnPCGGraphStartGeneratingExternal;
    FOnPCGGraphCancelled OnPCGGraphCancelledExternal;
    FOnPCGGraphGenerated OnPCGGraphGeneratedExternal;
    FOnPCGGraphCleaned OnPCGGraphCleanedExternal;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
    void OnRegister() override;
    void OnUnregister() override;
    static void AddReferencedObjects(UObject* InThis, class FReferenceCollector& Collector);

private:
    friend class UPCGSubsystem;
    void OnGenerationDone(FPCGDataCollection&& Output);
    void ReleaseManagedResources();

    FPCGTaskId CurrentGenerationTask = InvalidPCGTaskId;
    FPCGDataCollection GeneratedGraphOutput;
    TObjectPtr<UPCGComponent> OriginalComponent;
    TArray<TObjectPtr<UPCGManagedResource>> GeneratedResources;
    FIntVector CellCoordinates = FIntVector(0, 0, 0);
    FBox CellBounds;
};
