/*
 * Distributes resources over origin points in proportion to their weights. An item on the
 * ResourceData pin with metadata gives one output: AllocateCounts turns its weights into point
 * counts, and the origins are dealt out in order, in one block per resource. A seeded shuffle of
 * the metadata entries then mixes the meshes over the points. Each item starts again at the first
 * origin, but a single mesh stream runs on through all of them, so the order of the items affects
 * which meshes are drawn.
 */
#include "PCG/RZ_PCGSpawnResources.h"

#include "Math/RandomStream.h"
#include "Metadata/PCGMetadata.h"
#include "PCG/RZ_PCGHelperFunctions.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "Biomes/ResourceSpawnerPrimaryDataAsset.h"
#include "PCGData.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

namespace
{
const FName ResourceOriginPointsPin(TEXT("OriginPoints"));
const FName ResourceDataPin(TEXT("ResourceData"));
const FName ResourceOutputPointsPin(TEXT("OutputPoints"));
const FName ResourceAttribute(TEXT("Resource"));
const FName WeightAttribute(TEXT("Weight"));
const FName MeshAttribute(TEXT("Mesh"));

struct FResourceEntry
{
    FString Path;
    float Weight = 0.0f;
};

class FRZ_PCGSpawnResourcesElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        // One origin set is read in place; several are joined.
        TArray<const TArray<FPCGPoint>*> OriginSets;
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(ResourceOriginPointsPin))
        {
            if (const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data))
            {
                OriginSets.Add(&Points->GetPoints());
            }
            else
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Warning, TEXT("OriginPoints holds data that is not point data; it is skipped."));
            }
        }

        TArray<FPCGPoint> Joined;
        if (OriginSets.Num() > 1)
        {
            for (const TArray<FPCGPoint>* Set : OriginSets) Joined.Append(*Set);
        }
        // Static, because Candidates is a reference and needs an array that outlives the
        // statement. Each branch names an existing array, so no points are copied here.
        static const TArray<FPCGPoint> NoOrigins;
        const TArray<FPCGPoint>& Candidates = OriginSets.Num() == 1 ? *OriginSets[0] : (OriginSets.IsEmpty() ? NoOrigins : Joined);

        const int32 Seed = Context->GetSeed();
        // The stream advances with each draw even though it is const, so repeated draws differ
        // while the same seed gives the same sequence.
        const FRandomStream MeshStream(Seed);
        for (const FPCGTaggedData& Item : Context->InputData.GetInputsByPin(ResourceDataPin))
        {
            const UPCGMetadata* Metadata = Item.Data ? Item.Data->ConstMetadata() : nullptr;
            if (!Metadata)
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Warning, TEXT("ResourceData holds data without attributes; it is skipped."));
                continue;
            }
            TArray<FResourceEntry> Entries;
            TArray<float> Weights;
            for (int64 Entry = 0; Entry < Metadata->GetNumEntries(); ++Entry)
            {
                TOptional<FString> Path = RZPCGAttributes::ReadString(*Metadata, ResourceAttribute, Entry);
                const TOptional<double> Weight = RZPCGAttributes::ReadNumber(*Metadata, WeightAttribute, Entry);
                // Skipping the entry before either array grows keeps Entries and Weights parallel,
                // so a position in Counts also selects the right entry.
                if (!Path || !Weight) continue;
                Entries.Add(FResourceEntry{MoveTemp(*Path), static_cast<float>(*Weight)});
                Weights.Add(static_cast<float>(*Weight));
            }
            const TArray<int32> Counts = RZSpawnResources::AllocateCounts(Weights, Candidates.Num());
            // Empty counts are not an early exit: the item still yields an output, with no points
            // in it.
            if (Counts.IsEmpty())
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Warning,
                                   TEXT("ResourceData has no resources whose weights sum to a finite value above 0; no resources are placed."));
            }

            UPCGPointData* Output = Context->NewData<UPCGPointData>();
            UPCGMetadata* OutputMetadata = Output->MutableMetadata();
            FPCGMetadataAttribute<FSoftObjectPath>* Mesh = OutputMetadata->CreateAttribute<FSoftObjectPath>(MeshAttribute, FSoftObjectPath(TEXT("NoPathSupplied")));
            // The output's own array: a kept one, whose memory an earlier pass already touched.
            TArray<FPCGPoint>& Points = Output->GetMutablePoints();
            Points.Reset();
            // Runs on across the resources. The counts never sum to more than Candidates.Num(),
            // which keeps Candidates[Next++] in range.
            int32 Next = 0;
            for (int32 Index = 0; Index < Counts.Num(); ++Index)
            {
                if (Counts[Index] <= 0) continue;
                const UResourceSpawnerPrimaryDataAsset* Resource = Cast<UResourceSpawnerPrimaryDataAsset>(FSoftObjectPath(Entries[Index].Path).ResolveObject());
                static const TArray<FSoftObjectPath> NoMeshes;
                const TArray<FSoftObjectPath>& Meshes = Resource ? Resource->HarvestableMeshes : NoMeshes;
                for (int32 Placed = 0; Placed < Counts[Index]; ++Placed)
                {
                    // A resource that is not loaded, or lists no meshes, leaves its points at the default mesh path.
                    if (Meshes.IsEmpty()) PCGLog::LogMessage(Context, ELogVerbosity::Warning, Entries[Index].Path);
                    // The index is used only if there are meshes; with an empty list the mesh is
                    // never looked up.
                    const int32 MeshIndex = MeshStream.RandHelper(Meshes.Num());
                    const int64 Key = OutputMetadata->AddEntry();
                    if (!Meshes.IsEmpty() && Mesh) Mesh->SetValue(Key, Meshes[MeshIndex]);
                    FPCGPoint& Point = Points.Add_GetRef(Candidates[Next++]);
                    // The copied origin still carries a key from its own input's metadata, so it
                    // must be replaced by the entry made here.
                    Point.MetadataEntry = Key;
                }
            }

            // Interleave the resources: only which point refers to which mesh moves.
            URZ_PCGHelperFunctions::ShufflePointMetadataEntriesWithSeed(Points, Seed);
            Context->OutputData.Add(Output, ResourceOutputPointsPin);
        }
        return true;
    }
};

}


namespace RZSpawnResources
{
// Shares are rounded one by one, so the total can fall short: weights 1, 1, 2 over 10 candidates
// give 2.5, 2.5 and 5, rounded to 2, 2 and 5, and one origin stays unused. An empty result means
// unusable weights, while zero candidates give a count of 0 per weight.
TArray<int32> AllocateCounts(const TArray<float>& Weights, int32 Candidates)
{
    float Sum = 0.0f;
    for (const float Weight : Weights) Sum += Weight;
    TArray<int32> Counts;
    if (Weights.IsEmpty() || !std::isfinite(Sum) || !(Sum > 0.0f)) return Counts;

    const float Inverse = 1.0f / Sum;
    int32 Total = 0;
    for (const float Weight : Weights)
    {
        const float Share = Inverse * Weight * static_cast<float>(Candidates);
        // A zero or negative weight gets no points. A negative one also shrinks the sum, so
        // another share can exceed the candidates: weights -1 and 3 over 4 give -2 and 6, and the
        // minimum cuts 6 to 4 before the conversion to int.
        int32 Count = Share > 0.0f ? static_cast<int32>(FMath::Min(FMath::RoundHalfToEven(Share), static_cast<float>(Candidates))) : 0;
        // Rounding up can also overshoot, and then later entries lose out: four weights of 1 over
        // 6 candidates have shares of 1.5 and receive 2, 2, 2 and 0.
        if (Total + Count >= Candidates) Count = Candidates - Total;
        Total += Count;
        Counts.Add(Count);
    }
    return Counts;
}
}

TArray<FPCGPinProperties> URZ_PCGSpawnResources::InputPinProperties() const
{
    // One connection can still carry several data items, which is why the element loops over both
    // pins.
    return {RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Point, ResourceOriginPointsPin), RZPCGPointOutput::RequiredSingleConnectionPin(EPCGDataType::Param, ResourceDataPin)};
}

TArray<FPCGPinProperties> URZ_PCGSpawnResources::OutputPinProperties() const
{
    return {FPCGPinProperties(ResourceOutputPointsPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_PCGSpawnResources::CreateElement() const
{
    return MakeShared<FRZ_PCGSpawnResourcesElement>();
}

IMPLEMENT_CLASS(URZ_PCGSpawnResources);
