/*
 * Completes the game-flow fixture: its mode plays with the game's own state class, and its local
 * player is stripped of the pawn it may have started with.
 */
#include "GameFlowTestFixture.h"

#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Game/TarnwickGameState.h"
#include "GameFramework/Pawn.h"
#include "Player/TarnwickPlayerController.h"
#include "UObject/ReflectionBuilder.h"

ATwGameFlowTasksGameMode::ATwGameFlowTasksGameMode()
{
    GameStateClass = ATarnwickGameState::StaticClass();
}
IMPLEMENT_CLASS(ATwGameFlowTasksGameMode);

ATarnwickPlayerController* FGameFlowTestFixture::AddLocalPlayerWithoutPawn()
{
    FString Error;
    ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    EXPECT_NE(Player, nullptr) << *Error;
    // EXPECT does not end the test, so a failed creation or a controller of another class comes
    // back to the caller as null.
    ATarnwickPlayerController* Controller = Player ? Cast<ATarnwickPlayerController>(Player->PlayerController) : nullptr;
    EXPECT_NE(Controller, nullptr);
    if (APawn* Start = Controller ? Controller->GetPawn() : nullptr)
    {
        Controller->UnPossess();
        Start->Destroy();
    }
    return Controller;
}
