#pragma once

#include "GameFramework/Actor.h"

// An actor that holds information rather than being placed to be seen: hidden, never damaged, with a
// plain scene component as its root.
class AInfo : public AActor
{
    DECLARE_CLASS(AInfo, AActor)

public:
    AInfo();
};
