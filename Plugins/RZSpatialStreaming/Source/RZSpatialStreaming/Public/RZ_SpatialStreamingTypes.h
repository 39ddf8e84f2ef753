#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPtr.h"

// How a grid measures range: in the horizontal plane with cells also indexed by height, in the
// horizontal plane with height ignored, or in three dimensions.
enum class ERZ_SpatialStreamingGridType : uint8
{
    SpatialGrid2D = 0,
    Grid2D = 1,
    SpatialGrid3D = 2,
};
DECLARE_ENUM(ERZ_SpatialStreamingGridType)

// One named loading grid.
struct FRZ_PartitionedGridSettings
{
    DECLARE_STRUCT(FRZ_PartitionedGridSettings)

    ERZ_SpatialStreamingGridType GridMode = ERZ_SpatialStreamingGridType::SpatialGrid2D;
    FName GridName;
    // Cell edge length in world units.
    float CellSize = 0.0f;
    // Distance from a source within which cells are active.
    float MaxRange = 0.0f;
    FColor DebuggingColor;
};

// The grids on which the things one object produces are streamed.
struct FRZ_ObjectGridSettings
{
    DECLARE_STRUCT(FRZ_ObjectGridSettings)

    TSoftObjectPtr<UObject> GridObject;
    TArray<FName> GridNames;
};

// One cell of one grid. Keys compare by their indices only: each grid keeps its own cells.
struct FRZ_CellKey
{
    DECLARE_STRUCT(FRZ_CellKey)

    int64 X = 0;
    int64 Y = 0;
    int64 Z = 0;
    FName GridName;
    float CellSize = 0.0f;
    bool bIs3D = false;

    friend bool operator==(const FRZ_CellKey& A, const FRZ_CellKey& B) { return A.X == B.X && A.Y == B.Y && A.Z == B.Z; }
    friend bool operator!=(const FRZ_CellKey& A, const FRZ_CellKey& B) { return !(A == B); }
    friend uint32 GetTypeHash(const FRZ_CellKey& Key);
};

// The elements filed in one cell, in registration order.
struct FRZ_CellInfo
{
    TArray<int32> Handles;
};

// Names one registered element; -1 is none. Handles are never reused.
struct FRZ_StreamingHandle
{
    DECLARE_STRUCT(FRZ_StreamingHandle)

    FRZ_StreamingHandle() = default;
    FRZ_StreamingHandle(int32 InHandle) : Handle(InHandle) {}

    bool IsValid() const { return Handle != -1; }
    operator int32() const { return Handle; }

    int32 Handle = -1;
};

// What one streaming source contributes to one grid: the cells in range of the location the grid
// last evaluated it at.
struct FRZ_GridSourceCells
{
    bool bContributes = false;
    FVector Location = FVector::ZeroVector;
    TArray<FRZ_CellKey> Cells;
};

// One grid at run time.
struct FRZ_StreamingGrid
{
    FRZ_PartitionedGridSettings Settings;
    // Cell-centre offsets searched around a source, computed once.
    TArray<FVector> Offsets;
    TMap<FRZ_CellKey, FRZ_CellInfo> Cells;
    // The cells in range of some source after the last update.
    TSet<FRZ_CellKey> ActiveCells;

    // How many sources have each active cell in range.
    TMap<FRZ_CellKey, int32> ActiveSourceCounts;
    // Per source (same indices as the subsystem's sources): the cells it contributes.
    TArray<FRZ_GridSourceCells> SourceCells;
    // What the next update's unloading looks at, so that it costs what changed rather than every
    // element: the cells that stopped being active since the last update, and the handles of
    // elements that may be loaded outside an active cell (registered, moved to another cell, or
    // unloaded without taking).
    TArray<FRZ_CellKey> LeftCells;
    TArray<int32> UnloadChecks;
    // Set instead of growing UnloadChecks past twice the registered elements (many moves between
    // updates): the next update looks at every element of the grid.
    bool bCheckEveryElement = false;

    // The key of the cell holding the position on this grid.
    FRZ_CellKey MakeKey(const FVector& Position) const;
};

// One streaming source's last accepted location.
struct FRZ_StreamingSourceState
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    bool bValid = false;
    double LastChangeTime = 0.0;

    FVector GetLocation() const { return FVector(X, Y, Z); }
    bool IsFinite() const { return FMath::IsFinite(X) && FMath::IsFinite(Y) && FMath::IsFinite(Z); }
};

namespace RZ_SpatialStreaming
{
// The cell index of a coordinate: cell k covers [(k - 0.5) c, (k + 0.5) c).
int64 CellIndex(double Value, double CellSize);
}
