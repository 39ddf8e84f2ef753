/*
 * Registers the movement mode names for reflection and implements two helpers: the result of a
 * floor search and a group of timed root motion sources. A floor result is filled from a sweep
 * first, and a line trace can then refine it, since the trace counts only on top of a blocking
 * hit. PrepareRootMotion ages and expires the sources, while the velocity queries just read the
 * list as it stands.
 */
#include "GameFramework/CharacterMovementTypes.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(EMovementMode)
    .Value("MOVE_None", MOVE_None)
    .Value("MOVE_Walking", MOVE_Walking)
    .Value("MOVE_NavWalking", MOVE_NavWalking)
    .Value("MOVE_Falling", MOVE_Falling)
    .Value("MOVE_Swimming", MOVE_Swimming)
    .Value("MOVE_Flying", MOVE_Flying)
    .Value("MOVE_Custom", MOVE_Custom)
    .Value("MOVE_MAX", MOVE_MAX);

void FFindFloorResult::SetFromSweep(const FHitResult& InHit, float InSweepFloorDist, bool bIsWalkableFloor)
{
    bBlockingHit = InHit.IsValidBlockingHit();
    bWalkableFloor = bIsWalkableFloor;
    bLineTrace = false;
    FloorDist = InSweepFloorDist;
    LineDist = 0.0f;
    HitResult = InHit;
}

void FFindFloorResult::SetFromLineTrace(const FHitResult& InHit, float InSweepFloorDist, float InLineDist, bool bIsWalkableFloor)
{
    // The line's hit stands in for the sweep's, keeping the sweep's distance.
    if (bBlockingHit && InHit.bBlockingHit)
    {
        // Copying the line's hit whole would lose where the sweep touched, so its time, points and
        // trace ends are put back; the rest, such as the normal, comes from the line.
        const FHitResult OldHit = HitResult;
        HitResult = InHit;
        HitResult.Time = OldHit.Time;
        HitResult.ImpactPoint = OldHit.ImpactPoint;
        HitResult.Location = OldHit.Location;
        HitResult.TraceStart = OldHit.TraceStart;
        HitResult.TraceEnd = OldHit.TraceEnd;
        bLineTrace = true;
        FloorDist = InSweepFloorDist;
        LineDist = InLineDist;
        bWalkableFloor = bIsWalkableFloor;
    }
}

bool FRootMotionSourceGroup::HasOverrideVelocity() const
{
    for (const FRootMotionSource& Source : Sources)
    {
        if (Source.AccumulateMode == ERootMotionAccumulateMode::Override) return true;
    }
    return false;
}

bool FRootMotionSourceGroup::HasAdditiveVelocity() const
{
    for (const FRootMotionSource& Source : Sources)
    {
        if (Source.AccumulateMode == ERootMotionAccumulateMode::Additive) return true;
    }
    return false;
}

void FRootMotionSourceGroup::PrepareRootMotion(float DeltaTime)
{
    // Walking backwards keeps the indexes still to be visited valid when RemoveAt shifts the later
    // entries down.
    for (int32 Index = Sources.Num() - 1; Index >= 0; --Index)
    {
        FRootMotionSource& Source = Sources[Index];
        // Expiry is tested before time is added: with Duration 0.5 and steps of 0.2 a source
        // reaches 0.6 on the third call and goes on the fourth. A negative Duration never expires.
        if (Source.Duration >= 0.0f && Source.CurrentTime >= Source.Duration)
        {
            Sources.RemoveAt(Index);
            continue;
        }
        Source.CurrentTime += DeltaTime;
    }
}

FVector FRootMotionSourceGroup::GetOverrideVelocity() const
{
    // The latest override wins.
    for (int32 Index = Sources.Num() - 1; Index >= 0; --Index)
    {
        if (Sources[Index].AccumulateMode == ERootMotionAccumulateMode::Override) return Sources[Index].Velocity;
    }
    return FVector::ZeroVector;
}

FVector FRootMotionSourceGroup::GetAdditiveVelocity() const
{
    FVector Sum = FVector::ZeroVector;
    for (const FRootMotionSource& Source : Sources)
    {
        if (Source.AccumulateMode == ERootMotionAccumulateMode::Additive) Sum += Source.Velocity;
    }
    return Sum;
}
