#pragma once

#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FRZ_OnActorLeavesMover, AActor* /*Actor*/);

// A carrier that moves characters in the external movement mode (lifts, boats); scripts give it
// its behaviour.
class ATarnwickExternalMover : public AActor
{
    DECLARE_CLASS(ATarnwickExternalMover, AActor)

public:
    ATarnwickExternalMover();

    // An actor leaves the carrier (a script event: nothing happens natively).
    void ActorLeavesMover(AActor* Actor);
    void ActorLeavesMover_Implementation(AActor* Actor) {}
};

// Tells listeners that an actor leaves the carrier it belongs to.
class URZ_ExternalMoverComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_ExternalMoverComponent, UActorComponent)

public:
    void ActorLeavesMover(AActor* Actor) { OnActorLeavesMover.Broadcast(Actor); }
    FRZ_OnActorLeavesMover& GetOnActorLeavesMover() { return OnActorLeavesMover; }

    FRZ_OnActorLeavesMover OnActorLeavesMover;
};

// The native base of the spawner actors levels place; scripts give it its behaviour. It does not
// replicate and starts with ticking off.
class ATarnwickCharacterSpawner : public AActor
{
    DECLARE_CLASS(ATarnwickCharacterSpawner, AActor)

public:
    ATarnwickCharacterSpawner();
};
