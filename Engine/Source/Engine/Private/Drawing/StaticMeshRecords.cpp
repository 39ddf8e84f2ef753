#include "Components/StaticMeshComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UStaticMeshComponent)
    .Property("StaticMesh", &ThisClass::StaticMesh, CPF_Edit)
    .Function("SetStaticMesh", &ThisClass::SetStaticMesh, FUNC_BlueprintCallable, {"NewMesh"});

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
    if (NewMesh == StaticMesh) return false;
    StaticMesh = NewMesh;
    return true;
}
