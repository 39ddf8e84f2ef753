/*
 * Defines a spectator pawn that is not replicated to other machines.
 */
#include "GameFramework/SpectatorPawn.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ASpectatorPawn);

ASpectatorPawn::ASpectatorPawn()
{
    bReplicates = false;
}
