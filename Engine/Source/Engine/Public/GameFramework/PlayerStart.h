#pragma once

#include "GameFramework/Actor.h"

// A place where players' pawns are spawned. The tag lets a login ask for a particular start. Its
// root component carries the place the level gives it.
class APlayerStart : public AActor
{
    DECLARE_CLASS(APlayerStart, AActor)

public:
    APlayerStart();

    FName PlayerStartTag;
};
