/*
 * Tells whether a static mesh's default body uses the custom collision profile rather than a named
 * preset.
 */
#include "FunctionLibraries/RZ_StaticMeshFunctionLibrary.h"

#include "Engine/CollisionProfile.h"
#include "Engine/StaticMesh.h"
#include "PhysicsEngine/BodySetup.h"
#include "UObject/ReflectionBuilder.h"

#include "TarnwickGameLog.h"

IMPLEMENT_CLASS(URZ_StaticMeshFunctionLibrary);

bool URZ_StaticMeshFunctionLibrary::IsUsingCustomCollisionProfile(const UStaticMesh* StaticMesh)
{
    const UBodySetup* BodySetup = IsValid(StaticMesh) ? StaticMesh->GetBodySetup() : nullptr;
    // A bad mesh and a mesh without a body setup end here alike, so false can also mean that
    // nothing could be checked.
    if (!IsValid(BodySetup))
    {
        UE_LOG(LogStaticMeshFunctionLibrary, Warning, TEXT("Invalid Static Mesh or Body Setup in URZ_StaticMeshFunctionLibrary::GetBodyInstance"));
        return false;
    }
    return BodySetup->DefaultInstance.GetCollisionProfileName() == UCollisionProfile::CustomCollisionProfileName;
}
