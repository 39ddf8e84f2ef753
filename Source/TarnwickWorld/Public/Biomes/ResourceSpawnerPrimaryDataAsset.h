#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "UObject/SoftObjectPath.h"

// A harvestable resource the generation places: the meshes one placement picks from.
class UResourceSpawnerPrimaryDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(UResourceSpawnerPrimaryDataAsset, UPrimaryDataAsset)

public:
    // Static meshes, in authored order.
    TArray<FSoftObjectPath> HarvestableMeshes;
};
