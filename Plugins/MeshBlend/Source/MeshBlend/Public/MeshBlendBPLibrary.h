#pragma once

// What scripts and editor tools change of mesh blending: the blend option of an actor (its option
// tags), the UAutoBlendUserData of a static mesh asset, and a refresh of an actor in its world's
// activator. The actor functions refresh the actor at once; the mesh functions only change the
// asset and mark it changed (meshes already given ids keep them until their actors are refreshed).
// Game thread only.

#include "CoreMinimal.h"
#include "MeshBlendOptions.h"
#include "UObject/Object.h"

class AActor;
class UStaticMesh;

class UMeshBlendBPLibrary : public UObject
{
    DECLARE_CLASS(UMeshBlendBPLibrary, UObject)

public:
    UMeshBlendBPLibrary() = default;

    // Takes every option tag off the actor, marks it changed and refreshes it (also when it had none).
    static void ClearBlendOptionFromActor(AActor* Actor);
    // Takes the mesh's UAutoBlendUserData off and marks it changed, when it has one.
    static void ClearBlendUserDataFromMesh(UStaticMesh* Mesh);
    static void DisableBlendOnActor(AActor* Actor);
    static void RefreshBlendOnActor(AActor* Actor, bool bSoftReset);
    // Gives the actor the option's tag in place of the option tags it had, marks it changed and
    // refreshes it; nothing when it has that tag already or the value names no option.
    static void SetBlendOptionOnActor(AActor* Actor, EAutoBlendOption NewBlendOption);
    // Sets (or adds) the mesh's UAutoBlendUserData; the mesh is marked changed unless it had the option.
    static void SetBlendUserDataOnMesh(UStaticMesh* Mesh, EAutoBlendOption NewBlendOption);
};
