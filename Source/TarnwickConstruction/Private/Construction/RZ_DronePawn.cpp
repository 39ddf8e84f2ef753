#include "Construction/RZ_DronePawn.h"

#include "Components/SkeletalMeshComponent.h"
#include "Construction/RZ_DroneMovementComponent.h"
#include "InputAction.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_DronePawn)
    .Property("MeshHiddenInGame", &ThisClass::MeshHiddenInGame)
        .Replicated(COND_None, &ThisClass::OnRep_bMeshHiddenInGame, TEXT("OnRep_bMeshHiddenInGame"))
    .Property("MovementComponent", &ThisClass::MovementComponent)
    .Property("OriginalPawn", &ThisClass::OriginalPawn)
    .Property("SkeletalMeshComponent", &ThisClass::SkeletalMeshComponent)
    .Property("ToggleShowMeshAction", &ThisClass::ToggleShowMeshAction, CPF_Edit)
    .Function("ToggleShowMesh", &ThisClass::ToggleShowMesh, FUNC_BlueprintCallable);

ARZ_DronePawn::ARZ_DronePawn()
{
    SkeletalMeshComponent = CreateDefaultSubobject<USkeletalMeshComponent>(TEXT("SkeletalMeshComponent"));
    RootComponent = SkeletalMeshComponent.Get();
    MovementComponent = CreateDefaultSubobject<URZ_DroneMovementComponent>(TEXT("MovementComponent"));
    MovementComponent->SetUpdatedComponent(RootComponent);
    bReplicates = true;
}

void ARZ_DronePawn::ToggleShowMesh()
{
    if (GetLocalRole() != ROLE_Authority) return;
    MeshHiddenInGame = !MeshHiddenInGame;
    if (SkeletalMeshComponent) SkeletalMeshComponent->SetHiddenInGame(MeshHiddenInGame, true);
}

void ARZ_DronePawn::OnRep_bMeshHiddenInGame()
{
    if (SkeletalMeshComponent) SkeletalMeshComponent->SetHiddenInGame(MeshHiddenInGame, true);
}
