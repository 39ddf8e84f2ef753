/*
 * Builds an actor from a plain scene root with an interactable foliage mesh attached to it, and
 * exposes both to Blueprint as read-only, next to an editable ResourceMesh.
 */
#include "Environment/RZ_SingleResourceSpawner.h"

#include "Components/SceneComponent.h"
#include "Engine/StaticMesh.h"
#include "Environment/RZ_InteractableFoliageStaticMeshComponent.h"
#include "UObject/ReflectionBuilder.h"

ARZ_SingleResourceSpawner::ARZ_SingleResourceSpawner()
{
    SceneRoot = CreateDefaultSubobject<USceneComponent>(TEXT("Scene Root"));
    RootComponent = SceneRoot;
    // Saved actors match default subobjects by name, so changing this text would cut them off from
    // their stored settings.
    InteractableMeshComponent = CreateDefaultSubobject<URZ_InteractableFoliageStaticMeshComponent>(TEXT("Interactible Mesh"));
    InteractableMeshComponent->SetupAttachment(SceneRoot);
}

IMPLEMENT_CLASS(ARZ_SingleResourceSpawner)
    .Property("ResourceMesh", &ThisClass::ResourceMesh, CPF_Edit | CPF_BlueprintVisible)
    .Property("SceneRoot", &ThisClass::SceneRoot, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("InteractableMeshComponent", &ThisClass::InteractableMeshComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
