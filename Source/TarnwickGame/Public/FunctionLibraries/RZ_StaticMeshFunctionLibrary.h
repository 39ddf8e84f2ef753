#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UStaticMesh;

class URZ_StaticMeshFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_StaticMeshFunctionLibrary, UObject)

public:
    URZ_StaticMeshFunctionLibrary() = default;

    // Whether the mesh's default body uses the custom collision profile. A null mesh or one without
    // a body setup logs a warning ("LogStaticMeshFunctionLibrary") and answers false.
    static bool IsUsingCustomCollisionProfile(const UStaticMesh* StaticMesh);
};
