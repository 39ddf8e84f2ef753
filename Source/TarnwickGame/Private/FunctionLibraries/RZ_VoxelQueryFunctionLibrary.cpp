/*
 * Reads metadata out of voxel query results and finds where a biome's stamps lie. The two query
 * readers work on results the caller already has, while GetBiomeLocations searches the world's
 * actors and stamps itself. Failures come back as zero, null or an empty array, without a log
 * line.
 */
#include "FunctionLibraries/RZ_VoxelQueryFunctionLibrary.h"

#include "Engine/World.h"
#include "EngineUtils.h"
#include "System/ScriptLibraryWorld.h"
#include "PCGVolume.h"
#include "UObject/ReflectionBuilder.h"
#include "VoxelStamp.h"
#include "VoxelStampComponent.h"
#include "VoxelAssets.h"
#include "VoxelTerrain.h"

// Returns 0 for a null metadata, a bad index or an absent entry, so a stored 0 looks the same as
// no value.
float URZ_VoxelQueryFunctionLibrary::GetFloatFromQueryResult(const FVoxelQueryResults& QueryResults, int32 Index, const UVoxelMetadata* VoxelMetadata)
{
    if (!VoxelMetadata || Index < 0 || Index >= QueryResults.Num()) return 0.0f;
    const FVoxelMetadataValue* Value = QueryResults.MetadataToValue(Index).Find(VoxelMetadata);
    return Value ? Value->GetFloat() : 0.0f;
}

// Picks the metadata with the highest value at the index. The best starts at 0 and must be beaten
// strictly: values of 0 or less can't win, and a tie keeps the earlier entry. With 0.3, 0.7 and
// 0.7 the second is returned.
const UVoxelMetadata* URZ_VoxelQueryFunctionLibrary::GetMetadataFromQueryResult(const FVoxelQueryResults& QueryResults, int32 Index)
{
    if (Index < 0 || Index >= QueryResults.Num()) return nullptr;
    const FVoxelMetadataValues Values = QueryResults.MetadataToValue(Index);
    const UVoxelMetadata* Best = nullptr;
    float BestValue = 0.0f;
    for (const UVoxelMetadata* Metadata : QueryResults.GetMetadata())
    {
        const FVoxelMetadataValue* Value = Values.Find(Metadata);
        if (!Value || Value->GetFloat() <= BestValue) continue;
        BestValue = Value->GetFloat();
        Best = Metadata;
    }
    return Best;
}

// Pawn serves just to reach the world; its position plays no part.
TArray<FVector> URZ_VoxelQueryFunctionLibrary::GetBiomeLocations(const UObject* Pawn, const FString& BiomeName)
{
    TArray<FVector> Locations;
    UWorld* World = ScriptLibraryWorldOf(Pawn);
    if (!World || BiomeName.IsEmpty()) return Locations;
    const APCGVolume* Volume = nullptr;
    for (TActorIterator<APCGVolume> It(World); It; ++It)
    {
        // The first volume with this tag is used and the search stops, so further tagged volumes
        // are ignored.
        if (It->ActorHasTag(FName(TEXT("StepTerrain"))))
        {
            Volume = *It;
            break;
        }
    }
    if (!IsValid(Volume)) return Locations;
    const UVoxelInstancedStampComponent* Stamps = Volume->FindComponentByClass<UVoxelInstancedStampComponent>();
    if (!IsValid(Stamps)) return Locations;
    for (int32 Index = 0; Index < Stamps->GetNumStamps(); ++Index)
    {
        // Only graph-driven stamps carry parameter overrides.
        const TSharedPtr<FVoxelStamp> Stamp = Stamps->GetStamp(Index);
        if (!Stamp || FCString::Strcmp(Stamp->GetTypeName(), TEXT("FVoxelHeightGraphStamp")) != 0) continue;
        // The type name compared above is what makes this static_cast valid, as the cast checks
        // nothing itself.
        const FVoxelHeightGraphStamp& GraphStamp = static_cast<const FVoxelHeightGraphStamp&>(*Stamp);
        for (const auto& Override : GraphStamp.ParameterOverrides)
        {
            const UObject* Value = Override.Value.Object;
            // Matches part of the asset name, so "forest" finds "PineForest". A stamp is added
            // once for each matching override, so a location can repeat.
            if (Value && Value->GetName().Contains(BiomeName, ESearchCase::IgnoreCase)) Locations.Add(GraphStamp.Transform.GetLocation());
        }
    }
    return Locations;
}

// Query results are not a script type: the query readers are called from native code.
IMPLEMENT_CLASS(URZ_VoxelQueryFunctionLibrary)
    .Function("GetBiomeLocations", &URZ_VoxelQueryFunctionLibrary::GetBiomeLocations, FUNC_BlueprintCallable, {"Pawn", "BiomeName"});
