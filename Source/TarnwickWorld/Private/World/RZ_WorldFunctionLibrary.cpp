/*
 * Offers static world queries to Blueprints: whether the caller is in the main level, where an
 * actor fits, and the gravity. Each finds its world through the context object and returns false
 * or 0 when there is none.
 */
#include "World/RZ_WorldFunctionLibrary.h"

#include "Engine/World.h"
#include "System/ScriptLibraryWorld.h"
#include "GameFramework/Actor.h"
#include "GameFramework/MovementComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_WorldFunctionLibrary)
    .Function("IsInMainLevel", &ThisClass::IsInMainLevel, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"})
    .Function("FindTeleportSpot", &ThisClass::FindTeleportSpot, FUNC_BlueprintCallable | FUNC_Static,
              {"TestActor", "PlaceLocation", "PlaceRotation", "WorldContextObject"})
        // The place to try goes in; the spot found comes back out.
        .Meta(TEXT("ScriptInOut"), TEXT("PlaceLocation"))
    .Function("GetGravityZ", &ThisClass::GetGravityZ, FUNC_BlueprintCallable | FUNC_Static, {"WorldContextObject"});

// Goes by the world's name alone: any name containing MainLevel in any letter case counts, so
// mainlevel_night does too.
bool URZ_WorldFunctionLibrary::IsInMainLevel(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World && World->GetName().Contains(TEXT("MainLevel"), ESearchCase::IgnoreCase);
}

// PlaceLocation is both input and output: it brings the place to try and may come back changed.
// Without a world it is left as it was.
bool URZ_WorldFunctionLibrary::FindTeleportSpot(const AActor* TestActor, FVector& PlaceLocation, const FRotator& PlaceRotation, const UObject* WorldContextObject)
{
    const UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    return World && World->FindTeleportSpot(TestActor, PlaceLocation, PlaceRotation);
}

// The context object only decides between the default gravity and 0; no value is read from the
// world itself.
float URZ_WorldFunctionLibrary::GetGravityZ(const UObject* WorldContextObject)
{
    // The engine's worlds all share the one gravity their movement falls by.
    return ScriptLibraryWorldOf(WorldContextObject) ? UMovementComponent::DefaultGravityZ : 0.0f;
}
