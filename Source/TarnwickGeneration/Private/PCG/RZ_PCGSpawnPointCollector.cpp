/*
 * Turns PCG points into spawn areas by one of two routes. With a valid encounter component the
 * boxes are written into it and the run ends there; otherwise a point gets the tags of its
 * strongest microbiome and is registered with the spatial points subsystem. The ids of the
 * registered areas are kept in a managed resource on the PCG component, whose Release takes them
 * out again. The element puts no data on its output pin; its results are these side effects.
 */
#include "PCG/RZ_PCGSpawnPointCollector.h"

#include "ActorPopulation/RZ_EncounterSpawnPointComponent.h"
#include "Map/RZ_WorldMapBlueprintFunctionLibrary.h"
#include "Metadata/PCGMetadata.h"
#include "Biomes/PCGMicroBiomeAssets.h"
#include "PCG/RZ_ManagedSpawnPointComponent.h"
#include "PCG/RZ_PCGPointOutput.h"
#include "PCGComponent.h"
#include "PCGData.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"

namespace
{
const FName CollectorPointsPin(TEXT("Points"));
const FName CollectorOutputPin(TEXT("OutputPoints"));

struct FSpawnAreaRecord
{
    FBox Bounds;
    FGameplayTagContainer Tags;
};

// The point's local bounds moved so that their centre lies on the point; rotation and scale are ignored.
FBox SpawnAreaBox(const FPCGPoint& Point)
{
    // Bounds of -50 to 50 in X on a point at X 200 give 150 to 250, and so do bounds of 0 to 100,
    // because the offset of the original centre is lost.
    return Point.GetLocalBounds().MoveTo(Point.Transform.GetLocation());
}

// Microbiome collections by the name of the voxel metadata that marks them in the terrain.
TMap<FName, const UPCGMicroBiomeDataCollection*> BuildMicrobiomeLookup()
{
    TArray<UPCGMicroBiomeDataCollection*> Collections;
    URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections(Collections);
    TMap<FName, const UPCGMicroBiomeDataCollection*> Lookup;
    for (const UPCGMicroBiomeDataCollection* Collection : Collections)
    {
        const UVoxelFloatMetadata* Metadata = Collection->MicroBiomeMetaData;
        // If two collections share a metadata name, the later one replaces the earlier in the map.
        if (IsValid(Metadata)) Lookup.Add(Metadata->GetFName(), Collection);
    }
    return Lookup;
}

class FRZ_PCGSpawnPointCollectorElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        const URZ_PCGSpawnPointCollector* Settings = Context->GetInputSettings<URZ_PCGSpawnPointCollector>();
        if (!Settings) return true;

        const TArray<FPCGTaggedData> Inputs = Context->InputData.GetInputsByPin(CollectorPointsPin);
        // Only the first data item on the pin is read; further ones are ignored.
        const UPCGPointData* Input = Inputs.IsEmpty() ? nullptr : Cast<UPCGPointData>(Inputs[0].Data);
        if (!Input)
        {
            UE_LOG(LogTarnwick, Verbose, TEXT("Failed to get input point data for PCG Spawn Point Collector node"));
            return true;
        }
        // If EncounterSpawner is set but the component is missing or no longer valid, the run
        // falls through to the microbiome route.
        URZ_EncounterSpawnPointComponent* Encounter = Settings->EncounterSpawner ? Settings->EncounterSpawnComponent.Get() : nullptr;
        if (IsValid(Encounter))
        {
            // Every point is kept; the component keeps only the boxes.
            Encounter->StoredSpawnPoints.Reset(Input->GetNumPoints());
            for (const FPCGPoint& Point : Input->GetPoints()) Encounter->StoredSpawnPoints.Add(FRZ_EncounterSpawnPoint{SpawnAreaBox(Point)});
            return true;
        }

        const UPCGMetadata* Metadata = Input->ConstMetadata();
        // Stays null without an asset, without metadata or without a float attribute of that name,
        // and HasRot is then false for each point.
        const FPCGMetadataAttribute<float>* Rot =
            Settings->DuvudeMetadataAsset && Metadata ? Metadata->GetConstTypedAttribute<float>(Settings->DuvudeMetadataAsset->GetFName()) : nullptr;
        const auto HasRot = [Rot](const FPCGPoint& Point) { return Rot && Rot->GetValueFromItemKey(Point.MetadataEntry) > 0.0f; };

        const TMap<FName, const UPCGMicroBiomeDataCollection*> Microbiomes = BuildMicrobiomeLookup();
        // The attributes that name a microbiome, in the metadata's order.
        struct FMicrobiomeAttribute
        {
            FName Name;
            const UPCGMicroBiomeDataCollection* Collection;
        };
        // Matching names once, before the point loop, spares a map lookup per attribute for each
        // point. Without metadata the list stays empty, so the loop below never dereferences a
        // null Metadata.
        TArray<FMicrobiomeAttribute> Attributes;
        if (Metadata)
        {
            for (const FName& Name : Metadata->GetAttributeNames())
            {
                if (const UPCGMicroBiomeDataCollection* const* Collection = Microbiomes.Find(Name)) Attributes.Add(FMicrobiomeAttribute{Name, *Collection});
            }
        }

        TArray<FSpawnAreaRecord> Records;
        for (const FPCGPoint& Point : Input->GetPoints())
        {
            const UPCGMicroBiomeDataCollection* Dominant = nullptr;
            // Values of -1, 0.7, 0.2 and 0.7 select the fourth attribute. A lone 0 is enough to
            // make its microbiome dominant, because the first non-negative value is taken whatever
            // Best holds.
            float Best = 0.0f;
            for (const FMicrobiomeAttribute& Attribute : Attributes)
            {
                const TOptional<double> Read = RZPCGAttributes::ReadNumber(*Metadata, Attribute.Name, Point.MetadataEntry);
                if (!Read.IsSet()) continue;
                const float Value = static_cast<float>(Read.GetValue());
                // Negative values never count; on equal values the later attribute wins.
                if (Value >= 0.0f && (!Dominant || Value >= Best))
                {
                    Dominant = Attribute.Collection;
                    Best = Value;
                }
            }
            // A point without a single non-negative microbiome value gets no spawn area.
            if (!Dominant) continue;
            // The record holds its own copy of the collection's tags, so the tag added next does
            // not change the shared asset.
            FSpawnAreaRecord& Record = Records.Add_GetRef(FSpawnAreaRecord{SpawnAreaBox(Point), Dominant->BiomeTags});
            if (HasRot(Point)) Record.Tags.AddTag(TarnwickGameplayTags::Duvude);
        }

        UPCGComponent* Component = Context->SourceComponent.Get();
        URZ_SpatialPointsWorldSubsystem* SpatialPoints = IsValid(Component) ? URZ_SpatialPointsWorldSubsystem::Get(Component) : nullptr;
        // Without a live component (or a world with spatial points) nothing is registered.
        if (!SpatialPoints) return true;
        // The component must be the outer: Release finds the subsystem through GetWorld, which
        // asks the outer for its world.
        URZ_ManagedSpawnPointComponent* Managed = NewObject<URZ_ManagedSpawnPointComponent>(Component);
        Managed->SpatialPointHandles.Reserve(Records.Num());
        // Only the plain id is stored; Release builds a handle from it again.
        for (const FSpawnAreaRecord& Record : Records) Managed->SpatialPointHandles.Add(SpatialPoints->AddSpatialPoint(Record.Bounds, Record.Tags).Id);
        Component->AddToManagedResources(Managed);
        return true;
    }
};
}

// Both kinds of release do the same, and no actors are handed back for deletion. The ids are
// cleared even when no subsystem is found, so a second call has nothing left to remove.
bool URZ_ManagedSpawnPointComponent::Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete)
{
    if (URZ_SpatialPointsWorldSubsystem* SpatialPoints = URZ_SpatialPointsWorldSubsystem::Get(this))
    {
        for (const int32 Id : SpatialPointHandles)
        {
            FRZ_SpatialPointHandle Handle;
            Handle.Id = Id;
            SpatialPoints->RemoveSpatialPoint(Handle);
        }
    }
    SpatialPointHandles.Reset();
    return true;
}

UWorld* URZ_ManagedSpawnPointComponent::GetWorld() const
{
    const UObject* Outer = GetOuter();
    return Outer ? Outer->GetWorld() : nullptr;
}

TArray<FPCGPinProperties> URZ_PCGSpawnPointCollector::InputPinProperties() const
{
    return {FPCGPinProperties(CollectorPointsPin, EPCGDataType::Point)};
}

TArray<FPCGPinProperties> URZ_PCGSpawnPointCollector::OutputPinProperties() const
{
    return {FPCGPinProperties(CollectorOutputPin, EPCGDataType::Point)};
}

FPCGElementPtr URZ_PCGSpawnPointCollector::CreateElement() const
{
    return MakeShared<FRZ_PCGSpawnPointCollectorElement>();
}

IMPLEMENT_CLASS(URZ_ManagedSpawnPointComponent).Property("SpatialPointHandles", &ThisClass::SpatialPointHandles, CPF_None);

IMPLEMENT_CLASS(URZ_PCGSpawnPointCollector)
    .Property("DuvudeMetadataAsset", &ThisClass::DuvudeMetadataAsset, CPF_Edit)
    .Property("EncounterSpawner", &ThisClass::EncounterSpawner, CPF_Edit)
    .Property("EncounterSpawnComponent", &ThisClass::EncounterSpawnComponent, CPF_Edit);
