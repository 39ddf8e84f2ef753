/*
 * Answers script questions about the world that a context object belongs to: a free teleport spot,
 * gravity and whether this is the main level. Each call resolves the world first and falls back to
 * false or 0 if there is none.
 */
#include "FunctionLibraries/RZ_WorldFunctionLibrary.h"

#include "Engine/World.h"
#include "GameFramework/MovementComponent.h"
#include "FunctionLibraries/ScriptLibraryWorld.h"
#include "UObject/ReflectionBuilder.h"

// PlaceLocation is both input and output: the engine may move it to the spot it found. Without a
// world it is left untouched.
bool URZ_WorldFunctionLibrary::FindTeleportSpot(const AActor* TestActor, FVector& PlaceLocation, const FRotator& PlaceRotation,
                                                 const UObject* WorldContextObject)
{
    const UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    return World && World->FindTeleportSpot(TestActor, PlaceLocation, PlaceRotation);
}

float URZ_WorldFunctionLibrary::GetGravityZ(const UObject* WorldContextObject)
{
    // The engine's worlds all share the one gravity their movement falls by.
    return ScriptLibraryWorldOf(WorldContextObject) ? UMovementComponent::DefaultGravityZ : 0.0f;
}

bool URZ_WorldFunctionLibrary::IsInMainLevel(const UObject* WorldContextObject)
{
    const UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    // A partial match, so names with a prefix or suffix count too, such as the
    // "UEDPIE_0_MainLevel" of a play-in-editor session.
    return World && World->GetName().Contains(TEXT("MainLevel"), ESearchCase::IgnoreCase);
}

IMPLEMENT_CLASS(URZ_WorldFunctionLibrary)
    .Function("FindTeleportSpot", &URZ_WorldFunctionLibrary::FindTeleportSpot, FUNC_BlueprintCallable,
              {"TestActor", "PlaceLocation", "PlaceRotation", "WorldContextObject"})
    .Function("GetGravityZ", &URZ_WorldFunctionLibrary::GetGravityZ, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"WorldContextObject"})
    .Function("IsInMainLevel", &URZ_WorldFunctionLibrary::IsInMainLevel, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"WorldContextObject"});
