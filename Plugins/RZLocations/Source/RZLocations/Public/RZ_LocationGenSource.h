#pragma once

#include "Components/ActorComponent.h"

// Location content streams in around its owner while it plays (for example the player's
// controller or the spectator pawn).
class URZ_LocationGenSource : public UActorComponent
{
    DECLARE_CLASS(URZ_LocationGenSource, UActorComponent)

public:
    URZ_LocationGenSource() = default;

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

    // The world location of the owner's root component; the origin when there is none.
    FVector GetSourceLocation() const;
};
