#pragma once

#include "Components/ActorComponent.h"

// Its owner's root component location activates the cells of every grid in range while it plays.
class URZ_SpatialStreamingSourceComponent : public UActorComponent
{
    DECLARE_CLASS(URZ_SpatialStreamingSourceComponent, UActorComponent)

public:
    URZ_SpatialStreamingSourceComponent() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};
