/*
 * Turns look input into controller rotation, places the camera at the end of a spring arm and
 * fades the screen. The arm is computed in one pass in which each step feeds the next: rotation,
 * pivot, arm origin, probe sweep, ground lift. The previous rotation and locations and the applied
 * ground lift stay in the component between updates. FadeOut and FadeIn start a fade and
 * UpdateCamera advances it, running the FadeOut callback once the screen is fully covered.
 */
#include "Camera/CameraComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Character/RZ_PlayerCameraManager.h"
#include "Character/TarnwickCameraComponent.h"
#include "Character/TarnwickSpringArmComponent.h"
#include "Curves/CurveFloat.h"
#include "EnhancedInputComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "InputAction.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Physics/CollisionShape.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(UCameraComponentDataAsset)
    .Property("InputActionLook", &ThisClass::InputActionLook, CPF_Edit)
    .Property("SideOffsetCurve", &ThisClass::SideOffsetCurve, CPF_Edit)
    .Property("HeightOffsetCurve", &ThisClass::HeightOffsetCurve, CPF_Edit)
    .Property("PPVignetteMaterial", &ThisClass::PPVignetteMaterial, CPF_Edit)
    .Property("PPXRayMaterial", &ThisClass::PPXRayMaterial, CPF_Edit);

IMPLEMENT_CLASS(UTarnwickCameraComponent)
    .Property("InputActionLook", &ThisClass::InputActionLook, CPF_Transient)
    .Event("InitializeDataAssetBP", &ThisClass::InitializeDataAssetBP_Implementation, FUNC_BlueprintEvent);

IMPLEMENT_CLASS(UTarnwickSpringArmComponent)
    .Property("GroundDistanceTarget", &ThisClass::GroundDistanceTarget, CPF_Edit)
    .Property("GroundProbeSize", &ThisClass::GroundProbeSize, CPF_Edit)
    .Property("SideProbeSize", &ThisClass::SideProbeSize, CPF_Edit)
    .Property("ProbeOffsetDistance", &ThisClass::ProbeOffsetDistance, CPF_Edit)
    .Property("GroundDistanceLerpSpeed", &ThisClass::GroundDistanceLerpSpeed, CPF_Edit)
    .Property("PitchRemapCurve", &ThisClass::PitchRemapCurve, CPF_Edit)
    .Property("RemappedPitchSpringArmLengthFactor", &ThisClass::RemappedPitchSpringArmLengthFactor, CPF_Edit)
    .Property("TargetOffsetHeightModifier", &ThisClass::TargetOffsetHeightModifier, CPF_Transient)
    .Property("TargetOffsetRelativeRightModifier", &ThisClass::TargetOffsetRelativeRightModifier, CPF_Transient)
    .Property("TraceComplex", &ThisClass::TraceComplex, CPF_Edit);

IMPLEMENT_CLASS(ARZ_FollowCamera)
    .Property("CameraComponent", &ThisClass::CameraComponent, CPF_None);

IMPLEMENT_CLASS(ARZ_PlayerCameraManager);

// ---- Camera component.

void UTarnwickCameraComponent::InitializeDataAssetBP()
{
    ProcessEventWithArgs(this, TEXT("InitializeDataAssetBP"));
}

// The action is copied from the asset before the binding, which uses the value held at that
// moment; a later change of InputActionLook takes effect only after another call.
void UTarnwickCameraComponent::SetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
    if (const UCameraComponentDataAsset* Asset = URZ_CharacterFunctionLibrary::GetComponentDataAssetByType<UCameraComponentDataAsset>(GetOwner()))
    {
        InputActionLook = Asset->InputActionLook;
        InitializeDataAssetBP();
    }
    else
    {
        UE_LOG(LogTarnwickCamera, Error, TEXT("%s No CameraComponentDataAsset found for %s"), TEXT("UTarnwickCameraComponent::InitializeFromDataAsset"),
               GetOwner() ? *GetOwner()->GetName() : TEXT("None"));
    }
    if (IsValid(EnhancedInputComponent))
    {
        // Removes this component's earlier bindings, so that running the setup again does not make
        // Look fire twice per input.
        EnhancedInputComponent->ClearBindingsForObject(this);
        EnhancedInputComponent->BindAction(InputActionLook, ETriggerEvent::Triggered, this, &UTarnwickCameraComponent::Look);
    }
    ReceiveSetupInput(EnhancedInputComponent);
}

void UTarnwickCameraComponent::Look(const FInputActionValue& Value)
{
    ARZ_CharacterBase* Character = CachedCharacter.Get();
    if (!Character)
    {
        return;
    }
    const FVector2D Axes = Value.Get<FVector2D>();
    const float Yaw = float(Axes.X) * SensitivityMultiplier;
    const float Pitch = float(Axes.Y) * SensitivityMultiplier;
    if (Yaw != 0.0f) Character->AddControllerYawInput(Yaw);
    if (Pitch != 0.0f) Character->AddControllerPitchInput(Pitch);
}

// ---- Spring arm.

void UTarnwickSpringArmComponent::UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime)
{
    // 1. The rotation wanted, its pitch remapped through the curve.
    FRotator DesiredRot = GetTargetRotation().GetNormalized();
    double PitchChangeRadians = 0.0;
    if (PitchRemapCurve)
    {
        const double OldPitch = DesiredRot.Pitch;
        DesiredRot.Pitch = PitchRemapCurve->GetFloatValue(float(OldPitch));
        PitchChangeRadians = FMath::DegreesToRadians(DesiredRot.Pitch - OldPitch);
    }
    // 2.-4. Clamped step, rotation lag.
    if (bClampToMaxPhysicsDeltaTime)
    {
        // Overwrites the parameter, so the limit also holds for the location lag, the pivot blend
        // and the ground smoothing further down.
        DeltaTime = FMath::Min(DeltaTime, MaxPhysicsDeltaTime);
    }
    if (bDoRotationLag)
    {
        DesiredRot = ApplyRotationLag(DesiredRot, DeltaTime);
    }
    PreviousDesiredRot = DesiredRot;

    UWorld* World = GetWorld();
    const bool bTrace = bDoTrace && World;
    // The sweeps ignore the owner, otherwise the probe could hit the very actor it starts in.
    FCollisionQueryParams QueryParams(FName(TEXT("SpringArm")), TraceComplex, GetOwner());

    // 5. The pivot, shifted sideways when asked (and kept out of walls by a trace).
    FVector Pivot = GetComponentLocation();
    if (TargetOffsetRelativeRightModifier != 0.0f)
    {
        const FVector Candidate = Pivot + DesiredRot.RotateVector(FVector(0.0, 1.0, 0.0)) * TargetOffsetRelativeRightModifier;
        if (bTrace)
        {
            FHitResult Hit;
            World->SweepSingleByChannel(Hit, Pivot, Candidate, FQuat::Identity, ProbeChannel, FCollisionShape::MakeSphere(SideProbeSize), QueryParams);
            Pivot = BlendLocations(Candidate, Hit.Location, Hit.bBlockingHit, DeltaTime);
        }
        else
        {
            Pivot = Candidate;
        }
    }
    // 6.-7. The arm origin and location lag.
    const FVector ArmOrigin = Pivot + TargetOffset + FVector(0.0, 0.0, TargetOffsetHeightModifier);
    FVector DesiredLoc = bDoLocationLag ? ApplyLocationLag(ArmOrigin, DeltaTime) : ArmOrigin;
    PreviousArmOrigin = ArmOrigin;
    PreviousDesiredLoc = DesiredLoc;

    // 8. A remapped pitch lengthens the arm.
    float ArmLength = TargetArmLength;
    if (PitchChangeRadians != 0.0)
    {
        // With the pitch remapped from -60 to -40, the sine of 20 degrees is about 0.342, and a
        // factor of 0.5 turns an arm of 400 into about 468. The absolute value makes a remap in
        // either direction act the same way.
        ArmLength += float(std::fabs(std::sin(PitchChangeRadians)) * RemappedPitchSpringArmLengthFactor * ArmLength);
    }
    LastArmLength = ArmLength;

    // 9. The camera's place at the probe's end.
    const FVector Forward = DesiredRot.Vector();
    // The probe reaches past the arm by ProbeOffsetDistance, and the traced branch comes forward
    // by the same amount. With no other offsets, an arm of 400 and a probe offset of 20 sweep to
    // 420 and leave an unblocked camera at 400; a hit at 300 puts it at 280.
    DesiredLoc = DesiredLoc - Forward * (ArmLength + ProbeOffsetDistance) + DesiredRot.RotateVector(SocketOffset);

    // 10. Collision: the hit (or the probe's end), then forward by the probe offset.
    FVector ResultLoc = DesiredLoc;
    if (bTrace && ArmLength != 0.0f)
    {
        bIsCameraFixed = true;
        FHitResult Hit;
        // Starts at the pivot and not at the arm origin, so the displacement from target offset,
        // lag and socket offset is swept as well.
        World->SweepSingleByChannel(Hit, Pivot, DesiredLoc, FQuat::Identity, ProbeChannel, FCollisionShape::MakeSphere(ProbeSize), QueryParams);
        UnfixedCameraPosition = DesiredLoc;
        ResultLoc = Hit.bBlockingHit ? Hit.Location : DesiredLoc;
        ResultLoc += Forward * ProbeOffsetDistance;
        if (ResultLoc == DesiredLoc)
        {
            bIsCameraFixed = false;
        }
    }
    else
    {
        bIsCameraFixed = false;
        UnfixedCameraPosition = DesiredLoc;
    }

    // 11. Ground avoidance.
    float TargetHeight = 0.0f;
    if (bTrace && GroundDistanceTarget != 0.0f)
    {
        FCollisionQueryParams GroundParams(FName(TEXT("SpringArmGroundAvoidance")), TraceComplex, GetOwner());
        const FCollisionShape Sphere = FCollisionShape::MakeSphere(GroundProbeSize);
        FHitResult Down;
        FVector Lifted = ResultLoc;
        if (World->SweepSingleByChannel(Down, ResultLoc, ResultLoc - FVector(0.0, 0.0, GroundDistanceTarget), FQuat::Identity, ProbeChannel, Sphere,
                                        GroundParams) &&
            Down.bBlockingHit)
        {
            const double Distance = FVector::Dist(ResultLoc, Down.Location);
            // With a target of 50 and ground met after 30, the lift is 20. The upward sweep lets a
            // low ceiling limit it: blocked after 12, the height becomes 12.
            const double Lift = GroundDistanceTarget - Distance;
            if (Lift > 0.0)
            {
                FHitResult Up;
                const FVector UpEnd = ResultLoc + FVector(0.0, 0.0, Lift);
                World->SweepSingleByChannel(Up, ResultLoc, UpEnd, FQuat::Identity, ProbeChannel, Sphere, GroundParams);
                Lifted = Up.bBlockingHit ? Up.Location : UpEnd;
            }
        }
        // Measured from the place before any lift, so the offset already applied does not feed
        // back into the next target.
        TargetHeight = float(Lifted.Z - ResultLoc.Z);
    }
    GroundAvoidanceTargetHeight = TargetHeight;

    // 12. Smoothing toward the target height.
    if (TargetHeight != AppliedGroundOffset)
    {
        // At a speed of 5 and a step of 0.1 the fraction is 0.5, so an offset of 0 goes to 10 and
        // then 15 on its way to 20. The cap of 1 keeps a long frame from overshooting.
        const float Fraction = FMath::Min(DeltaTime * GroundDistanceLerpSpeed, 1.0f);
        AppliedGroundOffset += (TargetHeight - AppliedGroundOffset) * Fraction;
    }
    // Added even when there is no ground to avoid, so the camera sinks back gradually instead of
    // dropping.
    ResultLoc.Z += AppliedGroundOffset;

    // 13. The socket.
    SetSocketFromWorld(DesiredRot, ResultLoc);
}

// ---- Follow camera and camera manager.

ARZ_FollowCamera::ARZ_FollowCamera()
{
    PrimaryActorTick.bCanEverTick = true;
    CameraComponent = CreateDefaultSubobject<UCameraComponent>(TEXT("CameraComponent"));
    RootComponent = CameraComponent.Get();
}

void ARZ_PlayerCameraManager::UpdateCamera(float DeltaTime)
{
    Super::UpdateCamera(DeltaTime);
    Fade.Update(DeltaTime);
    if (Fade.bEnableFading && Fade.FadeAmount >= 1.0f && FadeCallback)
    {
        // Taken out and cleared before it runs, so it fires once, and a callback that itself calls
        // FadeOut can store a new one without losing it.
        FFadeCallback Callback = MoveTemp(FadeCallback);
        FadeCallback = nullptr;
        Callback();
    }
}

void ARZ_PlayerCameraManager::FadeOut(float Duration, FFadeCallback Callback)
{
    // A callback still waiting from an earlier fade is dropped and never runs; FadeIn drops it
    // too.
    FadeCallback = nullptr;
    const bool bFullyFaded = Fade.bEnableFading && Fade.FadeAmount >= 1.0f;
    if (!bFullyFaded && Duration > 0.0f)
    {
        // A fade already heading to full cover keeps its own remaining time, whatever Duration
        // says, and only gets the new callback.
        const bool bFadingOutAlready = Fade.bEnableFading && Fade.bAutoAnimateFade && Fade.FadeAlpha.Y == 1.0 && Fade.FadeTimeRemaining > 0.0f;
        if (!bFadingOutAlready)
        {
            const float From = Fade.bEnableFading ? FMath::Clamp(Fade.FadeAmount, 0.0f, 1.0f) : 0.0f;
            // Only the missing part takes time: from 0.25 with a duration of 2 the fade lasts 1.5
            // seconds.
            Fade.StartCameraFade(From, 1.0f, (1.0f - From) * Duration, Fade.FadeColor, true, true);
        }
        // UpdateCamera runs the callback only while the fade is enabled at full amount, and a fade
        // that was already running may have been started without the hold.
        Fade.bHoldFadeWhenFinished = true;
        FadeCallback = MoveTemp(Callback);
        return;
    }
    // When the screen is already covered or the duration is not positive, the callback runs before
    // FadeOut returns, so callers must be ready for it both at once and later.
    Fade.SetManualCameraFade(1.0f, Fade.FadeColor, true);
    if (Callback)
    {
        Callback();
    }
}

void ARZ_PlayerCameraManager::FadeIn(float Duration)
{
    FadeCallback = nullptr;
    if (Fade.bEnableFading)
    {
        // Starts from the current amount, so an interrupted fade does not jump, and takes the full
        // Duration even from a partial cover.
        Fade.StartCameraFade(Fade.FadeAmount, 0.0f, Duration, Fade.FadeColor, true, false);
    }
}
