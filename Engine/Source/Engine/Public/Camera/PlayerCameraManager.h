#pragma once

#include "GameFramework/Actor.h"

class APlayerController;

// The camera of one player controller. It views from its view target (the possessed pawn, or the
// controller itself) and keeps the camera's place as of its last update: once a frame after the
// world's movement, or at once through UpdateCamera. No lenses, blends, shakes or fades here.
class APlayerCameraManager : public AActor
{
    DECLARE_CLASS(APlayerCameraManager, AActor)

public:
    APlayerCameraManager();

    // Makes this the camera of the controller, viewing from its pawn or, without one, from it.
    virtual void InitializeFor(APlayerController* PC);

    // The actor the camera views from; a null target means the owning controller.
    void SetViewTarget(AActor* NewViewTarget);
    AActor* GetViewTarget() const;

    // Takes the camera's place from the view target now (a target that has gone gives the view back
    // to the owning controller).
    virtual void UpdateCamera(float DeltaTime);
    FVector GetCameraLocation() const { return CameraLocation; }
    FRotator GetCameraRotation() const { return CameraRotation; }
    // The camera's horizontal field of view, in degrees.
    float GetFOVAngle() const { return DefaultFOV; }
    float DefaultFOV = 90.0f;

    void Tick(float DeltaSeconds) override;
    // The camera is its controller's: it goes on showing the player in players-only mode.
    bool ShouldTickIfViewportsOnly() const override { return PCOwner != nullptr; }

    TObjectPtr<APlayerController> PCOwner;
    TObjectPtr<AActor> ViewTarget;

private:
    FVector CameraLocation = FVector::ZeroVector;
    FRotator CameraRotation = FRotator::ZeroRotator;
};
