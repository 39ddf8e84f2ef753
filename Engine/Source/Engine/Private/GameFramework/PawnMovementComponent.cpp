/*
 * Adds feet location, the owning pawn and an input accumulator to the movement component. Input
 * vectors are summed until ConsumeInputVector hands over the total.
 */
#include "GameFramework/PawnMovementComponent.h"

#include "Components/CapsuleComponent.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Pawn.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UNavMovementComponent);
IMPLEMENT_CLASS(UPawnMovementComponent);

FVector UNavMovementComponent::GetActorFeetLocation() const
{
    const USceneComponent* Updated = GetUpdatedComponent();
    if (!Updated) return FVector::ZeroVector;
    const FVector Location = Updated->GetComponentLocation();
    const auto* Capsule = Cast<UCapsuleComponent>(Updated);
    // A capsule's location is its centre: at height 100 with half height 88, the feet are at 12.
    return Capsule ? Location - FVector(0.0, 0.0, Capsule->GetScaledCapsuleHalfHeight()) : Location;
}

void UPawnMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
    Super::SetUpdatedComponent(NewUpdatedComponent);
    // Follows the updated component, so it is null if that component's owner is not a pawn.
    PawnOwner = NewUpdatedComponent ? Cast<APawn>(NewUpdatedComponent->GetOwner()) : nullptr;
}

void UPawnMovementComponent::AddInputVector(const FVector& WorldVector, bool bForce)
{
    // One NaN would spoil the whole sum until it is consumed.
    if (WorldVector.ContainsNaN()) return;
    PendingInputVector += WorldVector;
}

FVector UPawnMovementComponent::ConsumeInputVector()
{
    // A second call without new input returns zero and overwrites LastInputVector with it.
    LastInputVector = PendingInputVector;
    PendingInputVector = FVector::ZeroVector;
    return LastInputVector;
}

void UPawnMovementComponent::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    Collector.AddReferencedObject(static_cast<UPawnMovementComponent*>(InThis)->PawnOwner);
    Super::AddReferencedObjects(InThis, Collector);
}
