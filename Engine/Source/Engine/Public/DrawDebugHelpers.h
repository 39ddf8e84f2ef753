#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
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

// The debug shapes of a world (a headless game draws nothing: the shapes are kept while they would
// be on screen, for whoever shows or checks them).
class UDebugDrawSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UDebugDrawSubsystem, UWorldSubsystem)

public:
    UDebugDrawSubsystem() = default;

    // Keeps the box, and lets go of those no longer shown.
    void AddBox(const FDebugDrawnBox& Box);
    // The boxes on screen now: persistent ones, timed ones within their life time, and one-frame
    // ones drawn in the world's current frame; in the order they were drawn.
    TArray<FDebugDrawnBox> GetShownBoxes() const;
    // Removes the persistent shapes.
    void FlushPersistentDebugLines();

private:
    bool IsShown(const FDebugDrawnBox& Box) const;
    TArray<FDebugDrawnBox> Boxes;
};

// Draws a box of half size Extent around Center in the world (nothing without a world that has
// debug drawing).
void DrawDebugBox(const UWorld* InWorld, const FVector& Center, const FVector& Extent, const FColor& Color, bool bPersistentLines = false,
                  float LifeTime = -1.0f, uint8 DepthPriority = 0, float Thickness = 0.0f);
