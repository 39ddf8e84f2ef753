/*
 * Component helpers for scripts: one looks up a component that the caller expects on an actor and
 * logs when it is absent, the other registers a component at runtime.
 */
#include "FunctionLibraries/RZ_ComponentFunctionLibrary.h"

#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ComponentFunctionLibrary)
    .Function("GetExpected", &ThisClass::GetExpected, FUNC_BlueprintCallable, {"Component", "Actor", "bEnsureIfNotFound"})
    .Function("RegisterComponent", &ThisClass::RegisterComponent, FUNC_BlueprintCallable, {"InComponent"});

UActorComponent* URZ_ComponentFunctionLibrary::GetExpected(TSubclassOf<UActorComponent> Component, AActor* Actor, bool bEnsureIfNotFound)
{
    UActorComponent* Found = Actor && Component ? Actor->FindComponentByClass(Component) : nullptr;
    // A component that was found but is marked for destruction counts as missing and is logged
    // like one.
    if (IsValid(Found)) return Found;
    const UClass* Class = Component.Get();
    // Actor and class may both be null here, so each name falls back to None instead of being
    // dereferenced.
    const FString Message = FString::Printf(TEXT("Component of class '%s' was not found on actor '%s' (of class '%s')"),
                                            Class ? *Class->GetName() : TEXT("None"), Actor ? *Actor->GetName() : TEXT("None"),
                                            Actor ? *Actor->GetClass()->GetName() : TEXT("None"));
    // The flag only picks the severity, Error or Warning; execution goes on and the caller gets
    // null either way.
    if (bEnsureIfNotFound) UE_LOG(LogTarnwick, Error, TEXT("%s"), *Message);
    else UE_LOG(LogTarnwick, Warning, TEXT("%s"), *Message);
    return nullptr;
}

void URZ_ComponentFunctionLibrary::RegisterComponent(UActorComponent* InComponent)
{
    if (IsValid(InComponent)) InComponent->RegisterComponent();
}
