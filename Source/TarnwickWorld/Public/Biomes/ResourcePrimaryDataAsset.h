#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"

// A resource the world's generation hands out (what a harvestable or a resource node yields). The
// world debugger counts the ones generated objects reference.
class UResourcePrimaryDataAsset : public UPrimaryDataAsset
{
    DECLARE_CLASS(UResourcePrimaryDataAsset, UPrimaryDataAsset)

public:
    UResourcePrimaryDataAsset() = default;
};
