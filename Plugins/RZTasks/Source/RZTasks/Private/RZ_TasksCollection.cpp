/*
 * Identifies a collection asset to the engine by a fixed type and its object name, and exposes its
 * instanced tasks to reflection.
 */
#include "RZ_TasksCollection.h"

#include "RZ_Task.h"
#include "UObject/ReflectionBuilder.h"

const FPrimaryAssetType URZ_TasksCollection::PrimaryAssetType = FPrimaryAssetType(TEXT("TasksCollection"));

FPrimaryAssetId URZ_TasksCollection::GetPrimaryAssetId() const
{
    return FPrimaryAssetId(PrimaryAssetType, GetFName());
}

IMPLEMENT_CLASS(URZ_TasksCollection)
    .Property("Tasks", &ThisClass::Tasks, CPF_Edit | CPF_InstancedReference | CPF_ExportObject);
