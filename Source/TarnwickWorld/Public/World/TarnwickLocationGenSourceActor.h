#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/ObjectPtr.h"

class URZ_LocationGenSource;

// An actor placed in a map (at the player start) that carries a locations gen source, so that the
// locations around it stream in. It stands in for the gen source of the player's controller.
class ATarnwickLocationGenSourceActor : public AActor
{
    DECLARE_CLASS(ATarnwickLocationGenSourceActor, AActor)

public:
    ATarnwickLocationGenSourceActor();

    TObjectPtr<URZ_LocationGenSource> LocationGenSource;
};
