/*
 * Gives ADefaultPawn a plain scene component as root and turns off replication for ASpectatorPawn.
 */
#include "GameFramework/DefaultPawn.h"

#include "Components/SceneComponent.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ADefaultPawn);

ADefaultPawn::ADefaultPawn()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

IMPLEMENT_CLASS(ASpectatorPawn);

ASpectatorPawn::ASpectatorPawn()
{
    bReplicates = false;
}
