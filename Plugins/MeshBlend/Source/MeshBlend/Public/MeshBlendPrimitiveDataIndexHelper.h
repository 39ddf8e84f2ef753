#pragma once

// Where a mesh keeps its blend id: the custom primitive data index that its material's global
// scalar parameter "AutoBlendID" reads, cached per material and per static mesh. Game thread only.

#include "Components/StaticMeshComponent.h"
#include "CoreMinimal.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInterface.h"
#include "MeshBlendNames.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/WeakObjectPtr.h"

struct FMeshBlendPrimitiveDataIndexHelperData
{
    DECLARE_STRUCT(FMeshBlendPrimitiveDataIndexHelperData)

    int32 PrimitiveDataIndex = INDEX_NONE;
};

struct FMeshBlendPrimitiveDataIndexHelper
{
    DECLARE_STRUCT(FMeshBlendPrimitiveDataIndexHelper)

    // The custom primitive data index of the material's global scalar parameter "AutoBlendID";
    // INDEX_NONE without one. A material with the parameter is cached (INDEX_NONE too, when the
    // parameter reads no custom primitive data); one without it is asked again every time.
    int32 GetPrimitiveDataIndex(UMaterialInterface* Material)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("FMeshBlendPrimitiveDataIndexHelper::GetPrimitiveDataIndex");
        if (!Material) return INDEX_NONE;
        const TWeakObjectPtr<UMaterialInterface> Key(Material);
        if (const int32* Cached = CachedMaterialIndexes.Find(Key)) return *Cached;
        FMaterialParameterMetadata Metadata;
        if (!Material->GetParameterValue(EMaterialParameterType::Scalar, FMemoryImageMaterialParameterInfo(MeshBlendNames::AutoBlendID, GlobalParameter),
                                         Metadata, EMaterialGetParameterValueFlags::Default))
        {
            return INDEX_NONE;
        }
        CachedMaterialIndexes.Add(Key, Metadata.PrimitiveDataIndex);
        return Metadata.PrimitiveDataIndex;
    }

    // The data index of a static mesh component without override materials, through its static
    // mesh's slot materials (the first slot whose material gives one); INDEX_NONE without a mesh or
    // an index. The answer is cached per mesh, INDEX_NONE too.
    int32 GetPrimitiveDataForMesh(const UStaticMeshComponent* Component)
    {
        TRACE_CPUPROFILER_EVENT_SCOPE_STR("FMeshBlendPrimitiveDataIndexHelper::GetPrimitiveDataForMesh");
        UStaticMesh* Mesh = Component ? Component->GetStaticMesh() : nullptr;
        if (!Mesh) return INDEX_NONE;
        const TWeakObjectPtr<UStaticMesh> Key(Mesh);
        if (const FMeshBlendPrimitiveDataIndexHelperData* Cached = CachedMeshIndexes.Find(Key)) return Cached->PrimitiveDataIndex;
        int32 Index = INDEX_NONE;
        for (const FStaticMaterial& Slot : Mesh->GetStaticMaterials())
        {
            if (Index != INDEX_NONE) break;
            if (UMaterialInterface* Material = Slot.MaterialInterface.Get()) Index = GetPrimitiveDataIndex(Material);
        }
        FMeshBlendPrimitiveDataIndexHelperData Data;
        Data.PrimitiveDataIndex = Index;
        CachedMeshIndexes.Add(Key, Data);
        return Index;
    }

    void Reset()
    {
        CachedMeshIndexes.Reset();
        CachedMaterialIndexes.Reset();
    }

    TMap<TWeakObjectPtr<UStaticMesh>, FMeshBlendPrimitiveDataIndexHelperData> CachedMeshIndexes;
    TMap<TWeakObjectPtr<UMaterialInterface>, int32> CachedMaterialIndexes;
};
