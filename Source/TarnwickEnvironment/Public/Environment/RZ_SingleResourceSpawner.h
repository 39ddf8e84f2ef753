#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

class UStaticMesh;
class URZ_InteractableFoliageStaticMeshComponent;

// A placed actor that holds one interactable resource; what it does beyond holding it, scripts decide.
class ARZ_SingleResourceSpawner : public AActor
{
    DECLARE_CLASS(ARZ_SingleResourceSpawner, AActor)

public:
    ARZ_SingleResourceSpawner();

    TObjectPtr<UStaticMesh> ResourceMesh;
    TObjectPtr<USceneComponent> SceneRoot;
    TObjectPtr<URZ_InteractableFoliageStaticMeshComponent> InteractableMeshComponent;
};
