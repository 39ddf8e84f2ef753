#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UStaticMesh;

// Content checks scripts run over assets before they ship.
class UTarnwickBlueprintValidationLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickBlueprintValidationLibrary, UObject)

public:
    UTarnwickBlueprintValidationLibrary() = default;

    // Whether every simple collision primitive of the mesh has a size: spheres and capsules by radius
    // (a capsule's length is not looked at), tapered capsules by both radii, boxes and convex hulls in
    // X, Y and Z, each above 1e-4. A mesh without primitives passes; a null mesh or one without a body
    // setup fails with an error ("LogTarnwick").
    static bool CheckCollisionBounds(const UStaticMesh* MeshToValidate);
};
