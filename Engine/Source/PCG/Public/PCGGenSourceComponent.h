#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"

// Makes runtime generation happen around its owner.
class UPCGGenSourceComponent : public USceneComponent
{
    DECLARE_CLASS(UPCGGenSourceComponent, USceneComponent)

public:
    bool ShouldComponentTrackTilesInRange = false;

    // Where generation is driven from: the component's world location; unset while unregistered.
    TOptional<FVector> GetPosition() const;

    void OnRegister() override;
    void OnUnregister() override;
};
