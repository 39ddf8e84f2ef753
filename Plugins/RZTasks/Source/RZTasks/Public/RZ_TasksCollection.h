#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "UObject/ObjectPtr.h"

class URZ_Task;

// A data asset listing task templates in the order the task runner starts them. Each entry is an
// instanced sub-object of the asset, edited inline.
class URZ_TasksCollection : public UPrimaryDataAsset
{
    DECLARE_CLASS(URZ_TasksCollection, UPrimaryDataAsset)

public:
    URZ_TasksCollection() = default;

    // Type "TasksCollection", name the asset's object name.
    FPrimaryAssetId GetPrimaryAssetId() const override;

    static const FPrimaryAssetType PrimaryAssetType;

    TArray<TObjectPtr<URZ_Task>> Tasks;
};
