#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Character.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerState.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_SaveSessionComponent.h"
#include "Subsystems/LocalPlayerSubsystem.h"

// A player state with the player save component and one saved value.
class APlayerSaveTestState : public APlayerState
{
    DECLARE_CLASS(APlayerSaveTestState, APlayerState)

public:
    APlayerSaveTestState();
    int32 Coins = 0;
    TObjectPtr<URZ_PlayerSaveComponent> PlayerSave;
};

// A game state with the save session component.
class APlayerSaveTestGameState : public AGameStateBase
{
    DECLARE_CLASS(APlayerSaveTestGameState, AGameStateBase)

public:
    APlayerSaveTestGameState();
    TObjectPtr<URZ_SaveSessionComponent> SaveSession;
};

class APlayerSaveTestCharacter : public ACharacter
{
    DECLARE_CLASS(APlayerSaveTestCharacter, ACharacter)

public:
    int32 Stamina = 0;
};

class APlayerSaveTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(APlayerSaveTestGameMode, AGameModeBase)

public:
    APlayerSaveTestGameMode();
};

// A local-player subsystem with one saved value.
class UPlayerSaveTestLocalSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(UPlayerSaveTestLocalSubsystem, ULocalPlayerSubsystem)

public:
    int32 Volume = 0;
};

// A local-player subsystem class that no local player has.
class UPlayerSaveTestAbsentSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(UPlayerSaveTestAbsentSubsystem, ULocalPlayerSubsystem)

public:
    bool ShouldCreateSubsystem(UObject* Outer) const override { return false; }
};
