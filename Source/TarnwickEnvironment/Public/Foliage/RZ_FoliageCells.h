#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "Math/Vector.h"

// The world cells of the foliage replacement: square columns of FoliageCellSize units, named by the
// coordinates of their centres (neighbouring cells differ by the cell size); Z takes no part.
namespace RZFoliageCells
{
inline constexpr float FoliageCellSize = 10000.0f;

// The nearest multiple of the cell size: floor((V + half a cell) / cell). A value exactly half a
// cell above a centre goes to the next centre. A cell size of 0 leaves V unchanged.
double SnapToCell(double V, double CellSize = FoliageCellSize);
// The snapped location, all three components.
FVector SnapLocation(const FVector& Location);
// The cell of a location: the truncated snapped X and Y.
FIntPoint CellOf(const FVector& Location);

// A location as it arrives after travelling quantized to a tenth: a non-finite component gives the
// zero vector; components too large to scale stay as they are, very large ones are rounded to
// integers; otherwise each component becomes round(10 c) / 10 (halves away from zero). Locations
// that travelled are compared only in this form, component by component.
FVector QuantizeLocation(const FVector& Location);
bool SameQuantizedLocation(const FVector& A, const FVector& B);
}
