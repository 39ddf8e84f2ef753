/*
 * Moves an agent along the points of a path, one segment at a time. RequestMove starts a move, and
 * each tick while Moving first judges progress and then steers towards the end of the current
 * segment. Status and CurrentRequestId are the shared state: a custom link can hold the move in
 * Waiting, and each way of ending goes through OnPathFinished, which resets the state before it
 * tells listeners. The small result and flag conversions at the top let listeners tell why a move
 * ended.
 */
#include "AI/PathFollowingComponent.h"

#include "AI/GeneratedNavLinksProxy.h"
#include "AIController.h"
#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "GameFramework/NavMovementComponent.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

IMPLEMENT_CLASS(UNavLinkCustomInterface);
IMPLEMENT_CLASS(UGeneratedNavLinksProxy)
    .Implements<UNavLinkCustomInterface, INavLinkCustomInterface>();

namespace
{
// A point counts as passed within this horizontal distance even for the thinnest agent.
constexpr float MinReachRadius = 10.0f;

// Without a capsule the radius is 0, and the reach tests fall back on their own minimums.
float AgentRadiusOf(const UNavMovementComponent* Movement)
{
    const auto* Capsule = Movement ? Cast<UCapsuleComponent>(Movement->GetUpdatedComponent()) : nullptr;
    return Capsule ? Capsule->GetScaledCapsuleRadius() : 0.0f;
}

float AgentHalfHeightOf(const UNavMovementComponent* Movement)
{
    const auto* Capsule = Movement ? Cast<UCapsuleComponent>(Movement->GetUpdatedComponent()) : nullptr;
    return Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 100.0f;
}
}

FVector FNavigationPath::GetEndLocation() const
{
    // An empty path ends unreachably far away, so no distance test takes it for reached.
    constexpr double Far = std::numeric_limits<double>::max();
    return PathPoints.Num() > 0 ? PathPoints.Last().Location : FVector(Far, Far, Far);
}

FPathFollowingResultFlags::Type FPathFollowingResultFlags::FromPathFollowingResult(EPathFollowingResult::Type Result)
{
    switch (Result)
    {
    case EPathFollowingResult::Success: return Success;
    case EPathFollowingResult::Blocked: return Blocked;
    case EPathFollowingResult::OffPath: return OffPath;
    case EPathFollowingResult::Aborted: return UserAbort;
    case EPathFollowingResult::Invalid: return InvalidPath;
    default: return None;
    }
}

// The flag matching the code is merged with the extra ones: Aborted with NewRequest gives
// UserAbort | NewRequest.
FPathFollowingResult::FPathFollowingResult(EPathFollowingResult::Type InCode, FPathFollowingResultFlags::Type ExtraFlags)
    : Code(InCode), Flags(static_cast<FPathFollowingResultFlags::Type>(FPathFollowingResultFlags::FromPathFollowingResult(InCode) | ExtraFlags))
{
}

FPathFollowingResult::FPathFollowingResult(FPathFollowingResultFlags::Type InFlags) : Flags(InFlags)
{
    using namespace FPathFollowingResultFlags;
    // The first match wins, so Blocked | OwnerFinished gives Blocked, not Aborted.
    if (InFlags & Success) Code = EPathFollowingResult::Success;
    else if (InFlags & Blocked) Code = EPathFollowingResult::Blocked;
    else if (InFlags & OffPath) Code = EPathFollowingResult::OffPath;
    else if (InFlags & (UserAbort | OwnerFinished | NewRequest | MovementStop | ForcedScript)) Code = EPathFollowingResult::Aborted;
    else Code = EPathFollowingResult::Invalid;
}

IMPLEMENT_CLASS(UPathFollowingComponent);

UPathFollowingComponent::UPathFollowingComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = true;
}

void UPathFollowingComponent::SetMovementComponent(UNavMovementComponent* InMovementComponent)
{
    MovementComp = InMovementComponent;
}

void UPathFollowingComponent::ResolveMovementComponent()
{
    if (MovementComp.IsValid()) return;
    const AController* Controller = Cast<AController>(GetOwner());
    // The owner is either a controller, whose pawn is moved, or the moving actor itself.
    const AActor* Moved = Controller ? Controller->GetPawn() : GetOwner();
    MovementComp = Moved ? Moved->FindComponentByClass<UNavMovementComponent>() : nullptr;
}

void UPathFollowingComponent::SetBlockDetection(float DistanceThreshold, float Interval, int32 NumSamples)
{
    BlockDetectionDistance = DistanceThreshold;
    BlockDetectionInterval = Interval;
    BlockDetectionSampleCount = NumSamples;
}

FAIRequestID UPathFollowingComponent::RequestMove(const FAIMoveRequest& RequestData, FNavPathSharedPtr InPath)
{
    ResolveMovementComponent();
    UNavMovementComponent* Movement = MovementComp.Get();
    // Refused before anything is changed, so a bad path leaves a running move going.
    if (!Movement || !InPath || !InPath->IsValid())
    {
        return FAIRequestID::InvalidRequest;
    }
    if (Status != EPathFollowingStatus::Idle)
    {
        // The old request ends while CurrentRequestId is still its own, so listeners get the old
        // ID.
        OnPathFinished(FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::NewRequest));
    }
    CurrentRequestId = FAIRequestID(NextRequestId);
    // The counter goes to 1 rather than take the invalid ID's value.
    NextRequestId = NextRequestId + 1 == FAIRequestID::InvalidRequestID ? 1 : NextRequestId + 1;
    Path = MoveTemp(InPath);
    AcceptanceRadius = std::max(RequestData.AcceptanceRadius, 0.0f);
    bReachTestIncludesAgentRadius = RequestData.bReachTestIncludesAgentRadius;
    // Taken from the top speed, once per request; UpdateDecelerationData below depends on it.
    CachedBrakingDistance = Movement->GetPathFollowingBrakingDistance(Movement->GetMaxSpeed());
    // Samples left from the previous move could make this one look blocked at once.
    LocationSamples.Reset();
    NextSampleIdx = 0;
    LastSampleTime = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    // Set before SetMoveSegment, which may turn it to Waiting if the first point carries a link.
    Status = EPathFollowingStatus::Moving;
    UpdateDecelerationData();
    SetMoveSegment(0);
    return CurrentRequestId;
}

void UPathFollowingComponent::AbortMove(const UObject& /*Instigator*/, FPathFollowingResultFlags::Type AbortFlags, FAIRequestID RequestID,
                                        EPathFollowingVelocityMode::Type VelocityMode)
{
    // A caller holding the ID of an earlier request can't end the current one.
    if (Status == EPathFollowingStatus::Idle || !RequestID.IsEquivalent(CurrentRequestId))
    {
        return;
    }
    UNavMovementComponent* Movement = MovementComp.Get();
    OnPathFinished(FPathFollowingResult(EPathFollowingResult::Aborted, AbortFlags));
    if (Movement && VelocityMode == EPathFollowingVelocityMode::Reset) Movement->StopMovementImmediately();
}

void UPathFollowingComponent::OnPathFinished(const FPathFollowingResult& Result)
{
    // Kept for the broadcast, because the state is cleared first: a listener that starts a new
    // move from it finds the component Idle.
    const FAIRequestID FinishedId = CurrentRequestId;
    Status = EPathFollowingStatus::Idle;
    Path.reset();
    CurrentRequestId = FAIRequestID::InvalidRequest;
    bIsDecelerating = false;
    // A move replaced by a new request isn't stopped, so the agent carries its speed over.
    if (bStopMovementOnFinish && !Result.HasFlag(FPathFollowingResultFlags::NewRequest))
    {
        if (UNavMovementComponent* Movement = MovementComp.Get()) Movement->StopActiveMovement();
    }
    OnRequestFinished.Broadcast(FinishedId, Result);
}

void UPathFollowingComponent::SetMoveSegment(int32 SegmentStartIndex)
{
    if (!Path) return;
    const int32 LastIndex = Path->PathPoints.Num() - 1;
    // At the last point start and end are the same: with 3 points, index 2 gives segment 2 to 2.
    MoveSegmentStartIndex = std::clamp(SegmentStartIndex, 0, LastIndex);
    MoveSegmentEndIndex = std::min(MoveSegmentStartIndex + 1, LastIndex);
    CurrentDestination = Path->PathPoints[MoveSegmentEndIndex].Location;
    // Copied: the link may end this request (and so drop the path) while it acts.
    const FNavPathPoint StartPoint = Path->PathPoints[MoveSegmentStartIndex];
    if (INavLinkCustomInterface* Link = Cast<INavLinkCustomInterface>(StartPoint.CustomLink.Get()))
    {
        // Status alone can't show a replaced request, as one started inside the link call is
        // Moving too.
        const FAIRequestID Request = CurrentRequestId;
        const bool bHeld = Link->OnLinkMoveStarted(this, CurrentDestination);
        // A link that ended or replaced the request meanwhile holds nothing of it.
        if (bHeld && Status == EPathFollowingStatus::Moving && CurrentRequestId == Request) Status = EPathFollowingStatus::Waiting;
    }
}

void UPathFollowingComponent::FinishUsingCustomLink()
{
    // Ticks do nothing while Waiting, so the link has to call this to resume the move. A late call
    // doesn't revive a request that has ended.
    if (Status == EPathFollowingStatus::Waiting) Status = EPathFollowingStatus::Moving;
}

void UPathFollowingComponent::UpdateDecelerationData()
{
    DecelerationSegmentIndex = INDEX_NONE;
    if (!Path || CachedBrakingDistance <= 0.0f) return;
    double Remaining = 0.0;
    // Walks back from the end until the braking distance is covered. With points at 0, 300, 500
    // and 600 on a line and a distance of 250, the sums are 100 and then 300, so slowing may begin
    // in segment 1.
    for (int32 Index = Path->PathPoints.Num() - 1; Index > 0; --Index)
    {
        Remaining += FVector::Dist(Path->PathPoints[Index - 1].Location, Path->PathPoints[Index].Location);
        if (Remaining >= CachedBrakingDistance)
        {
            DecelerationSegmentIndex = Index - 1;
            return;
        }
    }
    // The whole path is shorter than the braking distance, so slowing may begin in the first
    // segment.
    DecelerationSegmentIndex = 0;
}

bool UPathFollowingComponent::HasReachedCurrentTarget(const FVector& FeetLocation) const
{
    const UNavMovementComponent* Movement = MovementComp.Get();
    const float Radius = std::max(AgentRadiusOf(Movement), MinReachRadius);
    if (FVector::DistSquared2D(FeetLocation, CurrentDestination) <= static_cast<double>(Radius) * Radius) return true;
    // A point is also passed once the agent stands beyond it along its segment.
    const FVector SegmentStart = Path->PathPoints[MoveSegmentStartIndex].Location;
    const FVector Direction = (CurrentDestination - SegmentStart).GetSafeNormal2D();
    // With a segment from X 0 to 100 and feet at X 105, Y 50, the dot product is -5, so the point
    // is passed although it is about 50 away. A vertical segment has no horizontal direction and
    // relies on the radius alone.
    return !Direction.IsZero() && FVector::DotProduct(CurrentDestination - FeetLocation, Direction) <= 0.0;
}

bool UPathFollowingComponent::HasReachedDestination(const FVector& FeetLocation) const
{
    const UNavMovementComponent* Movement = MovementComp.Get();
    const float Radius = AcceptanceRadius + (bReachTestIncludesAgentRadius ? AgentRadiusOf(Movement) : 0.0f);
    const FVector End = Path->GetEndLocation();
    // The floor of 1 keeps a zero radius reachable. The height check stops a spot right above or
    // below the goal from counting.
    return FVector::DistSquared2D(FeetLocation, End) <= std::max(static_cast<double>(Radius) * Radius, 1.0) &&
           std::abs(FeetLocation.Z - End.Z) <= AgentHalfHeightOf(Movement);
}

bool UPathFollowingComponent::IsBlocked() const
{
    // No verdict until the sample buffer is full.
    if (BlockDetectionSampleCount < 1 || LocationSamples.Num() < BlockDetectionSampleCount) return false;
    FVector Centroid = FVector::ZeroVector;
    for (const FVector& Sample : LocationSamples) Centroid += Sample;
    Centroid /= static_cast<double>(LocationSamples.Num());
    const double Limit = static_cast<double>(BlockDetectionDistance) * BlockDetectionDistance;
    // With a distance of 10, samples at X 0, 10 and 20 lie within 10 of their centre, so the agent
    // is blocked; at 0, 20 and 40 the outer ones are 20 away, so it isn't.
    return std::all_of(LocationSamples.begin(), LocationSamples.end(),
                       [&](const FVector& Sample) { return FVector::DistSquared(Sample, Centroid) <= Limit; });
}

void UPathFollowingComponent::SampleLocation(const FVector& FeetLocation)
{
    const double Now = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
    if (BlockDetectionSampleCount < 1 || Now < LastSampleTime + BlockDetectionInterval) return;
    LastSampleTime = Now;
    // Once full, the buffer works as a ring: the newest sample replaces the oldest.
    if (LocationSamples.Num() < BlockDetectionSampleCount) LocationSamples.Add(FeetLocation);
    else LocationSamples[NextSampleIdx] = FeetLocation;
    NextSampleIdx = (NextSampleIdx + 1) % BlockDetectionSampleCount;
}

void UPathFollowingComponent::UpdatePathSegment()
{
    UNavMovementComponent* Movement = MovementComp.Get();
    if (!Path || !Path->IsValid() || !Movement)
    {
        OnPathFinished(FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::InvalidPath));
        return;
    }
    const FVector Feet = Movement->GetActorFeetLocation();
    const int32 LastIndex = Path->PathPoints.Num() - 1;
    // Tested only on the last segment, so a path that passes close to its end early on isn't cut
    // short.
    if (MoveSegmentEndIndex >= LastIndex && HasReachedDestination(Feet))
    {
        OnPathFinished(FPathFollowingResult(EPathFollowingResult::Success, FPathFollowingResultFlags::None));
        return;
    }
    if (MoveSegmentEndIndex < LastIndex && HasReachedCurrentTarget(Feet))
    {
        SetMoveSegment(MoveSegmentEndIndex);
        return;
    }
    if (bUseBlockDetection)
    {
        SampleLocation(Feet);
        if (IsBlocked()) OnPathFinished(FPathFollowingResult(EPathFollowingResult::Blocked, FPathFollowingResultFlags::None));
    }
}

void UPathFollowingComponent::FollowPathSegment(float DeltaTime)
{
    UNavMovementComponent* Movement = MovementComp.Get();
    if (!Path || !Movement) return;
    const FVector Feet = Movement->GetActorFeetLocation();
    bIsDecelerating = false;
    if (Movement->UseAccelerationForPathFollowing())
    {
        FVector Input = FVector(CurrentDestination.X - Feet.X, CurrentDestination.Y - Feet.Y, 0.0).GetSafeNormal();
        if (bStopMovementOnFinish && DecelerationSegmentIndex != INDEX_NONE && MoveSegmentStartIndex >= DecelerationSegmentIndex &&
            CachedBrakingDistance > 0.0f)
        {
            // Input shrinks with the straight distance to the end: 50 left of a braking distance
            // of 200 gives 0.25. The segment test above keeps a winding path from slowing too
            // early.
            const double Distance = FVector::Dist(Feet, Path->GetEndLocation());
            if (Distance < CachedBrakingDistance)
            {
                bIsDecelerating = true;
                Input *= std::clamp(Distance / CachedBrakingDistance, 0.0, 1.0);
            }
        }
        // Bound code may change the vector before the movement component gets it.
        PostProcessMove.ExecuteIfBound(this, Input);
        Movement->RequestPathMove(Input);
        return;
    }
    if (DeltaTime <= 0.0f) return;
    // The velocity that would cover the rest in this one tick: 50 units in 0.1 s gives 500. The
    // flag passed below is true while more points follow.
    FVector Velocity = (CurrentDestination - Feet) / DeltaTime;
    PostProcessMove.ExecuteIfBound(this, Velocity);
    Movement->RequestDirectMove(Velocity, MoveSegmentEndIndex < Path->PathPoints.Num() - 1);
}

void UPathFollowingComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (Status != EPathFollowingStatus::Moving) return;
    UpdatePathSegment();
    // Checked again, since the update may have ended the move or a link may now hold it.
    if (Status == EPathFollowingStatus::Moving) FollowPathSegment(DeltaTime);
}
