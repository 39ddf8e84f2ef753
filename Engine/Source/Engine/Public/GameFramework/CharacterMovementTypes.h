#pragma once

#include "CoreMinimal.h"
#include "Engine/HitResult.h"
#include "UObject/ObjectMacros.h"

class UPrimitiveComponent;

// How a character moves now. Custom modes carry their own number (CustomMovementMode).
enum EMovementMode : uint8
{
    MOVE_None,
    MOVE_Walking,
    MOVE_NavWalking,
    MOVE_Falling,
    MOVE_Swimming,
    MOVE_Flying,
    MOVE_Custom,
    MOVE_MAX,
};
DECLARE_ENUM(EMovementMode)

// The floor under a character, as a downward capsule sweep (and, near ledges, a line) found it.
struct FFindFloorResult
{
    // The sweep or line hit something.
    bool bBlockingHit = false;
    // What it hit is walkable and close enough to stand on.
    bool bWalkableFloor = false;
    // The result came from the line (the sweep hit an edge).
    bool bLineTrace = false;
    // Distance from the capsule's bottom to the floor along the sweep.
    float FloorDist = 0.0f;
    // Distance of the line trace, when one was made.
    float LineDist = 0.0f;
    FHitResult HitResult;

    bool IsWalkableFloor() const { return bBlockingHit && bWalkableFloor; }
    void Clear() { *this = FFindFloorResult(); }
    float GetDistanceToFloor() const { return bLineTrace ? LineDist : FloorDist; }
    void SetFromSweep(const FHitResult& InHit, float InSweepFloorDist, bool bIsWalkableFloor);
    void SetFromLineTrace(const FHitResult& InHit, float InSweepFloorDist, float InLineDist, bool bIsWalkableFloor);
};

// What a move along the floor found when it stepped down onto the next floor.
struct FStepDownResult
{
    bool bComputedFloor = false;
    FFindFloorResult FloorResult;
};

// Root motion of an animation for one update: the move the animation makes, in world space.
struct FRootMotionMovementParams
{
    bool bHasRootMotion = false;
    FTransform RootMotionTransform;

    void Set(const FTransform& InTransform)
    {
        bHasRootMotion = true;
        RootMotionTransform = InTransform;
    }
    void Clear()
    {
        bHasRootMotion = false;
        RootMotionTransform = FTransform::Identity;
    }
};

// How a root-motion source combines with the character's own velocity.
enum class ERootMotionAccumulateMode : uint8
{
    Override,
    Additive,
};

// A velocity applied for a time by an ability or a mover (a constant force, a jump arc and the like).
struct FRootMotionSource
{
    FName InstanceName;
    FVector Velocity = FVector::ZeroVector;
    // Seconds; negative: until removed.
    float Duration = -1.0f;
    float CurrentTime = 0.0f;
    ERootMotionAccumulateMode AccumulateMode = ERootMotionAccumulateMode::Override;
    uint16 LocalID = 0;
};

// The root-motion sources active on a character.
struct FRootMotionSourceGroup
{
    TArray<FRootMotionSource> Sources;
    // The velocity before additive sources were added this update (restored before the next one).
    FVector LastPreAdditiveVelocity = FVector::ZeroVector;
    bool bIsAdditiveVelocityApplied = false;

    bool HasActiveRootMotionSources() const { return !Sources.IsEmpty(); }
    bool HasOverrideVelocity() const;
    bool HasAdditiveVelocity() const;
    // Ages the sources by DeltaTime and drops those that ended.
    void PrepareRootMotion(float DeltaTime);
    FVector GetOverrideVelocity() const;
    FVector GetAdditiveVelocity() const;
    void Clear() { *this = FRootMotionSourceGroup(); }
};

// The base a character stands on, as the server sends it to the other machines.
struct FBasedMovementInfo
{
    TWeakObjectPtr<UPrimitiveComponent> MovementBase;
    FName BoneName;
    FVector Location = FVector::ZeroVector;
    FRotator Rotation = FRotator::ZeroRotator;
    // The server stands the character on a component (which may not have reached this client).
    bool bServerHasBaseComponent = false;

    bool HasRelativeLocation() const { return MovementBase.IsValid(); }
    // The server has a base this client cannot find.
    bool IsBaseUnresolved() const { return bServerHasBaseComponent && !MovementBase.IsValid(); }
};

// Bits of the input state a move carries to the server.
namespace FSavedMoveFlags
{
enum : uint8
{
    FLAG_JumpPressed = 0x01,
    FLAG_WantsToCrouch = 0x02,
    FLAG_Custom_0 = 0x10,
    FLAG_Custom_1 = 0x20,
    FLAG_Custom_2 = 0x40,
    FLAG_Custom_3 = 0x80,
};
}

// One move of the owning client, kept until the server has answered it so that a correction can be
// replayed from it.
struct FSavedMove_Character
{
    float TimeStamp = 0.0f;
    float DeltaTime = 0.0f;
    FVector Acceleration = FVector::ZeroVector;
    uint8 Flags = 0;
    // Where the move started and ended.
    FVector StartLocation = FVector::ZeroVector;
    FVector SavedLocation = FVector::ZeroVector;
    FVector SavedVelocity = FVector::ZeroVector;
    FRotator SavedRotation = FRotator::ZeroRotator;
    uint8 EndMovementMode = 0;
    uint8 EndCustomMode = 0;
};
