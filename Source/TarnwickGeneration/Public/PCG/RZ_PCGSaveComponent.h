#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "PCG/RZ_PCGPartitionSaveVersion.h"

// Save versions of the procedural-generation partitions (game state): per cell, the version it was
// first generated under, in the order the cells were first generated. Saved with the world.
class URZ_PCGSaveComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_PCGSaveComponent, UActorComponent)

public:
    URZ_PCGSaveComponent();

    // The record of the cell; null when it has none.
    const FRZ_PCGPartitionSaveVersion* FindPartitionSaveVersion(const FIntVector& Coordinates) const;
    // Appends the cell's record; false (nothing added) when the cell has one already.
    bool AddPartitionSaveVersion(const FIntVector& Coordinates, const FRZ_SaveVersionInfo& SaveVersion);

    TArray<FRZ_PCGPartitionSaveVersion> PartitionSaveVersions;
};
