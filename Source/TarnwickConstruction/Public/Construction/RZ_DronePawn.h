#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Pawn.h"
#include "UObject/ObjectPtr.h"

class UInputAction;
class URZ_DroneMovementComponent;
class USkeletalMeshComponent;

// The building drone a player flies while constructing. So far: showing or hiding its mesh, which
// the authority decides and every other machine follows through MeshHiddenInGame, and its movement,
// leashed to the pawn it was launched from (OriginalPawn).
class ARZ_DronePawn : public APawn
{
    DECLARE_CLASS(ARZ_DronePawn, APawn)

public:
    ARZ_DronePawn();

    // On the authority only: flips MeshHiddenInGame and hides or shows the mesh (children too).
    void ToggleShowMesh();
    void OnRep_bMeshHiddenInGame();

    // The pawn the drone was launched from (none until it is launched).
    APawn* GetOriginalPawn() const { return OriginalPawn.Get(); }

    bool MeshHiddenInGame = false;
    TObjectPtr<URZ_DroneMovementComponent> MovementComponent;
    TObjectPtr<APawn> OriginalPawn;
    TObjectPtr<USkeletalMeshComponent> SkeletalMeshComponent;
    TObjectPtr<UInputAction> ToggleShowMeshAction;
    // The binding of ToggleShowMeshAction, once player input binds it (0: none).
    uint32 ToggleShowMeshHandle = 0;
};
