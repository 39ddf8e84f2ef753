#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"

class USceneComponent;

// A point placed in a map to mark where something starts; it is only a transform.
class ARZ_StartPointActor : public AActor
{
    DECLARE_CLASS(ARZ_StartPointActor, AActor)

public:
    ARZ_StartPointActor();

    TObjectPtr<USceneComponent> SceneRootComponent;
};
