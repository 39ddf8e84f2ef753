#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"

// Marks components meant for player controllers.
class UTarnwickPlayerControllerActorComponent : public UActorComponent
{
    DECLARE_CLASS(UTarnwickPlayerControllerActorComponent, UActorComponent)
};
