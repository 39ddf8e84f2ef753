#pragma once

#include "GameFramework/Info.h"

class APlayerController;

// Admission of players on the server: how many may play, and the ids they get.
class AGameSession : public AInfo
{
    DECLARE_CLASS(AGameSession, AInfo)

public:
    AGameSession();

    // Reads "MaxPlayers" and "MaxSpectators" from the login URL options.
    virtual void InitOptions(const FString& Options);
    // Empty when the player may join; otherwise why not ("Server full." when at capacity).
    virtual FString ApproveLogin(const FString& Options);
    virtual bool AtCapacity(bool bSpectator) const;
    // Gives the new player its id and net id.
    virtual void RegisterPlayer(APlayerController* NewPlayer, const FString& UniqueId, bool bWasFromInvite);
    virtual void UnregisterPlayer(const APlayerController* ExitingPlayer) {}
    virtual void NotifyLogout(const APlayerController* PC) { UnregisterPlayer(PC); }
    // Player ids count up from 256 for the process.
    static int32 GetNextPlayerID();

    int32 MaxPlayers = 16;
    int32 MaxSpectators = 2;
    int32 MaxPartySize = 4;
    FName SessionName = FName(TEXT("GameSession"));
};
