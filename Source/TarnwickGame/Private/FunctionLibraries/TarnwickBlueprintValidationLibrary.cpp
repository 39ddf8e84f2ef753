/*
 * Checks that a static mesh's simple collision shapes are not degenerate. CheckCollisionBounds
 * goes through the shape lists of the body setup and measures each shape with the HasCollisionSize
 * helpers, which share one minimum size. A missing mesh or body setup is logged and fails; a shape
 * that is too small fails without a log line.
 */
#include "FunctionLibraries/TarnwickBlueprintValidationLibrary.h"

#include "Engine/StaticMesh.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/ReflectionBuilder.h"

#include "TarnwickGameLog.h"

#include <algorithm>

IMPLEMENT_CLASS(UTarnwickBlueprintValidationLibrary)
    .Function("CheckCollisionBounds", &ThisClass::CheckCollisionBounds, FUNC_BlueprintCallable, {"MeshToValidate"});

namespace
{
constexpr float MinCollisionSize = 1e-4f;

bool HasCollisionSize(double Size)
{
    // Compares as float, so a size of exactly 1e-4 fails, as do zero, negative sizes and NaN.
    return static_cast<float>(Size) > MinCollisionSize;
}

// All three axes must pass: a box of 100 by 100 by 0 fails on Z.
bool HasCollisionSize(const FVector& Size)
{
    return HasCollisionSize(Size.X) && HasCollisionSize(Size.Y) && HasCollisionSize(Size.Z);
}
}

bool UTarnwickBlueprintValidationLibrary::CheckCollisionBounds(const UStaticMesh* MeshToValidate)
{
    if (!IsValid(MeshToValidate))
    {
        UE_LOG(LogTarnwick, Error, TEXT("Invalid mesh supplied to %s"), TEXT("UTarnwickBlueprintValidationLibrary::CheckCollisionBounds"));
        return false;
    }
    const UBodySetup* BodySetup = MeshToValidate->GetBodySetup();
    if (!IsValid(BodySetup))
    {
        UE_LOG(LogTarnwick, Error, TEXT("%s  BodySetup is invalid"), *MeshToValidate->GetName());
        return false;
    }
    const FKAggregateGeom& Geometry = BodySetup->AggGeom;
    // Generic because each shape list has its own element type. An empty list passes, so a body
    // setup without any of these shapes is accepted.
    const auto AllOf = [](const auto& Elements, const auto& Passes) { return std::all_of(Elements.begin(), Elements.end(), Passes); };
    // Stops at the first failing shape. Spheres and capsules are judged by radius alone, so a
    // capsule's length doesn't matter, while a tapered capsule needs both radii.
    return AllOf(Geometry.SphereElems, [](const FKSphereElem& Sphere) { return HasCollisionSize(Sphere.Radius); }) &&
           AllOf(Geometry.ConvexElems, [](const FKConvexElem& Convex) { return HasCollisionSize(Convex.ElemBox.GetSize()); }) &&
           AllOf(Geometry.BoxElems, [](const FKBoxElem& Box) { return HasCollisionSize(FVector(Box.X, Box.Y, Box.Z)); }) &&
           AllOf(Geometry.SphylElems, [](const FKSphylElem& Capsule) { return HasCollisionSize(Capsule.Radius); }) &&
           AllOf(Geometry.TaperedCapsuleElems, [](const FKTaperedCapsuleElem& Capsule)
                 { return HasCollisionSize(Capsule.Radius0) && HasCollisionSize(Capsule.Radius1); });
}
