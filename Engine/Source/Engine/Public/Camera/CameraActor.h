#pragma once

#include "GameFramework/Actor.h"
#include "GameFramework/Pawn.h"

class UCameraComponent;

// A camera placed in a level. One marked to auto-activate for a player becomes that player's view
// target when the player's controller manages its camera target (see
// APlayerController::AutoManageActiveCameraTarget).
class ACameraActor : public AActor
{
    DECLARE_CLASS(ACameraActor, AActor)

public:
    ACameraActor();

    // The index of the player this camera activates for, INDEX_NONE when it activates for none.
    int32 GetAutoActivatePlayerIndex() const;

    TEnumAsByte<EAutoReceiveInput::Type> AutoActivateForPlayer = EAutoReceiveInput::Disabled;
    TObjectPtr<UCameraComponent> CameraComponent;
};
