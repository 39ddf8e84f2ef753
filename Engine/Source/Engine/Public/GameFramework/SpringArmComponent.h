#pragma once

#include "Components/SceneComponent.h"
#include "Physics/CollisionChannel.h"

struct FHitResult;

// Keeps its children (a camera) at a distance behind its origin, pulled in by a sphere probe when
// something is in the way, with optional lag of location and rotation. The end point is its socket
// (SocketName): GetSocketTransform gives where a child attached there stands.
class USpringArmComponent : public USceneComponent
{
    DECLARE_CLASS(USpringArmComponent, USceneComponent)

public:
    USpringArmComponent();

    static const FName SocketName;

    float TargetArmLength = 300.0f;
    // Offset at the end of the arm, in the arm's rotation.
    FVector SocketOffset = FVector::ZeroVector;
    // Offset of the arm's origin, in world space.
    FVector TargetOffset = FVector::ZeroVector;
    float ProbeSize = 12.0f;
    ECollisionChannel ProbeChannel = ECC_Camera;
    bool bDoCollisionTest = true;
    bool bUsePawnControlRotation = false;
    bool bInheritPitch = true;
    bool bInheritYaw = true;
    bool bInheritRoll = true;
    bool bEnableCameraLag = false;
    bool bEnableCameraRotationLag = false;
    bool bUseCameraLagSubstepping = true;
    float CameraLagSpeed = 10.0f;
    float CameraRotationLagSpeed = 10.0f;
    float CameraLagMaxTimeStep = 1.0f / 60.0f;
    float CameraLagMaxDistance = 0.0f;
    bool bClampToMaxPhysicsDeltaTime = false;
    // The longest step the clamp allows (the engine's physics settings' maximum delta time).
    float MaxPhysicsDeltaTime = 1.0f / 30.0f;

    // The rotation the arm wants: the pawn's control rotation (for the inherited axes) or its own.
    FRotator GetTargetRotation() const;
    // Where a child at the socket stands, in world space.
    FTransform GetSocketTransform() const;
    FVector GetUnfixedCameraPosition() const { return UnfixedCameraPosition; }
    bool IsCollisionFixApplied() const { return bIsCameraFixed; }

    void OnRegister() override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

    // One update of the arm.
    virtual void UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime);
    // The location after a probe: the hit when something was hit, else the desired one.
    virtual FVector BlendLocations(const FVector& DesiredArmLocation, const FVector& TraceHitLocation, bool bHitSomething, float DeltaTime);

protected:
    // Lag of rotation and location as the engine does it; helpers for subclasses that replace the update.
    FRotator ApplyRotationLag(const FRotator& DesiredRot, float DeltaTime);
    FVector ApplyLocationLag(const FVector& ArmOrigin, float DeltaTime);
    // Stores the camera's world transform as the socket's transform relative to the arm.
    void SetSocketFromWorld(const FRotator& CameraRotation, const FVector& CameraLocation);

    bool bIsCameraFixed = false;
    FVector UnfixedCameraPosition = FVector::ZeroVector;
    FVector PreviousDesiredLoc = FVector::ZeroVector;
    FVector PreviousArmOrigin = FVector::ZeroVector;
    FRotator PreviousDesiredRot = FRotator::ZeroRotator;
    FVector RelativeSocketLocation = FVector::ZeroVector;
    FQuat RelativeSocketRotation = FQuat::Identity;
};
