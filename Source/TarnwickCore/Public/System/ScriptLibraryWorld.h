#pragma once

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "UObject/Object.h"

// The valid world of a script library's context object, else null (no context, no world, or a world
// marked as garbage).
inline UWorld* ScriptLibraryWorldOf(const UObject* WorldContextObject)
{
    if (!IsValid(WorldContextObject)) return nullptr;
    UWorld* World = WorldContextObject->GetWorld();
    return IsValid(World) ? World : nullptr;
}
