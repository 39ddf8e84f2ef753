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

// The pawn a player watches from while it plays no character: it only stands where it is put and
// is the camera's view target while possessed. Not replicated: every machine has its own.
class ASpectatorPawn : public ADefaultPawn
{
    DECLARE_CLASS(ASpectatorPawn, ADefaultPawn)

public:
    ASpectatorPawn();
};
