/*
 * Runs graph generation in time slices and keeps a grid of generated cells around moving sources.
 * On Tick, UpdateRuntimeCells destroys cells that fell out of range and schedules the nearest
 * missing ones, then ExecuteTasks works through the queue until the frame's time is used up. For
 * each node StepTask gathers the inputs and ExecuteTasks runs the element, which may yield and go
 * on in a later frame. FinishTask hands the output to the component only while the task's id is
 * still the component's current one.
 */
#include "PCGSubsystem.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/PlatformTime.h"
#include "PCGComponent.h"
#include "PCGGenSourceBase.h"
#include "PCGGenSourceComponent.h"
#include "PCGGraph.h"
#include "PCGPartitionActor.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

// One generation under way. Step indexes Order, while NodeOutputs is indexed by node. Context and
// Element are set only between preparing a node and completing it, which lets a node that yielded
// resume with its state intact.
struct UPCGSubsystem::FTask
{
    FPCGTaskId Id = InvalidPCGTaskId;
    // Weak, so a queued task does not keep its component alive; StepTask ends the task once the
    // component is gone.
    TWeakObjectPtr<UPCGComponent> Component;
    UPCGGraph* Graph = nullptr;
    TArray<int32> Order;
    int32 Step = 0;
    TArray<FPCGDataCollection> NodeOutputs;
    TUniquePtr<FPCGContext> Context;
    FPCGElementPtr Element;
};

// The cells made for one original component. Coordinates are unique, since UpdateRuntimeCells adds
// an entry only where Find returned null.
struct UPCGSubsystem::FCellSet
{
    struct FEntry
    {
        FIntVector Coords;
        UPCGComponent* Cell = nullptr;
    };
    TArray<FEntry> Entries;

    UPCGComponent* Find(const FIntVector& Coords) const
    {
        for (const FEntry& Entry : Entries)
        {
            if (Entry.Coords == Coords) return Entry.Cell;
        }
        return nullptr;
    }
};

namespace
{
bool ContainsCoords(const TArray<FIntVector>& List, const FIntVector& Coords)
{
    for (const FIntVector& Entry : List)
    {
        if (Entry == Coords) return true;
    }
    return false;
}

// Strict order by X, then Y, then Z, so that sorted results do not depend on the order of
// insertion.
bool CoordsLess(const FIntVector& A, const FIntVector& B)
{
    if (A.X != B.X) return A.X < B.X;
    if (A.Y != B.Y) return A.Y < B.Y;
    return A.Z < B.Z;
}

// Cells whose centre lies within Radius (plus half a cell diagonal) of Source, inside Bounds.
void AddCellsAround(const FVector& Source, double Radius, double GridSize, const FBox& Bounds, TArray<FIntVector>& OutCells)
{
    // The extra half diagonal brings in cells the circle touches although their centres lie
    // outside it. Radius 1000 with a grid of 400 gives a reach of 1282.88, so a source at X = 0
    // scans columns -4 to 3.
    const double Reach = Radius + GridSize * 0.7072;
    // Rounding down instead of truncating keeps negative positions in the right cell: -100 / 400
    // becomes -1, where a plain cast would give 0.
    const int64 MinX = static_cast<int64>(std::floor((Source.X - Reach) / GridSize));
    const int64 MaxX = static_cast<int64>(std::floor((Source.X + Reach) / GridSize));
    const int64 MinY = static_cast<int64>(std::floor((Source.Y - Reach) / GridSize));
    const int64 MaxY = static_cast<int64>(std::floor((Source.Y + Reach) / GridSize));
    for (int64 X = MinX; X <= MaxX; ++X)
    {
        for (int64 Y = MinY; Y <= MaxY; ++Y)
        {
            const double CX = (static_cast<double>(X) + 0.5) * GridSize;
            const double CY = (static_cast<double>(Y) + 0.5) * GridSize;
            const double DX = CX - Source.X;
            const double DY = CY - Source.Y;
            if (DX * DX + DY * DY > Reach * Reach) continue;
            const double X0 = static_cast<double>(X) * GridSize;
            const double Y0 = static_cast<double>(Y) * GridSize;
            // Cells that merely touch the edge of Bounds are dropped. With bounds from 0 to 800
            // and a grid of 400, columns 0 and 1 remain.
            if (X0 + GridSize <= Bounds.Min.X || X0 >= Bounds.Max.X || Y0 + GridSize <= Bounds.Min.Y || Y0 >= Bounds.Max.Y) continue;
            // The grid is flat: Z is 0 and the height of a source plays no part.
            const FIntVector Coords(static_cast<int32>(X), static_cast<int32>(Y), 0);
            // CellsInRange calls this once per source with the same list, and the circles of
            // nearby sources overlap.
            if (!ContainsCoords(OutCells, Coords)) OutCells.Add(Coords);
        }
    }
}

double GridSizeOf(const UPCGComponent& Component)
{
    return static_cast<double>(Component.GetRuntimeGridSize());
}
}

UPCGSubsystem* UPCGSubsystem::GetInstance(const UWorld* World)
{
    return World ? World->GetSubsystem<UPCGSubsystem>() : nullptr;
}

void UPCGSubsystem::SetClock(TFunction<double()> InClock)
{
    Clock = MoveTemp(InClock);
}

double UPCGSubsystem::Now() const
{
    // In seconds. The frame budget and the clock handed to each context both come from here, so a
    // replaced clock steers both.
    return Clock ? Clock() : FPlatformTime::Seconds();
}

void UPCGSubsystem::Deinitialize()
{
    Tasks.Reset();
    Cells.Reset();
    RuntimeComponents.Reset();
    GenSources.Reset();
    Super::Deinitialize();
}

// Queues a task; no node runs before ExecuteTasks. The caller has to store the returned id in
// CurrentGenerationTask, since FinishTask discards results whose id does not match it.
FPCGTaskId UPCGSubsystem::ScheduleGeneration(UPCGComponent* Component)
{
    if (!Component || !Component->Graph) return InvalidPCGTaskId;
    TSharedPtr<FTask> Task = MakeShared<FTask>();
    Task->Id = NextTaskId++;
    Task->Component = Component;
    Task->Graph = Component->Graph;
    // Order and the output slots are fixed for the life of the task, so the graph's nodes have to
    // stay as they are until it ends.
    Task->Order = Task->Graph->GetExecutionOrder();
    Task->NodeOutputs.SetNum(Task->Graph->GetNodes().Num());
    Tasks.Add(Task);
    Component->OnPCGGraphStartGeneratingExternal.Broadcast(Component);
    return Task->Id;
}

// Removes the tasks of Component and, in passing, those whose component is gone. The event fires
// once however many tasks were removed.
void UPCGSubsystem::CancelGeneration(UPCGComponent* Component)
{
    int32 Cancelled = 0;
    Tasks.RemoveAll([Component, &Cancelled](const TSharedPtr<FTask>& Task) {
        const bool bOfComponent = Component && Task->Component.Get() == Component;
        Cancelled += bOfComponent ? 1 : 0;
        return !Task->Component.IsValid() || bOfComponent;
    });
    // With a null Component the count stays 0, so the pointer is not followed.
    if (Cancelled > 0) Component->OnPCGGraphCancelledExternal.Broadcast(Component);
}

void UPCGSubsystem::RegisterComponent(UPCGComponent* Component)
{
    if (!Component) return;
    // A repeated registration is ignored and keeps its place, which matters because the index
    // breaks ties in UpdateRuntimeCells.
    for (const TWeakObjectPtr<UPCGComponent>& Entry : RuntimeComponents)
    {
        if (Entry.Get() == Component) return;
    }
    RuntimeComponents.Add(Component);
}

void UPCGSubsystem::UnregisterComponent(UPCGComponent* Component)
{
    // Has to run before the entry leaves Cells, because that entry is how the cells to destroy are
    // found.
    RefreshRuntimeGenComponent(Component);
    Cells.Remove(Component);
    RuntimeComponents.RemoveAll([Component](const TWeakObjectPtr<UPCGComponent>& Entry) { return !Entry.IsValid() || Entry.Get() == Component; });
}

void UPCGSubsystem::RegisterGenSource(IPCGGenSourceBase* Source)
{
    // The interface pointer cannot tell whether its object still lives, so the UObject behind it
    // is tracked too and Source is used only while Object is valid.
    UObject* Object = Source ? Source->_getUObject() : nullptr;
    if (!Object) return;
    for (const FGenSourceEntry& Entry : GenSources)
    {
        if (Entry.Object.Get() == Object) return;
    }
    GenSources.Add(FGenSourceEntry{Object, Source});
}

void UPCGSubsystem::UnregisterGenSource(IPCGGenSourceBase* Source)
{
    const UObject* Object = Source ? Source->_getUObject() : nullptr;
    // With a null Source this only sweeps out entries whose object is gone.
    GenSources.RemoveAll([Object](const FGenSourceEntry& Entry) { return !Entry.Object.IsValid() || Entry.Object.Get() == Object; });
}

// A source without a position stays registered but calls up no cells.
TArray<FVector> UPCGSubsystem::GetSourceLocations() const
{
    TArray<FVector> Locations;
    for (const IPCGGenSourceBase* Source : GetAllGenSourceInterfaces())
    {
        const TOptional<FVector> Position = Source->GetPosition();
        if (Position.IsSet()) Locations.Add(Position.GetValue());
    }
    return Locations;
}

// A scale of 1.0 gives the cells to create; CleanupRadiusScale gives the cells allowed to stay.
TArray<FIntVector> UPCGSubsystem::CellsInRange(const UPCGComponent& Original, double RadiusScale) const
{
    TArray<FIntVector> Result;
    const FBox Bounds = Original.GetGridBounds();
    for (const FVector& Source : GetSourceLocations())
    {
        AddCellsAround(Source, Original.GetGenerationRadiusFromGrid(Original.GetRuntimeGridSize()) * RadiusScale, GridSizeOf(Original), Bounds, Result);
    }
    return Result;
}

TArray<UPCGGenSourceComponent*> UPCGSubsystem::GetAllGenSources() const
{
    TArray<UPCGGenSourceComponent*> Result;
    for (const FGenSourceEntry& Entry : GenSources)
    {
        // Sources that implement the interface on another class are left out here;
        // GetAllGenSourceInterfaces includes them.
        if (UPCGGenSourceComponent* Source = Cast<UPCGGenSourceComponent>(Entry.Object.Get())) Result.Add(Source);
    }
    return Result;
}

TArray<IPCGGenSourceBase*> UPCGSubsystem::GetAllGenSourceInterfaces() const
{
    TArray<IPCGGenSourceBase*> Result;
    for (const FGenSourceEntry& Entry : GenSources)
    {
        if (Entry.Object.IsValid()) Result.Add(Entry.Source);
    }
    return Result;
}

TArray<UPCGComponent*> UPCGSubsystem::GetAllRegisteredComponents() const
{
    TArray<UPCGComponent*> Result;
    for (const TWeakObjectPtr<UPCGComponent>& Entry : RuntimeComponents)
    {
        if (UPCGComponent* Component = Entry.Get()) Result.Add(Component);
    }
    return Result;
}

TArray<UPCGComponent*> UPCGSubsystem::GetRuntimeCells(const UPCGComponent* Original) const
{
    TArray<UPCGComponent*> Result;
    if (const TSharedPtr<FCellSet>* Set = Cells.Find(Original))
    {
        // Sorting a copy leaves the stored order alone and gives callers one that depends on the
        // coordinates only.
        TArray<FCellSet::FEntry> Entries = (*Set)->Entries;
        Entries.Sort([](const FCellSet::FEntry& A, const FCellSet::FEntry& B) { return CoordsLess(A.Coords, B.Coords); });
        for (const FCellSet::FEntry& Entry : Entries) Result.Add(Entry.Cell);
    }
    return Result;
}

// One partition actor serves every original component with this grid size at these coordinates, so
// an existing one is reused before a new one is spawned.
APCGPartitionActor* UPCGSubsystem::FindOrSpawnPartitionActor(uint32 GridSize, const FIntVector& Coords)
{
    for (const TWeakObjectPtr<APCGPartitionActor>& Entry : PartitionActors)
    {
        APCGPartitionActor* Actor = Entry.Get();
        if (Actor && Actor->PCGGridSize == GridSize && Actor->GridCoord == Coords) return Actor;
    }
    UWorld* World = GetWorld();
    if (!World) return nullptr;
    const double Size = static_cast<double>(GridSize);
    // Centre of the cell: with a grid of 400, X = -1 gives -200.
    const FVector Centre((Coords.X + 0.5) * Size, (Coords.Y + 0.5) * Size, 0.0);
    FActorSpawnParameters Params;
    Params.Name = FName(*FString::Printf("PCGPartitionActor_%u_%d_%d_%d", GridSize, Coords.X, Coords.Y, Coords.Z));
    // If the name is taken, the actor gets a different one instead of failing to spawn.
    Params.NameMode = ESpawnActorNameMode::Requested;
    // Deferred so that the coordinates, the grid size and the runtime flag are in place before
    // FinishSpawning completes construction.
    Params.bDeferConstruction = true;
    const FTransform Transform(Centre);
    APCGPartitionActor* Actor = Cast<APCGPartitionActor>(World->SpawnActor(APCGPartitionActor::StaticClass(), &Transform, Params));
    if (!Actor) return nullptr;
    Actor->GridCoord = Coords;
    Actor->PCGGridSize = GridSize;
    Actor->bIsRuntimeGenerated = true;
    Actor->FinishSpawning(Transform);
    PartitionActors.Add(Actor);
    return Actor;
}

// Takes a cell down completely: its task, its resources, its output, its component and, after the
// last cell, the partition actor. It does not touch Cells, so callers must drop the entry that
// points to the cell.
void UPCGSubsystem::DestroyCell(UPCGComponent* Cell)
{
    if (!Cell) return;
    CancelGeneration(Cell);
    Cell->CurrentGenerationTask = InvalidPCGTaskId;
    Cell->ReleaseManagedResources();
    // Read before the flag is cleared: the cleaned event is meant for cells that had output, and
    // its listeners find them already emptied.
    const bool bHadOutput = Cell->bGenerated;
    Cell->GeneratedGraphOutput.Reset();
    Cell->bGenerated = false;
    if (bHadOutput) Cell->OnPCGGraphCleanedExternal.Broadcast(Cell);
    // Taken before the component is destroyed, because the owner is still needed afterwards.
    APCGPartitionActor* Partition = Cast<APCGPartitionActor>(Cell->GetOwner());
    Cell->DestroyComponent();
    if (!Partition) return;
    Partition->LocalToOriginal.Remove(Cell);
    // Cells of other original components may live on the same actor, so it goes only when the last
    // of them has gone.
    if (Partition->LocalToOriginal.IsEmpty())
    {
        PartitionActors.RemoveAll([Partition](const TWeakObjectPtr<APCGPartitionActor>& Entry) { return !Entry.IsValid() || Entry.Get() == Partition; });
        Partition->Destroy();
    }
}

void UPCGSubsystem::RefreshRuntimeGenComponent(UPCGComponent* Original)
{
    TSharedPtr<FCellSet>* Set = Cells.Find(Original);
    if (!Set) return;
    // Destroying cells fires events whose handlers could change Cells. This second reference keeps
    // the list alive even if the map entry moves or disappears.
    const TSharedPtr<FCellSet> Held = *Set;
    for (const FCellSet::FEntry& Entry : Held->Entries) DestroyCell(Entry.Cell);
    // The empty set stays in the map, so the next UpdateRuntimeCells can build the cells again if
    // the component is still registered and active.
    Held->Entries.Reset();
}

int32 UPCGSubsystem::CountGeneratingCells() const
{
    int32 Count = 0;
    for (const auto& Pair : Cells)
    {
        for (const FCellSet::FEntry& Entry : Pair.Value->Entries) Count += Entry.Cell && Entry.Cell->IsGenerating() ? 1 : 0;
    }
    return Count;
}

// True while a cell in range of this one source is missing, still generating or without a result.
// A null source, or one without a position, has nothing pending.
bool UPCGSubsystem::IsRuntimeGenerationPending(const IPCGGenSourceBase* Source) const
{
    const TOptional<FVector> Position = Source ? Source->GetPosition() : TOptional<FVector>();
    if (!Position.IsSet()) return false;
    const FVector Location = Position.GetValue();
    for (const TWeakObjectPtr<UPCGComponent>& Entry : RuntimeComponents)
    {
        const UPCGComponent* Original = Entry.Get();
        if (!Original || !Original->IsPartitioned() || !Original->bActivated || !Original->Graph) continue;
        TArray<FIntVector> Wanted;
        AddCellsAround(Location, Original->RuntimeGenerationRadius, GridSizeOf(*Original), Original->GetGridBounds(), Wanted);
        const TSharedPtr<FCellSet>* Set = Cells.Find(Original);
        for (const FIntVector& Coords : Wanted)
        {
            const UPCGComponent* Cell = Set ? (*Set)->Find(Coords) : nullptr;
            if (!Cell || Cell->IsGenerating() || !Cell->IsGenerated()) return true;
        }
    }
    return false;
}

// Works in three passes: drop the cells beyond the keep radius, collect the cells in range that
// have no result, then start the nearest ones as far as the limit allows.
void UPCGSubsystem::UpdateRuntimeCells()
{
    struct FCandidate
    {
        // Squared distance to the nearest source; enough for sorting, without a square root.
        double Distance = 0.0;
        int32 OriginalIndex = 0;
        FIntVector Coords;
        UPCGComponent* Original = nullptr;
        UPCGComponent* Existing = nullptr;
    };
    TArray<FCandidate> Candidates;
    const TArray<FVector> Sources = GetSourceLocations();
    for (int32 Index = 0; Index < RuntimeComponents.Num(); ++Index)
    {
        UPCGComponent* Original = RuntimeComponents[Index].Get();
        // A deactivated component keeps what it has and gets nothing new.
        if (!Original || !Original->IsPartitioned() || !Original->bActivated || !Original->Graph) continue;
        TSharedPtr<FCellSet>& Set = Cells.FindOrAdd(Original);
        if (!Set) Set = MakeShared<FCellSet>();
        // Cells leave a little further out than they come in, so a source on a border does not
        // make them flicker.
        const TArray<FIntVector> Keep = CellsInRange(*Original, UPCGComponent::CleanupRadiusScale);
        // Runs backwards so that RemoveAt does not shift entries still to be visited.
        for (int32 EntryIndex = Set->Entries.Num() - 1; EntryIndex >= 0; --EntryIndex)
        {
            if (ContainsCoords(Keep, Set->Entries[EntryIndex].Coords)) continue;
            DestroyCell(Set->Entries[EntryIndex].Cell);
            Set->Entries.RemoveAt(EntryIndex);
        }
        const double GridSize = GridSizeOf(*Original);
        for (const FIntVector& Coords : CellsInRange(*Original, 1.0))
        {
            UPCGComponent* Existing = Set->Find(Coords);
            // A cell that neither runs nor has a result becomes a candidate again and keeps its
            // component.
            if (Existing && (Existing->IsGenerating() || Existing->IsGenerated())) continue;
            FCandidate Candidate;
            Candidate.Distance = std::numeric_limits<double>::max();
            const double CX = (Coords.X + 0.5) * GridSize;
            const double CY = (Coords.Y + 0.5) * GridSize;
            for (const FVector& Source : Sources)
            {
                const double D = (CX - Source.X) * (CX - Source.X) + (CY - Source.Y) * (CY - Source.Y);
                Candidate.Distance = std::min(Candidate.Distance, D);
            }
            Candidate.OriginalIndex = Index;
            Candidate.Coords = Coords;
            Candidate.Original = Original;
            Candidate.Existing = Existing;
            Candidates.Add(Candidate);
        }
    }
    // Comes after the cleanup on purpose: with generation switched off, cells out of range still
    // go, but none are started.
    if (!CVarPCGRuntimeGenerationEnable.GetValueOnGameThread()) return;
    // Sort is not stable, so ties are settled in full, first by registration index and then by
    // coordinates, which makes the starting order repeatable.
    Candidates.Sort([](const FCandidate& A, const FCandidate& B)
                    {
                        if (A.Distance != B.Distance) return A.Distance < B.Distance;
                        if (A.OriginalIndex != B.OriginalIndex) return A.OriginalIndex < B.OriginalIndex;
                        return CoordsLess(A.Coords, B.Coords);
                    });
    // Cells still running from earlier frames take up part of the limit: with a limit of 4 and 3
    // running, one more can start.
    int32 Generating = CountGeneratingCells();
    // A setting of 0 or less still lets one cell run, so generation cannot stall.
    const int32 Limit = std::max(1, CVarPCGRuntimeGenerationNumGeneratingComponents.GetValueOnGameThread());
    for (const FCandidate& Candidate : Candidates)
    {
        if (Generating >= Limit) break;
        UPCGComponent* Cell = Candidate.Existing;
        if (!Cell)
        {
            UPCGComponent* Original = Candidate.Original;
            APCGPartitionActor* Partition = FindOrSpawnPartitionActor(static_cast<uint32>(GridSizeOf(*Original)), Candidate.Coords);
            // A failed spawn uses up no slot, and the cell is a candidate again on the next call.
            if (!Partition) continue;
            Cell = NewObject<UPCGComponent>(Partition, UPCGComponent::StaticClass(), NAME_None, RF_Transient);
            // DestroyCell reads this map to tell when the actor has lost its last cell.
            Partition->LocalToOriginal.Add(Cell, Original);
            Cell->bIsComponentLocal = true;
            Cell->OriginalComponent = Original;
            Cell->CellCoordinates = Candidate.Coords;
            Cell->Graph = Original->Graph;
            Cell->Seed = Original->Seed;
            Cell->GenerationGridSize = Original->GenerationGridSize;
            Cell->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateAtRuntime;
            const double GridSize = GridSizeOf(*Original);
            const FBox OriginalBounds = Original->GetGridBounds();
            // The cell covers its grid square clipped to the original's bounds, over their full
            // height. With a grid of 400 and bounds starting at X = 100, column 0 runs from 100 to
            // 400.
            const FVector Min(std::max(OriginalBounds.Min.X, Candidate.Coords.X * GridSize), std::max(OriginalBounds.Min.Y, Candidate.Coords.Y * GridSize),
                              OriginalBounds.Min.Z);
            const FVector Max(std::min(OriginalBounds.Max.X, (Candidate.Coords.X + 1) * GridSize),
                              std::min(OriginalBounds.Max.Y, (Candidate.Coords.Y + 1) * GridSize), OriginalBounds.Max.Z);
            Cell->CellBounds = FBox(Min, Max);
            // The set exists because the loop above created it for each original that supplied a
            // candidate. From here on the cell is found by later updates and reported to the
            // garbage collector.
            Cells.FindChecked(Original)->Entries.Add(FCellSet::FEntry{Candidate.Coords, Cell});
            // A cell is a registered component of its partition actor, like any other it owns.
            Cell->RegisterComponent();
        }
        Cell->CurrentGenerationTask = ScheduleGeneration(Cell);
        ++Generating;
    }
}

// Prepares the current node and returns true once the task is over. False with a Context means the
// node is ready to run, or to resume after yielding; false without one means the node was settled
// here and the next is due.
bool UPCGSubsystem::StepTask(FTask& Task)
{
    UPCGComponent* Component = Task.Component.Get();
    if (!Component || !Task.Graph) return true;
    if (Task.Step >= Task.Order.Num()) return true;
    const int32 NodeIndex = Task.Order[Task.Step];
    const UPCGNode* Node = Task.Graph->GetNodes()[NodeIndex];
    const UPCGSettings* Settings = Node->GetSettings();

    if (!Task.Context)
    {
        FPCGDataCollection Inputs;
        bool bUpstreamCancelled = false;
        // Upstream outputs are already filled in, because Order puts a node after its sources.
        // Items arrive in the order of the graph's edges.
        for (const FPCGEdge& Edge : Task.Graph->GetEdges())
        {
            if (Edge.ToNode != NodeIndex) continue;
            bUpstreamCancelled |= Task.NodeOutputs[Edge.FromNode].bCancelExecution;
            const bool bSingleOutput = Task.Graph->GetNodes()[Edge.FromNode]->Settings->OutputPinProperties().Num() == 1;
            for (const FPCGTaggedData& Item : Task.NodeOutputs[Edge.FromNode].TaggedData)
            {
                // A node with a single output pin sends everything along the edge whatever its
                // label says; with several pins only items labelled FromPin follow.
                if (!bSingleOutput && Item.Pin != Edge.FromPin) continue;
                // A copy, since the same output may feed other edges and the final result.
                FPCGTaggedData Routed = Item;
                Routed.Pin = Edge.ToPin;
                Inputs.TaggedData.Add(MoveTemp(Routed));
            }
        }
        const TArray<FPCGPinProperties> InputPins = Settings->InputPinProperties();
        const TArray<FPCGPinProperties> OutputPins = Settings->OutputPinProperties();
        // Settles a node without running it: stores its output, moves to the next step and returns
        // true if that was the last one.
        auto SkipNode = [&](FPCGDataCollection&& Outputs)
        {
            Task.NodeOutputs[NodeIndex] = MoveTemp(Outputs);
            ++Task.Step;
            return Task.Step >= Task.Order.Num();
        };
        if (bUpstreamCancelled)
        {
            // A cancelled branch stays cancelled down to its end.
            FPCGDataCollection Cancelled;
            Cancelled.bCancelExecution = true;
            return SkipNode(MoveTemp(Cancelled));
        }
        // Tested before the required pins, so a disabled node passes on what it has even when a
        // required input is empty.
        if (!Settings->bEnabled)
        {
            // A disabled node passes its first input pin's data on to its first output pin.
            FPCGDataCollection Passed;
            if (!InputPins.IsEmpty() && !OutputPins.IsEmpty())
            {
                for (FPCGTaggedData Item : Inputs.GetInputsByPin(InputPins[0].Label))
                {
                    Item.Pin = OutputPins[0].Label;
                    Passed.TaggedData.Add(MoveTemp(Item));
                }
            }
            return SkipNode(MoveTemp(Passed));
        }
        for (const FPCGPinProperties& Pin : InputPins)
        {
            // A missing required input gives an empty result but no cancellation, so branches that
            // do not depend on this node carry on.
            if (Pin.IsRequiredPin() && Inputs.GetInputsByPin(Pin.Label).IsEmpty()) return SkipNode(FPCGDataCollection());
        }
        Task.Element = Settings->GetElement();
        if (!Task.Element) return SkipNode(FPCGDataCollection());
        Task.Context = Task.Element->CreateContext();
        // Moved only now, because the checks above still read Inputs.
        Task.Context->InputData = MoveTemp(Inputs);
        Task.Context->SourceComponent = Component;
        Task.Context->Node = Node;
        Task.Context->Settings = Settings;
        Task.Context->GenerationBounds = Component->GetGridBounds();
        Task.Context->Clock = [this]() { return Now(); };
    }
    return false;
}

// The task leaves the queue before the component hears of it, and the local pointer keeps it
// alive, so work triggered by OnGenerationDone can schedule or cancel freely.
void UPCGSubsystem::FinishTask(int32 TaskIndex)
{
    const TSharedPtr<FTask> Task = Tasks[TaskIndex];
    Tasks.RemoveAt(TaskIndex);
    UPCGComponent* Component = Task->Component.Get();
    // Drops outdated results: if the component has moved on to task 6, the output of task 5 is
    // ignored.
    if (!Component || Component->CurrentGenerationTask != Task->Id) return;
    FPCGDataCollection Output;
    if (Task->Graph)
    {
        // Joins the outputs in the order GetOutputNodes lists them; a node skipped in a cancelled
        // branch adds nothing.
        for (const int32 NodeIndex : Task->Graph->GetOutputNodes()) Output.TaggedData.Append(Task->NodeOutputs[NodeIndex].TaggedData);
    }
    Component->OnGenerationDone(MoveTemp(Output));
}

// Keeps stepping the first task that has not yielded this frame, so without yields tasks finish in
// the order they were scheduled. A task that yields lets the next one use the remaining time.
void UPCGSubsystem::ExecuteTasks()
{
    StepsLastFrame = 0;
    const double Start = Now();
    // Milliseconds to seconds: a budget of 5 ends at Start + 0.005. Negative budgets count as 0.
    const double End = Start + std::max(0.0f, CVarPCGFrameTime.GetValueOnGameThread()) / 1000.0;
    // Holds ids, not indices, because FinishTask shifts the indices when it removes a task. It
    // starts empty each frame, so yielded tasks get another turn.
    TArray<FPCGTaskId> Yielded;
    while (true)
    {
        int32 TaskIndex = INDEX_NONE;
        for (int32 Index = 0; Index < Tasks.Num(); ++Index)
        {
            if (!Yielded.Contains(Tasks[Index]->Id))
            {
                TaskIndex = Index;
                break;
            }
        }
        if (TaskIndex == INDEX_NONE) break;
        FTask& Task = *Tasks[TaskIndex];
        bool bDone = StepTask(Task);
        if (!bDone && Task.Context)
        {
            // Set again before each run, since a context that yielded still carries the end time
            // of an earlier frame.
            Task.Context->EndTime = End;
            // True means the node is complete. False keeps Context and Element, so the next frame
            // continues where this one stopped.
            if (Task.Element->Execute(Task.Context.get()))
            {
                const TArray<FPCGPinProperties> OutputPins = Task.Graph->GetNodes()[Task.Order[Task.Step]]->Settings->OutputPinProperties();
                // Moves the whole collection, including bCancelExecution, which StepTask checks
                // for the nodes downstream.
                FPCGDataCollection Outputs = MoveTemp(Task.Context->OutputData);
                // A node with one output pin delivers every output item on it.
                if (OutputPins.Num() == 1)
                {
                    for (FPCGTaggedData& Item : Outputs.TaggedData) Item.Pin = OutputPins[0].Label;
                }
                // The slot is chosen through Step, so the result must be stored before Step
                // advances.
                Task.NodeOutputs[Task.Order[Task.Step]] = MoveTemp(Outputs);
                Task.Context.reset();
                Task.Element.reset();
                ++Task.Step;
                bDone = Task.Step >= Task.Order.Num();
            }
            else
            {
                Yielded.Add(Task.Id);
            }
        }
        // Skipped nodes and yields count as steps too.
        ++StepsLastFrame;
        if (bDone) FinishTask(TaskIndex);
        // Checked only at the end, so even a budget of 0 gets one step done per frame and the
        // queue keeps moving.
        if (Now() >= End) break;
    }
}

// Sources tick first so that cells follow their latest positions, and tasks run last so that cells
// scheduled just now can start in the same frame. Queued tasks go on even when runtime generation
// is switched off.
void UPCGSubsystem::Tick(float DeltaTime)
{
    if (CVarPCGRuntimeGenerationEnable.GetValueOnGameThread())
    {
        // A source may unregister itself (or others) while it ticks.
        for (IPCGGenSourceBase* Source : GetAllGenSourceInterfaces()) Source->Tick();
    }
    UpdateRuntimeCells();
    ExecuteTasks();
}

// Tasks and cell sets are plain structs, so the objects they hold are reported by hand. A task's
// component is left out because that reference is weak.
void UPCGSubsystem::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UPCGSubsystem* This = static_cast<UPCGSubsystem*>(InThis);
    for (const TSharedPtr<FTask>& Task : This->Tasks)
    {
        if (Task->Graph) Collector.AddReferencedObject(Task->Graph, This);
        for (const FPCGDataCollection& Collection : Task->NodeOutputs) Collection.AddReferencedObjects(Collector, This);
        // A node that yielded keeps its data here between frames, when it is in neither the
        // upstream outputs nor its own slot.
        if (Task->Context)
        {
            Task->Context->InputData.AddReferencedObjects(Collector, This);
            Task->Context->OutputData.AddReferencedObjects(Collector, This);
        }
    }
    for (auto& Pair : This->Cells)
    {
        for (FCellSet::FEntry& Entry : Pair.Value->Entries)
        {
            // Entries hold plain pointers, so reporting them is what lets this subsystem keep its
            // cells alive.
            if (Entry.Cell) Collector.AddReferencedObject(Entry.Cell, This);
        }
    }
    Super::AddReferencedObjects(InThis, Collector);
}

IMPLEMENT_CLASS(UPCGSubsystem);
