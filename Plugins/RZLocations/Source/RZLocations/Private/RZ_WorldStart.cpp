/*
 * Finds a world's start location, through a replaceable finder function if one is set, otherwise
 * by scanning for actors tagged StartPOI.
 */
#include "RZ_WorldStart.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"

namespace
{
RZ_WorldStart::FFinder& CurrentFinder()
{
    static RZ_WorldStart::FFinder Finder = nullptr;
    return Finder;
}
}

// Returns the replaced finder so a caller can put it back; null restores the tag scan.
RZ_WorldStart::FFinder RZ_WorldStart::SetFinder(FFinder Finder)
{
    const FFinder Previous = CurrentFinder();
    CurrentFinder() = Finder;
    return Previous;
}

bool RZ_WorldStart::Find(const UWorld* World, FVector& OutLocation, FString& OutSource)
{
    if (!World) return false;
    // The finder's answer is final: a false from it does not fall back to the scan.
    if (const FFinder Finder = CurrentFinder()) return Finder(World, OutLocation, OutSource);
    static const FName StartPOITag(TEXT("StartPOI"));
    FVector Location = FVector::ZeroVector;
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        if (!(*It)->ActorHasTag(StartPOITag)) continue;
        const USceneComponent* Root = (*It)->GetRootComponent();
        Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
    }
    // Zero doubles as "nothing found", so a tagged actor at the origin also gives false, with both
    // outputs untouched.
    if (Location.IsNearlyZero(0.0001)) return false;
    OutLocation = Location;
    OutSource = TEXT("actor tagged StartPOI");
    return true;
}
