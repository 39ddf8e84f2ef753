/*
 * Shows the instance removal records of foliage partition actors, either as stat rows per mesh or
 * as single debug entries. The hook admits game worlds that want the foliage layer, and the
 * capture then takes a snapshot cached in the capture context. That snapshot holds just the
 * partitions and a mesh table; the records are read from the actors while stats or entries are
 * built. Both paths extend the shared mesh table as they meet new meshes, which is why the
 * snapshot is passed around as mutable.
 */
#include "Providers/RZ_WorldDebugFoliageView.h"

#include "Capture/RZ_WorldDebugCapture.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "Foliage/RZ_FoliagePartitionActor.h"
#include "Model/RZ_WorldDebugStats.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

namespace RZFoliageView
{
const FName FoliageCacheName(TEXT("game.Foliage"));
const FName ObservedColumn(TEXT("Observed"));
const FName ActiveColumn(TEXT("Active"));
const TCHAR* const RecordSummary = TEXT("Instance removal record");
constexpr double WholeWorld = 1e15;

bool IsInBounds(const FBox2D& Bounds, const FVector& Location)
{
    // NaN fails every comparison, so a record without a number location is never inside.
    return Location.X >= Bounds.Min.X && Location.X <= Bounds.Max.X && Location.Y >= Bounds.Min.Y && Location.Y <= Bounds.Max.Y;
}

// Used for the stats, which ignore the view bounds but still have to leave out NaN and infinite
// locations. Height is not tested.
bool IsInWholeWorld(const FVector& Location)
{
    return Location.X >= -WholeWorld && Location.X <= WholeWorld && Location.Y >= -WholeWorld && Location.Y <= WholeWorld;
}

// Fills in the facts for the selected record alone. The mesh is only resolved, so "No" for
// resident means it is not in memory, not that the asset is missing.
void AddDetails(FRZ_WorldDebugEntry& Entry, const ARZ_FoliagePartitionActor& Partition, const FRZ_ReplacedInstance& Record)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    const FSoftObjectPath& MeshPath = Record.Mesh.ToSoftObjectPath();
    // Only what is in memory: the view never loads a mesh.
    const bool bResident = !MeshPath.IsNull() && Cast<UStaticMesh>(MeshPath.ResolveObject()) != nullptr;
    const FRotator Rotation = Record.Rotation.Quaternion().Rotator();
    Entry.Facts.Reset();
    Entry.AddFact(TEXT("Record"), TEXT("Instance removal"));
    Entry.AddFact(TEXT("Original mesh"), MeshPath.IsNull() ? FString(TEXT("Unset")) : MeshPath.ToString());
    Entry.AddFact(TEXT("Mesh asset resident"), bResident ? TEXT("Yes") : TEXT("No"));
    Entry.AddFact(TEXT("Original rotation"), FString::Printf(TEXT("P=%f Y=%f R=%f"), Rotation.Pitch, Rotation.Yaw, Rotation.Roll));
    Entry.AddFact(TEXT("Original scale"), FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Record.Scale.X, Record.Scale.Y, Record.Scale.Z));
    Entry.AddFact(TEXT("Partition actor"), Partition.GetPathName());
    Entry.AddFact(TEXT("Partition class"), Partition.GetClass()->GetPathName());
    // The full length of the list, including records outside the bounds and repeated ids, so it
    // can exceed the observed count in the stats.
    Entry.AddFact(TEXT("Partition records"), FString::FromInt(Partition.ReplacedInstances.ReplacedInstanceList.Num()));
    // This and the next two facts are fixed texts that tell the reader what a removal record
    // cannot answer.
    Entry.AddFact(TEXT("Original instance ID"), TEXT("Not retained"));
    Entry.AddFact(TEXT("Live replacement actor"), TEXT("Not tracked"));
    Entry.AddFact(TEXT("Restore deadline"), TEXT("Unavailable"));
}

// Returns a mutable reference, since FindOrAddFoliageMesh adds to the cached snapshot later. The
// cache owns the object, so the reference must not outlive the context.
FRZ_WorldDebugFoliageSnapshot& GetSnapshot(FRZ_WorldDebugCaptureContext& Context)
{
    if (const std::shared_ptr<void>* Cached = Context.GameCaches.Find(FoliageCacheName); Cached && *Cached)
    {
        return *static_cast<FRZ_WorldDebugFoliageSnapshot*>(Cached->get());
    }
    std::shared_ptr<FRZ_WorldDebugFoliageSnapshot> Read = ReadFoliageSnapshot(Context);
    // Taken before the pointer is moved into the cache, because Read is empty afterwards.
    FRZ_WorldDebugFoliageSnapshot& Snapshot = *Read;
    Context.GameCaches.Add(FoliageCacheName, MoveTemp(Read));
    return Snapshot;
}

FRZ_WorldDebugCaptureHook FoliageHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &GameFoliageHook;
    Hook.bStats = true;
    Hook.Phase = 0;
    return Hook;
}

const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GFoliageHook(GetWorldDebugCaptureHookRegistry(), TEXT("game.Foliage"), FoliageHook(), 21);
}

// For partition "P", id 7 gives "P:replacement:id:7"; an unset id at list position 3 gives
// "P:replacement:index:3". The index form names a place in the list, so it can point to another
// record once the list changes.
FString MakeFoliageObservationKey(const FString& PartitionName, int32 ReplicationID, int32 ListIndex)
{
    return ReplicationID != INDEX_NONE ? FString::Printf(TEXT("%s:replacement:id:%d"), *PartitionName, ReplicationID)
                                       : FString::Printf(TEXT("%s:replacement:index:%d"), *PartitionName, ListIndex);
}

// Stores which partitions have records, but not the records. The mesh table starts empty and is
// filled on demand.
std::shared_ptr<FRZ_WorldDebugFoliageSnapshot> ReadFoliageSnapshot(FRZ_WorldDebugCaptureContext& Context)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_FoliageRead");
    auto Snapshot = std::make_shared<FRZ_WorldDebugFoliageSnapshot>();
    for (AActor* Actor : Context.GetActors())
    {
        ARZ_FoliagePartitionActor* Partition = Cast<ARZ_FoliagePartitionActor>(Actor);
        if (!Partition || Partition->ReplacedInstances.ReplacedInstanceList.IsEmpty()) continue;
        FRZ_WorldDebugFoliagePartition& Read = Snapshot->Partitions.AddDefaulted_GetRef();
        Read.Partition = Partition;
        Read.Name = WorldDebugObjectKey(Partition);
    }
    return Snapshot;
}

// Indices stay valid because meshes are only appended, but a reference into Meshes may not survive
// the next call that adds one. Records without a mesh share the null path and therefore one
// "unassigned-mesh" entry.
int32 FindOrAddFoliageMesh(FRZ_WorldDebugFoliageSnapshot& Snapshot, const FRZ_ReplacedInstance& Record)
{
    const FSoftObjectPath& Path = Record.Mesh.ToSoftObjectPath();
    if (const int32* Known = Snapshot.MeshIndex.Find(Path)) return *Known;
    FRZ_WorldDebugFoliageMesh& Mesh = Snapshot.Meshes.AddDefaulted_GetRef();
    Mesh.Path = Path;
    Mesh.Key = Path.IsNull() ? FString(TEXT("unassigned-mesh")) : Path.ToString();
    Mesh.Label = Path.IsNull() ? FString(TEXT("Unknown foliage mesh")) : Path.GetAssetName();
    const int32 Index = Snapshot.Meshes.Num() - 1;
    Snapshot.MeshIndex.Add(Path, Index);
    return Index;
}

void FillFoliageStats(FRZ_WorldDebugFoliageSnapshot& Snapshot, FRZ_WorldDebugStatGroup& Table)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_FoliageStats");
    using namespace RZFoliageView;
    // Per mesh: the row this fill added for it (unset until then) and the records counted on it.
    TArray<int32> RowOfMesh;
    TArray<int32> CountOfMesh;
    // The cached snapshot may already know meshes from earlier use, so both arrays start at its
    // current size. Those meshes get a row only if a record is counted for them here.
    RowOfMesh.Init(INDEX_NONE, Snapshot.Meshes.Num());
    CountOfMesh.Init(0, Snapshot.Meshes.Num());
    TSet<int32> Seen;
    for (const FRZ_WorldDebugFoliagePartition& Partition : Snapshot.Partitions)
    {
        if (!Partition.Partition) continue;
        Seen.Reset();
        const TArray<FRZ_ReplacedInstance>& Records = Partition.Partition->ReplacedInstances.ReplacedInstanceList;
        for (int32 Index = 0; Index < Records.Num(); ++Index)
        {
            const FRZ_ReplacedInstance& Record = Records[Index];
            // Checked before the id is noted, so a record with a bad location does not keep a
            // later one with the same id from counting.
            if (!IsInWholeWorld(Record.Location)) continue;
            // A record without an id always counts; an id counts once per partition.
            if (Record.ReplicationID != INDEX_NONE)
            {
                // Ids 7, 7 and two unset ones in a partition count as 3: the second 7 is skipped
                // and both unset records stay.
                if (Seen.Contains(Record.ReplicationID)) continue;
                Seen.Add(Record.ReplicationID);
            }
            const int32 Mesh = FindOrAddFoliageMesh(Snapshot, Record);
            // The lookup above may just have added a mesh. Without growing both arrays to match,
            // the index would run past their end.
            while (RowOfMesh.Num() < Snapshot.Meshes.Num())
            {
                RowOfMesh.Add(INDEX_NONE);
                CountOfMesh.Add(0);
            }
            if (RowOfMesh[Mesh] == INDEX_NONE)
            {
                // Taken before AddRow, so it is the position the new row gets at the end of the
                // table, which may already hold other rows.
                RowOfMesh[Mesh] = Table.Rows.Num();
                const FRZ_WorldDebugFoliageMesh& Described = Snapshot.Meshes[Mesh];
                FRZ_WorldDebugStatRow& Row = Table.AddRow(Described.Key, Described.Label);
                // The first counted record of a mesh supplies the row's key, partition and
                // position, so selecting the row leads to that record.
                Row.SelectionKey = MakeFoliageObservationKey(Partition.Name, Record.ReplicationID, Index);
                Row.ObjectPath = Partition.Name;
                Row.Position = Record.Location;
                Row.bHasPosition = true;
                Row.Note = RecordSummary;
            }
            ++CountOfMesh[Mesh];
        }
    }
    // Totals are written once at the end. Known meshes without a counted record have no row and
    // are passed over.
    for (int32 Mesh = 0; Mesh < RowOfMesh.Num(); ++Mesh)
    {
        if (RowOfMesh[Mesh] == INDEX_NONE) continue;
        FRZ_WorldDebugStatRow& Row = Table.Rows[RowOfMesh[Mesh]];
        Row.SetCount(ObservedColumn, CountOfMesh[Mesh]);
        // Each counted record is taken as active, so both columns show the same number.
        Row.SetCount(ActiveColumn, CountOfMesh[Mesh]);
    }
}

void CaptureFoliageView(UWorld* World, FRZ_WorldDebugFrame& Frame, const FBox2D& Bounds)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_FoliageProvider");
    using namespace RZFoliageView;
    if (!World) return;
    FRZ_WorldDebugFoliageSnapshot& Snapshot = GetSnapshot(Frame.GetCaptureContext(World));

    // With an entry sink set, only the first foliage table is filled, from all partitions
    // regardless of bounds, and no entries are added.
    if (Frame.EntrySink)
    {
        for (FRZ_WorldDebugStatGroup& Table : Frame.Stats)
        {
            if (Table.Layer != static_cast<int32>(ERZ_WorldDebugLayer::Foliage)) continue;
            FillFoliageStats(Snapshot, Table);
            break;
        }
        return;
    }

    // Admission needs the key when something is selected. Otherwise it gets an empty one, and the
    // formatting cost falls on admitted records alone.
    const bool bSelection = !Frame.Query.SelectedKey.IsEmpty() || !Frame.Query.SelectedKeys.IsEmpty();
    for (const FRZ_WorldDebugFoliagePartition& Partition : Snapshot.Partitions)
    {
        if (!Partition.Partition) continue;
        const TArray<FRZ_ReplacedInstance>& Records = Partition.Partition->ReplacedInstances.ReplacedInstanceList;
        for (int32 Index = 0; Index < Records.Num(); ++Index)
        {
            const FRZ_ReplacedInstance& Record = Records[Index];
            if (!IsInBounds(Bounds, Record.Location)) continue;
            // Without a selection only admitted records cost a key.
            FString Key = bSelection ? MakeFoliageObservationKey(Partition.Name, Record.ReplicationID, Index) : FString();
            if (!Frame.AdmitObservation(ERZ_WorldDebugLayer::Foliage, Key)) continue;
            if (!bSelection) Key = MakeFoliageObservationKey(Partition.Name, Record.ReplicationID, Index);
            // The reference is used only within this pass of the loop, since the next lookup may
            // add a mesh and move the array.
            const FRZ_WorldDebugFoliageMesh& Mesh = Snapshot.Meshes[FindOrAddFoliageMesh(Snapshot, Record)];

            FRZ_WorldDebugEntry Entry;
            Entry.Key = MoveTemp(Key);
            Entry.Label = Mesh.Label;
            // The same key that FillFoliageStats gives the mesh's row, which ties the entry to
            // that row.
            Entry.StatsRowKey = Mesh.Key;
            Entry.ContextName = Partition.Partition->GetName();
            Entry.ContentSummary = RecordSummary;
            Entry.Layer = ERZ_WorldDebugLayer::Foliage;
            Entry.State = ERZ_WorldDebugState::Present;
            Entry.Position = Record.Location;
            Entry.Object = Partition.Partition;
            // Must run before the entry is moved into the frame. Only the single selected key
            // brings details, not the keys in SelectedKeys.
            if (Entry.Key.Equals(Frame.Query.SelectedKey, ESearchCase::IgnoreCase)) AddDetails(Entry, *Partition.Partition, Record);
            Frame.AddEntry(MoveTemp(Entry));
        }
    }
}

void GameFoliageHook(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    // Both tests come before the capture, so other worlds and unwanted layers never cause a walk
    // over the actors.
    if (!IsWorldDebugGameWorld(World) || !Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Foliage)) return;
    CaptureFoliageView(World, Frame, Bounds);
}
