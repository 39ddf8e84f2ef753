/*
 * Swaps a player between its own controller and a free debug camera. Activate remembers the
 * original controller and its player, takes over the view position and then takes the player;
 * Deactivate gives the player back and destroys this controller with its camera manager.
 */
#include "Engine/DebugCameraController.h"

#include "Camera/PlayerCameraManager.h"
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
    // The camera starts where the player looked from, and views from this controller: what the
    // player sees is this camera's view from now on.
    if (const APlayerCameraManager* Camera = Original.PlayerCameraManager)
    {
        SetActorLocationAndRotation(Camera->GetCameraLocation(), Camera->GetCameraRotation());
    }
    SpawnPlayerCameraManager();
    SetViewTarget(this);
    // A zero-time update computes the view before the player is switched to this controller.
    if (PlayerCameraManager) PlayerCameraManager->UpdateCamera(0.0f);
    if (OriginalPlayer) OriginalPlayer->SwitchController(this);
}

void ADebugCameraController::Deactivate()
{
    APlayerController* Original = OriginalControllerRef.Get();
    if (Original && OriginalPlayer) OriginalPlayer->SwitchController(Original);
    // Drops the cheat manager's reference before this controller is destroyed below.
    if (Original && Original->CheatManager) Original->CheatManager->DebugCameraControllerRef.Reset();
    OriginalPlayer = nullptr;
    if (PlayerCameraManager) PlayerCameraManager->Destroy();
    PlayerCameraManager = nullptr;
    Destroy();
}
