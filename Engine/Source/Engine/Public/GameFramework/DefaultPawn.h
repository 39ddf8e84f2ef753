#pragma once

#include "GameFramework/Pawn.h"

// The pawn a game mode spawns for its players unless it names another: a root component to stand
// where it was spawned, nothing more.
class ADefaultPawn : public APawn
{
    DECLARE_CLASS(ADefaultPawn, APawn)

public:
    ADefaultPawn();
};
