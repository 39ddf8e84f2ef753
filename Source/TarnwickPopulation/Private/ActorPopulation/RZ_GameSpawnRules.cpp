/*
 * Rules that allow or refuse a spawn location, and one that scales a budget by player count. Each
 * condition returns true to allow the spawn and keeps no state between calls; three of the four
 * also allow it when the controller or subsystem they would ask is missing.
 */
#include "ActorPopulation/RZ_GameSpawnRules.h"

#include "ActorPopulation/RZ_SpawnBlockingVolumeWorldSubsystem.h"
#include "Engine/World.h"
#include "RZ_PlayerStartSubsystem.h"
#include "RZ_ProximitySpawnManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_MinDistanceFromStart_SpawnCondition).Property("MinimumDistanceFromStart", &ThisClass::MinimumDistanceFromStart, CPF_Edit);
IMPLEMENT_CLASS(URZ_SpawnCondition_IsNotInBlockingVolume);
IMPLEMENT_CLASS(URZ_SpawnCondition_MinDistanceFromPlayers).Property("MinDistanceFromPlayers", &ThisClass::MinDistanceFromPlayers, CPF_Edit);
IMPLEMENT_CLASS(URZ_SpawnCondition_SpawnBounds).Property("SpawnBoundsRadius", &ThisClass::SpawnBoundsRadius, CPF_Edit);
IMPLEMENT_CLASS(URZ_PlayersInCell_BudgetScaler).Property("ScalePerPlayer", &ThisClass::ScalePerPlayer, CPF_Edit);

// Measured in three dimensions; a location exactly at the minimum distance passes.
bool URZ_MinDistanceFromStart_SpawnCondition::OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const
{
    UWorld* World = Context.ActorController ? Context.ActorController->GetWorld() : nullptr;
    const URZ_PlayerStartSubsystem* Starts = World ? World->GetSubsystem<URZ_PlayerStartSubsystem>() : nullptr;
    if (!Starts) return true;
    const double Distance = FVector::Dist(Context.SpawnLocation, Starts->GetStartPointLocationOutsideOfCave());
    return static_cast<float>(Distance) >= MinimumDistanceFromStart;
}

bool URZ_SpawnCondition_IsNotInBlockingVolume::OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const
{
    UWorld* World = Context.ActorController ? Context.ActorController->GetWorld() : nullptr;
    const URZ_SpawnBlockingVolumeWorldSubsystem* Volumes = World ? World->GetSubsystem<URZ_SpawnBlockingVolumeWorldSubsystem>() : nullptr;
    return !Volumes || !Volumes->IsLocationBlockedForSpawning(Context.SpawnLocation);
}

// One player at or inside the distance refuses the spawn, so a location exactly at the limit fails
// here. With no players found, it passes.
bool URZ_SpawnCondition_MinDistanceFromPlayers::OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const
{
    TArray<FVector> Players;
    URZ_ProximitySpawnManager::GetPlayerLocations(Context.ActorController ? Context.ActorController->GetWorld() : nullptr, Players);
    for (const FVector& Player : Players)
    {
        if (static_cast<float>(FVector::Dist(Context.SpawnLocation, Player)) <= MinDistanceFromPlayers) return false;
    }
    return true;
}

// The radius spans a cube, not a sphere: 500 searches 1000 along each side, with corners about 866
// away. One actor record found there is enough to refuse the spawn.
bool URZ_SpawnCondition_SpawnBounds::OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const
{
    if (!Context.ActorController) return true;
    const FVector Radius(SpawnBoundsRadius);
    TArray<FRZ_ActorRecordHandle> Found;
    Context.ActorController->QueryActorsWithinBounds(FBox(Context.SpawnLocation - Radius, Context.SpawnLocation + Radius), Found);
    return Found.IsEmpty();
}

// A cell without players keeps a scale of 1; three players at 0.25 each give 1.75.
float URZ_PlayersInCell_BudgetScaler::OnGetScale(const FRZ_BudgetScaleContext& Context) const
{
    return 1.0f + static_cast<float>(Context.PlayersInCell) * ScalePerPlayer;
}
