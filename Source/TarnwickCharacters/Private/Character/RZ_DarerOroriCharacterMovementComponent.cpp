/*
 * Extends character movement with custom modes for climbing, sliding, flight, zipline, parachute
 * and external control. Wishes such as WantsToSprint are set locally, some are sent on to the
 * server, and the speed and acceleration getters choose by them. The start and stop methods
 * prepare state and switch the mode; OnMovementModeChanged then swaps input contexts, gravity and
 * rotation. PhysCustom steps the zipline and parachute here and passes the other custom modes to
 * delegates. On a rope the motion is the signed ZiplineSpeed, positive from ZiplineStart toward
 * ZiplineEnd, and not Velocity.
 */
#include "Character/RZ_DarerOroriCharacterMovementComponent.h"

#include "AbilitySystemComponent.h"
#include "Character/GnomeMovementComponentDataAsset.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Components/SceneComponent.h"
#include "Curves/CurveFloat.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "InputMappingContext.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ECustomMovementMode)
    .Value("CMOVE_Climbing", CMOVE_Climbing)
    .Value("CMOVE_Sliding", CMOVE_Sliding)
    .Value("CMOVE_Flight", CMOVE_Flight)
    .Value("CMOVE_Zipline", CMOVE_Zipline)
    .Value("CMOVE_Parachute", CMOVE_Parachute)
    .Value("CMOVE_External", CMOVE_External)
    .Value("CMOVE_MAX", CMOVE_MAX);

IMPLEMENT_CLASS(UGnomeMovementComponentDataAsset)
    .Property("InputMappingContextCamera", &ThisClass::InputMappingContextCamera, CPF_Edit)
    .Property("InputMappingContextWalking", &ThisClass::InputMappingContextWalking, CPF_Edit)
    .Property("InputMappingContextClimbing", &ThisClass::InputMappingContextClimbing, CPF_Edit)
    .Property("InputMappingContextFlight", &ThisClass::InputMappingContextFlight, CPF_Edit)
    .Property("InputMappingContextSlide", &ThisClass::InputMappingContextSlide, CPF_Edit)
    .Property("InputMappingContextZipline", &ThisClass::InputMappingContextZipline, CPF_Edit)
    .Property("InputMappingContextExternal", &ThisClass::InputMappingContextExternal, CPF_Edit)
    .Property("InputMappingContextParachute", &ThisClass::InputMappingContextParachute, CPF_Edit)
    .Property("MaxStepHeight", &ThisClass::MaxStepHeight, CPF_Edit)
    .Property("WalkableFloorAngle", &ThisClass::WalkableFloorAngle, CPF_Edit)
    .Property("MaxWalkSpeed", &ThisClass::MaxWalkSpeed, CPF_Edit)
    .Property("MaxWalkSpeedCrouched", &ThisClass::MaxWalkSpeedCrouched, CPF_Edit)
    .Property("CrouchedHalfHeight", &ThisClass::CrouchedHalfHeight, CPF_Edit)
    .Property("AirControl", &ThisClass::AirControl, CPF_Edit)
    .Property("MaxSwimSpeed", &ThisClass::MaxSwimSpeed, CPF_Edit)
    .Property("Buoyancy", &ThisClass::Buoyancy, CPF_Edit)
    .Property("RotationRate", &ThisClass::RotationRate, CPF_Edit)
    .Property("OrientRotationToMovement", &ThisClass::OrientRotationToMovement, CPF_Edit)
    .Property("HighVelocityNormalizedWalkingControl", &ThisClass::HighVelocityNormalizedWalkingControl, CPF_Edit)
    .Property("HighVelocityThreshold", &ThisClass::HighVelocityThreshold, CPF_Edit)
    .Property("GroundFrictionNoControl", &ThisClass::GroundFrictionNoControl, CPF_Edit)
    .Property("NormalLanding_RequiredTimeInAir", &ThisClass::NormalLanding_RequiredTimeInAir, CPF_Edit)
    .Property("HardLanding_RequiredTimeInAir", &ThisClass::HardLanding_RequiredTimeInAir, CPF_Edit)
    .Property("CriticalLanding_RequiredTimeInAir", &ThisClass::CriticalLanding_RequiredTimeInAir, CPF_Edit);

// The rope's ends and the parachute wind are replicated, while ZiplineSpeed is not, so each
// machine that runs PhysZipline works out its own speed. Events are called by name further down,
// so a name changed here must be changed there too.
IMPLEMENT_CLASS(URZ_DarerOroriCharacterMovementComponent)
    .Property("PhysClimbingDelegate", &ThisClass::PhysClimbingDelegate, CPF_BlueprintAssignable)
    .Property("PhysFlightDelegate", &ThisClass::PhysFlightDelegate, CPF_BlueprintAssignable)
    .Property("PhysSlideDelegate", &ThisClass::PhysSlideDelegate, CPF_BlueprintAssignable)
    .Property("PhysExternalDelegate", &ThisClass::PhysExternalDelegate, CPF_BlueprintAssignable)
    .Property("OnSwimImmersionUpdated", &ThisClass::OnSwimImmersionUpdated, CPF_BlueprintAssignable)
    .Property("OnZiplineSnap", &ThisClass::OnZiplineSnap, CPF_BlueprintAssignable)
    .Property("OnZiplineRopeChange", &ThisClass::OnZiplineRopeChange, CPF_BlueprintAssignable)
    .Property("WaterNormal", &ThisClass::WaterNormal, CPF_Edit | CPF_BlueprintVisible)
    .Property("SwimStreamVelocity", &ThisClass::SwimStreamVelocity, CPF_Edit | CPF_BlueprintVisible)
    .Property("TarnwickAbilitySystemComponent", &ThisClass::TarnwickAbilitySystemComponent, CPF_Transient | CPF_BlueprintVisible)
    .Property("InputMappingContextCamera", &ThisClass::InputMappingContextCamera, CPF_Edit)
    .Property("InputMappingContextWalking", &ThisClass::InputMappingContextWalking, CPF_Edit)
    .Property("InputMappingContextClimbing", &ThisClass::InputMappingContextClimbing, CPF_Edit)
    .Property("InputMappingContextFlight", &ThisClass::InputMappingContextFlight, CPF_Edit)
    .Property("InputMappingContextParachute", &ThisClass::InputMappingContextParachute, CPF_Edit)
    .Property("InputMappingContextSlide", &ThisClass::InputMappingContextSlide, CPF_Edit)
    .Property("InputMappingContextZipline", &ThisClass::InputMappingContextZipline, CPF_Edit)
    .Property("InputMappingContextExternal", &ThisClass::InputMappingContextExternal, CPF_Edit)
    .Property("WantsToSprint", &ThisClass::WantsToSprint, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated()
    .Property("WantsToClimb", &ThisClass::WantsToClimb, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated()
    .Property("WantsToClimbDash", &ThisClass::WantsToClimbDash, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated()
    .Property("WantsToFly", &ThisClass::WantsToFly, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated()
    .Property("WantsToSlowWalk", &ThisClass::WantsToSlowWalk, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
        .Replicated()
    .Property("ZiplineStart", &ThisClass::ZiplineStart)
        .Replicated()
    .Property("ZiplineEnd", &ThisClass::ZiplineEnd)
        .Replicated()
    .Property("ZiplineSpeed", &ThisClass::ZiplineSpeed)
    .Property("MaxZiplineSpeed", &ThisClass::MaxZiplineSpeed, CPF_Edit)
    .Property("ZiplineVerticalOffset", &ThisClass::ZiplineVerticalOffset, CPF_Edit)
    .Property("ZiplineYawRotationRate", &ThisClass::ZiplineYawRotationRate, CPF_Edit)
    .Property("ZiplineYawRotationRateClimbing", &ThisClass::ZiplineYawRotationRateClimbing, CPF_Edit)
    .Property("ZiplineEndTolerance", &ThisClass::ZiplineEndTolerance, CPF_Edit)
    .Property("IsZiplineBraking", &ThisClass::IsZiplineBraking)
    .Property("IsZiplineAccelerating", &ThisClass::IsZiplineAccelerating)
    .Property("IsZiplineClimbing", &ThisClass::IsZiplineClimbing)
    .Property("ZiplineInputDirection", &ThisClass::ZiplineInputDirection, CPF_BlueprintVisible)
    .Property("ZiplineSpeedRelativeBrakeRate", &ThisClass::ZiplineSpeedRelativeBrakeRate, CPF_Edit)
    .Property("ZiplineMinimumBrakeRate", &ThisClass::ZiplineMinimumBrakeRate, CPF_Edit)
    .Property("ZiplineDefaultAcceleration", &ThisClass::ZiplineDefaultAcceleration, CPF_Edit)
    .Property("ZiplineIncreasedAccelerationUp", &ThisClass::ZiplineIncreasedAccelerationUp, CPF_Edit)
    .Property("ZiplineIncreasedAccelerationDown", &ThisClass::ZiplineIncreasedAccelerationDown, CPF_Edit)
    .Property("ZiplineMinimumAcceleration", &ThisClass::ZiplineMinimumAcceleration, CPF_Edit)
    .Property("ZiplineClimbSpeed", &ThisClass::ZiplineClimbSpeed, CPF_Edit)
    .Property("ZiplineClimbAcceleration", &ThisClass::ZiplineClimbAcceleration, CPF_Edit)
    .Property("CurrentParachuteWind", &ThisClass::CurrentParachuteWind)
        .Replicated()
    .Event("ReceiveSetupInput", &ThisClass::ReceiveSetupInput_Implementation, FUNC_BlueprintEvent)
    .Event("UpdateZiplineInputDirection", &ThisClass::UpdateZiplineInputDirection_Implementation, FUNC_BlueprintEvent)
    .Event("SnapToZiplineRotation", &ThisClass::SnapToZiplineRotation_Implementation, FUNC_BlueprintEvent)
    .Event("SnapToZiplineLocation", &ThisClass::SnapToZiplineLocation_Implementation, FUNC_BlueprintEvent)
    .Event("RedirectVelocityToZipline", &ThisClass::RedirectVelocityToZipline_Implementation, FUNC_BlueprintEvent)
    .Event("AlignVelocityWithZipline", &ThisClass::AlignVelocityWithZipline_Implementation, FUNC_BlueprintEvent)
    .Event("TryGetNextZipline", &ThisClass::TryGetNextZipline_Implementation, FUNC_BlueprintEvent)
    .Function("ServerSetCrouch", &ThisClass::ServerSetCrouch_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable, {"WantTo"})
    .Function("ServerSetSprint", &ThisClass::ServerSetSprint_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable, {"WantTo"})
    .Function("ServerSetWalk", &ThisClass::ServerSetWalk_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_BlueprintCallable, {"WantTo"})
    // What scripts call (the climbing, slide, flight and external physics are theirs).
    .Function("InitializeFromDataAsset", &ThisClass::InitializeFromDataAsset, FUNC_BlueprintCallable)
    .Function("AddMappingContext", &ThisClass::AddMappingContext, FUNC_BlueprintCallable, {"Context", "Priority", "Options"})
    .Function("AddMappingContextNoOptions", &ThisClass::AddMappingContextNoOptions, FUNC_BlueprintCallable, {"IMC", "Priority"})
    .Function("RemoveMappingContext", &ThisClass::RemoveMappingContext, FUNC_BlueprintCallable, {"IMC"})
    .Function("SetMaxWalkSpeedAndAcceleration", &ThisClass::SetMaxWalkSpeedAndAcceleration, FUNC_BlueprintCallable, {"NewSpeed", "NewAcceleration"})
    .Function("SetMaxSprintSpeedAndAcceleration", &ThisClass::SetMaxSprintSpeedAndAcceleration, FUNC_BlueprintCallable, {"NewSpeed", "NewAcceleration"})
    .Function("SetMaxClimbingSpeedAndAcceleration", &ThisClass::SetMaxClimbingSpeedAndAcceleration, FUNC_BlueprintCallable, {"NewSpeed", "NewAcceleration"})
    .Function("SetMaxSlideSpeedAndAcceleration", &ThisClass::SetMaxSlideSpeedAndAcceleration, FUNC_BlueprintCallable, {"NewMaxSpeed", "NewMaxAcceleration"})
    .Function("SetMaxFlightSpeed", &ThisClass::SetMaxFlightSpeed, FUNC_BlueprintCallable, {"NewSpeed"})
    .Function("SetMaxFlightAcceleration", &ThisClass::SetMaxFlightAcceleration, FUNC_BlueprintCallable, {"NewAcceleration"})
    .Function("GetMaxClimbingSpeed", &ThisClass::GetMaxClimbingSpeed, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMaxFlightSpeed", &ThisClass::GetMaxFlightSpeed, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMaxFlightAcceleration", &ThisClass::GetMaxFlightAcceleration, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetMaxWalkingSpeed", &ThisClass::GetMaxWalkingSpeed, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"MoveSpeedMultiplier"})
    .Function("GetShouldSprint", &ThisClass::GetShouldSprint, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetWantToSprint", &ThisClass::SetWantToSprint, FUNC_BlueprintCallable, {"WantTo"})
    .Function("SetWantToWalk", &ThisClass::SetWantToWalk, FUNC_BlueprintCallable, {"WantTo"})
    .Function("SetWantToClimb", &ThisClass::SetWantToClimb, FUNC_BlueprintCallable, {"WantTo"})
    .Function("SetWantToFlyTrue", &ThisClass::SetWantToFlyTrue, FUNC_BlueprintCallable)
    .Function("SetWantToFlyFalse", &ThisClass::SetWantToFlyFalse, FUNC_BlueprintCallable, {"ResetRotation"})
    .Function("StartCrouch", &ThisClass::StartCrouch, FUNC_BlueprintCallable)
    .Function("StopCrouch", &ThisClass::StopCrouch, FUNC_BlueprintCallable)
    .Function("GetSwimImmersionDepth", &ThisClass::GetSwimImmersionDepth, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("SetSwimImmersionDepth", &ThisClass::SetSwimImmersionDepth, FUNC_BlueprintCallable, {"NewDepth"})
    .Function("SetSwimFluidFriction", &ThisClass::SetSwimFluidFriction, FUNC_BlueprintCallable, {"NewFriction"})
    .Function("IsSliding", &ThisClass::IsSliding, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsInFlight", &ThisClass::IsInFlight, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsZiplining", &ThisClass::IsZiplining, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsParachuting", &ThisClass::IsParachuting, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsExternalMovement", &ThisClass::IsExternalMovement, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("StartSlide", &ThisClass::StartSlide, FUNC_BlueprintCallable)
    .Function("EndSlide", &ThisClass::EndSlide, FUNC_BlueprintCallable)
    .Function("StartExternalMovement", &ThisClass::StartExternalMovement, FUNC_BlueprintCallable)
    .Function("EndExternalMovement", &ThisClass::EndExternalMovement, FUNC_BlueprintCallable)
    .Function("StartParachuting", &ThisClass::StartParachuting, FUNC_BlueprintCallable)
    .Function("StopParachuting", &ThisClass::StopParachuting, FUNC_BlueprintCallable)
    .Function("StartZiplining", &ThisClass::StartZiplining, FUNC_BlueprintCallable, {"Start", "End"})
    .Function("StopZiplining", &ThisClass::StopZiplining, FUNC_BlueprintCallable)
    .Function("GetCurrentLocationOnZipline", &ThisClass::GetCurrentLocationOnZipline, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetDirectionAlongZipline", &ThisClass::GetDirectionAlongZipline, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetDirectionToOtherEndOfZipline", &ThisClass::GetDirectionToOtherEndOfZipline, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetIsCloserToStartOfZiplineRope", &ThisClass::GetIsCloserToStartOfZiplineRope, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetZiplineSpeedAbsolute", &ThisClass::GetZiplineSpeedAbsolute, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetZiplineSpeedNormalized", &ThisClass::GetZiplineSpeedNormalized, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetIsZiplineBraking", &ThisClass::GetIsZiplineBraking, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetIsZiplineAccelerating", &ThisClass::GetIsZiplineAccelerating, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetIsZiplineClimbing", &ThisClass::GetIsZiplineClimbing, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("DoMoveAlongFloor", &ThisClass::DoMoveAlongFloor, FUNC_BlueprintCallable, {"InVelocity", "DeltaSeconds"})
    .Function("DoMoveComponent", &ThisClass::DoMoveComponent, FUNC_BlueprintCallable, {"SceneComponent", "Delta", "NewRotation", "Sweep"})
    .Function("DoStartFalling", &ThisClass::DoStartFalling, FUNC_BlueprintCallable, {"Iterations", "remainingTime", "timeTick", "Delta", "subLoc"})
    .Function("DoAdjustFloorHeight", &ThisClass::DoAdjustFloorHeight, FUNC_BlueprintCallable)
    .Function("DoApplyRootMotionToVelocity", &ThisClass::DoApplyRootMotionToVelocity, FUNC_BlueprintCallable, {"DeltaTime"})
    .Function("DoRestorePreAdditiveRootMotionVelocity", &ThisClass::DoRestorePreAdditiveRootMotionVelocity, FUNC_BlueprintCallable);

namespace
{
const TCHAR* const AddContextFunction = TEXT("URZ_DarerOroriCharacterMovementComponent::AddMappingContext");
// Compared with squared lengths and squared speeds, so it stands for a length or speed of 0.0001.
constexpr double RopeTolerance = 1e-8;

// A vector too short to have a direction comes back as it is. A rope whose ends coincide therefore
// gives zero, which callers can test with IsZero.
FVector NormalIfLong(const FVector& V)
{
    return V.SizeSquared() > RopeTolerance ? V.GetSafeNormal(0.0) : V;
}

double SignOf(double Value)
{
    // Zero has a sign of its own, so a body at rest matches neither direction of travel.
    return Value > 0.0 ? 1.0 : (Value < 0.0 ? -1.0 : 0.0);
}

// The pitch and roll (degrees) of a surface of FloorNormal seen from a body facing along its right
// axis MyRight with up Up.
void SlopeDegreeAngles(const FVector& MyRight, const FVector& FloorNormal, const FVector& Up, double& OutPitch, double& OutRoll)
{
    // The vectors are expected to be unit length, with MyRight across FloorNormal. For a normal
    // equal to Up both angles are 0. With right (0,1,0) and a normal tilted 30 degrees forward,
    // (0.5,0,0.87), FloorX is (0.87,0,-0.5), its angle to Up is 120 degrees and the pitch is -30.
    const FVector FloorX = MyRight ^ FloorNormal;
    const FVector FloorY = FloorNormal ^ FloorX;
    OutPitch = 90.0 - FMath::RadiansToDegrees(FMath::Acos(FloorX | Up));
    OutRoll = 90.0 - FMath::RadiansToDegrees(FMath::Acos(FloorY | Up));
}
}

URZ_DarerOroriCharacterMovementComponent::URZ_DarerOroriCharacterMovementComponent()
{
    // The replicated wishes and the server calls of this component need it to replicate.
    SetIsReplicatedByDefault(true);
    // The same value that leaving the parachute mode restores.
    GravityScale = DefaultGravityScale;
}

// ---- Configuration and input.

void URZ_DarerOroriCharacterMovementComponent::InitializeFromDataAsset()
{
    AActor* Owner = GetOwner();
    UGnomeMovementComponentDataAsset* Asset = URZ_CharacterFunctionLibrary::GetComponentDataAssetByType<UGnomeMovementComponentDataAsset>(Owner);
    // Without an asset the present settings stay in force and only the error is logged.
    if (!IsValid(Asset))
    {
        UE_LOG(LogCharacterMovement, Error, TEXT("%s No DarerOroriCharacterMovementComponent found for %s"),
               TEXT("URZ_DarerOroriCharacterMovementComponent::InitializeFromDataAsset"), Owner ? *Owner->GetName() : TEXT("None"));
        return;
    }
    InputMappingContextCamera = Asset->InputMappingContextCamera;
    InputMappingContextWalking = Asset->InputMappingContextWalking;
    InputMappingContextClimbing = Asset->InputMappingContextClimbing;
    InputMappingContextFlight = Asset->InputMappingContextFlight;
    InputMappingContextSlide = Asset->InputMappingContextSlide;
    // The zipline and parachute contexts come from the asset like the others.
    InputMappingContextZipline = Asset->InputMappingContextZipline;
    InputMappingContextParachute = Asset->InputMappingContextParachute;
    InputMappingContextExternal = Asset->InputMappingContextExternal;
    MaxStepHeight = Asset->MaxStepHeight;
    // Goes through the setter because the engine derives a floor Z limit from the angle; a plain
    // assignment would leave that limit at its old value.
    SetWalkableFloorAngle(Asset->WalkableFloorAngle);
    MaxWalkSpeed = Asset->MaxWalkSpeed;
    MaxWalkSpeedCrouched = Asset->MaxWalkSpeedCrouched;
    SetCrouchedHalfHeight(Asset->CrouchedHalfHeight);
    AirControl = Asset->AirControl;
    MaxSwimSpeed = Asset->MaxSwimSpeed;
    Buoyancy = Asset->Buoyancy;
    RotationRate = Asset->RotationRate;
    bOrientRotationToMovement = Asset->OrientRotationToMovement;
    HighVelocityNormalizedWalkingControl = Asset->HighVelocityNormalizedWalkingControl;
    HighVelocityThreshold = Asset->HighVelocityThreshold;
    GroundFrictionNoControl = Asset->GroundFrictionNoControl;
    NormalLanding_RequiredTimeInAir = Asset->NormalLanding_RequiredTimeInAir;
    HardLanding_RequiredTimeInAir = Asset->HardLanding_RequiredTimeInAir;
    CriticalLanding_RequiredTimeInAir = Asset->CriticalLanding_RequiredTimeInAir;
}

void URZ_DarerOroriCharacterMovementComponent::SetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
    // Comes first, since the contexts added below are read from the data asset. They get priority
    // -1, so that mode contexts added with priority 1 win over them.
    InitializeFromDataAsset();
    AddMappingContextNoOptions(InputMappingContextWalking, -1);
    AddMappingContextNoOptions(InputMappingContextCamera, -1);
    ReceiveSetupInput();
}

// Calls the event by name, so that a script override can take the place of the registered
// _Implementation. The zipline events below work the same way.
void URZ_DarerOroriCharacterMovementComponent::ReceiveSetupInput()
{
    ProcessEventWithArgs(this, TEXT("ReceiveSetupInput"));
}

void URZ_DarerOroriCharacterMovementComponent::UpdateZiplineInputDirection()
{
    ProcessEventWithArgs(this, TEXT("UpdateZiplineInputDirection"));
}

void URZ_DarerOroriCharacterMovementComponent::SnapToZiplineRotation()
{
    ProcessEventWithArgs(this, TEXT("SnapToZiplineRotation"));
}

void URZ_DarerOroriCharacterMovementComponent::SnapToZiplineLocation()
{
    ProcessEventWithArgs(this, TEXT("SnapToZiplineLocation"));
}

void URZ_DarerOroriCharacterMovementComponent::RedirectVelocityToZipline()
{
    ProcessEventWithArgs(this, TEXT("RedirectVelocityToZipline"));
}

void URZ_DarerOroriCharacterMovementComponent::AlignVelocityWithZipline()
{
    ProcessEventWithArgs(this, TEXT("AlignVelocityWithZipline"));
}

// True makes PhysZipline go on along a rope; false makes the character fall.
bool URZ_DarerOroriCharacterMovementComponent::TryGetNextZipline()
{
    return ProcessEventWithArgs<bool>(this, TEXT("TryGetNextZipline"));
}

void URZ_DarerOroriCharacterMovementComponent::AddMappingContext(const UInputMappingContext* Context, int32 Priority, const FModifyContextOptions& Options)
{
    const AActor* Owner = GetOwner();
    const TCHAR* OwnerName = Owner ? *Owner->GetName() : TEXT("None");
    if (!IsValid(Context))
    {
        // A mode without a context (not configured) adds nothing.
        UE_LOG(LogCharacterMovement, Verbose, TEXT("%s Trying to add an InputMappingContext that is nullptr to player %s"), AddContextFunction, OwnerName);
        return;
    }
    UE_LOG(LogCharacterMovement, Verbose, TEXT("%s Trying to add InputMappingContext %s to player %s"), AddContextFunction, *Context->GetName(), OwnerName);
    const APawn* Pawn = Cast<APawn>(GetOwner());
    // Input subsystems belong to local players. For a pawn run by AI or by a remote player none is
    // found and nothing is added, so mode changes can call this on all machines.
    UEnhancedInputLocalPlayerSubsystem* Input =
        Pawn ? UEnhancedInputLocalPlayerSubsystem::FindForController(Cast<APlayerController>(Pawn->GetController())) : nullptr;
    if (!Input)
    {
        UE_LOG(LogCharacterMovement, Verbose, TEXT("%s Trying to apply InputMappingContext to a PlayerController that isn't a local player controller"),
               AddContextFunction);
        return;
    }
    Input->AddMappingContext(Context, Priority, Options);
}

void URZ_DarerOroriCharacterMovementComponent::AddMappingContextNoOptions(const UInputMappingContext* IMC, int32 Priority)
{
    AddMappingContext(IMC, Priority, FModifyContextOptions());
}

void URZ_DarerOroriCharacterMovementComponent::RemoveMappingContext(const UInputMappingContext* IMC)
{
    const APawn* Pawn = Cast<APawn>(GetOwner());
    UEnhancedInputLocalPlayerSubsystem* Input =
        Pawn ? UEnhancedInputLocalPlayerSubsystem::FindForController(Cast<APlayerController>(Pawn->GetController())) : nullptr;
    // Unlike adding, removing is silent when there is no local player or no context.
    if (Input && IsValid(IMC)) Input->RemoveMappingContext(IMC);
}

// ---- Speeds.

void URZ_DarerOroriCharacterMovementComponent::SetMaxWalkSpeedAndAcceleration(float NewSpeed, float NewAcceleration)
{
    // Sets the slow walk values, used while WantsToSlowWalk is set. The normal walking speed is
    // MaxWalkSpeed, which this leaves alone.
    SlowWalkSpeed = NewSpeed;
    SlowWalkAcceleration = NewAcceleration;
}

void URZ_DarerOroriCharacterMovementComponent::SetMaxSprintSpeedAndAcceleration(float NewSpeed, float NewAcceleration)
{
    SprintSpeed = NewSpeed;
    SprintAcceleration = NewAcceleration;
}

void URZ_DarerOroriCharacterMovementComponent::SetMaxClimbingSpeedAndAcceleration(float NewSpeed, float NewAcceleration)
{
    ClimbSpeed = NewSpeed;
    ClimbAcceleration = NewAcceleration;
}

void URZ_DarerOroriCharacterMovementComponent::SetMaxSlideSpeedAndAcceleration(float NewMaxSpeed, float NewMaxAcceleration)
{
    SlideSpeed = NewMaxSpeed;
    SlideAcceleration = NewMaxAcceleration;
}

float URZ_DarerOroriCharacterMovementComponent::GetMaxWalkingSpeed(float MoveSpeedMultiplier) const
{
    return (IsCrouching() ? MaxWalkSpeedCrouched : MaxWalkSpeed) * MoveSpeedMultiplier;
}

// Sprinting takes more than the wish: the character must be on the ground, which includes sliding,
// and not crouching. In the air the wish stays set and takes effect again on landing.
bool URZ_DarerOroriCharacterMovementComponent::GetShouldSprint() const
{
    return WantsToSprint && IsMovingOnGround() && !IsCrouching();
}

// The wishes are tested before the movement mode, and the first that applies decides. With a
// multiplier of 0.5, a sprint speed of 900 gives 450, while a flight speed of 1200 stays 1200,
// because flight is not scaled.
float URZ_DarerOroriCharacterMovementComponent::GetMaxSpeed() const
{
    const float M = GetMoveSpeedMultiplier();
    if (WantsToFly) return FlightSpeed;
    if (GetShouldSprint()) return M * SprintSpeed;
    if (WantsToSlowWalk) return M * SlowWalkSpeed;
    if (WantsToClimb) return M * ClimbSpeed;
    switch (MovementMode)
    {
    case MOVE_Walking:
    case MOVE_NavWalking: return M * (IsCrouching() ? MaxWalkSpeedCrouched : MaxWalkSpeed);
    // In the air the crouched speed is not used.
    case MOVE_Falling: return M * MaxWalkSpeed;
    case MOVE_Swimming: return MaxSwimSpeed;
    case MOVE_Flying: return MaxFlySpeed;
    case MOVE_Custom:
        // Slide and zipline speeds are returned unscaled; the remaining custom modes share
        // MaxCustomMovementSpeed.
        if (CustomMovementMode == CMOVE_Sliding) return SlideSpeed;
        if (CustomMovementMode == CMOVE_Zipline) return MaxZiplineSpeed;
        return MaxCustomMovementSpeed;
    default: return 0.0f;
    }
}

// The wishes again come before the mode, though here flight is tested last of the four. No speed
// multiplier is applied to an acceleration.
float URZ_DarerOroriCharacterMovementComponent::GetMaxAcceleration() const
{
    if (GetShouldSprint()) return SprintAcceleration;
    if (WantsToSlowWalk) return SlowWalkAcceleration;
    if (WantsToClimb) return ClimbAcceleration;
    if (WantsToFly) return FlightAcceleration;
    if (IsCustomMovementMode(CMOVE_Sliding)) return SlideAcceleration;
    if (IsCustomMovementMode(CMOVE_Parachute)) return ParachuteAcceleration;
    return MaxAcceleration;
}

bool URZ_DarerOroriCharacterMovementComponent::IsMovingOnGround() const
{
    // Sliding counts as ground movement, so the sprint, jump and crouch checks built on this
    // accept it as well.
    return UpdatedComponent && (MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking || IsCustomMovementMode(CMOVE_Sliding));
}

bool URZ_DarerOroriCharacterMovementComponent::IsFlying() const
{
    // Flight here is the custom mode; the engine's own MOVE_Flying does not count.
    return IsCustomMovementMode(CMOVE_Flight);
}

// ---- Wishes.

bool URZ_DarerOroriCharacterMovementComponent::IsLocallyControlledOwner() const
{
    const ACharacter* Character = GetCharacterOwner();
    return IsValid(Character) && Character->IsLocallyControlled();
}

void URZ_DarerOroriCharacterMovementComponent::SetWantToSprint(bool WantTo)
{
    // Sprinting and crouching exclude each other, so the crouch wish is dropped first, with a
    // server call of its own.
    if (WantTo) StopCrouch();
    // Set here before the server is told, so the local character reacts without waiting for the
    // round trip.
    WantsToSprint = WantTo;
    if (IsLocallyControlledOwner()) ServerSetSprint(WantsToSprint);
}

void URZ_DarerOroriCharacterMovementComponent::SetWantToWalk(bool WantTo)
{
    WantsToSlowWalk = WantTo;
    if (IsLocallyControlledOwner()) ServerSetWalk(WantsToSlowWalk);
}

void URZ_DarerOroriCharacterMovementComponent::SetWantToFlyFalse(bool ResetRotation)
{
    // Clears just the wish; the movement mode is not changed here.
    WantsToFly = false;
    if (ResetRotation) LevelRotation();
}

void URZ_DarerOroriCharacterMovementComponent::StartCrouch()
{
    // This is the engine's own crouch flag, which the base movement code acts on in its update.
    bWantsToCrouch = true;
    if (IsLocallyControlledOwner()) ServerSetCrouch(true);
}

void URZ_DarerOroriCharacterMovementComponent::StopCrouch()
{
    bWantsToCrouch = false;
    if (IsLocallyControlledOwner()) ServerSetCrouch(false);
}

// Registered as a reliable server function, so a call from the owning client runs
// ServerSetCrouch_Implementation on the server. The sprint and walk calls below take the same
// route.
void URZ_DarerOroriCharacterMovementComponent::ServerSetCrouch(bool WantTo)
{
    ProcessEventWithArgs(this, TEXT("ServerSetCrouch"), WantTo);
}

void URZ_DarerOroriCharacterMovementComponent::ServerSetSprint(bool WantTo)
{
    ProcessEventWithArgs(this, TEXT("ServerSetSprint"), WantTo);
}

void URZ_DarerOroriCharacterMovementComponent::ServerSetWalk(bool WantTo)
{
    ProcessEventWithArgs(this, TEXT("ServerSetWalk"), WantTo);
}

// The server side stores the wish and does not call the setters, which would try to send it again.
void URZ_DarerOroriCharacterMovementComponent::ServerSetCrouch_Implementation(bool WantTo)
{
    bWantsToCrouch = WantTo;
}

void URZ_DarerOroriCharacterMovementComponent::ServerSetSprint_Implementation(bool WantTo)
{
    // Repeats the exclusion of crouch and sprint on the server, so the outcome does not rest on
    // the separate crouch call.
    if (WantTo) bWantsToCrouch = false;
    WantsToSprint = WantTo;
}

void URZ_DarerOroriCharacterMovementComponent::ServerSetWalk_Implementation(bool WantTo)
{
    WantsToSlowWalk = WantTo;
}

// ---- Permissions.

bool URZ_DarerOroriCharacterMovementComponent::CanAttemptJump() const
{
    // A jump is the way off a rope or out of a slide, so neither asks IsJumpAllowed.
    if (IsCustomMovementMode(CMOVE_Zipline) || IsCustomMovementMode(CMOVE_Sliding)) return true;
    // With an immersion of 0.8 a swimmer may jump. At 1.0 the last line decides, and refuses,
    // because swimming is neither ground movement nor falling.
    if (IsSwimming() && SwimImmersionDepth < 1.0f) return true;
    return IsJumpAllowed() && (IsMovingOnGround() || IsFalling());
}

// Crouching is also accepted while falling, not just on the ground.
bool URZ_DarerOroriCharacterMovementComponent::CanCrouchInCurrentState() const
{
    if (!CanEverCrouch() || !UpdatedComponent) return false;
    return IsFalling() || IsMovingOnGround() || IsSliding();
}

// ---- Mode changes.

void URZ_DarerOroriCharacterMovementComponent::LevelRotation()
{
    if (!UpdatedComponent) return;
    const FRotator Current = UpdatedComponent->GetComponentRotation();
    // Keeps the heading and removes pitch and roll, which climbing, flight and the parachute can
    // leave behind.
    UpdatedComponent->SetWorldRotation(FRotator(0.0, Current.Yaw, 0.0));
}

// Unit vector from start to end whatever the direction of travel; zero when no rope is set.
FVector URZ_DarerOroriCharacterMovementComponent::ZiplineDirection() const
{
    return NormalIfLong(ZiplineEnd - ZiplineStart);
}

// Runs after the new mode is set. Each block compares the new mode with the previous one, and sets
// the mode up on entry or undoes it on exit. Modes left by any route are therefore cleaned up
// here, and the stop methods need not repeat it.
void URZ_DarerOroriCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
    // The custom number means something only if the previous mode was MOVE_Custom, so both are
    // compared.
    const auto Was = [&](uint8 Custom) { return PreviousMovementMode == MOVE_Custom && PreviousCustomMode == Custom; };

    if (IsSliding()) AddMappingContextNoOptions(InputMappingContextSlide, 1);
    else if (Was(CMOVE_Sliding)) RemoveMappingContext(InputMappingContextSlide);

    if (IsClimbing()) AddMappingContextNoOptions(InputMappingContextClimbing, 1);
    else if (Was(CMOVE_Climbing))
    {
        // Climbing can tilt the body against a wall, and the modes that follow expect it upright.
        LevelRotation();
        RemoveMappingContext(InputMappingContextClimbing);
    }

    if (IsInFlight())
    {
        // The sprint wish is dropped on entering flight so that it does not come back by itself on
        // landing, and the server is told the same.
        WantsToSprint = false;
        if (IsLocallyControlledOwner()) ServerSetSprint(false);
        AddMappingContextNoOptions(InputMappingContextFlight, 1);
    }
    else if (Was(CMOVE_Flight))
    {
        RemoveMappingContext(InputMappingContextFlight);
        // From flight straight into climbing the rotation is left alone, since climbing orients
        // the body itself.
        if (!IsClimbing()) LevelRotation();
    }

    if (IsZiplining())
    {
        // On the rope ZiplineSpeed carries the motion. Velocity is emptied so that leaving the
        // rope does not add it on top.
        Velocity = FVector::ZeroVector;
        // Snapping needs ZiplineStart and ZiplineEnd, which StartZiplining sets before it changes
        // the mode.
        SnapToZiplineLocation();
        SnapToZiplineRotation();
        AddMappingContextNoOptions(InputMappingContextZipline, 1);
    }
    else if (Was(CMOVE_Zipline))
    {
        const FVector Dir = ZiplineDirection();
        // Turns the rope speed back into velocity so the character leaves with its momentum: along
        // (1,0,0) a speed of -500 adds -500 to X. This has to happen before the speed and the ends
        // are cleared below, as the direction is computed from them.
        if (!Dir.IsZero()) Velocity += Dir * static_cast<double>(ZiplineSpeed);
        ZiplineSpeed = 0.0f;
        ZiplineStart = FVector::ZeroVector;
        ZiplineEnd = FVector::ZeroVector;
        RemoveMappingContext(InputMappingContextZipline);
    }

    if (IsParachuting())
    {
        // The scale goes into GetGravityZ, which PhysParachute uses for the fall.
        GravityScale = ParachuteGravityScale;
        // Added at the priority of the walking context rather than above it.
        AddMappingContextNoOptions(InputMappingContextParachute, -1);
    }
    else if (Was(CMOVE_Parachute))
    {
        GravityScale = DefaultGravityScale;
        RemoveMappingContext(InputMappingContextParachute);
        // Climbing and the zipline set the body's rotation themselves, so it is not levelled on
        // the way into them.
        if (!IsClimbing() && !IsZiplining()) LevelRotation();
    }

    if (IsExternalMovement())
    {
        // External movement replaces the walking input altogether, where the other modes lay their
        // context over it. Leaving it puts the walking context back at the priority SetupInput
        // used.
        RemoveMappingContext(InputMappingContextWalking);
        AddMappingContextNoOptions(InputMappingContextExternal, 1);
    }
    else if (Was(CMOVE_External))
    {
        RemoveMappingContext(InputMappingContextExternal);
        AddMappingContextNoOptions(InputMappingContextWalking, -1);
    }

    UpdateLandingStateOnModeChange(PreviousMovementMode);
    UCharacterMovementComponent::OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
}

void URZ_DarerOroriCharacterMovementComponent::OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity)
{
    UpdateAfterMovement(OldVelocity);
}

// ---- Custom modes.

void URZ_DarerOroriCharacterMovementComponent::PhysCustom(float deltaTime, int32 Iterations)
{
    if (IsClimbing()) PhysClimbingDelegate.Broadcast(deltaTime, Iterations);
    else if (CustomMovementMode == CMOVE_Flight) PhysFlightDelegate.Broadcast(deltaTime, Iterations);
    else if (CustomMovementMode == CMOVE_Sliding) PhysSlideDelegate.Broadcast(deltaTime, Iterations);
    else if (CustomMovementMode == CMOVE_Zipline) PhysZipline(deltaTime, Iterations);
    else if (CustomMovementMode == CMOVE_Parachute) PhysParachute(deltaTime, Iterations);
    else if (CustomMovementMode == CMOVE_External) PhysExternalDelegate.Broadcast(deltaTime, Iterations);
    // Called for all custom modes, after their own step.
    Super::PhysCustom(deltaTime, Iterations);
}

void URZ_DarerOroriCharacterMovementComponent::StartSlide()
{
    SetMovementMode(MOVE_Custom, CMOVE_Sliding);
    // Set after the mode change, because the engine's handling of a mode other than walking clears
    // the flag. With it, crouching keeps the feet in place instead of the capsule's centre.
    bCrouchMaintainsBaseLocation = true;
}

void URZ_DarerOroriCharacterMovementComponent::EndSlide()
{
    // Calling this outside a slide does nothing, so it cannot pull the character out of another
    // mode.
    if (!IsSliding() || !UpdatedComponent) return;
    // The floor is looked up now because its result picks the next mode: walking on a blocking
    // hit, otherwise falling.
    UpdateCurrentFloor(false);
    SetMovementMode(CurrentFloor.bBlockingHit ? MOVE_Walking : MOVE_Falling);
}

void URZ_DarerOroriCharacterMovementComponent::StartExternalMovement()
{
    SetMovementMode(MOVE_Custom, CMOVE_External);
    // Whatever drives the character from here starts from rest.
    StopMovementImmediately();
}

void URZ_DarerOroriCharacterMovementComponent::EndExternalMovement()
{
    // The present mode is not checked, so this is to be called only during external movement; from
    // another mode it would switch to walking or falling as well.
    if (!UpdatedComponent) return;
    UpdateCurrentFloor(false);
    SetMovementMode(CurrentFloor.bBlockingHit ? MOVE_Walking : MOVE_Falling);
}

void URZ_DarerOroriCharacterMovementComponent::StartParachuting()
{
    const AActor* Owner = GetOwner();
    // The wind is drawn by the authority alone and reaches the clients by replication, so the
    // copies drift alike.
    if (Owner && Owner->HasAuthority())
    {
        const FVector Random = FMath::VRand();
        // VRand gives a unit vector, so the horizontal wind cannot exceed ParachuteMaxWind: an X
        // of 0.6 with a maximum of 100 gives 60. The vertical part is dropped.
        CurrentParachuteWind = FVector(Random.X * ParachuteMaxWind, Random.Y * ParachuteMaxWind, 0.0);
    }
    SetMovementMode(MOVE_Custom, CMOVE_Parachute);
}

void URZ_DarerOroriCharacterMovementComponent::StopParachuting()
{
    // Cleared so that the wind of this jump does not carry over into the next one.
    CurrentParachuteWind = FVector::ZeroVector;
    SetMovementMode(MOVE_Falling);
}

void URZ_DarerOroriCharacterMovementComponent::StartZiplining(const FVector& Start, const FVector& End)
{
    // A zero vector stands for no rope, so a rope with an end exactly at the world origin is
    // refused too.
    if (Start.IsZero() || End.IsZero()) return;
    // The ends are stored first, because both the velocity alignment and the snapping on mode
    // entry work on them.
    ZiplineStart = Start;
    ZiplineEnd = End;
    Acceleration = FVector::ZeroVector;
    // Below 0.0001 on all axes the character counts as standing still, and there is no direction
    // to align.
    if (Velocity.GetAbsMax() > 0.0001) AlignVelocityWithZipline();
    else Velocity = FVector::ZeroVector;
    SetMovementMode(MOVE_Custom, CMOVE_Zipline);
}

void URZ_DarerOroriCharacterMovementComponent::StopZiplining()
{
    // Speed, ends and input context are dealt with in OnMovementModeChanged, which also hands the
    // rope speed back to Velocity.
    SetMovementMode(MOVE_Falling);
}

// ---- Zipline.

FVector URZ_DarerOroriCharacterMovementComponent::GetCurrentLocationOnZipline() const
{
    const FVector Root = UpdatedComponent ? UpdatedComponent->GetComponentLocation() : FVector::ZeroVector;
    // The point on the rope that belongs to the body: a body at Z 300 with an offset of 80 is at
    // 220 on the rope.
    return FVector(Root.X, Root.Y, Root.Z - ZiplineVerticalOffset);
}

// The direction of travel. At rest it is the downhill direction, the one gravity would start the
// ride in; on a level rope it points to the end.
FVector URZ_DarerOroriCharacterMovementComponent::GetDirectionAlongZipline() const
{
    const FVector D = ZiplineDirection();
    if (ZiplineSpeed > 0.0f) return D;
    if (ZiplineSpeed < 0.0f) return -D;
    return D.Z > 0.0 ? -D : D;
}

FVector URZ_DarerOroriCharacterMovementComponent::GetDirectionToOtherEndOfZipline() const
{
    // Looks from the nearer end to the farther one, whatever the speed. At equal distance the
    // start counts as nearer.
    const bool bStartNearer = !(FVector::DistSquared(ZiplineEnd, GetCurrentLocationOnZipline()) < FVector::DistSquared(ZiplineStart, GetCurrentLocationOnZipline()));
    return NormalIfLong(bStartNearer ? ZiplineEnd - ZiplineStart : ZiplineStart - ZiplineEnd);
}

bool URZ_DarerOroriCharacterMovementComponent::GetIsCloserToStartOfZiplineRope() const
{
    const FVector P = GetCurrentLocationOnZipline();
    // Compared in single precision; at equal distance the result is false.
    return static_cast<float>(FVector::DistSquared(ZiplineStart, P)) < static_cast<float>(FVector::DistSquared(ZiplineEnd, P));
}

float URZ_DarerOroriCharacterMovementComponent::GetZiplineSpeedNormalized() const
{
    // A speed of -1500 with a maximum of 2000 gives 0.75. Without a positive maximum the result is
    // 0, which avoids a division by zero.
    return MaxZiplineSpeed > 0.0f ? FMath::Clamp(FMath::Abs(ZiplineSpeed) / MaxZiplineSpeed, 0.0f, 1.0f) : 0.0f;
}

// Integrates the signed rope speed over one step. Climbing comes before braking, and braking
// before the free ride, so holding several inputs applies just the first.
void URZ_DarerOroriCharacterMovementComponent::UpdateZiplineSpeed(float dt)
{
    const FVector Dir = ZiplineDirection();
    const bool bPointsUp = Dir.Z > 0.0;
    // The rope's direction turned so that it never points up.
    const FVector Down = NormalIfLong(bPointsUp ? -Dir : Dir);
    // The sine of the rope's slope: 0 for a level rope, 0.5 for a drop of 30 degrees, 1 for a
    // vertical one.
    const double SlopeSine = Down | FVector(0.0, 0.0, -1.0);
    // Negative under normal gravity. With -980, a slope sine of 0.5 and a dt of 0.1, a rope whose
    // end is lower gains 49, toward its end. One whose end is higher gains -49, toward its start.
    const double G = GetGravityZ();
    // Gravity along the rope, always downhill.
    double GravityDelta = bPointsUp ? G * SlopeSine * dt : -G * SlopeSine * dt;
    if (!bPointsUp && IsZiplineAccelerating && FMath::Abs(GravityDelta) < ZiplineMinimumAcceleration * dt)
    {
        // Raises a weak pull to the minimum on a shallow rope while accelerating. On a level rope
        // the pull is 0 and has no sign, so it stays 0.
        GravityDelta = SignOf(GravityDelta) * ZiplineMinimumAcceleration * dt;
    }

    double Speed = ZiplineSpeed;
    if (IsZiplineClimbing)
    {
        // Climbing goes uphill, against gravity's pull. A level rope has no uphill, so there the
        // input direction decides which way to go.
        const double Climb = Dir.Z == 0.0 ? SignOf(ZiplineInputDirection | Dir) : -SignOf(GravityDelta);
        const double Target = Climb * ZiplineClimbSpeed;
        // Within 0.0001 the target is taken exactly. Otherwise the speed moves toward it by a
        // limited amount: from 0 toward 200 with an acceleration of 500 and a dt of 0.1 it becomes
        // 50.
        if (FMath::Square(Target - Speed) < RopeTolerance) Speed = Target;
        else Speed += FMath::Clamp(Target - Speed, -static_cast<double>(ZiplineClimbAcceleration) * dt, static_cast<double>(ZiplineClimbAcceleration) * dt);
    }
    else if (IsZiplineBraking)
    {
        if (Speed * Speed < RopeTolerance)
        {
            Speed = 0.0;
        }
        else
        {
            // A deceleration (proportional to the speed, at least the minimum) over the step.
            const double Step = FMath::Max(FMath::Abs(Speed) * ZiplineSpeedRelativeBrakeRate, static_cast<double>(ZiplineMinimumBrakeRate)) * dt;
            // Braking ends at 0 and does not reverse the ride. With a relative rate of 0.5, a
            // minimum of 200 and a dt of 0.1, a speed of 1000 drops by 50 to 950, while 100 drops
            // by 20 to 80, because the minimum applies.
            Speed = Speed > 0.0 ? FMath::Max(0.0, Speed - Step) : FMath::Min(0.0, Speed + Step);
        }
    }
    else
    {
        double Factor = ZiplineDefaultAcceleration;
        // Riding the way gravity pulls uses the Down factor, riding against it the Up factor. At
        // rest on a slope the signs differ, so the start uses the Up factor.
        if (IsZiplineAccelerating) Factor = SignOf(GravityDelta) == SignOf(Speed) ? ZiplineIncreasedAccelerationDown : ZiplineIncreasedAccelerationUp;
        Speed += Factor * GravityDelta;
    }
    // The limit holds in both directions: -2500 with a maximum of 2000 is stored as -2000.
    ZiplineSpeed = static_cast<float>(FMath::Clamp(Speed, -static_cast<double>(MaxZiplineSpeed), static_cast<double>(MaxZiplineSpeed)));
}

// One step on the rope: read the input, turn the body, update the speed, move along the rope, then
// deal with a hit or the rope's end. Time beyond this step goes to StartNewPhysics.
void URZ_DarerOroriCharacterMovementComponent::PhysZipline(float deltaTime, int32 Iterations)
{
    // Ends the chain of steps when hardly any time is left or the iteration limit is reached.
    if (deltaTime < MIN_TICK_TIME || Iterations >= MaxSimulationIterations || !UpdatedComponent) return;
    const float TimeTick = GetSimulationTimeStep(deltaTime, Iterations);
    const float RemainingTime = deltaTime - TimeTick;
    RestorePreAdditiveRootMotionVelocity();

    UpdateZiplineInputDirection();
    // At rest the body keeps its heading.
    if (ZiplineSpeed != 0.0f)
    {
        const FRotator Current = UpdatedComponent->GetComponentRotation();
        // Only the yaw follows the rope; pitch and roll are kept.
        const FRotator Target(Current.Pitch, GetDirectionAlongZipline().Rotation().Yaw, Current.Roll);
        // The faster the ride, the quicker the turn: a speed of 800 with a rate of 0.1 gives 80
        // degrees per second. Climbing is slow, so it has a fixed rate of its own.
        const float Rate = IsZiplineClimbing ? ZiplineYawRotationRateClimbing : FMath::Abs(ZiplineSpeed) * ZiplineYawRotationRate;
        if (ACharacter* Character = GetCharacterOwner()) Character->SetActorRotation(FMath::RInterpConstantTo(Current, Target, TimeTick, Rate));
    }
    UpdateZiplineSpeed(TimeTick);

    // Along the rope, stopping exactly at the end it runs toward.
    const FVector Dir = ZiplineDirection();
    const FVector P = GetCurrentLocationOnZipline();
    // The sign of the speed tells which end lies ahead; a speed of 0 counts as heading for the
    // end.
    const FVector TargetEnd = ZiplineSpeed >= 0.0f ? ZiplineEnd : ZiplineStart;
    const FVector OtherEnd = ZiplineSpeed >= 0.0f ? ZiplineStart : ZiplineEnd;
    double Step = static_cast<double>(ZiplineSpeed) * TimeTick;
    const double ToEnd = (TargetEnd - P).Size();
    bool bReachedEnd = false;
    if (FMath::Abs(Step) >= ToEnd)
    {
        bReachedEnd = true;
        // With 30 left and a step of 45 the move is cut to 30. The sign is kept, because the move
        // is measured along the direction from start to end.
        Step = SignOf(Step) * ToEnd;
    }
    else if ((TargetEnd - P).GetAbsMax() > 1.0 && (OtherEnd - P).GetAbsMax() > 1.0 && ((OtherEnd - P) | (TargetEnd - P)) > 0.0)
    {
        // Both ends on the same side: past the rope.
        bReachedEnd = true;
        // On a rope from X 0 to 1000, a body at 1010 sees both ends behind it, so the dot product
        // is positive. It does not move in this step and is treated as having arrived. The
        // distance check of 1 on both ends keeps a body right at an end out of this case.
        Step = 0.0;
    }
    FHitResult Hit;
    // Swept, so that an obstacle on the way stops the ride; the hit is evaluated below.
    SafeMoveUpdatedComponent(Dir * Step, UpdatedComponent->GetComponentQuat(), true, Hit);

    const AActor* Owner = GetOwner();
    // Changing ropes or letting go is decided by the authority; other copies stay at the rope's
    // end until that reaches them.
    if (Owner && Owner->HasAuthority() && (Hit.bBlockingHit || bReachedEnd))
    {
        // A blocked ride ends without looking for another rope.
        if (!Hit.bBlockingHit && TryGetNextZipline())
        {
            // The body is placed on the rope before the velocity is redirected, and listeners are
            // told last, when both are done.
            SnapToZiplineLocation();
            RedirectVelocityToZipline();
            OnZiplineRopeChange.Broadcast();
        }
        else
        {
            // OnMovementModeChanged then turns the remaining rope speed into velocity.
            SetMovementMode(MOVE_Falling);
        }
    }
    // Continues in whatever mode is set by now: after letting go, the rest of the frame is already
    // spent falling.
    StartNewPhysics(RemainingTime, Iterations + 1);
}

// ---- Parachute.

void URZ_DarerOroriCharacterMovementComponent::PhysParachute(float deltaTime, int32 Iterations)
{
    // The same limits as on the zipline: too little time or too many iterations end the stepping.
    if (deltaTime < MIN_TICK_TIME || Iterations >= MaxSimulationIterations || !UpdatedComponent) return;
    const float TimeTick = GetSimulationTimeStep(deltaTime, Iterations);
    const float RemainingTime = deltaTime - TimeTick;
    RestorePreAdditiveRootMotionVelocity();
    ACharacter* Character = GetCharacterOwner();

    // Face along the horizontal velocity.
    FRotator Rotation = UpdatedComponent->GetComponentRotation();
    // Without horizontal motion there is no heading to turn to, and the body keeps its own.
    if (Velocity.X != 0.0 || Velocity.Y != 0.0)
    {
        const FRotator Target(Rotation.Pitch, FVector(Velocity.X, Velocity.Y, 0.0).Rotation().Yaw, Rotation.Roll);
        // Turns at a constant rate: at 90 degrees per second a step of 0.1 s turns by up to 9
        // degrees.
        Rotation = FMath::RInterpConstantTo(Rotation, Target, TimeTick, ParachuteTurnRate);
        if (Character) Character->SetActorRotation(Rotation);
    }
    // Lean into the input and the drift.
    {
        const FVector Horizontal(Velocity.X, Velocity.Y, 0.0);
        // The lean grows with the horizontal speed: 600 with a scale of 1200 gives 0.5.
        const double Lean = Horizontal.Size() / ParachuteLeanSpeedScale;
        // Input and drift are reduced to pure directions, and ones that are nearly zero to
        // nothing, so that their size does not add to the lean.
        const FVector A = Acceleration.SizeSquared() < 1e-8 ? FVector::ZeroVector : (Acceleration.IsUnit() ? Acceleration : Acceleration.GetSafeNormal());
        const FVector H = Horizontal.SizeSquared() < 1e-8 ? FVector::ZeroVector : Horizontal.GetSafeNormal();
        // The wanted up vector is straight up, pulled toward the input and the drift. Without
        // input and with a lean of 0.5 along X it is (0.5,0,1) before normalizing, a tilt of about
        // 27 degrees.
        const FVector DesiredUp = (A + FVector(0.0, 0.0, 1.0) + Lean * H).GetSafeNormal();
        const FQuat Quat = UpdatedComponent->GetComponentQuat();
        double Pitch = 0.0;
        double Roll = 0.0;
        SlopeDegreeAngles(Quat.GetRightVector(), DesiredUp, Quat.GetUpVector(), Pitch, Roll);
        // Read again because the turn above has already changed the rotation; its yaw is kept
        // here.
        const FRotator Current = UpdatedComponent->GetComponentRotation();
        // Eases toward the lean, quickly at first and slower near the target, unlike the constant
        // turning above.
        const FRotator Leaned = FMath::RInterpTo(Current, FRotator(Pitch, Current.Yaw, Roll), TimeTick, ParachuteLeanInterpSpeed);
        if (Character) Character->SetActorRotation(Leaned);
    }
    // Velocity.
    CalcVelocity(TimeTick, 0.0f, false, GetMaxBrakingDeceleration());
    // Damps the sideways motion only: 600 with a damping of 0.5 and a step of 0.1 becomes 570. The
    // fall is handled separately below.
    Velocity.X -= TimeTick * ParachuteLateralDamping * Velocity.X;
    Velocity.Y -= TimeTick * ParachuteLateralDamping * Velocity.Y;
    const AActor* Owner = GetOwner();
    if (Owner && Owner->HasAuthority())
    {
        const FVector Random = FMath::VRand();
        // The wind wanders by a small random amount in each step instead of being drawn anew, so
        // it changes gradually.
        CurrentParachuteWind.X += TimeTick * Random.X * ParachuteWindChangeRate;
        CurrentParachuteWind.Y += TimeTick * Random.Y * ParachuteWindChangeRate;
        const FVector HorizontalWind(CurrentParachuteWind.X, CurrentParachuteWind.Y, 0.0);
        // A wind that has grown too strong keeps its direction: (300,400) has a size of 500 and
        // with a maximum of 250 becomes (150,200).
        if (HorizontalWind.Size() > ParachuteMaxWind) CurrentParachuteWind = HorizontalWind.GetSafeNormal() * static_cast<double>(ParachuteMaxWind);
    }
    // The wind works as an acceleration, not as a speed: 60 over a step of 0.1 adds 6.
    Velocity += static_cast<double>(TimeTick) * CurrentParachuteWind;
    // GetGravityZ is negative, so the negated gravity direction times it points down again. This
    // way the fall follows the gravity direction set on the component.
    Velocity = NewFallVelocity(Velocity, -GetGravityDirection() * static_cast<double>(GetGravityZ()), TimeTick);
    // Both values are negative in a fall, so the subtraction slows it: at -1000 with a damping of
    // 0.5 and a step of 0.1 the speed becomes -950. Falls slower than the threshold are left
    // alone.
    if (Velocity.Z < ParachuteFastFallThreshold) Velocity.Z -= ParachuteFastFallDamping * Velocity.Z * TimeTick;

    FHitResult Hit;
    SafeMoveUpdatedComponent(Velocity * static_cast<double>(TimeTick), UpdatedComponent->GetComponentQuat(), true, Hit);
    // Any blocking contact ends the parachute, a wall as well as the ground. The falling mode then
    // takes over and can find the landing.
    if (Hit.bBlockingHit)
    {
        CurrentParachuteWind = FVector::ZeroVector;
        SetMovementMode(MOVE_Falling);
    }
    StartNewPhysics(RemainingTime, Iterations + 1);
}

// ---- Swimming.

void URZ_DarerOroriCharacterMovementComponent::SetSwimImmersionDepth(float NewDepth)
{
    // Stored before the broadcast, so listeners and CanAttemptJump see the new depth. The event is
    // raised on each call, even when the depth is unchanged.
    SwimImmersionDepth = NewDepth;
    OnSwimImmersionUpdated.Broadcast(NewDepth);
}

void URZ_DarerOroriCharacterMovementComponent::ApplyWaterFlow(float DeltaTime)
{
    if (SwimStreamVelocity.IsZero() || !UpdatedComponent) return;
    // Carried by the stream; what it meets does not matter further.
    FHitResult StreamHit;
    // The stream moves the body directly and is not added to Velocity, so the drift stops as soon
    // as the stream does.
    SafeMoveUpdatedComponent(SwimStreamVelocity * static_cast<double>(DeltaTime), UpdatedComponent->GetComponentQuat(), true, StreamHit);
}

// ---- Simulated copies.

void URZ_DarerOroriCharacterMovementComponent::SimulateMovement(float DeltaTime)
{
    if (!IsSliding())
    {
        Super::SimulateMovement(DeltaTime);
        return;
    }
    ACharacter* Character = GetCharacterOwner();
    if (!Character || !UpdatedComponent) return;
    FCollisionScope Collision(*this);
    const bool bIsSimulatedProxy = Character->GetLocalRole() == ROLE_SimulatedProxy;
    const FRepMovement& Rep = Character->ReplicatedMovement;
    // All zeros means no replicated movement has arrived yet, and simulating would work from a
    // position that was never sent.
    if (bIsSimulatedProxy && Rep.Location.IsZero() && Rep.Rotation.GetNormalized().IsZero() && Rep.LinearVelocity.IsZero()) return;
    if (Character->GetReplicatedBasedMovement().IsBaseUnresolved())
    {
        UE_LOG(LogCharacterMovement, Verbose, TEXT("Base for simulated character '%s' is not resolved on client, skipping SimulateMovement"),
               *Character->GetName());
        return;
    }
    bool bHandledNetUpdate = false;
    if (bIsSimulatedProxy && bNetworkUpdateReceived)
    {
        // Consumed here, so that one update is handled once. The local flag remembers it for the
        // prediction step below.
        bNetworkUpdateReceived = false;
        bHandledNetUpdate = true;
        UE_LOG(LogCharacterMovement, Verbose, TEXT("Proxy %s received net update"), *Character->GetName());
        if (bNetworkMovementModeChanged)
        {
            bNetworkMovementModeChanged = false;
            const uint8 Mode = Character->ReplicatedMovementMode;
            // The replicated mode is applied before moving. A value outside the engine's modes
            // becomes MOVE_None.
            SetMovementMode(Mode < MOVE_MAX ? static_cast<EMovementMode>(Mode) : MOVE_None, Character->ReplicatedCustomMode);
        }
        else if (bJustTeleported || bForceNextFloorCheck)
        {
            // The mode is unchanged but the position may have jumped, so the stored floor is no
            // longer reliable.
            UpdateCurrentFloor(false);
            bForceNextFloorCheck = false;
        }
    }
    else if (bForceNextFloorCheck)
    {
        UpdateCurrentFloor(false);
        bForceNextFloorCheck = false;
    }
    // A server velocity of zero on the ground means the character has stopped. Without this the
    // copy would go on sliding with its old velocity.
    if (bIsSimulatedProxy && (Character->bSimGravityDisabled || (IsMovingOnGround() && Rep.LinearVelocity.IsZero()))) Velocity = FVector::ZeroVector;
    MaybeUpdateBasedMovement(DeltaTime);
    // Taken after the base's movement, so that FinishMove compares against the start of the
    // character's own move.
    const FVector OldLocation = UpdatedComponent->GetComponentLocation();
    const FVector OldVelocity = Velocity;
    UpdateProxyAcceleration();
    // The update has just placed the character; predicting on top of it in the same frame can be
    // switched off by this setting.
    if (bHandledNetUpdate && bNetworkSkipProxyPredictionOnNetUpdate)
    {
        UE_LOG(LogCharacterMovement, Verbose, TEXT("Proxy %s SKIPPING simulate movement"), *Character->GetName());
    }
    else
    {
        // Along the last velocity, without looking for a floor.
        UE_LOG(LogCharacterMovement, Verbose, TEXT("Proxy %s simulating movement"), *Character->GetName());
        const FVector Delta = Velocity * static_cast<double>(DeltaTime);
        if (!Delta.IsZero())
        {
            FHitResult Hit;
            SafeMoveUpdatedComponent(Delta, UpdatedComponent->GetComponentQuat(), true, Hit);
            // The rest of the move goes along the obstacle: a hit at time 0.25 leaves 0.75 of the
            // way.
            if (Hit.IsValidBlockingHit()) SlideAlongSurface(Delta, 1.0f - Hit.Time, Hit.Normal, Hit, true);
        }
    }
    // The acceleration set by UpdateProxyAcceleration was an estimate for this step and is not
    // kept.
    Acceleration = FVector::ZeroVector;
    FinishMove(DeltaTime, OldLocation, OldVelocity);
}

// ---- Script wrappers.

void URZ_DarerOroriCharacterMovementComponent::DoFindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation)
{
    FCollisionScope Collision(*this);
    FindFloor(CapsuleLocation, OutFloorResult, bCanUseCachedLocation);
}

void URZ_DarerOroriCharacterMovementComponent::DoMoveAlongFloor(const FVector& InVelocity, float DeltaSeconds)
{
    FCollisionScope Collision(*this);
    // The floor is refreshed first, since moving along it relies on CurrentFloor. The argument is
    // true when no component of the velocity exceeds 0.0001.
    UpdateCurrentFloor(InVelocity.GetAbsMax() <= 0.0001);
    FStepDownResult StepDown;
    MoveAlongFloor(InVelocity, DeltaSeconds, &StepDown);
}

void URZ_DarerOroriCharacterMovementComponent::DoMoveComponent(USceneComponent* SceneComponent, const FVector& Delta, const FRotator& NewRotation, bool Sweep)
{
    if (!SceneComponent) return;
    // The updated component has to go through the movement code, which can sweep it. Other
    // components are simply placed at their new position, and Sweep has no effect on them.
    if (SceneComponent == UpdatedComponent)
    {
        MoveUpdatedComponent(Delta, NewRotation, Sweep);
        return;
    }
    SceneComponent->SetWorldLocationAndRotation(SceneComponent->GetComponentLocation() + Delta, NewRotation);
}

void URZ_DarerOroriCharacterMovementComponent::DoSafeMoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool Sweep, FHitResult& OutHit)
{
    SafeMoveUpdatedComponent(Delta, NewRotation, Sweep, OutHit);
}

void URZ_DarerOroriCharacterMovementComponent::DoStartFalling(int32 Iterations, float remainingTime, float timeTick, const FVector& Delta, const FVector& subLoc)
{
    StartFalling(Iterations, remainingTime, timeTick, Delta, subLoc);
}
