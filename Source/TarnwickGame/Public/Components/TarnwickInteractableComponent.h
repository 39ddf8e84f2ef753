#pragma once

#include "Character/RZ_ActorComponent.h"
#include "CoreMinimal.h"

// Says whether its owner can currently be interacted with: the flag, and when the owner has the
// game's ability system component, whether one of its abilities answers the Interactable trigger.
class UTarnwickInteractableComponent : public URZ_ActorComponent
{
    DECLARE_CLASS(UTarnwickInteractableComponent, URZ_ActorComponent)

public:
    UTarnwickInteractableComponent() = default;

    void SetCanBeInteractedWith(bool bCanBeInteractedWith) { bCanBeInteracted = bCanBeInteractedWith; }
    bool GetCanBeInteractedWith() const;

private:
    bool bCanBeInteracted = true;
};
