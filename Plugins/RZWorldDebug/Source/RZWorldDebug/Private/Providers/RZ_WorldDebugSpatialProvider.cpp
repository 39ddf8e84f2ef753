// The game's own grid streaming on the Streaming layer: per grid, the cells that hold registered
// elements or were demanded at the last demand calculation, how many of their elements report
// loaded, and every registered element of those cells; and on the SpatialSources layer one range
// per streaming source and grid at the position the streamer sampled. Registered as the capture
// hook "native.Spatial".

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugObservation.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PCGGenSourceComponent.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingActorData.h"
#include "RZ_StreamingData.h"
#include "TimerManager.h"

namespace
{
// CaptureSpatial gathers the facts that hold for the whole capture into one FSpatialCapture, then
// runs CaptureGrid for each grid the query lets through. CaptureGrid first maps source indices to
// keys and to the cells they demanded, then adds the cells with their targets, and last the source
// ranges. Cells and ranges ask for element states through the same cache, so an element reads the
// same wherever it is counted within one capture. The pairing of sources with samples rests on
// equal array lengths; when they differ, cells are still reported but carry no sources, and the
// ranges are left out.
constexpr uint32 SpatialMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Streaming) | RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::SpatialSources);

FString FormatPosition(const FVector& Position)
{
    return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Position.X, Position.Y, Position.Z);
}

// Only the displayed text changes; entry keys and the Grid field keep the raw name, which the
// query's grid filter is compared with.
FString GridLabel(FName GridName)
{
    return GridName == FName(TEXT("PCGStreamGrid")) ? FString(TEXT("Spatial streaming grid")) : GridName.ToString();
}

// Gives the centre of the cell, not a corner: index 3 with a cell size of 1000 lies at 3000, and
// AddCell lets it span 2500 to 3500.
FVector CellPosition(const FRZ_CellKey& Key)
{
    return FVector(static_cast<float>(Key.X) * Key.CellSize, static_cast<float>(Key.Y) * Key.CellSize, static_cast<float>(Key.Z) * Key.CellSize);
}

bool IsFiniteSample(const FRZ_WorldDebugSpatialSourceSample& Sample)
{
    // ContainsNaN also rejects infinite components. The count of invalid positions and the choice
    // of usable sources both go through this test, so the two agree.
    return Sample.bValid && !Sample.Position.ContainsNaN();
}

// What one capture works out once and every grid shares.
struct FSpatialCapture
{
    UWorld* World = nullptr;
    const URZ_SpatialLoadingSubsystem* Streaming = nullptr;
    // Never null once CaptureSpatial has filled the struct: without an observation subsystem it
    // points to a shared empty demand.
    const FRZ_WorldDebugSpatialDemand* Demand = nullptr;
    // May be null; targets then take their label from the live actor.
    const URZ_WorldDebugStreamingActorObservation* Labels = nullptr;
    FRZ_WorldDebugFrame* Frame = nullptr;
    FBox2D Bounds;
    FString SubsystemKey;
    // DemandAge is 0 both for a fresh demand and for none at all, so the age means something only
    // together with this flag.
    bool bDemandObserved = false;
    double DemandAge = 0.0;
    FString DemandAgeText;
    bool bPeriodic = false;
    FString StreamerText;
    // True when the source and sample arrays have the same length, which is what allows one index
    // to be used for both.
    bool bMapping = false;
    // Per element handle: its live data object and whether it reports loaded, asked once.
    struct FElementState
    {
        // Null when the handle has no valid data object; such elements are not counted and get no
        // entry.
        URZ_StreamingData* Data = nullptr;
        bool bLoaded = false;
    };
    TMap<int32, FElementState> Elements;

    // The returned reference points into the map and can dangle after the next call that adds an
    // element, so callers copy the result. Keep the copies if you change them.
    const FElementState& Element(int32 Handle)
    {
        if (const FElementState* Found = Elements.Find(Handle)) return *Found;
        FElementState State;
        URZ_StreamingData* Data = Streaming->FindElement(Handle);
        if (IsValid(Data))
        {
            State.Data = Data;
            State.bLoaded = Data->IsLoaded();
        }
        // Failed lookups are stored too, so a handle whose data is gone is not searched for again
        // in the next cell or range.
        return Elements.Add(Handle, State);
    }
};

// Per grid: the mapped sources and the source indices that demanded each cell.
struct FGridSources
{
    // Both key arrays run parallel to the demand's sources. Slots of sources that were skipped
    // stay empty, and no cell refers to them because CellSources never receives their index.
    TArray<FString> RangeKeys;
    TArray<FString> OwnerKeys;
    TMap<FRZ_CellKey, TArray<int32>> CellSources;
};

// Expects live data in State, which AddCell ensures by dropping handles without it. The cell must
// be complete before the call, since its demand, requesters and sources are copied into the
// target.
void AddTarget(FSpatialCapture& Capture, const FRZ_StreamingGrid& Grid, const FRZ_WorldDebugEntry& Cell, int32 Handle,
               const FSpatialCapture::FElementState& State)
{
    URZ_StreamingData* Data = State.Data;
    FRZ_WorldDebugEntry Entry;
    Entry.Layer = ERZ_WorldDebugLayer::Streaming;
    // The handle is only a number within the subsystem's registry, so the subsystem's own key is
    // put in front to tell handles of different registries apart.
    Entry.Key = Capture.SubsystemKey + FString::Printf(TEXT(":native-target:%d"), Handle);
    Entry.Label = FString::Printf(TEXT("Target #%d / %s"), Handle, *Data->GetClass()->GetName());
    Entry.Object = Data;
    Entry.Parent = Cell.Key;
    Entry.Grid = Grid.Settings.GridName.ToString();
    // The cell's centre is only a stand-by: bHasPosition stays false until a live actor supplies a
    // real location below.
    Entry.Position = Cell.Position;
    Entry.bHasPosition = false;
    // Demand is known per cell, not per element, so every target of a demanded cell reads as
    // demanded.
    Entry.bDemanded = Cell.bDemanded;
    Entry.Spatial.bDemandObserved = Cell.Spatial.bDemandObserved;
    Entry.Spatial.NativeDemandAge = Cell.Spatial.NativeDemandAge;
    Entry.Requesters = Cell.Requesters;
    Entry.Spatial.NativeSources = Cell.Spatial.NativeSources;
    Entry.Spatial.bNativeTarget = true;
    Entry.bActive = State.bLoaded;
    Entry.State = State.bLoaded ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Absent;
    const bool bSelected = RZWorldDebug::KeysEqual(Entry.Key, Capture.Frame->Query.SelectedKey);

    if (const URZ_StreamingActorData* ActorData = Cast<URZ_StreamingActorData>(Data))
    {
        AActor* Actor = ActorData->GetActor();
        const bool bLiveActor = IsValid(Actor);
        // A recorded label comes first because it can name an element whose actor is not there at
        // the moment; the live actor's name is the next choice.
        FString Label = Capture.Labels ? Capture.Labels->GetLabel(ActorData) : FString();
        if (Label.IsEmpty()) Label = bLiveActor ? Actor->GetName() : FString(TEXT("None"));
        Entry.Label = Label.IsEmpty() ? FString::Printf(TEXT("Actor target #%d"), Handle) : Label;
        if (bSelected)
        {
            const UClass* ActorClass = ActorData->ActorClass.Get();
            Entry.AddFact(TEXT("Actor class"), ActorClass ? ActorClass->GetName() : FString(TEXT("None")));
            Entry.AddFact(TEXT("Component"), TEXT("RZ_SpatialStreamingComponent"));
        }
        const USceneComponent* Root = bLiveActor ? Actor->GetRootComponent() : nullptr;
        // The root's location is used only once the actor has begun play and its root is
        // registered; before that the target stays placed by its cell.
        if (bLiveActor && Actor->HasActorBegunPlay() && IsValid(Root) && Root->IsRegistered())
        {
            Entry.Position = Root->GetComponentLocation();
            // A location that is not finite is still stored but flagged as no position.
            Entry.bHasPosition = !Entry.Position.ContainsNaN();
            if (bSelected) Entry.AddFact(TEXT("Live actor"), Actor->GetPathName());
        }
    }
    if (bSelected)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
        Entry.AddFact(TEXT("Requesting sources"), FString::FromInt(Entry.Spatial.NativeSources.Num()));
        Entry.AddFact(TEXT("Role"), TEXT("Registered spatial streaming target; does not create source demand"));
        Entry.AddFact(TEXT("Registry object"), Data->GetPathName());
        Entry.AddFact(TEXT("Actual data class"), Data->GetClass()->GetPathName());
        Entry.AddFact(TEXT("Owning cell"), Cell.Label);
        Entry.AddFact(TEXT("Loaded observation"), State.bLoaded ? TEXT("IsLoaded() returned true at capture") : TEXT("IsLoaded() returned false at capture"));
        // The missing observation is tested first, because bDemanded alone cannot tell "not
        // demanded" from "never calculated".
        Entry.AddFact(TEXT("Demand"), !Capture.bDemandObserved ? TEXT("No spatial demand calculation captured")
                                      : Entry.bDemanded      ? TEXT("Registered cell belongs to the last calculated union of source demand")
                                                             : TEXT("Registered cell is outside the last calculated demand"));
        Entry.AddFact(TEXT("Placement"), Entry.bHasPosition ? TEXT("Live actor") : TEXT("Cell only; no live actor position"));
        Entry.AddFact(TEXT("Attribution"), TEXT("Source demand overlaps this cell. It does not prove which source caused a load callback."));
        Entry.AddFact(TEXT("Replication"), TEXT("Process-local registry handle; client delivery and relevancy are not measured"));
    }
    Capture.Frame->AddEntry(MoveTemp(Entry));
}

// Adds one cell and, ahead of it, an entry for each live element in it. Works for cells with
// registered elements as well as for cells that were only demanded.
void AddCell(FSpatialCapture& Capture, const FRZ_StreamingGrid& Grid, const FGridSources& Sources, const FRZ_CellKey& Key)
{
    const float CellSize = Grid.Settings.CellSize;
    const FVector Position = CellPosition(Key);
    const double Half = CellSize * 0.5;
    const FBox2D& Bounds = Capture.Bounds;
    // An overlap test in X and Y, with height ignored. A cell centred at 3000 with a half size of
    // 500 is kept for bounds starting at 3500, as touching edges count, and dropped for bounds
    // starting at 3501. Its targets are dropped with it.
    if (Position.X + Half < Bounds.Min.X || Position.X - Half > Bounds.Max.X || Position.Y + Half < Bounds.Min.Y || Position.Y - Half > Bounds.Max.Y) return;

    const FString GridName = Grid.Settings.GridName.ToString();
    FRZ_WorldDebugEntry Cell;
    Cell.Layer = ERZ_WorldDebugLayer::Streaming;
    // Built from the raw grid name and the cell indices, so the same cell keeps its key from one
    // capture to the next and a selection stays on it.
    Cell.Key = FString::Printf(TEXT("cell:%s:%lld,%lld,%lld"), *GridName, static_cast<long long>(Key.X), static_cast<long long>(Key.Y),
                               static_cast<long long>(Key.Z));
    Cell.Label = FString::Printf(TEXT("%s [%lld,%lld,%lld]"), *GridLabel(Grid.Settings.GridName), static_cast<long long>(Key.X),
                                 static_cast<long long>(Key.Y), static_cast<long long>(Key.Z));
    Cell.Position = Position;
    Cell.Extent = FVector2D(Half, Half);
    Cell.bCell = true;
    Cell.Grid = GridName;
    Cell.bDemanded = Grid.ActiveCells.Contains(Key);
    Cell.Spatial.bDemandObserved = Capture.bDemandObserved;
    Cell.Spatial.NativeDemandAge = Capture.DemandAge;
    Cell.Spatial.bTargetsObserved = true;

    // Only elements whose data object is still there count, as registered and as loaded.
    const FRZ_CellInfo* Info = Grid.Cells.Find(Key);
    // Collected first and added later, because the targets copy requesters and sources that the
    // cell does not have yet. It holds copies of the states, since references into the cache may
    // not survive further lookups.
    TArray<TPair<int32, FSpatialCapture::FElementState>, TInlineAllocator<16>> Live;
    if (Info)
    {
        for (const int32 Handle : Info->Handles)
        {
            const FSpatialCapture::FElementState State = Capture.Element(Handle);
            if (!State.Data) continue;
            Live.Emplace(Handle, State);
            ++Cell.Spatial.NativeTargets;
            Cell.Spatial.NativeLoaded += State.bLoaded ? 1 : 0;
        }
    }
    const int32 Targets = Cell.Spatial.NativeTargets;
    const int32 Loaded = Cell.Spatial.NativeLoaded;
    Cell.bActive = Loaded > 0;
    // Zero targets must be tested first, or 0 loaded of 0 would read as Present. With 5 targets, 5
    // loaded is Present, 0 is Absent and 2 is Pending.
    Cell.State = Targets == 0        ? ERZ_WorldDebugState::Unknown
                 : Loaded == Targets ? ERZ_WorldDebugState::Present
                 : Loaded == 0       ? ERZ_WorldDebugState::Absent
                                     : ERZ_WorldDebugState::Pending;
    const bool bSelected = RZWorldDebug::KeysEqual(Cell.Key, Capture.Frame->Query.SelectedKey);
    if (bSelected)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
        Cell.AddFact(FString::Printf(TEXT("Registered elements: %d"), Targets));
        Cell.AddFact(FString::Printf(TEXT("Observed loaded: %d"), Loaded));
        Cell.AddFact(TEXT("Residency scope: registered spatial elements, not World Partition or PCG"));
        Cell.AddFact(FString(), TEXT("Empty demand cells have no residency observation"));
        Cell.AddFact(TEXT("Disk comparison: not captured"));
        Cell.AddFact(TEXT("Process-local streaming; no replication claim"));
        Cell.AddFact(TEXT("Spatial streamer"), Capture.StreamerText);
        Cell.AddFact(TEXT("Demand cache age"), Capture.DemandAgeText);
    }
    // Finds nothing when the mapping failed, as CaptureGrid then leaves the table empty.
    if (const TArray<int32>* Indices = Sources.CellSources.Find(Key))
    {
        for (const int32 Index : *Indices)
        {
            Cell.Spatial.NativeSources.Add(Sources.RangeKeys[Index]);
            const FString& Owner = Sources.OwnerKeys[Index];
            // Sources are listed one by one but owners once: two source components on one actor
            // give two native sources and a single requester.
            const bool bSeen = Cell.Requesters.ContainsByPredicate([&Owner](const FString& Other) { return RZWorldDebug::KeysEqual(Other, Owner); });
            if (!bSeen) Cell.Requesters.Add(Owner);
        }
    }
    if (!Capture.bMapping && bSelected) Cell.AddFact(TEXT("Source identity mapping unavailable: source/sample count differs"));
    // Must stay after the requesters and sources are filled and before the cell is moved into the
    // frame, since each target reads from it.
    for (const auto& [Handle, State] : Live) AddTarget(Capture, Grid, Cell, Handle, State);
    Capture.Frame->AddEntry(MoveTemp(Cell));
}

// Adds the range of one source in one grid. The index must be one CaptureGrid marked usable, as
// the sample and both keys are read without further checks.
void AddRange(FSpatialCapture& Capture, const FRZ_StreamingGrid& Grid, int32 Index, URZ_SpatialStreamingSourceComponent& Source, AActor& Owner,
              const FGridSources& Sources)
{
    const FRZ_WorldDebugSpatialSourceSample& Sample = Capture.Demand->Samples[Index];
    FRZ_WorldDebugEntry Entry;
    // The position is the one the streamer sampled, not where the owner stands now, so the circle
    // shows what demand was calculated from.
    MakeWorldDebugActorEntry(Entry, &Owner, ERZ_WorldDebugLayer::SpatialSources, Sample.Position);
    // Replaces the key the helper made for the actor: one owner can have several sources, and each
    // source has a range in every grid, so the actor alone would not be unique.
    Entry.Key = Sources.RangeKeys[Index];
    Entry.Parent = Sources.OwnerKeys[Index];
    Entry.Label = Owner.GetName() + TEXT(" / ") + GridLabel(Grid.Settings.GridName);
    Entry.Grid = Grid.Settings.GridName.ToString();
    Entry.Radius = Grid.Settings.MaxRange;
    // Tells whether the streamer's timer is running, not whether this source has demanded
    // anything.
    Entry.bActive = Capture.bPeriodic;
    Entry.Spatial.bNativeSource = true;
    Entry.Spatial.bDemandObserved = Capture.bDemandObserved;
    Entry.Spatial.NativeDemandAge = Capture.DemandAge;
    const bool bSelected = RZWorldDebug::KeysEqual(Entry.Key, Capture.Frame->Query.SelectedKey);
    if (bSelected)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
        Entry.AddFact(TEXT("Spatial source: movement-throttled sampled position"));
        // Engine units are centimetres, so a range of 15000 is shown as 150.0 m.
        Entry.AddFact(FString::Printf(TEXT("Request radius: %.1f m"), static_cast<double>(Grid.Settings.MaxRange * 0.01f)));
        Entry.AddFact(Grid.Settings.GridMode == ERZ_SpatialStreamingGridType::SpatialGrid3D ? TEXT("Distance test: XYZ; XY circle is a projection")
                                                                                           : TEXT("Distance test: XY"));
        const USceneComponent* Root = Owner.GetRootComponent();
        const FVector OwnerPosition = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        Entry.AddFact(TEXT("Role"), TEXT("RZ_SpatialStreamingSourceComponent: contributes demand; not a streamed target or proof of a connected client"));
        Entry.AddFact(TEXT("Spatial streamer"), Capture.StreamerText);
        Entry.AddFact(TEXT("Source component"), Source.GetPathName());
        Entry.AddFact(TEXT("Demand cache age"), Capture.DemandAgeText);
        // Clamped at 0 so that a sample stamped later than the capture time does not show a
        // negative age.
        Entry.AddFact(TEXT("Position sample age"),
                      FString::Printf(TEXT("%.1f s since accepted transform sample"), FMath::Max(0.0, Capture.Frame->CapturedAt - Sample.SampledAt)));
        Entry.AddFact(TEXT("Cached center (cm)"), FormatPosition(Entry.Position));
        Entry.AddFact(TEXT("Current owner position (cm)"), FormatPosition(OwnerPosition));
        // Height is left out: an owner 300 cm and 400 cm away along X and Y gives 500 cm, shown as
        // 5.0 m.
        Entry.AddFact(TEXT("XY offset from owner"),
                      FString::Printf(TEXT("%.1f m"), FVector2D(OwnerPosition.X - Entry.Position.X, OwnerPosition.Y - Entry.Position.Y).Size() * 0.01));
        Entry.AddFact(TEXT("Cache validity"), TEXT("Valid finite owner-root transform sampled by the spatial streamer; unsampled sources are excluded"));
    }
    const TArray<TSet<FRZ_CellKey>>* PerSource = Capture.Demand->SourceCells.Find(Grid.Settings.GridName);
    // Without a cell set for this index the range is still added, but bTargetsObserved is not set
    // here and the counts stay 0, so they must not be read as "no elements".
    if (!PerSource || !PerSource->IsValidIndex(Index))
    {
        if (bSelected) Entry.AddFact(TEXT("Demand elements"), TEXT("Unavailable: no matching per-source cell capture"));
    }
    else
    {
        const TSet<FRZ_CellKey>& DemandCells = (*PerSource)[Index];
        // An element can be registered in several cells, so the range counts each handle once. If
        // handle 7 sits in two demanded cells, each cell counts it but the range adds 1, and the
        // cell counts can sum to more than the range's.
        TSet<int32> Handles;
        for (const FRZ_CellKey& Key : DemandCells)
        {
            const FRZ_CellInfo* Info = Grid.Cells.Find(Key);
            // A demanded cell without registered elements adds no targets, though it still counts
            // in the "Demand cells" fact.
            if (!Info) continue;
            for (const int32 Handle : Info->Handles)
            {
                bool bAlready = false;
                Handles.Add(Handle, &bAlready);
                if (bAlready) continue;
                // As in the cells: a handle whose data object is gone is not counted.
                const FSpatialCapture::FElementState State = Capture.Element(Handle);
                if (!State.Data) continue;
                ++Entry.Spatial.NativeTargets;
                Entry.Spatial.NativeLoaded += State.bLoaded ? 1 : 0;
            }
        }
        Entry.Spatial.bTargetsObserved = true;
        const int32 Targets = Entry.Spatial.NativeTargets;
        const int32 Loaded = Entry.Spatial.NativeLoaded;
        // Same rule as for a cell, with the zero case first, but over all elements in the source's
        // demand: 3 loaded of 8 reads Pending.
        Entry.State = Targets == 0        ? ERZ_WorldDebugState::Unknown
                      : Loaded == Targets ? ERZ_WorldDebugState::Present
                      : Loaded == 0       ? ERZ_WorldDebugState::Absent
                                          : ERZ_WorldDebugState::Pending;
        if (bSelected)
        {
            Entry.AddFact(TEXT("Demand cells"), FString::FromInt(DemandCells.Num()));
            Entry.AddFact(TEXT("Registered elements in demand"), FString::FromInt(Targets));
            Entry.AddFact(TEXT("Currently loaded in demand"), FString::FromInt(Loaded));
            Entry.AddFact(TEXT("Demand meaning"),
                          Targets == 0 ? TEXT("No registered elements in these demand cells at capture; the cell count alone implies no loaded content")
                                       : TEXT("Demand covers registered content; load/unload callbacks can run when demand is recalculated. Loaded count "
                                              "does not prove this source caused the load."));
        }
    }
    if (bSelected)
    {
        // May be null, and the fact below then says that none is attached; it is looked up only
        // for the selected range.
        const UPCGGenSourceComponent* Generation = Owner.FindComponentByClass<UPCGGenSourceComponent>();
        Entry.AddFact(TEXT("Network replication"), TEXT("Not measured by this range. It is not a client relevancy boundary or proof of delivery."));
        Entry.AddFact(TEXT("Separate PCG source on owner"),
                      Generation ? Generation->GetPathName() : FString(TEXT("None attached; automatic controller sources may still exist (magenta PCG ranges)")));
        Entry.AddFact(TEXT("PCG distinction"), TEXT("Spatial demand\nPCG scheduler ranges shown separately in magenta"));
        Entry.AddFact(TEXT("Scope"), TEXT("RZSpatialStreaming only; not a PCG generation radius or World Partition source"));
    }
    Capture.Frame->AddEntry(MoveTemp(Entry));
}

// Prepares the source table before any cell is added, since AddCell reads the keys and demanding
// sources from it.
void CaptureGrid(FSpatialCapture& Capture, FName GridName, const FRZ_StreamingGrid& Grid)
{
    const FRZ_WorldDebugSpatialDemand& Demand = *Capture.Demand;
    FGridSources Sources;
    TArray<bool> Usable;
    if (Capture.bMapping)
    {
        const TArray<TSet<FRZ_CellKey>>* PerSource = Demand.SourceCells.Find(GridName);
        // Sized to all sources, including those skipped below, so that one index fits the sources,
        // samples, keys and usable flags alike.
        Sources.RangeKeys.SetNum(Demand.Sources.Num());
        Sources.OwnerKeys.SetNum(Demand.Sources.Num());
        Usable.Init(false, Demand.Sources.Num());
        for (int32 Index = 0; Index < Demand.Sources.Num(); ++Index)
        {
            const URZ_SpatialStreamingSourceComponent* Source = Demand.Sources[Index].Get();
            // The source is held weakly and may be gone since the demand was calculated; a skipped
            // source contributes neither a range nor a link to a cell.
            if (!IsValid(Source) || !IsFiniteSample(Demand.Samples[Index])) continue;
            Sources.RangeKeys[Index] = WorldDebugObjectKey(Source) + TEXT(":range:") + GridName.ToString();
            Sources.OwnerKeys[Index] = WorldDebugObjectKey(Source->GetOwner());
            // A range needs a valid owner for its name and entry, so a source without one gets no
            // range. Its demanded cells are still linked below.
            Usable[Index] = IsValid(Source->GetOwner());
            if (!PerSource || !PerSource->IsValidIndex(Index)) continue;
            // Turns the per-source cell sets around into a list of sources per cell, so AddCell
            // needs one lookup instead of searching the set of every source.
            for (const FRZ_CellKey& Key : (*PerSource)[Index]) Sources.CellSources.FindOrAdd(Key).Add(Index);
        }
    }
    if (Capture.Frame->Query.WantsLayer(ERZ_WorldDebugLayer::Streaming))
    {
        for (const TPair<FRZ_CellKey, FRZ_CellInfo>& Cell : Grid.Cells) AddCell(Capture, Grid, Sources, Cell.Key);
        // The second pass adds only demanded cells without a registry entry; the Contains test
        // keeps a cell found in both containers from being added twice.
        for (const FRZ_CellKey& Key : Grid.ActiveCells)
        {
            if (!Grid.Cells.Contains(Key)) AddCell(Capture, Grid, Sources, Key);
        }
    }
    // Without the mapping the usable flags were never sized, so the loop below must not run.
    if (!Capture.bMapping) return;
    for (int32 Index = 0; Index < Demand.Sources.Num(); ++Index)
    {
        if (!Usable[Index]) continue;
        URZ_SpatialStreamingSourceComponent* Source = Demand.Sources[Index].Get();
        AddRange(Capture, Grid, Index, *Source, *Source->GetOwner(), Sources);
    }
}

// Every step up to the grid loop fills the shared state or adds a note on availability; the grid
// functions rely on that state being complete.
void CaptureSpatial(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    if (!IsWorldDebugGameWorld(World) || (Frame.Query.LayerMask & SpatialMask) == 0) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_SpatialProvider");
    const URZ_SpatialLoadingSubsystem* Streaming = World->GetSubsystem<URZ_SpatialLoadingSubsystem>();
    if (!Streaming)
    {
        Frame.Availability.Emplace(TEXT("Spatial streaming"), TEXT("Subsystem unavailable"));
        return;
    }
    // Lets the rest of the capture read a demand without null checks. Its arrays are empty, so the
    // mapping counts as intact and there are simply no ranges.
    static const FRZ_WorldDebugSpatialDemand NoDemand;
    const URZ_WorldDebugSpatialObservation* Observation = World->GetSubsystem<URZ_WorldDebugSpatialObservation>();

    FSpatialCapture Capture;
    Capture.World = World;
    Capture.Streaming = Streaming;
    Capture.Demand = Observation ? &Observation->GetDemand() : &NoDemand;
    Capture.Labels = World->GetSubsystem<URZ_WorldDebugStreamingActorObservation>();
    Capture.Frame = &Frame;
    Capture.Bounds = Bounds;
    Capture.SubsystemKey = WorldDebugObjectKey(Streaming);
    const FRZ_WorldDebugSpatialDemand& Demand = *Capture.Demand;
    // A missing time and a time of 0 both count as no calculation, so no age is derived from them.
    Capture.bDemandObserved = Demand.DemandTime.has_value() && *Demand.DemandTime > 0.0;
    // A capture at 120.0 with demand calculated at 117.5 gives 2.5 s; a demand time after the
    // capture gives 0 instead of a negative age.
    Capture.DemandAge = Capture.bDemandObserved ? FMath::Max(0.0, Frame.CapturedAt - *Demand.DemandTime) : 0.0;
    Capture.DemandAgeText = Capture.bDemandObserved ? FString::Printf(TEXT("%.1f s since demand calculation"), Capture.DemandAge) : FString(TEXT("Not captured"));
    const FTimerManager& Timers = World->GetTimerManager();
    // The timer must both exist and not be paused; an invalid handle counts as no periodic
    // updates.
    Capture.bPeriodic = Timers.TimerExists(Streaming->GetUpdateTimerHandle()) && !Timers.IsTimerPaused(Streaming->GetUpdateTimerHandle());
    Capture.StreamerText = Capture.bPeriodic ? TEXT("Periodic updates enabled at capture")
                                             : TEXT("Periodic updates disabled/paused; registration and removal still recalculate demand");
    // Compares lengths only: equal counts are taken to mean that index i names the same source in
    // both arrays.
    Capture.bMapping = Demand.Sources.Num() == Demand.Samples.Num();

    if (!Capture.bPeriodic) Frame.Availability.Emplace(TEXT("Spatial streaming"), TEXT("Timer paused; registration/removal still update demand"));
    if (Frame.Query.WantsLayer(ERZ_WorldDebugLayer::SpatialSources)) Frame.Availability.Emplace(TEXT("World Partition"), TEXT("Ranges unavailable"));
    if (!Capture.bMapping) Frame.Availability.Emplace(TEXT("Spatial sources"), TEXT("Mapping unavailable; circles omitted"));
    int32 Invalid = 0;
    // Counts samples regardless of the grid filter, once per source and not once per range.
    for (const FRZ_WorldDebugSpatialSourceSample& Sample : Demand.Samples) Invalid += IsFiniteSample(Sample) ? 0 : 1;
    if (Invalid > 0) Frame.Availability.Emplace(TEXT("Spatial sources"), FString::Printf(TEXT("%d invalid positions; omitted"), Invalid));

    if (Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Streaming))
    {
        // Room for every cell and element at most, so that the observations are not moved again as
        // the frame grows.
        int32 Expected = Streaming->RegisteredElements.Num();
        // A cell that is both registered and demanded is counted twice here, and grids the query
        // filters out are included, so the cell part of the estimate may be too high but not too
        // low.
        for (const TPair<FName, FRZ_StreamingGrid>& Grid : Streaming->GetGrids()) Expected += Grid.Value.Cells.Num() + Grid.Value.ActiveCells.Num();
        // The capacity is added to the entries already present, since other captures may have
        // filled the frame before; the limit keeps a large world from reserving more than the
        // observation limit.
        Frame.Entries.Reserve(Frame.Entries.Num() + FMath::Min(Expected, RZWorldDebug::MaxObservationLimit));
    }
    for (const TPair<FName, FRZ_StreamingGrid>& Grid : Streaming->GetGrids())
    {
        // An empty filter lets every grid through; otherwise the whole name must match, with case
        // ignored.
        if (!Frame.Query.Grid.IsEmpty() && !Grid.Key.ToString().Equals(Frame.Query.Grid, ESearchCase::IgnoreCase)) continue;
        CaptureGrid(Capture, Grid.Key, Grid.Value);
    }
}

FRZ_WorldDebugCaptureHook SpatialHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &CaptureSpatial;
    return Hook;
}

// Constructed during static initialisation; it is the only link from this file's functions to the
// hook registry, so the capture would not run without it.
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GSpatialHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.Spatial"), SpatialHook(), 1);
}
