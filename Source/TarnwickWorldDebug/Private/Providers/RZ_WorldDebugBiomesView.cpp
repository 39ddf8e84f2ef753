/*
 * Shows biome stamps as entries on the debug map and records what the stamp spawner reports while
 * PCG runs. ForEachBiomeStamp is the shared walk over live stamps, and GameBiomesHook uses it to
 * fill a frame. The observation subsystem receives spawner events from any thread, queues those
 * from outside the game thread, and builds one report per component and node. Begin opens a
 * report, target, candidate and built events fill it, and the component's generated callback
 * completes it. Reports and active executions are touched on the game thread only; the mutex
 * guards just the queue.
 */
#include "Providers/RZ_WorldDebugBiomesView.h"

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "Capture/RZ_WorldDebugCapture.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "PCG/RZ_BiomeStampSpawner.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGGraph.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_WorldDebugBiomeObservation);

namespace
{
const FName MicrobiomeMetadataParameter(TEXT("MicrobiomeMetadata"));
const FName SizeXParameter(TEXT("SizeX"));
const FName SizeYParameter(TEXT("SizeY"));

// A missing parameter and one that holds an object both read as 0, which AddBiomeStampEntry treats
// as having no footprint.
double FloatParameter(const FVoxelHeightGraphStamp& Stamp, FName Name)
{
    const FVoxelPinValue* Value = Stamp.ParameterOverrides.Find(Name);
    return Value && !Value->IsObject() ? static_cast<double>(Value->Float) : 0.0;
}

// Gives null when the parameter is missing, is not an object or refers to nothing;
// ForEachBiomeStamp then skips the stamp.
UObject* ObjectParameter(const FVoxelHeightGraphStamp& Stamp, FName Name)
{
    const FVoxelPinValue* Value = Stamp.ParameterOverrides.Find(Name);
    return Value && Value->IsObject() ? Value->Object.Get() : nullptr;
}

// Registered during static initialization, before any world exists, and tied to the lifetime of
// this constant.
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GGameBiomesHook(GetWorldDebugCaptureHookRegistry(), TEXT("game.Biomes"),
                                                                            [] {
                                                                                FRZ_WorldDebugCaptureHook Hook;
                                                                                Hook.Capture = &GameBiomesHook;
                                                                                // The biome statistics come from the
                                                                                // resource provider instead.
                                                                                Hook.bStats = false;
                                                                                Hook.Phase = 0;
                                                                                return Hook;
                                                                            }(),
                                                                            25);
}

// ---- Biome stamps

void ForEachBiomeStamp(FRZ_WorldDebugCaptureContext& Context, FRZ_WorldDebugBiomeStampVisitor Callback)
{
    // Reused for each actor, so the walk does not allocate a new array every time.
    TArray<UVoxelInstancedStampComponent*> Components;
    for (AActor* Actor : Context.GetActors())
    {
        if (!IsValid(Actor)) continue;
        Components.Reset();
        Actor->GetComponents(Components);
        for (UVoxelInstancedStampComponent* Component : Components)
        {
            // Components that are not registered are not part of the running scene, so their
            // stamps don't count as live.
            if (!IsValid(Component) || !Component->IsRegistered()) continue;
            for (int32 Index = 0; Index < Component->GetNumStamps(); ++Index)
            {
                const TSharedPtr<FVoxelStamp> Stamp = Component->GetStamp(Index);
                // A component can hold stamps of other kinds; the cast picks out the height graph
                // stamps, which carry the parameters read here.
                const FVoxelHeightGraphStamp* Height = Stamp ? dynamic_cast<const FVoxelHeightGraphStamp*>(Stamp.get()) : nullptr;
                if (!Height) continue;
                UObject* Metadata = ObjectParameter(*Height, MicrobiomeMetadataParameter);
                // The metadata object is what marks a stamp as a biome, so the callback gets a
                // reference that is never null. The size is not checked here, because statistics
                // count stamps without one too.
                if (!Metadata || Metadata->IsGarbage()) continue;
                const FVector2D Size(FloatParameter(*Height, SizeXParameter), FloatParameter(*Height, SizeYParameter));
                Callback(*Component, *Height, *Metadata, Size);
            }
        }
    }
}

// Identifies a stamp by biome and place, not by its index in the component. Positions are written
// with three decimals, so two stamps of one biome that agree to that precision share a key.
FString MakeBiomeStampKey(const UObject& Metadata, const FVoxelHeightGraphStamp& Stamp)
{
    const FVector Location = Stamp.Transform.GetLocation();
    return Metadata.GetPathName() + TEXT(":stamp:") + FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Location.X, Location.Y, Location.Z);
}

// Adds a map entry for a stamp whose footprint may touch the bounds. Only the selected entry gets
// detail facts, so their text is not built for every stamp.
void AddBiomeStampEntry(UVoxelInstancedStampComponent& Component, const FVoxelHeightGraphStamp& Stamp, UObject& Metadata, const FVector2D& Size,
                        const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    // Written as a negated comparison so that a NaN size is rejected along with zero and negative
    // ones.
    if (!(Size.X > 0.0) || !(Size.Y > 0.0)) return;
    const FTransform& Transform = Stamp.Transform;
    const FVector Scale = Transform.GetScale3D();
    const FVector Location = Transform.GetLocation();
    const double HalfX = std::abs(Scale.X) * Size.X * 0.5;
    const double HalfY = std::abs(Scale.Y) * Size.Y * 0.5;
    // Half the diagonal covers the footprint at any yaw: a 600 x 800 stamp at scale 1 has halves
    // 300 and 400 and so a radius of 500. The bounds test may keep a stamp that just misses, but
    // drops none that reaches in.
    const double Radius = std::sqrt(HalfX * HalfX + HalfY * HalfY);
    if (!IsInWorldDebugCaptureBounds(Bounds, FVector2D(Location.X, Location.Y), FVector2D(Radius, Radius))) return;

    FRZ_WorldDebugEntry Entry;
    Entry.Key = MakeBiomeStampKey(Metadata, Stamp);
    Entry.Label = Metadata.GetName();
    // The same key that CountObservedStamp gives the biome's statistics row, which links the map
    // entry to it.
    Entry.StatsRowKey = Metadata.GetPathName();
    Entry.Object = &Component;
    Entry.Layer = ERZ_WorldDebugLayer::Biomes;
    Entry.State = ERZ_WorldDebugState::Present;
    Entry.Position = Location;
    Entry.Extent = FVector2D(HalfX, HalfY);
    Entry.Yaw = Transform.Rotator().Yaw;
    if (Entry.Key.Equals(Frame.Query.SelectedKey, ESearchCase::IgnoreCase))
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
        // The size before the stamp's scale is applied, converted from centimetres: 600 is shown
        // as 6.0 m. The extent above does include the scale.
        Entry.Facts.Add(FRZ_WorldDebugFact(FString::Printf(TEXT("Authored dimensions: %.1f x %.1f m"), Size.X * 0.01, Size.Y * 0.01)));
        Entry.Facts.Add(FRZ_WorldDebugFact(FString(TEXT("Footprint: oriented stamp parameters, not exact influence mask"))));
        Entry.Facts.Add(FRZ_WorldDebugFact(TEXT("Transform: ") + Transform.ToString()));
    }
    Frame.AddEntry(MoveTemp(Entry));
}

void GameBiomesHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    // Does nothing for frames that have an entry sink or don't want the biome layer.
    if (Frame.EntrySink || !Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Biomes) || !World) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Biomes");
    ForEachBiomeStamp(Frame.GetCaptureContext(World),
                      [&Bounds, &Frame](UVoxelInstancedStampComponent& Component, const FVoxelHeightGraphStamp& Stamp, UObject& Metadata,
                                        const FVector2D& Size) { AddBiomeStampEntry(Component, Stamp, Metadata, Size, Bounds, Frame); });
}

// ---- Placement reports

FRZ_WorldDebugSpawnerExecution FRZ_WorldDebugSpawnerExecution::From(const FPCGContext* Context)
{
    // Copies what the handlers need while the context is alive, since a queued event may be
    // handled after it is gone. From then on the context pointer serves only to tell executions
    // apart.
    FRZ_WorldDebugSpawnerExecution Execution;
    Execution.Context = Context;
    if (Context)
    {
        Execution.Component = Context->SourceComponent;
        Execution.Node = const_cast<UPCGNode*>(Context->Node);
    }
    return Execution;
}

// Subscribes to the spawner's events. The flag is set before the first binding, because Receive
// drops whatever arrives while it is off.
void URZ_WorldDebugBiomeObservation::StartObserving()
{
    using namespace BiomeStampSpawnerDebugEvents;
    // The exchange lets only the first call through. Binding twice would deliver each event twice
    // and so append each target twice.
    if (bObserving.exchange(true, std::memory_order_acq_rel)) return;
    ++NumListeners;
    OnBegin().AddWeakLambda(this, [this](const FPCGContext* Context) {
        Receive({EEventKind::Begin, FRZ_WorldDebugSpawnerExecution::From(Context)});
    });
    OnEnd().AddWeakLambda(this, [this](const FPCGContext* Context) {
        Receive({EEventKind::End, FRZ_WorldDebugSpawnerExecution::From(Context)});
    });
    // The metadata path is stored in the event, because Row is only known to be valid during the
    // broadcast.
    OnOriginPoint().AddWeakLambda(this, [this](const FPCGContext* Context, int32 BiomeIndex, const FRZ_BiomeStampRow& Row, int32 Amount) {
        Receive({EEventKind::Target, FRZ_WorldDebugSpawnerExecution::From(Context), BiomeIndex, Amount, Row.VoxelMetadata});
    });
    OnStampCandidate().AddWeakLambda(this, [this](const FPCGContext* Context, int32 BiomeIndex, int32 Remaining) {
        Receive({EEventKind::Candidates, FRZ_WorldDebugSpawnerExecution::From(Context), BiomeIndex, Remaining});
    });
    OnStampBuilt().AddWeakLambda(this, [this](const FPCGContext* Context, int32 BiomeIndex, int32 Built) {
        Receive({EEventKind::Built, FRZ_WorldDebugSpawnerExecution::From(Context), BiomeIndex, Built});
    });
}

// Undoes StartObserving and forgets all reports. It can be called when not observing: the listener
// count drops only if the flag was set.
void URZ_WorldDebugBiomeObservation::StopObserving()
{
    using namespace BiomeStampSpawnerDebugEvents;
    if (bObserving.exchange(false, std::memory_order_acq_rel)) --NumListeners;
    OnBegin().RemoveAll(this);
    OnEnd().RemoveAll(this);
    OnOriginPoint().RemoveAll(this);
    OnStampCandidate().RemoveAll(this);
    OnStampBuilt().RemoveAll(this);
    // Component callbacks are removed before Reports is emptied, because its keys are the only
    // record of which components were bound.
    for (const auto& [Weak, Nodes] : Reports)
    {
        if (UPCGComponent* Component = Weak.Get()) UnbindComponent(*Component);
    }
    Reports.Empty();
    ActiveExecutions.Empty();
    // Events still waiting are thrown away, so a later start does not begin with those of the
    // earlier session.
    const std::lock_guard<std::mutex> Guard(PendingMutex);
    PendingEvents.Empty();
}

void URZ_WorldDebugBiomeObservation::UnbindComponent(UPCGComponent& Component)
{
    Component.OnPCGGraphStartGeneratingExternal.RemoveAll(this);
    Component.OnPCGGraphCancelledExternal.RemoveAll(this);
    Component.OnPCGGraphGeneratedExternal.RemoveAll(this);
    Component.OnPCGGraphCleanedExternal.RemoveAll(this);
}

// Entry point for spawner events from any thread. On the game thread they are handled at once,
// elsewhere they are queued for it.
void URZ_WorldDebugBiomeObservation::Receive(FPendingEvent&& Event)
{
    if (!IsObserving()) return;
    if (IsInGameThread())
    {
        // What other threads sent first is handled first.
        FlushPendingEvents();
        Dispatch(Event);
        return;
    }
    bool bFirst = false;
    {
        const std::lock_guard<std::mutex> Guard(PendingMutex);
        // Read under the same lock as the add, so exactly one sender sees the empty queue: of
        // three events sent in a row, the first schedules the task and the other two only join.
        bFirst = PendingEvents.IsEmpty();
        PendingEvents.Add(MoveTemp(Event));
    }
    // One queued task empties the inbox; later arrivals ride along until it has run.
    if (bFirst)
    {
        // The weak pointer lets the task do nothing if the subsystem is gone by then.
        AsyncTask(ENamedThreads::GameThread, [Weak = TWeakObjectPtr<URZ_WorldDebugBiomeObservation>(this)] {
            if (URZ_WorldDebugBiomeObservation* Observation = Weak.Get()) Observation->FlushPendingEvents();
        });
    }
}

// Handles the queued events in the order they arrived. Readers and component callbacks call it
// first, so they don't act on a report that lacks events already sent.
void URZ_WorldDebugBiomeObservation::FlushPendingEvents()
{
    check(IsInGameThread());
    TArray<FPendingEvent> Events;
    {
        const std::lock_guard<std::mutex> Guard(PendingMutex);
        // The queue is moved out under the lock and handled after its release, so other threads
        // can go on sending while the handlers run. The scheduled task may then find nothing left,
        // which does no harm.
        Events = MoveTemp(PendingEvents);
        PendingEvents.Reset();
    }
    // An event that came in while observing stopped belongs to no report.
    if (!IsObserving()) return;
    for (const FPendingEvent& Event : Events) Dispatch(Event);
}

int32 URZ_WorldDebugBiomeObservation::NumPendingEvents() const
{
    const std::lock_guard<std::mutex> Guard(PendingMutex);
    return PendingEvents.Num();
}

void URZ_WorldDebugBiomeObservation::Dispatch(const FPendingEvent& Event)
{
    switch (Event.Kind)
    {
    case EEventKind::Begin: HandleSpawnerBegin(Event.Execution); break;
    case EEventKind::End: HandleSpawnerEnd(Event.Execution); break;
    case EEventKind::Target: HandleBiomeTarget(Event.Execution, Event.BiomeIndex, Event.Metadata, Event.Value); break;
    case EEventKind::Candidates: HandleStampCandidates(Event.Execution, Event.BiomeIndex, Event.Value); break;
    case EEventKind::Built: HandleStampBuilt(Event.Execution, Event.BiomeIndex, Event.Value); break;
    }
}

// Opens an empty report for this node, replacing the one from its last run, and marks the
// execution active.
void URZ_WorldDebugBiomeObservation::HandleSpawnerBegin(const FRZ_WorldDebugSpawnerExecution& Execution)
{
    UPCGComponent* Component = Execution.Component.Get();
    UWorld* World = GetWorld();
    // The spawner's events are shared by all worlds, so those of components in another world are
    // ignored here.
    if (!Component || !World || Component->GetWorld() != World || !IsWorldDebugObserved(World)) return;

    int32 Removed = 0;
    // Entries of destroyed components are pruned before the lookup below, because removing or
    // shrinking afterwards could leave Nodes pointing at moved memory.
    for (auto It = Reports.CreateIterator(); It; ++It)
    {
        if (It->Key.IsValid()) continue;
        It.RemoveCurrent();
        ++Removed;
    }
    if (Removed > 0) Reports.Shrink();

    TMap<TWeakObjectPtr<UPCGNode>, FRZ_WorldDebugPlacementReport>* Nodes = Reports.Find(Component);
    // Callbacks are bound only when the component gets its first map entry. HandleComponentReset
    // keeps that entry, so later runs do not bind them again.
    if (!Nodes)
    {
        Component->OnPCGGraphStartGeneratingExternal.AddUObject(this, &ThisClass::HandleComponentReset);
        Component->OnPCGGraphCancelledExternal.AddUObject(this, &ThisClass::HandleComponentReset);
        Component->OnPCGGraphCleanedExternal.AddUObject(this, &ThisClass::HandleComponentReset);
        Component->OnPCGGraphGeneratedExternal.AddUObject(this, &ThisClass::HandleComponentGenerated);
        Nodes = &Reports.Add(Component);
    }
    Nodes->Add(Execution.Node, FRZ_WorldDebugPlacementReport());
    ActiveExecutions.Add(Execution.Context);
}

// Closes the execution to further events but leaves its report, which is completed only when the
// whole component has generated.
void URZ_WorldDebugBiomeObservation::HandleSpawnerEnd(const FRZ_WorldDebugSpawnerExecution& Execution)
{
    ActiveExecutions.Remove(Execution.Context);
}

// Finds the report an event belongs to, or null if its execution is not active, its component is
// gone or a reset has removed the report. Handlers then ignore the event.
URZ_WorldDebugBiomeObservation::FRZ_WorldDebugPlacementReport* URZ_WorldDebugBiomeObservation::FindPlacementReport(
    const FRZ_WorldDebugSpawnerExecution& Execution)
{
    if (!ActiveExecutions.Contains(Execution.Context)) return nullptr;
    UPCGComponent* Component = Execution.Component.Get();
    TMap<TWeakObjectPtr<UPCGNode>, FRZ_WorldDebugPlacementReport>* Nodes = Component ? Reports.Find(Component) : nullptr;
    return Nodes ? Nodes->Find(Execution.Node) : nullptr;
}

// Appends an entry and does not use BiomeIndex. The later events look entries up by that index, so
// targets must arrive once per biome and in index order, starting from 0.
void URZ_WorldDebugBiomeObservation::HandleBiomeTarget(const FRZ_WorldDebugSpawnerExecution& Execution, int32 BiomeIndex, const FSoftObjectPath& Metadata,
                                                       int32 Amount)
{
    FRZ_WorldDebugPlacementReport* Report = FindPlacementReport(Execution);
    if (!Report) return;
    FRZ_WorldDebugPlacementEntry& Entry = Report->Entries.AddDefaulted_GetRef();
    Entry.Path = Metadata.ToString();
    Entry.Name = Metadata.GetAssetName();
    Entry.Target = Amount;
    // Until candidates are reported, the whole target counts as missing; a negative target counts
    // as 0.
    Entry.Shortfall = FMath::Max(Amount, 0);
}

void URZ_WorldDebugBiomeObservation::HandleStampCandidates(const FRZ_WorldDebugSpawnerExecution& Execution, int32 BiomeIndex, int32 RemainingCandidates)
{
    FRZ_WorldDebugPlacementReport* Report = FindPlacementReport(Execution);
    if (!Report || !Report->Entries.IsValidIndex(BiomeIndex)) return;
    FRZ_WorldDebugPlacementEntry& Entry = Report->Entries[BiomeIndex];
    Entry.Available = RemainingCandidates;
    // With a target of 10, 7 candidates leave a shortfall of 3, and 12 leave 0, not -2. It
    // measures missing candidates, not stamps that were not placed.
    Entry.Shortfall = FMath::Max(Entry.Target - Entry.Available, 0);
}

// Overwrites the placed count, so the value has to be the total for the biome and not a step; with
// several events the last one stands.
void URZ_WorldDebugBiomeObservation::HandleStampBuilt(const FRZ_WorldDebugSpawnerExecution& Execution, int32 BiomeIndex, int32 Placed)
{
    FRZ_WorldDebugPlacementReport* Report = FindPlacementReport(Execution);
    if (!Report || !Report->Entries.IsValidIndex(BiomeIndex)) return;
    Report->Entries[BiomeIndex].Placed = Placed;
}

// Drops the component's reports when generation starts, is cancelled or is cleaned up. Queued
// events are handled first, so those of the old run cannot fill a report after the reset.
void URZ_WorldDebugBiomeObservation::HandleComponentReset(UPCGComponent* Component)
{
    FlushPendingEvents();
    if (TMap<TWeakObjectPtr<UPCGNode>, FRZ_WorldDebugPlacementReport>* Nodes = Component ? Reports.Find(Component) : nullptr) Nodes->Empty();
}

// Marks the reports of all nodes of the component as completed. The flush comes first so that
// counts still in the queue are in place before the numbers are taken as final.
void URZ_WorldDebugBiomeObservation::HandleComponentGenerated(UPCGComponent* Component)
{
    FlushPendingEvents();
    TMap<TWeakObjectPtr<UPCGNode>, FRZ_WorldDebugPlacementReport>* Nodes = Component ? Reports.Find(Component) : nullptr;
    if (!Nodes) return;
    for (auto& [Node, Report] : *Nodes) Report.bCompleted = true;
}

// Passes on each report of the component, unfinished ones included, so the callback has to check
// bCompleted. It must run on the game thread because of the flush, and the callback must not
// change Reports while the loop is running.
void URZ_WorldDebugBiomeObservation::ForEachReport(const UPCGComponent* Component, TFunctionRef<void(const FRZ_WorldDebugPlacementReport&)> Callback)
{
    FlushPendingEvents();
    const TMap<TWeakObjectPtr<UPCGNode>, FRZ_WorldDebugPlacementReport>* Nodes =
        Component ? Reports.Find(const_cast<UPCGComponent*>(Component)) : nullptr;
    if (!Nodes) return;
    for (const auto& [Node, Report] : *Nodes) Callback(Report);
}
