#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class ARZ_InteractableFoliage;
class IConsoleVariable;
class UInstancedStaticMeshComponent;

// The free interactable foliage actors of one mesh; the last one is handed out first.
struct FPooledFoliageActors
{
    DECLARE_STRUCT(FPooledFoliageActors)

    TArray<TObjectPtr<ARZ_InteractableFoliage>> Actors;
};

// Keeps interactable foliage actors per mesh while no instance needs them and hands them out
// again, so that actors are reused rather than spawned and destroyed as the player moves. Its
// outer is the interaction subsystem; it spawns into that world.
class URZ_InteractableFoliageActorPool : public UObject
{
    DECLARE_CLASS(URZ_InteractableFoliageActorPool, UObject)

public:
    URZ_InteractableFoliageActorPool() = default;

    // Spawn parameters (always spawn, deferred construction), room for 32 meshes, and the log
    // handler of "tw.Interactable.LogPoolState".
    void Setup();
    void BeginDestroy() override;

    // An actor standing on instance Index of Component at Transform: the last pooled actor of the
    // component's mesh, or a new one. Null for a null or dying component, and for one without a
    // live mesh (there is nothing to carry).
    ARZ_InteractableFoliage* DequeueActor(UInstancedStaticMeshComponent* Component, int32 Index, const FTransform& Transform);
    // Takes an actor back under its mesh; one without a mesh is destroyed instead.
    void EnqueueActor(ARZ_InteractableFoliage* Actor);
    // Posts the pool state on screen while "tw.Interactable.ShowPoolState" is non-zero.
    void LogPoolStateContinuously();

    // The pool state as shown on screen: "[Pool:] UniqueMeshes=%d PooledCount=%d/%d" and a line per mesh.
    FString GetPoolStateText() const;
    int32 GetCreatedActorCount() const { return CreatedActorCount; }
    // The pooled actors of a mesh (none when the mesh has no entry).
    int32 GetPooledCount(const UStaticMesh* Mesh) const;
    const FActorSpawnParameters& GetSpawnParameters() const { return SpawnParameters; }

private:
    struct FStateLine
    {
        int32 Count = 0;
        FString Name;
    };
    ARZ_InteractableFoliage* CreateActor(UInstancedStaticMeshComponent* Component, int32 Index, const FTransform& Transform);
    // One line per mesh, largest count first, equal counts by name ignoring case; OutPooled is the total.
    TArray<FStateLine> GetStateLines(int32& OutPooled) const;
    void OnLogPoolStateChanged(IConsoleVariable* Variable);

    TMap<TObjectPtr<UStaticMesh>, FPooledFoliageActors> Pool;
    int32 CreatedActorCount = 0;
    FActorSpawnParameters SpawnParameters;
    FDelegateHandle LogPoolStateHandle;
};
