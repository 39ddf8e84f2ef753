/*
 * Walks an ability's avatar along a path held by a proxy actor, then turns it to the target yaw.
 * Activate spawns the proxy and builds the path on the authority, while other machines look the
 * proxy up by its owner. TickTask steers only on the locally controlled machine; elsewhere it
 * watches the remaining distance and runs the final turn. Path distances are measured in the
 * horizontal plane. Arrive and Fail share one finished flag, so at most one outcome is reported,
 * and OnDestroy removes the proxy.
 */
#include "GAS/Tasks/RZ_AbilityTask_MoveToLocation.h"

#include "AbilitySystemComponent.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GAS/Tasks/RZ_SplineActorProxy.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/Controller.h"
#include "GameplayAbility.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>
#include <limits>

IMPLEMENT_CLASS(URZ_AbilityTask_MoveToLocation)
    .Property("SplineActor", &ThisClass::SplineActor, CPF_None);

namespace RZ_TaskAngles
{
// Maps an angle to the range above -180 up to and including 180: 270 becomes -90, -190 becomes
// 170, and -180 becomes 180.
float Reduce(float Degrees)
{
    float Result = std::fmod(Degrees, 360.0f);
    if (!(Result >= 0.0f)) Result += 360.0f;
    if (Result > 180.0f) Result -= 360.0f;
    return Result;
}

namespace
{
// Maps an angle to the range from 0 up to 360, so -90 becomes 270. FixedTurn needs both angles in
// this form to compare them.
float ClampAxisDegrees(float Angle)
{
    float Result = std::fmod(Angle, 360.0f);
    if (Result < 0.0f) Result += 360.0f;
    return Result;
}
}

// Turns Current towards Desired the short way by at most the size of DeltaRate, without
// overshooting. From 350 to 10 with rate 5, the gap of 340 is too long, so it adds min(20, 5) and
// gives 355; with rate 30 it adds 20 and 370 wraps to 10.
float FixedTurn(float Current, float Desired, float DeltaRate)
{
    if (DeltaRate == 0.0f) return ClampAxisDegrees(Current);
    // A step of a full turn or more reaches any angle, so the result is simply the desired one.
    if (DeltaRate >= 360.0f) return ClampAxisDegrees(Desired);
    const float Rate = std::fabs(DeltaRate);
    Current = ClampAxisDegrees(Current);
    Desired = ClampAxisDegrees(Desired);
    float Result = Current;
    if (Current > Desired)
    {
        // Exactly half a turn apart takes the else branch: 270 to 90 goes up through 360, and in
        // the mirrored case below 90 to 270 goes down through 0.
        if (Current - Desired < 180.0f) Result -= FMath::Min(Current - Desired, Rate);
        else Result += FMath::Min(Desired + 360.0f - Current, Rate);
    }
    else
    {
        if (Desired - Current < 180.0f) Result += FMath::Min(Desired - Current, Rate);
        else Result -= FMath::Min(Current + 360.0f - Desired, Rate);
    }
    return ClampAxisDegrees(Result);
}
}

namespace
{
// OnFailed delivers these names and FailureReason keeps them, so a listener that compares against
// one depends on its spelling.
const FName MoveReasonCharacterOwner(TEXT("CharacterOwner was never initialized"));
const FName MoveReasonControllerOwner(TEXT("ControllerOwner was never initialized"));
const FName MoveReasonInvalidTarget(TEXT("TargetWorldTransform is invalid"));
const FName MoveReasonNoProxy(TEXT("FailedToSpawnPathProxy"));
const FName MoveReasonTimeout(TEXT("Timeout"));
const FName MoveReasonAbility(TEXT("Ability Invalid"));
const FName MoveReasonOwner(TEXT("Owner Invalid"));
const FName MoveReasonRepath(TEXT("RepathFailed"));
const FName MoveReasonOwnerLost(TEXT("OwnerLostDuringFinishRotation"));

// Returns null for an avatar whose destruction has begun as well, which leaves callers a single
// null test.
ACharacter* LiveAvatarCharacter(const UGameplayAbility* Ability)
{
    ACharacter* Character = URZ_TickingAbilityTask::GetAvatarCharacter(Ability);
    return IsValid(Character) && !Character->IsActorBeingDestroyed() ? Character : nullptr;
}

bool IsLiveAbility(const UGameplayAbility* Ability)
{
    return IsValid(Ability);
}

bool IsLiveActor(const AActor* Actor)
{
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}

FVector2D Flat(const FVector& V)
{
    return FVector2D(V.X, V.Y);
}
}

URZ_AbilityTask_MoveToLocation* URZ_AbilityTask_MoveToLocation::MakeForAvatar(UGameplayAbility* OwningAbility, FName TaskInstanceName)
{
    if (!IsLiveAbility(OwningAbility)) return nullptr;
    ACharacter* Character = LiveAvatarCharacter(OwningAbility);
    if (!Character) return nullptr;
    URZ_AbilityTask_MoveToLocation* Task = NewTickingTask<URZ_AbilityTask_MoveToLocation>(OwningAbility, TaskInstanceName);
    if (!Task) return nullptr;
    Task->CharacterOwner = Character;
    // An empty weak pointer cannot tell an owner that never existed from one that was lost. These
    // flags record what was there at creation, so a character without a controller is accepted and
    // Activate fails only on a loss.
    Task->bHadCharacterOwner = true;
    Task->ControllerOwner = Character->GetController();
    Task->bHadControllerOwner = Character->GetController() != nullptr;
    return Task;
}

// Leaves acceptance radius, time limit, repath interval and look-ahead at their class defaults.
// The rotation speed is in degrees per second, since FinalTurnStep multiplies it by the tick time.
URZ_AbilityTask_MoveToLocation* URZ_AbilityTask_MoveToLocation::MoveToLocationTask(UGameplayAbility* OwningAbility, FName TaskInstanceName,
                                                                                   FTransform InTargetWorldTransform, bool InDebugDraw,
                                                                                   float InRotationSpeed)
{
    URZ_AbilityTask_MoveToLocation* Task = MakeForAvatar(OwningAbility, TaskInstanceName);
    if (!Task) return nullptr;
    Task->TargetWorldTransform = InTargetWorldTransform;
    Task->bDebugDraw = InDebugDraw;
    Task->RotationSpeed = InRotationSpeed;
    return Task;
}

URZ_AbilityTask_MoveToLocation* URZ_AbilityTask_MoveToLocation::MoveToLocationTask_Granular(
    UGameplayAbility* OwningAbility, FName TaskInstanceName, bool InDebugDraw, FTransform InTargetWorldTransform, float InAcceptanceRadius,
    float InMaxDurationSeconds, float InRepathIntervalSeconds, float InLookAheadDistance, bool InUseCurvedSpline)
{
    if (!IsLiveAbility(OwningAbility)) return nullptr;
    URZ_AbilityTask_MoveToLocation* Task = MakeForAvatar(OwningAbility, TaskInstanceName);
    if (!Task) return nullptr;
    // Each comparison keeps the argument only when it holds, so NaN takes the bound.
    Task->bDebugDraw = InDebugDraw;
    Task->TargetWorldTransform = InTargetWorldTransform;
    // Radius and duration have only a lower bound. The repath interval is held to 0.25..5 and the
    // look-ahead to 50..1000: an interval of 0.1 becomes 0.25 and 9 becomes 5. For these two the
    // upper bound is tested first, so NaN ends up as 5 and 1000.
    Task->AcceptanceRadius = InAcceptanceRadius > 5.0f ? InAcceptanceRadius : 5.0f;
    Task->MaxDurationSeconds = InMaxDurationSeconds > 0.25f ? InMaxDurationSeconds : 0.25f;
    const float Repath = InRepathIntervalSeconds < 5.0f ? InRepathIntervalSeconds : 5.0f;
    Task->RepathIntervalSeconds = Repath > 0.25f ? Repath : 0.25f;
    const float LookAhead = InLookAheadDistance < 1000.0f ? InLookAheadDistance : 1000.0f;
    Task->LookAheadDistance = LookAhead > 50.0f ? LookAhead : 50.0f;
    Task->bUseCurvedSpline = InUseCurvedSpline;
    return Task;
}

bool URZ_AbilityTask_MoveToLocation::IsSteeringMachine() const
{
    const UGameplayAbility* Owner = GetAbility();
    const FGameplayAbilityActorInfo* Info = Owner ? Owner->GetCurrentActorInfo() : nullptr;
    if (!Info)
    {
        // The component's actor info stands in when the ability has none. With neither, the
        // machine counts as not steering.
        if (const UAbilitySystemComponent* Component = GetAbilitySystemComponent()) Info = Component->AbilityActorInfo();
    }
    return Info && Info->IsLocallyControlled();
}

void URZ_AbilityTask_MoveToLocation::StartFollowing()
{
    // The spline has to be set before the distance is taken, because GetDistanceAlongPath2D reads
    // it.
    PathSpline = SplineActor ? SplineActor->SplineComponent.Get() : nullptr;
    // Progress starts from the character's present place on the path, so the stuck timer rewards
    // only new ground.
    LastProgressDistance = GetDistanceAlongPath2D();
    ElapsedSeconds = 0.0f;
    StuckSeconds = 0.0f;
    bRotatingToFinalYaw = false;
}

bool URZ_AbilityTask_MoveToLocation::FindSplineActor()
{
    const ACharacter* Character = CharacterOwner.Get();
    UWorld* World = Character ? Character->GetWorld() : GetTaskWorld();
    if (!World) return false;
    const AController* Controller = ControllerOwner.Get();
    for (TActorIterator<ARZ_SplineActorProxy> It(World); It; ++It)
    {
        // Activate spawns the proxy with the controller as its owner, so a matching owner
        // identifies this character's path. If there is no controller here, a proxy without an
        // owner matches.
        if (It->GetOwner() != Controller) continue;
        SplineActor = *It;
        StartFollowing();
        // A machine that did not spawn the proxy takes its goal from it.
        const USceneComponent* Root = SplineActor->GetRootComponent();
        TargetWorldTransform = Root ? Root->GetComponentTransform() : FTransform::Identity;
        return true;
    }
    return false;
}

void URZ_AbilityTask_MoveToLocation::Activate()
{
    Super::Activate();
    if (bHadCharacterOwner && !CharacterOwner.IsValid())
    {
        Fail(MoveReasonCharacterOwner);
        return;
    }
    if (bHadControllerOwner && !ControllerOwner.IsValid())
    {
        Fail(MoveReasonControllerOwner);
        return;
    }
    // Checked before anything is spawned, because the transform supplies both the proxy's
    // placement and the path's goal.
    if (!TargetWorldTransform.IsValid())
    {
        Fail(MoveReasonInvalidTarget);
        return;
    }
    ACharacter* Character = CharacterOwner.Get();
    // Only the authority spawns the proxy and builds the path; a proxy that is still alive is
    // reused.
    if (IsLiveActor(Character) && Character->GetLocalRole() == ROLE_Authority)
    {
        if (!IsLiveActor(SplineActor))
        {
            FActorSpawnParameters Parameters;
            Parameters.Owner = ControllerOwner.Get();
            // The goal may lie inside other geometry, and a collision must not prevent the proxy
            // from spawning.
            Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
            const FVector Location = TargetWorldTransform.GetLocation();
            const FRotator Rotation = TargetWorldTransform.Rotator();
            UWorld* World = Character->GetWorld();
            SplineActor = World ? World->SpawnActor<ARZ_SplineActorProxy>(ARZ_SplineActorProxy::StaticClass(), Location, Rotation, Parameters) : nullptr;
        }
        if (!IsLiveActor(SplineActor))
        {
            SplineActor = nullptr;
            Fail(MoveReasonNoProxy);
            return;
        }
        // The path must exist before StartFollowing below, which measures the first progress
        // distance on it.
        SplineActor->Server_BuildPath(Character, TargetWorldTransform.GetLocation());
    }
    // A missing proxy is not a failure here, since it may not have replicated yet; the steering
    // machine searches again in TickTask. After a successful search StartFollowing runs a second
    // time, which just resets the same values.
    if (!IsLiveActor(SplineActor) && !FindSplineActor()) return;
    StartFollowing();
}

void URZ_AbilityTask_MoveToLocation::TickTask(float DeltaTime)
{
    Super::TickTask(DeltaTime);
    if (bFinished) return;

    ElapsedSeconds += DeltaTime;
    // Tested ahead of the other steps, so time spent waiting for a proxy or a path counts towards
    // the limit. StartFollowing sets the clock back to zero once a proxy is found.
    if (MaxDurationSeconds <= ElapsedSeconds)
    {
        Fail(MoveReasonTimeout);
        return;
    }
    if (!IsLiveAbility(GetAbility()))
    {
        Fail(MoveReasonAbility);
        return;
    }

    const URZ_PathSplineComponent* Spline = PathSpline.Get();
    if (IsSteeringMachine())
    {
        // Without a live proxy the tick is spent on the search, and steering begins on the next
        // one.
        if (!IsLiveActor(SplineActor))
        {
            FindSplineActor();
            return;
        }
        ACharacter* Character = CharacterOwner.Get();
        if (!IsValid(Character))
        {
            Fail(MoveReasonOwner);
            return;
        }
        // Read again because a successful search on an earlier tick may have replaced the spline.
        Spline = PathSpline.Get();
        // Fewer than two points means there is no segment to follow yet. Neither movement nor the
        // stuck timer runs, so only the time limit ends this wait.
        if (!Spline || Spline->GetNumberOfSplinePoints() < 2) return;
        if (bRotatingToFinalYaw)
        {
            FinalTurnStep(DeltaTime);
            return;
        }
        const float Distance = GetDistanceAlongPath2D();
        const float Length = GetPathSplineLength2D();
        if (Length - Distance > AcceptanceRadius)
        {
            // Aims ahead of the character instead of at the nearest point, capped at the path's
            // end: at 440 of 500 with a look-ahead of 200, the aim is 500, not 640.
            const FVector Point = GetPointAtDistanceAlongPath2D(FMath::Min(Distance + LookAheadDistance, Length));
            const FVector Location = Character->GetActorLocation();
            const FVector2D Way(Point.X - Location.X, Point.Y - Location.Y);
            const double WayLength = Way.Size();
            // The length test avoids dividing by zero when the character stands on the aim point.
            // The direction is flat and applied at a quarter of full input.
            if (WayLength > 0.0001) Character->AddMovementInput(FVector(Way.X / WayLength, Way.Y / WayLength, 0.0), 0.25f, false);
        }
        else
        {
            bRotatingToFinalYaw = true;
        }

        const float Progress = GetDistanceAlongPath2D();
        // More than 3 units past the last recorded distance counts as progress: from 100, reaching
        // 103 does not but 103.5 does. The record moves only then, so slow creeping adds up over
        // ticks and sliding back does not lower it.
        if (Progress > LastProgressDistance + 3.0f)
        {
            LastProgressDistance = Progress;
            StuckSeconds = 0.0f;
            return;
        }
        StuckSeconds += DeltaTime;
        if (StuckSeconds < RepathIntervalSeconds) return;
        // The interval acts as the stuck limit. Once it passes without progress, the move goes on
        // to the final turn if the end is near enough and fails otherwise.
        if (IsWithinAcceptanceRadius(Progress)) bRotatingToFinalYaw = true;
        else Fail(MoveReasonRepath);
        return;
    }

    // Machines that do not steer give no input and keep no stuck timer; they infer arrival from
    // the character's position on the path.
    if (bRotatingToFinalYaw)
    {
        FinalTurnStep(DeltaTime);
    }
    else if (Spline && GetPathSplineLength2D() - GetDistanceAlongPath2D() <= AcceptanceRadius)
    {
        bRotatingToFinalYaw = true;
    }
}

// Makes one step of the closing turn and calls Arrive once the yaw is within tolerance. TickTask
// calls it on steering and watching machines alike.
void URZ_AbilityTask_MoveToLocation::FinalTurnStep(float DeltaTime)
{
    ACharacter* Character = CharacterOwner.Get();
    if (!IsValid(Character))
    {
        Fail(MoveReasonOwnerLost);
        return;
    }
    const float Target = RZ_TaskAngles::Reduce(static_cast<float>(TargetWorldTransform.Rotator().Yaw));
    const float Current = RZ_TaskAngles::Reduce(static_cast<float>(Character->GetActorRotation().Yaw));
    const float Error = static_cast<float>(FMath::FindDeltaAngleDegrees(Current, Target));
    // The step is capped by the error, so the turn cannot overshoot: at 180 degrees per second and
    // a 0.05 second tick it is 9 degrees, but only 4 when 4 remain.
    const float Step = FMath::Min(std::fabs(Error), DeltaTime * RotationSpeed);
    const float New = RZ_TaskAngles::FixedTurn(Current, Target, Step);
    // Pitch and roll are set to zero, so the character ends the turn upright.
    Character->SetActorRotation(FRotator(0.0, New, 0.0));
    // New lies in 0..360 and Target in -180..180, so plain subtraction would mislead: 270 and -90
    // are the same heading and give 0 here. Measuring after the step lets the turn finish in this
    // tick.
    const float Remaining = std::fabs(static_cast<float>(FMath::FindDeltaAngleDegrees(New, Target)));

    if (bDebugDraw && Character->IsLocallyControlled())
    {
        AddDebugMessage(TEXT("MoveToFinalYaw"),
                        FString::Printf(TEXT("FinalRot  Curr=%.1f  Target=%.1f  Err=%.2f  Step=%.2f  New=%.1f Rem=%.2f"), Current, Target, Error,
                                        Step, New, Remaining),
                        FColor::Cyan);
        if (Remaining <= FinalYawTolerance) AddDebugMessage(TEXT("MoveToFinalYawDone"), TEXT("Rotation Completed!"), FColor::Green);
    }
    if (Remaining <= FinalYawTolerance)
    {
        bRotatingToFinalYaw = false;
        Arrive();
    }
}

void URZ_AbilityTask_MoveToLocation::AddDebugMessage(const TCHAR* KeyName, FString Text, FColor Color)
{
    FRZ_TaskDebugMessage Message;
    // The key is the hash of the name, so repeated messages under one name update a single entry
    // instead of growing the list on each tick.
    Message.Key = static_cast<int32>(GetTypeHash(FName(KeyName)));
    Message.Text = MoveTemp(Text);
    Message.Seconds = 5.0f;
    Message.Color = Color;
    // A message replaces the one shown under the same key.
    for (FRZ_TaskDebugMessage& Shown : DebugMessages)
    {
        if (Shown.Key == Message.Key)
        {
            Shown = MoveTemp(Message);
            return;
        }
    }
    DebugMessages.Add(MoveTemp(Message));
}

void URZ_AbilityTask_MoveToLocation::StopCharacter() const
{
    StopCharacterMovement(CharacterOwner.Get());
}

void URZ_AbilityTask_MoveToLocation::Fail(FName Reason)
{
    if (bFinished) return;
    // Set before the stop and the broadcast, so a listener that leads back into Fail or Arrive
    // finds the task already finished.
    bFinished = true;
    // Stored ahead of the delegate check, so the reason can be read even when nothing is
    // broadcast.
    FailureReason = Reason;
    StopCharacter();
    if (ShouldBroadcastAbilityTaskDelegates()) OnFailed.Broadcast(Reason);
}

void URZ_AbilityTask_MoveToLocation::Arrive()
{
    if (bFinished) return;
    // The same flag that Fail uses, so a late failure cannot follow a reported arrival.
    bFinished = true;
    StopCharacter();
    if (ShouldBroadcastAbilityTaskDelegates()) OnTargetLocationReached.Broadcast();
}

void URZ_AbilityTask_MoveToLocation::OnDestroy(bool bInOwnerFinished)
{
    // Also covers a task that is ended before Arrive or Fail ran, so the character does not keep
    // moving after it.
    StopCharacter();
    if (IsLiveActor(SplineActor)) SplineActor->Destroy();
    SplineActor = nullptr;
    Super::OnDestroy(bInOwnerFinished);
}

// Sums the horizontal segment lengths: a segment from (0,0,0) to (300,400,200) counts as 500. Zero
// also stands for a missing character or a path with fewer than two points.
float URZ_AbilityTask_MoveToLocation::GetPathSplineLength2D() const
{
    const URZ_PathSplineComponent* Spline = PathSpline.Get();
    if (!IsValid(CharacterOwner.Get()) || !Spline || Spline->GetNumberOfSplinePoints() < 2) return 0.0f;
    const TArray<FVector>& Points = Spline->GetWorldPoints();
    double Length = 0.0;
    for (int32 Index = 1; Index < Points.Num(); ++Index) Length += (Flat(Points[Index]) - Flat(Points[Index - 1])).Size();
    return static_cast<float>(Length);
}

// Projects the character onto each segment and returns the path distance of the closest
// projection. On the path (0,0), (100,0), (100,100) a character at (110,40) is nearest to (100,40)
// on the second segment, giving 100 + 40 = 140.
float URZ_AbilityTask_MoveToLocation::GetDistanceAlongPath2D() const
{
    const URZ_PathSplineComponent* Spline = PathSpline.Get();
    const ACharacter* Character = CharacterOwner.Get();
    if (!IsValid(Character) || !Spline || Spline->GetNumberOfSplinePoints() < 2) return 0.0f;
    const TArray<FVector>& Points = Spline->GetWorldPoints();
    const FVector2D C = Flat(Character->GetActorLocation());
    double BestSquared = std::numeric_limits<float>::max();
    double Before = 0.0;
    double Result = 0.0;
    for (int32 Index = 1; Index < Points.Num(); ++Index)
    {
        const FVector2D A = Flat(Points[Index - 1]);
        const FVector2D V = Flat(Points[Index]) - A;
        const double G = V.SizeSquared();
        double T = 0.0;
        // A segment of almost no length keeps T at 0, which avoids dividing by zero and uses its
        // start point.
        if (G > 1e-8) T = FMath::Clamp(FVector2D::DotProduct(C - A, V) / G, 0.0, 1.0);
        const FVector2D Closest = A + V * T;
        const double Squared = (C - Closest).SizeSquared();
        const double SegmentLength = std::sqrt(G);
        // The strict comparison lets the earlier segment win a tie, for instance at a shared
        // corner.
        if (Squared < BestSquared)
        {
            BestSquared = Squared;
            Result = Before + T * SegmentLength;
        }
        // Added after the comparison, because Before must hold the length of the segments
        // preceding this one.
        Before += SegmentLength;
    }
    return static_cast<float>(Result);
}

// The inverse of GetDistanceAlongPath2D: on the path (0,0), (100,0), (100,100), distance 140 uses
// up the first 100 and lands at (100,40). The height comes from the character, not the path, and
// is 0 without one.
FVector URZ_AbilityTask_MoveToLocation::GetPointAtDistanceAlongPath2D(float Distance) const
{
    const URZ_PathSplineComponent* Spline = PathSpline.Get();
    const ACharacter* Character = CharacterOwner.Get();
    if (!Spline || Spline->GetNumberOfSplinePoints() < 2) return FVector::ZeroVector;
    const double Z = IsValid(Character) ? Character->GetActorLocation().Z : 0.0;
    const TArray<FVector>& Points = Spline->GetWorldPoints();
    double Left = Distance;
    for (int32 Index = 1; Index < Points.Num(); ++Index)
    {
        const FVector& A = Points[Index - 1];
        const FVector& B = Points[Index];
        const double SegmentLength = (Flat(B) - Flat(A)).Size();
        // Skipping segments of almost no length keeps the division below from using zero.
        if (!(SegmentLength > 1e-8)) continue;
        // A distance that ends exactly on a corner stays in this segment with an alpha of 1 and
        // returns the corner itself.
        if (Left > SegmentLength)
        {
            Left -= SegmentLength;
            continue;
        }
        const double Alpha = Left / SegmentLength;
        return FVector(A.X + (B.X - A.X) * Alpha, A.Y + (B.Y - A.Y) * Alpha, Z);
    }
    // Reached when the distance exceeds the path's length, so the result is held at the end point.
    const FVector& Last = Points.Last();
    return FVector(Last.X, Last.Y, Z);
}

bool URZ_AbilityTask_MoveToLocation::IsWithinAcceptanceRadius(float Distance) const
{
    // The limit itself counts as inside: with a length of 500 and a radius of 50, distance 450
    // passes and 449 does not. Without a spline the answer is false.
    return PathSpline.IsValid() && !(GetPathSplineLength2D() - Distance > AcceptanceRadius);
}
