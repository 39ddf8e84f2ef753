#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The AI module's settings, read through the class default object: the move defaults that AI move
// requests take when their author names none.
class UAISystem : public UObject
{
    DECLARE_CLASS(UAISystem, UObject)

public:
    UAISystem() = default;

    // How close to its goal a move counts as arrived, in world units.
    float AcceptanceRadius = 5.0f;
    // The goal is reached as soon as the agent's and the goal's collision overlap.
    bool bFinishMoveOnGoalOverlap = true;
    // Moves may follow a path that ends short of the goal.
    bool bAcceptPartialPaths = true;
    // Agents may strafe while moving.
    bool bAllowStrafing = false;
};
