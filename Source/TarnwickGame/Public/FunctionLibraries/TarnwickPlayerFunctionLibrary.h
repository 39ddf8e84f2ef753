#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class AController;
class APawn;
class APlayerController;
class APlayerState;
class ATarnwickPlayerController;
class ULocalPlayer;

// Null-safe access to the players of a world for scripts. A context without a world, game state or
// game instance gives empty arrays and null.
class UTarnwickPlayerFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickPlayerFunctionLibrary, UObject)

public:
    UTarnwickPlayerFunctionLibrary() = default;

    // The valid entries of the game state's player array, in its order.
    static TArray<APlayerState*> GetAllValidPlayerStates(const UObject* WorldContextObject);
    // The valid player controller of each valid player state.
    static TArray<APlayerController*> GetAllPlayerControllers(const UObject* WorldContextObject);
    static ULocalPlayer* GetLocalPlayer(const AController* Controller);
    // The first local player's controller of the context's game instance, whatever world it is in.
    static APlayerController* GetLocalPlayerController(const UObject* WorldContextObject);
    // One of the player controllers, uniformly at random, when it is the game's own kind.
    static ATarnwickPlayerController* GetRandomPlayer(const UObject* WorldContextObject);
    static ATarnwickPlayerController* GetTarnwickPlayerController(const APawn* InPawn);
    static void ToggleShowMouseCursor(const APawn* InPawn, bool NewShow, const FString& Caller);
};
