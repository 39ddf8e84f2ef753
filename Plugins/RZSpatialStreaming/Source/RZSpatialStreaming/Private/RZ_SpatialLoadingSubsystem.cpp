/*
 * Loads and unloads registered elements according to how near they are to the streaming sources.
 * Elements are filed by location in the cells of named grids; each source keeps the cells within a
 * grid's range active, and a count per cell lets sources overlap. An update, started by the timer
 * when a source has changed or by adding or removing a source, refiles moving elements, brings the
 * active cells up to date, collects what to load and unload, and then processes both lists.
 * StreamingSources, SourceStates and the SourceCells of each grid share one index and must change
 * together.
 */
#include "RZ_SpatialLoadingSubsystem.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformTime.h"
#include "Logging/StructuredLog.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZSpatialStreamingLog.h"
#include "RZ_SpatialStreamingDebugDelegates.h"
#include "RZ_SpatialStreamingSettings.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingData.h"
#include "RZ_SubsystemBackedByRepActor.h"
#include "TimerManager.h"

#include <cmath>

// BuildGrids builds a grid of this name after the configured ones, so falling back to it finds a
// grid.
const FName URZ_SpatialLoadingSubsystem::DefaultGridName(TEXT("Default"));

namespace
{
// Handles come from one counter for the whole process; the first handle is 1.
int32 GLastStreamingHandle = 0;

// A grid searches (2R + 1)^2 (or ^3) offsets around every source; beyond this many cells per side the
// grid would cost more than any world needs.
constexpr int64 MaxCellsPerSide = 1024;

// Registered elements looked at by each update's sweep for loads made behind the subsystem's back.
constexpr int32 SweepSlice = 256;

bool DebugUpdateListening()
{
    return FRZ_SpatialStreamingDebugDelegates::UpdateListenerCount > 0;
}

bool IsUsable(const UObject* Object)
{
    return Object && IsValid(Object);
}
}

URZ_SpatialLoadingSubsystem::URZ_SpatialLoadingSubsystem() = default;

bool URZ_SpatialLoadingSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return Outer && RZ_IsGameWorldType(Outer->GetWorld());
}

TStatId URZ_SpatialLoadingSubsystem::GetStatId() const
{
    RETURN_QUICK_DECLARE_CYCLE_STAT(URZ_SpatialLoadingSubsystem, STATGROUP_Tickables);
}

// Turns each usable setting into a grid with a precomputed list of offsets, which UpdateGrid lays
// around every contributing source. For the default grid, 12000 / 4000 gives a reach of 3 and 7 x
// 7 = 49 offsets; a 3D grid of the same size would have 343.
void URZ_SpatialLoadingSubsystem::BuildGrids()
{
    Grids.Empty();
    const URZ_SpatialStreamingSettings* Config = GetDefault<URZ_SpatialStreamingSettings>();

    TArray<FRZ_PartitionedGridSettings> AllSettings = Config->GridSettings;
    FRZ_PartitionedGridSettings Default;
    Default.GridMode = ERZ_SpatialStreamingGridType::Grid2D;
    Default.GridName = DefaultGridName;
    Default.CellSize = 4000.0f;
    Default.MaxRange = 12000.0f;
    Default.DebuggingColor = FColor::Green;
    // Added last, so a configured grid of the same name is replaced by this one when the map takes
    // it.
    AllSettings.Add(Default);

    for (const FRZ_PartitionedGridSettings& GridSettings : AllSettings)
    {
        // The negated test rejects a NaN cell size along with zero and negative ones.
        if (!(GridSettings.CellSize > 0.0f) || !FMath::IsFinite(GridSettings.CellSize) || !FMath::IsFinite(GridSettings.MaxRange))
        {
            UE_LOG(LogRZSpatialStreaming, Warning,
                   TEXT("URZ_SpatialLoadingSubsystem::BuildGrids: Grid %s has cell size %f and range %f; it is not built."),
                   *GridSettings.GridName.ToString(), GridSettings.CellSize, GridSettings.MaxRange);
            continue;
        }
        const float CellsPerRange = std::ceil(GridSettings.MaxRange / GridSettings.CellSize);
        // A reach of -1 leaves the loops below without a single pass, so the grid exists but has
        // no offsets and never activates a cell.
        const int64 Reach = CellsPerRange > 0.0f ? static_cast<int64>(CellsPerRange) : (CellsPerRange < 0.0f ? -1 : 0);
        if (Reach > MaxCellsPerSide)
        {
            UE_LOG(LogRZSpatialStreaming, Warning,
                   TEXT("URZ_SpatialLoadingSubsystem::BuildGrids: Grid %s has cell size %f and range %f; it is not built."),
                   *GridSettings.GridName.ToString(), GridSettings.CellSize, GridSettings.MaxRange);
            continue;
        }

        FRZ_StreamingGrid Grid;
        Grid.Settings = GridSettings;
        const double CellSize = GridSettings.CellSize;
        const bool b3D = GridSettings.GridMode == ERZ_SpatialStreamingGridType::SpatialGrid3D;
        for (int64 IX = -Reach; IX <= Reach; ++IX)
        {
            for (int64 IY = -Reach; IY <= Reach; ++IY)
            {
                const int64 ZReach = b3D ? Reach : 0;
                for (int64 IZ = -ZReach; IZ <= ZReach; ++IZ)
                {
                    Grid.Offsets.Add(FVector(IX * CellSize, IY * CellSize, IZ * CellSize));
                }
            }
        }
        Grid.SourceCells.SetNum(StreamingSources.Num());
        Grids.Add(GridSettings.GridName, MoveTemp(Grid));
    }
}

void URZ_SpatialLoadingSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // Must be set before any source state is refreshed, as that reads UpdateDistance from it.
    Settings = GetDefault<URZ_SpatialStreamingSettings>();
    BuildGrids();

    UWorld* World = GetWorld();
    if (World && Settings->StartStreamingOnBeginPlay && !UpdateTimerHandle.IsValid())
    {
        World->GetTimerManager().SetTimer(UpdateTimerHandle, this, &ThisClass::OnUpdateTimer, static_cast<float>(Settings->UpdateRate),
                                          true);
    }
    if (UpdateTimerHandle.IsValid() && StreamingSources.Num() > 0 && RefreshAllSourceStates())
    {
        UpdateElements();
    }
}

URZ_StreamingData* URZ_SpatialLoadingSubsystem::FindElement(FRZ_StreamingHandle Handle) const
{
    const TObjectPtr<URZ_StreamingData>* Found = RegisteredElements.Find(Handle.Handle);
    return Found ? Found->Get() : nullptr;
}

// Files a new element and returns its handle, or a default handle when the grid is unknown or the
// creator yields nothing. It loads nothing itself: the next update does, and the timer runs one
// only when a source has changed. The same handle must sit in the cell named by CellKey and in
// RegisteredElements, since removal goes from one to the other.
FRZ_StreamingHandle URZ_SpatialLoadingSubsystem::RegisterElement(FName GridName, const FTransform& Transform, const FCreateElement& Creator)
{
    if (GridName.IsNone())
    {
        GridName = DefaultGridName;
        UE_LOG(LogRZSpatialStreaming, Error, TEXT("Grid name is not set! Defaulting to 'Default'."));
    }
    // The element being loaded right now respawns its thing, which registers again: it keeps its handle.
    if (ProcessingHandle != -1)
    {
        return ProcessingHandle;
    }
    FRZ_StreamingGrid* Grid = Grids.Find(GridName);
    if (!Grid)
    {
        UE_LOG(LogRZSpatialStreaming, Warning,
               TEXT("URZ_SpatialLoadingSubsystem::RegisterElement: Grid %s does not exist; the element is not registered."),
               *GridName.ToString());
        return FRZ_StreamingHandle();
    }
    // Called only once the grid is known, so a bad grid name leaves no orphaned element behind.
    URZ_StreamingData* Element = Creator ? Creator() : nullptr;
    if (!IsUsable(Element))
    {
        return FRZ_StreamingHandle();
    }

    const int32 Handle = ++GLastStreamingHandle;
    Element->Transform = Transform;
    const FRZ_CellKey Key = Grid->MakeKey(Transform.GetLocation());
    Grid->Cells.FindOrAdd(Key).Handles.Add(Handle);
    Element->CellKey = Key;
    Element->Handle = Handle;
    RegisteredElements.Add(Handle, Element);
    // An element made around something that exists already reports loaded from the start.
    NoteUnloadCheck(*Grid, Handle);
    TrackMovement(Element);
    return Handle;
}

// Elements that can report a current transform are followed by each update; the others stay in
// their cell unless OnElementTransformUpdated is called for them.
void URZ_SpatialLoadingSubsystem::TrackMovement(const URZ_StreamingData* Element)
{
    FTransform Current;
    if (IsUsable(Element) && Element->GetCurrentTransform(Current))
    {
        MovingElements.Add(Element->Handle.Handle);
    }
}

void URZ_SpatialLoadingSubsystem::RefreshMovingElements()
{
    if (MovingElements.IsEmpty())
    {
        return;
    }
    // Collected first and removed afterwards, because MovingElements must not be changed while it
    // is being iterated. An element dropped here is picked up again after its next load if it then
    // reports a transform.
    TArray<int32> Gone;
    for (const int32 Handle : MovingElements)
    {
        URZ_StreamingData* Element = FindElement(Handle);
        FTransform Current;
        if (!IsUsable(Element) || !Element->GetCurrentTransform(Current))
        {
            Gone.Add(Handle);
            continue;
        }
        OnElementTransformUpdated(Element, Current);
    }
    for (const int32 Handle : Gone)
    {
        MovingElements.Remove(Handle);
    }
}

// An emptied cell is removed, so Cells does not fill up with places elements have left; whether
// the cell is active is kept separately and does not change.
void URZ_SpatialLoadingSubsystem::RemoveHandleFromCell(FRZ_StreamingGrid& Grid, const FRZ_CellKey& Key, int32 Handle)
{
    if (FRZ_CellInfo* Cell = Grid.Cells.Find(Key))
    {
        Cell->Handles.Remove(Handle);
        if (Cell->Handles.IsEmpty())
        {
            Grid.Cells.Remove(Key);
        }
    }
}

// Takes the element out of the map before releasing it, so a lookup during Release no longer finds
// it. The handle may linger in the load list or the unload checks, where FindElement returns null
// and it is skipped.
void URZ_SpatialLoadingSubsystem::UnregisterElement(FRZ_StreamingHandle Handle)
{
    // The update itself is unloading this element: it stays registered and can be loaded again.
    if (Handle.Handle == -1 || UnloadingHandles.Contains(Handle.Handle))
    {
        return;
    }
    TObjectPtr<URZ_StreamingData> Element;
    if (!RegisteredElements.RemoveAndCopyValue(Handle.Handle, Element))
    {
        UE_LOG(LogRZSpatialStreaming, Warning, TEXT("URZ_SpatialLoadingSubsystem::UnregisterElement: Handle %d is not registered."),
               Handle.Handle);
        return;
    }
    MovingElements.Remove(Handle.Handle);
    if (!Element)
    {
        return;
    }
    if (FRZ_StreamingGrid* Grid = Grids.Find(Element->CellKey.GridName))
    {
        RemoveHandleFromCell(*Grid, Element->CellKey, Handle.Handle);
    }
    Element->Release(this);
}

// Refiles an element whose location has crossed into another cell; movement within a cell ends at
// the key comparison. An object that is not the one registered under its own handle is ignored.
void URZ_SpatialLoadingSubsystem::OnElementTransformUpdated(URZ_StreamingData* Element, const FTransform& NewTransform)
{
    if (!IsUsable(Element) || FindElement(Element->Handle) != Element)
    {
        return;
    }
    FRZ_StreamingGrid* Grid = Grids.Find(Element->CellKey.GridName);
    if (!Grid)
    {
        return;
    }
    const FRZ_CellKey NewKey = Grid->MakeKey(NewTransform.GetLocation());
    if (NewKey == Element->CellKey)
    {
        return;
    }
    RemoveHandleFromCell(*Grid, Element->CellKey, Element->Handle.Handle);
    Grid->Cells.FindOrAdd(NewKey).Handles.Add(Element->Handle.Handle);
    Element->CellKey = NewKey;
    // The new cell may be one that no source reaches, and without this note only the gradual sweep
    // would notice a loaded element arriving there.
    NoteUnloadCheck(*Grid, Element->Handle.Handle);
}

// Adds one entry to each of the parallel arrays before updating, and updates at once, whether or
// not the timer runs.
void URZ_SpatialLoadingSubsystem::RegisterStreamingSource(URZ_SpatialStreamingSourceComponent* Source)
{
    if (!IsUsable(Source) || Source->IsBeingDestroyed())
    {
        return;
    }
    if (StreamingSources.Contains(Source))
    {
        UE_LOGFMT(LogRZSpatialStreaming, Warning,
                  "URZ_SpatialLoadingSubsystem::RegisterStreamingSource: Streaming source {0} is already registered.", Source->GetName());
        return;
    }
    StreamingSources.Add(Source);
    SourceStates.AddDefaulted();
    for (auto& Entry : Grids)
    {
        Entry.Value.SourceCells.AddDefaulted();
    }
    RefreshSourceState(StreamingSources.Num() - 1);
    UpdateElements();
}

// Withdraws the source's cells while its entry still exists, so cells it alone kept active land in
// LeftCells and the update can unload their elements.
void URZ_SpatialLoadingSubsystem::UnregisterStreamingSource(URZ_SpatialStreamingSourceComponent* Source)
{
    const int32 Index = StreamingSources.IndexOfByKey(Source);
    if (Index == INDEX_NONE)
    {
        return;
    }
    StreamingSources.RemoveAt(Index);
    SourceStates.RemoveAt(Index);
    for (auto& Entry : Grids)
    {
        FRZ_StreamingGrid& Grid = Entry.Value;
        if (Grid.SourceCells.IsValidIndex(Index))
        {
            ApplySourceCells(Grid, Grid.SourceCells[Index].Cells, -1);
            Grid.SourceCells.RemoveAt(Index);
        }
    }
    const UWorld* World = GetWorld();
    if (World && World->IsTearingDown())
    {
        return;
    }
    RefreshAllSourceStates();
    UpdateElements();
}

// Returns whether this source gives reason for an update. Losing its owner or root counts once, on
// the call that finds it; after that the state is already invalid and the answer is false.
bool URZ_SpatialLoadingSubsystem::RefreshSourceState(int32 Index)
{
    if (!SourceStates.IsValidIndex(Index) || !StreamingSources.IsValidIndex(Index))
    {
        return false;
    }
    FRZ_StreamingSourceState& State = SourceStates[Index];
    const URZ_SpatialStreamingSourceComponent* Source = StreamingSources[Index];
    const AActor* Owner = IsUsable(Source) && !Source->IsBeingDestroyed() ? Source->GetOwner() : nullptr;
    const USceneComponent* Root = IsUsable(Owner) && !Owner->IsActorBeingDestroyed() ? Owner->GetRootComponent() : nullptr;
    const bool bUsable = IsUsable(Root) && !Root->IsBeingDestroyed() && Root->IsRegistered() && !Root->GetComponentLocation().ContainsNaN();
    if (!bUsable)
    {
        const bool bWasValid = State.bValid;
        State.bValid = false;
        return bWasValid;
    }

    const FVector Location = Root->GetComponentLocation();
    if (State.bValid)
    {
        const FVector Stored = State.GetLocation();
        // Needed when UpdateDistance is 0: the distance test below is strict, so a source standing
        // still would otherwise count as moved each time.
        if (Location.Equals(Stored, 0.0001))
        {
            return false;
        }
        // Compares with the last accepted location, not the last one seen, so small steps add up:
        // with a distance of 100, steps of 30 in one direction are ignored at 30, 60 and 90 and
        // accepted at 120.
        if (FVector::Dist2D(Location, Stored) < Settings->UpdateDistance)
        {
            return false;
        }
    }
    State.X = Location.X;
    State.Y = Location.Y;
    State.Z = Location.Z;
    State.bValid = true;
    State.LastChangeTime = FPlatformTime::Seconds();
    return true;
}

bool URZ_SpatialLoadingSubsystem::RefreshAllSourceStates()
{
    bool bAnyChanged = false;
    for (int32 Index = 0; Index < SourceStates.Num(); ++Index)
    {
        // The compound assignment does not short-circuit, so every state is refreshed even after
        // the first change is found.
        bAnyChanged |= RefreshSourceState(Index);
    }
    return bAnyChanged;
}

void URZ_SpatialLoadingSubsystem::OnUpdateTimer()
{
    if (UpdateTimerHandle.IsValid() && StreamingSources.Num() > 0 && RefreshAllSourceStates())
    {
        UpdateElements();
    }
}

// Counts how many sources hold each cell. A cell turns active going from 0 to 1 and is left only
// when its count returns to 0: with two sources on it, the first to go brings it from 2 to 1 and
// nothing changes.
void URZ_SpatialLoadingSubsystem::ApplySourceCells(FRZ_StreamingGrid& Grid, const TArray<FRZ_CellKey>& Cells, int32 Delta)
{
    for (const FRZ_CellKey& Key : Cells)
    {
        int32& Count = Grid.ActiveSourceCounts.FindOrAdd(Key, 0);
        const bool bWasActive = Count > 0;
        Count += Delta;
        if (Count <= 0)
        {
            // Count refers into the map and must not be used after this removal.
            Grid.ActiveSourceCounts.Remove(Key);
            if (bWasActive)
            {
                Grid.ActiveCells.Remove(Key);
                Grid.LeftCells.Add(Key);
            }
        }
        else if (!bWasActive)
        {
            Grid.ActiveCells.Add(Key);
        }
    }
}

void URZ_SpatialLoadingSubsystem::UpdateGrid(FRZ_StreamingGrid& Grid)
{
    if (DebugUpdateListening())
    {
        FRZ_SpatialStreamingDebugDelegates::OnGridUpdate.Broadcast(Grid, StreamingSources.Num());
    }

    // The active cells follow each source incrementally: a source that did not move keeps its cells.
    const double CellSize = Grid.Settings.CellSize;
    const double MaxRange = Grid.Settings.MaxRange;
    const bool b3D = Grid.Settings.GridMode == ERZ_SpatialStreamingGridType::SpatialGrid3D;
    Grid.SourceCells.SetNum(SourceStates.Num());
    for (int32 SourceIndex = 0; SourceIndex < SourceStates.Num(); ++SourceIndex)
    {
        const FRZ_StreamingSourceState& State = SourceStates[SourceIndex];
        const bool bContributes = State.bValid && State.IsFinite();
        const FVector Location = State.GetLocation();
        FRZ_GridSourceCells& Contribution = Grid.SourceCells[SourceIndex];
        if (Contribution.bContributes != bContributes || (bContributes && Contribution.Location != Location))
        {
            TArray<FRZ_CellKey> NewCells;
            if (bContributes)
            {
                const FVector Centre(RZ_SpatialStreaming::CellIndex(Location.X, CellSize) * CellSize,
                                     RZ_SpatialStreaming::CellIndex(Location.Y, CellSize) * CellSize,
                                     RZ_SpatialStreaming::CellIndex(Location.Z, CellSize) * CellSize);
                for (const FVector& Offset : Grid.Offsets)
                {
                    // Only offsets strictly inside the range are kept. For the default grid and a
                    // source exactly on Centre, (12000, 0) is dropped at distance 12000 while
                    // (8000, 8000) stays at about 11314, which leaves 25 of the 49.
                    const FVector Candidate = Centre + Offset;
                    const double Distance = b3D ? FVector::Dist(Candidate, Location) : FVector::Dist2D(Candidate, Location);
                    if (Distance < MaxRange)
                    {
                        NewCells.Add(Grid.MakeKey(Candidate));
                    }
                }
            }
            // New cells first, then the old ones: a cell in both keeps its count and is not a change.
            ApplySourceCells(Grid, NewCells, 1);
            ApplySourceCells(Grid, Contribution.Cells, -1);
            Contribution.Cells = MoveTemp(NewCells);
            Contribution.bContributes = bContributes;
            Contribution.Location = Location;
        }
        if (DebugUpdateListening())
        {
            for (const FRZ_CellKey& Key : Contribution.Cells)
            {
                FRZ_SpatialStreamingDebugDelegates::OnGridCellUpdate.Broadcast(Grid, SourceIndex, Key);
            }
        }
    }

    // Every active cell's elements are asked whether they are loaded, so one unloaded behind the
    // subsystem's back in range comes back; an element that stayed in an active cell is left alone.
    for (const FRZ_CellKey& Key : Grid.ActiveCells)
    {
        const FRZ_CellInfo* Cell = Grid.Cells.Find(Key);
        if (!Cell) continue;
        for (const int32 Handle : Cell->Handles)
        {
            const URZ_StreamingData* Element = FindElement(Handle);
            if (IsUsable(Element) && !Element->IsLoaded()) ElementsToLoad.Add(Handle);
        }
    }
    CollectUnloads(Grid);
}

// UnloadingHandles stops a handle from being listed twice when it comes from a left cell, the
// checks and the full walk alike. The grid name is compared because the full walk also passes
// elements of other grids.
void URZ_SpatialLoadingSubsystem::ConsiderUnload(const FRZ_StreamingGrid& Grid, int32 Handle)
{
    if (UnloadingHandles.Contains(Handle)) return;
    const URZ_StreamingData* Element = FindElement(Handle);
    if (IsUsable(Element) && Element->CellKey.GridName == Grid.Settings.GridName && Element->IsLoaded() &&
        !Grid.ActiveCells.Contains(Element->CellKey))
    {
        ElementsToUnload.Add(Handle);
        UnloadingHandles.Add(Handle);
    }
}

// Remembers a handle for the next CollectUnloads. Notes pile up between updates, so once the list
// is longer than twice the number of elements it is dropped in favour of one full walk: with 10
// elements, a note arriving when 21 are held sets the flag.
void URZ_SpatialLoadingSubsystem::NoteUnloadCheck(FRZ_StreamingGrid& Grid, int32 Handle) const
{
    if (Grid.bCheckEveryElement) return;
    if (Grid.UnloadChecks.Num() > 2 * RegisteredElements.Num())
    {
        Grid.bCheckEveryElement = true;
        Grid.UnloadChecks.Empty();
        return;
    }
    Grid.UnloadChecks.Add(Handle);
}

void URZ_SpatialLoadingSubsystem::CollectUnloads(FRZ_StreamingGrid& Grid)
{
    // Only an element whose cell stopped being active, or one noted as possibly loaded outside an
    // active cell, can be loaded where no source reaches: every other loaded element sits in a cell
    // that has stayed active.
    const int32 First = ElementsToUnload.Num();
    for (const FRZ_CellKey& Key : Grid.LeftCells)
    {
        // A cell can be left and entered again before this runs, for example when one source
        // leaves as another arrives, so it must still be inactive now.
        const FRZ_CellInfo* Cell = Grid.ActiveCells.Contains(Key) ? nullptr : Grid.Cells.Find(Key);
        if (!Cell) continue;
        for (const int32 Handle : Cell->Handles) ConsiderUnload(Grid, Handle);
    }
    for (const int32 Handle : Grid.UnloadChecks) ConsiderUnload(Grid, Handle);
    if (Grid.bCheckEveryElement)
    {
        for (const auto& [Handle, Element] : RegisteredElements) ConsiderUnload(Grid, Handle);
    }
    Grid.LeftCells.Reset();
    Grid.UnloadChecks.Reset();
    Grid.bCheckEveryElement = false;
    // The elements go in the order of RegisteredElements, as a walk over all of them would find them.
    if (ElementsToUnload.Num() - First < 2) return;
    TArray<TPair<int32, int32>> Slots;
    Slots.Reserve(ElementsToUnload.Num() - First);
    for (int32 Index = First; Index < ElementsToUnload.Num(); ++Index)
    {
        const int32 Handle = ElementsToUnload[Index];
        Slots.Add(TPair<int32, int32>(RegisteredElements.FindId(Handle).AsInteger(), Handle));
    }
    Slots.Sort([](const TPair<int32, int32>& A, const TPair<int32, int32>& B) { return A.Key < B.Key; });
    // Writes back from First on, so handles collected by earlier grids keep their place in front.
    for (int32 Index = 0; Index < Slots.Num(); ++Index) ElementsToUnload[First + Index] = Slots[Index].Value;
}

// Looks at a limited run of map slots per update and notes the loaded elements, leaving the
// decision to CollectUnloads. With 1000 slots, four updates pass over all of them.
void URZ_SpatialLoadingSubsystem::SweepForStrayLoads()
{
    const int32 Slots = RegisteredElements.GetMaxIndex();
    const int32 Count = FMath::Min(SweepSlice, Slots);
    for (int32 Step = 0; Step < Count; ++Step)
    {
        // Wraps at the end, and also brings the cursor back in range when the map has become
        // smaller.
        if (SweepCursor >= Slots) SweepCursor = 0;
        const FSetElementId Id = FSetElementId::FromInteger(SweepCursor++);
        if (!RegisteredElements.IsValidId(Id)) continue;
        const URZ_StreamingData* Element = RegisteredElements.Get(Id).Value;
        if (!IsUsable(Element) || !Element->IsLoaded()) continue;
        if (FRZ_StreamingGrid* Grid = Grids.Find(Element->CellKey.GridName)) NoteUnloadCheck(*Grid, Element->Handle.Handle);
    }
}

void URZ_SpatialLoadingSubsystem::UpdateElements()
{
    // A load or unload that registers or removes a source asks for another update: it runs once this
    // one has finished, not in the middle of it.
    if (bUpdating)
    {
        bUpdateRequested = true;
        return;
    }
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_SpatialLoadingSubsystem::UpdateElements");
    bUpdating = true;
    do
    {
        // Cleared before the work, so a request made during this pass survives until the loop
        // condition reads it.
        bUpdateRequested = false;
        if (DebugUpdateListening())
        {
            FRZ_SpatialStreamingDebugDelegates::OnUpdateElements.Broadcast(this);
        }
        // Elements are refiled and strays noted before any grid is evaluated, so the grids work
        // with current cells and handle the notes in the same pass.
        RefreshMovingElements();
        SweepForStrayLoads();
        for (auto& Entry : Grids)
        {
            UpdateGrid(Entry.Value);
        }
        if (!ElementsToLoad.IsEmpty() || !ElementsToUnload.IsEmpty())
        {
            ProcessElements();
        }
        if (DebugUpdateListening())
        {
            FRZ_SpatialStreamingDebugDelegates::OnElementsUpdated.Broadcast(this);
        }
    } while (bUpdateRequested);
    bUpdating = false;
}

// Loads come first, then unloads. Both loops look each handle up again, because loading or
// unloading one element can unregister another.
void URZ_SpatialLoadingSubsystem::ProcessElements()
{
    for (int32 Index = 0; Index < ElementsToLoad.Num(); ++Index)
    {
        const int32 Handle = ElementsToLoad[Index];
        if (URZ_StreamingData* Element = FindElement(Handle); IsUsable(Element))
        {
            // While this is set, RegisterElement answers with this handle instead of creating a
            // second element.
            ProcessingHandle = Handle;
            Element->Load(this);
            TrackMovement(Element);
        }
    }
    for (int32 Index = 0; Index < ElementsToUnload.Num(); ++Index)
    {
        const int32 Handle = ElementsToUnload[Index];
        if (URZ_StreamingData* Element = FindElement(Handle); IsUsable(Element))
        {
            ProcessingHandle = Handle;
            Element->Unload(this);
            // An unload that did not take is tried again by the next update.
            if (FRZ_StreamingGrid* Grid = Grids.Find(Element->CellKey.GridName)) NoteUnloadCheck(*Grid, Handle);
        }
    }
    // Registrations create elements again from here on; the elements just unloaded can be
    // unregistered once UnloadingHandles is cleared below.
    ProcessingHandle = -1;
    ElementsToLoad.Reset();
    ElementsToUnload.Reset();
    UnloadingHandles.Reset();
}

IMPLEMENT_CLASS(URZ_SpatialLoadingSubsystem)
    .Property("StreamingSources", &ThisClass::StreamingSources, CPF_Transient)
    .Property("Settings", &ThisClass::Settings, CPF_Transient)
    .Property("RegisteredElements", &ThisClass::RegisteredElements, CPF_Transient);
