#pragma once

#include "CoreMinimal.h"
#include "Physics/CollisionChannel.h"
#include "UObject/ReflectionBuilder.h"

class UPrimitiveComponent;

// The channel on which interactable things block: traces for interaction run on it.
struct FInteractableCollisionSettings
{
    DECLARE_STRUCT(FInteractableCollisionSettings)

    TEnumAsByte<ECollisionChannel> CollisionChannel = ECC_Visibility;

    // True when the component's response to CollisionChannel is Block (false for null).
    bool RespondsToChannel(const UPrimitiveComponent* Component) const;
};
