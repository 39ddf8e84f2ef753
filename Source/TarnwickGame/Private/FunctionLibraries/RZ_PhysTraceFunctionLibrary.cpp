/*
 * Builds reusable tracers and runs them as single-hit queries against the world. A tracer carries
 * the world, channel, responses, shape and rotation, set up from a collision profile, a channel or
 * an existing component. Its rotation can then be changed from a facing direction. Trace picks a
 * line trace or a sweep by the shape, and TraceDelta passes its work on to Trace.
 */
#include "FunctionLibraries/RZ_PhysTraceFunctionLibrary.h"

#include "Components/PrimitiveComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/World.h"
#include "System/ScriptLibraryWorld.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

FRZ_PhysTracer URZ_PhysTraceFunctionLibrary::CreateTraceForCollisionProfile(const UObject* WorldContextObject, FName CollisionProfile)
{
    FRZ_PhysTracer Tracer;
    UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    // Without a valid world the tracer goes back with its defaults; the caller gets no error.
    if (!IsValid(World)) return Tracer;
    Tracer.World = World;
    ECollisionChannel Channel = Tracer.Channel;
    FCollisionResponseParams Responses;
    // If the profile lookup fails, the tracer keeps its default channel and responses but still
    // has its world, so it can be used.
    if (UCollisionProfile::GetChannelAndResponseParams(CollisionProfile, Channel, Responses))
    {
        Tracer.Channel = Channel;
        Tracer.ResponseParams = Responses;
    }
    return Tracer;
}

FRZ_PhysTracer URZ_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(const UObject* WorldContextObject, ECollisionChannel CollisionChannel)
{
    FRZ_PhysTracer Tracer;
    UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    if (!IsValid(World)) return Tracer;
    Tracer.World = World;
    Tracer.Channel = CollisionChannel;
    return Tracer;
}

FRZ_PhysTracer URZ_PhysTraceFunctionLibrary::CreateTracerForPrimitive(const UPrimitiveComponent* PrimitiveComponent)
{
    FRZ_PhysTracer Tracer;
    if (!IsValid(PrimitiveComponent)) return Tracer;
    UWorld* World = PrimitiveComponent->GetWorld();
    Tracer.World = World;
    if (!IsValid(World)) return Tracer;
    // What the component's own sweeps use: its responses, itself ignored while queries see it.
    Tracer.Channel = PrimitiveComponent->GetCollisionObjectType();
    Tracer.ResponseParams = FCollisionResponseParams(PrimitiveComponent->GetCollisionResponseToChannels());
    if (PrimitiveComponent->IsQueryCollisionEnabled()) Tracer.QueryParams.AddIgnoredComponent(PrimitiveComponent);
    Tracer.QueryParams.bTraceComplex = false;
    Tracer.Rotation = PrimitiveComponent->GetComponentQuat();
    // The shape and rotation are copied at this moment; later changes to the component don't reach
    // the tracer.
    Tracer.Shape = PrimitiveComponent->GetCollisionShape();
    return Tracer;
}

void URZ_PhysTraceFunctionLibrary::SetRotationFromFacingDirection(FRZ_PhysTracer& Tracer, const FVector& FacingDirection, const FVector& UpDirection)
{
    const FVector X = FacingDirection.GetSafeNormal();
    const FVector Up = UpDirection.GetSafeNormal();
    // A direction too short to normalize leaves the tracer's rotation as it was.
    if (X.IsZero() || Up.IsZero()) return;
    // Facing and up that are parallel have no cross product to give a right axis, so this case
    // keeps the old rotation as well.
    const FVector Y = (Up ^ X).GetSafeNormal();
    if (Y.IsZero()) return;
    // Z is rebuilt from X and Y, so UpDirection needn't be perpendicular to the facing. Facing (1,
    // 0, 0) with up (1, 0, 1) gives Y (0, 1, 0) and Z (0, 0, 1). X and Y are perpendicular unit
    // vectors, so Z needs no normalizing.
    const FVector Z = X ^ Y;
    Tracer.Rotation = FQuat::MakeFromAxes(X, Y, Z);
}

FHitResult URZ_PhysTraceFunctionLibrary::Trace(const FRZ_PhysTracer& Tracer, const FVector& From, const FVector& To)
{
    FHitResult Hit;
    const UWorld* World = Tracer.World.Get();
    // An invalid world returns a default hit result, which looks the same to the caller as a trace
    // that hit nothing.
    if (!IsValid(World)) return Hit;
    // A line has no extent, so the tracer's rotation matters only for the sweep.
    if (Tracer.Shape.IsLine())
    {
        World->LineTraceSingleByChannel(Hit, From, To, Tracer.Channel, Tracer.QueryParams, Tracer.ResponseParams);
    }
    else
    {
        World->SweepSingleByChannel(Hit, From, To, Tracer.Rotation, Tracer.Channel, Tracer.Shape, Tracer.QueryParams, Tracer.ResponseParams);
    }
    return Hit;
}

FHitResult URZ_PhysTraceFunctionLibrary::TraceDelta(const FRZ_PhysTracer& Tracer, const FVector& From, const FVector& Delta)
{
    // Delta is an offset from From, not an end point: From (10, 0, 0) with Delta (0, 0, -50)
    // traces to (10, 0, -50).
    return Trace(Tracer, From, From + Delta);
}

// The tracer, hit results and channels are not script types yet: the library is called from native code.
IMPLEMENT_CLASS(URZ_PhysTraceFunctionLibrary);
