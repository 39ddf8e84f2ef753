#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionQueryParams.h"
#include "Engine/HitResult.h"
#include "Math/Quat.h"
#include "Physics/CollisionChannel.h"
#include "Physics/CollisionShape.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UPrimitiveComponent;
class UWorld;

// A reusable trace: the world it runs in, the swept shape and its rotation, the channel and the
// query and response parameters. A tracer whose world is gone traces nothing.
struct FRZ_PhysTracer
{
    TWeakObjectPtr<UWorld> World;
    FCollisionShape Shape;
    FQuat Rotation = FQuat::Identity;
    ECollisionChannel Channel = ECC_WorldStatic;
    FCollisionQueryParams QueryParams;
    FCollisionResponseParams ResponseParams;
};

// Builds tracers and runs traces with them. Every construction starts from the default tracer (no
// world, a line, identity rotation, the default channel and parameters); a null context or a world
// that is gone gives that default back.
class URZ_PhysTraceFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_PhysTraceFunctionLibrary, UObject)

public:
    URZ_PhysTraceFunctionLibrary() = default;

    // The channel and responses of the named collision profile; an unknown profile keeps the defaults.
    static FRZ_PhysTracer CreateTraceForCollisionProfile(const UObject* WorldContextObject, FName CollisionProfile);
    static FRZ_PhysTracer CreateTracerForCollisionChannel(const UObject* WorldContextObject, ECollisionChannel CollisionChannel);
    // The component's world, its shape and rotation, the parameters of its own sweeps, and the component
    // itself ignored when it collides with queries. Complex tracing is off.
    static FRZ_PhysTracer CreateTracerForPrimitive(const UPrimitiveComponent* PrimitiveComponent);
    // Rotation of the frame whose X axis is FacingDirection and whose Z axis is as close to UpDirection
    // as an orthogonal frame allows. Directions that are zero or parallel leave the rotation unchanged.
    static void SetRotationFromFacingDirection(FRZ_PhysTracer& Tracer, const FVector& FacingDirection, const FVector& UpDirection);
    // A single line trace (line shape) or sweep (any other shape) by the tracer's channel; an empty hit
    // result when the tracer's world is gone.
    static FHitResult Trace(const FRZ_PhysTracer& Tracer, const FVector& From, const FVector& To);
    static FHitResult TraceDelta(const FRZ_PhysTracer& Tracer, const FVector& From, const FVector& Delta);
};
