#pragma once

#include "GameFramework/DefaultPawn.h"

// The pawn a player watches from while it plays no character: it only stands where it is put and
// is the camera's view target while possessed. Not replicated: every machine has its own.
class ASpectatorPawn : public ADefaultPawn
{
    DECLARE_CLASS(ASpectatorPawn, ADefaultPawn)

public:
    ASpectatorPawn();
};
