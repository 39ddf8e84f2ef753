/*
 * Gives back what a generation run has made: actors are handed to the caller for deletion, while
 * components are destroyed on the spot. Each Release clears its references and returns true for
 * either value of bHardRelease, so a repeated call finds nothing left to do.
 */
#include "PCGManagedResource.h"

#include "Components/InstancedStaticMeshComponent.h"

#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
void DestroyGeneratedComponent(const TSoftObjectPtr<UActorComponent>& Reference)
{
    UActorComponent* Component = Reference.Get();
    // A reference may no longer resolve, or its component may already be on its way out with its
    // owner; destroying applies to neither.
    if (IsValid(Component) && !Component->IsBeingDestroyed()) Component->DestroyComponent();
}
}

bool UPCGManagedActors::Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete)
{
    // Adding to a set merges actors that several resources name.
    for (const TSoftObjectPtr<AActor>& Actor : GeneratedActorsArray) OutActorsToDelete.Add(Actor);
    GeneratedActorsArray.Reset();
    return true;
}

bool UPCGManagedComponent::Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete)
{
    DestroyGeneratedComponent(GeneratedComponent);
    GeneratedComponent.Reset();
    return true;
}

bool UPCGManagedComponentList::Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete)
{
    for (const TSoftObjectPtr<UActorComponent>& Component : GeneratedComponents) DestroyGeneratedComponent(Component);
    GeneratedComponents.Reset();
    return true;
}

IMPLEMENT_CLASS(UPCGManagedResource);
IMPLEMENT_CLASS(UPCGManagedActors).Property("GeneratedActorsArray", &ThisClass::GeneratedActorsArray, CPF_None);
IMPLEMENT_CLASS(UPCGManagedComponent).Property("GeneratedComponent", &ThisClass::GeneratedComponent, CPF_None);
IMPLEMENT_CLASS(UPCGManagedISMComponent);
IMPLEMENT_CLASS(UPCGManagedComponentList).Property("GeneratedComponents", &ThisClass::GeneratedComponents, CPF_None);

UInstancedStaticMeshComponent* UPCGManagedISMComponent::GetComponent() const
{
    // Null both when the reference does not resolve and when it leads to another type of
    // component.
    return Cast<UInstancedStaticMeshComponent>(GeneratedComponent.Get());
}
