/*
 * Turns the mix of biomes in a grid cell into actor budgets, and those budgets into places to
 * spawn. The provider asks for the cell's biome distribution and, once it arrives, writes an entry
 * for each matching populator, with the biome's data collection as payload. The resolver reads
 * that payload back and queries the spatial points that carry the collection's tags. The two share
 * no state: the provider tag, under which the list is looked up, and the payload type tie them
 * together.
 */
#include "ActorPopulation/RZ_BiomePopulation.h"

#include "Biomes/PCGMicroBiomeAssets.h"
#include "Biomes/RZ_MicrobiomeActorPopulationSettings.h"
#include "Engine/World.h"
#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"
#include "Map/RZ_WorldMapBlueprintFunctionLibrary.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_SpatialPointsWorldSubsystem.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectionBuilder.h"
#include "World/RZ_BiomeDistributionWorldSubsystem.h"

// The payload carries the collection from budgeting to the point lookup; it is a reflected struct
// because FInstancedStruct identifies its content by struct type.
IMPLEMENT_STRUCT(FRZ_Biome_ActorBudgetPayload).Property("MicroBiomeDataCollection", &FRZ_Biome_ActorBudgetPayload::MicroBiomeDataCollection);
IMPLEMENT_CLASS(URZ_Biome_ActorBudgetProvider);
IMPLEMENT_CLASS(URZ_Biome_SpawnPointResolver);

namespace
{
// Square metres of a square centimetre, over a million: a cell's area in km² from its side in cm.
constexpr float SquareCentimetresToSquareKilometres = 1e-10f;
// Of the cell's width, the spacing of the samples that measure its mix.
constexpr float SampleSpacingOfCellWidth = 0.04f;
}

URZ_Biome_ActorBudgetProvider::URZ_Biome_ActorBudgetProvider()
{
    ProviderTag = TarnwickGameplayTags::ActorBudgetSource_Biome;
}

// Answers through OnResolved, either at once with an empty list or when the distribution arrives.
// The query's extent is half the cell's size, so a cell 20000 wide gives an extent of 10000 and
// samples 800 apart.
void URZ_Biome_ActorBudgetProvider::ResolveCellBudget(FIntPoint Cell, URZ_ActorTypeSettings* ActorType, FOnProviderBudgetResolved OnResolved)
{
    UWorld* World = GetWorld();
    URZ_BiomeDistributionWorldSubsystem* Distributions = World ? World->GetSubsystem<URZ_BiomeDistributionWorldSubsystem>() : nullptr;
    if (!Distributions)
    {
        // No terrain to measure: the cell has no biome budget, and the request does not wait for one.
        OnResolved.ExecuteIfBound(Cell, ProviderTag, FRZ_CellBudgetList());
        return;
    }
    const FBox2D Bounds = URZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(Cell);
    const FVector2D Centre = Bounds.GetCenter();
    const FVector2D Size = Bounds.GetSize();
    FRZ_BiomeDistributionQuery Query;
    Query.Center = FVector(Centre.X, Centre.Y, 0.0);
    Query.Extent = FVector(Size.X * 0.5, Size.Y * 0.5, 0.0);
    Query.SampleSpacing = SampleSpacingOfCellWidth * static_cast<float>(Size.X);
    // The provider and the actor type are held weakly, since either may be destroyed while the
    // request is pending. If the provider has gone, the callback does not run; if only the actor
    // type has gone, an empty list is still reported.
    Distributions->RequestBiomeDistribution(
        Query, FOnBiomeDistributionReady::CreateWeakLambda(this, [this, OnResolved = MoveTemp(OnResolved), Cell,
                                                                   WeakType = TWeakObjectPtr<URZ_ActorTypeSettings>(ActorType)](
                                                                      const FRZ_BiomeDistributionResult& Distribution)
                                                           { OnBiomeDistributionReady(Distribution, OnResolved, Cell, WeakType); }));
}

void URZ_Biome_ActorBudgetProvider::OnBiomeDistributionReady(const FRZ_BiomeDistributionResult& Distribution, FOnProviderBudgetResolved OnResolved,
                                                             FIntPoint Cell, TWeakObjectPtr<URZ_ActorTypeSettings> ActorType) const
{
    FRZ_CellBudgetList List;
    if (const URZ_ActorTypeSettings* Type = ActorType.Get()) GatherBudgetEntries(Type, Distribution, List);
    OnResolved.ExecuteIfBound(Cell, ProviderTag, List);
}

void URZ_Biome_ActorBudgetProvider::GatherBudgetEntries(const URZ_ActorTypeSettings* ActorType, const FRZ_BiomeDistributionResult& Distribution,
                                                        FRZ_CellBudgetList& OutList)
{
    if (!ActorType) return;
    TArray<UPCGMicroBiomeDataCollection*> Collections;
    URZ_WorldMapBlueprintFunctionLibrary::GetMicroBiomeCollections(Collections);
    // The distribution is keyed by voxel metadata, so the collections are indexed the same way. Of
    // two collections with the same metadata, the later one wins.
    TMap<const UVoxelFloatMetadata*, UPCGMicroBiomeDataCollection*> ByMetadata;
    for (UPCGMicroBiomeDataCollection* Collection : Collections) ByMetadata.Add(Collection->MicroBiomeMetaData.Get(), Collection);
    const float CellSize = static_cast<float>(URZ_ActorGridBlueprintFunctionLibrary::GetCellSize());
    const float Area = CellSize * CellSize * SquareCentimetresToSquareKilometres;
    for (const auto& [Metadata, Share] : Distribution.BiomeDistribution)
    {
        UPCGMicroBiomeDataCollection* const* Found = ByMetadata.Find(Metadata.Get());
        UPCGMicroBiomeDataCollection* Collection = Found ? *Found : nullptr;
        const URZ_MicrobiomeActorPopulationSettings* Settings = Collection ? Collection->ActorPopulationSettings.Get() : nullptr;
        if (!IsValid(Settings)) continue;
        for (const FRZ_MicrobiomePopulatorEntry& Populator : Settings->Populators)
        {
            if (!URZ_ActorArchetypeSettings::IsOfActorType(Populator.ArchetypeSettings, ActorType->Tag)) continue;
            FRZ_Biome_ActorBudgetPayload Payload;
            Payload.MicroBiomeDataCollection = Collection;
            // Rounding up gives even a sliver of biome a budget of one when its density is above
            // zero. A cell 20000 cm wide covers 0.04 km²; with a share of 0.3 and 100 actors per
            // km² that is 1.2, so the budget is 2.
            const int32 MaxBudget = FMath::CeilToInt32(Area * Share * Populator.ActorsPerKilometerSquared);
            OutList.Entries.Add(Populator.ArchetypeHandle, FRZ_CellBudgetListEntry(Populator.ArchetypeSettings->GetDefaultObject<URZ_ActorArchetypeSettings>(),
                                                                                   FInstancedStruct::Make(Payload), MaxBudget));
        }
    }
}

URZ_Biome_SpawnPointResolver::URZ_Biome_SpawnPointResolver()
{
    ProviderTag = TarnwickGameplayTags::ActorBudgetSource_Biome;
}

// Makes one group for each budget entry, even when no point is found for it, and reports back
// within the same call. The entry's maximum is not applied here: all the points found are
// returned.
void URZ_Biome_SpawnPointResolver::ResolveSpawnTransforms(const FRZ_SpawnTransformRequest& Request)
{
    TArray<FRZ_ArchetypeSpawnTransforms> Groups;
    UWorld* World = GetWorld();
    const URZ_SpatialPointsWorldSubsystem* Points = World ? World->GetSubsystem<URZ_SpatialPointsWorldSubsystem>() : nullptr;
    const FRZ_CellBudgetList* List = Request.Budget ? Request.Budget->ProviderLists.Find(Request.ProviderTag) : nullptr;
    if (List)
    {
        const FBox2D Cell = URZ_ActorGridBlueprintFunctionLibrary::MakeCellBoundsForGridCoordinates(Request.Cell);
        const double Height = URZ_ActorGridBlueprintFunctionLibrary::GetCellSize();
        // Cell bounds are flat, so the search box is given a height, from one cell size below
        // world zero to one above it. Points wholly outside that band are not found.
        const FBox Box(FVector(Cell.Min.X, Cell.Min.Y, -Height), FVector(Cell.Max.X, Cell.Max.Y, Height));
        for (const auto& [Handle, Entry] : List->Entries)
        {
            FRZ_ArchetypeSpawnTransforms& Group = Groups.AddDefaulted_GetRef();
            Group.ArchetypeHandle = Handle;
            // GetPtr gives null when the payload holds another struct type; the entry then keeps
            // its empty group.
            const FRZ_Biome_ActorBudgetPayload* Payload = Entry.Payload.GetPtr<FRZ_Biome_ActorBudgetPayload>();
            const UPCGMicroBiomeDataCollection* Collection = Payload ? Payload->MicroBiomeDataCollection.Get() : nullptr;
            if (!Collection || !Points) continue;
            TArray<FRZ_SpatialPoint> Found;
            Points->QuerySpatialPointWithTags(Box, Collection->BiomeTags, Found);
            for (const FRZ_SpatialPoint& Point : Found) Group.Transforms.Add(FTransform(Point.Bounds.GetCenter()));
        }
    }
    Request.OnResolved.ExecuteIfBound(Request.Cell, Request.ProviderTag, Groups);
}
