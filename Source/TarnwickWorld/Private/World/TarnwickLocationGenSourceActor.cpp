/*
 * Gives a URZ_LocationGenSource a place in a level: the constructor pairs it with a bare scene
 * root and turns ticking off, and the registration exposes the pointer to reflection.
 */
#include "World/TarnwickLocationGenSourceActor.h"

#include "Components/SceneComponent.h"
#include "RZ_LocationGenSource.h"
#include "UObject/ReflectionBuilder.h"

ATarnwickLocationGenSourceActor::ATarnwickLocationGenSourceActor()
{
    PrimaryActorTick.bCanEverTick = false;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    LocationGenSource = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("LocationGenSource"));
}

IMPLEMENT_CLASS(ATarnwickLocationGenSourceActor)
    .Property("LocationGenSource", &ThisClass::LocationGenSource, CPF_None);
