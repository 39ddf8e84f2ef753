#pragma once

#include "AI/PathFollowingComponent.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Navigation/PathPlanTypes.h"
#include "Navigation/TarnwickTile.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class ACharacter;
class PurroGridTilePart;
class UTarnwickNavigationComponent;

// The agent's state of one tick, as its navigation component sees it.
struct FAgentMovementData
{
    DECLARE_STRUCT(FAgentMovementData)

    FTarnwickTile CurrentTile;
    FTarnwickTile CurrentGridTile;
    // The feet location.
    FVector CurrentLocation = FVector::ZeroVector;
    FVector ForwardVector = FVector::ZeroVector;
    float BreakingDistance = 5.0f;
    bool IsAccelerationBased = true;
    bool ShouldDecelerate = false;
};

// Where a follower stands on its plan: the tile it walks to, the exit of the current tile part and the
// final tile (each with its world location, the missing-location value until known).
struct FPathSegmentData
{
    DECLARE_STRUCT(FPathSegmentData)

    FAgentMovementData AgentData;
    // Index of the tile walked to in the current tile path.
    int32 SegmentIndex = -1;
    FVector Target_NextSegmentLocation = GetNavMissingLocation();
    TOptional<FTarnwickTile> Target_NextSegmentTile;
    // Index of the current part in the plan's part chain.
    int32 GridTilePartSegmentIndex = -1;
    // The last tile of the current tile path: the exit of the current part.
    FVector Target_GridTilePartLocation = GetNavMissingLocation();
    TOptional<FTarnwickTile> Target_GridTilePartTile;
    TWeakPtr<PurroGridTilePart> CurrentGridTilePart;
    // Known once the last part was entered.
    FVector Target_EndLocation = GetNavMissingLocation();
    TOptional<FTarnwickTile> PreviousSegmentTile;
};

// Walks one character along a path plan, tile by tile: it decides when a point is reached, moves on to
// the next tile and the next tile part (asking its navigation component to re-plan the tiles of a part
// it enters), finishes at the end, and detects a character that stays in place. The steering itself is
// the script's: every tick ReceiveOnFollowPathSegment turns the segment record into the movement input.
// Game thread only, on the owner's authority.
class UTarnwickPathFollower : public UObject
{
    DECLARE_CLASS(UTarnwickPathFollower, UObject)

public:
    UTarnwickPathFollower() = default;

    void Initialize(UTarnwickNavigationComponent* InNavigationComponent, float InAgentHalfHeight, float InAgentRadius, bool InUseBlockDetection,
                    float InBlockDetectionDistance, float InBlockDetectionInterval, int32 InBlockDetectionSampleCount, int32 GridSize,
                    int32 InTileSize, int32 GridTileSearches);
    // Starts following Plan from its first part and tile; an empty or unenterable plan finishes Invalid.
    void SetPathPlan(const TSharedPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& InMoveRequest, const FAgentMovementData& AgentData);
    // One tick: progress, block detection, then the script's input (skipped once the move finished).
    void UpdatePathing(const FAgentMovementData& AgentData, float DeltaTime);
    FVector GetNextMoveLocation() const { return InputVector; }
    void ClearPathPlan();

    // Script-callable.
    void StopPathing();
    // Reports the tile walked to (or the current one) as blocked and ends the move Aborted.
    void ReportMovementIsBlocked();
    void RequestJump();
    void RequestStopClimb() {}
    // All samples of a full sample buffer lie within BlockDetectionDistance of their centroid.
    bool IsBlocked() const;
    bool IsClimbing() const;
    void SetInputScale(float InInputScale) { InputScale = InInputScale; }

    // Script events.
    void ReceiveOnInitialize();
    FVector ReceiveOnFollowPathSegment(float DeltaTime, const FPathSegmentData& InPathSegmentData);
    void ReceiveOnTick(float DeltaTime);
    void ReceiveOnIsBlocked();
    virtual void ReceiveOnInitialize_Implementation() {}
    virtual FVector ReceiveOnFollowPathSegment_Implementation(float DeltaTime, const FPathSegmentData& InPathSegmentData) { return FVector::ZeroVector; }
    virtual void ReceiveOnTick_Implementation(float DeltaTime) {}
    virtual void ReceiveOnIsBlocked_Implementation() {}

    const FPathSegmentData& GetPathSegmentData() const { return PathSegmentData; }
    const TSharedPtr<FPathPlan>& GetPathPlan() const { return PathPlan; }
    int32 GetBlockedCount() const { return BlockedCount; }
    UWorld* GetWorld() const override;

    TWeakObjectPtr<ACharacter> Character;
    TWeakObjectPtr<UTarnwickNavigationComponent> NavigationComponent;
    FPathSegmentData PathSegmentData;
    TSharedPtr<FPathPlan> PathPlan;
    TOptional<FTarnwickMoveRequest> MoveRequest;
    int32 TileSize = 0;
    FVector InputVector = FVector::ZeroVector;
    TArray<FVector> LocationSamples;
    float InputScale = 1.0f;
    float AgentHalfHeight = 50.0f;
    float AgentRadius = 25.0f;
    float AgentRadiusMultiplier = 1.05f;
    float BlockDetectionDistance = 0.0f;
    float BlockDetectionInterval = 0.0f;
    int32 BlockDetectionSampleCount = 0;
    double LastSampleTime = 0.0;
    int32 NextSampleIdx = 0;
    int32 BlockedCount = 0;
    int32 MinimumBlockCountUntilNotification = 3;
    bool HasMovementAuthority = true;
    bool UseBlockDetection = true;

private:
    bool IsWithinReach(const FVector& Location, const FVector& Target) const;
    bool AdvanceToNextPathPoint();
    bool AdvanceToNextGridTilePart();
    bool AdvanceToNextTile();
    // Steps 2 and 3 of a tick (the re-plan check, then the progress check).
    void UpdateSegment(const FAgentMovementData& AgentData);
    void CheckSegmentProgress();
    void SampleBlocking();
    void FinishPathing(EPathFollowingResult::Type Code);

    // Set by a finish, so the tick that finished hands no further input.
    bool bFinishedThisTick = false;
};
