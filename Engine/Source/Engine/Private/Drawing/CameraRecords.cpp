/*
 * Holds the run-time behaviour of camera fades and of the spring arm that carries a camera behind
 * its owner. A fade is started or set by hand, and Update moves the animated kind along. The
 * spring arm recomputes its end point on registration and on each tick: target rotation, optional
 * lag, arm offset, collision sweep, then the result is stored relative to the component. The
 * Previous values carry the lag from one update to the next, so they are written on each pass.
 */
#include "Camera/CameraComponent.h"
#include "Camera/CameraFade.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/SpringArmComponent.h"
#include "Physics/CollisionShape.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCameraComponent)
    .Property("FieldOfView", &ThisClass::FieldOfView, CPF_Edit)
    .Property("bUsePawnControlRotation", &ThisClass::bUsePawnControlRotation, CPF_Edit);

IMPLEMENT_CLASS(USpringArmComponent)
    .Property("TargetArmLength", &ThisClass::TargetArmLength, CPF_Edit)
    .Property("SocketOffset", &ThisClass::SocketOffset, CPF_Edit)
    .Property("TargetOffset", &ThisClass::TargetOffset, CPF_Edit)
    .Property("ProbeSize", &ThisClass::ProbeSize, CPF_Edit)
    .Property("bDoCollisionTest", &ThisClass::bDoCollisionTest, CPF_Edit)
    .Property("bUsePawnControlRotation", &ThisClass::bUsePawnControlRotation, CPF_Edit)
    .Property("bEnableCameraLag", &ThisClass::bEnableCameraLag, CPF_Edit)
    .Property("bEnableCameraRotationLag", &ThisClass::bEnableCameraRotationLag, CPF_Edit)
    .Property("CameraLagSpeed", &ThisClass::CameraLagSpeed, CPF_Edit)
    .Property("CameraRotationLagSpeed", &ThisClass::CameraRotationLagSpeed, CPF_Edit)
    .Property("CameraLagMaxDistance", &ThisClass::CameraLagMaxDistance, CPF_Edit);

const FName USpringArmComponent::SocketName(TEXT("SpringEndpoint"));

// ---- Fades.

void FCameraFade::StartCameraFade(float FromAlpha, float ToAlpha, float Duration, const FLinearColor& Color, bool bShouldFadeAudio,
                                  bool bHoldWhenFinished)
{
    bEnableFading = true;
    FadeColor = Color;
    // X holds the starting alpha and Y the final one; Update interpolates between them.
    FadeAlpha = FVector2D(FromAlpha, ToAlpha);
    FadeTime = Duration;
    FadeTimeRemaining = Duration;
    bFadeAudio = bShouldFadeAudio;
    bAutoAnimateFade = true;
    bHoldFadeWhenFinished = bHoldWhenFinished;
    // A fade with no duration shows its final alpha at once instead of flashing the starting one
    // until the next Update.
    FadeAmount = Duration > 0.0f ? FromAlpha : ToAlpha;
}

void FCameraFade::StopCameraFade()
{
    if (bEnableFading)
    {
        bEnableFading = false;
        FadeAmount = 0.0f;
        FadeTimeRemaining = 0.0f;
        bAutoAnimateFade = false;
    }
}

// Sets a fixed amount that Update leaves alone, since automatic animation is off. An amount of
// zero or less switches fading off.
void FCameraFade::SetManualCameraFade(float InFadeAmount, const FLinearColor& Color, bool bInFadeAudio)
{
    bEnableFading = InFadeAmount > 0.0f;
    FadeColor = Color;
    FadeAmount = InFadeAmount;
    bFadeAudio = bInFadeAudio;
    bAutoAnimateFade = false;
    FadeTimeRemaining = 0.0f;
}

void FCameraFade::Update(float DeltaTime)
{
    if (!bEnableFading || !bAutoAnimateFade)
    {
        return;
    }
    if (FadeTimeRemaining > 0.0f)
    {
        FadeTimeRemaining = FMath::Max(FadeTimeRemaining - DeltaTime, 0.0f);
        // Elapsed is the finished fraction. Fading from 0 to 1 over 2 seconds, after 0.5 seconds
        // 1.5 remain, so Elapsed is 0.25 and the amount 0.25.
        const float Elapsed = FadeTime > 0.0f ? 1.0f - FadeTimeRemaining / FadeTime : 1.0f;
        FadeAmount = float(FadeAlpha.X + (FadeAlpha.Y - FadeAlpha.X) * Elapsed);
    }
    // Not an else: the step that uses up the time must also finish the fade, and a fade started
    // with no duration comes straight here.
    if (FadeTimeRemaining <= 0.0f)
    {
        FadeAmount = float(FadeAlpha.Y);
        // FadeAmount keeps the final value even when fading ends here, so readers must look at
        // bEnableFading first.
        if (!bHoldFadeWhenFinished)
        {
            // Done and not held: the view is no longer faded.
            bEnableFading = false;
            bAutoAnimateFade = false;
        }
    }
}

// ---- Spring arm.

USpringArmComponent::USpringArmComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Ticking after physics lets the arm follow the position its owner ended up at this frame.
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

// Starts from the component's own rotation and replaces just the axes whose inherit flag is set.
// Without a pawn owner or a controller, the component rotation stands.
FRotator USpringArmComponent::GetTargetRotation() const
{
    FRotator DesiredRot = GetComponentRotation();
    if (bUsePawnControlRotation)
    {
        // The controller's own rotation stands for the control rotation.
        const APawn* Pawn = Cast<APawn>(GetOwner());
        const AController* Controller = Pawn ? Pawn->GetController() : nullptr;
        if (Controller)
        {
            const FRotator ControlRot = Controller->GetActorRotation();
            if (bInheritPitch) DesiredRot.Pitch = ControlRot.Pitch;
            if (bInheritYaw) DesiredRot.Yaw = ControlRot.Yaw;
            if (bInheritRoll) DesiredRot.Roll = ControlRot.Roll;
        }
    }
    return DesiredRot;
}

FTransform USpringArmComponent::GetSocketTransform() const
{
    const FTransform Relative(RelativeSocketRotation, RelativeSocketLocation, FVector(1.0, 1.0, 1.0));
    // The socket is stored relative to the component, so the relative transform is applied first
    // and the component's second.
    return Relative * GetComponentTransform();
}

void USpringArmComponent::OnRegister()
{
    Super::OnRegister();
    // Starts at the target, without lag.
    PreviousDesiredLoc = GetComponentLocation() + TargetOffset;
    PreviousArmOrigin = PreviousDesiredLoc;
    // With the lag history set to the current target, the first lagged tick has no old position to
    // catch up from.
    PreviousDesiredRot = GetTargetRotation();
    if (GetWorld())
    {
        // Places the socket right away, with collision but no lag, so that it is usable before the
        // first tick.
        UpdateDesiredArmLocation(bDoCollisionTest, false, false, 0.0f);
    }
}

void USpringArmComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    UpdateDesiredArmLocation(bDoCollisionTest, bEnableCameraLag, bEnableCameraRotationLag, DeltaTime);
}

// Takes the hit position outright, with no easing, so the unnamed time parameter has no effect.
FVector USpringArmComponent::BlendLocations(const FVector& DesiredArmLocation, const FVector& TraceHitLocation, bool bHitSomething, float)
{
    return bHitSomething ? TraceHitLocation : DesiredArmLocation;
}

// Eases from the previous rotation towards the desired one. A long frame is cut into steps so that
// the lag looks alike at low and high frame rates.
FRotator USpringArmComponent::ApplyRotationLag(const FRotator& DesiredRot, float DeltaTime)
{
    FRotator Result = DesiredRot;
    if (bUseCameraLagSubstepping && DeltaTime > CameraLagMaxTimeStep && CameraRotationLagSpeed > 0.0f)
    {
        // Normalizing the difference takes the short way round: from 170 to -170 degrees it is a
        // turn of 20, not -340.
        const FRotator ArmRotStep = (DesiredRot - PreviousDesiredRot).GetNormalized() * (1.0 / DeltaTime);
        FRotator LerpTarget = PreviousDesiredRot;
        float RemainingTime = DeltaTime;
        while (RemainingTime > UE_KINDA_SMALL_NUMBER)
        {
            // With a maximum step of 0.02, a frame of 0.05 runs as 0.02, 0.02 and 0.01.
            const float LerpAmount = FMath::Min(CameraLagMaxTimeStep, RemainingTime);
            LerpTarget += ArmRotStep * LerpAmount;
            RemainingTime -= LerpAmount;
            Result = FMath::RInterpTo(PreviousDesiredRot, LerpTarget, LerpAmount, CameraRotationLagSpeed);
            // The next step interpolates from here, so the history must move inside the loop.
            PreviousDesiredRot = Result;
        }
    }
    else
    {
        // With a lag speed of zero, RInterpTo returns the target itself, which means no lag.
        Result = FMath::RInterpTo(PreviousDesiredRot, DesiredRot, DeltaTime, CameraRotationLagSpeed);
    }
    return Result;
}

// Works like ApplyRotationLag, but on the arm's origin. In the stepped case the target also
// travels from last frame's origin to this one, so the camera follows the path and does not chase
// its end point from the start.
FVector USpringArmComponent::ApplyLocationLag(const FVector& ArmOrigin, float DeltaTime)
{
    FVector DesiredLoc = ArmOrigin;
    if (bUseCameraLagSubstepping && DeltaTime > CameraLagMaxTimeStep && CameraLagSpeed > 0.0f)
    {
        const FVector ArmMovementStep = (DesiredLoc - PreviousArmOrigin) * (1.0 / DeltaTime);
        FVector LerpTarget = PreviousArmOrigin;
        float RemainingTime = DeltaTime;
        while (RemainingTime > UE_KINDA_SMALL_NUMBER)
        {
            const float LerpAmount = FMath::Min(CameraLagMaxTimeStep, RemainingTime);
            LerpTarget += ArmMovementStep * LerpAmount;
            RemainingTime -= LerpAmount;
            DesiredLoc = FMath::VInterpTo(PreviousDesiredLoc, LerpTarget, LerpAmount, CameraLagSpeed);
            PreviousDesiredLoc = DesiredLoc;
        }
    }
    else
    {
        DesiredLoc = FMath::VInterpTo(PreviousDesiredLoc, DesiredLoc, DeltaTime, CameraLagSpeed);
    }
    if (CameraLagMaxDistance > 0.0f)
    {
        const FVector FromOrigin = DesiredLoc - ArmOrigin;
        // Compares squared lengths to spare a square root; the limit is widened to double before
        // it is multiplied.
        if (FromOrigin.SizeSquared() > double(CameraLagMaxDistance) * CameraLagMaxDistance)
        {
            // Pulls the lagged point back onto a sphere of the maximum distance around the origin,
            // keeping its direction.
            DesiredLoc = ArmOrigin + FromOrigin.GetClampedToMaxSize(CameraLagMaxDistance);
        }
    }
    return DesiredLoc;
}

// Converts the world camera pose into the component's space, the inverse of what
// GetSocketTransform does.
void USpringArmComponent::SetSocketFromWorld(const FRotator& CameraRotation, const FVector& CameraLocation)
{
    const FTransform WorldCamTM(CameraRotation.Quaternion(), CameraLocation, FVector(1.0, 1.0, 1.0));
    const FTransform RelCamTM = WorldCamTM.GetRelativeTransform(GetComponentTransform());
    RelativeSocketLocation = RelCamTM.GetLocation();
    RelativeSocketRotation = RelCamTM.GetRotation();
}

// Rotation must be settled before location, because the arm extends along the lagged rotation. The
// lag history is stored before the arm offset is added, so lag acts on the origin and never on the
// camera end.
void USpringArmComponent::UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime)
{
    FRotator DesiredRot = GetTargetRotation();
    if (bClampToMaxPhysicsDeltaTime)
    {
        DeltaTime = FMath::Min(DeltaTime, MaxPhysicsDeltaTime);
    }
    if (bDoRotationLag)
    {
        DesiredRot = ApplyRotationLag(DesiredRot, DeltaTime);
    }
    // Stored without lag too, so switching lag on later starts from the current rotation.
    PreviousDesiredRot = DesiredRot;

    const FVector ArmOrigin = GetComponentLocation() + TargetOffset;
    FVector DesiredLoc = bDoLocationLag ? ApplyLocationLag(ArmOrigin, DeltaTime) : ArmOrigin;
    PreviousArmOrigin = ArmOrigin;
    PreviousDesiredLoc = DesiredLoc;

    // The arm reaches backwards from the origin. With no rotation, length 300 and a socket offset
    // of (0, 50, 0), an origin at zero puts the camera at (-300, 50, 0).
    DesiredLoc -= DesiredRot.Vector() * TargetArmLength;
    DesiredLoc += DesiredRot.RotateVector(SocketOffset);

    FVector ResultLoc = DesiredLoc;
    UWorld* World = GetWorld();
    // An arm of zero length is not swept, even if the socket offset moves the camera away from the
    // origin.
    if (bDoTrace && TargetArmLength != 0.0f && World)
    {
        bIsCameraFixed = true;
        FCollisionQueryParams QueryParams(FName(TEXT("SpringArm")), false, GetOwner());
        FHitResult Result;
        // Sweeps a sphere from the origin out to the wanted position, ignoring the owner.
        // Result.Location is the sphere's centre at the hit, so the camera keeps the probe radius
        // away from the surface.
        World->SweepSingleByChannel(Result, ArmOrigin, DesiredLoc, FQuat::Identity, ProbeChannel, FCollisionShape::MakeSphere(ProbeSize),
                                    QueryParams);
        UnfixedCameraPosition = DesiredLoc;
        ResultLoc = BlendLocations(DesiredLoc, Result.Location, Result.bBlockingHit, DeltaTime);
        // An exact comparison is right here: without a hit, BlendLocations returns DesiredLoc
        // itself.
        if (ResultLoc == DesiredLoc)
        {
            bIsCameraFixed = false;
        }
    }
    else
    {
        bIsCameraFixed = false;
        UnfixedCameraPosition = ResultLoc;
    }
    SetSocketFromWorld(DesiredRot, ResultLoc);
}
