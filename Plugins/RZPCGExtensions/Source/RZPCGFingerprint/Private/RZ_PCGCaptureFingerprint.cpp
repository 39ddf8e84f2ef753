/*
 * Copies the spatial inputs of a PCG node to its output and, with capturing switched on, hashes
 * them into a per-world store. ExecuteInternal builds one partition record per execution from
 * RZ_PCGFingerprint::ComputeDataFingerprint and hands it to AddPartition, which appends it to the
 * snapshot of the node's label. GetSnapshot and GetLabels read that map back under the same lock.
 * The reflection tables of the node, the comparison settings and the store are set up here too.
 */
#include "RZ_PCGCaptureFingerprint.h"

#include "HAL/IConsoleManager.h"
#include "PCGComponent.h"
#include "PCGGraph.h"
#include "PCGPartitionActor.h"
#include "RZ_PCGFingerprint.h"
#include "RZ_PCGFingerprintSettings.h"
#include "RZ_PCGFingerprintSubsystem.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
TAutoConsoleVariable<int32> CVarPCGCapture(
    TEXT("rz.PCG.Capture"), 0,
    TEXT("When > 0, RZ 'Capture Fingerprint' PCG nodes record per-attribute CRCs of their input points into the PCG fingerprint subsystem."));
}

IMPLEMENT_CLASS(URZ_PCGCaptureFingerprint)
    .Property("Label", &ThisClass::Label, CPF_Edit)
    .Property("bIncludeMetadata", &ThisClass::bIncludeMetadata, CPF_Edit);

IMPLEMENT_CLASS(URZ_PCGFingerprintSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("DefaultLabel", &ThisClass::DefaultLabel, CPF_Config | CPF_Edit)
    .Property("IgnoreAttributes", &ThisClass::IgnoreAttributes, CPF_Config | CPF_Edit)
    .Property("IncludeAttributes", &ThisClass::IncludeAttributes, CPF_Config | CPF_Edit)
    .Property("bIgnorePointOrder", &ThisClass::bIgnorePointOrder, CPF_Config | CPF_Edit)
    .Property("bRequireSameAttributeSet", &ThisClass::bRequireSameAttributeSet, CPF_Config | CPF_Edit)
    .Property("BoundsTolerance", &ThisClass::BoundsTolerance, CPF_Config | CPF_Edit);

IMPLEMENT_CLASS(URZ_PCGFingerprintSubsystem);

FPCGElementPtr URZ_PCGCaptureFingerprint::CreateElement() const
{
    return MakeShared<FRZ_PCGCaptureFingerprintElement>();
}

bool FRZ_PCGCaptureFingerprintElement::ExecuteInternal(FPCGContext* Context) const
{
    // Pointers into Context->InputData, which is not modified here, so growing the output array
    // cannot invalidate them.
    TArray<const FPCGTaggedData*> Spatial;
    for (const FPCGTaggedData& Input : Context->InputData.TaggedData)
    {
        if (!Cast<UPCGSpatialData>(Input.Data)) continue;
        Context->OutputData.TaggedData.Add(Input);
        Spatial.Add(&Input);
    }
    // Checked after the copy loop, so the node passes its data on even when nothing is recorded;
    // the early returns below rely on the same order.
    if (CVarPCGCapture.GetValueOnAnyThread() <= 0) return true;

    const URZ_PCGCaptureFingerprint* Settings = Context->GetInputSettings<URZ_PCGCaptureFingerprint>();
    if (!Settings) return true;
    UPCGComponent* Component = Context->SourceComponent.Get();
    if (!IsValid(Component)) return true;
    UWorld* World = Component->GetWorld();
    URZ_PCGFingerprintSubsystem* Store = World ? World->GetSubsystem<URZ_PCGFingerprintSubsystem>() : nullptr;
    if (!Store) return true;

    FRZ_PCGPartitionFingerprint Partition;
    // An owner that is not a partition actor leaves coordinate and size at their defaults, which
    // mark a component outside the grid.
    if (const APCGPartitionActor* Cell = Cast<APCGPartitionActor>(Component->GetOwner()))
    {
        Partition.GridCoord = Cell->GetGridCoord();
        Partition.GridSize = Cell->GetPCGGridSize();
    }
    for (const FPCGTaggedData* Input : Spatial)
    {
        TArray<FString> Tags;
        for (const FString& Tag : Input->Tags) Tags.Add(Tag);
        FRZ_PCGDataFingerprint Fingerprint;
        // An input that yields no fingerprint is skipped; the partition is filed all the same,
        // even with empty Data.
        if (RZ_PCGFingerprint::ComputeDataFingerprint(Input->Data, Input->Pin, Tags, Settings->bIncludeMetadata, Fingerprint, Context))
        {
            Partition.Data.Add(MoveTemp(Fingerprint));
        }
    }
    const UPCGGraph* Graph = Component->GetGraph();
    Store->AddPartition(Settings->Label, Graph ? Graph->GetName() : FString(), MoveTemp(Partition));
    return true;
}

void URZ_PCGFingerprintSubsystem::AddPartition(FName Label, const FString& GraphName, FRZ_PCGPartitionFingerprint&& Partition)
{
    // Held to the end of the function, because the reference from FindOrAdd would dangle if
    // another thread's new label made the map reallocate.
    FScopeLock Guard(&Lock);
    FRZ_PCGFingerprintSnapshot& Snapshot = Snapshots.FindOrAdd(Label);
    Snapshot.Label = Label.ToString();
    if (!GraphName.IsEmpty()) Snapshot.GraphName = GraphName;
    Snapshot.Partitions.Add(MoveTemp(Partition));
}

bool URZ_PCGFingerprintSubsystem::GetSnapshot(FName Label, FRZ_PCGFingerprintSnapshot& OutSnapshot) const
{
    FScopeLock Guard(&Lock);
    // An unknown label leaves OutSnapshot as it was. A known one is copied in full under the lock,
    // so later captures do not change what the caller holds.
    const FRZ_PCGFingerprintSnapshot* Found = Snapshots.Find(Label);
    if (!Found) return false;
    OutSnapshot = *Found;
    return true;
}

TArray<FName> URZ_PCGFingerprintSubsystem::GetLabels() const
{
    FScopeLock Guard(&Lock);
    TArray<FName> Labels;
    for (const auto& Pair : Snapshots) Labels.Add(Pair.Key);
    return Labels;
}
