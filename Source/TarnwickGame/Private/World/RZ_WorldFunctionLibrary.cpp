/*
 * Tells Blueprints whether the world behind a context object has "MainLevel" anywhere in its name,
 * ignoring case; a null object or world gives false.
 */
#include "World/RZ_WorldFunctionLibrary.h"

#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_WorldFunctionLibrary)
    .Function("IsInMainLevel", &ThisClass::IsInMainLevel, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"});

bool URZ_WorldFunctionLibrary::IsInMainLevel(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World && World->GetName().Contains(TEXT("MainLevel"), ESearchCase::IgnoreCase);
}
