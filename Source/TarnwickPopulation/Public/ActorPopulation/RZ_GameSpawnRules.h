#pragma once

#include "CoreMinimal.h"
#include "RZ_SpawnRules.h"

// Passes at MinimumDistanceFromStart or more (3D) from the start point outside the starting cave;
// a candidate asked without a world (or one without player starts) passes.
class URZ_MinDistanceFromStart_SpawnCondition : public URZ_SpawnCondition
{
    DECLARE_CLASS(URZ_MinDistanceFromStart_SpawnCondition, URZ_SpawnCondition)

public:
    URZ_MinDistanceFromStart_SpawnCondition() = default;

    bool OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const override;

    float MinimumDistanceFromStart = 1000.0f;
};

// Passes where no spawn-blocking volume of the world holds the location.
class URZ_SpawnCondition_IsNotInBlockingVolume : public URZ_SpawnCondition
{
    DECLARE_CLASS(URZ_SpawnCondition_IsNotInBlockingVolume, URZ_SpawnCondition)

public:
    URZ_SpawnCondition_IsNotInBlockingVolume() = default;

    bool OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const override;
};

// Passes when every player is farther than MinDistanceFromPlayers (3D).
class URZ_SpawnCondition_MinDistanceFromPlayers : public URZ_SpawnCondition
{
    DECLARE_CLASS(URZ_SpawnCondition_MinDistanceFromPlayers, URZ_SpawnCondition)

public:
    URZ_SpawnCondition_MinDistanceFromPlayers() = default;

    bool OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const override;

    float MinDistanceFromPlayers = 2000.0f;
};

// Passes when no actor record lies (in X and Y) within SpawnBoundsRadius: spaces out new records.
class URZ_SpawnCondition_SpawnBounds : public URZ_SpawnCondition
{
    DECLARE_CLASS(URZ_SpawnCondition_SpawnBounds, URZ_SpawnCondition)

public:
    URZ_SpawnCondition_SpawnBounds() = default;

    bool OnEvaluateCondition(const FRZ_SpawnConditionEvaluationContext& Context) const override;

    float SpawnBoundsRadius = 5000.0f;
};

// More players in a cell, more budget: 1 + PlayersInCell × ScalePerPlayer.
class URZ_PlayersInCell_BudgetScaler : public URZ_BudgetScaler
{
    DECLARE_CLASS(URZ_PlayersInCell_BudgetScaler, URZ_BudgetScaler)

public:
    URZ_PlayersInCell_BudgetScaler() = default;

    float OnGetScale(const FRZ_BudgetScaleContext& Context) const override;

    float ScalePerPlayer = 0.5f;
};
