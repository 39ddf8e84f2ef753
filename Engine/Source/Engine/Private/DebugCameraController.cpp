#include "Engine/DebugCameraController.h"

#include "Engine/Player.h"
#include "GameFramework/CheatManager.h"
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
    APlayerController* Original = OriginalControllerRef.Get();
    if (Original && OriginalPlayer) OriginalPlayer->SwitchController(Original);
    if (Original && Original->CheatManager) Original->CheatManager->DebugCameraControllerRef.Reset();
    OriginalPlayer = nullptr;
    Destroy();
}
