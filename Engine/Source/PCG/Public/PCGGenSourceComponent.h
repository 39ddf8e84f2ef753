#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"

// Makes runtime generation happen around its owner.
class UPCGGenSourceComponent : public USceneComponent
{
    DECLARE_CLASS(UPCGGenSourceComponent, USceneComponent)

public:
    bool ShouldComponentTrackTilesInRange = false;

    void OnRegister() override;
    void OnUnregister() override;
};
