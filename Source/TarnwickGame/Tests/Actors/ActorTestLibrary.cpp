/*
 * Registers the tests' static helpers under the names a script calls them by, and builds the
 * widened tag container that a script gets back as a value.
 */
#include "ActorTestLibrary.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UActorTestLibrary)
    .Function("WithTag", &UActorTestLibrary::WithTag, FUNC_BlueprintCallable, {"Tags", "TagName"})
    .Function("GetWeapon", &UActorTestLibrary::GetWeapon, FUNC_BlueprintCallable)
    .Function("See", &UActorTestLibrary::See, FUNC_BlueprintCallable, {"bValue"});

FGameplayTagContainer UActorTestLibrary::WithTag(const FGameplayTagContainer& Tags, FName TagName)
{
    FGameplayTagContainer Result = Tags;
    Result.AddTag(FGameplayTag::RequestGameplayTag(TagName));
    return Result;
}
