#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtrTemplates.h"

class ARZ_BtCreature;
class FEngineLoop;
class UNavGenerationDataAsset;
class URZ_WorldGridController;
class UTarnwickNavGrid;
class UWorld;

namespace TarnwickSession
{
// The session's walking creature: a creature with the behaviour-tree brain whose tree the content
// script's factory "UCreatureWalkTree" builds (Content/Scripts/CreatureWalk.as). It stands on the ground
// 4 m south of the world's start, facing south; its character data asset names the tree and
// the controller it spawns, and the tree walks it through the move node and the grid navigation.
class FWalkingCreature
{
public:
    // Asks for the grid navigation the creature will walk on, around the world's start; the navigation
    // analyses it as the world plays. False, with the reason kept for the line, when there is no start,
    // no ground near it or no grid navigation.
    bool RequestNavigation(UWorld* World);
    // Whether the navigation asked for is built.
    bool IsNavigationReady() const;
    // Asks for the navigation and waits until it is built, ticking only the navigation (steps of
    // StepSeconds). False, with the reason kept, when it was not asked for or not built in time.
    bool PrepareNavigation(UWorld* World, float StepSeconds);
    // Places the creature once its navigation is ready and the content scripts are loaded. False, with
    // the reason kept, when there is no tree factory among the scripts or it could not be placed.
    bool Spawn(UWorld* World);
    // Plays the world in steps of StepSeconds until the creature's walk has ended or MaxSeconds of game
    // time have passed.
    void WalkUntilResting(FEngineLoop& Loop, float StepSeconds, double MaxSeconds);
    bool HasSpawned() const { return bSpawned; }
    // Where it was placed (the capsule's centre).
    const FVector& GetPlacedAt() const { return PlacedAt; }
    // "Creatures: 1 spawned, 1 brain running, moved 12.4 m" (how far it stands from where it was placed),
    // or "Creatures: none (<why>)".
    FString Line() const;

private:
    FVector Ground = FVector::ZeroVector;
    FVector PlacedAt = FVector::ZeroVector;
    TWeakObjectPtr<UNavGenerationDataAsset> Navigation;
    TWeakObjectPtr<URZ_WorldGridController> Grid;
    TArray<TWeakObjectPtr<UTarnwickNavGrid>> GridTiles;
    TWeakObjectPtr<ARZ_BtCreature> Creature;
    bool bSpawned = false;
    FString Why = TEXT("not placed");
};
}

namespace TarnwickSession
{
// What a client sees of the walking creature: the first time a copy of it is there, it prints
// "Walking creature first seen at X=.. Y=.. Z=..".
class FWalkingCreatureSighting
{
public:
    void Watch(UWorld* World);

private:
    bool bSeen = false;
};
}
