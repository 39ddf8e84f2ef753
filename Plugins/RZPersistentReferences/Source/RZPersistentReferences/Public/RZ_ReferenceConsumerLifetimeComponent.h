#pragma once

#include "Components/ActorComponent.h"

// Added by an observation to its consumer's actor to follow that actor's life. It has no behaviour
// of its own, never ticks, and resolution never counts it as a candidate component.
class URZ_ReferenceConsumerLifetimeComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_ReferenceConsumerLifetimeComponent, UActorComponent)

public:
    URZ_ReferenceConsumerLifetimeComponent();
};
