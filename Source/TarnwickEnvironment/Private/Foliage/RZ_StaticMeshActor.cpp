/*
 * A static mesh actor that offers its mesh to the instanced-foliage grid at begin play, if
 * RegisterToGrid is set; the flag is edited on placed actors, not on class defaults.
 */
#include "Foliage/RZ_StaticMeshActor.h"

#include "DeveloperSettings/TarnwickTags.h"
#include "RZ_GridInstanceComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_StaticMeshActor)
    .Property("GridInstanceComponent", &ThisClass::GridInstanceComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("RegisterToGrid", &ThisClass::RegisterToGrid, CPF_Edit | CPF_DisableEditOnTemplate);

ARZ_StaticMeshActor::ARZ_StaticMeshActor()
{
    GridInstanceComponent = CreateDefaultSubobject<URZ_GridInstanceComponent>(TEXT("GridInstanceComponent"));
    if (const UTarnwickTags* Tags = UTarnwickTags::Get()) GridInstanceComponent->GridTag = Tags->TagGridQuery.GridQuery_InstancedFoliage;
    // Automatic registration is off so that RegisterToGrid decides in BeginPlay whether the mesh
    // joins the grid.
    GridInstanceComponent->AutoRegisterInstance = false;
    GridInstanceComponent->AutoMove = false;
}

void ARZ_StaticMeshActor::BeginPlay()
{
    Super::BeginPlay();
    if (RegisterToGrid && GridInstanceComponent) GridInstanceComponent->RegisterInstance(GetStaticMeshComponent());
}
