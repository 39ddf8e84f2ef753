/*
 * Looks up a start position from actors tagged StartPOI. The zero vector stands for "nothing
 * found": GetStartPOILocation returns it without a world, tagged actor or root component.
 * FindStartLocation turns it into false and leaves its outputs untouched.
 */
#include "World/RZ_WorldStartLocation.h"

#include "Components/SceneComponent.h"
#include "EngineUtils.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

namespace
{
const FName StartPOITag(TEXT("StartPOI"));
}

FVector RZ_WorldStartLocation::GetStartPOILocation(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    if (!World) return FVector::ZeroVector;
    const AActor* Last = nullptr;
    // The loop does not stop at a match, so of several tagged actors the last one iterated wins.
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        if ((*It)->ActorHasTag(StartPOITag)) Last = *It;
    }
    const USceneComponent* Root = Last ? Last->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

bool RZ_WorldStartLocation::FindStartLocation(const UWorld* World, FVector& OutLocation, FString& OutSource)
{
    if (!World) return false;
    // The population system's player-start registry is not part of this build; the actor tagged
    // "StartPOI" is the start until it is.
    const FVector Location = GetStartPOILocation(World);
    // A tagged actor standing at the origin counts as absent too.
    if (Location.IsNearlyZero(0.0001)) return false;
    OutLocation = Location;
    OutSource = TEXT("actor tagged StartPOI");
    return true;
}
