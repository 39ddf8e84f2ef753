/*
 * Keeps save versions by partition grid cell, in an array that is both saved with the game and
 * replicated. AddPartitionSaveVersion looks the cell up through FindPartitionSaveVersion first, so
 * the first version recorded for a cell stays and a second call returns false.
 */
#include "PCG/RZ_PCGSaveComponent.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_PCGPartitionSaveVersion)
    .Property("GridX", &FRZ_PCGPartitionSaveVersion::GridX, CPF_SaveGame)
    .Property("GridY", &FRZ_PCGPartitionSaveVersion::GridY, CPF_SaveGame)
    .Property("GridZ", &FRZ_PCGPartitionSaveVersion::GridZ, CPF_SaveGame)
    .Property("SaveVersion", &FRZ_PCGPartitionSaveVersion::SaveVersion, CPF_SaveGame);
IMPLEMENT_CLASS(URZ_PCGSaveComponent)
    .Property("PartitionSaveVersions", &ThisClass::PartitionSaveVersions, CPF_SaveGame)
        .Replicated();

URZ_PCGSaveComponent::URZ_PCGSaveComponent()
{
    SetIsReplicatedByDefault(true);
}

// A linear search that returns null for an unknown cell. The pointer leads into the array, so a
// later add can reallocate it and leave the pointer dangling.
const FRZ_PCGPartitionSaveVersion* URZ_PCGSaveComponent::FindPartitionSaveVersion(const FIntVector& Coordinates) const
{
    for (const FRZ_PCGPartitionSaveVersion& Record : PartitionSaveVersions)
    {
        if (Record.IsOfCell(Coordinates)) return &Record;
    }
    return nullptr;
}

bool URZ_PCGSaveComponent::AddPartitionSaveVersion(const FIntVector& Coordinates, const FRZ_SaveVersionInfo& SaveVersion)
{
    if (FindPartitionSaveVersion(Coordinates)) return false;
    FRZ_PCGPartitionSaveVersion& Record = PartitionSaveVersions.AddDefaulted_GetRef();
    Record.GridX = Coordinates.X;
    Record.GridY = Coordinates.Y;
    Record.GridZ = Coordinates.Z;
    Record.SaveVersion = SaveVersion;
    return true;
}
