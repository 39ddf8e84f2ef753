#pragma once

#include "CoreMinimal.h"
#include "Math/IntVector.h"
#include "RZ_SaveSettings.h"

// The save version a procedural-generation partition cell was first generated under.
struct FRZ_PCGPartitionSaveVersion
{
    DECLARE_STRUCT(FRZ_PCGPartitionSaveVersion)

    // The cell's coordinates on the generation grid.
    int32 GridX = 0;
    int32 GridY = 0;
    int32 GridZ = 0;
    FRZ_SaveVersionInfo SaveVersion;

    bool IsOfCell(const FIntVector& Coordinates) const { return GridX == Coordinates.X && GridY == Coordinates.Y && GridZ == Coordinates.Z; }
};
