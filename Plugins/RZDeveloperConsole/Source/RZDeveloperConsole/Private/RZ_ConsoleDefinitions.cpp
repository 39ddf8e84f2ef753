/*
 * Exposes a Define event on both classes to Blueprint, and lets a cheat find its world through its
 * outer; the class default object reports none.
 */
#include "RZ_ConsoleDefinitions.h"

#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleRegistry.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleCheat).Event("Define", &ThisClass::Define, FUNC_BlueprintEvent, {"Command"});
IMPLEMENT_CLASS(URZ_ConsoleDefinitions).Event("Define", &ThisClass::Define, FUNC_BlueprintEvent, {"Registry"});

UWorld* URZ_ConsoleCheat::GetWorld() const
{
    if (HasAnyFlags(RF_ClassDefaultObject)) return nullptr;
    const UObject* Outer = GetOuter();
    return Outer ? Outer->GetWorld() : nullptr;
}
