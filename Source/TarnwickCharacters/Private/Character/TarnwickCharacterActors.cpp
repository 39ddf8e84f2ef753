/*
 * Registers a mover, a mover component and a spawner with reflection, routes the mover's leave
 * event through ProcessEvent by name, and sets tick and replication defaults.
 */
#include "Character/TarnwickCharacterActors.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ATarnwickExternalMover)
    .Event("ActorLeavesMover", &ThisClass::ActorLeavesMover_Implementation, FUNC_BlueprintEvent, {"Actor"});
IMPLEMENT_CLASS(URZ_ExternalMoverComponent);
IMPLEMENT_CLASS(ATarnwickCharacterSpawner);

ATarnwickExternalMover::ATarnwickExternalMover()
{
    PrimaryActorTick.bCanEverTick = true;
}

void ATarnwickExternalMover::ActorLeavesMover(AActor* Actor)
{
    ProcessEventWithArgs(this, TEXT("ActorLeavesMover"), Actor);
}

ATarnwickCharacterSpawner::ATarnwickCharacterSpawner()
{
    bReplicates = false;
    PrimaryActorTick.bCanEverTick = true;
    // The spawner is able to tick but starts with ticking off, so it has to be enabled explicitly.
    PrimaryActorTick.bStartWithTickEnabled = false;
}
