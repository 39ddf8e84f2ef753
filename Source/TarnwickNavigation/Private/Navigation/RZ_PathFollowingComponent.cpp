/*
 * Turns path segments into movement requests, carries agents across nav links and decides how a
 * move task ends. While following, the input or velocity passes first through the native delegate
 * and then through the blueprint event, and only then reaches the movement component, so both can
 * change it. The link proxy teleports the agent, and the move task retries, ends or stays open
 * depending on the result it is given.
 */
#include "Navigation/RZ_PathFollowingComponent.h"

#include "AIController.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/NavMovementComponent.h"
#include "GameFramework/Pawn.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(URZ_PathFollowingComponent)
    .Function("GetBlockDetectionInterval", &ThisClass::GetBlockDetectionInterval, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetBlockDetectionInterval", &ThisClass::SetBlockDetectionInterval, FUNC_BlueprintCallable, {"InValue"})
    .Function("GetBlockDetectionSampleCount", &ThisClass::GetBlockDetectionSampleCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetBlockDetectionSampleCount", &ThisClass::SetBlockDetectionSampleCount, FUNC_BlueprintCallable, {"InValue"})
    .Event("ReceivePostProcessMoveInput", &ThisClass::ReceivePostProcessMoveInput_Implementation, FUNC_BlueprintEvent, {"InMoveInput"})
    .Event("SetVelocityDirectly", &ThisClass::SetVelocityDirectly_Implementation, FUNC_BlueprintEvent);

IMPLEMENT_CLASS(URZ_GnomeNavLinksProxy);
IMPLEMENT_CLASS(URZ_AITask_MoveTo);

URZ_PathFollowingComponent::URZ_PathFollowingComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = true;
}

void URZ_PathFollowingComponent::ReceivePostProcessMoveInput(FVector& InMoveInput)
{
    // The name must match the one registered for this event above, since the call is looked up by
    // text.
    ProcessEventWithArgs(this, TEXT("ReceivePostProcessMoveInput"), InMoveInput);
}

bool URZ_PathFollowingComponent::SetVelocityDirectly() const
{
    return ProcessEventWithArgs<bool>(const_cast<URZ_PathFollowingComponent*>(this), TEXT("SetVelocityDirectly"));
}

void URZ_PathFollowingComponent::FollowPathSegment(float DeltaTime)
{
    UNavMovementComponent* Movement = MovementComp.Get();
    if (!Path || !Movement) return;
    const FVector Feet = Movement->GetActorFeetLocation();
    const FVector Target = CurrentDestination;
    bIsDecelerating = false;
    if (Movement->UseAccelerationForPathFollowing())
    {
        const FVector D = Target - Feet;
        const double Horizontal = D.X * D.X + D.Y * D.Y;
        FVector Input = FVector::ZeroVector;
        // Height is dropped and the rest scaled to length 1: an offset of (3, 4, 2) gives (0.6,
        // 0.8, 0). Below 1e-8 the input stays zero, which avoids dividing by almost nothing.
        if (Horizontal == 1.0) Input = FVector(D.X, D.Y, 0.0);
        else if (Horizontal >= 1e-8) Input = FVector(D.X, D.Y, 0.0) / std::sqrt(Horizontal);
        if (bStopMovementOnFinish && MoveSegmentStartIndex >= DecelerationSegmentIndex)
        {
            const double DistanceSquared = FVector::DistSquared(Feet, Path->GetEndLocation());
            const float Braking = CachedBrakingDistance;
            // Input shrinks in proportion to the straight distance left: 50 units from the end
            // with a braking distance of 200 gives a quarter. A braking distance of 0 cannot pass
            // this test, so the division below is never by zero.
            if (DistanceSquared < static_cast<double>(Braking * Braking))
            {
                bIsDecelerating = true;
                Input *= std::clamp(std::sqrt(DistanceSquared) / Braking, 0.0, 1.0);
            }
        }
        PostProcessMove.ExecuteIfBound(this, Input);
        ReceivePostProcessMoveInput(Input);
        Movement->RequestPathMove(Input);
        return;
    }
    // The velocity that reaches the target in this tick: no tick time, no step.
    if (DeltaTime <= 0.0f) return;
    // With 30 units to go and a tick of 0.1 seconds, this asks for 300 units per second.
    FVector Velocity = (Target - Feet) * (1.0 / DeltaTime);
    // With five path points the last segment starts at index 3, so indices 0 to 2 give true.
    const bool bNotLast = MoveSegmentStartIndex < Path->PathPoints.Num() - 2;
    PostProcessMove.ExecuteIfBound(this, Velocity);
    ReceivePostProcessMoveInput(Velocity);
    Movement->RequestDirectMove(Velocity, bNotLast);
}

bool URZ_GnomeNavLinksProxy::OnLinkMoveStarted(UObject* PathComp, const FVector& DestPoint)
{
    const auto* Following = Cast<UPathFollowingComponent>(PathComp);
    if (!Following) return false;
    AActor* Agent = Following->GetOwner();
    // The path component may sit on a controller, in which case its pawn is the one to move.
    if (const auto* Controller = Cast<AController>(Agent)) Agent = Controller->GetPawn();
    if (Agent && Agent->HasAuthority())
    {
        const USceneComponent* Root = Agent->GetRootComponent();
        Agent->TeleportTo(DestPoint, Root ? Root->GetComponentRotation() : FRotator::ZeroRotator, false, true);
    }
    return false;
}

void URZ_AITask_MoveTo::OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result)
{
    if (!(RequestID == MoveRequestID)) return;
    // A move aborted because a new request took its place does not end the task, and MoveRequestID
    // is kept.
    if (Result.HasFlag(FPathFollowingResultFlags::UserAbort) && Result.HasFlag(FPathFollowingResultFlags::NewRequest) &&
        !Result.HasFlag(FPathFollowingResultFlags::ForcedScript))
    {
        return;
    }
    // Cleared before the abort and the broadcasts, so a second notice for the same valid request
    // fails the check at the top.
    MoveRequestID = FAIRequestID::InvalidRequest;
    UWorld* World = GetWorld();
    // Continuous tracking of an actor does not finish on success: the move is checked again on the
    // next tick, and no delegate fires.
    if (bUseContinuousTracking && MoveRequest.IsMoveToActorRequest() && Result.IsSuccess() && World)
    {
        MoveRetryTimerHandle = World->GetTimerManager().SetTimerForNextTick(static_cast<UAITask_MoveTo*>(this), &UAITask_MoveTo::ConditionalPerformMove);
        return;
    }
    AAIController* Controller = OwnerController.Get();
    UPathFollowingComponent* Following = Controller ? Controller->GetPathFollowingComponent() : nullptr;
    if (RequestID.IsValid() && Following && Following->GetStatus() != EPathFollowingStatus::Idle)
    {
        ResetObservers();
        Following->AbortMove(*this, FPathFollowingResultFlags::OwnerFinished, MoveRequestID, EPathFollowingVelocityMode::Reset);
    }
    MoveResult = Result.Code;
    EndTask();
    if (Result.Code == EPathFollowingResult::Invalid) OnRequestFailed.Broadcast();
    else OnMoveFinished.Broadcast(Result.Code, Controller);
}
