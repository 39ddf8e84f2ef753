#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class UPhysicalMaterial;
class UStaticMesh;
class UStaticMeshComponent;
struct FBodyInstance;

// Carries per-mesh presentation settings (the mesh's static-mesh and foliage actor settings, held as
// asset user data) onto the components that show the mesh, and reads collision data from a mesh's
// body setup. Stateless; invalid inputs log a warning ("LogStaticMeshFunctionLibrary") where noted
// and answer neutral values.
class URZ_StaticMeshFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_StaticMeshFunctionLibrary, UObject)

public:
    URZ_StaticMeshFunctionLibrary() = default;

    // Writes the mesh's settings into the component: its rendering flags and distances and its custom
    // primitive data (the run-time data in a game world, the default data elsewhere); with
    // ApplyCollisionProfile also the collision profile of the mesh's body setup.
    static void ApplyStaticMeshActorSettings(UStaticMesh* StaticMesh, UStaticMeshComponent* StaticMeshComponent, bool ApplyCollisionProfile);
    // The mesh's AllowInteractionFocus; true for a null mesh or one without static-mesh actor settings.
    static bool GetAllowInteractionFocus(const UStaticMesh* StaticMesh);
    // The physical material of the mesh's body setup; null without mesh or body setup.
    static UPhysicalMaterial* GetAssetPhysicalMaterial(const UStaticMesh* Mesh);
    // Copies the default body of the mesh's body setup; false (with a warning) without either.
    static bool GetBodyInstance(const UStaticMesh* StaticMesh, FBodyInstance& OutBodyInstance);
    // The collision profile of that default body; None (with a warning) without mesh or body setup.
    static FName GetCollisionProfileName(const UStaticMesh* StaticMesh);
    // The mesh's generate-mesh-distance-field flag; false (with a warning) for a null mesh.
    static bool GetGenerateMeshDistanceField(const UStaticMesh* StaticMesh);
    // Gives the component the body's collision: enabled state, responses and profile name.
    static void CopyBodyInstanceToComponent(UStaticMeshComponent* TargetMeshComponent, const FBodyInstance& SourceBodyInstance);
    // Whether the mesh's default body uses the custom collision profile; false (with a warning) without
    // mesh or body setup.
    static bool IsUsingCustomCollisionProfile(const UStaticMesh* StaticMesh);
    // Whether the valid mesh carries static-mesh or foliage actor settings.
    static bool HasStaticMeshActorSettings(const UStaticMesh* StaticMesh);
};
