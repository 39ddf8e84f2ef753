/*
 * Moves a drone directly from its pending input each tick, without acceleration, and keeps it
 * within FlyRadius of the pawn it was launched from. The tick turns input into a velocity and
 * hands the step to MoveUpdatedComponent, which bounds it through LeashDelta before the base class
 * carries it out.
 */
#include "Construction/RZ_DroneMovementComponent.h"

#include "Components/SceneComponent.h"
#include "Construction/RZ_DronePawn.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_DroneMovementComponent)
    .Property("FlyRadius", &ThisClass::FlyRadius, CPF_Edit | CPF_BlueprintVisible)
    .Property("MaxSpeed", &ThisClass::MaxSpeed, CPF_Edit | CPF_BlueprintVisible);

void URZ_DroneMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // Input is consumed before the early return, so a skipped frame does not pass its input on to
    // the next. The clamp keeps two full axes at length 1 instead of 1.41, while smaller input
    // keeps its length.
    const FVector Input = ConsumeInputVector().GetClampedToMaxSize(1.0);
    USceneComponent* Updated = GetUpdatedComponent();
    if (!Updated || DeltaTime <= 0.f)
    {
        Velocity = FVector::ZeroVector;
        return;
    }
    Velocity = Input * MaxSpeed;
    // Still input still runs the move, so a drone outside its leash is pulled back.
    MoveUpdatedComponent(Velocity * DeltaTime, Updated->GetComponentQuat(), false);
}

FVector URZ_DroneMovementComponent::LeashDelta(const FVector& Current, const FVector& Delta) const
{
    if (FlyRadius <= 0.0) return Delta;
    const ARZ_DronePawn* Drone = GetTypedOuter<ARZ_DronePawn>();
    const APawn* Origin = Drone ? Drone->GetOriginalPawn() : nullptr;
    if (!IsValid(Origin) || Origin->IsActorBeingDestroyed()) return Delta;
    const FVector Centre = Origin->GetRootComponent() ? Origin->GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
    const FVector Target = Current + Delta;
    const FVector Offset = Target - Centre;
    if (Offset.Size() <= FlyRadius) return Delta;
    const FVector Direction = Offset.GetSafeNormal(1e-8);
    // With the centre at 0 and a radius of 1000, a drone at 900 asking for +300 gets +100.
    return Centre + Direction * FlyRadius - Current;
}

bool URZ_DroneMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
                                                      ETeleportType Teleport)
{
    const FVector Current = GetUpdatedComponent() ? GetUpdatedComponent()->GetComponentLocation() : FVector::ZeroVector;
    return Super::MoveUpdatedComponent(LeashDelta(Current, Delta), NewRotation, bSweep, OutHit, Teleport);
}
