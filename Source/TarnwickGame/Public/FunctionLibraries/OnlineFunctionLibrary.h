#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// Opens platform overlays through the online subsystem.
class UOnlineFunctionLibrary : public UObject
{
    DECLARE_CLASS(UOnlineFunctionLibrary, UObject)

public:
    UOnlineFunctionLibrary() = default;

    // Opens the invite overlay of the game session for the local user, through the context's game
    // instance's sessions. False, with an error, without sessions or without a local user to show it
    // to; otherwise the overlay's answer (false while there is no session).
    static bool ShowInviteUI(UObject* WorldContextObject, int32 LocalUserNum);
};
