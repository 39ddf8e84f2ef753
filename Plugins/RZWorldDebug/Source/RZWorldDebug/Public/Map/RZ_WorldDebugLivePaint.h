#pragma once

// The live overlay's camera: the view-projection of a player's view as the engine multiplies it
// (row vectors: a world point (X, Y, Z, 1) times the matrix gives clip space), and the ground area
// that view sees drawn on the map.

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"

#include <array>

class FRZ_WorldDebugScene;
struct FRZ_WorldDebugPainter;

// A 4 x 4 matrix of row vectors.
struct FRZ_WorldDebugViewProjection
{
    std::array<std::array<double, 4>, 4> M{};

    static FRZ_WorldDebugViewProjection Identity();
    // The engine's order: A then B (a row vector times A, then times B).
    static FRZ_WorldDebugViewProjection Multiply(const FRZ_WorldDebugViewProjection& A, const FRZ_WorldDebugViewProjection& B);
    // (X, Y, Z, 1) times the matrix.
    std::array<double, 4> Transform(const FVector& Point) const;
};

// The view-projection of a camera at Origin turned by Rotation (X forward, Y right, Z up) with the
// horizontal field of view over a viewport of that size: the translation by minus the origin, the
// view rotation (view X right, Y up, Z forward) and the engine's reversed-Z perspective with an
// infinite far plane and a near plane at NearPlane (clip z = NearPlane, w = the view depth).
FRZ_WorldDebugViewProjection MakeWorldDebugViewProjection(const FVector& Origin, const FRotator& Rotation, double FOVDegrees,
                                                          const FVector2D& ViewportSize, double NearPlane = 10.0);

// The ground area (at height Depth) the camera sees within the map view: the view's corners clipped
// against the six clip planes, drawn as the wedge from the camera to its nearest edge and the
// closed outline. Nothing when fewer than three points remain.
void PaintWorldDebugCameraFootprint(FRZ_WorldDebugPainter& Painter, const FRZ_WorldDebugScene& Scene,
                                    const FRZ_WorldDebugViewProjection& ViewProjection, const FVector& CameraLocation, double Depth,
                                    const FLinearColor& Tint);
