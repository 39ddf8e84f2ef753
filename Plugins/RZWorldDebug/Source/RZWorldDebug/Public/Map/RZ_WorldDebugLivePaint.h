#pragma once

// The live overlay's camera: the view-projection of a player's view as the engine multiplies it
// (row vectors: a world point (X, Y, Z, 1) times the matrix gives clip space), and the ground area
// that view sees drawn on the map; and the overlay's paint kept between frames.

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"

#include <array>
#include <optional>

class FRZ_WorldDebugScene;
class IRZ_WorldDebugTextMetrics;
class URZ_WorldDebugSession;
class URZ_WorldDebugViewState;
struct FRZ_WorldDebugDrawList;
struct FRZ_WorldDebugGeometry;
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

// The live overlay painted frame after frame (FRZ_WorldDebugScene::PaintLiveMap records the same):
// which of the scene's active observations flash or spin, where and how opaque, is kept while what
// it is made from stays (the scene, the session's frame, view centre and scale, selection, hover
// and focused PCG original, the view settings' revision, the view size and the text metrics); each
// paint then draws from it what moves: the arcs at the clock's angle, the flashes fading, the
// camera and the pawn. A scene whose view settings are not the preferences (no revision to follow)
// is walked every paint.
class FRZ_WorldDebugLivePaintKeep
{
public:
    uint32 Paint(FRZ_WorldDebugScene& Scene, const FRZ_WorldDebugGeometry& Geometry, FRZ_WorldDebugDrawList& ElementList, uint32 LayerId,
                 const IRZ_WorldDebugTextMetrics* Metrics = nullptr, std::optional<double> Now = std::nullopt);
    // How many paints walked the scene's active observations (the others drew from what was kept).
    int32 GetWalkCount() const { return Walks; }
    void Reset() { bKept = false; }

    // One active observation the overlay draws: its place in the frame, its opacity (the focused
    // PCG original's fading), whether it may flash and whether it spins (at Centre).
    struct FItem
    {
        int32 Index = 0;
        double Opacity = 1.0;
        bool bFlash = false;
        bool bArc = false;
        FVector2D Centre = FVector2D(0.0, 0.0);
    };

private:
    struct FStamp
    {
        const FRZ_WorldDebugScene* Scene = nullptr;
        const URZ_WorldDebugSession* Session = nullptr;
        uint64 FrameRevision = 0;
        const void* FrameEntries = nullptr;
        int32 FrameEntryCount = 0;
        double CapturedAt = 0.0;
        const URZ_WorldDebugViewState* View = nullptr;
        uint64 ViewRevision = 0;
        FVector2D ViewCenter = FVector2D(0.0, 0.0);
        double ViewScale = 0.0;
        FVector2D ViewSize = FVector2D(0.0, 0.0);
        FString SelectedKey;
        TArray<FString> SelectedKeys;
        FString SelectedLocation;
        FString HoveredKey;
        FString FocusedPCG;
        const IRZ_WorldDebugTextMetrics* Metrics = nullptr;

        bool operator==(const FStamp& Other) const;
    };

    FStamp Stamp;
    TArray<FItem> Items;
    bool bKept = false;
    int32 Walks = 0;
};
