#include "FunctionLibraries/RZ_VoxelQueryFunctionLibrary.h"

#include "UObject/ReflectionBuilder.h"
#include "VoxelAssets.h"
#include "VoxelTerrain.h"

float URZ_VoxelQueryFunctionLibrary::GetFloatFromQueryResult(const FVoxelQueryResults& QueryResults, int32 Index, const UVoxelMetadata* VoxelMetadata)
{
    if (!VoxelMetadata || Index < 0 || Index >= QueryResults.Num()) return 0.0f;
    const FVoxelMetadataValue* Value = QueryResults.MetadataToValue(Index).Find(VoxelMetadata);
    return Value ? Value->GetFloat() : 0.0f;
}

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

// Query results are not a script type: the library is called from native code.
IMPLEMENT_CLASS(URZ_VoxelQueryFunctionLibrary);
