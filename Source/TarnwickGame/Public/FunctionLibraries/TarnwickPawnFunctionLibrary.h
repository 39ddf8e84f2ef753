#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

class APawn;

// The players' pawns for scripts; empty or null without a world, game state or local player.
class UTarnwickPawnFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickPawnFunctionLibrary, UObject)

public:
    UTarnwickPawnFunctionLibrary() = default;

    // The valid pawn of each valid player state, in the game state's order.
    static TArray<APawn*> GetAllPlayerPawns(const UObject* WorldContextObject);
    static APawn* GetLocalPlayerPawn(const UObject* WorldContextObject);
};
