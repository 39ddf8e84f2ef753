#pragma once

#include "Components/SceneComponent.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "PCGGenSourceBase.h"

// Makes runtime generation happen around its owner.
class UPCGGenSourceComponent : public USceneComponent, public IPCGGenSourceBase
{
    DECLARE_CLASS(UPCGGenSourceComponent, USceneComponent)

public:
    bool ShouldComponentTrackTilesInRange = false;

    // Where generation is driven from: the component's world location; unset while unregistered.
    TOptional<FVector> GetPosition() const override;
    uint32 GetSourceId() const override { return GetUniqueID(); }

    void OnRegister() override;
    void OnUnregister() override;
};
