/*
 * Offers script-callable helpers on actors: two bounding boxes, forwarded unchanged to the actor
 * function library, and the actor's ability system component in the game's own class. The class
 * keeps no state.
 */
#include "ScriptMixins/RZ_ActorScriptMixinLibrary.h"

#include "AbilitySystemComponent.h"
#include "FunctionLibraries/TarnwickActorFunctionLibrary.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

FBox URZ_ActorScriptMixinLibrary::GetCapsuleBoundingBox(const AActor* InActor)
{
    return UTarnwickActorFunctionLibrary::GetCapsuleBoundingBox(InActor);
}

FBox URZ_ActorScriptMixinLibrary::GetVisibleBoundingBox(const AActor* InActor)
{
    return UTarnwickActorFunctionLibrary::GetVisibleBoundingBox(InActor);
}

// The search is for the engine's base class and the cast comes after it, so an actor whose found
// component is of another ability system class gives null, as does an invalid actor.
UTarnwickAbilitySystemComponent* URZ_ActorScriptMixinLibrary::GetTarnwickAbilitySystemComponent(const AActor* InActor)
{
    if (!IsValid(InActor)) return nullptr;
    // The engine's lookup of an actor's ability system: its component of that class.
    UTarnwickAbilitySystemComponent* Component = Cast<UTarnwickAbilitySystemComponent>(InActor->FindComponentByClass<UAbilitySystemComponent>());
    return IsValid(Component) ? Component : nullptr;
}

// All three functions only read from the actor, hence pure; InActor is the actor they are called
// on.
IMPLEMENT_CLASS(URZ_ActorScriptMixinLibrary)
    .Meta("ScriptMixin", "AActor")
    .Function("GetCapsuleBoundingBox", &URZ_ActorScriptMixinLibrary::GetCapsuleBoundingBox, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InActor"})
    .Function("GetVisibleBoundingBox", &URZ_ActorScriptMixinLibrary::GetVisibleBoundingBox, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InActor"})
    .Function("GetTarnwickAbilitySystemComponent", &URZ_ActorScriptMixinLibrary::GetTarnwickAbilitySystemComponent,
              FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InActor"});
