#include "Engine/DebugCameraController.h"

#include "Engine/Player.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ADebugCameraController)
    .Property("OriginalControllerRef", &ThisClass::OriginalControllerRef, CPF_Transient)
    .Property("OriginalPlayer", &ThisClass::OriginalPlayer, CPF_Transient);

void ADebugCameraController::Activate(APlayerController& Original)
{
    OriginalControllerRef = &Original;
    OriginalPlayer = Original.Player;
    AddCheats(true);
    if (OriginalPlayer) OriginalPlayer->SwitchController(this);
}

void ADebugCameraController::Deactivate()
{
    if (APlayerController* Original = OriginalControllerRef.Get(); Original && OriginalPlayer) OriginalPlayer->SwitchController(Original);
    OriginalPlayer = nullptr;
    Destroy();
}
