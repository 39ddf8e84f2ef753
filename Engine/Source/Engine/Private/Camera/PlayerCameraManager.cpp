/*
 * Follows a view target and copies its location and rotation each tick as the camera's point of
 * view. InitializeFor ties the manager to a player controller and picks its pawn as the first
 * target. Whenever a target is missing or no longer valid, the controller takes its place.
 */
#include "Camera/PlayerCameraManager.h"

#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(APlayerCameraManager)
    .Property("PCOwner", &ThisClass::PCOwner, CPF_Transient)
    .Property("ViewTarget", &ThisClass::ViewTarget, CPF_Transient);

APlayerCameraManager::APlayerCameraManager()
{
    PrimaryActorTick.bCanEverTick = true;
    // After the frame's movement, so the camera shows where its target ended up.
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
    bHidden = true;
    bReplicates = false;
}

void APlayerCameraManager::InitializeFor(APlayerController* PC)
{
    // Must come before SetViewTarget, which falls back to PCOwner when the controller has no pawn
    // yet.
    PCOwner = PC;
    SetViewTarget(PC ? static_cast<AActor*>(PC->GetPawn()) : nullptr);
    // Fills in the camera position now rather than at the first tick.
    UpdateCamera(0.0f);
}

void APlayerCameraManager::SetViewTarget(AActor* NewViewTarget)
{
    ViewTarget = IsValid(NewViewTarget) ? NewViewTarget : static_cast<AActor*>(PCOwner.Get());
}

AActor* APlayerCameraManager::GetViewTarget() const
{
    return IsValid(ViewTarget.Get()) ? ViewTarget.Get() : nullptr;
}

void APlayerCameraManager::UpdateCamera(float DeltaTime)
{
    // The target may have been destroyed since the last update; null selects the controller. If
    // that is invalid too, the camera keeps its last location and rotation.
    if (!IsValid(ViewTarget.Get())) SetViewTarget(nullptr);
    if (const AActor* Target = GetViewTarget())
    {
        CameraLocation = Target->GetActorLocation();
        CameraRotation = Target->GetActorRotation();
    }
}

void APlayerCameraManager::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UpdateCamera(DeltaSeconds);
}
