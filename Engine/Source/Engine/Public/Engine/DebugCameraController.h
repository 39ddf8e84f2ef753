#pragma once

#include "CoreMinimal.h"
#include "GameFramework/PlayerController.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UPlayer;

// The controller a player is switched to while the debug camera is on (the cheat
// "ToggleDebugCamera"): it remembers the controller it replaced, which gets the player back when
// the camera is turned off. It has cheats of its own, and a camera of its own that starts at the
// replaced controller's view and views from this controller (the player's view while it is on).
class ADebugCameraController : public APlayerController
{
    DECLARE_CLASS(ADebugCameraController, APlayerController)

public:
    ADebugCameraController() = default;

    // Takes the player from Original, which it remembers.
    void Activate(APlayerController& Original);
    // Gives the player back to the remembered controller and destroys itself.
    void Deactivate();

    TWeakObjectPtr<APlayerController> OriginalControllerRef;
    TObjectPtr<UPlayer> OriginalPlayer;
};
