/*
 * Moves an agent along a path plan by tracking which grid tile part and which tile it is heading
 * for, and by asking a script event for the input vector each tick. SetPathPlan loads a plan and
 * picks the first targets; UpdatePathing then refreshes the agent data, checks progress and calls
 * the script. PathSegmentData holds the progress and is also what the script receives. The
 * navigation component hears about finished moves, blocked tiles and requests for a new path. A
 * move ends by notifying that component first and clearing the plan and input afterwards.
 * Initialize has to run before a plan is set, since it supplies the component and the agent's
 * sizes.
 */
#include "Navigation/TarnwickPathFollower.h"

#include "Character/RZ_DarerOroriCharacterMovementComponent.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "Navigation/PurroGridTilePart.h"
#include "Navigation/TarnwickNavigationComponent.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_STRUCT(FAgentMovementData)
    .Property("CurrentTile", &ThisStruct::CurrentTile)
    .Property("CurrentGridTile", &ThisStruct::CurrentGridTile)
    .Property("CurrentLocation", &ThisStruct::CurrentLocation)
    .Property("ForwardVector", &ThisStruct::ForwardVector)
    .Property("BreakingDistance", &ThisStruct::BreakingDistance)
    .Property("IsAccelerationBased", &ThisStruct::IsAccelerationBased)
    .Property("ShouldDecelerate", &ThisStruct::ShouldDecelerate);

// Scripts see the indices and locations of the current segment. The optional tiles and the handle
// to the current part, which the follower also keeps in this struct, are not registered here and
// stay on the C++ side.
IMPLEMENT_STRUCT(FPathSegmentData)
    .Property("AgentData", &ThisStruct::AgentData, CPF_BlueprintReadOnly)
    .Property("SegmentIndex", &ThisStruct::SegmentIndex, CPF_BlueprintReadOnly)
    .Property("Target_NextSegmentLocation", &ThisStruct::Target_NextSegmentLocation, CPF_BlueprintReadOnly)
    .Property("GridTilePartSegmentIndex", &ThisStruct::GridTilePartSegmentIndex, CPF_BlueprintReadOnly)
    .Property("Target_GridTilePartLocation", &ThisStruct::Target_GridTilePartLocation, CPF_BlueprintReadOnly)
    .Property("Target_EndLocation", &ThisStruct::Target_EndLocation, CPF_BlueprintReadOnly);

// The event names registered here must match the strings that the Receive functions pass to
// ProcessEventWithArgs, because events are found by name at run time. The compiler does not notice
// a mismatch.
IMPLEMENT_CLASS(UTarnwickPathFollower)
    .Property("Character", &ThisClass::Character, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("NavigationComponent", &ThisClass::NavigationComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("PathSegmentData", &ThisClass::PathSegmentData, CPF_None)
    .Property("InputVector", &ThisClass::InputVector, CPF_None)
    // Scripts tune the agent sizes and the block detection.
    .Property("LocationSamples", &ThisClass::LocationSamples, CPF_BlueprintVisible)
    .Property("InputScale", &ThisClass::InputScale, CPF_BlueprintVisible)
    .Property("AgentHalfHeight", &ThisClass::AgentHalfHeight, CPF_BlueprintVisible)
    .Property("AgentRadius", &ThisClass::AgentRadius, CPF_BlueprintVisible)
    .Property("AgentRadiusMultiplier", &ThisClass::AgentRadiusMultiplier, CPF_BlueprintVisible)
    .Property("BlockDetectionDistance", &ThisClass::BlockDetectionDistance, CPF_BlueprintVisible)
    .Property("BlockDetectionInterval", &ThisClass::BlockDetectionInterval, CPF_BlueprintVisible)
    .Property("BlockDetectionSampleCount", &ThisClass::BlockDetectionSampleCount, CPF_BlueprintVisible)
    .Property("LastSampleTime", &ThisClass::LastSampleTime, CPF_BlueprintVisible)
    .Property("NextSampleIdx", &ThisClass::NextSampleIdx, CPF_BlueprintVisible)
    .Property("BlockedCount", &ThisClass::BlockedCount, CPF_BlueprintVisible)
    .Property("MinimumBlockCountUntilNotification", &ThisClass::MinimumBlockCountUntilNotification, CPF_BlueprintVisible)
    .Property("HasMovementAuthority", &ThisClass::HasMovementAuthority, CPF_BlueprintVisible)
    .Property("UseBlockDetection", &ThisClass::UseBlockDetection, CPF_BlueprintVisible)
    .Function("StopPathing", &ThisClass::StopPathing, FUNC_BlueprintCallable)
    .Function("ReportMovementIsBlocked", &ThisClass::ReportMovementIsBlocked, FUNC_BlueprintCallable)
    .Function("RequestJump", &ThisClass::RequestJump, FUNC_BlueprintCallable)
    .Function("RequestStopClimb", &ThisClass::RequestStopClimb, FUNC_BlueprintCallable)
    .Function("IsBlocked", &ThisClass::IsBlocked, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsClimbing", &ThisClass::IsClimbing, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetInputScale", &ThisClass::SetInputScale, FUNC_BlueprintCallable, {"InInputScale"})
    .Event("ReceiveOnInitialize", &ThisClass::ReceiveOnInitialize_Implementation, FUNC_BlueprintEvent)
    .Event("ReceiveOnFollowPathSegment", &ThisClass::ReceiveOnFollowPathSegment_Implementation, FUNC_BlueprintEvent,
           {"DeltaTime", "InPathSegmentData"})
    .Event("ReceiveOnTick", &ThisClass::ReceiveOnTick_Implementation, FUNC_BlueprintEvent, {"DeltaTime"})
    .Event("ReceiveOnIsBlocked", &ThisClass::ReceiveOnIsBlocked_Implementation, FUNC_BlueprintEvent);

// Asks the navigation component first and falls back to the character, so that a follower with
// only one of them still finds its world. It gives null before Initialize has set either.
UWorld* UTarnwickPathFollower::GetWorld() const
{
    if (const UTarnwickNavigationComponent* Navigation = NavigationComponent.Get()) return Navigation->GetWorld();
    const ACharacter* Owner = Character.Get();
    return Owner ? Owner->GetWorld() : nullptr;
}

void UTarnwickPathFollower::ReceiveOnInitialize()
{
    ProcessEventWithArgs(this, TEXT("ReceiveOnInitialize"));
}

// The vector that the script returns becomes InputVector in UpdatePathing.
FVector UTarnwickPathFollower::ReceiveOnFollowPathSegment(float DeltaTime, const FPathSegmentData& InPathSegmentData)
{
    return ProcessEventWithArgs<FVector>(this, TEXT("ReceiveOnFollowPathSegment"), DeltaTime, InPathSegmentData);
}

void UTarnwickPathFollower::ReceiveOnTick(float DeltaTime)
{
    ProcessEventWithArgs(this, TEXT("ReceiveOnTick"), DeltaTime);
}

void UTarnwickPathFollower::ReceiveOnIsBlocked()
{
    ProcessEventWithArgs(this, TEXT("ReceiveOnIsBlocked"));
}

// Stores the agent's sizes and the block detection settings and drops samples from earlier use.
// The two unnamed parameters are accepted but ignored.
void UTarnwickPathFollower::Initialize(UTarnwickNavigationComponent* InNavigationComponent, float InAgentHalfHeight, float InAgentRadius,
                                       bool InUseBlockDetection, float InBlockDetectionDistance, float InBlockDetectionInterval,
                                       int32 InBlockDetectionSampleCount, int32 /*GridSize*/, int32 InTileSize, int32 /*GridTileSearches*/)
{
    NavigationComponent = InNavigationComponent;
    // If the component's owner is not a character, the cast leaves Character null.
    Character = InNavigationComponent ? Cast<ACharacter>(InNavigationComponent->GetOwner()) : nullptr;
    AgentHalfHeight = InAgentHalfHeight;
    AgentRadius = InAgentRadius;
    UseBlockDetection = InUseBlockDetection;
    BlockDetectionDistance = InBlockDetectionDistance;
    BlockDetectionInterval = InBlockDetectionInterval;
    BlockDetectionSampleCount = InBlockDetectionSampleCount;
    TileSize = InTileSize;
    LastSampleTime = 0.0;
    NextSampleIdx = 0;
    BlockedCount = 0;
    LocationSamples.Reset();
    // Called last, so that the script's handler already sees the new settings.
    ReceiveOnInitialize();
}

// Tests a flat circle and a height band separately. With AgentRadius 40, a multiplier of 0.5 and
// an acceptable radius of 10, the circle's radius is 30, so an offset of 18 by 24 lies exactly on
// the edge (324 + 576 = 900) and counts as reached. The height may differ by up to one TileSize,
// limit included. Without a move request the acceptable radius counts as zero.
bool UTarnwickPathFollower::IsWithinReach(const FVector& Location, const FVector& Target) const
{
    const float Radius = AgentRadius * AgentRadiusMultiplier + (MoveRequest ? MoveRequest->AcceptableRadius : 0.0f);
    const double DX = Location.X - Target.X;
    const double DY = Location.Y - Target.Y;
    return DX * DX + DY * DY <= static_cast<double>(Radius) * Radius && std::abs(Location.Z - Target.Z) <= static_cast<double>(static_cast<float>(TileSize));
}

// Starts following a new plan and discards all progress and block samples of the previous one. A
// missing plan, an empty tile path or a missing grid tile part ends the move at once as Invalid,
// which the navigation component is told through FinishPathing.
void UTarnwickPathFollower::SetPathPlan(const TSharedPtr<FPathPlan>& Plan, const FTarnwickMoveRequest& InMoveRequest, const FAgentMovementData& AgentData)
{
    PathSegmentData = FPathSegmentData();
    MoveRequest.Reset();
    LastSampleTime = 0.0;
    NextSampleIdx = 0;
    BlockedCount = 0;
    LocationSamples.Reset();
    bFinishedThisTick = false;
    if (!Plan)
    {
        FinishPathing(EPathFollowingResult::Invalid);
        return;
    }
    if (!Plan->TilePath.IsEmpty())
    {
        PathSegmentData.CurrentGridTilePart = Plan->GridTilePartPath.GetPartAtIndex(PathSegmentData.GridTilePartSegmentIndex + 1);
    }
    // The handle was reset with PathSegmentData above, so an empty tile path, which skips the
    // assignment, also ends up here.
    if (PathSegmentData.CurrentGridTilePart.expired())
    {
        FinishPathing(EPathFollowingResult::Invalid);
        return;
    }
    // Both members must be set before the calls below: AdvanceToNextPathPoint reads PathPlan, and
    // the reach test in UpdateSegment adds the request's acceptable radius.
    PathPlan = Plan;
    MoveRequest = InMoveRequest;
    if (!AdvanceToNextPathPoint())
    {
        FinishPathing(EPathFollowingResult::Invalid);
        return;
    }
    // Progress is checked straight away, so a move whose end is already within reach finishes
    // inside this call without waiting for a tick.
    UpdateSegment(AgentData);
}

// Starts both indices at -1 so that the first increment gives 0. The part has to be advanced
// before the tile, because AdvanceToNextGridTilePart sets the tile index back to -1.
bool UTarnwickPathFollower::AdvanceToNextPathPoint()
{
    PathSegmentData.SegmentIndex = -1;
    PathSegmentData.GridTilePartSegmentIndex = -1;
    PathSegmentData.PreviousSegmentTile.Reset();
    return AdvanceToNextGridTilePart() && AdvanceToNextTile();
}

// Steps to the next part of the chain and restarts the tile index. It returns false on the last
// part, without a plan, or when the part is gone.
bool UTarnwickPathFollower::AdvanceToNextGridTilePart()
{
    const TSharedPtr<FPathPlan> Plan = PathPlan;
    if (!Plan || PathSegmentData.GridTilePartSegmentIndex >= Plan->GridTilePartPath.GridTileParts.Num() - 1) return false;
    const int32 Index = ++PathSegmentData.GridTilePartSegmentIndex;
    PathSegmentData.SegmentIndex = -1;
    PathSegmentData.CurrentGridTilePart = Plan->GridTilePartPath.GetPartAtIndex(Index);
    if (PathSegmentData.CurrentGridTilePart.expired()) return false;
    // The tile path's last point marks the end of the current part. CheckSegmentProgress compares
    // the reached tile with it to decide when to move on to the next part.
    PathSegmentData.Target_GridTilePartTile = Plan->TilePath.GetLastPathPoint();
    if (PathSegmentData.Target_GridTilePartTile) PathSegmentData.Target_GridTilePartLocation = Plan->TilePath.GetLastTileLocation();
    // The end location is written only on the last part. In a chain of three parts that happens
    // when Index becomes 2.
    if (Index == Plan->GridTilePartPath.GridTileParts.Num() - 1) PathSegmentData.Target_EndLocation = Plan->TilePath.GetLastTileLocation();
    return true;
}

// Makes the next tile the target and keeps the old target as the previous one. It returns false
// once the tile path has no further entry.
bool UTarnwickPathFollower::AdvanceToNextTile()
{
    const TSharedPtr<FPathPlan> Plan = PathPlan;
    if (!Plan || PathSegmentData.SegmentIndex >= Plan->TilePath.Num() - 1) return false;
    const int32 Index = ++PathSegmentData.SegmentIndex;
    const TOptional<FTarnwickTile> Tile = Plan->TilePath.GetTileAtIndex(Index);
    if (!Tile) return false;
    PathSegmentData.PreviousSegmentTile = PathSegmentData.Target_NextSegmentTile;
    PathSegmentData.Target_NextSegmentTile = Tile;
    // The point of this entry itself (a tile may be kept twice, each with its own point).
    PathSegmentData.Target_NextSegmentLocation = Plan->TilePath.Points[Index].Location;
    return true;
}

// Runs one tick of following: progress first, then the script's input. While a tile path is still
// pending it returns at once and leaves InputVector as it was.
void UTarnwickPathFollower::UpdatePathing(const FAgentMovementData& AgentData, float DeltaTime)
{
    if (PathPlan && PathPlan->bTilePathPending) return;
    bFinishedThisTick = false;
    UpdateSegment(AgentData);
    // A move that ended in this tick (here or through a failed re-plan) takes no more input from the
    // script.
    if (bFinishedThisTick || !PathPlan) return;
    InputVector = ReceiveOnFollowPathSegment(DeltaTime, PathSegmentData);
    ReceiveOnTick(DeltaTime);
}

// Guards CheckSegmentProgress, which uses the plan without checking it. Being called with no plan
// ends the move as Invalid.
void UTarnwickPathFollower::UpdateSegment(const FAgentMovementData& AgentData)
{
    const TSharedPtr<FPathPlan> Plan = PathPlan;
    if (!Plan)
    {
        FinishPathing(EPathFollowingResult::Invalid);
        return;
    }
    // A null entry means that a part of the chain no longer exists. The agent then asks for a new
    // path from the navigation component, and this call ends without touching the segment data.
    const bool bLostPart = std::any_of(Plan->GridTilePartPath.GridTileParts.begin(), Plan->GridTilePartPath.GridTileParts.end(),
                                       [](const TSharedPtr<PurroGridTilePart>& Part) { return !Part; });
    if (bLostPart)
    {
        if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get()) Navigation->RepathToLocation(TOptional<FTarnwickTile>());
        return;
    }
    PathSegmentData.AgentData = AgentData;
    CheckSegmentProgress();
}

// The order of the tests matters. The end location comes first, so an agent close enough to it
// finishes even if tiles remain. The next tile follows, and block detection runs only when neither
// was reached.
void UTarnwickPathFollower::CheckSegmentProgress()
{
    // This local copy keeps the plan alive through the calls below, which can lead to PathPlan
    // being cleared or replaced.
    const TSharedPtr<FPathPlan> Plan = PathPlan;
    if (Plan->TilePath.IsEmpty())
    {
        FinishPathing(EPathFollowingResult::OffPath);
        return;
    }
    const FVector L = PathSegmentData.AgentData.CurrentLocation;
    if (IsWithinReach(L, PathSegmentData.Target_EndLocation))
    {
        FinishPathing(EPathFollowingResult::Success);
        return;
    }
    if (IsWithinReach(L, PathSegmentData.Target_NextSegmentLocation))
    {
        if (PathSegmentData.Target_NextSegmentTile == PathSegmentData.Target_GridTilePartTile)
        {
            // On the last part there is nothing to advance to, so reaching its last tile without
            // being within reach of the end location ends the move as Aborted.
            if (!AdvanceToNextGridTilePart())
            {
                FinishPathing(EPathFollowingResult::Aborted);
                return;
            }
            // Next is the part after the one just entered. Going from part 0 to part 1 gives Next
            // 2, so a chain of three parts asks for a new tile path here, while a chain of two
            // does not.
            const int32 Next = PathSegmentData.GridTilePartSegmentIndex + 1;
            if (Next < Plan->GridTilePartPath.GridTileParts.Num() && PathSegmentData.Target_GridTilePartTile)
            {
                if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get())
                {
                    Navigation->RepathToTile(Plan->GridTilePartPath.GridTileParts[Next], *PathSegmentData.Target_GridTilePartTile);
                }
            }
        }
        // Read before advancing, because AdvanceToNextTile overwrites it. For tiles A, B and C,
        // reaching A remembers nothing, and reaching B pushes A, so the recorded tile is one
        // behind the tile just reached.
        const TOptional<FTarnwickTile> Remembered = PathSegmentData.PreviousSegmentTile;
        if (AdvanceToNextTile() && Remembered)
        {
            if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get()) Navigation->PushRecentLocation(*Remembered);
        }
        // One call passes at most one tile, and a call that reaches a tile takes no block sample.
        return;
    }
    if (HasMovementAuthority && UseBlockDetection) SampleBlocking();
}

// Keeps the latest locations in a ring and tells the script when they stay too close together. At
// most one sample is taken per BlockDetectionInterval, however often this is called.
void UTarnwickPathFollower::SampleBlocking()
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    if (BlockDetectionSampleCount < 1 || Now <= LastSampleTime + BlockDetectionInterval) return;
    LastSampleTime = Now;
    // The array grows until the ring is full and is overwritten from then on. With a sample count
    // of 3 the index runs 0, 1, 2, 0, so the fourth sample replaces the first.
    if (NextSampleIdx == LocationSamples.Num()) LocationSamples.Add(FVector::ZeroVector);
    LocationSamples[NextSampleIdx] = PathSegmentData.AgentData.CurrentLocation;
    NextSampleIdx = (NextSampleIdx + 1) % BlockDetectionSampleCount;
    if (LocationSamples.Num() != BlockDetectionSampleCount || !IsBlocked()) return;
    // Blocked results are counted up to the minimum before the event fires. With a minimum of 3,
    // the first three only raise the count and the fourth calls ReceiveOnIsBlocked.
    if (BlockedCount < MinimumBlockCountUntilNotification) ++BlockedCount;
    else ReceiveOnIsBlocked();
}

// Blocked means that each sample lies within BlockDetectionDistance of their average. With a
// distance of 10, samples at 0, 12 and 18 on one axis average 10 and count as blocked, while 0, 12
// and 24 average 12 and do not. Until the ring is full the answer is false, which also rules out
// dividing by zero.
bool UTarnwickPathFollower::IsBlocked() const
{
    if (BlockDetectionSampleCount < 1 || LocationSamples.Num() != BlockDetectionSampleCount) return false;
    FVector Centroid = FVector::ZeroVector;
    for (const FVector& Sample : LocationSamples) Centroid += Sample;
    Centroid /= static_cast<double>(LocationSamples.Num());
    const double Limit = static_cast<double>(BlockDetectionDistance) * BlockDetectionDistance;
    return std::all_of(LocationSamples.begin(), LocationSamples.end(), [&](const FVector& S) { return FVector::DistSquared(S, Centroid) <= Limit; });
}

bool UTarnwickPathFollower::IsClimbing() const
{
    const UTarnwickNavigationComponent* Navigation = NavigationComponent.Get();
    const ACharacter* Owner = Navigation ? Cast<ACharacter>(Navigation->GetOwner()) : nullptr;
    const UCharacterMovementComponent* Movement = Owner ? Owner->GetCharacterMovement() : nullptr;
    return Movement && Movement->IsCustomMovementMode(CMOVE_Climbing);
}

// Ends a move with a result code. The flag is set so that UpdatePathing skips the script for the
// rest of the tick, and the plan is held locally so that it outlives whatever the component does
// in response.
void UTarnwickPathFollower::FinishPathing(EPathFollowingResult::Type Code)
{
    bFinishedThisTick = true;
    const TSharedPtr<FPathPlan> Plan = PathPlan;
    if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get())
    {
        Navigation->OnMovementFinished(FPathFollowingResult(Code, FPathFollowingResultFlags::Success), Plan);
    }
    ClearPathPlan();
}

void UTarnwickPathFollower::ClearPathPlan()
{
    PathPlan.reset();
    MoveRequest.Reset();
    InputVector = FVector::ZeroVector;
}

// Ends the move as Aborted at the caller's request. The component is notified before clearing,
// since it is handed the plan.
void UTarnwickPathFollower::StopPathing()
{
    if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get())
    {
        Navigation->OnMovementFinished(FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::Success), PathPlan);
    }
    ClearPathPlan();
}

void UTarnwickPathFollower::ReportMovementIsBlocked()
{
    // The tile the agent was heading for is the one to report; its current tile stands in when no
    // target is set.
    const FTarnwickTile Tile = PathSegmentData.Target_NextSegmentTile ? *PathSegmentData.Target_NextSegmentTile : PathSegmentData.AgentData.CurrentTile;
    UTarnwickNavigationComponent* Navigation = NavigationComponent.Get();
    // The tile is reported before the move is finished, while the plan is still available. Without
    // a plan nothing is reported, but the component still hears that the move was aborted.
    if (PathPlan && Navigation) Navigation->ReportBlockedTile(Tile, PathPlan);
    if (Navigation) Navigation->OnMovementFinished(FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::Success), PathPlan);
    ClearPathPlan();
}

void UTarnwickPathFollower::RequestJump()
{
    if (UTarnwickNavigationComponent* Navigation = NavigationComponent.Get()) Navigation->RequestMovementLaunch();
}
