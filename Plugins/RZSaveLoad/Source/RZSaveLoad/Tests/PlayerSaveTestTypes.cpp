/*
 * Registers the player save test classes and wires them together: the game mode selects the player
 * state and game state, whose constructors create the save components.
 */
#include "PlayerSaveTestTypes.h"

#include "UObject/ReflectionBuilder.h"

// Coins carries the save flag; PlayerSave is registered without it.
IMPLEMENT_CLASS(APlayerSaveTestState).Property("Coins", &ThisClass::Coins, CPF_SaveGame).Property("PlayerSave", &ThisClass::PlayerSave);
IMPLEMENT_CLASS(APlayerSaveTestGameState).Property("SaveSession", &ThisClass::SaveSession);
IMPLEMENT_CLASS(APlayerSaveTestCharacter).Property("Stamina", &ThisClass::Stamina, CPF_SaveGame);
IMPLEMENT_CLASS(APlayerSaveTestGameMode);
IMPLEMENT_CLASS(UPlayerSaveTestLocalSubsystem).Property("Volume", &ThisClass::Volume, CPF_SaveGame);
IMPLEMENT_CLASS(UPlayerSaveTestAbsentSubsystem);

APlayerSaveTestState::APlayerSaveTestState()
{
    PlayerSave = CreateDefaultSubobject<URZ_PlayerSaveComponent>(TEXT("PlayerSave"));
}

APlayerSaveTestGameState::APlayerSaveTestGameState()
{
    SaveSession = CreateDefaultSubobject<URZ_SaveSessionComponent>(TEXT("SaveSession"));
}

APlayerSaveTestGameMode::APlayerSaveTestGameMode()
{
    PlayerStateClass = APlayerSaveTestState::StaticClass();
    GameStateClass = APlayerSaveTestGameState::StaticClass();
    // No pawn comes by itself, so each test spawns and possesses its own.
    DefaultPawnClass = nullptr;
}
