#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UWorld;

// Where and how script debug shapes are drawn: into a world, or as visual-log shapes of an owner
// under a category; turned by Rotation, in Color, for Duration seconds (-1: one frame), at a depth
// priority, round shapes of SegmentCount pieces, lines Thickness thick. Scripts keep one, adjust it
// with the setters and pass it to the drawing calls; they never see its fields.
struct FRZ_DebugDrawer
{
    DECLARE_STRUCT(FRZ_DebugDrawer)

    TWeakObjectPtr<UWorld> World;
    TWeakObjectPtr<UObject> LogOwner;
    FName Category;
    FQuat Rotation = FQuat::Identity;
    FColor Color = FColor(255, 255, 255, 255);
    float Duration = -1.0f;
    uint8 DepthPriority = 0;
    int32 SegmentCount = 16;
    float Thickness = 0.0f;
};

// The script library of debug shapes. Drawers are made and set anywhere; shapes are drawn only where
// the engine's debug drawing is (a world that keeps debug shapes: the window shows them). A
// visual-log drawer draws nothing: this build carries no visual logger.
class URZ_DebugDrawFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_DebugDrawFunctionLibrary, UObject)

public:
    URZ_DebugDrawFunctionLibrary() = default;

    // A drawer of the context object's world; a default drawer (drawing nowhere) without one.
    static FRZ_DebugDrawer CreateWorldDrawer(const UObject* WorldContextObject);
    // A drawer of visual-log shapes of the object under the category; a default drawer for no object
    // or the category None.
    static FRZ_DebugDrawer CreateVisualLogDrawer(UObject* inObject, FName Category);

    static void SetColor(FRZ_DebugDrawer& Drawer, FColor Color);
    static void SetDuration(FRZ_DebugDrawer& Drawer, float Duration);
    static void SetDepthPriority(FRZ_DebugDrawer& Drawer, uint8 DepthPriority);
    static void SetSegmentCount(FRZ_DebugDrawer& Drawer, int32 SegmentCount);
    // The whole part of the value, held to 0..255 (2.7 gives 2, 300 gives 255, -4 gives 0).
    static void SetThickness(FRZ_DebugDrawer& Drawer, float Thickness);
    static void SetRotation(FRZ_DebugDrawer& Drawer, FQuat Rotation);
    static void SetRotationWithRotator(FRZ_DebugDrawer& Drawer, FRotator Rotator);
    static void SetRotationWithTransform(FRZ_DebugDrawer& Drawer, const FTransform& Transform);
    // The rotation whose forward (X) axis points along the direction (none for a zero direction).
    static void SetFacingRotation(FRZ_DebugDrawer& Drawer, FVector Direction);

    static constexpr float MaxThickness = 255.0f;

    // Points are world positions; deltas, extents and round shapes follow the drawer's rotation.
    static void DrawLine(const FRZ_DebugDrawer& Drawer, FVector From, FVector To);
    static void DrawLineDelta(const FRZ_DebugDrawer& Drawer, FVector From, FVector Delta);
    static void DrawArrow(const FRZ_DebugDrawer& Drawer, FVector From, FVector To, float Headsize);
    static void DrawArrowDelta(const FRZ_DebugDrawer& Drawer, FVector From, FVector Delta, float HeadSize);
    static void DrawBox(const FRZ_DebugDrawer& Drawer, FVector Location, FVector Extents);
    static void DrawSphere(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius);
    static void DrawCapsule(const FRZ_DebugDrawer& Drawer, FVector Location, float HalfHeight, float Radius);
    // Circles lie in the plane of the rotation's Y and Z axes, facing along its X axis.
    static void DrawCircle(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius);
    static void DrawHalfCircle(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius);
    // Percentage is the part of the full circle, 0 to 1 (held there).
    static void DrawCirclePercentage(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius, float Percentage);
    // An arc of TauRadians radians (a full turn is tau, 2 pi), held to one turn either way.
    static void DrawArc(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius, float TauRadians);
    static void DrawCoordinateSystem(const FRZ_DebugDrawer& Drawer, FVector Location, float Size);
    static void DrawCoordinateSystemWithRotation(const FRZ_DebugDrawer& Drawer, FVector Location, FRotator inRotation, float Size);
    static void DrawCoordinateSystemTransform(const FRZ_DebugDrawer& Drawer, const FTransform& Transform, float Size);

    // The world a drawer draws into: its own, none for a visual-log drawer.
    static UWorld* GetDrawingWorld(const FRZ_DebugDrawer& Drawer);
};
