#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"

class AActor;
class UActorComponent;
class UInstancedStaticMeshComponent;

// Something a generation made in the world (actors, components, registrations) that the component
// must undo when it is cleaned up or generates again. Resources are owned by their component.
class UPCGManagedResource : public UObject
{
    DECLARE_CLASS(UPCGManagedResource, UObject)

public:
    // Undoes the resource. Actors to delete go into OutActorsToDelete (the component destroys them
    // once every resource is released). Answers whether the resource may be discarded.
    virtual bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) { return true; }
};

// Actors a generation spawned.
class UPCGManagedActors : public UPCGManagedResource
{
    DECLARE_CLASS(UPCGManagedActors, UPCGManagedResource)

public:
    TArray<TSoftObjectPtr<AActor>> GeneratedActorsArray;

    bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) override;
};

// One component a generation added to an actor.
class UPCGManagedComponent : public UPCGManagedResource
{
    DECLARE_CLASS(UPCGManagedComponent, UPCGManagedResource)

public:
    TSoftObjectPtr<UActorComponent> GeneratedComponent;

    bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) override;
};

// Several components a generation added.
class UPCGManagedComponentList : public UPCGManagedResource
{
    DECLARE_CLASS(UPCGManagedComponentList, UPCGManagedResource)

public:
    TArray<TSoftObjectPtr<UActorComponent>> GeneratedComponents;

    bool Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete) override;
};

// An instanced mesh component a generation added to an actor, with the instances it placed.
class UPCGManagedISMComponent : public UPCGManagedComponent
{
    DECLARE_CLASS(UPCGManagedISMComponent, UPCGManagedComponent)

public:
    // The generated component when it is an instanced mesh component; null otherwise.
    UInstancedStaticMeshComponent* GetComponent() const;
};
