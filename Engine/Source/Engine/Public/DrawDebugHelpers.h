#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Subsystems/WorldSubsystem.h"

// One debug box a world was asked to draw, as asked.
struct FDebugDrawnBox
{
    FVector Center = FVector::ZeroVector;
    FVector Extent = FVector::ZeroVector;
    FColor Color = FColor::White;
    float Thickness = 0.0f;
    bool bPersistent = false;
    // Seconds of world time it stays; 0 or less: the frame it was drawn in only.
    float LifeTime = -1.0f;
    // The world's frame counter and time when it was drawn.
    uint64 Frame = 0;
    double WorldTime = 0.0;
};

// One debug line (every other shape but boxes and points is drawn as lines), as asked.
struct FDebugDrawnLine
{
    FVector Start = FVector::ZeroVector;
    FVector End = FVector::ZeroVector;
    FColor Color = FColor::White;
    float Thickness = 0.0f;
    uint8 DepthPriority = 0;
    bool bPersistent = false;
    float LifeTime = -1.0f;
    uint64 Frame = 0;
    double WorldTime = 0.0;
};

// One debug point: a square of Size pixels on screen around Position.
struct FDebugDrawnPoint
{
    FVector Position = FVector::ZeroVector;
    float Size = 1.0f;
    FColor Color = FColor::White;
    uint8 DepthPriority = 0;
    bool bPersistent = false;
    float LifeTime = -1.0f;
    uint64 Frame = 0;
    double WorldTime = 0.0;
};

// The debug shapes of a world (a headless game draws nothing: the shapes are kept while they would
// be on screen, for whoever shows or checks them, the window among them). Shapes no longer shown are
// let go once a frame, so a frame of many shapes keeps its storage for the next.
class UDebugDrawSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UDebugDrawSubsystem, UWorldSubsystem)

public:
    UDebugDrawSubsystem() = default;

    // Keeps the box, and lets go of those no longer shown.
    void AddBox(const FDebugDrawnBox& Box);
    void AddLine(const FDebugDrawnLine& Line);
    void AddPoint(const FDebugDrawnPoint& Point);
    // The boxes on screen now: persistent ones, timed ones within their life time, and one-frame
    // ones drawn in the world's current frame; in the order they were drawn.
    TArray<FDebugDrawnBox> GetShownBoxes() const;
    TArray<FDebugDrawnLine> GetShownLines() const;
    TArray<FDebugDrawnPoint> GetShownPoints() const;
    // The same without copies, for whoever draws them each frame.
    template <typename VisitorType>
    void ForEachShownLine(VisitorType&& Visit) const
    {
        for (const FDebugDrawnLine& Line : Lines)
        {
            if (IsShown(Line.bPersistent, Line.LifeTime, Line.Frame, Line.WorldTime)) Visit(Line);
        }
    }
    template <typename VisitorType>
    void ForEachShownPoint(VisitorType&& Visit) const
    {
        for (const FDebugDrawnPoint& Point : Points)
        {
            if (IsShown(Point.bPersistent, Point.LifeTime, Point.Frame, Point.WorldTime)) Visit(Point);
        }
    }
    template <typename VisitorType>
    void ForEachShownBox(VisitorType&& Visit) const
    {
        for (const FDebugDrawnBox& Box : Boxes)
        {
            if (IsShown(Box.bPersistent, Box.LifeTime, Box.Frame, Box.WorldTime)) Visit(Box);
        }
    }
    // Removes the persistent shapes.
    void FlushPersistentDebugLines();

private:
    bool IsShown(bool bPersistent, float LifeTime, uint64 Frame, double WorldTime) const;
    // Once per frame of the world: drops what is no longer shown.
    void PruneForFrame();
    TArray<FDebugDrawnBox> Boxes;
    TArray<FDebugDrawnLine> Lines;
    TArray<FDebugDrawnPoint> Points;
    uint64 PrunedFrame = ~uint64(0);
};

// Draws a box of half size Extent around Center in the world (nothing without a world that has
// debug drawing).
void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FColor& Color, bool bPersistentLines = false,
                  float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);

// A line from Start to End (nothing without a world that has debug drawing; so for every shape below).
void DrawDebugLine(const UWorld* InWorld, const FVector& LineStart, const FVector& LineEnd, const FColor& Color, bool bPersistentLines = false,
                   float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);
// A square of Size pixels on screen.
void DrawDebugPoint(const UWorld* InWorld, const FVector& Position, float Size, const FColor& PointColor, bool bPersistentLines = false,
                    float LifeTime = -1.0f, uint8 DepthPriority = 0);
// A line with two head strokes of ArrowSize at End.
void DrawDebugDirectionalArrow(const UWorld* InWorld, const FVector& LineStart, const FVector& LineEnd, float ArrowSize, const FColor& Color,
                               bool bPersistentLines = false, float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);
// A box of half size Extent turned by Rotation, as its twelve edges.
void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FQuat& Rotation, const FColor& Color,
                  bool bPersistentLines = false, float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);
// A circle in the plane of YAxis and ZAxis, of Segments straight pieces (at least 4).
void DrawDebugCircle(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines,
                     float LifeTime, uint8 DepthPriority, float Thickness, const FVector& YAxis, const FVector& ZAxis);
// Part of that circle: from its YAxis over AngleRadians towards its ZAxis.
void DrawDebugCircleArc(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, float AngleRadians, const FColor& Color,
                        bool bPersistentLines, float LifeTime, uint8 DepthPriority, float Thickness, const FVector& YAxis, const FVector& ZAxis);
// A sphere as three great circles turned by Rotation.
void DrawDebugSphere(const UWorld* InWorld, const FVector& Center, float Radius, int32 Segments, const FColor& Color, bool bPersistentLines = false,
                     float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f, const FQuat& Rotation = FQuat::Identity);
// A capsule standing along Rotation's Z axis: its two end circles, four side lines and the half
// circles of its caps.
void DrawDebugCapsule(const UWorld* InWorld, const FVector& Center, float HalfHeight, float Radius, const FQuat& Rotation, const FColor& Color,
                      bool bPersistentLines = false, float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f, int32 Segments = 16);
// The three axes of Rotation at AxisLoc, Scale long: X red, Y green, Z blue.
void DrawDebugCoordinateSystem(const UWorld* InWorld, const FVector& AxisLoc, const FRotator& AxisRot, float Scale, bool bPersistentLines = false,
                               float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);
