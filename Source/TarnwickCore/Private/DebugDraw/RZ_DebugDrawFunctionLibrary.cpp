/*
 * Draws debug shapes in a world from settings gathered in a drawer value. A caller creates a
 * drawer, adjusts it with the Set functions and passes it to the Draw functions, which do not
 * change it, so one drawer can serve many shapes. Each Draw function builds an FDrawing, which
 * resolves the world and brings the settings into usable form. If there is no world, nothing is
 * drawn.
 */
#include "DebugDraw/RZ_DebugDrawFunctionLibrary.h"

#include "DrawDebugHelpers.h"
#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

// No fields are registered here, so reflection offers the Set functions as the way to change a
// drawer.
IMPLEMENT_STRUCT(FRZ_DebugDrawer);

// The ScriptInOut entries belong to the Set functions, which take the drawer by reference and
// modify it. The Draw functions take it as const and carry none.
IMPLEMENT_CLASS(URZ_DebugDrawFunctionLibrary)
    .Function("CreateWorldDrawer", &ThisClass::CreateWorldDrawer, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"WorldContextObject"})
    .Function("CreateVisualLogDrawer", &ThisClass::CreateVisualLogDrawer, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"inObject", "Category"})
    .Function("SetColor", &ThisClass::SetColor, FUNC_BlueprintCallable, {"Drawer", "Color"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("SetDuration", &ThisClass::SetDuration, FUNC_BlueprintCallable, {"Drawer", "Duration"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("SetDepthPriority", &ThisClass::SetDepthPriority, FUNC_BlueprintCallable, {"Drawer", "DepthPriority"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("SetSegmentCount", &ThisClass::SetSegmentCount, FUNC_BlueprintCallable, {"Drawer", "SegmentCount"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("SetThickness", &ThisClass::SetThickness, FUNC_BlueprintCallable, {"Drawer", "Thickness"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("SetRotation", &ThisClass::SetRotation, FUNC_BlueprintCallable, {"Drawer", "Rotation"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("SetRotationWithRotator", &ThisClass::SetRotationWithRotator, FUNC_BlueprintCallable, {"Drawer", "Rotator"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("SetRotationWithTransform", &ThisClass::SetRotationWithTransform, FUNC_BlueprintCallable, {"Drawer", "Transform"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("SetFacingRotation", &ThisClass::SetFacingRotation, FUNC_BlueprintCallable, {"Drawer", "Direction"})
        .Meta(TEXT("ScriptInOut"), TEXT("Drawer"))
    .Function("DrawLine", &ThisClass::DrawLine, FUNC_BlueprintCallable, {"Drawer", "From", "To"})
    .Function("DrawLineDelta", &ThisClass::DrawLineDelta, FUNC_BlueprintCallable, {"Drawer", "From", "Delta"})
    .Function("DrawArrow", &ThisClass::DrawArrow, FUNC_BlueprintCallable, {"Drawer", "From", "To", "Headsize"})
    .Function("DrawArrowDelta", &ThisClass::DrawArrowDelta, FUNC_BlueprintCallable, {"Drawer", "From", "Delta", "HeadSize"})
    .Function("DrawBox", &ThisClass::DrawBox, FUNC_BlueprintCallable, {"Drawer", "Location", "Extents"})
    .Function("DrawSphere", &ThisClass::DrawSphere, FUNC_BlueprintCallable, {"Drawer", "Location", "Radius"})
    .Function("DrawCapsule", &ThisClass::DrawCapsule, FUNC_BlueprintCallable, {"Drawer", "Location", "HalfHeight", "Radius"})
    .Function("DrawCircle", &ThisClass::DrawCircle, FUNC_BlueprintCallable, {"Drawer", "Location", "Radius"})
    .Function("DrawHalfCircle", &ThisClass::DrawHalfCircle, FUNC_BlueprintCallable, {"Drawer", "Location", "Radius"})
    .Function("DrawCirclePercentage", &ThisClass::DrawCirclePercentage, FUNC_BlueprintCallable, {"Drawer", "Location", "Radius", "Percentage"})
    .Function("DrawArc", &ThisClass::DrawArc, FUNC_BlueprintCallable, {"Drawer", "Location", "Radius", "TauRadians"})
    .Function("DrawCoordinateSystem", &ThisClass::DrawCoordinateSystem, FUNC_BlueprintCallable, {"Drawer", "Location", "Size"})
    .Function("DrawCoordinateSystemWithRotation", &ThisClass::DrawCoordinateSystemWithRotation, FUNC_BlueprintCallable,
              {"Drawer", "Location", "inRotation", "Size"})
    .Function("DrawCoordinateSystemTransform", &ThisClass::DrawCoordinateSystemTransform, FUNC_BlueprintCallable, {"Drawer", "Transform", "Size"});

namespace
{
// A full turn in radians; the circle functions express their sweep as a share of it.
constexpr double Tau = 2.0 * UE_PI;

// What every shape of the drawer shares: its world, colour, life and line.
struct FDrawing
{
    // The constructor sets all of these fields from the drawer, so the defaults written here do
    // not reach a shape.
    UWorld* World = nullptr;
    FColor Color;
    float LifeTime = -1.0f;
    uint8 DepthPriority = 0;
    float Thickness = 0.0f;
    int32 Segments = 16;
    FQuat Rotation = FQuat::Identity;

    // The segment count is raised to at least 4 here and not in SetSegmentCount, so a drawer may
    // hold a smaller number. The rotation is normalised so that its axes have unit length and do
    // not scale a radius or size.
    explicit FDrawing(const FRZ_DebugDrawer& Drawer)
        : World(URZ_DebugDrawFunctionLibrary::GetDrawingWorld(Drawer)), Color(Drawer.Color), LifeTime(Drawer.Duration),
          DepthPriority(Drawer.DepthPriority), Thickness(Drawer.Thickness), Segments(FMath::Max(Drawer.SegmentCount, 4)),
          Rotation(Drawer.Rotation.GetNormalized())
    {
    }
    // Being explicit, it works in a condition but keeps a drawing from turning into a number by
    // accident.
    explicit operator bool() const { return World != nullptr; }
    // Angle is in radians. The arc lies in the plane of the rotation's Y and Z axes, so it faces
    // along X; after SetFacingRotation it stands across the given direction.
    void Arc(const FVector& Location, float Radius, double Angle) const
    {
        DrawDebugCircleArc(World, Location, Radius, Segments, static_cast<float>(Angle), Color, false, LifeTime, DepthPriority, Thickness,
                           Rotation.GetAxisY(), Rotation.GetAxisZ());
    }
    // X is red, Y green and Z blue, whatever colour the drawer has. The rotation comes from the
    // caller, so the drawer's own is used only if it is passed in.
    void Axes(const FVector& Location, const FQuat& Axes, float Size) const
    {
        const FVector Ends[] = {Axes.GetAxisX(), Axes.GetAxisY(), Axes.GetAxisZ()};
        const FColor Colors[] = {FColor::Red, FColor::Green, FColor::Blue};
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            // False means the line is not persistent, so LifeTime decides how long it stays.
            DrawDebugLine(World, Location, Location + Ends[Axis] * Size, Colors[Axis], false, LifeTime, DepthPriority, Thickness);
        }
    }
};
}

FRZ_DebugDrawer URZ_DebugDrawFunctionLibrary::CreateWorldDrawer(const UObject* WorldContextObject)
{
    FRZ_DebugDrawer Drawer;
    // A null context, or one without a world, returns a drawer whose World was not set here.
    if (UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr) Drawer.World = World;
    return Drawer;
}

FRZ_DebugDrawer URZ_DebugDrawFunctionLibrary::CreateVisualLogDrawer(UObject* inObject, FName Category)
{
    FRZ_DebugDrawer Drawer;
    // Without an object or a category the drawer comes back with neither of them filled in.
    if (!inObject || Category.IsNone()) return Drawer;
    Drawer.LogOwner = inObject;
    Drawer.Category = Category;
    return Drawer;
}

UWorld* URZ_DebugDrawFunctionLibrary::GetDrawingWorld(const FRZ_DebugDrawer& Drawer)
{
    // The result can be null, and FDrawing's bool test turns that into drawing nothing.
    return Drawer.World.Get();
}

void URZ_DebugDrawFunctionLibrary::SetColor(FRZ_DebugDrawer& Drawer, FColor Color)
{
    Drawer.Color = Color;
}

void URZ_DebugDrawFunctionLibrary::SetDuration(FRZ_DebugDrawer& Drawer, float Duration)
{
    Drawer.Duration = Duration;
}

void URZ_DebugDrawFunctionLibrary::SetDepthPriority(FRZ_DebugDrawer& Drawer, uint8 DepthPriority)
{
    Drawer.DepthPriority = DepthPriority;
}

void URZ_DebugDrawFunctionLibrary::SetSegmentCount(FRZ_DebugDrawer& Drawer, int32 SegmentCount)
{
    Drawer.SegmentCount = SegmentCount;
}

// Fractions are cut off, so 2.7 becomes 2 and 0.9 becomes 0. Negative values, negative infinity
// and NaN give 0, and positive infinity gives MaxThickness. The non-finite cases are settled
// before the clamp because a NaN would not compare with its limits.
void URZ_DebugDrawFunctionLibrary::SetThickness(FRZ_DebugDrawer& Drawer, float Thickness)
{
    // A thickness outside what a line can be is held at the nearest end, not wrapped around.
    const float Whole = std::isfinite(Thickness) ? std::trunc(Thickness) : (Thickness > 0.0f ? MaxThickness : 0.0f);
    Drawer.Thickness = FMath::Clamp(Whole, 0.0f, MaxThickness);
}

void URZ_DebugDrawFunctionLibrary::SetRotation(FRZ_DebugDrawer& Drawer, FQuat Rotation)
{
    // Stored as given; FDrawing normalises it when a shape is drawn.
    Drawer.Rotation = Rotation;
}

void URZ_DebugDrawFunctionLibrary::SetRotationWithRotator(FRZ_DebugDrawer& Drawer, FRotator Rotator)
{
    Drawer.Rotation = Rotator.Quaternion();
}

void URZ_DebugDrawFunctionLibrary::SetRotationWithTransform(FRZ_DebugDrawer& Drawer, const FTransform& Transform)
{
    // Only the rotation is taken; the transform's location and scale have no effect on the drawer.
    Drawer.Rotation = Transform.GetRotation();
}

void URZ_DebugDrawFunctionLibrary::SetFacingRotation(FRZ_DebugDrawer& Drawer, FVector Direction)
{
    // A direction of almost no length points nowhere, so the drawer keeps the rotation it had.
    if (Direction.IsNearlyZero()) return;
    Drawer.Rotation = Direction.ToOrientationQuat();
}

void URZ_DebugDrawFunctionLibrary::DrawLine(const FRZ_DebugDrawer& Drawer, FVector From, FVector To)
{
    // Both ends are world positions, so the drawer's rotation plays no part. The drawing is built
    // once in the condition and tested for a world there.
    if (const FDrawing Draw(Drawer); Draw) DrawDebugLine(Draw.World, From, To, Draw.Color, false, Draw.LifeTime, Draw.DepthPriority, Draw.Thickness);
}

void URZ_DebugDrawFunctionLibrary::DrawLineDelta(const FRZ_DebugDrawer& Drawer, FVector From, FVector Delta)
{
    if (const FDrawing Draw(Drawer); Draw)
    {
        // Delta is turned by the drawer's rotation, with From as the pivot. With a yaw of 90
        // degrees, a Delta of (100, 0, 0) ends at From plus (0, 100, 0).
        DrawDebugLine(Draw.World, From, From + Draw.Rotation.RotateVector(Delta), Draw.Color, false, Draw.LifeTime, Draw.DepthPriority, Draw.Thickness);
    }
}

void URZ_DebugDrawFunctionLibrary::DrawArrow(const FRZ_DebugDrawer& Drawer, FVector From, FVector To, float Headsize)
{
    if (const FDrawing Draw(Drawer); Draw)
    {
        // As in DrawLine, the ends are world positions and the rotation is not used.
        DrawDebugDirectionalArrow(Draw.World, From, To, Headsize, Draw.Color, false, Draw.LifeTime, Draw.DepthPriority, Draw.Thickness);
    }
}

void URZ_DebugDrawFunctionLibrary::DrawArrowDelta(const FRZ_DebugDrawer& Drawer, FVector From, FVector Delta, float HeadSize)
{
    if (const FDrawing Draw(Drawer); Draw)
    {
        // The tip is found as in DrawLineDelta, by rotating Delta around From.
        DrawDebugDirectionalArrow(Draw.World, From, From + Draw.Rotation.RotateVector(Delta), HeadSize, Draw.Color, false, Draw.LifeTime,
                                  Draw.DepthPriority, Draw.Thickness);
    }
}

void URZ_DebugDrawFunctionLibrary::DrawBox(const FRZ_DebugDrawer& Drawer, FVector Location, FVector Extents)
{
    if (const FDrawing Draw(Drawer); Draw)
    {
        // Extents are half sizes measured from the centre: (50, 50, 50) draws a cube with sides of
        // 100, turned by the drawer's rotation.
        DrawDebugBox(Draw.World, Location, Extents, Draw.Rotation, Draw.Color, false, Draw.LifeTime, Draw.DepthPriority, Draw.Thickness);
    }
}

void URZ_DebugDrawFunctionLibrary::DrawSphere(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius)
{
    if (const FDrawing Draw(Drawer); Draw)
    {
        // The rotation turns the wire pattern; the sphere's outline is the same apart from its
        // segments.
        DrawDebugSphere(Draw.World, Location, Radius, Draw.Segments, Draw.Color, false, Draw.LifeTime, Draw.DepthPriority, Draw.Thickness,
                        Draw.Rotation);
    }
}

void URZ_DebugDrawFunctionLibrary::DrawCapsule(const FRZ_DebugDrawer& Drawer, FVector Location, float HalfHeight, float Radius)
{
    if (const FDrawing Draw(Drawer); Draw)
    {
        DrawDebugCapsule(Draw.World, Location, HalfHeight, Radius, Draw.Rotation, Draw.Color, false, Draw.LifeTime, Draw.DepthPriority,
                         Draw.Thickness, Draw.Segments);
    }
}

void URZ_DebugDrawFunctionLibrary::DrawCircle(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius)
{
    // Circles, half circles and arcs share FDrawing::Arc and differ only in the sweep they pass to
    // it.
    if (const FDrawing Draw(Drawer); Draw) Draw.Arc(Location, Radius, Tau);
}

void URZ_DebugDrawFunctionLibrary::DrawHalfCircle(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius)
{
    if (const FDrawing Draw(Drawer); Draw) Draw.Arc(Location, Radius, Tau * 0.5);
}

void URZ_DebugDrawFunctionLibrary::DrawCirclePercentage(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius, float Percentage)
{
    // Percentage is a fraction from 0 to 1, not a number out of 100: 0.25 draws a quarter of the
    // circle, while 25 is clamped to a full one.
    if (const FDrawing Draw(Drawer); Draw) Draw.Arc(Location, Radius, Tau * FMath::Clamp(static_cast<double>(Percentage), 0.0, 1.0));
}

void URZ_DebugDrawFunctionLibrary::DrawArc(const FRZ_DebugDrawer& Drawer, FVector Location, float Radius, float TauRadians)
{
    // TauRadians is an angle in radians, held to one full turn either way. The sign is kept, so
    // -10 becomes about -6.28.
    if (const FDrawing Draw(Drawer); Draw) Draw.Arc(Location, Radius, FMath::Clamp(static_cast<double>(TauRadians), -Tau, Tau));
}

void URZ_DebugDrawFunctionLibrary::DrawCoordinateSystem(const FRZ_DebugDrawer& Drawer, FVector Location, float Size)
{
    // Uses the drawer's rotation, unlike the two variants below, which take theirs from an
    // argument and ignore the drawer's.
    if (const FDrawing Draw(Drawer); Draw) Draw.Axes(Location, Draw.Rotation, Size);
}

void URZ_DebugDrawFunctionLibrary::DrawCoordinateSystemWithRotation(const FRZ_DebugDrawer& Drawer, FVector Location, FRotator inRotation, float Size)
{
    if (const FDrawing Draw(Drawer); Draw) Draw.Axes(Location, inRotation.Quaternion(), Size);
}

void URZ_DebugDrawFunctionLibrary::DrawCoordinateSystemTransform(const FRZ_DebugDrawer& Drawer, const FTransform& Transform, float Size)
{
    // Scale in the transform does not lengthen the axes; Size alone sets their length.
    if (const FDrawing Draw(Drawer); Draw) Draw.Axes(Transform.GetLocation(), Transform.GetRotation(), Size);
}
