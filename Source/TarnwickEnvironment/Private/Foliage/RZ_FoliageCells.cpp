/*
 * Turns world locations into values that can be compared: cells for grouping, and points rounded
 * to tenths for matching. A cell is named by the nearest multiple of the cell size, and two points
 * match when both round to the same tenths.
 */
#include "Foliage/RZ_FoliageCells.h"

#include <algorithm>
#include <cmath>

namespace RZFoliageCells
{
double SnapToCell(double V, double CellSize)
{
    if (CellSize == 0.0) return V;
    // With a CellSize of 100, 149 gives 100, 150 gives 200 and -51 gives -100.
    return std::floor((V + 0.5 * CellSize) / CellSize) * CellSize;
}

FVector SnapLocation(const FVector& Location)
{
    return FVector(SnapToCell(Location.X), SnapToCell(Location.Y), SnapToCell(Location.Z));
}

FIntPoint CellOf(const FVector& Location)
{
    return FIntPoint(static_cast<int32>(SnapToCell(Location.X)), static_cast<int32>(SnapToCell(Location.Y)));
}

FVector QuantizeLocation(const FVector& Location)
{
    constexpr double Scale = 10.0;
    const double Components[3] = {Location.X, Location.Y, Location.Z};
    for (double C : Components)
    {
        if (!std::isfinite(C)) return FVector::ZeroVector;
    }
    const double LargestScaled = std::max({std::abs(Location.X), std::abs(Location.Y), std::abs(Location.Z)}) * Scale;
    // From here up llround could leave the 64-bit range, so the location stays as it is.
    if (LargestScaled >= 0x1p62) return Location;
    const double Smallest = std::min({std::abs(Location.X), std::abs(Location.Y), std::abs(Location.Z)});
    if (Smallest >= 0x1p52) return FVector(std::round(Location.X), std::round(Location.Y), std::round(Location.Z));
    // 12.34 becomes 123 and then 12.3.
    auto Quantize = [](double C) { return static_cast<double>(std::llround(C * Scale)) * 0.1; };
    return FVector(Quantize(Location.X), Quantize(Location.Y), Quantize(Location.Z));
}

bool SameQuantizedLocation(const FVector& A, const FVector& B)
{
    const FVector QA = QuantizeLocation(A);
    const FVector QB = QuantizeLocation(B);
    return QA.X == QB.X && QA.Y == QB.Y && QA.Z == QB.Z;
}
}
