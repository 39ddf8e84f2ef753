#pragma once

#include "Engine/TimerHandle.h"
#include "Subsystems/WorldSubsystem.h"
#include "RZ_SpatialStreamingTypes.h"

#include <functional>

class URZ_SpatialStreamingSettings;
class URZ_SpatialStreamingSourceComponent;
class URZ_StreamingData;

// Keeps what is near the streaming sources loaded and lets the rest go. Elements register on named
// grids; every source activates the cells of each grid within the grid's range; an update loads the
// elements of cells that became active and unloads those of cells that stopped being active. Updates
// run on a repeating timer when a source has moved far enough, and whenever a source comes or goes.
class URZ_SpatialLoadingSubsystem : public UTickableWorldSubsystem
{
    DECLARE_CLASS(URZ_SpatialLoadingSubsystem, UTickableWorldSubsystem)

public:
    using FCreateElement = std::function<URZ_StreamingData*()>;

    static const FName DefaultGridName;

    URZ_SpatialLoadingSubsystem();

    bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Initialize(FSubsystemCollectionBase& Collection) override;
    TStatId GetStatId() const override;

    // Files a new element on the grid at the transform's location; -1 when nothing was registered.
    FRZ_StreamingHandle RegisterElement(FName GridName, const FTransform& Transform, const FCreateElement& Creator);
    void UnregisterElement(FRZ_StreamingHandle Handle);
    void RegisterStreamingSource(URZ_SpatialStreamingSourceComponent* Source);
    void UnregisterStreamingSource(URZ_SpatialStreamingSourceComponent* Source);
    // An element's thing moved: it is filed under the cell of its new location.
    void OnElementTransformUpdated(URZ_StreamingData* Element, const FTransform& NewTransform);
    // One update of every grid.
    void UpdateElements();

    const FRZ_StreamingGrid* FindGrid(FName GridName) const { return Grids.Find(GridName); }
    const TMap<FName, FRZ_StreamingGrid>& GetGrids() const { return Grids; }
    URZ_StreamingData* FindElement(FRZ_StreamingHandle Handle) const;
    bool IsUpdateTimerRunning() const { return UpdateTimerHandle.IsValid(); }
    // The periodic update timer, for those who ask the timer manager whether it is paused.
    FTimerHandle GetUpdateTimerHandle() const { return UpdateTimerHandle; }

    TArray<TObjectPtr<URZ_SpatialStreamingSourceComponent>> StreamingSources;
    TArray<FRZ_StreamingSourceState> SourceStates;
    TObjectPtr<const URZ_SpatialStreamingSettings> Settings;
    TMap<int32, TObjectPtr<URZ_StreamingData>> RegisteredElements;

private:
    void BuildGrids();
    void OnUpdateTimer();
    // Whether the source counts as changed since its state was last accepted.
    bool RefreshSourceState(int32 Index);
    bool RefreshAllSourceStates();
    void UpdateGrid(FRZ_StreamingGrid& Grid);
    // Collects the grid's elements that are loaded outside its active cells, from what may have
    // changed since the last update; appends them to ElementsToUnload in the order of
    // RegisteredElements.
    void CollectUnloads(FRZ_StreamingGrid& Grid);
    void ConsiderUnload(const FRZ_StreamingGrid& Grid, int32 Handle);
    // Notes that the element may be loaded outside an active cell of the grid.
    void NoteUnloadCheck(FRZ_StreamingGrid& Grid, int32 Handle) const;
    // Looks at the next slice of registered elements, so that one loaded behind the subsystem's back
    // far from every source is found within a bounded number of updates without each update
    // reading every element.
    void SweepForStrayLoads();
    // Adds (Delta 1) or removes (Delta -1) one source's cells from the grid's active counts and cells.
    static void ApplySourceCells(FRZ_StreamingGrid& Grid, const TArray<FRZ_CellKey>& Cells, int32 Delta);
    static void RemoveHandleFromCell(FRZ_StreamingGrid& Grid, const FRZ_CellKey& Key, int32 Handle);
    void ProcessElements();
    // Starts following the element's moves when it stands for something live that can move.
    void TrackMovement(const URZ_StreamingData* Element);
    // Files every followed element under the cell it has moved to; elements whose thing is gone
    // are no longer followed.
    void RefreshMovingElements();

    TMap<FName, FRZ_StreamingGrid> Grids;
    TArray<int32> ElementsToLoad;
    TArray<int32> ElementsToUnload;
    // The handles of ElementsToUnload, for the unregistration that their unloading causes.
    TSet<int32> UnloadingHandles;
    // The handles of elements whose thing is live and can move (loaded actors, hidden or shown).
    TSet<int32> MovingElements;
    int32 ProcessingHandle = -1;
    // The storage slot of RegisteredElements where the next sweep starts.
    int32 SweepCursor = 0;
    bool bUpdating = false;
    bool bUpdateRequested = false;
    FTimerHandle UpdateTimerHandle;
};
