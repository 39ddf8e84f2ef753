#pragma once

// Small functions the mesh-blend activator and processor share. Game thread only.

#include "CoreMinimal.h"
#include "Math/BoxSphereBounds.h"

class AActor;
class UAutoBlendUserData;
class UMeshComponent;
class UWorld;

// Where an actor was and how far it reaches, as it was when it was queued for activation.
struct FActorBounds
{
    FVector Origin = FVector(0.0, 0.0, 0.0);
    float Radius = 0.0f;
};

struct FMeshBlendShared
{
    // The UAutoBlendUserData of the component's mesh asset: its static mesh's for a static mesh
    // component, else its skeletal mesh asset's for a skeletal mesh component; null otherwise.
    // The component's own user data is not consulted.
    static UAutoBlendUserData* GetAutoBlendUserData(const UMeshComponent* MeshComponent);
    // True once FPlatformTime::Seconds is past Deadline (strictly).
    static bool IsPastDeadline(double Deadline);
    // The bounds of the component's mesh in the mesh's own space: the static mesh's, else the
    // skeletal mesh asset's, else all zero.
    static FBoxSphereBounds GetMeshBounds(const UMeshComponent* MeshComponent);
    // The actor's bounds over all its components (not only colliding ones; child actors left out):
    // the box's centre and the length of its half size.
    static FActorBounds MakeActorBounds(const AActor* Actor);
    // The first place the world was viewed from in the last frame drawn; false for a null world or
    // one no view drew.
    static bool GetViewLocation(const UWorld* World, FVector& OutLocation);
};
