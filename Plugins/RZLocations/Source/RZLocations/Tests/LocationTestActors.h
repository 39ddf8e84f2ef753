#pragma once

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "RZ_LocationGenSource.h"

// A prop of the test levels, with a root so that it stands where the level instance puts it.
class ARZTestLocationProp : public AActor
{
    DECLARE_CLASS(ARZTestLocationProp, AActor)

public:
    ARZTestLocationProp() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
};

// A player stand-in: location content streams in around it.
class ARZTestGenSourceActor : public AActor
{
    DECLARE_CLASS(ARZTestGenSourceActor, AActor)

public:
    ARZTestGenSourceActor()
    {
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Source = CreateDefaultSubobject<URZ_LocationGenSource>(TEXT("GenSource"));
    }
    TObjectPtr<URZ_LocationGenSource> Source;
};
