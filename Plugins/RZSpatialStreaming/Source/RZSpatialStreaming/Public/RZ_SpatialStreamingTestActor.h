#pragma once

#include "GameFramework/Actor.h"

class URZ_SpatialStreamingComponent;
class USceneComponent;

// An actor for trying streaming out: a streaming component and a placeholder for its mesh.
class ARZ_SpatialStreamingTestActor : public AActor
{
    DECLARE_CLASS(ARZ_SpatialStreamingTestActor, AActor)

public:
    ARZ_SpatialStreamingTestActor();

    TObjectPtr<URZ_SpatialStreamingComponent> StreamingComponent;
    TObjectPtr<USceneComponent> TestMesh;
};
