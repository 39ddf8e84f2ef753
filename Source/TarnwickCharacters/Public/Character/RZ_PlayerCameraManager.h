#pragma once

#include "Camera/CameraFade.h"
#include "Camera/PlayerCameraManager.h"
#include "Templates/Function.h"

class UCameraComponent;

// A plain actor whose root is a camera.
class ARZ_FollowCamera : public AActor
{
    DECLARE_CLASS(ARZ_FollowCamera, AActor)

public:
    ARZ_FollowCamera();

    TObjectPtr<UCameraComponent> CameraComponent;
};

// The player's camera manager with fades that run a callback once complete.
class ARZ_PlayerCameraManager : public APlayerCameraManager
{
    DECLARE_CLASS(ARZ_PlayerCameraManager, APlayerCameraManager)

public:
    using FFadeCallback = TFunction<void()>;

    void UpdateCamera(float DeltaTime) override;
    // Fades to full over the duration, then runs the callback; already faded or no duration:
    // faded at once and the callback runs now.
    void FadeOut(float Duration, FFadeCallback Callback);
    // Drops a pending callback and fades back from where the fade stands.
    void FadeIn(float Duration);
    bool HasPendingFadeCallback() const { return static_cast<bool>(FadeCallback); }

    APlayerController* GetPCOwner() const { return PCOwner; }
    void SetPCOwner(APlayerController* NewPCOwner) { PCOwner = NewPCOwner; }

    // The camera's fade, as the view would draw it.
    FCameraFade Fade;

private:
    FFadeCallback FadeCallback;
};
