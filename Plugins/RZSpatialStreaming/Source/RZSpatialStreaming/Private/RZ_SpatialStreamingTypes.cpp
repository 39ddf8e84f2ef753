/*
 * Turns world positions into grid cell keys and hashes those keys. MakeKey runs each axis through
 * CellIndex and stamps the result with the grid's name, cell size and dimensionality. The rest
 * exposes the settings, key and handle types to reflection.
 */
#include "RZ_SpatialStreamingTypes.h"

#include "Math/UnrealMathUtility.h"

#include <cmath>

IMPLEMENT_ENUM(ERZ_SpatialStreamingGridType)
    .Value("SpatialGrid2D", ERZ_SpatialStreamingGridType::SpatialGrid2D)
    .Value("Grid2D", ERZ_SpatialStreamingGridType::Grid2D)
    .Value("SpatialGrid3D", ERZ_SpatialStreamingGridType::SpatialGrid3D);

IMPLEMENT_STRUCT(FRZ_PartitionedGridSettings)
    .Property("GridMode", &FRZ_PartitionedGridSettings::GridMode, CPF_Edit)
    .Property("GridName", &FRZ_PartitionedGridSettings::GridName, CPF_Edit)
    .Property("CellSize", &FRZ_PartitionedGridSettings::CellSize, CPF_Edit)
    .Property("MaxRange", &FRZ_PartitionedGridSettings::MaxRange, CPF_Edit)
    .Property("DebuggingColor", &FRZ_PartitionedGridSettings::DebuggingColor, CPF_Edit);

IMPLEMENT_STRUCT(FRZ_ObjectGridSettings)
    .Property("GridObject", &FRZ_ObjectGridSettings::GridObject, CPF_Edit)
    .Property("GridNames", &FRZ_ObjectGridSettings::GridNames, CPF_Edit);

IMPLEMENT_STRUCT(FRZ_CellKey)
    .Property("X", &FRZ_CellKey::X, CPF_None)
    .Property("Y", &FRZ_CellKey::Y, CPF_None)
    .Property("Z", &FRZ_CellKey::Z, CPF_None)
    .Property("GridName", &FRZ_CellKey::GridName, CPF_None)
    .Property("CellSize", &FRZ_CellKey::CellSize, CPF_None)
    .Property("bIs3D", &FRZ_CellKey::bIs3D, CPF_None);

IMPLEMENT_STRUCT(FRZ_StreamingHandle)
    .Property("Handle", &FRZ_StreamingHandle::Handle, CPF_None);

// X and Y are cut to their low 32 bits, negatives wrapping. CellSize is left out, so keys that
// differ only there share a hash.
uint32 GetTypeHash(const FRZ_CellKey& Key)
{
    uint32 Hash = static_cast<uint32>(Key.X);
    Hash = Hash ^ ((Hash << 6) + (Hash >> 2) + static_cast<uint32>(Key.Y) + 0x9E3779B9u) ^ GetTypeHash(Key.GridName);
    if (Key.bIs3D)
    {
        Hash = Hash ^ ((Hash >> 2) + (Hash << 6) + static_cast<uint32>(Key.Z) + 0x9E3779B9u);
    }
    return Hash;
}

namespace RZ_SpatialStreaming
{
// Cells are centred on multiples of CellSize. With a size of 100, cell 0 covers -50 up to but not
// including 50, so 50 gives 1 and -51 gives -1.
int64 CellIndex(double Value, double CellSize)
{
    // Written as a negation so that NaN is caught along with zero and negative sizes; every
    // position then falls in cell 0.
    if (!(CellSize > 0.0))
    {
        return 0;
    }
    const double Index = std::floor((Value + CellSize * 0.5) / CellSize);
    // Locations far outside any world (or not numbers at all) land in the outermost cells rather
    // than overflowing the index.
    constexpr double Limit = 4611686018427387904.0; // 2^62
    // This comparison is also false for NaN, which gets cell 0. Casting an out-of-range double to
    // int64 is undefined, hence the clamps before the final cast.
    if (!(Index > -Limit))
    {
        return std::isnan(Index) ? 0 : -static_cast<int64>(Limit);
    }
    if (Index > Limit)
    {
        return static_cast<int64>(Limit);
    }
    return static_cast<int64>(Index);
}
}

FRZ_CellKey FRZ_StreamingGrid::MakeKey(const FVector& Position) const
{
    FRZ_CellKey Key;
    const double CellSize = Settings.CellSize;
    Key.X = RZ_SpatialStreaming::CellIndex(Position.X, CellSize);
    Key.Y = RZ_SpatialStreaming::CellIndex(Position.Y, CellSize);
    // SpatialGrid2D still records a Z index, but its bIs3D stays false, so the hash ignores Z.
    Key.Z = Settings.GridMode == ERZ_SpatialStreamingGridType::Grid2D ? 0 : RZ_SpatialStreaming::CellIndex(Position.Z, CellSize);
    Key.GridName = Settings.GridName;
    Key.CellSize = Settings.CellSize;
    Key.bIs3D = Settings.GridMode == ERZ_SpatialStreamingGridType::SpatialGrid3D;
    return Key;
}
