#include "GAS/Tasks/RZ_SplineActorProxy.h"

#include "GameFramework/Character.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PathSplineComponent);

IMPLEMENT_CLASS(ARZ_SplineActorProxy)
    .Property("SplineComponent", &ThisClass::SplineComponent, CPF_None)
    .Property("ReplicatedPathPoints", &ThisClass::ReplicatedPathPoints, CPF_None)
    .Replicated(COND_None, &ThisClass::OnRep_PathPoints, TEXT("OnRep_PathPoints"))
    .Property("PathVersion", &ThisClass::PathVersion, CPF_None)
    .Replicated();

ARZ_SplineActorProxy::ARZ_SplineActorProxy()
{
    SetReplicates(true);
    SplineComponent = CreateDefaultSubobject<URZ_PathSplineComponent>(TEXT("SplineComponent"));
    RootComponent = SplineComponent.Get();
}

void ARZ_SplineActorProxy::Server_BuildPath(ACharacter* ForCharacter, FVector Goal)
{
    if (!IsValid(ForCharacter) || ForCharacter->IsActorBeingDestroyed()) return;
    const USceneComponent* Root = ForCharacter->GetRootComponent();
    const FVector Start = Root ? Root->GetComponentLocation() : ForCharacter->GetActorLocation();
    // No navigation system here: the straight path.
    Server_SetPathPoints({Start, Goal});
}

void ARZ_SplineActorProxy::Server_SetPathPoints(const TArray<FVector>& Points)
{
    ReplicatedPathPoints = Points;
    ++PathVersion;
    if (SplineComponent) SplineComponent->SetWorldPoints(ReplicatedPathPoints);
}

void ARZ_SplineActorProxy::OnRep_PathPoints()
{
    if (SplineComponent) SplineComponent->SetWorldPoints(ReplicatedPathPoints);
}
