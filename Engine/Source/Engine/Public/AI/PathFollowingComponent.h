#pragma once

#include "AI/AITypes.h"
#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GameFramework/NavMovementComponent.h"
#include "Templates/SharedPointer.h"
#include "UObject/ScriptInterface.h"
#include "UObject/WeakObjectPtr.h"

class UPathFollowingComponent;

// A navigation link that moves an agent itself (a jump, a teleport) when path following reaches its
// start point.
class UNavLinkCustomInterface : public UInterface
{
    DECLARE_CLASS(UNavLinkCustomInterface, UInterface)
};

class INavLinkCustomInterface
{
    DECLARE_INTERFACE_BODY(INavLinkCustomInterface, UNavLinkCustomInterface)

public:
    // The agent of PathComp reached the link and heads for DestPoint. True when the link holds the
    // agent until it says the move is done; false lets path following go on at once.
    virtual bool OnLinkMoveStarted(UObject* PathComp, const FVector& DestPoint) = 0;
};

struct FNavPathPoint
{
    FVector Location = FVector::ZeroVector;
    // The link that starts at this point, if any.
    TWeakObjectPtr<UObject> CustomLink;
};

// A path as navigation found it (or as a caller made it): its points from start to end.
struct FNavigationPath
{
    FNavigationPath() = default;
    explicit FNavigationPath(const TArray<FVector>& Points)
    {
        for (const FVector& Point : Points) PathPoints.Add(FNavPathPoint{Point, nullptr});
    }

    TArray<FNavPathPoint> PathPoints;
    // The path ends short of its goal.
    bool bIsPartial = false;
    // Navigation changed under the path since it was found.
    bool bUpToDate = true;
    // The path was found (or made) and can be followed.
    bool bIsReady = true;

    const TArray<FNavPathPoint>& GetPathPoints() const { return PathPoints; }
    bool IsValid() const { return PathPoints.Num() > 0; }
    bool IsPartial() const { return bIsPartial; }
    bool IsUpToDate() const { return bUpToDate; }
    bool IsReady() const { return bIsReady; }
    // The last point; a point at the largest double on every axis for a path without points.
    FVector GetEndLocation() const;
};

using FNavPathSharedPtr = TSharedPtr<FNavigationPath>;

namespace EPathFollowingStatus
{
enum Type : uint8
{
    Idle = 0,
    Waiting = 1,
    Paused = 2,
    Moving = 3,
};
}

// How a move request ended.
namespace EPathFollowingResult
{
enum Type : uint8
{
    Success = 0,
    Blocked = 1,
    OffPath = 2,
    Aborted = 3,
    Skipped_DEPRECATED = 4,
    Invalid = 5,
};
}

// The details of an end: the code's own flag plus any that say why.
namespace FPathFollowingResultFlags
{
using Type = uint16;
inline constexpr Type None = 0;
inline constexpr Type Success = 1 << 0;
inline constexpr Type Blocked = 1 << 1;
inline constexpr Type OffPath = 1 << 2;
inline constexpr Type UserAbort = 1 << 3;
inline constexpr Type OwnerFinished = 1 << 4;
inline constexpr Type InvalidPath = 1 << 5;
inline constexpr Type MovementStop = 1 << 6;
inline constexpr Type NewRequest = 1 << 7;
inline constexpr Type ForcedScript = 1 << 8;
inline constexpr Type AlreadyAtGoal = 1 << 9;

Type FromPathFollowingResult(EPathFollowingResult::Type Result);
}

struct FPathFollowingResult
{
    EPathFollowingResult::Type Code = EPathFollowingResult::Invalid;
    FPathFollowingResultFlags::Type Flags = FPathFollowingResultFlags::None;

    FPathFollowingResult() = default;
    // The code's flag plus ExtraFlags.
    FPathFollowingResult(EPathFollowingResult::Type InCode, FPathFollowingResultFlags::Type ExtraFlags);
    // The code read from the flags (success, blocked, off path, abort, else invalid).
    explicit FPathFollowingResult(FPathFollowingResultFlags::Type InFlags);

    bool HasFlag(FPathFollowingResultFlags::Type Flag) const { return (Flags & Flag) != 0; }
    bool IsSuccess() const { return HasFlag(FPathFollowingResultFlags::Success); }
    bool IsFailure() const { return !IsSuccess(); }
    bool IsInterrupted() const { return HasFlag(FPathFollowingResultFlags::UserAbort | FPathFollowingResultFlags::NewRequest); }
};

namespace EPathFollowingVelocityMode
{
enum Type : uint8
{
    Reset,
    Keep,
};
}

// Walks an AI controller's pawn along a path: each tick it checks whether the current segment's end
// was reached (moving on to the next one, finishing at the last), samples the pawn's location for
// block detection, and then steers along the segment (FollowPathSegment): by input toward its end when
// the movement component follows paths by acceleration (slowing down over the braking distance before
// the end when bStopMovementOnFinish), else by the velocity that reaches it. A move request ends once,
// with a result that OnRequestFinished announces. Game thread only.
class UPathFollowingComponent : public UActorComponent
{
    DECLARE_CLASS(UPathFollowingComponent, UActorComponent)

public:
    UPathFollowingComponent();

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // Starts following InPath for the request (ending a running request with Aborted and the
    // new-request flag first). Invalid id without a movement component, a valid request or a point.
    FAIRequestID RequestMove(const FAIMoveRequest& RequestData, FNavPathSharedPtr InPath);
    // Ends the running request with Aborted and AbortFlags when RequestID is equivalent to it.
    void AbortMove(const UObject& Instigator, FPathFollowingResultFlags::Type AbortFlags, FAIRequestID RequestID = FAIRequestID::AnyRequest,
                   EPathFollowingVelocityMode::Type VelocityMode = EPathFollowingVelocityMode::Reset);

    // A link that held the agent is done with it: following goes on.
    void FinishUsingCustomLink();

    EPathFollowingStatus::Type GetStatus() const { return Status; }
    FAIRequestID GetCurrentRequestId() const { return CurrentRequestId; }
    const FNavPathSharedPtr& GetPath() const { return Path; }
    // A path was set (it may have no points).
    bool HasValidPath() const { return Path != nullptr; }
    void SetPath(FNavPathSharedPtr InPath) { Path = MoveTemp(InPath); }
    // The index of the point the current segment starts at / heads for.
    int32 GetCurrentPathIndex() const { return MoveSegmentStartIndex; }
    int32 GetNextPathIndex() const { return MoveSegmentEndIndex; }
    FVector GetCurrentTargetLocation() const { return CurrentDestination; }
    bool IsDecelerating() const { return bIsDecelerating; }

    // The movement component steered; found on the controlled pawn when none was set.
    void SetMovementComponent(UNavMovementComponent* InMovementComponent);
    UNavMovementComponent* GetMovementComponent() const { return MovementComp.Get(); }

    void SetBlockDetection(float DistanceThreshold, float Interval, int32 NumSamples);
    void SetBlockDetectionState(bool bEnable) { bUseBlockDetection = bEnable; }
    float GetBlockDetectionInterval() const { return BlockDetectionInterval; }
    int32 GetBlockDetectionSampleCount() const { return BlockDetectionSampleCount; }
    float GetBlockDetectionDistance() const { return BlockDetectionDistance; }

    // Request id and result of every request that ends.
    DECLARE_MULTICAST_DELEGATE_TwoParams(FRequestCompletedSignature, FAIRequestID, const FPathFollowingResult&);
    FRequestCompletedSignature OnRequestFinished;

    // Runs with every move vector before it reaches the movement component; may change it.
    DECLARE_DELEGATE_TwoParams(FPostProcessMoveSignature, UPathFollowingComponent*, FVector&);
    FPostProcessMoveSignature PostProcessMove;

    // Slow down before the path's end and stop the movement when the request ends.
    bool bStopMovementOnFinish = true;

protected:
    // Steers along the current segment.
    virtual void FollowPathSegment(float DeltaTime);
    // Moves on to the next segment, finishes or reports the pawn blocked.
    virtual void UpdatePathSegment();
    // Ends the running request with Result.
    virtual void OnPathFinished(const FPathFollowingResult& Result);
    // The segment from SegmentStartIndex to the point after it; starts the point's link if it has one.
    virtual void SetMoveSegment(int32 SegmentStartIndex);

    bool HasReachedCurrentTarget(const FVector& FeetLocation) const;
    bool HasReachedDestination(const FVector& FeetLocation) const;
    // The first segment from which the rest of the path is shorter than the braking distance.
    void UpdateDecelerationData();
    bool IsBlocked() const;
    void SampleLocation(const FVector& FeetLocation);
    void ResolveMovementComponent();

    TWeakObjectPtr<UNavMovementComponent> MovementComp;
    FNavPathSharedPtr Path;
    EPathFollowingStatus::Type Status = EPathFollowingStatus::Idle;
    FAIRequestID CurrentRequestId = FAIRequestID::InvalidRequest;
    uint32 NextRequestId = 1;
    FVector CurrentDestination = FVector::ZeroVector;
    int32 MoveSegmentStartIndex = 0;
    int32 MoveSegmentEndIndex = 0;
    int32 DecelerationSegmentIndex = INDEX_NONE;
    float CachedBrakingDistance = 0.0f;
    float AcceptanceRadius = 0.0f;
    bool bReachTestIncludesAgentRadius = true;
    bool bIsDecelerating = false;

    bool bUseBlockDetection = true;
    float BlockDetectionDistance = 10.0f;
    float BlockDetectionInterval = 0.5f;
    int32 BlockDetectionSampleCount = 10;
    double LastSampleTime = 0.0;
    int32 NextSampleIdx = 0;
    TArray<FVector> LocationSamples;
};
