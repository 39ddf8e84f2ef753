#include "MeshBlendActivatorSubsystem.h"

#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UMeshBlendActivatorSubsystem)
    .Function("GetInstance", &ThisClass::GetInstance, FUNC_BlueprintCallable, {"WorldContextObject"});

UMeshBlendActivatorSubsystem* UMeshBlendActivatorSubsystem::GetInstance(const UObject* WorldContextObject)
{
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<UMeshBlendActivatorSubsystem>() : nullptr;
}
