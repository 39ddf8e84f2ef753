#pragma once

#include "CoreMinimal.h"
#include "UObject/DynamicDelegates.h"
#include "UObject/ScriptInterface.h"

class APawn;
class APlayerState;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRZ_CharacterPlayerStateChanged, APawn*, InPawn, APlayerState*, InNewPlayerState);

class URZ_PlayerStateChangeSource : public UInterface
{
    DECLARE_CLASS(URZ_PlayerStateChangeSource, UInterface)
};

// A pawn that tells when its player state changes (the game's characters). Areas that keep data about the pawns
// they are given (the Revel's members) listen through this, without knowing the characters.
class IRZ_PlayerStateChangeSource
{
    DECLARE_INTERFACE_BODY(IRZ_PlayerStateChangeSource, URZ_PlayerStateChangeSource)

public:
    // Raised with the pawn and its new player state.
    virtual FRZ_CharacterPlayerStateChanged& GetOnPlayerStateChange() = 0;
};
